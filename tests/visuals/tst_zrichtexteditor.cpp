// The rich-text and plain-text editors on real QML text items: formatting a range and
// reading it back, lists, margins, the default font size, errors for ranges that cannot be
// selected, HTML that carries the formats, the style kept for the first character typed
// into an emptied text, a text item destroyed before its editor, and the plain-text line
// height and letter spacing that follow new text but not typing.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "visuals/ZRichTextEditor/RichTextUndoCommand.h"
#include "visuals/ZRichTextEditor/ZPlainTextEditor.h"
#include "visuals/ZRichTextEditor/ZRichTextEditor.h"

#include <QColor>
#include <QKeyEvent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUndoStack>

namespace {

// The two aliases let the C++ side fetch the item and its editor with property(). onTextChanged is
// the hook that tells the editor about text changes, so a typed character reaches
// textLengthChanged() without the test calling it.
const QByteArray kRichItem = "import QtQuick 2.5\nimport Zekra 1.0\n"
                             "Item {\n"
                             "  property alias edit: edit\n"
                             "  property alias editor: editor\n"
                             "  TextEdit { id: edit; textFormat: TextEdit.RichText\n"
                             "    onTextChanged: editor.textLengthChanged() }\n"
                             "  ZRichTextEditor { id: editor; textDocument: edit.textDocument }\n"
                             "}";

// Returns null when the item has no textDocument property of that type. The document belongs to
// the text item, so the pointer must not be used once the item is deleted.
QTextDocument *documentOf(QObject *textItem)
{
    auto *document = textItem->property("textDocument").value<QQuickTextDocument *>();
    return document ? document->textDocument() : nullptr;
}

// What the tests read besides getFormatState: the weight, pixel size and italics of the
// range, the lists, the four margins of every paragraph and the first table.
QVariantMap documentFacts(QTextDocument *doc, int start, int end)
{
    // Both positions must lie inside the document, because setPosition() ignores one that does not
    // and the facts would then describe some other place.
    QVariantMap facts;
    QTextCursor cursor(doc);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // charFormat() describes the character just before the cursor position, which is the end of
    // the range. Weight and pixel size are therefore those of the last character: with a and c
    // bold in "abc", the range 0 to 3 gives 75 although b is normal.
    facts.insert("weight", cursor.charFormat().fontWeight());
    facts.insert("pixelSize", cursor.charFormat().intProperty(QTextFormat::FontPixelSize));
    // Unlike the weight, this looks at every character. Position pos + 1 is used because
    // charFormat() looks backwards, so the range 0 to 3 reads positions 1, 2 and 3. An empty range
    // leaves it true.
    bool allItalic = true;
    for (int pos = start; pos < end; ++pos) {
        QTextCursor at(doc);
        at.setPosition(pos + 1);
        allItalic = allItalic && at.charFormat().fontItalic();
    }
    facts.insert("allItalic", allItalic);
    // Paragraphs of one list return the same QTextList pointer, so the set counts lists and not
    // list items: two paragraphs in one list give 1.
    QSet<QTextList *> lists;
    QStringList margins;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block.textList())
            lists.insert(block.textList());
        const QTextBlockFormat f = block.blockFormat();
        // The order is left, top, right, bottom, with paragraphs joined by semicolons. A bottom
        // margin of 7 on the second of two paragraphs reads "0,0,0,0;0,0,0,7".
        margins << QStringLiteral("%1,%2,%3,%4")
                       .arg(f.leftMargin())
                       .arg(f.topMargin())
                       .arg(f.rightMargin())
                       .arg(f.bottomMargin());
    }
    facts.insert("lists", lists.size());
    facts.insert("margins", margins.join(QLatin1Char(';')));
    // Only direct children of the root frame are visited, so a table nested inside another table's
    // cell is not seen.
    for (QTextFrame *frame : doc->rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame)) {
            QStringList widths;
            // rawValue() drops the kind of length, so the resulting string shows the numbers but
            // not whether they are fixed or percentage widths.
            for (const QTextLength &w : table->format().columnWidthConstraints())
                widths << QString::number(w.rawValue());
            facts.insert("table",
                         QStringLiteral("%1x%2 %3")
                             .arg(table->rows())
                             .arg(table->columns())
                             .arg(widths.join(QLatin1Char(','))));
        }
    }
    return facts;
}

// Replaces the whole content through a cursor. A newline starts a new paragraph and takes up one
// position, so in "ab\ncd" the second paragraph begins at position 3.
void setPlainContent(QTextDocument *doc, const QString &text)
{
    QTextCursor cursor(doc);
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
}

// Sends the key straight to the item, and sendEvent() returns only after it has been handled, so
// callers can check the document on the next line. The character travels as the event's text,
// which is why the key code can stay unknown.
void typeCharacter(QObject *item, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(item, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(item, &release);
}

} // namespace

// Tests build their own text items and editors, so no document state passes from one to the next;
// only the core fixture is shared. Most of them change a document through the editor and then read
// it back through both the editor and a QTextCursor, so a wrong write is not hidden by an equally
// wrong read.
class TestZRichTextEditor : public QObject
{
    Q_OBJECT

private slots:
    // A failed check here makes Qt Test skip all the test functions, so none of them runs without
    // a started core.
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase() { m_core.stop(); }

    // A row gives the starting text, a script run against the QML root, the value the script must
    // return, the range to read back and the values expected there. The values must be streamed in
    // the order of the columns, with matching types.
    void formatting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QVariantMap>("expected");

        const QVariantList twoTrue { true, true };
        // 50 is QFont::Normal and 75 is QFont::Bold, so this checks that switching bold off writes
        // the normal weight. The array returned by the script arrives as a QVariantList, one entry
        // per call.
        QTest::newRow("bold on then off is the normal weight")
            << "abc"
            << "[editor.onBoldButtonCheckChanged(null, 0, 3, true),"
               " editor.onBoldButtonCheckChanged(null, 0, 3, false)]"
            << QVariant(twoTrue) << 0 << 3
            << QVariantMap { { "bold", false }, { "weight", 50 }, { "error", false } };
        // Leaves b plain between a bold a and a bold c. With && the script is true only if both
        // calls succeed.
        const QString boldFirstAndLast = "editor.onBoldButtonCheckChanged(null, 0, 1, true)"
                                         " && editor.onBoldButtonCheckChanged(null, 2, 3, true)";
        // The range 0 to 2 ends in the plain b, so bold is reported as false although a is bold.
        QTest::newRow("range ending in a plain character")
            << "abc" << boldFirstAndLast << QVariant(true) << 0 << 2
            << QVariantMap { { "bold", false } };
        // The range 0 to 3 ends in the bold c, so bold is reported as true although b is plain.
        QTest::newRow("range ending in a bold character")
            << "abc" << boldFirstAndLast << QVariant(true) << 0 << 3
            << QVariantMap { { "bold", true }, { "weight", 75 } };
        // Only c is italic before the size changes. Afterwards all three characters must be
        // italic, which shows that the size change spreads the last character's whole font over
        // the range.
        QTest::newRow("size takes the last character's font")
            << "abc"
            << "editor.onItalicButtonCheckChanged(null, 2, 3, true)"
               " && editor.onFontSizeChanged(null, 0, 3, 20)"
            << QVariant(true) << 0 << 3
            << QVariantMap { { "allItalic", true }, { "pixelSize", 20 } };
        // The text has a at position 0, the paragraph break at 1 and b at 2. The first call makes
        // one list; the next two, one of another kind and one on part of the list, must return
        // false, and equal HTML before and after proves that they left no trace.
        QTest::newRow("list on a list changes nothing")
            << "a\nb"
            << "(function() { var first = editor.onOrderListBtnClicked(null, 0, 3);"
               " var html = editor.getFormatString();"
               " return [first, editor.onUnOrderListBtnClicked(null, 0, 3),"
               " editor.onOrderListBtnClicked(null, 2, 3), html === editor.getFormatString()]"
               " })()"
            << QVariant(QVariantList { true, false, false, true }) << 0 << 3
            << QVariantMap { { "lists", 1 } };
        // The second paragraph starts at 3, so a range ending at 4 touches both paragraphs and
        // both get the margins in full, although d lies outside it.
        QTest::newRow("margins set all four")
            << "ab\ncd"
            << "editor.onMarginsChanged(null, 0, 4, 10)" << QVariant(true) << 0 << 4
            << QVariantMap { { "margins", "10,10,10,10;10,10,10,10" } };
        // The range 3 to 4 lies in the second paragraph only, so the first must keep its zero
        // margins. The same 7 has to show up as blockspace and as the bottom margin.
        QTest::newRow("block height is the bottom margin")
            << "ab\ncd"
            << "editor.onBlockHeightChanged(null, 3, 4, 7)" << QVariant(true) << 3 << 4
            << QVariantMap { { "blockspace", 7 }, { "margins", "0,0,0,0;0,0,0,7" } };
        // An empty range holds no characters, so the bold call returns true but changes none of
        // them, while the margin still goes to the paragraph around position 1.
        QTest::newRow("empty range formats only the paragraph")
            << "abc"
            << "[editor.onBoldButtonCheckChanged(null, 1, 1, true),"
               " editor.onLeftMarginChanged(null, 1, 1, 5)]"
            << QVariant(twoTrue) << 0 << 3
            << QVariantMap { { "bold", false }, { "margins", "5,0,0,0" } };
        // The colour is given as a string and must come back as a QColor. The alignment is
        // expected as a plain int, which is the form used for comparing it.
        QTest::newRow("character and paragraph properties")
            << "abc"
            << "[editor.onUnderlineButtonCheckChanged(null, 0, 3, true),"
               " editor.onForegroundChanged(null, 0, 3, 'red'),"
               " editor.onFontFamilyChanged(null, 0, 3, 'Liberation Serif'),"
               " editor.onLetterSpaceChanged(null, 0, 3, 120),"
               " editor.onLineHeightChanged(null, 0, 3, 150),"
               " editor.onAlignCheckChanged(null, 0, 3, Qt.AlignHCenter)]"
            << QVariant(QVariantList { true, true, true, true, true, true }) << 0 << 3
            << QVariantMap { { "underline", true },
                             { "color", QColor(Qt::red) },
                             { "fontfamily", "Liberation Serif" },
                             { "letterspace", 120 },
                             { "lineheight", 150 },
                             { "align", int(Qt::AlignHCenter) } };
        // The expected text means three rows by three columns, followed by the width of each
        // column.
        QTest::newRow("table at the end of the range")
            << "abc"
            << "editor.onTableBtnClicked(null, 0, 3)" << QVariant(true) << 0 << 3
            << QVariantMap { { "table", "3x3 50,50,50" } };
        // The script changes nothing, so the 32 reported is the pixel size of the document's
        // default font, which formatting() checks before it runs the script.
        QTest::newRow("font size without point sizes")
            << "abc"
            << "true" << QVariant(true) << 0 << 1 << QVariantMap { { "fontsize", 32 } };
        // The comma operator throws away what setDefaultFontSize() returns and makes the script's
        // value true.
        QTest::newRow("font size after setDefaultFontSize")
            << "abc"
            << "editor.setDefaultFontSize(20), true" << QVariant(true) << 0 << 1
            << QVariantMap { { "fontsize", 20 } };
        const QVariantMap errorOnly { { "error", true } };
        // "abc" has the valid positions 0 to 3. Here the start is valid and only the end is not,
        // and both a character setter and a paragraph setter must refuse.
        QTest::newRow("range past the end")
            << "abc"
            << "[editor.onBoldButtonCheckChanged(null, 0, 10, true),"
               " editor.onLeftMarginChanged(null, 2, 10, 5)]"
            << QVariant(QVariantList { false, false }) << 0 << 10 << errorOnly;
        QTest::newRow("start past the end") << "abc"
                                            << "editor.onItalicButtonCheckChanged(null, 5, 6, true)"
                                            << QVariant(false) << 5 << 6 << errorOnly;
        QTest::newRow("negative start") << "abc"
                                        << "editor.onItalicButtonCheckChanged(null, -1, 2, true)"
                                        << QVariant(false) << -1 << 2 << errorOnly;
    }

    // Runs one row: build the item, fill it, run the script, then compare its return value and the
    // resulting state. Error rows also require an unchanged document.
    void formatting()
    {
        QFETCH(QString, text);
        QFETCH(QString, script);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QVariantMap, expected);

        QScopedPointer<QObject> root(m_core.createQml(kRichItem));
        QVERIFY(root);
        auto *editor = root->property("editor").value<ZRichTextEditor *>();
        QTextDocument *doc = documentOf(root->property("edit").value<QObject *>());
        QVERIFY(editor && doc);
        QCOMPARE(
            editor->textDocument(),
            root->property("edit").value<QObject *>()->property("textDocument").value<QObject *>());
        // The editor's default font: the family name is kept as it is (fontconfig substitutes
        // a face for it), pixel size 32.
        QCOMPARE(doc->defaultFont().family(), QStringLiteral("仿宋"));
        QCOMPARE(doc->defaultFont().pixelSize(), 32);
        setPlainContent(doc, text);
        // Taken after the text is set and before the script runs, so any difference later can only
        // come from the script.
        const QString before = doc->toHtml();

        // The root serves as the scope object, so the name editor in a script resolves to the
        // root's alias.
        QQmlExpression expression(qmlContext(root.data()), root.data(), script);
        const QVariant result = expression.evaluate();
        // Checked before the result, because a script that throws yields no useful value and the
        // error text says more than a failed comparison.
        QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
        QTEST(result, "result");

        const QVariantMap state = editor->getFormatState(start, end);
        if (expected.value("error").toBool()) {
            // The whole map is compared, so a refused range must report the error and nothing
            // else. The early return keeps documentFacts() away from positions that do not exist.
            QCOMPARE(state, expected);
            QCOMPARE(doc->toHtml(), before);
            return;
        }
        QVariantMap facts = documentFacts(doc, start, end);
        // The editor's own values are written over the facts, so wherever both have a key, the one
        // from getFormatState() is tested.
        for (auto it = state.begin(); it != state.end(); ++it)
            facts.insert(it.key(), it.value());
        // Only the keys named by the row are compared; the other formats may hold any value.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(facts.value(it.key()) == it.value(),
                     qPrintable(it.key() + ": " + facts.value(it.key()).toString()));
    }

    // The HTML carries the states: read into a new text item it reports the same.
    void formatStringRoundTrip()
    {
        QScopedPointer<QObject> root(m_core.createQml(kRichItem));
        QVERIFY(root);
        auto *editor = root->property("editor").value<ZRichTextEditor *>();
        QTextDocument *doc = documentOf(root->property("edit").value<QObject *>());
        // a to f take positions 0 to 5, the paragraph break 6 and g to j 7 to 10, so the whole
        // text is the range 0 to 11.
        setPlainContent(doc, QStringLiteral("abcdef\nghij"));
        // Characters that name their family (an HTML reader gives every character the family
        // of the document's body).
        QVERIFY(editor->onFontFamilyChanged(nullptr, 0, 11, QStringLiteral("Liberation Serif")));
        // The ranges overlap by one character, so that neighbouring formats also meet on one
        // character: b is bold and italic, c is italic and underlined, d is underlined and blue.
        QVERIFY(editor->onBoldButtonCheckChanged(nullptr, 0, 2, true));
        QVERIFY(editor->onItalicButtonCheckChanged(nullptr, 1, 3, true));
        QVERIFY(editor->onUnderlineButtonCheckChanged(nullptr, 2, 4, true));
        QVERIFY(editor->onForegroundChanged(nullptr, 3, 5, QColor(Qt::blue)));
        QVERIFY(editor->onFontFamilyChanged(nullptr, 4, 6, QStringLiteral("Liberation Mono")));
        // These three are paragraph formats, so the range around h is enough to set them for all
        // of "ghij".
        QVERIFY(editor->onAlignCheckChanged(nullptr, 8, 9, Qt::AlignRight));
        QVERIFY(editor->onLineHeightChanged(nullptr, 8, 9, 150));
        QVERIFY(editor->onBottomMarginChanged(nullptr, 8, 9, 6));
        const QString html = editor->getFormatString();
        QVERIFY(html.contains(QStringLiteral("<html>")));

        QScopedPointer<QObject> copy(m_core.createQml(kRichItem));
        QVERIFY(copy);
        auto *copyEditor = copy->property("editor").value<ZRichTextEditor *>();
        copy->property("edit").value<QObject *>()->setProperty("text", html);
        // The states are compared by position below, which makes sense only if both documents hold
        // the same text.
        QCOMPARE(documentOf(copy->property("edit").value<QObject *>())->toPlainText(),
                 doc->toPlainText());
        // Steps through ranges of one position each, including the paragraph break at 6 to 7, so
        // that a format shifted by a single character is noticed.
        for (int end = 1; end <= 11; ++end) {
            QVariantMap original = editor->getFormatState(end - 1, end);
            QVariantMap read = copyEditor->getFormatState(end - 1, end);
            // Qt's HTML reader marks a right-aligned paragraph as absolutely aligned.
            read["align"] = read.value("align").toInt() & ~int(Qt::AlignAbsolute);
            // Only the keys reported for the original are checked; an extra key in the copy's
            // state would go unnoticed.
            for (const QString &key : original.keys())
                QVERIFY2(read.value(key) == original.value(key),
                         qPrintable(
                             QStringLiteral("%1 at %2: %3 for %4")
                                 .arg(key)
                                 .arg(end)
                                 .arg(read.value(key).toString(), original.value(key).toString())));
        }
    }

    // Deleting all text and typing again gives the new first character the font and colour
    // the first character had.
    void keepsStyleOfEmptiedText()
    {
        QScopedPointer<QObject> root(m_core.createQml(kRichItem));
        QVERIFY(root);
        auto *editor = root->property("editor").value<ZRichTextEditor *>();
        auto *edit = root->property("edit").value<QObject *>();
        QTextDocument *doc = documentOf(edit);
        setPlainContent(doc, QStringLiteral("abc"));
        QVERIFY(editor->onFontFamilyChanged(nullptr, 0, 3, QStringLiteral("Liberation Serif")));
        QVERIFY(editor->onBoldButtonCheckChanged(nullptr, 0, 3, true));
        QVERIFY(editor->onFontSizeChanged(nullptr, 0, 3, 40));
        QVERIFY(editor->onForegroundChanged(nullptr, 0, 3, QColor(Qt::red)));
        // Typing fires onTextChanged, so textLengthChanged() runs while the styled text is still
        // there, before it is deleted. Only the length is checked, so the place where d lands does
        // not matter.
        typeCharacter(edit, QLatin1Char('d'));
        QCOMPARE(doc->toPlainText().size(), 4);

        // The user selects all text and deletes it.
        QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        // Selecting and deleting go through key events, so the text is emptied by the item's own
        // editing path and not by a cursor of the test.
        QCoreApplication::sendEvent(edit, &selectAll);
        QKeyEvent remove(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &remove);
        QVERIFY(doc->isEmpty());
        typeCharacter(edit, QLatin1Char('x'));
        QCOMPARE(doc->toPlainText(), QStringLiteral("x"));
        QTextCursor cursor(doc);
        // Position 1 is just after x, and charFormat() describes the character before the cursor.
        cursor.setPosition(1);
        const QTextCharFormat typed = cursor.charFormat();
        QCOMPARE(typed.foreground().color(), QColor(Qt::red));
        QCOMPARE(typed.fontFamily(), QStringLiteral("Liberation Serif"));
        QCOMPARE(typed.fontWeight(), int(QFont::Bold));
        QCOMPARE(typed.font().pixelSize(), 40);

        // Typing on keeps the first character's style as it is.
        typeCharacter(edit, QLatin1Char('y'));
        QCOMPARE(doc->toPlainText(), QStringLiteral("xy"));
        // Reads only x: the second character must not make the editor replace or drop the style
        // restored to the first.
        QVERIFY(editor->getFormatState(0, 1).value("bold").toBool());
    }

    // Without a document (never set, not a text document, or the text item destroyed first)
    // nothing is formatted and nothing is read.
    void withoutDocument_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("never set") << "never set";
        QTest::newRow("not a text document") << "not a text document";
        QTest::newRow("text item destroyed first") << "destroyed";
    }

    // The first row has no branch of its own below: its editors simply never receive a document.
    // All three rows must end in the same state.
    void withoutDocument()
    {
        QFETCH(QString, how);
        // These editors live on the stack and not in the QML item, so they outlive it when it is
        // deleted below.
        ZRichTextEditor rich;
        ZPlainTextEditor plain;
        QSignalSpy richChanged(&rich, &ZRichTextEditor::textDocumentChanged);
        QObject *item = m_core.createQml("import QtQuick 2.5\nTextEdit { text: 'abc' }");
        QVERIFY(item);
        if (how == QLatin1String("not a text document")) {
            // Passes the TextEdit itself where its textDocument object is expected. The change
            // signal is still emitted once.
            rich.setTextDocument(item);
            plain.setTextDocument(item);
            QCOMPARE(richChanged.count(), 1);
        } else if (how == QLatin1String("destroyed")) {
            rich.setTextDocument(item->property("textDocument").value<QObject *>());
            plain.setTextDocument(item->property("textDocument").value<QObject *>());
            // Shows that the document was really attached, so the null pointers after the deletion
            // mean the editors noticed its end.
            QVERIFY(rich.textDocument());
            QVERIFY(plain.textDocument());
        }
        // Deleted in every row, which is why the item is held by a raw pointer and not by a scoped
        // one.
        delete item;
        QVERIFY(!rich.textDocument());
        QVERIFY(!plain.textDocument());

        QCOMPARE(rich.getFormatState(0, 1), (QVariantMap { { "error", true } }));
        QVERIFY(!rich.onBoldButtonCheckChanged(nullptr, 0, 1, true));
        QVERIFY(!rich.onMarginsChanged(nullptr, 0, 1, 4));
        QVERIFY(!rich.onFontSizeChanged(nullptr, 0, 1, 4));
        QVERIFY(!rich.onOrderListBtnClicked(nullptr, 0, 1));
        QVERIFY(!rich.onTableBtnClicked(nullptr, 0, 1));
        QCOMPARE(rich.getFormatString(), QString());
        // The calls from here to onContentsChanged() return nothing that is checked; they only
        // have to get through without a document.
        rich.textLengthChanged();
        rich.setDefaultFontSize(20);
        plain.setLineSpace(150);
        plain.setLetterSpace(150);
        plain.onContentsChanged(0, 0, 1);
        // The value set is kept even though there is no text to apply it to.
        QCOMPARE(plain.lineSpace(), 150);
    }

    // The plain-text editor puts its line height and letter spacing on new whole text, and
    // on the whole text when they change, but leaves typed characters alone.
    void plainTextSpacing()
    {
        // Both spacings are set in the QML while the text is still empty, so the first assignment
        // of text below shows whether they reach new content.
        QScopedPointer<QObject> root(
            m_core.createQml("import QtQuick 2.5\nimport Zekra 1.0\n"
                             "Item {\n"
                             "  property alias edit: edit\n"
                             "  property alias editor: editor\n"
                             "  TextEdit { id: edit }\n"
                             "  ZPlainTextEditor { id: editor; textDocument: edit.textDocument;"
                             " lineSpace: 150; letterSpace: 120 }\n"
                             "}"));
        QVERIFY(root);
        auto *editor = root->property("editor").value<ZPlainTextEditor *>();
        auto *edit = root->property("edit").value<QObject *>();
        QTextDocument *doc = documentOf(edit);
        QVERIFY(editor && doc);
        QCOMPARE(editor->lineSpace(), 150);
        QCOMPARE(editor->letterSpace(), 120);
        QCOMPARE(ZPlainTextEditor().letterSpace(), 100);
        QCOMPARE(ZPlainTextEditor().lineSpace(), 100);

        // Describes each paragraph as its line height, a colon and one letter per character: L for
        // a letter spacing of 120, ? for another value and - for none. Two paragraphs "ab" and
        // "cd" with both settings applied give "150:LL 150:LL".
        auto spacing = [doc]() {
            QStringList parts;
            for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
                QString part = QString::number(block.blockFormat().lineHeight()) + ":";
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextCharFormat f = it.fragment().charFormat();
                    // This QString constructor repeats the letter for the length of the fragment,
                    // because a fragment is a run of characters sharing one format.
                    part += QString(it.fragment().length(),
                                    f.hasProperty(QTextFormat::FontLetterSpacing)
                                        ? QLatin1Char(f.fontLetterSpacing() == 120 ? 'L' : '?')
                                        : QLatin1Char('-'));
                }
                parts << part;
            }
            return parts.join(QLatin1Char(' '));
        };

        edit->setProperty("text", QStringLiteral("ab\ncd"));
        QCOMPARE(spacing(), QStringLiteral("150:LL 150:LL"));
        QTextCursor last(doc);
        last.movePosition(QTextCursor::End);
        // The spacing is a percentage, so 120 means 120 percent of the normal advance and not 120
        // pixels.
        QCOMPARE(last.charFormat().fontLetterSpacingType(), QFont::PercentageSpacing);

        // A character typed with a format of its own keeps it.
        QTextCursor cursor(doc);
        cursor.setPosition(1);
        // The empty format has no letter spacing property, so x between a and b reads as -, giving
        // L-L. The editor must not overwrite it, although the document's contents have changed.
        cursor.insertText(QStringLiteral("x"), QTextCharFormat());
        QCOMPARE(spacing(), QStringLiteral("150:L-L 150:LL"));

        edit->setProperty("text", QStringLiteral("new"));
        // Replacing the whole text applies the settings again to every character, leaving nothing
        // of the unspaced x.
        QCOMPARE(spacing(), QStringLiteral("150:LLL"));

        QSignalSpy lineSpaceChanged(editor, &ZPlainTextEditor::lineSpaceChanged);
        editor->setLineSpace(200);
        // Setting the same value again must not emit the signal, hence the count of one after two
        // calls.
        editor->setLineSpace(200);
        QCOMPARE(lineSpaceChanged.count(), 1);
        // The text was not assigned again, so this height can only come from the setter updating
        // the existing paragraphs.
        QCOMPARE(doc->begin().blockFormat().lineHeight(), 200.0);
        QCOMPARE(doc->begin().blockFormat().lineHeightType(),
                 int(QTextBlockFormat::ProportionalHeight));
    }

    // The undo command forwards to the target's methods by name and outlives its target.
    void undoCommand()
    {
        QScopedPointer<QObject> target(m_core.createQml(
            "import QtQml 2.2\nQtObject { property string log\n"
            "  function redo() { log += 'r' }\n  function undo() { log += 'u' } }"));
        QVERIFY(target);
        QUndoStack stack;
        // The stack takes ownership of the command, and push() calls redo() at once. That is the
        // first r in the log; undo and redo then add u and r, giving "rur".
        stack.push(new RichTextUndoCommand(target.data()));
        stack.undo();
        stack.redo();
        QCOMPARE(target->property("log").toString(), QStringLiteral("rur"));
        // The target is destroyed while its command is still on the stack, so the next undo() must
        // cope with a target that is gone.
        target.reset();
        stack.undo();
        // push() calls redo() here too, this time on a command that never had a target.
        stack.push(new RichTextUndoCommand(nullptr));
    }

private:
    // Started once in initTestCase() and stopped in cleanupTestCase(). It creates the QML objects
    // of all the tests, so it has to run for as long as they do.
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZRichTextEditor)
#include "tst_zrichtexteditor.moc"
