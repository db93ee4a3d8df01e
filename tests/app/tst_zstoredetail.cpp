// The store's package detail page in the real main window against a seeded store server:
// installing free and paid packages (logged in and out, with too few and enough credits, too
// new for the program), a free install made while logged out and recorded after the next
// login, following, the preview thumbnails, leaving the page and coming back,
// a download that fails because the server's file no longer matches the catalogue, and a
// download cancelled while a canned peer holds it. Every action is a click on the window; what
// went to the server is read from its request log.
#include "Store/StoreExport.h"
#include "Store/ZNetHelper.h"
#include "Store/ZPackagesDownloader.h"
#include "ZCannedReplyServer.h"
#include "ZQuickItems.h"
#include "ZStoreWindowTest.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QStringList>
#include <QTest>

namespace {

// The seeded catalogue's packages by id (the seed inserts them in catalogue order).
constexpr int kPaidTemplate = 1; // price 8
constexpr int kFreeBackground = 2;
constexpr int kPaidEffect = 3; // price 5
constexpr int kFreeSymbol = 4;
constexpr int kFreeShapeStyle = 5;
constexpr int kFreePhotoFrame = 6;
constexpr int kPaidMaskFrame = 7; // price 3
constexpr int kFreeFrame = 8;

const QString kBuyer = QStringLiteral("detailbuyer");

QString downloadPath(int id)
{
    return QStringLiteral("/api/v1/store/packages/%1").arg(id);
}

QString infoPath(int id)
{
    return QStringLiteral("/api/v1/store/packages/%1/info").arg(id);
}

} // namespace

class TestZStoreDetail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_store.start()); }

    void cleanupTestCase() { m_store.stop(); }

    void cleanup()
    {
        QVERIFY(m_store.closeTip());
        if (m_store.evaluate(QStringLiteral("User.logined")).toBool())
            QVERIFY(m_store.logout());
        QVERIFY(m_store.closeStore());
        m_store.setStoreUrl();
        const QStringList warnings = m_store.takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void install_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("logIn");
        // Negative: the buyer's credits stay as they are.
        QTest::addColumn<double>("credits");
        // 0: the catalogue's soft version stays.
        QTest::addColumn<double>("softVersion");
        QTest::addColumn<bool>("purchases");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("installs");

        QTest::newRow("free, logged out")
            << kFreeBackground << false << -1.0 << 0.0 << false << QString() << true;
        QTest::newRow("free, logged in")
            << kFreeSymbol << true << -1.0 << 0.0 << false << QString() << true;
        QTest::newRow("the program's own version")
            << kFreeShapeStyle << false << -1.0 << 3.0 << false << QString() << true;
        QTest::newRow("a newer version")
            << kFreePhotoFrame << false << -1.0 << 3.1 << false
            << QStringLiteral("需要更新软件版本才能使用该包！") << false;
        QTest::newRow("paid, logged out") << kPaidEffect << false << -1.0 << 0.0 << false
                                          << QStringLiteral("该包需要积分下载，请先登录!") << false;
        QTest::newRow("paid, too few credits") << kPaidEffect << true << 4.0 << 0.0 << true
                                               << QStringLiteral("积分不够，请充值！") << false;
        QTest::newRow("paid, enough credits")
            << kPaidMaskFrame << true << 100.0 << 0.0 << true << QString() << true;
    }

    // The install button checks the program's version, the login and the credits before it
    // downloads; a free package downloads at once, a paid one only after the purchase.
    void install()
    {
        QFETCH(int, id);
        QFETCH(bool, logIn);
        QFETCH(double, credits);
        QFETCH(double, softVersion);
        QFETCH(bool, purchases);
        QFETCH(QString, tip);
        QFETCH(bool, installs);

        if (softVersion > 0)
            QVERIFY(m_store.server().execute(
                QStringLiteral("UPDATE packages SET soft_version = ? WHERE id = ?"),
                { softVersion, id }));
        if (logIn)
            QVERIFY(m_store.login(kBuyer));
        if (credits >= 0)
            QVERIFY(m_store.server().setCredits(m_store.accountId(kBuyer), credits));
        const QString guid = localGuid(id);
        QVERIFY(!installedLocally(guid));
        QVERIFY(openPackage(id));

        QQuickItem *count = m_store.waitFor(QStringLiteral("downCountText"));
        QVERIFY(count);
        const QString countBefore = count->property("text").toString();
        const int before = m_store.mark();
        QVERIFY(m_store.clickOn(QStringLiteral("installButton")));
        if (installs) {
            QTRY_VERIFY_WITH_TIMEOUT(m_store.find(QStringLiteral("installedText")), 20000);
            QVERIFY(!m_store.find(QStringLiteral("installButton")));
            QVERIFY(installedLocally(guid));
            QCOMPARE(m_store.requestsSince(before, downloadPath(id)).size(), 1);
            // The count shown follows the install the server counted, without a reload.
            const qint64 counted =
                m_store.server()
                    .rows(QStringLiteral("SELECT down_count FROM packages WHERE id = ?"), { id })
                    .value(0)
                    .value(QStringLiteral("down_count"))
                    .toLongLong();
            QCOMPARE(count->property("text").toString(), QStringLiteral("已下载%1次").arg(counted));
            QVERIFY(count->property("text").toString() != countBefore);
        } else if (purchases) {
            QTRY_COMPARE(purchaseRequests(before, id), 1);
        }
        if (!tip.isEmpty())
            QTRY_COMPARE(m_store.tipText(), tip);
        else
            QCOMPARE(m_store.tipText(), QString());
        QCOMPARE(purchaseRequests(before, id), purchases ? 1 : 0);
        if (!installs) {
            // The wait proves that nothing is downloaded: a download would reach the local
            // server well within 200 ms, and nothing marks one that is not sent. The page still
            // offers the install.
            QTest::qWait(200);
            QCOMPARE(m_store.requestsSince(before, downloadPath(id)).size(), 0);
            QVERIFY(!installedLocally(guid));
            QVERIFY(m_store.find(QStringLiteral("installButton")));
            QVERIFY(!m_store.find(QStringLiteral("installedText")));
        }
    }

    // With a session the server no longer knows, an install installs nothing: the server says
    // the login expired, the login dialog opens saying so, and once the user has logged in
    // again the install goes on and the server records it.
    void installWithExpiredSession()
    {
        const int id = kFreePhotoFrame;
        QVERIFY(m_store.server().execute(
            QStringLiteral("UPDATE packages SET soft_version = 1 WHERE id = ?"), { id }));
        QVERIFY(m_store.login(kBuyer));
        const qint64 account = m_store.accountId(kBuyer);
        const QString guid = localGuid(id);
        QVERIFY(!installedLocally(guid));
        QVERIFY(openPackage(id));
        QVERIFY(m_store.server().execute(QStringLiteral("DELETE FROM login_sessions")));

        QVERIFY(m_store.clickOn(QStringLiteral("installButton")));
        const QString dialogTip =
            QStringLiteral("zDialogSet.accountLoader.item && zDialogSet.accountLoader.item.visible"
                           " ? String(zDialogSet.accountLoader.item.tipText) : ''");
        QTRY_COMPARE_WITH_TIMEOUT(m_store.evaluate(dialogTip).toString(),
                                  QStringLiteral("登录已过期，请重新登录"), 20000);
        QVERIFY(!m_store.evaluate(QStringLiteral("User.logined")).toBool());
        QVERIFY(!installedLocally(guid));
        QVERIFY(m_store.find(QStringLiteral("installButton")));
        QCOMPARE(installRecords(account, id), 0);
        ZStoreWindowTest::saveScreenshot(m_store.window(), QStringLiteral("install-expired"));
        m_store.evaluate(QStringLiteral("zDialogSet.accountLoader.item.close()"));
        QTRY_VERIFY(
            m_store.evaluate(QStringLiteral("zDialogSet.accountLoader.item === null")).toBool());

        QVERIFY(m_store.login(kBuyer));
        QTRY_VERIFY_WITH_TIMEOUT(m_store.find(QStringLiteral("installedText")), 20000);
        QVERIFY(installedLocally(guid));
        QCOMPARE(installRecords(account, id), 1);
        QCOMPARE(m_store.tipText(), QString());
    }

    // A free package installed while logged out is recorded for the account that logs in
    // next: 安装记录 lists it, and a later login of the account records nothing more.
    void freeInstallRecordedAfterLogin()
    {
        const int id = kFreeFrame;
        const QString recordPath = QStringLiteral("/api/v1/store/packages/installs/%1").arg(id);
        const qint64 account = m_store.accountId(kBuyer);
        const QString guid = localGuid(id);
        QVERIFY(!installedLocally(guid));
        // The package leaves the library again: a later test installs it.
        const auto removeInstalled = qScopeGuard([&] {
            m_store.evaluate(QStringLiteral("Resource.removePackageByGuid(\"%1\")").arg(guid));
        });
        QVERIFY(openPackage(id));
        QVERIFY(m_store.clickOn(QStringLiteral("installButton")));
        QTRY_VERIFY_WITH_TIMEOUT(m_store.find(QStringLiteral("installedText")), 20000);
        QVERIFY(installedLocally(guid));
        QVERIFY(downloader().freeInstalls().contains(id));
        if (account > 0)
            QCOMPARE(installRecords(account, id), 0);

        int mark = m_store.mark();
        QVERIFY(m_store.login(kBuyer));
        QTRY_COMPARE(installRecords(m_store.accountId(kBuyer), id), 1);
        QTRY_VERIFY(!downloader().freeInstalls().contains(id));
        QCOMPARE(m_store.requestsSince(mark, recordPath).size(), 1);
        QVERIFY(m_store.closeStore());
        QVERIFY(m_store.openStore(QStringLiteral("安装记录")));
        QTRY_VERIFY(m_store.packageTile(id));

        QVERIFY(m_store.logout());
        mark = m_store.mark();
        QVERIFY(m_store.login(kBuyer));
        QVERIFY(m_store.closeStore());
        QVERIFY(m_store.openStore(QStringLiteral("安装记录")));
        QTRY_VERIFY(m_store.packageTile(id));
        QCOMPARE(m_store.requestsSince(mark, recordPath).size(), 0);
        QCOMPARE(installRecords(m_store.accountId(kBuyer), id), 1);
    }

    // An install the server cannot be reached for says so, with "重试", which installs once
    // the server is back.
    void installServerStopped()
    {
        const int id = kPaidTemplate;
        QVERIFY(m_store.login(kBuyer));
        QVERIFY(m_store.server().setCredits(m_store.accountId(kBuyer), 100));
        const QString guid = localGuid(id);
        QVERIFY(!installedLocally(guid));
        QVERIFY(openPackage(id));
        QCOMPARE(m_store.server().stop(), 0);
        QVERIFY(m_store.clickOn(QStringLiteral("installButton")));
        QTRY_COMPARE_WITH_TIMEOUT(m_store.tipText(), QStringLiteral("服务器连接失败"), 25000);
        QVERIFY(!installedLocally(guid));
        QVERIFY(m_store.server().start());
        m_store.setStoreUrl();
        m_store.evaluate(QStringLiteral("zDialogSet.messageLoader.item.acceptRequested()"));
        QTRY_VERIFY_WITH_TIMEOUT(m_store.find(QStringLiteral("installedText")), 20000);
        QVERIFY(installedLocally(guid));
        // The restarted server has another port: the store learns its pictures' folder anew
        // when it opens, so that the next tests' pictures load.
        QVERIFY(m_store.closeStore());
        QVERIFY(m_store.openStore());
        const QString port = QStringLiteral(":%1/").arg(m_store.server().port());
        QTRY_VERIFY(
            m_store.evaluate(QStringLiteral("Store.packageDesDir")).toString().contains(port));
        // The pictures asked for while the server was stopped said so; nothing else may have.
        for (const QString &warning : m_store.takeQmlWarnings())
            QVERIFY2(warning.contains(QLatin1String("Connection refused")), qPrintable(warning));
    }

    void follow_data()
    {
        QTest::addColumn<bool>("logIn");
        QTest::newRow("logged out") << false;
        QTest::newRow("logged in") << true;
    }

    // Following needs a login; logged in, each click sends the new state and flips the image
    // at once.
    void follow()
    {
        QFETCH(bool, logIn);
        if (logIn)
            QVERIFY(m_store.login(kBuyer));
        QVERIFY(openPackage(kPaidTemplate));
        QQuickItem *button = m_store.find(QStringLiteral("attentionButton"));
        QVERIFY(button);
        QVERIFY(imageName(button).endsWith(QLatin1String("attentionAdd.png")));

        const QString path =
            QStringLiteral("/api/v1/store/packages/attentions/%1").arg(kPaidTemplate);
        int before = m_store.mark();
        QVERIFY(m_store.clickOn(QStringLiteral("attentionButton")));
        if (!logIn) {
            QTRY_COMPARE(m_store.tipText(), QStringLiteral("关注操作需要登录才能使用!"));
            // The wait proves that no follow is sent without a login: it would reach the local
            // server well within 200 ms, and nothing marks one that is not sent.
            QTest::qWait(200);
            QVERIFY(m_store.requestsSince(before, path).isEmpty());
            QVERIFY(imageName(button).endsWith(QLatin1String("attentionAdd.png")));
            return;
        }
        QVERIFY(imageName(button).endsWith(QLatin1String("attentionCancel.png")));
        QTRY_COMPARE(m_store.requestsSince(before, path).size(), 1);
        QJsonObject sent = m_store.requestsSince(before, path).first();
        QCOMPARE(sent.value(QStringLiteral("method")).toString(), QStringLiteral("PUT"));
        QCOMPARE(sent.value(QStringLiteral("query")).toObject().value(QStringLiteral("status")),
                 QJsonValue(QStringLiteral("1")));
        QCOMPARE(m_store.server()
                     .rows(QStringLiteral("SELECT 1 FROM attentions WHERE account_id = ? AND"
                                          " package_id = ?"),
                           { m_store.accountId(kBuyer), kPaidTemplate })
                     .size(),
                 1);

        // The page shows the server's state when it opens again; a second click unfollows.
        QVERIFY(m_store.closeStore());
        QVERIFY(openPackage(kPaidTemplate));
        button = m_store.find(QStringLiteral("attentionButton"));
        QVERIFY(imageName(button).endsWith(QLatin1String("attentionCancel.png")));
        before = m_store.mark();
        QVERIFY(m_store.clickOn(QStringLiteral("attentionButton")));
        QVERIFY(imageName(button).endsWith(QLatin1String("attentionAdd.png")));
        QTRY_COMPARE(m_store.requestsSince(before, path).size(), 1);
        sent = m_store.requestsSince(before, path).first();
        QCOMPARE(sent.value(QStringLiteral("query")).toObject().value(QStringLiteral("status")),
                 QJsonValue(QStringLiteral("0")));
        QCOMPARE(m_store.tipText(), QString());
    }

    // Three thumbnails of five overviews at a time: "next" moves them on until the last one
    // shows, "previous" back; hovering a thumbnail shows it large.
    void previews()
    {
        ZStoreServerFixture::PackageRow row;
        row.name = QStringLiteral("Five pictures");
        row.cateTitle = QStringLiteral("符号");
        for (int i = 1; i <= 5; ++i)
            row.overviews << QStringLiteral("overview%1.png").arg(i);
        const QByteArray bytes("five overviews");
        const int id = int(m_store.server().addPackage(row, bytes));
        QVERIFY(id > 0);
        const QString md5 =
            m_store.server()
                .rows(QStringLiteral("SELECT md5 FROM packages WHERE id = ?"), { id })
                .first()
                .value(QStringLiteral("md5"))
                .toString();
        const QString folder = m_store.server().dataDir() + QStringLiteral("/packageDes/") + md5;
        QVERIFY(QDir().mkpath(folder));
        // The pictures, and the icon that the package's tiles show.
        for (int i = 0; i <= 5; ++i) {
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 60, 200, 200));
            const QString name =
                i == 0 ? QStringLiteral("icon.png") : QStringLiteral("overview%1.png").arg(i);
            QVERIFY(picture.save(folder + QLatin1Char('/') + name));
        }
        QVERIFY(openPackage(id));

        QQuickItem *page = m_store.find(QStringLiteral("storePackageDetail"));
        QVERIFY(page);
        QQuickItem *large = m_store.find(QStringLiteral("largePreview"));
        QVERIFY(large);
        QTRY_COMPARE(large->property("status").toInt(), 1 /* Image.Ready */);
        QVERIFY(large->property("source").toUrl().toString().endsWith(md5 + "/overview1.png"));

        struct Step
        {
            int firstIndex;
            bool previous;
            bool next;
        };
        const Step steps[] = { { 0, false, true }, { 1, true, true }, { 2, true, false } };
        for (const Step &step : steps) {
            QCOMPARE(page->property("currentFirstIndex").toInt(), step.firstIndex);
            QCOMPARE(m_store.find(QStringLiteral("previewPrevious"))->isEnabled(), step.previous);
            QCOMPARE(m_store.find(QStringLiteral("previewNext"))->isEnabled(), step.next);
            const QList<QQuickItem *> thumbnails =
                visibleItemsByPosition(m_store.store(), QStringLiteral("previewThumbnail"));
            QCOMPARE(thumbnails.size(), 3);
            QVERIFY(m_store.clickOn(QStringLiteral("previewNext")));
        }
        // A click on the disabled "next" changes nothing.
        QCOMPARE(page->property("currentFirstIndex").toInt(), 2);
        QVERIFY(m_store.clickOn(QStringLiteral("previewPrevious")));
        QCOMPARE(page->property("currentFirstIndex").toInt(), 1);

        // Thumbnails 2, 3 and 4 show; hovering the last shows overview4 large.
        const QList<QQuickItem *> thumbnails =
            visibleItemsByPosition(m_store.store(), QStringLiteral("previewThumbnail"));
        QCOMPARE(thumbnails.size(), 3);
        QTest::mouseMove(m_store.window(), centreOf(thumbnails.last()));
        QTRY_VERIFY(large->property("source").toUrl().toString().endsWith(md5 + "/overview4.png"));
        QTRY_COMPARE(large->property("status").toInt(), 1 /* Image.Ready */);
    }

    void leave_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("searchText");
        QTest::newRow("back") << QStringLiteral("back") << QString();
        QTest::newRow("another tab") << QStringLiteral("tab") << QString();
        QTest::newRow("a tag") << QStringLiteral("tagButton") << QStringLiteral("tag:");
        QTest::newRow("the author") << QStringLiteral("authorLink") << QStringLiteral("author:");
    }

    // Leaving the page clears the package id, so the same package opened again is asked for
    // again; a tag and the author search the store for their packages.
    void leave()
    {
        QFETCH(QString, how);
        QFETCH(QString, searchText);
        QVERIFY(openPackage(kFreeFrame));
        QString clickedText;
        if (how == QLatin1String("back")) {
            QVERIFY(m_store.clickOn(QStringLiteral("backButton")));
        } else if (how == QLatin1String("tab")) {
            QVERIFY(m_store.clickOn(QStringLiteral("storeTabNew")));
        } else {
            QQuickItem *item = scrollTo(how);
            QVERIFY(item);
            clickedText = item->property("text").toString();
            QVERIFY(!clickedText.isEmpty());
            QVERIFY(m_store.clickOn(how));
        }
        QTRY_VERIFY(
            !m_store.evaluateInStore(QStringLiteral("storeUIManager.showPackageDetail")).toBool());
        QVERIFY(m_store.evaluateInStore(QStringLiteral("storeUIManager.detailPackageId == null"))
                    .toBool());
        if (!searchText.isEmpty()) {
            QCOMPARE(m_store.evaluateInStore(QStringLiteral("storeUIManager.currentSearchText"))
                         .toString(),
                     searchText + clickedText);
            QCOMPARE(
                m_store.evaluateInStore(QStringLiteral("storeUIManager.currentTab")).toString(),
                QStringLiteral("全部"));
        }

        const int before = m_store.mark();
        QVERIFY(openPackage(kFreeFrame));
        QCOMPARE(m_store.requestsSince(before, infoPath(kFreeFrame)).size(), 1);
    }

    // A package file that no longer matches the catalogue fails to install: the page says so
    // and offers the install again.
    void changedPackageFile()
    {
        const QList<QVariantMap> rows = m_store.server().rows(
            QStringLiteral("SELECT file_name, size FROM packages WHERE id = ?"), { kFreeFrame });
        QCOMPARE(rows.size(), 1);
        QFile file(m_store.server().dataDir() + QStringLiteral("/packages/") +
                   rows.first().value(QStringLiteral("file_name")).toString());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray changed(int(rows.first().value(QStringLiteral("size")).toLongLong()), 'x');
        QCOMPARE(file.write(changed), qint64(changed.size()));
        file.close();
        const QString guid = localGuid(kFreeFrame);
        QVERIFY(openPackage(kFreeFrame));

        const int before = m_store.mark();
        QVERIFY(m_store.clickOn(QStringLiteral("installButton")));
        QTRY_COMPARE_WITH_TIMEOUT(m_store.tipText(), QStringLiteral("安装失败，请稍后再试"), 20000);
        QCOMPARE(m_store.requestsSince(before, downloadPath(kFreeFrame)).size(), 1);
        QVERIFY(!installedLocally(guid));
        QVERIFY(!m_store.find(QStringLiteral("installedText")));
        QVERIFY(!m_store.find(QStringLiteral("installProgressRow")));
        QQuickItem *button = m_store.find(QStringLiteral("installButton"));
        QVERIFY(button);
        QVERIFY(button->isEnabled());
    }

    // While a download runs the page shows its progress; a click on the turning image cancels
    // it, and the page offers the install again without a failure tip.
    void cancelInstall()
    {
        ZCannedReplyServer peer;
        QVERIFY(peer.start());
        peer.status = "404 Not Found";
        peer.body = "not found";
        const int id = 77;
        const QJsonObject basicInfo { { "id", id },
                                      { "md5", "0123456789abcdef0123456789abcdef" },
                                      { "localGuid", "D0000000-0000-4000-8000-000000000077" },
                                      { "name", "Held package" },
                                      { "price", 0 },
                                      { "size", 4096 },
                                      { "softVersion", 1 },
                                      { "subDir", "" },
                                      { "date", "2026-01-02" },
                                      { "downCount", 0 },
                                      { "authorId", 1 } };
        const QJsonObject info { { "statusCode", "s000009" },
                                 { "message",
                                   QJsonObject { { "basicInfo", basicInfo },
                                                 { "tags", QJsonArray() },
                                                 { "overviews", QJsonArray() },
                                                 { "relationShips", QJsonArray() },
                                                 { "author", "someone" },
                                                 { "attention", false } } } };
        peer.setRoute(infoPath(id).toUtf8(), "200 OK", QByteArray(),
                      QJsonDocument(info).toJson(QJsonDocument::Compact));
        peer.hold(downloadPath(id).toUtf8());
        QVERIFY(m_store.openStore());
        m_store.setStoreUrl(peer.url());
        m_store.evaluateInStore(QStringLiteral("storeUIManager.detailPackageId = %1;"
                                               " storeUIManager.showPackageDetail = true")
                                    .arg(id));
        QVERIFY(m_store.waitFor(QStringLiteral("attentionButton")));

        QVERIFY(m_store.clickOn(QStringLiteral("installButton")));
        QTRY_COMPARE(peer.waiting(downloadPath(id).toUtf8()), 1);
        QQuickItem *progress = m_store.find(QStringLiteral("installProgressText"));
        QVERIFY(progress);
        QCOMPARE(progress->property("text").toString(), QStringLiteral("已安裝0%, 请稍等。"));
        QQuickItem *button = m_store.find(QStringLiteral("installButton"));
        QVERIFY(button);
        QVERIFY(!button->isEnabled());

        QVERIFY(m_store.clickOn(QStringLiteral("installLoading")));
        QTRY_VERIFY(
            m_store.evaluate(QStringLiteral("Downloader.downloadList.length === 0")).toBool());
        QTRY_VERIFY(button->isEnabled());
        QVERIFY(!m_store.find(QStringLiteral("installProgressRow")));
        QVERIFY(!m_store.find(QStringLiteral("installedText")));
        // The wait proves that a cancelled download shows no tip: the download's failure would
        // reach the page well within 200 ms, and nothing marks a tip that is not shown.
        QTest::qWait(200);
        QCOMPARE(m_store.tipText(), QString());
    }

    // A picture whose server takes the connection and then says nothing fails after the
    // store's transfer timeout, as every store request does, instead of loading for ever (the
    // page then shows its placeholder).
    void stalledPicture()
    {
        ZCannedReplyServer peer;
        QVERIFY(peer.start());
        peer.silent = true;
        QVERIFY(openPackage(kFreeFrame));
        zekra_test::setStoreTransferTimeout(1000);
        const auto restore = qScopeGuard([] { zekra_test::setStoreTransferTimeout(0); });
        // The pictures' folder moves to the peer, and the pictures shown load again from there.
        m_store.evaluate(QStringLiteral("Store.packageDesDir = \"%1/packageDes\"").arg(peer.url()));
        QQuickItem *large = m_store.find(QStringLiteral("largePreview"));
        QVERIFY(large);
        QTRY_VERIFY(large->property("source").toUrl().toString().startsWith(peer.url()));
        QTRY_VERIFY(peer.connections > 0);

        QVERIFY2(waitForLoaded(m_store.window(), 15000),
                 qPrintable(loadingSources(m_store.window()).join(QLatin1Char('\n'))));
        QCOMPARE(large->property("status").toInt(), 3 /* Image.Error */);
        // Each picture that timed out says so (a transfer timeout cancels the request).
        const QStringList warnings = m_store.takeQmlWarnings();
        QVERIFY(!warnings.isEmpty());
        for (const QString &warning : warnings)
            QVERIFY2(warning.endsWith(QLatin1String("QML Image: Operation canceled")),
                     qPrintable(warning));
    }

private:
    // Opens the store and the detail page of the package, as a click on its tile does, and
    // waits until the page shows it.
    bool openPackage(int id)
    {
        if (!m_store.store() && !m_store.openStore())
            return false;
        const int before = m_store.mark();
        m_store.evaluateInStore(QStringLiteral("storeUIManager.detailPackageId = %1;"
                                               " storeUIManager.showPackageDetail = true")
                                    .arg(id));
        if (!QTest::qWaitFor(
                [&] { return m_store.find(QStringLiteral("attentionButton")) != nullptr; })) {
            qWarning() << "the detail page did not show package" << id;
            return false;
        }
        const int asked = m_store.requestsSince(before, infoPath(id)).size();
        if (asked != 1) {
            qWarning() << "the detail page asked for package" << id << asked << "times";
            return false;
        }
        // The page's pictures come over HTTP from the store server and are decoded on the
        // engine's picture thread, with the home page's pictures that began loading when the
        // store opened; on a busy machine that can take more than the usual 5 s. A picture
        // whose transfer stalls fails after the store's 20 s transfer timeout.
        if (!waitForLoaded(m_store.window(), 30000)) {
            qWarning() << "the detail page of package" << id
                       << "is still loading:" << loadingSources(m_store.window());
            return false;
        }
        // Every picture of the seeded store exists on the server.
        const QStringList failed = failedSources(m_store.window());
        if (!failed.isEmpty()) {
            qWarning() << "the detail page of package" << id << "failed to load:" << failed;
            return false;
        }
        return true;
    }

    // Scrolls the detail view until the item named name shows, as the user's wheel would.
    QQuickItem *scrollTo(const QString &name)
    {
        QQuickItem *item = m_store.waitFor(name);
        QQuickItem *view = m_store.find(QStringLiteral("storeDetailView"));
        if (!item || !view)
            return nullptr;
        auto *content = view->property("contentItem").value<QQuickItem *>();
        const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
        const qreal bottom = qMax(0.0, view->property("contentHeight").toReal() - view->height());
        view->setProperty("contentY", qBound(0.0, top - 20, bottom));
        return waitForFrame(m_store.window()) ? item : nullptr;
    }

    QString localGuid(int id)
    {
        const QList<QVariantMap> rows = m_store.server().rows(
            QStringLiteral("SELECT local_guid FROM packages WHERE id = ?"), { id });
        return rows.isEmpty() ? QString()
                              : rows.first().value(QStringLiteral("local_guid")).toString();
    }

    // The installs of package id that the server recorded for the account.
    int installRecords(qint64 account, int id)
    {
        return m_store.server()
            .rows(QStringLiteral("SELECT 1 FROM installs WHERE account_id = ? AND package_id = ?"),
                  { account, id })
            .size();
    }

    bool installedLocally(const QString &guid) const
    {
        return m_store
            .evaluate(QStringLiteral("Resource.findPackageByLocalGuid(\"%1\") !== null").arg(guid))
            .toBool();
    }

    int purchaseRequests(int mark, int id) const
    {
        int count = 0;
        const QString suffix = QStringLiteral("/credits/packageCredits/%1").arg(id);
        for (const QJsonObject &request : m_store.requestsSince(mark)) {
            if (request.value(QStringLiteral("path")).toString().endsWith(suffix)) {
                if (request.value(QStringLiteral("method")).toString() != QLatin1String("PUT"))
                    return -1;
                ++count;
            }
        }
        return count;
    }

    static QString imageName(QQuickItem *image)
    {
        return image ? image->property("source").toUrl().toString() : QString();
    }

    ZStoreWindowTest m_store;
};

ZEKRA_TEST_MAIN(TestZStoreDetail)
#include "tst_zstoredetail.moc"
