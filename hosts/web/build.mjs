// Builds the page into OUT (default ../../build-web/site): the bundled shell, the page, its
// style, the font, the app's WebAssembly (built beforehand by CMake into ../../build-web/wasm,
// or WASM_DIR) and its sounds (made into ../../build-web/sounds, or SOUNDS_DIR).
import { build } from 'esbuild';
import { copyFileSync, existsSync, mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const wasmDir = resolve(process.env.WASM_DIR ?? join(root, 'build-web/wasm'));
const soundsDir = resolve(process.env.SOUNDS_DIR ?? join(root, 'build-web/sounds'));
const out = resolve(process.argv[2] ?? join(root, 'build-web/site'));
const font = process.env.HANDSPAN_FONT ?? '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';

for (const f of ['handspan.mjs', 'handspan.wasm'])
  if (!existsSync(join(wasmDir, f))) throw new Error(`${join(wasmDir, f)} is missing: build the WebAssembly first (make wasm)`);
if (!existsSync(font)) throw new Error(`${font} is missing: install Debian's fonts-dejavu-core`);

rmSync(join(out, 'chunks'), { recursive: true, force: true });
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
console.log(`built ${out}`);
