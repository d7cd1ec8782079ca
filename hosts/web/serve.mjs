// Serves the built page: node serve.mjs [DIR]
//   PORT (default 8080). By default HTTP on 127.0.0.1 only. With LAN=1: HTTPS on every interface
//   (a headset's browser gives WebXR only to secure pages), with a self-signed certificate made
//   with openssl on first use and kept beside the site; the addresses to open are printed. Plain
//   HTTP to that port gets a short reply that sends the browser to the https:// address.
//   CONNECTIONS_PER_CLIENT (default 32): open connections one client address may hold; more are
//   closed at once, so one client cannot take every file descriptor.
//
// Only regular files inside the site are served, with symbolic links resolved and refused when
// they lead out of it. Each file is opened once and its descriptor is what is checked and read,
// so a file replaced by a rebuild, a special file or one that cannot be read answers 404 or 500
// and the server goes on. A file built with a compressed copy beside it (NAME.br, NAME.gz) is sent
// as that copy to a browser that accepts it.
import { execFileSync } from 'node:child_process';
import { constants, existsSync, mkdirSync, readFileSync, realpathSync } from 'node:fs';
import { open, realpath } from 'node:fs/promises';
import { createServer as createHttp } from 'node:http';
import { createServer as createHttps } from 'node:https';
import { createServer as createNet } from 'node:net';
import { networkInterfaces } from 'node:os';
import { dirname, extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const port = Number(process.env.PORT ?? 8080);
const lan = process.env.LAN === '1';
const perClient = Number(process.env.CONNECTIONS_PER_CLIENT ?? 32);
for (const [name, value, ok] of [['PORT', port, port >= 0 && port <= 65535], ['CONNECTIONS_PER_CLIENT', perClient, perClient >= 1]]) {
  if (!Number.isInteger(value) || !ok) {
    console.error(`serve: ${name} must be a whole number in range, not ${JSON.stringify(process.env[name])}`);
    process.exit(2);
  }
}
const given = resolve(process.argv[2] ?? join(here, '../../build-web/site'));
if (!existsSync(join(given, 'index.html'))) {
  console.error(`serve: ${given} has no index.html: build the page first (make web)`);
  process.exit(2);
}
// The site as the file system names it, so that a resolved link compares with it.
const root = realpathSync(given);

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.json': 'application/json', '.wasm': 'application/wasm', '.ttf': 'font/ttf',
  '.ogg': 'audio/ogg', '.opus': 'audio/ogg', '.wav': 'audio/wav', '.map': 'application/json',
  '.png': 'image/png', '.txt': 'text/plain; charset=utf-8',
};
// The compressed copies the build makes, in the order they are preferred.
const encodings = [['br', '.br'], ['gzip', '.gz']];

// The encodings the request accepts (a q of 0 refuses one; "*" stands for those not named).
function accepted(header) {
  const named = new Map();
  for (const part of String(header ?? '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!name) continue;
    const q = params.map((p) => /^\s*q\s*=\s*([0-9.]+)\s*$/.exec(p)).find(Boolean);
    named.set(name, q ? Number(q[1]) : 1);
  }
  return (e) => (named.has(e) ? named.get(e) > 0 : (named.get('*') ?? 0) > 0);
}

// The path a request names: the origin form ("/a/b?q") or the absolute form (the scheme and the
// host, then the same path), without query or fragment, decoded; null when it is neither.
function requestPath(url) {
  let target = url ?? '/';
  const absolute = /^https?:\/\/[^/?#]*(.*)$/i.exec(target);
  if (absolute) target = absolute[1].startsWith('/') ? absolute[1] : `/${absolute[1]}`;
  if (!target.startsWith('/')) return null;
  let path;
  try { path = decodeURIComponent(target.split(/[?#]/, 1)[0]); } catch { return null; }
  return path.includes('\0') ? null : path;
}

const inside = (file) => file === root || file.startsWith(root + sep);

// Opens a regular file inside the site: { handle, stat } or { status } (403 out of the site, 404
// missing, unreadable or not a regular file, 500 for any other failure).
async function openInSite(file) {
  let real;
  try { real = await realpath(file); } catch (e) { return { status: missing(e) ? 404 : 500 }; }
  if (!inside(real)) return { status: 403 };
  let handle;
  try {
    // Not blocking: opening a FIFO for reading would otherwise wait for a writer.
    handle = await open(real, constants.O_RDONLY | constants.O_NONBLOCK | constants.O_NOFOLLOW);
  } catch (e) {
    return { status: missing(e) ? 404 : 500 };
  }
  try {
    const stat = await handle.stat();
    if (stat.isFile()) return { handle, stat };
  } catch { /* answered below */ }
  await handle.close().catch(() => undefined);
  return { status: 404 };
}

// A file that is not there or may not be read is not found; the rest is the server's fault.
const missing = (e) => ['ENOENT', 'ENOTDIR', 'ELOOP', 'EACCES', 'EPERM', 'ENXIO', 'ENAMETOOLONG'].includes(e?.code);

function answer(res, status, text) {
  if (res.headersSent) { res.destroy(); return; }
  const body = text ?? { 400: 'bad request\n', 403: 'forbidden\n', 404: 'not found\n', 500: 'the file could not be read\n' }[status] ?? '';
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': Buffer.byteLength(body) });
  res.end(body);
}

async function handle(req, res) {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405, { Allow: 'GET, HEAD', 'Content-Length': 0 }).end();
    return;
  }
  const path = requestPath(req.url);
  if (path === null) { answer(res, 400); return; }
  // Only files inside the site: no way out through "..", encoded or not.
  const file = resolve(root, `.${path.endsWith('/') ? `${path}index.html` : path}`);
  if (!inside(file)) { answer(res, 403); return; }

  const accepts = accepted(req.headers['accept-encoding']);
  let found = null, encoding = null;
  for (const [name, suffix] of encodings) {
    if (!accepts(name)) continue;
    const copy = await openInSite(file + suffix);
    if (copy.handle) { found = copy; encoding = name; break; }
  }
  found ??= await openInSite(file);
  if (!found.handle) { answer(res, found.status); return; }
  const { handle: fh, stat } = found;
  const headers = {
    'Content-Type': types[extname(file)] ?? 'application/octet-stream',
    'Content-Length': stat.size,
    'Cache-Control': 'no-cache',
    ETag: `"${stat.ino.toString(36)}-${stat.size.toString(36)}-${Math.round(stat.mtimeMs).toString(36)}${encoding ? `-${encoding}` : ''}"`,
    Vary: 'Accept-Encoding',
    'X-Content-Type-Options': 'nosniff',
  };
  if (encoding) headers['Content-Encoding'] = encoding;
  const tags = String(req.headers['if-none-match'] ?? '').split(',').map((t) => t.trim().replace(/^W\//, ''));
  if (tags.includes(headers.ETag) || tags.includes('*')) {
    await fh.close().catch(() => undefined);
    delete headers['Content-Length'];
    res.writeHead(304, headers).end();
    return;
  }
  if (req.method === 'HEAD' || stat.size === 0) {
    await fh.close().catch(() => undefined);
    res.writeHead(200, headers).end();
    return;
  }
  // Exactly the bytes the descriptor had when it was checked: a file cut short meanwhile ends
  // the connection rather than a response of the wrong length.
  const stream = fh.createReadStream({ start: 0, end: stat.size - 1 });
  stream.on('error', () => answer(res, 500));
  res.on('close', () => stream.destroy());
  res.writeHead(200, headers);
  stream.pipe(res, { end: false });
  stream.on('end', () => { if (stream.bytesRead === stat.size) res.end(); else res.destroy(); });
}

function serveRequest(req, res) {
  handle(req, res).catch(() => answer(res, 500));
}

// Plain HTTP on the HTTPS port: the browser is sent to the https:// address of the same page.
function toHttps(req, res) {
  const host = String(req.headers.host ?? '');
  const path = requestPath(req.url) ?? '/';
  const target = /^[A-Za-z0-9.\-]+(:\d+)?$|^\[[0-9A-Fa-f:.]+\](:\d+)?$/.test(host) ? `https://${host}${encodeURI(path)}` : null;
  const body = `This server speaks HTTPS only: open ${target ?? `https://ADDRESS:${server.address().port}/`}\n`;
  const headers = { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': Buffer.byteLength(body), Connection: 'close' };
  if (target) headers.Location = target;
  res.writeHead(target ? 302 : 400, headers).end(body);
}

function addresses() {
  const list = [];
  for (const nets of Object.values(networkInterfaces()))
    for (const n of nets ?? []) if (n.family === 'IPv4' && !n.internal) list.push(n.address);
  return list;
}

// A self-signed certificate for this machine's addresses, made once.
function certificate() {
  const dir = resolve(root, '..', 'cert');
  const key = join(dir, 'key.pem'), cert = join(dir, 'cert.pem');
  if (!existsSync(key) || !existsSync(cert)) {
    mkdirSync(dir, { recursive: true, mode: 0o700 });
    const names = ['DNS:localhost', 'IP:127.0.0.1', ...addresses().map((a) => `IP:${a}`)].join(',');
    execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-sha256', '-days', '825',
      '-subj', '/CN=Handspan local server', '-addext', `subjectAltName=${names}`,
      '-keyout', key, '-out', cert], { stdio: ['ignore', 'ignore', 'pipe'] });
    console.log(`made a self-signed certificate in ${dir}`);
  }
  return { key: readFileSync(key), cert: readFileSync(cert) };
}

const web = createHttp(lan ? toHttps : serveRequest);
const secure = lan ? createHttps(certificate(), serveRequest) : null;

// One listener: it counts each client's connections, and on the LAN port tells TLS (whose first
// byte is a handshake record, 0x16) from plain HTTP by the first byte.
const connections = new Map();  // client address → open connections
const FIRST_BYTE_WAIT_MS = 30000;
const server = createNet((socket) => {
  const client = socket.remoteAddress ?? '';
  const count = (connections.get(client) ?? 0) + 1;
  if (count > perClient) { socket.destroy(); return; }
  connections.set(client, count);
  socket.once('close', () => {
    const n = (connections.get(client) ?? 1) - 1;
    if (n > 0) connections.set(client, n); else connections.delete(client);
  });
  socket.on('error', () => socket.destroy());
  if (!secure) { web.emit('connection', socket); return; }
  socket.setTimeout(FIRST_BYTE_WAIT_MS, () => socket.destroy());
  socket.once('data', (chunk) => {
    socket.setTimeout(0);
    socket.pause();
    socket.unshift(chunk);
    (chunk[0] === 0x16 ? secure : web).emit('connection', socket);
    process.nextTick(() => socket.resume());
  });
});
server.on('error', (e) => {
  console.error(`serve: ${e.code === 'EADDRINUSE' ? `port ${port} is in use (set PORT)` : e.message}`);
  process.exit(1);
});
server.listen(port, lan ? '0.0.0.0' : '127.0.0.1', () => {
  const p = server.address().port;
  if (lan) {
    console.log(`Handspan is served over HTTPS on every interface, port ${p}. Open in the headset's browser:`);
    for (const a of addresses()) console.log(`  https://${a}:${p}/`);
    console.log('(The certificate is self-signed: accept it once in the browser.)');
  } else {
    console.log(`Handspan is served on http://127.0.0.1:${p}/`);
  }
  console.log('Stop with Ctrl-C.');
});
const stop = () => { console.log('\nstopped'); server.close(() => process.exit(0)); setTimeout(() => process.exit(0), 500).unref(); };
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
