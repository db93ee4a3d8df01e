// The curve and arc morph editors through the window, over the effect of a turned symbol: which
// point a press picks, what a drag does to the points, and how the drags land in the undo
// history.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraTestMain.h"

#include "document/ZEditor.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolVisual.h"
#include "document/ZTool.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZPan.h"
#include "visuals/ZCurveMorphEffect/ZArcMorphEffectEditorContent.h"
#include "visuals/ZCurveMorphEffect/ZCurveMorphEffectEditorContent.h"

#include <QJSValue>
#include <QMouseEvent>
#include <QQuickView>
#include <QUndoStack>

#include <memory>

namespace {

using Points = QList<QPointF>;

// The points of the test morph effect as it starts: two nodes on the line y = 40.
const Points kTwoNodes = { { 10, 40 }, { 20, 40 }, { 40, 40 }, { 60, 40 }, { 80, 40 }, { 90, 40 } };
const Points kThreeNodes = { { 10, 40 }, { 20, 40 }, { 30, 40 }, { 40, 40 }, { 50, 40 },
                             { 60, 40 }, { 70, 40 }, { 80, 40 }, { 90, 40 } };

QVariantList toList(const Points &points)
{
    QVariantList list;
    for (const QPointF &point : points)
        list << QVariant(point);
    return list;
}

Points toPoints(QVariant value)
{
    if (value.userType() == qMetaTypeId<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    Points points;
    for (const QVariant &item : value.toList())
        points << item.toPointF();
    return points;
}

using ZTestCompare::near;

QString describe(const Points &points)
{
    QStringList texts;
    for (const QPointF &p : points)
        texts << QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
    return texts.join(QLatin1Char(' '));
}

} // namespace

class TestZMorphEffectEditors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(ZTestTemplateLibrary(m_fixture.core().templateFolder()).addMorphEffectTemplate());
        QVERIFY(m_fixture.start());
    }

    void cleanupTestCase() { m_fixture.stop(); }

    // A symbol at stage (200, 150) turned by 90 degrees (so its points fall on whole
    // pixels), carrying the test morph effect, edited by a curve editor over the whole view.
    void init()
    {
        QVERIFY(m_fixture.setUpPage());
        auto *visual = qobject_cast<ZSymbolVisual *>(
            resource().createVisualByGuid(ZTestTemplateLibrary::visualGuid(), QVariant()));
        m_effect = qobject_cast<ZSymbolEffect *>(
            resource().createEffectByGuid(ZTestTemplateLibrary::morphEffectGuid(), QVariant()));
        QVERIFY(visual && m_effect);
        m_symbol = ZSymbol::createSymbol();
        m_symbol->setVisual(visual, true);
        auto *group = new ZSymbolEffectGroup(nullptr);
        group->appendEffect(m_effect);
        m_symbol->setEffect(group, true);
        m_symbol->setPosition(QPointF(200, 150));
        m_symbol->setZ(10);
        m_fixture.stage()->appendSymbol(m_symbol);
        m_symbol->setRotationZ(90);

        m_editor = new ZEditor();
        m_editor->setGuidTemplate(ZTestTemplateLibrary::morphEffectGuid());
        m_editor->setTarget(m_effect);
        QCOMPARE(m_editor->target(), m_effect.data());
        m_curve = new ZCurveMorphEffectEditorContent(m_fixture.window()->contentItem());
        m_curve->setSize(QSizeF(ZPageViewFixture::kViewWidth, ZPageViewFixture::kViewHeight));
        m_curve->setZ(10);
        m_curve->setEditor(m_editor);
        // The history keeps three steps: each test starts with none.
        m_stack = history().undoStack();
        m_stack->clear();
        QVERIFY(m_fixture.renderFrame());
    }

    void cleanup()
    {
        delete m_curve.data();
        delete m_arc.data();
        m_fixture.tearDownPage();
        delete m_editor.data();
    }

    // A press 9 pixels from the nearest point picks none and gives the page back to the
    // selection tool; 7 pixels from a handle and from an anchor picks the handle, with Ctrl
    // the anchor.
    void pressPicksPoint_data()
    {
        QTest::addColumn<QPointF>("at"); // in the effect's coordinates
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("picked");

        QTest::newRow("9 px from every point") << QPointF(20, 49) << 0 << -1;
        QTest::newRow("handle before anchor") << QPointF(15, 45) << 0 << 0;
        QTest::newRow("Ctrl: anchor before handle")
            << QPointF(15, 45) << int(Qt::ControlModifier) << 1;
        QTest::newRow("on the out-handle") << QPointF(41, 41) << 0 << 2;
    }

    void pressPicksPoint()
    {
        QFETCH(QPointF, at);
        QFETCH(int, modifiers);
        QFETCH(int, picked);

        explorer()->setCurrentTool(&pan());
        const QPoint position = shown(at);
        QTest::mousePress(m_fixture.window(), Qt::LeftButton, Qt::KeyboardModifiers(modifiers),
                          position);
        QCOMPARE(m_curve->dragIndex(), picked);
        QCOMPARE(explorer()->currentTool() == &selector(), picked < 0);
        QTest::mouseRelease(m_fixture.window(), Qt::LeftButton, Qt::KeyboardModifiers(modifiers),
                            position);
        QCOMPARE(m_curve->dragIndex(), -1);
        QVERIFY(near(stored(), kTwoNodes, 1e-6));
    }

    // Dragging one point: an anchor takes its handles along; a handle turns the opposite one
    // to stay in line at its own length, unless Ctrl is held.
    void dragMovesPoints_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QPointF>("by");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<Points>("expected");

        const double d = 10 / std::sqrt(2.0);
        QTest::newRow("anchor with its handles")
            << QPointF(80, 40) << QPointF(0, 10) << 0
            << Points { { 10, 40 }, { 20, 40 }, { 40, 40 }, { 60, 50 }, { 80, 50 }, { 90, 50 } };
        QTest::newRow("out-handle turns the in-handle")
            << QPointF(40, 40) << QPointF(0, 20) << 0
            << Points { { 20 - d, 40 - d }, { 20, 40 }, { 40, 60 },
                        { 60, 40 },         { 80, 40 }, { 90, 40 } };
        QTest::newRow("Ctrl: the out-handle alone")
            << QPointF(40, 40) << QPointF(0, 20) << int(Qt::ControlModifier)
            << Points { { 10, 40 }, { 20, 40 }, { 40, 60 }, { 60, 40 }, { 80, 40 }, { 90, 40 } };
    }

    void dragMovesPoints()
    {
        QFETCH(QPointF, at);
        QFETCH(QPointF, by);
        QFETCH(int, modifiers);
        QFETCH(Points, expected);

        const int steps = m_stack->count();
        drag(at, by, Qt::KeyboardModifiers(modifiers));
        QVERIFY2(near(stored(), expected, 1e-3), qPrintable(describe(stored())));
        QCOMPARE(m_stack->count(), steps + 1);
    }

    // Alt on the curve adds a node there whose handles the following drag pulls out as
    // mirror images; Alt on an anchor removes its node from three nodes and drags it with two.
    void altAddsAndRemovesNodes()
    {
        drag(QPointF(50, 40), QPointF(0, 10), Qt::AltModifier);
        QVERIFY2(near(stored(),
                      { { 10, 40 },
                        { 20, 40 },
                        { 40, 40 },
                        { 50, 30 },
                        { 50, 40 },
                        { 50, 50 },
                        { 60, 40 },
                        { 80, 40 },
                        { 90, 40 } },
                      1e-6),
                 qPrintable(describe(stored())));
        history().undo();
        QVERIFY(near(stored(), kTwoNodes, 1e-6));

        drag(QPointF(20, 40), QPointF(0, 10), Qt::AltModifier);
        QVERIFY2(near(stored(),
                      { { 10, 50 }, { 20, 50 }, { 40, 50 }, { 60, 40 }, { 80, 40 }, { 90, 40 } },
                      1e-6),
                 qPrintable(describe(stored())));

        setStored(kThreeNodes);
        const int steps = m_stack->count();
        const QPoint anchor = shown(QPointF(50, 40));
        QTest::mousePress(m_fixture.window(), Qt::LeftButton, Qt::AltModifier, anchor);
        QCOMPARE(m_curve->dragIndex(), -1);
        QTest::mouseRelease(m_fixture.window(), Qt::LeftButton, Qt::AltModifier, anchor);
        QVERIFY(near(stored(),
                     { { 10, 40 }, { 20, 40 }, { 30, 40 }, { 70, 40 }, { 80, 40 }, { 90, 40 } },
                     1e-6));
        QCOMPARE(m_stack->count(), steps + 1);
    }

    // Twenty moves are one undo step, undone to the points before the press; two drags in
    // immediate succession are two steps.
    void dragsAreUndoSteps()
    {
        const int steps = m_stack->count();
        const QPoint start = shown(QPointF(80, 40));
        QTest::mousePress(m_fixture.window(), Qt::LeftButton, Qt::NoModifier, start);
        for (int i = 1; i <= 20; ++i)
            QTest::mouseMove(m_fixture.window(), start + QPoint(i, 0));
        QTest::mouseRelease(m_fixture.window(), Qt::LeftButton, Qt::NoModifier,
                            start + QPoint(20, 0));
        QCOMPARE(m_stack->count(), steps + 1);
        QVERIFY(!near(stored(), kTwoNodes, 1e-6));
        history().undo();
        QVERIFY(near(stored(), kTwoNodes, 1e-6));
        history().redo();

        const Points afterFirst = stored();
        const int before = m_stack->count();
        for (int round = 0; round < 2; ++round) {
            const QPoint at = shown(stored().at(1));
            QTest::mousePress(m_fixture.window(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseMove(m_fixture.window(), at + QPoint(3, 0));
            QTest::mouseRelease(m_fixture.window(), Qt::LeftButton, Qt::NoModifier,
                                at + QPoint(3, 0));
        }
        QCOMPARE(m_stack->count(), before + 2);
        history().undo();
        history().undo();
        QVERIFY(near(stored(), afterFirst, 1e-6));
    }

    // A target that is not an effect shows its points unmapped and drags write nothing.
    void nonEffectTargetWritesNothing()
    {
        std::unique_ptr<QObject> visual(m_fixture.core().createQml(
            "import QtQuick 2.5\nimport Zekra 1.0\nZSymbolVisual {\n"
            "    property var __cps: [Qt.point(300, 300), Qt.point(310, 300), Qt.point(320, 300),"
            " Qt.point(400, 300), Qt.point(410, 300), Qt.point(420, 300)]\n"
            "    property var controlPoints: __cps\n"
            "    function updateControlPoints() {}\n}\n"));
        QVERIFY(visual);
        std::unique_ptr<ZEditor> editor(new ZEditor());
        editor->setTarget(qobject_cast<ZEditable *>(visual.get()));
        QVERIFY(editor->target());
        m_curve->setEditor(editor.get());

        const int steps = m_stack->count();
        QTest::mousePress(m_fixture.window(), Qt::LeftButton, Qt::NoModifier, QPoint(310, 300));
        QCOMPARE(m_curve->dragIndex(), 1);
        QTest::mouseMove(m_fixture.window(), QPoint(320, 320));
        QTest::mouseRelease(m_fixture.window(), Qt::LeftButton, Qt::NoModifier, QPoint(320, 320));
        QCOMPARE(m_stack->count(), steps);
        QCOMPARE(toPoints(visual->property("controlPoints")).at(1), QPointF(310, 300));
        m_curve->setEditor(m_editor);
    }

    // With Alt the pointer shows removing over an anchor and adding over the curve.
    void hoverCursors_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("cursor");

        QTest::newRow("anchor, no Alt") << QPointF(20, 40) << 0 << int(ZExplorer::CT_SYSTEMNORMAL);
        QTest::newRow("anchor") << QPointF(20, 40) << int(Qt::AltModifier)
                                << int(ZExplorer::CT_RemoveControlPoint);
        QTest::newRow("curve") << QPointF(50, 41) << int(Qt::AltModifier)
                               << int(ZExplorer::CT_AddControlPoint);
        QTest::newRow("beside") << QPointF(50, 60) << int(Qt::AltModifier)
                                << int(ZExplorer::CT_SYSTEMNORMAL);
    }

    void hoverCursors()
    {
        QFETCH(QPointF, at);
        QFETCH(int, modifiers);
        QFETCH(int, cursor);

        // The cursor the page view shows for that kind.
        explorer()->setCursor(ZExplorer::ZCursorType(cursor), 0.0);
        const QCursor expected = explorer()->cursor();

        hover(shown(at) + QPoint(1, 1), Qt::NoModifier);
        explorer()->setCursor(ZExplorer::CT_DOT, 0.0);
        QVERIFY(explorer()->cursor().shape() != expected.shape() ||
                explorer()->cursor().pixmap().toImage() != expected.pixmap().toImage());
        hover(shown(at), Qt::KeyboardModifiers(modifiers));
        const QCursor shownCursor = explorer()->cursor();
        QCOMPARE(shownCursor.shape(), expected.shape());
        if (expected.shape() == Qt::BitmapCursor)
            QCOMPARE(shownCursor.pixmap().toImage(), expected.pixmap().toImage());
    }

    // The arc editor drags the point it picks.
    void arcPointDrag()
    {
        delete m_curve.data();
        setStored({ { 50, 20 }, { 20, 40 }, { 80, 40 } });
        m_arc = new ZArcMorphEffectEditorContent(m_fixture.window()->contentItem());
        m_arc->setSize(QSizeF(ZPageViewFixture::kViewWidth, ZPageViewFixture::kViewHeight));
        m_arc->setZ(10);
        m_arc->setEditor(m_editor);

        const int steps = m_stack->count();
        const QPoint start = shown(QPointF(82, 41));
        QTest::mousePress(m_fixture.window(), Qt::LeftButton, Qt::NoModifier, start);
        QCOMPARE(m_arc->dragIndex(), 2);
        const QPoint end = shown(QPointF(82, 51));
        QTest::mouseMove(m_fixture.window(), end);
        QTest::mouseRelease(m_fixture.window(), Qt::LeftButton, Qt::NoModifier, end);
        QVERIFY2(near(stored(), { { 50, 20 }, { 20, 40 }, { 80, 50 } }, 1e-6),
                 qPrintable(describe(stored())));
        QCOMPARE(m_stack->count(), steps + 1);

        explorer()->setCurrentTool(&pan());
        QTest::mouseClick(m_fixture.window(), Qt::LeftButton, Qt::NoModifier,
                          shown(QPointF(50, 60)));
        QCOMPARE(explorer()->currentTool(), &selector());
    }

    // The editor over a blue rectangle symbol that carries the effect, for a look: the path
    // black and white, the handles on red dashed lines, yellow handles and white anchors.
    void curveEditorScreenshot()
    {
        ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
        auto *effect = qobject_cast<ZSymbolEffect *>(
            resource().createEffectByGuid(ZTestTemplateLibrary::morphEffectGuid(), QVariant()));
        QVERIFY(blue && effect);
        auto *group = new ZSymbolEffectGroup(nullptr);
        group->appendEffect(effect);
        blue->setEffect(group, true);
        m_editor->setTarget(effect);
        QCOMPARE(m_editor->target(), effect);
        m_curve->setEditor(m_editor);
        effect->attribute()->setProperty(
            "controlPoints",
            toList({ { 0, 70 }, { 10, 40 }, { 30, 0 }, { 90, 0 }, { 110, 40 }, { 120, 70 } }));
        QVERIFY(m_fixture.renderFrame());

        const QImage image = m_fixture.grabWindow();
        // The anchor (10, 40) is a white dot with a black ring, its handle a yellow one.
        const QPointF corner = effect->source()->bbxOnSymbol().topLeft();
        const QPoint anchor = ZPageViewFixture::toWindow(blue, QPointF(10, 40) + corner);
        const QPoint handle = ZPageViewFixture::toWindow(blue, QPointF(30, 0) + corner);
        QCOMPARE(QColor(image.pixel(anchor)), QColor(Qt::white));
        QCOMPARE(QColor(image.pixel(handle)), QColor(Qt::yellow));
        QVERIFY(!m_fixture.saveScreenshot(QStringLiteral("curve_morph_editor")).isEmpty());
    }

private:
    // A point of the effect's stored coordinates on the window (where the editor shows it).
    QPoint shown(const QPointF &point) const { return ZPageViewFixture::toWindow(m_symbol, point); }

    Points stored() const { return toPoints(m_effect->attribute()->property("controlPoints")); }
    void setStored(const Points &points)
    {
        m_effect->attribute()->setProperty("controlPoints", toList(points));
        m_fixture.renderFrame();
    }

    // Press at a stored point, move by a stored offset in two steps, release, all with
    // modifiers held.
    void drag(const QPointF &at, const QPointF &by, Qt::KeyboardModifiers modifiers)
    {
        const QPoint start = shown(at);
        const QPoint end = shown(at + by);
        QTest::mousePress(m_fixture.window(), Qt::LeftButton, modifiers, start);
        move((start + end) / 2, modifiers);
        move(end, modifiers);
        QTest::mouseRelease(m_fixture.window(), Qt::LeftButton, modifiers, end);
    }

    // A move with the left button down and modifiers held (QTest's moves carry none).
    void move(const QPoint &at, Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent event(QEvent::MouseMove, at, m_fixture.window()->mapToGlobal(at), Qt::NoButton,
                          Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(m_fixture.window(), &event);
    }

    // A pointer move without buttons, with modifiers held.
    void hover(const QPoint &at, Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent move(QEvent::MouseMove, at, m_fixture.window()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(m_fixture.window(), &move);
    }

    ZPageViewFixture m_fixture;
    QPointer<ZSymbol> m_symbol;
    QPointer<ZSymbolEffect> m_effect;
    QPointer<ZEditor> m_editor;
    QPointer<ZCurveMorphEffectEditorContent> m_curve;
    QPointer<ZArcMorphEffectEditorContent> m_arc;
    QUndoStack *m_stack = nullptr;
};

ZEKRA_TEST_MAIN(TestZMorphEffectEditors)
#include "tst_zmorpheffecteditors.moc"
