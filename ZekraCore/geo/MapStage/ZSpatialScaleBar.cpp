/*
 * Draws a four-segment distance bar and keeps its item sized to the drawing. Setters store a
 * value, emit its signal and start a zero-length timer; the timer event then resizes the item and
 * asks for a repaint. Sizing, painting and the query methods all take their geometry from
 * barMetrics(), which is computed afresh from the current properties, so they agree on ticks,
 * label widths and left-out labels. When a map is linked, followMap() derives the distance and the
 * segment length from the map's scale and feeds them through the same setters.
 */
#include "geo/MapStage/ZSpatialScaleBar.h"

#include "document/ZDocument.h"
#include "geo/MapStage/ZMapStage.h"
#include "runtime/Globals.h"
#include "runtime/ZMath.h"
#include "runtime/ZMeasurementTransform.h"
#include "runtime/ZUIStyle.h"
#include "runtime/ZekraCore.h"

#include <QDebug>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QScreen>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

namespace {

// 2^63: the first double beyond the range of a 64-bit integer.
constexpr double kInt64Bound = 9223372036854775808.0;

// Truncation toward zero, saturated to the int range; not a number gives 0.
int toInt(double v)
{
    // This test comes first because comparisons with a NaN are false, so it would fall through to
    // the cast, whose result is undefined.
    if (std::isnan(v))
        return 0;
    // Converting a double beyond the int range is undefined in C++, so both ends are clamped
    // before the cast.
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

// Decides on which side of the bar the number row lies. barRows(), labelBoxes() and the drawing
// methods must agree on it, or the text would land on the bar.
bool labelsAbove(int type)
{
    switch (type) {
    case ZSpatialScaleBar::BT_ScaleLine3:
    case ZSpatialScaleBar::BT_SteppedScaleLine:
    case ZSpatialScaleBar::BT_AlternatingScaleBar2:
        return false;
    default:
        return true;
    }
}

// The measures shared by sizing and drawing.
struct BarMetrics
{
    // Pixels per centimetre; 0 when the resolution gives no usable size, which collapses all ticks
    // onto x0.
    double c = 0;
    bool withLabels = true;
    QStringList texts; // "0", 1, 2 and 4 centimetres, unit
    // Text boxes relative to the baseline origin, so y is normally negative and must be subtracted
    // to place a box by its top edge.
    QRectF r0, r1, r2, r4, ru;
    // Pixels per segment.
    double u = 0;
    // The x of the first and last tick. x0 is half the width of "0", which keeps that centred
    // label inside the item.
    double x0 = 0;
    double xe = 0;
    // Whether the labels of 0, 1, 2 and 4 segments are drawn.
    bool shown[4] = { true, true, true, true };

    // The x of a tick at k segments; k may be a fraction, as in the quarter cells of the first
    // segment.
    double at(double k) const { return x0 + k * u; }
};

// The gap, in pixels, a number label keeps from its neighbours.
constexpr double kLabelGap = 2.0;

} // namespace

ZSpatialScaleBar::ZSpatialScaleBar(QQuickItem *parent) : QQuickPaintedItem(parent) { }

ZSpatialScaleBar::~ZSpatialScaleBar()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
}

QQuickItem *ZSpatialScaleBar::linkedMap() const
{
    return m_linkedMap.data();
}

void ZSpatialScaleBar::setType(int type)
{
    // An unchanged value emits nothing, which ends update loops between bound properties.
    if (type == m_type)
        return;
    m_type = type;
    emit typeChanged();
    scheduleRelayout();
}

void ZSpatialScaleBar::setSpatialScale(double spatialScale)
{
    // The lower bound itself passes because -2^63 is a valid 64-bit integer, while 2^63 is not.
    // Zero and negative distances pass too.
    if (!std::isfinite(spatialScale) || spatialScale >= kInt64Bound ||
        spatialScale < -kInt64Bound) {
        qWarning() << "scale bar: distance per centimetre" << spatialScale
                   << "is out of range and is refused";
        return;
    }
    if (spatialScale == m_spatialScale)
        return;
    m_spatialScale = spatialScale;
    emit spatialScaleChanged();
    scheduleRelayout();
}

void ZSpatialScaleBar::setUnit(const QString &unit)
{
    if (unit == m_unit)
        return;
    m_unit = unit;
    // Listeners run before followMap() below, so on a linked bar they still see the distance that
    // belonged to the previous unit.
    emit unitChanged();
    scheduleRelayout();
    // A linked bar states the map's distances in its new unit.
    followMap();
}

void ZSpatialScaleBar::setDrawWithScale(bool drawWithScale)
{
    if (drawWithScale == m_drawWithScale)
        return;
    m_drawWithScale = drawWithScale;
    emit drawWithScaleChanged();
    scheduleRelayout();
}

void ZSpatialScaleBar::setDrawAsUI(bool drawAsUI)
{
    if (drawAsUI == m_drawAsUI)
        return;
    m_drawAsUI = drawAsUI;
    emit drawAsUIChanged();
    scheduleRelayout();
}

void ZSpatialScaleBar::setUnitLength(double centimetres)
{
    // The finite test is needed for NaN, which would pass both range comparisons.
    if (!std::isfinite(centimetres) || centimetres < kMinUnitLength ||
        centimetres > kMaxUnitLength) {
        qWarning() << "scale bar: segment length" << centimetres
                   << "cm is out of range and is refused";
        return;
    }
    if (centimetres == m_unitLength)
        return;
    m_unitLength = centimetres;
    emit unitLengthChanged();
    scheduleRelayout();
}

void ZSpatialScaleBar::setLinkedMap(QQuickItem *map)
{
    // The cast gives null for null and for any item that is not a map stage, so both take the
    // unlinking path.
    auto *stage = qobject_cast<ZMapStage *>(map);
    if (stage == m_linkedMap)
        return;
    // Drops both map connections at once; otherwise the old map would go on triggering
    // followMap().
    if (m_linkedMap)
        disconnect(m_linkedMap, nullptr, this, nullptr);
    // Runs on every change of map. Without it, switching from one map to another would leave two
    // resolution connections, and followMap() would run twice per change.
    if (g_document)
        disconnect(g_document, nullptr, this, nullptr);
    m_linkedMap = stage;
    if (stage) {
        connect(stage, &ZMapStage::spatialScaleChanged, this, &ZSpatialScaleBar::followMap);
        connect(stage, &ZMapStage::spatialReferenceChanged, this, &ZSpatialScaleBar::followMap);
        // The map and the bar are drawn at the document's resolution alike, but the bar's
        // centimetre is a physical one.
        if (g_document)
            connect(g_document, &ZDocument::dpiChanged, this, &ZSpatialScaleBar::followMap);
    }
    emit linkedMapChanged();
    // Takes over the new map's scale at once. After unlinking it returns early, so the last
    // distance and segment length stay.
    followMap();
}

double ZSpatialScaleBar::roundDistance(double perCentimetre)
{
    if (!std::isfinite(perCentimetre) || perCentimetre <= 0)
        return 0.0;
    // Splits off the power of ten: 0.3 gives exponent -1 and power 0.1, so the candidates are 0.1,
    // 0.2, 0.5 and 1.
    const double exponent = std::floor(std::log10(perCentimetre));
    const double power = std::pow(10.0, exponent);
    double best = power;
    // The step 10 is needed for values near the next power: 8 is closer to 10 (ratio 1.25) than to
    // 5 (ratio 1.6).
    for (double step : { 1.0, 2.0, 5.0, 10.0 }) {
        const double candidate = step * power;
        // Compares ratios, not differences. For 3 the candidate 2 is off by a factor of 1.5 and 5
        // by 1.67, so 2 wins. The strict comparison keeps the smaller candidate on a tie.
        if (std::abs(std::log(candidate / perCentimetre)) <
            std::abs(std::log(best / perCentimetre)))
            best = candidate;
    }
    // 0.1 * 3 is not 0.3 in binary: the value is the one its decimal text names.
    return QString::number(best, 'g', 12).toDouble();
}

QString ZSpatialScaleBar::distanceText(double distance)
{
    if (!std::isfinite(distance))
        return QString();
    // Zero has no logarithm, so it must leave before the magnitude is computed.
    if (distance == 0)
        return QStringLiteral("0");
    // At most kLabelDigits significant digits: a longer text cannot be read at a bar's size
    // and states nothing a map could measure.
    const int magnitude = int(std::floor(std::log10(std::abs(distance))));
    // The decimal position of the last digit kept. 123456 has magnitude 5, so this is 2 and the
    // value is rounded to hundreds; 7.7994 has magnitude 0, so this is -3 and three decimals are
    // kept.
    const int lastDigit = magnitude - (kLabelDigits - 1);
    if (lastDigit >= 0) {
        // Whole numbers: the digits past the fourth become zeros.
        const double step = std::pow(10.0, lastDigit);
        // For 123456 the step is 100: 1234.56 rounds to 1235 and the label is "123500".
        const double rounded = std::round(distance / step) * step;
        return QString::number(rounded, 'f', 0);
    }
    // Rounding may carry into the next power of ten: 9.9996 becomes "10.000", which the trimming
    // below turns into "10".
    QString text = QString::number(distance, 'f', -lastDigit);
    if (text.contains(QLatin1Char('.'))) {
        // Only zeros after the decimal point can be reached here, since the loop stops at the
        // point, which is removed next.
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

double ZSpatialScaleBar::roundedToLabel(double distance)
{
    const QString text = distanceText(distance);
    // A value without a label comes back unchanged, so callers must still test whether it is
    // finite.
    return text.isEmpty() ? distance : text.toDouble();
}

double ZSpatialScaleBar::metresPerUnit(const QString &unit)
{
    // Surrounding blanks are ignored, but case counts: "KM" is no known unit and gives 0.
    const QString u = unit.trimmed();
    if (u == QLatin1String("m") || u == QStringLiteral("米") || u == QStringLiteral("公尺"))
        return 1.0;
    if (u == QLatin1String("km") || u == QStringLiteral("公里") || u == QStringLiteral("千米"))
        return 1000.0;
    if (u == QLatin1String("mi") || u == QStringLiteral("英里"))
        return 1609.344;
    if (u == QLatin1String("nmi") || u == QStringLiteral("海里"))
        return 1852.0;
    if (u == QLatin1String("ft") || u == QStringLiteral("英尺"))
        return 0.3048;
    // 0 marks an unknown unit. Callers test for a value above 0 before dividing by it.
    return 0.0;
}

double ZSpatialScaleBar::mapUnitsPerCentimetre(const QString &unit) const
{
    const double metres = metresPerUnit(unit);
    if (!m_linkedMap || !(metres > 0))
        return 0.0;
    // From kilometres to metres to the unit: 0.5 km per centimetre is 500 in "m" and 0.5 in "km".
    const double perCentimetre = m_linkedMap->kilometresPerCentimetre() * 1000.0 / metres;
    // Turns every unusable result into 0, so that callers need a single test.
    return std::isfinite(perCentimetre) && perCentimetre > 0 ? perCentimetre : 0.0;
}

double ZSpatialScaleBar::segmentLengthOnMap(double distance, const QString &unit) const
{
    const double perCentimetre = mapUnitsPerCentimetre(unit);
    if (!(perCentimetre > 0) || !std::isfinite(distance) || distance <= 0)
        return 0.0;
    // On a map with 4 km per centimetre, a distance of 5 km needs a segment of 1.25 cm.
    const double length = distance / perCentimetre;
    // Both limits are included; 0 can stand for "does not fit" because the smallest accepted
    // length is above it.
    return std::isfinite(length) && length >= kMinSegmentOnMap && length <= kMaxSegmentOnMap
        ? length
        : 0.0;
}

double ZSpatialScaleBar::convertedDistance(double distance, const QString &from,
                                           const QString &to) const
{
    const double fromMetres = metresPerUnit(from), toMetres = metresPerUnit(to);
    if (!(fromMetres > 0) || !(toMetres > 0) || !std::isfinite(distance) || distance <= 0)
        return 0.0;
    // 8 km give 8 * 1000 / 1 = 8000 m, while 5 mi give 5 * 1609.344 / 1000 = 8.04672 km.
    const double exact = distance * fromMetres / toMetres;
    // The exact value when its label states it (8 km are 8000 m), else the next round value.
    const double rounded = roundedToLabel(exact);
    // The tolerance is relative and covers only binary rounding in the conversion. 8000 equals its
    // label and is kept if its segment fits; 8.04672 would be labelled "8.047", which differs too
    // much, so the round value is tried.
    if (std::abs(rounded - exact) <= 1e-9 * exact && segmentLengthOnMap(exact, to) > 0)
        return exact;
    const double perCentimetre = mapUnitsPerCentimetre(to);
    // Rounds the converted distance, not the map's scale: 8.04672 becomes 10. The map's scale only
    // decides whether there is anything to fit to.
    const double round = perCentimetre > 0 ? roundDistance(exact) : 0.0;
    return segmentLengthOnMap(round, to) > 0 ? round : 0.0;
}

// chinese-texts: begin
QString ZSpatialScaleBar::refusalOnMap(double distance, const QString &unit) const
{
    if (!m_linkedMap)
        return QString();
    // Tested before the map's scale, because mapUnitsPerCentimetre() also gives 0 for an unknown
    // unit and the message would then blame the map.
    if (!(metresPerUnit(unit) > 0))
        return QStringLiteral("地图上的比例尺只能使用长度单位（m、km、mi、nmi、ft）");
    if (!std::isfinite(distance) || distance <= 0)
        return QStringLiteral("距离须大于 0");
    const double perCentimetre = mapUnitsPerCentimetre(unit);
    if (!(perCentimetre > 0))
        return QStringLiteral("无法取得地图的比例尺");
    if (segmentLengthOnMap(distance, unit) > 0)
        return QString();
    // The limits are the shortest and longest segment turned into distances: with 2 km per
    // centimetre they read 0.4 and 10 km, rounded like labels.
    return QStringLiteral("在此地图上每段须在 %1 到 %2 %3 之间")
        .arg(distanceText(perCentimetre * kMinSegmentOnMap),
             distanceText(perCentimetre * kMaxSegmentOnMap), unit.trimmed());
}
// chinese-texts: end

void ZSpatialScaleBar::followMap()
{
    if (!m_linkedMap)
        return;
    // The map's scale in the bar's unit; a bar whose unit is no length keeps its values.
    const double perCentimetre = mapUnitsPerCentimetre(m_unit);
    // Also covers a map whose scale cannot be used; the bar then keeps its last distance and
    // length.
    if (!(perCentimetre > 0))
        return;
    // A distance whose segment keeps a readable length stays (a typed one is kept while the
    // map is resized); another takes the round distance nearest to a centimetre.
    double distance = m_spatialScale;
    // A distance is kept only if its label states it in full, so 12.5 qualifies but 12.3456 does
    // not. Its segment must also lie within the limits for a bar on a map.
    const bool keep = m_keepDistance && roundedToLabel(distance) == distance &&
        segmentLengthOnMap(distance, m_unit) > 0;
    if (!keep)
        distance = roundDistance(perCentimetre);
    if (!(distance > 0))
        return;
    // With 4 km per centimetre the round distance is 5 and the segment becomes 1.25 cm, so the
    // ticks match the map.
    const double length = distance / perCentimetre;
    // Checked before either setter runs: setUnitLength() would refuse such a length and leave the
    // new distance paired with the old segment.
    if (!std::isfinite(length) || length < kMinUnitLength || length > kMaxUnitLength)
        return;
    // The two values belong together, but spatialScaleChanged is emitted while unitLength is still
    // the old one. Both changes share one relayout.
    setSpatialScale(distance);
    setUnitLength(length);
}

void ZSpatialScaleBar::setKeepDistance(bool keep)
{
    if (keep == m_keepDistance)
        return;
    m_keepDistance = keep;
    emit keepDistanceChanged();
    // Turning the option off replaces a kept distance by the round one at once. No relayout is
    // scheduled here, as the setters called by followMap() do that when a value changes.
    followMap();
}

void ZSpatialScaleBar::scheduleRelayout()
{
    // A non-zero id means a relayout is already waiting, which is how several changes end up in
    // one.
    if (m_timerId == 0)
        m_timerId = startTimer(0, Qt::CoarseTimer);
}

void ZSpatialScaleBar::timerEvent(QTimerEvent *event)
{
    // Timers that are not the relayout timer belong to the base class and are passed on.
    if (m_timerId == 0 || event->timerId() != m_timerId) {
        QQuickPaintedItem::timerEvent(event);
        return;
    }
    // Qt timers repeat, so this one is stopped on its first event. The id is cleared before
    // resizing, so that a property changed in response to the new size can schedule another
    // relayout.
    killTimer(m_timerId);
    m_timerId = 0;
    ++m_relayoutCount;
    setContentSize();
    // Requested explicitly because a change such as a new unit text may leave the size as it was.
    update();
}

double ZSpatialScaleBar::getPixelPreCentimeter() const
{
    double dpi = -1; // the document's resolution
    // The two sources do not stand in for each other: without a primary screen the document is not
    // asked, and dpi stays -1.
    if (m_drawAsUI) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            dpi = screen->logicalDotsPerInch();
    } else if (g_document) {
        dpi = g_document->dpi();
    }
    const double c = zMath().getPixelSizeByMeasurement(ZMeasurementTransform::M_CM, 1.0, dpi);
    // A resolution without a usable centimetre gives a bar of no length.
    return std::isfinite(c) && c > 0 ? c : 0.0;
}

QFont ZSpatialScaleBar::getDefaultFont() const
{
    // Without a shared style the defaults of a fresh one are used. barMetrics() measures with this
    // font and paint() draws with it, so both must come from here.
    if (g_uiStyle) {
        QFont font(g_uiStyle->basicFontFamily());
        font.setPixelSize(g_uiStyle->basicFontSize());
        return font;
    }
    const ZUIStyle style;
    QFont font(style.basicFontFamily());
    font.setPixelSize(style.basicFontSize());
    return font;
}

QStringList ZSpatialScaleBar::labelTexts() const
{
    // The order matters, since barMetrics() and the drawing code read by index: entry 3 is the
    // label of four segments, entry 4 the unit. A distance of 2.5 gives "0", "2.5", "5" and "10".
    return { QStringLiteral("0"), distanceText(m_spatialScale), distanceText(2 * m_spatialScale),
             distanceText(4 * m_spatialScale), m_unit };
}

namespace {

// Measures the texts and places the ticks for the bar's current properties. It does not read the
// item's size, so the sizing methods can use it before the height is known.
BarMetrics barMetrics(const ZSpatialScaleBar *bar)
{
    BarMetrics m;
    m.c = bar->getPixelPreCentimeter();
    m.withLabels = bar->drawWithScale();
    m.texts = bar->labelTexts();
    const QFontMetricsF fm(bar->getDefaultFont());
    m.r0 = fm.boundingRect(m.texts.at(0));
    m.r1 = fm.boundingRect(m.texts.at(1));
    m.r2 = fm.boundingRect(m.texts.at(2));
    m.r4 = fm.boundingRect(m.texts.at(3));
    m.ru = fm.boundingRect(m.texts.at(4));
    m.u = m.c * bar->unitLength();
    // Without labels nothing reaches left of the first tick, so the bar starts at the item's edge.
    m.x0 = m.withLabels ? m.r0.width() / 2 : 0.0;
    m.xe = m.x0 + 4 * m.u;
    // The ends stay; the label of two segments, then that of one, is left out when it would
    // come closer than kLabelGap to a label that is drawn.
    const QRectF rects[] = { m.r0, m.r1, m.r2, m.r4 };
    // Position in segments for each label index; index 3 stands for four segments, not three.
    const double ticks[] = { 0, 1, 2, 4 };
    auto left = [&](int i) { return m.at(ticks[i]) - rects[i].width() / 2; };
    auto right = [&](int i) { return m.at(ticks[i]) + rects[i].width() / 2; };
    // Orders the pair from left to right, then compares the facing edges. A label already left out
    // gets in nobody's way.
    auto clear = [&](int i, int j) {
        return !m.shown[j] || right(std::min(i, j)) + kLabelGap <= left(std::max(i, j));
    };
    // Label 2 must be decided first because the test for label 1 reads the result. With 20 pixels
    // per segment and labels 24 wide, label 2 spans 28 to 52 from x0 and fits between edges at 12
    // and 68; label 1 would start at 8, before "0" ends at 12, and is dropped.
    m.shown[2] = clear(2, 0) && clear(2, 3);
    m.shown[1] = clear(1, 0) && clear(1, 2) && clear(1, 3);
    return m;
}

// The distance from the bar's end to the unit of a bar type: 8 pixels, or more where the label
// of four segments, which rows of the bar's height share with the unit, reaches further.
double barUnitGap(const BarMetrics &m)
{
    // A last label 40 pixels wide gives a gap of 20 + 4 = 24; one 6 wide reaches only 7, so 8 is
    // used.
    return m.withLabels ? std::max(8.0, m.r4.width() / 2 + 4) : 8.0;
}

// The baseline origin of the unit's text for the bar's type in an item of height h.
QPointF unitOrigin(int type, const BarMetrics &m, double h)
{
    // The box offsets are subtracted because text is drawn from its baseline origin, while the
    // positions here are meant for the left and top edges of the unit's box.
    switch (type) {
    case ZSpatialScaleBar::BT_ScaleLine1:
    case ZSpatialScaleBar::BT_ScaleLine2:
        // In the number row above the line, 8 pixels after the last label.
        return QPointF(m.xe + m.r4.width() / 2 + 8 - m.ru.x(), -m.ru.y());
    case ZSpatialScaleBar::BT_ScaleLine3:
        // The same place for a line with its numbers below: the top of the unit's box is level
        // with the top of the number row.
        return QPointF(m.xe + m.r4.width() / 2 + 8 - m.ru.x(), h - m.r0.height() - 1 - m.ru.y());
    case ZSpatialScaleBar::BT_SteppedScaleLine:
    case ZSpatialScaleBar::BT_AlternatingScaleBar2:
        // The numbers are below the bar, so the unit stands beside the bar at the top of the item.
        return QPointF(m.xe + barUnitGap(m) - m.ru.x(), -m.ru.y());
    default:
        // The bottom of the unit's box rests on the bar's bottom line at h - 1.
        return QPointF(m.xe + barUnitGap(m) - m.ru.x(), h - 1 - m.ru.height() - m.ru.y());
    }
}

// The baseline origin of number label i (0, 1, 2 or 4 segments), centred on its tick.
QPoint numberOrigin(const BarMetrics &m, int i, bool above, double h)
{
    const QRectF rects[] = { m.r0, m.r1, m.r2, m.r4 };
    const double ticks[] = { 0, 1, 2, 4 };
    const QRectF &r = rects[i];
    // Half the box width and the box's own left offset are both removed, so the visible text is
    // centred and not its origin.
    const int x = toInt(m.at(ticks[i]) - r.x() - r.width() / 2);
    // Sets the top of the label's box at the item's top edge, or at the top of the row reserved
    // under the bar.
    const int y = above ? toInt(-r.y()) : toInt(h - m.r0.height() - 1 - r.y());
    return QPoint(x, y);
}

int labelHeight(const BarMetrics &m)
{
    // Bar thickness of 0.3 cm, the taller end label and a 4-pixel gap. With 40 pixels per
    // centimetre and labels 15 high this is 12 + 15 + 4 = 31.
    return toInt(0.3 * m.c + std::max(m.r4.height(), m.r0.height()) + 4);
}

// The bar's top and bottom lines in an item of height h.
void barRows(const BarMetrics &m, int type, double h, double *t, double *b)
{
    // For that height of 31 and labels 15 high, the bar runs from 19 to 30 with labels above, and
    // from 0 to 11 with labels below. The 1 taken off keeps the bottom line on the last pixel row.
    if (labelsAbove(type)) {
        *t = m.withLabels ? m.r0.height() + 4 : 0.0;
        *b = h - 1;
    } else {
        *t = 0.0;
        *b = m.withLabels ? h - m.r0.height() - 4 - 1 : h - 1;
    }
}

// The four number labels, each centred on its tick, above or below the bar.
void drawNumberLabels(QPainter *painter, const BarMetrics &m, bool above, double h)
{
    for (int i = 0; i < 4; ++i) {
        // A left-out label is skipped by index, so the others keep their text and tick.
        if (!m.shown[i])
            continue;
        const QPoint origin = numberOrigin(m, i, above, h);
        painter->drawText(origin.x(), origin.y(), m.texts.at(i));
    }
}

void drawUnitAt(QPainter *painter, const BarMetrics &m, double x, double y)
{
    // Truncated in the same way in labelBoxes(), so the reported box matches the drawn text.
    painter->drawText(toInt(x), toInt(y), m.texts.at(4));
}

// The unit at its place for the bar's type.
void drawUnit(QPainter *painter, const BarMetrics &m, int type, double h)
{
    const QPointF origin = unitOrigin(type, m, h);
    drawUnitAt(painter, m, origin.x(), origin.y());
}

// A black bar with white cells from 0.25 to 0.5, 0.75 to 1 and 2 to 3 centimetres, inset
// by a twentieth of a centimetre from the bar's top and bottom.
void drawAlternating(QPainter *painter, const BarMetrics &m, double t, double b)
{
    // The white cells are painted over this, so the black has to come first; what remains
    // uncovered forms the frame and the black cells.
    painter->fillRect(QRectF(m.x0, t, m.xe - m.x0, b - t), Qt::black);
    const double e = 0.05 * m.c;
    // The cell edges count segments and stretch with unitLength, while the inset depends on the
    // resolution alone.
    for (const auto &cell : { qMakePair(0.25, 0.5), qMakePair(0.75, 1.0), qMakePair(2.0, 3.0) }) {
        const double xa = m.at(cell.first);
        painter->fillRect(QRectF(xa, t + e, m.at(cell.second) - xa, b - t - 2 * e), Qt::white);
    }
}

// Black cells of the two-row bar: each is in the top row when topFirst matches its parity.
void drawDoubleAlternating(QPainter *painter, const BarMetrics &m, double t, double b,
                           bool topFirst)
{
    // The white outlined box goes first and shows through wherever a row has no black cell.
    painter->setBrush(Qt::white);
    painter->drawRect(QRectF(m.x0, t, m.xe - m.x0, b - t));
    const double hh = (b - t) / 2;
    const double mid = (t + b) / 2;
    // Eight edges make seven cells: four quarters of the first segment, then three whole segments.
    const double edges[] = { 0, 0.25, 0.5, 0.75, 1, 2, 3, 4 };
    for (int i = 0; i + 1 < 8; ++i) {
        const double xa = m.at(edges[i]);
        const double xb = m.at(edges[i + 1]);
        // With topFirst the even cells (0, 2, 4, 6) are on top and the odd ones below; without it
        // the rows swap.
        const bool top = (i % 2 == 0) == topFirst;
        // The extra pixel makes up for truncation. A cell from 10.6 to 20.2 starts at 10 and is 10
        // wide, meeting the next one at 20; without it the width would be 9 and a column would
        // stay white.
        painter->fillRect(QRect(toInt(xa), toInt(top ? t : mid), toInt(xb - xa + 1), toInt(hh)),
                          Qt::black);
    }
}

// The bar's measures and, in an item of height h, its top and bottom lines.
struct BarFrame
{
    // Only valid for the moment of drawing: a property or size change makes it stale, so each
    // drawing method builds its own.
    BarMetrics m;
    double h = 0;
    double t = 0;
    double b = 0;
};

BarFrame barFrame(const ZSpatialScaleBar *bar)
{
    BarFrame f;
    f.m = barMetrics(bar);
    // The item's actual height, which before a pending relayout may still belong to the previous
    // type or resolution.
    f.h = bar->height();
    barRows(f.m, bar->type(), f.h, &f.t, &f.b);
    return f;
}

// With labels: the numbers above the bar and the unit right after its bottom line.
void drawLabelsAboveUnitBelow(QPainter *painter, const BarMetrics &m, int type, double h)
{
    if (!m.withLabels)
        return;
    // Passing true is right only for types for which labelsAbove() holds, since barRows() leaves
    // room on that side.
    drawNumberLabels(painter, m, true, h);
    drawUnit(painter, m, type, h);
}

} // namespace

QList<double> ZSpatialScaleBar::tickPositions() const
{
    // Read from the current properties, so the result is up to date even while a relayout is
    // pending.
    const BarMetrics m = barMetrics(this);
    return { m.at(0), m.at(1), m.at(2), m.at(4) };
}

QList<bool> ZSpatialScaleBar::shownLabels() const
{
    const BarMetrics m = barMetrics(this);
    return { m.shown[0], m.shown[1], m.shown[2], m.shown[3] };
}

QList<QRectF> ZSpatialScaleBar::labelBoxes() const
{
    const BarMetrics m = barMetrics(this);
    if (!m.withLabels)
        return {};
    const double h = height();
    const QRectF rects[] = { m.r0, m.r1, m.r2, m.r4 };
    QList<QRectF> boxes;
    for (int i = 0; i < 4; ++i) {
        if (!m.shown[i]) {
            // The empty box holds the place, so later boxes keep their index and the unit's stays
            // at 4.
            boxes << QRectF();
            continue;
        }
        // Uses the same origin as drawNumberLabels(), including its truncation to whole pixels.
        const QPoint origin = numberOrigin(m, i, labelsAbove(m_type), h);
        boxes << rects[i].translated(origin);
    }
    const QPointF unit = unitOrigin(m_type, m, h);
    boxes << m.ru.translated(QPointF(toInt(unit.x()), toInt(unit.y())));
    return boxes;
}

void ZSpatialScaleBar::setContentSize()
{
    // A type listed here also needs an entry in the table in paint(), and its label side and unit
    // place in labelsAbove() and unitOrigin().
    switch (m_type) {
    case BT_ScaleLine1:
    case BT_ScaleLine2:
    case BT_ScaleLine3:
        setScaleLineSize();
        break;
    case BT_SteppedScaleLine:
    case BT_AlternatingScaleBar1:
    case BT_AlternatingScaleBar2:
    case BT_HollowScaleBar1:
    case BT_DoubleAlternatingScaleBar1:
    case BT_DoubleAlternatingScaleBar3:
        setBarSize();
        break;
    default:
        break;
    }
}

void ZSpatialScaleBar::setScaleLineSize()
{
    const BarMetrics m = barMetrics(this);
    if (m.withLabels) {
        // Adds up the row from left to right: with "0" 8 wide, 40 pixels per segment, a last label
        // of 30 and a unit of 20, it is 4 + 160 + 15 + 8 + 20 + 1 = 208. The 8 must match the gap
        // in unitOrigin().
        setSize(QSizeF(toInt(m.r0.width() / 2 + 4 * m.u + m.r4.width() / 2 + 8 + m.ru.width() + 1),
                       labelHeight(m)));
    } else {
        // The added pixel leaves room for the last tick, which is drawn at 4 * u itself.
        setSize(QSizeF(toInt(4 * m.u + 1), toInt(0.3 * m.c)));
    }
}

void ZSpatialScaleBar::setBarSize()
{
    const BarMetrics m = barMetrics(this);
    if (m.withLabels) {
        // The right edge of whatever reaches furthest. With the same numbers the bar ends at 164,
        // the label at 179 and the unit at 164 + 19 + 20 = 203, so the item is 204 wide.
        const double end =
            std::max(m.x0 + 4 * m.u + m.r4.width() / 2, m.xe + barUnitGap(m) + m.ru.width());
        setSize(QSizeF(toInt(end + 1), labelHeight(m)));
    } else {
        setSize(QSizeF(toInt(4 * m.u + 1), toInt(0.3 * m.c)));
    }
}

void ZSpatialScaleBar::paint(QPainter *painter)
{
    if (!painter)
        return;
    // The drawing of each type; a type without one draws nothing.
    using Draw = void (ZSpatialScaleBar::*)(QPainter *);
    // Built once and shared by all bars; it holds member pointers, so each call supplies its own
    // object.
    static const std::pair<int, Draw> draws[] = {
        { BT_ScaleLine1, &ZSpatialScaleBar::drawScaleLine1 },
        { BT_ScaleLine2, &ZSpatialScaleBar::drawScaleLine2 },
        { BT_ScaleLine3, &ZSpatialScaleBar::drawScaleLine3 },
        { BT_SteppedScaleLine, &ZSpatialScaleBar::drawSteppedScaleLine },
        { BT_AlternatingScaleBar1, &ZSpatialScaleBar::drawAlternatingScaleBar1 },
        { BT_AlternatingScaleBar2, &ZSpatialScaleBar::drawAlternatingScaleBar2 },
        { BT_HollowScaleBar1, &ZSpatialScaleBar::drawHollowScaleBar1 },
        { BT_DoubleAlternatingScaleBar1, &ZSpatialScaleBar::drawDoubleAlternatingScaleBar1 },
        { BT_DoubleAlternatingScaleBar3, &ZSpatialScaleBar::drawDoubleAlternatingScaleBar3 },
    };
    const auto draw = std::find_if(std::begin(draws), std::end(draws),
                                   [this](const auto &entry) { return entry.first == m_type; });
    // Leaves before the painter is touched, so there is no state to restore.
    if (draw == std::end(draws))
        return;
    // Some drawing methods set a brush of their own; the saved state undoes that for the caller.
    painter->save();
    painter->setPen(QPen(Qt::black, 1.0, Qt::SolidLine));
    // Needed by the stepped line, whose path would be filled if a brush were set.
    painter->setBrush(Qt::NoBrush);
    painter->setFont(getDefaultFont());
    (this->*draw->second)(painter);
    painter->restore();
}

void ZSpatialScaleBar::drawScaleLine1(QPainter *painter)
{
    const BarFrame f = barFrame(this);
    const BarMetrics &m = f.m;
    const double h = f.h, t = f.t, b = f.b;
    // This style draws with whole-pixel coordinates, unlike the other two scale lines.
    painter->drawLine(QLine(toInt(m.x0), toInt(b), toInt(m.xe), toInt(b)));
    for (double k : { 0.0, 2.0, 4.0 })
        painter->drawLine(QLine(toInt(m.at(k)), toInt(b), toInt(m.at(k)), toInt(t)));
    // Short ticks begin 30 percent down from the top: for a bar from 19 to 30 that is 22.3,
    // truncated to 22.
    const double shortTop = t + 0.3 * (b - t);
    for (double k : { 0.5, 1.0, 1.5, 2.5, 3.0, 3.5 })
        painter->drawLine(QLine(toInt(m.at(k)), toInt(shortTop), toInt(m.at(k)), toInt(b)));
    if (m.withLabels) {
        drawNumberLabels(painter, m, true, h);
        drawUnit(painter, m, m_type, h);
    }
}

void ZSpatialScaleBar::drawScaleLine2(QPainter *painter)
{
    const BarFrame f = barFrame(this);
    const BarMetrics &m = f.m;
    const double h = f.h, t = f.t, b = f.b;
    const double mid = (t + b) / 2;
    painter->drawLine(QLineF(m.x0, mid, m.xe, mid));
    for (double k : { 0.0, 2.0, 4.0 })
        painter->drawLine(QLineF(m.at(k), t, m.at(k), b));
    // Short ticks cover 70 percent of the height, centred on the line: for a bar from 19 to 30
    // they run from 20.65 to 28.35.
    const double half = 0.35 * (b - t);
    for (double k : { 0.5, 1.0, 1.5, 2.5, 3.0, 3.5 })
        painter->drawLine(QLineF(m.at(k), mid - half, m.at(k), mid + half));
    if (m.withLabels) {
        drawNumberLabels(painter, m, true, h);
        drawUnit(painter, m, m_type, h);
    }
}

void ZSpatialScaleBar::drawScaleLine3(QPainter *painter)
{
    const BarFrame f = barFrame(this);
    const BarMetrics &m = f.m;
    const double h = f.h, b = f.b;
    // The line lies on the item's top edge and the ticks hang down from it. The top from barRows()
    // is 0 for this type, so 0 is written directly.
    painter->drawLine(QLineF(m.x0, 0, m.xe, 0));
    for (double k : { 0.0, 2.0, 4.0 })
        painter->drawLine(QLineF(m.at(k), 0, m.at(k), b));
    for (double k : { 0.5, 1.0, 1.5, 2.5, 3.0, 3.5 })
        painter->drawLine(QLineF(m.at(k), 0, m.at(k), 0.7 * b));
    if (m.withLabels) {
        drawNumberLabels(painter, m, false, h);
        drawUnit(painter, m, m_type, h);
    }
}

void ZSpatialScaleBar::drawSteppedScaleLine(QPainter *painter)
{
    const BarFrame f = barFrame(this);
    const BarMetrics &m = f.m;
    const double h = f.h, b = f.b;
    // A square wave: top and bottom alternate between the steps.
    QPainterPath path(QPointF(m.x0, b));
    path.lineTo(m.x0, 0);
    bool onTop = true;
    // Each step runs at the current level to its tick, then crosses to the other level. The cells
    // thus go top, bottom, top, bottom, top, bottom.
    for (double k : { 0.25, 0.5, 0.75, 1.0, 2.0, 3.0 }) {
        const double y = onTop ? 0.0 : b;
        path.lineTo(m.at(k), y);
        path.lineTo(m.at(k), onTop ? b : 0.0);
        onTop = !onTop;
    }
    // Six crossings bring the level back to the top, so the last segment runs there before the
    // path drops to the bottom line.
    path.lineTo(m.xe, onTop ? 0.0 : b);
    path.lineTo(m.xe, b);
    painter->drawPath(path);
    if (m.withLabels) {
        drawNumberLabels(painter, m, false, h);
        drawUnit(painter, m, m_type, h);
    }
}

void ZSpatialScaleBar::drawAlternatingScaleBar1(QPainter *painter)
{
    const BarFrame f = barFrame(this);
    const BarMetrics &m = f.m;
    const double h = f.h, t = f.t, b = f.b;
    drawAlternating(painter, m, t, b);
    drawLabelsAboveUnitBelow(painter, m, m_type, h);
}

void ZSpatialScaleBar::drawAlternatingScaleBar2(QPainter *painter)
{
    const BarFrame f = barFrame(this);
    const BarMetrics &m = f.m;
    const double h = f.h, t = f.t, b = f.b;
    // The same bar as in the first alternating style, but barRows() puts it at the top of the item
    // to leave the lower rows to the numbers.
    drawAlternating(painter, m, t, b);
    if (m.withLabels) {
        drawNumberLabels(painter, m, false, h);
        drawUnit(painter, m, m_type, h);
    }
}

void ZSpatialScaleBar::drawHollowScaleBar1(QPainter *painter)
{
    const BarFrame f = barFrame(this);
    const BarMetrics &m = f.m;
    const double h = f.h, t = f.t, b = f.b;
    // Fills the cells with white, so the bar stays readable on a dark background.
    painter->setBrush(Qt::white);
    painter->drawRect(QRectF(m.x0, t, m.xe - m.x0, b - t));
    for (double k : { 0.25, 0.5, 0.75, 1.0, 2.0, 3.0 })
        painter->drawLine(QLineF(m.at(k), t, m.at(k), b));
    const double mid = (t + b) / 2;
    // Every second cell gets a middle line, starting with the first quarter; these are the cells
    // that drawAlternating() leaves black.
    for (const auto &span :
         { qMakePair(0.0, 0.25), qMakePair(0.5, 0.75), qMakePair(1.0, 2.0), qMakePair(3.0, 4.0) })
        painter->drawLine(QLineF(m.at(span.first), mid, m.at(span.second), mid));
    drawLabelsAboveUnitBelow(painter, m, m_type, h);
}

void ZSpatialScaleBar::drawDoubleAlternatingScaleBar1(QPainter *painter)
{
    const BarFrame f = barFrame(this);
    const BarMetrics &m = f.m;
    const double h = f.h, t = f.t, b = f.b;
    // The first quarter is black in the top row.
    drawDoubleAlternating(painter, m, t, b, true);
    drawLabelsAboveUnitBelow(painter, m, m_type, h);
}

void ZSpatialScaleBar::drawDoubleAlternatingScaleBar3(QPainter *painter)
{
    const BarFrame f = barFrame(this);
    const BarMetrics &m = f.m;
    const double h = f.h, t = f.t, b = f.b;
    // The first quarter is black in the bottom row, a mirror image of the other two-row style.
    drawDoubleAlternating(painter, m, t, b, false);
    drawLabelsAboveUnitBelow(painter, m, m_type, h);
}
