#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSharedPointer>
#include <QUrl>
#include <QVariant>

#include <functional>

class QImage;
class QQuickItemGrabResult;
class QQuickWindow;
class QTimerEvent;
class ZGrabObject;

// Renders scene items into images: grabbable objects into image files at a requested size
// (grabObject, reached through ZGrabObject::grabImage), whole items such as stages into a
// QImage handed to a callback (grabItem), and stages into image files (grabItemToFile).
//
// Rendering needs the item in a shown window. Every request that waits for a callback gets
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
    using ObjectCallback = std::function<void(void *, QVariant &)>;
    using ImageCallback = std::function<void(QImage)>;

    static ZGrabImage &instance();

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
    bool grabObject(ZGrabObject *object, const QUrl &url, double size, ObjectCallback callback,
                    const QVariant &userData, bool copy);

    // Renders item into an image handed to callback (unscaled). Returns false at once, and
    // never calls back, when item is null or no shown window can render it; otherwise the
    // callback comes once, with a null image when the item was deleted or its window went
    // away before the render finished. fullRender (item being a page) switches every styled
    // shape of the page to full rendering, grabs on the third turn of a 0 ms timer and
    // restores each shape's former mode before the callback runs. Pages, symbols and styled
    // shapes are reached through their meta-objects (their properties and invokable methods
    // are listed in ZGrabImage.cpp).
    bool grabItem(QQuickItem *item, ImageCallback callback, bool fullRender);

    // Renders item with full rendering and writes the image in the background to
    // url.toLocalFile() (format by suffix, scaled down so that its longer side is at most
    // size pixels), showing the wait overlay meanwhile. callback then gets item and userData,
    // or a null object when the image could not be rendered or written; the overlay is hidden
    // after the callback in every case. Returns false, and does nothing, for a null item or a
    // url that is not a local file.
    bool grabItemToFile(ZGrabObject *item, const QUrl &url, double size, ObjectCallback callback,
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
        QPointer<ZGrabObject> object; // the object being grabbed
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
        QPointer<ZGrabObject> item;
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

    // An item grab waiting for its timer turns after its styled shapes were switched.
    struct StageWait
    {
        int countdown = 3;
        QPointer<QQuickItem> item;
        ImageCallback callback;
        QList<ShapeMode> shapeModes;
    };

    ZGrabImage();
    ~ZGrabImage() override;

    void startGrab(ZGrabObject *object, bool copy, const QList<GrabRequest> &requests,
                   bool needDeleteGrabObject, bool proxyVisible);
    bool joinRunningGrab(ZGrabObject *object, const GrabRequest &request);
    bool joinDetachedGrab(ZGrabObject *object, const GrabRequest &request);
    bool grabItemNow(QQuickItem *item, const ImageCallback &callback,
                     const QList<ShapeMode> &shapeModes);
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
    quint64 m_nextSerial = 1;
};
