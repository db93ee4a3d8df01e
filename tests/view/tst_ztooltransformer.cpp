// The transform handles on the page view of a shown window: resizing by the handles with the
// ratio, centre and snapping rules, turning the rectangle over, turning by the knob with its
// angle steps, the handles' hit tests and drawing, and the undo step every gesture becomes.
// The transformer is driven directly with mouse events and the designer's selection, as the
// selection tool drives it.
#include "ZHistoryReplay.h"
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/ZTool.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZExplorerReferece.h"
#include "visuals/CommonGeometry/ZShapePolygon.h"
#include "visuals/ZShape.h"
#include "visuals/ZStyleShape.h"

#include <QHoverEvent>
#include <QImage>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QUndoStack>

#include <cmath>
#include <limits>

namespace {

using Transformer = ZTool::ZTransformer;

const QString kWidth = QStringLiteral("Width: ");
const QString kHeight = QStringLiteral("Height: ");
const QString kDegree = QStringLiteral("Degree");
const QString kRotation = QStringLiteral("Rotation: ");

QMouseEvent mouseEvent(QEvent::Type type, const QPointF &at, Qt::KeyboardModifiers modifiers)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::LeftButton;
    return QMouseEvent(type, at, at, at, button, buttons, modifiers);
}

bool press(Transformer &transformer, const QPointF &at,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event = mouseEvent(QEvent::MouseButtonPress, at, modifiers);
    return transformer.press(&event, designer().symbolSelection());
}

bool move(Transformer &transformer, const QPointF &to,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event = mouseEvent(QEvent::MouseMove, to, modifiers);
    return transformer.move(&event, designer().symbolSelection());
}

// Press, moves through every point, release: one whole gesture.
bool drag(Transformer &transformer, const QPointF &from, const QList<QPointF> &path,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (!press(transformer, from, modifiers))
        return false;
    for (const QPointF &to : path) {
        if (!move(transformer, to, modifiers))
            return false;
    }
    return transformer.release();
}

// The view point at which the pointer makes the knob of symbol aim at angle (the rotation the
// drag asks for): the top edge turns towards the pointer.
QPointF pointerForAngle(ZSymbol *symbol, double angle)
{
    const QPointF centre = ZTool::handlePoint(symbol, 8, false);
    return centre - QLineF::fromPolar(100, 270 - angle).p2();
}

// A plain visual whose editor rectangle stays (0, 0, size): what the transformer passes to it
// is seen on its resetEditorRect signal.
ZSymbol *boxSymbol(ZPage *page, const QRectF &rect)
{
    auto *visual = new ZSymbolVisual();
    visual->setSize(rect.size());
    visual->setBbxOnSelf(QRectF(QPointF(0, 0), rect.size()));
    visual->setEditorRect(QRectF(QPointF(0, 0), rect.size()));
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    symbol->setSize(rect.size());
    symbol->setPosition(rect.topLeft());
    symbol->setZ(page->topLayerZ());
    page->appendSymbol(symbol);
    return symbol;
}

// An open polyline through points (page coordinates relative to its symbol at origin).
ZSymbol *polylineSymbol(ZPage *page, const QPointF &origin, const QList<QPointF> &points,
                        const QString &name)
{
    auto *polygon = new ZShapePolygon();
    for (int i = 0; i < points.size(); ++i)
        polygon->setControlPoint(i, points.at(i), 0, true);
    auto *shape = new ZStyleShape(false);
    shape->setGeometry(polygon, true);
    shape->setPen(QPen(Qt::black, 2));
    shape->setBrush(QBrush(Qt::NoBrush));
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    symbol->setPosition(origin);
    symbol->setZ(page->topLayerZ());
    page->appendSymbol(symbol);
    symbol->setName(name);
    return symbol;
}

using ZTestCompare::near;

int countWhitePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == qRgba(255, 255, 255, 255))
                ++count;
        }
    }
    return count;
}

} // namespace

class TestZToolTransformer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_fixture.start()); }
    void cleanupTestCase() { m_fixture.stop(); }
    void init() { QVERIFY(m_fixture.setUpPage()); }
    void cleanup()
    {
        m_transformer.reset();
        m_fixture.tearDownPage();
    }

    void resizeByHandle_data();
    void resizeByHandle();
    void turningOverPassesNegativeWidthOncePerCrossing();
    void selectedSymbolsScaleAlike();
    void rotationSteps_data();
    void rotationSteps();
    void rotationWrapsIntoRange();
    void hitTestsAndTooSmallSymbols();
    void labelText();
    void gestureIsOneUndoStep();
    void symbolDeletedDuringTransform();

private:
    // A 100 x 50 rectangle at stage (40, 420), clear of the standard symbols' lines.
    ZSymbol *addTarget(const QRectF &rect = QRectF(40, 420, 100, 50))
    {
        return m_fixture.addRectangle(rect, QBrush(Qt::gray), QPen(Qt::NoPen),
                                      QStringLiteral("Target"));
    }

    ZPageViewFixture m_fixture;
    Transformer m_transformer;
};

void TestZToolTransformer::resizeByHandle_data()
{
    QTest::addColumn<int>("handle");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QRectF>("expected");
    QTest::addColumn<double>("reference");

    const double none = std::numeric_limits<double>::infinity();
    QTest::newRow("bottom-right keeps the top-left")
        << 4 << QPointF(50, 25) << int(Qt::NoModifier) << QRectF(0, 0, 150, 75) << none;
    QTest::newRow("ctrl scales about the centre")
        << 4 << QPointF(50, 25) << int(Qt::ControlModifier) << QRectF(-50, -25, 200, 100) << none;
    QTest::newRow("alt scales about the centre")
        << 4 << QPointF(50, 25) << int(Qt::AltModifier) << QRectF(-50, -25, 200, 100) << none;
    QTest::newRow("shift keeps the smaller factor")
        << 4 << QPointF(50, 0) << int(Qt::ShiftModifier) << QRectF(0, 0, 100, 50) << none;
    QTest::newRow("top-left keeps the bottom-right")
        << 0 << QPointF(-20, -10) << int(Qt::NoModifier) << QRectF(-20, -10, 120, 60) << none;
    QTest::newRow("top middle scales the height only")
        << 7 << QPointF(30, -20) << int(Qt::NoModifier) << QRectF(0, -20, 100, 70) << none;
    // The right edge would end at stage 299, one unit from the right edge of "Red".
    QTest::newRow("moving edge snaps to a symbol edge")
        << 5 << QPointF(159, 0) << int(Qt::NoModifier) << QRectF(0, 0, 260, 50) << 300.0;
}

void TestZToolTransformer::resizeByHandle()
{
    QFETCH(int, handle);
    QFETCH(QPointF, offset);
    QFETCH(int, modifiers);
    QFETCH(QRectF, expected);
    QFETCH(double, reference);

    ZSymbol *target = addTarget();
    designer().select(target, true);
    QVERIFY(near(target->editorRectOnSelf(), QRectF(0, 0, 100, 50), 1e-6));
    const QPointF from = ZTool::handlePoint(target, handle, false);
    const auto keys = Qt::KeyboardModifiers(modifiers);
    QVERIFY(press(m_transformer, from, keys));
    QCOMPARE(m_transformer.anchor(), ZTool::oppositeHandle(handle));
    QVERIFY(move(m_transformer, from + offset, keys));
    QVERIFY(near(target->editorRectOnSelf(), expected, 1e-6));
    QCOMPARE(m_fixture.rulers()->autoRefV(), reference);
    QVERIFY(m_transformer.release());

    // The release put the end state back through one recorded step (none when nothing
    // changed).
    QVERIFY(near(target->editorRectOnSelf(), expected, 1e-6));
    QCOMPARE(target->position(), QPointF(40, 420));
    QVERIFY(!m_transformer.isTransforming());
    QVERIFY(ZTool::cachedHandlePoints().isEmpty());
    QVERIFY(std::isinf(m_fixture.rulers()->autoRefV()));
    if (expected != QRectF(0, 0, 100, 50)) {
        QCOMPARE(history().undoStack()->undoText(), QStringLiteral("adjust w&h and offset"));
        history().undo();
        QVERIFY(near(target->editorRectOnSelf(), QRectF(0, 0, 100, 50), 1e-6));
    }
}

void TestZToolTransformer::turningOverPassesNegativeWidthOncePerCrossing()
{
    // Stage (150, 450, 100 x 50): view 250..350. The right-middle handle is dragged across
    // the left edge, on and back; no edge it passes lies near another symbol's line.
    ZSymbol *box = boxSymbol(m_fixture.stage(), QRectF(150, 450, 100, 50));
    QSignalSpy passed(box->visual(), &ZSymbolVisual::resetEditorRect);
    designer().select(box, true);
    const QPointF from = ZTool::handlePoint(box, 5, false);
    QCOMPARE(from, QPointF(350, 575));
    QVERIFY(press(m_transformer, from));

    struct Step
    {
        double x;
        QRectF passed;
        bool flipped;
    };
    // The rectangles the visual receives: a negative width exactly at the crossings, and
    // while turned over the rectangle lies left of the fixed edge.
    const QList<Step> steps {
        { 330, QRectF(0, 0, 80, 50), false },  { 270, QRectF(0, 0, 20, 50), false },
        { 240, QRectF(0, 0, -10, 50), true },  { 210, QRectF(-40, 0, 40, 50), true },
        { 230, QRectF(-20, 0, 20, 50), true }, { 270, QRectF(20, 0, -20, 50), false },
        { 320, QRectF(0, 0, 70, 50), false },
    };
    for (const Step &step : steps) {
        QVERIFY(move(m_transformer, QPointF(step.x, from.y())));
        QCOMPARE(passed.size(), 1);
        QVERIFY(near(passed.takeFirst().at(0).toRectF(), step.passed, 1e-6));
        QCOMPARE(ZTool::flipHorizontal(), step.flipped);
        QVERIFY(!ZTool::flipVertical());
    }
    QVERIFY(m_transformer.release());
    QVERIFY(!m_transformer.isTransforming());
}

void TestZToolTransformer::selectedSymbolsScaleAlike()
{
    ZSymbol *pressed = addTarget();
    ZSymbol *second = m_fixture.addRectangle(QRectF(300, 450, 60, 40), QBrush(Qt::gray));
    ZSymbol *turned = m_fixture.addRectangle(QRectF(550, 480, 80, 30), QBrush(Qt::gray));
    turned->setRotationZ(30);
    const QPointF turnedPosition = turned->position();
    designer().select(QList<ZSymbol *> { pressed, second, turned }, true);

    // With Ctrl the pressed symbol doubles about its centre; every other one does the same in
    // its own coordinates.
    const QPointF from = ZTool::handlePoint(pressed, 4, false);
    QVERIFY(drag(m_transformer, from, { from + QPointF(50, 25) }, Qt::ControlModifier));
    QVERIFY(near(pressed->editorRectOnSelf(), QRectF(-50, -25, 200, 100), 1e-6));
    QVERIFY(near(second->editorRectOnSelf(), QRectF(-30, -20, 120, 80), 1e-6));
    QVERIFY(near(turned->editorRectOnSelf(), QRectF(-40, -15, 160, 60), 1e-6));
    QCOMPARE(turned->rotationZ(), 30.0);
    QCOMPARE(turned->position(), turnedPosition);
    QCOMPARE(second->position(), QPointF(300, 450));
}

void TestZToolTransformer::rotationSteps_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QList<double>>("pointer");
    QTest::addColumn<QList<double>>("expected");

    QTest::newRow("shift steps from the start angle")
        << 10.0 << true << QList<double> { 12, 30, 45, 50, 0, -20 }
        << QList<double> { 10, 32.5, 55, 55, 10, 347.5 };
    QTest::newRow("near a multiple of 45 snaps to it")
        << 10.0 << false << QList<double> { 89.7, 89.4, 135.2, 200 }
        << QList<double> { 90, 89.4, 135, 200 };
    QTest::newRow("no magnet from a multiple of 45")
        << 0.0 << false << QList<double> { 89.7, 135.2 } << QList<double> { 89.7, 135.2 };
}

void TestZToolTransformer::rotationSteps()
{
    QFETCH(double, start);
    QFETCH(bool, shift);
    QFETCH(QList<double>, pointer);
    QFETCH(QList<double>, expected);

    ZSymbol *target = addTarget();
    target->setRotationZ(start);
    designer().select(target, true);
    const Qt::KeyboardModifiers keys = shift ? Qt::ShiftModifier : Qt::NoModifier;
    QVERIFY(press(m_transformer, ZTool::rotateKnobPoint(target), keys));
    QVERIFY(m_transformer.rotating());
    for (int i = 0; i < pointer.size(); ++i) {
        QVERIFY(move(m_transformer, pointerForAngle(target, pointer.at(i)), keys));
        QVERIFY2(std::abs(target->rotationZ() - expected.at(i)) < 1e-9,
                 qPrintable(QStringLiteral("pointer at %1 gave %2, expected %3")
                                .arg(pointer.at(i))
                                .arg(target->rotationZ())
                                .arg(expected.at(i))));
    }
    QVERIFY(m_transformer.release());
    QVERIFY(std::abs(target->rotationZ() - expected.last()) < 1e-9);
    QCOMPARE(history().undoStack()->undoText(), QStringLiteral("adjust w&h and offset"));
}

void TestZToolTransformer::rotationWrapsIntoRange()
{
    ZSymbol *pressed = addTarget();
    ZSymbol *other = m_fixture.addRectangle(QRectF(300, 450, 60, 40), QBrush(Qt::gray));
    other->setRotationZ(350);
    designer().select(QList<ZSymbol *> { pressed, other }, true);
    QVERIFY(drag(m_transformer, ZTool::rotateKnobPoint(pressed), { pointerForAngle(pressed, 20) }));
    QVERIFY(std::abs(pressed->rotationZ() - 20) < 1e-9);
    // 350 + 20 is stored as 10.
    QVERIFY(std::abs(other->rotationZ() - 10) < 1e-9);
}

void TestZToolTransformer::hitTestsAndTooSmallSymbols()
{
    ZSymbol *target = addTarget();
    // 6 x 6 view pixels at zoom 1.
    ZSymbol *tiny = m_fixture.addRectangle(QRectF(300, 500, 6, 6), QBrush(Qt::gray));
    QVERIFY(!Transformer::isTooSmallForHandles(target));
    QVERIFY(Transformer::isTooSmallForHandles(tiny));

    // The knob stands 14.5 pixels above the top middle; handles are hit 7.5 pixels about.
    const QPointF topMiddle = ZTool::handlePoint(target, 7, false);
    QCOMPARE(ZTool::rotateKnobPoint(target), topMiddle - QPointF(0, 14.5));
    QVERIFY(ZTool::hitRotateZone(target, topMiddle - QPointF(0, 21.5)));
    QVERIFY(!ZTool::hitRotateZone(target, topMiddle - QPointF(0, 22.5)));
    const QPointF bottomRight = ZTool::handlePoint(target, 4, false);
    QCOMPARE(ZTool::hitHandle(target, bottomRight + QPointF(7.5, -7.5)), 4);
    QCOMPARE(ZTool::hitHandle(target, bottomRight + QPointF(8, 0)), -1);
    QCOMPARE(ZTool::hitHandle(target, ZTool::handlePoint(target, 8, false)), -1);

    // Turned a quarter clockwise, the knob is on the right of the centre.
    target->setRotationZ(90);
    const QPointF centre = ZTool::handlePoint(target, 8, false);
    const QPointF knob = ZTool::rotateKnobPoint(target);
    QVERIFY(std::abs(knob.y() - centre.y()) < 1e-9);
    QVERIFY(std::abs(knob.x() - (centre.x() + 25 + 14.5)) < 1e-9);
    target->setRotationZ(0);

    // Hover and press find the handles of the normal symbol only.
    designer().select(QList<ZSymbol *> { tiny, target }, true);
    QHoverEvent overHandle(QEvent::HoverMove, bottomRight, bottomRight);
    QVERIFY(m_transformer.hover(&overHandle, designer().symbolSelection()));
    QCOMPARE(m_transformer.hoverSymbol(), target);
    QCOMPARE(m_transformer.hoverHandle(), 4);
    const QPointF tinyCorner = ZTool::handlePoint(tiny, 4, false);
    QHoverEvent overTiny(QEvent::HoverMove, tinyCorner, tinyCorner);
    QVERIFY(!m_transformer.hover(&overTiny, designer().symbolSelection()));
    QVERIFY(!press(m_transformer, tinyCorner));
    QVERIFY(!m_transformer.isTransforming());
    QVERIFY(!m_transformer.release());

    // Painted: the handles of the normal symbol are white squares, the tiny one shows none.
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    const QPoint origin(150, 400);
    const auto painted = [&](ZSymbol *symbol) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(-origin);
        m_transformer.paint(symbol, &painter, kWidth, kHeight, kDegree, kRotation);
        painter.end();
        return countWhitePixels(image);
    };
    QVERIFY(painted(target) > 0);
    QCOMPARE(painted(tiny), 0);
}

void TestZToolTransformer::labelText()
{
    ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
    QVERIFY(blue);
    designer().select(blue, true);
    QVERIFY(m_transformer.labelText(blue, kWidth, kHeight, kDegree, kRotation).isEmpty());
    QVERIFY(press(m_transformer, ZTool::handlePoint(blue, 4, false)));
    QCOMPARE(m_transformer.labelText(blue, kWidth, kHeight, kDegree, kRotation),
             QStringLiteral("Width: 120.00, Height: 80.00"));
    QVERIFY(m_transformer.release());

    blue->setRotationZ(44.6);
    QVERIFY(press(m_transformer, ZTool::rotateKnobPoint(blue)));
    QCOMPARE(m_transformer.labelText(blue, kWidth, kHeight, kDegree, kRotation),
             QStringLiteral("Rotation: 45Degree"));
    QVERIFY(m_transformer.release());
}

void TestZToolTransformer::gestureIsOneUndoStep()
{
    ZStage *stage = m_fixture.stage();
    ZSymbol *target = addTarget();
    ZSymbol *red = m_fixture.symbol(QStringLiteral("Red"));
    ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
    // A line from the right middle of "Red" to the left middle of "Blue", resized and turned
    // together with the target. Its middle point lies at the middle of its box, where scaling
    // there and back rounds nothing.
    ZSymbol *line = polylineSymbol(stage, QPointF(300, 175),
                                   { QPointF(0, 0), QPointF(100, 82.5), QPointF(200, 165) },
                                   QStringLiteral("Line"));
    auto *lineShape = qobject_cast<ZShape *>(line->visual());
    QVERIFY(lineShape && Transformer::isTransformable(line));
    QVERIFY(lineShape->setBeginAnchor(red, 5));
    QVERIFY(lineShape->setEndAnchor(blue, 3));
    designer().select(QList<ZSymbol *> { target, line }, true);

    Transformer &transformer = m_transformer;
    bool dragged = true;
    const QList<ZHistoryReplay::Edit> edits {
        [&] {
            const QPointF from = ZTool::handlePoint(target, 4, false);
            dragged = dragged &&
                drag(transformer, from, { from + QPointF(20, 10), from + QPointF(40, 20) });
        },
        [&] {
            dragged = dragged &&
                drag(transformer, ZTool::rotateKnobPoint(target),
                     { pointerForAngle(target, 15), pointerForAngle(target, 30) });
        },
    };
    QString failure;
    QVERIFY2(ZHistoryReplay::run(edits, &failure), qPrintable(failure));
    QVERIFY(dragged);
    QUndoStack *stack = history().undoStack();
    QVERIFY(stack->index() >= 2);
    QCOMPARE(stack->text(stack->index() - 1), QStringLiteral("adjust w&h and offset"));
    QCOMPARE(stack->text(stack->index() - 2), QStringLiteral("adjust w&h and offset"));

    // After the gestures the line is free; undoing both attaches it again.
    QVERIFY(!lineShape->beginAnchor());
    QVERIFY(!lineShape->endAnchor());
    QVERIFY(std::abs(target->rotationZ() - 30) < 1e-9);
    QVERIFY(near(target->editorRectOnSelf(), QRectF(0, 0, 140, 70), 1e-6));
    history().undo();
    history().undo();
    int index = -1;
    QCOMPARE(lineShape->beginAnchor(&index), red);
    QCOMPARE(index, 5);
    QCOMPARE(lineShape->endAnchor(&index), blue);
    QCOMPARE(index, 3);
    QCOMPARE(target->rotationZ(), 0.0);
    QVERIFY(near(target->editorRectOnSelf(), QRectF(0, 0, 100, 50), 1e-6));
}

void TestZToolTransformer::symbolDeletedDuringTransform()
{
    ZSymbol *target = addTarget();
    QPointer<ZSymbol> other = m_fixture.addRectangle(QRectF(300, 450, 60, 40), QBrush(Qt::gray));
    designer().select(QList<ZSymbol *> { target, other.data() }, true);

    // Another selected symbol goes during the drag: the release records the pressed one.
    const QPointF from = ZTool::handlePoint(target, 4, false);
    QVERIFY(press(m_transformer, from));
    QVERIFY(move(m_transformer, from + QPointF(20, 10)));
    delete other.data();
    QVERIFY(other.isNull());
    QVERIFY(move(m_transformer, from + QPointF(40, 20)));
    QVERIFY(m_transformer.release());
    QVERIFY(near(target->editorRectOnSelf(), QRectF(0, 0, 140, 70), 1e-6));
    history().undo();
    QVERIFY(near(target->editorRectOnSelf(), QRectF(0, 0, 100, 50), 1e-6));

    // The pressed symbol itself goes: moves stop, the release ends the transform, and the
    // next press starts afresh.
    QPointer<ZSymbol> doomed = m_fixture.addRectangle(QRectF(300, 450, 60, 40), QBrush(Qt::gray));
    designer().select(QList<ZSymbol *> { doomed.data(), target }, true);
    const QPointF corner = ZTool::handlePoint(doomed, 4, false);
    QVERIFY(press(m_transformer, corner));
    QVERIFY(move(m_transformer, corner + QPointF(30, 20)));
    delete doomed.data();
    QVERIFY(!move(m_transformer, corner + QPointF(40, 30)));
    QVERIFY(m_transformer.release());
    QVERIFY(!m_transformer.isTransforming());
    QVERIFY(m_transformer.pressedSymbol() == nullptr);

    // The first move scaled the target with the deleted symbol; that was recorded.
    const QRectF before = target->editorRectOnSelf();
    QVERIFY(near(before, QRectF(0, 0, 150, 75), 1e-6));
    designer().select(target, true);
    const QPointF again = ZTool::handlePoint(target, 4, false);
    QVERIFY(drag(m_transformer, again, { again + QPointF(10, 0) }));
    QVERIFY(near(target->editorRectOnSelf(), before.adjusted(0, 0, 10, 0), 1e-6));
}

ZEKRA_TEST_MAIN(TestZToolTransformer)
#include "tst_ztooltransformer.moc"
