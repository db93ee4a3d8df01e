// The SVG outline geometry and the SVG path-data reader behind it: the elements the reader
// builds, the drawing compared with Qt Svg's, the size and path data taken from a file, the
// fit into the reference rectangle, and the signals that make the shape repaint.
#include "ZekraTestMain.h"

#include "visuals/CommonGeometry/ZSVGShape.h"
#include "visuals/CommonGeometry/ZSvgPathData.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <cmath>

namespace {

// The elements of a path as text: "M x y", "L x y", "C x y" (first control point of a curve)
// and "D x y" (curve data), separated by "; ".
QString describe(const QPainterPath &path)
{
    QStringList parts;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const char *kind = e.isMoveTo() ? "M" : e.isLineTo() ? "L" : e.isCurveTo() ? "C" : "D";
        parts << QStringLiteral("%1 %2 %3").arg(QLatin1String(kind)).arg(e.x).arg(e.y);
    }
    return parts.join(QStringLiteral("; "));
}

// Compares a path with a description in the form describe() writes, to 1e-6.
bool matches(const QPainterPath &path, const QString &expected)
{
    const QStringList parts = expected.split(QStringLiteral("; "), Qt::SkipEmptyParts);
    if (parts.size() != path.elementCount())
        return false;
    for (int i = 0; i < parts.size(); ++i) {
        const QStringList fields = parts.at(i).split(QLatin1Char(' '));
        const QPainterPath::Element e = path.elementAt(i);
        const QString kind = e.isMoveTo() ? QStringLiteral("M")
            : e.isLineTo()                ? QStringLiteral("L")
            : e.isCurveTo()               ? QStringLiteral("C")
                                          : QStringLiteral("D");
        if (fields.size() != 3 || fields.at(0) != kind ||
            std::abs(fields.at(1).toDouble() - e.x) > 1e-6 ||
            std::abs(fields.at(2).toDouble() - e.y) > 1e-6)
            return false;
    }
    return true;
}

const int kCanvas = 200;

// The path filled black (even-odd, antialiased) on a transparent canvas.
QImage paintOurs(const QPainterPath &path)
{
    QImage image(kCanvas, kCanvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, Qt::black);
    return image;
}

// The same "d" drawn by Qt Svg, one user unit per pixel.
QImage paintQtSvg(const QString &d)
{
    const QByteArray svg =
        QStringLiteral(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
            "viewBox=\"0 0 %1 %1\"><path fill=\"#000\" fill-rule=\"evenodd\" stroke=\"none\" "
            "d=\"%2\"/></svg>")
            .arg(kCanvas)
            .arg(d)
            .toUtf8();
    QSvgRenderer renderer(svg);
    QImage image(kCanvas, kCanvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestZSVGShape : public QObject
{
    Q_OBJECT

private slots:
    void parser_data()
    {
        QTest::addColumn<QString>("d");
        QTest::addColumn<QString>("expected");

        QTest::newRow("relative commands") << "m10 20 l5 5 l-5 0"
                                           << "M 10 20; L 15 25; L 10 25";
        QTest::newRow("line-to after an absolute move") << "M1 2 3 4 5 6"
                                                        << "M 1 2; L 3 4; L 5 6";
        QTest::newRow("line-to after a relative move") << "m1 2 3 4"
                                                       << "M 1 2; L 4 6";
        QTest::newRow("H and V") << "M1 1 H5 V7 h-2 v-3"
                                 << "M 1 1; L 5 1; L 5 7; L 3 7; L 3 4";
        QTest::newRow("S reflects the cubic's handle")
            << "M0 0 C1 2 3 4 5 6 S9 10 11 12"
            << "M 0 0; C 1 2; D 3 4; D 5 6; C 7 8; D 9 10; D 11 12";
        QTest::newRow("relative s and repeated s")
            << "M0 0 c1 2 3 4 5 6 s4 4 6 6 2 2 4 4"
            << "M 0 0; C 1 2; D 3 4; D 5 6; C 7 8; D 9 10; D 11 12; C 13 14; D 13 14; D 15 16";
        QTest::newRow("S after a line starts at the current point")
            << "M0 0 L4 4 S6 6 8 4"
            << "M 0 0; L 4 4; C 4 4; D 6 6; D 8 4";
        // A quadratic curve from p with control c to e is the cubic
        // (p + 2/3 (c - p), e + 2/3 (c - e), e).
        QTest::newRow("T reflects the quadratic's control")
            << "M0 0 Q2 4 4 0 T8 0"
            << "M 0 0; C 1.3333333333 2.6666666667; D 2.6666666667 2.6666666667; D 4 0; "
               "C 5.3333333333 -2.6666666667; D 6.6666666667 -2.6666666667; D 8 0";
        QTest::newRow("T after a line is a straight curve") << "M0 0 L3 0 t3 0"
                                                            << "M 0 0; L 3 0; C 3 0; D 4 0; D 6 0";
        // The quarter circle around (1, 0) from its left point down to its bottom point;
        // both handles are 4/3 tan(22.5 degrees) = 0.5522847 long.
        QTest::newRow("packed arc flags") << "M0 0 a1 1 0 00 1 1"
                                          << "M 0 0; C 0 0.5522847498; D 0.4477152502 1; D 1 1";
        QTest::newRow("arc with the sweep flag set")
            << "M0 0 A1 1 0 0 1 1 1"
            << "M 0 0; C 0.5522847498 0; D 1 0.4477152502; D 1 1";
        // Radius 1 cannot reach from (0, 0) to (4, 0): it grows to 2, and the arc is the half
        // circle around (2, 0) in two quarters through (2, 2), below the chord since the sweep
        // flag is clear.
        QTest::newRow("radius too small grows")
            << "M0 0 A1 1 0 0 0 4 0"
            << "M 0 0; C 0 1.1045694997; D 0.8954305003 2; D 2 2; C 3.1045694997 2; "
               "D 4 1.1045694997; D 4 0";
        QTest::newRow("arc with a zero radius is a line") << "M0 0 A0 5 0 0 1 10 0"
                                                          << "M 0 0; L 10 0";
        QTest::newRow("arc ending where it starts is dropped") << "M3 3 A5 5 0 0 1 3 3 L4 4"
                                                               << "M 3 3; L 4 4";
        QTest::newRow("exponents and packed numbers") << "M1e1 2E-1 L-.5e+1,3.5e0 .5.5"
                                                      << "M 10 0.2; L -5 3.5; L 0.5 0.5";
        QTest::newRow("Z then a relative move")
            << "M10 10 L20 10 L20 20 Z m5 5 l1 0"
            << "M 10 10; L 20 10; L 20 20; L 10 10; M 15 15; L 16 15";
        QTest::newRow("Z then a line starts at the closed start")
            << "M0 0 L4 0 L4 4 z l1 1"
            << "M 0 0; L 4 0; L 4 4; L 0 0; M 0 0; L 1 1";
        QTest::newRow("incomplete command is dropped") << "M0 0 L10 0 L5"
                                                       << "M 0 0; L 10 0";
        QTest::newRow("stray character ends the parse") << "M0 0 L10 0 # L5 5"
                                                        << "M 0 0; L 10 0";
        QTest::newRow("number too large ends the parse") << "M0 0 L1e999 0 L5 5"
                                                         << "M 0 0";
        QTest::newRow("data not starting with a move draws nothing") << "L10 10"
                                                                     << "";
        QTest::newRow("empty data") << "  "
                                    << "";
    }

    void parser()
    {
        QFETCH(QString, d);
        QFETCH(QString, expected);
        const QPainterPath path = zss::svgPathDataToPainterPath(d);
        QVERIFY2(matches(path, expected), qPrintable(describe(path)));
    }

    // Qt Svg draws the same shapes: every arc form, reflections, relative commands.
    void drawingMatchesQtSvg_data()
    {
        QTest::addColumn<QString>("d");
        QTest::newRow("arcs of every flag pair")
            << "M20 100 a40 40 0 0 1 80 0 a40 20 0 1 0 60 30 A30 50 30 1 1 40 160 z";
        QTest::newRow("rotated ellipse arcs")
            << "M100 20 A60 30 45 0 1 180 100 A60 30 -30 1 1 100 180 Z";
        QTest::newRow("curves with reflections")
            << "M10 80 C40 10 65 10 95 80 S150 150 180 80 Q150 40 120 60 T60 60 t-40 20 z";
        QTest::newRow("relative commands and two sub-paths")
            << "m20 20 h60 v60 h-60 z m100 0 l60 0 l-30 50 z M30 140 q40 -40 80 0 t80 0 v40 "
               "h-160 z";
    }

    void drawingMatchesQtSvg()
    {
        QFETCH(QString, d);
        const QImage ours = paintOurs(zss::svgPathDataToPainterPath(d));
        const QImage theirs = paintQtSvg(d);
        int painted = 0;
        int differing = 0;
        for (int y = 0; y < kCanvas; ++y) {
            for (int x = 0; x < kCanvas; ++x) {
                const int a = qAlpha(ours.pixel(x, y));
                const int b = qAlpha(theirs.pixel(x, y));
                if (b > 128)
                    ++painted;
                // Edges may differ by antialiasing; a pixel off by more is a wrong outline.
                if (std::abs(a - b) > 96)
                    ++differing;
            }
        }
        QVERIFY2(painted > 1000, "Qt Svg drew the path");
        QVERIFY2(differing <= 2, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
    }

    void sourceSize_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("px and plain numbers")
            << QByteArray("<svg width=\"300px\" height=\"150\"><path d=\"M0 0 L1 1\"/></svg>")
            << QSizeF(300, 150);
        QTest::newRow("leading digits only")
            << QByteArray("<svg width=\"120.5mm\" height=\"-3\"/>") << QSizeF(120, 3);
        QTest::newRow("no size") << QByteArray("<svg><path d=\"M0 0 L1 1\"/></svg>")
                                 << QSizeF(200, 200);
        QTest::newRow("width only") << QByteArray("<svg width=\"40\"/>") << QSizeF(200, 200);
        QTest::newRow("nested svg elements")
            << QByteArray("<svg width=\"300\" height=\"150\"><svg width=\"10\" height=\"10\"/>"
                          "</svg>")
            << QSizeF(200, 200);
        QTest::newRow("digits too many for a number")
            << QByteArray("<svg width=\"1" + QByteArray(400, '0') + "\" height=\"7\"/>")
            << QSizeF(0, 7);
        QTest::newRow("malformed xml") << QByteArray("<svg width=\"300\"") << QSizeF(200, 200);
    }

    void sourceSize()
    {
        QFETCH(QByteArray, content);
        QFETCH(QSizeF, size);
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("drawing.svg"));
        QVERIFY(writeFile(fileName, content));
        ZSVGShape shape;
        QCOMPARE(shape.sourceSize(), QSizeF(-1, -1));
        shape.setSource(QUrl::fromLocalFile(fileName));
        QCOMPARE(shape.sourceSize(), size);
    }

    // Sources that cannot be read give no outline; one that is not a local file is ignored.
    void unreadableSources()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.svg"));
        QVERIFY(writeFile(good, "<svg width=\"30\" height=\"20\"><path d=\"M0 0 L5 5\"/></svg>"));
        ZSVGShape shape;
        shape.setSource(QUrl::fromLocalFile(good));
        QCOMPARE(shape.pathData(), QStringList { QStringLiteral("M0 0 L5 5") });

        QSignalSpy changed(&shape, &ZSVGShape::pathDataChanged);
        shape.setSource(QUrl(QStringLiteral("http://127.0.0.1:1/remote.svg")));
        QCOMPARE(shape.source(), QUrl::fromLocalFile(good));
        QCOMPARE(changed.count(), 0);

        shape.setSource(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.svg"))));
        QVERIFY(shape.pathData().isEmpty());
        QVERIFY(shape.path().isEmpty());
        QCOMPARE(changed.count(), 1);

        // A file beyond the size limit is not parsed at all.
        const QString large = dir.filePath(QStringLiteral("large.svg"));
        QByteArray bytes = "<svg><path d=\"M0 0 L5 5\"/><!--";
        bytes.append(QByteArray(int(ZSVGShape::kMaxSourceBytes), ' '));
        bytes.append("--></svg>");
        QVERIFY(writeFile(large, bytes));
        shape.setSource(QUrl::fromLocalFile(good));
        QVERIFY(!shape.pathData().isEmpty());
        shape.setSource(QUrl::fromLocalFile(large));
        QVERIFY(shape.pathData().isEmpty());

        // A folder is not a file.
        shape.setSource(QUrl::fromLocalFile(dir.path()));
        QVERIFY(shape.pathData().isEmpty());
    }

    // Two "path" elements make one outline, spread over the reference rectangle.
    void pathsOfAFileFillTheRectangle()
    {
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("lines.svg"));
        QVERIFY(writeFile(fileName,
                          "<svg><g><path d=\"M0 0 L10 0\"/></g>"
                          "<path d=\"M0 10 L10 10\"/><rect width=\"99\"/></svg>"));
        ZSVGShape shape;
        shape.setSource(QUrl::fromLocalFile(fileName));
        QCOMPARE(shape.pathData(),
                 (QStringList { QStringLiteral("M0 0 L10 0"), QStringLiteral("M0 10 L10 10") }));
        QVERIFY(matches(shape.unitPath(), "M 0 0; L 1 0; M 0 1; L 1 1"));

        shape.setControlPoint(2, QPointF(100, 50));
        QVERIFY2(matches(shape.path(), "M 0 0; L 100 0; M 0 50; L 100 50"),
                 qPrintable(describe(shape.path())));

        // A mirrored rectangle mirrors the outline.
        shape.setControlPoint(0, QPointF(200, 0));
        QVERIFY2(matches(shape.path(), "M 200 0; L 100 0; M 200 50; L 100 50"),
                 qPrintable(describe(shape.path())));
    }

    // A flat outline stays inside the rectangle: its flat axis lies on the rectangle's edge.
    void flatOutlineStaysInTheRectangle()
    {
        ZSVGShape shape;
        shape.setPathData({ QStringLiteral("M0 7 L10 7") });
        shape.setControlPoint(0, QPointF(20, 30));
        QVERIFY2(matches(shape.path(), "M 20 30; L 100 30"), qPrintable(describe(shape.path())));
    }

    // A changed outline announces itself and asks the shape to measure and repaint it.
    void changesRepaint()
    {
        ZSVGShape shape;
        QStringList order;
        connect(&shape, &ZSVGShape::pathDataChanged, this,
                [&order] { order << QStringLiteral("pathDataChanged"); });
        connect(&shape, &ZGeometry::needUpdateBBX, this,
                [&order] { order << QStringLiteral("needUpdateBBX"); });

        const QStringList data { QStringLiteral("M0 0 L10 10"), QStringLiteral("M5 0 L5 10") };
        shape.setPathData(data);
        QCOMPARE(
            order,
            (QStringList { QStringLiteral("pathDataChanged"), QStringLiteral("needUpdateBBX") }));
        QVERIFY(matches(shape.unitPath(), "M 0 0; L 1 1; M 0.5 0; L 0.5 1"));

        order.clear();
        shape.setPathData(data);
        QVERIFY(order.isEmpty());

        // A new source with the same path data changes no outline, but the source did change.
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("same.svg"));
        QVERIFY(
            writeFile(fileName, "<svg><path d=\"M0 0 L10 10\"/><path d=\"M5 0 L5 10\"/></svg>"));
        shape.setSource(QUrl::fromLocalFile(fileName));
        QCOMPARE(order, QStringList { QStringLiteral("pathDataChanged") });
        QCOMPARE(shape.property("sourceSize").toSizeF(), QSizeF(200, 200));

        order.clear();
        shape.setPathData({});
        QCOMPARE(
            order,
            (QStringList { QStringLiteral("pathDataChanged"), QStringLiteral("needUpdateBBX") }));
        QVERIFY(shape.path().isEmpty());
    }

    // Only the rectangle is saved; the drawing is a resource of the document.
    void savesRectangleAndReportsTheFile()
    {
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("one.svg"));
        QVERIFY(writeFile(fileName, "<svg><path d=\"M0 0 L10 10\"/></svg>"));
        ZSVGShape shape;
        shape.setSource(QUrl::fromLocalFile(fileName));
        shape.setControlPoint(0, QPointF(10, 20));
        shape.setControlPoint(2, QPointF(60, 45));

        QSet<QUrl> urls;
        QVERIFY(shape.usedResources(urls));
        QCOMPARE(urls, QSet<QUrl> { QUrl::fromLocalFile(fileName) });

        QJsonObject json;
        QVERIFY(shape.onSerialize(json, false));
        QVERIFY(!json.contains(QStringLiteral("pathData")));
        ZSVGShape loaded;
        loaded.setSource(QUrl::fromLocalFile(fileName));
        QVERIFY(loaded.onSerialize(json, true));
        QCOMPARE(loaded.controlPointCount(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(loaded.controlPoint(i), shape.controlPoint(i));
            QCOMPARE(loaded.controlPointType(i), ZGeometry::ZP_INNER);
        }
        QCOMPARE(loaded.path(), shape.path());
    }
};

ZEKRA_TEST_MAIN(TestZSVGShape)
#include "tst_zsvgshape.moc"
