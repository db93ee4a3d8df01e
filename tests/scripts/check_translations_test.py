#!/usr/bin/env python3
"""The translation check (scripts/check-translations.sh) on small trees of its own.

Each case builds a tree with the folders the check reads (app/ with its translation file,
ZekraCore/ with QML and a C++ class, library/Template/), changes it, runs the check and
compares the exit code and the lines naming missing texts; the tree must be byte for byte the
same after the run. The classification of source texts is checked on its own over a table.

Usage: check_translations_test.py CHECK_SCRIPT   (LUPDATE may name the lupdate program)
"""
import hashlib
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-translations.sh")
sys.path.insert(0, os.path.dirname(CHECK))
import check_translations  # noqa: E402

FILES = {
    "app/qml/Main.qml": """import QtQuick 2.5
Item {
    property string open: qsTr("Open")
    property string chinese: qsTr("打开文件")
    property string allowed: qsTr("Kestrow %1 px (*.png *.svg)")
}
""",
    "ZekraCore/qml/Core.qml": """import QtQuick 2.5
Item { property string close: qsTr("Close") }
""",
    "ZekraCore/view/ZWidget.cpp": """#include <QObject>
class ZWidget : public QObject
{
    Q_OBJECT
public:
    QString label() const { return tr("Undo"); }
};
""",
    "library/Template/Page/Page.qml": """import QtQuick 2.5
Item { property string page: qsTr("Page") }
""",
}

# context -> [(source, translation element)]
TRANSLATIONS = {
    "Main": [("Open", "<translation>打开</translation>")],
    "Core": [("Close", "<translation>关闭</translation>")],
    "ZWidget": [("Undo", "<translation>撤销</translation>")],
    "Page": [("Page", "<translation>页面</translation>")],
}


def ts_text(translations):
    parts = ['<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n'
             '<TS version="2.1" language="zh_CN">\n']
    for context, messages in translations.items():
        parts.append(f"<context>\n    <name>{context}</name>\n")
        for source, translation in messages:
            parts.append(f"    <message>\n        <source>{source}</source>\n"
                         f"        {translation}\n    </message>\n")
        parts.append("</context>\n")
    parts.append("</TS>\n")
    return "".join(parts)


def tree_digest(root):
    digest = hashlib.sha256()
    for folder, dirs, files in sorted(os.walk(root)):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            digest.update(os.path.relpath(path, root).encode())
            with open(path, "rb") as f:
                digest.update(f.read())
    return digest.hexdigest()


def with_file(path, text):
    return lambda files, translations: files.__setitem__(path, text)


def with_translation(context, source, translation):
    def change(files, translations):
        messages = [m for m in translations.setdefault(context, []) if m[0] != source]
        translations[context] = messages + [(source, translation)]
    return change


# name, change of the base tree, expected exit code, expected lines of missing texts
CASES = [
    ("everything translated", None, 0, []),
    ("English text without an entry",
     with_file("app/Dialog/ZAsk.qml", 'import QtQuick 2.5\nItem { property string t: '
               'qsTr("Recent Open") }\n'),
     1, ['ZAsk: "Recent Open"']),
    ("Chinese text without an entry",
     with_file("app/Dialog/ZAsk.qml", 'import QtQuick 2.5\nItem { property string t: '
               'qsTr("最近打开") }\n'),
     0, []),
    ("English entry marked unfinished",
     with_translation("Main", "Open", '<translation type="unfinished">打开</translation>'),
     1, ['Main: "Open"']),
    ("English entry with an empty translation",
     with_translation("Core", "Close", "<translation></translation>"),
     1, ['Core: "Close"']),
    ("translated in another context only",
     with_file("ZekraCore/qml/Other.qml", 'import QtQuick 2.5\nItem { property string t: '
               'qsTr("Open") }\n'),
     1, ['Other: "Open"']),
    ("C++ text of the core without an entry",
     with_file("ZekraCore/view/ZRedo.cpp", "#include <QObject>\nclass ZRedo : public QObject\n"
               "{\n    Q_OBJECT\npublic:\n    QString label() const { return tr(\"Redo\"); }\n};\n"),
     1, ['ZRedo: "Redo"']),
    ("template text without an entry",
     with_file("library/Template/Page/Layer.qml", 'import QtQuick 2.5\nItem { property string '
               't: qsTr("Layer") }\n'),
     1, ['Layer: "Layer"']),
    ("entry of a text no longer in the sources",
     with_translation("Main", "Gone", "<translation>消失</translation>"),
     0, []),
]


class CheckTranslationsTest(unittest.TestCase):
    def run_check(self, change):
        files = dict(FILES)
        translations = {k: list(v) for k, v in TRANSLATIONS.items()}
        if change:
            change(files, translations)
        files["app/Translate/ZekraApp_zh.ts"] = ts_text(translations)
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
            before = tree_digest(root)
            result = subprocess.run(["bash", CHECK, root], capture_output=True, text=True,
                                    timeout=120)
            self.assertEqual(tree_digest(root), before, "the check wrote into the tree")
        return result

    def test_cases(self):
        for name, change, code, lines in CASES:
            with self.subTest(name):
                result = self.run_check(change)
                self.assertEqual(result.returncode, code, result.stdout + result.stderr)
                if code == 0:
                    self.assertEqual(len(result.stdout.splitlines()), 1, result.stdout)
                else:
                    self.assertEqual(result.stdout.splitlines(), lines)

    def test_missing_folder_is_an_error(self):
        with tempfile.TemporaryDirectory() as root:
            result = subprocess.run(["bash", CHECK, root], capture_output=True, text=True,
                                    timeout=60)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stdout, "")

    def test_english_texts(self):
        cases = [
            ("Recent Open", True),
            ("Kestrow", False),
            ("Zekra 3.0", False),
            ("ZekraApp", True),
            ("12px", False),
            ("%1 dpi", False),
            ("Zoom in", True),
            ("宽度 (mm)", False),
            ("Images (*.png)", True),
            ("(*.svg *.png)", False),
            (".zis", False),
            ("Ctrl+Shift+C/V", False),
            ("Ctrl+Enter", False),
            ("F8", False),
            ("Del", False),
            ("Delete", True),
            ("按住Ctrl拖动", False),
            ("Page Up", True),
            ("%1 / %2", False),
            ("Café", True),
            ("", False),
        ]
        for text, english in cases:
            with self.subTest(text):
                self.assertEqual(check_translations.is_english(text), english)


if __name__ == "__main__":
    unittest.main(verbosity=2)
