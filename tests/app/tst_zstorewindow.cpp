// The store window in the real main window against a seeded store server: the search input
// and its text on the wire, the results with their tiles, pager and empty-result hint, the
// search bar's tags, the filters and the sort row, the tabs that need a login, opening the
// store by a category use, and the way into a package and back out of the store. Every action
// is a click or key press on the window; what went to the server is read from its request log.
#include "ZQuickItems.h"
#include "ZStoreWindowTest.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

#include <functional>

namespace {

const QString kSearchPath = QStringLiteral("/api/v1/store/packages");
const QString kInitParasPath = QStringLiteral("/api/v1/store/initParas");

QString queryValue(const QJsonObject &request, const QString &name)
{
    return request.value(QStringLiteral("query")).toObject().value(name).toString();
}

} // namespace

class TestZStoreWindow : public QObject
{
    Q_OBJECT

private:
    ZStoreWindowTest m_store;
    // A seeded package that is online: its id and name.
    qint64 m_packageId = -1;
    QString m_packageName;

    // Waits for a search request since mark that matches; the request, or an empty object.
    QJsonObject waitForSearch(int mark, const std::function<bool(const QJsonObject &)> &matches,
                              int timeout = 10000)
    {
        QJsonObject found;
        (void)QTest::qWaitFor(
            [&] {
                for (const QJsonObject &request : m_store.requestsSince(mark, kSearchPath)) {
                    if (matches(request)) {
                        found = request;
                        return true;
                    }
                }
                return false;
            },
            timeout);
        return found;
    }

    QJsonObject waitForAnySearch(int mark)
    {
        return waitForSearch(mark, [](const QJsonObject &) { return true; });
    }

    // Opens the store and waits until the category titles are there.
    bool openWithTitles(const QString &tab = QStringLiteral("精品推荐"))
    {
        if (!m_store.openStore(tab))
            return false;
        return QTest::qWaitFor([this] {
            return m_store.evaluate(QStringLiteral("Store.cateTitles.length")).toInt() > 0;
        });
    }

    // Types text into the search input, as a user would, and presses Enter.
    bool typeSearch(const QString &text)
    {
        if (!m_store.clickOn(QStringLiteral("storeSearchInput")))
            return false;
        QQuickWindow *window = m_store.window();
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Delete);
        // Key by key with its text, so that any letter (also a Chinese one) types as itself.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(window, Qt::Key_Return);
        return true;
    }

    // Waits until the running search has ended.
    bool waitForResults()
    {
        return QTest::qWaitFor([this] {
            return !m_store.find(QStringLiteral("storeSearchWaiting")) &&
                (m_store.find(QStringLiteral("storeViewItem")) ||
                 m_store.find(QStringLiteral("storeEmptyText")));
        });
    }

    // The pager's entries as shown, left to right.
    QVariantList entries() const
    {
        QVariantList values;
        for (QQuickItem *item :
             visibleItemsByPosition(m_store.store(), QStringLiteral("storePageEntry")))
            values.append(item->property("entry"));
        return values;
    }

    // Scrolls the store's tab pages so that item shows, as the wheel would; item is returned.
    QQuickItem *scrolledTo(QQuickItem *item) const
    {
        QQuickItem *view = m_store.find(QStringLiteral("storeTabView"));
        if (!item || !view)
            return item;
        auto *flickable = view->property("contentItem").value<QQuickItem *>();
        // The content grows as the results lay out and their pictures load, which moves the
        // item down, so the scroll is repeated after each frame until the item's centre lies
        // inside the view and its place in the content held over a frame: a place read while
        // the results still lay out leaves the item below the window once they have.
        qreal lastTop = -1;
        (void)QTest::qWaitFor(
            [&] {
                const qreal top = item->mapToItem(flickable, QPointF(0, 0)).y();
                const qreal most =
                    qMax<qreal>(0, view->property("contentHeight").toReal() - view->height());
                view->setProperty("contentY", qBound<qreal>(0, top - view->height() / 2, most));
                if (!waitForFrame(m_store.window()))
                    return false;
                const qreal placed = item->mapToItem(flickable, QPointF(0, 0)).y();
                const bool held = placed == lastTop;
                lastTop = placed;
                const QPointF centre =
                    item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
                return held &&
                    view->mapRectToScene(QRectF(0, 0, view->width(), view->height()))
                        .contains(centre);
            },
            kWaitTimeout);
        return item;
    }

    QQuickItem *entryItem(const QVariant &entry) const
    {
        for (QQuickItem *item :
             visibleItemsByPosition(m_store.store(), QStringLiteral("storePageEntry"))) {
            if (item->property("entry") == entry)
                return scrolledTo(item);
        }
        return nullptr;
    }

    QVariant inStore(const QString &expression) const
    {
        return m_store.evaluateInStore(expression);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_store.start());
        const QList<QVariantMap> rows = m_store.server().rows(
            QStringLiteral("SELECT id, name FROM packages WHERE state = 1 ORDER BY id LIMIT 1"));
        QVERIFY(!rows.isEmpty());
        m_packageId = rows.first().value(QStringLiteral("id")).toLongLong();
        m_packageName = rows.first().value(QStringLiteral("name")).toString();
    }

    void cleanupTestCase() { m_store.stop(); }

    void cleanup()
    {
        QObject *dialog =
            m_store.evaluate(QStringLiteral("zDialogSet.accountLoader.item")).value<QObject *>();
        if (dialog) {
            dialog->setProperty("visible", false);
            (void)QTest::qWaitFor([this] {
                return !m_store.evaluate(QStringLiteral("zDialogSet.accountLoader.item"))
                            .value<QObject *>();
            });
        }
        if (m_store.evaluate(QStringLiteral("User.logined")).toBool())
            QVERIFY(m_store.logout());
        QVERIFY(m_store.closeStore());
        const QStringList warnings = m_store.takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // "&", " " and "#" in the search text stay inside the one name the server receives.
    void searchTextReachesServerWhole()
    {
        QVERIFY(openWithTitles());
        const int mark = m_store.mark();
        QVERIFY(typeSearch(QStringLiteral("a&b c#")));
        const QJsonObject request = waitForAnySearch(mark);
        QVERIFY2(!request.isEmpty(), "no search request");
        QCOMPARE(queryValue(request, QStringLiteral("name")), QStringLiteral("a&b c#"));
        QCOMPARE(queryValue(request, QStringLiteral("searchType")), QStringLiteral("all"));
        QCOMPARE(queryValue(request, QStringLiteral("pageIndex")), QStringLiteral("1"));
        QCOMPARE(queryValue(request, QStringLiteral("pageMax")), QStringLiteral("12"));
        QCOMPARE(queryValue(request, QStringLiteral("sortType")), QStringLiteral("0"));
        // "全部" filters are sent empty.
        QCOMPARE(queryValue(request, QStringLiteral("categoryTitle")), QString());
        QCOMPARE(queryValue(request, QStringLiteral("categoryUse")), QString());
        const QStringList names = request.value(QStringLiteral("query")).toObject().keys();
        QCOMPARE(names.size(), 9);
        // Enter on the home tab switched to all packages.
        QCOMPARE(inStore(QStringLiteral("storeUIManager.currentTab")).toString(),
                 QStringLiteral("全部"));
        QCOMPARE(inStore(QStringLiteral("storeUIManager.currentSearchText")).toString(),
                 QStringLiteral("a&b c#"));
    }

    void searchResults_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("found");

        QTest::newRow("a package's name") << QString() << QStringLiteral("all") << true;
        QTest::newRow("by name") << QStringLiteral("name:") << QStringLiteral("name") << true;
        QTest::newRow("no match") << QStringLiteral("zz-no-such-package-zz")
                                  << QStringLiteral("all") << false;
    }

    // Results show as tiles with a pager; no result shows the hint and no pager.
    void searchResults()
    {
        QFETCH(QString, text);
        QFETCH(QString, type);
        QFETCH(bool, found);
        if (text.isEmpty())
            text = m_packageName;
        else if (text.endsWith(QLatin1Char(':')))
            text += m_packageName;

        QVERIFY(openWithTitles());
        const int mark = m_store.mark();
        QVERIFY(typeSearch(text));
        const QJsonObject request = waitForAnySearch(mark);
        QVERIFY(!request.isEmpty());
        QCOMPARE(queryValue(request, QStringLiteral("searchType")), type);
        QVERIFY(waitForResults());

        QQuickItem *empty = m_store.find(QStringLiteral("storeEmptyText"));
        if (found) {
            QVERIFY(!empty);
            QVERIFY(findVisibleWith(m_store.store(), QStringLiteral("storeViewItemName"), "text",
                                    m_packageName));
            QVERIFY(m_store.find(QStringLiteral("storePageEntry")));
        } else {
            QVERIFY(empty);
            QCOMPARE(empty->property("text").toString(),
                     QStringLiteral("没有查询到结果，换个条件试试吧！"));
            QVERIFY(!m_store.find(QStringLiteral("storeViewItem")));
            QVERIFY(!m_store.find(QStringLiteral("storePageEntry")));
            QVERIFY(!m_store.find(QStringLiteral("storePagePrev")));
        }
    }

    // Results fill pages of 12: the pager's entries, a click on one, the page input beyond 9
    // pages, and the ends of the pager.
    void pagerRequestsPages()
    {
        // 121 packages of their own name: 11 pages, the last with one package.
        const QString prefix = QStringLiteral("pagerpkg");
        const int count = 121;
        for (int i = 0; i < count; ++i) {
            ZStoreServerFixture::PackageRow row;
            row.name = prefix + QString::number(i).rightJustified(3, QLatin1Char('0'));
            row.cateTitle = QStringLiteral("符号");
            QVERIFY(m_store.server().addPackage(row, row.name.toUtf8()) >= 0);
        }

        QVERIFY(openWithTitles());
        int mark = m_store.mark();
        QVERIFY(typeSearch(prefix));
        QVERIFY(!waitForAnySearch(mark).isEmpty());
        QVERIFY(waitForResults());
        QCOMPARE(visibleItems(m_store.store(), QStringLiteral("storeViewItem")).size(), 12);
        QCOMPARE(entries(), (QVariantList { 1, 2, 3, 4, 5, 6, 7, QStringLiteral("..."), 11 }));
        QVERIFY(!m_store.find(QStringLiteral("storePagePrev"))->isEnabled());

        // A number asks for its page.
        mark = m_store.mark();
        QVERIFY(m_store.clickPlaced(entryItem(2)));
        QCOMPARE(queryValue(waitForAnySearch(mark), QStringLiteral("pageIndex")),
                 QStringLiteral("2"));
        QVERIFY(waitForResults());
        QVERIFY(QTest::qWaitFor(
            [this] { return m_store.find(QStringLiteral("storePagePrev"))->isEnabled(); }));

        // A gap asks for nothing, and neither does a page out of range. The store sends its
        // requests one at a time, in order, so the search of the page in range at the end
        // shows it: a search of the gap or of the page out of range would reach the server
        // before it, and be the first one since the mark.
        mark = m_store.mark();
        QVERIFY(m_store.clickPlaced(entryItem(QStringLiteral("..."))));

        // The page input jumps to a page in range, and only there.
        QVERIFY(m_store.clickPlaced(scrolledTo(m_store.find(QStringLiteral("storePageInput")))));
        QTest::keyClick(m_store.window(), Qt::Key_1);
        QTest::keyClick(m_store.window(), Qt::Key_2);
        QVERIFY(m_store.clickPlaced(scrolledTo(m_store.find(QStringLiteral("storePageGo")))));
        QVERIFY(m_store.clickPlaced(scrolledTo(m_store.find(QStringLiteral("storePageInput")))));
        QTest::keyClick(m_store.window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_store.window(), Qt::Key_1);
        QTest::keyClick(m_store.window(), Qt::Key_1);
        QTest::keyClick(m_store.window(), Qt::Key_Return);
        QCOMPARE(queryValue(waitForAnySearch(mark), QStringLiteral("pageIndex")),
                 QStringLiteral("11"));
        QVERIFY(waitForResults());
        QCOMPARE(visibleItems(m_store.store(), QStringLiteral("storeViewItem")).size(), 1);
        QCOMPARE(entries(), (QVariantList { 1, QStringLiteral("..."), 5, 6, 7, 8, 9, 10, 11 }));
        QVERIFY(!m_store.find(QStringLiteral("storePageNext"))->isEnabled());
        QCOMPARE(m_store.requestsSince(mark, kSearchPath).size(), 1);
    }

    void filtersSearch_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("property");
        // Empty: the first category title; "#use", "#color": the first use or colour.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("queryName");
        QTest::addColumn<QString>("sent");

        QTest::newRow("category tag") << QStringLiteral("storeSearchTag") << QStringLiteral("text")
                                      << QString() << QStringLiteral("categoryTitle") << QString();
        QTest::newRow("sort entry")
            << QStringLiteral("storeSortEntry") << QStringLiteral("label")
            << QStringLiteral("热门下载") << QStringLiteral("sortType") << QStringLiteral("1");
        QTest::newRow("size sort")
            << QStringLiteral("storeSortEntry") << QStringLiteral("label")
            << QStringLiteral("素材大小") << QStringLiteral("sortType") << QStringLiteral("3");
        QTest::newRow("use entry")
            << QStringLiteral("storeUseEntry") << QStringLiteral("value") << QStringLiteral("#use")
            << QStringLiteral("categoryUse") << QString();
        QTest::newRow("colour entry")
            << QStringLiteral("storeColorEntry") << QStringLiteral("value")
            << QStringLiteral("#color") << QStringLiteral("categoryColor") << QString();
    }

    // The search bar's category tags, the filters and the sort row each search page 1 again.
    void filtersSearch()
    {
        QFETCH(QString, item);
        QFETCH(QString, property);
        QFETCH(QString, value);
        QFETCH(QString, queryName);
        QFETCH(QString, sent);

        QVERIFY(openWithTitles(QStringLiteral("全部")));
        if (value.isEmpty())
            value = m_store.evaluate(QStringLiteral("Store.cateTitles[0]")).toString();
        else if (value == QLatin1String("#use"))
            value = m_store.evaluate(QStringLiteral("Store.cateUses[0]")).toString();
        else if (value == QLatin1String("#color"))
            value = m_store.evaluate(QStringLiteral("Store.cateColors[0]")).toString();
        QVERIFY(!value.isEmpty());
        if (sent.isEmpty())
            sent = value;

        QQuickItem *target = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            target = findVisibleWith(m_store.store(), item, property.toLatin1().constData(), value);
            return target != nullptr;
        }));
        const int mark = m_store.mark();
        QVERIFY(m_store.clickPlaced(target));
        const QJsonObject request = waitForSearch(
            mark, [&](const QJsonObject &r) { return queryValue(r, queryName) == sent; });
        QVERIFY2(!request.isEmpty(), qPrintable(queryName + QStringLiteral(" not sent")));
        QCOMPARE(queryValue(request, QStringLiteral("pageIndex")), QStringLiteral("1"));
    }

    // A sub-category chosen on a category tab filters that tab only: "全部" has no sub-category
    // row, and its search sends none.
    void allTagDropsSubCategory()
    {
        QVERIFY(openWithTitles());
        const QString title = m_store.evaluate(QStringLiteral("Store.cateTitles[0]")).toString();
        const QString subTitle =
            m_store.evaluate(QStringLiteral("Store.getSubTitlesByTitle(Store.cateTitles[0])[0]"))
                .toString();
        QVERIFY(!subTitle.isEmpty());

        int mark = m_store.mark();
        QQuickItem *tag = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            return (tag = findVisibleWith(m_store.store(), QStringLiteral("storeSearchTag"), "text",
                                          title)) != nullptr;
        }));
        QVERIFY(m_store.clickPlaced(tag));
        QVERIFY(!waitForSearch(mark, [&](const QJsonObject &r) {
                     return queryValue(r, QStringLiteral("categoryTitle")) == title;
                 }).isEmpty());
        QVERIFY(waitForResults());

        mark = m_store.mark();
        QQuickItem *entry = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            return (entry = findVisibleWith(m_store.store(), QStringLiteral("storeSubTitleEntry"),
                                            "value", subTitle)) != nullptr;
        }));
        QVERIFY(m_store.clickPlaced(entry));
        const QJsonObject filtered = waitForSearch(mark, [&](const QJsonObject &r) {
            return queryValue(r, QStringLiteral("categorySubTitle")) == subTitle;
        });
        QCOMPARE(queryValue(filtered, QStringLiteral("categoryTitle")), title);
        QVERIFY(waitForResults());

        mark = m_store.mark();
        QVERIFY(m_store.clickPlaced(findVisibleWith(
            m_store.store(), QStringLiteral("storeSearchTag"), "text", QStringLiteral("全部"))));
        const QJsonObject all = waitForAnySearch(mark);
        QVERIFY(!all.isEmpty());
        QCOMPARE(queryValue(all, QStringLiteral("categoryTitle")), QString());
        QCOMPARE(queryValue(all, QStringLiteral("categorySubTitle")), QString());
        QVERIFY(waitForResults());
        QVERIFY(!m_store.find(QStringLiteral("storeCateSubTitleRow")));
        QCOMPARE(m_store.requestsSince(mark, kSearchPath).size(), 1);
    }

    void loginTabs_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("personal centre") << QStringLiteral("storeTabProfile");
        QTest::newRow("follows") << QStringLiteral("storeTabWatch");
        QTest::newRow("install records") << QStringLiteral("storeTabInstall");
    }

    // The account's tabs open the login dialog while logged out and keep the tab shown.
    void loginTabs()
    {
        QFETCH(QString, button);
        QVERIFY(!m_store.evaluate(QStringLiteral("User.logined")).toBool());
        QVERIFY(m_store.openStore());
        QVERIFY(m_store.clickOn(button));
        QVERIFY(QTest::qWaitFor([this] {
            return m_store.evaluate(QStringLiteral("zDialogSet.accountLoader.item"))
                       .value<QObject *>() != nullptr;
        }));
        QCOMPARE(inStore(QStringLiteral("storeUIManager.currentTab")).toString(),
                 QStringLiteral("精品推荐"));
        QVERIFY(m_store.find(QStringLiteral("storeHome")));
    }

    // Logged in, the personal centre shows the account's name; the user button opens it, and
    // "退出登录" logs out once the user confirmed it, leaving that tab for the search of all
    // packages.
    void profileAndLogout()
    {
        QVERIFY(m_store.login(QStringLiteral("storewindowuser")));
        QVERIFY(m_store.openStore());
        QQuickItem *user = m_store.waitFor(QStringLiteral("storeUserButton"));
        QVERIFY(user);
        QVERIFY(m_store.clickOn(QStringLiteral("storeTabProfile")));
        QQuickItem *name = m_store.waitFor(QStringLiteral("storeProfileName"));
        QVERIFY(name);
        QCOMPARE(name->property("text").toString(), QStringLiteral("storewindowuser"));
        QCOMPARE(user->property("text").toString(), QStringLiteral("storewindowuser"));

        QVERIFY(m_store.clickOn(QStringLiteral("storeTabWatch")));
        QVERIFY(m_store.clickOn(QStringLiteral("storeUserButton")));
        QTRY_COMPARE(inStore(QStringLiteral("storeUIManager.currentTab")).toString(),
                     QStringLiteral("个人中心"));
        QVERIFY(m_store.evaluate(QStringLiteral("User.logined")).toBool());

        QVERIFY(m_store.clickOn(QStringLiteral("storeLogoutButton")));
        QTRY_COMPARE(m_store.tipText(), QStringLiteral("确定退出登录吗？"));
        // Still logged in while the question is open.
        QVERIFY(m_store.evaluate(QStringLiteral("User.logined")).toBool());
        m_store.evaluate(QStringLiteral("zDialogSet.messageLoader.item.acceptRequested()"));
        QVERIFY(QTest::qWaitFor(
            [this] { return !m_store.evaluate(QStringLiteral("User.logined")).toBool(); }));
        QCOMPARE(inStore(QStringLiteral("storeUIManager.currentTab")).toString(),
                 QStringLiteral("全部"));
        QVERIFY(QTest::qWaitFor(
            [&] { return user->property("text").toString() == QStringLiteral("尚未\n登录"); }));
    }

    // Opening by a use once the titles are known asks for no initial parameters and searches
    // that use at once.
    void openByUse()
    {
        QVERIFY(openWithTitles());
        // What the open store asked the catalogue for is answered before it closes: a request
        // its close aborts may still reach the server after the mark below (on a slow build it
        // did), where it would count as asked by the next open.
        QVERIFY(QTest::qWaitFor([this] {
            return !m_store.evaluate(QStringLiteral("Store.requesting()")).toBool() &&
                m_store.evaluate(QStringLiteral("Store.waitingCount()")).toInt() == 0;
        }));
        QVERIFY(m_store.closeStore());
        // What the welcome panel asked the catalogue for has been answered.
        QVERIFY(QTest::qWaitFor(
            [this] { return !m_store.evaluate(QStringLiteral("Store.requesting()")).toBool(); }));

        const int mark = m_store.mark();
        m_store.evaluate(QStringLiteral("zMainWindow.enterStoreByUse(\"背景\")"));
        QVERIFY(QTest::qWaitFor([this] { return m_store.store() != nullptr; }));
        const QJsonObject request = waitForAnySearch(mark);
        QVERIFY2(!request.isEmpty(), "no search request");
        QCOMPARE(queryValue(request, QStringLiteral("categoryUse")), QStringLiteral("背景"));
        QCOMPARE(queryValue(request, QStringLiteral("pageIndex")), QStringLiteral("1"));
        QCOMPARE(inStore(QStringLiteral("storeUIManager.currentTab")).toString(),
                 QStringLiteral("全部"));
        QVERIFY(!inStore(QStringLiteral("storeUIManager.waitingSearch")).toBool());
        QVERIFY(waitForResults());
        QVERIFY(m_store.requestsSince(mark, kInitParasPath).isEmpty());
        QCOMPARE(m_store.requestsSince(mark, kSearchPath).size(), 1);
    }

    // A tile opens its package; "返回" closes the package, then leaves the store.
    void tileOpensDetailAndBackLeaves()
    {
        QVERIFY(openWithTitles());
        QVERIFY(typeSearch(m_packageName));
        QVERIFY(waitForResults());
        QQuickItem *name = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            name = findVisibleWith(m_store.store(), QStringLiteral("storeViewItemName"), "text",
                                   m_packageName);
            return name != nullptr;
        }));
        QVERIFY(m_store.clickPlaced(name));
        QVERIFY(QTest::qWaitFor([this] {
            return inStore(QStringLiteral("storeUIManager.showPackageDetail")).toBool();
        }));
        QCOMPARE(inStore(QStringLiteral("storeUIManager.detailPackageId")).toLongLong(),
                 m_packageId);
        QVERIFY(m_store.waitFor(QStringLiteral("storePackageDetail")));
        QVERIFY(!m_store.find(QStringLiteral("storeSearchResult")));

        QVERIFY(m_store.clickOn(QStringLiteral("backButton")));
        QVERIFY(QTest::qWaitFor([this] {
            return !inStore(QStringLiteral("storeUIManager.showPackageDetail")).toBool();
        }));
        QVERIFY(m_store.store());
        QVERIFY(m_store.waitFor(QStringLiteral("storeSearchResult")));
        QCOMPARE(inStore(QStringLiteral("storeUIManager.currentTab")).toString(),
                 QStringLiteral("全部"));

        QVERIFY(m_store.clickOn(QStringLiteral("backButton")));
        QVERIFY(QTest::qWaitFor([this] { return m_store.store() == nullptr; }));
    }

    // A package opened from the home page closes for the home entries: the search bar's "首页"
    // and the left dock's "精品推荐", both of which name the tab already shown.
    void homeEntriesLeavePackage_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("text");
        QTest::newRow("home tag") << QStringLiteral("storeSearchTag") << QStringLiteral("首页");
        QTest::newRow("featured tab") << QStringLiteral("storeTabBoutique") << QString();
    }

    void homeEntriesLeavePackage()
    {
        QFETCH(QString, entry);
        QFETCH(QString, text);
        QVERIFY(m_store.openStore());
        QVERIFY(m_store.waitFor(QStringLiteral("storeHomeBlock"), 20000));
        // The home page's advert opens its package.
        QQuickItem *advert = m_store.waitFor(QStringLiteral("adImage"), 20000);
        QVERIFY(advert);
        QVERIFY(m_store.clickPlaced(advert));
        QVERIFY(QTest::qWaitFor([this] {
            return inStore(QStringLiteral("storeUIManager.showPackageDetail")).toBool();
        }));
        QQuickItem *page = m_store.waitFor(QStringLiteral("storePackageDetail"));
        QVERIFY(page);
        QTRY_VERIFY(page->property("zisPackage").isValid() &&
                    !page->property("zisPackage").isNull());
        ZStoreWindowTest::saveScreenshot(m_store.window(),
                                         QStringLiteral("home-package-") + QTest::currentDataTag());

        QQuickItem *button = text.isEmpty() ? m_store.find(entry)
                                            : findVisibleWith(m_store.store(), entry, "text", text);
        QVERIFY(button);
        QVERIFY(m_store.clickPlaced(button));
        QVERIFY(QTest::qWaitFor([this] {
            return !inStore(QStringLiteral("storeUIManager.showPackageDetail")).toBool();
        }));
        QCOMPARE(inStore(QStringLiteral("storeUIManager.currentTab")).toString(),
                 QStringLiteral("精品推荐"));
        QVERIFY(m_store.waitFor(QStringLiteral("storeHomeBlock")));
        QCOMPARE(m_store.find(QStringLiteral("storePackageDetail")), nullptr);
        ZStoreWindowTest::saveScreenshot(m_store.window(),
                                         QStringLiteral("home-again-") + QTest::currentDataTag());
    }

    // The title bar's button leaves the store for the design view.
    void designViewButtonLeaves()
    {
        QVERIFY(m_store.openStore());
        QVERIFY(m_store.clickOn(QStringLiteral("designViewButton")));
        QVERIFY(QTest::qWaitFor([this] { return m_store.store() == nullptr; }));
    }
};

ZEKRA_TEST_MAIN(TestZStoreWindow)
#include "tst_zstorewindow.moc"
