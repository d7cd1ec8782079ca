#!/usr/bin/env bash
# Builds the app for the browser with Debian's Emscripten: OUT/handspan.mjs and OUT/handspan.wasm.
set -euo pipefail
cd "$(dirname "$0")/../../.."
out="${1:-build-web}"
mkdir -p "$out/include"
export NODE_PATH=/usr/share/nodejs
# The JSON library is header-only: its headers alone join the include path (not the rest of
# /usr/include, which belongs to the system's C library).
ln -sfn /usr/include/nlohmann "$out/include/nlohmann"
sources=$(ls src/platform/*/*.cpp src/settings/*.cpp src/measure/*.cpp src/measure/*/*.cpp \
  src/ui/*.cpp src/passthrough/*.cpp src/tutorial/*.cpp src/audio/*.cpp src/app/*.cpp \
  hosts/common/*.cpp)
em++ -std=c++20 -O2 -fexceptions -ffp-contract=off -Wall -Wextra -Wno-deprecated-experimental-coroutine \
  -Isrc -Ihosts -isystem "$out/include" $sources hosts/web/wasm/boundary.cpp \
  -o "$out/handspan.mjs" -fexceptions -sMODULARIZE=1 -sEXPORT_ES6=1 -sALLOW_MEMORY_GROWTH=1 \
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8 \
  -sEXPORTED_FUNCTIONS=_hs_create,_hs_seed,_hs_device,_hs_input,_hs_step,_hs_changes,_hs_moved_count,_hs_moved,_hs_dump,_hs_controls,_hs_call,_hs_session,_hs_session_device,_hs_aim,_hs_missed,_hs_pick,_hs_save,_hs_audio_elapsed,_malloc,_free
echo "built $out/handspan.wasm"
