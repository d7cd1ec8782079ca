#!/usr/bin/env bash
# Installs what the browser host needs, when any of it is missing: Debian's Emscripten (with
# node-acorn), Node.js and npm, the DejaVu font served with the page, openssl for the LAN
# certificate, espeak-ng, sox and opus-tools for the sounds, and with --browser Debian's chromium
# for the browser tests. Then the npm packages of hosts/web, from its lock file. Quiet when
# everything is there.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(emscripten node-acorn nodejs fonts-dejavu-core openssl espeak-ng sox opus-tools)
[ "${1:-}" = "--browser" ] && packages+=(chromium)
command -v npm >/dev/null || packages+=(npm)
tools/install-deps.sh "${packages[@]}"
# The npm packages, exactly as locked, whenever the lock file changed since the last install.
lock=hosts/web/package-lock.json
stamp=hosts/web/node_modules/.package-lock.json
if [ ! -f "$stamp" ] || [ "$lock" -nt "$stamp" ]; then
  (cd hosts/web && npm ci --no-audit --no-fund --loglevel=error)
fi
