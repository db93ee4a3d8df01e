#!/usr/bin/env python3
"""Reads a translation file that lupdate has just brought up to date and lists the English
source texts without a finished translation in their context.

Usage: check_translations.py FILE.ts

A source text counts as English when Latin letters remain in it after the words a Chinese
interface shows as they stand are taken out (the product name, units, file suffixes and key
names of shortcuts) and it holds no CJK character. Such a text needs a translation that is
not empty and not marked unfinished, vanished or obsolete. Texts that lupdate no longer finds
in the sources (vanished or obsolete messages) are not checked.

Prints one line per missing text, `<context>: "<source>"`, and exits 1; otherwise prints a
summary and exits 0. Exits 2 when the file cannot be read.
"""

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
    if len(argv) != 2:
        print("usage: check_translations.py FILE.ts", file=sys.stderr)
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

    if missing:
        for line in missing:
            print(line)
        print(
            f"check-translations: {len(missing)} of {english} English texts have no finished "
            "Chinese translation in their context",
            file=sys.stderr,
        )
        return 1
    print(
        f"check-translations: all {english} English texts are translated; "
        f"{other} texts are shown as written"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
