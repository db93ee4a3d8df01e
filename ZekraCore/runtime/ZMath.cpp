/*
 * Computes points, angles, distances and bounding boxes, converts units and font sizes, splits
 * paths and fits images into a given size. Angles are in degrees and grow counter-clockwise on a
 * screen whose y axis points down, as in QLineF; pointAlong and getAngleByLine are the two halves
 * of that convention, and the offset points, the blur box and the morph box build on them. Units
 * are converted at the document's resolution, font sizes at the screen's. Image files are written
 * through ZSafeFile and committed only after their whole content has been accepted.
 */
#include "runtime/ZMath.h"

#include "runtime/ZDocumentHost.h"
#include "runtime/ZHelpers.h"
#include "runtime/ZMeasurementTransform.h"
#include "runtime/ZPathBuilders.h"
#include "runtime/ZSafeFile.h"
#include "runtime/ZekraCore.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kDegToRad = 0.017453292519943295;
// Resolution of a document that has not set its own.
constexpr double kDefaultDpi = 96.0;

// The sine is subtracted because y grows downwards: from (10, 10) at angle 90 and distance 5 the
// result is (10, 5), above the start. A negative distance goes the opposite way, which
// getMorphEffectBBX relies on.
QPointF pointAlong(const QPointF &start, double angle, double distance)
{
    const double a = angle * kDegToRad;
    return QPointF(start.x() + distance * std::cos(a), start.y() - distance * std::sin(a));
}

double documentDpi()
{
    // Only a process without the core (tools, some tests) has no document; it converts at
    // the document's default resolution.
    ZDocumentHost *host = zekraValid() ? ZDocumentHost::installed() : nullptr;
    return host ? host->dpi() : kDefaultDpi;
}

// There is no primary screen in a process without a GUI application or a connected display; ok is
// then false and the font conversions return their input unchanged.
double screenDpi(bool *ok)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    *ok = screen != nullptr;
    return screen ? screen->logicalDotsPerInch() : 0.0;
}

// Image format name for a file suffix, as QImageReader::format() names formats.
QByteArray formatForSuffix(const QString &path)
{
    QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    // Without this mapping a "jpg" or "tif" suffix would never equal the reader's format name, and
    // scaleImage would re-encode files it could copy.
    if (suffix == "jpg")
        suffix = "jpeg";
    else if (suffix == "tif")
        suffix = "tiff";
    return suffix;
}

// Says that path cannot be written, with file's reason; false.
bool cannotWrite(const QString &path, const ZSafeFile &file)
{
    qWarning().noquote() << "cannot write" << path << file.errorString();
    return false;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    ZSafeFile file(path);
    // The order of the conditions matters: bytes are written only to an open file, and commit runs
    // only when all of them were accepted.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return cannotWrite(path, file);
    return true;
}

bool writeImage(const QString &path, const QImage &image)
{
    const QByteArray format = formatForSuffix(path);
    ZSafeFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return cannotWrite(path, file);
    if (!image.save(&file, format.isEmpty() ? nullptr : format.constData(),
                    imageWriteQuality(QString::fromLatin1(format)))) {
        qWarning().noquote() << "cannot encode image as" << path;
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return cannotWrite(path, file);
    return true;
}

} // namespace

ZMath::ZMath(QObject *parent) : QObject(parent) { }
ZMath::~ZMath() = default;

// setAngle turns a line about its first point and keeps its length, so the second points matter
// only for the zero-length test. The result is where the line through (x0, y0) at the first angle
// crosses the line through (x2, y2) at the second: from (0, 0) at 0 and (10, 10) at 90 it is (10,
// 0). The origin also stands for "no crossing", so callers cannot tell the two apart by the value.
QPointF ZMath::intersection(double x0, double y0, double x1, double y1, double x2, double y2,
                            double x3, double y3, double rotateStandardLine,
                            double rotateRevolveLine)
{
    QLineF standard(x0, y0, x1, y1);
    QLineF revolve(x2, y2, x3, y3);
    if (standard.length() == 0 || revolve.length() == 0)
        return QPointF(0, 0);
    standard.setAngle(rotateStandardLine);
    revolve.setAngle(rotateRevolveLine);
    // Lines turned to parallel angles (30 and 210, say) differ from parallel only by the
    // rounding of cos and sin; crossing them would give a point near infinity.
    const double cross = standard.dx() * revolve.dy() - standard.dy() * revolve.dx();
    // The cross product is both lengths times the sine of the angle between the lines, so scaling
    // the bound by the lengths makes the test depend on the angle alone.
    if (std::abs(cross) <= 1e-12 * standard.length() * revolve.length())
        return QPointF(0, 0);
    QPointF point;
    // A crossing beyond the ends of the segments is accepted too; only NoIntersection is refused.
    if (standard.intersects(revolve, &point) == QLineF::NoIntersection)
        return QPointF(0, 0);
    return point;
}

// The direction from the first point to the second: from (0, 0) to (0, -5), straight up on the
// screen, it is 90.
double ZMath::getAngleByLine(double x0, double y0, double x1, double y1)
{
    return QLineF(x0, y0, x1, y1).angle();
}

double ZMath::distance(double x0, double y0, double x1, double y1)
{
    return std::sqrt((y1 - y0) * (y1 - y0) + (x1 - x0) * (x1 - x0));
}

double ZMath::distanceToLine(QPointF pos, QPointF p1, QPointF p2, bool keepDirection)
{
    const double length = distance(p1, p2);
    // Two equal points define no line; the result is then 0 wherever pos lies.
    if (length == 0)
        return 0;
    // Twice the signed area of the triangle pos, p1, p2, divided by its base. For pos (0, 5) and
    // the line from (0, 0) to (10, 0) it is 50 / 10 = 5, positive because pos lies to the right of
    // the direction of travel on the screen. Swapping p1 and p2 flips the sign.
    const double d =
        ((p1.x() - pos.x()) * (p2.y() - pos.y()) - (p2.x() - pos.x()) * (p1.y() - pos.y())) /
        length;
    return keepDirection ? d : std::abs(d);
}

double ZMath::distanceToLine(QPointF pos, QPointF p1, QPointF p2)
{
    return distanceToLine(pos, p1, p2, false);
}

QPointF ZMath::pointToLineVerticalPoint(QPointF pos, QPointF p1, QPointF p2)
{
    const double lengthSquared = distanceSquared(p1, p2);
    if (lengthSquared == 0)
        return QPointF(0, 0);
    // Projection of pos onto the line: the same point as crossing the line with its normal
    // through pos, without the angle round trip.
    const QPointF dir = p2 - p1;
    // t is the position along p1 to p2 as a fraction and is not clamped, so the foot may lie
    // outside the segment: pos (15, 3) against (0, 0) to (10, 0) gives t = 150 / 100 = 1.5 and the
    // point (15, 0).
    const double t = QPointF::dotProduct(pos - p1, dir) / lengthSquared;
    return p1 + t * dir;
}

QPointF ZMath::getThirdPoint(QPointF curPoint, QPointF directionPoint, bool left, double distance)
{
    return getOffsetAnglePoint(curPoint, directionPoint, 90, left, distance);
}

QPointF ZMath::getThirdPoint(QPointF curPoint, double angle, bool left, double distance)
{
    // Left is counter-clockwise as seen on the screen: heading right at angle 0, the left point
    // lies at 90, straight up.
    return pointAlong(curPoint, left ? angle + 90 : angle - 90, distance);
}

// Moves from curPoint towards directionPoint by distance, whatever the gap between them: from (0,
// 0) towards (3, 4) by 10 it gives (6, 8). Equal points have no direction, so directionPoint comes
// back and distance is ignored.
QPointF ZMath::getDirectionPoint(QPointF curPoint, QPointF directionPoint, double distance)
{
    QLineF line(curPoint, directionPoint);
    if (line.length() == 0)
        return directionPoint;
    line.setLength(distance);
    return line.p2();
}

QPointF ZMath::getDirectionPoint(QPointF curPoint, double angle, double distance)
{
    return pointAlong(curPoint, angle, distance);
}

// Each corner sweeps an arc of angle degrees to either side around the centre, and the box around
// the four arcs is the result. offset is measured from the top left corner. A 60 x 80 box at (0,
// 0) with offset (30, 40) and angle 180 has all corners at radius 50, so the result is the full
// circle's box: (-20, -10), 100 x 100.
QRectF ZMath::getRadialBlurBBX(QRectF srcBBX, QPointF offset, double angle)
{
    if (fuzzyComppare(angle, 0))
        return srcBBX;
    const QPointF centre = srcBBX.topLeft() + offset;
    const QPointF corners[] = { srcBBX.topLeft(), srcBBX.topRight(), srcBBX.bottomRight(),
                                srcBBX.bottomLeft() };
    QPainterPath path;
    for (const QPointF &corner : corners) {
        const double r = distance(centre, corner);
        const double a = getAngleByLine(centre, corner);
        const QRectF circle(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
        // Starts a new subpath at the beginning of the arc. Without it the first arcTo would draw
        // a line from (0, 0), and the box would take in that point.
        path.arcMoveTo(circle, a - angle);
        path.arcTo(circle, a - angle, 2 * angle);
    }
    return path.boundingRect();
}

QVariantMap ZMath::getCurveMorphEffectBBX(QVariantList cps, double height,
                                          double pathPositionPrecent)
{
    return getMorphEffectBBX(bezierNodesToPath(variantListToPoints(cps)), height,
                             pathPositionPrecent);
}

QVariantMap ZMath::getArcMorphEffectBBX(QVariantList cps, double height, double pathPositionPrecent)
{
    return getMorphEffectBBX(arcMorphPath(variantListToPoints(cps)), height, pathPositionPrecent);
}

// A point is 1/72 inch: 12 points on a 96 dpi screen are 12 * 96 / 72 = 16 pixels.
double ZMath::fontPixelSizeFormPointSize(double pointSize)
{
    bool ok = false;
    const double dpi = screenDpi(&ok);
    return ok ? pointSize * dpi / 72.0 : pointSize;
}

double ZMath::fontPointSizeFormPixelSize(double pixelSize)
{
    bool ok = false;
    const double dpi = screenDpi(&ok);
    return ok ? pixelSize * 72.0 / dpi : pixelSize;
}

bool ZMath::fuzzyComppare(double v1, double v2)
{
    // The tolerance is relative to the smaller magnitude: 1000000 and 1000000.0000001 count as
    // equal, since 1e-7 * 1e12 = 1e5 is below 1e6. Against 0 the right side is 0, so only an exact
    // 0 matches.
    return std::abs(v1 - v2) * 1000000000000. <= std::min(std::abs(v1), std::abs(v2));
}

double ZMath::getPixelSizeByMeasurement(int m, double v, double setDpi)
{
    // Any negative setDpi selects the document's resolution, which is how the overload without a
    // resolution asks for it; 0 is passed on as given.
    const double dpi = setDpi < 0 ? documentDpi() : setDpi;
    return ZMeasurementTransform::pixelsPerUnit(m, dpi) * v;
}

double ZMath::getPixelSizeByMeasurement(int m, double v)
{
    return getPixelSizeByMeasurement(m, v, -1);
}

double ZMath::getMeasurementValueByPixel(int m, double p)
{
    // A value in any other unit is returned as it is, without asking for the document's
    // resolution.
    if (m != ZMeasurementTransform::M_Inch && m != ZMeasurementTransform::M_CM &&
        m != ZMeasurementTransform::M_MM)
        return p;
    const double dpi = documentDpi();
    // The negated comparison also catches NaN, for which dpi <= 0 would be false.
    if (!(dpi > 0) || !std::isfinite(dpi)) {
        // No unit length exists at such a resolution; the value stays in pixels.
        qWarning() << "document resolution" << dpi << "cannot convert pixels to a unit";
        return p;
    }
    return p / ZMeasurementTransform::pixelsPerUnit(m, dpi);
}

double ZMath::distanceSquared(const QPointF &p1, const QPointF &p2)
{
    return (p2.y() - p1.y()) * (p2.y() - p1.y()) + (p2.x() - p1.x()) * (p2.x() - p1.x());
}

double ZMath::distance(const QPointF &p1, const QPointF &p2)
{
    return std::sqrt(distanceSquared(p1, p2));
}

double ZMath::crossProduct(const QPointF &p1, const QPointF &p2)
{
    return p1.x() * p2.y() - p1.y() * p2.x();
}

double ZMath::getAngleByLine(const QPointF &p1, const QPointF &p2)
{
    return QLineF(p1, p2).angle();
}

double ZMath::polylineLength(const QList<QPointF> &points)
{
    double length = 0;
    for (int i = 1; i < points.size(); ++i)
        length += distance(points.at(i - 1), points.at(i));
    return length;
}

bool ZMath::isSegmentsIntersect(const QPointF &p1, const QPointF &p2, const QPointF &p3,
                                const QPointF &p4)
{
    // Only a crossing within both segments counts. Overlapping segments on one line give false,
    // because QLineF reports no intersection for parallel lines.
    return QLineF(p1, p2).intersects(QLineF(p3, p4), nullptr) == QLineF::BoundedIntersection;
}

QLineF::IntersectType ZMath::intersectLines(const QPointF &p1, const QPointF &p2, const QPointF &p3,
                                            const QPointF &p4, QPointF *point)
{
    return QLineF(p1, p2).intersects(QLineF(p3, p4), point);
}

QLineF::IntersectType ZMath::intersectLines(double x1, double y1, double x2, double y2, double x3,
                                            double y3, double x4, double y4, QPointF *point)
{
    return intersectLines(QPointF(x1, y1), QPointF(x2, y2), QPointF(x3, y3), QPointF(x4, y4),
                          point);
}

// p2 supplies only the direction; distance is measured from p1. With p1 (0, 0), p2 (7, 0), angle
// 90, add true and distance 5 the result is (0, -5).
QPointF ZMath::getOffsetAnglePoint(const QPointF &p1, const QPointF &p2, double angle, bool add,
                                   double distance)
{
    const double base = getAngleByLine(p1, p2);
    return pointAlong(p1, add ? base + angle : base - angle, distance);
}

double ZMath::wrapValue(double value, double min, double max)
{
    // An empty or reversed range, a NaN bound and a value that is not finite all end here, with
    // the value unchanged.
    if (!(min < max) || !std::isfinite(value))
        return value;
    // Both bounds count as inside, so in the range 0 to 360 neither 0 nor 360 is changed into the
    // other.
    if (value >= min && value <= max)
        return value;
    const double period = max - min;
    if (!std::isfinite(period)) // Bounds too far apart for a period: the nearest bound.
        return std::clamp(value, min, max);

    // Closed form of adding or subtracting whole periods: below min the result lies in
    // [min, max), above max in (min, max]. fmod is exact, so even a huge value costs no
    // loop and keeps the phase it has.
    double offset = std::fmod(value - min, period);
    // Reducing the terms separately can give an offset whose sign differs from that of value -
    // min, which is why both branches below look at the sign.
    if (!std::isfinite(offset)) // value - min overflowed: reduce both terms first.
        offset = std::fmod(std::fmod(value, period) - std::fmod(min, period), period);
    // In the range 0 to 360, 370 has offset 10 and becomes 10, while -30 has offset -30 and
    // becomes 330. Whole periods end on the bound of the side they came from: 720 becomes 360 and
    // -360 becomes 0.
    double result;
    if (value < min)
        result = offset == 0 ? min : (offset < 0 ? max + offset : min + offset);
    else
        result = offset == 0 ? max : (offset > 0 ? min + offset : max + offset);
    // Rounding in the sums above can step just past a bound.
    return std::clamp(result, min, max);
}

QList<QPainterPath> ZMath::splitSubpaths(const QPainterPath &path)
{
    QList<QPainterPath> result;
    QPainterPath current;
    QList<QPointF> pending;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // isEmpty is also true for a path that holds nothing but a move, so moves without
            // drawing after them yield no subpath.
            if (!current.isEmpty())
                result.append(current);
            current = QPainterPath();
            current.moveTo(e);
            pending.clear();
            break;
        case QPainterPath::LineToElement:
            current.lineTo(e);
            break;
        case QPainterPath::CurveToElement:
        case QPainterPath::CurveToDataElement:
            // QPainterPath stores a cubic curve as one CurveToElement and two CurveToDataElements;
            // cubicTo can run only when all three points have been gathered.
            pending.append(e);
            if (pending.size() == 3) {
                current.cubicTo(pending.at(0), pending.at(1), pending.at(2));
                pending.clear();
            }
            break;
        }
    }
    if (!current.isEmpty())
        result.append(current);
    return result;
}

// Groups each outline with the holes inside it. For a ring with an island in its hole, the hole
// joins the outline and the island becomes a second shape.
QList<QPainterPath> ZMath::splitShapesWithHoles(const QPainterPath &path)
{
    const QList<QPainterPath> subpaths = splitSubpaths(path);
    QList<QPainterPath> sorted = subpaths;
    auto area = [](const QPainterPath &p) {
        const QRectF r = p.boundingRect();
        return r.width() * r.height();
    };
    // The largest bounding boxes come first, so an outline is visited before the holes it contains
    // and can collect them. Equal areas keep their order in the path.
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [&](const QPainterPath &a, const QPainterPath &b) { return area(a) > area(b); });

    const int n = sorted.size();
    QVector<bool> used(n, false);
    QList<QPainterPath> merged;
    for (int j = 0; j < n; ++j) {
        if (used.at(j))
            continue;
        QPainterPath shape = sorted.at(j);
        for (int k = j + 1; k < n; ++k) {
            if (used.at(k))
                continue;
            // Tested against the shape as grown so far: an island inside a hole already
            // added is outside the shape and starts a shape of its own.
            if (shape.contains(sorted.at(k))) {
                shape.addPath(sorted.at(k));
                used[k] = true;
            }
        }
        merged.append(shape);
    }
    // The merged list is used only when it has at least two shapes; an outline with a single hole
    // and nothing else therefore comes back as two separate subpaths.
    return merged.size() > 1 ? merged : subpaths;
}

bool ZMath::scaleImage(double w, double h, const QString &oldPath, const QString &newPath)
{
    QImageReader reader(oldPath);
    // The format is only known before the reader has consumed the file.
    const QByteArray sourceFormat = reader.format();
    const QImage image = reader.read();
    if (image.isNull()) {
        qDebug("old Path is wrong");
        return false;
    }
    const int width = image.width();
    const int height = image.height();

    double targetWidth;
    double targetHeight;
    bool fits;
    // The side that limits the size is found by comparing aspect ratios, and testing that side
    // alone is enough: if the limiting side fits, the other does too. A 400 x 200 image in a 100 x
    // 100 box has ratio 2 against 1, so the width limits it and the target is 100 x 50.
    if (double(width) / height > w / h) {
        fits = w >= width;
        targetWidth = w;
        targetHeight = height * w / width;
    } else {
        fits = h >= height;
        targetWidth = width * h / height;
        targetHeight = h;
    }

    if (fits) {
        // A file already in the target's format is kept byte for byte; otherwise the suffix
        // of newPath would lie about its content, so it is re-encoded.
        if (sourceFormat == formatForSuffix(newPath)) {
            QFile source(oldPath);
            if (!source.open(QIODevice::ReadOnly)) {
                qWarning().noquote() << "cannot read" << oldPath << source.errorString();
                return false;
            }
            // The source is read in full before writeBytes opens the target.
            return writeBytes(newPath, source.readAll());
        }
        return writeImage(newPath, image);
    }

    // Both bounds were checked above only through comparisons, which NaN and negative sizes
    // pass silently; a target under one pixel cannot hold an image.
    if (!(targetWidth >= 1) || !(targetHeight >= 1)) {
        qWarning() << "cannot fit image into" << w << "x" << h;
        return false;
    }
    // Truncating keeps the image inside the box: 1000 x 333 fitted to 100 x 100 gives 33.3 and
    // thus 33 rows. The aspect ratio is already part of the target size, so scaled must not apply
    // it again.
    const QImage scaled = image.scaled(int(targetWidth), int(targetHeight), Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation);
    return writeImage(newPath, scaled);
}

// Samples the path at even steps and bounds a band of the given height that follows it. "grid" is
// the number of steps and "bbx" the box; an empty path gives the minimum of 10 steps and an empty
// box.
QVariantMap ZMath::getMorphEffectBBX(const QPainterPath &path, double height,
                                     double pathPositionPrecent)
{
    if (path.isEmpty()) {
        return { { QStringLiteral("grid"), 10 }, { QStringLiteral("bbx"), QRectF(0, 0, 0, 0) } };
    }
    // 8 units of length per step, 10 to 800 steps (clamped before the integer conversion so
    // no length overflows it).
    const double steps = std::trunc(path.length() * 0.125);
    const int n = steps >= 800 ? 800 : (steps >= 10 ? int(steps) : 10);

    double minX = std::numeric_limits<double>::max();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    // Places the path within the band's height: with height 20, a position of 0.5 gives no shift,
    // 0 gives 10 to the right of the path's direction, and 1 gives 10 to the left.
    const double shift = (0.5 - pathPositionPrecent) * height;
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        const double a = path.angleAtPercent(t);
        const QPointF c = pointAlong(path.pointAtPercent(t), a - 90, shift);
        const double b = (a + 90) * kDegToRad;
        // Half the band's height along the normal of the path. Both signs enter every minimum and
        // maximum, so it makes no difference that the sine is not negated for the downward y axis
        // here.
        const double dx = std::cos(b) * height * 0.5;
        const double dy = std::sin(b) * height * 0.5;
        minX = std::min({ minX, c.x() + dx, c.x() - dx });
        maxX = std::max({ maxX, c.x() + dx, c.x() - dx });
        minY = std::min({ minY, c.y() + dy, c.y() - dy });
        maxY = std::max({ maxY, c.y() + dy, c.y() - dy });
    }
    return { { QStringLiteral("grid"), n },
             { QStringLiteral("bbx"), QRectF(minX, minY, maxX - minX, maxY - minY) } };
}

// An item that converts to no point becomes (0, 0) instead of being dropped, so the points keep
// the indices of their items.
QList<QPointF> variantListToPoints(const QVariantList &list)
{
    QList<QPointF> points;
    points.reserve(list.size());
    for (const QVariant &item : list) {
        if (item.userType() == QMetaType::QPointF)
            points.append(item.toPointF());
        else if (item.canConvert<QPointF>())
            points.append(item.value<QPointF>());
        else
            points.append(QPointF(0, 0));
    }
    return points;
}
