#include "ZTestWaits.h"

#include "editing/ZDesigner.h"
#include "runtime/ZekraCore.h"
#include "view/ZPopup.h"

#include <QAbstractAnimation>
#include <QAtomicInt>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>

#include <memory>

namespace {

// Counts the timer events that reach the object it filters.
class TimerEventCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        return false;
    }
};

// An endless animation that counts the ticks of the animation timer.
class AnimationTickCounter : public QAbstractAnimation
{
public:
    int ticks = 0;
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override { ++ticks; }
};

} // namespace

bool waitForFrame(QQuickWindow *window, int timeout)
{
    if (!window || !window->isExposed())
        return false;
    // The threaded render loop swaps on its render thread; the counter outlives a late call.
    const auto swaps = std::make_shared<QAtomicInt>();
    QObject context;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &context, [swaps] { swaps->ref(); },
        Qt::DirectConnection);
    for (int frame = 1; frame <= 2; ++frame) {
        window->update();
        if (!QTest::qWaitFor([&swaps, frame] { return swaps->loadAcquire() >= frame; }, timeout))
            return false;
    }
    return true;
}

bool waitForTimerEvents(QObject *object, int count, int timeout)
{
    if (!object)
        return false;
    TimerEventCounter counter;
    object->installEventFilter(&counter);
    // The filter sees an event before the object does; the condition is checked once the
    // event has been handled.
    const bool delivered =
        QTest::qWaitFor([&counter, count] { return counter.count >= count; }, timeout);
    object->removeEventFilter(&counter);
    return delivered;
}

bool waitForAnimationTicks(int count, int timeout)
{
    AnimationTickCounter counter;
    counter.start();
    // Starting sets the current time once; only the timer's ticks count.
    counter.ticks = 0;
    const bool ticked =
        QTest::qWaitFor([&counter, count] { return counter.ticks >= count; }, timeout);
    counter.stop();
    return ticked;
}

namespace {

// Whether item or a visible item below it is an image or loader still loading (status 2,
// Loading, in the enums of Image and Loader alike; both also have a progress).
bool anythingLoading(QQuickItem *item)
{
    if (!item->isVisible())
        return false;
    const QMetaObject *meta = item->metaObject();
    if (meta->indexOfProperty("status") >= 0 && meta->indexOfProperty("progress") >= 0 &&
        item->property("status").toInt() == 2)
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.begin(), children.end(), anythingLoading);
}

} // namespace

bool waitForLoaded(QQuickWindow *window, int timeout)
{
    if (!window)
        return false;
    return QTest::qWaitFor([window] { return !anythingLoading(window->contentItem()); }, timeout);
}

bool waitForStillWindow(QQuickWindow *window, int timeout)
{
    if (!window || !window->isExposed())
        return false;
    QElapsedTimer clock;
    clock.start();
    const auto left = [&clock, timeout] { return int(qMax<qint64>(0, timeout - clock.elapsed())); };
    if (!waitForLoaded(window, left()))
        return false;
    QImage last = window->grabWindow();
    while (left() > 0) {
        if (!waitForFrame(window, left()) || !waitForLoaded(window, left()))
            return false;
        const QImage now = window->grabWindow();
        if (now == last)
            return true;
        last = now;
    }
    return false;
}

bool waitForStillWindowAndPopups(QQuickWindow *window, int timeout)
{
    if (!waitForStillWindow(window, timeout))
        return false;
    const QList<ZPopup *> popups = ZPopup::openPopups();
    return std::all_of(popups.begin(), popups.end(),
                       [timeout](ZPopup *popup) { return waitForStillWindow(popup, timeout); });
}

bool waitForFrameOfEveryWindow(int timeout)
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (quick && quick->isExposed() && !waitForFrame(quick, timeout))
            return false;
    }
    return true;
}

bool waitForFadeIn(QQuickWindow *window, int timeout)
{
    if (!window || !QTest::qWaitFor([window] { return window->opacity() >= 1.0; }, timeout))
        return false;
    return waitForFrame(window, timeout);
}

bool waitForDelayedEvents(int timeout)
{
    return QTest::qWaitFor([] { return designer().pendingEvents().isEmpty(); }, timeout);
}

void closePopups()
{
    ZPopup::closeAllPopups();
    // The bubbles queue their calls with Qt.callLater, which posts them.
    QCoreApplication::processEvents();
}
