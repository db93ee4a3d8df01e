#!/usr/bin/env bash
# Installs what is missing, checks that every English interface text has its Chinese
# translation (scripts/check-translations.sh), builds Zekra and runs every test under Xvfb with
# Mesa's software OpenGL. Exits non-zero when a text lacks its translation, when a test fails
# or when no test ran.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/check-translations.sh"
bash "$here/scripts/build.sh"
export LC_ALL=C.UTF-8
cd "${BUILD_DIR:-$here/build}"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@"
