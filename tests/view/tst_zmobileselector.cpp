// The touch selector of the mobile build on the page view of a shown window, with the core
// started in mobile mode. Xvfb delivers no touch events, so the gestures hand the tool's
// invokable methods objects that carry a touch point's properties, as its touch area does;
// one drag through the window checks that the touch area itself reaches the tool.
#include "ZHistoryReplay.h"
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraTestMain.h"

#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZMobileSelector.h"
#include "view/ZPan.h"

#include <QLineF>
#include <QPointer>
#include <QQmlProperty>
#include <QQuickView>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVector2D>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Counts the debug messages "long pressed" while it lives.
class LongPressCounter
{
public:
    LongPressCounter()
    {
        s_count = 0;
        m_previous = qInstallMessageHandler(&LongPressCounter::handle);
        s_previous = m_previous;
    }
    ~LongPressCounter() { qInstallMessageHandler(m_previous); }
    int count() const { return s_count; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtDebugMsg && text == QLatin1String("long pressed"))
            ++s_count;
        if (s_previous)
            s_previous(type, context, text);
    }

    static int s_count;
    static QtMessageHandler s_previous;
    QtMessageHandler m_previous;
};

int LongPressCounter::s_count = 0;
QtMessageHandler LongPressCounter::s_previous = nullptr;

// The angle of a turn brought into (-180, 180].
double normalAngle(double angle)
{
    angle = std::fmod(angle, 360.0);
    if (angle <= -180.0)
        angle += 360.0;
    else if (angle > 180.0)
        angle -= 360.0;
    return angle;
}

using ZTestCompare::near;
using ZTestCompare::nearRgb;

// A text visual with a text box ("content") that its resizeTextContentSize widens (right edge)
// or heightens (bottom edge) by the finger's travel, as the text templates do.
const char kTextVisualQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZSymbolVisual {
    property rect content: Qt.rect(0, 0, width, height)
    property int resizeCalls: 0
    property bool lastRightEdge: false
    editorRect: Qt.rect(0, 0, width, height)
    function resizeTextContentSize(press, point, box, rightEdge) {
        resizeCalls += 1
        lastRightEdge = rightEdge
        if (rightEdge)
            content = Qt.rect(box.x, box.y, box.width + point.x - press.x, box.height)
        else
            content = Qt.rect(box.x, box.y, box.width, box.height + point.y - press.y)
    }
}
)";

} // namespace

class TestZMobileSelector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_fixture.start(true)); }
    void cleanupTestCase() { m_fixture.stop(); }
    void init();
    void cleanup();

    void touchAreaLivesWhileInstalled();
    void dragThroughTheTouchArea();
    void gestures_data();
    void gestures();
    void controlHandle_data();
    void controlHandle();
    void controlHandleOnTurnedGroupIsExact();
    void textHandles_data();
    void textHandles();
    void framesAndControlPainted();
    void longPress_data();
    void longPress();
    void unreadablePointsAreSkipped();
    void heldSymbolDeletedBetweenTouches_data();
    void heldSymbolDeletedBetweenTouches();

private:
    ZMobileSelector *tool() const { return qobject_cast<ZMobileSelector *>(&selector()); }
    ZExplorer *view() const { return m_fixture.explorer(); }
    QUndoStack *stack() const { return history().undoStack(); }

    // A touch point object at view point at; owned by the test function's holder.
    QVariant touch(int id, const QPointF &at);
    QVariantList touches(const QList<QPair<int, QPointF>> &points);
    void press(int id, const QPointF &at) { tool()->touchPointsPressed(touches({ { id, at } })); }
    void move(int id, const QPointF &at) { tool()->touchPointsUpdated(touches({ { id, at } })); }
    void release(int id, const QPointF &at)
    {
        tool()->touchPointsReleased(touches({ { id, at } }));
    }
    // Runs a gesture script: steps separated by ';', each a verb (press, move or release)
    // followed by the touches it carries as id:x,y in view coordinates.
    bool runScript(const QString &script);

    // A text symbol made from kTextVisualQml, size on the stage at topLeft, on top.
    ZSymbol *addTextSymbol(const QPointF &topLeft, const QSizeF &size);
    QStringList selectedNames() const;

    ZPageViewFixture m_fixture;
    std::unique_ptr<QObject> m_points;
};

void TestZMobileSelector::init()
{
    QVERIFY(m_fixture.setUpPage());
    m_points.reset(new QObject);
    selector().setIsUsing(true);
    QVERIFY(tool() && tool()->isUsing());
    QCOMPARE(stack()->count(), 0);
}

void TestZMobileSelector::cleanup()
{
    // Uninstalling forgets the touches a test left down.
    view()->setCurrentTool(nullptr);
    m_fixture.tearDownPage();
    m_points.reset();
}

QVariant TestZMobileSelector::touch(int id, const QPointF &at)
{
    auto *point = new QObject(m_points.get());
    point->setProperty("pointId", id);
    point->setProperty("pressed", true);
    point->setProperty("sceneX", at.x());
    point->setProperty("sceneY", at.y());
    point->setProperty("startX", at.x());
    point->setProperty("startY", at.y());
    point->setProperty("previousX", at.x());
    point->setProperty("previousY", at.y());
    point->setProperty("x", at.x());
    point->setProperty("y", at.y());
    point->setProperty("pressure", 1.0);
    point->setProperty("area", QRectF(at, QSizeF(1, 1)));
    point->setProperty("velocity", QVector2D(0, 0));
    return QVariant::fromValue<QObject *>(point);
}

QVariantList TestZMobileSelector::touches(const QList<QPair<int, QPointF>> &points)
{
    QVariantList list;
    for (const auto &point : points)
        list.append(touch(point.first, point.second));
    return list;
}

bool TestZMobileSelector::runScript(const QString &script)
{
    const QStringList steps = script.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &step : steps) {
        QStringList words = step.simplified().split(QLatin1Char(' '));
        const QString verb = words.takeFirst();
        QList<QPair<int, QPointF>> points;
        for (const QString &word : qAsConst(words)) {
            const QStringList idAndPoint = word.split(QLatin1Char(':'));
            const QStringList xy = idAndPoint.value(1).split(QLatin1Char(','));
            if (idAndPoint.size() != 2 || xy.size() != 2)
                return false;
            points.append({ idAndPoint[0].toInt(), QPointF(xy[0].toDouble(), xy[1].toDouble()) });
        }
        if (verb == QLatin1String("press"))
            tool()->touchPointsPressed(touches(points));
        else if (verb == QLatin1String("move"))
            tool()->touchPointsUpdated(touches(points));
        else if (verb == QLatin1String("release"))
            tool()->touchPointsReleased(touches(points));
        else
            return false;
    }
    return true;
}

ZSymbol *TestZMobileSelector::addTextSymbol(const QPointF &topLeft, const QSizeF &size)
{
    auto *visual = qobject_cast<ZSymbolVisual *>(m_fixture.core().createQml(kTextVisualQml));
    if (!visual)
        return nullptr;
    visual->setGuidTemplate(ZTestTemplateLibrary::textVisualGuid());
    visual->setSize(size);
    visual->setBbxOnSelf(QRectF(QPointF(0, 0), size));
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    symbol->setSize(size);
    symbol->setPosition(topLeft);
    symbol->setZ(m_fixture.stage()->topLayerZ());
    m_fixture.stage()->appendSymbol(symbol);
    return symbol;
}

QStringList TestZMobileSelector::selectedNames() const
{
    QStringList names;
    const QList<ZSymbol *> selection = designer().symbolSelection();
    for (ZSymbol *symbol : selection)
        names.append(symbol->name());
    names.sort();
    return names;
}

// The touch area ------------------------------------------------------------------------------

void TestZMobileSelector::touchAreaLivesWhileInstalled()
{
    QCOMPARE(tool()->name(), QStringLiteral("MobileSelector"));
    QVERIFY(tool()->usePaintedCanvas());
    QCOMPARE(ZMobileSelector::uiScale(), 1.0);

    QPointer<QObject> handler = tool()->touchHandler();
    QVERIFY(handler);
    auto *area = qobject_cast<QQuickItem *>(handler.data());
    QVERIFY(area);
    QCOMPARE(area->parentItem(), tool());
    QVERIFY(area->inherits("QQuickMultiPointTouchArea"));
    QCOMPARE(area->property("maximumTouchPoints").toInt(), 2);
    QCOMPARE(area->size(), tool()->size());
    QCOMPARE(QQmlProperty::read(area, "__selector").value<QObject *>(), tool());

    // Another tool uninstalls the selector: the area goes, and a finger left down with a
    // dragged symbol is committed as one step.
    press(1, QPointF(220, 220));
    move(1, QPointF(230, 225));
    pan().setIsUsing(true);
    QVERIFY(!handler);
    QVERIFY(!tool()->touchHandler());
    QCOMPARE(stack()->count(), 1);
    QCOMPARE(stack()->text(0), QStringLiteral("modify symbol position"));

    selector().setIsUsing(true);
    QVERIFY(tool()->touchHandler());
    QVERIFY(tool()->touchHandler() != handler.data());

    // The editing calls have no edit target to act on.
    QCOMPARE(tool()->editTarget(), nullptr);
    tool()->textEditFinished(QStringLiteral("changed"));
    tool()->imageFromSelectSet(QStringLiteral("photo"));
    QCOMPARE(stack()->count(), 1);
}

void TestZMobileSelector::dragThroughTheTouchArea()
{
    // The touch area takes the mouse as one touch; a drag on empty space pans the page.
    QQuickView *window = m_fixture.window();
    const QPointF before = view()->pageOffset();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseMove(window, QPoint(65, 45));
    QTest::mouseMove(window, QPoint(80, 40));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(80, 40));
    QVERIFY(near(view()->pageOffset(), before + QPointF(30, -10), 1e-6));
}

// Gestures ------------------------------------------------------------------------------------

void TestZMobileSelector::gestures_data()
{
    // The page at zoom 1 with stage point p at view point p + (100, 100): "Red" covers view
    // (200, 200)-(400, 350), "Green" (350, 300)-(500, 400) above it, "Blue" (600, 400)-(720, 480).
    QTest::addColumn<QStringList>("preselected");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QPointF>("offsetMove");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QVariantMap>("symbolMoves");
    QTest::addColumn<int>("commands"); // in the one undo step; -1: no step

    const QString drag = QStringLiteral("press 1:%1; move 1:%2; move 1:%3; release 1:%3");
    QTest::newRow("one finger on empty space pans and clears the selection")
        << QStringList { "Red" } << drag.arg("50,50", "65,45", "80,40") << QStringList()
        << QPointF(30, -10) << 1.0 << QVariantMap() << -1;
    QTest::newRow("finger on an unselected symbol selects it alone and drags it")
        << QStringList { "Blue" } << drag.arg("220,220", "240,230", "250,240")
        << QStringList { "Red" } << QPointF() << 1.0 << QVariantMap { { "Red", QPointF(30, 20) } }
        << 1;
    QTest::newRow("finger on a selected symbol drags the whole selection")
        << QStringList { "Red", "Blue" } << drag.arg("650,440", "655,440", "660,445")
        << QStringList { "Blue", "Red" } << QPointF() << 1.0
        << QVariantMap { { "Red", QPointF(10, 5) }, { "Blue", QPointF(10, 5) } } << 2;
    QTest::newRow("two fingers moving apart from 100 to 200 px double the zoom")
        << QStringList()
        << "press 1:450,150; press 2:550,150; move 1:400,150 2:600,150;"
           "release 1:400,150 2:600,150"
        // The stage point (400, 50) under the midpoint (500, 150) stays there.
        << QStringList() << QPointF(-400, -50) << 2.0 << QVariantMap() << -1;
    QTest::newRow("two fingers moving together pan")
        << QStringList()
        << "press 1:450,150; press 2:550,150; move 1:470,160 2:570,160;"
           "release 1:470,160; release 2:570,160"
        << QStringList() << QPointF(20, 10) << 1.0 << QVariantMap() << -1;
    QTest::newRow("coincident fingers leave the zoom intact and pan")
        << QStringList()
        << "press 1:500,150; press 2:500,150; move 1:520,160 2:540,170;"
           "release 1:520,160 2:540,170"
        << QStringList() << QPointF(30, 15) << 1.0 << QVariantMap() << -1;
    QTest::newRow("second finger on empty space keeps the selection")
        << QStringList() << "press 1:220,220; press 2:50,50; release 2:50,50; release 1:220,220"
        << QStringList { "Red" } << QPointF() << 1.0 << QVariantMap() << -1;
    QTest::newRow("tap on a selected symbol while another is held unselects it")
        << QStringList { "Red", "Blue" }
        << "press 1:220,220; press 2:650,440; release 2:650,440; release 1:220,220"
        << QStringList { "Red" } << QPointF() << 1.0 << QVariantMap() << -1;
}

void TestZMobileSelector::gestures()
{
    QFETCH(QStringList, preselected);
    QFETCH(QString, script);
    QFETCH(QStringList, selected);
    QFETCH(QPointF, offsetMove);
    QFETCH(double, zoom);
    QFETCH(QVariantMap, symbolMoves);
    QFETCH(int, commands);

    for (const QString &name : qAsConst(preselected))
        designer().select(m_fixture.symbol(name));
    const QList<ZSymbol *> symbols = m_fixture.symbols();
    QList<QPointF> starts;
    for (ZSymbol *symbol : symbols)
        starts.append(symbol->position());
    const QPointF offset = view()->pageOffset();

    QVERIFY(runScript(script));

    QCOMPARE(selectedNames(), selected);
    QVERIFY(near(view()->pageOffset(), offset + offsetMove, 1e-6));
    QCOMPARE(view()->pageZoomRatio(), zoom);
    for (int i = 0; i < symbols.size(); ++i) {
        const QPointF moved = symbolMoves.value(symbols[i]->name()).toPointF();
        QVERIFY2(near(symbols[i]->position(), starts[i] + moved, 1e-6),
                 qPrintable(symbols[i]->name()));
    }

    if (commands < 0) {
        QCOMPARE(stack()->count(), 0);
        return;
    }
    QCOMPARE(stack()->count(), 1);
    QCOMPARE(stack()->text(0), QStringLiteral("modify symbol position"));
    QCOMPARE(stack()->command(0)->childCount(), commands);
    stack()->undo();
    for (int i = 0; i < symbols.size(); ++i)
        QVERIFY(near(symbols[i]->position(), starts[i], 1e-6));
}

// The control handle --------------------------------------------------------------------------

void TestZMobileSelector::controlHandle_data()
{
    // "Blue" is 120 x 80 with its centre at view (660, 440) and its bottom-right corner at
    // (720, 480): the corner lies at (60, 40) from the centre.
    QTest::addColumn<QPointF>("finger"); // from the centre
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("turn");
    // Commands in the undo step: rectangle, rotation and position, each when it changed.
    QTest::addColumn<int>("commands");

    // The corner pointing at the finger reads as a whole turn (-360) when it did not turn.
    QTest::newRow("outwards along the diagonal doubles the size")
        << QPointF(120, 80) << QSizeF(240, 160) << 0.0 << 3;
    QTest::newRow("inwards along the diagonal halves it")
        << QPointF(30, 20) << QSizeF(60, 40) << 0.0 << 3;
    QTest::newRow("near the centre never below 1")
        << QPointF(0.06, 0.04) << QSizeF(1, 1) << 0.0 << 3;
    // The corner a quarter turn clockwise on screen at the same reach: only turned, and the
    // rotation's own command already brings the position (the centre stays).
    QTest::newRow("a quarter turn turns the symbol")
        << QPointF(-40, 60) << QSizeF(120, 80) << 90.0 << 1;
    QTest::newRow("a half turn at double reach")
        << QPointF(-120, -80) << QSizeF(240, 160) << 180.0 << 3;
}

void TestZMobileSelector::controlHandle()
{
    QFETCH(QPointF, finger);
    QFETCH(QSizeF, size);
    QFETCH(double, turn);
    QFETCH(int, commands);

    ZSymbol *blue = m_fixture.symbol("Blue");
    designer().select(blue, true);
    const QRectF startRect = blue->editorRectOnSelf();
    const QPointF startPosition = blue->position();
    const QPointF centre(660, 440);
    QVERIFY(near(ZTool::handlePoint(blue, 8, false), centre, 1e-6));

    // Within 35 pixels of the corner.
    press(1, QPointF(700, 455));
    move(1, centre + finger);

    QVERIFY(near(QRectF(QPointF(0, 0), blue->editorRectOnSelf().size()),
                 QRectF(QPointF(0, 0), size), 1e-6));
    QVERIFY(qAbs(normalAngle(blue->rotationZ() - turn)) < 1e-6);
    QVERIFY(near(ZTool::handlePoint(blue, 8, false), centre, 1e-6));
    // The corner points at the finger while the proportions stay.
    if (qFuzzyCompare(size.width() / size.height(), 1.5)) {
        const QPointF corner = ZTool::handlePoint(blue, 4, false);
        const double cornerAngle = QLineF(centre, corner).angle();
        QVERIFY(qAbs(normalAngle(cornerAngle - QLineF(centre, centre + finger).angle())) < 1e-6);
    }

    release(1, centre + finger);
    QCOMPARE(stack()->count(), 1);
    QCOMPARE(stack()->text(0), QStringLiteral("modify symbol position"));
    QCOMPARE(stack()->command(0)->childCount(), commands);
    QVERIFY(near(ZTool::handlePoint(blue, 8, false), centre, 1e-6));

    stack()->undo();
    QVERIFY(near(blue->editorRectOnSelf(), startRect, 1e-6));
    QVERIFY(qAbs(normalAngle(blue->rotationZ())) < 1e-9);
    QVERIFY(near(blue->position(), startPosition, 1e-6));
    stack()->redo();
    QVERIFY(qAbs(normalAngle(blue->rotationZ() - turn)) < 1e-6);
    QVERIFY(near(ZTool::handlePoint(blue, 8, false), centre, 1e-6));
}

// Scaling and turning a group of a turned rectangle by the control handle is one step whose undo
// gives the members their sizes and places back to the last digit, through twenty cycles (the
// group's box does not scale back by the rectangle: the member's turned box scales unevenly).
void TestZMobileSelector::controlHandleOnTurnedGroupIsExact()
{
    ZSymbol *group = m_fixture.addGroup(QRectF(300, 250, 267, 187));
    ZSymbol *turned =
        m_fixture.addRectangle(QRectF(40, 30, 180, 110), QBrush(Qt::darkCyan), QPen(Qt::NoPen),
                               QString(), ZPageViewFixture::groupPage(group));
    turned->setRotationZ(23);
    designer().select(group, true);
    const QRectF start = group->editorRectOnSelf();
    const QPointF centre = ZTool::handlePoint(group, 8, false);
    const QPointF corner = ZTool::handlePoint(group, 4, false);
    const QLineF reach(centre, corner);
    QLineF finger = reach;
    finger.setLength(reach.length() * 1.37);
    finger.setAngle(reach.angle() + 11.3);

    const QList<ZHistoryReplay::Edit> edits { [&] {
        press(1, corner + QPointF(-3, -2));
        move(1, finger.p2());
        release(1, finger.p2());
    } };
    QString failure;
    QVERIFY2(ZHistoryReplay::run(edits, &failure, 0, 20), qPrintable(failure));
    QCOMPARE(stack()->text(0), QStringLiteral("modify symbol position"));
    QVERIFY(group->editorRectOnSelf().width() > start.width() * 1.2);
}

// Text handles --------------------------------------------------------------------------------

void TestZMobileSelector::textHandles_data()
{
    // A text symbol at view (600, 150) whose height keeps its right edge's middle 50 pixels
    // from the control image. The fingers press just outside an edge's middle.
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("edge");
    QTest::addColumn<bool>("resizes");
    QTest::addColumn<QSizeF>("box"); // the text box after the finger moved by (20, 20)

    QTest::newRow("bottom edge 60: right edge") << 60.0 << "right" << true << QSizeF(80, 100);
    QTest::newRow("bottom edge 60: bottom edge") << 60.0 << "bottom" << false << QSizeF(60, 100);
    QTest::newRow("bottom edge 100: bottom edge") << 100.0 << "bottom" << true << QSizeF(100, 120);
    QTest::newRow("bottom edge 100: right edge") << 100.0 << "right" << true << QSizeF(120, 100);
}

void TestZMobileSelector::textHandles()
{
    QFETCH(double, width);
    QFETCH(QString, edge);
    QFETCH(bool, resizes);
    QFETCH(QSizeF, box);

    const double height = 100;
    ZSymbol *text = addTextSymbol(QPointF(500, 50), QSizeF(width, height));
    QVERIFY(text && text->isTextVisual() && !text->isShapeVisual());
    ZSymbolVisual *visual = text->visual();
    designer().select(text, true);
    const QPointF topLeft(600, 150);
    const bool right = edge == QLatin1String("right");
    const QPointF at = right ? topLeft + QPointF(width + 5, height / 2)
                             : topLeft + QPointF(width / 2 - 10, height + 5);

    // The overlay shows the right triangle always and the bottom one only on a long edge.
    const QColor handleColor(0xd2, 0xd2, 0xd2);
    const QImage image = m_fixture.grabWindow();
    QVERIFY(!image.isNull());
    m_fixture.saveScreenshot(QStringLiteral("mobileselector-text-%1").arg(width));
    const QPoint rightTip = (topLeft + QPointF(width + 6, height / 2)).toPoint();
    const QPoint bottomTip = (topLeft + QPointF(width / 2, height + 6)).toPoint();
    QVERIFY(nearRgb(image.pixelColor(rightTip), handleColor, 3));
    QCOMPARE(nearRgb(image.pixelColor(bottomTip), handleColor, 3), width > 80);

    press(1, at);
    move(1, at + QPointF(20, 20));
    release(1, at + QPointF(20, 20));

    QCOMPARE(visual->property("resizeCalls").toInt(), resizes ? 1 : 0);
    QCOMPARE(visual->property("content").toRectF().size(), box);
    if (!resizes) {
        // Outside the symbol and no handle: the selection is cleared.
        QVERIFY(designer().symbolSelection().isEmpty());
        QCOMPARE(stack()->count(), 0);
        return;
    }
    QCOMPARE(visual->property("lastRightEdge").toBool(), right);
    QCOMPARE(stack()->count(), 1);
    stack()->undo();
    QCOMPARE(visual->property("content").toRectF(), QRectF(0, 0, width, height));
    stack()->redo();
    QCOMPARE(visual->property("content").toRectF().size(), box);
}

// Painting ------------------------------------------------------------------------------------

void TestZMobileSelector::framesAndControlPainted()
{
    const QColor frame(0xd2, 0xd2, 0xd2);
    // Pixels of the control image's disc about the bottom-right corner of "Blue".
    const auto discPixels = [](const QImage &image) {
        const QColor disc(0x2f, 0x7f, 0xd6);
        int count = 0;
        for (int y = 460; y < 500; ++y) {
            for (int x = 700; x < 740; ++x) {
                const QColor c = image.pixelColor(x, y);
                count += qAbs(c.red() - disc.red()) < 24 && qAbs(c.green() - disc.green()) < 24 &&
                    qAbs(c.blue() - disc.blue()) < 24;
            }
        }
        return count;
    };

    designer().select(m_fixture.symbol("Blue"), true);
    QImage image = m_fixture.grabWindow();
    QVERIFY(!image.isNull());
    // The frame on the middle of the top edge, the bracket in the top-left corner.
    QVERIFY(nearRgb(image.pixelColor(660, 400), frame, 8));
    QVERIFY(nearRgb(image.pixelColor(605, 403), frame, 8));
    QVERIFY(!nearRgb(image.pixelColor(660, 440), frame, 8));
    QVERIFY2(discPixels(image) > 300, qPrintable(QString::number(discPixels(image))));
    QVERIFY(!m_fixture.saveScreenshot(QStringLiteral("mobileselector-single")).isEmpty());

    // Two selected symbols: frames on both, no control image.
    designer().select(m_fixture.symbol("Red"));
    image = m_fixture.grabWindow();
    QVERIFY(nearRgb(image.pixelColor(300, 200), frame, 8));
    QVERIFY(nearRgb(image.pixelColor(660, 400), frame, 8));
    QCOMPARE(discPixels(image), 0);
}

// Long press ----------------------------------------------------------------------------------

void TestZMobileSelector::longPress_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("messages");

    QTest::newRow("held still") << "press 1:50,50" << 1;
    QTest::newRow("moved") << "press 1:50,50; move 1:52,50" << 0;
    QTest::newRow("lifted") << "press 1:50,50; release 1:50,50" << 0;
    QTest::newRow("second finger") << "press 1:50,50; press 2:80,50" << 0;
}

void TestZMobileSelector::longPress()
{
    QFETCH(QString, script);
    QFETCH(int, messages);

    designer().select(m_fixture.symbol("Red"), true);
    LongPressCounter counter;
    QVERIFY(runScript(script));
    const QPointF offset = view()->pageOffset();
    const QStringList selection = selectedNames();
    if (messages > 0) // the long-press timer fires
        QTRY_COMPARE_WITH_TIMEOUT(counter.count(), messages, 5000);
    else // no message comes within longer than the long-press time
        QTest::qWait(1100);
    QCOMPARE(counter.count(), messages);
    // A long press changes nothing.
    QVERIFY(near(view()->pageOffset(), offset, 1e-6));
    QCOMPARE(selectedNames(), selection);
    QCOMPARE(stack()->count(), 0);
}

// Unreadable points ---------------------------------------------------------------------------

void TestZMobileSelector::unreadablePointsAreSkipped()
{
    ZSymbol *red = m_fixture.symbol("Red");
    designer().select(red, true);
    const QPointF start = red->position();
    const QPointF offset = view()->pageOffset();

    const QVariant notAnObject(42);
    const QVariant nullObject = QVariant::fromValue<QObject *>(nullptr);
    QVariant noPosition = touch(1, QPointF(230, 230));
    noPosition.value<QObject *>()->setProperty("x", std::numeric_limits<double>::quiet_NaN());

    press(1, QPointF(220, 220));
    tool()->touchPointsUpdated({ notAnObject, nullObject, noPosition });
    QVERIFY(near(red->position(), start, 1e-6));
    move(1, QPointF(225, 222));
    tool()->touchPointsReleased({ notAnObject, nullObject });
    QVERIFY(near(red->position(), start + QPointF(5, 2), 1e-6));
    release(1, QPointF(225, 222));
    QCOMPARE(stack()->count(), 1);
    QVERIFY(near(view()->pageOffset(), offset, 1e-6));
    tool()->touchPointsCanceled({ notAnObject });
    tool()->touchPointsTouchUpdated({ nullObject });
}

// Deleted symbols -----------------------------------------------------------------------------

void TestZMobileSelector::heldSymbolDeletedBetweenTouches_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::newRow("dragged symbol") << "drag";
    QTest::newRow("control handle") << "control";
    QTest::newRow("text handle") << "text";
    QTest::newRow("deselect candidate") << "candidate";
}

void TestZMobileSelector::heldSymbolDeletedBetweenTouches()
{
    QFETCH(QString, gesture);

    ZSymbol *red = m_fixture.symbol("Red");
    ZSymbol *blue = m_fixture.symbol("Blue");
    QPointer<ZSymbol> doomed;
    QPointF at;
    if (gesture == QLatin1String("drag")) {
        doomed = red;
        at = QPointF(220, 220);
        press(1, at);
    } else if (gesture == QLatin1String("control")) {
        doomed = blue;
        designer().select(blue, true);
        at = QPointF(715, 475);
        press(1, at);
    } else if (gesture == QLatin1String("text")) {
        doomed = addTextSymbol(QPointF(500, 50), QSizeF(60, 100));
        designer().select(doomed.data(), true);
        at = QPointF(665, 200);
        press(1, at);
    } else {
        doomed = blue;
        designer().select(QList<ZSymbol *> { red, blue }, true);
        at = QPointF(220, 220);
        press(1, at);
        press(2, QPointF(650, 440));
    }
    QVERIFY(doomed);
    // The gesture has started on the symbol when it is deleted.
    at += QPointF(10, 10);
    move(1, at);
    m_fixture.stage()->removeSymbol(doomed.data(), true);
    QVERIFY(!doomed);

    at += QPointF(10, 10);
    move(1, at);
    tool()->update();
    QVERIFY(!m_fixture.grabWindow().isNull());
    release(2, QPointF(650, 440));
    release(1, at);

    // Only what still exists is recorded, and undoing it touches no deleted symbol.
    QVERIFY(stack()->count() <= 1);
    while (stack()->canUndo())
        stack()->undo();
    if (gesture == QLatin1String("candidate"))
        QCOMPARE(selectedNames(), QStringList { "Red" });
}

ZEKRA_TEST_MAIN(TestZMobileSelector)
#include "tst_zmobileselector.moc"
