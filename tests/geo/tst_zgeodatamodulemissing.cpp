// A core whose geodata module cannot be loaded: a geodata import fails with the reason named
// on the information line and adds nothing, spatial references read as unreadable, and the
// rest of the core works on.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "geo/ZGeodataApi.h"
#include "geo/ZSpatialReference.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QUrl>

namespace {

constexpr int kImportTimeout = 30000;
// Opens the text of zekraGeodataError(); in the import's message it may stand anywhere, as the
// file is named there too.
const QString kModuleError = QStringLiteral("地理数据模块无法加载: ");

} // namespace

class TestZGeodataModuleMissing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        // Nothing is ever written at this path in the fresh folder, so loading from it fails, and
        // the tests can look for the path in the messages.
        m_module = m_files.filePath(QStringLiteral("libZekraGeodata.so"));
        // Set before the core starts, so it is in place by the first geodata call, whichever test
        // makes it.
        qputenv("ZEKRA_GEODATA_MODULE", QFile::encodeName(m_module));
        QVERIFY(m_core.start());
    }
    void cleanupTestCase() { m_core.stop(); }

    void importNamesTheMissingModule();
    void referencesAreUnreadable();

private:
    QTemporaryDir m_files;
    QString m_module;
    ZekraCoreFixture m_core;
};

void TestZGeodataModuleMissing::importNamesTheMissingModule()
{
    const QString path = m_files.filePath(QStringLiteral("point.geojson"));
    QFile json(path);
    QVERIFY(json.open(QIODevice::WriteOnly));
    // A well-formed collection of one point, so that the failure is the module's and not the
    // file's.
    json.write(R"({"type": "FeatureCollection", "features": [{"type": "Feature",
        "properties": {"name": "a"}, "geometry": {"type": "Point", "coordinates": [10, 50]}}]})");
    json.close();
    QVERIFY(document().create());
    designer().setDesignPage(document().mainStage());
    QStringList tips;
    connect(&logger(), &ZLogger::infoChanged, this,
            [&tips](const QString &info) { tips.append(info); });
    // Listening begins before the import, so a failure reported during the call itself counts too.
    QSignalSpy failed(&history(), &ZHistory::geoImportFailed);

    history().addShapeFile(QUrl::fromLocalFile(path), true, QString(), QStringLiteral("name"));
    // Runs the event loop until the failure arrives, for at most 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kImportTimeout);
    const QString text = failed.constFirst().constFirst().toString();
    QVERIFY2(text.contains(QStringLiteral("point.geojson")) && text.contains(kModuleError) &&
                 text.contains(m_module),
             qPrintable(text));
    QVERIFY(tips.contains(text));
    // A failed import leaves no undo step and no symbol on the stage.
    QCOMPARE(history().undoStack()->count(), 0);
    QCOMPARE(document().mainStage()->symbolChildrenCount(), 0);
    QVERIFY(!zekraGeodataLoaded());
    document().close();
}

void TestZGeodataModuleMissing::referencesAreUnreadable()
{
    // The code itself is a valid one (WGS 84), so the null handle comes from the module; there is
    // nothing to destroy.
    QVERIFY(!zekraNewSpatialReference(QStringLiteral("EPSG:4326")));
    QVERIFY(zekraGeodataError().startsWith(kModuleError));
    QVERIFY(zekraGeodataError().contains(m_module));
    // The core runs on: a document is made and closed.
    QVERIFY(document().create());
    QVERIFY(document().mainStage());
    document().close();
}

ZEKRA_TEST_MAIN(TestZGeodataModuleMissing)
#include "tst_zgeodatamodulemissing.moc"
