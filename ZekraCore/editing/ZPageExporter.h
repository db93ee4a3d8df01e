#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;
class QQuickItem;
class QTimerEvent;

// Writes pages (stages) into files fit for print: a PDF of several pages, an SVG of a page, or
// pictures (PNG, JPEG, TIFF) at any resolution, one file per page.
//
// One painting path serves every format: paintPage() walks a page's item tree and paints each
// item into any QPainter (a PDF page, an SVG generator, a picture tile) under the item's
// transform, opacity and clip. Items that paint with QPainter (styled shapes, SVG pictures,
// charts, map decorations, scale bars) paint themselves; texts are drawn as text (real,
// selectable text in a PDF or SVG); pictures are drawn from their own file's pixels (a PDF
// holds them at their own resolution, losslessly, a JPEG file as its own bytes); rectangles as
// vector rectangles. A PDF is painted through ZCairoPdfDevice (Cairo's PDF surface), whose text
// reads back as drawn. What has no vector form (effects, shader items, layers with an effect, 3D,
// video, anything else that makes its own scene-graph content) is rendered by the scene graph at
// the output resolution and placed as a picture; that needs the page in a shown window, so a page
// that no shown window renders is laid out for the export under an invisible holder inside the host
// item's window (the page view's by default), as the grab service does, and put back afterwards.
//
// Every file is written through ZSafeFile (a temporary file beside the target, synced to the
// disk and renamed into place once every page is written): a failed or cancelled export
// leaves no file behind and no earlier file of the same name changed, whether the writer or
// the disk failed, and a target that is a device or another non-regular file is refused. Pictures
// larger than one tile are painted tile by tile (kTileSide square), one tile per turn of the event
// loop: memory holds the finished picture (4 bytes a pixel up to kOpaqueAbovePixels pixels, above
// that 3 bytes a pixel, opaque on white) and one tile; the image writers need the whole picture at
// once.
//
// GUI thread only; one export at a time per exporter.
class ZEKRACORE_EXPORT ZPageExporter : public QObject
{
    Q_OBJECT
public:
    // Picture: a picture format Qt's image writers write other than PNG, JPEG and TIFF (such
    // as BMP), written as they are.
    enum Format { Unknown, Pdf, Svg, Png, Jpeg, Tiff, Picture };

    static constexpr int kTileSide = 2048;
    // Pictures with more pixels than this are written without alpha (RGB888, on white).
    static constexpr qint64 kOpaqueAbovePixels = qint64(64) << 20;
    // The largest picture written: pixels in all, and pixels on a side (JPEG's limit).
    static constexpr qint64 kMaxPixels = qint64(1) << 30;
    static constexpr int kMaxSide = 65000;
    // The longest side of a scene-graph render of one item (the software renderer's limit).
    static constexpr int kMaxRasterSide = 8192;

    // The format of a file name's suffix (case-insensitive): pdf, svg, png, jpg/jpeg,
    // tif/tiff, Picture for another suffix an image writer takes; Unknown for anything else.
    static Format formatOfPath(const QString &path);
    // The suffixes formatOfPath() knows, for messages: ".pdf、.svg、.png、.jpg、.tif".
    static QString suffixesText();
    // The pixel size of a page of pageSize (in page units, which are pixels at documentDpi)
    // at dpi; rounded, at least 1 x 1. An empty size for a page or resolution that is not
    // positive and finite.
    static QSize pixelSize(const QSizeF &pageSize, double dpi, double documentDpi);
    // The file of page number pageNumber when an export writes several files: "name-N.suffix"
    // beside path.
    static QString numberedPath(const QString &path, int pageNumber);

    explicit ZPageExporter(QObject *parent = nullptr);
    // Cancels an export still running (its files are discarded).
    ~ZPageExporter() override;

    // The item whose window renders pages that no shown window renders; without one, the
    // page view of the grab host. Without a shown window, items without a vector form are
    // left out (and named in the finished message).
    void setHostItem(QQuickItem *host);

    // Starts writing pages (stages, in this order; pageNumbers their 1-based numbers in the
    // document, the same length) to path, its format by its suffix. dpi is the resolution of
    // pictures and of what has no vector form (PDF and SVG keep the rest as vectors);
    // documentDpi the page units' resolution. Pictures and SVG write one file per page, named
    // by numberedPath() when there are several pages. False, with error set and nothing
    // written or emitted, for an unknown suffix, no page, a resolution that is not positive
    // and finite, a picture too large, or an export already running. Otherwise finished() is
    // emitted once, later.
    bool start(const QList<QQuickItem *> &pages, const QList<int> &pageNumbers, const QString &path,
               double dpi, double documentDpi, QString *error);
    bool isRunning() const { return m_running; }
    // 0 to 100.
    int progress() const { return m_progress; }
    // Stops a running export at its next step; finished(false, ...) follows, no file is left.
    void cancel();

    // Paints page (its own coordinates, (0, 0) at the painter's origin) into painter as
    // described above. rasters holds the scene-graph renders of the items without a vector
    // form (see rasterItems), drawn over each item's rectangle; such an item without a render
    // is left out and added to leftOut (its symbol's name when it has one).
    // hidden, when given, names the items that effects show instead of them, as found by
    // rasterItems() when the renders were made (an effect that appears meanwhile, such as a 3D
    // view's after its first frame, changes nothing then); without it they are found anew.
    // A scalable picture (SVG) is rendered at the pixels its box covers on the painter's device
    // times pictureScale (a PDF is painted in units of 1/96 inch, its pictures rendered at the
    // export's dpi), never at the size the picture declares.
    static void paintPage(QPainter *painter, QQuickItem *page,
                          const QHash<const QQuickItem *, QImage> &rasters,
                          QStringList *leftOut = nullptr,
                          const QSet<const QQuickItem *> *hidden = nullptr,
                          double pictureScale = 1.0);
    // The items under page that paintPage() draws as pictures, in paint order; hidden, when
    // given, receives the items that effects show instead of them.
    static QList<QQuickItem *> rasterItems(QQuickItem *page,
                                           QSet<const QQuickItem *> *hidden = nullptr);

signals:
    void progressChanged(int progress);
    // ok false: message names the cause. ok true: message lists what was left out, or is
    // empty.
    void finished(bool ok, const QString &message);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    struct Job;
    void step();
    void schedule(int ms = 0);
    bool preparePage();
    void startGrabs();
    bool paintCurrent();
    void releasePage();
    void finish(bool ok, const QString &message);
    void setProgress(int progress);

    std::unique_ptr<Job> m_job;
    QPointer<QQuickItem> m_host;
    bool m_running = false;
    int m_progress = 0;
    int m_timerId = 0;
};
