#include "runtime/ZGrabImage.h"

#include "runtime/ZDocumentHost.h"
#include "runtime/ZEngine.h"
#include "runtime/ZGrabHost.h"
#include "runtime/ZGrabbable.h"
#include "runtime/ZHelpers.h"
#include "runtime/ZPartialRender.h"
#include "runtime/ZRenderPage.h"
#include "runtime/ZRenderSymbol.h"
#include "runtime/ZekraCore.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QQuickItemGrabResult>
#include <QQuickRenderControl>
#include <QQuickWindow>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

// Pages, symbols and the items that render only their shown part are reached through the
// render interfaces (ZRenderPage, ZRenderSymbol, ZPartialRender), so the grabber needs none
// of their classes.

namespace {

const char *const kWhere = "GrabImage";

// Puts an object grab through a proxy item sized to the object's own box, so that the
// rendered image covers what the object draws rather than its item rectangle. The target
// goes back to its place, its parent item and its position among its siblings, when the
// proxy is deleted.
class GrabObjectProxy : public QQuickItem
{
public:
    GrabObjectProxy(QQuickItem *target, ZGrabbable *grabbable, bool visible) : m_target(target)
    {
        QQuickItem *parent = target->parentItem();
        Q_ASSERT_X(parent != nullptr, kWhere, "t != NULL && t->parentItem() != NULL");
        setVisible(visible);
        const QList<QQuickItem *> siblings = parent->childItems();
        const int index = siblings.indexOf(target);
        if (index >= 0 && index + 1 < siblings.size())
            m_nextSibling = siblings.at(index + 1);

        const QRectF placed = ZGrabImage::mapBoundingRect(target, parent, grabbable->bbxOnSelf());
        setTransformOrigin(QQuickItem::TopLeft);
        setParentItem(parent);
        setZ(target->z());
        setPosition(placed.topLeft());

        m_savedPosition = target->position();
        target->setPosition(QPointF(0, 0));
        target->setParentItem(this);
        const QRectF box = ZGrabImage::mapBoundingRect(target, this, grabbable->bbxOnSelf());
        target->setPosition(QPointF(-box.x(), -box.y()));
        setSize(box.size());
        grabbable->beforeGrabImage();
    }

    ~GrabObjectProxy() override
    {
        if (!m_target)
            return;
        QQuickItem *parent = parentItem();
        m_target->setPosition(m_savedPosition);
        m_target->setParentItem(parent);
        if (parent && m_nextSibling && m_nextSibling->parentItem() == parent)
            m_target->stackBefore(m_nextSibling);
    }

private:
    QPointer<QQuickItem> m_target;
    QPointer<QQuickItem> m_nextSibling;
    QPointF m_savedPosition;
};

// The pixel length a requested size stands for: truncated, 0 for sizes that give no image.
int pixelSize(double size)
{
    if (!std::isfinite(size) || size < 1)
        return 0;
    if (size >= double(INT_MAX))
        return INT_MAX;
    return int(size);
}

// image scaled so that its longer side is size pixels (a square one by its height).
QImage scaledToSize(const QImage &image, double size)
{
    const int pixels = pixelSize(size);
    if (image.isNull() || pixels <= 0)
        return QImage();
    return image.width() > image.height() ? image.scaledToWidth(pixels, Qt::SmoothTransformation)
                                          : image.scaledToHeight(pixels, Qt::SmoothTransformation);
}

// The same test QQuickItem::grabToImage makes before it starts a render, made first so that
// a grab that cannot start fails quietly.
bool canRender(const QQuickItem *item)
{
    if (!item || int(item->width()) < 1 || int(item->height()) < 1)
        return false;
    QQuickWindow *window = item->window();
    if (!window)
        return false;
    QWindow *renderWindow = QQuickRenderControl::renderWindowFor(window);
    return (renderWindow ? renderWindow : window)->isVisible();
}

// True while window is shown, so that it renders frames.
bool windowShown(QQuickWindow *window)
{
    if (!window)
        return false;
    QWindow *renderWindow = QQuickRenderControl::renderWindowFor(window);
    return (renderWindow ? renderWindow : window)->isVisible();
}

// How long an off-screen stage may wait for its pictures to load before it is grabbed as it
// is, and how often it looks again meanwhile.
constexpr qint64 kSettleWaitMs = 5000;
constexpr int kSettlePollMs = 15;

// True while an Image, AnimatedImage, BorderImage or Loader under root (root included) is
// loading; a stage laid out off screen is grabbed once its pictures are in.
bool loadingUnder(const QQuickItem *root)
{
    if (!root)
        return false;
    // The status value Loading of both QQuickImageBase and QQuickLoader.
    constexpr int kLoading = 2;
    if ((root->inherits("QQuickImageBase") || root->inherits("QQuickLoader")) &&
        root->property("status").toInt() == kLoading)
        return true;
    const QList<QQuickItem *> children = root->childItems();
    for (const QQuickItem *child : children) {
        if (loadingUnder(child))
            return true;
    }
    return false;
}

// True while the window that started a render can still finish it.
bool windowCanFinish(const QPointer<QQuickWindow> &window)
{
    return windowShown(window.data());
}

// The host start-up installed, while the core is valid; otherwise null.
ZGrabHost *validGrabHost()
{
    return zekraValid() ? ZGrabHost::installed() : nullptr;
}

void releaseDelaying()
{
    if (ZGrabHost *grabHost = validGrabHost())
        grabHost->releaseDelaying();
}

int dotsPerMeter()
{
    ZDocumentHost *documentHost = zekraValid() ? ZDocumentHost::installed() : nullptr;
    const double dpi = documentHost ? documentHost->dpi() : 96.0;
    return int(dpi * 100 / 2.54);
}

void callObjectCallback(const ZGrabImage::ObjectCallback &callback, void *object,
                        const QVariant &userData)
{
    if (!callback)
        return;
    QVariant data = userData;
    callback(object, data);
}

// The symbols of a page, lowest first.
QList<QObject *> symbolsOf(const ZRenderPage *page)
{
    QList<QObject *> children = page->renderSymbols();
    std::reverse(children.begin(), children.end());
    return children;
}

// The scale wholeRenderScale() reports.
double g_wholeRenderScale = 0;
// The pass wholeRenderPass() reports, and the last one given.
quint64 g_wholeRenderPass = 0;
quint64 g_lastWholeRenderPass = 0;
} // namespace

double ZGrabImage::wholeRenderScale()
{
    return g_wholeRenderScale;
}

quint64 ZGrabImage::wholeRenderPass()
{
    return g_wholeRenderPass;
}

ZGrabImage &ZGrabImage::instance()
{
    static ZGrabImage service;
    return service;
}

ZGrabImage::ZGrabImage() : QObject(nullptr) { }

ZGrabImage::~ZGrabImage()
{
    // Running renders are not aborted; their entries, and the results they keep, go.
    for (const RunningGrab &grab : qAsConst(m_runningGrabs)) {
        for (const QMetaObject::Connection &watch : grab.watches)
            disconnect(watch);
    }
    for (const StageGrab &grab : qAsConst(m_stageGrabs)) {
        for (const QMetaObject::Connection &watch : grab.watches)
            disconnect(watch);
    }
}

QRectF ZGrabImage::mapBoundingRect(const QQuickItem *from, const QQuickItem *to, const QRectF &rect)
{
    if (!from)
        return rect;
    const QPointF corners[] = { from->mapToItem(to, rect.topLeft()),
                                from->mapToItem(to, rect.topRight()),
                                from->mapToItem(to, rect.bottomRight()),
                                from->mapToItem(to, rect.bottomLeft()) };
    qreal left = corners[0].x();
    qreal right = left;
    qreal top = corners[0].y();
    qreal bottom = top;
    for (const QPointF &corner : corners) {
        left = qMin(left, corner.x());
        right = qMax(right, corner.x());
        top = qMin(top, corner.y());
        bottom = qMax(bottom, corner.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

bool ZGrabImage::grabObject(QQuickItem *object, const QUrl &url, double size,
                            ObjectCallback callback, const QVariant &userData, bool copy)
{
    if (!object)
        return false;
    GrabRequest request;
    request.url = url;
    request.size = size;
    request.callback = std::move(callback);
    request.userData = userData;
    request.copy = copy;

    // A styled shape paints only what the page view shows; a clone outside the view is
    // painted whole.
    ZGrabbable *grabbable = ZGrabbable::of(object);
    if (!grabbable)
        return false;
    if (hasPlainStyleShape(object)) {
        auto *clone = dynamic_cast<QQuickItem *>(grabbable->clone());
        if (!clone) {
            qWarning() << "grabImage: the symbol" << object << "could not be cloned";
            failLater({ request });
            return true;
        }
        object = clone;
    }

    if (joinRunningGrab(object, request) || joinDetachedGrab(object, request))
        return true;
    startGrab(object, copy, { request }, false, true);
    return true;
}

bool ZGrabImage::joinRunningGrab(QQuickItem *object, const GrabRequest &request)
{
    for (RunningGrab &grab : m_runningGrabs) {
        if (grab.object != object)
            continue;
        if (grab.needDeleteGrabObject) {
            // A detached object is deleted after this render, so every later request is
            // served by it, through its invisible proxy.
            GrabRequest served = request;
            served.copy = true;
            grab.requests.append(served);
        } else if (request.copy == grab.copy) {
            grab.requests.append(request);
        } else {
            grab.pending.append(request);
        }
        return true;
    }
    return false;
}

bool ZGrabImage::joinDetachedGrab(QQuickItem *object, const GrabRequest &request)
{
    if (object->parentItem()) {
        for (DetachedGrab &grab : m_detachedGrabs) {
            if (grab.item == object) {
                grab.requests.append(request);
                return true;
            }
        }
        return false;
    }
    object->setVisible(false);
    ZGrabHost *grabHost = ZGrabHost::installed();
    object->setParentItem(grabHost ? grabHost->pageView() : nullptr);
    ZGrabbable::of(object)->beforeGrabImage();
    DetachedGrab grab;
    grab.item = object;
    grab.requests.append(request);
    m_detachedGrabs.insert(startTimer(0), grab);
    return true;
}

void ZGrabImage::startGrab(QQuickItem *object, bool copy, const QList<GrabRequest> &requests,
                           bool needDeleteGrabObject, bool proxyVisible)
{
    Q_ASSERT_X(object != nullptr, kWhere, "grabObject != NULL");
    GrabObjectProxy *proxy = nullptr;
    QQuickItem *item = object;
    if (copy && object->parentItem()) {
        proxy = new GrabObjectProxy(object, ZGrabbable::of(object), proxyVisible);
        item = proxy;
    }

    QSharedPointer<QQuickItemGrabResult> result;
    if ((!copy || proxy) && canRender(item))
        result = item->grabToImage(QSize(-1, -1));
    if (!result) {
        // Nothing renders: put the object back, drop what this service made, and tell every
        // waiting caller.
        delete proxy;
        qWarning() << "grabImage: no shown window can render" << object;
        if (needDeleteGrabObject)
            delete object;
        failLater(requests);
        return;
    }

    RunningGrab grab;
    grab.serial = m_nextSerial++;
    grab.result = result;
    grab.item = item;
    grab.object = object;
    grab.window = item->window();
    grab.copy = copy;
    grab.needDeleteGrabObject = needDeleteGrabObject;
    grab.requests = requests;
    watchWindow(item->window(), result.data(), grab.serial, grab.watches);
    m_runningGrabs.insert(result.data(), grab);
    connect(result.data(), &QQuickItemGrabResult::ready, this, &ZGrabImage::grabImageCallback);
    watchAnswer(result.data(), grab.serial);
}

void ZGrabImage::grabImageCallback()
{
    auto *result = qobject_cast<QQuickItemGrabResult *>(sender());
    const auto found = m_runningGrabs.find(result);
    if (!result || found == m_runningGrabs.end()) {
        releaseDelaying();
        return;
    }
    // The entry leaves the map before any callback runs, so a callback may ask for new grabs.
    RunningGrab grab = found.value();
    m_runningGrabs.erase(found);
    Q_ASSERT_X(grab.result.data() == result, kWhere, "result == data.result");
    for (const QMetaObject::Connection &watch : qAsConst(grab.watches))
        disconnect(watch);
    // The result is still emitting ready(): it is released on the next turn.
    QTimer::singleShot(0, this, [keep = grab.result] { Q_UNUSED(keep) });

    QImage image = result->image();
    const bool rendered = !image.isNull() && grab.object && grab.item &&
        grab.item->window() == grab.window && grab.window;
    if (grab.copy)
        delete static_cast<GrabObjectProxy *>(grab.item.data());
    QPointer<QQuickItem> object = grab.object;
    // An object deleted after its grab stays out of sight while the callbacks run.
    if (grab.needDeleteGrabObject && object)
        object->setVisible(false);
    if (!rendered)
        image = QImage();

    // One scaled image per distinct size, smaller sizes first, arrival order within a size.
    QMap<double, QList<GrabRequest>> groups;
    for (const GrabRequest &request : qAsConst(grab.requests)) {
        Q_ASSERT_X(request.copy == grab.copy, kWhere, "gd.copy == data.copy");
        groups[std::isfinite(request.size) ? request.size : 0.0].append(request);
    }
    const int dpm = dotsPerMeter();
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        QImage scaled = scaledToSize(image, group.key());
        if (!scaled.isNull()) {
            scaled.setDotsPerMeterX(dpm);
            scaled.setDotsPerMeterY(dpm);
        }
        for (const GrabRequest &request : group.value()) {
            const QString fileName = request.url.toLocalFile();
            bool written = false;
            if (!scaled.isNull() && object) {
                written = saveImageFile(scaled, fileName);
                if (!written)
                    qWarning() << "grabImage: could not write" << request.url;
            }
            callObjectCallback(request.callback, written ? object.data() : nullptr,
                               request.userData);
        }
    }

    if (!grab.pending.isEmpty()) {
        Q_ASSERT_X(!grab.needDeleteGrabObject, kWhere, "!needDeleteGrabObject");
        if (object && !grab.needDeleteGrabObject) {
            // The waiting requests all ask for the other proxy mode; a callback above may
            // already have started a render of the object, which they then join.
            QList<GrabRequest> waiting;
            for (const GrabRequest &request : qAsConst(grab.pending)) {
                if (!joinRunningGrab(object, request))
                    waiting.append(request);
            }
            if (!waiting.isEmpty())
                startGrab(object, waiting.first().copy, waiting, false, true);
        } else {
            for (const GrabRequest &request : qAsConst(grab.pending))
                callObjectCallback(request.callback, nullptr, request.userData);
        }
    }
    if (grab.needDeleteGrabObject)
        delete object.data();
    releaseDelaying();
}

void ZGrabImage::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (m_detachedGrabs.contains(id)) {
        DetachedGrab &waiting = m_detachedGrabs[id];
        if (--waiting.countdown > 0)
            return;
        DetachedGrab grab = m_detachedGrabs.take(id);
        killTimer(id);
        if (!grab.item) {
            for (const GrabRequest &request : qAsConst(grab.requests))
                callObjectCallback(request.callback, nullptr, request.userData);
            releaseDelaying();
            return;
        }
        // The object is rendered only through an invisible proxy, whatever mode the requests
        // asked for, so the page view never shows it.
        for (GrabRequest &request : grab.requests)
            request.copy = true;
        grab.item->setVisible(true);
        startGrab(grab.item, true, grab.requests, true, false);
        return;
    }
    if (m_stageWaits.contains(id)) {
        StageWait &waiting = m_stageWaits[id];
        if (--waiting.countdown > 0)
            return;
        StageWait wait = m_stageWaits.take(id);
        killTimer(id);
        if (wait.settle && loadingUnder(wait.item) &&
            QDateTime::currentMSecsSinceEpoch() - wait.startedMs < kSettleWaitMs) {
            // Looked at again on a slower timer, so the wait does not spin.
            m_stageWaits.insert(startTimer(kSettlePollMs), wait);
            return;
        }
        if (!grabItemNow(wait.item, wait.callback, wait.shapeModes, wait.targetSize) &&
            wait.callback)
            wait.callback(QImage());
    }
}

bool ZGrabImage::grabItem(QQuickItem *item, ImageCallback callback, bool fullRender,
                          const QSize &targetSize)
{
    if (!item || !canRender(item))
        return false;
    return scheduleGrab(item, fullRender ? item : nullptr, std::move(callback), false, targetSize);
}

bool ZGrabImage::scheduleGrab(QQuickItem *item, QQuickItem *page, ImageCallback callback,
                              bool settle, const QSize &targetSize)
{
    QList<ShapeMode> shapeModes;
    if (page) {
        // The grab's pixels per unit of the item, at least: the item's size unless a target
        // size is asked for (a device pixel ratio only adds pixels).
        double scale = 1.0;
        if (targetSize.isValid() && item->width() > 0 && item->height() > 0)
            scale =
                std::min(targetSize.width() / item->width(), targetSize.height() / item->height());
        g_wholeRenderScale = scale;
        g_wholeRenderPass = ++g_lastWholeRenderPass;
        forEachStyleShape(page, [&shapeModes](QObject *shape) {
            ZPartialRender *render = ZPartialRender::of(shape);
            ShapeMode mode;
            mode.shape = shape;
            mode.fullRender = render->isFullRender();
            shapeModes.append(mode);
            // The whole shape, also where the page view does not show it.
            render->endFullRender();
        });
        g_wholeRenderScale = 0;
        g_wholeRenderPass = 0;
    }
    // A shown item needs no wait: the switched shapes repaint in the sync of the frame that
    // renders the grab.
    if (!settle)
        return grabItemNow(item, callback, shapeModes, targetSize);

    StageWait wait;
    wait.item = item;
    wait.callback = std::move(callback);
    wait.shapeModes = shapeModes;
    wait.settle = settle;
    wait.startedMs = QDateTime::currentMSecsSinceEpoch();
    wait.targetSize = targetSize;
    m_stageWaits.insert(startTimer(0), wait);
    return true;
}

bool ZGrabImage::grabStage(int stageIndex, double size, ImageCallback callback)
{
    ZGrabHost *grabHost = validGrabHost();
    QQuickItem *stage = grabHost ? grabHost->stageAt(stageIndex) : nullptr;
    return grabStage(stage, size, std::move(callback));
}

bool ZGrabImage::grabStage(QQuickItem *stage, double size, ImageCallback callback)
{
    auto scaled = [size, callback = std::move(callback)](const QImage &image) {
        if (!callback)
            return;
        const int pixels = pixelSize(size);
        if (image.isNull() || pixels <= 0 || qMax(image.width(), image.height()) == pixels)
            callback(image);
        else
            callback(scaledToSize(image, size));
    };
    return renderStage(stage, scaled, 0);
}

bool ZGrabImage::renderStage(QQuickItem *stage, ImageCallback callback, int attempts)
{
    const auto failLaterWith = [this](const ImageCallback &answer) {
        QTimer::singleShot(0, this, [answer] {
            if (answer)
                answer(QImage());
        });
        return false;
    };
    if (!stage || int(stage->width()) < 1 || int(stage->height()) < 1)
        return failLaterWith(callback);

    int held = offscreenIndex(stage);
    if (held < 0 && canRender(stage)) {
        // Shown: grabbed where it is.
        if (grabItem(stage, callback, true))
            return true;
        return failLaterWith(callback);
    }

    if (held < 0) {
        ZGrabHost *grabHost = validGrabHost();
        QQuickItem *view = grabHost ? grabHost->pageView() : nullptr;
        if (!view || !windowShown(view->window())) {
            qWarning() << "grabStage: no shown page view can render" << stage;
            return failLaterWith(callback);
        }
        // A hidden item of the page view's window, owned by the page view, so it goes with
        // it; the stage is not its QObject child and outlives it.
        auto *holder = new QQuickItem(view);
        holder->setVisible(false);
        holder->setParentItem(view);
        holder->setSize(stage->size());

        OffscreenStage entry;
        entry.id = m_nextSerial++;
        entry.stage = stage;
        entry.holder = holder;
        entry.formerParent = stage->parentItem();
        if (QQuickItem *parent = stage->parentItem()) {
            const QList<QQuickItem *> siblings = parent->childItems();
            const int index = siblings.indexOf(stage);
            if (index >= 0 && index + 1 < siblings.size())
                entry.nextSibling = siblings.at(index + 1);
        }
        entry.position = stage->position();
        entry.scale = stage->scale();
        stage->setParentItem(holder);
        stage->setPosition(QPointF(0, 0));
        stage->setScale(1.0);
        m_offscreen.append(entry);
        held = m_offscreen.size() - 1;
    }
    OffscreenStage &entry = m_offscreen[held];
    ++entry.users;
    const quint64 id = entry.id;
    QQuickItem *holder = entry.holder.data();

    const QPointer<QQuickItem> guard(stage);
    const QPointer<QQuickItem> heldIn(holder);
    auto answer = [this, guard, heldIn, id, callback, attempts](const QImage &image) {
        const bool stayed = guard && heldIn && guard->parentItem() == heldIn;
        releaseOffscreen(id);
        if (!stayed && guard && attempts < 2) {
            // The page view took the stage as its page meanwhile: grabbed where it is now.
            renderStage(guard, callback, attempts + 1);
            return;
        }
        if (callback)
            callback(stayed ? image : QImage());
    };
    if (scheduleGrab(holder, stage, answer, true))
        return true;
    // Nothing was scheduled: the answer still comes later, and puts the stage back then.
    QTimer::singleShot(0, this, [answer] { answer(QImage()); });
    return false;
}

int ZGrabImage::offscreenIndex(const QQuickItem *stage) const
{
    for (int i = 0; i < m_offscreen.size(); ++i) {
        const OffscreenStage &entry = m_offscreen.at(i);
        if (entry.stage == stage && entry.holder && stage->parentItem() == entry.holder)
            return i;
    }
    return -1;
}

void ZGrabImage::releaseOffscreen(quint64 id)
{
    for (int i = 0; i < m_offscreen.size(); ++i) {
        if (m_offscreen.at(i).id != id)
            continue;
        if (--m_offscreen[i].users > 0)
            return;
        const OffscreenStage entry = m_offscreen.takeAt(i);
        QQuickItem *stage = entry.stage.data();
        // Put back unless the page view has taken it meanwhile; a holder deleted with the page
        // view has already let it go, with no parent item.
        const bool inHolder = stage && entry.holder && stage->parentItem() == entry.holder;
        const bool letGo = stage && !entry.holder && !stage->parentItem();
        if (inHolder || letGo) {
            stage->setParentItem(entry.formerParent);
            if (entry.formerParent && entry.nextSibling &&
                entry.nextSibling->parentItem() == entry.formerParent)
                stage->stackBefore(entry.nextSibling);
            stage->setPosition(entry.position);
            stage->setScale(entry.scale);
        }
        delete entry.holder.data();
        return;
    }
}

bool ZGrabImage::grabItemNow(QQuickItem *item, const ImageCallback &callback,
                             const QList<ShapeMode> &shapeModes, const QSize &targetSize)
{
    QSharedPointer<QQuickItemGrabResult> result;
    if (canRender(item))
        result = item->grabToImage(targetSize.isValid() ? targetSize : QSize(-1, -1));
    if (!result) {
        restoreShapeModes(shapeModes);
        return false;
    }
    StageGrab grab;
    grab.serial = m_nextSerial++;
    grab.item = item;
    grab.result = result;
    grab.callback = callback;
    grab.shapeModes = shapeModes;
    grab.window = item->window();
    watchWindow(item->window(), result.data(), grab.serial, grab.watches);
    m_stageGrabs.insert(result.data(), grab);
    connect(result.data(), &QQuickItemGrabResult::ready, this, &ZGrabImage::grabStageCallback);
    watchAnswer(result.data(), grab.serial);
    return true;
}

void ZGrabImage::grabStageCallback()
{
    auto *result = qobject_cast<QQuickItemGrabResult *>(sender());
    const auto found = m_stageGrabs.find(result);
    if (!result || found == m_stageGrabs.end())
        return;
    StageGrab grab = found.value();
    m_stageGrabs.erase(found);
    for (const QMetaObject::Connection &watch : qAsConst(grab.watches))
        disconnect(watch);
    QTimer::singleShot(0, this, [keep = grab.result] { Q_UNUSED(keep) });

    restoreShapeModes(grab.shapeModes);
    const bool rendered = grab.item && grab.window && grab.item->window() == grab.window;
    if (grab.callback)
        grab.callback(rendered ? result->image() : QImage());
}

bool ZGrabImage::grabItemToFile(QQuickItem *item, const QUrl &url, double size,
                                ObjectCallback callback, const QVariant &userData)
{
    if (!item || !url.isLocalFile())
        return false;
    if (zekraValid())
        zekra().showWaitProgress();

    const QPointer<QQuickItem> guard(item);
    auto finish = [guard, callback = std::move(callback), userData](bool written) {
        callObjectCallback(callback, written && guard ? guard.data() : nullptr, userData);
        if (zekraValid())
            zekra().hideWaitProgress();
    };
    // saveImageAsync keeps the full size for -1 and scales down to anything else.
    const int maxSize =
        std::isfinite(size) ? int(qBound(double(INT_MIN), std::trunc(size), double(INT_MAX))) : 0;
    auto onImage = [finish, url, maxSize](const QImage &image) {
        if (image.isNull() || !zekraValid()) {
            finish(false);
            return;
        }
        saveImageAsync(image, url, finish, maxSize);
    };
    const ZRenderPage *page = ZRenderPage::of(item);
    if (page && page->isStage()) {
        // Rendered at its own size; the writer scales it down.
        grabStage(item, -1, onImage);
        return true;
    }
    if (!grabItem(item, onImage, true))
        QTimer::singleShot(0, this, [finish] { finish(false); });
    return true;
}

void ZGrabImage::watchWindow(QQuickWindow *window, QQuickItemGrabResult *key, quint64 serial,
                             QList<QMetaObject::Connection> &watches)
{
    // A window that is hidden or destroyed renders nothing more: the grab is given up on the
    // next turn unless the window is shown again by then.
    const auto check = [this, key, serial] {
        QTimer::singleShot(0, this, [this, key, serial] { abandonGrab(key, serial); });
    };
    watches.append(connect(window, &QWindow::visibleChanged, this, [check](bool visible) {
        if (!visible)
            check();
    }));
    watches.append(connect(window, &QObject::destroyed, this, check));
}

void ZGrabImage::watchAnswer(QQuickItemGrabResult *key, quint64 serial, bool secondTry)
{
    constexpr int kAnswerWaitMs = 15000;
    QTimer::singleShot(kAnswerWaitMs, this, [this, key, serial, secondTry] {
        QPointer<QQuickWindow> window;
        const auto running = m_runningGrabs.constFind(key);
        if (running != m_runningGrabs.cend() && running->serial == serial)
            window = running->window;
        const auto stage = m_stageGrabs.constFind(key);
        if (stage != m_stageGrabs.cend() && stage->serial == serial)
            window = stage->window;
        if (!window && running == m_runningGrabs.cend() && stage == m_stageGrabs.cend())
            return; // answered
        if (!secondTry && window) {
            qWarning() << "grabImage: no answer from the render yet, asking for another frame";
            window->update();
            watchAnswer(key, serial, true);
            return;
        }
        qWarning() << "grabImage: the render never answered; giving the grab up";
        abandonGrab(key, serial, true);
    });
}

void ZGrabImage::abandonGrab(QQuickItemGrabResult *key, quint64 serial, bool force)
{
    const auto running = m_runningGrabs.find(key);
    if (running != m_runningGrabs.end() && running->serial == serial &&
        (force || !windowCanFinish(running->window))) {
        RunningGrab grab = running.value();
        m_runningGrabs.erase(running);
        for (const QMetaObject::Connection &watch : qAsConst(grab.watches))
            disconnect(watch);
        if (grab.copy)
            delete static_cast<GrabObjectProxy *>(grab.item.data());
        for (const GrabRequest &request : qAsConst(grab.requests) + grab.pending)
            callObjectCallback(request.callback, nullptr, request.userData);
        if (grab.needDeleteGrabObject)
            delete grab.object.data();
        releaseDelaying();
        return;
    }
    const auto stage = m_stageGrabs.find(key);
    if (stage != m_stageGrabs.end() && stage->serial == serial &&
        (force || !windowCanFinish(stage->window))) {
        StageGrab grab = stage.value();
        m_stageGrabs.erase(stage);
        for (const QMetaObject::Connection &watch : qAsConst(grab.watches))
            disconnect(watch);
        restoreShapeModes(grab.shapeModes);
        if (grab.callback)
            grab.callback(QImage());
    }
}

void ZGrabImage::failLater(const QList<GrabRequest> &requests)
{
    QTimer::singleShot(0, this, [requests] {
        for (const GrabRequest &request : requests)
            callObjectCallback(request.callback, nullptr, request.userData);
        releaseDelaying();
    });
}

bool ZGrabImage::hasPlainStyleShape(QObject *symbol)
{
    const ZRenderSymbol *rendered = ZRenderSymbol::of(symbol);
    if (!rendered)
        return false;
    QObject *visual = rendered->renderVisual();
    if (const ZRenderPage *page = ZRenderPage::of(visual)) {
        const QList<QObject *> children = symbolsOf(page);
        for (QObject *child : children) {
            if (hasPlainStyleShape(child))
                return true;
        }
        return false;
    }
    const ZPartialRender *render = ZPartialRender::of(visual);
    if (!render || !render->copyRendersWhole())
        return false;
    return rendered->renderEffectCount() == 0;
}

void ZGrabImage::forEachStyleShape(QObject *page, const std::function<void(QObject *)> &visit)
{
    const ZRenderPage *rendered = ZRenderPage::of(page);
    if (!rendered)
        return;
    // A stage background that paints only what the page view shows (an SVG background)
    // switches the same way.
    QObject *background = rendered->renderBackground();
    if (ZPartialRender::of(background))
        visit(background);
    const QList<QObject *> children = symbolsOf(rendered);
    for (QObject *child : children) {
        const ZRenderSymbol *symbol = ZRenderSymbol::of(child);
        QObject *visual = symbol ? symbol->renderVisual() : nullptr;
        if (ZRenderPage::of(visual))
            forEachStyleShape(visual, visit);
        else if (ZPartialRender::of(visual))
            visit(visual);
    }
}

void ZGrabImage::restoreShapeModes(const QList<ShapeMode> &shapeModes)
{
    for (const ShapeMode &mode : shapeModes) {
        ZPartialRender *render = ZPartialRender::of(mode.shape);
        if (!render)
            continue;
        if (mode.fullRender)
            render->beginFullRender();
        else
            render->endFullRender();
    }
}
