#!/usr/bin/env python3
"""The translation check (scripts/check-translations.sh) on small trees of its own.

Each case builds a tree with the folders the check reads (app/ with its translation file,
ZekraCore/ with QML and a C++ class, library/Template/, server/), changes it, runs the check
and compares the exit code and the lines naming missing texts; the tree must be byte for byte
the same after the run. The tree carries marked blocks of texts shown as written (a kind-name
table, a reason table, server pages and mails, a QML table). The classification of source
texts and the reading of marked blocks are checked on their own over tables.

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
    # Marked blocks: every text in them is shown as written.
    "ZekraCore/document/ZKindNames.cpp": """#include <QString>
// The names new symbols get, by kind: one row per line, the type beside its name.
// chinese-texts: begin
struct Kind { const char *type; const char *name; };
const Kind kKinds[] = {
    { "ZGroupVisual", "组合" },
    { "ZMapStage", "地图" }, // the "map sheet" kind
};
QString pageName() { return QStringLiteral("页面"); }
// chinese-texts: end
QString typeOfGroup() { return QStringLiteral("ZGroupVisual"); }
""",
    "ZekraCore/runtime/ZReasons.cpp": """#include <QDebug>
#include <QString>
#include <cerrno>
// chinese-texts: begin
QString reasonOf(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("文件夹不存在");
    case ENOSPC: /* the system says "No space left on device" */
        return QStringLiteral("磁盘空间不足");
    default:
        return QStringLiteral("未知错误") + QLatin1Char('"');
    }
}
// chinese-texts: end
void logFailure(int error) { qWarning() << "can't write the file:" << error; }
""",
    "server/ZPages.cpp": """#include <QString>
// chinese-texts: begin
QString expiredPage(const QString &link)
{
    return QStringLiteral("<p class=\\"note\\">此链接已过期。</p>"
                          "<form method=\\"post\\" action=\\"%1\\"><input type=\\"hidden\\""
                          " name=\\"token\\"><button type=\\"submit\\">重新申请</button></form>"
                          "<p>也可以打开 <a href=\\"%1?again=1\\">%1</a>&nbsp;。</p>")
        .arg(link);
}
QString mailSubject() { return QStringLiteral("激活您的商城账户"); }
QString mailBody(const QString &base, const QString &token)
{
    return QStringLiteral("请打开下面的链接：\\n%1/api/v1/user/email/activate?token=%2")
        .arg(base, token);
}
QString payForm(const QString &form) { return form.arg(QStringLiteral("confirm"), QStringLiteral("确认支付")); }
// chinese-texts: end
QString statement() { return QStringLiteral("SELECT id FROM accounts WHERE email = ?"); }
""",
    "app/qml/ZKindLabels.qml": """import QtQuick 2.5
QtObject {
    // chinese-texts: begin
    readonly property string group: "组合"
    readonly property string hint: "双击" + '打开'
    // chinese-texts: end
    readonly property string key: "group"
}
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


def with_replaced(path, old, new):
    def change(files, translations):
        assert old in files[path], old
        files[path] = files[path].replace(old, new)
    return change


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
    ("English symbol name in the kind table",
     with_replaced("ZekraCore/document/ZKindNames.cpp", '"ZGroupVisual", "组合"',
                   '"ZGroupVisual", "Group"'),
     # A row without a Chinese text names all its texts: the key has no name beside it.
     1, ['ZekraCore/document/ZKindNames.cpp:6: "ZGroupVisual"',
         'ZekraCore/document/ZKindNames.cpp:6: "Group"']),
    ("English page name returned alone",
     with_replaced("ZekraCore/document/ZKindNames.cpp", '"页面"', '"Page"'),
     1, ['ZekraCore/document/ZKindNames.cpp:9: "Page"']),
    ("English failure reason",
     with_replaced("ZekraCore/runtime/ZReasons.cpp", "文件夹不存在", "No such file or directory"),
     1, ['ZekraCore/runtime/ZReasons.cpp:9: "No such file or directory"']),
    ("English button on a server page",
     with_replaced("server/ZPages.cpp", "重新申请", "Ask again"),
     1, ['server/ZPages.cpp:5: "Ask again"']),
    ("English mail subject and body",
     lambda files, translations: (
         with_replaced("server/ZPages.cpp", "激活您的商城账户", "Activate your account")(
             files, translations),
         with_replaced("server/ZPages.cpp", "请打开下面的链接：", "Open this link:")(
             files, translations)),
     1, ['server/ZPages.cpp:11: "Activate your account"',
         'server/ZPages.cpp:14: "Open this link: %1/api/v1/user/email/activate?token=%2"']),
    ("English label joined in a QML table",
     with_replaced("app/qml/ZKindLabels.qml", """"双击" + '打开'""", """"Double-click " + 'to open'"""),
     1, ['app/qml/ZKindLabels.qml:5: "Double-click to open"']),
    ("English missing translation and English marked text together",
     lambda files, translations: (
         with_replaced("ZekraCore/runtime/ZReasons.cpp", "磁盘空间不足", "Disk full")(
             files, translations),
         with_translation("Main", "Open", "<translation></translation>")(files, translations)),
     1, ['Main: "Open"', 'ZekraCore/runtime/ZReasons.cpp:11: "Disk full"']),
]

# name, change of the base tree: a marked block that is not closed stops the check.
MARKER_ERRORS = [
    ("block without an end",
     with_replaced("ZekraCore/runtime/ZReasons.cpp", "// chinese-texts: end\n", "")),
    ("end without a block",
     with_replaced("server/ZPages.cpp", "// chinese-texts: begin\n", "")),
    ("block inside a block",
     with_replaced("app/qml/ZKindLabels.qml", "// chinese-texts: end",
                   "// chinese-texts: begin")),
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

    def test_unclosed_blocks_are_errors(self):
        for name, change in MARKER_ERRORS:
            with self.subTest(name):
                result = self.run_check(change)
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertIn("check-translations: ", result.stderr)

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


    def test_string_literals(self):
        cases = [
            ('f("a", "b")', False, [(1, "a"), (1, "b")]),
            ('s = "join" /* note */ "ed "\n    "lines";', False, [(1, "joined lines")]),
            ('// "no text"\nx = "text";', False, [(2, "text")]),
            ('"say \\"hi\\"\\n"', False, [(1, 'say "hi"\n')]),
            ("QLatin1Char('\"') + \"x\"", False, [(1, "x")]),
            ("int n = 1'000; \"x\"", False, [(1, "x")]),
            ('R"(a "quoted" b)" "c"', False, [(1, 'a "quoted" bc')]),
            ('u8"one" + "two"', False, [(1, "one"), (1, "two")]),
            ("'a' + \"b\" + x + `c`", True, [(1, "ab"), (1, "c")]),
            ("/* \"a\"\n */ 'b'", True, [(2, "b")]),
        ]
        for source, script, expected in cases:
            with self.subTest(source):
                self.assertEqual(check_translations.string_literals(source, 1, script), expected)

    def test_english_pieces(self):
        cases = [
            ("<p>Link expired</p>", ["Link expired"]),
            ('<input type="hidden" name="token" value="%2">', []),
            ("<p>已过期</p><button>Ask again</button>", ["Ask again"]),
            ("请打开：\n%2/api/v1/user?token=%3", []),
            ("%1（%2）", []),
            ("&nbsp;&#39;", []),
            ("Kestrow %1 px", []),
            ("Folder missing", ["Folder missing"]),
            ("a < b", ["a < b"]),
        ]
        for text, expected in cases:
            with self.subTest(text):
                self.assertEqual(check_translations.english_pieces(text), expected)

    def test_keys_beside_chinese(self):
        source = ("// chinese-texts: begin\n"
                  '{ "ZGroupVisual", "组合" },\n'
                  'return QStringLiteral("Group");\n'
                  'return QStringLiteral("<b>组合</b><i>Group</i>");\n'
                  "// chinese-texts: end\n"
                  'return QStringLiteral("Outside");\n')
        self.assertEqual(check_translations.english_marked_texts(source),
                         ([(3, "Group"), (4, "Group")], 4))


if __name__ == "__main__":
    unittest.main(verbosity=2)
