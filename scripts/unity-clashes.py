#!/usr/bin/env python3
"""Lists the core's sources whose file-local names clash with another source's, for the batched
(unity) build of ZekraCore: two sources compiled in one batch must not both define the same
helper at file scope (an anonymous-namespace or static function, constant or registrar), the
same macro or the same local type. Prints, for each name defined in more than one source, the
name and the sources; with --skip-list, prints instead the smallest set of sources that would
have to be compiled on their own so that, of the sources sharing a name, at most one stays in
the batches. With --groups SIZE [SOURCE...], prints the batches the core is built in, one line
"NUMBER SOURCE" per source: every source goes to the first batch (of at most SIZE, evened out
when the clashes need more batches; sources sharing names with the most others first) that holds
no source sharing a file-local name with it, so the sources that clash are built in different
batches instead of one by one. A SOURCE named after SIZE (its path under FOLDER) for which the
scan finds no clash is left out (built on its own): that is how ZEKRA_CORE_UNITY_SKIP in
ZekraCore/CMakeLists.txt names a clash the scan misses. The scan is by
lines at column 0 (the tree is clang-formatted), so it can miss a clash: the compiler's
"redefinition" error names the sources for that list then.
With --test-groups SIZE KEY=PATH..., batches test sources instead (see test_groups).
Usage: scripts/unity-clashes.py [--skip-list | --groups SIZE [SOURCE...]] [--root FOLDER]
(FOLDER defaults to ZekraCore)"""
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


def scan(root):
    """The core's sources (paths under root) and, for each, the sources it clashes with."""
    owners = collections.defaultdict(set)
    sources = []
    for folder, folders, files in os.walk(root):
        # The modules the core opens at run time (geo/GeodataModule, canvas/VisionModule) are
        # libraries of their own: their sources are never batched with the core's.
        folders[:] = [child for child in folders if not child.endswith("Module")]
        for name in files:
            if name.endswith(".cpp"):
                path = os.path.join(folder, name)
                sources.append(os.path.relpath(path, root))
                with open(path, encoding="utf-8", errors="replace") as source:
                    for defined in file_scope_names(source.read()):
                        owners[defined].add(os.path.relpath(path, root))
    clashes = {name: files for name, files in owners.items() if len(files) > 1}
    partners = collections.defaultdict(set)
    for files in clashes.values():
        for path in files:
            partners[path].update(files - {path})
    return sorted(sources), clashes, partners


def groups(sources, partners, size, alone):
    """First fit: each source in the first batch with room and none of its partners. Sources
    with the most partners are placed first, so a name shared by many sources spreads them over
    the batches before the others fill them."""
    batches = []
    for path in sorted(sources, key=lambda p: (-len(partners[p]), p)):
        if path in alone:
            continue
        for batch in batches:
            if len(batch) < size and not partners[path] & batch:
                batch.add(path)
                break
        else:
            batches.append({path})
    return batches


def test_groups(size, entries):
    """Batches of test sources, each built as one program (--test-groups SIZE KEY=PATH...):
    sources of one KEY (the libraries its tests link) go to batches of at most
    SIZE that hold no two sources sharing a file-local name or a declared metatype; prints
    "KEY NUMBER PATH" per source."""
    by_key = collections.defaultdict(list)
    for entry in entries:
        key, path = entry.split("=", 1)
        by_key[key].append(path)
    for key in sorted(by_key):
        defined = {}
        aliases = {}
        for path in by_key[key]:
            with open(path, encoding="utf-8", errors="replace") as source:
                text = source.read()
            # A type and a function of one name clash as much as two functions do.
            names = {name[5:] if name.startswith("type ") else name
                     for name in file_scope_names(text)}
            aliases[path] = {m.group(1): "= " + m.group(2).replace(" ", "") for m in re.finditer(
                r"^using\s+(\w+)\s*=\s*(.+?);", text, re.M)}
            # A using-directive makes a namespace's names visible here; two sources that
            # make the same namespace's names visible do not clash by that.
            for m in re.finditer(r"^using\s+namespace\s+([\w:]+)\s*;", text, re.M):
                aliases[path][m.group(1).split("::")[-1]] = "namespace " + m.group(1)
            # A using-declaration names a function or type of a namespace here.
            for m in re.finditer(r"^using\s+((?:\w+::)+)(\w+);", text, re.M):
                names.add(m.group(2))
                aliases[path][m.group(2)] = m.group(1) + m.group(2)
            # A metatype is declared for a type, whatever alias names it.
            for m in re.finditer(r"^Q_DECLARE_METATYPE\((.+)\)", text, re.M):
                kind = m.group(1).replace(" ", "")
                alias = aliases[path].get(kind, "= " + kind)
                names.add("metatype " + (alias[2:] if alias.startswith("= ") else alias))
            defined[path] = names
        partners = collections.defaultdict(set)
        paths = by_key[key]
        for i, one in enumerate(paths):
            for other in paths[i + 1:]:
                # An alias or a using-declaration may be declared again for the same type or
                # function: only that is no clash.
                shared = {name for name in defined[one] & defined[other]
                          if name not in aliases[one] or
                          aliases[one][name] != aliases[other].get(name)}
                if shared:
                    partners[one].add(other)
                    partners[other].add(one)
        batches = groups(by_key[key], partners, size, set())
        for number, batch in enumerate(batches):
            for path in sorted(batch):
                print(key, number, path)


def main():
    args = sys.argv[1:]
    if args[:1] == ["--test-groups"]:
        test_groups(int(args[1]), args[2:])
        return
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ZekraCore")
    if "--root" in args:
        at = args.index("--root")
        root = args[at + 1]
        del args[at:at + 2]
    elif args and not args[-1].startswith("--") and "--groups" not in args:
        root = args.pop()
    sources, clashes, partners = scan(root)
    if "--groups" in args:
        at = args.index("--groups")
        size = int(args[at + 1])
        named = set(args[at + 2:])
        alone = {path for path in named if not partners[path]}
        batches = groups(sources, partners, size, alone)
        # When the clashes need more batches than the size alone would, the batches are evened
        # out (a batch of one costs a compiler run for one source).
        count = len(sources) - len(alone)
        while True:
            even = groups(sources, partners, -(-count // len(batches)), alone)
            if len(even) > len(batches):
                break
            batches = even
            if -(-count // len(batches)) == max(len(batch) for batch in batches):
                break
        for number, batch in enumerate(batches):
            for path in sorted(batch):
                print(number, path)
        return
    if "--skip-list" not in args:
        for name in sorted(clashes):
            print(name + ": " + " ".join(sorted(clashes[name])))
        return
    kept, skipped = set(), set()
    # Sources with the fewest partners stay in the batches first.
    for path in sorted(partners, key=lambda p: (len(partners[p]), p)):
        (skipped if partners[path] & kept else kept).add(path)
    for path in sorted(skipped):
        print(path)


if __name__ == "__main__":
    main()
