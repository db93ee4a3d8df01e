// The smart shape tool on the page view, driven through the window with injected screen
// grabs: a rectangle over a logo (found by threshold) or a lasso (found by grab-cut) becomes
// one path shape symbol over it, as one undo step. One test reads the default grab of the
// real window.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZSmartShapeCreator.h"
#include "view/ZSmartTools.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/ZStyleShape.h"

#include <QPainter>
#include <QQuickView>
#include <QSignalSpy>
#include <QUndoStack>

#include <cmath>

namespace {

const QColor kWhite(255, 255, 255);
const QColor kDark(30, 30, 60);
// The logo: a disc about (400, 300) of radius 40 with a bar to its right, in view pixels.
const QRectF kLogoBox(360, 260, 140, 80);

QImage logoGrab(const QColor &background, const QColor &logo)
{
    QImage image(ZPageViewFixture::kViewWidth, ZPageViewFixture::kViewHeight,
                 QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(logo);
    painter.drawEllipse(QPointF(400, 300), 40, 40);
    painter.drawRect(QRectF(430, 290, 70, 20));
    return image;
}

using ZTestCompare::near;
using ZTestCompare::nearRgb;

} // namespace

class TestZSmartShapeCreator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixture.start());
        m_view = m_fixture.explorer();
        m_window = m_fixture.window();
    }

    void cleanupTestCase() { m_fixture.stop(); }

    void init()
    {
        QVERIFY(m_fixture.setUpPage());
        tool().setGrabCut(false);
    }

    void cleanup()
    {
        setScreenGrabber(ZScreenGrabber());
        tool().setGrabCut(true);
        m_fixture.tearDownPage();
    }

    void construction()
    {
        QCOMPARE(tool().name(), QStringLiteral("SmartShapeCreator"));
        QVERIFY(tool().usePaintedCanvas());
        QVERIFY(tool().isCreatorTool());
        QSignalSpy changed(&tool(), &ZSmartShapeCreator::grabCutChanged);
        tool().setGrabCut(false);
        QCOMPARE(changed.count(), 0);
        tool().setGrabCut(true);
        QCOMPARE(changed.count(), 1);
        QVERIFY(tool().grabCut());
    }

    // Space moves the page while no drag runs; its release (not an auto-repeat) ends that.
    void spaceMovesThePage()
    {
        m_view->setCurrentTool(&tool());
        QTest::keyPress(m_window, Qt::Key_Space);
        QVERIFY(m_view->movePage());
        QTest::keyRelease(m_window, Qt::Key_Space);
        QVERIFY(!m_view->movePage());
        QCOMPARE(m_view->currentTool(), &tool());
    }

    // A rectangle over a logo: the first row's class is the background, the logo becomes one
    // shape symbol over it, filled (128, 200, 200), as one undo step, selected with the
    // selector installed.
    void rectangleOverALogo_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("logo");

        QTest::newRow("dark logo on white") << kWhite << kDark;
        QTest::newRow("white logo on dark") << kDark << kWhite;
    }

    void rectangleOverALogo()
    {
        QFETCH(QColor, background);
        QFETCH(QColor, logo);

        injectGrab(logoGrab(background, logo));
        m_view->setCurrentTool(&tool());
        drag({ QPoint(300, 200), QPoint(420, 330), QPoint(560, 420) }, Qt::NoModifier);
        QCOMPARE(tool().rect(), QRect(300, 200, 260, 220));

        ZSymbol *symbol = waitForNewSymbol();
        QVERIFY(symbol);
        checkTracedShape(symbol, kLogoBox, 1.5);
        QCOMPARE(m_view->currentTool(), &selector());
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *> { symbol });

        // The shape shows on the page over the logo.
        const QImage shown = m_fixture.grabWindow();
        QVERIFY(nearRgb(shown.pixelColor(400, 300), QColor(128, 200, 200), 4));
        QVERIFY(nearRgb(shown.pixelColor(490, 300), QColor(128, 200, 200), 4));

        // One undo step takes it away.
        history().undoStack()->undo();
        QCOMPARE(m_fixture.symbols(), m_before);
    }

    // Ctrl at the release: the shape is added, the selection stays, the tool stays installed.
    void ctrlKeepsToolAndSelection()
    {
        injectGrab(logoGrab(kWhite, kDark));
        ZSymbol *red = m_fixture.symbol(QStringLiteral("Red"));
        m_view->setCurrentTool(&tool());
        designer().select(static_cast<QObject *>(red), true);
        drag({ QPoint(300, 200), QPoint(560, 420) }, Qt::ControlModifier);

        ZSymbol *symbol = waitForNewSymbol();
        QVERIFY(symbol);
        QVERIFY(tool().keepTool());
        QCOMPARE(m_view->currentTool(), &tool());
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *> { red });
    }

    // A drag whose box is under 2 x 2 pixels adds nothing and starts no processing.
    void tinyDragAddsNothing()
    {
        injectGrab(logoGrab(kWhite, kDark));
        m_view->setCurrentTool(&tool());
        const QList<ZSymbol *> before = m_fixture.symbols();
        drag({ QPoint(400, 300), QPoint(401, 301) }, Qt::NoModifier);
        QVERIFY(!tool().isProcessPending());
        // Longer than the pause before processing: a shape, which must not come, would be added.
        QTest::qWait(400);
        QCOMPARE(m_fixture.symbols(), before);
        QCOMPARE(m_view->currentTool(), &tool());
    }

    // In grab-cut mode a free lasso around the logo's disc finds the disc by grab-cut.
    void lassoFindsTheDisc()
    {
        QImage grab = logoGrab(kWhite, kDark);
        {
            // Only the disc: the bar would leave the lasso.
            QPainter painter(&grab);
            painter.fillRect(QRectF(441, 280, 80, 40), kWhite);
        }
        injectGrab(grab);
        tool().setGrabCut(true);
        m_view->setCurrentTool(&tool());
        QList<QPoint> lasso;
        for (int i = 0; i <= 36; ++i) {
            const double angle = i * 10 * M_PI / 180;
            lasso.append(QPoint(int(400 + 70 * std::cos(angle)), int(300 + 70 * std::sin(angle))));
        }
        drag(lasso, Qt::NoModifier);

        ZSymbol *symbol = waitForNewSymbol();
        QVERIFY(symbol);
        checkTracedShape(symbol, QRectF(360, 260, 80, 80), 4);
        QVERIFY(!tool().path().isEmpty());
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *> { symbol });
    }

    // Without an injected grabber the tool reads the screen: the pixels of the shown window.
    void defaultGrabReadsTheWindow()
    {
        m_view->setCurrentTool(&tool());
        QVERIFY(m_fixture.renderFrame());
        const QImage shown = m_fixture.grabWindow();
        const QImage grab = grabItemArea(&tool());
        QCOMPARE(grab.size(), QSize(ZPageViewFixture::kViewWidth, ZPageViewFixture::kViewHeight));
        // Red, Green and Blue (stage point + (100, 100)), then the stage and the view's
        // surroundings as the window shows them.
        const QList<QPoint> points {
            { 220, 220 }, { 425, 350 }, { 660, 440 }, { 800, 250 }, { 50, 50 }
        };
        const QList<QColor> colours { QColor(255, 0, 0), QColor(0, 160, 0), QColor(0, 0, 255) };
        for (int i = 0; i < points.size(); ++i) {
            if (i < colours.size())
                QVERIFY(nearRgb(grab.pixelColor(points.at(i)), colours.at(i), 2));
            QVERIFY(nearRgb(grab.pixelColor(points.at(i)), shown.pixelColor(points.at(i)), 2));
        }
    }

private:
    ZSmartShapeCreator &tool() { return smartShapeCreator(); }

    void injectGrab(const QImage &image)
    {
        setScreenGrabber([image](QQuickItem *, const QRect &) { return image; });
        m_before = m_fixture.symbols();
    }

    // Press at the first point, move through the others, release at the last.
    void drag(const QList<QPoint> &points, Qt::KeyboardModifiers releaseModifiers)
    {
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, points.first());
        for (int i = 1; i < points.size(); ++i)
            QTest::mouseMove(m_window, points.at(i));
        QTest::mouseRelease(m_window, Qt::LeftButton, releaseModifiers, points.last());
    }

    // The one symbol the tool adds after its delay, or null.
    ZSymbol *waitForNewSymbol()
    {
        if (!QTest::qWaitFor([&] { return m_fixture.symbols().size() > m_before.size(); }, 5000))
            return nullptr;
        const QList<ZSymbol *> after = m_fixture.symbols();
        if (after.size() != m_before.size() + 1)
            return nullptr;
        for (ZSymbol *symbol : after) {
            if (!m_before.contains(symbol))
                return symbol;
        }
        return nullptr;
    }

    // A path shape with the tool's fill and no outline whose outline covers box on screen.
    void checkTracedShape(ZSymbol *symbol, const QRectF &box, double tolerance)
    {
        auto *shape = qobject_cast<ZStyleShape *>(symbol->visual());
        QVERIFY(shape);
        auto *geometry = qobject_cast<ZShapePath *>(shape->geometry());
        QVERIFY(geometry);
        QCOMPARE(shape->fillColor(), QColor(128, 200, 200, 255));
        QCOMPARE(shape->fillStyle(), int(Qt::SolidPattern));
        QCOMPARE(shape->lineWidth(), 0.0);
        QVERIFY(symbol->name().startsWith(QStringLiteral("形状")));
        const QRectF onScreen = symbol->mapRectToItem(m_view, geometry->path().boundingRect());
        QVERIFY(near(onScreen, box, tolerance));
    }

    ZPageViewFixture m_fixture;
    ZExplorer *m_view = nullptr;
    QQuickView *m_window = nullptr;
    QList<ZSymbol *> m_before;
};

ZEKRA_TEST_MAIN(TestZSmartShapeCreator)
#include "tst_zsmartshapecreator.moc"
