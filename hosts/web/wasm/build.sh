#!/usr/bin/env bash
# Builds the app for the browser with Debian's Emscripten: OUT/handspan.mjs and OUT/handspan.wasm.
set -euo pipefail
cd "$(dirname "$0")/../../.."
out="${1:-build-web}"
mkdir -p "$out"
export NODE_PATH=/usr/share/nodejs
sources=$(ls src/platform/*.cpp src/settings/*.cpp src/measure/*.cpp src/measure/*/*.cpp \
  src/ui/*.cpp src/passthrough/*.cpp src/app/*.cpp)
em++ -std=c++20 -O2 -ffp-contract=off -Wall -Wextra -Wno-deprecated-experimental-coroutine -Isrc $sources hosts/web/wasm/boundary.cpp \
  -o "$out/handspan.mjs" -sMODULARIZE=1 -sEXPORT_ES6=1 -sALLOW_MEMORY_GROWTH=1 \
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8 \
  -sEXPORTED_FUNCTIONS=_hs_create,_hs_input,_hs_step,_hs_changes,_hs_dump,_hs_controls,_hs_call_bool,_malloc,_free
echo "built $out/handspan.wasm"
