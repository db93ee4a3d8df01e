#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

class QQuickTextDocument;
class QTextCursor;
class QTextDocument;

// Keeps one line height and one letter spacing on the whole document of a plain-text QML
// item (QML type "ZPlainTextEditor"). Both are percentages of the normal value and start at
// 100; they are applied to the whole text when they change and when the whole text is
// replaced (as when QML assigns the item's text), not while characters are typed.
//
// The editor does not own the document: it holds the item's QQuickTextDocument through a
// QPointer, so an item destroyed first leaves the editor without a document.
class ZEKRACORE_EXPORT ZPlainTextEditor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        QObject *textDocument READ textDocument WRITE setTextDocument NOTIFY textDocumentChanged)
    Q_PROPERTY(int lineSpace READ lineSpace WRITE setLineSpace NOTIFY lineSpaceChanged)
    Q_PROPERTY(int letterSpace READ letterSpace WRITE setLetterSpace NOTIFY letterSpaceChanged)
public:
    explicit ZPlainTextEditor(QObject *parent = nullptr);
    ~ZPlainTextEditor() override;

    QObject *textDocument() const;
    void setTextDocument(QObject *textDocument);
    int lineSpace() const { return int(m_lineSpace); }
    void setLineSpace(int lineSpace);
    int letterSpace() const { return int(m_letterSpace); }
    void setLetterSpace(int letterSpace);

public slots:
    void onContentsChanged(int pos, int charsRemoved, int charsAdded);

signals:
    void textDocumentChanged();
    void lineSpaceChanged();
    void letterSpaceChanged();

private:
    QTextDocument *document() const;
    // Selects the whole text and lets merge change its format; nothing without a document.
    void mergeIntoWholeText(const std::function<void(QTextCursor &)> &merge);
    void applyLineHeight();
    void applyLetterSpacing();

    QPointer<QQuickTextDocument> m_textDocument;
    double m_lineSpace = 100;
    double m_letterSpace = 100;
    QMetaObject::Connection m_contentsConnection;
    // Set while the editor formats the document: its own format changes are no new text.
    bool m_applying = false;
};
