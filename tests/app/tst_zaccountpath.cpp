// A new user's way from registration to a published package, and the package's way through
// review, scripted on the real main window against the store server with two accounts:
// registering by e-mail in the registration dialog (the picture code read from the dialog),
// opening the activation link from the server's mail, logging in through the login dialog,
// taking a user name, and publishing a new package of the library from the resource manager
// with two pictures and a price (大类 offered as 符号, the package's own kind). The reviewer
// rejects it with a reason on the review page; the author reads 未通过 and the reason in
// 个人中心 → 我的上传, adds a symbol and publishes again, which replaces the upload (one upload,
// 待审核, no reason); the reviewer passes it and puts it online (已通过 marks it and offers
// 下架), the author reads 已上架, the reviewer takes it offline (out of the catalogue) and
// deletes it after the question naming it. The dialogs, the review lists and 我的上传 are saved
// as pictures under /tmp/shots/account/.
#include "ZDialogWindowTest.h"
#include "ZMainWindowTest.h"
#include "ZQuickItems.h"
#include "ZStoreWindowTest.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include "Store/ZPackage.h"
#include "Store/ZPackagesReviewer.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/ZStyleShape.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>

using namespace ZDialogWindowTest;

namespace {

const QString kMail = QStringLiteral("newcomer@example.com");
const QString kPassword = QStringLiteral("Sunny#2026");
const QString kUserName = QStringLiteral("newcomer");
const QString kReviewer = QStringLiteral("checker");
const QString kPackageName = QStringLiteral("Harbour marks");
const QString kShots = QStringLiteral("/tmp/shots/account/");

// Saves a picture of window to be looked at, once it has settled (one that does not settle in
// time is taken as it is).
bool saveShot(QQuickWindow *window, const QString &name)
{
    (void)waitForStillWindow(window);
    return window && QDir().mkpath(kShots) && window->grabWindow().save(kShots + name);
}

} // namespace

class TestZAccountPath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_store.server().setReviewer(kReviewer);
        QVERIFY(m_store.start(true));
        QVERIFY(m_pictures.isValid());
        for (int i = 0; i < 2; ++i) {
            QImage image(800, 450, QImage::Format_RGB32);
            image.fill(i == 0 ? QColor(40, 120, 200) : QColor(220, 160, 40));
            const QString path = m_pictures.filePath(QStringLiteral("harbour%1.png").arg(i));
            QVERIFY(image.save(path));
            m_pictureUrls.append(QUrl::fromLocalFile(path).toString());
        }
    }

    void cleanupTestCase() { m_store.stop(); }

    void path()
    {
        // Registration by e-mail; the picture code is the one the dialog drew.
        m_store.evaluate(QStringLiteral("zDialogSet.openRegisterDlg({})"));
        QQuickWindow *dialog = waitForDialog(m_store.window(), kAccountDialog);
        QVERIFY(dialog);
        QVERIFY(type(dialog, QStringLiteral("emailField"), kMail));
        QVERIFY(type(dialog, QStringLiteral("passwordField"), kPassword));
        QVERIFY(type(dialog, QStringLiteral("repeatPasswordField"), kPassword));
        const QString code = evaluateInWindow(dialog, QStringLiteral("code")).toString();
        QCOMPARE(code.size(), 4);
        QVERIFY(type(dialog, QStringLiteral("codeField"), code));
        QVERIFY(click(dialog, QStringLiteral("agreeCheckBox")));
        QVERIFY(saveShot(dialog, QStringLiteral("register.png")));
        QVERIFY(click(dialog, QStringLiteral("registerButton")));
        QTRY_VERIFY_WITH_TIMEOUT(accountDialogGone(), 20000);

        // The activation link of the mail, opened as the mail's reader would.
        const QList<QVariantMap> mails = m_store.server().outbox();
        QVERIFY(!mails.isEmpty());
        QCOMPARE(mails.last().value(QStringLiteral("recipient")).toString(), kMail);
        const QRegularExpressionMatch link =
            QRegularExpression(QStringLiteral("https?://[^/\\s]+(/api/v1/user/email/activate\\?"
                                              "token=[0-9a-f]+)"))
                .match(mails.last().value(QStringLiteral("body")).toString());
        QVERIFY(link.hasMatch());
        const ZStoreServerFixture::Reply activated =
            m_store.server().request("GET", link.captured(1).toUtf8());
        QCOMPARE(activated.httpStatus, 200);
        QCOMPARE(m_store.server()
                     .rows(QStringLiteral("SELECT email_verified FROM accounts WHERE email = ?"),
                           { kMail })
                     .value(0)
                     .value(QStringLiteral("email_verified"))
                     .toInt(),
                 1);

        // Logging in through the login dialog.
        m_store.evaluate(QStringLiteral("zDialogSet.openLoginDlg({})"));
        dialog = waitForDialog(m_store.window(), kAccountDialog);
        QVERIFY(dialog);
        // The field may hold a remembered user; the typing replaces it.
        QVERIFY(click(dialog, QStringLiteral("userInput")));
        QTest::keyClick(dialog, Qt::Key_A, Qt::ControlModifier);
        typeText(dialog, kMail);
        QVERIFY(type(dialog, QStringLiteral("passwordInput"), kPassword));
        QVERIFY(saveShot(dialog, QStringLiteral("login.png")));
        QVERIFY(click(dialog, QStringLiteral("loginButton")));
        QTRY_VERIFY_WITH_TIMEOUT(m_store.evaluate(QStringLiteral("User.logined")).toBool(), 20000);
        QTRY_VERIFY(accountDialogGone());

        // A user registered by e-mail has no name until one is set; publishing needs it.
        m_store.evaluate(QStringLiteral("User.replyInfo = \"\""));
        m_store.evaluate(
            QStringLiteral("User.updateBaseUserInfo(\"2000-01-01\", true, \"%1\")").arg(kUserName));
        QTRY_COMPARE_WITH_TIMEOUT(m_store.replyCode(), QStringLiteral("s000019"), 20000);
        m_store.evaluate(QStringLiteral("User.requestBaseUserInfo()"));
        QTRY_COMPARE_WITH_TIMEOUT(m_store.evaluate(QStringLiteral("User.name")).toString(),
                                  kUserName, 20000);

        // A new package of the library, and a rectangle of a new document collected into it
        // through the favourites dialog.
        QVERIFY(openNewDocument());
        auto *pack =
            qobject_cast<ZResourcePackage *>(resource().addNewPackage(ZResource::PT_Symbol));
        QVERIFY(pack);
        QVERIFY(resource().modifyPackageName(pack, kPackageName));
        ZSymbol *symbol = addRectangle();
        designer().select(symbol, true);
        QCOMPARE(designer().editSymbol(), symbol);
        collectInto(pack);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(itemsOf(pack), 1);

        publishPackage(true);
        if (QTest::currentTestFailed())
            return;

        // The package waits for review: the reviewer lists it, the store's search does not.
        const QList<QVariantMap> rows = m_store.server().rows(
            QStringLiteral("SELECT md5, price, review_status, state FROM packages WHERE name = ?"),
            { kPackageName });
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("price")).toInt(), 25);
        QCOMPARE(rows.first().value(QStringLiteral("review_status")).toInt(), 0);
        const QString md5 = rows.first().value(QStringLiteral("md5")).toString();

        // The author is no reviewer: the entry stays hidden and off.
        QVERIFY(!m_store.evaluate(QStringLiteral("zActions.reviewAction.enabled")).toBool());
        QVERIFY(!m_store.evaluate(QStringLiteral("User.reviewer")).toBool());

        QVERIFY(m_store.logout());
        QVERIFY(m_store.login(kReviewer));
        ZPackagesReviewer reviewer;
        QSignalSpy listed(&reviewer, &ZPackagesReviewer::packagesChanged);
        reviewer.requestPackages(QStringLiteral("reviewing"));
        QTRY_VERIFY_WITH_TIMEOUT(!listed.isEmpty(), 20000);
        bool found = false;
        for (QObject *object : reviewer.packagesObj()) {
            auto *package = qobject_cast<ZPackage *>(object);
            found = found || (package && package->md5() == md5 && package->name() == kPackageName);
        }
        QVERIFY(found);

        const ZStoreServerFixture::Reply search = m_store.server().request(
            "GET",
            "/api/v1/store/packages?name=" + QUrl::toPercentEncoding(QStringLiteral("Harbour")));
        QCOMPARE(search.httpStatus, 200);
        QVERIFY(!search.body.contains(kPackageName.toUtf8()));
        QVERIFY(!search.body.contains(md5.toUtf8()));

        // The reviewer rejects it with a reason through the review page of 帮助.
        QQuickWindow *review = openReview();
        QVERIFY(review);
        QVERIFY(decide(review, md5, QStringLiteral("reviewing"), QStringLiteral("reviewReject"),
                       QString()));
        QTRY_VERIFY(child(review, QStringLiteral("reviewReasonField"))->hasActiveFocus());
        for (const char key : QByteArrayLiteral("blurry pictures"))
            QTest::keyClick(review, key);
        QVERIFY(click(review, child(review, QStringLiteral("reviewRejectConfirm"))));
        QTRY_COMPARE_WITH_TIMEOUT(
            child(review, QStringLiteral("reviewMessage"))->property("text").toString(),
            QStringLiteral("已驳回"), 20000);
        QVERIFY(click(review, QStringLiteral("reviewTab_unreviewed")));
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(review, md5, QStringLiteral("unreviewed")), 20000);
        QTRY_COMPARE(child(review, QStringLiteral("reviewReasonText"))->property("text").toString(),
                     QStringLiteral("驳回理由：blurry pictures"));
        QVERIFY(saveShot(review, QStringLiteral("review-rejected.png")));
        // A reviewer who logs out sees the page close.
        QVERIFY(m_store.logout());
        QTRY_VERIFY(
            m_store.evaluate(QStringLiteral("zDialogSet.reviewLoader.item === null")).toBool());
        QVERIFY(!m_store.evaluate(QStringLiteral("zActions.reviewAction.enabled")).toBool());

        // The author reads the verdict and the reason in 我的上传.
        QVERIFY(m_store.login(kMail, kPassword));
        QVERIFY(showUpload(md5, QStringLiteral("未通过")));
        QCOMPARE(uploadText(md5, QStringLiteral("storeUploadReason")),
                 QStringLiteral("驳回理由：blurry pictures"));
        QVERIFY(saveShot(m_store.window(), QStringLiteral("uploads-rejected.png")));
        QVERIFY(m_store.closeStore());

        // A second rectangle, and 发布 again: the same upload becomes the new version, waiting
        // for review without the old reason.
        ZSymbol *second = addRectangle();
        designer().select(second, true);
        collectInto(pack);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(itemsOf(pack), 2);
        publishPackage(false);
        if (QTest::currentTestFailed())
            return;
        const QList<QVariantMap> versions = m_store.server().rows(
            QStringLiteral("SELECT md5, review_status, review_reason FROM packages WHERE name = ?"),
            { kPackageName });
        QCOMPARE(versions.size(), 1);
        const QString md5Again = versions.first().value(QStringLiteral("md5")).toString();
        QVERIFY(md5Again != md5);
        QCOMPARE(versions.first().value(QStringLiteral("review_status")).toInt(), 0);
        QCOMPARE(versions.first().value(QStringLiteral("review_reason")).toString(), QString());
        QVERIFY(showUpload(md5Again, QStringLiteral("待审核")));
        QCOMPARE(uploadText(md5Again, QStringLiteral("storeUploadReason")), QString());
        QVERIFY(!m_store.find(QStringLiteral("storeUpload_") + md5));
        QVERIFY(m_store.closeStore());
        QVERIFY(m_store.logout());

        // The reviewer passes it and puts it online: 已通过 marks it and offers 下架.
        QVERIFY(m_store.login(kReviewer));
        review = openReview();
        QVERIFY(review);
        QVERIFY(decide(review, md5Again, QStringLiteral("reviewing"), QStringLiteral("reviewPass"),
                       QStringLiteral("已通过审核，等待上架")));
        QVERIFY(click(review, QStringLiteral("reviewTab_reviewed")));
        QVERIFY(decide(review, md5Again, QStringLiteral("reviewed"), QStringLiteral("reviewOnline"),
                       QStringLiteral("已上架，目录中可见")));
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(review, md5Again, QStringLiteral("reviewed")), 20000);
        QQuickItem *passed = rowOf(review, md5Again, QStringLiteral("reviewed"));
        QCOMPARE(rowChild(passed, QStringLiteral("reviewOnlineState"))->property("text").toString(),
                 QStringLiteral("● 已上架（目录中可见）"));
        QVERIFY(rowChild(passed, QStringLiteral("reviewOffline"))->isVisible());
        QVERIFY(!rowChild(passed, QStringLiteral("reviewOnline"))->isVisible());
        QVERIFY(saveShot(review, QStringLiteral("review-passed.png")));
        QVERIFY(catalogueLists(md5Again));
        QVERIFY(m_store.logout());
        QTRY_VERIFY(
            m_store.evaluate(QStringLiteral("zDialogSet.reviewLoader.item === null")).toBool());

        // The author sees it online.
        QVERIFY(m_store.login(kMail, kPassword));
        QVERIFY(showUpload(md5Again, QStringLiteral("已上架")));
        QVERIFY(saveShot(m_store.window(), QStringLiteral("uploads-online.png")));
        QVERIFY(m_store.closeStore());
        QVERIFY(m_store.logout());

        // The reviewer takes it offline (out of the catalogue, still passed), then deletes it
        // after the question that names it.
        QVERIFY(m_store.login(kReviewer));
        review = openReview();
        QVERIFY(review);
        QVERIFY(click(review, QStringLiteral("reviewTab_reviewed")));
        QVERIFY(decide(review, md5Again, QStringLiteral("reviewed"),
                       QStringLiteral("reviewOffline"), QStringLiteral("已下架，目录中不再可见")));
        QVERIFY(!catalogueLists(md5Again));
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(review, md5Again, QStringLiteral("reviewed")), 20000);
        QTRY_VERIFY(rowChild(rowOf(review, md5Again, QStringLiteral("reviewed")),
                             QStringLiteral("reviewOnline"))
                        ->isVisible());
        QVERIFY(decide(review, md5Again, QStringLiteral("reviewed"), QStringLiteral("reviewDelete"),
                       QString()));
        QQuickItem *question = child(review, QStringLiteral("reviewDeleteQuestion"));
        QTRY_VERIFY(question && question->isVisible());
        QCOMPARE(child(review, QStringLiteral("reviewDeleteText"))->property("text").toString(),
                 QStringLiteral("确定删除素材包“%1”吗？\n它未上架，素材包文件一并删除，无法恢复。")
                     .arg(kPackageName));
        QVERIFY(saveShot(review, QStringLiteral("review-delete-question.png")));
        // Nothing is deleted before the answer.
        QCOMPARE(m_store.server()
                     .rows(QStringLiteral("SELECT id FROM packages WHERE md5 = ?"), { md5Again })
                     .size(),
                 1);
        QVERIFY(click(review, QStringLiteral("reviewDeleteConfirm")));
        QTRY_COMPARE_WITH_TIMEOUT(
            child(review, QStringLiteral("reviewMessage"))->property("text").toString(),
            QStringLiteral("已删除"), 20000);
        QVERIFY(m_store.server()
                    .rows(QStringLiteral("SELECT id FROM packages WHERE md5 = ?"), { md5Again })
                    .isEmpty());
        // The page's own 关闭 closes it.
        QVERIFY(click(review, QStringLiteral("reviewClose")));
        QTRY_VERIFY(!review->isVisible());
        const QList<QVariantMap> notices = m_store.server().rows(
            QStringLiteral("SELECT decision FROM upload_notices WHERE md5 = ? ORDER BY id"),
            { md5Again });
        QStringList decisions;
        for (const QVariantMap &notice : notices)
            decisions.append(notice.value(QStringLiteral("decision")).toString());
        QCOMPARE(decisions,
                 QStringList({ QStringLiteral("pass"), QStringLiteral("online"),
                               QStringLiteral("offline"), QStringLiteral("delete") }));
        QVERIFY(m_store.logout());
        QTRY_VERIFY(
            m_store.evaluate(QStringLiteral("zDialogSet.reviewLoader.item === null")).toBool());

        const QStringList warnings = m_store.takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

private:
    // Publishes the package from the resource manager with the two pictures and the price 25;
    // checks 大类 offers the category the package was made under when firstTime.
    void publishPackage(bool firstTime)
    {
        m_store.evaluate(
            QStringLiteral("managerDialog.openWithPackage(Resource.getPackageByName(\"%1\"))")
                .arg(kPackageName));
        QQuickItem *publishButton = nullptr;
        QTRY_VERIFY((publishButton = managerItem(QStringLiteral("publishButton"))) != nullptr &&
                    publishButton->isEnabled());
        QVERIFY(clickItemInWindow(publishButton));

        QQuickWindow *dialog =
            waitForDialog(m_store.window(), QStringLiteral("zDialogSet.documentLoader.item"));
        QVERIFY(dialog);
        QCOMPARE(evaluateInWindow(dialog, QStringLiteral("name")).toString(), kPackageName);
        // A symbols' package is offered under 符号.
        QTRY_COMPARE(evaluateInWindow(dialog, QStringLiteral("cateTitle")).toString(),
                     QStringLiteral("符号"));
        QVERIFY(click(dialog, QStringLiteral("pictureSlot0")));
        auto *files = dialog->findChild<QObject *>(QStringLiteral("previewPictureDialog"));
        QVERIFY(files);
        QTRY_VERIFY(files->property("isOpen").toBool());
        QVariant answered;
        QVERIFY(QMetaObject::invokeMethod(files, "answer", Q_RETURN_ARG(QVariant, answered),
                                          Q_ARG(QVariant, QVariant(m_pictureUrls)),
                                          Q_ARG(QVariant, QVariant(QString()))));
        QVERIFY(answered.toBool());
        QQuickItem *price = child(dialog, QStringLiteral("priceCombo"));
        QVERIFY(price);
        // The keys go to the focused combo box of the dialog once it has the focus back from
        // the picture dialog.
        dialog->requestActivate();
        QTRY_VERIFY(QGuiApplication::focusWindow() == dialog);
        price->forceActiveFocus();
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(dialog, Qt::Key_Down, Qt::NoModifier, 50);
            QTRY_COMPARE(price->property("currentIndex").toInt(), i + 1);
        }
        QCOMPARE(evaluateInWindow(dialog, QStringLiteral("price")).toString(),
                 QStringLiteral("25"));
        QVERIFY(click(dialog, QStringLiteral("protocolCheckBox")));
        if (firstTime)
            QVERIFY(saveShot(dialog, QStringLiteral("publish.png")));
        QVERIFY(click(dialog, QStringLiteral("publishButton")));
        QTRY_COMPARE_WITH_TIMEOUT(
            m_store
                .evaluate(QStringLiteral("zDialogSet.messageLoader.item ?"
                                         " String(zDialogSet.messageLoader.item.msg) : \"\""))
                .toString(),
            QStringLiteral("素材包已上传，审核通过后上架"), 30000);
        m_store.evaluate(QStringLiteral("zDialogSet.messageLoader.item.close()"));
    }

    // Opens the review page of 帮助 for the logged-in reviewer.
    QQuickWindow *openReview()
    {
        if (!QTest::qWaitFor(
                [&] {
                    return m_store.evaluate(QStringLiteral("zActions.reviewAction.enabled"))
                        .toBool();
                },
                20000))
            return nullptr;
        m_store.evaluate(QStringLiteral("zActions.reviewAction.trigger()"));
        QQuickWindow *review =
            waitForDialog(m_store.window(), QStringLiteral("zDialogSet.reviewLoader.item"));
        // Centred on the main window, or on the screen where it would not fit there.
        const QRect main = m_store.window()->geometry();
        const QRect screen = m_store.window()->screen()->availableGeometry();
        const QPoint centre = review ? review->geometry().center() : QPoint();
        if (review && (centre - main.center()).manhattanLength() > 4 &&
            (centre - screen.center()).manhattanLength() > 4) {
            qWarning() << "the review page is at" << review->geometry() << "over" << main;
            return nullptr;
        }
        return review;
    }

    // The package's row once the page shows the list of type and has no request running
    // (rows of the list shown before, or a list being read again, are replaced when its
    // answer comes). The newest upload comes last in its list.
    static QQuickItem *rowOf(QQuickWindow *review, const QString &md5, const QString &type)
    {
        QQuickItem *list = child(review, QStringLiteral("reviewList"));
        if (review->property("shownType").toString() != type || !list || !list->isEnabled())
            return nullptr;
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        return child(review, QStringLiteral("reviewPackage_") + md5);
    }

    static QQuickItem *rowChild(QQuickItem *row, const QString &name)
    {
        return row ? row->findChild<QQuickItem *>(name) : nullptr;
    }

    // Clicks button on the package's row of the list of type; with done, waits for the
    // message line to say it.
    bool decide(QQuickWindow *review, const QString &md5, const QString &type,
                const QString &button, const QString &done)
    {
        if (!QTest::qWaitFor([&] { return rowOf(review, md5, type) != nullptr; }, 20000))
            return false;
        QPointer<QQuickItem> row = rowOf(review, md5, type);
        if (button == QLatin1String("reviewPass")) {
            // The waiting package shows its pictures, which only its author and the reviewer
            // may load.
            QList<QQuickItem *> images;
            std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
                if (item->objectName() == QLatin1String("reviewPackagePicture"))
                    images.append(item);
                for (QQuickItem *inner : item->childItems())
                    collect(inner);
            };
            collect(row);
            if (images.size() != 2)
                return false;
            for (QQuickItem *image : images) {
                if (!QTest::qWaitFor([&] { return image->property("status").toInt() == 1; }, 20000))
                    return false;
            }
            if (!saveShot(review, QStringLiteral("review-waiting.png")))
                return false;
        }
        QPointer<QQuickItem> item = rowChild(row, button);
        if (!item || !item->isVisible())
            return false;
        (void)waitForStillWindow(review);
        if (!item || rowOf(review, md5, type) != row)
            return false;
        if (!click(review, item))
            return false;
        return done.isEmpty() ||
            QTest::qWaitFor(
                   [&] {
                       return child(review, QStringLiteral("reviewMessage"))
                                  ->property("text")
                                  .toString() == done;
                   },
                   20000);
    }

    // Whether the store's search by name lists the package.
    bool catalogueLists(const QString &md5)
    {
        const ZStoreServerFixture::Reply search = m_store.server().request(
            "GET",
            "/api/v1/store/packages?name=" + QUrl::toPercentEncoding(QStringLiteral("Harbour")));
        return search.httpStatus == 200 && search.body.contains(md5.toUtf8());
    }

    // Opens 个人中心 → 我的上传 of the store and waits until the upload's row shows state.
    bool showUpload(const QString &md5, const QString &state)
    {
        if (!m_store.store() && !m_store.openStore(QStringLiteral("个人中心")))
            return false;
        m_store.evaluateInStore(QStringLiteral("zStoreWindow.selectTab(\"个人中心\")"));
        if (!m_store.clickOn(QStringLiteral("storeProfileUploadsLink"), 20000))
            return false;
        return QTest::qWaitFor(
            [&] { return uploadText(md5, QStringLiteral("storeUploadState")) == state; }, 20000);
    }

    // The text of the item named name in the upload's row of 我的上传; empty when hidden.
    QString uploadText(const QString &md5, const QString &name) const
    {
        QQuickItem *row = m_store.find(QStringLiteral("storeUpload_") + md5);
        QQuickItem *item = row ? row->findChild<QQuickItem *>(name) : nullptr;
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }

    // Collects the selected symbol into the package through the favourites dialog.
    void collectInto(ZResourcePackage *pack)
    {
        m_store.evaluate(QStringLiteral("zActions.collectSymbolFavoriteAction.trigger()"));
        QTRY_VERIFY(m_store
                        .evaluate(QStringLiteral(
                            "favorityDialog.item !== null && favorityDialog.item.visible"))
                        .toBool());
        auto *favourites = qobject_cast<QQuickWindow *>(
            m_store.evaluate(QStringLiteral("favorityDialog.item")).value<QObject *>());
        QVERIFY(favourites);
        QVERIFY(QTest::qWaitForWindowExposed(favourites));
        QTRY_VERIFY(qFuzzyCompare(favourites->opacity(), 1.0));
        const int packageIndex =
            evaluateInWindow(favourites,
                             QStringLiteral("(function() { for (var i = 0; i < packages.length;"
                                            " ++i) if (packages[i].guid === \"%1\") return i;"
                                            " return -1 })()")
                                 .arg(pack->guid()))
                .toInt();
        QVERIFY(packageIndex >= 0);
        QQuickItem *box = child(favourites, QStringLiteral("packageBox"));
        QVERIFY(box);
        box->setProperty("currentIndex", packageIndex);
        QVERIFY(click(favourites, QStringLiteral("addButton")));
        QTRY_VERIFY(m_store.evaluate(QStringLiteral("favorityDialog.item === null")).toBool());
        designer().unselectAll();
    }

    static inline const QString kAccountDialog = QStringLiteral("zDialogSet.accountLoader.item");

    // A rectangle on the document's main stage.
    static ZSymbol *addRectangle()
    {
        auto *shape = new ZStyleShape(false);
        auto *rectangle = new ZRectangle();
        shape->setGeometry(rectangle, true);
        rectangle->setControlPoint(2, QPointF(60, 40));
        shape->setEditorRect(QRectF(0, 0, 60, 40));
        shape->setBrush(QColor(40, 120, 200));
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(shape, true);
        symbol->setPosition(QPointF(30, 30));
        document().mainStage()->appendSymbol(symbol);
        return symbol;
    }

    // The number of items of the package's symbols.
    int itemsOf(ZResourcePackage *pack) const
    {
        QObject *category = pack ? pack->singleCategory() : nullptr;
        const QVariant subs = category ? category->property("subCategorize") : QVariant();
        const QList<QObject *> list = subs.value<QList<QObject *>>();
        if (list.isEmpty())
            return 0;
        return list.first()->property("items").value<QList<QObject *>>().size();
    }

    bool accountDialogGone() const
    {
        return m_store.evaluate(kAccountDialog + QStringLiteral(" === null")).toBool();
    }

    // The visible item named name in the resource manager's window.
    QQuickItem *managerItem(const QString &name) const
    {
        auto *manager = qobject_cast<QQuickWindow *>(
            m_store.evaluate(QStringLiteral("managerDialog.item")).value<QObject *>());
        return manager ? child(manager, name) : nullptr;
    }

    bool clickItemInWindow(QQuickItem *item) const
    {
        if (!item || !item->window())
            return false;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }

    ZStoreWindowTest m_store;
    QTemporaryDir m_pictures;
    QStringList m_pictureUrls;
};

ZEKRA_TEST_MAIN(TestZAccountPath)
#include "tst_zaccountpath.moc"
