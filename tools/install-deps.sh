#!/usr/bin/env bash
# The one installer: installs what each named path needs when any of it is missing, and is quiet
# when everything is there.
#
#   tools/install-deps.sh PATH...
#
#   sim      the simulator: CMake, Ninja, g++ and the JSON library
#   test     the native tests: GoogleTest and the locales the formatting tests make
#   bench    the native benchmarks: Google Benchmark
#   web      the page: Debian's Emscripten (with node-acorn), Node.js and npm, the font served
#            with the page, openssl for the LAN certificate, espeak-ng and sox for the sounds,
#            and the npm packages of hosts/web exactly as locked
#   browser  the browser tests: Debian's chromium
#   fuzz     the fuzz targets: clang with libFuzzer
#
# Every top-level make target calls it once, with every path it needs, before it builds anything,
# so no two installs run at once.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A lists=(
  [sim]="cmake ninja-build g++ nlohmann-json3-dev"
  [test]="libgtest-dev libgmock-dev locales"
  [bench]="libbenchmark-dev"
  [web]="emscripten node-acorn nodejs fonts-dejavu-core openssl espeak-ng sox opus-tools nlohmann-json3-dev"
  [browser]="chromium"
  [fuzz]="clang-14 libfuzzer-14-dev"
)

packages=()
npm=0
for path in "$@"; do
  [ -n "${lists[$path]+x}" ] || { echo "install-deps: no such path: $path (one of: ${!lists[*]})" >&2; exit 2; }
  read -r -a some <<< "${lists[$path]}"
  packages+=("${some[@]}")
  [ "$path" = web ] && npm=1
done
[ $npm -eq 1 ] && ! command -v npm >/dev/null && packages+=(npm)

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  # Another install on the machine (an unattended upgrade) is waited for, not failed on.
  lock=(-o DPkg::Lock::Timeout=600)
  $sudo apt-get "${lock[@]}" update -qq
  $sudo apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The npm packages, exactly as locked, whenever the lock file changed since the last install.
if [ $npm -eq 1 ]; then
  lockfile=hosts/web/package-lock.json
  stamp=hosts/web/node_modules/.package-lock.json
  if [ ! -f "$stamp" ] || [ "$lockfile" -nt "$stamp" ]; then
    (cd hosts/web && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
