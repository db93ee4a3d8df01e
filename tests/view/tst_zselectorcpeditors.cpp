// The selector's control-point editors on the page view of a shown window: the inner points of
// a straight line (drawn turned along it, Shift keeping a dragged end on a 45-degree ray, ends
// attaching to and leaving other symbols' anchor points, one undo step per drag) and the outer
// points of a single selected rectangle (its corner-radius handle). The editors are driven
// directly with mouse events and the designer's selection, as the selector drives them; their
// drawing is checked on an image they paint into, in view coordinates.
#include "ZHistoryReplay.h"
#include "ZPageViewFixture.h"
#include "ZekraTestMain.h"

#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/geometry/ZGeometry.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZSelector.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/CommonGeometry/ZShapeLine.h"
#include "visuals/ZShape.h"
#include "visuals/ZStyleShape.h"

#include <QColor>
#include <QFile>
#include <QHoverEvent>
#include <QImage>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QQuickView>
#include <QTest>
#include <QUndoStack>

#include <cmath>

namespace {

using Inner = ZSelector::ZShapeInnerCPEditor;
using Outer = ZSelector::ZShapeOuterCPEditor;

QMouseEvent mouseEvent(QEvent::Type type, const QPointF &at, Qt::KeyboardModifiers modifiers)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::LeftButton;
    const QPointF whole(std::round(at.x()), std::round(at.y()));
    return QMouseEvent(type, whole, whole, whole, button, buttons, modifiers);
}

ZShape *shapeOf(ZSymbol *symbol)
{
    return symbol ? qobject_cast<ZShape *>(symbol->visual()) : nullptr;
}

ZGeometry *geometryOf(ZSymbol *symbol)
{
    ZShape *shape = shapeOf(symbol);
    return shape ? shape->geometry() : nullptr;
}

// Control point index of symbol's geometry in view coordinates.
QPointF pointInView(ZSymbol *symbol, int index)
{
    ZShape *shape = shapeOf(symbol);
    return explorer()->mapFromItem(shape, shape->geometry()->controlPoint(index));
}

// Anchor point index of symbol's visual in view coordinates.
QPointF anchorInView(ZSymbol *symbol, int index)
{
    ZSymbolVisual *visual = symbol->visual();
    return explorer()->mapFromItem(visual, visual->getAnchorPointByIndex(index));
}

QColor pixelAt(const QImage &image, const QPointF &at)
{
    return image.pixelColor(int(std::floor(at.x())), int(std::floor(at.y())));
}

bool isWhite(const QColor &c)
{
    return c.alpha() == 255 && c.red() > 240 && c.green() > 240 && c.blue() > 240;
}

bool isRed(const QColor &c)
{
    return c.alpha() > 200 && c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

bool isYellow(const QColor &c)
{
    return c.alpha() == 255 && c.red() > 240 && c.green() > 240 && c.blue() < 20;
}

bool isEmpty(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0)
                return false;
        }
    }
    return true;
}

} // namespace

class TestZSelectorCPEditors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_fixture.start()); }
    void cleanupTestCase() { m_fixture.stop(); }
    void init() { QVERIFY(m_fixture.setUpPage()); }
    void cleanup() { m_fixture.tearDownPage(); }

    void linePointsAreTurnedWhiteSquares_data();
    void linePointsAreTurnedWhiteSquares();
    void shiftKeepsEndOnRay_data();
    void shiftKeepsEndOnRay();
    void lineEndAttachesAndDetaches();
    void symbolsDeletedDuringDrag();
    void shapesWithHandlesShowNoInnerPoints();
    void radiusHandleDragIsOneStep();
    void noOuterPoints_data();
    void noOuterPoints();
    void lineEndDraggedThroughWindow();
    void radiusHandleDraggedThroughWindow();

private:
    // A straight line from a to b (stage coordinates), 2 wide, black.
    ZSymbol *addLine(const QPointF &a, const QPointF &b,
                     const QString &name = QStringLiteral("Line"))
    {
        auto *line = new ZShapeLine();
        auto *shape = new ZStyleShape(false);
        shape->setGeometry(line, true);
        line->setControlPoint(0, QPointF(0, 0));
        line->setControlPoint(1, b - a);
        shape->setPen(QPen(Qt::black, 2));
        shape->setBrush(QBrush(Qt::NoBrush));
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(shape, true);
        symbol->setPosition(a);
        ZStage *stage = m_fixture.stage();
        symbol->setZ(stage->topLayerZ());
        stage->appendSymbol(symbol);
        symbol->setName(name);
        return symbol;
    }

    QImage paintInner(ZSymbol *symbol)
    {
        QImage image(ZPageViewFixture::kViewWidth, ZPageViewFixture::kViewHeight,
                     QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        m_inner.paint(symbol, &painter);
        painter.end();
        return image;
    }

    QImage paintOuter(ZSymbol *symbol)
    {
        QImage image(ZPageViewFixture::kViewWidth, ZPageViewFixture::kViewHeight,
                     QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        m_outer.paint(symbol, &painter);
        painter.end();
        return image;
    }

    bool pressInner(const QPointF &at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        m_inner.resetPress();
        QMouseEvent event = mouseEvent(QEvent::MouseButtonPress, at, modifiers);
        return m_inner.press(designer().symbolSelection(), &event);
    }

    bool moveInner(const QPointF &to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event = mouseEvent(QEvent::MouseMove, to, modifiers);
        return m_inner.move(&event);
    }

    bool releaseInner(const QPointF &at)
    {
        QMouseEvent event = mouseEvent(QEvent::MouseButtonRelease, at, Qt::NoModifier);
        return m_inner.release(&event);
    }

    // Drags point index of line to to (view), moving there twice as a user's pointer settles,
    // and releases.
    bool dragEnd(ZSymbol *line, int index, const QPointF &to)
    {
        return pressInner(pointInView(line, index)) && moveInner(to) && moveInner(to) &&
            releaseInner(to);
    }

    ZPageViewFixture m_fixture;
    Inner m_inner;
    Outer m_outer;
};

void TestZSelectorCPEditors::linePointsAreTurnedWhiteSquares_data()
{
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<bool>("diamond");
    // A 7-pixel square about a point: the pixel half-way between the centre and the right
    // edge of the axis-aligned square's border is white only when the square is turned by 45.
    QTest::newRow("horizontal line: squares upright") << QPointF(200, 0) << false;
    QTest::newRow("diagonal line: squares turned by 45") << QPointF(150, -150) << true;
}

void TestZSelectorCPEditors::linePointsAreTurnedWhiteSquares()
{
    QFETCH(QPointF, end);
    QFETCH(bool, diamond);
    const QPointF begin(100, 480);
    ZSymbol *line = addLine(begin, begin + end);
    designer().select(QList<ZSymbol *> { line }, true);
    QVERIFY(Inner::isEditable(line));

    const QImage image = paintInner(line);
    for (int i = 0; i < 2; ++i) {
        const QPointF centre = pointInView(line, i);
        QVERIFY2(isWhite(pixelAt(image, centre)), qPrintable(QString::number(i)));
        QCOMPARE(isWhite(pixelAt(image, centre + QPointF(3, 0))), diamond);
        QCOMPARE(isWhite(pixelAt(image, centre + QPointF(2, 2))), !diamond);
        // Nothing far from the points.
        QCOMPARE(pixelAt(image, centre + QPointF(8, 8)).alpha(), 0);
    }
    // The pointer over an end is taken by hover and press.
    QHoverEvent over(QEvent::HoverMove, pointInView(line, 1) + QPointF(6, -6), QPointF());
    QVERIFY(m_inner.hover(&over, designer().symbolSelection()));
    QHoverEvent beside(QEvent::HoverMove, pointInView(line, 1) + QPointF(8, 0), QPointF());
    QVERIFY(!m_inner.hover(&beside, designer().symbolSelection()));
    QVERIFY(!pressInner(pointInView(line, 1) + QPointF(8, 0)));
    QVERIFY(pressInner(pointInView(line, 1) + QPointF(-6, 6)));
    QCOMPARE(m_inner.index(), 1);
    QVERIFY(releaseInner(pointInView(line, 1)));
}

void TestZSelectorCPEditors::shiftKeepsEndOnRay_data()
{
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPointF>("expected");
    // Offsets from the fixed begin point, in view pixels (y down).
    QTest::newRow("free drag follows the pointer")
        << QPointF(100, -90) << int(Qt::NoModifier) << QPointF(100, -90);
    QTest::newRow("shift near 45 degrees: foot on the diagonal")
        << QPointF(100, -90) << int(Qt::ShiftModifier) << QPointF(95, -95);
    QTest::newRow("shift near vertical")
        << QPointF(10, -120) << int(Qt::ShiftModifier) << QPointF(0, -120);
    QTest::newRow("shift near horizontal backwards")
        << QPointF(-130, 12) << int(Qt::ShiftModifier) << QPointF(-130, 0);
}

void TestZSelectorCPEditors::shiftKeepsEndOnRay()
{
    QFETCH(QPointF, pointer);
    QFETCH(int, modifiers);
    QFETCH(QPointF, expected);
    ZSymbol *line = addLine(QPointF(300, 480), QPointF(400, 480));
    designer().select(QList<ZSymbol *> { line }, true);
    const QPointF fixed = pointInView(line, 0);
    const int depth = history().undoStack()->count();

    QVERIFY(pressInner(pointInView(line, 1)));
    QVERIFY(moveInner(fixed + pointer, Qt::KeyboardModifiers(modifiers)));
    const QPointF moved = pointInView(line, 1) - fixed;
    QVERIFY2(QLineF(moved, expected).length() < 1e-6,
             qPrintable(QStringLiteral("%1, %2").arg(moved.x()).arg(moved.y())));
    // Moves change the shape without history; the release records it.
    QCOMPARE(history().undoStack()->count(), depth);
    QVERIFY(releaseInner(fixed + pointer));
    QVERIFY(QLineF(pointInView(line, 1) - fixed, expected).length() < 1e-6);
    QCOMPARE(history().undoStack()->count(), depth + 1);
    QCOMPARE(history().undoStack()->undoText(), QStringLiteral("MoveControl"));
}

void TestZSelectorCPEditors::lineEndAttachesAndDetaches()
{
    ZSymbol *red = m_fixture.symbol(QStringLiteral("Red"));
    ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
    ZSymbol *line = addLine(QPointF(100, 480), QPointF(300, 480));
    ZShape *shape = shapeOf(line);
    designer().select(QList<ZSymbol *> { line }, true);

    // Over "Blue"'s centre anchor: markers on its anchor points, the hit one framed in red.
    const QPointF centre = anchorInView(blue, 4);
    const QPointF pressed = pointInView(line, 1);
    QVERIFY(pressInner(pressed));
    QVERIFY(moveInner(centre));
    QVERIFY(moveInner(centre));
    QCOMPARE(m_inner.anchorTarget(), blue);
    QCOMPARE(m_inner.anchorIndex(), 4);
    QImage image = paintInner(line);
    QVERIFY(isRed(pixelAt(image, centre + QPointF(-5, 0))));
    QVERIFY(isRed(pixelAt(image, centre + QPointF(0, 5))));
    QVERIFY(!isRed(pixelAt(image, anchorInView(blue, 0) + QPointF(-5, 0))));
    if (QFile::exists(QStringLiteral(":/images/anchorPoint.png")))
        QVERIFY(pixelAt(image, anchorInView(blue, 0)).alpha() > 0);
    QVERIFY(releaseInner(centre));
    int index = -1;
    QCOMPARE(shape->endAnchor(&index), blue);
    QCOMPARE(index, 4);
    QVERIFY(!m_inner.anchorTarget());
    // An attached end is framed red.
    image = paintInner(line);
    QVERIFY(isRed(pixelAt(image, pointInView(line, 1) + QPointF(-4, 0))));
    QVERIFY(!isRed(pixelAt(image, pointInView(line, 0) + QPointF(-4, 0))));
    // One undo frees the end and puts it back where it was pressed.
    history().undo();
    QVERIFY(!shape->endAnchor());
    QVERIFY(QLineF(pointInView(line, 1), pressed).length() < 1e-6);
    history().redo();
    QCOMPARE(shape->endAnchor(), blue);
    QVERIFY(QLineF(pointInView(line, 1), centre).length() < 1e-6);
    history().undo();

    // Each drag is one step that undo and redo replay exactly: attach to "Blue", move over
    // "Blue"'s body away from its anchor points (the end leaves "Blue"), attach the begin to
    // "Red", release the begin over empty space.
    bool dragged = true;
    const QList<ZHistoryReplay::Edit> toBlue {
        [&] { dragged = dragged && dragEnd(line, 1, anchorInView(blue, 4)); },
        [&] { dragged = dragged && dragEnd(line, 1, anchorInView(blue, 4) + QPointF(30, 20)); },
    };
    const QList<ZHistoryReplay::Edit> toRed {
        [&] { dragged = dragged && dragEnd(line, 0, anchorInView(red, 6)); },
        [&] { dragged = dragged && dragEnd(line, 0, QPointF(60, 700)); },
    };
    QString failure;
    QVERIFY2(ZHistoryReplay::run(toBlue, &failure), qPrintable(failure));
    QVERIFY2(ZHistoryReplay::run(toRed, &failure), qPrintable(failure));
    QVERIFY(dragged);
    QUndoStack *stack = history().undoStack();
    QCOMPARE(stack->undoText(), QStringLiteral("MoveControl"));
    QVERIFY(!shape->beginAnchor());
    QVERIFY(QLineF(pointInView(line, 0), QPointF(60, 700)).length() < 1e-6);

    // Step by step: the end over "Blue"'s body is free and stays where it was dropped when
    // "Blue" moves.
    QVERIFY(dragEnd(line, 1, anchorInView(blue, 4)));
    QCOMPARE(shape->endAnchor(), blue);
    const QPointF body = anchorInView(blue, 4) + QPointF(30, 20);
    QVERIFY(dragEnd(line, 1, body));
    QVERIFY(!shape->endAnchor());
    QVERIFY(QLineF(pointInView(line, 1), body).length() < 1e-6);
    blue->setPosition(blue->position() + QPointF(40, 0));
    QVERIFY(QLineF(pointInView(line, 1), body).length() < 1e-6);
    // One undo puts back both the point and the attachment.
    history().undo();
    QCOMPARE(shape->endAnchor(&index), blue);
    QCOMPARE(index, 4);
}

void TestZSelectorCPEditors::symbolsDeletedDuringDrag()
{
    ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
    QPointer<ZSymbol> line = addLine(QPointF(100, 480), QPointF(300, 480));
    designer().select(QList<ZSymbol *> { line }, true);

    // The anchor target goes: the end is released free.
    const QPointF centre = anchorInView(blue, 4);
    QVERIFY(pressInner(pointInView(line, 1)));
    QVERIFY(moveInner(centre));
    QVERIFY(moveInner(centre));
    QCOMPARE(m_inner.anchorTarget(), blue);
    delete blue;
    QVERIFY(!m_inner.anchorTarget());
    paintInner(line);
    QVERIFY(releaseInner(centre));
    QVERIFY(!shapeOf(line)->endAnchor());

    // The dragged line goes: nothing is left to move or record.
    QVERIFY(pressInner(pointInView(line, 1)));
    const int depth = history().undoStack()->count();
    delete line.data();
    QVERIFY(!m_inner.geometry());
    QVERIFY(!moveInner(QPointF(500, 500)));
    QVERIFY(!releaseInner(QPointF(500, 500)));
    QCOMPARE(history().undoStack()->count(), depth);
}

void TestZSelectorCPEditors::shapesWithHandlesShowNoInnerPoints()
{
    ZSymbol *red = m_fixture.symbol(QStringLiteral("Red"));
    designer().select(QList<ZSymbol *> { red }, true);
    QVERIFY(!Inner::isEditable(red));
    QVERIFY(!Inner::isEditable(nullptr));
    QVERIFY(isEmpty(paintInner(red)));
    // Not even at its corners, which are inner points of its geometry.
    QVERIFY(!pressInner(pointInView(red, 0)));
    QHoverEvent over(QEvent::HoverMove, pointInView(red, 0), QPointF());
    QVERIFY(!m_inner.hover(&over, designer().symbolSelection()));
}

void TestZSelectorCPEditors::radiusHandleDragIsOneStep()
{
    ZSymbol *box = m_fixture.addRectangle(QRectF(100, 460, 200, 100), QBrush(Qt::gray),
                                          QPen(Qt::NoPen), QStringLiteral("Box"));
    auto *rectangle = dynamic_cast<ZRectangle *>(geometryOf(box));
    QVERIFY(rectangle);
    rectangle->setRadiu(20);
    designer().select(QList<ZSymbol *> { box }, true);
    QVERIFY(ZSelector::canEditOuterControlPoints());

    const QImage image = paintOuter(box);
    const QPointF handle = pointInView(box, 4);
    QVERIFY(isYellow(pixelAt(image, handle)));
    // A diamond: yellow up to 3 pixels along an axis, not at the upright square's corner.
    QVERIFY(isYellow(pixelAt(image, handle + QPointF(2.5, 0))));
    QVERIFY(!isYellow(pixelAt(image, handle + QPointF(2.5, 2.5))));
    QCOMPARE(m_outer.points().size(), 1);

    // A press beside the handle is not taken.
    QMouseEvent miss = mouseEvent(QEvent::MouseButtonPress, handle + QPointF(7, 0), {});
    QVERIFY(!m_outer.press(&miss));
    QMouseEvent missMove = mouseEvent(QEvent::MouseMove, handle + QPointF(20, 0), {});
    QVERIFY(!m_outer.move(&missMove));

    const double before = rectangle->radiu();
    bool dragged = true;
    const QList<ZHistoryReplay::Edit> edits { [&] {
        m_outer.resetPress();
        QMouseEvent press = mouseEvent(QEvent::MouseButtonPress, handle + QPointF(5, 5), {});
        dragged = dragged && m_outer.press(&press);
        for (int step = 1; step <= 6; ++step) {
            QMouseEvent move =
                mouseEvent(QEvent::MouseMove, handle + QPointF(5 * step, 0), Qt::NoModifier);
            dragged = dragged && m_outer.move(&move);
        }
        QMouseEvent release =
            mouseEvent(QEvent::MouseButtonRelease, handle + QPointF(30, 0), Qt::NoModifier);
        dragged = dragged && m_outer.release(&release);
    } };
    QString failure;
    QVERIFY2(ZHistoryReplay::run(edits, &failure), qPrintable(failure));
    QVERIFY(dragged);
    QCOMPARE(m_outer.pressedItem(), -1);
    QVERIFY(std::abs(rectangle->radiu() - before) > 1);
    // The release ended the drag: a later drag is a step of its own.
    const int depth = history().undoStack()->count();
    // The drag took the radius to its cap (half the height): the next drag goes inwards, a
    // drag at the cap changes nothing and leaves no step.
    // Hits are taken from the last paint, which still shows the handle where it was.
    paintOuter(box);
    QMouseEvent press = mouseEvent(QEvent::MouseButtonPress, pointInView(box, 4), {});
    QVERIFY(m_outer.press(&press));
    QMouseEvent move = mouseEvent(QEvent::MouseMove, pointInView(box, 4) - QPointF(5, 0), {});
    QVERIFY(m_outer.move(&move));
    QVERIFY(m_outer.release(&move));
    QCOMPARE(history().undoStack()->count(), depth + 1);

    // The shape deleted in the middle of a drag: the rest of the drag records nothing.
    paintOuter(box);
    QMouseEvent again = mouseEvent(QEvent::MouseButtonPress, pointInView(box, 4), {});
    QVERIFY(m_outer.press(&again));
    delete box;
    QVERIFY(m_outer.move(&move));
    QVERIFY(m_outer.release(&move));
    QCOMPARE(history().undoStack()->count(), depth + 1);
}

void TestZSelectorCPEditors::noOuterPoints_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("two shapes selected") << QStringLiteral("two");
    QTest::newRow("zoomed out too small for handles") << QStringLiteral("small");
    QTest::newRow("geometry refuses outer edits") << QStringLiteral("refused");
}

void TestZSelectorCPEditors::noOuterPoints()
{
    QFETCH(QString, situation);
    ZSymbol *box = m_fixture.addRectangle(QRectF(100, 460, 60, 40), QBrush(Qt::gray),
                                          QPen(Qt::NoPen), QStringLiteral("Box"));
    auto *rectangle = dynamic_cast<ZRectangle *>(geometryOf(box));
    rectangle->setRadiu(10);
    designer().select(QList<ZSymbol *> { box }, true);
    // Painted while allowed, so that the lists hold the handle.
    QVERIFY(!isEmpty(paintOuter(box)));

    if (situation == QLatin1String("two"))
        designer().select(QList<ZSymbol *> { box, m_fixture.symbol(QStringLiteral("Red")) }, true);
    else if (situation == QLatin1String("small"))
        m_fixture.showPage(0.05, QPointF(0, 0));
    else
        rectangle->setProperty("enableEditOcp", false);

    QVERIFY(!ZSelector::canEditOuterControlPoints());
    QVERIFY(isEmpty(paintOuter(box)));
    const QPointF handle = pointInView(box, 4);
    QMouseEvent press = mouseEvent(QEvent::MouseButtonPress, handle, {});
    QVERIFY(!m_outer.press(&press));
    QHoverEvent over(QEvent::HoverMove, handle, QPointF());
    QVERIFY(!m_outer.hover(&over));
}

// Through the window the selector offers its events to the editors: a selected line's end is
// dragged onto "Blue"'s anchor point, with the markers drawn on the way, in one undo step.
void TestZSelectorCPEditors::lineEndDraggedThroughWindow()
{
    ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
    ZSymbol *line = addLine(QPointF(100, 480), QPointF(300, 480));
    designer().select(QList<ZSymbol *> { line }, true);
    QQuickView *window = m_fixture.window();
    QImage image = m_fixture.grabWindow();
    const QPoint end = pointInView(line, 1).toPoint();
    QVERIFY(isWhite(image.pixelColor(end)));

    const int depth = history().undoStack()->count();
    const QPoint centre = anchorInView(blue, 4).toPoint();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, end);
    QTest::mouseMove(window, (end + centre) / 2);
    // The anchor point is found from where the previous move left the end; the window drops
    // a move to the pointer's own position, so the pointer settles by one pixel.
    QTest::mouseMove(window, centre + QPoint(1, 1));
    QTest::mouseMove(window, centre);
    image = m_fixture.grabWindow();
    QVERIFY(isRed(image.pixelColor(centre + QPoint(-5, 0))));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, centre);
    int index = -1;
    QCOMPARE(shapeOf(line)->endAnchor(&index), blue);
    QCOMPARE(index, 4);
    // The line stayed selected and in place apart from its end.
    QCOMPARE(designer().symbolSelection(), QList<ZSymbol *> { line });
    QVERIFY(QLineF(pointInView(line, 0), QPointF(200, 580)).length() < 1e-6);
    QCOMPARE(history().undoStack()->count(), depth + 1);
    QCOMPARE(history().undoStack()->undoText(), QStringLiteral("MoveControl"));
    history().undo();
    QVERIFY(!shapeOf(line)->endAnchor());
    QVERIFY(QLineF(pointInView(line, 1), end).length() < 1e-6);
}

// The outer editor hits the points of the last paint: after a frame, the radius handle of the
// single selected rectangle is dragged through the window as one undo step.
void TestZSelectorCPEditors::radiusHandleDraggedThroughWindow()
{
    ZSymbol *box = m_fixture.addRectangle(QRectF(100, 460, 200, 100), QBrush(Qt::gray),
                                          QPen(Qt::NoPen), QStringLiteral("Box"));
    auto *rectangle = dynamic_cast<ZRectangle *>(geometryOf(box));
    rectangle->setRadiu(20);
    designer().select(QList<ZSymbol *> { box }, true);
    const QImage image = m_fixture.grabWindow();
    const QPoint handle = pointInView(box, 4).toPoint();
    QVERIFY(isYellow(image.pixelColor(handle)));

    const int depth = history().undoStack()->count();
    const QPointF position = box->position();
    QQuickView *window = m_fixture.window();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, handle);
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(window, handle + QPoint(4 * step, 0));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, handle + QPoint(20, 0));
    QVERIFY(std::abs(rectangle->radiu() - 40) < 1e-6);
    // The rectangle itself did not move.
    QCOMPARE(box->position(), position);
    QCOMPARE(history().undoStack()->count(), depth + 1);
    history().undo();
    QVERIFY(std::abs(rectangle->radiu() - 20) < 1e-6);
}

ZEKRA_TEST_MAIN(TestZSelectorCPEditors)

#include "tst_zselectorcpeditors.moc"
