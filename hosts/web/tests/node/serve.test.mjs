// The page's web server (serve.mjs) under real requests: it answers every request and goes on,
// whatever the file system does meanwhile; it serves only regular files inside the site; it sends
// the build's compressed copies to browsers that accept them; it caps each client's connections;
// and on the LAN port it answers plain HTTP with the https:// address.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, renameSync, rmSync, symlinkSync, unlinkSync, writeFileSync } from 'node:fs';
import { request as httpRequest } from 'node:http';
import { request as httpsRequest } from 'node:https';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';

const SERVE = resolve(dirname(fileURLToPath(import.meta.url)), '../../serve.mjs');
const NOBODY = 65534;
const started = [];
const dirs = [];

after(async () => {
  for (const s of started) await s.stop();
  for (const d of dirs) rmSync(d, { recursive: true, force: true });
});

// A site in a fresh folder: { dir, site }, with index.html and the given files (path → content).
function makeSite(files = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'handspan-serve-'));
  dirs.push(dir);
  chmodSync(dir, 0o755);
  const site = join(dir, 'site');
  mkdirSync(site);
  writeFileSync(join(site, 'index.html'), '<!doctype html><title>page</title>\n');
  for (const [path, content] of Object.entries(files)) {
    mkdirSync(dirname(join(site, path)), { recursive: true });
    writeFileSync(join(site, path), content);
  }
  return { dir, site };
}

// Starts serve.mjs on a free port; resolves to { port, stop(), exited }.
function start(site, { env = {}, uid } = {}) {
  const child = spawn(process.execPath, [SERVE, site], {
    env: { ...process.env, PORT: '0', LAN: '', ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
    ...(uid === undefined ? {} : { uid, gid: uid }),
  });
  let exited = null;
  child.on('exit', (code, signal) => { exited = { code, signal }; });
  const server = {
    get exited() { return exited; },
    stop: () => new Promise((ok) => {
      if (exited) { ok(); return; }
      child.once('exit', ok);
      child.kill('SIGTERM');
    }),
  };
  started.push(server);
  return new Promise((ok, fail) => {
    let out = '';
    const take = (b) => {
      out += b;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\/|over HTTPS on every interface, port (\d+)\./.exec(out);
      if (m) ok({ ...server, port: Number(m[1] ?? m[2]), output: () => out });
    };
    child.stdout.on('data', take);
    child.stderr.on('data', (b) => { out += b; });
    child.on('exit', (code) => fail(new Error(`serve.mjs exited (${code}): ${out}`)));
  });
}

// One request: resolves to { status, headers, body (Buffer) } or rejects when the connection fails.
function get(port, path, { headers = {}, method = 'GET', secure = false, localAddress } = {}) {
  return new Promise((ok, fail) => {
    const req = (secure ? httpsRequest : httpRequest)({
      host: '127.0.0.1', port, path, method, headers, agent: false, localAddress, rejectUnauthorized: false,
    }, (res) => {
      const parts = [];
      res.on('data', (b) => parts.push(b));
      res.on('end', () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
      res.on('error', fail);
    });
    req.on('error', fail);
    req.end();
  });
}

// Runs `jobs` (functions returning promises) with at most `width` at a time; resolves to their results.
async function pool(jobs, width) {
  const results = new Array(jobs.length);
  let next = 0;
  await Promise.all(Array.from({ length: width }, async () => {
    while (next < jobs.length) {
      const i = next++;
      results[i] = await jobs[i]();
    }
  }));
  return results;
}

async function assertStillServes(server) {
  const r = await get(server.port, '/');
  assert.equal(r.status, 200);
  assert.match(r.body.toString(), /<title>page<\/title>/);
  assert.equal(server.exited, null, 'the server is running');
}

describe('the web server', () => {
  test('sends the compressed copy the request accepts, with its length and encoding, and the file itself otherwise', async () => {
    const js = Buffer.from(`export const text = ${JSON.stringify('a line of the shell '.repeat(400))};\n`);
    const br = brotliCompressSync(js), gz = gzipSync(js);
    const { site } = makeSite({ 'app.js': js, 'app.js.br': br, 'app.js.gz': gz, 'only.json': '{"plain": true}\n' });
    const server = await start(site);
    const cases = [
      ['gzip, deflate, br', 'br'],
      ['br;q=1.0, gzip;q=0.8', 'br'],
      ['gzip, deflate', 'gzip'],
      ['br;q=0, gzip', 'gzip'],
      ['*', 'br'],
      ['identity', undefined],
      ['', undefined],
    ];
    for (const [accept, encoding] of cases) {
      const r = await get(server.port, '/app.js', { headers: accept ? { 'Accept-Encoding': accept } : {} });
      assert.equal(r.status, 200, accept);
      assert.equal(r.headers['content-encoding'], encoding, accept);
      assert.equal(r.headers['content-type'], 'text/javascript; charset=utf-8', accept);
      assert.equal(r.headers.vary, 'Accept-Encoding', accept);
      assert.equal(Number(r.headers['content-length']), r.body.length, accept);
      const body = encoding === 'br' ? brotliDecompressSync(r.body) : encoding === 'gzip' ? gunzipSync(r.body) : r.body;
      assert.deepEqual(body, js, accept);
    }
    // A file without a copy goes as it is; HEAD tells the same headers without a body; a
    // browser that has the variant is told it has not changed.
    const plain = await get(server.port, '/only.json', { headers: { 'Accept-Encoding': 'br, gzip' } });
    assert.deepEqual([plain.status, plain.headers['content-encoding'], plain.body.toString()], [200, undefined, '{"plain": true}\n']);
    const head = await get(server.port, '/app.js', { method: 'HEAD', headers: { 'Accept-Encoding': 'gzip' } });
    assert.deepEqual([head.status, head.headers['content-encoding'], Number(head.headers['content-length']), head.body.length], [200, 'gzip', gz.length, 0]);
    const again = await get(server.port, '/app.js', { headers: { 'Accept-Encoding': 'gzip', 'If-None-Match': head.headers.etag } });
    assert.deepEqual([again.status, again.body.length], [304, 0]);
    const other = await get(server.port, '/app.js', { headers: { 'Accept-Encoding': 'br', 'If-None-Match': head.headers.etag } });
    assert.equal(other.status, 200, 'the brotli copy is another variant');
    assert.equal((await get(server.port, '/app.js', { method: 'POST' })).status, 405);
  });

  test('answers a file it may not read with 404 and goes on', async () => {
    const { site } = makeSite({ 'secret.txt': 'not for you\n' });
    chmodSync(site, 0o755);
    chmodSync(join(site, 'secret.txt'), 0o000);
    // Root reads any file: the server then runs as nobody.
    const server = await start(site, { uid: process.getuid?.() === 0 ? NOBODY : undefined });
    for (const accept of ['', 'gzip, br']) {
      const r = await get(server.port, '/secret.txt', { headers: { 'Accept-Encoding': accept } });
      assert.equal(r.status, 404);
      assert.doesNotMatch(r.body.toString(), /not for you/);
    }
    await assertStillServes(server);
  });

  test('answers every request while a file is removed and replaced in a loop, as a rebuild does', async () => {
    const versions = [Buffer.alloc(300_000, 'a'), Buffer.alloc(200_000, 'b')];
    const { site } = makeSite({ 'chunk.js': versions[0] });
    const server = await start(site);
    const file = join(site, 'chunk.js'), tmp = join(site, 'chunk.js.tmp');
    let writing = true;
    const writer = (async () => {
      for (let i = 0; writing; ++i) {
        writeFileSync(tmp, versions[i % 2]);
        if (i % 2) unlinkSync(file);  // every other time the name is missing for a moment
        renameSync(tmp, file);
        await new Promise((ok) => setImmediate(ok));
      }
    })();
    const results = await pool(Array.from({ length: 600 }, () => () => get(server.port, '/chunk.js')), 8);
    writing = false;
    await writer;
    for (const r of results) {
      assert.ok(r.status === 404 || (r.status === 200 && versions.some((v) => v.equals(r.body))), `status ${r.status}, ${r.body.length} bytes`);
      if (r.status === 200) assert.equal(Number(r.headers['content-length']), r.body.length);
    }
    assert.ok(results.some((r) => r.status === 200), 'the file was served');
    await assertStillServes(server);
  });

  test('answers a FIFO with 404, also one swapped in for a file while requests run, and goes on', { timeout: 120_000 }, async () => {
    const { site } = makeSite({ 'data.txt': 'a regular file\n' });
    const fifo = join(site, 'pipe');
    assert.equal(spawnSync('mkfifo', [fifo]).status, 0, 'mkfifo');
    const server = await start(site);
    assert.equal((await get(server.port, '/pipe')).status, 404);
    // The name changes between a regular file and a FIFO: the server may check the one and open
    // the other.
    const file = join(site, 'data.txt'), spare = join(site, 'data.file'), swap = join(site, 'data.fifo');
    renameSync(fifo, swap);
    let swapping = true;
    const swapper = (async () => {
      for (let i = 0; swapping; ++i) {
        if (i % 2 === 0) { renameSync(file, spare); renameSync(swap, file); }
        else { renameSync(file, swap); renameSync(spare, file); }
        await new Promise((ok) => setImmediate(ok));
      }
    })();
    const results = await pool(Array.from({ length: 400 }, () => () => get(server.port, '/data.txt')), 8);
    swapping = false;
    await swapper;
    for (const r of results) assert.ok(r.status === 404 || (r.status === 200 && r.body.toString() === 'a regular file\n'), `status ${r.status}`);
    await assertStillServes(server);
  });

  test('serves links that stay inside the site and refuses those that lead out of it', async () => {
    const { dir, site } = makeSite({ 'sub/inner.txt': 'inside\n' });
    const outside = join(dir, 'outside');
    mkdirSync(outside);
    writeFileSync(join(outside, 'secret.txt'), 'outside the site\n');
    symlinkSync(outside, join(site, 'etc'));
    symlinkSync(join(outside, 'secret.txt'), join(site, 'secret.txt'));
    symlinkSync(join(site, 'sub'), join(site, 'alias'));
    symlinkSync('sub/inner.txt', join(site, 'inner.txt'));
    const server = await start(site);
    for (const path of ['/etc/secret.txt', '/secret.txt', '/%65tc/secret.txt']) {
      const r = await get(server.port, path);
      assert.equal(r.status, 403, path);
      assert.doesNotMatch(r.body.toString(), /outside the site/, path);
    }
    for (const path of ['/alias/inner.txt', '/inner.txt', '/sub/inner.txt']) {
      const r = await get(server.port, path);
      assert.deepEqual([r.status, r.body.toString()], [200, 'inside\n'], path);
    }
  });

  test('takes the absolute form of a request target', async () => {
    const { site } = makeSite({ 'a b/hello.txt': 'hello\n' });
    const server = await start(site);
    for (const target of [`http://127.0.0.1:${server.port}/a%20b/hello.txt`, `HTTP://example.test/a%20b/hello.txt?x=1`]) {
      const r = await get(server.port, target);
      assert.deepEqual([r.status, r.body.toString()], [200, 'hello\n'], target);
    }
    const home = await get(server.port, `http://127.0.0.1:${server.port}`);
    assert.equal(home.status, 200);
    assert.equal((await get(server.port, `http://127.0.0.1:${server.port}/../../etc/passwd`)).status, 403);
    assert.equal((await get(server.port, 'no-slash')).status, 400);
  });

  test('keeps one client to its share of connections, and serves the others meanwhile', async () => {
    const { site } = makeSite();
    const cap = 4, tried = 10;
    const server = await start(site, { env: { CONNECTIONS_PER_CLIENT: String(cap) } });
    // One client (127.0.0.2) opens many connections and holds them; each then asks for the page.
    const sockets = await Promise.all(Array.from({ length: tried }, () => new Promise((ok, fail) => {
      const s = connect({ host: '127.0.0.1', port: server.port, localAddress: '127.0.0.2' }, () => ok(s));
      let data = '';
      s.outcome = new Promise((done) => {
        s.on('data', (b) => {
          data += b;
          if (data.includes('</title>')) done('served');
        });
        s.on('close', () => done(data ? 'served' : 'closed'));
      });
      s.on('error', () => undefined);
      s.once('error', fail);
    })));
    // The other client is served while they are open.
    assert.equal((await get(server.port, '/')).status, 200);
    for (const s of sockets) if (!s.destroyed) s.write('GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n', () => undefined);
    const outcomes = await Promise.all(sockets.map((s) => s.outcome));
    assert.equal(outcomes.filter((o) => o === 'served').length, cap, outcomes.join(' '));
    for (const s of sockets) s.destroy();
    // Once they are closed the client is served again.
    const back = await (async () => {
      for (;;) {
        try { return await get(server.port, '/', { localAddress: '127.0.0.2' }); } catch { await new Promise((ok) => setTimeout(ok, 50)); }
      }
    })();
    assert.equal(back.status, 200);
  });

  test('on the LAN port sends plain HTTP to the https:// address and serves HTTPS', { timeout: 120_000 }, async () => {
    const { site } = makeSite({ 'x/page.txt': 'secure\n' });
    const server = await start(site, { env: { LAN: '1' } });
    const plain = await get(server.port, '/x/page.txt', { headers: { Host: `127.0.0.1:${server.port}` } });
    assert.equal(plain.status, 302);
    assert.equal(plain.headers.location, `https://127.0.0.1:${server.port}/x/page.txt`);
    assert.match(plain.body.toString(), new RegExp(`https://127\\.0\\.0\\.1:${server.port}/x/page\\.txt`));
    // A host the reply cannot repeat safely still gets the advice, without a redirect.
    const odd = await get(server.port, '/', { headers: { Host: 'a b' } });
    assert.equal(odd.status, 400);
    assert.match(odd.body.toString(), /https:\/\//);
    const secure = await get(server.port, '/x/page.txt', { secure: true });
    assert.deepEqual([secure.status, secure.body.toString()], [200, 'secure\n']);
    assert.equal(server.exited, null);
  });
});
