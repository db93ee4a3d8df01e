// The style previews, checked by their pixels: the pattern swatch, the fill and stroke
// swatch of a shape, the pen style with arrow heads pulled inside, and the whole-style icon
// with the path it chooses for the selection (also rendered into an image). Sources deleted
// while shown leave the previews empty.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/geometry/ZLineArrow.h"
#include "editing/ZDesigner.h"
#include "resource/Categorize/ZShapeStyleTemplate.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/CommonGeometry/ZShapeText.h"
#include "visuals/ShapeAttributeEditor/ZPatternIcon.h"
#include "visuals/ShapeAttributeEditor/ZShapeColorIcon.h"
#include "visuals/ShapeAttributeEditor/ZShapeStrokeStyleIcon.h"
#include "visuals/ShapeAttributeEditor/ZShapeStyleIcon.h"
#include "visuals/ZStyleShape.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <cmath>
#include <memory>

namespace {

// Paints item at its size into a transparent image, antialiased as the item asks.
QImage render(QQuickPaintedItem &item)
{
    QImage image(int(item.width()), int(item.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, item.antialiasing());
    item.paint(&painter);
    painter.end();
    return image;
}

bool painted(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) > 127;
}

// The first and last column of row y that the outline covers at all, or (-1, -1).
QPair<int, int> coveredSpan(const QImage &image, int y)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, y)) > 0) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return { first, last };
}

int paintedCount(const QImage &image, int y)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += painted(image, x, y) ? 1 : 0;
    return count;
}

// A style with a solid fill and a black pen.
std::unique_ptr<ZShapeStyleTemplate> makeStyle(const QBrush &fill, double penWidth)
{
    auto style = std::make_unique<ZShapeStyleTemplate>();
    style->setPen(QPen(QBrush(Qt::black), penWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    style->setBrush(fill);
    style->setBackground(QBrush());
    style->setPenBackground(QBrush());
    return style;
}

} // namespace

class TestZStylePreviews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase()
    {
        document().close();
        m_core.stop();
    }
    void init() { QVERIFY(document().create()); }
    void cleanup() { document().close(); }

    // Without brushes a thin black frame; with a pattern colour no frame, the colour inside.
    void patternIcon()
    {
        ZPatternIcon icon;
        icon.setSize(QSizeF(40, 30));
        QImage image = render(icon);
        QCOMPARE(QColor(image.pixel(2, 15)).rgb(), QColor(Qt::black).rgb());
        QVERIFY(painted(image, 2, 15));
        QVERIFY(!painted(image, 20, 15));
        QVERIFY(!painted(image, 0, 15));

        QSignalSpy changed(&icon, &ZPatternIcon::dataChanged);
        icon.setStyle(Qt::SolidPattern);
        icon.setFrontColor(Qt::red);
        icon.setBackgroundColor(Qt::blue);
        QCOMPARE(changed.count(), 3);
        image = render(icon);
        QCOMPARE(image.pixelColor(20, 15), QColor(Qt::red));
        QCOMPARE(image.pixelColor(2, 15), QColor(Qt::red));
        QVERIFY(!painted(image, 1, 15));
    }

    // The fill or the stroke brushes over the whole item, framed; nothing once the shape is
    // gone.
    void colorIcon()
    {
        auto shape = std::make_unique<ZStyleShape>(false);
        shape->setBrush(QBrush(Qt::red));
        shape->setPen(QPen(QBrush(Qt::blue), 3));
        ZShapeColorIcon icon;
        QCOMPARE(icon.implicitWidth(), 80.0);
        QCOMPARE(icon.implicitHeight(), 26.0);
        icon.setSize(QSizeF(80, 26));
        icon.setShape(shape.get());
        QCOMPARE(render(icon).pixelColor(40, 13), QColor(Qt::red));
        QCOMPARE(render(icon).pixelColor(0, 13), QColor(Qt::black));
        icon.setType(1);
        QCOMPARE(render(icon).pixelColor(40, 13), QColor(Qt::blue));

        QObject other;
        icon.setShape(&other);
        QVERIFY(!icon.shape());
        icon.setShape(shape.get());
        shape.reset();
        QVERIFY(!icon.shape());
        QVERIFY(!painted(render(icon), 40, 13));
    }

    void strokeIcon_data()
    {
        QTest::addColumn<int>("beginType");
        QTest::addColumn<int>("endType");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        // The plain line keeps its square caps from 7 to width - 7.
        QTest::newRow("no heads") << 0 << 0 << 7 << 150 - 7;
        QTest::newRow("end head") << 0 << 1 << 8 << 150 - 8;
        QTest::newRow("both heads") << 1 << 1 << 8 << 150 - 8;
    }

    // Columns of the outline's extremes (right is the first column past the outline).
    void strokeIcon()
    {
        QFETCH(int, beginType);
        QFETCH(int, endType);
        QFETCH(int, left);
        QFETCH(int, right);
        ZShapeStrokeStyleIcon icon;
        QCOMPARE(icon.strokeStyle(), 1);
        QCOMPARE(icon.implicitWidth(), 150.0);
        icon.setSize(QSizeF(150, 26));
        icon.setArrowBeginType(beginType);
        icon.setArrowEndType(endType);
        const QImage image = render(icon);
        int first = image.width();
        int last = -1;
        for (int y = 0; y < image.height(); ++y) {
            const QPair<int, int> span = coveredSpan(image, y);
            if (span.first >= 0) {
                first = qMin(first, span.first);
                last = qMax(last, span.second);
            }
        }
        QCOMPARE(first, left);
        QCOMPARE(last + 1, right);
    }

    // Unchanged values do not notify; the brush-stroke shape is dropped when deleted, and the
    // icon falls back to the plain line.
    void strokeIconSourceGone()
    {
        ZShapeStrokeStyleIcon icon;
        icon.setSize(QSizeF(150, 26));
        QSignalSpy style(&icon, &ZShapeStrokeStyleIcon::strokeStyleChanged);
        QSignalSpy shapeChanged(&icon, &ZShapeStrokeStyleIcon::styleShapeChanged);
        icon.setStrokeStyle(1);
        QCOMPARE(style.count(), 0);
        icon.setStrokeStyle(8);
        QCOMPARE(style.count(), 1);
        icon.setStrokeStyle(1);

        auto shape = std::make_unique<ZStyleShape>(false);
        icon.setUseArtStyle(true);
        icon.setStyleShape(shape.get());
        icon.setStyleShape(shape.get());
        QCOMPARE(shapeChanged.count(), 1);
        shape.reset();
        QVERIFY(!icon.styleShape());
        QVERIFY(painted(render(icon), 75, 13));
    }

    // Without a selection a rounded rectangle over the frame: the centre filled, the corner
    // left out.
    void styleIconRoundedRect()
    {
        auto style = makeStyle(QBrush(Qt::red), 2);
        ZShapeStyleIcon icon;
        icon.setSize(QSizeF(100, 60));
        QSignalSpy changed(&icon, &ZShapeStyleIcon::sourceChanged);
        icon.setSource(style.get());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(icon.source(), style.get());
        const QImage image = render(icon);
        QCOMPARE(image.pixelColor(50, 30), QColor(Qt::red));
        QVERIFY(!painted(image, 2, 2));
        QVERIFY(painted(image, 50, 1));
    }

    // renderToImage paints the preview over the whole image.
    void renderToImage()
    {
        auto style = makeStyle(QBrush(Qt::red), 1.5);
        QImage image(256, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        ZShapeStyleIcon::renderToImage(image, style.get());
        QCOMPARE(image.pixelColor(128, 100), QColor(Qt::red));
        QVERIFY(painted(image, 128, 2));
        QVERIFY(painted(image, 128, 197));
        QVERIFY(painted(image, 2, 100));
        QVERIFY(painted(image, 253, 100));
    }

    // A selected shape: a diagonal line for a style without fill, the letter outline for a
    // text shape.
    void styleIconForSelection()
    {
        ZSymbol *symbol = selectShape(new ZRectangle());
        auto style = makeStyle(QBrush(), 4);
        ZShapeStyleIcon icon;
        icon.setSize(QSizeF(100, 100));
        icon.setSource(style.get());
        QImage image = render(icon);
        // The line from the bottom-left to the top-right of the frame, inset by the margin.
        QVERIFY(painted(image, 50, 50));
        QVERIFY(painted(image, 10, 89));
        QVERIFY(!painted(image, 10, 10));
        QVERIFY(!painted(image, 89, 89));

        style->setBrush(QBrush(Qt::red));
        image = render(icon);
        QCOMPARE(image.pixelColor(20, 80), QColor(Qt::red));

        auto *text = new ZShapeText();
        static_cast<ZStyleShape *>(symbol->visual())->setGeometry(text, true);
        const QImage letter = render(icon);
        QVERIFY(letter != image);
    }

    void lineWithArrows_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("penWidth");
        QTest::newRow("120 wide") << 120 << 6.0;
        QTest::newRow("200 wide") << 200 << 12.0;
        QTest::newRow("300 wide") << 300 << 20.0;
    }

    // A pen of width 20 is narrowed for small items; drawn at twice the size, scaled by one
    // half, along a 45-degree line: the painted run of the middle row is width / 2 * sqrt(2).
    void lineWithArrows()
    {
        QFETCH(int, size);
        QFETCH(double, penWidth);
        selectShape(new ZRectangle());
        auto style = makeStyle(QBrush(Qt::red), 20);
        style->lineArrow()->setEndType(1);
        ZShapeStyleIcon icon;
        icon.setSize(QSizeF(size, size));
        icon.setSource(style.get());
        const QImage image = render(icon);
        const double expected = penWidth / 2 * std::sqrt(2.0);
        const int run = paintedCount(image, size / 2);
        QVERIFY2(qAbs(run - expected) <= 1.5,
                 qPrintable(QStringLiteral("run %1, expected %2").arg(run).arg(expected)));
        // No fill: the area beside the line stays empty.
        QVERIFY(!painted(image, size / 4, size / 4));
    }

    // A shape as source follows its style; deleting it leaves the icon empty.
    void styleIconShapeSource()
    {
        auto shape = std::make_unique<ZStyleShape>(false);
        shape->setBrush(QBrush(Qt::green));
        ZShapeStyleIcon icon;
        icon.setSize(QSizeF(100, 60));
        icon.setSource(shape.get());
        QCOMPARE(icon.source(), shape.get());
        QCOMPARE(render(icon).pixelColor(50, 30), QColor(Qt::green));
        shape.reset();
        QVERIFY(!icon.source());
        QVERIFY(!painted(render(icon), 50, 30));
    }

    // The previews in a window under Xvfb; the grab is saved beside the test.
    void screenshot()
    {
        QQuickWindow window;
        window.resize(400, 200);
        auto shape = std::make_unique<ZStyleShape>(false);
        shape->setBrush(QBrush(Qt::red));
        auto style = makeStyle(QBrush(Qt::blue), 2);

        auto *pattern = new ZPatternIcon(window.contentItem());
        pattern->setStyle(Qt::SolidPattern);
        pattern->setFrontColor(Qt::green);
        pattern->setSize(QSizeF(60, 40));
        auto *color = new ZShapeColorIcon(window.contentItem());
        color->setShape(shape.get());
        color->setPosition(QPointF(80, 0));
        color->setSize(QSizeF(80, 26));
        auto *stroke = new ZShapeStrokeStyleIcon(window.contentItem());
        stroke->setPosition(QPointF(0, 60));
        stroke->setSize(QSizeF(150, 26));
        stroke->setArrowEndType(1);
        auto *styleIcon = new ZShapeStyleIcon(window.contentItem());
        styleIcon->setPosition(QPointF(200, 60));
        styleIcon->setSize(QSizeF(100, 60));
        styleIcon->setSource(style.get());
        // The grab is taken once the window has drawn its first frame.
        QSignalSpy drawn(&window, &QQuickWindow::frameSwapped);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(drawn.count() > 0 || drawn.wait(10000));
        const QImage grab = window.grabWindow();
        QVERIFY(!grab.isNull());
        const double ratio = grab.width() / 400.0;
        QCOMPARE(grab.pixelColor(int(30 * ratio), int(20 * ratio)), QColor(Qt::green));
        QCOMPARE(grab.pixelColor(int(120 * ratio), int(13 * ratio)), QColor(Qt::red));
        QCOMPARE(grab.pixelColor(int(250 * ratio), int(90 * ratio)), QColor(Qt::blue));
        QVERIFY(grab.save(QDir(QCoreApplication::applicationDirPath())
                              .filePath(QStringLiteral("zstylepreviews.png"))));
        delete styleIcon;
        delete stroke;
        delete color;
        delete pattern;
    }

private:
    // A symbol on the main stage with a styled shape of geometry, selected alone.
    ZSymbol *selectShape(ZGeometry *geometry)
    {
        ZSymbol *symbol = ZSymbol::createSymbol();
        auto *shape = new ZStyleShape(false);
        shape->setGeometry(geometry, true);
        symbol->setVisual(shape, true);
        document().mainStage()->appendSymbol(symbol);
        designer().select(symbol, true);
        return symbol;
    }

    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZStylePreviews)
#include "tst_zstylepreviews.moc"
