#!/usr/bin/env python3
"""Lists the core's sources whose file-local names clash with another source's, for the batched
(unity) build of ZekraCore: two sources compiled in one batch must not both define the same
helper at file scope (an anonymous-namespace or static function, constant or registrar), the
same macro or the same local type. Prints, for each name defined in more than one source, the
name and the sources; with --skip-list, prints instead the smallest set of sources that
ZEKRA_CORE_UNITY_SKIP in ZekraCore/CMakeLists.txt needs so that, of the sources sharing a name,
at most one stays in the batches. The scan is by lines at column 0 (the tree is clang-formatted),
so it can miss a clash: the compiler's "redefinition" error names the sources to add then.
Usage: scripts/unity-clashes.py [--skip-list] [FOLDER (default: ZekraCore)]"""
import collections
import os
import re
import sys

KEYWORDS = {"if", "for", "while", "return", "switch", "namespace", "class", "struct", "enum",
            "using", "template", "typedef", "else", "case", "default"}
DEFINITION = re.compile(
    r"(?:static\s+|inline\s+|constexpr\s+|const\s+|thread_local\s+)*[\w:<>,\*&\s]+?[\s\*&]+"
    r"(\w+)\s*(\(|=|\[|\{|;)")


def file_scope_names(text):
    names = set()
    for line in text.split("\n"):
        if not line or line[0] in " \t#/}{*":
            continue
        match = DEFINITION.match(line)
        if not match or match.group(1) in KEYWORDS:
            continue
        # Members defined out of their class (Class::name) belong to the class.
        if line[:match.start(1)].rstrip().endswith("::"):
            continue
        names.add(match.group(1))
    names.update("#" + m.group(1) for m in re.finditer(r"^#define\s+(\w+)", text, re.M))
    names.update("type " + m.group(1) for m in re.finditer(
        r"^(?:struct|class|enum(?: class)?)\s+(\w+)\s*(?:\{|:|$)", text, re.M))
    return names


def main():
    args = [a for a in sys.argv[1:] if a != "--skip-list"]
    root = args[0] if args else os.path.join(os.path.dirname(__file__), "..", "ZekraCore")
    owners = collections.defaultdict(set)
    for folder, _, files in os.walk(root):
        for name in files:
            if name.endswith(".cpp"):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for defined in file_scope_names(source.read()):
                        owners[defined].add(os.path.relpath(path, root))
    clashes = {name: files for name, files in owners.items() if len(files) > 1}
    if "--skip-list" not in sys.argv:
        for name in sorted(clashes):
            print(name + ": " + " ".join(sorted(clashes[name])))
        return
    partners = collections.defaultdict(set)
    for files in clashes.values():
        for path in files:
            partners[path].update(files - {path})
    kept, skipped = set(), set()
    # Sources with the fewest partners stay in the batches first.
    for path in sorted(partners, key=lambda p: (len(partners[p]), p)):
        (skipped if partners[path] & kept else kept).add(path)
    for path in sorted(skipped):
        print(path)


if __name__ == "__main__":
    main()
