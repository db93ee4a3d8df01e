/*
 * Formats a whole text document with one line height and one letter spacing. The setters store a
 * percentage and apply it at once; a contentsChange signal that covers the whole text applies both
 * again. All formatting passes through mergeIntoWholeText, whose m_applying flag stops the signals
 * it causes from starting another round.
 */
#include "visuals/ZRichTextEditor/ZPlainTextEditor.h"

#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>

ZPlainTextEditor::ZPlainTextEditor(QObject *parent) : QObject(parent) { }

ZPlainTextEditor::~ZPlainTextEditor() = default;

QObject *ZPlainTextEditor::textDocument() const
{
    return m_textDocument.data();
}

void ZPlainTextEditor::setTextDocument(QObject *textDocument)
{
    if (textDocument == m_textDocument.data())
        return;
    // Otherwise a previous document that is still alive would go on triggering onContentsChanged.
    disconnect(m_contentsConnection);
    m_textDocument = qobject_cast<QQuickTextDocument *>(textDocument);
    emit textDocumentChanged();
    if (QTextDocument *doc = document())
        m_contentsConnection = connect(doc, &QTextDocument::contentsChange, this,
                                       &ZPlainTextEditor::onContentsChanged);
}

void ZPlainTextEditor::setLineSpace(int lineSpace)
{
    if (double(lineSpace) == m_lineSpace)
        return;
    // Without a document the value is only stored; setTextDocument formats nothing itself, so it
    // waits for the next whole replacement.
    m_lineSpace = lineSpace;
    applyLineHeight();
    emit lineSpaceChanged();
}

void ZPlainTextEditor::setLetterSpace(int letterSpace)
{
    if (double(letterSpace) == m_letterSpace)
        return;
    m_letterSpace = letterSpace;
    applyLetterSpacing();
    emit letterSpaceChanged();
}

void ZPlainTextEditor::onContentsChanged(int, int, int charsAdded)
{
    QTextDocument *doc = document();
    // characterCount() includes the closing paragraph separator, so "abc" counts as 4: typing the
    // c reports 1 and is skipped, while a report of 4 covers the whole text.
    if (!doc || m_applying || charsAdded < 1 || charsAdded != doc->characterCount())
        return;
    applyLineHeight();
    applyLetterSpacing();
}

QTextDocument *ZPlainTextEditor::document() const
{
    return m_textDocument ? m_textDocument->textDocument() : nullptr;
}

void ZPlainTextEditor::mergeIntoWholeText(const std::function<void(QTextCursor &)> &merge)
{
    QTextDocument *doc = document();
    if (!doc)
        return;
    m_applying = true;
    QTextCursor cursor(doc);
    // A new cursor stands at 0, so keeping the anchor there selects everything.
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    merge(cursor);
    m_applying = false;
}

void ZPlainTextEditor::applyLineHeight()
{
    mergeIntoWholeText([this](QTextCursor &cursor) {
        QTextBlockFormat format = cursor.blockFormat();
        format.setLineHeight(m_lineSpace, QTextBlockFormat::ProportionalHeight);
        cursor.mergeBlockFormat(format);
    });
}

void ZPlainTextEditor::applyLetterSpacing()
{
    mergeIntoWholeText([this](QTextCursor &cursor) {
        QTextCharFormat format = cursor.charFormat();
        format.setFontLetterSpacingType(QFont::PercentageSpacing);
        format.setFontLetterSpacing(m_letterSpace);
        cursor.mergeCharFormat(format);
    });
}
