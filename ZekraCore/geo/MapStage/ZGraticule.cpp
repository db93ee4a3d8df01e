#include "geo/MapStage/ZGraticule.h"

#include "geo/MapStage/ZMapGrid.h"
#include "geo/MapStage/ZMapStage.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>

#include "geo/ZGeodataCalls.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A drawing direction tries at most this many line values, however fine its interval.
constexpr int kMaxLines = 1000;

// What differs between meridians and parallels.
struct Direction
{
    bool meridian;
    // Line values from first to last; samples along each line from sampleStart to sampleEnd.
    double first;
    double last;
    double sampleStart;
    double sampleEnd;
    int entering;
    int leaving;
};

const Direction kMeridians {
    true, -180, 180, -90, 90, ZGraticuleLine::Bottom, ZGraticuleLine::Top
};
const Direction kParallels {
    false, -90, 90, -180, 180, ZGraticuleLine::Left, ZGraticuleLine::Right
};

bool inRect(const QRectF &r, const QPointF &p)
{
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

// Whether p lies in r, allowing for the rounding of crossing points computed on its edges.
bool nearlyInRect(const QRectF &r, const QPointF &p)
{
    constexpr double kTolerance = 1e-6;
    return inRect(r.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance), p);
}

// The first of r's edges (left, bottom, right, top) that the segment from a to b crosses;
// false when it crosses none.
bool crossEdge(const QRectF &r, const QPointF &a, const QPointF &b, QPointF &crossing, int &edge)
{
    const QLineF segment(a, b);
    const QLineF edges[4] = {
        QLineF(r.topLeft(), r.bottomLeft()),
        QLineF(r.bottomLeft(), r.bottomRight()),
        QLineF(r.topRight(), r.bottomRight()),
        QLineF(r.topLeft(), r.topRight()),
    };
    for (int i = 0; i < 4; ++i) {
        if (segment.intersects(edges[i], &crossing) == QLineF::BoundedIntersection) {
            edge = i + 1;
            return true;
        }
    }
    return false;
}

// The part of the segment from a to b inside r (Liang-Barsky): its entry and exit points and
// the edges (left, bottom, right, top codes) they lie on, 0 for an end inside r. False when
// the segment misses r or only touches it.
bool clipSegment(const QRectF &r, const QPointF &a, const QPointF &b, QPointF &entry,
                 int &entryEdge, QPointF &exit, int &exitEdge)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double p[4] = { -dx, dx, -dy, dy };
    const double q[4] = { a.x() - r.left(), r.right() - a.x(), a.y() - r.top(),
                          r.bottom() - a.y() };
    const int edges[4] = { ZGraticuleLine::Left, ZGraticuleLine::Right, ZGraticuleLine::Top,
                           ZGraticuleLine::Bottom };
    double t0 = 0.0;
    double t1 = 1.0;
    entryEdge = 0;
    exitEdge = 0;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t0) {
                t0 = t;
                entryEdge = edges[i];
            }
        } else if (t < t1) {
            t1 = t;
            exitEdge = edges[i];
        }
    }
    if (!(t0 < t1))
        return false;
    entry = QPointF(a.x() + t0 * dx, a.y() + t0 * dy);
    exit = QPointF(a.x() + t1 * dx, a.y() + t1 * dy);
    return true;
}

// The interval of one direction: 1 for a value not above 0 or not finite; drawn at a multiple
// of itself (ZMapGrid::drawnInterval) when it would draw more lines than can be labelled. The
// grid keeps its own value.
double directionInterval(ZMapGrid *grid, ZMapStage *stage, bool meridian)
{
    double interval = meridian ? grid->xInterval() : grid->yInterval();
    if (!std::isfinite(interval) || interval <= 0)
        interval = 1;
    return ZMapGrid::drawnInterval(interval, grid->intervalSpan(stage, meridian));
}

// Builds the path of one line while following whether the pen is down.
class PathBuilder
{
public:
    void drawTo(const QPointF &p)
    {
        if (m_down)
            m_path.lineTo(p);
        else
            m_path.moveTo(p);
        m_down = true;
    }
    void moveTo(const QPointF &p)
    {
        m_path.moveTo(p);
        m_down = true;
    }
    void up() { m_down = false; }
    const QPainterPath &path() const { return m_path; }

private:
    QPainterPath m_path;
    bool m_down = false;
};

// The record of the line of value v, sampled every degree through the stage's projection.
ZGraticuleLine makeLine(ZMapStage *stage, OGRCoordinateTransformationH transformation,
                        const Direction &dir, double v, const QRectF &r)
{
    const int count = static_cast<int>(dir.sampleEnd - dir.sampleStart) + 1;
    std::vector<double> xs(count), ys(count), zs(count, 0.0);
    std::vector<int> success(count, 0);
    for (int i = 0; i < count; ++i) {
        const double g = std::min(dir.sampleStart + i, dir.sampleEnd);
        xs[i] = dir.meridian ? v : g;
        ys[i] = dir.meridian ? g : v;
    }
    CPLPushErrorHandler(CPLQuietErrorHandler);
    // Each point reports its own success, so a point outside the projection's domain fails
    // alone.
    OCTTransformEx(transformation, count, xs.data(), ys.data(), zs.data(), success.data());
    CPLPopErrorHandler();

    std::vector<QPointF> points(count);
    std::vector<bool> failed(count);
    for (int i = 0; i < count; ++i) {
        failed[i] = !success[i] || !std::isfinite(xs[i]) || !std::isfinite(ys[i]);
        if (!failed[i])
            points[i] = stage->spatial2Stage(QPointF(xs[i], ys[i]));
        failed[i] = failed[i] || !std::isfinite(points[i].x()) || !std::isfinite(points[i].y());
    }

    ZGraticuleLine line;
    line.value = v;
    const auto addCandidate = [&line](const QPointF &p, int code) {
        line.labelPoints.append(p);
        line.edgeCodes.append(code);
    };
    PathBuilder path;
    const int last = count - 1;
    for (int i = 0; i < last; ++i) {
        const int n = i + 1;
        const int p = i - 1 < 0 ? last - 1 : i - 1;
        const QPointF &c = points[i];
        const QPointF &next = points[n];
        if (failed[i] && failed[n]) {
            path.up();
        } else if (failed[i]) {
            addCandidate(next, dir.entering);
            if (inRect(r, next))
                path.moveTo(next);
            else
                path.up();
        } else if (failed[n]) {
            addCandidate(c, dir.leaving);
            if (inRect(r, c))
                path.drawTo(c);
            path.up();
        } else {
            const bool cIn = inRect(r, c);
            const bool nIn = inRect(r, next);
            QPointF crossing;
            int edge = 0;
            if (cIn && !nIn) {
                const bool crossed = crossEdge(r, c, next, crossing, edge);
                if (crossed && edge == dir.leaving)
                    addCandidate(crossing, dir.leaving);
                path.drawTo(c);
                if (crossed)
                    path.drawTo(crossing);
            } else if (!cIn && nIn) {
                const bool crossed = crossEdge(r, c, next, crossing, edge);
                if (crossed && edge == dir.entering)
                    addCandidate(crossing, dir.entering);
                if (crossed)
                    path.drawTo(crossing);
                path.drawTo(next);
            } else if (cIn && nIn) {
                bool brk = failed[p] || i == 0 || n == last;
                if (!brk) {
                    const double d1 = QLineF(points[p], c).length();
                    const double d2 = QLineF(c, next).length();
                    const double diff = std::abs(d1 - d2);
                    brk = diff > r.width() / 20 && diff > r.height() * 0.5;
                }
                if (brk) {
                    addCandidate(c, dir.entering);
                    addCandidate(next, dir.leaving);
                }
                path.drawTo(c);
                path.drawTo(next);
            } else {
                // Both ends outside: a segment that passes through r (a sheet smaller than
                // the one-degree sampling) still draws its part inside r.
                path.up();
                QPointF entry;
                QPointF exit;
                int entryEdge = 0;
                int exitEdge = 0;
                if (clipSegment(r, c, next, entry, entryEdge, exit, exitEdge)) {
                    if (entryEdge == dir.entering)
                        addCandidate(entry, dir.entering);
                    if (exitEdge == dir.leaving)
                        addCandidate(exit, dir.leaving);
                    path.drawTo(entry);
                    path.drawTo(exit);
                    path.up();
                }
            }
        }
    }
    line.path = path.path();
    return line;
}

// The range of longitudes (meridians) or latitudes (parallels) that r shows, from points
// spread over it; false when some point has no geographic place or the range may wrap around
// the 180th meridian, so that every value must be tried.
bool visibleRange(ZMapStage *stage, const QRectF &r, bool meridian, double &lo, double &hi)
{
    constexpr int kSteps = 16;
    lo = qInf();
    hi = -qInf();
    for (int i = 0; i <= kSteps; ++i) {
        for (int j = 0; j <= kSteps; ++j) {
            const QPointF p(r.left() + r.width() * i / kSteps, r.top() + r.height() * j / kSteps);
            QPointF g;
            CPLPushErrorHandler(CPLQuietErrorHandler);
            const bool ok = stage->stage2Geo(p, g);
            CPLPopErrorHandler();
            const double v = meridian ? g.x() : g.y();
            if (!ok || !std::isfinite(v))
                return false;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    // A pole inside r: every meridian meets there, and the latitudes reach it.
    for (double latitude : { -90.0, 90.0 }) {
        QPointF pole;
        CPLPushErrorHandler(CPLQuietErrorHandler);
        const bool ok = stage->geog2Stage(QPointF(0, latitude), pole);
        CPLPopErrorHandler();
        if (ok && inRect(r, pole)) {
            if (meridian)
                return false;
            lo = std::min(lo, latitude);
            hi = std::max(hi, latitude);
        }
    }
    return !(meridian && hi - lo > 180);
}

QList<ZGraticuleLine> makeLines(ZMapGrid *grid, ZMapStage *stage, const QRectF &rect,
                                const Direction &dir)
{
    QList<ZGraticuleLine> lines;
    if (!grid || !stage)
        return lines;
    OGRCoordinateTransformationH transformation = stage->geographicToProjected();
    if (!transformation)
        return lines;
    const QRectF r = rect.normalized();
    const double interval = directionInterval(grid, stage, dir.meridian);
    // The values are the multiples k * interval of the interval counted from 0 degrees,
    // between the direction's bounds. Each is computed from k, not by adding up the interval,
    // so that no rounding creeps in (116 stays 116 at an interval of 0.2).
    const double kLowest = std::ceil(dir.first / interval - 1e-9);
    const double kHighest = std::floor(dir.last / interval + 1e-9);
    const auto valueAt = [&](double k) {
        const double v = std::round(k * interval * 1e9) / 1e9;
        return std::max(dir.first, std::min(dir.last, v));
    };
    // Only the values around what r shows are tried, so that a fine interval does not spend
    // the line budget on lines far from the map.
    double kFirst = kLowest;
    double kLast = kHighest;
    double lo = 0.0;
    double hi = 0.0;
    if (visibleRange(stage, r, dir.meridian, lo, hi)) {
        const double pad = interval + (hi - lo) * 0.1 + 0.01;
        kFirst = std::max(kLowest, std::floor((lo - pad) / interval));
        kLast = std::min(kHighest, std::ceil((hi + pad) / interval));
    }
    double previous = -qInf();
    int tried = 0;
    for (double k = kFirst; k <= kLast && tried < kMaxLines; ++k, ++tried) {
        const double v = valueAt(k);
        if (!(v > previous))
            continue;
        previous = v;
        ZGraticuleLine line = makeLine(stage, transformation, dir, v, r);
        if (!line.path.isEmpty())
            lines.append(line);
    }
    return lines;
}

// Keeps the outermost candidates of line along y (meridians) or x (parallels), recoded to
// the edges they stand at.
void reduceCandidates(ZGraticuleLine &line, const QRectF &r, bool meridian)
{
    const int count = line.labelPoints.size();
    if (count == 0)
        return;
    const auto coordinate = [&](int i) {
        return meridian ? line.labelPoints.at(i).y() : line.labelPoints.at(i).x();
    };
    int smallest = -1;
    int largest = -1;
    for (int i = 0; i < count; ++i) {
        if (!nearlyInRect(r, line.labelPoints.at(i)))
            continue;
        if (smallest < 0 || coordinate(i) < coordinate(smallest))
            smallest = i;
        if (largest < 0 || coordinate(i) > coordinate(largest))
            largest = i;
    }
    if (smallest < 0) {
        smallest = 0;
        largest = count - 1;
        if (coordinate(largest) < coordinate(smallest))
            std::swap(smallest, largest);
    }
    QList<QPointF> points { line.labelPoints.at(smallest) };
    QList<int> codes { line.edgeCodes.at(smallest) };
    if (largest != smallest) {
        points.append(line.labelPoints.at(largest));
        codes = meridian ? QList<int> { ZGraticuleLine::Top, ZGraticuleLine::Bottom }
                         : QList<int> { ZGraticuleLine::Left, ZGraticuleLine::Right };
    }
    line.labelPoints = points;
    line.edgeCodes = codes;
}

double distance(const QPointF &a, const QPointF &b)
{
    return QLineF(a, b).length();
}

// Removes the candidates where the first and the last meridian meet, so that neither of two
// coinciding lines (the -180th and the 180th meridian) is labelled there.
void dropCoincidingEnds(QList<ZGraticuleLine> &meridians)
{
    if (meridians.size() < 2)
        return;
    constexpr double kSame = 1e-5;
    constexpr double kPlace = 1e-12;
    QList<QPointF> places;
    for (const QPointF &a : meridians.first().labelPoints) {
        for (const QPointF &b : meridians.last().labelPoints) {
            if (distance(a, b) > kSame)
                continue;
            const bool known = std::any_of(places.cbegin(), places.cend(), [&a](const QPointF &q) {
                return distance(a, q) <= kPlace;
            });
            if (!known)
                places.append(a);
            break;
        }
    }
    if (places.isEmpty())
        return;
    for (ZGraticuleLine &line : meridians) {
        for (int i = line.labelPoints.size() - 1; i >= 0; --i) {
            const QPointF p = line.labelPoints.at(i);
            const bool atPlace =
                std::any_of(places.cbegin(), places.cend(),
                            [&p](const QPointF &q) { return distance(p, q) <= kSame; });
            if (atPlace) {
                line.labelPoints.removeAt(i);
                line.edgeCodes.removeAt(i);
            }
        }
    }
}

// The label steps tried, finest first: every line, then every n-th line counted from 0
// degrees, n being 1, 2 or 5 times a power of ten.
constexpr int kLabelSteps[] = { 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000 };

// One line's labels, one on each side it reaches, placed in the border band.
struct LineLabels
{
    double value = 0.0;
    // The line's number counted from 0 degrees in steps of the interval.
    qint64 index = 0;
    QList<ZGraticuleLabel> sides;
};

// Places label level beside the edge at p: above or below a meridian's end, left or right of
// a parallel's, moved along the edge to stay on the sheet (and, without a border band, across
// it too). Whether it lies on the sheet and, with a band, outside the map face.
bool levelLabel(ZGraticuleLabel &label, const QPointF &p, int edge, double w, double h,
                double above, double below, const QRectF &glyphs, const QRectF &sheet,
                const QRectF &face, bool band)
{
    constexpr double kTolerance = 1e-6;
    const QRectF onSheet = sheet.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance);
    QPointF baseline;
    if (label.meridian)
        baseline =
            QPointF(p.x() - w / 2, edge == ZGraticuleLine::Bottom ? p.y() + h + 5 : p.y() - 5);
    else
        baseline = QPointF(edge == ZGraticuleLine::Left ? p.x() - w - 5 : p.x() + 5, p.y() + h / 2);
    QRectF ink(baseline.x(), baseline.y() - above, w, above + below);
    double dx = ink.left() < sheet.left() ? sheet.left() - ink.left()
                                          : std::min(0.0, sheet.right() - ink.right());
    double dy = ink.top() < sheet.top() ? sheet.top() - ink.top()
                                        : std::min(0.0, sheet.bottom() - ink.bottom());
    // Along the edge a label may move to stay on the sheet; across it, never into the face.
    if (band && label.meridian)
        dy = 0;
    else if (band)
        dx = 0;
    baseline += QPointF(dx, dy);
    ink.translate(dx, dy);
    label.baseline = baseline;
    label.rect = QRectF(baseline.x(), baseline.y() - h, w, h);
    label.ink = ink;
    label.turned = false;
    return onSheet.contains(ink) && (!band || !face.intersects(glyphs.translated(baseline)));
}

// Places a parallel's label turned a quarter clockwise in the side band at p, centred on the
// line, moved along the edge to stay on the sheet. Whether it lies on the sheet, outside the
// map face.
bool turnedLabel(ZGraticuleLabel &label, const QPointF &p, int edge, double w, double h,
                 double above, double below, const QRectF &glyphs, const QRectF &sheet,
                 const QRectF &face)
{
    constexpr double kTolerance = 1e-6;
    const QRectF onSheet = sheet.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance);
    // The glyphs stand towards +x of the baseline, which runs down from origin.
    QPointF origin(edge == ZGraticuleLine::Left ? p.x() - 5 - above : p.x() + 5 + below,
                   p.y() - w / 2);
    QRectF ink(origin.x() - below, origin.y(), above + below, w);
    const double dy = ink.top() < sheet.top() ? sheet.top() - ink.top()
                                              : std::min(0.0, sheet.bottom() - ink.bottom());
    origin.ry() += dy;
    ink.translate(0, dy);
    // A point (x, y) of the level text lies at origin + (-y, x) once turned.
    const QRectF turnedGlyphs(origin.x() - glyphs.bottom(), origin.y() + glyphs.left(),
                              glyphs.height(), glyphs.width());
    label.baseline = origin;
    label.rect = QRectF(origin.x(), origin.y(), h, w).intersected(sheet);
    label.ink = ink.intersected(sheet);
    label.turned = true;
    // The glyphs decide: the room the ink box keeps for a descent these texts do not use lies
    // towards the sheet's edge.
    return onSheet.contains(turnedGlyphs) && !face.intersects(turnedGlyphs);
}

// The labels of the lines of one direction: each candidate placed outside r beside its edge,
// moved along the edge to stay on the sheet; a line whose label would reach into the map face
// r or off the sheet on any side is left unlabelled, so that both sides label the same lines.
QList<LineLabels> lineLabels(const QList<ZGraticuleLine> &lines, bool meridian, double interval,
                             ZMapStage *stage, const QRectF &r, double h, double above,
                             double below, const QFontMetricsF &metrics, bool turned)
{
    const QRectF sheet(0, 0, stage->width(), stage->height());
    constexpr double kTolerance = 1e-6;
    const QRectF face = r.adjusted(kTolerance, kTolerance, -kTolerance, -kTolerance);
    const bool band = r.left() > sheet.left() + kTolerance || r.top() > sheet.top() + kTolerance;
    QList<LineLabels> result;
    for (const ZGraticuleLine &line : lines) {
        if (line.labelPoints.isEmpty())
            continue;
        const QString text = stage->getDFMLabel(
            line.value, meridian ? ZMapStage::DFMAxis::Longitude : ZMapStage::DFMAxis::Latitude);
        const double w = metrics.horizontalAdvance(text);
        // The glyphs themselves, about the baseline's origin: what must stay out of the face
        // (the ink box keeps room for any glyph's descent, which these texts do not use).
        const QRectF glyphs = metrics.tightBoundingRect(text);
        LineLabels labels;
        labels.value = line.value;
        labels.index = qRound64(line.value / interval);
        bool fits = true;
        for (int i = 0; i < line.labelPoints.size() && fits; ++i) {
            const QPointF p = line.labelPoints.at(i);
            const int edge = line.edgeCodes.at(i);
            ZGraticuleLabel label { line.value, meridian, text, QPointF(), QRectF(), QRectF() };
            fits = turned
                ? turnedLabel(label, p, edge, w, h, above, below, glyphs, sheet, face)
                : levelLabel(label, p, edge, w, h, above, below, glyphs, sheet, face, band);
            labels.sides.append(label);
        }
        if (fits)
            result.append(labels);
    }
    return result;
}

bool meets(const QRectF &ink, const QList<QRectF> &others, double gap)
{
    const QRectF spaced = ink.adjusted(-gap, -gap, gap, gap);
    return std::any_of(others.cbegin(), others.cend(),
                       [&spaced](const QRectF &other) { return spaced.intersects(other); });
}

// The labels of every n-th line (counted from 0 degrees) with the smallest n whose labels keep
// apart from each other and from the inks already placed; with no such n, every line of the
// largest step whose labels keep clear.
QList<LineLabels> everyNth(const QList<LineLabels> &lines, const QList<QRectF> &placed, double gap)
{
    QList<LineLabels> chosen;
    for (int n : kLabelSteps) {
        chosen.clear();
        QList<QRectF> inks = placed;
        bool clear = true;
        for (const LineLabels &line : lines) {
            if (line.index % n != 0)
                continue;
            for (const ZGraticuleLabel &label : line.sides) {
                if (meets(label.ink, inks, gap)) {
                    clear = false;
                    break;
                }
            }
            // A line crowded only by labels of the other direction stays unlabelled; one
            // crowded by its own direction needs a larger step.
            if (!clear) {
                bool ownCrowd = false;
                for (const ZGraticuleLabel &label : line.sides)
                    ownCrowd = ownCrowd || meets(label.ink, inks.mid(placed.size()), gap);
                if (ownCrowd)
                    break;
                clear = true;
                continue;
            }
            for (const ZGraticuleLabel &label : line.sides)
                inks.append(label.ink);
            chosen.append(line);
        }
        if (clear)
            return chosen;
    }
    return chosen;
}

QList<ZGraticuleLabel> placeLabels(QList<ZGraticuleLine> meridians, QList<ZGraticuleLine> parallels,
                                   ZMapGrid *grid, ZMapStage *stage, const QRectF &rect,
                                   const QFontMetricsF &metrics)
{
    const QRectF r = rect.normalized();
    const double h = grid->labelHeight();
    // The glyphs may reach above the label height and below the baseline: the sheet and the
    // overlap test take the whole text.
    const double above = std::max(h, metrics.ascent());
    const double below = metrics.descent();
    // Labels closer than this run together and read as one.
    const double gap = std::max(2.0, h / 4);

    for (ZGraticuleLine &line : meridians)
        reduceCandidates(line, r, true);
    dropCoincidingEnds(meridians);
    for (ZGraticuleLine &line : parallels)
        reduceCandidates(line, r, false);

    QList<ZGraticuleLabel> placed;
    QList<QRectF> inks;
    const auto place = [&](const QList<ZGraticuleLine> &lines, bool meridian) {
        const double interval = directionInterval(grid, stage, meridian);
        QList<LineLabels> candidates =
            lineLabels(lines, meridian, interval, stage, r, h, above, below, metrics, false);
        // The parallels' labels stand turned, all alike, when the side bands hold more of them
        // so than level.
        const bool band = r.left() > 1e-6 || r.top() > 1e-6;
        if (!meridian && band) {
            const QList<LineLabels> turned =
                lineLabels(lines, meridian, interval, stage, r, h, above, below, metrics, true);
            if (turned.size() > candidates.size())
                candidates = turned;
        }
        for (const LineLabels &line : everyNth(candidates, inks, gap)) {
            for (const ZGraticuleLabel &label : line.sides) {
                placed.append(label);
                inks.append(label.ink);
            }
        }
    };
    place(meridians, true);
    place(parallels, false);
    return placed;
}

} // namespace

namespace ZGraticule {

QList<ZGraticuleLine> meridians(ZMapGrid *grid, ZMapStage *stage, const QRectF &rect)
{
    return makeLines(grid, stage, rect, kMeridians);
}

QList<ZGraticuleLine> parallels(ZMapGrid *grid, ZMapStage *stage, const QRectF &rect)
{
    return makeLines(grid, stage, rect, kParallels);
}

QList<ZGraticuleLabel> labels(ZMapGrid *grid, ZMapStage *stage, const QRectF &rect,
                              const QFontMetricsF &metrics)
{
    return placeLabels(meridians(grid, stage, rect), parallels(grid, stage, rect), grid, stage,
                       rect, metrics);
}

void draw(QPainter *painter, ZMapStage *stage, ZMapGrid *grid, const QRectF &rect)
{
    if (!painter || !stage || !grid)
        return;
    const QList<ZGraticuleLine> meridianLines = meridians(grid, stage, rect);
    const QList<ZGraticuleLine> parallelLines = parallels(grid, stage, rect);
    painter->save();
    if (grid->showLine()) {
        painter->setPen(grid->linePen());
        painter->setBrush(Qt::NoBrush);
        for (const ZGraticuleLine &line : meridianLines)
            painter->drawPath(line.path);
        for (const ZGraticuleLine &line : parallelLines)
            painter->drawPath(line.path);
    }
    if (grid->showLabel()) {
        painter->setFont(grid->labelFont());
        painter->setPen(grid->labelPen());
        painter->setBrush(Qt::NoBrush);
        const QFontMetricsF metrics(painter->font(), painter->device());
        const QList<ZGraticuleLabel> placed =
            placeLabels(meridianLines, parallelLines, grid, stage, rect, metrics);
        for (const ZGraticuleLabel &label : placed) {
            if (!label.turned) {
                painter->drawText(label.baseline, label.text);
                continue;
            }
            painter->save();
            painter->translate(label.baseline);
            painter->rotate(90);
            painter->drawText(QPointF(0, 0), label.text);
            painter->restore();
        }
    }
    painter->restore();
}

} // namespace ZGraticule
