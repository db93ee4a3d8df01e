#pragma once

#include "document/ZSymbolVisual.h"
#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QRect>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QUrl>

class QPainter;

// The symbol visual of a raster layer (QML type "ZCanvas"): a bitmap painted with the canvas
// editor. The pixels live in a PNG file in the temporary folder under "canvas_img/"; the
// visual keeps the file's URL and holds the decoded raster (ARGB32 premultiplied) only while
// the canvas is edited, otherwise the raster is released and the painted child reads the
// file when it paints. Files are never written over: every write goes to a new file from
// saveCanvasImage() and the canvas takes its URL, so a copied canvas sharing a file and a
// picture the user opened stay untouched.
//
// A raster is at most MaxSide pixels a side and MaxPixels pixels: a box asking for more is
// refused whole, and box and raster stay as they were.
class ZEKRACORE_EXPORT ZCanvas : public ZSymbolVisual
{
    Q_OBJECT
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)

public:
    // The painted child item (z -1, transform origin top-left, placed at the box): draws the
    // raster, or the file when the raster is released.
    class ZEKRACORE_EXPORT Canvas : public QQuickPaintedItem
    {
    public:
        explicit Canvas(ZCanvas *owner);
        void paint(QPainter *painter) override;

    private:
        ZCanvas *m_owner;
    };

    static constexpr int MaxSide = 16384;
    static constexpr qint64 MaxPixels = qint64(1) << 26;
    // True when a raster of size (each side rounded up, at least 1) keeps to the limits.
    static bool fitsRasterLimits(const QSizeF &size);
    // writeRaster() on every canvas; false when any raster could not be written (the others
    // are written all the same).
    static bool writeModifiedRasters();

    Q_INVOKABLE explicit ZCanvas(ZSymbol *symbol = nullptr);
    ~ZCanvas() override;

    Canvas *canvas() const { return m_canvas; }
    QUrl url() const { return m_url; }

    // Loads the raster from the local file url and sizes the box to it (keeping x and y);
    // keeps url also when the file cannot be read or its picture is over the limits (the
    // raster is then null and the box stays). The raster is released afterwards unless the
    // canvas editor is in use.
    void setImageUrl(const QUrl &url);
    // A deep copy of image becomes the raster (converted to ARGB32 premultiplied) and the box
    // becomes (x, y, image size); refused over the limits. The raster counts as changed
    // since its file was written.
    void setImage(const QImage &image);
    // The raster, a shallow copy; null when released.
    QImage image() const { return m_image; }

    // The raster itself, for the editor and its brushes to paint into in place; null when
    // released.
    QImage &raster() { return m_image; }
    bool isRasterLoaded() const { return !m_image.isNull(); }
    // Loads the raster from the file when it is released; true when a raster is loaded then.
    bool loadRaster();
    // Drops the raster from memory after writing it when it changed (writeRaster()); a raster
    // that cannot be written stays loaded (false), so no painted pixel is lost.
    bool releaseRaster();
    // True when the loaded raster changed since it was last written to or read from url.
    bool isRasterModified() const { return m_rasterModified; }
    // Notes that the loaded raster's pixels changed (the editor, its brushes, a history step)
    // and repaints rect (raster pixels; the whole raster when null).
    void rasterChanged(const QRect &rect = QRect());
    // Writes a changed raster into a new file through saveCanvasImage() and takes its URL.
    // True when nothing needed writing or the write succeeded; false (the raster kept and
    // still counting as changed) when no file could be written.
    bool writeRaster();

    // Editing set: only the editor rectangle follows rect. Otherwise the raster is cut again
    // to rect (at least 1 x 1), the old pixels keeping their place on the page, written to
    // a new file, and rect becomes the box.
    void adjustEditorRect(const QRectF &rect, bool editing = false) override;
    // The file, when it is a local one; a changed raster is written first (false when that
    // fails).
    bool usedResources(QSet<QUrl> &urls) override;
    // Writes "canvas_img" and "self_bbx" after the base keys, a changed raster written first
    // so that the URL names the current pixels. Reads them back (a box over the limits or
    // without area is ignored) and releases the raster unless the canvas editor is in use.
    bool onSerialize(QJsonObject &json, bool load) override;

signals:
    void imageChanged();
    void urlChanged();

public slots:
    // Places the child at the box and re-rasters to the box's size rounded up, written to a
    // new file; a box over the limits is set back to the previous one.
    void onBBXOnSelfChanged();

private:
    // True while the page view's current tool is the latest canvas editor and edits this
    // canvas.
    bool editorInUse() const;
    void releaseUnlessEdited();
    void setUrl(const QUrl &url);
    // The box without the margins of a frame around the canvas.
    QRectF ownBox() const;
    // The picture of the file, ARGB32 premultiplied; null when it cannot be read or is over
    // the limits.
    QImage readFile() const;

    Canvas *m_canvas = nullptr;
    QImage m_image;
    QUrl m_url;
    QRectF m_lastBox;
    bool m_rasterModified = false;
    bool m_inBoxChange = false;
};

// Writes image as a new PNG file in the temporary sub-folder "canvas_img/" and returns its
// local-file URL; an empty URL when no file could be made or written.
ZEKRACORE_EXPORT QUrl saveCanvasImage(const QImage &image);
