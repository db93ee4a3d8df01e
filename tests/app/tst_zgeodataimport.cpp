// Importing geodata from the main window: the File menu's entry and its file dialog, the tip for
// a raster that is not georeferenced, and the vector import dialog reached from the file dialog
// and from a drop, whose choices reach the history's vector import.
#include "ZMainWindowTest.h"
#include "ZQuickItems.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZHistory.h"
#include "runtime/Globals.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"

#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

namespace {
// Three features in WGS 84 (GeoJSON's own reference), each named, two of one kind.
const char kFeatures[] = R"({
  "type": "FeatureCollection",
  "features": [
    { "type": "Feature", "properties": { "name": "Well", "kind": "water", "height": 3 },
      "geometry": { "type": "Point", "coordinates": [ 11.0, 46.0 ] } },
    { "type": "Feature", "properties": { "name": "Road", "kind": "way", "height": 0 },
      "geometry": { "type": "LineString", "coordinates": [ [ 10.0, 45.0 ], [ 12.0, 47.0 ] ] } },
    { "type": "Feature", "properties": { "name": "Lake", "kind": "water", "height": 1 },
      "geometry": { "type": "Polygon", "coordinates": [ [ [ 10.2, 45.2 ], [ 10.8, 45.2 ],
        [ 10.8, 45.8 ], [ 10.2, 45.8 ], [ 10.2, 45.2 ] ] ] } }
  ]
})";
} // namespace

class TestZGeodataImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void entryFollowsExportWhileADocumentIsOpen();
    void rasterWithoutProjectionShowsTip();
    void vectorFileGoesThroughImportDialog_data();
    void vectorFileGoesThroughImportDialog();

private:
    QVariant evaluate(const QString &expression) const;
    QString writeFeatures(const QString &name) const;
    ZLogger *logger() const;
    static QString tipsShown(const QSignalSpy &tips);
    // The symbols on the main stage whose visual is a page (map sheets, groups).
    QList<ZSymbol *> pageSymbols() const;

    ZekraCoreFixture m_core;
    QTemporaryDir m_files;
    QQuickWindow *m_window = nullptr;
};

QVariant TestZGeodataImport::evaluate(const QString &expression) const
{
    return evaluateInWindow(m_window, expression);
}

ZLogger *TestZGeodataImport::logger() const
{
    return qobject_cast<ZLogger *>(evaluate(QStringLiteral("Logger")).value<QObject *>());
}

QString TestZGeodataImport::tipsShown(const QSignalSpy &tips)
{
    QStringList texts;
    for (const QList<QVariant> &tip : tips)
        texts.append(tip.value(0).toString());
    return QStringLiteral("tips: ") + texts.join(QStringLiteral(" | "));
}

QString TestZGeodataImport::writeFeatures(const QString &name) const
{
    const QString path = m_files.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(kFeatures) <= 0)
        return QString();
    return path;
}

QList<ZSymbol *> TestZGeodataImport::pageSymbols() const
{
    QList<ZSymbol *> found;
    for (ZSymbol *symbol : document().mainStage()->symbolChildren()) {
        if (qobject_cast<ZPage *>(symbol->visual()))
            found.append(symbol);
    }
    return found;
}

void TestZGeodataImport::initTestCase()
{
    initProgramResources();
    QVERIFY(m_files.isValid());
    // The shipped library holds the map sheet, the rectangle and the text shape.
    QVERIFY(m_core.installTemplateCopy(ZekraCoreFixture::shippedTemplateFolder()));
    QVERIFY(m_core.start());
    m_window = createMainWindow(m_core.engine());
    QVERIFY(m_window);
}

void TestZGeodataImport::cleanupTestCase()
{
    delete m_window;
    m_window = nullptr;
    m_core.stop();
}

void TestZGeodataImport::init()
{
    QVERIFY(openNewDocument());
    QTRY_VERIFY(evaluate(QStringLiteral("zActions.enabled")).toBool());
}

void TestZGeodataImport::cleanup()
{
    evaluate(QStringLiteral("importGeoDataDialog.cancel()"));
    QPointer<QObject> dialog =
        evaluate(QStringLiteral("zDialogSet.documentLoader.item")).value<QObject *>();
    if (dialog) {
        dialog->setProperty("visible", false);
        QTRY_VERIFY(dialog.isNull());
    }
}

// The entry stands right after the export entry and, like it, needs an open document; it
// opens the file dialog with the raster and the vector filters.
void TestZGeodataImport::entryFollowsExportWhileADocumentIsOpen()
{
    // The File menu's actions in order (separators and the recent documents have none).
    const QVariant order = evaluate(QStringLiteral(
        "(function() { var m = titleBar.menuBar.menus[0]; var a = [];"
        " for (var i = 0; i < m.items.length; ++i) a.push(m.items[i].action || null);"
        " return a.indexOf(zActions.importGeoDataAction) - a.indexOf(zActions.exportAction) })()"));
    QCOMPARE(order.toInt(), 1);
    QCOMPARE(evaluate(QStringLiteral("zActions.importGeoDataAction.text")).toString(),
             QStringLiteral("导入地理数据…"));
    QVERIFY(evaluate(QStringLiteral("zActions.importGeoDataAction.enabled")).toBool());

    evaluate(QStringLiteral("zActions.importGeoDataAction.trigger()"));
    QVERIFY(evaluate(QStringLiteral("importGeoDataDialog.isOpen")).toBool());
    QCOMPARE(evaluate(QStringLiteral("importGeoDataDialog.nameFilters")).toStringList(),
             QStringList({ "GeoTIFF影像 (*.tif *.tiff)", "矢量数据 (*.shp *.geojson *.gpkg)" }));
    QVERIFY(evaluate(QStringLiteral("importGeoDataDialog.cancel()")).toBool());
    QVERIFY(!history().canUndo());

    document().close();
    QTRY_VERIFY(document().empty());
    QVERIFY(!evaluate(QStringLiteral("zActions.importGeoDataAction.enabled")).toBool());
}

// A TIFF without georeference is no geodata: the tip names the file and the reason, and the
// page stays as it was.
void TestZGeodataImport::rasterWithoutProjectionShowsTip()
{
    const QString path = m_files.filePath(QStringLiteral("plain photo.tif"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(path, "TIFF"));
    QVERIFY(logger());
    QSignalSpy tips(logger(), &ZLogger::infoChanged);

    evaluate(QStringLiteral("zActions.importGeoDataAction.trigger()"));
    QVERIFY(evaluate(QStringLiteral("importGeoDataDialog.answer('%1', '')")
                         .arg(QUrl::fromLocalFile(path).toString()))
                .toBool());
    QCOMPARE(tips.count(), 1);
    const QString tip = tips.first().first().toString();
    QVERIFY2(tip.contains(QStringLiteral("plain photo.tif")) &&
                 tip.contains(QStringLiteral("GDAL")),
             qPrintable(tip));
    QVERIFY(waitForDelayedEvents());
    QVERIFY(!history().canUndo());
    QVERIFY(document().mainStage()->symbolChildren().isEmpty());
    QVERIFY(!evaluate(QStringLiteral("zDialogSet.documentLoader.item")).value<QObject *>());
}

void TestZGeodataImport::vectorFileGoesThroughImportDialog_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<bool>("createShapes");
    QTest::addColumn<QString>("mergeField");
    QTest::addColumn<QString>("labelField");
    QTest::addColumn<QStringList>("names");
    // A shape for each feature, named by the merge field (unique names merge nothing), and a
    // label for each, named after its text.
    QTest::newRow("file dialog, shapes and labels")
        << false << true << "name"
        << "name" << QStringList({ "Lake", "Lake", "Road", "Road", "Well", "Well" });
    // Neither: the layer's group alone.
    QTest::newRow("dropped, nothing but the group") << true << false << ""
                                                    << "" << QStringList();
}

// The dialog lists the file's fields after "none" with "Create shapes" on; its choices go to
// the history's vector import, which puts the layer's group on a new map sheet.
void TestZGeodataImport::vectorFileGoesThroughImportDialog()
{
    QFETCH(bool, dropped);
    QFETCH(bool, createShapes);
    QFETCH(QString, mergeField);
    QFETCH(QString, labelField);
    QFETCH(QStringList, names);
    const QString path = writeFeatures(QStringLiteral("places.geojson"));
    QVERIFY(!path.isEmpty());
    const QString url = QUrl::fromLocalFile(path).toString();
    QSignalSpy tips(logger(), &ZLogger::infoChanged);
    if (dropped) {
        evaluate(QStringLiteral("zMainWindow.dropUrls([Zekra.fromLocalFile('%1')], 300, 300)")
                     .arg(path));
    } else {
        evaluate(QStringLiteral("zActions.importGeoDataAction.trigger()"));
        QVERIFY(evaluate(QStringLiteral("importGeoDataDialog.answer('%1', '')").arg(url)).toBool());
    }
    QWindow *dialog =
        waitForDialogWindow(m_window, QStringLiteral("zDialogSet.documentLoader.item"));
    QVERIFY(dialog);
    auto *content = dialog->property("contentItem").value<QQuickItem *>();
    QVERIFY(content);
    QQuickItem *check = findItem(content, QStringLiteral("createShapesCheck"));
    QQuickItem *merge = findItem(content, QStringLiteral("mergeFieldCombo"));
    QQuickItem *label = findItem(content, QStringLiteral("labelFieldCombo"));
    QVERIFY(check && merge && label);
    QVERIFY(check->property("checked").toBool());
    const QStringList model = label->property("model").toStringList();
    QCOMPARE(model.mid(1), QStringList({ "height", "kind", "name" }));
    QCOMPARE(merge->property("model").toStringList(), model);
    QCOMPARE(label->property("currentIndex").toInt(), 0);

    if (!createShapes) {
        clickItem(check);
        QTRY_VERIFY(!check->property("checked").toBool());
    }
    // "none" (index 0) stands for an empty field name.
    merge->setProperty("currentIndex", qMax(0, model.indexOf(mergeField)));
    label->setProperty("currentIndex", qMax(0, model.indexOf(labelField)));
    clickItem(findItem(content, QStringLiteral("okButton")));
    QTRY_VERIFY(!evaluate(QStringLiteral("zDialogSet.documentLoader.item")).value<QObject *>());

    // The sheet comes once the conversion has called back; a tip tells why it does not.
    QTRY_VERIFY2(pageSymbols().size() == 1, qPrintable(tipsShown(tips)));
    auto *sheet = qobject_cast<ZPage *>(pageSymbols().first()->visual());
    QVERIFY(sheet);
    QCOMPARE(sheet->symbolChildren().size(), 1);
    ZSymbol *group = sheet->symbolChildren().first();
    QCOMPARE(group->name(), QStringLiteral("places"));
    auto *layer = qobject_cast<ZPage *>(group->visual());
    QVERIFY(layer);
    // A name that a sibling holds already gets a number appended; the number is left out.
    QStringList added;
    for (ZSymbol *symbol : layer->symbolChildren())
        added.append(symbol->name().remove(QRegularExpression(QStringLiteral("\\d+$"))));
    added.sort();
    QCOMPARE(added, names);

    // One undo step takes the sheet and its layer away.
    history().undo();
    QVERIFY(pageSymbols().isEmpty());
}

ZEKRA_TEST_MAIN(TestZGeodataImport)
#include "tst_zgeodataimport.moc"
