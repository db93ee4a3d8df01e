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
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: make-starter-package.sh BUILD_FOLDER}
guid=5A7E0C3D-1B2F-4C8E-9D41-6E2B7F0A9C15
packages="$here/Resource/Packages"

cmake --build "$build" --target zekra_starter_package
program="$build/bin/zekra_starter_package"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
run=(env HOME="$work/home" LC_ALL=C.UTF-8 QT_QPA_PLATFORMTHEME= TMPDIR="$work"
    "$program" "$here/Template" "$work/out")
if [ -n "${DISPLAY:-}" ]; then
    "${run[@]}"
else
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "${run[@]}"
fi

test -f "$work/out/Packages/$guid/index.json"
rm -rf "${packages:?}/$guid"
mkdir -p "$packages"
cp -R "$work/out/Packages/$guid" "$packages/$guid"

# The packages index: the starter package is listed once, after the entries already there.
python3 - "$packages/index.json" "$guid" <<'EOF'
import json, os, sys
path, guid = sys.argv[1], sys.argv[2]
entries = []
if os.path.exists(path):
    with open(path, encoding="utf-8") as f:
        entries = json.load(f)
folder = os.path.dirname(path)
listed = {entry.get("guid") for entry in entries}
# Packages shipped without an entry keep their place before the starter package.
for name in sorted(os.listdir(folder)):
    if os.path.isdir(os.path.join(folder, name)) and name not in listed and name != guid:
        entries.append({"guid": name, "visible": True})
        listed.add(name)
if guid not in listed:
    entries.append({"guid": guid, "visible": True})
with open(path, "w", encoding="utf-8") as f:
    json.dump(entries, f, indent=4)
    f.write("\n")
EOF
echo "starter package written into $packages/$guid"
