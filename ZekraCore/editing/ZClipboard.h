#pragma once

#include "runtime/ZTemporaryDir.h"
#include "runtime/ZekraCoreExport.h"

#include <QClipboard>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QUrl>

class QMimeData;
class QRectF;
class ZGrabObject;
class ZPage;
class ZStage;
class ZSymbol;

// Moves document content between the document and the system clipboard (clipboard mode,
// never the selection): copies, cuts and pastes symbols and stages in formats of its own,
// which another running instance reads too; pastes text, html, pictures and image file urls
// of other programs as new symbols; copies a symbol's look for the format painter; copies a
// stage or symbol as a picture; and turns dropped files into symbols or stages. Every change
// to the document goes through the history, one undo step per action. QML singleton
// "Clipboard".
//
// The own formats carry binary JSON (zss::arrayToBinaryJson): "zekra/symbol" an array of
// {"symbol": serialisation} in ascending z, "zekra/stage" an array of stage serialisations,
// "zekra/effect", "zekra/frame", "zekra/shapestyle" and "zekra/fontstyle" one object each.
// Any program can offer them, so a payload that is not valid binary JSON of its kind is
// refused like content of another kind.
class ZEKRACORE_EXPORT ZClipboard : public QObject
{
    Q_OBJECT
    // What the edit commands may do now. Every read looks at the clipboard and selection
    // afresh; the signals fire when the cached values change (see onClipboardDataChanged and
    // onSelectionChanged).
    Q_PROPERTY(bool canCut READ canCut NOTIFY canCutChanged)
    Q_PROPERTY(bool canCopy READ canCopy NOTIFY canCutChanged)
    Q_PROPERTY(bool canPaste READ canPaste NOTIFY canPasteChanged)
    Q_PROPERTY(bool canPasteSymbol READ canPasteSymbol NOTIFY canPasteChanged)
    Q_PROPERTY(bool canCopyFormat READ canCopyFormat NOTIFY canCutChanged)
    Q_PROPERTY(bool canPasteFormat READ canPasteFormat NOTIFY canPasteChanged)
    Q_PROPERTY(bool canPasteFrame READ canPasteFrame NOTIFY canPasteChanged)
    Q_PROPERTY(bool canPasteEffect READ canPasteEffect NOTIFY canPasteChanged)
public:
    // The kinds of format of a symbol, as bits (QML passes plain numbers). 2 means nothing.
    enum ZPasteFormatType {
        // The symbol's effect group, "zekra/effect".
        PFT_EFFECT = 1,
        // The symbol's frame, "zekra/frame".
        PFT_FRAME = 4,
        // The shape style of a style shape visual, "zekra/shapestyle".
        PFT_SHAPESTYLE = 8,
        // The font style of a text visual, "zekra/fontstyle".
        PFT_FONTSTYLE = 16,
        // Every kind; "zekra/action" on the clipboard counts as a format too.
        PFT_ALL = 31
    };
    Q_ENUM(ZPasteFormatType)

    // Connects to the system clipboard's changes and the designer's selection changes, and
    // makes the private folder for pasted and copied pictures in the engine's temp folder.
    explicit ZClipboard(QObject *parent = nullptr);
    ~ZClipboard() override;

    // Something is selected.
    bool canCut() const;
    bool canCopy() const { return canCut(); }
    // The clipboard holds a picture, text, html, symbols or stages; else urls of which one
    // names an image; else a format while symbols are selected.
    bool canPaste() const;
    bool canPasteSymbol() const;
    // Symbols are selected.
    bool canCopyFormat() const;
    bool canPasteFormat() const { return canPasteFormat(PFT_ALL); }
    bool canPasteFrame() const;
    bool canPasteEffect() const;
    bool canPasteShapeStyle() const;
    bool canPasteFont() const;
    // Exactly one object is selected and it is a symbol.
    bool canCopyEffect() const;
    bool canCopyFrame() const;

    // --- Symbols and stages ---
    // Copies the selected symbols (ascending z; with the url list of the image symbols and
    // the joined texts of the text visuals as html and plain text), else the selected stages
    // (selection order). False, with the clipboard left alone, when nothing is selected.
    Q_INVOKABLE bool cut();
    Q_INVOKABLE bool copy();
    // Copies the first selected symbol, else the current stage, as a picture (asynchronous;
    // see copySymbolToImage). Always true.
    Q_INVOKABLE bool copyRaster();
    // Pastes the clipboard content: symbols, stages, text, image urls, formats onto the
    // selected symbols, then a picture; the first kind that pastes ends the chain. Symbols
    // pasted with posOffset move 30 more units right and down at each paste since the last
    // clipboard change (the first paste onto the page they came from already moves them). Each
    // paste is one undo step. False when nothing was pasted.
    Q_INVOKABLE bool paste(bool posOffset = true);
    // Puts str on the clipboard as plain text.
    Q_INVOKABLE void setText(const QString &str);

    // --- Formats ---
    // Puts the formats of kinds of the first selected symbol on the clipboard: the effect
    // group and the frame (empty objects when the symbol has none), the shape style of a
    // style shape, the whole text visual of a text. The clipboard keeps its content when no
    // format could be taken. False when no symbol is selected, else true.
    Q_INVOKABLE bool copyFormat(ZClipboard::ZPasteFormatType kinds = PFT_ALL);
    Q_INVOKABLE bool copyEffect() { return copyFormat(PFT_EFFECT); }
    Q_INVOKABLE bool copyFrame() { return copyFormat(PFT_FRAME); }
    // Whether the clipboard holds the format of kind, compared as a whole value: 1, 4, 8 and
    // 16 their own format, 31 any format (also "zekra/action"), anything else false.
    bool canPasteFormat(ZClipboard::ZPasteFormatType kind) const;
    // Applies every format on the clipboard to each symbol, as one undo step; true when at
    // least one symbol was handled.
    bool pasteFormat(const QList<ZSymbol *> &symbols);
    // The same for the effects or the frame alone; objects that are not symbols are skipped.
    Q_INVOKABLE bool pasteEffect(const QList<QObject *> &symbols);
    Q_INVOKABLE bool pasteFrame(const QList<QObject *> &symbols);

    // --- Pictures ---
    // Render the stage (its own box) or the symbol (its box on its parent), the longer side
    // as many pixels as the box has units, into a new PNG file of the private folder; when
    // the render has written it, transparent areas are made white, in the file and in the
    // picture put on the clipboard. A render that fails leaves the clipboard as it was. Each
    // copy has its own file, so copies that overlap each finish on their own. Nothing for
    // null.
    void copyStageToImage(ZStage *stage);
    void copySymbolToImage(ZSymbol *symbol);

    // --- Dropped urls ---
    // An url names an image when the lower-cased text after the last "." of the whole url
    // is a format Qt reads, SVG excepted (so a query or fragment after the file name does not
    // pass); a document when that text is "zis".
    // The first document url, local or not; an empty url when none.
    Q_INVOKABLE QUrl getZisFile(const QList<QUrl> &urls) const;
    // The first url that names an image; an empty url when none.
    Q_INVOKABLE QUrl getImageFile(const QList<QUrl> &urls) const;
    // The first local file url whose suffix is "shp", "geojson" or "gpkg" (a vector file for
    // the geodata import); an empty url when none.
    Q_INVOKABLE QUrl getVectorFile(const QList<QUrl> &urls) const;
    // The first valid url that names an image and is not a local file; empty when none.
    Q_INVOKABLE QUrl getNetworkImage(const QList<QUrl> &urls) const;
    // The local image files, as copies in the engine's temp folder, in input order: a file
    // found identical there (size and MD5) is taken as it is, else the file is copied in under
    // its own name; a url whose name is taken there by a different file, or whose copy fails
    // (logged "copy file failure"), is left out.
    Q_INVOKABLE QList<QUrl> systemTempFilesFilter(const QList<QUrl> &urls) const;
    // Adds the dropped images at pos of the design page: as image symbols at pos, +30, +60
    // ... (createSymbol), else each as a new stage at the end with a page picture background
    // showing it. One undo step; nothing when no url names an image.
    Q_INVOKABLE void dropUrls(const QPointF &pos, const QList<QUrl> &urls, bool createSymbol);

signals:
    void canCutChanged(bool canCut);
    // Carries the new value of the first changed flag, in the order canPaste,
    // canPasteSymbol, canPasteEffect, canPasteFrame, canPasteFormat.
    void canPasteChanged(bool canPaste);

protected slots:
    // Every change of the clipboard restarts the paste offsets and the remembered pasted
    // picture, and announces the paste flags that changed.
    void onClipboardDataChanged(QClipboard::Mode mode);
    void onSelectionChanged();

private:
    const QMimeData *clipboardData() const;
    QList<QUrl> getImageFiles(const QList<QUrl> &urls) const;

    bool pasteSymbols(const QMimeData *data, bool posOffset);
    bool pasteStage(const QMimeData *data);
    bool pasteText(const QMimeData *data);
    bool pasteUrls(const QMimeData *data);
    bool pasteImage(const QMimeData *data);
    bool pasteFormat(ZSymbol *symbol, ZClipboard::ZPasteFormatType kinds);
    bool pasteFormats(const QList<ZSymbol *> &symbols, ZClipboard::ZPasteFormatType kinds,
                      const QString &macro);

    // Image symbols for the image urls from pos on, one undo step; false when none is an
    // image.
    bool createByUrls(const QPointF &pos, const QList<QUrl> &urls);
    bool appendImage(const QUrl &url, const QPointF &pos, bool canScale, bool posFlag);

    // A new, empty file of the private folder named after the current time, for one picture
    // copy; empty when none could be made.
    QString newRasterFile() const;
    // Renders item into a new file of the private folder, the longer side as many pixels as
    // box has units; completeRasterCopy takes the result.
    void copyItemToImage(ZGrabObject *item, const QRectF &box);
    void completeRasterCopy(const QString &file, bool rendered);

    int m_pasteCount = 0;
    bool m_cachedCanCut = false;
    bool m_cachedCanPaste = false;
    bool m_cachedCanPasteFrame = false;
    bool m_cachedCanPasteEffect = false;
    bool m_cachedCanPasteFormat = false;
    bool m_cachedCanPasteSymbol = false;
    QString m_lastPastedImageFile;
    ZTemporaryDir m_tempDir;
    // The page symbols were last copied from; only compared, never used.
    QPointer<QObject> m_copySourcePage;
    // Per design page (the key is never dereferenced): the count that sets the offset of the
    // next symbol paste on it.
    QHash<const ZPage *, int> m_pageOffsetCounts;
};

// Both files exist, have the same size, can be read, and have the same MD5 digest.
ZEKRACORE_EXPORT bool isSameFile(const QString &first, const QString &second);
// path itself when it lies in folder; else the absolute path of the first plain file of
// folder that isSameFile finds equal to it; empty when none is.
ZEKRACORE_EXPORT QString findSameFile(const QString &path, const QString &folder);
