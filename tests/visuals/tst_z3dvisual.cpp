// The 3D visual without drawing: its content rectangle and JSON, its anchor points, the effect
// group and frame a visual loaded hidden takes off its symbol between the canvas's
// initialisation and its first frame (with the symbol's save and the visual's destruction in
// between), and the wrapper whose internal QML cannot be made. A stand-in internal QML (the
// wrapper's test hook) emits the GL signals on request.
#include "ZPageViewFixture.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraTestMain.h"

#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/storage/ZValueString.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZExplorerReferece.h"
#include "visuals/3DVisual/Z3DVisual.h"
#include "visuals/3DVisual/ZCanvas3D.h"

#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

using Lib = ZTestTemplateLibrary;

// Stands in for the canvas content: setup on start(), the GL signals on request.
const char kFakeInternal[] = R"(
import QtQuick 2.0
Item {
    anchors.fill: parent
    property var canvas: null
    property var three: null
    function start() {
        canvas = { name: "canvas" };
        three = { REVISION: "fake" };
        parent.setup();
    }
    function fireInitialize() { parent.initializeGL(); }
    function firePaint() { parent.paintGL(); }
}
)";

void call(Z3DVisual *visual, const char *method)
{
    QObject *internal = visual->canvasItem()->internalItem();
    QVERIFY(internal);
    QVERIFY(QMetaObject::invokeMethod(internal, method));
}

QJsonObject contentJson(const QRectF &rect)
{
    QJsonObject json;
    json.insert(QStringLiteral("canvas_content_rect"), zss::rectToString(rect));
    return json;
}

} // namespace

class TestZ3DVisual : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixture.start());
        m_fakeUrl = QUrl::fromLocalFile(m_folder.filePath(QStringLiteral("FakeInternal.qml")));
        QFile file(m_fakeUrl.toLocalFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kFakeInternal);
    }
    void cleanupTestCase() { m_fixture.stop(); }
    void init()
    {
        QVERIFY(m_fixture.setUpPage());
        ZCanvas3D::setInternalQmlUrl(m_fakeUrl);
    }
    void cleanup()
    {
        ZCanvas3D::setInternalQmlUrl(QUrl());
        m_fixture.tearDownPage();
    }

    void contentRect_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("no key") << QJsonObject() << QRectF(0, 0, 100, 100);
        QTest::newRow("stored") << contentJson(QRectF(1.5, 2.25, 300.125, 40))
                                << QRectF(1.5, 2.25, 300.125, 40);
        QTest::newRow("negative width")
            << contentJson(QRectF(50, 20, -30, 10)) << QRectF(20, 20, 30, 10);
        QTest::newRow("negative height")
            << contentJson(QRectF(5, 60, 10, -40)) << QRectF(5, 20, 10, 40);
        QJsonObject notRect;
        notRect.insert(QStringLiteral("canvas_content_rect"), QStringLiteral("hello"));
        QTest::newRow("not a rectangle") << notRect << QRectF(0, 0, 0, 0);
    }

    // Loading places the canvas and sets box and editor rectangle; saving writes it back.
    void contentRect()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QRectF, expected);
        Z3DVisual visual;
        QSignalSpy changed(&visual, &Z3DVisual::contentRectChanged);
        QVERIFY(visual.onSerialize(json, true));
        QCOMPARE(visual.contentRect(), expected);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(visual.canvasItem()->position(), expected.topLeft());
        QCOMPARE(visual.canvasItem()->size(), expected.size());
        QCOMPARE(visual.editorRect(), expected);
        QCOMPARE(visual.bbxOnSelf(), expected);

        QJsonObject saved;
        QVERIFY(visual.onSerialize(saved, false));
        QCOMPARE(saved.value(QStringLiteral("canvas_content_rect")), zss::rectToString(expected));
        Z3DVisual copy;
        QVERIFY(copy.onSerialize(saved, true));
        QCOMPARE(copy.contentRect(), expected);
    }

    void resetEditorRectMovesTheCanvas()
    {
        Z3DVisual visual;
        visual.adjustEditorRect(QRectF(30, 40, -20, 50), true);
        QCOMPARE(visual.contentRect(), QRectF(10, 40, 20, 50));
        QCOMPARE(visual.canvasItem()->position(), QPointF(10, 40));
    }

    void anchors_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QPointF>("expected");
        // Content rectangle (10, 20, 200 x 100): centre (110, 70).
        QTest::newRow("0 centre") << 0 << QPointF(110, 70);
        QTest::newRow("1 right end") << 1 << QPointF(210, 70);
        QTest::newRow("3 lower right")
            << 3 << QPointF(110 + 100 * std::sqrt(0.5), 70 + 50 * std::sqrt(0.5));
        QTest::newRow("5 bottom") << 5 << QPointF(110, 120);
        QTest::newRow("9 left end") << 9 << QPointF(10, 70);
        QTest::newRow("13 top") << 13 << QPointF(110, 20);
        QTest::newRow("16 last") << 16
                                 << QPointF(110 + 100 * std::cos(15 * 3.1415926535897 / 8),
                                            70 + 50 * std::sin(15 * 3.1415926535897 / 8));
        QTest::newRow("17 none") << 17 << QPointF(-1, -1);
        QTest::newRow("-1 none") << -1 << QPointF(-1, -1);
    }

    void anchors()
    {
        QFETCH(int, index);
        QFETCH(QPointF, expected);
        Z3DVisual visual;
        visual.setContentRect(QRectF(10, 20, 200, 100));
        QCOMPARE(visual.getAnchorPointCount(), 17);
        const QPointF point = visual.getAnchorPointByIndex(index);
        QVERIFY2(std::abs(point.x() - expected.x()) < 1e-6 &&
                     std::abs(point.y() - expected.y()) < 1e-6,
                 qPrintable(QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y())));
    }

    // A visual loaded hidden takes effect group and frame off at initializeGL, before the
    // template hears of it, and gives them back at the first paintGL; a save in between writes
    // both. A visual loaded visible keeps them.
    void effectAndFrameStash_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::newRow("loaded hidden") << true;
        QTest::newRow("loaded visible") << false;
    }

    void effectAndFrameStash()
    {
        QFETCH(bool, hidden);
        Z3DVisual *visual = nullptr;
        ZSymbol *symbol = addSymbol(hidden, &visual);
        QVERIFY(symbol);
        QPointer<ZSymbolEffectGroup> group = symbol->effect();
        QPointer<ZSymbolFrame> frame = symbol->frame();
        QVERIFY(group && frame);
        QJsonObject before;
        QVERIFY(symbol->onSerialize(before, false));

        call(visual, "start");
        QCOMPARE(visual->canvas().value<QJSValue>().property("name").toString(),
                 QStringLiteral("canvas"));
        QCOMPARE(visual->three().value<QJSValue>().property("REVISION").toString(),
                 QStringLiteral("fake"));

        // A handler of the visual's signal, connected as a template's is, after the visual's
        // own slots.
        bool heldAtHandler = false;
        connect(visual, &Z3DVisual::initializeGL, this,
                [&] { heldAtHandler = !symbol->effect() && !symbol->frame(); });
        call(visual, "fireInitialize");
        QCOMPARE(heldAtHandler, hidden);
        QCOMPARE(symbol->effect() == nullptr, hidden);
        QCOMPARE(symbol->frame() == nullptr, hidden);
        QVERIFY(group && frame);

        QJsonObject during;
        QVERIFY(symbol->onSerialize(during, false));
        QVERIFY(during.contains(QStringLiteral("frame")));
        QVERIFY(during.contains(QStringLiteral("effect")));
        QCOMPARE(during.value(QStringLiteral("frame")), before.value(QStringLiteral("frame")));
        QCOMPARE(during.value(QStringLiteral("effect")), before.value(QStringLiteral("effect")));

        bool backAtHandler = false;
        connect(visual, &Z3DVisual::paintGL, this,
                [&] { backAtHandler = symbol->effect() == group && symbol->frame() == frame; });
        call(visual, "firePaint");
        QVERIFY(backAtHandler);
        QCOMPARE(symbol->effect(), group.data());
        QCOMPARE(symbol->frame(), frame.data());
        QVERIFY(!visual->heldEffectGroup() && !visual->heldFrame());

        // Only the first frame gives back: later initialisations take nothing.
        call(visual, "fireInitialize");
        QCOMPARE(symbol->effect(), group.data());
        QCOMPARE(symbol->frame(), frame.data());
    }

    // A visual that goes while it holds effect group and frame gives them back to a symbol
    // that stays, and they go with a symbol that goes.
    void destroyedWhileHolding_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("visual replaced") << "replaced";
        QTest::newRow("visual deleted") << "deleted";
        QTest::newRow("symbol deleted") << "symbol";
    }

    void destroyedWhileHolding()
    {
        QFETCH(QString, how);
        Z3DVisual *visual = nullptr;
        QPointer<ZSymbol> symbol = addSymbol(true, &visual);
        QVERIFY(symbol);
        QPointer<ZSymbolEffectGroup> group = symbol->effect();
        QPointer<ZSymbolFrame> frame = symbol->frame();
        call(visual, "start");
        call(visual, "fireInitialize");
        QVERIFY(!symbol->effect() && !symbol->frame());
        QPointer<Z3DVisual> gone = visual;

        if (how == QLatin1String("replaced")) {
            symbol->setVisual(new Z3DVisual(), true);
        } else if (how == QLatin1String("deleted")) {
            delete visual;
        } else {
            delete symbol.data();
            QVERIFY(!group && !frame);
            QVERIFY(!gone);
            return;
        }
        QVERIFY(!gone);
        QVERIFY(symbol);
        QCOMPARE(symbol->effect(), group.data());
        QCOMPARE(symbol->frame(), frame.data());
        QVERIFY(group && frame);
        QVERIFY(!Z3DVisual::visualHoldingElementsOf(symbol));
    }

    // Without its internal QML the wrapper stays empty: the message, empty variants and no GL
    // signal, also on a shown stage.
    void internalQmlCannotBeMade()
    {
        ZCanvas3D::setInternalQmlUrl(
            QUrl::fromLocalFile(m_folder.filePath(QStringLiteral("Missing.qml"))));
        QTest::ignoreMessage(QtDebugMsg, "create canvas3d failed!");
        auto *visual = new Z3DVisual();
        QSignalSpy initialized(visual, &Z3DVisual::initializeGL);
        QSignalSpy painted(visual, &Z3DVisual::paintGL);
        QSignalSpy resized(visual, &Z3DVisual::resizeGL);
        QVERIFY(!visual->canvasItem()->internalItem());
        QVERIFY(!visual->canvas().isValid());
        QVERIFY(!visual->three().isValid());

        visual->setContentRect(QRectF(0, 0, 120, 90));
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(visual, true);
        symbol->setPosition(QPointF(450, 20));
        m_fixture.stage()->appendSymbol(symbol);
        for (int i = 0; i < 3; ++i)
            QVERIFY(m_fixture.renderFrame());
        visual->setContentRect(QRectF(0, 0, 150, 100));
        QVERIFY(m_fixture.renderFrame());
        QCOMPARE(initialized.count() + painted.count() + resized.count(), 0);
        QVERIFY(!visual->canvas().isValid());
        delete symbol;
    }

private:
    // A symbol on the stage with a photo frame, an effect group and a 3D visual loaded hidden
    // or visible.
    ZSymbol *addSymbol(bool hidden, Z3DVisual **visualOut)
    {
        auto *visual = new Z3DVisual();
        visual->setVisibleVs(!hidden);
        QJsonObject json = contentJson(QRectF(0, 0, 120, 90));
        json.insert(QStringLiteral("visible"), !hidden);
        if (!visual->onSerialize(json, true))
            return nullptr;
        visual->setVisibleVs(!hidden);
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(visual, true);
        auto *frame =
            qobject_cast<ZSymbolFrame *>(resource().createFrameByGuid(Lib::photoFrameGuid(), {}));
        auto *effects = new ZSymbolEffectGroup(nullptr);
        effects->appendEffect(
            qobject_cast<ZSymbolEffect *>(resource().createEffectByGuid(Lib::effectGuid(), {})));
        if (!frame || !symbol->setFrame(frame, true, false) || !symbol->setEffect(effects, true)) {
            delete symbol;
            return nullptr;
        }
        symbol->setPosition(QPointF(450, 20));
        m_fixture.stage()->appendSymbol(symbol);
        *visualOut = visual;
        return symbol;
    }

    ZPageViewFixture m_fixture;
    QTemporaryDir m_folder;
    QUrl m_fakeUrl;
};

ZEKRA_TEST_MAIN(TestZ3DVisual)
#include "tst_z3dvisual.moc"
