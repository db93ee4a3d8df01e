// Line-end arrow heads: the settings object, the head builders and the outline of an arrowed
// line.
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "document/geometry/ZLineArrow.h"
#include "pathmath/ZPathMath.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/CommonGeometry/ZShapeLine.h"
#include "visuals/LineArrow/ZLAOperatorBase.h"
#include "visuals/ZClassRegistry.h"

#include <QLineF>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QTransform>
#include <QtMath>

#include <cmath>
#include <memory>

Q_DECLARE_METATYPE(QPainterPath)

namespace {

const double kTolerance = 0.05; // Qt's arc-length lookups are accurate to about 0.01.

QPainterPath straight(const QPointF &from, const QPointF &to)
{
    QPainterPath path;
    path.moveTo(from);
    path.lineTo(to);
    return path;
}

bool isFinite(const QPainterPath &path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (!std::isfinite(e.x) || !std::isfinite(e.y))
            return false;
    }
    return true;
}

using ZTestCompare::near;

QString describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2) - (%3, %4)")
        .arg(r.left())
        .arg(r.top())
        .arg(r.right())
        .arg(r.bottom());
}

std::unique_ptr<ZLAOperatorBase> createHead(int type)
{
    return std::unique_ptr<ZLAOperatorBase>(static_cast<ZLAOperatorBase *>(
        createObjectByClassName("ZLAOperator" + QByteArray::number(type))));
}

// A head builder set up and built the way the stroker does it.
std::unique_ptr<ZLAOperatorBase> buildHead(int type, const QPainterPath &path, int size,
                                           double penWidth, bool isBegin)
{
    std::unique_ptr<ZLAOperatorBase> head = createHead(type);
    if (!head)
        return head;
    head->setup(ZPathMath::getInstance()->forcePathToCurve(path), type, size, penWidth, isBegin);
    head->buildHead();
    return head;
}

QPainterPath drawArrows(const QPen &pen, const QPainterPath &path, int beginType, int endType,
                        int beginSize = 5, int endSize = 5)
{
    ZLineArrow arrow;
    arrow.setBeginType(beginType);
    arrow.setEndType(endType);
    arrow.setBeginSize(beginSize);
    arrow.setEndSize(endSize);
    QPainterPath outline;
    outline.addRect(-500, -500, 10, 10); // replaced
    arrow.drawArrows(pen, path, &outline);
    return outline;
}

// path seen from the tip: moved and turned so that the tip is the origin and the line arrives
// from -x.
QPainterPath inTipFrame(const QPainterPath &path, const QPointF &from, const QPointF &tip)
{
    QTransform frame;
    frame.rotate(QLineF(from, tip).angle());
    frame.translate(-tip.x(), -tip.y());
    return frame.map(path);
}

} // namespace

class TestZLineArrow : public QObject
{
    Q_OBJECT

private slots:
    void copyCompare_data()
    {
        QTest::addColumn<int>("field");
        QTest::newRow("begin type") << 0;
        QTest::newRow("end type") << 1;
        QTest::newRow("begin size") << 2;
        QTest::newRow("end size") << 3;
    }

    // The copying constructor and copyFrom take all four values; equals compares all four.
    void copyCompare()
    {
        QFETCH(int, field);
        QObject owner;
        ZLineArrow source;
        source.setBeginType(3);
        source.setEndType(14);
        source.setBeginSize(2);
        source.setEndSize(9);

        const ZLineArrow copy(source, &owner);
        QCOMPARE(copy.parent(), &owner);
        QVERIFY(copy.equals(source));
        QVERIFY(source.equals(copy));

        ZLineArrow other;
        QVERIFY(!other.equals(source));
        other.copyFrom(source);
        QVERIFY(other.equals(source));
        QCOMPARE(
            (QList<int> { other.beginType(), other.endType(), other.beginSize(), other.endSize() }),
            (QList<int> { 3, 14, 2, 9 }));

        switch (field) {
        case 0:
            other.setBeginType(4);
            break;
        case 1:
            other.setEndType(4);
            break;
        case 2:
            other.setBeginSize(4);
            break;
        default:
            other.setEndSize(4);
            break;
        }
        QVERIFY(!other.equals(source));
        QVERIFY(!source.equals(other));
    }

    // Without heads, or on a closed outline, the result is just the pen's stroke of the path.
    void plainStroke_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("beginType");
        QTest::addColumn<int>("endType");
        QTest::newRow("open, no heads") << false << 0 << 0;
        QTest::newRow("closed, heads set") << true << 1 << 3;
    }

    void plainStroke()
    {
        QFETCH(bool, closed);
        QFETCH(int, beginType);
        QFETCH(int, endType);

        std::unique_ptr<ZGeometry> geometry;
        if (closed) {
            geometry = std::make_unique<ZRectangle>();
            geometry->setControlPoint(0, QPointF(10, 10));
            geometry->setControlPoint(2, QPointF(90, 60));
        } else {
            geometry = std::make_unique<ZShapeLine>();
            geometry->setControlPoint(0, QPointF(10, 10));
            geometry->setControlPoint(1, QPointF(90, 60));
        }
        QCOMPARE(geometry->isClosed(), closed);
        ZLineArrow &arrow = *geometry->lineArrow();
        arrow.setBeginType(beginType);
        arrow.setEndType(endType);

        QPen pen(Qt::black, 3, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin);
        QPainterPath outline;
        outline.addRect(0, 0, 5, 5);
        arrow.createStroke(pen, geometry.get(), &outline);
        QCOMPARE(outline, QPainterPathStroker(pen).createStroke(geometry->path()));
        QVERIFY(!outline.isEmpty());
    }

    // Type 1 at size 5 with a pen of 2: W = (5 + 1) x 2 = 12 and L = 6 / tan 26.5 degrees;
    // the line is cut L from the tip, measured along the line, and the triangle's base
    // corners lie W / 2 either side of the base point.
    void triangleHead_data()
    {
        QTest::addColumn<QPainterPath>("path");
        QTest::addColumn<bool>("isBegin");
        QPainterPath curve;
        curve.moveTo(0, 0);
        curve.cubicTo(40, -60, 80, 60, 120, 10);
        QTest::newRow("straight, end") << straight(QPointF(0, 0), QPointF(100, 0)) << false;
        QTest::newRow("straight, begin") << straight(QPointF(100, 0), QPointF(0, 0)) << true;
        QTest::newRow("curve, end") << curve << false;
        QTest::newRow("curve, begin") << curve << true;
    }

    void triangleHead()
    {
        QFETCH(QPainterPath, path);
        QFETCH(bool, isBegin);

        const std::unique_ptr<ZLAOperatorBase> head = buildHead(1, path, 5, 2, isBegin);
        QVERIFY(head);
        QCOMPARE(head->width(), 12.0);
        QVERIFY(near(head->length(), 12.034, 0.0005));
        QVERIFY(!head->isOutlineHead());
        QVERIFY(!head->hideLine());

        const QPainterPath line = head->linePath();
        const QPointF tip = line.pointAtPercent(isBegin ? 0 : 1);
        QCOMPARE(head->tipPoint(), tip);

        // The cut lies L along the line from the tip.
        QList<QPainterPath> parts;
        QVERIFY(ZPathMath::getInstance()->cutSinglePath(head->cutPercent(), line, parts));
        const QPainterPath kept = isBegin ? parts.last() : parts.first();
        QVERIFY2(near(line.length() - kept.length(), head->length(), kTolerance),
                 qPrintable(QString::number(line.length() - kept.length())));

        // The triangle: base corner, tip, base corner, at right angles to B -> T.
        const QPainterPath triangle = head->headPath();
        QCOMPARE(triangle.elementCount(), 4);
        const QPointF base = head->basePoint();
        QCOMPARE(QPointF(triangle.elementAt(1)), tip);
        const QPointF corner1 = triangle.elementAt(0);
        const QPointF corner2 = triangle.elementAt(2);
        QVERIFY(near(QLineF(base, corner1).length(), 6, 1e-9));
        QVERIFY(near(QLineF(base, corner2).length(), 6, 1e-9));
        QVERIFY(near((corner1 + corner2) / 2, base, 1e-9));
        QVERIFY(near(QLineF(base, corner1).angleTo(QLineF(base, tip)), 270, 1e-6));
        if (path.elementCount() == 2)
            QVERIFY(near(QLineF(base, tip).length(), head->length(), kTolerance));
    }

    // The outline of a straight line with an end head of type 1: the line up to the head,
    // the head, and nothing of the line's square cap beyond the tip.
    void triangleOutline()
    {
        const QPen pen(Qt::black, 2);
        const QPainterPath outline =
            drawArrows(pen, straight(QPointF(0, 0), QPointF(100, 0)), 0, 1);
        QCOMPARE(outline.fillRule(), Qt::WindingFill);
        QVERIFY2(near(outline.boundingRect(), QRectF(QPointF(-1, -6), QPointF(100, 6)), kTolerance),
                 qPrintable(describe(outline.boundingRect())));
        QVERIFY(outline.contains(QPointF(50, 0.9)));
        QVERIFY(!outline.contains(QPointF(50, 1.1)));
        QVERIFY(outline.contains(QPointF(88.5, 5.4)));
        QVERIFY(outline.contains(QPointF(99.5, 0)));
        QVERIFY(!outline.contains(QPointF(100.3, 0)));
    }

    // Heads are sized with the whole part of the pen's width; lines and outline heads are
    // stroked with the full width, and the heads take neither the line's dashes nor its cap.
    void headPen_data()
    {
        QTest::addColumn<QPen>("pen");
        QTest::addColumn<int>("endType");
        QTest::addColumn<QRectF>("bounds");

        // Type 1 filled: W = 6 x 2 = 12 for a pen of 2.5; the line is 2.5 wide with a square
        // cap at the begin.
        QTest::newRow("filled head, pen 2.5")
            << QPen(Qt::black, 2.5) << 1 << QRectF(QPointF(-1.25, -6), QPointF(100, 6));
        // Type 18: a bar 12 long across the line, 1 behind the tip (half the head pen of 2),
        // stroked 2.5 wide with square caps.
        QTest::newRow("bar, pen 2.5")
            << QPen(Qt::black, 2.5) << 18 << QRectF(QPointF(-1.25, -7.25), QPointF(100.25, 7.25));
        QTest::newRow("bar, pen 2")
            << QPen(Qt::black, 2) << 18 << QRectF(QPointF(-1, -7), QPointF(100, 7));
        QTest::newRow("bar, dashed pen with flat cap")
            << QPen(Qt::black, 2, Qt::DashLine, Qt::FlatCap) << 18
            << QRectF(QPointF(0, -7), QPointF(100, 7));
    }

    void headPen()
    {
        QFETCH(QPen, pen);
        QFETCH(int, endType);
        QFETCH(QRectF, bounds);
        const QPainterPath outline =
            drawArrows(pen, straight(QPointF(0, 0), QPointF(100, 0)), 0, endType);
        QVERIFY2(near(outline.boundingRect(), bounds, kTolerance),
                 qPrintable(describe(outline.boundingRect())));
        // The bar is solid along its whole length, whatever the line's dashes.
        if (endType == 18) {
            for (double y = -6.5; y <= 6.5; y += 0.5)
                QVERIFY(outline.contains(QPointF(99, y)));
        }
    }

    // Heads centred on the tip leave the line whole; type 10's diamond reaches L / 2 = 6
    // beyond the tip, as does type 11's circle.
    void centredHeads_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("diamond") << 10;
        QTest::newRow("circle") << 11;
    }

    void centredHeads()
    {
        QFETCH(int, type);
        const QPainterPath path = straight(QPointF(0, 0), QPointF(100, 0));
        for (bool isBegin : { false, true }) {
            const std::unique_ptr<ZLAOperatorBase> head = buildHead(type, path, 5, 2, isBegin);
            QCOMPARE(head->cutPercent(), -1.0);
        }
        const QPainterPath outline = drawArrows(QPen(Qt::black, 2), path, type, type);
        QVERIFY2(near(outline.boundingRect(), QRectF(QPointF(-6, -6), QPointF(106, 6)), kTolerance),
                 qPrintable(describe(outline.boundingRect())));

        // On a line shorter than half the head, the line is hidden but never cut.
        const std::unique_ptr<ZLAOperatorBase> shortHead =
            buildHead(type, straight(QPointF(0, 0), QPointF(5, 0)), 5, 2, false);
        QVERIFY(shortHead->hideLine());
        QCOMPARE(shortHead->cutPercent(), -1.0);
    }

    // With heads at both ends, the begin head is placed on the line the end head has already
    // shortened: a begin head longer than what remains hides the line, though it is shorter
    // than the whole line.
    void beginHeadOnShortenedLine()
    {
        const QPen pen(Qt::black, 2);
        const QPainterPath path = straight(QPointF(0, 0), QPointF(40, 0));
        // The end head at size 5 leaves 40 - 12.03 = 27.97 of the line. Type 1 at size 13 at
        // the begin: W = 28, L = 14 / tan 26.5 degrees = 28.08, longer than that. Placed on
        // the whole line it would neither hide nor cut it, and the line would show next to
        // its narrow tip.
        const QPainterPath hidden = drawArrows(pen, path, 1, 1, 13, 5);
        QVERIFY(!hidden.contains(QPointF(0.5, 0.8)));
        QVERIFY(!hidden.contains(QPointF(-0.5, 0)));
        // Both heads are there: the end triangle, and the begin triangle, whose base corners
        // lie on the end of the shortened line.
        QVERIFY(hidden.contains(QPointF(39.5, 0)));
        QVERIFY(hidden.contains(QPointF(27.5, 13)));

        // At size 12 (L = 26.07) the begin head fits: the line remains between the cuts.
        const QPainterPath shown = drawArrows(pen, path, 1, 1, 12, 5);
        QVERIFY(shown.contains(QPointF(27, 0.9)));
        QVERIFY(shown.contains(QPointF(27, -0.9)));
        QVERIFY(!shown.contains(QPointF(27, 1.2)));
    }

    // A head longer than the line hides the line; the head at the other end stays.
    void headLongerThanLine_data()
    {
        QTest::addColumn<int>("beginType");
        QTest::addColumn<int>("beginSize");
        QTest::addColumn<int>("endType");
        QTest::addColumn<int>("endSize");
        QTest::addColumn<QPointF>("lineOnly");
        QTest::addColumn<QPointF>("otherHead");

        // An outline diamond at the begin, 2 x 21 across, around the end triangle.
        QTest::newRow("begin head longer") << 14 << 20 << 1 << 5 << QPointF(5, 0) << QPointF(15, 0);
        // An outline circle of radius 20 round the end tip, around the begin triangle.
        QTest::newRow("end head longer") << 1 << 5 << 15 << 20 << QPointF(15, 0) << QPointF(10, 4);
    }

    void headLongerThanLine()
    {
        QFETCH(int, beginType);
        QFETCH(int, beginSize);
        QFETCH(int, endType);
        QFETCH(int, endSize);
        QFETCH(QPointF, lineOnly);
        QFETCH(QPointF, otherHead);

        const QPen pen(Qt::black, 2);
        const QPainterPath path = straight(QPointF(0, 0), QPointF(20, 0));
        const QPainterPath outline = drawArrows(pen, path, beginType, endType, beginSize, endSize);
        QVERIFY(!outline.contains(lineOnly));
        QVERIFY(outline.contains(otherHead));
        QVERIFY(isFinite(outline));

        // With the long head at normal size the line is there.
        const QPainterPath normal = drawArrows(pen, path, beginType, endType, 5, 5);
        QVERIFY(normal.contains(lineOnly));
    }

    // Types without a builder give no head at their end; the line is still stroked.
    void unregisteredTypes()
    {
        const QPen pen(Qt::black, 2);
        const QPainterPath path = straight(QPointF(0, 0), QPointF(100, 0));
        const QPainterPath endOnly = drawArrows(pen, path, 0, 3);
        QCOMPARE(drawArrows(pen, path, 23, 3), endOnly);
        QCOMPARE(drawArrows(pen, path, -4, 3), endOnly);
        QVERIFY(endOnly.contains(QPointF(-0.5, 0))); // the begin keeps the line's square cap

        // No head at either end: the line alone, as cubics.
        const QPainterPath none = drawArrows(pen, path, 23, 99);
        QVERIFY(near(none.boundingRect(), QRectF(QPointF(-1, -1), QPointF(101, 1)), kTolerance));
        QCOMPARE(drawArrows(pen, path, -1, 0), QPainterPathStroker(pen).createStroke(path));
    }

    // Every head type builds a non-empty, finite head at the tip, of the same shape whatever
    // the line's direction and whichever end it sits on, symmetric about the line.
    void everyType_data()
    {
        QTest::addColumn<int>("type");
        for (int type = 1; type <= 22; ++type)
            QTest::newRow(qPrintable(QStringLiteral("type %1").arg(type))) << type;
    }

    void everyType()
    {
        QFETCH(int, type);
        const double pw = 2;
        const QPointF from(200, 200);
        QRectF reference;
        for (double angle : { 0.0, 90.0, 180.0, 235.0, 333.0 }) {
            const QPointF tip = QLineF::fromPolar(100, angle).translated(from).p2();
            const std::unique_ptr<ZLAOperatorBase> end =
                buildHead(type, straight(from, tip), 5, pw, false);
            const std::unique_ptr<ZLAOperatorBase> begin =
                buildHead(type, straight(tip, from), 5, pw, true);
            QVERIFY(end);
            QVERIFY(!end->headPath().isEmpty());
            QVERIFY(isFinite(end->headPath()));
            QVERIFY(!end->hideLine());

            const QRectF endBox = inTipFrame(end->headPath(), from, tip).boundingRect();
            const QRectF beginBox = inTipFrame(begin->headPath(), from, tip).boundingRect();
            const QString where = QStringLiteral("angle %1: %2").arg(angle).arg(describe(endBox));
            if (angle == 0.0) {
                reference = endBox;
                // At the tip: within the head's size around it, behind it but for half the
                // width, and centred on the line.
                const double w = end->width();
                QVERIFY2(endBox.height() > 0, qPrintable(where));
                QVERIFY2(endBox.right() <= w / 2 + kTolerance, qPrintable(where));
                QVERIFY2(endBox.left() >= -(end->length() + w + 2 * pw) - kTolerance,
                         qPrintable(where));
                QVERIFY2(endBox.bottom() <= w / 2 + pw + kTolerance, qPrintable(where));
                QVERIFY2(near(endBox.top() + endBox.bottom(), 0, kTolerance), qPrintable(where));
            }
            QVERIFY2(near(endBox, reference, kTolerance), qPrintable(where));
            QVERIFY2(near(beginBox, reference, kTolerance), qPrintable(where));
        }

        // The outline with the head at both ends of a horizontal line is mirror-symmetric,
        // and finite also for a pen too narrow to size the heads.
        const QPainterPath line = straight(QPointF(0, 0), QPointF(100, 0));
        const QPainterPath outline = drawArrows(QPen(Qt::black, pw), line, type, type);
        QVERIFY(isFinite(outline));
        const QRectF box = outline.boundingRect();
        QVERIFY2(near(box.left() + box.right(), 100, kTolerance), qPrintable(describe(box)));
        QVERIFY2(near(box.top() + box.bottom(), 0, kTolerance), qPrintable(describe(box)));
        QVERIFY2(box.height() >= 5, qPrintable(describe(box)));

        const QPainterPath narrow = drawArrows(QPen(Qt::black, 0.5), line, type, type);
        QVERIFY(isFinite(narrow));
        QVERIFY(narrow.contains(QPointF(50, 0)));
    }
};

ZEKRA_TEST_MAIN(TestZLineArrow)
#include "tst_zlinearrow.moc"
