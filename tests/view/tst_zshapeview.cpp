// Styled shapes on a stage in the page view of a shown window: the painter child is made when
// its shape first shows, covers only the visible part of its shape at the view's magnification,
// moves without repainting while its shape stays wholly visible, shrinks to 1 x 1 out of view,
// renders whole under effects that need the whole shape and while the stage is grabbed, and the
// grab leaves each shape in its former mode.
#include "ZTestCompare.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZTool.h"
#include "runtime/ZGrabImage.h"
#include "view/ZExplorer.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/CommonGeometry/ZShapeLine.h"
#include "visuals/ZStyleShape.h"

#include <QImage>
#include <QPointer>
#include <QQuickView>
#include <QSignalSpy>

#include <memory>

namespace {

const QColor kFill(0, 0, 255);
const QSizeF kViewSize(400, 300);
const int kWait = 5000;

// An open line that asks to be painted through a framebuffer object.
class GLLine : public ZShapeLine
{
public:
    bool useGLPainter() const override { return true; }
};

// A 100 x 60 rectangle (with its default rounded corners) filled blue without outline: its box is
// the rectangle, its paint rectangle (-1, -1, 102, 62).
ZStyleShape *rectangleShape()
{
    auto *shape = new ZStyleShape(false);
    auto *rectangle = new ZRectangle();
    rectangle->setControlPoint(2, QPointF(100, 60));
    shape->setGeometry(rectangle, true);
    shape->setPenFillStyle(Qt::NoBrush);
    shape->setBrush(QBrush(kFill));
    return shape;
}

ZSymbol *symbolOf(ZStyleShape *shape, const QPointF &position)
{
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    symbol->setPosition(position);
    return symbol;
}

using ZTestCompare::near;
using ZTestCompare::nearRgb;

// The painter's place in its shape (unscaled size), its texture size and scale.
struct Cover
{
    QRectF rect;
    QSizeF texture;
    double viewScale;
};

Cover coverOf(ZStyleShape *shape)
{
    ZStyleShape::ZPaint2D *painter = shape->painter();
    const double scale = painter->viewScale();
    return { QRectF(painter->x(), painter->y(), painter->width() / scale,
                    painter->height() / scale),
             QSizeF(painter->width(), painter->height()), scale };
}

bool covers(ZStyleShape *shape, const QRectF &rect, double viewScale)
{
    const Cover cover = coverOf(shape);
    const bool same = near(cover.rect.x(), rect.x(), 1e-6) &&
        near(cover.rect.y(), rect.y(), 1e-6) && near(cover.rect.width(), rect.width(), 1e-6) &&
        near(cover.rect.height(), rect.height(), 1e-6) && near(cover.viewScale, viewScale, 1e-6) &&
        near(shape->painter()->scale(), 1.0 / viewScale, 1e-6) &&
        near(shape->painter()->contentsScale(), viewScale, 1e-6);
    if (!same)
        qWarning() << "painter covers" << cover.rect << "at" << cover.viewScale << "expected"
                   << rect << "at" << viewScale;
    return same;
}

} // namespace

class TestZShapeView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_core.start());
        m_view.reset(new QQuickView());
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->setColor(Qt::white);
        m_view->resize(kViewSize.toSize());
        // The page view of the scene; shapes made from now on follow it.
        m_explorer = new ZExplorer(m_view->contentItem());
        m_explorer->setSize(kViewSize);
        m_explorer->setClip(true);
        QCOMPARE(explorer(), m_explorer.data());
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanupTestCase()
    {
        m_view.reset();
        m_core.stop();
    }

    void init()
    {
        m_stage = new ZStage();
        m_stage->setSize(QSizeF(1000, 800));
        QSignalSpy moved(m_explorer, &ZExplorer::viewPositionChanged);
        m_explorer->setPage(m_stage, true);
        QCOMPARE(moved.count(), 1);
        showPage(1, QPointF(0, 0));
    }

    void cleanup()
    {
        m_explorer->setPage(nullptr, true);
        delete m_stage.data();
    }

    void containsItem()
    {
        QVERIFY(m_explorer->containsItem(m_explorer));
        QVERIFY(m_explorer->containsItem(m_stage));
        QQuickItem outside;
        QVERIFY(!m_explorer->containsItem(&outside));
        QVERIFY(!m_explorer->containsItem(nullptr));
        QVERIFY(!m_explorer->containsItem(m_view->contentItem()));
        ZStyleShape *shape = addShape(QPointF(100, 100));
        QVERIFY(m_explorer->containsItem(shape));
        QVERIFY(m_explorer->containsItem(shape->painter()));
    }

    // Wholly visible at zoom 1: the painter covers the paint rectangle; a pan that keeps the
    // shape visible repaints nothing and the window shows it at its new place.
    void visibleShapeAtScaleOne()
    {
        ZStyleShape *shape = addShape(QPointF(100, 100));
        refit();
        QVERIFY(covers(shape, QRectF(-1, -1, 102, 62), 1));
        QVERIFY(isFilled(QPointF(150, 130)));
        const int paints = shape->painter()->paintCount();
        QVERIFY(paints > 0);

        showPage(1, QPointF(13, 7));
        QVERIFY(renderFrame());
        QVERIFY(covers(shape, QRectF(-1, -1, 102, 62), 1));
        QCOMPARE(shape->painter()->paintCount(), paints);
        QVERIFY(isFilled(QPointF(163, 137)));
        QVERIFY(isFilled(QPointF(113 + 98, 107 + 30)));
        QVERIFY(!isFilled(QPointF(113 + 103, 107 + 30)));
    }

    // Zoomed in, the painter covers the visible part only, with four texture pixels per
    // unit and item scale 1/4.
    void zoomedPartRendered()
    {
        ZStyleShape *shape = addShape(QPointF(100, 100));
        refit();
        const int paints = shape->painter()->paintCount();
        // The paint rectangle's corner (99, 99) of the stage shows at (96, 96); the view ends at
        // stage (175, 150), shape (75, 50).
        showPage(4, QPointF(-300, -300));
        QVERIFY(renderFrame());
        QVERIFY(covers(shape, QRectF(-1, -1, 76, 51), 4));
        QVERIFY(near(coverOf(shape).texture.width(), 304, 1e-6));
        QVERIFY(near(coverOf(shape).texture.height(), 204, 1e-6));
        QVERIFY(shape->painter()->paintCount() > paints);
        QVERIFY(isFilled(QPointF(200, 200)));
        QVERIFY(isFilled(QPointF(398, 298)));
        QVERIFY(!isFilled(QPointF(90, 200)));

        // Another part in view: painted anew.
        const int zoomed = shape->painter()->paintCount();
        showPage(4, QPointF(-500, -400));
        QVERIFY(renderFrame());
        QVERIFY(covers(shape, QRectF(25, 0, 76, 61), 4));
        QVERIFY(shape->painter()->paintCount() > zoomed);
        QVERIFY(isFilled(QPointF(105, 105)));
    }

    void scrolledOutAndBack()
    {
        ZStyleShape *shape = addShape(QPointF(100, 100));
        refit();
        showPage(1, QPointF(-2000, -2000));
        QVERIFY(renderFrame());
        ZStyleShape::ZPaint2D *painter = shape->painter();
        QCOMPARE(painter->position(), QPointF(0, 0));
        QCOMPARE(QSizeF(painter->width(), painter->height()), QSizeF(1, 1));
        QCOMPARE(painter->viewScale(), 1.0);
        // Out of the renderer's lists while out of view.
        QVERIFY(!painter->isVisible());
        const int outside = painter->paintCount();

        showPage(1, QPointF(0, 0));
        QVERIFY(renderFrame());
        QVERIFY(painter->isVisible());
        QVERIFY(covers(shape, QRectF(-1, -1, 102, 62), 1));
        QVERIFY(painter->paintCount() > outside);
        QVERIFY(isFilled(QPointF(150, 130)));
    }

    // A shape renders whole at scale 1 when a symbol at or above it carries an effect that
    // cannot resize the shape, when it is hidden, or when it has no symbol.
    void wholeShapeWhen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("partial");
        QTest::newRow("no effect") << "none" << true;
        QTest::newRow("effect that resizes") << "resizable" << true;
        QTest::newRow("effect on the image") << "fixed" << false;
        QTest::newRow("effect on the group") << "group" << false;
        QTest::newRow("group without effect") << "plain group" << true;
        QTest::newRow("hidden shape") << "hidden" << false;
    }

    void wholeShapeWhen()
    {
        QFETCH(QString, kind);
        QFETCH(bool, partial);
        ZStyleShape *shape = rectangleShape();
        ZSymbol *symbol = symbolOf(shape, QPointF(100, 100));
        ZSymbol *top = symbol;
        if (kind.contains(QStringLiteral("group"))) {
            top = ZSymbol::createSymbol();
            auto *page = new ZPage();
            page->setSize(QSizeF(1000, 800));
            top->setVisual(page, true);
            page->appendSymbol(symbol);
        }
        m_stage->appendSymbol(top);
        if (kind == "resizable" || kind == "fixed" || kind == "group") {
            auto *effect = new ZSymbolEffect();
            effect->setCanShapeResize(kind == "resizable");
            QVERIFY((kind == "group" ? top : symbol)->addElement(effect));
        }
        if (kind == "hidden")
            shape->setVisibleVs(false);
        QVERIFY(m_explorer->containsItem(shape));
        showPage(4, QPointF(-300, -300));
        if (partial)
            QVERIFY(covers(shape, QRectF(-1, -1, 76, 51), 4));
        else
            QVERIFY(covers(shape, QRectF(-1, -1, 102, 62), 1));
        QVERIFY(shape->isFullRender());
    }

    void shapeWithoutSymbolRendersWhole()
    {
        std::unique_ptr<ZStyleShape> shape(rectangleShape());
        shape->setParentItem(m_stage);
        showPage(4, QPointF(0, 0));
        QVERIFY(m_explorer->containsItem(shape.get()));
        QVERIFY(covers(shape.get(), QRectF(-1, -1, 102, 62), 1));
    }

    // A grab of the stage shows whole shapes, also where the view does not show them, and
    // gives each shape its former mode back.
    void stageGrabRendersWholeShapes()
    {
        ZStyleShape *partial = addShape(QPointF(100, 100));
        ZStyleShape *whole = addShape(QPointF(600, 500));
        whole->setBrush(QBrush(QColor(255, 0, 0)));
        whole->endFullRender();
        QVERIFY(!whole->isFullRender());
        showPage(4, QPointF(-300, -300));
        QVERIFY(renderFrame());
        QVERIFY(covers(partial, QRectF(-1, -1, 76, 51), 4));
        QVERIFY(covers(whole, QRectF(-1, -1, 102, 62), 1));

        QImage image;
        bool called = false;
        bool partialMode = false;
        bool wholeMode = true;
        QVERIFY(ZGrabImage::instance().grabItem(
            m_stage,
            [&](QImage grabbed) {
                image = grabbed;
                called = true;
                partialMode = partial->isFullRender();
                wholeMode = whole->isFullRender();
            },
            true));
        // Both render whole while the grab runs.
        QVERIFY(!partial->isFullRender());
        QVERIFY(covers(partial, QRectF(-1, -1, 102, 62), 1));
        QTRY_VERIFY_WITH_TIMEOUT(called, kWait);
        QVERIFY(partialMode);
        QVERIFY(!wholeMode);
        QCOMPARE(image.size(), QSize(1000, 800));
        // Inside the view's part, and beyond it (shape point (90, 50)).
        QVERIFY(nearRgb(image.pixelColor(120, 120), kFill, 10));
        QVERIFY(nearRgb(image.pixelColor(190, 150), kFill, 10));
        QVERIFY(nearRgb(image.pixelColor(650, 530), QColor(255, 0, 0), 10));
        QCOMPARE(image.pixelColor(300, 300).alpha(), 0);
        QVERIFY(covers(partial, QRectF(-1, -1, 76, 51), 4));
        QVERIFY(covers(whole, QRectF(-1, -1, 102, 62), 1));
    }

    // Preparing a shape's own grab renders it whole; switching back renders the view's part.
    void beforeGrabImageRendersWhole()
    {
        ZStyleShape *shape = addShape(QPointF(100, 100));
        showPage(4, QPointF(-300, -300));
        QVERIFY(covers(shape, QRectF(-1, -1, 76, 51), 4));
        QSignalSpy prepared(shape, &ZEditable::grabImageBegin);
        shape->beforeGrabImage();
        QCOMPARE(prepared.count(), 1);
        QVERIFY(!shape->isFullRender());
        QVERIFY(covers(shape, QRectF(-1, -1, 102, 62), 1));
        // View moves leave it whole.
        showPage(4, QPointF(-310, -300));
        QVERIFY(covers(shape, QRectF(-1, -1, 102, 62), 1));
        shape->beginFullRender();
        QVERIFY(shape->isFullRender());
        QVERIFY(covers(shape, QRectF(-1, -1, 78.5, 51), 4));
    }

    void renderTargetFollowsGeometry()
    {
        std::unique_ptr<ZStyleShape> shape(new ZStyleShape(false));
        shape->setGeometry(new GLLine(), true);
        QCOMPARE(shape->painter()->renderTarget(), QQuickPaintedItem::FramebufferObject);
        QVERIFY(shape->painter()->performanceHints() & QQuickPaintedItem::FastFBOResizing);
        shape->setGeometry(new ZShapeLine(), true);
        QCOMPARE(shape->painter()->renderTarget(), QQuickPaintedItem::Image);
        QVERIFY(!(shape->painter()->performanceHints() & QQuickPaintedItem::FastFBOResizing));
    }

    // A shape gets its painter at the polish before the first frame that shows it, stacked
    // below the children it has by then; a shape the label layout hid gets none until it shows,
    // one in a hidden group gets one (an effect that renders a hidden item, as a blender's
    // sources are, draws its children). A grab of the stage shows what the window shows.
    void painterMadeOnceShown()
    {
        ZStyleShape *shown = rectangleShape();
        auto *child = new QQuickItem(shown);
        ZStyleShape *hidden = rectangleShape();
        hidden->setVisible(false);
        ZStyleShape *grouped = rectangleShape();
        ZSymbol *group = ZSymbol::createSymbol();
        auto *page = new ZPage();
        page->setSize(QSizeF(1000, 800));
        group->setVisual(page, true);
        page->appendSymbol(symbolOf(grouped, QPointF(100, 200)));
        group->setVisibleVs(false);
        m_stage->appendSymbol(symbolOf(shown, QPointF(100, 100)));
        m_stage->appendSymbol(symbolOf(hidden, QPointF(250, 100)));
        m_stage->appendSymbol(group);
        QVERIFY(!shown->existingPainter());

        QVERIFY(isFilled(QPointF(150, 130)));
        QVERIFY(shown->existingPainter());
        QCOMPARE(shown->childItems(), QList<QQuickItem *>({ shown->existingPainter(), child }));
        QVERIFY(covers(shown, QRectF(-1, -1, 102, 62), 1));
        QVERIFY(!isFilled(QPointF(300, 130)));
        QVERIFY(!isFilled(QPointF(150, 230)));
        QVERIFY(!hidden->existingPainter());
        QVERIFY(grouped->existingPainter());

        QImage image;
        bool called = false;
        QVERIFY(ZGrabImage::instance().grabItem(
            m_stage,
            [&](QImage grabbed) {
                image = grabbed;
                called = true;
            },
            true));
        QTRY_VERIFY_WITH_TIMEOUT(called, kWait);
        QVERIFY(nearRgb(image.pixelColor(150, 130), kFill, 10));
        QCOMPARE(image.pixelColor(300, 130).alpha(), 0);
        QCOMPARE(image.pixelColor(150, 230).alpha(), 0);
        QVERIFY(hidden->isFullRender());

        hidden->setVisible(true);
        QVERIFY(isFilled(QPointF(300, 130)));
        QVERIFY(covers(hidden, QRectF(-1, -1, 102, 62), 1));
        group->setVisibleVs(true);
        QVERIFY(isFilled(QPointF(150, 230)));
        QVERIFY(grouped->existingPainter());
    }

    // Shapes deleted while their painters wait to paint, and a stage deleted during its grab.
    void deletingShapes()
    {
        ZStyleShape *shape = addShape(QPointF(100, 100));
        QPointer<ZSymbol> symbol = shape->symbolParent();
        addShape(QPointF(300, 100));
        shape->setBrush(QBrush(Qt::green));
        delete symbol.data();
        QVERIFY(renderFrame());

        bool called = false;
        QImage image(1, 1, QImage::Format_ARGB32);
        QVERIFY(ZGrabImage::instance().grabItem(
            m_stage,
            [&](QImage grabbed) {
                called = true;
                image = grabbed;
            },
            true));
        m_explorer->setPage(nullptr, true);
        delete m_stage.data();
        QTRY_VERIFY_WITH_TIMEOUT(called, kWait);
        QVERIFY(image.isNull());
        QVERIFY(renderFrame());
    }

private:
    ZStyleShape *addShape(const QPointF &position)
    {
        ZStyleShape *shape = rectangleShape();
        m_stage->appendSymbol(symbolOf(shape, position));
        return shape;
    }

    // Zoom and offset of the page; every styled shape refits.
    void showPage(double zoom, const QPointF &offset)
    {
        m_explorer->setPageZoomRatio(zoom, false);
        m_explorer->setPageOffset(offset);
    }

    void refit()
    {
        m_explorer->setPageOffset(QPointF(m_explorer->pageOffsetX(), m_explorer->pageOffsetY()));
    }

    bool renderFrame()
    {
        QSignalSpy swapped(m_view.get(), &QQuickWindow::frameSwapped);
        m_view->update();
        return swapped.wait(kWait);
    }

    // Whether the window shows the fill at a view point.
    bool isFilled(const QPointF &at)
    {
        if (!renderFrame())
            return false;
        const QImage frame = m_view->grabWindow();
        return nearRgb(frame.pixelColor(at.toPoint()), kFill, 10);
    }

    ZekraCoreFixture m_core;
    std::unique_ptr<QQuickView> m_view;
    QPointer<ZExplorer> m_explorer;
    QPointer<ZStage> m_stage;
};

ZEKRA_TEST_MAIN(TestZShapeView)
#include "tst_zshapeview.moc"
