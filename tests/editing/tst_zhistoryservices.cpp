// The services behind the history say whether an operation changed anything: one that changes
// the document pushes a step and returns true; one that finds nothing to change returns false
// quietly; one that refuses its target returns false, pushes nothing and logs why in the
// category "zekra.history". The history without the services of later rooms refuses their
// operations the same way instead of failing.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/arguments/ZArgument.h"
#include "editing/ZAttributeOperations.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "editing/ZShapeOperations.h"
#include "editing/ZSymbolOperations.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapStage.h"
#include "runtime/ZekraCore.h"

#include <QStringList>
#include <QUndoStack>
#include <QUrl>

#include <functional>
#include <memory>

using Operation = std::function<bool()>;
Q_DECLARE_METATYPE(Operation)

namespace {

// The messages of the history's category, while a test records them.
QStringList g_historyMessages;
QtMessageHandler g_previousHandler = nullptr;

void recordHistoryMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (context.category && qstrcmp(context.category, "zekra.history") == 0 &&
        type == QtWarningMsg) {
        g_historyMessages << text;
        return;
    }
    g_previousHandler(type, context, text);
}

ZStage *mainStage()
{
    return document().mainStage();
}

int stepCount()
{
    return history().undoStack()->count();
}

} // namespace

class TestZHistoryServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_core.start());
        g_previousHandler = qInstallMessageHandler(recordHistoryMessages);
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(g_previousHandler);
        document().close();
        m_core.stop();
    }

    void init()
    {
        QVERIFY(document().create());
        designer().setDesignPage(mainStage());
        m_symbol = ZSymbol::createSymbol();
        mainStage()->appendSymbol(m_symbol);
        m_other = ZSymbol::createSymbol();
        mainStage()->appendSymbol(m_other);
        QCOMPARE(stepCount(), 0);
        g_historyMessages.clear();
    }

    void cleanup()
    {
        while (history().suspendBeginMacro())
            history().endMacro();
        designer().unselectAll();
        document().close();
        m_loose.reset();
    }

    // Each row's operation changes the document: true, and one step more.
    void changes_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::newRow("attribute") << Operation([this] {
            return history().attributes().modifyItemAttribute(m_symbol, QStringLiteral("x"),
                                                              m_symbol->x() + 42);
        });
        QTest::newRow("argument") << Operation([] {
            return history().attributes().appendArgument(mainStage(), QStringLiteral("TEXT"));
        });
        QTest::newRow("remove symbol") << Operation(
            [this] { return history().symbols().removeSymbol(mainStage(), m_symbol); });
        QTest::newRow("rotate selection") << Operation([this] {
            designer().select(m_symbol, true);
            return history().symbols().rotateSymbols(15);
        });
        QTest::newRow("add stage")
            << Operation([] { return history().symbols().addStage(nullptr, -1); });
    }

    void changes()
    {
        QFETCH(Operation, operation);
        QVERIFY(operation());
        QCOMPARE(stepCount(), 1);
        QCOMPARE(g_historyMessages, QStringList());
    }

    // Each row's operation finds its target as asked: false, no step and no warning.
    void nothingToChange_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::newRow("attribute at its value") << Operation([this] {
            return history().attributes().modifyItemAttribute(m_symbol, QStringLiteral("x"),
                                                              m_symbol->x());
        });
        QTest::newRow("no frame to remove") << Operation(
            [this] { return history().attributes().modifySymbolFrame(m_symbol, QString()); });
        QTest::newRow("page keeps its size") << Operation([] {
            return history().attributes().modifyDesignerPageSize(mainStage()->width(),
                                                                 mainStage()->height(), 0, 0);
        });
        QTest::newRow("symbol dropped onto itself") << Operation([this] {
            return history().symbols().moveSymbols(mainStage(), { m_symbol }, m_symbol);
        });
    }

    void nothingToChange()
    {
        QFETCH(Operation, operation);
        QVERIFY(!operation());
        QCOMPARE(stepCount(), 0);
        QCOMPARE(g_historyMessages, QStringList());
    }

    // Each row's operation refuses its target: false, no step, and a warning that names the
    // operation.
    void refusals_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("name");
        QTest::newRow("symbol on no page") << Operation([this] {
            m_loose.reset(ZSymbol::createSymbol());
            return history().symbols().removeSymbol(mainStage(), m_loose.get());
        }) << "removeSymbol";
        QTest::newRow("main stage")
            << Operation([] { return history().symbols().removeStage(mainStage()); })
            << "removeStage";
        QTest::newRow("main stage among stages")
            << Operation([] { return history().symbols().removeStages({ mainStage() }); })
            << "removeStages";
        QTest::newRow("positions of other length") << Operation([this] {
            return history().symbols().modifySymbolsPosition({ m_symbol, m_other },
                                                             QList<QPointF> { QPointF() });
        }) << "modifySymbolsPosition";
        QTest::newRow("align without selection") << Operation([] {
            return history().symbols().alignSelection(QStringLiteral("Left"), false);
        }) << "alignSelection";
        QTest::newRow("unknown flip") << Operation([this] {
            designer().select(m_symbol, true);
            return history().symbols().mirror(QStringLiteral("Diagonal"));
        }) << "mirror";
        QTest::newRow("unknown distribution") << Operation([this] {
            designer().select(QList<ZSymbol *> { m_symbol, m_other }, true);
            return history().symbols().layoutSelection(QStringLiteral("Sideways"), false);
        }) << "layoutSelection";
        QTest::newRow("unknown argument kind") << Operation([] {
            return history().attributes().appendArgument(mainStage(), QStringLiteral("NOPE"));
        }) << "appendArgument";
        QTest::newRow("argument of no page") << Operation([] {
            std::unique_ptr<ZArgument> argument(ZArgument::createByType(QStringLiteral("TEXT")));
            return history().attributes().removeArgument(mainStage(), argument.get());
        }) << "removeArgument";
        // The map sheet edits come from the service start-up installs.
        QTest::newRow("grid of no map")
            << Operation([] { return history().addMapGrid(nullptr, QStringLiteral("Graticule")); })
            << "addMapGrid";
        QTest::newRow("grid outside the map")
            << Operation([] { return history().removeMapGrid(nullptr, nullptr); })
            << "removeMapGrid";
        QTest::newRow("style without style")
            << Operation([] { return history().shapes().modifyShapeStyle(nullptr, nullptr); })
            << "modifyShapeStyle";
        QTest::newRow("compose without shapes") << Operation([this] {
            designer().select(m_symbol, true);
            return history().shapes().composeShape(1);
        }) << "composeShape";
    }

    void refusals()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, name);
        QVERIFY(!operation());
        QCOMPARE(stepCount(), 0);
        QCOMPARE(g_historyMessages.size(), 1);
        QVERIFY2(g_historyMessages.constFirst().startsWith(name + QLatin1String(": ")),
                 qPrintable(g_historyMessages.constFirst()));
    }

    // A history without the geodata and picture services (one made outside start-up) refuses
    // their operations with a warning and reads as idle.
    void withoutLaterServices()
    {
        ZHistory bare;
        QVERIFY(!bare.addGeoImageFile(QUrl::fromLocalFile(QStringLiteral("/none.tif"))));
        QVERIFY(!bare.importGeoImageFile(QUrl::fromLocalFile(QStringLiteral("/none.tif"))));
        bare.addShapeFile(QUrl::fromLocalFile(QStringLiteral("/none.shp")), true, {}, {});
        bare.rasterizeSymbol(mainStage(), m_symbol);
        bare.createShapeBySymbol(m_symbol, true);
        bare.cancelGeoImports();
        QCOMPARE(g_historyMessages.size(), 5);
        QVERIFY(!bare.geoImporting());
        QCOMPARE(bare.geoImportText(), QString());
        QCOMPARE(bare.geoImportPercent(), -1);
        QCOMPARE(bare.undoStack()->count(), 0);
    }

    // Without the map service the map sheet edits refuse the same way.
    void withoutMapService()
    {
        ZSymbol *symbol = ZSymbol::createSymbol();
        auto *map = new ZMapStage();
        symbol->setVisual(map, false);
        mainStage()->appendSymbol(symbol);
        ZHistory bare;
        QVERIFY(!bare.addMapGrid(map, QStringLiteral("Graticule")));
        QVERIFY(!bare.removeMapGrid(map, nullptr));
        QCOMPARE(g_historyMessages,
                 QStringList({ QStringLiteral("addMapGrid: no map service installed"),
                               QStringLiteral("removeMapGrid: no map service installed") }));
        QVERIFY(map->mapDecoration()->mapGrids().isEmpty());
        QCOMPARE(bare.undoStack()->count(), 0);
    }

private:
    ZekraCoreFixture m_core;
    ZSymbol *m_symbol = nullptr;
    ZSymbol *m_other = nullptr;
    std::unique_ptr<ZSymbol> m_loose;
};

ZEKRA_TEST_MAIN(TestZHistoryServices)
#include "tst_zhistoryservices.moc"
