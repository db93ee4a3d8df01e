// The store's home page and package lists in the real main window: the home page before and
// after the category titles arrive, the advert strip (its pictures, its rotation, the user's
// choice, its links), "显示全部 >" and the sort menu of the category list, the follows and
// install records of a logged-in user, and the welcome dialog's strip of top documents. Most
// run against a store server filled with the demo catalogue; where a reply must wait or be of
// a given shape, a canned peer stands in for the server.
#include "ZCannedReplyServer.h"
#include "ZMainWindowTest.h"
#include "ZQuickItems.h"
#include "ZStoreWindowTest.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

namespace {

QByteArray jsonText(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A package of a canned list with the members the tiles read.
QJsonObject cannedPackage(int id, const QString &name, int price, bool installed = false)
{
    return QJsonObject { { QStringLiteral("id"), id },
                         { QStringLiteral("name"), name },
                         { QStringLiteral("md5"),
                           QStringLiteral("%1").arg(id, 32, 10, QLatin1Char('0')) },
                         { QStringLiteral("subDir"), QStringLiteral("seed/") },
                         { QStringLiteral("size"), 2 * 1048576 },
                         { QStringLiteral("date"), QStringLiteral("2026-03-01") },
                         { QStringLiteral("price"), price },
                         { QStringLiteral("softVersion"), 3.0 },
                         { QStringLiteral("downCount"), 10 },
                         { QStringLiteral("installed"), installed },
                         { QStringLiteral("author"), QStringLiteral("Zekra Studio") },
                         { QStringLiteral("localGuid"), QString() } };
}

QJsonObject categories(const QStringList &titles)
{
    QJsonObject subTitles;
    for (const QString &title : titles)
        subTitles.insert(title, QJsonArray());
    return QJsonObject { { QStringLiteral("titles"), QJsonArray::fromStringList(titles) },
                         { QStringLiteral("uses"), QJsonArray() },
                         { QStringLiteral("colors"), QJsonArray() },
                         { QStringLiteral("subTitles"), subTitles } };
}

// A small PNG picture, served as the icons of the canned packages.
QByteArray pngPicture()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor(0x33, 0x99, 0xcc));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Serves the icon of each canned package of the lists.
void serveIcons(ZCannedReplyServer &peer, const QList<QJsonArray> &lists)
{
    const QByteArray png = pngPicture();
    for (const QJsonArray &list : lists) {
        for (const QJsonValue &package : list) {
            const QString md5 = package.toObject().value(QStringLiteral("md5")).toString();
            peer.setRoute(QStringLiteral("/packageDes/seed/%1/icon.png").arg(md5).toUtf8(),
                          "200 OK", QByteArray(), png);
        }
    }
}

QString pathOf(const QByteArray &target)
{
    const int query = target.indexOf('?');
    return QString::fromUtf8(query < 0 ? target : target.left(query));
}

int countTargets(const ZCannedReplyServer &peer, const QString &path)
{
    int count = 0;
    for (const QByteArray &target : peer.targets)
        count += pathOf(target) == path ? 1 : 0;
    return count;
}

QStringList qmlTargets(const QList<QByteArray> &targets)
{
    QStringList found;
    for (const QByteArray &target : targets) {
        if (pathOf(target).endsWith(QLatin1String(".qml"), Qt::CaseInsensitive))
            found << QString::fromUtf8(target);
    }
    return found;
}

const QString kInitParas = QStringLiteral("/api/v1/store/initParas");
const QString kGoods = QStringLiteral("/api/v1/store/goods");

} // namespace

class TestZStoreHome : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_store.start(true)); }

    void cleanupTestCase()
    {
        m_store.stop();
        keepQmlWarnings();
        QVERIFY2(m_qmlWarnings.isEmpty(), qPrintable(m_qmlWarnings.join(QLatin1Char('\n'))));
    }

    // Every test starts with the store closed, the welcome dialog gone and the client on the
    // test's own store server.
    void init()
    {
        QVERIFY(m_store.closeStore());
        QVERIFY(closeWelcomeDialog(m_store.window()));
        m_store.setStoreUrl();
        // The catalogue client queues its requests: what the welcome panel asked for may still
        // wait there and would reach the server after this test's marks, counted as this
        // test's requests.
        QVERIFY(QTest::qWaitFor(
            [this] { return !m_store.evaluate(QStringLiteral("Store.requesting()")).toBool(); },
            20000));
    }

    void cleanup()
    {
        m_store.closeStore();
        setAdvertPicturesFail(false);
        closeWelcomeDialog(m_store.window());
        m_store.setStoreUrl();
        if (m_store.evaluate(QStringLiteral("User.logined")).toBool())
            m_store.logout();
    }

    // Until the category titles arrive the home page is the advert strip alone and asks for no
    // packages; their arrival brings the blocks and a request for the packages. An advert
    // picture that does not load leaves the strip empty and the blocks as they are.
    void homeBeforeTheTitles()
    {
        ZCannedReplyServer peer;
        QVERIFY(peer.start());
        // Everything without a route, the advert pictures among them, is not found.
        peer.status = "404 Not Found";
        peer.body = "not found";
        const QStringList titles = { QStringLiteral("甲类"), QStringLiteral("乙类") };

        // The client forgets the titles of the demo catalogue.
        peer.setRoute(
            kInitParas.toUtf8(), "200 OK", QByteArray(),
            jsonText({ { QStringLiteral("statusCode"), QStringLiteral("s0000010") },
                       { QStringLiteral("message"),
                         QJsonObject { { QStringLiteral("categories"), categories({}) },
                                       { QStringLiteral("packageDesDir"),
                                         peer.url() + QStringLiteral("/packageDes/") } } } }));
        m_store.setStoreUrl(peer.url());
        m_store.evaluate(QStringLiteral("Store.requestInitParas('')"));
        QTRY_VERIFY(m_store.evaluate(QStringLiteral("Store.cateTitles.length === 0")).toBool());
        QTRY_VERIFY(!m_store.evaluate(QStringLiteral("Store.requesting()")).toBool());

        QJsonObject goods;
        goods.insert(titles.at(0),
                     QJsonArray { cannedPackage(11, QStringLiteral("甲一"), 0),
                                  cannedPackage(12, QStringLiteral("甲二"), 3) });
        goods.insert(titles.at(1), QJsonArray { cannedPackage(21, QStringLiteral("乙一"), 0) });
        serveIcons(peer,
                   { goods.value(titles.at(0)).toArray(), goods.value(titles.at(1)).toArray() });
        peer.setRoute(
            kInitParas.toUtf8(), "200 OK", QByteArray(),
            jsonText({ { QStringLiteral("statusCode"), QStringLiteral("s0000010") },
                       { QStringLiteral("message"),
                         QJsonObject { { QStringLiteral("categories"), categories(titles) },
                                       { QStringLiteral("packageDesDir"),
                                         peer.url() + QStringLiteral("/packageDes/") },
                                       { QStringLiteral("goods"), goods } } } }));
        peer.setRoute(kGoods.toUtf8(), "200 OK", QByteArray(),
                      jsonText({ { QStringLiteral("statusCode"), QStringLiteral("s000006") },
                                 { QStringLiteral("message"), goods } }));
        peer.hold(kInitParas.toUtf8());

        setAdvertPicturesFail(true);
        QVERIFY(m_store.openStore());
        QTRY_VERIFY(countTargets(peer, kInitParas) >= 2);
        QVERIFY(m_store.waitFor(QStringLiteral("storeHomeAdLoader")));
        // The pictures were asked for at the store server and did not come.
        for (int n = 1; n <= 5; ++n) {
            const QString picture = QStringLiteral("/other/HomeAd/0%1.jpg").arg(n);
            QTRY_VERIFY2(countTargets(peer, picture) == 1, qPrintable(picture));
        }
        // The wait proves that, while the titles are held, the page makes no blocks and asks
        // for no packages: had it done either, the block or the request would show within
        // 300 ms, and nothing marks their absence.
        QTest::qWait(300);
        QCOMPARE(m_store.find(QStringLiteral("storeHomeBlock")), nullptr);
        QCOMPARE(m_store.find(QStringLiteral("adImage")), nullptr);
        QCOMPARE(countTargets(peer, kGoods), 0);

        peer.release(kInitParas.toUtf8());
        QTRY_COMPARE(visibleItems(m_store.store(), QStringLiteral("storeHomeBlock")).size(), 2);
        QTRY_COMPARE(countTargets(peer, kGoods), 1);
        QTRY_COMPARE(visibleItems(m_store.store(), QStringLiteral("storeViewItem")).size(), 3);
        const QList<QQuickItem *> blockTitles =
            visibleItemsByPosition(m_store.store(), QStringLiteral("storeBlockTitle"));
        QCOMPARE(blockTitles.size(), 2);
        QCOMPARE(blockTitles.at(0)->property("text").toString(), titles.at(0));
        QCOMPARE(blockTitles.at(1)->property("text").toString(), titles.at(1));
        // The strip stays, empty.
        QVERIFY(m_store.find(QStringLiteral("storeHomeAd")));
        QCOMPARE(m_store.find(QStringLiteral("adImage")), nullptr);
        QCOMPARE(countTargets(peer, kGoods), 1);
        QVERIFY2(qmlTargets(peer.targets).isEmpty(),
                 qPrintable(qmlTargets(peer.targets).join(' ')));
        QVERIFY(m_store.closeStore());
        setAdvertPicturesFail(false);
    }

    // Closing the store drops what its pages asked the catalogue for: with the store's first
    // request held at the server and the home page's behind it, nothing the store asked for
    // reaches the server after it closes. A request made after the close is the next to go
    // out, so its arrival shows that nothing queued before it followed.
    void closingDropsQueuedRequests()
    {
        ZCannedReplyServer peer;
        QVERIFY(peer.start());
        peer.status = "404 Not Found";
        peer.body = "not found";
        peer.setRoute(
            kInitParas.toUtf8(), "200 OK", QByteArray(),
            jsonText({ { QStringLiteral("statusCode"), QStringLiteral("s0000010") },
                       { QStringLiteral("message"),
                         QJsonObject { { QStringLiteral("categories"),
                                         categories({ QStringLiteral("甲类") }) },
                                       { QStringLiteral("packageDesDir"),
                                         peer.url() + QStringLiteral("/packageDes/") } } } }));
        peer.setRoute(kGoods.toUtf8(), "200 OK", QByteArray(),
                      jsonText({ { QStringLiteral("statusCode"), QStringLiteral("s000006") },
                                 { QStringLiteral("message"), QJsonObject() } }));
        const QString probe = QStringLiteral("/api/v1/store/probe");
        peer.setRoute(probe.toUtf8(), "200 OK", QByteArray(), R"({"statusCode":"s000011"})");
        m_store.setStoreUrl(peer.url());
        // The advert pictures are not served here.
        setAdvertPicturesFail(true);
        // With the titles known the home page asks for its packages as soon as it shows.
        m_store.evaluate(QStringLiteral("Store.requestInitParas('')"));
        QTRY_VERIFY(m_store.evaluate(QStringLiteral("Store.cateTitles.length === 1")).toBool());
        QTRY_VERIFY(!m_store.evaluate(QStringLiteral("Store.requesting()")).toBool());

        peer.hold(kInitParas.toUtf8());
        QVERIFY(m_store.openStore());
        QTRY_VERIFY(peer.waiting(kInitParas.toUtf8()) > 0);
        QTRY_VERIFY(m_store.evaluate(QStringLiteral("Store.waitingCount() > 0")).toBool());
        QVERIFY(m_store.closeStore());
        const int mark = peer.targets.size();
        peer.release(kInitParas.toUtf8());
        m_store.evaluate(QStringLiteral("Store.requestLE('%1')").arg(probe));
        QTRY_COMPARE_WITH_TIMEOUT(countTargets(peer, probe), 1, 20000);
        // The welcome panel's strip of top documents is not the store's; it may ask meanwhile.
        QStringList after;
        for (const QByteArray &target : peer.targets.mid(mark)) {
            if (target.startsWith("/api/") && pathOf(target) != probe &&
                !target.contains("requestFor=topDocuments"))
                after << QString::fromUtf8(target);
        }
        QVERIFY2(after.isEmpty(), qPrintable(after.join(' ')));
        QCOMPARE(countTargets(peer, kGoods), 0);
        setAdvertPicturesFail(false);
    }

    // The five pictures come from the store server's own "/other/HomeAd/"; the strip moves on
    // by itself and returns to the first after the fifth. No QML file is ever fetched.
    void advertsRotateAndWrap()
    {
        const int mark = m_store.mark();
        QVERIFY(m_store.openStore());
        QQuickItem *ad = m_store.waitFor(QStringLiteral("storeHomeAd"));
        QVERIFY(ad);
        QQuickItem *loader = m_store.find(QStringLiteral("storeHomeAdLoader"));
        QVERIFY(loader);
        QCOMPARE(loader->property("source").toUrl(),
                 QUrl(QStringLiteral("qrc:/Store/qml/ZStoreCHomeAd.qml")));
        QVERIFY(m_store.waitFor(QStringLiteral("adImage")));
        for (int n = 1; n <= 5; ++n) {
            const QString picture = QStringLiteral("/other/HomeAd/0%1.jpg").arg(n);
            QTRY_VERIFY2(!m_store.requestsSince(mark, picture).isEmpty(), qPrintable(picture));
            QCOMPARE(m_store.requestsSince(mark, picture)
                         .first()
                         .value(QStringLiteral("httpStatus"))
                         .toInt(),
                     200);
        }
        QCOMPARE(ad->property("interval").toInt(), 6000);

        ad->setProperty("currentIndex", 0);
        ad->setProperty("interval", 200);
        QList<int> shown;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const int index = ad->property("currentIndex").toInt();
                if (shown.isEmpty() || shown.last() != index)
                    shown << index;
                return shown.size() >= 6;
            },
            10000));
        QCOMPARE(shown, QList<int>({ 0, 1, 2, 3, 4, 0 }));

        QStringList qmlPaths;
        for (const QJsonObject &request : m_store.requestsSince(0)) {
            const QString path = request.value(QStringLiteral("path")).toString();
            if (path.endsWith(QLatin1String(".qml"), Qt::CaseInsensitive))
                qmlPaths << path;
        }
        QVERIFY2(qmlPaths.isEmpty(), qPrintable(qmlPaths.join(' ')));
    }

    // A marker or an arrow shows its advert and stops the automatic change.
    void userChoiceStopsTheChange_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("nth");
        QTest::addColumn<int>("expected");
        QTest::newRow("marker") << QStringLiteral("adMarker") << 3 << 3;
        QTest::newRow("next") << QStringLiteral("adNext") << 0 << 2;
        QTest::newRow("previous") << QStringLiteral("adPrevious") << 0 << 0;
    }

    void userChoiceStopsTheChange()
    {
        QFETCH(QString, control);
        QFETCH(int, nth);
        QFETCH(int, expected);
        QVERIFY(m_store.openStore());
        QQuickItem *ad = m_store.waitFor(QStringLiteral("storeHomeAd"));
        QVERIFY(ad);
        // Long enough that nothing moves before the click.
        ad->setProperty("interval", 60000);
        ad->setProperty("currentIndex", 1);

        const QList<QQuickItem *> controls = visibleItemsByPosition(ad, control);
        QVERIFY(controls.size() > nth);
        QVERIFY(click(m_store.window(), controls.at(nth)));
        QTRY_COMPARE(ad->property("currentIndex").toInt(), expected);
        ad->setProperty("interval", 100);
        // A change, which must not come, would come several times within 40 ticks of the
        // animation clock that drives the change timer (at least 640 ms of its time).
        QVERIFY(waitForAnimationTicks(40));
        QCOMPARE(ad->property("currentIndex").toInt(), expected);

        const QList<QQuickItem *> markers = visibleItemsByPosition(ad, QStringLiteral("adMarker"));
        QCOMPARE(markers.size(), 5);
        for (int i = 0; i < markers.size(); ++i) {
            QCOMPARE(markers.at(i)->property("color").value<QColor>(),
                     QColor(i == expected ? "#FF7D01" : "#E4E0F9"));
        }
        QCOMPARE(visibleItems(ad, QStringLiteral("adPrevious")).first()->isEnabled(), expected > 0);
    }

    // A click on the picture opens the advert's link: a package's page, a web page in the
    // browser, or nothing without a link.
    void advertLinks_data()
    {
        QTest::addColumn<int>("advert");
        QTest::addColumn<int>("packageId");
        QTest::addColumn<QString>("url");
        QTest::newRow("package") << 0 << 1 << QString();
        QTest::newRow("package 3") << 3 << 3 << QString();
        QTest::newRow("web") << 2 << 0 << QStringLiteral("https://www.example.org/zekra/");
        QTest::newRow("no link") << 4 << 0 << QString();
    }

    void advertLinks()
    {
        QFETCH(int, advert);
        QFETCH(int, packageId);
        QFETCH(QString, url);
        m_store.evaluate(QStringLiteral("zUrlOpener.lastOpened = ''"));
        QVERIFY(m_store.openStore());
        QQuickItem *ad = m_store.waitFor(QStringLiteral("storeHomeAd"));
        QVERIFY(ad);
        const QList<QQuickItem *> markers = visibleItemsByPosition(ad, QStringLiteral("adMarker"));
        QCOMPARE(markers.size(), 5);
        QVERIFY(click(m_store.window(), markers.at(advert)));
        QTRY_COMPARE(ad->property("currentIndex").toInt(), advert);
        QQuickItem *picture = nullptr;
        QTRY_VERIFY((picture = findVisible(ad, QStringLiteral("adImage"))) != nullptr);
        QVERIFY(click(m_store.window(), picture));

        if (packageId > 0) {
            QTRY_VERIFY(m_store.evaluateInStore(QStringLiteral("storeUIManager.showPackageDetail"))
                            .toBool());
            QCOMPARE(
                m_store.evaluateInStore(QStringLiteral("storeUIManager.detailPackageId")).toInt(),
                packageId);
        } else {
            // The click is answered at once: once the advert's link has been handed on, a
            // package's page, which must not open, would have opened with it.
            QTRY_COMPARE(m_store.lastOpenedUrl(), url);
            QVERIFY(!m_store.evaluateInStore(QStringLiteral("storeUIManager.showPackageDetail"))
                         .toBool());
        }
        QCOMPARE(m_store.lastOpenedUrl(), url);
    }

    // "显示全部 >" of a block opens the category's full list, featured on the home page and best
    // sellers on the best-seller page, with the default sort at page 1; a sort entry asks for
    // page 1 again with its label.
    void showAllOpensTheCategoryList_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("pagePath");
        QTest::addColumn<QString>("path");
        QTest::newRow("home") << QStringLiteral("精品推荐") << QStringLiteral("/api/v1/store/goods")
                              << QStringLiteral("/api/v1/store/goods/title");
        QTest::newRow("best sellers")
            << QStringLiteral("畅销新品") << QStringLiteral("/api/v1/store/boutiques")
            << QStringLiteral("/api/v1/store/boutiques/title");
    }

    void showAllOpensTheCategoryList()
    {
        QFETCH(QString, tab);
        QFETCH(QString, pagePath);
        QFETCH(QString, path);
        const int openMark = m_store.mark();
        QVERIFY(m_store.openStore(tab));
        QTRY_VERIFY(!visibleItems(m_store.store(), QStringLiteral("storeShowAll")).isEmpty());
        QTRY_COMPARE(m_store.requestsSince(openMark, pagePath).size(), 1);
        const int mark = m_store.mark();
        // The block of the category "符号" (symbols), which the demo catalogue fills.
        QQuickItem *showAll = nullptr;
        for (QQuickItem *item :
             visibleItemsByPosition(m_store.store(), QStringLiteral("storeShowAll"))) {
            QQuickItem *block = item->parentItem() ? item->parentItem()->parentItem() : nullptr;
            if (block && block->property("title").toString() == QStringLiteral("符号"))
                showAll = item;
        }
        QVERIFY(showAll);
        QVERIFY(click(m_store.window(), showAll));
        QTRY_VERIFY(m_store.evaluateInStore(QStringLiteral("storeUIManager.showCatePackagesDetail"))
                        .toBool());
        QCOMPARE(m_store.evaluateInStore(QStringLiteral("storeUIManager.catePackagesDetailCate"))
                     .toString(),
                 QStringLiteral("符号"));

        QTRY_COMPARE(m_store.requestsSince(mark, path).size(), 1);
        QJsonObject query =
            m_store.requestsSince(mark, path).first().value(QStringLiteral("query")).toObject();
        QCOMPARE(query.value(QStringLiteral("categoryTitle")).toString(), QStringLiteral("符号"));
        QCOMPARE(query.value(QStringLiteral("sortType")).toString(), QStringLiteral("默认排序"));
        QCOMPARE(query.value(QStringLiteral("pageIndex")).toString(), QStringLiteral("1"));
        QCOMPARE(query.value(QStringLiteral("pageMax")).toString(), QStringLiteral("12"));
        QQuickItem *list = m_store.waitFor(QStringLiteral("storeCatePackagesDetail"));
        QVERIFY(list);
        QTRY_VERIFY(!visibleItems(list, QStringLiteral("storeViewItem")).isEmpty());
        QCOMPARE(findVisible(list, QStringLiteral("storeEmptyText")), nullptr);

        const int sortMark = m_store.mark();
        QVERIFY(m_store.clickOn(QStringLiteral("cateSortButton")));
        QTRY_COMPARE(visibleItems(list, QStringLiteral("cateSortEntry")).size(), 4);
        QQuickItem *entry = findVisibleWith(list, QStringLiteral("cateSortEntry"), "label",
                                            QStringLiteral("热门下载"));
        QVERIFY(entry);
        QVERIFY(!entry->property("checked").toBool());
        QVERIFY(click(m_store.window(), entry));
        QTRY_COMPARE(m_store.requestsSince(sortMark, path).size(), 1);
        query =
            m_store.requestsSince(sortMark, path).first().value(QStringLiteral("query")).toObject();
        QCOMPARE(query.value(QStringLiteral("categoryTitle")).toString(), QStringLiteral("符号"));
        QCOMPARE(query.value(QStringLiteral("sortType")).toString(), QStringLiteral("热门下载"));
        QCOMPARE(query.value(QStringLiteral("pageIndex")).toString(), QStringLiteral("1"));
        QTRY_COMPARE(findVisible(list, QStringLiteral("cateSortEntry")), nullptr);
        QCOMPARE(findVisible(list, QStringLiteral("cateSortLabel"))->property("text").toString(),
                 QStringLiteral("热门下载"));
        // The tab's page asked for its packages once, when the store opened on it.
        QCOMPARE(m_store.requestsSince(openMark, pagePath).size(), 1);
    }

    // The follows and the install records of a logged-in user: each tab asks for page 1 with
    // the session and shows the followed or installed package.
    void followsAndInstalls_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("statusCode");
        QTest::addColumn<int>("packageId");
        QTest::newRow("follows") << QStringLiteral("我的关注") << QStringLiteral("attentions")
                                 << QStringLiteral("/api/v1/store/packages/attentions")
                                 << QStringLiteral("s000029") << 2;
        QTest::newRow("installs") << QStringLiteral("安装记录") << QStringLiteral("installs")
                                  << QStringLiteral("/api/v1/store/packages/installs")
                                  << QStringLiteral("s000030") << 4;
    }

    void followsAndInstalls()
    {
        QFETCH(QString, tab);
        QFETCH(QString, table);
        QFETCH(QString, path);
        QFETCH(QString, statusCode);
        QFETCH(int, packageId);
        const QString user = QStringLiteral("homereader");
        QVERIFY(m_store.login(user));
        const qint64 account = m_store.accountId(user);
        QVERIFY(account > 0);
        QVERIFY(m_store.server().execute(
            QStringLiteral("INSERT OR IGNORE INTO %1 (account_id, package_id, created)"
                           " VALUES (?, ?, ?)")
                .arg(table),
            { account, packageId, QDateTime::currentSecsSinceEpoch() }));

        const int mark = m_store.mark();
        QVERIFY(m_store.openStore(tab));
        QTRY_COMPARE(m_store.requestsSince(mark, path).size(), 1);
        const QJsonObject request = m_store.requestsSince(mark, path).first();
        QCOMPARE(request.value(QStringLiteral("query"))
                     .toObject()
                     .value(QStringLiteral("pageIndex"))
                     .toString(),
                 QStringLiteral("1"));
        QVERIFY(request.value(QStringLiteral("cookies"))
                    .toArray()
                    .contains(QStringLiteral("zekra_session")));
        QCOMPARE(request.value(QStringLiteral("statusCode")).toString(), statusCode);
        QTRY_VERIFY(m_store.packageTile(packageId));
        QCOMPARE(m_store.find(QStringLiteral("storeEmptyText")), nullptr);
        // Opening on the tab asked once.
        QCOMPARE(m_store.requestsSince(mark, path).size(), 1);
    }

    // "商城热门" closes the dialog and opens the store's document templates.
    void hotStripTitle()
    {
        m_store.evaluate(QStringLiteral("uiManager.topPanelName = 'Welcome'"));
        QQuickWindow *welcome = openWelcomeDialog(m_store.window());
        QVERIFY(welcome);
        QQuickItem *flick = findItem(welcome->contentItem(), QStringLiteral("templateFlickable"));
        QVERIFY(flick);
        QTRY_VERIFY(flick->property("contentHeight").toReal() > 0);
        flick->setProperty("contentY",
                           qMax(0.0, flick->property("contentHeight").toReal() - flick->height()));
        QQuickItem *title = findVisible(welcome->contentItem(), QStringLiteral("storeHotTitle"));
        QVERIFY(title);
        // The scrolled content is laid out and shown before the click.
        QVERIFY(waitForFrame(welcome));
        QVERIFY(click(welcome, title));
        QTRY_VERIFY(m_store.evaluate(QStringLiteral("welcomeDialog.item === null")).toBool());
        QTRY_VERIFY(m_store.store());
        QTRY_COMPARE(
            m_store.evaluateInStore(QStringLiteral("storeUIManager.currentCateUse")).toString(),
            QStringLiteral("文档模板"));
        QCOMPARE(m_store.evaluate(QStringLiteral("uiManager.storeBackPanel")).toString(),
                 QStringLiteral("Welcome"));
    }

    // Against the store server itself, whose demo catalogue holds one document: the strip
    // asks the server and shows that document in its category.
    void hotStripOfTheServer()
    {
        const int mark = m_store.mark();
        m_store.evaluate(QStringLiteral("uiManager.topPanelName = 'Welcome'"));
        QQuickWindow *welcome = openWelcomeDialog(m_store.window());
        QVERIFY(welcome);
        QTRY_VERIFY(!m_store.requestsSince(mark, kInitParas).isEmpty());
        QCOMPARE(m_store.requestsSince(mark, kInitParas)
                     .first()
                     .value(QStringLiteral("query"))
                     .toObject()
                     .value(QStringLiteral("requestFor"))
                     .toString(),
                 QStringLiteral("topDocuments"));
        const auto shownNames = [welcome] {
            QStringList names;
            for (QQuickItem *tile :
                 visibleItems(welcome->contentItem(), QStringLiteral("topDocumentTile"))) {
                const QObject *package = tile->property("zisPackage").value<QObject *>();
                names << (package ? package->property("name").toString() : QString());
            }
            return names;
        };
        QTRY_COMPARE(shownNames(), QStringList({ QStringLiteral("入门素材 · 模板") }));
        const QList<QQuickItem *> blocks =
            visibleItems(welcome->contentItem(), QStringLiteral("topDocumentCategory"));
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks.first()->property("title").toString(), QStringLiteral("模板"));
    }

    // The welcome dialog's strip shows every top document the store sends, one as well as
    // five, the first three of each category marked, and no category the store sent nothing
    // for; hovering a tile shows its facts ("免费" for price 0), and a click closes the dialog
    // and opens the store on that package.
    void hotStrip()
    {
        ZCannedReplyServer peer;
        QVERIFY(peer.start());
        const QString oneTitle = QStringLiteral("一个");
        const QString fiveTitle = QStringLiteral("五个");
        const QString noneTitle = QStringLiteral("没有");
        const QJsonArray one { cannedPackage(100, QStringLiteral("唯一的文档"), 5) };
        QJsonArray five;
        five.append(cannedPackage(200, QStringLiteral("免费文档"), 0, true));
        for (int i = 1; i < 5; ++i)
            five.append(cannedPackage(200 + i, QStringLiteral("付费文档 %1").arg(i), 8));
        serveIcons(peer, { one, five });
        peer.setRoute(kInitParas.toUtf8(), "200 OK", QByteArray(),
                      jsonText({ { QStringLiteral("statusCode"), QStringLiteral("s0000044") },
                                 { QStringLiteral("message"),
                                   QJsonObject { { QStringLiteral("categories"),
                                                   categories({ fiveTitle, noneTitle, oneTitle }) },
                                                 { QStringLiteral("packageDesDir"),
                                                   peer.url() + QStringLiteral("/packageDes/") },
                                                 { QStringLiteral("topDocuments"),
                                                   QJsonObject { { oneTitle, one },
                                                                 { fiveTitle, five } } } } } }));
        m_store.setStoreUrl(peer.url());
        m_store.evaluate(QStringLiteral("uiManager.topPanelName = 'Welcome'"));

        QQuickWindow *welcome = openWelcomeDialog(m_store.window());
        QVERIFY(welcome);
        QTRY_VERIFY(countTargets(peer, kInitParas) >= 1);
        QVERIFY(peer.targets.contains("/api/v1/store/initParas?requestFor=topDocuments"));
        QTRY_COMPARE(visibleItems(welcome->contentItem(), QStringLiteral("topDocumentTile")).size(),
                     6);
        QStringList shown;
        for (QQuickItem *category :
             visibleItemsByPosition(welcome->contentItem(), QStringLiteral("topDocumentCategory")))
            shown << category->property("title").toString();
        QCOMPARE(shown, QStringList({ fiveTitle, oneTitle }));
        QCOMPARE(visibleItems(welcome->contentItem(), QStringLiteral("topDocumentMark")).size(), 4);

        // The strip lies under the templates: scrolled into view.
        QQuickItem *flick = findItem(welcome->contentItem(), QStringLiteral("templateFlickable"));
        QVERIFY(flick);
        flick->setProperty("contentY",
                           qMax(0.0, flick->property("contentHeight").toReal() - flick->height()));
        // The scrolled content is laid out and shown before the tiles are read and hovered.
        QVERIFY(waitForFrame(welcome));

        const QList<QQuickItem *> tiles =
            visibleItemsByPosition(welcome->contentItem(), QStringLiteral("topDocumentTile"));
        QCOMPARE(tiles.first()->property("priceText").toString(), QStringLiteral("免费"));
        QCOMPARE(tiles.at(1)->property("priceText").toString(), QStringLiteral("8 积分"));
        QVERIFY(!findVisible(welcome->contentItem(), QStringLiteral("topDocumentMask")));
        QTest::mouseMove(welcome, centreOf(tiles.first()));
        QQuickItem *mask = nullptr;
        QTRY_VERIFY((mask = findVisible(tiles.first(), QStringLiteral("topDocumentMask"))) !=
                    nullptr);
        QCOMPARE(findVisible(mask, QStringLiteral("topDocumentPrice"))->property("text").toString(),
                 QStringLiteral("免费"));
        QCOMPARE(findVisible(mask, QStringLiteral("topDocumentSize"))->property("text").toString(),
                 QStringLiteral("大小: 2.00M"));
        QVERIFY(findVisible(mask, QStringLiteral("topDocumentInstalled")));

        QVERIFY(click(welcome, tiles.first()));
        QTRY_VERIFY(m_store.evaluate(QStringLiteral("welcomeDialog.item === null")).toBool());
        QTRY_VERIFY(m_store.store());
        QVERIFY(
            m_store.evaluateInStore(QStringLiteral("storeUIManager.showPackageDetail")).toBool());
        QCOMPARE(m_store.evaluateInStore(QStringLiteral("storeUIManager.detailPackageId")).toInt(),
                 200);
        QCOMPARE(m_store.evaluate(QStringLiteral("uiManager.storeBackPanel")).toString(),
                 QStringLiteral("Welcome"));
        QCOMPARE(m_store.evaluate(QStringLiteral("uiManager.storeInitSubPanel")).toString(),
                 QString());
        QVERIFY2(qmlTargets(peer.targets).isEmpty(),
                 qPrintable(qmlTargets(peer.targets).join(' ')));
        QVERIFY(m_store.closeStore());
    }

private:
    ZStoreWindowTest m_store;
    // The warnings of the store's and the welcome dialog's QML so far. The failures of the
    // advert pictures that a test brings about on purpose are no fault.
    QStringList m_qmlWarnings;
    bool m_advertPicturesFail = false;

    // Keeps the store's and the welcome dialog's warnings that came since the last call, but
    // not those of advert pictures failing on purpose.
    void keepQmlWarnings()
    {
        for (const QString &message : m_store.takeQmlWarnings()) {
            const bool ours = message.contains(QLatin1String("qrc:/Store/")) ||
                message.contains(QLatin1String("qrc:/Welcome/"));
            const bool expected = m_advertPicturesFail &&
                message.contains(QLatin1String("QML Image:")) &&
                message.contains(QLatin1String("/other/HomeAd/"));
            if (ours && !expected)
                m_qmlWarnings.append(message);
        }
    }

    void setAdvertPicturesFail(bool fail)
    {
        keepQmlWarnings();
        m_advertPicturesFail = fail;
    }
};

ZEKRA_TEST_MAIN(TestZStoreHome)
#include "tst_zstorehome.moc"
