// Serves the built page: node serve.mjs [DIR]
//   PORT (default 8080). By default HTTP on 127.0.0.1 only. With LAN=1: HTTPS on every interface
//   (a headset's browser gives WebXR only to secure pages), with a self-signed certificate made
//   with openssl on first use and kept beside the site; the addresses to open are printed.
import { execFileSync } from 'node:child_process';
import { createReadStream, existsSync, mkdirSync, readFileSync, statSync } from 'node:fs';
import { createServer as createHttp } from 'node:http';
import { createServer as createHttps } from 'node:https';
import { networkInterfaces } from 'node:os';
import { dirname, extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(process.argv[2] ?? join(here, '../../build-web/site'));
const port = Number(process.env.PORT ?? 8080);
const lan = process.env.LAN === '1';
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`serve: PORT must be a port number, not ${JSON.stringify(process.env.PORT)}`);
  process.exit(2);
}
if (!existsSync(join(root, 'index.html'))) {
  console.error(`serve: ${root} has no index.html: build the page first (make web)`);
  process.exit(2);
}

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.json': 'application/json', '.wasm': 'application/wasm', '.ttf': 'font/ttf',
  '.wav': 'audio/wav', '.map': 'application/json', '.png': 'image/png', '.txt': 'text/plain; charset=utf-8',
};

function handle(req, res) {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  let path;
  try {
    // The request's path alone (no query or fragment), as the file it names.
    path = decodeURIComponent((req.url ?? '/').split(/[?#]/, 1)[0]);
    if (!path.startsWith('/') || path.includes('\0')) throw new Error('not a path');
  } catch {
    res.writeHead(400).end();
    return;
  }
  // Only files inside the site: no way out through "..", encoded or not.
  const file = resolve(root, `.${path.endsWith('/') ? `${path}index.html` : path}`);
  if (file !== root && !file.startsWith(root + sep)) {
    res.writeHead(403).end();
    return;
  }
  let st;
  try { st = statSync(file); } catch { st = null; }
  if (!st || !st.isFile()) {
    res.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found\n');
    return;
  }
  res.writeHead(200, {
    'Content-Type': types[extname(file)] ?? 'application/octet-stream',
    'Content-Length': st.size,
    'Cache-Control': 'no-cache',
    'X-Content-Type-Options': 'nosniff',
  });
  if (req.method === 'HEAD') res.end();
  else createReadStream(file).pipe(res);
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

const server = lan ? createHttps(certificate(), handle) : createHttp(handle);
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
