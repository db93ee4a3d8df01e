#!/usr/bin/env bash
# Makes the starter package of the shipped resource library again and puts it into
# library/Resource/Packages, where it is committed:
#   library/tools/make-starter-package.sh BUILD_FOLDER
# BUILD_FOLDER is a configured build tree; the generator (target zekra_starter_package) is
# built there first. The generator collects its documents, symbols, backgrounds, effect groups,
# photo frames and shape styles through the core and renders their icons in a window, so it
# runs under xvfb-run when no display is set. The package keeps its GUID; its folder is
# replaced, and Packages/index.json gains its entry when it lacks one (the other packages'
# entries stay as they are).
set -euo pipefail
. "$(dirname "$0")/package-generator-common.sh"
guid=5A7E0C3D-1B2F-4C8E-9D41-6E2B7F0A9C15
build=${1:?usage: make-starter-package.sh BUILD_FOLDER}
run_package_generator "$build" zekra_starter_package "$guid"
echo "starter package written into $(cd "$(dirname "$0")/.." && pwd)/Resource/Packages/$guid"
