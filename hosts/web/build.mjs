// Builds the page into OUT (default ../../build-web/site): the bundled shell, the page, its
// style, the font, the app's WebAssembly (built beforehand by CMake into ../../build-web/wasm,
// or WASM_DIR) and its sounds (made into ../../build-web/sounds, or SOUNDS_DIR). Every text,
// JSON, JavaScript, WebAssembly and font file also gets compressed copies beside it (NAME.br,
// NAME.gz), which serve.mjs sends to browsers that accept them.
import { build } from 'esbuild';
import { copyFileSync, existsSync, mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { readFile, writeFile } from 'node:fs/promises';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { brotliCompress, constants as zlib, gzip } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const wasmDir = resolve(process.env.WASM_DIR ?? join(root, 'build-web/wasm'));
const soundsDir = resolve(process.env.SOUNDS_DIR ?? join(root, 'build-web/sounds'));
const out = resolve(process.argv[2] ?? join(root, 'build-web/site'));
const font = process.env.HANDSPAN_FONT ?? '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';

for (const f of ['handspan.mjs', 'handspan.wasm'])
  if (!existsSync(join(wasmDir, f))) throw new Error(`${join(wasmDir, f)} is missing: build the WebAssembly first (make wasm)`);
if (!existsSync(font)) throw new Error(`${font} is missing: install Debian's fonts-dejavu-core`);

for (const d of ['chunks', 'sounds']) rmSync(join(out, d), { recursive: true, force: true });
mkdirSync(join(out, 'fonts'), { recursive: true });
await build({
  // The emulated headset, its rooms and its panel load only where no real headset is found.
  entryPoints: { app: join(here, 'src/main.ts') },
  bundle: true,
  splitting: true,
  format: 'esm',
  target: 'es2022',
  outdir: out,
  chunkNames: 'chunks/[name]-[hash]',
  sourcemap: true,
  minify: true,
  legalComments: 'linked',
  define: { 'process.env.NODE_ENV': '"production"' },
  logLevel: 'warning',
});
for (const f of ['index.html', 'style.css']) copyFileSync(join(here, f), join(out, f));
for (const f of ['handspan.mjs', 'handspan.wasm']) copyFileSync(join(wasmDir, f), join(out, f));
copyFileSync(font, join(out, 'fonts/DejaVuSans.ttf'));
// The app's sounds; the listing is always there, so the page never asks for a file that is not.
const sounds = soundsDir;
mkdirSync(join(out, 'sounds'), { recursive: true });
if (existsSync(join(sounds, 'index.json'))) {
  for (const f of readdirSync(sounds)) copyFileSync(join(sounds, f), join(out, 'sounds', f));
} else {
  writeFileSync(join(out, 'sounds', 'index.json'), '[]\n');
}

// The compressed copies: brotli at its best for what the page loads, gzip for browsers without
// brotli (and for the source maps, which only developer tools fetch). A copy that saves less
// than a tenth is not kept; copies from an earlier build go first.
const COMPRESSED = new Set(['.html', '.js', '.mjs', '.css', '.json', '.wasm', '.map', '.txt', '.ttf', '.svg']);
const files = [];
const walk = (dir) => {
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const p = join(dir, e.name);
    if (e.isDirectory()) walk(p);
    else if (e.name.endsWith('.br') || e.name.endsWith('.gz')) rmSync(p);
    else if (COMPRESSED.has(extname(e.name))) files.push(p);
  }
};
walk(out);
const brotli = promisify(brotliCompress), gz = promisify(gzip);
let plain = 0, sent = 0;
await Promise.all(files.map(async (f) => {
  const data = await readFile(f);
  const copies = [['.gz', gz(data, { level: 9 })]];
  if (extname(f) !== '.map') {
    copies.push(['.br', brotli(data, { params: { [zlib.BROTLI_PARAM_QUALITY]: 11, [zlib.BROTLI_PARAM_SIZE_HINT]: data.length } })]);
  }
  let best = data.length;
  for (const [suffix, pending] of copies) {
    const packed = await pending;
    if (packed.length >= data.length * 0.9) continue;
    await writeFile(f + suffix, packed);
    best = Math.min(best, packed.length);
  }
  if (extname(f) !== '.map') { plain += data.length; sent += best; }
}));
console.log(`built ${out} (the page's files: ${(plain / 1e6).toFixed(1)} MB, ${(sent / 1e6).toFixed(1)} MB compressed)`);
