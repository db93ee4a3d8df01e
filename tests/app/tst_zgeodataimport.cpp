// Importing geodata from the main window: the File menu's entry and its file dialog, the message
// that says in Chinese why an import failed, the vector import dialog reached from the file
// dialog and from a drop, whose choices reach the history's vector import, the map sheet the
// user points at as the import's target, the progress box whose "取消" leaves nothing, and the
// imported raster written back as a GeoTIFF at its own resolution.
#include "ZMainWindowTest.h"
#include "ZPageViewFixture.h"
#include "ZQuickItems.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "geo/GeoReader/ZGeoWarp.h"
#include "geo/GeoReader/ZGeodataImport.h"
#include "geo/MapStage/ZMapPointLayer.h"
#include "geo/MapStage/ZMapPointLayerPainter.h"
#include "geo/MapStage/ZMapStage.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <atomic>
#include <memory>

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

// Conversions run on a worker thread; a loaded machine gets time.
constexpr int kImportTimeout = 30000;

// A 3-band GeoTIFF in WGS 84 of size pixels, one opaque colour, whose top-left corner is at
// (west, north) with pixels of step degrees.
bool writeGeoTiff(const QString &path, const QSize &size, double west, double north, double step)
{
    // The core registers GDAL's drivers only when it first uses geodata itself.
    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    GDALDatasetH dataset = driver ? GDALCreate(driver, path.toUtf8().constData(), size.width(),
                                               size.height(), 3, GDT_Byte, nullptr)
                                  : nullptr;
    if (!dataset)
        return false;
    OGRSpatialReferenceH wgs84 = OSRNewSpatialReference(nullptr);
    char *wkt = nullptr;
    double transform[6] = { west, step, 0, north, 0, -step };
    bool ok = OSRImportFromEPSG(wgs84, 4326) == OGRERR_NONE &&
        OSRExportToWkt(wgs84, &wkt) == OGRERR_NONE && GDALSetProjection(dataset, wkt) == CE_None &&
        GDALSetGeoTransform(dataset, transform) == CE_None;
    CPLFree(wkt);
    OSRDestroySpatialReference(wgs84);
    const int values[3] = { 240, 140, 20 };
    for (int band = 0; ok && band < 3; ++band)
        ok = GDALFillRaster(GDALGetRasterBand(dataset, band + 1), values[band], 0) == CE_None;
    GDALClose(dataset);
    return ok;
}

// Every file below folder, by path.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

// A GeoJSON file of count points named "地点0", "地点1"... in rows of 80 over western Europe;
// the last one without a place when placeless.
bool writePlaces(const QString &path, int count, bool placeless)
{
    QStringList features;
    for (int i = 0; i < count; ++i) {
        features.append(QStringLiteral("{ \"type\": \"Feature\", \"properties\": { \"name\": "
                                       "\"地点%1\" }, \"geometry\": { \"type\": \"Point\", "
                                       "\"coordinates\": [ %2, %3 ] } }")
                            .arg(i)
                            .arg(10 + (i % 80) * 0.025)
                            .arg(45 + (i / 80) * 0.04));
    }
    if (placeless)
        features.last() = QStringLiteral("{ \"type\": \"Feature\", \"properties\": "
                                         "{ \"name\": \"无处\" }, \"geometry\": null }");
    QFile file(path);
    const QString text = QStringLiteral("{ \"type\": \"FeatureCollection\", \"features\": [ ") +
        features.join(QStringLiteral(",\n")) + QStringLiteral(" ] }");
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) > 0;
}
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
    void failedImportSaysWhy_data();
    void failedImportSaysWhy();
    void vectorFileGoesThroughImportDialog_data();
    void vectorFileGoesThroughImportDialog();
    void importGoesWhereTheUserPoints_data();
    void importGoesWhereTheUserPoints();
    void cancelledImportLeavesNothing();
    void rasterImportCancelledWhileItsPictureIsDecoded();
    void largeVectorImportMakesItsSymbolsInSlices_data();
    void largeVectorImportMakesItsSymbolsInSlices();
    void pointImportShowsEveryLengthOfItsBar();
    void rasterExportsAtItsOwnResolution();
    void scannedMapChoice_data();
    void scannedMapChoice();

private:
    QVariant evaluate(const QString &expression) const;
    QString writeFeatures(const QString &name) const;
    ZLogger *logger() const;
    static QString tipsShown(const QSignalSpy &tips);
    // The symbols on the main stage whose visual is a page (map sheets, groups).
    QList<ZSymbol *> pageSymbols() const;
    QString statusText() const;
    // The message box's text; empty while none is open.
    QString messageShown() const;
    bool importsEnded() const;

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

QString TestZGeodataImport::statusText() const
{
    QQuickItem *text = findItem(m_window->contentItem(), QStringLiteral("statusText"));
    return text ? text->property("text").toString().trimmed() : QString();
}

QString TestZGeodataImport::messageShown() const
{
    return evaluate(QStringLiteral("zDialogSet.messageLoader.item ?"
                                   " String(zDialogSet.messageLoader.item.msg) : ''"))
        .toString();
}

bool TestZGeodataImport::importsEnded() const
{
    return !history().geoImporting() &&
        !evaluate(QStringLiteral("geoImportProgress.item")).value<QObject *>();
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
    QTRY_VERIFY_WITH_TIMEOUT(importsEnded(), kImportTimeout);
    designer().unselectAll();
    evaluate(QStringLiteral("if (zDialogSet.messageLoader.item)"
                            " zDialogSet.messageLoader.item.close()"));
    QTRY_VERIFY(messageShown().isEmpty());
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
             QStringList({ "GeoTIFF影像 (*.tif *.tiff)", "矢量数据 (*.shp *.geojson *.gpkg)",
                           "扫描地图，黑色透明 (*.tif *.tiff)" }));
    QVERIFY(evaluate(QStringLiteral("importGeoDataDialog.cancel()")).toBool());
    QVERIFY(!history().canUndo());

    document().close();
    QTRY_VERIFY(document().empty());
    QVERIFY(!evaluate(QStringLiteral("zActions.importGeoDataAction.enabled")).toBool());
}

void TestZGeodataImport::failedImportSaysWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("raster");
    QTest::addColumn<QString>("reason");

    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(m_files.filePath(QStringLiteral("plain photo.tif")), "TIFF"));
    QFile notes(m_files.filePath(QStringLiteral("notes.tif")));
    QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("not a picture\n") > 0);
    notes.close();
    QFile empty(m_files.filePath(QStringLiteral("empty.geojson")));
    QVERIFY(empty.open(QIODevice::WriteOnly) &&
            empty.write(R"({ "type": "FeatureCollection", "features": [ ] })") > 0);
    empty.close();

    QTest::newRow("TIFF without georeference") << "plain photo.tif" << true << "没有坐标系";
    QTest::newRow("no picture at all") << "notes.tif" << true << "无法读取";
    QTest::newRow("vector file without features") << "empty.geojson" << false << "没有要素";
}

// A failed import tells why in a message box and on the status line, in Chinese without a
// word of the libraries behind it, and adds nothing; the next import that succeeds replaces
// the status line.
void TestZGeodataImport::failedImportSaysWhy()
{
    QFETCH(QString, name);
    QFETCH(bool, raster);
    QFETCH(QString, reason);
    const QString url = QUrl::fromLocalFile(m_files.filePath(name)).toString();

    if (raster) {
        evaluate(QStringLiteral("zActions.importGeoDataAction.trigger()"));
        QVERIFY(evaluate(QStringLiteral("importGeoDataDialog.answer('%1', '')").arg(url)).toBool());
    } else {
        evaluate(QStringLiteral("History.addShapeFile('%1', true, '', '')").arg(url));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!messageShown().isEmpty(), kImportTimeout);
    const QString message = messageShown();
    QVERIFY2(message.contains(name) && message.contains(reason), qPrintable(message));
    // Apart from the file's name the message holds no Latin letter: no library, no English.
    QVERIFY2(
        !QString(message).remove(name).contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
        qPrintable(message));
    QCOMPARE(statusText(), message);
    QVERIFY(waitForDelayedEvents());
    QVERIFY(!history().canUndo());
    QVERIFY(document().mainStage()->symbolChildren().isEmpty());

    const QString good = writeFeatures(QStringLiteral("good.geojson"));
    evaluate(QStringLiteral("History.addShapeFile('%1', true, '', '')")
                 .arg(QUrl::fromLocalFile(good).toString()));
    QTRY_COMPARE_WITH_TIMEOUT(statusText(), QStringLiteral("已导入 good.geojson"), kImportTimeout);
    QCOMPARE(pageSymbols().size(), 1);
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
    // The lines and areas in the layer's group; the marker and the labels in its label group.
    QCOMPARE(sheet->symbolChildren().size(), createShapes ? 2 : 1);
    ZSymbol *group = sheet->symbolChildren().first();
    QCOMPARE(group->name(), QStringLiteral("places"));
    if (createShapes)
        QCOMPARE(sheet->symbolChildren().last()->name(), QStringLiteral("places 注记"));
    // A name that a sibling holds already gets a number appended; the number is left out.
    QStringList added;
    for (ZSymbol *groupSymbol : sheet->symbolChildren()) {
        auto *layer = qobject_cast<ZPage *>(groupSymbol->visual());
        QVERIFY(layer);
        for (ZSymbol *symbol : layer->symbolChildren())
            added.append(symbol->name().remove(QRegularExpression(QStringLiteral("\\d+$"))));
    }
    added.sort();
    QCOMPARE(added, names);

    // One undo step takes the sheet and its layer away.
    history().undo();
    QVERIFY(pageSymbols().isEmpty());
}

void TestZGeodataImport::importGoesWhereTheUserPoints_data()
{
    QTest::addColumn<bool>("raster");
    QTest::addColumn<bool>("alone");

    for (bool raster : { true, false }) {
        const char *kind = raster ? "GeoTIFF" : "GeoJSON";
        QTest::addRow("%s, one sheet selected", kind) << raster << true;
        QTest::addRow("%s, a sheet among two selected", kind) << raster << false;
    }
}

// With one map sheet selected, the import goes into it, in its reference, as one step, and the
// sheet stays selected; with more selected, the user points at no one sheet and the import
// makes a new sheet, as without a selection.
void TestZGeodataImport::importGoesWhereTheUserPoints()
{
    QFETCH(bool, raster);
    QFETCH(bool, alone);
    QString path;
    if (raster) {
        path = m_files.filePath(QStringLiteral("inside.tif"));
        QVERIFY(writeGeoTiff(path, QSize(40, 20), 0, 4, 0.05));
    } else {
        path = writeFeatures(QStringLiteral("inside.geojson"));
    }
    QVERIFY(!path.isEmpty());
    QVERIFY(addSelectedMapSheet(m_core.engine()));
    ZSymbol *sheet = document().mainStage()->symbolChildren().constLast();
    if (!alone) {
        QVERIFY(addSelectedMapSheet(m_core.engine()));
        designer().select(QList<ZSymbol *>(document().mainStage()->symbolChildren()), true);
    }
    const int sheets = pageSymbols().size();
    const QString url = QUrl::fromLocalFile(path).toString();

    if (raster)
        evaluate(QStringLiteral("zActions.importGeoDataUrl('%1')").arg(url));
    else
        evaluate(QStringLiteral("History.addShapeFile('%1', true, '', '')").arg(url));
    QTRY_COMPARE_WITH_TIMEOUT(history().undoStack()->count(), 1, kImportTimeout);
    QVERIFY2(messageShown().isEmpty(), qPrintable(messageShown()));

    auto *map = qobject_cast<ZMapStage *>(sheet->visual());
    QVERIFY(map);
    if (alone) {
        QCOMPARE(pageSymbols().size(), sheets);
        // A picture, or the layer's group and its label group with the marker.
        QCOMPARE(map->symbolChildrenCount(), raster ? 1 : 2);
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *> { sheet });
        history().undo();
        QCOMPARE(map->symbolChildrenCount(), 0);
    } else {
        QCOMPARE(pageSymbols().size(), sheets + 1);
        QCOMPARE(map->symbolChildrenCount(), 0);
    }
}

// While a raster import runs, the progress box says which file it imports; "取消" ends it with
// nothing added and no file of its own left in the temporary folder.
void TestZGeodataImport::cancelledImportLeavesNothing()
{
    const QString path = m_files.filePath(QStringLiteral("large.tif"));
    QVERIFY(writeGeoTiff(path, QSize(3000, 2000), 0, 20, 0.01));
    const QString temporary = zekra().tempPath();
    const QStringList before = filesBelow(temporary);

    // The conversion waits for the cancel once its work is done: on a loaded machine it could
    // otherwise end before the click reaches the button.
    zekra_test::holdGeoTasks(true);
    struct Release
    {
        ~Release() { zekra_test::holdGeoTasks(false); }
    } release;
    evaluate(QStringLiteral("zActions.importGeoDataUrl('%1')")
                 .arg(QUrl::fromLocalFile(path).toString()));
    QVERIFY(history().geoImporting());
    auto *box = evaluate(QStringLiteral("geoImportProgress.item")).value<QQuickItem *>();
    QVERIFY(box);
    QQuickItem *text = findItem(box, QStringLiteral("geoImportText"));
    QQuickItem *cancel = findItem(box, QStringLiteral("geoImportCancel"));
    QVERIFY(text && cancel);
    QCOMPARE(text->property("text").toString(), QStringLiteral("正在导入 large.tif…"));
    QCOMPARE(cancel->property("text").toString(), QStringLiteral("取消"));
    QVERIFY(cancel->isVisible());
    ZPageViewFixture::saveScreenshot(m_window->grabWindow(), QStringLiteral("geodata_progress"));

    clickItem(cancel);
    QTRY_VERIFY_WITH_TIMEOUT(importsEnded(), kImportTimeout);
    QCOMPARE(statusText(), QStringLiteral("已取消导入 large.tif"));
    QVERIFY(messageShown().isEmpty());
    QVERIFY(waitForDelayedEvents());
    QCOMPARE(history().undoStack()->count(), 0);
    QVERIFY(document().mainStage()->symbolChildren().isEmpty());
    QCOMPARE(filesBelow(temporary), before);
}

// After the conversion the picture is decoded before it is added, the bar going on past the
// conversion's part; "取消" then leaves the page, the history and the temporary folder as
// they were.
void TestZGeodataImport::rasterImportCancelledWhileItsPictureIsDecoded()
{
    const QString path = m_files.filePath(QStringLiteral("decoded.tif"));
    QVERIFY(writeGeoTiff(path, QSize(400, 300), 0, 20, 0.01));
    const QString temporary = zekra().tempPath();
    const QStringList before = filesBelow(temporary);
    const int symbols = pageSymbols().size();

    // Held once decoded, the import is still placing its picture when the click comes.
    zekra_test::holdGeoPlacing(true);
    struct Release
    {
        ~Release() { zekra_test::holdGeoPlacing(false); }
    } release;
    evaluate(QStringLiteral("zActions.importGeoDataUrl('%1')")
                 .arg(QUrl::fromLocalFile(path).toString()));
    QVERIFY(history().geoImporting());
    QTRY_VERIFY_WITH_TIMEOUT(history().geoImportPercent() >= 90, kImportTimeout);
    QVERIFY(history().geoImporting());
    auto *box = evaluate(QStringLiteral("geoImportProgress.item")).value<QQuickItem *>();
    QQuickItem *cancel = box ? findItem(box, QStringLiteral("geoImportCancel")) : nullptr;
    QVERIFY(cancel && cancel->isVisible());
    clickItem(cancel);

    QTRY_VERIFY_WITH_TIMEOUT(importsEnded(), kImportTimeout);
    QCOMPARE(statusText(), QStringLiteral("已取消导入 decoded.tif"));
    QVERIFY(messageShown().isEmpty());
    QVERIFY(waitForDelayedEvents());
    QCOMPARE(history().undoStack()->count(), 0);
    QCOMPARE(pageSymbols().size(), symbols);
    QCOMPARE(filesBelow(temporary), before);
}

void TestZGeodataImport::largeVectorImportMakesItsSymbolsInSlices_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("placeless");
    QTest::addColumn<bool>("whileDrawn");
    QTest::newRow("completed") << false << false << false;
    QTest::newRow("cancelled while placing") << true << false << false;
    QTest::newRow("cancelled while drawn") << true << false << true;
    QTest::newRow("last feature without a place") << false << true << false;
}

// A vector file of thousands of named points: after the conversion its places and labels are
// read into a point layer a slice at a time, the bar going on from the conversion's part to the
// end and never back; it goes on while the layer, already on the sheet, has its first picture
// drawn, and the box goes only once that is drawn. "取消" while the places are read or the
// picture is drawn leaves the sheet, the history (nothing to redo either) and the temporary
// folder as they were. A feature without a place, found only at the end of the file, turns the
// import into one of marker and label symbols, the bar still never going back.
void TestZGeodataImport::largeVectorImportMakesItsSymbolsInSlices()
{
    QFETCH(bool, cancelled);
    QFETCH(bool, placeless);
    QFETCH(bool, whileDrawn);
    constexpr int kCount = 4000;
    const QString path = m_files.filePath(QStringLiteral("many.geojson"));
    QVERIFY(writePlaces(path, kCount, placeless));
    QVERIFY(addSelectedMapSheet(m_core.engine()));
    auto *map =
        qobject_cast<ZMapStage *>(document().mainStage()->symbolChildren().constLast()->visual());
    QVERIFY(map);
    const int steps = history().undoStack()->count();
    const QString temporary = zekra().tempPath();
    const QStringList before = filesBelow(temporary);

    QList<int> percents;
    // The percents given while the import's symbol stood on the sheet.
    QList<int> onSheet;
    const QMetaObject::Connection watch =
        connect(&history(), &ZHistory::geoImportChanged, this, [&percents, &onSheet, map] {
            if (!history().geoImporting())
                return;
            percents.append(history().geoImportPercent());
            if (map->symbolChildrenCount() > 0)
                onSheet.append(percents.constLast());
        });
    struct Release
    {
        QMetaObject::Connection watch;
        ~Release()
        {
            zekra_test::holdGeoPlacing(false);
            zekra_test::holdGeoDrawing(false);
            QObject::disconnect(watch);
        }
    } release { watch };
    // Held a tenth of the way, or with the layer on the sheet before its first band is drawn,
    // the import is still at work when the click comes.
    zekra_test::holdGeoPlacing(cancelled && !whileDrawn);
    zekra_test::holdGeoDrawing(whileDrawn);
    evaluate(QStringLiteral("History.addShapeFile('%1', true, '', 'name')")
                 .arg(QUrl::fromLocalFile(path).toString()));
    QVERIFY(history().geoImporting());

    if (cancelled) {
        QTRY_VERIFY_WITH_TIMEOUT(zekra_test::geoPlacingHoldReached(), kImportTimeout);
        QVERIFY(history().geoImporting());
        if (whileDrawn) {
            QCOMPARE(map->symbolChildrenCount(), 1);
            QCOMPARE(history().undoStack()->count(), steps + 1);
        }
        auto *box = evaluate(QStringLiteral("geoImportProgress.item")).value<QQuickItem *>();
        QQuickItem *cancel = box ? findItem(box, QStringLiteral("geoImportCancel")) : nullptr;
        QVERIFY(cancel && cancel->isVisible());
        clickItem(cancel);
    }
    QTRY_VERIFY_WITH_TIMEOUT(importsEnded(), kImportTimeout);
    QVERIFY2(messageShown().isEmpty(), qPrintable(messageShown()));

    // Known from the start or not, the bar never goes back; it ends full, or where the cancel
    // found it making symbols.
    QList<int> known;
    QStringList shown;
    for (int percent : percents) {
        if (percent >= 0)
            known.append(percent);
        shown.append(QString::number(percent));
    }
    const QByteArray seen = shown.join(QLatin1Char(' ')).toUtf8();
    QVERIFY2(std::is_sorted(known.cbegin(), known.cend()), seen.constData());
    // Held while placing, the import may give its first known percent only at the hold: the
    // conversion of 4,000 points can end between two looks at the bar on a loaded machine. The
    // bar then shows the work done so far; elsewhere it is seen to move.
    const bool heldWhilePlacing = cancelled && !whileDrawn;
    QVERIFY2(
        !known.isEmpty() &&
            (heldWhilePlacing ? known.constLast() > 0 : known.constLast() > known.constFirst()),
        seen.constData());
    QVERIFY2(cancelled || known.constLast() == 100, seen.constData());

    if (cancelled) {
        QCOMPARE(statusText(), QStringLiteral("已取消导入 many.geojson"));
        QVERIFY(waitForDelayedEvents());
        QCOMPARE(history().undoStack()->count(), steps);
        QVERIFY(!history().undoStack()->canRedo());
        QCOMPARE(map->symbolChildrenCount(), 0);
        QCOMPARE(filesBelow(temporary), before);
    } else if (placeless) {
        QCOMPARE(statusText(), QStringLiteral("已导入 many.geojson"));
        QCOMPARE(history().undoStack()->count(), steps + 1);
        // One group holding a marker and a label for each place.
        QCOMPARE(map->symbolChildrenCount(), 1);
        auto *group = qobject_cast<ZPage *>(map->symbolChildren().constFirst()->visual());
        QVERIFY(group);
        QVERIFY(!qobject_cast<ZMapPointLayer *>(group));
        QVERIFY2(group->symbolChildrenCount() >= 2 * (kCount - 1),
                 qPrintable(QString::number(group->symbolChildrenCount())));
    } else {
        QCOMPARE(statusText(), QStringLiteral("已导入 many.geojson"));
        QCOMPARE(history().undoStack()->count(), steps + 1);
        // One point layer drawing every marker and label.
        QCOMPARE(map->symbolChildrenCount(), 1);
        auto *layer = qobject_cast<ZMapPointLayer *>(map->symbolChildren().constFirst()->visual());
        QVERIFY(layer);
        QCOMPARE(layer->pointCount(), kCount);
        // The bar went on while the layer stood on the sheet being drawn, and the box went
        // with the layer drawn whole.
        QVERIFY2(!onSheet.isEmpty() && onSheet.constFirst() < 100, seen.constData());
        QVERIFY(!layer->painter()->inSteps());
    }
}

// Once converted, a point import hands every length of the bar it gives to a frame of the
// window before it gives the next: its slices of reading, laying out and drawing wait for the
// frame in between instead of running back to back, which would leave the bar on the screen
// standing still while several of them pass.
void TestZGeodataImport::pointImportShowsEveryLengthOfItsBar()
{
    constexpr int kCount = 30000;
    const QString path = m_files.filePath(QStringLiteral("shown.geojson"));
    QVERIFY(writePlaces(path, kCount, false));
    QVERIFY(addSelectedMapSheet(m_core.engine()));
    QVERIFY(m_window->isExposed());

    // Lengths given so far, and of them those a frame took over; the render thread of a
    // threaded render loop synchronizes while the GUI thread waits for it.
    struct Counts
    {
        std::atomic<int> given { 0 };
        std::atomic<int> synced { 0 };
    };
    const auto counts = std::make_shared<Counts>();
    bool watching = false;
    int last = -1;
    QStringList lengths;
    QStringList unshown;
    const QMetaObject::Connection sync = connect(
        m_window, &QQuickWindow::afterSynchronizing, this,
        [counts] { counts->synced = counts->given.load(); }, Qt::DirectConnection);
    const QMetaObject::Connection watch =
        connect(&history(), &ZHistory::geoImportChanged, this, [&] {
            const int percent = history().geoImportPercent();
            if (!watching || percent < 0 || percent == last)
                return;
            if (counts->synced.load() < counts->given.load())
                unshown.append(QStringLiteral("%1→%2").arg(last).arg(percent));
            lengths.append(QString::number(percent));
            last = percent;
            ++counts->given;
        });
    struct Release
    {
        QMetaObject::Connection sync;
        QMetaObject::Connection watch;
        ~Release()
        {
            zekra_test::setGeoFrameGuard(0);
            zekra_test::holdGeoPlacing(false);
            QObject::disconnect(sync);
            QObject::disconnect(watch);
        }
    } release { sync, watch };

    // A frame that takes longer than the usual guard on a loaded machine is waited for: the
    // test judges whether the import waits for frames, not how fast the machine draws them.
    zekra_test::setGeoFrameGuard(60000);
    // Held a tenth of the way through reading the places: the conversion, whose worker the
    // bar follows at its own pace, is over.
    zekra_test::holdGeoPlacing(true);
    evaluate(QStringLiteral("History.addShapeFile('%1', true, '', 'name')")
                 .arg(QUrl::fromLocalFile(path).toString()));
    QTRY_VERIFY_WITH_TIMEOUT(zekra_test::geoPlacingHoldReached(), kImportTimeout);
    last = history().geoImportPercent();
    counts->synced = counts->given.load();
    watching = true;
    zekra_test::holdGeoPlacing(false);
    QTRY_VERIFY_WITH_TIMEOUT(importsEnded(), kImportTimeout);

    const QByteArray seen = lengths.join(QLatin1Char(' ')).toUtf8();
    QVERIFY2(lengths.size() >= 4 && lengths.constLast() == QStringLiteral("100"), seen.constData());
    QVERIFY2(unshown.isEmpty(), qPrintable(unshown.join(QLatin1Char(' '))));
}

// A GeoTIFF imported as a new sheet is written back through "save as picture": at the
// document's resolution its ground pixels are coarser than the source's, while the export
// options' "原始分辨率" gives the source's own pixel size again, with the same extent.
void TestZGeodataImport::rasterExportsAtItsOwnResolution()
{
    const double step = 0.0006;
    const QString source = m_files.filePath(QStringLiteral("fine.tif"));
    QVERIFY(writeGeoTiff(source, QSize(2000, 1000), 10, 46, step));
    evaluate(QStringLiteral("zActions.importGeoDataUrl('%1')")
                 .arg(QUrl::fromLocalFile(source).toString()));
    QTRY_COMPARE_WITH_TIMEOUT(history().undoStack()->count(), 1, kImportTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(importsEnded(), kImportTimeout);
    QVERIFY2(messageShown().isEmpty(), qPrintable(messageShown()));
    const QList<ZSymbol *> sheets = pageSymbols();
    QCOMPARE(sheets.size(), 1);
    designer().select(sheets, true);
    const QString options = QStringLiteral("zDialogSet.documentLoader.item.");

    double pixelDegrees[2] = { 0, 0 };
    for (int i = 0; i < 2; ++i) {
        const bool own = i == 1;
        const QString target = m_files.filePath(own ? "own.tif" : "document.tif");
        evaluate(QStringLiteral("zActions.savePicture()"));
        QTRY_VERIFY(evaluate(QStringLiteral("savePictureDialog.isOpen")).toBool());
        QVERIFY(evaluate(QStringLiteral("savePictureDialog.answer('%1', '')")
                             .arg(QUrl::fromLocalFile(target).toString()))
                    .toBool());
        QTRY_VERIFY(evaluate(QStringLiteral("zDialogSet.documentLoader.item !== null")).toBool());
        const double sourceDpi = evaluate(options + "sourceDpi").toDouble();
        QVERIFY(sourceDpi > document().dpi());
        const QStringList labels = evaluate(options + "choiceLabels()").toStringList();
        QCOMPARE(labels.value(labels.size() - 2),
                 QStringLiteral("原始分辨率 (%1 dpi)").arg(qRound(sourceDpi)));
        if (own) {
            evaluate(options + "setDpi(" + QString::number(sourceDpi, 'g', 17) + ")");
            QCOMPARE(evaluate(options + "presetIndex()").toInt(), labels.size() - 2);
            // The options as the user sees them, left in /tmp/shots.
            auto *shown = qobject_cast<QQuickWindow *>(
                waitForDialogWindow(m_window, QStringLiteral("zDialogSet.documentLoader.item")));
            QVERIFY(shown && waitForStillWindow(shown));
            QDir().mkpath(QStringLiteral("/tmp/shots"));
            QVERIFY(shown->grabWindow().save(QStringLiteral("/tmp/shots/geotiff-options.png")));
        }
        evaluate(options + "acceptStep()");
        QTRY_VERIFY_WITH_TIMEOUT(
            evaluate(QStringLiteral("zDialogSet.documentLoader.item === null")).toBool(), 20000);

        GDALDatasetH written = GDALOpen(target.toUtf8().constData(), GA_ReadOnly);
        QVERIFY(written);
        double transform[6];
        QCOMPARE(GDALGetGeoTransform(written, transform), CE_None);
        GDALClose(written);
        pixelDegrees[i] = transform[1];
        QVERIFY(qFuzzyCompare(transform[1], -transform[5]));
    }
    // The sheet's picture at the document's resolution holds fewer, larger pixels; at the
    // source's, a pixel is the source's within rounding of the picture's size.
    QVERIFY2(pixelDegrees[0] > 1.5 * step, qPrintable(QString::number(pixelDegrees[0])));
    QVERIFY2(std::abs(pixelDegrees[1] - step) < step * 0.01,
             qPrintable(QString::number(pixelDegrees[1], 'g', 10)));
}

void TestZGeodataImport::scannedMapChoice_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<bool>("blackShown");
    QTest::newRow("GeoTIFF, black kept") << 0 << true;
    QTest::newRow("scanned map, black transparent") << 2 << false;
}

// A GeoTIFF with a black line and no nodata value keeps its black through the dialog's usual
// choice; the scanned maps' choice makes black transparent.
void TestZGeodataImport::scannedMapChoice()
{
    QFETCH(int, filter);
    QFETCH(bool, blackShown);
    const QString path = m_files.filePath(QStringLiteral("lines %1.tif").arg(filter));
    QVERIFY(writeGeoTiff(path, QSize(20, 10), 10, 50, 0.01));
    {
        GDALDatasetH dataset = GDALOpen(path.toUtf8().constData(), GA_Update);
        QVERIFY(dataset);
        const QByteArray black(10, 0);
        for (int band = 1; band <= 3; ++band)
            QCOMPARE(GDALRasterIO(GDALGetRasterBand(dataset, band), GF_Write, 5, 0, 1, 10,
                                  const_cast<char *>(black.constData()), 1, 10, GDT_Byte, 0, 0),
                     CE_None);
        GDALClose(dataset);
    }
    const int sheets = pageSymbols().size();
    evaluate(QStringLiteral("zActions.importGeoDataAction.trigger()"));
    QVERIFY(evaluate(QStringLiteral("importGeoDataDialog.answer('%1', "
                                    "importGeoDataDialog.nameFilters[%2])")
                         .arg(QUrl::fromLocalFile(path).toString())
                         .arg(filter))
                .toBool());
    QTRY_COMPARE_WITH_TIMEOUT(pageSymbols().size(), sheets + 1, kImportTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(importsEnded(), kImportTimeout);
    auto *map = qobject_cast<ZPage *>(pageSymbols().constLast()->visual());
    QVERIFY(map && map->symbolChildrenCount() == 1);
    ZSymbolVisual *picture = map->symbolChildren().first()->visual();
    QVERIFY(picture && picture->attribute());
    const QImage image(picture->attribute()->property("file").toUrl().toLocalFile());
    QCOMPARE(image.size(), QSize(20, 10));
    QCOMPARE(qAlpha(image.pixel(5, 4)) == 255, blackShown);
    QCOMPARE(image.pixel(4, 4), qRgba(240, 140, 20, 255));
}

ZEKRA_TEST_MAIN(TestZGeodataImport)
#include "tst_zgeodataimport.moc"
