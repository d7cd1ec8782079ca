#!/usr/bin/env bash
# Installs what the browser host needs, when any of it is missing: Debian's Emscripten (with
# node-acorn), Node.js and npm, the DejaVu font served with the page, openssl for the LAN
# certificate, espeak-ng and sox for the sounds, and with --browser Debian's chromium for the browser tests. Then the npm packages
# of hosts/web, from its lock file. Quiet when everything is there.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(emscripten node-acorn nodejs fonts-dejavu-core openssl espeak-ng sox)
[ "${1:-}" = "--browser" ] && packages+=(chromium)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# The npm packages, exactly as locked, whenever the lock file changed since the last install.
lock=hosts/web/package-lock.json
stamp=hosts/web/node_modules/.package-lock.json
if [ ! -f "$stamp" ] || [ "$lock" -nt "$stamp" ]; then
  (cd hosts/web && npm ci --no-audit --no-fund --loglevel=error)
fi
