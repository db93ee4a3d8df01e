/*
 * Feeds a histogram from repeated grabs of a source item and lets the mouse bend the tone curves
 * drawn over it. A timer tick asks the source for an image; the finished grab arrives later
 * through a signal, is counted into the bins and leads to a repaint. Changing the source, the mode
 * or the live flag starts the timer, so the old bins stay until a grab has come back. Mouse events
 * pick or insert a point on the curve chosen by the mode and then move it by its index.
 */
#include "canvas/ZHistogram.h"

#include "runtime/ZCurveEffectSpline.h"
#include "view/ZExplorer.h"

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QQuickItemGrabResult>
#include <QQuickRenderControl>
#include <QQuickWindow>
#include <QSignalBlocker>
#include <QTimerEvent>

#include <algorithm>
#include <limits>

namespace {

constexpr int kGrabInterval = 100;
constexpr int kBinCount = 256;
constexpr double kPickDistance = 5.0;

using GrabResultPointer = QSharedPointer<QQuickItemGrabResult>;

// Holds a grab result whose histogram is gone until the grab reports, and at the latest until
// the application object is destroyed: a result must not be deleted while the scene graph may
// still be rendering into it.
class GrabKeeper : public QObject
{
public:
    // The application object as parent gives the keeper an owner once the histogram is gone.
    explicit GrabKeeper(const GrabResultPointer &result)
        : QObject(QCoreApplication::instance()), m_result(result)
    {
        connect(result.data(), &QQuickItemGrabResult::ready, this, &QObject::deleteLater);
    }

private:
    GrabResultPointer m_result;
};

// Drops a reference to a grab result from the event loop, so that a result is never deleted
// inside the emission of its own ready() signal.
void releaseLater(const GrabResultPointer &result)
{
    // The queued call holds its own copy of the pointer, so the result lives at least until the
    // event loop has run that call.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [result]() { Q_UNUSED(result) }, Qt::QueuedConnection);
}

// An entry that cannot be converted to a point becomes (0, 0) instead of being skipped, so the
// indexes of the others stay the same.
QList<QPointF> toPoints(const QVariantList &list)
{
    QList<QPointF> points;
    points.reserve(list.size());
    for (const QVariant &entry : list)
        points.append(entry.toPointF());
    return points;
}

QVariantList toVariantList(const QList<QPointF> &points)
{
    QVariantList list;
    list.reserve(points.size());
    for (const QPointF &point : points)
        list.append(point);
    return list;
}

// The straight line that maps each level to itself. Its two points are also what paint() takes for
// a channel curve without edits.
ZCurveEffectSpline *identityCurve(QObject *parent)
{
    auto *curve = new ZCurveEffectSpline(parent);
    curve->setControlPoints({ QPointF(0, 0), QPointF(1, 1) });
    return curve;
}

} // namespace

// The curves are children of this item and are deleted with it. They are connected only after
// identityCurve() has set their first points, so construction announces no edit.
ZHistogram::ZHistogram(QQuickItem *parent)
    : QQuickPaintedItem(parent), m_showMode(QStringLiteral("rgb")), m_bins(kBinCount, 0),
      m_rgbCurve(identityCurve(this)), m_redCurve(identityCurve(this)),
      m_greenCurve(identityCurve(this)), m_blueCurve(identityCurve(this))
{
    connect(m_rgbCurve, &ZCurveEffectSpline::valueChanged, this,
            &ZHistogram::rgbControlPointChanged);
    connect(m_redCurve, &ZCurveEffectSpline::valueChanged, this, &ZHistogram::rControlPointChanged);
    connect(m_greenCurve, &ZCurveEffectSpline::valueChanged, this,
            &ZHistogram::gControlPointChanged);
    connect(m_blueCurve, &ZCurveEffectSpline::valueChanged, this,
            &ZHistogram::bControlPointChanged);
    // A QQuickItem accepts no mouse buttons by default, so without this no press would arrive.
    setAcceptedMouseButtons(Qt::LeftButton);
    startGrabTimer();
}

ZHistogram::~ZHistogram()
{
    stopGrabTimer();
    if (m_source)
        m_source->setParentItem(nullptr);
    // Disconnecting comes first, so that a late ready() cannot reach this item; the keeper then
    // takes its own reference before the hash drops the one held here.
    for (const GrabResultPointer &result : qAsConst(m_pendingGrabs)) {
        disconnect(result.data(), nullptr, this, nullptr);
        if (QCoreApplication::instance())
            new GrabKeeper(result);
    }
    m_pendingGrabs.clear();
}

void ZHistogram::setSource(QQuickItem *source)
{
    // Done before m_source is overwritten, since the old item could not be reached afterwards. The
    // weak pointer is null if that item has already been deleted.
    if (m_source)
        m_source->setParentItem(nullptr);
    m_source = source;
    if (source)
        source->setParentItem(explorer());
    emit sourceChanged();
    startGrabTimer();
}

void ZHistogram::setShowMode(const QString &mode)
{
    m_showMode = mode;
    // The bins need a new count because the mode selects the channel. A grab already under way is
    // counted by the new mode, as channelValue() reads m_showMode when the image arrives.
    startGrabTimer();
    emit showModeChanged();
    // The mode chooses the curve shown.
    update();
}

void ZHistogram::setLive(bool live)
{
    m_live = live;
    // Needed in both directions: live mode keeps the timer running, and switching it off still
    // leads to one more grab, after which grabImage() stops the timer.
    startGrabTimer();
    emit liveChanged();
}

void ZHistogram::setShowCurve(bool show)
{
    m_showCurve = show;
    emit showCurveChanged();
    update();
}

QVariantList ZHistogram::rgbControlPoints() const
{
    return toVariantList(m_rgbCurve->controlPoints());
}

QVariantList ZHistogram::rControlPoints() const
{
    return toVariantList(m_redCurve->controlPoints());
}

QVariantList ZHistogram::gControlPoints() const
{
    return toVariantList(m_greenCurve->controlPoints());
}

QVariantList ZHistogram::bControlPoints() const
{
    return toVariantList(m_blueCurve->controlPoints());
}

void ZHistogram::setRgbControlPoints(const QVariantList &points)
{
    // Stops the curve's valueChanged from being passed on as rgbControlPointChanged, so code that
    // writes the list in answer to that signal does not call itself again. The other three setters
    // do the same.
    const QSignalBlocker blocker(this);
    m_rgbCurve->setControlPoints(toPoints(points));
    update();
}

void ZHistogram::setRControlPoints(const QVariantList &points)
{
    const QSignalBlocker blocker(this);
    m_redCurve->setControlPoints(toPoints(points));
    update();
}

void ZHistogram::setGControlPoints(const QVariantList &points)
{
    const QSignalBlocker blocker(this);
    m_greenCurve->setControlPoints(toPoints(points));
    update();
}

void ZHistogram::setBControlPoints(const QVariantList &points)
{
    const QSignalBlocker blocker(this);
    m_blueCurve->setControlPoints(toPoints(points));
    update();
}

// paint() and channelValue() test the mode on their own, so a new mode has to be added there as
// well.
ZCurveEffectSpline *ZHistogram::editedCurve() const
{
    if (m_showMode == QLatin1String("r"))
        return m_redCurve;
    if (m_showMode == QLatin1String("g"))
        return m_greenCurve;
    if (m_showMode == QLatin1String("b"))
        return m_blueCurve;
    return m_rgbCurve;
}

void ZHistogram::grabImage()
{
    if (!m_source)
        return;
    // Cut to whole pixels: a source 199.7 wide is grabbed 199 wide, and one narrower than a pixel
    // gives an empty size, which is refused below.
    const QSize size(int(m_source->width()), int(m_source->height()));
    // Asked of an item without a shown window or without pixels, the grab fails with a
    // warning; such a source is simply tried again at the next tick.
    QQuickWindow *window = m_source->window();
    // Under a QQuickRenderControl the item's own window is offscreen, so the visibility that
    // counts is that of the window it is rendered for. For an ordinary window this is null and the
    // window itself is tested.
    QWindow *renderWindow = window ? QQuickRenderControl::renderWindowFor(window) : nullptr;
    if (!renderWindow)
        renderWindow = window;
    if (!renderWindow || !renderWindow->isVisible() || size.isEmpty())
        return;
    const GrabResultPointer result = m_source->grabToImage(size);
    if (!result)
        return;
    connect(result.data(), &QQuickItemGrabResult::ready, this, &ZHistogram::onGrabImage);
    // The reference keeps the result alive until it reports. The key is the raw pointer because
    // sender() is all that onGrabImage() has to find it by.
    m_pendingGrabs.insert(result.data(), result);
    if (!m_live)
        stopGrabTimer();
}

void ZHistogram::onGrabImage()
{
    auto *sent = qobject_cast<QQuickItemGrabResult *>(sender());
    // Taking the entry out also lets timerEvent() start the next grab. A direct call, without a
    // sender, finds a null pointer and ends here.
    const GrabResultPointer result = m_pendingGrabs.take(sent);
    if (!result)
        return;
    const QImage image = result->image();
    releaseLater(result);
    computeHistogram(image);
}

// Returns the bin for a pixel; alpha plays no part. The grey weights add up to 32, so white stays
// at 255, and (200, 100, 40) gives (2200 + 1600 + 200) / 32 = 125.
int ZHistogram::channelValue(QRgb pixel) const
{
    if (m_showMode == QLatin1String("r"))
        return qRed(pixel);
    if (m_showMode == QLatin1String("g"))
        return qGreen(pixel);
    if (m_showMode == QLatin1String("b"))
        return qBlue(pixel);
    if (m_showMode == QLatin1String("s"))
        return QColor(pixel).hsvSaturation();
    return (11 * qRed(pixel) + 16 * qGreen(pixel) + 5 * qBlue(pixel)) / 32;
}

void ZHistogram::computeHistogram(const QImage &image)
{
    m_bins.fill(0);
    qlonglong minValue = std::numeric_limits<qlonglong>::max();
    qlonglong maxValue = std::numeric_limits<qlonglong>::min();
    if (!image.isNull()) {
        // Reading a row as QRgb needs 32-bit pixels, and this format also has its colours not
        // multiplied by alpha.
        const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < pixels.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
            for (int x = 0; x < pixels.width(); ++x) {
                const int value = channelValue(line[x]);
                if (value < 0 || value >= kBinCount)
                    continue;
                const qlonglong count = ++m_bins[value];
                // Counts only grow, so the largest running count seen is the final count of the
                // fullest bin.
                maxValue = std::max(maxValue, count);
                minValue = std::min(minValue, count);
            }
        }
    }
    // Sent only on a change, while histogramChanged() follows each count; whoever needs new bins
    // has to listen to the latter.
    if (minValue != m_minValue || maxValue != m_maxValue) {
        m_minValue = minValue;
        m_maxValue = maxValue;
        emit minMaxValueChanged();
    }
    update();
    emit histogramChanged();
}

void ZHistogram::paint(QPainter *painter)
{
    const double w = width();
    const double h = height();

    QColor barColor(0xFFBFBFBF);
    if (m_showMode == QLatin1String("r"))
        barColor = QColor(0xFFFAB9B9);
    else if (m_showMode == QLatin1String("g"))
        barColor = QColor(0xFFB9F2A2);
    else if (m_showMode == QLatin1String("b"))
        barColor = QColor(0xFFD7D7FA);
    // After a null image the largest count is negative: then there are no bars to draw.
    if (m_maxValue > 0) {
        const double barWidth = w / kBinCount;
        for (int i = 0; i < kBinCount; ++i) {
            // Scaled so that the fullest bin fills the height: with h = 100 and a largest count of
            // 200, a bin of 50 gives a bar 25 high.
            const double barHeight = m_bins.at(i) * h / m_maxValue;
            if (barHeight > 0)
                painter->fillRect(QRectF(i * barWidth, h - barHeight, barWidth, barHeight),
                                  barColor);
        }
    }

    if (!m_showCurve)
        return;

    painter->setPen(QColor(0xFF646464));
    // Quarter lines, at 50, 100 and 150 for a height of 200. The diagonal drawn after them is
    // where an unedited curve runs.
    for (int k = 1; k <= 3; ++k) {
        const int y = int(k * h / 4);
        const int x = int(k * w / 4);
        painter->drawLine(QPointF(0, y), QPointF(w, y));
        painter->drawLine(QPointF(x, 0), QPointF(x, h));
    }
    painter->drawLine(QPointF(0, h), QPointF(w, 0));

    if (m_showMode == QLatin1String("r")) {
        drawCurve(painter, m_redCurve, Qt::red, true);
    } else if (m_showMode == QLatin1String("g")) {
        drawCurve(painter, m_greenCurve, QColor(0xFF00A60C), true);
    } else if (m_showMode == QLatin1String("b")) {
        drawCurve(painter, m_blueCurve, Qt::blue, true);
    } else {
        // Channel curves with just two points are left out. The all-channel curve comes last, on
        // top of the others, and alone gets handles because it is the one the mouse edits here.
        if (m_redCurve->controlPointCount() > 2)
            drawCurve(painter, m_redCurve, Qt::red, false);
        if (m_greenCurve->controlPointCount() > 2)
            drawCurve(painter, m_greenCurve, Qt::green, false);
        if (m_blueCurve->controlPointCount() > 2)
            drawCurve(painter, m_blueCurve, Qt::blue, false);
        drawCurve(painter, m_rgbCurve, Qt::black, true);
    }
}

// Samples the curve once per pixel column and turns it over, since the painter's y grows
// downwards. Column i stands for i / w, so at a width of 200 the last sample is at 0.995.
void ZHistogram::drawCurve(QPainter *painter, ZCurveEffectSpline *curve, const QColor &color,
                           bool withPoints) const
{
    const int w = int(width());
    const int h = int(height());
    if (w <= 0 || h <= 0)
        return;
    QPolygonF line;
    line.reserve(w);
    for (int i = 0; i < w; ++i)
        line.append(QPointF(i, h - h * curve->value(double(i) / w)));
    painter->setPen(color);
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(line);
    if (!withPoints)
        return;
    // A handle is a 4 x 4 square around its point: (0.5, 0.25) in a 200 x 100 item is pixel (100,
    // 75), and the square starts at (98, 73).
    for (const QPointF &point : curve->controlPoints())
        painter->fillRect(QRect(int(w * point.x()) - 2, int(h - h * point.y()) - 2, 4, 4), color);
}

void ZHistogram::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId || m_timerId == 0) {
        QQuickPaintedItem::timerEvent(event);
        return;
    }
    // A grab that has not come back (a window that does not render) is not followed by more,
    // so live mode never piles them up.
    if (!m_pendingGrabs.isEmpty())
        return;
    grabImage();
}

// Looks for a handle first and then for a spot on the curve where a point can be inserted. Either
// way m_pickedPoint holds the index that move and release work on; -1 means there is nothing to
// drag.
void ZHistogram::mousePressEvent(QMouseEvent *event)
{
    m_editing = true;
    // Keeps the times growing even for two presses in one millisecond or after the clock was set
    // back: a second press at 1000 gets 1001.
    m_editBeginTime = std::max(QDateTime::currentMSecsSinceEpoch(), m_editBeginTime + 1);
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    const double w = width();
    const double h = height();
    ZCurveEffectSpline *curve = editedCurve();
    const QPointF mouse = event->localPos();
    m_pickedPoint = -1;
    const QList<QPointF> points = curve->controlPoints();
    for (int i = 0; i < points.size(); ++i) {
        const QPointF screen(w * points.at(i).x(), h - h * points.at(i).y());
        if (QLineF(screen, mouse).length() < kPickDistance) {
            m_pickedPoint = i;
            return;
        }
    }
    if (w <= 0 || h <= 0)
        return;
    int nearest = -1;
    double nearestDistance = std::numeric_limits<double>::max();
    // Columns further than 5 pixels to the side cannot be close enough, so only a few are
    // evaluated: for a mouse at x = 3, columns 0 to 8.
    const int first = std::max(0, int(mouse.x() - kPickDistance));
    const int last = int(std::min(w, mouse.x() + kPickDistance));
    for (int i = first; i <= last; ++i) {
        const QPointF onCurve(i, h - h * curve->value(i / w));
        const double distance = QLineF(onCurve, mouse).length();
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = i;
        }
    }
    if (nearest < 0 || nearestDistance >= kPickDistance)
        return;
    // The x comes from the nearest column but the y from the mouse, so the curve bends towards the
    // mouse at once.
    m_pickedPoint =
        curve->insertControlPoint(QPointF(nearest / w, qBound(0.0, (h - mouse.y()) / h, 1.0)));
    update();
}

// Reverses the mapping of drawCurve(): in a 200 x 100 item the mouse at (50, 25) gives (0.25,
// 0.75). Callers must have checked that m_pickedPoint is not negative. Signals are not blocked
// here, unlike in the list setters.
void ZHistogram::moveEditedPoint(const QPointF &mouse)
{
    const double w = width();
    const double h = height();
    if (w <= 0 || h <= 0)
        return;
    editedCurve()->setControlPoint(m_pickedPoint, QPointF(mouse.x() / w, (h - mouse.y()) / h));
    update();
}

void ZHistogram::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pickedPoint >= 0)
        moveEditedPoint(event->localPos());
}

// The release position counts as a last move, so it has to be applied before the index is dropped.
void ZHistogram::mouseReleaseEvent(QMouseEvent *event)
{
    m_editing = false;
    if (m_pickedPoint >= 0)
        moveEditedPoint(event->localPos());
    m_pickedPoint = -1;
}

// Another item can take the mouse during a drag, and then no release follows; the point stays
// where the last move put it.
void ZHistogram::mouseUngrabEvent()
{
    m_editing = false;
    m_pickedPoint = -1;
}

// An id of 0 stands for no timer. A running timer is left alone, so a quick series of writes does
// not push back the next tick.
void ZHistogram::startGrabTimer()
{
    if (m_timerId == 0)
        m_timerId = startTimer(kGrabInterval);
}

void ZHistogram::stopGrabTimer()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        // Without the reset startGrabTimer() would take the killed timer for a running one.
        m_timerId = 0;
    }
}
