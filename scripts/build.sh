#!/usr/bin/env bash
# Configures and builds Zekra with Ninja (and ccache when present) into BUILD_DIR (default: build).
# Extra arguments go to CMake's configure step, e.g. -DZEKRA_SANITIZE=ON.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build_dir" -G Ninja "$@"
cmake --build "$build_dir" -j "$(nproc)"
