// Geometry, bounding boxes, path splitting, image fitting and unit conversions of zMath.
#include "ZTestCompare.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "runtime/ZMath.h"
#include "runtime/ZekraCore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMetaMethod>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

// Test columns keep their values in variants, so addColumn and QFETCH need the type to be
// declared.
Q_DECLARE_METATYPE(QPainterPath)

namespace {

using ZTestCompare::near;

// Together with the overload for rectangles this lets VERIFY_NEAR print either type.
QString text(const QPointF &p)
{
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

QString text(const QRectF &r)
{
    return QStringLiteral("(%1, %2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The arguments appear twice in the expansion, so they should have no side effects. As with
// QVERIFY2, a failure returns from the function that uses the macro.
#define VERIFY_NEAR(actual, expected, tolerance)                                                   \
    QVERIFY2(near(actual, expected, tolerance),                                                    \
             qPrintable(text(actual) + QStringLiteral(" != ") + text(expected)))

QPainterPath rectPath(const QRectF &r)
{
    QPainterPath p;
    p.addRect(r);
    return p;
}

QPainterPath line(const QPointF &from, const QPointF &to)
{
    QPainterPath p(from);
    p.lineTo(to);
    return p;
}

// A contour starts with a move-to, so counting those elements counts the contours. A move-to with
// nothing after it would count too.
int contourCount(const QPainterPath &path)
{
    int count = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        count += path.elementAt(i).isMoveTo() ? 1 : 0;
    return count;
}

// The period loop that wrapValue replaces, for values a few periods out.
double wrapByLoop(double value, double min, double max)
{
    // With equal bounds the step would be 0 and the loops below would not end.
    if (min >= max)
        return value;
    // Both bounds are allowed results, so 360 in 0..360 stays 360. The loop takes one step per
    // period and is therefore of no use for huge values: adding 360 to -1e300 changes nothing.
    while (value < min)
        value += max - min;
    while (value > max)
        value -= max - min;
    return value;
}

// Red at the top left, blue at the bottom right and white elsewhere, so a mirrored, turned or
// wrong picture shows up in two pixels.
QImage testImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    // A new QImage has undefined pixels, so the whole area is painted first.
    painter.fillRect(image.rect(), Qt::white);
    painter.fillRect(QRect(0, 0, w / 2, h / 2), Qt::red);
    // Subtracting the half covers odd sizes completely: for a width of 7 the red part is 3 wide
    // and the blue one 4.
    painter.fillRect(QRect(w / 2, h / 2, w - w / 2, h - h / 2), Qt::blue);
    return image;
}

// A file that cannot be opened gives empty bytes, the same as an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// False also when fewer bytes were accepted than given. The file is closed when the function
// returns.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Most tests are tables of worked examples. What they share is the core and, through it, the
// document, whose resolution the unit conversions read; a test that changes the resolution has to
// put 96 back.
class TestZMath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase() { m_core.stop(); }

    void angleByLine_data();
    void angleByLine();
    void thirdPoint_data();
    void thirdPoint();
    void directionPoint_data();
    void directionPoint();
    void directionPointByAngle_data();
    void directionPointByAngle();
    void distanceToLine_data();
    void distanceToLine();
    void perpendicularFoot_data();
    void perpendicularFoot();
    void intersection_data();
    void intersection();
    void lineIntersectTypes_data();
    void lineIntersectTypes();
    void smallHelpers();
    void fuzzyComppare_data();
    void fuzzyComppare();
    void wrapValue_data();
    void wrapValue();
    void wrapValueMatchesPeriodLoop();
    void wrapValueExtremeInput_data();
    void wrapValueExtremeInput();
    void radialBlurBBX_data();
    void radialBlurBBX();
    void morphBBX_data();
    void morphBBX();
    void morphBBXFromControlPoints_data();
    void morphBBXFromControlPoints();
    void variantListToPoints();
    void splitSubpaths_data();
    void splitSubpaths();
    void splitShapesWithHoles_data();
    void splitShapesWithHoles();
    void scaleImage_data();
    void scaleImage();
    void scaleImageFailures_data();
    void scaleImageFailures();
    void fontSizeConversions_data();
    void fontSizeConversions();
    void unitConversions_data();
    void unitConversions();
    void unitConversionsFollowDocumentResolution();
    void reachableFromQml();

private:
    ZekraCoreFixture m_core;
    // The test's own instance, used from C++. The QML test goes through the zMath object that the
    // engine knows.
    ZMath m_math;
};

// Angles are in degrees and grow counter-clockwise as seen on screen. Since y grows downwards, the
// point (10, -10) lies up and to the right, at 45, and straight down is 270.
void TestZMath::angleByLine_data()
{
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<QPointF>("p2");
    QTest::addColumn<double>("angle");

    QTest::newRow("up-right is 45") << QPointF(0, 0) << QPointF(10, -10) << 45.0;
    QTest::newRow("down is 270") << QPointF(0, 0) << QPointF(0, 10) << 270.0;
    QTest::newRow("left is 180") << QPointF(3, 3) << QPointF(-7, 3) << 180.0;
    // Two equal points have no direction; the result is 0.
    QTest::newRow("coinciding points") << QPointF(4, 4) << QPointF(4, 4) << 0.0;
}

void TestZMath::angleByLine()
{
    QFETCH(QPointF, p1);
    QFETCH(QPointF, p2);
    QFETCH(double, angle);
    QCOMPARE(m_math.getAngleByLine(p1.x(), p1.y(), p2.x(), p2.y()), angle);
    QCOMPARE(ZMath::getAngleByLine(p1, p2), angle);
}

// The third point lies at a right angle to the direction, on the left or right hand of someone
// walking from cur towards direction. Walking east, the left hand points up the screen, so y goes
// from 10 to 10 - 5 = 5.
void TestZMath::thirdPoint_data()
{
    QTest::addColumn<QPointF>("cur");
    QTest::addColumn<QPointF>("direction");
    QTest::addColumn<bool>("left");
    QTest::addColumn<double>("distance");
    QTest::addColumn<QPointF>("expected");

    QTest::newRow("east, left") << QPointF(10, 10) << QPointF(20, 10) << true << 5.0
                                << QPointF(10, 5);
    QTest::newRow("east, right") << QPointF(10, 10) << QPointF(20, 10) << false << 5.0
                                 << QPointF(10, 15);
    // Walking down the screen, the left hand points to +x.
    QTest::newRow("south, left") << QPointF(0, 0) << QPointF(0, 10) << true << 3.0 << QPointF(3, 0);
    // A negative distance changes sides: -5 to the left ends where 5 to the right does.
    QTest::newRow("negative distance")
        << QPointF(10, 10) << QPointF(20, 10) << true << -5.0 << QPointF(10, 15);
}

void TestZMath::thirdPoint()
{
    QFETCH(QPointF, cur);
    QFETCH(QPointF, direction);
    QFETCH(bool, left);
    QFETCH(double, distance);
    QFETCH(QPointF, expected);

    VERIFY_NEAR(m_math.getThirdPoint(cur, direction, left, distance), expected, 1e-9);
    // The angle form and the general offset form with 90 degrees must land on the same point as
    // the form that takes a direction point.
    const double angle = ZMath::getAngleByLine(cur, direction);
    VERIFY_NEAR(m_math.getThirdPoint(cur, angle, left, distance), expected, 1e-9);
    VERIFY_NEAR(ZMath::getOffsetAnglePoint(cur, direction, 90, left, distance), expected, 1e-9);
}

void TestZMath::directionPoint_data()
{
    QTest::addColumn<QPointF>("cur");
    QTest::addColumn<QPointF>("direction");
    QTest::addColumn<double>("distance");
    QTest::addColumn<QPointF>("expected");

    QTest::newRow("towards") << QPointF(0, 0) << QPointF(10, 0) << 4.0 << QPointF(4, 0);
    // The distance is not limited to the direction point: (3, 4) is 5 away, so a distance of 10
    // doubles it to (6, 8).
    QTest::newRow("past the point") << QPointF(0, 0) << QPointF(3, 4) << 10.0 << QPointF(6, 8);
    QTest::newRow("negative points away")
        << QPointF(1, 1) << QPointF(1, 11) << -5.0 << QPointF(1, -4);
    // With no direction to follow, the distance of 7 is ignored.
    QTest::newRow("coinciding gives the direction point")
        << QPointF(3, 4) << QPointF(3, 4) << 7.0 << QPointF(3, 4);
}

void TestZMath::directionPoint()
{
    QFETCH(QPointF, cur);
    QFETCH(QPointF, direction);
    QFETCH(double, distance);
    QFETCH(QPointF, expected);
    VERIFY_NEAR(m_math.getDirectionPoint(cur, direction, distance), expected, 1e-9);
}

// The point is x + distance * cos(angle), y - distance * sin(angle); the minus makes 90 point up
// the screen. For -45 and a distance of sqrt(2) both parts are 1, giving (1, 1).
void TestZMath::directionPointByAngle_data()
{
    QTest::addColumn<QPointF>("cur");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("distance");
    QTest::addColumn<QPointF>("expected");

    QTest::newRow("90 points up the screen") << QPointF(5, 5) << 90.0 << 10.0 << QPointF(5, -5);
    QTest::newRow("0 points right") << QPointF(0, 0) << 0.0 << 3.0 << QPointF(3, 0);
    QTest::newRow("270 points down") << QPointF(1, 1) << 270.0 << 4.0 << QPointF(1, 5);
    QTest::newRow("-45") << QPointF(0, 0) << -45.0 << std::sqrt(2.0) << QPointF(1, 1);
}

void TestZMath::directionPointByAngle()
{
    QFETCH(QPointF, cur);
    QFETCH(double, angle);
    QFETCH(double, distance);
    QFETCH(QPointF, expected);
    VERIFY_NEAR(m_math.getDirectionPoint(cur, angle, distance), expected, 1e-9);
}

// The sign is that of the cross product of p2 - p1 and pos - p1. In the first row that is (2, 0) x
// (-1, -1) = -2, and dividing by the length 2 gives -1. Swapping the line's points flips the sign.
void TestZMath::distanceToLine_data()
{
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<QPointF>("p2");
    QTest::addColumn<double>("signedDistance");

    QTest::newRow("below, left to right")
        << QPointF(0, 0) << QPointF(1, 1) << QPointF(3, 1) << -1.0;
    QTest::newRow("below, right to left") << QPointF(0, 0) << QPointF(3, 1) << QPointF(1, 1) << 1.0;
    QTest::newRow("diagonal") << QPointF(0, 2) << QPointF(0, 0) << QPointF(2, 2) << std::sqrt(2.0);
    // The line counts as endless: x = 7 lies past both points, yet the distance is 0.
    QTest::newRow("on the line") << QPointF(7, 1) << QPointF(1, 1) << QPointF(3, 1) << 0.0;
    // Equal points define no line, and the result is 0, not the distance to that point.
    QTest::newRow("coinciding line points")
        << QPointF(0, 0) << QPointF(2, 2) << QPointF(2, 2) << 0.0;
}

void TestZMath::distanceToLine()
{
    QFETCH(QPointF, pos);
    QFETCH(QPointF, p1);
    QFETCH(QPointF, p2);
    QFETCH(double, signedDistance);
    QCOMPARE(m_math.distanceToLine(pos, p1, p2, true), signedDistance);
    QCOMPARE(m_math.distanceToLine(pos, p1, p2, false), std::abs(signedDistance));
    // Without the last argument the distance is unsigned.
    QCOMPARE(m_math.distanceToLine(pos, p1, p2), std::abs(signedDistance));
}

void TestZMath::perpendicularFoot_data()
{
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<QPointF>("p2");
    QTest::addColumn<QPointF>("expected");

    QTest::newRow("horizontal") << QPointF(5, 5) << QPointF(0, 0) << QPointF(10, 0)
                                << QPointF(5, 0);
    // The foot is p1 plus the share of p2 - p1 that pos projects to: (0, 10) on (10, 10) gives 100
    // / 200 = 0.5, hence (5, 5).
    QTest::newRow("diagonal") << QPointF(0, 10) << QPointF(0, 0) << QPointF(10, 10)
                              << QPointF(5, 5);
    // The share may exceed 1, here 2, so the foot can lie beyond p2.
    QTest::newRow("beyond the segment")
        << QPointF(20, 3) << QPointF(0, 0) << QPointF(10, 0) << QPointF(20, 0);
    QTest::newRow("point on the line")
        << QPointF(2, 2) << QPointF(0, 0) << QPointF(10, 10) << QPointF(2, 2);
    // For a line without length the result is a default point, not the shared point (3, 3).
    QTest::newRow("coinciding line points")
        << QPointF(5, 5) << QPointF(3, 3) << QPointF(3, 3) << QPointF(0, 0);
}

void TestZMath::perpendicularFoot()
{
    QFETCH(QPointF, pos);
    QFETCH(QPointF, p1);
    QFETCH(QPointF, p2);
    QFETCH(QPointF, expected);
    VERIFY_NEAR(m_math.pointToLineVerticalPoint(pos, p1, p2), expected, 1e-9);
}

void TestZMath::intersection_data()
{
    QTest::addColumn<QLineF>("standard");
    QTest::addColumn<QLineF>("revolve");
    QTest::addColumn<double>("standardAngle");
    QTest::addColumn<double>("revolveAngle");
    QTest::addColumn<QPointF>("expected");

    // The given angle replaces the line's own direction and is not added to it. The second line
    // runs down from (5, 5), but at 90 degrees it is the vertical through x = 5 and meets y = 0 at
    // (5, 0).
    QTest::newRow("axis lines") << QLineF(0, 0, 10, 0) << QLineF(5, 5, 5, 10) << 0.0 << 90.0
                                << QPointF(5, 0);
    // Both lines are turned before they are crossed: 45 degrees up from the origin meets the
    // vertical through x = 10 at y = -10.
    QTest::newRow("turned lines") << QLineF(0, 0, 10, 0) << QLineF(10, 0, 20, 0) << 45.0 << 90.0
                                  << QPointF(10, -10);
    QTest::newRow("outside both segments")
        << QLineF(0, 0, 1, 0) << QLineF(100, 50, 100, 51) << 0.0 << 90.0 << QPointF(100, 0);
    // 30 and 210 degrees are the same line direction, so there is no single crossing and (0, 0)
    // comes back. The two zero-length rows give the same result.
    QTest::newRow("parallel after turning")
        << QLineF(0, 0, 10, 0) << QLineF(0, 5, 0, 10) << 30.0 << 210.0 << QPointF(0, 0);
    QTest::newRow("zero-length standard")
        << QLineF(1, 1, 1, 1) << QLineF(5, 5, 5, 10) << 0.0 << 90.0 << QPointF(0, 0);
    QTest::newRow("zero-length revolve")
        << QLineF(0, 0, 10, 0) << QLineF(5, 5, 5, 5) << 0.0 << 90.0 << QPointF(0, 0);
}

void TestZMath::intersection()
{
    QFETCH(QLineF, standard);
    QFETCH(QLineF, revolve);
    QFETCH(double, standardAngle);
    QFETCH(double, revolveAngle);
    QFETCH(QPointF, expected);
    const QPointF actual = m_math.intersection(
        standard.x1(), standard.y1(), standard.x2(), standard.y2(), revolve.x1(), revolve.y1(),
        revolve.x2(), revolve.y2(), standardAngle, revolveAngle);
    VERIFY_NEAR(actual, expected, 1e-9);
}

void TestZMath::lineIntersectTypes_data()
{
    QTest::addColumn<QLineF>("a");
    QTest::addColumn<QLineF>("b");
    QTest::addColumn<int>("type");
    QTest::addColumn<QPointF>("point");

    // The same value the test puts into its output points beforehand. Finding it again shows that
    // nothing was written.
    const QPointF untouched(-7, -7);
    QTest::newRow("crossing segments") << QLineF(0, 0, 10, 10) << QLineF(0, 10, 10, 0)
                                       << int(QLineF::BoundedIntersection) << QPointF(5, 5);
    // The lines y = x and y = 10 - x meet at (5, 5), while both segments end at x = 1. The point
    // is still delivered, and just the type tells the difference.
    QTest::newRow("lines cross outside") << QLineF(0, 0, 1, 1) << QLineF(0, 10, 1, 9)
                                         << int(QLineF::UnboundedIntersection) << QPointF(5, 5);
    QTest::newRow("parallel") << QLineF(0, 0, 10, 0) << QLineF(0, 1, 10, 1)
                              << int(QLineF::NoIntersection) << untouched;
    QTest::newRow("degenerate") << QLineF(2, 2, 2, 2) << QLineF(0, 1, 10, 1)
                                << int(QLineF::NoIntersection) << untouched;
}

void TestZMath::lineIntersectTypes()
{
    QFETCH(QLineF, a);
    QFETCH(QLineF, b);
    QFETCH(int, type);
    QFETCH(QPointF, point);

    // Preset to the marker value from the data table, so an unwanted write is noticed.
    QPointF byPoints(-7, -7);
    QCOMPARE(int(ZMath::intersectLines(a.p1(), a.p2(), b.p1(), b.p2(), &byPoints)), type);
    VERIFY_NEAR(byPoints, point, 1e-9);
    QPointF byCoordinates(-7, -7);
    QCOMPARE(int(ZMath::intersectLines(a.x1(), a.y1(), a.x2(), a.y2(), b.x1(), b.y1(), b.x2(),
                                       b.y2(), &byCoordinates)),
             type);
    VERIFY_NEAR(byCoordinates, point, 1e-9);
    // True for a crossing inside both segments; one on their extensions does not count.
    QCOMPARE(ZMath::isSegmentsIntersect(a.p1(), a.p2(), b.p1(), b.p2()),
             type == QLineF::BoundedIntersection);
}

void TestZMath::smallHelpers()
{
    // The differences are 3 and 4, so the square is 9 + 16 = 25 and the distance 5.
    QCOMPARE(ZMath::distanceSquared(QPointF(1, 1), QPointF(4, 5)), 25.0);
    QCOMPARE(ZMath::distance(QPointF(1, 1), QPointF(4, 5)), 5.0);
    QCOMPARE(m_math.distance(1, 1, 4, 5), 5.0);

    // (0,1) points down the screen, clockwise of +x.
    QCOMPARE(ZMath::crossProduct(QPointF(1, 0), QPointF(0, 1)), 1.0);
    QCOMPARE(ZMath::crossProduct(QPointF(1, 0), QPointF(0, -1)), -1.0);
    // Opposite directions are parallel too, so the product is 0.
    QCOMPARE(ZMath::crossProduct(QPointF(2, 2), QPointF(-3, -3)), 0.0);

    // Fewer than two points have no length. The three points below add up to 5 + 6 = 11.
    QCOMPARE(ZMath::polylineLength({}), 0.0);
    QCOMPARE(ZMath::polylineLength({ QPointF(9, 9) }), 0.0);
    QCOMPARE(ZMath::polylineLength({ QPointF(0, 0), QPointF(3, 4), QPointF(3, 10) }), 11.0);

    // The offset is measured from the direction of the second point: 45 degrees to the left of
    // east is up and to the right, and a length of sqrt(2) gives 1 on each axis.
    VERIFY_NEAR(ZMath::getOffsetAnglePoint(QPointF(0, 0), QPointF(10, 0), 45, true, std::sqrt(2.0)),
                QPointF(1, -1), 1e-9);
    VERIFY_NEAR(
        ZMath::getOffsetAnglePoint(QPointF(0, 0), QPointF(10, 0), 45, false, std::sqrt(2.0)),
        QPointF(1, 1), 1e-9);
}

// The tolerance is relative to the values, about 12 digits: at 1.0 a difference of 1e-13 is
// accepted and 1e-11 is not. It shrinks to nothing at 0, so 1e-300 does not equal 0.
void TestZMath::fuzzyComppare_data()
{
    QTest::addColumn<double>("v1");
    QTest::addColumn<double>("v2");
    QTest::addColumn<bool>("equal");

    QTest::newRow("zero and tiny") << 0.0 << 1e-300 << false;
    QTest::newRow("zero and zero") << 0.0 << 0.0 << true;
    QTest::newRow("within 12 digits") << 1.0 << 1.0 + 1e-13 << true;
    QTest::newRow("beyond 12 digits") << 1.0 << 1.0 + 1e-11 << false;
    QTest::newRow("large values") << 1e300 << 1e300 * (1 + 1e-13) << true;
    QTest::newRow("negative equal") << -5.5 << -5.5 << true;
    QTest::newRow("opposite signs") << -1.0 << 1.0 << false;
    QTest::newRow("nan") << qQNaN() << qQNaN() << false;
}

void TestZMath::fuzzyComppare()
{
    QFETCH(double, v1);
    QFETCH(double, v2);
    QFETCH(bool, equal);
    QCOMPARE(m_math.fuzzyComppare(v1, v2), equal);
    // Swapping the arguments must not change the answer.
    QCOMPARE(m_math.fuzzyComppare(v2, v1), equal);
}

// Whole periods of max - min are added or taken away until the value lies in the range, both
// bounds included. So 190 in -180..180 becomes 190 - 360 = -170.
void TestZMath::wrapValue_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("expected");

    QTest::newRow("one period above") << 370.0 << 0.0 << 360.0 << 10.0;
    QTest::newRow("max stays") << 360.0 << 0.0 << 360.0 << 360.0;
    QTest::newRow("min stays") << 0.0 << 0.0 << 360.0 << 0.0;
    QTest::newRow("below min") << -10.0 << 0.0 << 360.0 << 350.0;
    // Coming from above, the value stops at the first result not over max: 720 ends on 360, not on
    // 0. From below, -360 stops on 0 in the same way.
    QTest::newRow("two periods ends on max") << 720.0 << 0.0 << 360.0 << 360.0;
    QTest::newRow("minus one period ends on min") << -360.0 << 0.0 << 360.0 << 0.0;
    QTest::newRow("several periods") << 1080.5 << 0.0 << 360.0 << 0.5;
    QTest::newRow("several periods below") << -1079.5 << 0.0 << 360.0 << 0.5;
    QTest::newRow("symmetric range") << 190.0 << -180.0 << 180.0 << -170.0;
    // A range that is empty or reversed has no period, so the value comes back unchanged.
    QTest::newRow("empty range") << 5.0 << 3.0 << 3.0 << 5.0;
    QTest::newRow("reversed range") << 5.0 << 10.0 << 0.0 << 5.0;
}

void TestZMath::wrapValue()
{
    QFETCH(double, value);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, expected);
    QCOMPARE(ZMath::wrapValue(value, min, max), expected);
}

void TestZMath::wrapValueMatchesPeriodLoop()
{
    // The closed form agrees with adding or subtracting whole periods, boundaries included.
    const QList<QPair<double, double>> ranges = {
        { 0, 360 }, { -180, 180 }, { 0.1, 0.7 }, { -3, 5 }
    };
    for (const auto &range : ranges) {
        const double period = range.second - range.first;
        // Sixteen steps make one period. For 0..360 a step is 22.5, which a double holds exactly,
        // so v lands right on both bounds as well as between them.
        for (double v = range.first - 4 * period; v <= range.second + 4 * period;
             v += period / 16) {
            const double expected = wrapByLoop(v, range.first, range.second);
            const double actual = ZMath::wrapValue(v, range.first, range.second);
            // The tolerance grows with the range: 3.6e-7 for a period of 360 and 6e-10 for 0.6.
            QVERIFY2(std::abs(actual - expected) <= 1e-9 * period,
                     qPrintable(QStringLiteral("%1 in [%2, %3]: %4, loop %5")
                                    .arg(v)
                                    .arg(range.first)
                                    .arg(range.second)
                                    .arg(actual)
                                    .arg(expected)));
        }
    }
}

void TestZMath::wrapValueExtremeInput_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");

    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("+inf") << inf << 0.0 << 360.0;
    QTest::newRow("-inf") << -inf << 0.0 << 360.0;
    QTest::newRow("nan") << qQNaN() << 0.0 << 360.0;
    QTest::newRow("huge") << 1e300 << 0.0 << 360.0;
    QTest::newRow("huge negative") << -1e300 << 0.0 << 360.0;
    // value - min would be 2.7e308, above the largest double of about 1.8e308, so a plain
    // subtraction would give infinity.
    QTest::newRow("difference overflows") << 1.7e308 << -1e308 << -0.9e308;
    QTest::newRow("bounds too far apart") << -inf / 2 << -1e308 << 1e308;
    QTest::newRow("largest below") << -1.7e308 << 1e308 << 1.5e308;
}

void TestZMath::wrapValueExtremeInput()
{
    QFETCH(double, value);
    QFETCH(double, min);
    QFETCH(double, max);

    QElapsedTimer timer;
    timer.start();
    const double result = ZMath::wrapValue(value, min, max);
    if (!std::isfinite(value)) {
        // Non-finite input comes back as it went in, bit for bit in kind.
        QCOMPARE(std::isnan(result), std::isnan(value));
        // NaN is not equal to itself, so for it the check of its kind above has to do.
        if (!std::isnan(value))
            QCOMPARE(result, value);
    } else {
        // For finite input just the range is checked: near 1e300 neighbouring doubles lie much
        // further apart than 360, so no particular result could be called exact.
        QVERIFY2(result >= min && result <= max, qPrintable(QString::number(result)));
    }
}

void TestZMath::radialBlurBBX_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QRectF>("expected");

    // Turned by 180 degrees both ways, each point sweeps a full circle. The box is therefore the
    // square around the circle through the farthest corner, here hypot(50, 25) from the centre.
    const double r1 = std::hypot(50.0, 25.0);
    QTest::newRow("half turn about the centre") << QRectF(0, 0, 100, 50) << QPointF(50, 25) << 180.0
                                                << QRectF(50 - r1, 25 - r1, 2 * r1, 2 * r1);
    // The offset counts from the rectangle's top-left corner: (10, 20) + (10, 10) puts the centre
    // at (20, 30). The farthest corner is (110, 70), which is 90 and 40 away.
    const double r2 = std::hypot(90.0, 40.0);
    QTest::newRow("half turn, off-centre, offset from the top-left")
        << QRectF(10, 20, 100, 50) << QPointF(10, 10) << 180.0
        << QRectF(20 - r2, 30 - r2, 2 * r2, 2 * r2);
    // About the top-left corner by +-90: the bottom-right corner reaches its full radius on
    // the right and at the bottom; the top-right and bottom-left corners reach -10 above and
    // to the left.
    const double r3 = std::hypot(10.0, 10.0);
    QTest::newRow("quarter turn about a corner")
        << QRectF(0, 0, 10, 10) << QPointF(0, 0) << 90.0 << QRectF(-10, -10, 10 + r3, 10 + r3);
}

void TestZMath::radialBlurBBX()
{
    QFETCH(QRectF, rect);
    QFETCH(QPointF, offset);
    QFETCH(double, angle);
    QFETCH(QRectF, expected);
    VERIFY_NEAR(m_math.getRadialBlurBBX(rect, offset, angle), expected, 1e-6);

    // No angle: the rectangle comes back exactly.
    const QRectF same = m_math.getRadialBlurBBX(rect, offset, 0);
    // Compared field by field because QRectF's own == allows small differences.
    QVERIFY(same.x() == rect.x() && same.y() == rect.y() && same.width() == rect.width() &&
            same.height() == rect.height());
}

// The band has the given height and lies along the path. The third column is the share of the
// height on the left-hand side of the travel direction: at 0.5 a height of 4 spans -2 to 2.
void TestZMath::morphBBX_data()
{
    QTest::addColumn<QPainterPath>("path");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("precent");
    QTest::addColumn<int>("grid");
    QTest::addColumn<QRectF>("bbx");

    QTest::newRow("empty path") << QPainterPath() << 10.0 << 0.5 << 10 << QRectF(0, 0, 0, 0);
    QTest::newRow("lone move-to") << QPainterPath(QPointF(5, 5)) << 10.0 << 0.5 << 10
                                  << QRectF(0, 0, 0, 0);
    // The grid grows with the path's length but stays within 10 and 800: length 40 gets the
    // minimum, 100 gets 12 and 100000 the maximum.
    QTest::newRow("length 40, at least 10 steps")
        << line({ 0, 0 }, { 40, 0 }) << 4.0 << 0.5 << 10 << QRectF(0, -2, 40, 4);
    QTest::newRow("length 100, 12 steps")
        << line({ 0, 0 }, { 100, 0 }) << 4.0 << 0.5 << 12 << QRectF(0, -2, 100, 4);
    QTest::newRow("length 100000, at most 800 steps")
        << line({ 0, 0 }, { 100000, 0 }) << 4.0 << 0.5 << 800 << QRectF(0, -2, 100000, 4);
    QTest::newRow("band centred on the path")
        << line({ 5, 20 }, { 105, 20 }) << 10.0 << 0.5 << 12 << QRectF(5, 15, 100, 10);
    // Travelling to +x, the right-hand side is down the screen.
    QTest::newRow("path on the band's top edge")
        << line({ 5, 20 }, { 105, 20 }) << 10.0 << 0.0 << 12 << QRectF(5, 20, 100, 10);
    // With a share of 1 the whole band lies above a path running to the right, from 10 to 20 for a
    // path at y = 20.
    QTest::newRow("path on the band's bottom edge")
        << line({ 5, 20 }, { 105, 20 }) << 10.0 << 1.0 << 12 << QRectF(5, 10, 100, 10);
    QTest::newRow("downward path")
        << line({ 0, 0 }, { 0, 80 }) << 10.0 << 0.5 << 10 << QRectF(-5, 0, 10, 80);
}

void TestZMath::morphBBX()
{
    QFETCH(QPainterPath, path);
    QFETCH(double, height);
    QFETCH(double, precent);
    QFETCH(int, grid);
    QFETCH(QRectF, bbx);

    const QVariantMap result = ZMath::getMorphEffectBBX(path, height, precent);
    // The map has exactly these two entries, and QVariantMap returns its keys sorted.
    QCOMPARE(result.keys(), QStringList({ "bbx", "grid" }));
    // The stored types are checked too, since toInt() and toRectF() on their own could hide a
    // conversion.
    QCOMPARE(result.value("grid").userType(), int(QMetaType::Int));
    QCOMPARE(result.value("grid").toInt(), grid);
    QCOMPARE(result.value("bbx").userType(), int(QMetaType::QRectF));
    VERIFY_NEAR(result.value("bbx").toRectF(), bbx, 1e-6);
}

void TestZMath::morphBBXFromControlPoints_data()
{
    QTest::addColumn<bool>("arc");
    QTest::addColumn<QVariantList>("cps");
    QTest::addColumn<int>("grid");
    QTest::addColumn<QRectF>("bbx");

    // Wraps the points in variants, the form in which the lists arrive from QML.
    auto pts = [](const QList<QPointF> &points) {
        QVariantList list;
        for (const QPointF &p : points)
            list << QVariant(p);
        return list;
    };
    // A curve takes three points per node. Here the three are equal at both nodes, which makes a
    // straight line of length 100 with the same result as the matching row in morphBBX_data().
    QTest::newRow("curve: straight nodes")
        << false << pts({ { 0, 0 }, { 0, 0 }, { 0, 0 }, { 100, 0 }, { 100, 0 }, { 100, 0 } }) << 12
        << QRectF(0, -2, 100, 4);
    // Three points are one node, which is not enough for a path. The result is still a full map,
    // with the smallest grid and an empty rectangle.
    QTest::newRow("curve: one node only")
        << false << pts({ { 0, 0 }, { 5, 5 }, { 10, 10 } }) << 10 << QRectF();
    // Half circle of radius 20 over the top: 62.8 long, so 10 steps, one sample at its apex.
    QTest::newRow("arc: half circle")
        << true << pts({ { 0, -20 }, { -20, 0 }, { 20, 0 } }) << 10 << QRectF(-22, -22, 44, 22);
    // An arc needs three points: one that it passes, followed by its two ends. With two the result
    // is the empty one.
    QTest::newRow("arc: two points") << true << pts({ { 0, -20 }, { -20, 0 } }) << 10 << QRectF();
}

void TestZMath::morphBBXFromControlPoints()
{
    QFETCH(bool, arc);
    QFETCH(QVariantList, cps);
    QFETCH(int, grid);
    QFETCH(QRectF, bbx);

    const QVariantMap result =
        arc ? m_math.getArcMorphEffectBBX(cps, 4, 0.5) : m_math.getCurveMorphEffectBBX(cps, 4, 0.5);
    QCOMPARE(result.value("grid").toInt(), grid);
    // Coarser than for straight paths, as a painter path approximates circular arcs with cubic
    // curves.
    VERIFY_NEAR(result.value("bbx").toRectF(), bbx, 0.01);
}

void TestZMath::variantListToPoints()
{
    const QVariantList list = { QPointF(1.5, 2), QPoint(3, 4), QStringLiteral("x"), QVariant(),
                                QVariantMap() };
    // Entries that are not points become (0, 0) and are not skipped, so the positions in the
    // result match those in the list.
    QCOMPARE(::variantListToPoints(list),
             QList<QPointF>({ { 1.5, 2 }, { 3, 4 }, { 0, 0 }, { 0, 0 }, { 0, 0 } }));
    QVERIFY(::variantListToPoints({}).isEmpty());
}

void TestZMath::splitSubpaths_data()
{
    QTest::addColumn<QPainterPath>("path");
    QTest::addColumn<QList<QRectF>>("bounds");
    QTest::addColumn<QList<int>>("elements");

    QTest::newRow("empty") << QPainterPath() << QList<QRectF>() << QList<int>();

    // QPainterPath overwrites a move-to that is directly followed by another, so (50, 50) is gone
    // before the split and (70, 70) at the end is the lone one that remains.
    QPainterPath lone;
    lone.moveTo(50, 50);
    lone.moveTo(0, 0);
    lone.lineTo(10, 0);
    lone.moveTo(70, 70);
    QTest::newRow("lone move-tos dropped")
        << lone << QList<QRectF>({ QRectF(0, 0, 10, 0) }) << QList<int>({ 2 });

    QPainterPath mixed;
    mixed.moveTo(0, 0);
    // The curve takes three elements, so this contour has 1 + 3 + 1 = 5. Its control points lie at
    // y = 10, but the curve itself reaches 0.75 * 10 = 7.5, which is the height expected below.
    mixed.cubicTo(0, 10, 10, 10, 10, 0);
    mixed.lineTo(20, 0);
    mixed.moveTo(30, 30);
    mixed.lineTo(40, 40);
    QTest::newRow("curves kept, order kept")
        << mixed << QList<QRectF>({ QRectF(0, 0, 20, 7.5), QRectF(30, 30, 10, 10) })
        << QList<int>({ 5, 2 });

    QPainterPath shapes;
    shapes.addRect(100, 0, 10, 10);
    shapes.addEllipse(0, 0, 20, 20);
    // A rectangle is a move-to and four lines, 5 elements; an ellipse is a move-to and four curves
    // of three, 13.
    QTest::newRow("closed shapes")
        << shapes << QList<QRectF>({ QRectF(100, 0, 10, 10), QRectF(0, 0, 20, 20) })
        << QList<int>({ 5, 13 });
}

void TestZMath::splitSubpaths()
{
    QFETCH(QPainterPath, path);
    QFETCH(QList<QRectF>, bounds);
    QFETCH(QList<int>, elements);

    // Set to something other than the default, so the check for Qt::OddEvenFill below shows that
    // the parts do not take over the source's rule.
    path.setFillRule(Qt::WindingFill);
    const QList<QPainterPath> parts = ZMath::splitSubpaths(path);
    QCOMPARE(parts.size(), bounds.size());
    // Runs through the source path alongside the parts and carries on from one part to the next,
    // so a missing, repeated or reordered element shifts the comparison.
    int sourceIndex = 0;
    for (int i = 0; i < parts.size(); ++i) {
        VERIFY_NEAR(parts.at(i).boundingRect(), bounds.at(i), 1e-9);
        QCOMPARE(parts.at(i).elementCount(), elements.at(i));
        QCOMPARE(parts.at(i).fillRule(), Qt::OddEvenFill);
        // Every element comes over unchanged, in order (lone move-tos skipped).
        while (sourceIndex + 1 < path.elementCount() && path.elementAt(sourceIndex + 1).isMoveTo())
            ++sourceIndex;
        for (int e = 0; e < parts.at(i).elementCount(); ++e, ++sourceIndex) {
            const QPainterPath::Element a = parts.at(i).elementAt(e);
            const QPainterPath::Element b = path.elementAt(sourceIndex);
            QCOMPARE(int(a.type), int(b.type));
            QCOMPARE(QPointF(a), QPointF(b));
        }
    }
}

void TestZMath::splitShapesWithHoles_data()
{
    QTest::addColumn<QPainterPath>("path");
    QTest::addColumn<QList<QRectF>>("bounds");
    QTest::addColumn<QList<int>>("contours");

    // Special case: when the whole path is a single outline with one hole, it is taken apart into
    // its contours and not returned as one shape.
    QPainterPath ring;
    ring.addRect(0, 0, 100, 100);
    ring.addRect(20, 20, 60, 60);
    QTest::newRow("one ring gives its two contours")
        << ring << QList<QRectF>({ QRectF(0, 0, 100, 100), QRectF(20, 20, 60, 60) })
        << QList<int>({ 1, 1 });

    QPainterPath rings;
    rings.addRect(300, 20, 60, 60); // the large ring's hole comes first
    rings.addRect(0, 0, 100, 100);
    rings.addRect(20, 20, 60, 60);
    rings.addRect(200, 0, 200, 200);
    // The result is ordered by size and not by position in the path: 200x200 comes before 100x100.
    // Each outline takes the hole that lies inside it, even if the hole was added first.
    QTest::newRow("two rings, largest first")
        << rings << QList<QRectF>({ QRectF(200, 0, 200, 200), QRectF(0, 0, 100, 100) })
        << QList<int>({ 2, 2 });

    QPainterPath island;
    island.addRect(0, 0, 100, 100);
    island.addRect(20, 20, 60, 60);
    island.addRect(40, 40, 20, 20);
    // A contour inside a hole is filled again and so begins a shape of its own, with one contour.
    QTest::newRow("island in a hole stays separate")
        << island << QList<QRectF>({ QRectF(0, 0, 100, 100), QRectF(40, 40, 20, 20) })
        << QList<int>({ 2, 1 });

    QPainterPath separate;
    separate.addRect(0, 0, 10, 10);
    separate.addEllipse(50, 0, 40, 40);
    // The ellipse comes first because it is larger, though it was added second.
    QTest::newRow("separate shapes")
        << separate << QList<QRectF>({ QRectF(50, 0, 40, 40), QRectF(0, 0, 10, 10) })
        << QList<int>({ 1, 1 });

    QTest::newRow("single contour") << rectPath(QRectF(0, 0, 5, 5))
                                    << QList<QRectF>({ QRectF(0, 0, 5, 5) }) << QList<int>({ 1 });
    QTest::newRow("empty") << QPainterPath() << QList<QRectF>() << QList<int>();
}

void TestZMath::splitShapesWithHoles()
{
    QFETCH(QPainterPath, path);
    QFETCH(QList<QRectF>, bounds);
    QFETCH(QList<int>, contours);

    const QList<QPainterPath> shapes = ZMath::splitShapesWithHoles(path);
    QCOMPARE(shapes.size(), bounds.size());
    for (int i = 0; i < shapes.size(); ++i) {
        VERIFY_NEAR(shapes.at(i).boundingRect(), bounds.at(i), 1e-9);
        QCOMPARE(contourCount(shapes.at(i)), contours.at(i));
        if (contours.at(i) == 2) { // a shape with its hole: the hole's centre is not filled
            // Within a shape the hole follows its outline, so it is the last contour.
            const QPainterPath hole = ZMath::splitSubpaths(shapes.at(i)).last();
            QVERIFY(!shapes.at(i).contains(hole.boundingRect().center()));
        }
    }
}

void TestZMath::scaleImage_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<QString>("targetName");
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("byteCopy");

    QTest::newRow("wide image limited by width")
        << QSize(310, 200) << QSizeF(150, 100) << "out.png" << false << QSize(150, 96)
        << QByteArray("png") << false;
    QTest::newRow("tall image limited by height")
        << QSize(200, 310) << QSizeF(100, 150) << "out.png" << false << QSize(96, 150)
        << QByteArray("png") << false;
    QTest::newRow("scaled over an existing file")
        << QSize(310, 200) << QSizeF(150, 100) << "out.png" << true << QSize(150, 96)
        << QByteArray("png") << false;
    QTest::newRow("scaled to another format")
        << QSize(400, 400) << QSizeF(200, 200) << "out.jpg" << false << QSize(200, 200)
        << QByteArray("jpeg") << false;
    // An image that already fits is not enlarged. If the target has the same format, the file is
    // copied byte for byte.
    QTest::newRow("fitting image copied") << QSize(100, 50) << QSizeF(1200, 520) << "out.png"
                                          << false << QSize(100, 50) << QByteArray("png") << true;
    // The suffix is compared without regard to case, so "PNG" still counts as the same format.
    QTest::newRow("fitting image replaces an existing file")
        << QSize(100, 50) << QSizeF(1200, 520) << "out.PNG" << true << QSize(100, 50)
        << QByteArray("png") << true;
    // The size fits but the format differs, so a plain copy would put PNG data under a .jpg name;
    // the image has to be encoded anew.
    QTest::newRow("fitting image re-encoded for another suffix")
        << QSize(100, 50) << QSizeF(185, 185) << "out.jpg" << true << QSize(100, 50)
        << QByteArray("jpeg") << false;
}

void TestZMath::scaleImage()
{
    QFETCH(QSize, source);
    QFETCH(QSizeF, box);
    QFETCH(QString, targetName);
    QFETCH(bool, targetExists);
    QFETCH(QSize, expected);
    QFETCH(QByteArray, format);
    QFETCH(bool, byteCopy);

    QTemporaryDir dir;
    const QString sourcePath = dir.filePath(QStringLiteral("source.png"));
    const QString targetPath = dir.filePath(targetName);
    QVERIFY(testImage(source.width(), source.height()).save(sourcePath));
    // The old target is a 7x7 PNG whatever its name says, so it cannot be mistaken for the result.
    if (targetExists)
        QVERIFY(testImage(7, 7).save(targetPath, "png"));

    QVERIFY(ZMath::scaleImage(box.width(), box.height(), sourcePath, targetPath));

    QImageReader reader(targetPath);
    QCOMPARE(reader.format(), format);
    const QImage result = reader.read();
    QCOMPARE(result.size(), expected);
    // Checks both directions: a copy must be identical, and a scaled or converted file must
    // differ.
    QCOMPARE(readAll(targetPath) == readAll(sourcePath), byteCopy);
    // The content is the source's, not an old file's: top-left red, bottom-right blue.
    QVERIFY(qRed(result.pixel(2, 2)) > 200 && qBlue(result.pixel(2, 2)) < 60);
    // Sampled a little inside the corner and against a threshold, because scaling and JPEG both
    // alter colours slightly.
    QVERIFY(qBlue(result.pixel(result.width() - 3, result.height() - 3)) > 200);
    // Just the source and the target may remain. Hidden files are listed too, so a leftover
    // temporary file would be counted.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestZMath::scaleImageFailures_data()
{
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<QString>("targetName");
    QTest::addColumn<QSizeF>("box");
    // Empty stands for "some warning", whose wording is left open.
    QTest::addColumn<QByteArray>("message"); // a debug message expected, if any

    QTest::newRow("missing source")
        << "missing.png"
        << "out.png" << QSizeF(150, 100) << QByteArray("old Path is wrong");
    QTest::newRow("source is not an image")
        << "notes.png"
        << "out.png" << QSizeF(150, 100) << QByteArray("old Path is wrong");
    QTest::newRow("unknown target format") << "source.png"
                                           << "out.xyz" << QSizeF(150, 100) << QByteArray();
    // The image fits into this box, so the row takes the path without scaling, which must refuse
    // the unknown format as well.
    QTest::newRow("copy with unknown target format")
        << "source.png"
        << "out.xyz" << QSizeF(1000, 1000) << QByteArray();
    QTest::newRow("target folder is a file")
        << "source.png"
        << "blocker/out.png" << QSizeF(150, 100) << QByteArray();
    // A width of 0.5 leaves no whole pixel, so there is no image to write.
    QTest::newRow("box under one pixel") << "source.png"
                                         << "out.png" << QSizeF(0.5, 100) << QByteArray();
    QTest::newRow("empty box") << "source.png"
                               << "out.png" << QSizeF(0, 0) << QByteArray();
}

void TestZMath::scaleImageFailures()
{
    QFETCH(QString, sourceName);
    QFETCH(QString, targetName);
    QFETCH(QSizeF, box);
    QFETCH(QByteArray, message);

    QTemporaryDir dir;
    QVERIFY(testImage(310, 200).save(dir.filePath(QStringLiteral("source.png"))));
    // The name promises a PNG, so just reading the content can show that it is not one.
    QVERIFY(writeAll(dir.filePath(QStringLiteral("notes.png")), "not an image"));
    QVERIFY(writeAll(dir.filePath(QStringLiteral("blocker")), "a file, not a folder"));
    const QString targetPath = dir.filePath(targetName);
    const QByteArray old("old target");
    // Nothing can be placed below "blocker", because it is a plain file.
    const bool targetCanExist = !targetName.startsWith(QLatin1String("blocker/"));
    if (targetCanExist)
        QVERIFY(writeAll(targetPath, old));

    // The expected message has to be announced before the call. If it does not come, Qt Test fails
    // the row, so each failure must also be reported.
    if (!message.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, message.constData());
    else
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
    QVERIFY(!ZMath::scaleImage(box.width(), box.height(), dir.filePath(sourceName), targetPath));

    // A failure leaves an existing target as it was and no stray file behind.
    if (targetCanExist)
        QCOMPARE(readAll(targetPath), old);
    // The source, the notes, the blocker and, where possible, the old target: 4 files, or 3
    // without the target.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), targetCanExist ? 4 : 3);
}

void TestZMath::fontSizeConversions_data()
{
    QTest::addColumn<double>("pointSize");
    QTest::newRow("12pt") << 12.0;
    QTest::newRow("72pt") << 72.0;
    QTest::newRow("zero") << 0.0;
    QTest::newRow("fractional") << 10.5;
}

void TestZMath::fontSizeConversions()
{
    QFETCH(double, pointSize);
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // Font sizes follow the screen's logical resolution and not that of the document. At 96 dots
    // per inch, 12 points would be 12 * 96 / 72 = 16 pixels.
    const double dpi = screen->logicalDotsPerInch();
    const double pixels = m_math.fontPixelSizeFormPointSize(pointSize);
    QCOMPARE(pixels, pointSize * dpi / 72);
    QCOMPARE(m_math.fontPointSizeFormPixelSize(pixels), pixels * 72 / dpi);
    // There and back may differ by rounding, so a small absolute tolerance is used, which also
    // works for 0.
    QVERIFY(std::abs(m_math.fontPointSizeFormPixelSize(pixels) - pointSize) < 1e-12);
}

// The unit codes are 0 for pixels, 1 for inches, 2 for centimetres and 3 for millimetres. A
// resolution of -1 means the document's: 2.54 cm at 96 is one inch, so 96 pixels.
void TestZMath::unitConversions_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("setDpi");
    QTest::addColumn<double>("pixels");

    QTest::newRow("pixel") << 0 << 5.0 << -1.0 << 5.0;
    QTest::newRow("inch at 96") << 1 << 1.0 << -1.0 << 96.0;
    QTest::newRow("centimetre at 96") << 2 << 2.54 << -1.0 << 96.0;
    QTest::newRow("millimetre at 96") << 3 << 25.4 << -1.0 << 96.0;
    QTest::newRow("unknown code passes through") << 7 << 5.0 << -1.0 << 5.0;
    QTest::newRow("given resolution") << 1 << 2.0 << 300.0 << 600.0;
    // Zero is taken as given and does not fall back to the document: 2 * 0 = 0.
    QTest::newRow("zero resolution is a resolution") << 1 << 2.0 << 0.0 << 0.0;
}

void TestZMath::unitConversions()
{
    QFETCH(int, unit);
    QFETCH(double, value);
    QFETCH(double, setDpi);
    QFETCH(double, pixels);

    // The rows without a resolution of their own are worked out for 96, so this has to hold first.
    QCOMPARE(document().dpi(), 96.0);
    QCOMPARE(m_math.getPixelSizeByMeasurement(unit, value, setDpi), pixels);
    // The way back has no resolution argument here and uses the document's, so it can be compared
    // in just those rows.
    if (setDpi < 0) {
        QCOMPARE(m_math.getPixelSizeByMeasurement(unit, value), pixels);
        QCOMPARE(m_math.getMeasurementValueByPixel(unit, pixels), value);
    }
}

void TestZMath::unitConversionsFollowDocumentResolution()
{
    ZDocument &doc = document();
    QSignalSpy changed(&doc, &ZDocument::dpiChanged);
    QCOMPARE(m_math.getPixelSizeByMeasurement(2, 1), 96 / 2.54);
    QCOMPARE(m_math.getMeasurementValueByPixel(1, 96), 1.0);

    doc.setDPI(300);
    QCOMPARE(changed.count(), 1);
    // Setting the same value again sends no signal.
    doc.setDPI(300);
    QCOMPARE(changed.count(), 1);
    // 96 pixels at 300 per inch are 0.32 inch, and times 2.54 that is 0.8128 cm.
    QCOMPARE(m_math.getMeasurementValueByPixel(2, 96), 0.8128);
    QCOMPARE(m_math.getPixelSizeByMeasurement(1, 2), 600.0);
    // A given resolution wins over the document's 300: 2 * 72 = 144.
    QCOMPARE(m_math.getPixelSizeByMeasurement(1, 2, 72), 144.0);

    // A resolution with no unit length leaves pixel values as pixels, with a warning.
    doc.setDPI(0);
    // This covers the inch conversion. The pixel conversion after it needs no resolution and
    // returns its value unchanged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("resolution")));
    QCOMPARE(m_math.getMeasurementValueByPixel(1, 50), 50.0);
    QCOMPARE(m_math.getMeasurementValueByPixel(0, 50), 50.0);

    // Puts back the value that other tests expect, such as the inches in reachableFromQml(). The
    // three signals are for 300, 0 and 96.
    doc.setDPI(96);
    QCOMPARE(changed.count(), 3);
}

void TestZMath::reachableFromQml()
{
    // The bindings call the methods while the object is created, so a method or argument type that
    // QML cannot use shows up as a wrong property value below.
    QScopedPointer<QObject> object(m_core.createQml(
        "import QtQml 2.2\n"
        "QtObject {\n"
        "  property real angle: zMath.getAngleByLine(0, 0, 10, -10)\n"
        "  property bool same: zMath.fuzzyComppare(1, 1 + 1e-13)\n"
        "  property real pixels: zMath.fontPixelSizeFormPointSize(72)\n"
        "  property real points: zMath.fontPointSizeFormPixelSize(96)\n"
        "  property int grid: zMath.getCurveMorphEffectBBX([Qt.point(0, 0), Qt.point(0, 0),"
        "      Qt.point(0, 0), Qt.point(100, 0), Qt.point(100, 0), Qt.point(100, 0)],"
        "      4, 0.5).grid\n"
        "  property rect bbx: zMath.getArcMorphEffectBBX([Qt.point(0, -20),"
        "      Qt.point(-20, 0), Qt.point(20, 0)], 4, 0.5).bbx\n"
        "  property real inches: zMath.getMeasurementValueByPixel(1, 192)\n"
        "}\n"));
    QVERIFY(object);
    QCOMPARE(object->property("angle").toDouble(), 45.0);
    QCOMPARE(object->property("same").toBool(), true);
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    QCOMPARE(object->property("pixels").toDouble(), dpi);
    // 96 pixels back to points at the screen's resolution, the reverse of the line above.
    QCOMPARE(object->property("points").toDouble(), 96 * 72 / dpi);
    QCOMPARE(object->property("grid").toInt(), 12);
    VERIFY_NEAR(object->property("bbx").toRectF(), QRectF(-22, -22, 44, 22), 0.01);
    // 192 pixels at the document's 96 per inch are 2 inches.
    QCOMPARE(object->property("inches").toDouble(), 2.0);

    // The parameter names the effect editors pass by are kept as they are spelled.
    const QMetaObject *meta = &ZMath::staticMetaObject;
    // The lookup needs the exact signature in the meta-object's form, without spaces or parameter
    // names.
    for (const char *signature : { "getCurveMorphEffectBBX(QVariantList,double,double)",
                                   "getArcMorphEffectBBX(QVariantList,double,double)" }) {
        const int index = meta->indexOfMethod(signature);
        QVERIFY(index >= 0);
        // Renaming the last parameter would still compile, so the spelling is fixed here.
        QCOMPARE(meta->method(index).parameterNames().last(), QByteArray("pathPositionPrecent"));
    }
}

ZEKRA_TEST_MAIN(TestZMath)
#include "tst_zmath.moc"
