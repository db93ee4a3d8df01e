#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QLineF>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>

// Plane geometry and image helpers for QML and the core. Root-context property "zMath";
// one process-wide instance reached through zMath().
//
// Coordinates are scene coordinates (y grows downwards). Angles are in degrees, 0 along +x
// and positive counter-clockwise on screen (the convention of QLineF::angle); the unit
// direction of an angle a is (cos a, -sin a).
class ZEKRACORE_EXPORT ZMath : public QObject
{
    Q_OBJECT
public:
    explicit ZMath(QObject *parent = nullptr);
    ~ZMath() override;

    // The line (x0,y0)->(x1,y1) turned about (x0,y0) to the absolute angle
    // rotateStandardLine and the line (x2,y2)->(x3,y3) turned about (x2,y2) to
    // rotateRevolveLine meet at the returned point; (0,0) when they are parallel or either
    // given segment has zero length.
    Q_INVOKABLE QPointF intersection(double x0, double y0, double x1, double y1, double x2,
                                     double y2, double x3, double y3, double rotateStandardLine,
                                     double rotateRevolveLine);
    // Angle of the direction (x0,y0)->(x1,y1) in [0, 360); 0 for coinciding points.
    Q_INVOKABLE double getAngleByLine(double x0, double y0, double x1, double y1);
    Q_INVOKABLE double distance(double x0, double y0, double x1, double y1);
    // Distance from pos to the infinite line p1-p2; with keepDirection the sign tells the
    // side. 0 when p1 and p2 coincide exactly.
    Q_INVOKABLE double distanceToLine(QPointF pos, QPointF p1, QPointF p2, bool keepDirection);
    Q_INVOKABLE double distanceToLine(QPointF pos, QPointF p1, QPointF p2);
    // Foot of the perpendicular from pos onto the line through p1 and p2; (0,0) when p1 and
    // p2 coincide.
    Q_INVOKABLE QPointF pointToLineVerticalPoint(QPointF pos, QPointF p1, QPointF p2);
    // The point at `distance` from curPoint, square to the direction towards directionPoint
    // (or the given angle): on the left-hand side of travel when left, else on the right.
    Q_INVOKABLE QPointF getThirdPoint(QPointF curPoint, QPointF directionPoint, bool left,
                                      double distance);
    Q_INVOKABLE QPointF getThirdPoint(QPointF curPoint, double angle, bool left, double distance);
    // The point at `distance` from curPoint towards directionPoint (away for a negative
    // distance); directionPoint itself when the two coincide.
    Q_INVOKABLE QPointF getDirectionPoint(QPointF curPoint, QPointF directionPoint,
                                          double distance);
    Q_INVOKABLE QPointF getDirectionPoint(QPointF curPoint, double angle, double distance);
    // Bounds of the radial blur: every corner of srcBBX swept from -angle to +angle about
    // srcBBX.topLeft() + offset. srcBBX itself when angle is 0.
    Q_INVOKABLE QRectF getRadialBlurBBX(QRectF srcBBX, QPointF offset, double angle);
    // Morph band bounds along a path built from bezier node triples (see getMorphEffectBBX).
    Q_INVOKABLE QVariantMap getCurveMorphEffectBBX(QVariantList cps, double height,
                                                   double pathPositionPrecent);
    // Morph band bounds along the arc through three control points (see getMorphEffectBBX).
    Q_INVOKABLE QVariantMap getArcMorphEffectBBX(QVariantList cps, double height,
                                                 double pathPositionPrecent);
    // Font sizes at the logical resolution of the primary screen; unchanged without a screen.
    Q_INVOKABLE double fontPixelSizeFormPointSize(double pointSize);
    Q_INVOKABLE double fontPointSizeFormPixelSize(double pixelSize);
    // Relative comparison to 12 digits; 0 equals only 0.
    Q_INVOKABLE bool fuzzyComppare(double v1, double v2);
    // Unit conversions. Unit codes: 0 pixel, 1 inch, 2 centimetre, 3 millimetre; any other
    // code passes the value through. The resolution is setDpi, or the document's when setDpi
    // is negative.
    Q_INVOKABLE double getPixelSizeByMeasurement(int m, double v, double setDpi);
    Q_INVOKABLE double getPixelSizeByMeasurement(int m, double v);
    // Pixels to unit m at the document's resolution.
    Q_INVOKABLE double getMeasurementValueByPixel(int m, double p);

    static double distanceSquared(const QPointF &p1, const QPointF &p2);
    static double distance(const QPointF &p1, const QPointF &p2);
    // p1.x * p2.y - p1.y * p2.x: positive when p2 points clockwise of p1 on screen.
    static double crossProduct(const QPointF &p1, const QPointF &p2);
    static double getAngleByLine(const QPointF &p1, const QPointF &p2);
    // Sum of the distances of consecutive points; 0 for fewer than two.
    static double polylineLength(const QList<QPointF> &points);
    // True when the segments p1-p2 and p3-p4 meet within both; parallel segments never do.
    static bool isSegmentsIntersect(const QPointF &p1, const QPointF &p2, const QPointF &p3,
                                    const QPointF &p4);
    // QLineF(p1, p2) against QLineF(p3, p4); point receives the intersection of the infinite
    // lines unless there is none.
    static QLineF::IntersectType intersectLines(const QPointF &p1, const QPointF &p2,
                                                const QPointF &p3, const QPointF &p4,
                                                QPointF *point);
    static QLineF::IntersectType intersectLines(double x1, double y1, double x2, double y2,
                                                double x3, double y3, double x4, double y4,
                                                QPointF *point);
    // The point at `distance` from p1 along the angle of p1->p2 plus (add) or minus angle.
    static QPointF getOffsetAnglePoint(const QPointF &p1, const QPointF &p2, double angle, bool add,
                                       double distance);
    // value brought into [min, max] by whole periods of max - min: below min it ends in
    // [min, max), above max in (min, max]; a value already inside is unchanged. Unchanged when
    // min >= max or value is not finite.
    static double wrapValue(double value, double min, double max);
    // One path per subpath, in source order; lone move-tos are dropped.
    static QList<QPainterPath> splitSubpaths(const QPainterPath &path);
    // Each outer contour together with the contours it holds (largest shapes first). When the
    // path forms a single shape the plain subpaths are returned instead, so breaking apart one
    // shape with holes still yields its outline and its holes separately.
    static QList<QPainterPath> splitShapesWithHoles(const QPainterPath &path);
    // Fits the image file oldPath into w x h and writes it to newPath, replacing any file
    // there. An image that already fits is copied byte for byte when the target suffix names
    // its own format, otherwise re-encoded. Returns false when nothing could be written.
    static bool scaleImage(double w, double h, const QString &oldPath, const QString &newPath);
    // Bounds of a band of the given height bent along path; pathPositionPrecent places the
    // path across the band (0.5 on its centre line). Returns {"grid": steps, "bbx": QRectF}.
    static QVariantMap getMorphEffectBBX(const QPainterPath &path, double height,
                                         double pathPositionPrecent);
};

// One point per item: a QPointF item as is, anything else converted; an item that does not
// convert becomes (0, 0).
ZEKRACORE_EXPORT QList<QPointF> variantListToPoints(const QVariantList &list);
