#!/usr/bin/env bash
# Installs what is missing, builds Zekra and starts ZekraApp; under Xvfb when there is no display.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh"
export LC_ALL=C.UTF-8
app=${BUILD_DIR:-$here/build}/bin/ZekraApp
if [ -n "${DISPLAY:-}" ]; then
    exec "$app" "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$app" "$@"
