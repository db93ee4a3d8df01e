#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSharedPointer>
#include <QSize>
#include <QUrl>
#include <QVariant>

#include <functional>

class QImage;
class QQuickItemGrabResult;
class QQuickWindow;
class QTimerEvent;

// Renders scene items into images: grabbable objects into image files at a requested size
// (grabObject, reached through the saved items' grabImage), whole items into a QImage handed to a
// callback (grabItem), any stage of the document, shown by the page view or not, into a QImage
// of a given size (grabStage), and items and stages into image files (grabItemToFile).
//
// Rendering needs the item in a shown window; a stage no shown window renders is rendered off
// screen in the page view's window (see grabStage). Every request that waits for a callback gets
// exactly one callback, on a later turn of the event loop: an object grab with the object, or
// with a null object when the image could not be written (the item was deleted, no window
// could render it, the file could not be saved); an item grab with the image, or with a null
// image. Items are held through QPointer, so deleting one during its grab is safe.
//
// One process-wide instance, created on first use; GUI thread only; not a QML type.
class ZEKRACORE_EXPORT ZGrabImage : public QObject
{
    Q_OBJECT
public:
    // Called with the grabbed item (its QQuickItem pointer, the address of the saved item
    // itself, whose first base is QQuickItem) and the request's user data.
    using ObjectCallback = std::function<void(void *, QVariant &)>;
    using ImageCallback = std::function<void(QImage)>;

    static ZGrabImage &instance();
    // While a grab switches the styled shapes of its page to the whole shape: the grab's
    // pixels per unit, at least; 0 otherwise. A shape that cannot be seen at that scale may
    // then render nothing.
    static double wholeRenderScale();
    // A number of its own for each such switch (growing), 0 outside one: what a shape learns
    // about the grab holds for the pass of that number only.
    static quint64 wholeRenderPass();

    // Renders object and writes it to url.toLocalFile() (format by suffix, quality 100,
    // dots per metre from the document's resolution) with its longer side size pixels
    // (truncated; smaller images are enlarged), then calls callback with the object and
    // userData. copy renders through a proxy item sized to the object's bbxOnSelf().
    //
    // Requests for an object already being rendered share that render (each at its own
    // size, smaller sizes first); a request for the other proxy mode waits for the next one.
    // A symbol that shows a styled shape without effects is rendered from a clone, which is
    // handed to the callback and deleted after it. An object without parent item is attached
    // hidden under the page view, rendered on the third turn of a 0 ms timer and then
    // deleted: handing a parentless object over hands it over to this service.
    //
    // After each object render, finished or failed, the designer stops delaying its queued
    // commands. Returns false (no callback) only for a null object; otherwise the callback
    // comes once.
    bool grabObject(QQuickItem *object, const QUrl &url, double size, ObjectCallback callback,
                    const QVariant &userData, bool copy);

    // Renders item into an image handed to callback, at the item's own size, or rendered at
    // targetSize when that is valid (the item's content drawn again at that size, not a
    // scaled picture of it). Returns false at once, and
    // never calls back, when item is null or no shown window can render it; otherwise the
    // callback comes once, with a null image when the item was deleted or its window went
    // away before the render finished. fullRender (item being a page) switches every styled
    // shape of the page to full rendering and asks for the grab at once, so that the shapes'
    // new pictures and the grab are rendered in one frame rather than a frame of the window
    // first (on a large page the window's own frame costs as much as the grab), and restores
    // each shape's former mode before the callback runs. Pages, symbols and styled
    // shapes are reached through their render interfaces (ZRenderPage, ZRenderSymbol,
    // ZPartialRender).
    bool grabItem(QQuickItem *item, ImageCallback callback, bool fullRender,
                  const QSize &targetSize = QSize());

    // The one way to picture a stage (stage previews, template icons, pictures of stages,
    // stage thumbnails). Renders stage with every styled shape whole and hands callback an
    // image whose longer side is size pixels (truncated; scaled smoothly from a render at the
    // stage's own size, so smaller and larger sizes both work; a size below 1 or not finite
    // keeps the stage's own size).
    //
    // Shown or not: a stage that a shown window renders (the page view's page) is grabbed
    // where it is. Any other stage is laid out off screen: it is put under a hidden holder
    // item inside the page view's window, rendered once its layout has settled (the third
    // turn of a 0 ms timer, then until no picture under it is loading, at most a few seconds)
    // and put back where it was (parent item, place among its siblings, position, scale).
    // The page view keeps its page, zoom and offset throughout. Requests for a stage already
    // held off screen share its holder. A stage that the page view takes as its page during
    // the grab is grabbed again where it then is.
    //
    // The callback comes exactly once, on a later turn of the event loop, with a null image
    // when the grab failed: a null stage, a stage deleted or of zero size, the page view in no
    // shown window, a render that never answered. Returns true when a render was started or
    // scheduled, false when the null answer is already on its way.
    // stage is a stage of the document (a ZStage).
    bool grabStage(QQuickItem *stage, double size, ImageCallback callback);
    // As above for the stage at stageIndex of the open document, numbered as
    // ZDocument::getStageAt numbers them (-1 the main stage, 0... the stage list); an index
    // without stage answers with a null image.
    bool grabStage(int stageIndex, double size, ImageCallback callback);

    // Renders item with full rendering and writes the image in the background to
    // url.toLocalFile() (format by suffix, scaled down so that its longer side is at most
    // size pixels), showing the wait overlay meanwhile. A stage is rendered by grabStage, so
    // also when the page view does not show it. callback then gets item and userData, or a
    // null object when the image could not be rendered or written; the overlay is hidden
    // after the callback in every case. Returns false, and does nothing, for a null item or a
    // url that is not a local file.
    bool grabItemToFile(QQuickItem *item, const QUrl &url, double size, ObjectCallback callback,
                        const QVariant &userData);

    // The axis-aligned hull of rect's four corners mapped from from to to.
    static QRectF mapBoundingRect(const QQuickItem *from, const QQuickItem *to, const QRectF &rect);

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void grabImageCallback();
    void grabStageCallback();

private:
    // One request to write an object grab into a file.
    struct GrabRequest
    {
        QUrl url; // local file; its suffix selects the format
        double size = 0; // pixels of the longer side of the written image
        ObjectCallback callback; // may be empty
        QVariant userData; // handed back to callback
        bool copy = true; // through a proxy sized to the object's bbxOnSelf()
    };

    // The render mode a styled shape had before a full-render grab switched it.
    struct ShapeMode
    {
        QPointer<QObject> shape;
        bool fullRender = false;
    };

    // An object grab whose render has been started.
    struct RunningGrab
    {
        quint64 serial = 0;
        QSharedPointer<QQuickItemGrabResult> result;
        QPointer<QQuickItem> item; // the proxy when copy, else the object
        QPointer<QQuickItem> object; // the object being grabbed
        QPointer<QQuickWindow> window; // the window that renders it
        bool copy = true;
        bool needDeleteGrabObject = false;
        QList<GrabRequest> requests; // served by this render, in arrival order
        QList<GrabRequest> pending; // the other proxy mode: served by the next render
        QList<QMetaObject::Connection> watches;
    };

    // A parentless object or clone waiting under the page view for its timer turns.
    struct DetachedGrab
    {
        int countdown = 3;
        QPointer<QQuickItem> item;
        QList<GrabRequest> requests;
    };

    // An item grab whose render has been started.
    struct StageGrab
    {
        quint64 serial = 0;
        QPointer<QQuickItem> item;
        QSharedPointer<QQuickItemGrabResult> result;
        ImageCallback callback;
        QList<ShapeMode> shapeModes;
        QPointer<QQuickWindow> window;
        QList<QMetaObject::Connection> watches;
    };

    // An item grab waiting for its timer turns after its styled shapes were switched. With
    // settle, it also waits until no picture under the item is loading (at most a while).
    struct StageWait
    {
        int countdown = 3;
        QPointer<QQuickItem> item;
        ImageCallback callback;
        QList<ShapeMode> shapeModes;
        bool settle = false;
        qint64 startedMs = 0;
        QSize targetSize; // invalid: the item's own size
    };

    // A stage held off screen for its grabs: the hidden holder it lies in and where it goes
    // back once the last grab that holds it has answered.
    struct OffscreenStage
    {
        quint64 id = 0;
        QPointer<QQuickItem> stage;
        QPointer<QQuickItem> holder;
        QPointer<QQuickItem> formerParent;
        QPointer<QQuickItem> nextSibling;
        QPointF position;
        qreal scale = 1.0;
        int users = 0;
    };

    ZGrabImage();
    ~ZGrabImage() override;

    void startGrab(QQuickItem *object, bool copy, const QList<GrabRequest> &requests,
                   bool needDeleteGrabObject, bool proxyVisible);
    bool joinRunningGrab(QQuickItem *object, const GrabRequest &request);
    bool joinDetachedGrab(QQuickItem *object, const GrabRequest &request);
    bool grabItemNow(QQuickItem *item, const ImageCallback &callback,
                     const QList<ShapeMode> &shapeModes, const QSize &targetSize = QSize());
    // Grabs item, with the styled shapes of page (when not null) switched to whole rendering;
    // waits for the timer turns when shapes were switched or settle is set.
    bool scheduleGrab(QQuickItem *item, QQuickItem *page, ImageCallback callback, bool settle,
                      const QSize &targetSize = QSize());
    // grabStage at the stage's own size; attempts counts the grabs made again because the
    // stage left its holder during one.
    bool renderStage(QQuickItem *stage, ImageCallback callback, int attempts);
    // The place in m_offscreen of the entry that holds stage off screen, or -1.
    int offscreenIndex(const QQuickItem *stage) const;
    // One grab of the stage held by entry id has answered: the last one puts the stage back
    // and deletes the holder.
    void releaseOffscreen(quint64 id);
    void watchWindow(QQuickWindow *window, QQuickItemGrabResult *key, quint64 serial,
                     QList<QMetaObject::Connection> &watches);
    // Gives a running grab up with null callbacks when its window cannot finish it, or always
    // when force is set.
    void abandonGrab(QQuickItemGrabResult *key, quint64 serial, bool force = false);
    // A render that never answers would hold its callers forever: after a while the window is
    // asked for another frame, and a grab still without answer after that is given up.
    void watchAnswer(QQuickItemGrabResult *key, quint64 serial, bool secondTry = false);
    void failLater(const QList<GrabRequest> &requests);

    static bool hasPlainStyleShape(QObject *symbol);
    static void forEachStyleShape(QObject *page, const std::function<void(QObject *)> &visit);
    static void restoreShapeModes(const QList<ShapeMode> &shapeModes);

    QMap<QQuickItemGrabResult *, RunningGrab> m_runningGrabs;
    QMap<int, DetachedGrab> m_detachedGrabs;
    QMap<QQuickItemGrabResult *, StageGrab> m_stageGrabs;
    QMap<int, StageWait> m_stageWaits;
    QList<OffscreenStage> m_offscreen;
    quint64 m_nextSerial = 1;
};
