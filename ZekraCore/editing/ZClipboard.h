#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QUrl>

class ZSymbol;

// Copies and pastes symbols, stages and formats. QML singleton "Clipboard".
class ZEKRACORE_EXPORT ZClipboard : public QObject
{
    Q_OBJECT
    // What the edit commands may do now. Nothing can be cut, copied or pasted yet: every one
    // is false.
    Q_PROPERTY(bool canCut READ canCut NOTIFY canCutChanged)
    Q_PROPERTY(bool canCopy READ canCopy NOTIFY canCutChanged)
    Q_PROPERTY(bool canPaste READ canPaste NOTIFY canPasteChanged)
    Q_PROPERTY(bool canPasteSymbol READ canPasteSymbol NOTIFY canPasteChanged)
    Q_PROPERTY(bool canCopyFormat READ canCopyFormat NOTIFY canCutChanged)
    Q_PROPERTY(bool canPasteFormat READ canPasteFormat NOTIFY canPasteChanged)
    Q_PROPERTY(bool canPasteFrame READ canPasteFrame NOTIFY canPasteChanged)
    Q_PROPERTY(bool canPasteEffect READ canPasteEffect NOTIFY canPasteChanged)
public:
    explicit ZClipboard(QObject *parent = nullptr);
    ~ZClipboard() override;

    bool canCut() const { return false; }
    bool canCopy() const { return false; }
    bool canPaste() const { return false; }
    bool canPasteSymbol() const { return false; }
    bool canCopyFormat() const { return false; }
    bool canPasteFormat() const { return false; }
    bool canPasteFrame() const { return false; }
    bool canPasteEffect() const { return false; }

    // --- Symbols and stages ---
    // Cutting, copying, copying as a picture and pasting are not offered yet: each changes
    // neither the document nor the system clipboard and answers false. paste() without an
    // argument offsets pasted symbols from their copies.
    Q_INVOKABLE bool cut();
    Q_INVOKABLE bool copy();
    Q_INVOKABLE bool copyRaster();
    Q_INVOKABLE bool paste(bool posOffset = true);

    // --- Formats ---
    // The kinds of format of a symbol, as bits (QML passes plain numbers).
    enum ZPasteFormatType {
        // The symbol's effect group.
        PFT_EFFECT = 1,
        // The symbol's frame.
        PFT_FRAME = 4,
        // The shape style of a style shape visual.
        PFT_SHAPESTYLE = 8,
        // The font style of a text visual.
        PFT_FONTSTYLE = 16,
        // Every kind.
        PFT_ALL = 31
    };
    Q_ENUM(ZPasteFormatType)

    // Puts the formats of kinds of the first selected symbol on the clipboard. False when no
    // symbol is selected, else true. The formats themselves are not written yet, so the
    // clipboard keeps its content.
    Q_INVOKABLE bool copyFormat(ZClipboard::ZPasteFormatType kinds = PFT_ALL);
    // Applies every format on the clipboard to each of the symbols, as one undo step; true when
    // at least one symbol was handled. No format can be applied yet: nothing changes and the
    // answer is false.
    bool pasteFormat(const QList<ZSymbol *> &symbols);

    // --- Dropped urls ---
    // The drop handler of the interface picks among dropped urls with these. An url names an
    // image when the lower-case suffix of its file name is a format Qt can read.
    // The first url whose suffix is "zis", local or not; an empty url when none.
    Q_INVOKABLE QUrl getZisFile(const QList<QUrl> &urls) const;
    // The first url that names an image; an empty url when none.
    Q_INVOKABLE QUrl getImageFile(const QList<QUrl> &urls) const;
    // The first valid url that names an image and is not a local file; empty when none.
    Q_INVOKABLE QUrl getNetworkImage(const QList<QUrl> &urls) const;
    // The valid local image files among the urls, in input order.
    Q_INVOKABLE QList<QUrl> systemTempFilesFilter(const QList<QUrl> &urls) const;
    // Adds the dropped files at a point of the design page. Nothing is added yet.
    Q_INVOKABLE void dropUrls(const QPointF &pos, const QList<QUrl> &urls, bool createSymbol);

signals:
    void canCutChanged(bool canCut);
    void canPasteChanged(bool canPaste);

private:
    QList<QUrl> getImageFiles(const QList<QUrl> &urls) const;
};
