// Map borders: the border each type makes, a grid's border replaced on a type change and
// kept through the decoration's saved form, and the pixels the double line draws along the
// edge of the map.
#include "ZTestMapRender.h"
#include "ZTestPictures.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "geo/MapStage/ZMapBorderBase.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapGrid.h"
#include "geo/MapStage/ZMapStage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>

#include <memory>

namespace {

using ZTestPictures::isDark;

// A 400 x 300 map without margins.
std::unique_ptr<ZMapStage> makeMap()
{
    auto map = std::make_unique<ZMapStage>();
    map->setSize(QSizeF(400, 300));
    map->setMapMargin(0);
    map->setSpatialPosition(QRectF(500000, 4000000, 4000, -3000));
    return map;
}

// The dark pixels along row y (or, when vertical, along column y).
QList<int> darkAlong(const QImage &image, int at, bool vertical)
{
    QList<int> dark;
    const int length = vertical ? image.height() : image.width();
    for (int i = 0; i < length; ++i) {
        if (vertical ? isDark(image, at, i) : isDark(image, i, at))
            dark.append(i);
    }
    return dark;
}

} // namespace

class TestZMapBorder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void createMapBorder_data();
    void createMapBorder();
    void gridReplacesItsBorder();
    void savedBorderReopens_data();
    void savedBorderReopens();
    void drawnBorder_data();
    void drawnBorder();

private:
    ZekraCoreFixture m_core;
};

void TestZMapBorder::initTestCase()
{
    QVERIFY(m_core.start());
}

void TestZMapBorder::cleanupTestCase()
{
    m_core.stop();
}

void TestZMapBorder::createMapBorder_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("expectedType");
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("className");

    QTest::newRow("0: plain") << 0 << 0 << 0 << QByteArray("ZMapBorderBase");
    QTest::newRow("1: solid line") << 1 << 1 << 1 << QByteArray("ZMapBorderSolidLine");
    QTest::newRow("5: plain") << 5 << 0 << 0 << QByteArray("ZMapBorderBase");
    QTest::newRow("-1: plain") << -1 << 0 << 0 << QByteArray("ZMapBorderBase");
}

void TestZMapBorder::createMapBorder()
{
    QFETCH(int, type);
    QFETCH(int, expectedType);
    QFETCH(int, width);
    QFETCH(QByteArray, className);

    std::unique_ptr<ZMapBorderBase> border(ZMapBorderBase::createMapBorder(type));
    QVERIFY(border);
    QVERIFY(!border->parent());
    QCOMPARE(border->getType(), expectedType);
    QCOMPARE(border->borderWidth(), width);
    QCOMPARE(QByteArray(border->metaObject()->className()), className);
}

void TestZMapBorder::gridReplacesItsBorder()
{
    auto map = makeMap();
    auto *grid = new ZMapGrid(map.get(), QStringLiteral("Kilometer"));
    map->mapDecoration()->appendMapGrid(grid);
    QSignalSpy spy(grid, &ZMapGrid::gridStyleChanged);

    QPointer<ZMapBorderBase> plain = grid->mapBorder();
    grid->setMapBorderType(1);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(grid->mapBorderType(), 1);
    QVERIFY(qobject_cast<ZMapBorderSolidLine *>(grid->mapBorder()));
    QVERIFY(!plain);

    // The same type keeps the border and says nothing.
    QPointer<ZMapBorderBase> solid = grid->mapBorder();
    grid->setMapBorderType(1);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(grid->mapBorder(), solid.data());

    grid->setMapBorderType(0);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(grid->mapBorderType(), 0);
    QVERIFY(!solid);

    // A grid deleted with its map deletes its border.
    grid->setMapBorderType(1);
    solid = grid->mapBorder();
    map.reset();
    QVERIFY(!solid);
}

void TestZMapBorder::savedBorderReopens_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("className");

    QTest::newRow("double line") << 1 << QByteArray("ZMapBorderSolidLine");
    QTest::newRow("none") << 0 << QByteArray("ZMapBorderBase");
}

void TestZMapBorder::savedBorderReopens()
{
    QFETCH(int, type);
    QFETCH(QByteArray, className);

    auto map = makeMap();
    auto *grid = new ZMapGrid(map.get(), QStringLiteral("IndexGrid"));
    grid->setMapBorderType(type);
    map->mapDecoration()->appendMapGrid(grid);
    QJsonObject json;
    QVERIFY(map->mapDecoration()->onSerialize(json, false));
    const QJsonObject saved = json.value(QStringLiteral("grids")).toArray().at(0).toObject();
    QCOMPARE(saved.value(QStringLiteral("mapBorderType")).toInt(-1), type);

    // The reopened map starts with a grid of the other type, which the load replaces.
    auto other = makeMap();
    auto *replaced = new ZMapGrid(other.get(), QStringLiteral("Kilometer"));
    replaced->setMapBorderType(1 - type);
    QPointer<ZMapBorderBase> replacedBorder = replaced->mapBorder();
    other->mapDecoration()->appendMapGrid(replaced);
    QVERIFY(other->mapDecoration()->onSerialize(json, true));
    QVERIFY(!replacedBorder);
    const QList<ZMapGrid *> grids = other->mapDecoration()->mapGrids();
    QCOMPARE(grids.size(), 1);
    QCOMPARE(grids.first()->mapBorderType(), type);
    QCOMPARE(QByteArray(grids.first()->mapBorder()->metaObject()->className()), className);
}

void TestZMapBorder::drawnBorder_data()
{
    QTest::addColumn<int>("type");
    // The dark pixels along a row and a column through the middle of the map.
    QTest::addColumn<QList<int>>("acrossRow");
    QTest::addColumn<QList<int>>("acrossColumn");

    // The outer rectangle's right and bottom lines fall just outside the map; the inner
    // one's lie on its last column and row.
    QTest::newRow("double line") << 1 << QList<int> { 0, 1, 399 } << QList<int> { 0, 1, 299 };
    QTest::newRow("none") << 0 << QList<int>() << QList<int>();
    QTest::newRow("unknown type: none") << 5 << QList<int>() << QList<int>();
}

void TestZMapBorder::drawnBorder()
{
    QFETCH(int, type);
    QFETCH(QList<int>, acrossRow);
    QFETCH(QList<int>, acrossColumn);

    auto map = makeMap();
    auto *grid = new ZMapGrid(map.get(), QStringLiteral("Kilometer"));
    grid->setShowLine(false);
    grid->setShowLabel(false);
    grid->setMapBorderType(type);
    map->mapDecoration()->appendMapGrid(grid);

    const QImage image = renderMapDecoration(map->mapDecoration());
    QCOMPARE(image.size(), QSize(400, 300));
    QCOMPARE(darkAlong(image, 150, false), acrossRow);
    QCOMPARE(darkAlong(image, 200, true), acrossColumn);
}

ZEKRA_TEST_MAIN(TestZMapBorder)
#include "tst_zmapborder.moc"
