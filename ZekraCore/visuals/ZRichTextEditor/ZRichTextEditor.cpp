/*
 * Carries out toolbar requests on a QTextDocument through QTextCursor. Most handlers build a
 * format that holds just the property to change and pass it to mergeCharFormat or
 * mergeBlockFormat, so the range keeps its other properties; font size, lists and tables use the
 * cursor directly. selectRange checks the range for all of them. Apart from that,
 * textLengthChanged keeps m_defaultFont and m_defaultColor in step with the first character, and
 * the same font is handed to the document as its default.
 */
#include "visuals/ZRichTextEditor/ZRichTextEditor.h"

#include <QQuickTextDocument>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLength>
#include <QTextList>
#include <QTextTable>
#include <QVector>

ZRichTextEditor::ZRichTextEditor(QObject *parent) : QObject(parent)
{
    m_defaultFont.setWeight(50);
    m_defaultFont.setItalic(false);
    m_defaultFont.setUnderline(false);
    m_defaultFont.setPointSize(32);
    // A QFont holds one size, so the pixel size replaces the point size set just before:
    // pixelSize() is 32 and pointSize() is -1.
    m_defaultFont.setPixelSize(32);
    m_defaultFont.setFamily(QStringLiteral("仿宋"));
}

ZRichTextEditor::~ZRichTextEditor() = default;

QObject *ZRichTextEditor::textDocument() const
{
    return m_textDocument.data();
}

void ZRichTextEditor::setTextDocument(QObject *textDocument)
{
    // An object of another type casts to null and leaves the editor without a document. Setting
    // the same document again still signals and hands over the default font.
    m_textDocument = qobject_cast<QQuickTextDocument *>(textDocument);
    emit textDocumentChanged();
    if (QTextDocument *doc = document())
        doc->setDefaultFont(m_defaultFont);
}

QTextDocument *ZRichTextEditor::document() const
{
    return m_textDocument ? m_textDocument->textDocument() : nullptr;
}

// For "hello" characterCount() is 6, so start may be 0 to 5, where 5 is the position after the o.
// An end at or before start selects nothing and still succeeds. Start 3 with end 9 asks for six
// steps where two exist, so the move fails and the caller must not use the cursor.
bool ZRichTextEditor::selectRange(QTextCursor &cursor, int start, int end) const
{
    QTextDocument *doc = document();
    if (!doc)
        return false;
    // A start outside the document would leave the cursor at 0 and format the wrong range.
    if (start < 0 || start > doc->characterCount() - 1)
        return false;
    cursor = QTextCursor(doc);
    cursor.setPosition(start);
    if (end > start)
        return cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor,
                                   end - start);
    return true;
}

// True means that the range could be selected, not that text changed: an empty range holds no
// character to format.
bool ZRichTextEditor::mergeCharFormat(int start, int end, const QTextCharFormat &modifier)
{
    QTextCursor cursor;
    if (!selectRange(cursor, start, end))
        return false;
    cursor.mergeCharFormat(modifier);
    return true;
}

// Works on whole paragraphs: one that is partly selected changes entirely, and an empty range
// still changes the paragraph at start.
bool ZRichTextEditor::mergeBlockFormat(int start, int end, const QTextBlockFormat &modifier)
{
    QTextCursor cursor;
    if (!selectRange(cursor, start, end))
        return false;
    cursor.mergeBlockFormat(modifier);
    return true;
}

QVariantMap ZRichTextEditor::getFormatState(int start, int end)
{
    QVariantMap state;
    QTextCursor cursor;
    if (!selectRange(cursor, start, end)) {
        state.insert(QStringLiteral("error"), true);
        return state;
    }
    const QTextCharFormat character = cursor.charFormat();
    const QTextBlockFormat block = cursor.blockFormat();
    const double pointSize = character.fontPointSize();
    state.insert(QStringLiteral("error"), false);
    // Exactly 75 counts as bold; a lighter or heavier weight reports false.
    state.insert(QStringLiteral("bold"), character.fontWeight() == 75);
    state.insert(QStringLiteral("italic"), character.fontItalic());
    state.insert(QStringLiteral("underline"), character.fontUnderline());
    state.insert(QStringLiteral("align"), int(block.alignment()));
    state.insert(QStringLiteral("fontfamily"), character.fontFamily());
    // A character format without a point size gives 0 here, and the default font's pixel size is
    // reported instead.
    state.insert(QStringLiteral("fontsize"),
                 pointSize > 0 ? pointSize : double(m_defaultFont.pixelSize()));
    state.insert(QStringLiteral("color"), character.foreground().color());
    // A paragraph that was never given a line height reports 0, not 100.
    state.insert(QStringLiteral("lineheight"), block.lineHeight());
    state.insert(QStringLiteral("letterspace"), character.fontLetterSpacing());
    state.insert(QStringLiteral("blockspace"), block.bottomMargin());
    return state;
}

bool ZRichTextEditor::onBoldButtonCheckChanged(QObject *, int start, int end, bool cs)
{
    // Not bold is the normal weight: weight 0 would ask for the family's thinnest face.
    QTextCharFormat format;
    format.setFontWeight(cs ? QFont::Bold : QFont::Normal);
    return mergeCharFormat(start, end, format);
}

bool ZRichTextEditor::onItalicButtonCheckChanged(QObject *, int start, int end, bool cs)
{
    QTextCharFormat format;
    format.setFontItalic(cs);
    return mergeCharFormat(start, end, format);
}

bool ZRichTextEditor::onUnderlineButtonCheckChanged(QObject *, int start, int end, bool cs)
{
    QTextCharFormat format;
    // getFormatState reads fontUnderline(), which is true for SingleUnderline alone, so another
    // style here would show as not underlined.
    format.setUnderlineStyle(cs ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline);
    return mergeCharFormat(start, end, format);
}

bool ZRichTextEditor::onAlignCheckChanged(QObject *, int start, int end, Qt::Alignment align)
{
    QTextBlockFormat format;
    format.setAlignment(align);
    return mergeBlockFormat(start, end, format);
}

bool ZRichTextEditor::onFontFamilyChanged(QObject *, int start, int end, const QString &family)
{
    QTextCharFormat format;
    format.setFontFamily(family);
    return mergeCharFormat(start, end, format);
}

bool ZRichTextEditor::onFontSizeChanged(QObject *, int start, int end, int fontSize)
{
    QTextCursor cursor;
    if (!selectRange(cursor, start, end))
        return false;
    // The format starts from the character before the range's end, so its other set properties,
    // such as a foreground colour, are merged over the range along with the font.
    QTextCharFormat format = cursor.charFormat();
    QFont font = format.font();
    font.setPixelSize(fontSize);
    format.setFont(font);
    cursor.mergeCharFormat(format);
    return true;
}

bool ZRichTextEditor::onForegroundChanged(QObject *, int start, int end, const QColor &color)
{
    QTextCharFormat format;
    format.setForeground(QBrush(color));
    return mergeCharFormat(start, end, format);
}

bool ZRichTextEditor::createList(int start, int end, QTextListFormat::Style style)
{
    QTextCursor cursor;
    // The cursor's position is the end of the range, so a list that holds only earlier paragraphs
    // does not stop the call.
    if (!selectRange(cursor, start, end) || cursor.currentList())
        return false;
    cursor.createList(style);
    return true;
}

bool ZRichTextEditor::onOrderListBtnClicked(QObject *, int start, int end)
{
    return createList(start, end, QTextListFormat::ListDecimal);
}

bool ZRichTextEditor::onUnOrderListBtnClicked(QObject *, int start, int end)
{
    return createList(start, end, QTextListFormat::ListSquare);
}

bool ZRichTextEditor::onTableBtnClicked(QObject *, int start, int end)
{
    QTextCursor cursor;
    if (!selectRange(cursor, start, end))
        return false;
    // Collapses the cursor to the range's end, where the table goes; the selected text stays.
    cursor.clearSelection();
    QTextTableFormat format;
    // One width for each column: the 3 here must match the column count given to insertTable.
    format.setColumnWidthConstraints(
        QVector<QTextLength>(3, QTextLength(QTextLength::FixedLength, 50)));
    cursor.insertTable(3, 3, format);
    return true;
}

bool ZRichTextEditor::onLineHeightChanged(QObject *, int start, int end, double lh)
{
    QTextBlockFormat format;
    format.setLineHeight(lh, QTextBlockFormat::ProportionalHeight);
    return mergeBlockFormat(start, end, format);
}

bool ZRichTextEditor::onLetterSpaceChanged(QObject *, int start, int end, double ls)
{
    QTextCharFormat format;
    // No spacing type is set, so a type already on the text stays and decides how ls is read.
    format.setFontLetterSpacing(ls);
    return mergeCharFormat(start, end, format);
}

bool ZRichTextEditor::onBlockHeightChanged(QObject *obj, int start, int end, double bh)
{
    // This is the margin that getFormatState reports as "blockspace".
    return onBottomMarginChanged(obj, start, end, bh);
}

bool ZRichTextEditor::onLeftMarginChanged(QObject *, int start, int end, double m)
{
    QTextBlockFormat format;
    format.setLeftMargin(m);
    return mergeBlockFormat(start, end, format);
}

bool ZRichTextEditor::onTopMarginChanged(QObject *, int start, int end, double m)
{
    QTextBlockFormat format;
    format.setTopMargin(m);
    return mergeBlockFormat(start, end, format);
}

bool ZRichTextEditor::onRightMarginChanged(QObject *, int start, int end, double m)
{
    QTextBlockFormat format;
    format.setRightMargin(m);
    return mergeBlockFormat(start, end, format);
}

bool ZRichTextEditor::onBottomMarginChanged(QObject *, int start, int end, double m)
{
    QTextBlockFormat format;
    format.setBottomMargin(m);
    return mergeBlockFormat(start, end, format);
}

bool ZRichTextEditor::onMarginsChanged(QObject *, int start, int end, double m)
{
    // All four sides travel in one modifier, so a range that cannot be selected changes none of
    // them.
    QTextBlockFormat format;
    format.setLeftMargin(m);
    format.setRightMargin(m);
    format.setTopMargin(m);
    format.setBottomMargin(m);
    return mergeBlockFormat(start, end, format);
}

QString ZRichTextEditor::getFormatString()
{
    QTextDocument *doc = document();
    return doc ? doc->toHtml() : QString();
}

// Example: a red "a" is typed and its style remembered; deleting it leaves the document empty and
// sets m_documentWasEmpty; typing "b" then finds one character after an empty state and turns it
// red.
void ZRichTextEditor::textLengthChanged()
{
    QTextDocument *doc = document();
    // Giving the style back changes the document, and the text item reports that as a text
    // change, which calls this again before the first call has finished: that call must not
    // apply the style once more (it would recurse without end).
    if (!doc || m_restoringStyle)
        return;
    if (doc->isEmpty()) {
        doc->setDefaultFont(m_defaultFont);
    } else {
        QTextCursor first(doc);
        // Selects the first character: charFormat() reads the character before the position, so
        // the cursor has to stand at 1, and the merge below needs the selection.
        first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        // All three conditions matter. Before any style was taken there is nothing to give back,
        // and two or more characters arriving at once, as in a paste, keep their own style, which
        // is then remembered instead.
        if (m_documentWasEmpty && m_styleTaken && doc->toPlainText().size() == 1) {
            // The first character typed into an emptied text gets the remembered style.
            QTextCharFormat format;
            format.setFont(m_defaultFont);
            format.setForeground(QBrush(m_defaultColor));
            const QScopedValueRollback<bool> restoring(m_restoringStyle, true);
            first.mergeCharFormat(format);
        } else {
            const QTextCharFormat format = first.charFormat();
            m_defaultFont = format.font();
            // A character without a foreground has a default brush, whose colour is black.
            m_defaultColor = format.foreground().color();
            m_styleTaken = true;
        }
    }
    // Has to come last, because the test above needs the state left by the previous call. Calls
    // nested in the merge return early and do not touch it.
    m_documentWasEmpty = doc->isEmpty();
}

void ZRichTextEditor::setDefaultFontSize(int ps)
{
    QTextDocument *doc = document();
    // A size of 0 is ignored and the current font stays.
    if (!doc || ps == 0)
        return;
    // The size lasts in m_defaultFont until textLengthChanged next takes over the first
    // character's font.
    m_defaultFont.setPixelSize(ps);
    doc->setDefaultFont(m_defaultFont);
}
