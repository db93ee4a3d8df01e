// The shipped scale bar template on the page view: a bar drawn with its creator is as large as
// the bar it holds, which the selection tool moves but never stretches; its panel's edits are
// one undo step each and the visual follows the bar's new size; "取自地图" takes the distance
// per centimetre from a map of the design page projected in metres, and is unavailable, with
// a tip saying why, for any other map or none; a saved bar reopens as it was saved, and a
// distance the bar cannot show, read from a document, keeps the bar's own value. The grid page
// of the map sheet's panel chooses the border its grid draws.
#include "ZPageViewFixture.h"
#include "ZQuickItems.h"
#include "ZTestCompare.h"
#include "ZTestGeo.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZAttributeEditor.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapGrid.h"
#include "geo/MapStage/ZMapStage.h"
#include "geo/MapStage/ZSpatialScaleBar.h"
#include "resource/ZResource.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QVariantMap>

#include <memory>

namespace {

const QString kBarGuid = QStringLiteral("0BE43826-A3BA-434C-9562-9F8B6C6551DC");
const QString kMapGuid = QStringLiteral("DC86AB76-CCF0-4E64-A6FD-769610B9CACF");

using ZTestCompare::near;
using ZTestCompare::nearRelative;

QString text(const QRectF &rect)
{
    return QStringLiteral("(%1, %2, %3 x %4)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

ZSpatialScaleBar *barOf(const ZSymbolVisual *visual)
{
    return visual
        ? qobject_cast<ZSpatialScaleBar *>(visual->property("scaleBar").value<QQuickItem *>())
        : nullptr;
}

ZSymbolVisual *visualOf(ZSymbol *symbol)
{
    return symbol ? symbol->visual() : nullptr;
}

QVariant attributeOf(ZSymbolVisual *visual, const char *name)
{
    QObject *attributes = visual ? visual->attribute() : nullptr;
    return attributes ? attributes->property(name) : QVariant();
}

// A new scale bar symbol with its bar at place on the stage, added through the history.
ZSymbol *addBar(ZStage *stage, const QPointF &place)
{
    ZGrabObject *made = resource().createVisualByGuid(
        kBarGuid, QVariantMap { { "rect", QRectF(place, QSizeF(0, 0)) } });
    auto *visual = qobject_cast<ZSymbolVisual *>(made);
    if (!visual) {
        delete made;
        return nullptr;
    }
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    history().addSymbol(stage, symbol);
    return symbol;
}

// A map sheet of 400 x 300 in the reference wkt (none when empty) at (0, 0) of the stage.
ZMapStage *addMap(ZStage *stage, const QString &wkt, const QRectF &extent)
{
    QVariantMap args { { "content", QRectF(0, 0, 400, 300) } };
    if (!wkt.isEmpty()) {
        args.insert(QStringLiteral("spatialReference"), wkt);
        args.insert(QStringLiteral("spatialPosition"), extent);
    }
    auto *map = qobject_cast<ZMapStage *>(resource().createVisualByGuid(kMapGuid, args));
    if (!map)
        return nullptr;
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(map, true);
    history().addSymbol(stage, symbol);
    return map;
}

// Whether the visual's editor rectangle is the bar's own box, once the bar has a size and no
// relayout is pending.
bool followsBar(ZSymbolVisual *visual)
{
    const ZSpatialScaleBar *bar = barOf(visual);
    return bar && !bar->isRelayoutPending() && bar->width() > 0 && bar->height() > 0 &&
        visual->editorRect() == QRectF(bar->position(), QSizeF(bar->width(), bar->height()));
}

// Why the bar's drawn labels do not state their ticks' ground distances on map, or are
// longer than four significant digits, or touch each other; empty when they are sound.
QString labelFault(const ZSpatialScaleBar *bar, const ZMapStage *map)
{
    const QStringList texts = bar->labelTexts();
    const QList<QRectF> boxes = bar->labelBoxes();
    const QList<double> ticks = bar->tickPositions();
    if (texts.size() != 5 || boxes.size() != 5 || ticks.size() != 4)
        return QStringLiteral("labels missing");
    const double metres = ZSpatialScaleBar::metresPerUnit(bar->unit());
    const double c = bar->getPixelPreCentimeter();
    const double groundPerPixel = map->kilometresPerCentimetre() * 1000 / c;
    for (int i = 0; i < 4; ++i) {
        if (boxes.at(i).isNull())
            continue;
        QString digits = texts.at(i);
        digits.remove(QLatin1Char('-'));
        const bool whole = !digits.contains(QLatin1Char('.'));
        digits.remove(QLatin1Char('.'));
        while (digits.startsWith(QLatin1Char('0')) && digits.size() > 1)
            digits.remove(0, 1);
        while (whole && digits.endsWith(QLatin1Char('0')) && digits.size() > 1)
            digits.chop(1);
        if (digits.size() > 4)
            return QStringLiteral("label %1 has more than four digits").arg(texts.at(i));
        if (i == 0)
            continue;
        const double stated = texts.at(i).toDouble() * metres;
        const double ground = (ticks.at(i) - ticks.at(0)) * groundPerPixel;
        if (!(std::abs(stated - ground) <= 0.005 * ground))
            return QStringLiteral("label %1 %2 stands for %3 m")
                .arg(texts.at(i), bar->unit())
                .arg(ground);
    }
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j)
            if (!boxes.at(i).isNull() && !boxes.at(j).isNull() &&
                boxes.at(i).intersects(boxes.at(j)))
                return QStringLiteral("labels %1 and %2 overlap").arg(texts.at(i), texts.at(j));
    if (boxes.at(0).isNull() || boxes.at(3).isNull())
        return QStringLiteral("an end label is left out");
    return QString();
}

// The map's width in metres at which it shows kilometres in each centimetre of the page.
double widthAt(double kilometres)
{
    return kilometres * 100000 * 400 / (document().dpi() * 100 / 2.54);
}

} // namespace

class TestZScaleBarTemplate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString library = ZekraCoreFixture::shippedTemplateFolder();
        QVERIFY2(QFileInfo(library).isDir(), qPrintable(library));
        QVERIFY(m_fixture.startOnLibrary(library));
        m_window = m_fixture.window();
    }
    void cleanupTestCase() { m_fixture.stop(); }

    void init()
    {
        QVERIFY(m_fixture.setUpPage());
        // The standard symbols stay out of the way of the bars.
        for (ZSymbol *symbol : m_fixture.symbols())
            symbol->setVisibleVs(false);
    }
    void cleanup() { m_fixture.tearDownPage(); }

    // A click with the creator places a bar at the clicked point, as large as the bar: four
    // centimetres at the document's resolution and its labels. The selection tool moves it in
    // one undo step; a drag of a handle leaves its size and place and records nothing.
    void drawnBarMovesButNeverStretches_data()
    {
        QTest::addColumn<QPointF>("handle");
        QTest::addColumn<QPoint>("drag");
        QTest::newRow("right edge out") << QPointF(1, 0.5) << QPoint(120, 0);
        QTest::newRow("right edge in") << QPointF(1, 0.5) << QPoint(-60, 0);
        QTest::newRow("bottom-right corner") << QPointF(1, 1) << QPoint(120, 80);
        QTest::newRow("top-left corner") << QPointF(0, 0) << QPoint(-120, -80);
    }
    void drawnBarMovesButNeverStretches()
    {
        QFETCH(QPointF, handle);
        QFETCH(QPoint, drag);
        ZStage *stage = m_fixture.stage();
        QVERIFY(m_fixture.chooseCreator(kBarGuid));
        QTRY_VERIFY(m_fixture.explorer()->creator());
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
                          m_fixture.stageToWindow(QPointF(200, 150)));
        ZSymbol *symbol = designer().symbolSelection().value(0);
        QVERIFY(symbol);
        ZSymbolVisual *visual = visualOf(symbol);
        QCOMPARE(visual->guidTemplate(), kBarGuid);
        QCOMPARE(m_fixture.explorer()->currentTool(), &selector());
        QTRY_VERIFY2(followsBar(visual), qPrintable(text(visual->editorRect())));
        const double centimetre = document().dpi() / 2.54;
        const QRectF placed = symbol->editorRectOnParent();
        QVERIFY2(near(placed.topLeft(), QPointF(200, 150), 1.0), qPrintable(text(placed)));
        QVERIFY2(placed.width() > 4 * centimetre && placed.width() < 6 * centimetre,
                 qPrintable(text(placed)));
        QVERIFY2(placed.height() > 0.3 * centimetre, qPrintable(text(placed)));

        // A drag of the bar's lower edge, which its black bar covers.
        const QPoint from = ZPageViewFixture::toWindow(
            symbol, visual->editorRect().topLeft() + QPointF(11, placed.height() - 4));
        const QPoint shift(60, 40);
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(m_window, from + shift * i / 4);
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, from + shift);
        const QRectF moved = symbol->editorRectOnParent();
        QVERIFY2(near(moved, placed.translated(shift), 1.0), qPrintable(text(moved)));

        QUndoStack *stack = history().undoStack();
        QSignalSpy steps(stack, &QUndoStack::indexChanged);
        const QRectF box = visual->editorRect();
        const QPoint at = ZPageViewFixture::toWindow(
            symbol, box.topLeft() + QPointF(box.width() * handle.x(), box.height() * handle.y()));
        QTest::mouseMove(m_window, at);
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, at);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(m_window, at + drag * i / 4);
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, at + drag);
        QCOMPARE(visual->editorRect(), box);
        QVERIFY2(followsBar(visual), qPrintable(text(visual->editorRect())));
        QVERIFY2(near(symbol->editorRectOnParent(), moved, 1e-6),
                 qPrintable(text(symbol->editorRectOnParent())));
        QCOMPARE(steps.count(), 0);

        history().undo();
        QVERIFY2(near(symbol->editorRectOnParent(), placed, 1e-6),
                 qPrintable(text(symbol->editorRectOnParent())));
        QVERIFY(stage->symbolChildren().contains(symbol));
    }

    // Each edit of the panel changes the attribute and the bar in one undo step, and the
    // visual takes the bar's new size.
    void panelEditsAreOneUndoStepEach_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QVariant>("value");

        QTest::newRow("type picture") << "barType_0"
                                      << "type" << QVariant(0);
        QTest::newRow("checkered type picture") << "barType_10"
                                                << "type" << QVariant(10);
        QTest::newRow("labels off") << "drawWithScale"
                                    << "drawWithScale" << QVariant(false);
        QTest::newRow("distance") << "spatialScale"
                                  << "spatialScale" << QVariant(2500.0);
        QTest::newRow("unit") << "unit"
                              << "unit" << QVariant(QStringLiteral("mi"));
    }
    void panelEditsAreOneUndoStepEach()
    {
        QFETCH(QString, control);
        QFETCH(QString, attribute);
        QFETCH(QVariant, value);
        ZSymbol *symbol = addBar(m_fixture.stage(), QPointF(100, 100));
        QVERIFY(symbol);
        ZSymbolVisual *visual = visualOf(symbol);
        ZSpatialScaleBar *bar = barOf(visual);
        QVERIFY(bar);
        QTRY_VERIFY(followsBar(visual));
        const QByteArray name = attribute.toLatin1();
        const QVariant before = attributeOf(visual, name.constData());
        const QVariant barBefore = bar->property(name.constData());
        QCOMPARE(barBefore, before);
        const QSizeF sizeBefore = visual->editorRect().size();

        QPointer<ZAttributeEditor> panel = visual->attributeEditor();
        QVERIFY(panel);
        QQuickItem *item = findItem(panel, control);
        QVERIFY2(item, qPrintable(control));
        if (control.startsWith(QLatin1String("barType_")))
            QVERIFY(clickMouseArea(item));
        else if (attribute == QLatin1String("drawWithScale"))
            QVERIFY(QMetaObject::invokeMethod(item, "updateChecked", Q_ARG(bool, value.toBool())));
        else
            QVERIFY(QMetaObject::invokeMethod(item, "updateValue", Q_ARG(QVariant, value),
                                              Q_ARG(QVariant, QVariant(false))));

        QCOMPARE(attributeOf(visual, name.constData()), value);
        QCOMPARE(bar->property(name.constData()), value);
        QTRY_VERIFY2(followsBar(visual), qPrintable(text(visual->editorRect())));
        // Without labels the bar is as high as 0.3 cm.
        if (attribute == QLatin1String("drawWithScale"))
            QCOMPARE(visual->editorRect().height(), double(int(0.3 * document().dpi() / 2.54)));
        else
            QVERIFY(visual->editorRect().height() > 0.3 * document().dpi() / 2.54 + 4);
        // The panel shows the new value.
        if (attribute == QLatin1String("type"))
            QVERIFY(item->property("chosen").toBool());

        history().undo();
        QCOMPARE(attributeOf(visual, name.constData()), before);
        QCOMPARE(bar->property(name.constData()), barBefore);
        QTRY_COMPARE(visual->editorRect().size(), sizeBefore);
    }

    // "取自地图" with a map of the design page: only a projected reference in metres gives a
    // round distance per segment and the segment length at which the ticks match the map, in
    // kilometres, in one undo step, and links the bar to the map; otherwise the entry is
    // unavailable, says why, and a click changes nothing.
    void takeFromMap_data()
    {
        QTest::addColumn<int>("epsg");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("tipWord");

        QTest::newRow("UTM zone 33N") << 32633 << true << QStringLiteral("随地图");
        QTest::newRow("WGS 84") << 4326 << false << QStringLiteral("投影");
        QTest::newRow("projected in US feet") << 2227 << false << QStringLiteral("米为单位");
        QTest::newRow("map without a reference") << 0 << false << QStringLiteral("米为单位");
        QTest::newRow("no map") << -1 << false << QStringLiteral("没有地图");
    }
    void takeFromMap()
    {
        QFETCH(int, epsg);
        QFETCH(bool, available);
        QFETCH(QString, tipWord);
        ZStage *stage = m_fixture.stage();
        ZMapStage *map = nullptr;
        if (epsg >= 0) {
            const QString wkt = epsg > 0 ? ZTestGeo::epsgWkt(epsg) : QString();
            QVERIFY(epsg == 0 || !wkt.isEmpty());
            // 7.799 km in each centimetre of the UTM sheet, as in the sheet of the report.
            const double width = 7.799 * 100000 * 400 / (document().dpi() * 100 / 2.54);
            map = addMap(stage, wkt, QRectF(500000, 4000000, width, -width * 0.75));
            QVERIFY(map);
            if (epsg == 0)
                map->setSpatialReference(QString());
            QCOMPARE(map->isProjectedInMetres(), available);
        }
        ZSymbol *symbol = addBar(stage, QPointF(100, 400));
        QVERIFY(symbol);
        ZSymbolVisual *visual = visualOf(symbol);
        // A bar on a map in metres is linked to it at once; one elsewhere keeps its values.
        if (available)
            QTRY_COMPARE(barOf(visual)->linkedMap(), static_cast<QQuickItem *>(map));
        history().modifyItemAttribute(visual, QStringLiteral("unit"), QStringLiteral("mi"));
        QPointer<ZAttributeEditor> panel = visual->attributeEditor();
        QVERIFY(panel);
        QQuickItem *take = findItem(panel, QStringLiteral("takeFromMap"));
        QVERIFY(take);
        QCOMPARE(take->property("available").toBool(), available);
        const QString tip = take->property("tip").toString();
        QVERIFY2(tip.contains(tipWord), qPrintable(tip));

        QSignalSpy steps(history().undoStack(), &QUndoStack::indexChanged);
        QVERIFY(clickMouseArea(take));
        if (!available) {
            QVERIFY(!barOf(visual)->linkedMap());
            QCOMPARE(attributeOf(visual, "spatialScale").toDouble(), 50.0);
            QCOMPARE(attributeOf(visual, "unit").toString(), QStringLiteral("mi"));
            QCOMPARE(attributeOf(visual, "linked").toBool(), false);
            QCOMPARE(steps.count(), 0);
            return;
        }
        const double kilometres = map->kilometresPerCentimetre();
        QVERIFY2(nearRelative(kilometres, 7.799, 1e-9), qPrintable(QString::number(kilometres)));
        QCOMPARE(steps.count(), 1);
        ZSpatialScaleBar *bar = barOf(visual);
        QCOMPARE(attributeOf(visual, "spatialScale").toDouble(), 10.0);
        QVERIFY(nearRelative(attributeOf(visual, "unitLength").toDouble(), 10 / 7.799, 1e-12));
        QCOMPARE(attributeOf(visual, "unit").toString(), QStringLiteral("km"));
        QCOMPARE(attributeOf(visual, "linked").toBool(), true);
        QCOMPARE(bar->spatialScale(), 10.0);
        QCOMPARE(bar->linkedMap(), static_cast<QQuickItem *>(map));
        QCOMPARE(bar->labelTexts(), (QStringList { "0", "10", "20", "40", "km" }));
        QVERIFY(take->property("linked").toBool());
        QQuickItem *label = findItem(panel, QStringLiteral("spatialScaleLabel"));
        QVERIFY(label);
        QCOMPARE(label->property("text").toString(), QStringLiteral("每段"));

        // The sheet's width typed smaller draws the map 1.72 times larger; the linked bar
        // follows in the attributes it saves, with no step of its own.
        const QRectF e = map->spatialPosition();
        history().modifyItemAttribute(map, QStringLiteral("spatialPosition"),
                                      QRectF(e.x(), e.y(), e.width() / 1.72, e.height() / 1.72));
        QCOMPARE(steps.count(), 2);
        const double followed = map->kilometresPerCentimetre();
        QCOMPARE(attributeOf(visual, "spatialScale").toDouble(),
                 ZSpatialScaleBar::roundDistance(followed));
        QVERIFY(nearRelative(attributeOf(visual, "unitLength").toDouble() * followed,
                             attributeOf(visual, "spatialScale").toDouble(), 1e-12));
        history().undo();
        QCOMPARE(attributeOf(visual, "spatialScale").toDouble(), 10.0);
        QVERIFY(nearRelative(attributeOf(visual, "unitLength").toDouble(), 10 / 7.799, 1e-12));

        // A typed distance keeps the link and sets the segment's length from the map, in
        // one step; the map's zoom keeps the distance while its segment stays readable.
        QQuickItem *field = findItem(panel, QStringLiteral("spatialScale"));
        QVERIFY(field);
        const int typedAt = history().undoStack()->index();
        QVERIFY(QMetaObject::invokeMethod(field, "updateValue", Q_ARG(QVariant, 7.5),
                                          Q_ARG(QVariant, QVariant(false))));
        QCOMPARE(history().undoStack()->index(), typedAt + 1);
        QCOMPARE(attributeOf(visual, "linked").toBool(), true);
        QCOMPARE(bar->spatialScale(), 7.5);
        QVERIFY(nearRelative(bar->unitLength(), 7.5 / map->kilometresPerCentimetre(), 1e-12));
        QCOMPARE(bar->linkedMap(), static_cast<QQuickItem *>(map));
        map->zoomMapAt(2, map->spatialPosition().center());
        QCOMPARE(bar->spatialScale(), 7.5);
        QVERIFY(nearRelative(bar->unitLength(), 7.5 / map->kilometresPerCentimetre(), 1e-12));
        map->zoomMapAt(0.5, map->spatialPosition().center());

        history().undo();
        QCOMPARE(attributeOf(visual, "linked").toBool(), true);
        QCOMPARE(bar->spatialScale(), 10.0);
        // A typed unit converts the distance, in one step.
        QQuickItem *unit = findItem(panel, QStringLiteral("unit"));
        QVERIFY(unit);
        const int before = history().undoStack()->index();
        QVERIFY(QMetaObject::invokeMethod(unit, "updateValue", Q_ARG(QVariant, QStringLiteral("m")),
                                          Q_ARG(QVariant, QVariant(false))));
        QCOMPARE(history().undoStack()->index(), before + 1);
        QCOMPARE(attributeOf(visual, "linked").toBool(), true);
        QCOMPARE(bar->unit(), QStringLiteral("m"));
        QCOMPARE(bar->spatialScale(), 10000.0);
        history().undo();
        QCOMPARE(bar->unit(), QStringLiteral("km"));
        QCOMPARE(bar->spatialScale(), 10.0);
    }

    // A bar on a UTM sheet of 3.3 km/cm is linked to it at once (5 km per segment). Every edit
    // keeps its labels stating the ground distances of their ticks: a typed unit converts, a
    // typed distance sets the segment's length, a change of the extent is followed; a value
    // the map cannot show truly is refused with a message and changes nothing.
    void barOnUtmSheet_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("distance");

        // A distance of 0 marks a refusal.
        QTest::newRow("unit km to m") << "unit" << QVariant("m") << "m" << 5000.0;
        QTest::newRow("unit to mi, next round value") << "unit" << QVariant("mi") << "mi" << 2.0;
        QTest::newRow("unit in Chinese") << "unit" << QVariant("米") << "米" << 5000.0;
        QTest::newRow("unit that is no length") << "unit" << QVariant("li") << "km" << 0.0;
        QTest::newRow("typed distance") << "distance" << QVariant(3.0) << "km" << 3.0;
        QTest::newRow("typed distance, many digits")
            << "distance" << QVariant(7.79852220695) << "km" << 7.799;
        QTest::newRow("typed distance too small") << "distance" << QVariant(0.001) << "km" << 0.0;
        QTest::newRow("typed distance too large") << "distance" << QVariant(1000.0) << "km" << 0.0;
        QTest::newRow("extent 1.72 times smaller") << "extent" << QVariant(1.72) << "km" << 2.0;
        QTest::newRow("typed distance kept as the map grows")
            << "distance then extent" << QVariant(3.0) << "km" << 3.0;
    }
    void barOnUtmSheet()
    {
        QFETCH(QString, edit);
        QFETCH(QVariant, value);
        QFETCH(QString, unit);
        QFETCH(double, distance);
        ZStage *stage = m_fixture.stage();
        const double width = widthAt(3.3);
        ZMapStage *map =
            addMap(stage, ZTestGeo::epsgWkt(32650), QRectF(400000, 4400000, width, -width * 0.75));
        QVERIFY(map);
        ZSymbol *symbol = addBar(stage, QPointF(100, 400));
        QVERIFY(symbol);
        ZSymbolVisual *visual = visualOf(symbol);
        ZSpatialScaleBar *bar = barOf(visual);
        QTRY_COMPARE(bar->linkedMap(), static_cast<QQuickItem *>(map));
        QCOMPARE(attributeOf(visual, "linked").toBool(), true);
        QCOMPARE(bar->spatialScale(), 5.0);
        QTRY_VERIFY(!bar->isRelayoutPending());
        QString fault = labelFault(bar, map);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        QPointer<ZAttributeEditor> panel = visual->attributeEditor();
        QVERIFY(panel);
        QQuickItem *message = findItem(panel, QStringLiteral("scaleMessage"));
        QVERIFY(message);
        QSignalSpy steps(history().undoStack(), &QUndoStack::indexChanged);
        auto type = [&](const char *field, const QVariant &typed) {
            QQuickItem *item = findItem(panel, QString::fromLatin1(field));
            return item &&
                QMetaObject::invokeMethod(item, "updateValue", Q_ARG(QVariant, typed),
                                          Q_ARG(QVariant, QVariant(false)));
        };
        if (edit == "unit") {
            QVERIFY(type("unit", value));
        } else if (edit.startsWith("distance")) {
            QVERIFY(type("spatialScale", value));
        }
        if (edit.endsWith("extent")) {
            const double factor = edit == "extent" ? value.toDouble() : 1 / 1.3;
            const QRectF e = map->spatialPosition();
            history().modifyItemAttribute(
                map, QStringLiteral("spatialPosition"),
                QRectF(e.x(), e.y(), e.width() / factor, e.height() / factor));
        }
        QTRY_VERIFY(!bar->isRelayoutPending());
        if (distance == 0) {
            QVERIFY(!message->property("text").toString().isEmpty());
            QCOMPARE(steps.count(), 0);
            QCOMPARE(bar->spatialScale(), 5.0);
            QCOMPARE(bar->unit(), unit);
            return;
        }
        QVERIFY(message->property("text").toString().isEmpty());
        QCOMPARE(bar->unit(), unit);
        QVERIFY2(nearRelative(bar->spatialScale(), distance, 1e-12),
                 qPrintable(QString::number(bar->spatialScale())));
        QCOMPARE(attributeOf(visual, "spatialScale").toDouble(), bar->spatialScale());
        QCOMPARE(attributeOf(visual, "unitLength").toDouble(), bar->unitLength());
        QCOMPARE(attributeOf(visual, "linked").toBool(), true);
        fault = labelFault(bar, map);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // Each edit is one undo step, and undo gives the bar back as it was.
        if (edit != "distance then extent") {
            QCOMPARE(steps.count(), 1);
            history().undo();
            QTRY_VERIFY(!bar->isRelayoutPending());
            QCOMPARE(bar->spatialScale(), 5.0);
            QCOMPARE(bar->unit(), QStringLiteral("km"));
            fault = labelFault(bar, map);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }

    // A bar saved unlinked on a map with a distance of many digits (as documents of earlier
    // versions hold) opens linked again: round labels that state the map's distances, told
    // once in the status line.
    void oldBarOnMapIsLinkedAgain()
    {
        ZStage *stage = m_fixture.stage();
        const double width = widthAt(3.3);
        QVERIFY(
            addMap(stage, ZTestGeo::epsgWkt(32650), QRectF(400000, 4400000, width, -width * 0.75)));
        ZSymbol *symbol = addBar(stage, QPointF(100, 400));
        QVERIFY(symbol);
        ZSymbolVisual *visual = visualOf(symbol);
        QTRY_VERIFY(attributeOf(visual, "linked").toBool());
        history().modifyItemAttribute(visual, QStringLiteral("linked"), false);
        history().modifyItemAttribute(visual, QStringLiteral("unitLength"), 1.0);
        history().modifyItemAttribute(visual, QStringLiteral("spatialScale"), 7.79852220695);
        QCOMPARE(barOf(visual)->spatialScale(), 7.79852220695);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QUrl file = QUrl::fromLocalFile(folder.filePath(QStringLiteral("old.zis")));
        QVERIFY(document().save(file));
        document().close();
        QSignalSpy told(&logger(), &ZLogger::infoChanged);
        QVERIFY(document().open(file));
        ZSymbolVisual *reopened = nullptr;
        ZMapStage *map = nullptr;
        for (ZSymbol *child : document().mainStage()->symbolChildren()) {
            if (child->visual() && child->visual()->guidTemplate() == kBarGuid)
                reopened = child->visual();
            if (auto *m = qobject_cast<ZMapStage *>(child->visual()))
                map = m;
        }
        QVERIFY(reopened && map);
        ZSpatialScaleBar *bar = barOf(reopened);
        QTRY_COMPARE(bar->linkedMap(), static_cast<QQuickItem *>(map));
        QCOMPARE(attributeOf(reopened, "linked").toBool(), true);
        QCOMPARE(bar->spatialScale(), 5.0);
        QTRY_VERIFY(!bar->isRelayoutPending());
        const QString fault = labelFault(bar, map);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        int relinkNotes = 0;
        for (const QList<QVariant> &args : told)
            relinkNotes += args.value(0).toString().contains(QStringLiteral("比例尺")) ? 1 : 0;
        QCOMPARE(relinkNotes, 1);
    }

    // The entry follows the design page: a UTM map added under an open panel makes it
    // available, the map's removal unavailable again.
    void takeFromMapFollowsThePage()
    {
        ZStage *stage = m_fixture.stage();
        ZSymbol *symbol = addBar(stage, QPointF(100, 400));
        QVERIFY(symbol);
        QPointer<ZAttributeEditor> panel = visualOf(symbol)->attributeEditor();
        QVERIFY(panel);
        QQuickItem *take = findItem(panel, QStringLiteral("takeFromMap"));
        QVERIFY(take);
        QVERIFY(!take->property("available").toBool());
        QVERIFY(addMap(stage, ZTestGeo::epsgWkt(32633), QRectF(500000, 4000000, 8000, -6000)));
        QTRY_VERIFY(take->property("available").toBool());
        history().undo();
        QTRY_VERIFY(!take->property("available").toBool());
    }

    // The grid page of the map sheet's panel chooses the chosen grid's border, "无" or "双线",
    // in one undo step, and shows the choice.
    void mapGridPanelBorder()
    {
        ZMapStage *map = addMap(m_fixture.stage(), ZTestGeo::epsgWkt(32633),
                                QRectF(500000, 4000000, 8000, -6000));
        QVERIFY(map);
        QPointer<ZMapGrid> grid = map->mapDecoration()->mapGrids().value(0);
        QVERIFY(grid);
        QPointer<ZAttributeEditor> panel = map->attributeEditor();
        QVERIFY(panel);
        QQuickItem *none = findItem(panel, QStringLiteral("gridBorder_0"));
        QQuickItem *doubleLine = findItem(panel, QStringLiteral("gridBorder_1"));
        QVERIFY(none && doubleLine);
        // The panel reads the sheet's grids with the next events.
        QTRY_VERIFY(none->property("chosen").toBool());
        QVERIFY(!doubleLine->property("chosen").toBool());

        QSignalSpy changes(grid.data(), &ZMapGrid::gridStyleChanged);
        QVERIFY(clickMouseArea(doubleLine));
        QCOMPARE(grid->mapBorderType(), 1);
        QCOMPARE(changes.count(), 1);
        QVERIFY(doubleLine->property("chosen").toBool());
        QVERIFY(!none->property("chosen").toBool());
        // The choice again changes nothing and records nothing.
        QSignalSpy steps(history().undoStack(), &QUndoStack::indexChanged);
        QVERIFY(clickMouseArea(doubleLine));
        QCOMPARE(steps.count(), 0);

        history().undo();
        QCOMPARE(grid->mapBorderType(), 0);
        QVERIFY(none->property("chosen").toBool());
        history().redo();
        QCOMPARE(grid->mapBorderType(), 1);
    }

    // A saved bar reopens with its type, distance, unit, labels and place, and the visual
    // takes the size of the reopened bar.
    void savedBarReopens()
    {
        ZSymbol *symbol = addBar(m_fixture.stage(), QPointF(120, 80));
        QVERIFY(symbol);
        ZSymbolVisual *visual = visualOf(symbol);
        history().modifyItemAttribute(visual, QStringLiteral("type"), 8);
        history().modifyItemAttribute(visual, QStringLiteral("spatialScale"), 12.5);
        history().modifyItemAttribute(visual, QStringLiteral("unit"), QStringLiteral("mi"));
        history().modifyItemAttribute(visual, QStringLiteral("drawWithScale"), false);
        QTRY_VERIFY(followsBar(visual));
        const QRectF placed = symbol->editorRectOnParent();

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QUrl file = QUrl::fromLocalFile(folder.filePath(QStringLiteral("bar.zis")));
        QVERIFY(document().save(file));
        document().close();
        QVERIFY(document().open(file));
        QVERIFY(document().mainStage());
        ZSymbolVisual *reopened = nullptr;
        ZSymbol *owner = nullptr;
        for (ZSymbol *child : document().mainStage()->symbolChildren()) {
            if (child->visual() && child->visual()->guidTemplate() == kBarGuid) {
                reopened = child->visual();
                owner = child;
            }
        }
        QVERIFY(reopened);
        const ZSpatialScaleBar *bar = barOf(reopened);
        QVERIFY(bar);
        QCOMPARE(bar->type(), 8);
        QCOMPARE(bar->spatialScale(), 12.5);
        QCOMPARE(bar->unit(), QStringLiteral("mi"));
        QCOMPARE(bar->drawWithScale(), false);
        QCOMPARE(bar->drawAsUI(), false);
        QCOMPARE(attributeOf(reopened, "type").toInt(), 8);
        QCOMPARE(attributeOf(reopened, "spatialScale").toDouble(), 12.5);
        QTRY_VERIFY(followsBar(reopened));
        QVERIFY2(near(owner->editorRectOnParent(), placed, 1e-6),
                 qPrintable(text(owner->editorRectOnParent())));
    }

    // A distance per centimetre read from a document that the bar cannot show as whole
    // numbers keeps the bar's value, in the bar and in the attribute saved again.
    void distanceFromDocument_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("kept");
        QTest::newRow("huge") << 1e300 << 50.0;
        QTest::newRow("beyond a 64-bit integer") << 1e19 << 50.0;
        QTest::newRow("large but whole") << 1e15 << 1e15;
        QTest::newRow("ordinary") << 0.25 << 0.25;
    }
    void distanceFromDocument()
    {
        QFETCH(double, stored);
        QFETCH(double, kept);
        std::unique_ptr<ZGrabObject> made(resource().createVisualByGuid(kBarGuid, QVariant()));
        auto *source = qobject_cast<ZSymbolVisual *>(made.get());
        QVERIFY(source);
        QJsonObject json;
        QVERIFY(source->onSerialize(json, false));
        QJsonObject attributes = json.value(QStringLiteral("attributes")).toObject();
        QVERIFY2(attributes.contains(QStringLiteral("spatialScale")),
                 qPrintable(QStringList(attributes.keys()).join(QLatin1Char(' '))));
        attributes.insert(QStringLiteral("spatialScale"), stored);
        // Written as documents before the link to a map were: without its keys.
        QVERIFY(attributes.contains(QStringLiteral("linked")));
        attributes.remove(QStringLiteral("linked"));
        attributes.remove(QStringLiteral("unitLength"));
        json.insert(QStringLiteral("attributes"), attributes);

        std::unique_ptr<ZGrabObject> other(resource().createVisualByGuid(kBarGuid, QVariant()));
        auto *read = qobject_cast<ZSymbolVisual *>(other.get());
        QVERIFY(read);
        QVERIFY(read->onSerialize(json, true));
        QCOMPARE(barOf(read)->spatialScale(), kept);
        QCOMPARE(attributeOf(read, "spatialScale").toDouble(), kept);
        QCOMPARE(attributeOf(read, "linked").toBool(), false);
        QCOMPARE(barOf(read)->unitLength(), 1.0);
    }

private:
    ZPageViewFixture m_fixture;
    QQuickView *m_window = nullptr;
};

ZEKRA_TEST_MAIN(TestZScaleBarTemplate)
#include "tst_zscalebartemplate.moc"
