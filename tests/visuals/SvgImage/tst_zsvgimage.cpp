// The SVG image and the SVG background on the page view: the painter covers only what the
// view shows, at the view's magnification, repaints only when that changes, renders the
// whole picture for grabs and follows the view again afterwards.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "runtime/ZGrabImage.h"
#include "view/ZExplorer.h"
#include "visuals/SvgImage/ZSvgBackground.h"
#include "visuals/SvgImage/ZSvgImage.h"

#include <QFile>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

namespace {

// 200 x 100: the left half black, the right half blue, so the middle is a vertical edge.
const char kPicture[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' viewBox='0 0 200 100'>\n"
    "  <rect x='0' y='0' width='100' height='100' fill='#000000'/>\n"
    "  <rect x='100' y='0' width='100' height='100' fill='#0000ff'/>\n"
    "</svg>\n";

// The stage point the view's top left shows at zoom 4 in the zoomed tests.
const QPointF kZoomCorner(330, 310);

using ZTestCompare::near;
using ZTestCompare::nearOpaque;

QString describe(QRgb pixel)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(qRed(pixel))
        .arg(qGreen(pixel))
        .arg(qBlue(pixel))
        .arg(qAlpha(pixel));
}

QString describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What the tests read of either painter.
struct PainterState
{
    QRectF geometry; // x, y, width, height
    double itemScale;
    double renderScale;
    QRectF renderRect;
    int paints;
};

template <typename Visual> std::function<PainterState()> stateOf(Visual *visual)
{
    return [visual]() {
        auto *p = visual->painter();
        return PainterState { QRectF(p->x(), p->y(), p->width(), p->height()), p->scale(),
                              p->renderScale(), p->renderRect(), p->paintCount() };
    };
}

std::function<PainterState()> imageState(ZSvgImage *svg)
{
    return stateOf(svg);
}

std::function<PainterState()> backgroundState(ZSvgBackground *background)
{
    return stateOf(background);
}

} // namespace

class TestZSvgImage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QFile file(m_folder.filePath(QStringLiteral("picture.svg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kPicture);
        file.close();
        m_url = QUrl::fromLocalFile(file.fileName());
        QVERIFY(m_fixture.start());
    }

    void cleanupTestCase() { m_fixture.stop(); }
    void init() { QVERIFY(m_fixture.setUpPage()); }
    void cleanup() { m_fixture.tearDownPage(); }

    // At zoom 4 the painter covers the visible window of the picture at four times its size,
    // scaled back by a quarter, with the whole picture placed relative to the window; the
    // edge in the picture's middle stays one pixel sharp.
    void zoomedPainterCoversVisibleWindow_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<QRectF>("window"); // in the owner's coordinates
        QTest::addColumn<QRectF>("renderRect"); // the whole picture, relative to the window
        QTest::addColumn<double>("edgeStageX");

        // The image symbol at stage (300, 300), 200 x 100.
        QTest::newRow("image") << false << QRectF(30, 10, 170, 90) << QRectF(-30, -10, 200, 100)
                               << 400.0;
        // The background: the stage, 800 x 600, visible from (330, 310), 250 x 200.
        QTest::newRow("background")
            << true << QRectF(330, 310, 250, 200) << QRectF(-330, -310, 800, 600) << 400.0;
    }

    void zoomedPainterCoversVisibleWindow()
    {
        QFETCH(bool, background);
        QFETCH(QRectF, window);
        QFETCH(QRectF, renderRect);
        QFETCH(double, edgeStageX);

        const std::function<PainterState()> state =
            background ? backgroundState(addBackground()) : imageState(addImage());
        QVERIFY(m_fixture.renderFrame());
        showZoomed(4);
        QVERIFY(m_fixture.renderFrame());

        const PainterState s = state();
        QVERIFY2(near(s.geometry, QRectF(window.topLeft(), window.size() * 4), 1e-6),
                 qPrintable(describe(s.geometry)));
        QCOMPARE(s.itemScale, 0.25);
        QCOMPARE(s.renderScale, 4.0);
        QVERIFY2(near(s.renderRect, renderRect, 1e-6), qPrintable(describe(s.renderRect)));

        const QImage image = m_fixture.grabWindow();
        const QPoint edge = m_fixture.stageToWindow(QPointF(edgeStageX, 350));
        for (int dx : { 1, 3 }) {
            const QRgb left = image.pixel(edge.x() - dx - 1, edge.y());
            const QRgb right = image.pixel(edge.x() + dx, edge.y());
            QVERIFY2(nearOpaque(left, Qt::black, 6), qPrintable(describe(left)));
            QVERIFY2(nearOpaque(right, Qt::blue, 6), qPrintable(describe(right)));
        }
    }

    // Scrolling that keeps the picture inside the view moves the painter without rendering;
    // scrolling part of it out renders the part still shown.
    void scrollingRepaintsOnlyWhatChanges_data()
    {
        QTest::addColumn<bool>("background");
        QTest::newRow("image") << false;
        QTest::newRow("background") << true;
    }

    void scrollingRepaintsOnlyWhatChanges()
    {
        QFETCH(bool, background);
        const std::function<PainterState()> state =
            background ? backgroundState(addBackground()) : imageState(addImage());
        QVERIFY(m_fixture.renderFrame());
        QVERIFY(m_fixture.renderFrame());
        const PainterState inside = state();
        const QRectF whole = background ? QRectF(0, 0, 800, 600) : QRectF(0, 0, 200, 100);
        QVERIFY2(near(inside.geometry, whole, 1e-6), qPrintable(describe(inside.geometry)));
        QVERIFY(inside.paints > 0);

        m_fixture.showPage(1.0, QPointF(130, 90));
        QVERIFY(m_fixture.renderFrame());
        QVERIFY(m_fixture.renderFrame());
        QCOMPARE(state().paints, inside.paints);
        QVERIFY(near(state().geometry, whole, 1e-6));

        // The picture's left 50 units (the stage's left 350) leave the view.
        const double shift = background ? 350 : 50;
        m_fixture.showPage(1.0, QPointF(-(background ? 0 : 300) - shift, 100));
        QTRY_VERIFY(state().paints > inside.paints);
        const PainterState partial = state();
        QVERIFY2(near(partial.geometry.x(), shift, 1e-6), qPrintable(describe(partial.geometry)));
        QVERIFY(near(partial.renderRect.x(), -shift, 1e-6));
        QVERIFY(near(partial.geometry.width(), whole.width() - shift, 1e-6));
    }

    // A stage grab shows the whole picture, also what the view leaves out; afterwards the
    // painter follows the view again.
    void stageGrabShowsWholePicture()
    {
        ZSymbol *symbol = nullptr;
        ZSvgImage *svg = addImage(&symbol);
        symbol->setZ(100);
        const std::function<PainterState()> state = imageState(svg);
        QVERIFY(m_fixture.renderFrame());
        showZoomed(4);
        QVERIFY(m_fixture.renderFrame());
        QVERIFY(near(state().geometry.x(), 30, 1e-6));

        QImage grabbed;
        bool done = false;
        QVERIFY(ZGrabImage::instance().grabItem(
            m_fixture.stage(),
            [&grabbed, &done](const QImage &image) {
                grabbed = image;
                done = true;
            },
            true));
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(!grabbed.isNull());
        const double ratio = grabbed.width() / 800.0;
        const auto stagePixel = [&grabbed, ratio](double x, double y) {
            return grabbed.pixel(int(x * ratio), int(y * ratio));
        };
        // (305, 305) lies left of and above what the view shows.
        QVERIFY2(nearOpaque(stagePixel(305, 305), Qt::black, 6),
                 qPrintable(describe(stagePixel(305, 305))));
        QVERIFY(nearOpaque(stagePixel(450, 390), Qt::blue, 6));

        QTRY_VERIFY(near(state().geometry.x(), 30, 1e-6));
        QCOMPARE(state().renderScale, 4.0);
        QVERIFY(svg->isFullRender());
        showZoomed(2);
        QTRY_COMPARE(state().renderScale, 2.0);
    }

    // A grab of the image itself renders the whole picture at the last magnification; the
    // next refresh fits the painter to the view again, at the view's new magnification.
    void imageFollowsViewAfterGrab()
    {
        ZSvgImage *svg = addImage();
        const std::function<PainterState()> state = imageState(svg);
        showZoomed(4);
        QVERIFY(m_fixture.renderFrame());
        QVERIFY(near(state().geometry, QRectF(30, 10, 680, 360), 1e-6));

        QSignalSpy grabBegin(svg, &ZEditable::grabImageBegin);
        svg->beforeGrabImage();
        QCOMPARE(grabBegin.count(), 1);
        QVERIFY2(near(state().geometry, QRectF(0, 0, 800, 400), 1e-6),
                 qPrintable(describe(state().geometry)));
        QVERIFY(near(state().renderRect, QRectF(0, 0, 200, 100), 1e-6));

        showZoomed(2);
        const PainterState after = state();
        QCOMPARE(after.renderScale, 2.0);
        // At zoom 2 from (330, 310) the view shows the picture from (30, 10) on.
        QVERIFY2(near(after.geometry, QRectF(30, 10, 340, 180), 1e-6),
                 qPrintable(describe(after.geometry)));
    }

    void settersSignalRealChanges()
    {
        ZSvgImage *svg = addImage();
        QSignalSpy data(svg, &ZSvgImage::dataChanged);
        QSignalSpy visible(svg, &ZSvgImage::canvasVisibleChanged);
        QCOMPARE(svg->sourceSize(), QSizeF(200, 100));

        svg->setSource(m_url);
        svg->setSource(QUrl(QStringLiteral("https://example.com/picture.svg")));
        svg->setSource(QUrl(QStringLiteral("qrc:/picture.svg")));
        QCOMPARE(data.count(), 0);
        QCOMPARE(svg->source(), m_url);

        svg->setOffset(QPointF(1e-13, -1e-13));
        QCOMPARE(data.count(), 0);
        svg->setOffset(QPointF(5, 0));
        QCOMPARE(data.count(), 1);
        QCOMPARE(svg->editorRect(), QRectF(5, 0, 200, 100));
        QCOMPARE(svg->bbxOnSelf(), QRectF(5, 0, 200, 100));

        svg->setCanvasVisible(true);
        svg->setCanvasVisible(true);
        QCOMPARE(visible.count(), 2);
        QVERIFY(svg->canvasVisible());
        svg->setCanvasVisible(false);
        QVERIFY(!svg->painter()->isVisible());
        svg->setCanvasVisible(true);
    }

    // A missing file still becomes the source; the old picture is gone and nothing is drawn.
    void missingFileDrawsNothing()
    {
        ZSymbol *symbol = nullptr;
        ZSvgImage *svg = addImage(&symbol);
        symbol->setZ(100);
        QImage image = m_fixture.grabWindow();
        const QPoint inside = m_fixture.stageToWindow(QPointF(320, 320));
        QVERIFY2(nearOpaque(image.pixel(inside), Qt::black, 6),
                 qPrintable(describe(image.pixel(inside))));

        QSignalSpy data(svg, &ZSvgImage::dataChanged);
        const QUrl missing = QUrl::fromLocalFile(m_folder.filePath(QStringLiteral("none.svg")));
        svg->setSource(missing);
        QCOMPARE(data.count(), 1);
        QCOMPARE(svg->source(), missing);
        QCOMPARE(svg->sourceSize(), QSizeF(-1, -1));
        image = m_fixture.grabWindow();
        QVERIFY2(!nearOpaque(image.pixel(inside), Qt::black, 6),
                 qPrintable(describe(image.pixel(inside))));
    }

private:
    // An SVG image symbol at stage (300, 300) on top of the stage.
    ZSvgImage *addImage(ZSymbol **symbolOut = nullptr)
    {
        auto *svg = new ZSvgImage();
        svg->setSource(m_url);
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(svg, true);
        symbol->setPosition(QPointF(300, 300));
        symbol->setZ(10);
        m_fixture.stage()->appendSymbol(symbol);
        if (symbolOut)
            *symbolOut = symbol;
        return svg;
    }

    // An SVG background in place of the stage's own.
    ZSvgBackground *addBackground()
    {
        auto *background = new ZSvgBackground();
        background->setSource(m_url);
        m_fixture.stage()->setBackground(background, true);
        return background;
    }

    // Zoom with kZoomCorner at the view's top left.
    void showZoomed(double zoom) { m_fixture.showPage(zoom, -kZoomCorner * zoom); }

    ZPageViewFixture m_fixture;
    QTemporaryDir m_folder;
    QUrl m_url;
};

ZEKRA_TEST_MAIN(TestZSvgImage)
#include "tst_zsvgimage.moc"
