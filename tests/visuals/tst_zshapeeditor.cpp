// The desktop shape editor on the page view of a shown window at zoom 2: grabbing handles
// (ties, inner nodes with Control or Alt), the click beside the handles that ends editing,
// node removal and insertion with Alt, the Shift constraints, how drags become undo steps, the
// hover cursors and the drawing of the handles.
#include "ZPageViewFixture.h"
#include "ZekraTestMain.h"

#include "document/ZSymbol.h"
#include "document/ZTool.h"
#include "document/geometry/ZGeometry.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/CommonGeometry/ZShapeBezier.h"
#include "visuals/CommonGeometry/ZShapeLine.h"
#include "visuals/CommonGeometry/ZShapePolygon.h"
#include "visuals/ShapeEditor/ZShapeEditor.h"
#include "visuals/ShapeEditor/ZShapeEditorContent.h"
#include "visuals/ZStyleShape.h"

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPointer>
#include <QQuickView>
#include <QTest>
#include <QUndoStack>
#include <QVariant>

#include <cmath>

namespace {

QVariantList pointList(const QList<QPointF> &points)
{
    QVariantList list;
    for (const QPointF &p : points)
        list << QVariant(p);
    return list;
}

bool isFinite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

class TestZShapeEditor : public QObject
{
    Q_OBJECT

private:
    ZPageViewFixture m_fixture;
    QPointer<ZShapeEditor> m_editor;
    QPointer<ZSymbol> m_symbol;

    QQuickWindow *window() const { return m_fixture.window(); }
    ZStyleShape *shape() const { return ZPageViewFixture::shapeOf(m_symbol); }
    ZGeometry *geometry() const { return shape() ? shape()->geometry() : nullptr; }
    ZShapeEditorContent *content() const { return m_editor->content(); }
    int undoCount() const { return history().undoStack()->count(); }

    // A point of the shape in window coordinates.
    QPoint at(const QPointF &shapePoint) const
    {
        return ZPageViewFixture::toWindow(shape(), shapePoint);
    }
    QPoint handle(int index) const { return at(geometry()->controlPoint(index)); }
    // A window point in the shape's coordinates.
    QPointF fromWindow(const QPoint &p) const { return shape()->mapFromScene(QPointF(p)); }

    // A 200 x 100 rectangle at stage (400, 300), edited by the shape editor; geometry, when
    // given, replaces its rectangle.
    bool editShape(ZGeometry *geometry = nullptr, const QRectF &rect = QRectF(400, 300, 200, 100))
    {
        m_symbol = m_fixture.addRectangle(rect, QBrush(Qt::gray), QPen(Qt::black, 1));
        if (!shape())
            return false;
        if (geometry)
            shape()->setGeometry(geometry, true);
        m_editor->setGuidTemplate(shape()->guidTemplate());
        m_editor->setTarget(shape());
        if (m_editor->target() != shape())
            return false;
        m_editor->setIsUsing(true);
        return explorer()->currentTool() == m_editor && content()->width() > 100 &&
            m_fixture.renderFrame();
    }

    // The cursor the page view shows for type.
    static QCursor cursorOf(ZExplorer::ZCursorType type)
    {
        explorer()->setCursor(type, 0.0);
        return explorer()->cursor();
    }

    void drag(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(window(), Qt::LeftButton, mods, from, 1000);
        QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, mods, (from + to) / 2);
        QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, mods, to);
        QTest::mouseRelease(window(), Qt::LeftButton, mods, to);
    }

private slots:
    void initTestCase() { QVERIFY(m_fixture.start()); }
    void cleanupTestCase() { m_fixture.stop(); }
    void init()
    {
        QVERIFY(m_fixture.setUpPage());
        m_fixture.showPage(2.0, QPointF(-400, -300));
        m_editor = new ZShapeEditor;
        history().undoStack()->clear();
    }
    void cleanup()
    {
        m_fixture.tearDownPage();
        delete m_editor;
    }

    void grabsNearestHandle_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("canAdd");
        QTest::addColumn<int>("expected");
        // Corners 0 and 1 and the radius handle 4 coincide on a zero-width rectangle.
        QTest::newRow("plain takes the higher index") << 0 << true << 4;
        QTest::newRow("control takes the inner node") << int(Qt::ControlModifier) << true << 1;
        QTest::newRow("alt takes the inner node") << int(Qt::AltModifier) << true << 1;
        QTest::newRow("alt without insertion") << int(Qt::AltModifier) << false << 4;
    }
    void grabsNearestHandle()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, canAdd);
        QFETCH(int, expected);
        QVERIFY(editShape(nullptr, QRectF(400, 300, 0, 100)));
        content()->setCanAddControlPoint(canAdd);
        const QPoint p = handle(0);
        QTest::mousePress(window(), Qt::LeftButton, Qt::KeyboardModifiers(modifiers), p);
        QCOMPARE(content()->draggedIndex(), expected);
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::KeyboardModifiers(modifiers), p);
        QCOMPARE(content()->draggedIndex(), -1);
    }

    void zeroWidthStaysFinite()
    {
        QVERIFY(editShape(nullptr, QRectF(400, 300, 0, 100)));
        drag(handle(2), handle(2) + QPoint(60, 30), Qt::ShiftModifier);
        for (int i = 0; i < geometry()->controlPointCount(); ++i)
            QVERIFY(isFinite(geometry()->controlPoint(i)));
        QCOMPARE(fromWindow(handle(2)), geometry()->controlPoint(2));
    }

    void clickBesideSelectsSymbol_data()
    {
        QTest::addColumn<int>("distance");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("5 px") << 5 << true;
        QTest::newRow("6 px") << 6 << false;
    }
    void clickBesideSelectsSymbol()
    {
        QFETCH(int, distance);
        QFETCH(bool, leaves);
        designer().select(static_cast<QObject *>(m_fixture.symbol(QStringLiteral("Red"))), true);
        QVERIFY(editShape());
        QVERIFY(m_editor->isUsing());
        const QPoint p = at(QPointF(100, 50));
        const QPointF corner = geometry()->controlPoint(2);
        // Far in time from any earlier press, so that it is no double click.
        QTest::mousePress(window(), Qt::LeftButton, {}, p, 1000);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, p + QPoint(distance, 0));
        QCOMPARE(selector().isUsing(), leaves);
        QCOMPARE(m_editor->isUsing(), !leaves);
        if (leaves) {
            QCOMPARE(designer().isSelected(m_symbol), true);
            QCOMPARE(designer().isSelected(m_fixture.symbol(QStringLiteral("Red"))), false);
        }
        QCOMPARE(geometry()->controlPoint(2), corner);
    }

    void shiftKeepsCornerProportions()
    {
        QVERIFY(editShape());
        // The radius handle away from corner 0, so that the press takes the corner.
        QVERIFY(geometry()->setProperty("radiu", 30.0));
        const QPointF o = geometry()->controlPoint(2);
        drag(handle(0), at(o + QPointF(-300, -60)), Qt::ShiftModifier);
        QCOMPARE(geometry()->controlPoint(0), o + QPointF(-300, -150));
        QCOMPARE(geometry()->controlPoint(2), o);
        QCOMPARE(undoCount(), 1);
    }

    void shiftSnapsLineEnd_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("snapped");
        QTest::newRow("30 to 45") << 30.0 << 45.0;
        QTest::newRow("350 to 0") << 350.0 << 0.0;
    }
    void shiftSnapsLineEnd()
    {
        QFETCH(double, angle);
        QFETCH(double, snapped);
        QVERIFY(editShape(new ZShapeLine));
        geometry()->setControlPoint(0, QPointF(20, 50));
        geometry()->setControlPoint(1, QPointF(180, 50));
        QVERIFY(m_fixture.renderFrame());
        const QPointF o = geometry()->controlPoint(0);
        QLineF target = QLineF(o, o + QPointF(100, 0));
        target.setAngle(angle);
        drag(handle(1), at(target.p2()), Qt::ShiftModifier);
        const QLineF result(geometry()->controlPoint(0), geometry()->controlPoint(1));
        QCOMPARE(result.p1(), o);
        QVERIFY2(std::abs(std::fmod(result.angle() - snapped + 360.0, 360.0)) < 0.01 ||
                     std::abs(std::fmod(result.angle() - snapped + 360.0, 360.0) - 360) < 0.01,
                 qPrintable(QString::number(result.angle())));
        QVERIFY(std::abs(result.length() - 100) < 1.0);
    }

    void altRemovesNode()
    {
        auto *polygon = new ZShapePolygon;
        QVERIFY(editShape(polygon));
        QVERIFY(QMetaObject::invokeMethod(
            polygon, "setPoints",
            Q_ARG(QVariant,
                  pointList({ { 0, 0 }, { 200, 0 }, { 200, 100 }, { 0, 100 }, { 0, 0 } })),
            Q_ARG(bool, false)));
        const int count = polygon->controlPointCount();
        QVERIFY(m_fixture.renderFrame());
        const QPoint p = handle(1);
        QTest::mousePress(window(), Qt::LeftButton, Qt::AltModifier, p);
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::AltModifier, p);
        QCOMPARE(polygon->controlPointCount(), count - 1);
        QCOMPARE(undoCount(), 1);
        QVERIFY(m_editor->isUsing());
        history().undo();
        QCOMPARE(polygon->controlPointCount(), count);
    }

    void altInsertsNodeOnCurve_data()
    {
        QTest::addColumn<bool>("grabLost");
        QTest::newRow("released") << false;
        QTest::newRow("grab lost mid-drag") << true;
        QTest::newRow("escape mid-drag") << true;
    }
    void altInsertsNodeOnCurve()
    {
        QFETCH(bool, grabLost);
        auto *bezier = new ZShapeBezier;
        QVERIFY(editShape(bezier));
        QVariantList nodes;
        nodes << QVariant(pointList({ { 0, 50 }, { -40, 50 }, { 40, 50 } }))
              << QVariant(pointList({ { 200, 50 }, { 160, 50 }, { 240, 50 } }));
        QVERIFY(QMetaObject::invokeMethod(bezier, "setPoints", Q_ARG(QVariant, nodes),
                                          Q_ARG(bool, true)));
        const int count = bezier->controlPointCount();
        QVERIFY(m_fixture.renderFrame());
        const QPoint p = at(QPointF(100, 50));
        const QPoint to = at(QPointF(130, 80));
        QTest::mousePress(window(), Qt::LeftButton, Qt::AltModifier, p);
        QCOMPARE(bezier->controlPointCount(), count + 3);
        QVERIFY(m_editor->isInserted());
        const int dragged = content()->draggedIndex();
        QVERIFY(dragged >= 1);
        QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, Qt::AltModifier, to);
        if (grabLost) {
            if (QByteArray(QTest::currentDataTag()).startsWith("escape"))
                QTest::keyClick(window(), Qt::Key_Escape);
            else
                content()->ungrabMouse();
            QVERIFY(!m_editor->isInserted());
            QCOMPARE(content()->draggedIndex(), -1);
        } else {
            QTest::mouseRelease(window(), Qt::LeftButton, Qt::AltModifier, to);
        }
        const QPointF anchor = bezier->controlPoint(dragged - 1);
        QCOMPARE(bezier->controlPoint(dragged), fromWindow(to));
        QCOMPARE(bezier->controlPoint(dragged + 1), 2 * anchor - fromWindow(to));
        QCOMPARE(undoCount(), 1);
        if (grabLost) {
            // Later moves reach nothing outside the history.
            QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, {}, p);
            QCOMPARE(bezier->controlPoint(dragged), fromWindow(to));
        }
        history().undo();
        QCOMPARE(bezier->controlPointCount(), count);
    }

    void sameDragTwiceIsOneStep_data()
    {
        QTest::addColumn<double>("turn");
        QTest::newRow("upright") << 0.0;
        QTest::newRow("turned 30 degrees") << 30.0;
    }
    void sameDragTwiceIsOneStep()
    {
        QFETCH(double, turn);
        QVERIFY(editShape());
        m_symbol->setRotationZ(turn);
        QVERIFY(m_fixture.renderFrame());
        drag(handle(2), handle(2) + QPoint(20, 10));
        const QPoint to = handle(2) + QPoint(20, 10);
        drag(handle(2), to);
        const QPointF expected = turn == 0 ? QPointF(220, 110) : fromWindow(to);
        QVERIFY(QLineF(geometry()->controlPoint(2), expected).length() < 0.01);
        QCOMPARE(undoCount(), 1);
        history().undo();
        QCOMPARE(geometry()->controlPoint(2), QPointF(200, 100));
    }

    void hoverCursors_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("cursor");
        QTest::newRow("remove") << QPointF(200, 0) << int(Qt::AltModifier)
                                << int(ZExplorer::CT_RemoveControlPoint);
        QTest::newRow("point") << QPointF(200, 0) << 0 << int(ZExplorer::CT_POINTDRAW);
        QTest::newRow("add") << QPointF(200, 50) << int(Qt::AltModifier)
                             << int(ZExplorer::CT_AddControlPoint);
        QTest::newRow("normal") << QPointF(100, 50) << int(Qt::AltModifier)
                                << int(ZExplorer::CT_SYSTEMNORMAL);
        QTest::newRow("normal without alt")
            << QPointF(200, 50) << 0 << int(ZExplorer::CT_SYSTEMNORMAL);
    }
    void hoverCursors()
    {
        QFETCH(QPointF, point);
        QFETCH(int, modifiers);
        QFETCH(int, cursor);
        auto *polygon = new ZShapePolygon;
        QVERIFY(editShape(polygon));
        QVERIFY(QMetaObject::invokeMethod(
            polygon, "setPoints",
            Q_ARG(QVariant,
                  pointList({ { 0, 0 }, { 200, 0 }, { 200, 100 }, { 0, 100 }, { 0, 0 } })),
            Q_ARG(bool, false)));
        QVERIFY(m_fixture.renderFrame());
        explorer()->setCursor(ZExplorer::CT_PAN, 0.0);
        QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton,
                          Qt::KeyboardModifiers(modifiers), at(point) + QPoint(1, 0));
        QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton,
                          Qt::KeyboardModifiers(modifiers), at(point));
        const QCursor shown = explorer()->cursor();
        const QCursor expected = cursorOf(ZExplorer::ZCursorType(cursor));
        QCOMPARE(shown.shape(), expected.shape());
        QCOMPARE(shown.pixmap().toImage(), expected.pixmap().toImage());
    }

    void disabledPointHasNoHandle()
    {
        auto *bezier = new ZShapeBezier;
        QVERIFY(editShape(bezier));
        QVariantList nodes;
        nodes << QVariant(pointList({ { 0, 50 }, { 0, 20 }, { 0, 80 } }))
              << QVariant(pointList({ { 100, 50 }, { 100, 20 }, { 100, 80 } }))
              << QVariant(pointList({ { 200, 50 }, { 200, 20 }, { 200, 80 } }));
        QVERIFY(QMetaObject::invokeMethod(bezier, "setPoints", Q_ARG(QVariant, nodes),
                                          Q_ARG(bool, true)));
        bezier->setActivityControlPoint(0);
        int disabled = -1;
        for (int i = 0; i < bezier->controlPointCount(); ++i) {
            if (!bezier->isControlPointEnable(i))
                disabled = i;
        }
        QVERIFY(disabled >= 0);
        QVERIFY(m_fixture.renderFrame());
        const QPoint p = handle(disabled);
        QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, {}, p + QPoint(1, 0));
        QTest::mouseEvent(QTest::MouseMove, window(), Qt::NoButton, {}, p);
        const QImage shown = explorer()->cursor().pixmap().toImage();
        QCOMPARE(shown, cursorOf(ZExplorer::CT_POINTDRAW).pixmap().toImage());
        QTest::mousePress(window(), Qt::LeftButton, {}, p);
        QVERIFY(content()->draggedIndex() != disabled);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, p);

        QImage image(content()->size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        content()->paint(&painter);
        painter.end();
        const QPointF h = content()->mapFromItem(shape(), bezier->controlPoint(disabled));
        QCOMPARE(image.pixelColor(h.toPoint()).alpha(), 0);
    }

    void paintsGuideOutlineAndHandles()
    {
        QVERIFY(editShape());
        QImage image(content()->size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        content()->paint(&painter);
        painter.end();
        const auto mapped = [this](const QPointF &p) {
            return content()->mapFromItem(shape(), p).toPoint();
        };
        // Handles: white inside the inner corners, yellow inside the radius handle, black ring.
        const QPoint corner = mapped(geometry()->controlPoint(2));
        QCOMPARE(image.pixelColor(corner), QColor(Qt::white));
        QCOMPARE(image.pixelColor(corner + QPoint(4, 0)).black(), 255);
        QCOMPARE(image.pixelColor(corner + QPoint(6, 0)).alpha(), 0);
        const QPoint radius = mapped(geometry()->controlPoint(4));
        QCOMPARE(image.pixelColor(radius + QPoint(0, 1)), QColor(Qt::yellow));
        // The outline between the handles: black and white dashes along the bottom edge.
        int black = 0;
        int white = 0;
        const QPoint left = mapped(QPointF(20, 100));
        for (int x = left.x(); x < corner.x() - 20; ++x) {
            const QColor c = image.pixelColor(x, left.y());
            if (c.alpha() == 255 && c.lightness() < 60)
                ++black;
            else if (c.alpha() == 255 && c.lightness() > 200)
                ++white;
        }
        QVERIFY2(black > 20 && white > 20,
                 qPrintable(QStringLiteral("%1 %2").arg(black).arg(white)));

        // On screen, over the shape.
        const QImage shown = m_fixture.grabWindow();
        const QPoint onScreen = handle(2) * window()->devicePixelRatio();
        QCOMPARE(shown.pixelColor(onScreen), QColor(Qt::white));
        QCOMPARE(shown.pixelColor(handle(4) + QPoint(0, 1)), QColor(Qt::yellow));
        QVERIFY(!m_fixture.saveScreenshot(QStringLiteral("shape-editor")).isEmpty());
    }

    void paintsRedGuide()
    {
        auto *bezier = new ZShapeBezier;
        QVERIFY(editShape(bezier));
        QVariantList nodes;
        nodes << QVariant(pointList({ { 0, 50 }, { 0, 0 }, { 0, 100 } }))
              << QVariant(pointList({ { 200, 50 }, { 200, 0 }, { 200, 100 } }));
        QVERIFY(QMetaObject::invokeMethod(bezier, "setPoints", Q_ARG(QVariant, nodes),
                                          Q_ARG(bool, true)));
        QImage image(content()->size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        content()->paint(&painter);
        painter.end();
        int red = 0;
        int gaps = 0;
        const QPoint top = content()->mapFromItem(shape(), QPointF(0, 8)).toPoint();
        const QPoint bottom = content()->mapFromItem(shape(), QPointF(0, 42)).toPoint();
        for (int y = top.y(); y < bottom.y(); ++y) {
            const QColor c = image.pixelColor(top.x(), y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                ++red;
            else if (c.alpha() == 0)
                ++gaps;
        }
        QVERIFY2(red > 10 && gaps > 5, qPrintable(QStringLiteral("%1 %2").arg(red).arg(gaps)));
    }

    void deletedShapeIsLetGo()
    {
        QVERIFY(editShape());
        QPointer<ZStyleShape> observed = shape();
        auto *content = new ZShapeEditorContent;
        content->setShape(observed);
        delete m_symbol;
        QVERIFY(!observed);
        QCOMPARE(content->shape(), nullptr);
        QImage image(10, 10, QImage::Format_ARGB32);
        QPainter painter(&image);
        content->paint(&painter);
        painter.end();
        delete content;
    }
};

ZEKRA_TEST_MAIN(TestZShapeEditor)
#include "tst_zshapeeditor.moc"
