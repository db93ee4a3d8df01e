// The publish dialog in the real main window against the store server: its defaults and the
// category and tag lists with and without the server's categories, choosing preview pictures
// through the shell's file dialog (at most six, a duplicate stops the choice, wrapping after
// the last slot), the cover, the refusals before anything is sent, what a publish sends
// (tags, price, use label by the lowest type bit, the mobile flag) and how a republished
// package leaves its file out, the replies that close the dialog, the progress line, and
// cancelling an upload that a canned peer holds. The dialog is opened as the resource manager
// does, through the main window's publishPackage; what reached the server is read from its
// request log.
#include "ZCannedReplyServer.h"
#include "ZDialogWindowTest.h"
#include "ZStoreWindowTest.h"
#include "ZekraTestMain.h"

#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace ZDialogWindowTest;

namespace {

const QString kPublisher = QStringLiteral("publisher");
const QString kReviewsPath = QStringLiteral("/api/v1/store/reviews");
const QString kStatusPath = QStringLiteral("/api/v1/store/reviews/packageStatus");
const QString kDialog = QStringLiteral("zDialogSet.documentLoader.item");

// Package type flags of the resource library.
constexpr int kTemplate = 2;
constexpr int kBackground = 4;
constexpr int kSymbol = 8;
constexpr int kShapeStyle = 512;
constexpr int kBrushShape = 2048;

QString status(const char *code)
{
    return QStringLiteral("{\"statusCode\":\"%1\"}").arg(QLatin1String(code));
}

} // namespace

class TestZPublishDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // No catalogue: the server has no categories until a test adds them.
        QVERIFY(m_store.start(false));
        QVERIFY(m_pictures.isValid());
        const QList<QColor> colours = { Qt::red,      Qt::green,    Qt::blue, Qt::cyan,
                                        Qt::magenta,  Qt::yellow,   Qt::gray, Qt::darkRed,
                                        Qt::darkBlue, Qt::darkGreen };
        for (int i = 0; i < colours.size(); ++i) {
            QImage image(240, 104, QImage::Format_RGB32);
            image.fill(colours.at(i));
            const QString path = m_pictures.filePath(QStringLiteral("p%1.png").arg(i));
            QVERIFY(image.save(path));
            m_pictureUrls.append(QUrl::fromLocalFile(path).toString());
        }
        // The account registers with its user name, which publishing needs.
        QVERIFY(m_store.login(kPublisher));
        QCOMPARE(m_store.evaluate(QStringLiteral("User.name")).toString(), kPublisher);
    }

    void cleanupTestCase() { m_store.stop(); }

    void cleanup()
    {
        if (!dialogGone()) {
            m_store.evaluate(kDialog + QStringLiteral(".close()"));
            QTRY_VERIFY(dialogGone());
        }
        QVERIFY(m_store.closeTip());
        m_store.evaluate(QStringLiteral("Publisher.publishing = false"));
        m_store.setStoreUrl();
        const QStringList warnings = m_store.takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void categories_data()
    {
        QTest::addColumn<bool>("serverHasCategories");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("subTitles");
        // The rows run in this order: the first finds the server without categories.
        QTest::newRow("none from the server") << false << QStringList { "基础" } << QStringList();
        QTest::newRow("from the server")
            << true << QStringList { "风景", "人物" } << QStringList { "山川", "河流" };
    }

    // The category combo box offers the server's titles, or "基础" while there are none, and
    // the sub-category follows the title; the form starts with its defaults.
    void categories()
    {
        QFETCH(bool, serverHasCategories);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, subTitles);
        if (serverHasCategories) {
            QVERIFY(m_store.server().addCategory(QStringLiteral("风景"), QStringLiteral("符号"),
                                                 QStringLiteral("#336699"), subTitles));
            QVERIFY(m_store.server().addCategory(QStringLiteral("人物"), QStringLiteral("符号"),
                                                 QStringLiteral("#993366"), {}));
        }
        const int before = m_store.mark();
        QVERIFY(open(newPackage(kSymbol)));
        QCOMPARE(m_store.requestsSince(before, QStringLiteral("/api/v1/store/categories")).size(),
                 1);
        QTRY_COMPARE(comboTexts(QStringLiteral("classifyCombo")), titles);
        QCOMPARE(inDialog(QStringLiteral("cateTitle")).toString(), titles.first());
        QQuickItem *sub = child(m_dialog, QStringLiteral("subTitleCombo"));
        QVERIFY(sub);
        QCOMPARE(sub->isEnabled(), !subTitles.isEmpty());
        QCOMPARE(comboTexts(QStringLiteral("subTitleCombo")), subTitles);
        QCOMPARE(inDialog(QStringLiteral("cateSubTitle")).toString(),
                 subTitles.isEmpty() ? QString() : subTitles.first());

        QCOMPARE(m_dialog->width(), 1090);
        QCOMPARE(m_dialog->height(), 828);
        QCOMPARE(inDialog(QStringLiteral("caption")).toString(), QStringLiteral("发布"));
        QCOMPARE(childText(QStringLiteral("nameField")), m_packageName);
        QCOMPARE(childText(QStringLiteral("descriptionEdit")), QStringLiteral("这是神奇的一天"));
        QCOMPARE(childText(QStringLiteral("tagsField")), QStringLiteral("旅游#大理"));
        QCOMPARE(comboTexts(QStringLiteral("priceCombo")),
                 QStringList({ "免费", "10", "25", "100", "200", "500", "1000", "2500", "7500",
                               "10000", "50000" }));
        QCOMPARE(inDialog(QStringLiteral("price")).toString(), QStringLiteral("免费"));

        // A second opening asks for the categories only while there are none.
        QVERIFY(closeByCancel());
        const int again = m_store.mark();
        QVERIFY(open(newPackage(kSymbol)));
        // Without categories the request is awaited below.
        if (serverHasCategories) {
            // The wait proves that the opening sends no request for the categories: one sent
            // would reach the test server well within 200 ms, and nothing on screen marks its
            // absence.
            QTest::qWait(200);
        }
        QTRY_COMPARE(
            m_store.requestsSince(again, QStringLiteral("/api/v1/store/categories")).size(),
            serverHasCategories ? 0 : 1);
    }

    void categoryOfType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::newRow("document template") << 2 << QStringLiteral("模板");
        QTest::newRow("symbol") << kSymbol << QStringLiteral("符号");
        QTest::newRow("photo frame") << 128 << QStringLiteral("相框");
    }

    // 大类 starts on the category the package was made under when the store has it.
    void categoryOfType()
    {
        QFETCH(int, type);
        QFETCH(QString, title);
        if (!m_store.evaluate(QStringLiteral("Store.cateTitles.indexOf(\"相框\") >= 0")).toBool()) {
            for (const QString &added :
                 { QStringLiteral("符号"), QStringLiteral("相框"), QStringLiteral("模板") }) {
                QVERIFY(m_store.server().addCategory(added, added, QStringLiteral("#336699"), {}));
            }
            m_store.evaluate(QStringLiteral("Store.requestCategories()"));
            QTRY_VERIFY(m_store.evaluate(QStringLiteral("Store.cateTitles.indexOf(\"相框\") >= 0"))
                            .toBool());
        }
        QVERIFY(open(newPackage(type)));
        QCOMPARE(inDialog(QStringLiteral("cateTitle")).toString(), title);
        QVERIFY(closeByCancel());
    }

    // The tag buttons offer the fallback tags while the server has none; a click appends a
    // tag once, and "换一批" asks the server for another batch.
    void tags()
    {
        QVERIFY(open(newPackage(kSymbol)));
        QCOMPARE(inDialog(QStringLiteral("tagModel")).toStringList(),
                 QStringList({ "游记", "搞笑", "爱情", "乡村", "摄影", "风景正好" }));
        QVERIFY(click(m_dialog, QStringLiteral("tagButton4")));
        QCOMPARE(childText(QStringLiteral("tagsField")), QStringLiteral("旅游#大理#摄影"));
        QVERIFY(click(m_dialog, QStringLiteral("tagButton4")));
        QVERIFY(click(m_dialog, QStringLiteral("tagButton0")));
        QCOMPARE(childText(QStringLiteral("tagsField")), QStringLiteral("旅游#大理#摄影#游记"));

        const int before = m_store.mark();
        QVERIFY(click(m_dialog, QStringLiteral("moreTagsButton")));
        QTRY_COMPARE(
            m_store.requestsSince(before, QStringLiteral("/api/v1/store/tags/random")).size(), 1);
    }

    void choosePictures_data()
    {
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<int>("slot");
        // Indexes of the test's pictures; -1 is a picture on the web.
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("eight at once keep the first six")
            << QList<int>() << 0 << QList<int> { 0, 1, 2, 3, 4, 5, 6, 7 }
            << QList<int> { 0, 1, 2, 3, 4, 5 };
        QTest::newRow("a duplicate stops the choice")
            << QList<int> { 0, 1 } << 2 << QList<int> { 2, 3, 1, 4 } << QList<int> { 0, 1, 2, 3 };
        QTest::newRow("a duplicate within the choice")
            << QList<int>() << 0 << QList<int> { 5, 6, 5, 7 } << QList<int> { 5, 6 };
        QTest::newRow("a slot beyond the pictures starts at their end")
            << QList<int> { 0 } << 4 << QList<int> { 1, 2 } << QList<int> { 0, 1, 2 };
        QTest::newRow("wrapping after the sixth slot")
            << QList<int> { 0, 1, 2, 3, 4 } << 5 << QList<int> { 5, 6, 7 }
            << QList<int> { 6, 7, 2, 3, 4, 5 };
        QTest::newRow("only local files")
            << QList<int>() << 0 << QList<int> { -1, 3 } << QList<int> { 3 };
    }

    // The chosen files fill the slots from the clicked one on, as the file dialog gives them.
    void choosePictures()
    {
        QFETCH(QList<int>, existing);
        QFETCH(int, slot);
        QFETCH(QList<int>, chosen);
        QFETCH(QList<int>, expected);
        QVERIFY(open(newPackage(kSymbol)));
        if (!existing.isEmpty()) {
            QVERIFY(choose(0, urls(existing)));
            QCOMPARE(overviews(), urls(existing));
        }
        QVERIFY(choose(slot, urls(chosen)));
        QCOMPARE(overviews(), urls(expected));
        QCOMPARE(inDialog(QStringLiteral("firstPageIndex")).toInt(), 0);
        for (int i = 0; i < 6; ++i) {
            QQuickItem *picture = child(m_dialog, QStringLiteral("picture%1").arg(i));
            QCOMPARE(picture != nullptr && picture->isVisible(), i < expected.size());
        }
    }

    // The shell's file dialog answers a dialog of one file with one URL only: a list of more
    // than one is refused and leaves it open.
    void singleFileDialog()
    {
        m_store.evaluate(QStringLiteral("openDocumentDialog.open()"));
        QVERIFY(m_store.evaluate(QStringLiteral("openDocumentDialog.isOpen")).toBool());
        QVERIFY(!m_store
                     .evaluate(QStringLiteral("openDocumentDialog.answer(['%1', '%2'], '')")
                                   .arg(m_pictureUrls.at(0), m_pictureUrls.at(1)))
                     .toBool());
        QVERIFY(m_store.evaluate(QStringLiteral("openDocumentDialog.isOpen")).toBool());
        QVERIFY(m_store.evaluate(QStringLiteral("openDocumentDialog.cancel()")).toBool());
        QVERIFY(!m_store.evaluate(QStringLiteral("openDocumentDialog.isOpen")).toBool());
    }

    // A click on a picture makes it the cover; removing a picture makes the first the cover.
    void cover()
    {
        QVERIFY(open(newPackage(kSymbol)));
        QVERIFY(choose(0, urls({ 0, 1, 2 })));
        QQuickItem *second = child(m_dialog, QStringLiteral("picture1"));
        QVERIFY(second);
        QCOMPARE(coverLabelOf(second), QString());
        // The mouse comes from outside the picture.
        QTest::mouseMove(m_dialog, second->mapToScene(QPointF(20, -20)).toPoint());
        QTest::mouseMove(m_dialog, second->mapToScene(QPointF(20, 20)).toPoint());
        QTRY_COMPARE(coverLabelOf(second), QStringLiteral("设为封面"));
        QCOMPARE(coverLabelOf(child(m_dialog, QStringLiteral("picture0"))), QStringLiteral("封面"));

        QVERIFY(click(m_dialog, QStringLiteral("picture1")));
        QCOMPARE(inDialog(QStringLiteral("firstPageIndex")).toInt(), 1);
        QCOMPARE(coverLabelOf(child(m_dialog, QStringLiteral("picture1"))), QStringLiteral("封面"));

        QVERIFY(click(m_dialog, QStringLiteral("deletePicture2")));
        QCOMPARE(overviews(), urls({ 0, 1 }));
        QCOMPARE(inDialog(QStringLiteral("firstPageIndex")).toInt(), 0);
    }

    // The link opens the upload agreement; agreeing ticks the box, and the box also toggles
    // by itself.
    void agreement()
    {
        QVERIFY(open(newPackage(kSymbol)));
        QVERIFY(click(m_dialog, QStringLiteral("protocolLink")));
        auto *protocol = qobject_cast<QQuickWindow *>(
            inDialog(QStringLiteral("protocolLoader.item")).value<QObject *>());
        QVERIFY(protocol);
        QVERIFY(QTest::qWaitForWindowExposed(protocol));
        QTRY_VERIFY(qFuzzyCompare(protocol->opacity(), 1.0));
        QCOMPARE(protocol->property("protocol").toString(), QStringLiteral("post"));
        const QString text = child(protocol, QStringLiteral("protocolText"))
            ? child(protocol, QStringLiteral("protocolText"))->property("text").toString()
            : QString();
        QVERIFY(!text.isEmpty());
        QCOMPARE(text, m_store.evaluate(QStringLiteral("Publisher.postProtocol()")).toString());
        QVERIFY(!inDialog(QStringLiteral("__readProtocol")).toBool());

        QVERIFY(click(protocol, QStringLiteral("agreeProtocolButton")));
        QTRY_VERIFY(!protocol->isVisible());
        QVERIFY(inDialog(QStringLiteral("__readProtocol")).toBool());
        QVERIFY(child(m_dialog, QStringLiteral("protocolCheckBox"))->property("checked").toBool());
        QVERIFY(click(m_dialog, QStringLiteral("protocolCheckBox")));
        QVERIFY(!inDialog(QStringLiteral("__readProtocol")).toBool());
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("pictures");
        QTest::addColumn<bool>("agreed");
        QTest::addColumn<QString>("tip");
        QTest::newRow("no pictures") << false << true << QStringLiteral("请先设置缩略图");
        QTest::newRow("no pictures, not agreed")
            << false << false << QStringLiteral("请先设置缩略图");
        QTest::newRow("agreement not ticked") << true << false << QStringLiteral("请先阅读协议");
    }

    // Publishing without pictures or without the agreement shows a tip and sends nothing.
    void refusals()
    {
        QFETCH(bool, pictures);
        QFETCH(bool, agreed);
        QFETCH(QString, tip);
        QVERIFY(open(newPackage(kSymbol)));
        if (pictures)
            QVERIFY(choose(0, urls({ 0 })));
        if (agreed)
            QVERIFY(click(m_dialog, QStringLiteral("protocolCheckBox")));
        QCOMPARE(inDialog(QStringLiteral("__readProtocol")).toBool(), agreed);
        const int before = m_store.mark();
        QVERIFY(click(m_dialog, QStringLiteral("publishButton")));
        QTRY_COMPARE(m_store.tipText(), tip);
        // The click decides at once: an upload would have started the publisher before the
        // tip showed.
        QVERIFY(!m_store.evaluate(QStringLiteral("Publisher.publishing")).toBool());
        QVERIFY(uploads(before).isEmpty());
        QVERIFY(!dialogGone());
    }

    void publish_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("tagsTyped");
        QTest::addColumn<int>("priceSteps");
        QTest::addColumn<bool>("mobile");
        QTest::addColumn<QString>("use");
        QTest::addColumn<QString>("tags");
        QTest::addColumn<int>("price");

        QTest::newRow("symbol and shape style, tags of 1, 2, 10 and 1 characters")
            << (kSymbol | kShapeStyle) << QStringLiteral("a#bb#cccccccccc#d") << 2 << true
            << QStringLiteral("符号") << QStringLiteral("a#bb#d") << 25;
        QTest::newRow("background and brush shape, default tags, free")
            << (kBackground | kBrushShape) << QString() << 0 << false << QStringLiteral("背景")
            << QStringLiteral("旅游#大理") << 0;
        QTest::newRow("template and symbol, at most six pieces")
            << (kTemplate | kSymbol) << QStringLiteral("#1#22#333#4444#55555#666666#7") << 10
            << false << QStringLiteral("文档模板") << QStringLiteral("1#22#333#4444#55555")
            << 50000;
        QTest::newRow("no known type bit")
            << 1 << QStringLiteral("x") << 1 << false << QString() << QStringLiteral("x") << 10;
    }

    // A publish sends the form as the package's description with the package file; the
    // server's answer shows "素材包已上传，审核通过后上架" and closes the dialog.
    void publish()
    {
        QFETCH(int, type);
        QFETCH(QString, tagsTyped);
        QFETCH(int, priceSteps);
        QFETCH(bool, mobile);
        QFETCH(QString, use);
        QFETCH(QString, tags);
        QFETCH(int, price);

        ZResourcePackage *pack = newPackage(type);
        QVERIFY(open(pack));
        QTRY_COMPARE(m_store.replyCode(), QStringLiteral("s000011"));
        if (!tagsTyped.isEmpty()) {
            QVERIFY(click(m_dialog, QStringLiteral("tagsField")));
            QTest::keyClick(m_dialog, Qt::Key_A, Qt::ControlModifier);
            typeText(m_dialog, tagsTyped);
            QCOMPARE(childText(QStringLiteral("tagsField")), tagsTyped);
        }
        QQuickItem *priceCombo = child(m_dialog, QStringLiteral("priceCombo"));
        QVERIFY(priceCombo);
        // The keys go to the focused combo box of the dialog once it has the focus back from
        // the picture dialog.
        m_dialog->requestActivate();
        QTRY_VERIFY(QGuiApplication::focusWindow() == m_dialog);
        priceCombo->forceActiveFocus();
        for (int i = 0; i < priceSteps; ++i)
            QTest::keyClick(m_dialog, Qt::Key_Down);
        QCOMPARE(inDialog(QStringLiteral("price")).toString(),
                 price == 0 ? QStringLiteral("免费") : QString::number(price));
        if (mobile)
            QVERIFY(click(m_dialog, QStringLiteral("mobileCheckBox")));
        QVERIFY(choose(0, urls({ 3, 4 })));
        QVERIFY(click(m_dialog, QStringLiteral("picture1")));
        QVERIFY(click(m_dialog, QStringLiteral("protocolCheckBox")));

        const int before = m_store.mark();
        QVERIFY(click(m_dialog, QStringLiteral("publishButton")));
        QTRY_COMPARE_WITH_TIMEOUT(m_store.tipText(), QStringLiteral("素材包已上传，审核通过后上架"),
                                  20000);
        QTRY_VERIFY(dialogGone());
        const QList<QJsonObject> sent = uploads(before);
        QCOMPARE(sent.size(), 1);
        const QJsonObject parts = sent.first().value(QStringLiteral("multipart")).toObject();
        QCOMPARE(parts.keys(), QStringList({ "des", "package", "packageInfo" }));
        const QJsonObject info = packageInfo(sent.first());
        QCOMPARE(info.value(QStringLiteral("categoryUse")).toString(), use);
        QCOMPARE(info.value(QStringLiteral("tags")).toString(), tags);
        QCOMPARE(info.value(QStringLiteral("price")).toInt(), price);
        QCOMPARE(info.value(QStringLiteral("forMobile")).toBool(), mobile);
        QCOMPARE(info.value(QStringLiteral("name")).toString(), pack->name());
        QCOMPARE(info.value(QStringLiteral("localGuid")).toString(), pack->guid());
        QCOMPARE(info.value(QStringLiteral("description")).toString(),
                 QStringLiteral("这是神奇的一天"));
        QCOMPARE(info.value(QStringLiteral("categoryColor")).toString(), QString());
        QCOMPARE(info.value(QStringLiteral("overviews")).toString(),
                 QStringLiteral("/0.png,/1.png"));
        QVERIFY(m_store.closeTip());

        // The server has it now, waiting for review, with the picture chosen as the cover.
        const QList<QVariantMap> rows = m_store.server().rows(
            QStringLiteral("SELECT review_status, icon FROM packages WHERE local_guid = ?"),
            { pack->guid() });
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("review_status")).toInt(), 0);
        QCOMPARE(rows.first().value(QStringLiteral("icon")).toString(), QStringLiteral("icon.png"));

        // Published again, the package is known: the dialog says nothing about it, and the
        // publish sends the description without the package file.
        QVERIFY(open(pack));
        // The reply that marks the package known is handled at once: a tip it gave would be
        // open by then.
        QTRY_VERIFY(inDialog(QStringLiteral("__updateDes")).toBool());
        QCOMPARE(m_store.tipText(), QString());
        QVERIFY(!dialogGone());
        QVERIFY(choose(0, urls({ 5 })));
        QVERIFY(click(m_dialog, QStringLiteral("protocolCheckBox")));
        const int again = m_store.mark();
        QVERIFY(click(m_dialog, QStringLiteral("publishButton")));
        QTRY_COMPARE_WITH_TIMEOUT(m_store.tipText(), QStringLiteral("素材包已上传，审核通过后上架"),
                                  20000);
        QTRY_VERIFY(dialogGone());
        const QList<QJsonObject> resent = uploads(again);
        QCOMPARE(resent.size(), 1);
        QCOMPARE(resent.first().value(QStringLiteral("multipart")).toObject().keys(),
                 QStringList({ "des", "packageInfo" }));
        QCOMPARE(packageInfo(resent.first()).value(QStringLiteral("overviews")).toString(),
                 QStringLiteral("/0.png"));
    }

    // A package that the server has from another author is refused as soon as the dialog
    // opens: the tip says so and the dialog closes.
    void otherAuthorsPackage()
    {
        QByteArray session;
        qint64 other = -1;
        QVERIFY(m_store.server().addAccount("someoneelse", &session, &other));
        ZResourcePackage *pack = newPackage(kSymbol);
        ZStoreServerFixture::PackageRow row;
        row.localGuid = pack->guid();
        row.name = QStringLiteral("Not mine");
        row.authorId = other;
        row.cateTitle = QStringLiteral("风景");
        QVERIFY(m_store.server().addPackage(row, QByteArray("someone else's bytes")) > 0);

        m_store.evaluate(QStringLiteral("User.replyInfo = \"\""));
        QVERIFY(invokePublish(pack));
        QTRY_COMPARE_WITH_TIMEOUT(m_store.tipText(), QStringLiteral("不能上传其他作者创建的素材包"),
                                  20000);
        QTRY_VERIFY(dialogGone());
    }

    void replies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("tip");
        QTest::newRow("export failure") << status("s110400") << QStringLiteral("素材包导出失败");
        QTest::newRow("package too large")
            << status("s110402") << QStringLiteral("素材包超过100M，无法上传");
        QTest::newRow("network failure") << status("s100001") << QStringLiteral("服务器连接失败");
        QTest::newRow("no user name")
            << status("s110003") << QStringLiteral("需设置您的用户名才能上传，请到个人中心设置");
        QTest::newRow("a code without a message") << status("s000011") << QString();
        QTest::newRow("no status code") << QStringLiteral("{\"message\":1}") << QString();
        QTest::newRow("not JSON") << QStringLiteral("<html>") << QString();
    }

    // Every other code with a message shows it and closes the dialog; the rest change nothing.
    void replies()
    {
        QFETCH(QString, reply);
        QFETCH(QString, tip);
        QVERIFY(open(newPackage(kSymbol)));
        QTRY_COMPARE(m_store.replyCode(), QStringLiteral("s000011"));
        m_store.evaluate(
            QStringLiteral("User.replyInfo = %1")
                .arg(QString::fromUtf8(
                         QJsonDocument(QJsonArray { reply }).toJson(QJsonDocument::Compact))
                         .mid(1)
                         .chopped(1)));
        if (tip.isEmpty()) {
            // The dialog reads the reply as it is set: a tip it gave would be open now.
            QCOMPARE(m_store.tipText(), QString());
            QVERIFY(!dialogGone());
        } else {
            QTRY_COMPARE(m_store.tipText(), tip);
            QTRY_VERIFY(dialogGone());
        }
    }

    // A package without content is refused before anything is sent: the dialog says so and
    // closes, and the server is not asked about it.
    void emptyPackageRefused()
    {
        const int before = m_store.mark();
        m_store.evaluate(QStringLiteral("User.replyInfo = \"\""));
        QVERIFY(invokePublish(newPackage(kSymbol, false)));
        QTRY_COMPARE(m_store.tipText(), QStringLiteral("素材包中没有素材，无法发布"));
        QTRY_VERIFY(dialogGone());
        QCOMPARE(m_store.requestsSince(before, kStatusPath).size(), 0);
    }

    // While an upload runs the form is disabled and the progress line shows the share sent
    // and the times as "mm:ss".
    void progress()
    {
        QVERIFY(open(newPackage(kSymbol)));
        m_store.evaluate(QStringLiteral("Publisher.publishing = true; Publisher.uploadSpeed = 12.5;"
                                        " Publisher.elapseTime = 75; Publisher.remainTime = 3599.6;"
                                        " Publisher.uploadProgress = 0.427"));
        QCOMPARE(childText(QStringLiteral("progressText")),
                 QStringLiteral("正在上传，请稍候；已上传42%；已用时间：01:15，剩余时间：60:00；"
                                "上传速度12.50KB/s"));
        QCOMPARE(inDialog(QStringLiteral("caption")).toString(),
                 QStringLiteral("正在上传，请稍后"));
        QVERIFY(!child(m_dialog, QStringLiteral("tagsField"))->isEnabled());
        QVERIFY(child(m_dialog, QStringLiteral("publishButton"))->property("grayDisable").toBool());

        m_store.evaluate(QStringLiteral("Publisher.publishing = false"));
        QVERIFY(!shown(QStringLiteral("progressText")));
        QCOMPARE(inDialog(QStringLiteral("caption")).toString(), QStringLiteral("发布"));
        QVERIFY(child(m_dialog, QStringLiteral("tagsField"))->isEnabled());
    }

    // "取消" during an upload (held by a peer) cancels it and closes the dialog; the
    // cancelled upload's failure is not shown.
    void cancelUpload()
    {
        ZCannedReplyServer peer;
        QVERIFY(peer.start());
        peer.setRoute(kStatusPath.toUtf8(), "200 OK", QByteArray(), status("s000011").toUtf8());
        peer.hold(kReviewsPath.toUtf8());
        peer.hold(kStatusPath.toUtf8());
        m_store.setStoreUrl(peer.url());
        QVERIFY(open(newPackage(kSymbol)));
        // The account sends one request at a time: once the dialog's status request is held
        // here, any reply to an earlier test's request has been read, and the reply code seen
        // next is the answer to this one.
        QTRY_COMPARE(peer.waiting(kStatusPath.toUtf8()), 1);
        m_store.evaluate(QStringLiteral("User.replyInfo = \"\""));
        peer.release(kStatusPath.toUtf8());
        QTRY_COMPARE(m_store.replyCode(), QStringLiteral("s000011"));
        QVERIFY(choose(0, urls({ 0 })));
        QVERIFY(click(m_dialog, QStringLiteral("protocolCheckBox")));
        QVERIFY(click(m_dialog, QStringLiteral("publishButton")));
        QTRY_COMPARE(peer.waiting(kReviewsPath.toUtf8()), 1);
        QVERIFY(m_store.evaluate(QStringLiteral("Publisher.publishing")).toBool());
        QVERIFY(shown(QStringLiteral("progressText")));

        QVERIFY(click(m_dialog, QStringLiteral("cancelButton")));
        QTRY_VERIFY(dialogGone());
        QTRY_VERIFY(!m_store.evaluate(QStringLiteral("Publisher.publishing")).toBool());
        QCOMPARE(m_store.evaluate(QStringLiteral("Publisher.uploadProgress")).toDouble(), 0.0);
        // The cancel's reply is set and read at once: a tip about the failure would be open now.
        QCOMPARE(m_store.replyCode(), QStringLiteral("s100001"));
        QCOMPARE(m_store.tipText(), QString());
    }

private:
    // A new, empty package of the library with the given type flags, made by the account.
    // A new package of the library of the type; with content, it holds a symbol picture, as
    // only a package with content can be published.
    ZResourcePackage *newPackage(int type, bool withContent = true)
    {
        auto *pack =
            qobject_cast<ZResourcePackage *>(resource().addNewPackage(ZResource::PT_Symbol));
        if (pack) {
            pack->setType(type);
            pack->setAuthorId(m_store.evaluate(QStringLiteral("User.uid")).toLongLong());
            const QString folder = pack->resUrl().toLocalFile() + QStringLiteral("/Symbol");
            if (withContent &&
                (!QDir().mkpath(folder) ||
                 !QImage(8, 8, QImage::Format_ARGB32).save(folder + QStringLiteral("/0F2C.png"))))
                return nullptr;
        }
        return pack;
    }

    bool invokePublish(ZResourcePackage *pack)
    {
        if (!pack)
            return false;
        m_packageName = pack->name();
        return QMetaObject::invokeMethod(m_store.window(), "publishPackage",
                                         Q_ARG(QVariant, QVariant::fromValue<QObject *>(pack)));
    }

    // Opens the publish dialog for pack as the resource manager does and waits until it shows.
    bool open(ZResourcePackage *pack)
    {
        m_store.evaluate(QStringLiteral("User.replyInfo = \"\""));
        if (!invokePublish(pack))
            return false;
        m_dialog = waitForDialog(m_store.window(), kDialog);
        return m_dialog != nullptr;
    }

    bool closeByCancel()
    {
        if (!click(m_dialog, QStringLiteral("cancelButton")))
            return false;
        return QTest::qWaitFor([this] { return dialogGone(); });
    }

    bool shown(const QString &name) const
    {
        QQuickItem *item = child(m_dialog, name);
        return item && item->isVisible();
    }

    bool dialogGone() const
    {
        return m_store.evaluate(kDialog + QStringLiteral(" === null")).toBool();
    }

    QVariant inDialog(const QString &expression) const
    {
        if (!m_dialog)
            return QVariant();
        QQmlExpression script(qmlContext(m_dialog), m_dialog, expression);
        const QVariant value = script.evaluate();
        if (script.hasError())
            qWarning() << script.error().toString();
        return value;
    }

    QString childText(const QString &name) const
    {
        QQuickItem *item = child(m_dialog, name);
        return item ? item->property("text").toString() : QString();
    }

    QStringList comboTexts(const QString &name) const
    {
        QQuickItem *combo = child(m_dialog, name);
        QStringList texts;
        if (!combo)
            return texts;
        const int count = combo->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QVariant text;
            QMetaObject::invokeMethod(combo, "textAt", Q_RETURN_ARG(QVariant, text),
                                      Q_ARG(QVariant, i));
            texts.append(text.toString());
        }
        return texts;
    }

    QStringList overviews() const { return inDialog(QStringLiteral("overviews")).toStringList(); }

    // The label over a picture: "封面" on the cover, "设为封面" while hovered, else none.
    QString coverLabelOf(QQuickItem *picture) const
    {
        if (!picture)
            return QString();
        for (const QString &name :
             { QStringLiteral("coverText"), QStringLiteral("setCoverText") }) {
            auto *label = picture->findChild<QQuickItem *>(name);
            if (label && label->isVisible())
                return label->property("text").toString();
        }
        return QString();
    }

    QStringList urls(const QList<int> &indexes) const
    {
        QStringList list;
        for (int i : indexes)
            list.append(i < 0 ? QStringLiteral("http://127.0.0.1:9/remote.png")
                              : m_pictureUrls.at(i));
        return list;
    }

    // Clicks the empty slot and answers the picture dialog with urls.
    bool choose(int slot, const QStringList &chosen)
    {
        if (!click(m_dialog, QStringLiteral("pictureSlot%1").arg(slot)))
            return false;
        auto *fileDialog = m_dialog->findChild<QObject *>(QStringLiteral("previewPictureDialog"));
        if (!fileDialog ||
            !QTest::qWaitFor([fileDialog] { return fileDialog->property("isOpen").toBool(); }))
            return false;
        QVariant answered;
        QMetaObject::invokeMethod(fileDialog, "answer", Q_RETURN_ARG(QVariant, answered),
                                  Q_ARG(QVariant, QVariant(chosen)),
                                  Q_ARG(QVariant, QVariant(QString())));
        return answered.toBool();
    }

    // The uploads (POSTs to the review route) since the mark.
    QList<QJsonObject> uploads(int mark) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &request : m_store.requestsSince(mark, kReviewsPath)) {
            if (request.value(QStringLiteral("method")).toString() == QLatin1String("POST"))
                found.append(request);
        }
        return found;
    }

    static QJsonObject packageInfo(const QJsonObject &request)
    {
        const QString text = request.value(QStringLiteral("multipart"))
                                 .toObject()
                                 .value(QStringLiteral("packageInfo"))
                                 .toObject()
                                 .value(QStringLiteral("value"))
                                 .toString();
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }

    ZStoreWindowTest m_store;
    QTemporaryDir m_pictures;
    QStringList m_pictureUrls;
    QPointer<QQuickWindow> m_dialog;
    QString m_packageName;
};

ZEKRA_TEST_MAIN(TestZPublishDialog)
#include "tst_zpublishdialog.moc"
