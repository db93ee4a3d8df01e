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
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QVariant>

#include <algorithm>

#include <memory>

double deadlineScale()
{
    bool ok = false;
    const double scale = qEnvironmentVariable("ZEKRA_TEST_DEADLINE_SCALE").toDouble(&ok);
    return ok ? std::max(1.0, scale) : 2.0;
}

int scaledDeadline(int milliseconds)
{
    return int(milliseconds * deadlineScale());
}

const int kWaitTimeout = scaledDeadline(10000);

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

// Counts a window's swapped frames. The threaded render loop swaps on its render thread, and a
// slot called there may still be running when the main thread disconnects it: the counter and
// its connection are made once per window, as its child, and live as long as the window, whose
// destruction stops its rendering first.
namespace {
class FrameCounter : public QObject
{
public:
    explicit FrameCounter(QQuickWindow *window) : QObject(window)
    {
        setObjectName(QStringLiteral("zekraTestFrameCounter"));
        QObject::connect(
            window, &QQuickWindow::frameSwapped, this, [this] { swaps.ref(); },
            Qt::DirectConnection);
    }

    QAtomicInt swaps;
};
} // namespace

bool waitForFrame(QQuickWindow *window, int timeout)
{
    if (!window || !window->isExposed())
        return false;
    // Only a FrameCounter carries this name.
    auto *counter = static_cast<FrameCounter *>(window->findChild<QObject *>(
        QStringLiteral("zekraTestFrameCounter"), Qt::FindDirectChildrenOnly));
    if (!counter)
        counter = new FrameCounter(window);
    const int start = counter->swaps.loadAcquire();
    for (int frame = 1; frame <= 2; ++frame) {
        window->update();
        if (!QTest::qWaitFor(
                [counter, start, frame] { return counter->swaps.loadAcquire() >= start + frame; },
                timeout))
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

// The status of Image, AnimatedImage, BorderImage and Loader alike (each also has a progress),
// whose enums share these values; -1 for any other item.
constexpr int kLoading = 2;
constexpr int kError = 3;

int loadStatus(QQuickItem *item)
{
    const QMetaObject *meta = item->metaObject();
    if (meta->indexOfProperty("status") < 0 || meta->indexOfProperty("progress") < 0)
        return -1;
    return item->property("status").toInt();
}

// Whether item or a visible item below it is an image or loader still loading.
bool anythingLoading(QQuickItem *item)
{
    if (!item->isVisible())
        return false;
    if (loadStatus(item) == kLoading)
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.begin(), children.end(), anythingLoading);
}

// Appends the type, source and progress of item and of each visible item below it that has
// the status.
void describeWithStatus(QQuickItem *item, int status, QStringList *descriptions)
{
    if (!item->isVisible())
        return;
    if (loadStatus(item) == status) {
        const QVariant source = item->property("source");
        descriptions->append(
            QStringLiteral("%1 %2 (progress %3)")
                .arg(QString::fromLatin1(item->metaObject()->className()),
                     source.canConvert<QUrl>() ? source.toUrl().toString() : source.toString())
                .arg(item->property("progress").toReal()));
    }
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        describeWithStatus(child, status, descriptions);
}

QStringList describeWithStatus(QQuickWindow *window, int status)
{
    QStringList descriptions;
    if (window)
        describeWithStatus(window->contentItem(), status, &descriptions);
    return descriptions;
}

} // namespace

QStringList loadingSources(QQuickWindow *window)
{
    return describeWithStatus(window, kLoading);
}

QStringList failedSources(QQuickWindow *window)
{
    return describeWithStatus(window, kError);
}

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
    return QTest::qWaitFor(
        [] { return designer().pendingEvents().isEmpty() && designer().waitingOpen().isEmpty(); },
        timeout);
}

void closePopups()
{
    ZPopup::closeAllPopups();
    // The bubbles queue their calls with Qt.callLater, which posts them.
    QCoreApplication::processEvents();
}
