#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextFormat>
#include <QVariantMap>

class QQuickTextDocument;
class QTextCursor;
class QTextDocument;

// Rich-text formatting for a QML text item (QML type "ZRichTextEditor"): applies character
// and paragraph formats to a range [start, end) of the item's document, reports the format at
// a range for the toolbar (getFormatState), returns the document as HTML, and keeps the text
// style when the user deletes all text and types again.
//
// The editor does not own the document: it holds the item's QQuickTextDocument through a
// QPointer, so an item destroyed first leaves the editor without a document.
//
// Every formatting method answers false and changes nothing without a document or when the
// range cannot be selected (it starts outside the document or ends beyond it); the first
// argument of the formatting methods is not used.
class ZEKRACORE_EXPORT ZRichTextEditor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        QObject *textDocument READ textDocument WRITE setTextDocument NOTIFY textDocumentChanged)
public:
    explicit ZRichTextEditor(QObject *parent = nullptr);
    ~ZRichTextEditor() override;

    QObject *textDocument() const;
    void setTextDocument(QObject *textDocument);

    // Keys "error" (alone and true without a document or a selectable range), "bold",
    // "italic", "underline", "align", "fontfamily", "fontsize", "color", "lineheight",
    // "letterspace", "blockspace": the character just before end and the paragraph holding it.
    Q_INVOKABLE QVariantMap getFormatState(int start, int end);

    Q_INVOKABLE bool onBoldButtonCheckChanged(QObject *obj, int start, int end, bool cs);
    Q_INVOKABLE bool onItalicButtonCheckChanged(QObject *obj, int start, int end, bool cs);
    Q_INVOKABLE bool onUnderlineButtonCheckChanged(QObject *obj, int start, int end, bool cs);
    Q_INVOKABLE bool onAlignCheckChanged(QObject *obj, int start, int end, Qt::Alignment align);
    Q_INVOKABLE bool onFontFamilyChanged(QObject *obj, int start, int end, const QString &family);
    // The whole font of the character before end, with the new pixel size, on every character.
    Q_INVOKABLE bool onFontSizeChanged(QObject *obj, int start, int end, int fontSize);
    Q_INVOKABLE bool onForegroundChanged(QObject *obj, int start, int end, const QColor &color);
    // A new numbered (square-bulleted) list over the paragraphs; false when end already lies
    // in a list.
    Q_INVOKABLE bool onOrderListBtnClicked(QObject *obj, int start, int end);
    Q_INVOKABLE bool onUnOrderListBtnClicked(QObject *obj, int start, int end);
    // A table of 3 by 3 cells with columns of fixed width 50, inserted at end.
    Q_INVOKABLE bool onTableBtnClicked(QObject *obj, int start, int end);
    // Proportional line height in percent.
    Q_INVOKABLE bool onLineHeightChanged(QObject *obj, int start, int end, double lh);
    Q_INVOKABLE bool onLetterSpaceChanged(QObject *obj, int start, int end, double ls);
    // The paragraph's bottom margin, as onBottomMarginChanged.
    Q_INVOKABLE bool onBlockHeightChanged(QObject *obj, int start, int end, double bh);
    Q_INVOKABLE bool onLeftMarginChanged(QObject *obj, int start, int end, double m);
    Q_INVOKABLE bool onTopMarginChanged(QObject *obj, int start, int end, double m);
    Q_INVOKABLE bool onRightMarginChanged(QObject *obj, int start, int end, double m);
    Q_INVOKABLE bool onBottomMarginChanged(QObject *obj, int start, int end, double m);
    Q_INVOKABLE bool onMarginsChanged(QObject *obj, int start, int end, double m);

    // The whole document as HTML; empty without a document.
    Q_INVOKABLE QString getFormatString();
    // Called by QML whenever the text length changes: remembers the first character's font
    // and colour while there is text, and gives them back to the first character typed into
    // an emptied document.
    Q_INVOKABLE void textLengthChanged();
    // The default font gets pixel size ps and becomes the document's default font.
    Q_INVOKABLE void setDefaultFontSize(int ps);

signals:
    void textDocumentChanged();

private:
    QTextDocument *document() const;
    // Places cursor on [start, end); false when the range cannot be selected.
    bool selectRange(QTextCursor &cursor, int start, int end) const;
    bool mergeCharFormat(int start, int end, const QTextCharFormat &modifier);
    bool mergeBlockFormat(int start, int end, const QTextBlockFormat &modifier);
    bool createList(int start, int end, QTextListFormat::Style style);

    QPointer<QQuickTextDocument> m_textDocument;
    bool m_documentWasEmpty = true;
    bool m_styleTaken = false;
    // Set while the remembered style is given to the first character.
    bool m_restoringStyle = false;
    QFont m_defaultFont;
    QColor m_defaultColor = Qt::black;
};
