# What the scripts that make a shipped package again share; sourced, not run:
#   run_package_generator BUILD_FOLDER TARGET PACKAGE_GUID
# builds the generator TARGET in the configured build tree BUILD_FOLDER, runs it (under
# xvfb-run when no display is set) on library/Template into a scratch folder, replaces the
# package's folder in library/Resource/Packages with what it wrote, and gives
# Packages/index.json the package's entry when it lacks one (the other packages' entries stay
# as they are). The scratch output stays in $generator_output until the calling script ends.
run_package_generator() {
    local build=$1 target=$2 guid=$3
    local here packages program
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    packages="$here/Resource/Packages"

    cmake --build "$build" --target "$target"
    program="$build/bin/$target"

    generator_work=$(mktemp -d)
    trap 'rm -rf "$generator_work"' EXIT
    generator_output="$generator_work/out"
    mkdir -p "$generator_work/home"
    local run=(env HOME="$generator_work/home" LC_ALL=C.UTF-8 QT_QPA_PLATFORMTHEME=
        TMPDIR="$generator_work" "$program" "$here/Template" "$generator_output")
    if [ -n "${DISPLAY:-}" ]; then
        "${run[@]}"
    else
        xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "${run[@]}"
    fi

    test -f "$generator_output/Packages/$guid/index.json"
    rm -rf "${packages:?}/$guid"
    mkdir -p "$packages"
    cp -R "$generator_output/Packages/$guid" "$packages/$guid"

    # The packages index: the package is listed once, after the entries already there.
    python3 - "$packages/index.json" "$guid" <<'PYTHON'
import json, os, sys
path, guid = sys.argv[1], sys.argv[2]
entries = []
if os.path.exists(path):
    with open(path, encoding="utf-8") as f:
        entries = json.load(f)
folder = os.path.dirname(path)
listed = {entry.get("guid") for entry in entries}
# Packages shipped without an entry keep their place before this package.
for name in sorted(os.listdir(folder)):
    if os.path.isdir(os.path.join(folder, name)) and name not in listed and name != guid:
        entries.append({"guid": name, "visible": True})
        listed.add(name)
if guid not in listed:
    entries.append({"guid": guid, "visible": True})
with open(path, "w", encoding="utf-8") as f:
    json.dump(entries, f, indent=4)
    f.write("\n")
PYTHON
}
