#!/usr/bin/env bash
# Configures the CMake build tree DIR from this checkout: tools/configure.sh [--emscripten] DIR ARGS...
# A tree that was configured for another checkout (the folder was moved or copied) or with another
# generator is configured anew instead of stopping CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
wrap=()
if [ "${1:-}" = --emscripten ]; then
  wrap=(emcmake)
  export NODE_PATH=/usr/share/nodejs
  shift
fi
dir="$1"
shift
cache="$dir/CMakeCache.txt"
if [ -f "$cache" ]; then
  home=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
  generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$cache")
  wanted=""
  args=("$@")
  for ((i = 0; i < ${#args[@]}; ++i)); do
    case "${args[i]}" in
      -G) wanted="${args[i + 1]:-}" ;;
      -G?*) wanted="${args[i]#-G}" ;;
    esac
  done
  if [ -z "$home" ] || [ "$(cd "$home" 2>/dev/null && pwd -P)" != "$(pwd -P)" ] ||
     { [ -n "$wanted" ] && [ "$wanted" != "$generator" ]; }; then
    echo "$dir was configured for ${home:-another checkout}${generator:+ ($generator)}: configuring it anew here"
    rm -rf "$cache" "$dir/CMakeFiles"
  fi
fi
"${wrap[@]}" cmake -S . -B "$dir" "$@" >/dev/null
