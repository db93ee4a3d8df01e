#include "geo/MapStage/ZMapGrid.h"

#include "geo/MapStage/ZGraticule.h"
#include "geo/MapStage/ZMapBorderBase.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapStage.h"
#include "runtime/ZFinite.h"

#include <QColor>
#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QVector>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const QString kGraticule = QStringLiteral("Graticule");
const QString kKilometer = QStringLiteral("Kilometer");
const QString kIndexGrid = QStringLiteral("IndexGrid");

// v limited to the int range (0 for NaN), so that truncating it to an integer is defined.
double clampToInt(double v)
{
    if (std::isnan(v))
        return 0.0;
    return std::min(double(INT_MAX), std::max(double(INT_MIN), v));
}

// The largest power of ten, from 1e-8 on, that v (taken in the int range) is not above:
// 1e-7 multiplied by ten while v is greater, then divided by ten.
double powerOfTenBelow(double v)
{
    const double bounded = clampToInt(v);
    int exponent = -7;
    while (bounded > std::pow(10.0, exponent))
        ++exponent;
    return std::pow(10.0, exponent - 1);
}

// An index grid's columns or rows: 2 to 50, the default for any other value.
constexpr double kIndexDefault = 2;
double indexCount(double v)
{
    return v >= 2 && v <= 50 ? v : kIndexDefault;
}

// A style size (line width, label size) within 0 .. kMaxStyleSize; NaN counts as 0.
double boundedStyleSize(double v)
{
    if (std::isnan(v))
        return 0.0;
    return std::min(ZMapGrid::kMaxStyleSize, std::max(0.0, v));
}

// A kilometre interval as drawn: not finite, or not above 0, counts as 1000.
double kilometerInterval(double v)
{
    return std::isfinite(v) && v > 0 ? v : 1000.0;
}

// The values first, first + step, ... up to last that lie within lo .. hi, at most kMaxLines
// of them; the walk stops when adding step no longer grows the value.
QVector<double> stepValues(double first, double last, double step, double lo, double hi)
{
    QVector<double> values;
    double v = first;
    for (int i = 0; i < ZMapGrid::kMaxLines && v <= last; ++i) {
        if (v >= lo && v <= hi)
            values.append(v);
        const double next = v + step;
        if (!(next > v))
            break;
        v = next;
    }
    return values;
}

// Stores value in member and announces the grid's new style, when it differs.
template <typename T> void storeStyle(ZMapGrid *grid, T &member, const T &value)
{
    if (value == member)
        return;
    member = value;
    emit grid->gridStyleChanged();
}

struct KmLine
{
    double value;
    QPointF first;
    QPointF second;
};

} // namespace

ZMapGrid::ZMapGrid(ZMapStage *stage, const QString &gridType)
    : QObject(nullptr), m_border(ZMapBorderBase::createMapBorder(0)), m_gridType(gridType)
{
    if (gridType == kGraticule) {
        m_xInterval = m_yInterval = 10.0;
    } else if (gridType == kIndexGrid) {
        m_xInterval = m_yInterval = kIndexDefault;
    } else {
        const double width = stage ? std::trunc(clampToInt(stage->spatialWidth())) : 0.0;
        m_xInterval = m_yInterval = powerOfTenBelow(width);
    }
}

ZMapGrid::~ZMapGrid()
{
    delete m_border;
}

void ZMapGrid::setLineColor(const QString &color)
{
    storeStyle(this, m_lineColor, color);
}

void ZMapGrid::setLineWidth(double width)
{
    storeStyle(this, m_lineWidth, width);
}

void ZMapGrid::setXInterval(double interval)
{
    storeStyle(this, m_xInterval, m_gridType == kIndexGrid ? indexCount(interval) : interval);
}

void ZMapGrid::setYInterval(double interval)
{
    storeStyle(this, m_yInterval, m_gridType == kIndexGrid ? indexCount(interval) : interval);
}

void ZMapGrid::setLabelFontSize(double size)
{
    storeStyle(this, m_labelFontSize, size);
}

void ZMapGrid::setLabelFontFamily(const QString &family)
{
    storeStyle(this, m_labelFontFamily, family);
}

void ZMapGrid::setLabelColor(const QString &color)
{
    storeStyle(this, m_labelColor, color);
}

void ZMapGrid::setShowLine(bool show)
{
    storeStyle(this, m_showLine, show);
}

void ZMapGrid::setShowLabel(bool show)
{
    storeStyle(this, m_showLabel, show);
}

void ZMapGrid::setStrokeStyle(int style)
{
    storeStyle(this, m_strokeStyle, style);
}

void ZMapGrid::setGridType(const QString &gridType)
{
    storeStyle(this, m_gridType, gridType);
    // An index grid's intervals are its columns and rows: what it draws, its fields show.
    if (gridType == kIndexGrid) {
        storeStyle(this, m_xInterval, indexCount(m_xInterval));
        storeStyle(this, m_yInterval, indexCount(m_yInterval));
    }
}

int ZMapGrid::mapBorderType() const
{
    return m_border ? m_border->getType() : 0;
}

void ZMapGrid::setMapBorderType(int type)
{
    if (type == mapBorderType())
        return;
    ZMapBorderBase *old = m_border;
    m_border = ZMapBorderBase::createMapBorder(type);
    delete old;
    emit gridStyleChanged();
}

QPen ZMapGrid::linePen() const
{
    QColor color;
    color.setNamedColor(m_lineColor);
    QPen pen(color);
    pen.setWidthF(boundedStyleSize(m_lineWidth));
    if (m_strokeStyle >= 0 && m_strokeStyle <= 5) {
        pen.setStyle(Qt::PenStyle(m_strokeStyle));
    } else if (m_strokeStyle >= 7 && m_strokeStyle <= 10) {
        pen.setDashPattern({ 0.0001, double(m_strokeStyle - 5) });
    } else {
        // No pattern is defined for the other values: they draw a solid line.
        pen.setStyle(Qt::SolidLine);
    }
    return pen;
}

QFont ZMapGrid::labelFont() const
{
    QFont font(m_labelFontFamily);
    const int points = int(boundedStyleSize(m_labelFontSize));
    if (points > 0)
        font.setPointSize(points);
    font.setWeight(25);
    font.setItalic(false);
    return font;
}

QPen ZMapGrid::labelPen() const
{
    QColor color;
    color.setNamedColor(m_labelColor);
    return QPen(color);
}

double ZMapGrid::labelHeight() const
{
    return boundedStyleSize(m_labelFontSize);
}

QString ZMapGrid::indexColumnLabel(int n)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    if (n < 0)
        return QString();
    if (n <= 25)
        return letters.at(n);
    return indexColumnLabel(n / 26 - 1) + letters.at(n % 26);
}

double ZMapGrid::drawnInterval(double interval, double span)
{
    const double needed = std::abs(span) / kMaxLabelledLines;
    if (!std::isfinite(interval) || interval <= 0 || !std::isfinite(needed) ||
        interval >= needed * (1 - 1e-12))
        return interval;
    const double ratio = needed / interval;
    const double power = std::pow(10.0, std::floor(std::log10(ratio)));
    for (double step : { 1.0, 2.0, 5.0, 10.0 }) {
        const double drawn = interval * step * power;
        if (drawn >= needed * (1 - 1e-12))
            return drawn;
    }
    return interval * 10 * power;
}

double ZMapGrid::intervalSpan(const ZMapStage *stage, bool xAxis) const
{
    if (!stage)
        return 0.0;
    if (m_gridType == kGraticule) {
        const ZGeoExtent g = stage->geoExtent();
        return xAxis ? std::abs(g.east - g.west) : std::abs(g.north - g.south);
    }
    if (m_gridType == kKilometer) {
        const QRectF e = stage->spatialPosition();
        const double span = std::abs(xAxis ? e.width() : e.height());
        return std::isfinite(span) ? span : 0.0;
    }
    return 0.0;
}

double ZMapGrid::smallestInterval(QQuickItem *stage, const QString &property) const
{
    const auto *map = qobject_cast<const ZMapStage *>(stage);
    const bool xAxis = property == QLatin1String("xInterval");
    if (!map || (!xAxis && property != QLatin1String("yInterval")))
        return 0.0;
    const double needed = intervalSpan(map, xAxis) / kMaxLabelledLines;
    if (!std::isfinite(needed) || needed <= 0)
        return 0.0;
    // The fields' precision: hundredths of a degree, whole projected units. A needed value
    // that is a whole number of steps (to rounding) is itself the smallest.
    const double step = m_gridType == kGraticule ? 0.01 : 1.0;
    const double steps = std::ceil(needed / step - 1e-9);
    return std::max(1.0, steps) * step;
}

bool ZMapGrid::kilometerGridAllowed(const ZMapStage *stage)
{
    return stage && stage->isProjectedInMetres();
}

QRectF ZMapGrid::graticuleRect(const ZMapStage *stage, const QRectF &gridRect)
{
    const double left = stage ? stage->mapMargins().left() : 0.0;
    return QRectF(gridRect.x() + left, gridRect.y(), gridRect.width() - 2 * left,
                  gridRect.height());
}

void ZMapGrid::draw(QPainter *painter, ZMapStage *stage, const QRectF &gridRect)
{
    draw(painter, stage, gridRect, {});
}

void ZMapGrid::draw(QPainter *painter, ZMapStage *stage, const QRectF &gridRect,
                    const QList<QRectF> &reserved)
{
    if (!painter)
        return;
    if (m_border) {
        ZMapDecoration *decoration = stage ? stage->mapDecoration() : nullptr;
        const QRectF whole = decoration ? decoration->mapBBX() : QRectF();
        m_border->draw(painter, stage, whole);
    }
    const QRectF rect = m_gridType == kGraticule ? graticuleRect(stage, gridRect) : gridRect;
    if (!m_showLine && !m_showLabel)
        return;
    if (m_gridType == kGraticule)
        ZGraticule::draw(painter, stage, this, rect);
    else if (m_gridType == kKilometer)
        drawKilometer(painter, stage, rect, reserved);
    else if (m_gridType == kIndexGrid)
        drawIndexGrid(painter, stage, rect, reserved);
}

QList<QRectF> ZMapGrid::labelAreas(QPainter *painter, ZMapStage *stage, const QRectF &gridRect)
{
    QList<QRectF> areas;
    if (!painter || !stage || !m_showLabel || m_gridType != kGraticule)
        return areas;
    const QFontMetricsF metrics(labelFont(), painter->device());
    const QList<ZGraticuleLabel> labels =
        ZGraticule::labels(this, stage, graticuleRect(stage, gridRect), metrics);
    for (const ZGraticuleLabel &label : labels)
        areas.append(label.ink);
    return areas;
}

QFont ZMapGrid::leadFont() const
{
    QFont font = labelFont();
    const int points = int(boundedStyleSize(m_labelFontSize) * 0.7);
    if (points > 0)
        font.setPointSize(points);
    return font;
}

namespace {

// The lines of a kilometre grid inside rect: the vertical ones from the bottom to the top
// edge, the horizontal ones from the left to the right edge. False when the stage has no
// kilometres to mark or the extent has no area.
bool kilometerLines(const ZMapGrid *grid, ZMapStage *stage, const QRectF &rect,
                    QList<KmLine> &verticals, QList<KmLine> &horizontals, double *xDrawn = nullptr,
                    double *yDrawn = nullptr)
{
    // On a geographic sheet the lines would be degrees labelled as kilometres.
    if (!ZMapGrid::kilometerGridAllowed(stage))
        return false;
    const QPointF topLeft = stage->stage2Spatial(rect.topLeft());
    const QPointF bottomRight = stage->stage2Spatial(rect.bottomRight());
    const QRectF s(topLeft, bottomRight);
    // An extent without area has no kilometres to mark.
    if (!zIsFinite(s) || s.width() == 0 || s.height() == 0)
        return false;
    // An interval that would draw more lines than can be labelled is drawn at a multiple of
    // itself; the grid keeps the value it was given.
    const double xi = ZMapGrid::drawnInterval(kilometerInterval(grid->xInterval()), s.width());
    const double yi = ZMapGrid::drawnInterval(kilometerInterval(grid->yInterval()), s.height());
    if (xDrawn)
        *xDrawn = xi;
    if (yDrawn)
        *yDrawn = yi;
    // The lines stand at the multiples of the interval, so that a grid of whole kilometres
    // marks whole kilometres whatever the extent's corner.
    {
        const double first = xi * std::ceil(s.x() / xi);
        const double last = xi * std::floor((s.x() + s.width()) / xi);
        const double lo = std::min(s.left(), s.right());
        const double hi = std::max(s.left(), s.right());
        for (double x : stepValues(first, last, xi, lo, hi))
            verticals.append({ x, stage->spatial2Stage(QPointF(x, s.y() + s.height())),
                               stage->spatial2Stage(QPointF(x, s.y())) });
    }
    {
        const double lo = std::min(s.y(), s.y() + s.height());
        const double hi = std::max(s.y(), s.y() + s.height());
        const double first = yi * std::ceil(lo / yi);
        const double last = yi * std::floor(hi / yi);
        for (double y : stepValues(first, last, yi, lo, hi))
            horizontals.append({ y, stage->spatial2Stage(QPointF(s.x(), y)),
                                 stage->spatial2Stage(QPointF(s.x() + s.width(), y)) });
    }
    return true;
}

// A coordinate in kilometres, split into its leading digits (all but the last two of the
// whole kilometres, with the sign) and the rest: whole kilometres, with the fewest decimals, up
// to metres, that state the value.
void kilometreText(double metres, QString &lead, QString &main)
{
    const double kilometres = metres / 1000;
    QString text;
    for (int decimals = 0; decimals <= 3; ++decimals) {
        text = QString::number(kilometres, 'f', decimals);
        if (std::abs(text.toDouble() - kilometres) <= 1e-9 * std::max(1.0, std::abs(kilometres)))
            break;
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    const int point = text.indexOf(QLatin1Char('.'));
    const int whole = point < 0 ? text.size() : point;
    const int digitsStart = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const int split = whole - digitsStart > 2 ? whole - 2 : 0;
    lead = text.left(split);
    main = text.mid(split);
}

} // namespace

namespace {

// The label steps tried, finest first: every line, then every n-th line counted from 0, n
// being 1, 2 or 5 times a power of ten.
constexpr int kKmLabelSteps[] = { 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000 };

// One line's labels, one at each end, and its number counted from 0 in steps of the interval.
struct KmLineLabels
{
    qint64 index = 0;
    QList<ZKilometerLabel> ends;
};

bool meetsAny(const QRectF &ink, const QList<QRectF> &others, double gap)
{
    const QRectF spaced = ink.adjusted(-gap, -gap, gap, gap);
    return std::any_of(others.cbegin(), others.cend(),
                       [&spaced](const QRectF &other) { return spaced.intersects(other); });
}

// The labels of every n-th line with the smallest n whose labels keep apart from each other;
// a line whose label meets one of the inks already placed (reserved for other labels) stays
// unlabelled.
QList<ZKilometerLabel> everyNthLine(const QList<KmLineLabels> &lines, QList<QRectF> &inked,
                                    double gap)
{
    QList<ZKilometerLabel> chosen;
    QList<QRectF> chosenInks;
    for (int n : kKmLabelSteps) {
        chosen.clear();
        chosenInks.clear();
        bool clear = true;
        for (const KmLineLabels &line : lines) {
            if (line.index % n != 0)
                continue;
            bool own = false;
            bool other = false;
            for (const ZKilometerLabel &label : line.ends) {
                own = own || meetsAny(label.ink, chosenInks, gap);
                other = other || meetsAny(label.ink, inked, gap);
            }
            if (own) {
                clear = false;
                break;
            }
            if (other)
                continue;
            for (const ZKilometerLabel &label : line.ends) {
                chosen.append(label);
                chosenInks.append(label.ink);
            }
        }
        if (clear)
            break;
    }
    inked.append(chosenInks);
    return chosen;
}

} // namespace

QList<ZKilometerLabel> ZMapGrid::kilometerLabels(ZMapStage *stage, const QRectF &rect,
                                                 QPaintDevice *device,
                                                 const QList<QRectF> &reserved) const
{
    QList<ZKilometerLabel> placed;
    QList<KmLine> verticals;
    QList<KmLine> horizontals;
    double xi = 1;
    double yi = 1;
    if (m_gridType != kKilometer ||
        !kilometerLines(this, stage, rect, verticals, horizontals, &xi, &yi))
        return placed;
    const QFontMetricsF metrics =
        device ? QFontMetricsF(labelFont(), device) : QFontMetricsF(labelFont());
    const QFontMetricsF leadMetrics =
        device ? QFontMetricsF(leadFont(), device) : QFontMetricsF(leadFont());
    const double h = labelHeight();
    // The glyphs may reach above the label height and below the baseline.
    const double above = std::max(h, metrics.ascent());
    const double below = metrics.descent();
    const double gap = std::max(2.0, h / 4);
    const QRectF sheet(0, 0, stage->width(), stage->height());
    constexpr double kTolerance = 1e-6;
    const QRectF face =
        rect.normalized().adjusted(kTolerance, kTolerance, -kTolerance, -kTolerance);
    // With a border band the labels stand in it, never over the map face; a sheet without one
    // labels inside, kept on the sheet.
    const bool band =
        face.left() > sheet.left() + kTolerance || face.top() > sheet.top() + kTolerance;
    QList<QRectF> inked = reserved;

    // The label at one end of a line; false when it cannot stand there.
    const auto make = [&](double value, bool vertical, const QPointF &end, bool first,
                          ZKilometerLabel &label) {
        label.value = value;
        label.vertical = vertical;
        kilometreText(value, label.lead, label.main);
        const double w =
            leadMetrics.horizontalAdvance(label.lead) + metrics.horizontalAdvance(label.main);
        // Each label 5 units clear of the map area's edge.
        if (vertical) {
            // Level, centred on the line: below the bottom edge, above the top edge.
            label.origin =
                QPointF(end.x() - w / 2, first ? end.y() + 5 + above : end.y() - 5 - below);
            label.ink = QRectF(label.origin.x(), label.origin.y() - above, w, above + below);
        } else {
            // Turned a quarter clockwise, centred on the line: left of the left edge, right
            // of the right edge; the glyphs stand towards +x of the baseline.
            label.turned = true;
            label.origin =
                QPointF(first ? end.x() - 5 - above : end.x() + 5 + below, end.y() - w / 2);
            label.ink = QRectF(label.origin.x() - below, label.origin.y(), above + below, w);
        }
        if (!(sheet.width() > 0 && sheet.height() > 0))
            return true;
        // Kept inside the sheet, whose edge would cut it: moved along the edge, and across it
        // only on a sheet without a border band; a label larger than the sheet is left out.
        if (label.ink.width() > sheet.width() || label.ink.height() > sheet.height())
            return false;
        double dx = label.ink.left() < sheet.left()
            ? sheet.left() - label.ink.left()
            : std::min(0.0, sheet.right() - label.ink.right());
        double dy = label.ink.top() < sheet.top()
            ? sheet.top() - label.ink.top()
            : std::min(0.0, sheet.bottom() - label.ink.bottom());
        if (band && vertical)
            dy = 0;
        else if (band)
            dx = 0;
        label.origin += QPointF(dx, dy);
        label.ink.translate(dx, dy);
        const QRectF onSheet = sheet.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance);
        return onSheet.contains(label.ink) && (!band || !face.intersects(label.ink));
    };
    const auto labelsOf = [&](const QList<KmLine> &lines, bool vertical, double interval) {
        QList<KmLineLabels> result;
        for (const KmLine &line : lines) {
            KmLineLabels labels;
            labels.index = qRound64(line.value / interval);
            ZKilometerLabel first;
            ZKilometerLabel second;
            if (!make(line.value, vertical, line.first, true, first) ||
                !make(line.value, vertical, line.second, false, second))
                continue;
            labels.ends = { first, second };
            result.append(labels);
        }
        return result;
    };
    placed.append(everyNthLine(labelsOf(verticals, true, xi), inked, gap));
    placed.append(everyNthLine(labelsOf(horizontals, false, yi), inked, gap));
    return placed;
}

void ZMapGrid::drawKilometer(QPainter *painter, ZMapStage *stage, const QRectF &rect,
                             const QList<QRectF> &reserved)
{
    QList<KmLine> verticals;
    QList<KmLine> horizontals;
    if (!kilometerLines(this, stage, rect, verticals, horizontals))
        return;
    painter->save();
    if (m_showLine) {
        painter->setPen(linePen());
        painter->setBrush(Qt::NoBrush);
        for (const KmLine &line : qAsConst(verticals))
            painter->drawLine(QLineF(line.first, line.second));
        for (const KmLine &line : qAsConst(horizontals))
            painter->drawLine(QLineF(line.first, line.second));
    }
    if (m_showLabel) {
        painter->setPen(labelPen());
        painter->setBrush(Qt::NoBrush);
        const QFont font = labelFont();
        const QFont lead = leadFont();
        const QFontMetricsF leadMetrics(lead, painter->device());
        for (const ZKilometerLabel &label :
             kilometerLabels(stage, rect, painter->device(), reserved)) {
            painter->save();
            painter->translate(label.origin);
            if (label.turned)
                painter->rotate(90);
            painter->setFont(lead);
            painter->drawText(QPointF(0, 0), label.lead);
            painter->setFont(font);
            painter->drawText(QPointF(leadMetrics.horizontalAdvance(label.lead), 0), label.main);
            painter->restore();
        }
    }
    painter->restore();
}

void ZMapGrid::drawIndexGrid(QPainter *painter, ZMapStage *stage, const QRectF &rect,
                             const QList<QRectF> &reserved)
{
    const double nx = indexCount(m_xInterval);
    const double ny = indexCount(m_yInterval);
    // Halves round upward.
    const double cw = std::floor(rect.width() / nx + 0.5);
    const double ch = std::floor(rect.height() / ny + 0.5);
    const double left = rect.left();
    const double top = rect.top();
    const double right = rect.right();
    const double bottom = rect.bottom();
    ZMapDecoration *decoration = stage ? stage->mapDecoration() : nullptr;
    const double W = decoration ? decoration->width() : rect.right();
    const double H = decoration ? decoration->height() : rect.bottom();
    if (!std::isfinite(cw) || !std::isfinite(ch))
        return;

    painter->save();
    if (m_showLine) {
        painter->setPen(linePen());
        painter->setBrush(Qt::NoBrush);
        painter->drawLine(QLineF(left, top, left, bottom));
        double previous = left;
        for (int k = 1; k <= kMaxLines; ++k) {
            const double x = std::min(left + k * cw, right);
            if (x >= right || !(x > previous))
                break;
            painter->drawLine(QLineF(x, top, x, bottom));
            previous = x;
        }
        painter->drawLine(QLineF(right, top, right, bottom));
        painter->drawLine(QLineF(left, top, right, top));
        previous = top;
        for (int k = 1; k <= kMaxLines; ++k) {
            const double y = std::min(top + k * ch, bottom);
            if (y >= bottom || !(y > previous))
                break;
            painter->drawLine(QLineF(left, y, right, y));
            previous = y;
        }
        painter->drawLine(QLineF(left, bottom, right, bottom));
    }
    if (m_showLabel) {
        painter->setFont(labelFont());
        const QPen pen = labelPen();
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect);
        const double inset = pen.widthF() / 2;
        painter->drawRect(QRectF(0, 0, W, H).adjusted(inset, inset, -inset, -inset));
        const double h = labelHeight();
        const QFontMetricsF metrics(painter->font(), painter->device());
        // A label that would meet another grid's (the graticule's) is left out.
        const double gap = std::max(2.0, h / 4);
        const auto drawLabel = [&](const QPointF &baseline, const QString &text) {
            const QRectF ink =
                metrics.boundingRect(text).translated(baseline).adjusted(-gap, -gap, gap, gap);
            const bool meets =
                std::any_of(reserved.cbegin(), reserved.cend(),
                            [&ink](const QRectF &other) { return ink.intersects(other); });
            if (!meets)
                painter->drawText(baseline, text);
        };

        double previous = -qInf();
        for (int k = 1; k <= kMaxLines; ++k) {
            const double xr = std::min(left + k * cw, right);
            const double xl = xr - cw;
            if (qFuzzyCompare(xl, left)) {
                painter->drawLine(QLineF(xl, top, 0, 0));
                painter->drawLine(QLineF(xl, bottom, 0, H));
            }
            if (xr > right - cw / 2) {
                painter->drawLine(QLineF(xr, top, W, 0));
                painter->drawLine(QLineF(xr, bottom, W, H));
            } else {
                painter->drawLine(QLineF(xr, top, xr, 0));
                painter->drawLine(QLineF(xr, bottom, xr, H));
            }
            if (cw > 0) {
                const double n = std::ceil((xr - left) / cw) - 1;
                const QString text = indexColumnLabel(int(clampToInt(n)));
                const double w = metrics.horizontalAdvance(text);
                const double cx = (xl + xr) / 2;
                drawLabel(QPointF(cx - w / 2, top - 5), text);
                drawLabel(QPointF(cx - w / 2, bottom + h + 5), text);
            }
            if (right <= xr + cw / 2 || !(xr > previous))
                break;
            previous = xr;
        }

        previous = -qInf();
        for (int k = 1; k <= kMaxLines; ++k) {
            const double yb = std::min(top + k * ch, bottom);
            const double yt = yb - ch;
            if (yb < bottom - ch / 2) {
                painter->drawLine(QLineF(left, yb, 0, yb));
                painter->drawLine(QLineF(right, yb, W, yb));
            }
            if (ch > 0) {
                const QString text =
                    QString::number(qint64(clampToInt(std::ceil((yb - top) / ch))));
                const double w = metrics.horizontalAdvance(text);
                const double y = (yt + yb) / 2 + h / 2;
                drawLabel(QPointF(left - w - 5, y), text);
                drawLabel(QPointF(right + 5, y), text);
            }
            if (bottom <= yb + ch / 2 || !(yb > previous))
                break;
            previous = yb;
        }
    }
    painter->restore();
}
