// The shipped map chart template on the page view: a new chart shows the shipped region map, a
// chart on it or on an outline collected from a group of named shapes saves and reopens with
// the same pixels and its region map copied into the document, the panel's column kinds are
// undone to the same pixels, and a document whose region map lies outside its folder and the
// library opens with an empty map.
#include "ZPageViewFixture.h"
#include "ZQuickItems.h"
#include "ZTestCompare.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZAttributeEditor.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/arguments/ZArgument.h"
#include "editing/ZHistory.h"
#include "geo/zchart/ZChartView.h"
#include "geo/zchart/ZMapChart.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZMapChartItem.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVariantMap>

namespace {

const QString kMapChartGuid = QStringLiteral("75DE98C4-8A3C-4EF8-9861-9441665981A9");
const QString kPackage = QStringLiteral("C0110000-0000-4000-8000-0000000000A5");
const QStringList kProvinces = { QStringLiteral("北原"), QStringLiteral("湖滨"),
                                 QStringLiteral("西漠"), QStringLiteral("中州"),
                                 QStringLiteral("东岭"), QStringLiteral("南湾"),
                                 QStringLiteral("海岬") };

using Library = ZTestTemplateLibrary;
using ZTestCompare::nearRgba;

// The shipped library's folder of the source tree.
QString sourceLibrary()
{
    return QDir(QFile::decodeName(qgetenv("ZEKRA_TEST_SOURCE_DIR")) + QStringLiteral("/../library"))
        .absolutePath();
}

bool copyFile(const QString &from, const QString &to)
{
    return QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::copy(from, to);
}

ZSymbolVisual *chartOf(ZSymbol *symbol)
{
    auto *visual = symbol ? qobject_cast<ZSymbolVisual *>(symbol->visual()) : nullptr;
    return visual && visual->guidTemplate() == kMapChartGuid ? visual : nullptr;
}

ZChartView *viewOf(ZSymbolVisual *chart)
{
    return chart ? chart->findChild<ZChartView *>() : nullptr;
}

ZArgument *mapSourceOf(ZSymbolVisual *chart)
{
    QObject *attributes = chart ? chart->attribute() : nullptr;
    return attributes
        ? qobject_cast<ZArgument *>(attributes->property("mapSource").value<QObject *>())
        : nullptr;
}

// The chart's picture as its view paints it, on transparency.
QImage paintChart(ZSymbolVisual *chart)
{
    ZChartView *view = viewOf(chart);
    if (!view || view->width() < 1 || view->height() < 1)
        return QImage();
    QImage image(int(view->width()), int(view->height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view->paint(&painter);
    painter.end();
    return image;
}

int opaquePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return count;
}

// The map chart of the document's main stage, or null.
ZSymbolVisual *chartOnMainStage()
{
    if (!document().mainStage())
        return nullptr;
    for (ZSymbol *symbol : document().mainStage()->symbolChildren()) {
        if (ZSymbolVisual *chart = chartOf(symbol))
            return chart;
    }
    return nullptr;
}

// Sets value on the "value" of every object under key in json, at any depth.
void setKeyValue(QJsonObject &json, const QString &key, const QJsonValue &value)
{
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (!it.value().isObject())
            continue;
        QJsonObject inner = it.value().toObject();
        if (it.key() == key)
            inner.insert(QStringLiteral("value"), value);
        else
            setKeyValue(inner, key, value);
        it.value() = inner;
    }
}

} // namespace

class TestZMapChartTemplate : public QObject
{
    Q_OBJECT

private:
    // A new map chart from the template over rect of the stage, added as a user adds it.
    ZSymbolVisual *addChart(const QRectF &rect)
    {
        ZGrabObject *made =
            resource().createVisualByGuid(kMapChartGuid, QVariantMap { { "rect", rect } });
        auto *chart = qobject_cast<ZSymbolVisual *>(made);
        if (!chart) {
            delete made;
            return nullptr;
        }
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(chart, true);
        history().addSymbol(m_fixture.stage(), symbol);
        return chart;
    }

    // The region map collected, as the Favourites entry does, from a group of three named
    // squares; its ".zmap" file.
    QUrl collectedOutline()
    {
        ZSymbol *group = m_fixture.addGroup(QRectF(600, 300, 180, 120), QStringLiteral("Isles"));
        ZPage *page = ZPageViewFixture::groupPage(group);
        if (!page)
            return QUrl();
        m_fixture.addRectangle(QRectF(0, 0, 60, 60), Qt::red, QPen(Qt::NoPen),
                               QStringLiteral("North"), page);
        m_fixture.addRectangle(QRectF(60, 0, 60, 60), Qt::red, QPen(Qt::NoPen),
                               QStringLiteral("Middle"), page);
        m_fixture.addRectangle(QRectF(60, 60, 120, 60), Qt::red, QPen(Qt::NoPen),
                               QStringLiteral("South"), page);
        if (!resource().collectMapChart(group, QString(), kPackage))
            return QUrl();
        ZResourcePackage *package = resource().findPackageByGuid(kPackage);
        ZSubCategorize *sub = package->mapChartCategorize()->querySubCategorize(QString());
        auto *item = sub ? dynamic_cast<ZMapChartItem *>(sub->itemList().last()) : nullptr;
        return item ? item->file() : QUrl();
    }

    ZPageViewFixture m_fixture;

private slots:
    void initTestCase()
    {
        const QString resources = m_fixture.core().resourceFolder();
        QVERIFY(copyFile(sourceLibrary() + QStringLiteral("/Resource/svgmap/system/zekrania.svg"),
                         resources + QStringLiteral("svgmap/system/zekrania.svg")));
        QVERIFY(Library::addPackage(resources, kPackage, QStringLiteral("Outlines"),
                                    QStringLiteral("PT_MapChart")));
        QVERIFY(m_fixture.startOnLibrary(ZekraCoreFixture::shippedTemplateFolder()));
    }
    void cleanupTestCase() { m_fixture.stop(); }

    void init() { QVERIFY(m_fixture.setUpPage()); }
    void cleanup() { m_fixture.tearDownPage(); }

    // A new chart lies where it was dragged, names the shipped region map, which the library
    // finds by its provinces, and colours the provinces by its first column.
    void newChartShowsShippedMap()
    {
        ZSymbolVisual *chart = addChart(QRectF(40, 30, 300, 240));
        QVERIFY(chart);
        QCOMPARE(chart->editorRect(), QRectF(40, 30, 300, 240));
        ZArgument *source = mapSourceOf(chart);
        QVERIFY(source);
        QCOMPARE(source->type(), QStringLiteral("MAP"));
        const QString path = QUrl(source->value().toString()).toLocalFile();
        QCOMPARE(QFileInfo(path).canonicalFilePath(),
                 QFileInfo(m_fixture.core().resourceFolder() +
                           QStringLiteral("svgmap/system/zekrania.svg"))
                     .canonicalFilePath());
        QCOMPARE(chart->attribute()->property("rows").toStringList(), kProvinces);
        const QVariantList found = resource().findMapResource(kProvinces.join(QLatin1Char(';')));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().toMap().value(QStringLiteral("name")).toString(),
                 QStringLiteral("zekrania"));

        auto *style = qobject_cast<ZMapChart *>(viewOf(chart)->style());
        QVERIFY(style);
        QCOMPARE(style->mapSource(), QUrl(source->value().toString()));
        const QImage picture = paintChart(chart);
        QVERIFY(opaquePixels(picture) > picture.width() * picture.height() / 3);
        // The map (530 x 440 from (30, 20)) is scaled by 230 / 440 inside the margin of 5:
        // (140, 120) of the chart is (276, 240) of the map, inside "中州", whose population is
        // the column's largest and takes the ramp's last colour.
        QVERIFY(nearRgba(picture.pixelColor(140, 120), QColor(0xd0, 0x45, 0x2c), 2));
        // Outside the provinces the chart stays clear.
        QCOMPARE(picture.pixelColor(3, 3).alpha(), 0);
    }

    // A chart with one column as bars, on the shipped map or on an outline collected from a
    // group of named shapes, saves with its region map copied into the document and reopens
    // with the same pixels.
    void savedChartReopens_data()
    {
        QTest::addColumn<bool>("collected");
        QTest::newRow("shipped region map") << false;
        QTest::newRow("collected outline") << true;
    }
    void savedChartReopens()
    {
        QFETCH(bool, collected);
        ZSymbolVisual *chart = addChart(QRectF(20, 20, 360, 280));
        QVERIFY(chart);
        QObject *attributes = chart->attribute();
        if (collected) {
            const QUrl outline = collectedOutline();
            QVERIFY(QFileInfo(outline.toLocalFile()).isFile());
            history().modifyItemAttribute(attributes, QStringLiteral("mapSource"), outline);
            history().modifyItemAttribute(attributes, QStringLiteral("rows"),
                                          QVariantList { QStringLiteral("North"),
                                                         QStringLiteral("Middle"),
                                                         QStringLiteral("South") });
            history().modifyItemAttribute(attributes, QStringLiteral("data"),
                                          QVariantList { 10, 4, 25, 9, 40, 16 });
        }
        history().modifyItemAttribute(attributes, QStringLiteral("mapStyle"),
                                      QVariantMap { { QStringLiteral("产值"), 2 } });
        const QString before = mapSourceOf(chart)->value().toString();
        const QImage drawn = paintChart(chart);
        QVERIFY(opaquePixels(drawn) > 0);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QUrl file = QUrl::fromLocalFile(folder.filePath(QStringLiteral("chart.zis")));
        QVERIFY(document().save(file));
        document().close();
        QVERIFY(document().open(file));

        ZSymbolVisual *reopened = chartOnMainStage();
        QVERIFY(reopened);
        const QString after = mapSourceOf(reopened)->value().toString();
        QVERIFY2(after != before, qPrintable(after));
        QVERIFY2(QFileInfo(QUrl(after).toLocalFile()).isFile(), qPrintable(after));
        QCOMPARE(QFileInfo(QUrl(after).toLocalFile()).suffix(), QFileInfo(before).suffix());
        QCOMPARE(reopened->attribute()->property("mapStyle").toMap(),
                 QVariantMap({ { QStringLiteral("产值"), 2 } }));
        QCOMPARE(paintChart(reopened), drawn);
    }

    // The section's picker offers the library's region map and every collected outline once:
    // the library indexes collected outlines too, and the picker lists them as collected,
    // under their items' names (empty from the Favourites entry).
    void pickerListsEachRegionMapOnce()
    {
        const QUrl outline = collectedOutline();
        QVERIFY(outline.isLocalFile());
        QVERIFY(!resource().findMapResource(QStringLiteral("North;South")).isEmpty());
        ZSymbolVisual *chart = addChart(QRectF(20, 20, 360, 280));
        QVERIFY(chart);
        QPointer<ZAttributeEditor> panel = chart->attributeEditor();
        QVERIFY(panel);
        QQuickItem *loader = findItem(panel, QStringLiteral("mapChartSection"));
        QObject *section = loader ? loader->property("item").value<QObject *>() : nullptr;
        QVERIFY(section);
        QVariant maps;
        QVERIFY(QMetaObject::invokeMethod(section, "regionMaps", Q_RETURN_ARG(QVariant, maps)));
        QStringList urls;
        QStringList names;
        for (const QVariant &map : maps.toList()) {
            urls << map.toMap().value(QStringLiteral("url")).toString();
            names << map.toMap().value(QStringLiteral("name")).toString();
        }
        QCOMPARE(names.first(), QStringLiteral("zekrania"));
        QCOMPARE(names.count(QStringLiteral("zekrania")), 1);
        QCOMPARE(urls.count(outline.toString()), 1);
        QCOMPARE(names.at(urls.indexOf(outline.toString())), QStringLiteral("收藏的轮廓"));
        QCOMPARE(urls.removeDuplicates(), 0);
    }

    // A file the picker is handed that gives no region map (a typed shapefile, a missing or a
    // damaged file) leaves the chart's region map and picture as they were and puts the reason
    // into the status bar; a region map that reads is taken.
    void unreadableRegionMapKeepsChart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("a shapefile")
            << QStringLiteral("roads.shp") << QByteArray::fromHex("0000270a0000000000000000");
        QTest::newRow("missing") << QStringLiteral("gone.svg") << QByteArray();
        QTest::newRow("damaged") << QStringLiteral("cut.svg")
                                 << QByteArray("<svg><path title=\"A\" d=\"M0 0 H5");
    }
    void unreadableRegionMapKeepsChart()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(name);
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }

        ZSymbolVisual *chart = addChart(QRectF(20, 20, 360, 280));
        QVERIFY(chart);
        QPointer<ZAttributeEditor> panel = chart->attributeEditor();
        QVERIFY(panel);
        QQuickItem *loader = findItem(panel, QStringLiteral("mapChartSection"));
        QObject *section = loader ? loader->property("item").value<QObject *>() : nullptr;
        QVERIFY(section);
        const QString before = mapSourceOf(chart)->value().toString();
        const QImage drawn = paintChart(chart);
        const int steps = history().undoStack()->count();

        QSignalSpy shown(&logger(), &ZLogger::infoChanged);
        QVariant taken;
        QVERIFY(QMetaObject::invokeMethod(section, "chooseMap", Q_RETURN_ARG(QVariant, taken),
                                          Q_ARG(QVariant, QUrl::fromLocalFile(path).toString())));
        QCOMPARE(taken, QVariant(false));
        QCOMPARE(mapSourceOf(chart)->value().toString(), before);
        QCOMPARE(history().undoStack()->count(), steps);
        QCOMPARE(paintChart(chart), drawn);
        QCOMPARE(shown.size(), 1);
        const QString message = shown.first().first().toString();
        QVERIFY2(message.contains(name) && message.contains(QStringLiteral("无法使用区域图")),
                 qPrintable(message));

        // A region map that reads is taken, in one undo step.
        const QString good = folder.filePath(QStringLiteral("good.svg"));
        QVERIFY(QFile::copy(
            sourceLibrary() + QStringLiteral("/Resource/svgmap/system/zekrania.svg"), good));
        QVERIFY(QMetaObject::invokeMethod(section, "chooseMap", Q_RETURN_ARG(QVariant, taken),
                                          Q_ARG(QVariant, QUrl::fromLocalFile(good).toString())));
        QCOMPARE(taken, QVariant(true));
        QCOMPARE(mapSourceOf(chart)->value().toString(), QUrl::fromLocalFile(good).toString());
        QCOMPARE(history().undoStack()->count(), steps + 1);
        QCOMPARE(shown.size(), 1);
    }

    // GIS data chosen in the panel: a GeoJSON file of two provinces with two numeric fields asks
    // which field; the chosen field gives the chart its region map, names and values in one
    // undo step, which the undo takes back to the same pixels. A file without polygons leaves
    // the chart as it was and says why.
    void gisFieldFillsTheChartInOneStep()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("provinces.geojson"));
        const auto feature = [](const char *name, int pop, double gdp, int west) {
            return QJsonObject {
                { "type", "Feature" },
                { "properties", QJsonObject { { "NAME", name }, { "POP", pop }, { "GDP", gdp } } },
                { "geometry",
                  QJsonObject { { "type", "Polygon" },
                                { "coordinates",
                                  QJsonArray { QJsonArray {
                                      QJsonArray { west, 45 }, QJsonArray { west + 1, 45 },
                                      QJsonArray { west + 1, 46 }, QJsonArray { west, 46 },
                                      QJsonArray { west, 45 } } } } } }
            };
        };
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QJsonDocument(QJsonObject { { "type", "FeatureCollection" },
                                        { "features",
                                          QJsonArray { feature("Westmark", 30, 1.5, 10),
                                                       feature("Eastmark", 10, 4.5, 11) } } })
                .toJson());
        file.close();

        ZSymbolVisual *chart = addChart(QRectF(20, 20, 360, 280));
        QVERIFY(chart);
        QPointer<ZAttributeEditor> panel = chart->attributeEditor();
        QVERIFY(panel);
        QQuickItem *loader = findItem(panel, QStringLiteral("mapChartSection"));
        QObject *section = loader ? loader->property("item").value<QObject *>() : nullptr;
        QVERIFY(section);
        const QString shipped = mapSourceOf(chart)->value().toString();
        const QImage before = paintChart(chart);
        const int steps = history().undoStack()->count();
        const QString url = QUrl::fromLocalFile(path).toString();

        QVariant taken;
        QVERIFY(QMetaObject::invokeMethod(section, "chooseFile", Q_RETURN_ARG(QVariant, taken),
                                          Q_ARG(QVariant, url)));
        QCOMPARE(taken, QVariant(true));
        auto *fieldPicker = section->findChild<QObject *>(QStringLiteral("gisFieldPicker"));
        QVERIFY(fieldPicker);
        // In the file's order (the JSON writer sorts the keys).
        QCOMPARE(fieldPicker->property("fields").toStringList(), QStringList({ "GDP", "POP" }));
        QCOMPARE(history().undoStack()->count(), steps);

        QVERIFY(QMetaObject::invokeMethod(section, "importGis", Q_RETURN_ARG(QVariant, taken),
                                          Q_ARG(QVariant, url), Q_ARG(QVariant, "GDP")));
        QCOMPARE(taken, QVariant(true));
        QCOMPARE(history().undoStack()->count(), steps + 1);
        QObject *attributes = chart->attribute();
        QCOMPARE(attributes->property("rows").toStringList(),
                 QStringList({ "Westmark", "Eastmark" }));
        QCOMPARE(attributes->property("cols").toStringList(), QStringList({ "GDP" }));
        QCOMPARE(attributes->property("data").toList(), QVariantList({ 1.5, 4.5 }));
        const QString imported = mapSourceOf(chart)->value().toString();
        QVERIFY(imported.endsWith(QStringLiteral("/provinces.zmap")));
        auto *view = qobject_cast<ZChartView *>(findItem(chart, QStringLiteral("chartView")));
        QVERIFY(view);
        auto *style = qobject_cast<ZMapChart *>(view->style());
        QVERIFY(style);
        QCOMPARE(style->regionMap().keys(), QStringList({ "Eastmark", "Westmark" }));
        const QImage gis = paintChart(chart);
        QVERIFY(gis != before);

        history().undo();
        QCOMPARE(mapSourceOf(chart)->value().toString(), shipped);
        QCOMPARE(paintChart(chart), before);
        history().redo();
        QCOMPARE(mapSourceOf(chart)->value().toString(), imported);
        QCOMPARE(paintChart(chart), gis);

        // Points are no regions: nothing changes, and the status bar says why.
        const QString points = folder.filePath(QStringLiteral("wells.geojson"));
        QFile wells(points);
        QVERIFY(wells.open(QIODevice::WriteOnly));
        wells.write("{\"type\": \"FeatureCollection\", \"features\": [{\"type\": \"Feature\", "
                    "\"properties\": {\"POP\": 1}, \"geometry\": {\"type\": \"Point\", "
                    "\"coordinates\": [10, 45]}}]}");
        wells.close();
        QSignalSpy shown(&logger(), &ZLogger::infoChanged);
        QVERIFY(QMetaObject::invokeMethod(section, "chooseFile", Q_RETURN_ARG(QVariant, taken),
                                          Q_ARG(QVariant, QUrl::fromLocalFile(points).toString())));
        QCOMPARE(taken, QVariant(false));
        QCOMPARE(history().undoStack()->count(), steps + 1);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first().toString(), QStringLiteral("该文件中没有面图层"));
    }

    // Each click on a kind in the panel's section is one undo step that the undo takes back to
    // the same pixels.
    void columnKindUndo()
    {
        ZSymbolVisual *chart = addChart(QRectF(20, 20, 360, 280));
        QVERIFY(chart);
        QPointer<ZAttributeEditor> panel = chart->attributeEditor();
        QVERIFY(panel);
        const QImage coloured = paintChart(chart);

        // The second column as dots, then as bars; the first column off.
        QQuickItem *dots = findItem(panel, QStringLiteral("kind_1_1"));
        QVERIFY(clickMouseArea(dots));
        QCOMPARE(chart->attribute()->property("mapStyle").toMap(),
                 QVariantMap({ { QStringLiteral("产值"), 1 } }));
        const QImage dotted = paintChart(chart);
        QVERIFY(dotted != coloured);
        QVERIFY(clickMouseArea(findItem(panel, QStringLiteral("kind_1_2"))));
        QVERIFY(clickMouseArea(findItem(panel, QStringLiteral("kind_0_0"))));
        QCOMPARE(chart->attribute()->property("mapStyle").toMap(),
                 QVariantMap({ { QStringLiteral("产值"), 2 }, { QStringLiteral("人口"), -1 } }));
        QVERIFY(findItem(panel, QStringLiteral("kind_0_0"))->property("chosen") == false);

        history().undo();
        history().undo();
        QCOMPARE(paintChart(chart), dotted);
        history().undo();
        QCOMPARE(paintChart(chart), coloured);
        QVERIFY(chart->attribute()->property("mapStyle").toMap().isEmpty());
        history().redo();
        QCOMPARE(paintChart(chart), dotted);
    }

    // A region map reference the document's folder and the library do not hold is dropped when
    // the document is read: the chart reads no file and draws nothing. A reference inside the
    // folder is kept.
    void regionMapOutsideIsDropped_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("kept");
        QTest::newRow("inside the folder") << QStringLiteral("url(other/zekrania.svg)") << true;
        QTest::newRow("absolute file URL") << QStringLiteral("file://%1") << false;
        QTest::newRow("climbing out") << QStringLiteral("url(../outside/zekrania.svg)") << false;
    }
    void regionMapOutsideIsDropped()
    {
        QFETCH(QString, reference);
        QFETCH(bool, kept);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // A region map beside the saved folder, where an absolute or climbing reference finds
        // one.
        const QString outside = root.filePath(QStringLiteral("outside/zekrania.svg"));
        QVERIFY(copyFile(sourceLibrary() + QStringLiteral("/Resource/svgmap/system/zekrania.svg"),
                         outside));
        if (reference.contains(QLatin1String("%1")))
            reference = reference.arg(outside);

        ZSymbolVisual *chart = addChart(QRectF(0, 0, 300, 240));
        QVERIFY(chart);
        const QImage drawn = paintChart(chart);
        const QString index = root.filePath(QStringLiteral("saved/chart.zis"));
        QVERIFY(QDir().mkpath(QFileInfo(index).absolutePath()));
        QVERIFY(chart->symbolParent()->saveToUrl(QUrl::fromLocalFile(index), 0, false));
        QVERIFY(QFileInfo(QFileInfo(index).absolutePath() + QStringLiteral("/other/zekrania.svg"))
                    .isFile());

        QFile file(index);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        // A symbol saved on its own names no class; a page names each of its symbols so.
        json.insert(QStringLiteral("type_info"), QStringLiteral("SYMBOL"));
        setKeyValue(json, QStringLiteral("mapSource"), reference);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(json).toJson());
        file.close();

        if (!kept)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("dropped a file reference")));
        QScopedPointer<ZGrabObject> loaded(
            ZGrabObject::loadFromUrl(QUrl::fromLocalFile(index), false));
        auto *symbol = qobject_cast<ZSymbol *>(loaded.data());
        ZSymbolVisual *reopened = chartOf(symbol);
        QVERIFY(reopened);
        const QString source = mapSourceOf(reopened)->value().toString();
        if (kept) {
            QCOMPARE(
                QFileInfo(QUrl(source).toLocalFile()).canonicalFilePath(),
                QFileInfo(QFileInfo(index).absolutePath() + QStringLiteral("/other/zekrania.svg"))
                    .canonicalFilePath());
            QCOMPARE(paintChart(reopened), drawn);
        } else {
            QVERIFY2(source.isEmpty(), qPrintable(source));
            QCOMPARE(opaquePixels(paintChart(reopened)), 0);
        }
    }
};

ZEKRA_TEST_MAIN(TestZMapChartTemplate)
#include "tst_zmapcharttemplate.moc"
