#!/usr/bin/env python3
"""Reads a translation file that lupdate has just brought up to date and lists the English
source texts without a finished translation in their context; with a source tree, also lists
the English texts of the tree's marked blocks.

Usage: check_translations.py FILE.ts [TREE FOLDER...]

A source text counts as English when Latin letters remain in it after the words a Chinese
interface shows as they stand are taken out (the product name, units, file suffixes and key
names of shortcuts) and it holds no CJK character. Such a text needs a translation that is
not empty and not marked unfinished, vanished or obsolete. Texts that lupdate no longer finds
in the sources (vanished or obsolete messages) are not checked.

Marked blocks hold texts that are shown as written, without a translation: tables of names
and reasons, and the mails and pages of the store server. A block runs from a line comment
`// chinese-texts: begin` to a line comment `// chinese-texts: end` in a C++, QML or
JavaScript file below TREE/FOLDER. Every string literal in a block is a text (C++ literals
that follow each other are one text, as the compiler joins them; in QML and JavaScript so are
literals joined with "+"); comments are not. Markup tags and entities, placeholders ("%1"),
and links, paths and query parts (words with "/", "?" or "=") are no words; a text with markup
is judged piece by piece between its tags. A text, or a piece, that is English by the rule
above fails, unless the text is a key that stands on one line with a Chinese text (a table
row such as `{ "ZGroupVisual", "组合" }`): write one row per line.

Prints one line per missing text, `<context>: "<source>"`, and one per English marked text,
`<path>:<line>: "<text>"`, and exits 1; otherwise prints a summary and exits 0. Exits 2 when
the file or a folder cannot be read or a block is not closed.
"""

import os
import re
import sys
import xml.etree.ElementTree as ET

PRODUCT_NAMES = re.compile(r"Kestrow|Zekra")

# "*.png", ".zis", and the patterns inside filters such as "(*.svg *.png)".
FILE_SUFFIXES = re.compile(r"\*?\.[A-Za-z0-9]+")

# Neighbours are tested for ASCII letters only: a unit follows its number ("12px"), and a
# Chinese character beside a Latin word is no letter of that word.
UNITS = re.compile(r"(?<![A-Za-z])(?:px|in|cm|mm|pt|dpi|DPI)(?![A-Za-z])")

_KEY = r"(?:Ctrl|Shift|Alt|Meta|Del|Esc|PgUp|PgDown|Enter|Space|Tab|Home|End|F1[0-2]|F[1-9]|[A-Za-z0-9])"
# A shortcut: a modifier followed by "+key" steps, the last key possibly with "/key"
# alternatives ("Ctrl+Shift+C/V").
SHORTCUTS = re.compile(
    r"(?<![A-Za-z])(?:Ctrl|Shift|Alt|Meta)(?:\+" + _KEY + r")+(?:/" + _KEY + r")*(?![A-Za-z0-9])"
)
# Key names that stand alone in texts ("Del", "F8").
LONE_KEYS = re.compile(r"(?<![A-Za-z0-9])(?:Ctrl|Shift|Alt|Del|Esc|PgUp|PgDown|F1[0-2]|F[1-9])(?![A-Za-z0-9])")

LATIN_LETTER = re.compile(r"[A-Za-z\u00c0-\u00d6\u00d8-\u00f6\u00f8-\u024f]")
CJK = re.compile(
    r"[\u2e80-\u2fdf\u3040-\u30ff\u3100-\u312f\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff"
    r"\U00020000-\U0002fa1f]"
)

NOT_CHECKED = {"vanished", "obsolete"}
NOT_FINISHED = {"unfinished", "vanished", "obsolete"}


def is_english(source):
    """True when the text needs a translation to show in Chinese."""
    if CJK.search(source):
        return False
    rest = PRODUCT_NAMES.sub(" ", source)
    rest = FILE_SUFFIXES.sub(" ", rest)
    rest = SHORTCUTS.sub(" ", rest)
    rest = LONE_KEYS.sub(" ", rest)
    rest = UNITS.sub(" ", rest)
    return LATIN_LETTER.search(rest) is not None


MARKER = re.compile(r"^\s*//\s*chinese-texts:\s*(begin|end)\b")
SOURCE_SUFFIXES = (".cpp", ".h", ".qml", ".js")
TAG = re.compile(r"<[A-Za-z/!][^<>]*>")
ENTITY = re.compile(r"&(?:[A-Za-z]+|#[0-9]+|#[xX][0-9A-Fa-f]+);")
PLACEHOLDER = re.compile(r"%L?[0-9]+|%[a-z]")
ADDRESS = re.compile(r"\S*[/?=]\S*")
_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "0": "\0"}
RAW_PREFIXES = ("R", "u8R", "uR", "UR", "LR")


class MarkerError(Exception):
    pass


def _identifier_before(text, i):
    start = i
    while start > 0 and (text[start - 1].isalnum() or text[start - 1] == "_"):
        start -= 1
    return text[start:i]


def string_literals(text, first_line=1, script=False):
    """The string literals of C++ (script False) or QML/JavaScript source text, as (line,
    value) pairs in order; joined literals are one value, on the line where it starts."""
    found = []
    current = None  # [line, parts] of the text being read
    joinable = False  # only spaces, comments (and "+" in scripts) since the last literal
    i, n, line = 0, len(text), first_line

    def take(start_line, value):
        nonlocal current
        if current is not None and joinable:
            current[1].append(value)
        else:
            if current is not None:
                found.append((current[0], "".join(current[1])))
            current = [start_line, [value]]

    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif c.isspace():
            i += 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
        elif c == '"' and not script and _identifier_before(text, i) in RAW_PREFIXES:
            open_at = text.find("(", i + 1)
            if open_at < 0:
                break
            closing = ")" + text[i + 1:open_at] + '"'
            end = text.find(closing, open_at + 1)
            end = n if end < 0 else end
            take(line, text[open_at + 1:end])
            line += text.count("\n", i, end)
            i = end + len(closing)
            joinable = True
        elif c == '"' or (script and c in "'`"):
            start_line = line
            value = []
            j = i + 1
            while j < n and text[j] != c:
                if text[j] == "\\" and j + 1 < n:
                    escaped = text[j + 1]
                    if escaped == "\n":
                        line += 1
                    else:
                        value.append(_ESCAPES.get(escaped, escaped))
                    j += 2
                    continue
                if text[j] == "\n":
                    line += 1
                value.append(text[j])
                j += 1
            take(start_line, "".join(value))
            i = j + 1
            joinable = True
        elif c == "'" and not script:
            if 0 < i < n - 1 and text[i - 1].isdigit() and text[i + 1].isalnum():
                i += 1  # a digit separator
                continue
            j = i + 1
            while j < n and text[j] != "'" and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            joinable = False
        elif c == "+" and script and current is not None:
            i += 1
        else:
            i += 1
            joinable = False
    if current is not None:
        found.append((current[0], "".join(current[1])))
    return found


def english_pieces(text):
    """The pieces of text (between markup tags) that need a translation."""
    pieces = []
    for piece in TAG.split(text):
        piece = ENTITY.sub(" ", piece)
        if CJK.search(piece):
            continue
        rest = ADDRESS.sub(" ", PLACEHOLDER.sub(" ", piece))
        if is_english(rest):
            pieces.append(" ".join(piece.split()))
    return pieces


def marked_blocks(lines):
    """The marked blocks of a file's lines, as (first line number, text) pairs. Raises
    MarkerError for a block without an end or an end without a block."""
    blocks = []
    begin = None
    for number, text in enumerate(lines, 1):
        marker = MARKER.match(text)
        if not marker:
            continue
        if marker.group(1) == "begin":
            if begin is not None:
                raise MarkerError(f"{number}: a block begins inside the block of line {begin}")
            begin = number
        else:
            if begin is None:
                raise MarkerError(f"{number}: a block ends that did not begin")
            blocks.append((begin + 1, "".join(lines[begin:number - 1])))
            begin = None
    if begin is not None:
        raise MarkerError(f"{begin}: the block does not end")
    return blocks


def english_marked_texts(source, script=False):
    """(line, piece) for every English text of the marked blocks of source, and the number of
    texts the blocks hold. Raises MarkerError for a block that is not closed."""
    english = []
    count = 0
    for first_line, block in marked_blocks(source.splitlines(keepends=True)):
        texts = string_literals(block, first_line, script)
        count += len(texts)
        chinese_lines = {line for line, text in texts if CJK.search(text)}
        for line, text in texts:
            pieces = english_pieces(text)
            # A key stands beside its Chinese text; a piece of a text with Chinese does not.
            if pieces and (CJK.search(text) or line not in chinese_lines):
                english.extend((line, piece) for piece in pieces)
    return english, count


def check_marked(tree, folders):
    """Returns (lines naming English marked texts, texts checked, blocks seen). Raises
    MarkerError or OSError."""
    missing = []
    count = 0
    files = 0
    for folder in folders:
        root = os.path.join(tree, folder)
        if not os.path.isdir(root):
            raise OSError(f"no folder {root}")
        for directory, dirs, names in os.walk(root):
            dirs.sort()
            for name in sorted(names):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    source = f.read()
                if "chinese-texts:" not in source:
                    continue
                relative = os.path.relpath(path, tree)
                script = not name.endswith((".cpp", ".h"))
                try:
                    english, texts = english_marked_texts(source, script)
                except MarkerError as error:
                    raise MarkerError(f"{relative}:{error}") from None
                files += 1
                count += texts
                missing.extend(f'{relative}:{line}: "{shown(piece)}"' for line, piece in english)
    return missing, count, files


def is_finished(translation):
    """True when the translation element holds a finished, non-empty translation."""
    if translation is None or translation.get("type") in NOT_FINISHED:
        return False
    forms = translation.findall("numerusform")
    if forms:
        return all((form.text or "").strip() for form in forms)
    return bool((translation.text or "").strip())


def shown(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace('"', '\\"')


def main(argv):
    if len(argv) < 2 or len(argv) == 3:
        print("usage: check_translations.py FILE.ts [TREE FOLDER...]", file=sys.stderr)
        return 2
    try:
        root = ET.parse(argv[1]).getroot()
    except (OSError, ET.ParseError) as error:
        print(f"check-translations: cannot read {argv[1]}: {error}", file=sys.stderr)
        return 2

    missing = []
    english = 0
    other = 0
    for context in root.iter("context"):
        name = context.findtext("name") or ""
        for message in context.iter("message"):
            translation = message.find("translation")
            if translation is not None and translation.get("type") in NOT_CHECKED:
                continue
            source = message.findtext("source") or ""
            if not is_english(source):
                other += 1
                continue
            english += 1
            if not is_finished(translation):
                missing.append(f'{name}: "{shown(source)}"')

    marked_missing, marked, marked_files = [], 0, 0
    if len(argv) > 3:
        try:
            marked_missing, marked, marked_files = check_marked(argv[2], argv[3:])
        except (OSError, MarkerError) as error:
            print(f"check-translations: {error}", file=sys.stderr)
            return 2

    if missing or marked_missing:
        for line in missing + marked_missing:
            print(line)
        if missing:
            print(
                f"check-translations: {len(missing)} of {english} English texts have no "
                "finished Chinese translation in their context",
                file=sys.stderr,
            )
        if marked_missing:
            print(
                f"check-translations: {len(marked_missing)} English texts in the marked "
                "blocks, which are shown as written",
                file=sys.stderr,
            )
        return 1
    summary = (
        f"check-translations: all {english} English texts are translated; "
        f"{other} texts are shown as written"
    )
    if len(argv) > 3:
        summary += f"; the {marked} texts of the marked blocks in {marked_files} files are Chinese"
    print(summary)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
