// A user's path through the store in the real main window against a store server filled with
// the demo catalogue: the store opens from the title bar's menu, the home page shows its
// adverts and category blocks, a search by name finds a free package, its page installs it,
// and back in the design view the resource library holds the package, whose symbol a click
// puts onto the page. Pictures of the home page, the search results and the package page are
// left in /tmp/shots/store.
#include "ZMainWindowTest.h"
#include "ZQuickItems.h"
#include "ZStoreWindowTest.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

const QString kShots = QStringLiteral("/tmp/shots/store");

// The first free package of the demo catalogue whose kind the resource library lists as
// symbols, from the catalogue the server was filled with.
QJsonObject freeSymbolPackage()
{
    QFile file(QCoreApplication::applicationDirPath() +
               QStringLiteral("/store-seed/catalogue.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonArray packages = QJsonDocument::fromJson(file.readAll())
                                    .object()
                                    .value(QStringLiteral("packages"))
                                    .toArray();
    for (const QJsonValue &value : packages) {
        const QJsonObject package = value.toObject();
        if (package.value(QStringLiteral("price")).toInt() == 0 &&
            package.value(QStringLiteral("kind")).toString() == QLatin1String("symbol"))
            return package;
    }
    return {};
}

} // namespace

class TestZStorePath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_store.start(true));
        QDir(kShots).removeRecursively();
        QVERIFY(QDir().mkpath(kShots));
    }

    void cleanupTestCase() { m_store.stop(); }

    void installFromTheStoreAndDraw()
    {
        const QJsonObject package = freeSymbolPackage();
        QVERIFY2(!package.isEmpty(), "the demo catalogue has a free symbol package");
        const QString name = package.value(QStringLiteral("name")).toString();
        const QString guid = package.value(QStringLiteral("localGuid")).toString();
        QVERIFY(!name.isEmpty() && !guid.isEmpty());

        QVERIFY(openNewDocument());
        m_store.evaluate(QStringLiteral("uiManager.topPanelName = ''"));
        QVERIFY(waitForStartupMask(m_store.window()));

        // The store's entry stands in the title bar's help menu.
        QVERIFY(m_store
                    .evaluate(QStringLiteral(
                        "(function() { var m = titleBar.menuBar.menus[8];"
                        " for (var i = 0; i < m.items.length; ++i)"
                        "   if (m.items[i].action === zActions.shopAction) return true;"
                        " return false })()"))
                    .toBool());
        m_store.evaluate(QStringLiteral("zActions.shopAction.trigger()"));
        QTRY_VERIFY(m_store.store());

        // The home page: the advert strip and the category blocks with their tiles.
        QVERIFY(m_store.waitFor(QStringLiteral("storeViewItem"), 20000));
        QVERIFY(m_store.waitFor(QStringLiteral("storeShowAll")));
        saveShot(QStringLiteral("store-home.png"));

        // A search by the package's name.
        QQuickItem *input = m_store.waitFor(QStringLiteral("storeSearchInput"));
        QVERIFY(input);
        QVERIFY(click(m_store.window(), input));
        QTest::sendKeyEvent(QTest::Click, m_store.window(), Qt::Key_unknown, name, Qt::NoModifier);
        QTest::keyClick(m_store.window(), Qt::Key_Return);
        QTRY_VERIFY(
            m_store.evaluateInStore(QStringLiteral("storeUIManager.currentTabIsSearch")).toBool());
        QQuickItem *tile = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((tile = tileOf(m_store.store(), name)) != nullptr, 20000);
        saveShot(QStringLiteral("store-search.png"));

        // The package's page, and its installation.
        QVERIFY(click(m_store.window(), tile));
        QTRY_VERIFY(
            m_store.evaluateInStore(QStringLiteral("storeUIManager.showPackageDetail")).toBool());
        QQuickItem *install = m_store.waitFor(QStringLiteral("installButton"), 20000);
        QVERIFY(install);
        saveShot(QStringLiteral("store-detail.png"));
        QVERIFY(click(m_store.window(), install));
        QVERIFY(m_store.waitFor(QStringLiteral("installedText"), 60000));

        // Back in the design view, the package's symbols are in the resource library.
        QVERIFY(m_store.clickOn(QStringLiteral("designViewButton")));
        QTRY_VERIFY(!m_store.store());
        QVERIFY(m_store.clickOn(QStringLiteral("resourceSwitch")));
        QQuickItem *list = m_store.waitFor(QStringLiteral("resourceCategoryList"));
        QVERIFY(list);
        const int index =
            m_store
                .evaluate(QStringLiteral(
                              "(function() { var c = Resource.symbolCategorizes;"
                              " for (var i = 0; i < c.length; ++i)"
                              "   if (c[i].pkGuid().toUpperCase() === '%1'.toUpperCase()) return i;"
                              " return -1 })()")
                              .arg(guid))
                .toInt();
        QVERIFY2(index >= 0, "the installed package is among the library's categories");
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index),
                                  Q_ARG(int, 1 /* ListView.Beginning */));
        const QStringList itemGuids =
            m_store
                .evaluate(QStringLiteral("Resource.symbolCategorizes[%1].subCategorize[0].items"
                                         ".map(function(item) { return item.guid })")
                              .arg(index))
                .toStringList();
        QVERIFY(!itemGuids.isEmpty());
        QQuickItem *cell = nullptr;
        QTRY_VERIFY((cell = firstCellOf(list, itemGuids)) != nullptr);
        const int before = document().mainStage()->symbolChildren().size();
        QVERIFY(click(m_store.window(), cell));
        QTRY_COMPARE(document().mainStage()->symbolChildren().size(), before + 1);
    }

private:
    // The visible store tile of the package with that name.
    static QQuickItem *tileOf(QQuickItem *root, const QString &name)
    {
        for (QQuickItem *tile : visibleItems(root, QStringLiteral("storeViewItem"))) {
            QQmlExpression script(qmlContext(tile), tile,
                                  QStringLiteral("zisPackage ? zisPackage.name : ''"));
            if (script.evaluate().toString() == name)
                return tile;
        }
        return nullptr;
    }

    // The first visible library cell of one of the items with those GUIDs.
    static QQuickItem *firstCellOf(QQuickItem *list, const QStringList &guids)
    {
        for (QQuickItem *cell : visibleItemsByPosition(list, QStringLiteral("resourceCell"))) {
            auto *item = qvariant_cast<QObject *>(cell->property("item"));
            if (item && guids.contains(item->property("guid").toString()))
                return cell;
        }
        return nullptr;
    }

    void saveShot(const QString &name)
    {
        QVERIFY(waitForStillWindow(m_store.window()));
        QVERIFY(m_store.window()->grabWindow().save(kShots + QLatin1Char('/') + name));
    }

    ZStoreWindowTest m_store;
};

ZEKRA_TEST_MAIN(TestZStorePath)
#include "tst_zstorepath.moc"
