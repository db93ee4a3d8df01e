#!/usr/bin/env bash
# Installs what is missing, builds Zekra and starts ZekraApp (under Xvfb when there is no
# display) through scripts/run-app.sh, which also starts a local store server with the demo
# catalogue unless ZEKRA_STORE_URL or the setting "store/url" names one.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh"
exec bash "$here/scripts/run-app.sh" "$@"
