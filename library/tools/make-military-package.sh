#!/usr/bin/env bash
# Makes the "军标" symbol package of the shipped resource library and the icons of the military
# mark templates again, and puts them into library/Resource/Packages and
# library/Template/systemLibrary/Template/Visual, where they are committed:
#   library/tools/make-military-package.sh BUILD_FOLDER
# BUILD_FOLDER is a configured build tree; the generator (target zekra_military_package) is
# built there first. It makes one symbol per mark template through the core, in a window, so
# it runs under xvfb-run when no display is set. Its output is the same at every run. The
# package keeps its GUID; its folder is replaced, and Packages/index.json gains its entry when
# it lacks one (the other packages' entries stay as they are).
set -euo pipefail
. "$(dirname "$0")/package-generator-common.sh"
guid=7FC96B6C-B61A-4F9D-B40A-F8F05B802607
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: make-military-package.sh BUILD_FOLDER}
run_package_generator "$build" zekra_military_package "$guid"
cp -R "$generator_output/systemLibrary/." "$here/Template/systemLibrary/"
echo "military package written into $here/Resource/Packages/$guid"
