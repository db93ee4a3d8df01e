// The shipped map sheet template on the page view: its creation arguments size the sheet and its
// extent and give it a graticule, a saved sheet with shapes and grids on it reopens as it was
// saved, the grid page of its panel edits the grids, and a sheet entered as the
// design page goes back into its symbol, in its place, when the user leaves it.
#include "ZPageViewFixture.h"
#include "ZQuickItems.h"
#include "ZTestCompare.h"
#include "ZTestGeo.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZAttributeEditor.h"
#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "geo/MapStage/ZGraticule.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapGrid.h"
#include "geo/MapStage/ZMapLabels.h"
#include "geo/MapStage/ZMapStage.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPointer>
#include <QQuickView>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QVariantMap>

#include <cpl_conv.h>
#include <ogr_srs_api.h>

#include <cmath>
#include <memory>

namespace {

const QString kMapGuid = QStringLiteral("DC86AB76-CCF0-4E64-A6FD-769610B9CACF");
const QString kRectangleGuid = QStringLiteral("D81B7313-B027-46CE-8C77-933B38A28ACF");

using ZTestCompare::near;
using ZTestGeo::epsgWkt;
using ZTestGeo::sameReference;

QString text(const QRectF &rect)
{
    return QStringLiteral("(%1, %2, %3 x %4)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// A symbol showing a new map sheet made from the template with args, on no page.
ZSymbol *mapSymbol(const QVariant &args)
{
    auto *map = qobject_cast<ZMapStage *>(resource().createVisualByGuid(kMapGuid, args));
    if (!map)
        return nullptr;
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(map, true);
    return symbol;
}

// A rectangle of the shipped rectangle template covering rect of page, on top of it.
ZSymbol *addRectangle(ZPage *page, const QRectF &rect)
{
    ZGrabObject *made = resource().createVisualByGuid(
        kRectangleGuid, QVariantMap { { "rect", QRectF(QPointF(0, 0), rect.size()) } });
    auto *shape = qobject_cast<ZSymbolVisual *>(made);
    if (!shape) {
        delete made;
        return nullptr;
    }
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    symbol->setPosition(rect.topLeft());
    symbol->setZ(page->symbolChildren().size() + 1);
    page->appendSymbol(symbol);
    return symbol;
}

ZMapStage *mapOf(ZSymbol *symbol)
{
    return symbol ? qobject_cast<ZMapStage *>(symbol->visual()) : nullptr;
}

QStringList gridTypes(const ZMapStage *map)
{
    QStringList types;
    for (const ZMapGrid *grid : map->mapDecoration()->mapGrids())
        types << grid->gridType();
    return types;
}

} // namespace

class TestZMapTemplate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString library = ZekraCoreFixture::shippedTemplateFolder();
        QVERIFY2(QFileInfo(library).isDir(), qPrintable(library));
        QVERIFY(m_fixture.startOnLibrary(library));
        m_window = m_fixture.window();
        m_utm = epsgWkt(32633);
        QVERIFY(!m_utm.isEmpty());
    }
    void cleanupTestCase() { m_fixture.stop(); }

    void init() { QVERIFY(m_fixture.setUpPage()); }
    void cleanup() { m_fixture.tearDownPage(); }

    // The sheet is its map area plus a band of 30 on each side; without an extent it shows the
    // world in WGS 84 at one scale, as much of it as the map area's aspect lets fit.
    void creationArguments_data()
    {
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QRectF>("geometry");
        QTest::addColumn<QRectF>("extent");
        QTest::addColumn<bool>("utm");

        const QRectF utmExtent(500000, 4000000, 8000, -6000);
        QTest::newRow("content, reference and extent")
            << QVariantMap { { "content", QRectF(0, 0, 400, 300) },
                             { "spatialReference", QString() },
                             { "spatialPosition", utmExtent } }
            << QRectF(0, 0, 460, 360) << utmExtent << true;
        QTest::newRow("content alone, the world's aspect")
            << QVariantMap { { "content", QRectF(0, 0, 400, 200) } } << QRectF(0, 0, 460, 260)
            << QRectF(-180, 90, 360, -180) << false;
        QTest::newRow("content higher than the world")
            << QVariantMap { { "content", QRectF(0, 0, 400, 400) } } << QRectF(0, 0, 460, 460)
            << QRectF(-90, 90, 180, -180) << false;
        QTest::newRow("content wider than the world")
            << QVariantMap { { "content", QRectF(0, 0, 1000, 200) } } << QRectF(0, 0, 1060, 260)
            << QRectF(-180, 36, 360, -72) << false;
        QTest::newRow("dragged rectangle")
            << QVariantMap { { "rect", QRectF(100, 50, 460, 260) } } << QRectF(100, 50, 460, 260)
            << QRectF(-180, 90, 360, -180) << false;
        QTest::newRow("no usable rectangle: the template's own sheet")
            << QVariantMap { { "rect", QStringLiteral("none") } } << QRectF(0, 0, 1600, 1000)
            << QRectF(-90 * 1540.0 / 940, 90, 180 * 1540.0 / 940, -180) << false;
    }
    void creationArguments()
    {
        QFETCH(QVariantMap, args);
        QFETCH(QRectF, geometry);
        QFETCH(QRectF, extent);
        QFETCH(bool, utm);
        if (utm)
            args.insert(QStringLiteral("spatialReference"), m_utm);

        std::unique_ptr<ZGrabObject> made(resource().createVisualByGuid(kMapGuid, args));
        auto *map = qobject_cast<ZMapStage *>(made.get());
        QVERIFY(map);
        QCOMPARE(map->guidTemplate(), kMapGuid);
        QCOMPARE(map->getTypeInfo(), QStringLiteral("MAPSTAGE:") + kMapGuid);
        QVERIFY(map->clip());
        QCOMPARE(map->mapMargin(), 30.0);
        QCOMPARE(map->marginColor(), QColor(Qt::white));
        const QRectF shown(map->x(), map->y(), map->width(), map->height());
        QVERIFY2(near(shown, geometry, 1e-9), qPrintable(text(shown)));
        QVERIFY2(near(map->mapContentRect(),
                      QRectF(30, 30, geometry.width() - 60, geometry.height() - 60), 1e-9),
                 qPrintable(text(map->mapContentRect())));
        QVERIFY2(near(map->spatialPosition(), extent, 1e-9),
                 qPrintable(text(map->spatialPosition())));
        QVERIFY(sameReference(map->spatialReference(), utm ? m_utm : epsgWkt(4326)));
        // One graticule of 10 degrees either way.
        const QList<ZMapGrid *> grids = map->mapDecoration()->mapGrids();
        QCOMPARE(grids.size(), 1);
        QCOMPARE(grids.first()->gridType(), QStringLiteral("Graticule"));
        QCOMPARE(grids.first()->xInterval(), 10.0);
        QCOMPARE(grids.first()->yInterval(), 10.0);
    }

    // A saved document with a map sheet and shapes on it opens with the sheet's template, its
    // reference, extent, margins and place, and the shapes where they were.
    // Saved from the page, and while the sheet is entered: the page view then shows the
    // sheet's stage on its own, moved and scaled, and the file must keep its place in its
    // symbol all the same.
    void savedSheetReopens_data()
    {
        QTest::addColumn<bool>("entered");
        QTest::newRow("on the page") << false;
        QTest::newRow("entered") << true;
    }

    void savedSheetReopens()
    {
        QFETCH(bool, entered);
        const QRectF extent(500000, 4000000, 8000, -6000);
        ZSymbol *symbol = mapSymbol(QVariantMap { { "content", QRectF(0, 0, 400, 300) },
                                                  { "spatialReference", m_utm },
                                                  { "spatialPosition", extent } });
        QVERIFY(symbol);
        ZMapStage *map = mapOf(symbol);
        map->setMapMargin(20);
        // The narrower band shows more of the map at the same scale.
        QVERIFY(near(map->spatialPosition(), QRectF(499800, 4000200, 8400, -6400), 1e-6));
        map->setMarginColor(QColor(220, 232, 242));
        symbol->setPosition(QPointF(50, 40));
        history().addSymbol(m_fixture.stage(), symbol);
        QVERIFY(addRectangle(map, QRectF(60, 50, 80, 40)));
        QVERIFY(addRectangle(map, QRectF(250, 200, 30, 60)));
        const QRectF content = map->mapContentRect();
        const QRectF shownExtent = map->spatialPosition();
        QList<QRectF> places;
        for (ZSymbol *child : map->symbolChildren())
            places << child->editorRectOnParent();

        const QPointF stagePlace = map->position();
        if (entered) {
            designer().select(QList<QObject *>({ symbol }), true);
            designer().enterEdit();
            QCOMPARE(designer().currentStage(), static_cast<ZStage *>(map));
            QVERIFY(map->position() != stagePlace || map->scale() != 1.0);
        }

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QUrl file = QUrl::fromLocalFile(folder.filePath(QStringLiteral("map.zis")));
        QVERIFY(document().save(file));
        document().close();
        QVERIFY(document().open(file));

        ZMapStage *reopened = nullptr;
        ZSymbol *owner = nullptr;
        QVERIFY(document().mainStage());
        for (ZSymbol *child : document().mainStage()->symbolChildren()) {
            if (auto *found = mapOf(child)) {
                reopened = found;
                owner = child;
            }
        }
        QVERIFY(reopened);
        QCOMPARE(reopened->getTypeInfo(), QStringLiteral("MAPSTAGE:") + kMapGuid);
        QVERIFY(sameReference(reopened->spatialReference(), m_utm));
        QCOMPARE(reopened->spatialPosition(), shownExtent);
        QCOMPARE(reopened->mapMargin(), 20.0);
        QCOMPARE(reopened->marginColor(), QColor(220, 232, 242));
        QCOMPARE(reopened->mapContentRect(), content);
        QCOMPARE(owner->position(), QPointF(50, 40));
        QCOMPARE(reopened->position(), stagePlace);
        QCOMPARE(reopened->scale(), 1.0);
        QVERIFY(reopened->clip());
        QList<QRectF> reopenedPlaces;
        for (ZSymbol *child : reopened->symbolChildren())
            reopenedPlaces << child->editorRectOnParent();
        QCOMPARE(reopenedPlaces, places);
    }

    // A sheet opens with the grids its document saved, in their order, and without the
    // graticule the template gives a new sheet.
    void savedGridsReplaceNewGraticule_data()
    {
        QTest::addColumn<QStringList>("types");
        QTest::newRow("no grid") << QStringList();
        QTest::newRow("kilometre and index grids")
            << QStringList { QStringLiteral("Kilometer"), QStringLiteral("IndexGrid") };
    }

    void savedGridsReplaceNewGraticule()
    {
        QFETCH(QStringList, types);
        ZSymbol *symbol = mapSymbol(
            QVariantMap { { "content", QRectF(0, 0, 400, 300) }, { "spatialReference", m_utm } });
        QVERIFY(symbol);
        history().addSymbol(m_fixture.stage(), symbol);
        ZMapStage *map = mapOf(symbol);
        map->mapDecoration()->clearMapGrid(true);
        for (const QString &type : types)
            history().addMapGrid(map, type);
        QCOMPARE(gridTypes(map), types);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QUrl file = QUrl::fromLocalFile(folder.filePath(QStringLiteral("grids.zis")));
        QVERIFY(document().save(file));
        document().close();
        QVERIFY(document().open(file));
        QVERIFY(document().mainStage());
        ZMapStage *reopened = nullptr;
        for (ZSymbol *child : document().mainStage()->symbolChildren())
            reopened = reopened ? reopened : mapOf(child);
        QVERIFY(reopened);
        QCOMPARE(gridTypes(reopened), types);
    }

    // A sheet whose creation was undone is deleted when a later command drops the redo; its
    // panel, made while it was shown, goes with it without touching its grids or the sheet
    // on the way.
    void sheetDeletedUnderItsPanel()
    {
        ZSymbol *symbol = mapSymbol(QVariantMap { { "content", QRectF(0, 0, 400, 300) } });
        QVERIFY(symbol);
        history().addSymbol(m_fixture.stage(), symbol);
        QPointer<ZMapStage> map = mapOf(symbol);
        QPointer<ZAttributeEditor> panel = map->attributeEditor();
        QVERIFY(panel);
        history().undo();
        QVERIFY(map);
        ZSymbol *other = mapSymbol(QVariantMap { { "content", QRectF(0, 0, 200, 100) } });
        QVERIFY(other);
        history().addSymbol(m_fixture.stage(), other);
        QTRY_VERIFY(!map);
        QCOMPARE(mapOf(other)->mapDecoration()->mapGrids().size(), 1);
    }

    // The grid page of the sheet's panel adds, styles and removes grids, and follows the list
    // with its chosen grid; every change is one undo step.
    void gridPanel()
    {
        ZSymbol *symbol = mapSymbol(
            QVariantMap { { "content", QRectF(0, 0, 400, 300) }, { "spatialReference", m_utm } });
        QVERIFY(symbol);
        history().addSymbol(m_fixture.stage(), symbol);
        ZMapStage *map = mapOf(symbol);
        ZMapDecoration *decoration = map->mapDecoration();
        QPointer<ZAttributeEditor> panel = map->attributeEditor();
        QVERIFY(panel);
        QPointer<ZMapGrid> graticule = decoration->mapGrids().value(0);
        QVERIFY(graticule);
        auto chosen = [&panel]() {
            QVariant grid;
            QMetaObject::invokeMethod(panel, "chosenGrid", Q_RETURN_ARG(QVariant, grid));
            return qvariant_cast<QObject *>(grid);
        };
        // The panel reads the list of a sheet it turns to with the next events.
        QTRY_COMPARE(chosen(), graticule.data());

        QVERIFY(clickMouseArea(findItem(panel, QStringLiteral("addGrid_Kilometer"))));
        QCOMPARE(gridTypes(map),
                 QStringList({ QStringLiteral("Graticule"), QStringLiteral("Kilometer") }));
        QPointer<ZMapGrid> kilometre = decoration->mapGrids().value(1);
        QCOMPARE(chosen(), kilometre.data());
        history().undo();
        QCOMPARE(gridTypes(map), QStringList({ QStringLiteral("Graticule") }));
        QCOMPARE(chosen(), graticule.data());
        history().redo();
        QCOMPARE(decoration->mapGrids().value(1), kilometre.data());
        QCOMPARE(chosen(), kilometre.data());

        QVERIFY(clickMouseArea(findItem(panel, QStringLiteral("gridLineColor_2"))));
        QCOMPARE(QColor(kilometre->lineColor()), QColor(0xd0, 0x20, 0x20));
        QQuickItem *width = findItem(panel, QStringLiteral("gridLineWidth"));
        QVERIFY(width);
        QVERIFY(QMetaObject::invokeMethod(width, "updateValue", Q_ARG(QVariant, 2.5),
                                          Q_ARG(QVariant, QVariant(false))));
        QCOMPARE(kilometre->lineWidth(), 2.5);
        QQuickItem *showLabel = findItem(panel, QStringLiteral("gridShowLabel"));
        QVERIFY(showLabel);
        QVERIFY(QMetaObject::invokeMethod(showLabel, "updateChecked", Q_ARG(bool, false)));
        QVERIFY(!kilometre->showLabel());
        QVERIFY(graticule->showLabel());
        history().undo();
        QVERIFY(kilometre->showLabel());
        history().undo();
        QCOMPARE(kilometre->lineWidth(), 1.0);
        history().undo();
        QCOMPARE(QColor(kilometre->lineColor()), QColor(Qt::black));

        // The removal chooses the neighbour; its undo puts the grid back in its place and
        // chooses it again.
        QVERIFY(clickMouseArea(findItem(panel, QStringLiteral("removeGrid"))));
        QCOMPARE(gridTypes(map), QStringList({ QStringLiteral("Graticule") }));
        QCOMPARE(chosen(), graticule.data());
        history().undo();
        QCOMPARE(decoration->mapGrids().value(1), kilometre.data());
        QCOMPARE(chosen(), kilometre.data());
    }

    // "+公里" adds a kilometre grid only to a sheet projected in metres; on another sheet it is
    // unavailable, says why, and a click adds nothing. The interval fields show a kilometre
    // interval of a thousand kilometres whole, in metres.
    void kilometreGridOffer_data()
    {
        QTest::addColumn<int>("epsg");
        QTest::addColumn<bool>("offered");
        QTest::newRow("UTM zone 33N") << 32633 << true;
        QTest::newRow("WGS 84") << 4326 << false;
    }
    void kilometreGridOffer()
    {
        QFETCH(int, epsg);
        QFETCH(bool, offered);
        ZSymbol *symbol = mapSymbol(QVariantMap { { "content", QRectF(0, 0, 400, 300) },
                                                  { "spatialReference", epsgWkt(epsg) } });
        QVERIFY(symbol);
        history().addSymbol(m_fixture.stage(), symbol);
        ZMapStage *map = mapOf(symbol);
        QPointer<ZAttributeEditor> panel = map->attributeEditor();
        QVERIFY(panel);
        QQuickItem *add = findItem(panel, QStringLiteral("addGrid_Kilometer"));
        QVERIFY(add);
        QCOMPARE(add->property("available").toBool(), offered);
        const QString tip = add->property("tip").toString();
        QVERIFY2(offered ? tip.isEmpty() : tip.contains(QStringLiteral("米为单位")),
                 qPrintable(tip));
        const QStringList before = gridTypes(map);
        QVERIFY(clickMouseArea(add));
        QCOMPARE(gridTypes(map),
                 offered ? before + QStringList { QStringLiteral("Kilometer") } : before);
        // The other grids stay on offer.
        QVERIFY(
            findItem(panel, QStringLiteral("addGrid_Graticule"))->property("available").toBool());

        if (!offered)
            return;
        // The kilometre grid's interval of a thousand kilometres fits its field.
        ZMapGrid *kilometre = map->mapDecoration()->mapGrids().last();
        QVERIFY(panel->setProperty("chosenIndex", map->mapDecoration()->mapGrids().size() - 1));
        history().modifyItemAttribute(kilometre, QStringLiteral("xInterval"), 1000000.0);
        QQuickItem *field = findItem(panel, QStringLiteral("grid_xInterval"));
        QVERIFY(field);
        QQuickItem *input = nullptr;
        QList<QQuickItem *> pending { field };
        while (!pending.isEmpty() && !input) {
            QQuickItem *item = pending.takeFirst();
            if (QByteArray(item->metaObject()->className()).startsWith("QQuickTextInput"))
                input = item;
            pending += item->childItems();
        }
        QVERIFY(input);
        QTRY_COMPARE(input->property("text").toString(), QStringLiteral("1000000"));
        QVERIFY2(input->property("contentWidth").toDouble() <= input->width(),
                 qPrintable(QString::number(input->property("contentWidth").toDouble())));
    }

    // A typed interval is kept as typed or refused with a message naming the smallest interval
    // the sheet allows (a hundred intervals across it at most), the grid and the typed field
    // left as they were; both fields alike. An accepted interval draws as typed.
    void typedInterval_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // Empty when the value is kept.
        QTest::addColumn<QString>("message");

        QTest::newRow("graticule 0.01 on 1.3 degrees, first field")
            << "Graticule"
            << "xInterval"
            << "0.01" << QStringLiteral("间隔太小，此图幅最小可设为 0.02°");
        QTest::newRow("graticule 0.01 on 1.3 degrees, second field")
            << "Graticule"
            << "yInterval"
            << "0.01" << QStringLiteral("间隔太小，此图幅最小可设为 0.02°");
        QTest::newRow("graticule 0.05 kept") << "Graticule"
                                             << "xInterval"
                                             << "0.05" << QString();
        QTest::newRow("graticule 0.02 kept") << "Graticule"
                                             << "yInterval"
                                             << "0.02" << QString();
        QTest::newRow("graticule 0 refused") << "Graticule"
                                             << "xInterval"
                                             << "0" << QStringLiteral("间隔必须大于0");
        // 8000 by 8000 metres: 80 metres at least.
        QTest::newRow("kilometre 50 m refused")
            << "Kilometer"
            << "yInterval"
            << "50" << QStringLiteral("间隔太小，此图幅最小可设为 80 米");
        QTest::newRow("kilometre 80 m kept") << "Kilometer"
                                             << "xInterval"
                                             << "80" << QString();
        QTest::newRow("index grid, 60 columns refused")
            << "IndexGrid"
            << "xInterval"
            << "60" << QStringLiteral("列数和行数可设为 2 到 50");
    }
    void typedInterval()
    {
        QFETCH(QString, type);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);

        // A square map area: 1.3 degrees of WGS 84, or 8 km of UTM, each way.
        const bool degrees = type == QLatin1String("Graticule");
        QVariantMap args { { "content", QRectF(0, 0, 400, 400) } };
        if (degrees) {
            args.insert(QStringLiteral("spatialPosition"), QRectF(115.9, 40.65, 1.3, -1.3));
        } else {
            args.insert(QStringLiteral("spatialReference"), m_utm);
            args.insert(QStringLiteral("spatialPosition"), QRectF(500000, 4000000, 8000, -8000));
        }
        ZSymbol *symbol = mapSymbol(args);
        QVERIFY(symbol);
        history().addSymbol(m_fixture.stage(), symbol);
        ZMapStage *map = mapOf(symbol);
        QPointer<ZAttributeEditor> panel = map->attributeEditor();
        QVERIFY(panel);
        if (!degrees)
            history().addMapGrid(map, type);
        QPointer<ZMapGrid> grid = map->mapDecoration()->mapGrids().last();
        QVERIFY(grid);
        QCOMPARE(grid->gridType(), type);
        const int chosen = map->mapDecoration()->mapGrids().size() - 1;
        QTRY_VERIFY(panel->property("grids").toList().size() == chosen + 1);
        QVERIFY(panel->setProperty("chosenIndex", chosen));
        QVERIFY(panel->setProperty("page", 1));
        const QByteArray name = field.toLatin1();
        const double before = grid->property(name.constData()).toDouble();
        const QString other = field == QLatin1String("xInterval") ? QStringLiteral("yInterval")
                                                                  : QStringLiteral("xInterval");
        const double otherBefore = grid->property(other.toLatin1().constData()).toDouble();

        // Typed into the field as a user types: the text, then the end of typing.
        QQuickItem *input = findItem(panel, QStringLiteral("grid_") + field);
        QQuickItem *shown = findItem(panel, QStringLiteral("intervalMessage"));
        QVERIFY(input && shown);
        QQuickItem *text = nullptr;
        QList<QQuickItem *> pending { input };
        while (!pending.isEmpty() && !text) {
            QQuickItem *item = pending.takeFirst();
            if (QByteArray(item->metaObject()->className()).startsWith("QQuickTextInput"))
                text = item;
            pending += item->childItems();
        }
        QVERIFY(text);
        const int steps = history().undoStack()->count();
        QVERIFY(text->setProperty("text", typed));
        QVERIFY(input->setProperty("__typed", true));
        QVERIFY(QMetaObject::invokeMethod(input, "finishEdit"));

        QCOMPARE(shown->property("text").toString(), message);
        QCOMPARE(grid->property(other.toLatin1().constData()).toDouble(), otherBefore);
        if (!message.isEmpty()) {
            QCOMPARE(grid->property(name.constData()).toDouble(), before);
            QCOMPARE(history().undoStack()->count(), steps);
            QVERIFY(!panel->isVisible() || shown->isVisible());
            // The field gives way to the interval kept.
            QCOMPARE(text->property("text").toString().toDouble(), before);
            return;
        }
        const double value = typed.toDouble();
        QCOMPARE(grid->property(name.constData()).toDouble(), value);
        QCOMPARE(history().undoStack()->count(), steps + 1);
        // Drawn as typed: meridians or parallels that many degrees apart.
        if (degrees) {
            const QRectF r =
                map->mapContentRect().adjusted(map->mapMargin(), 0, -map->mapMargin(), 0);
            const QList<ZGraticuleLine> lines = field == QLatin1String("xInterval")
                ? ZGraticule::meridians(grid, map, r)
                : ZGraticule::parallels(grid, map, r);
            QVERIFY(lines.size() > 5);
            for (int i = 1; i < lines.size(); ++i)
                QVERIFY2(near(lines.at(i).value - lines.at(i - 1).value, value, 1e-9),
                         qPrintable(QString::number(lines.at(i).value)));
            QCOMPARE(grid->property(name.constData()).toDouble(), value);
        }
        history().undo();
        QCOMPARE(grid->property(name.constData()).toDouble(), before);
    }

    // The sheet's panel names its projection and edits the margin, its colour and the extent,
    // each change one undo step.
    void attributePanel()
    {
        const QRectF extent(500000, 4000000, 8000, -6000);
        ZSymbol *symbol = mapSymbol(QVariantMap { { "content", QRectF(0, 0, 400, 300) },
                                                  { "spatialReference", m_utm },
                                                  { "spatialPosition", extent } });
        QVERIFY(symbol);
        history().addSymbol(m_fixture.stage(), symbol);
        ZMapStage *map = mapOf(symbol);
        QPointer<ZAttributeEditor> panel = map->attributeEditor();
        QVERIFY(panel);
        QCOMPARE(panel->target(), static_cast<ZEditable *>(map));
        QQuickItem *name = findItem(panel, QStringLiteral("referenceName"));
        QVERIFY(name);
        QCOMPARE(name->property("text").toString(), QStringLiteral("投影：WGS 84 / UTM zone 33N"));

        QQuickItem *margin = findItem(panel, QStringLiteral("mapMargin"));
        QVERIFY(margin);
        QVERIFY(QMetaObject::invokeMethod(margin, "updateValue", Q_ARG(QVariant, 12.5),
                                          Q_ARG(QVariant, QVariant(false))));
        QCOMPARE(map->mapMargin(), 12.5);
        const QRectF wider = map->spatialPosition();
        QVERIFY(near(wider, QRectF(499650, 4000350, 8700, -6700), 1e-6));
        // A margin that leaves the map no area (the stage is 460 x 360) is refused with a
        // message, as the sheet itself refuses it; the field shows the margin kept.
        const int steps = history().undoStack()->count();
        QQuickItem *typing = nullptr;
        for (QQuickItem *child : margin->findChildren<QQuickItem *>()) {
            if (QByteArray(child->metaObject()->className()).startsWith("QQuickTextInput"))
                typing = child;
        }
        QVERIFY(typing);
        QVERIFY(typing->setProperty("text", QStringLiteral("400")));
        QVERIFY(margin->setProperty("__typed", true));
        QVERIFY(QMetaObject::invokeMethod(margin, "finishEdit"));
        QCOMPARE(map->mapMargin(), 12.5);
        QCOMPARE(history().undoStack()->count(), steps);
        QCOMPARE(typing->property("text").toString().toDouble(), 12.5);
        QVERIFY(!findItem(panel, QStringLiteral("extentMessage"))
                     ->property("text")
                     .toString()
                     .isEmpty());
        map->setMapMargin(180);
        QCOMPARE(map->mapMargin(), 12.5);
        QCOMPARE(map->spatialPosition(), wider);
        QQuickItem *west = findItem(panel, QStringLiteral("extent_x"));
        QVERIFY(west);
        QVERIFY(QMetaObject::invokeMethod(west, "updateValue", Q_ARG(QVariant, 501000.0),
                                          Q_ARG(QVariant, QVariant(false))));
        QCOMPARE(map->spatialPosition(), QRectF(501000, wider.y(), wider.width(), wider.height()));
        QQuickItem *swatch = findItem(panel, QStringLiteral("marginColor_3"));
        QVERIFY(swatch);
        QVERIFY(QMetaObject::invokeMethod(panel, "setValue", Q_ARG(QVariant, "marginColor"),
                                          Q_ARG(QVariant, swatch->property("color")),
                                          Q_ARG(QVariant, QVariant(false))));
        QCOMPARE(map->marginColor(), QColor(0xc8, 0xc8, 0xc8));

        history().undo();
        QCOMPARE(map->marginColor(), QColor(Qt::white));
        history().undo();
        QCOMPARE(map->spatialPosition(), wider);
        history().undo();
        QCOMPARE(map->mapMargin(), 30.0);
        QVERIFY(near(map->spatialPosition(), extent, 1e-6));
    }

    // A vector import's labels and point markers keep their size on the page when the sheet
    // zooms, following their points; the polygon scales with the map.
    void importedLabelsAndMarkersKeepTheirSize_data()
    {
        QTest::addColumn<double>("factor");
        QTest::newRow("zoom x8") << 8.0;
        QTest::newRow("zoom x1/8") << 0.125;
    }

    void importedLabelsAndMarkersKeepTheirSize()
    {
        QFETCH(double, factor);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("places.geojson"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({ "type": "FeatureCollection", "features": [
  { "type": "Feature", "properties": { "name": "Well" },
    "geometry": { "type": "Point", "coordinates": [ 11.0, 46.0 ] } },
  { "type": "Feature", "properties": { "name": "Spring" },
    "geometry": { "type": "Point", "coordinates": [ 11.6, 45.5 ] } },
  { "type": "Feature", "properties": { "name": "Lake" },
    "geometry": { "type": "Polygon", "coordinates": [ [ [ 10.2, 45.2 ], [ 10.8, 45.2 ],
      [ 10.8, 45.8 ], [ 10.2, 45.8 ], [ 10.2, 45.2 ] ] ] } } ] })");
        file.close();

        ZStage *stage = m_fixture.stage();
        const int before = stage->symbolChildrenCount();
        history().addShapeFile(QUrl::fromLocalFile(path), true, QString(), QStringLiteral("name"));
        QTRY_COMPARE_WITH_TIMEOUT(stage->symbolChildrenCount(), before + 1, 30000);
        ZMapStage *map = mapOf(stage->symbolChildren().constLast());
        QVERIFY(map);
        // The lake in the layer's group, the markers and labels in its label group.
        QCOMPARE(map->symbolChildrenCount(), 2);
        QList<ZSymbol *> kept;
        QList<ZSymbol *> scaled;
        for (ZSymbol *groupSymbol : map->symbolChildren()) {
            auto *layer = qobject_cast<ZPage *>(groupSymbol->visual());
            QVERIFY(layer);
            for (ZSymbol *symbol : layer->symbolChildren())
                (ZMapStage::keepsPageSize(symbol) ? kept : scaled).append(symbol);
        }
        // Two markers and three labels keep their size; the lake scales.
        QCOMPARE(kept.size(), 5);
        QCOMPARE(scaled.size(), 1);

        // A label stands at its offset from its point, a marker on it.
        auto centreOnMap = [map](ZSymbol *symbol) {
            const QPointF offset = ZMapLabels::isLabel(symbol)
                ? ZMapLabels::centreOffset(symbol, ZMapLabels::style(symbol->page()))
                : QPointF();
            return symbol->page()->mapToItem(map, symbol->editorRectOnParent().center() - offset);
        };
        QList<QSizeF> sizes;
        QList<QPointF> points;
        for (ZSymbol *symbol : kept + scaled) {
            sizes << symbol->editorRectOnParent().size();
            points << map->stage2Spatial(centreOnMap(symbol));
        }
        map->zoomMapAt(factor, map->spatialPosition().center());

        const QList<ZSymbol *> all = kept + scaled;
        for (int i = 0; i < all.size(); ++i) {
            const QSizeF size = all.at(i)->editorRectOnParent().size();
            const QSizeF expected = i < kept.size() ? sizes.at(i) : sizes.at(i) * factor;
            QVERIFY2(near(size.width(), expected.width(), 1e-6 * expected.width()) &&
                         near(size.height(), expected.height(), 1e-6 * expected.height()),
                     qPrintable(QStringLiteral("%1: %2 x %3, was %4 x %5")
                                    .arg(all.at(i)->name())
                                    .arg(size.width())
                                    .arg(size.height())
                                    .arg(sizes.at(i).width())
                                    .arg(sizes.at(i).height())));
            QVERIFY(near(centreOnMap(all.at(i)), map->spatial2Stage(points.at(i)), 1e-6));
        }
    }

    // A typed extent value: left and top move the map; a width or height, shown positive, sets
    // the scale about the top-left corner with the other side following from the map area, and
    // a north-up map stays north up; a size that is not positive is refused with a message and
    // changes nothing. On a sheet in degrees the result stays inside the world. The fields are
    // wide enough for the values they show.
    void typedExtent_data()
    {
        QTest::addColumn<bool>("degrees");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("typed");
        QTest::addColumn<QRectF>("extent");
        // Whether the message says that the typed value could not be kept.
        QTest::addColumn<bool>("says");

        // A 400 x 300 map area showing (500000, 4000000, 8000, -6000), or in degrees
        // (10, 50, 8, -6).
        QTest::newRow("left") << false << "x" << 501000.0 << QRectF(501000, 4000000, 8000, -6000)
                              << false;
        QTest::newRow("top") << false << "y" << 3407322.0 << QRectF(500000, 3407322, 8000, -6000)
                             << false;
        QTest::newRow("width") << false << "width" << 4000.0 << QRectF(500000, 4000000, 4000, -3000)
                               << false;
        QTest::newRow("positive height")
            << false << "height" << 3000.0 << QRectF(500000, 4000000, 4000, -3000) << false;
        QTest::newRow("zero width refused") << false << "width" << 0.0 << QRectF() << true;
        QTest::newRow("negative height refused")
            << false << "height" << -6000.0 << QRectF() << true;
        QTest::newRow("degrees, wider than the world")
            << true << "width" << 500.0 << QRectF(-60, 90, 240, -180) << false;
        QTest::newRow("degrees, top beyond the pole")
            << true << "y" << 120.0 << QRectF(10, 90, 8, -6) << true;
        QTest::newRow("degrees, left beyond the world")
            << true << "x" << 175.8 << QRectF(172, 50, 8, -6) << true;
    }

    void typedExtent()
    {
        QFETCH(bool, degrees);
        QFETCH(QString, field);
        QFETCH(double, typed);
        QFETCH(QRectF, extent);
        QFETCH(bool, says);

        const QRectF start = degrees ? QRectF(10, 50, 8, -6) : QRectF(500000, 4000000, 8000, -6000);
        QVariantMap args { { "content", QRectF(0, 0, 400, 300) }, { "spatialPosition", start } };
        if (!degrees)
            args.insert(QStringLiteral("spatialReference"), m_utm);
        ZSymbol *symbol = mapSymbol(args);
        QVERIFY(symbol);
        history().addSymbol(m_fixture.stage(), symbol);
        ZMapStage *map = mapOf(symbol);
        QCOMPARE(map->isGeographic(), degrees);
        QCOMPARE(map->spatialPosition(), start);
        QPointer<ZAttributeEditor> panel = map->attributeEditor();
        QVERIFY(panel);
        QQuickItem *input = findItem(panel, QStringLiteral("extent_") + field);
        QQuickItem *message = findItem(panel, QStringLiteral("extentMessage"));
        QVERIFY(input && message);
        const int steps = history().undoStack()->count();

        QVERIFY(QMetaObject::invokeMethod(input, "updateValue", Q_ARG(QVariant, typed),
                                          Q_ARG(QVariant, QVariant(false))));
        if (extent.isNull()) {
            QCOMPARE(map->spatialPosition(), start);
            QCOMPARE(history().undoStack()->count(), steps);
            QVERIFY(!message->property("text").toString().isEmpty());
            return;
        }
        QVERIFY2(near(map->spatialPosition(), extent, 1e-6),
                 qPrintable(text(map->spatialPosition())));
        QCOMPARE(message->property("text").toString().isEmpty(), !says);
        // The shown values: the sides positive, each within its field.
        const QRectF e = map->spatialPosition();
        const QMap<QString, double> shown { { "x", e.x() },
                                            { "y", e.y() },
                                            { "width", std::abs(e.width()) },
                                            { "height", std::abs(e.height()) } };
        for (auto it = shown.constBegin(); it != shown.constEnd(); ++it) {
            QQuickItem *item = findItem(panel, QStringLiteral("extent_") + it.key());
            QVERIFY(item);
            QVERIFY(near(item->property("text").toString().toDouble(), it.value(), 1e-9));
            for (QQuickItem *child : item->findChildren<QQuickItem *>()) {
                if (QByteArray(child->metaObject()->className()).startsWith("QQuickTextInput")) {
                    QVERIFY2(child->property("contentWidth").toDouble() <= child->width(),
                             qPrintable(child->property("text").toString()));
                }
            }
        }
        history().undo();
        QCOMPARE(map->spatialPosition(), start);
    }

    // A sheet drawn with its creator is entered by a double click like a group: its stage
    // becomes the design page with the selection tool, which selects what lies on the map.
    // Escape leaves the sheet, which goes back into its symbol and shows there as before.
    void enterAndLeaveSheet()
    {
        for (ZSymbol *symbol : m_fixture.symbols())
            symbol->setVisibleVs(false);
        ZStage *stage = m_fixture.stage();
        QVERIFY(m_fixture.chooseCreator(kMapGuid));
        QTRY_VERIFY(m_fixture.explorer()->creator());
        // Stage (150, 100) to (550, 400).
        const QPoint from = m_fixture.stageToWindow(QPointF(150, 100));
        const QPoint to = m_fixture.stageToWindow(QPointF(550, 400));
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(m_window, from + (to - from) * i / 8);
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to);
        ZSymbol *sheet = designer().symbolSelection().value(0);
        QVERIFY(sheet);
        QPointer<ZMapStage> map = mapOf(sheet);
        QVERIFY(map);
        const QRectF placed(map->x(), map->y(), map->width(), map->height());
        QVERIFY2(near(sheet->mapRectToItem(stage, placed), QRectF(150, 100, 400, 300), 1.0),
                 qPrintable(text(sheet->mapRectToItem(stage, placed))));
        QVERIFY(m_fixture.addRectangle(QRectF(100, 100, 60, 40), Qt::red, QPen(Qt::NoPen),
                                       QStringLiteral("On map"), map));
        designer().unselectAll();
        QTest::mouseMove(m_window, QPoint(950, 60));
        const QImage before = m_fixture.grabWindow();

        QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier,
                           m_fixture.stageToWindow(QPointF(450, 350)));
        QTRY_COMPARE(designer().designPage(), static_cast<ZPage *>(map.data()));
        QCOMPARE(designer().currentStage(), static_cast<ZStage *>(map.data()));
        QVERIFY(designer().isInMap());
        QCOMPARE(m_fixture.explorer()->currentTool(), &selector());
        QCOMPARE(map->parentItem(), static_cast<QQuickItem *>(m_fixture.explorer()));
        ZSymbol *onMap = map->symbolChildren().value(0);
        QVERIFY(onMap);
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
                          ZPageViewFixture::toWindow(map, QPointF(130, 120)));
        QTRY_COMPARE(designer().symbolSelection(), QList<ZSymbol *>({ onMap }));

        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE(designer().designPage(), static_cast<ZPage *>(stage));
        QVERIFY(!designer().isInMap());
        QVERIFY(map->parentItem() != m_fixture.explorer());
        QVERIFY(sheet->isAncestorOf(map));
        const QRectF back(map->x(), map->y(), map->width(), map->height());
        QCOMPARE(back, placed);
        QCOMPARE(map->scale(), 1.0);
        designer().unselectAll();
        QTest::mouseMove(m_window, QPoint(950, 60));
        QCOMPARE(m_fixture.grabWindow(), before);
    }

private:
    ZPageViewFixture m_fixture;
    QQuickView *m_window = nullptr;
    QString m_utm;
};

ZEKRA_TEST_MAIN(TestZMapTemplate)
#include "tst_zmaptemplate.moc"
