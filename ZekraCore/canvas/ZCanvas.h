#pragma once

#include "document/ZSymbolVisual.h"
#include "runtime/ZPartialRender.h"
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
// A canvas not being edited keeps no raster of its own, but the pictures of its file stay in a
// process-wide cache of decoded pictures (RasterCacheBytes at most, the least recently used
// dropped first), keyed by the file: repaints draw from it, and a file is decoded again only
// after its picture left the cache. Files are never written over, so a cached picture is
// always that of its file.
//
// A raster is at most MaxSide pixels a side and MaxPixels pixels: a box asking for more is
// refused whole, and box and raster stay as they were.
class ZEKRACORE_EXPORT ZCanvas : public ZSymbolVisual, public ZPartialRender
{
    Q_OBJECT
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)
    // What the canvas holds in memory: its raster while it has one, and the painted child's
    // texture at the box's size. The history counts it for a canvas a step keeps.
    Q_PROPERTY(qint64 heldBytes READ heldBytes)

public:
    // The painted child item (z -1, transform origin top-left, placed at the box): draws the
    // raster, or the file when the raster is released.
    //
    // Its texture follows the size the item shows at on screen: while the canvas shows smaller
    // than 1:1, the raster is drawn scaled down into a texture of the next power-of-two
    // fraction of the item's size at or above the on-screen size, so a frame samples that
    // small texture rather than the whole raster, and the texture is drawn again only when
    // the raster changes or the scale passes into another step. At 1:1 and above the texture
    // has the item's size and holds the raster's pixels unscaled. The scale is looked at
    // before every frame the window draws. Grabs get the full texture: a page grab switches
    // following off (endFullRender() on the canvas), an object grab holds the full texture
    // until the on-screen scale changes.
    class ZEKRACORE_EXPORT Canvas : public QQuickPaintedItem
    {
    public:
        explicit Canvas(ZCanvas *owner);
        void paint(QPainter *painter) override;
        // The fraction of the item's size the texture has now (1 for the full texture).
        double textureScale() const { return m_textureScale; }
        // Repaints rect (item pixels), grown to whole pixels of the texture.
        void updateRaster(const QRect &rect);
        // Follows the on-screen size (on, the default) or keeps the full texture (off).
        void setFollowScreen(bool follow);
        bool followsScreen() const { return m_followScreen; }
        // Keeps the full texture until the on-screen scale differs from the present one.
        void holdFullTexture();
        // Sets the texture for the present on-screen scale.
        void fitTexture();

    protected:
        void itemChange(ItemChange change, const ItemChangeData &value) override;

    private:
        // The power-of-two fraction (1, 1/2, 1/4, ...) at or above the item's on-screen scale
        // along its shorter-shown axis; 1 outside a window or at 1:1 and above.
        double screenScaleStep() const;
        void setTextureScale(double scale);

        ZCanvas *m_owner;
        QMetaObject::Connection m_frameConnection;
        double m_textureScale = 1;
        bool m_followScreen = true;
        // While above zero, the scale step at which an object grab asked for the full texture.
        double m_heldStep = 0;
    };

    static constexpr int MaxSide = 16384;
    static constexpr qint64 MaxPixels = qint64(1) << 26;
    // The budget of the cache of decoded pictures.
    static constexpr qint64 RasterCacheBytes = qint64(256) << 20;
    // True when a raster of size (each side rounded up, at least 1) keeps to the limits.
    static bool fitsRasterLimits(const QSizeF &size);
    // writeRaster() on every canvas; false when any raster could not be written (the others
    // are written all the same).
    // The first failure's cause goes to reason (when given), in words for the user.
    static bool writeModifiedRasters(QString *reason = nullptr);
    // Empties the cache of decoded pictures (the memory goes back; repaints decode again).
    static void clearRasterCache();
    // The bytes the cache holds now.
    static qint64 rasterCacheBytes();
    // How many times a canvas file was decoded in this process; for tests.
    static int fileDecodeCount();

    // The render switch of page grabs, as a styled shape's: isFullRender() is true while the
    // painted child's texture follows the on-screen size, endFullRender() gives it the full
    // texture until beginFullRender().
    Q_INVOKABLE bool isFullRender() const override;
    Q_INVOKABLE void beginFullRender() override;
    Q_INVOKABLE void endFullRender() override;
    // The grabbed canvas draws at full resolution (see Canvas).
    void beforeGrabImage() override;

    Q_INVOKABLE explicit ZCanvas(ZSymbol *symbol = nullptr);
    ~ZCanvas() override;

    // A canvas.
    ZDefaultNames::Kind symbolKind() const override;

    Canvas *canvas() const { return m_canvas; }
    QUrl url() const { return m_url; }
    qint64 heldBytes() const;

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
    // The loaded raster shares its pixels with no cached picture.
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
    // still counting as changed) when no file could be written, with its cause in reason (when
    // given).
    bool writeRaster(QString *reason = nullptr);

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
    // Lets the editor of this canvas carry out a change still waiting for a worker (a fill
    // released before its region arrived), so that the pixels written hold it: a save then
    // holds what its history step says.
    void settleEditor();
    void setUrl(const QUrl &url);
    // The box without the margins of a frame around the canvas.
    QRectF ownBox() const;
    // The picture of the file, ARGB32 premultiplied; null when it cannot be read or is over
    // the limits. Taken from the cache when it is there, else decoded and put there.
    QImage readFile() const;
    // Puts the raster into the cache as the picture of the file it was written to.
    void cacheRaster() const;

    Canvas *m_canvas = nullptr;
    QImage m_image;
    QUrl m_url;
    QRectF m_lastBox;
    bool m_rasterModified = false;
    bool m_inBoxChange = false;
};

// Writes image as a new PNG file in the temporary sub-folder "canvas_img/" and returns its
// local-file URL; an empty URL when no file could be made or written, with the cause in reason
// (when given), in words for the user.
ZEKRACORE_EXPORT QUrl saveCanvasImage(const QImage &image, QString *reason = nullptr);
