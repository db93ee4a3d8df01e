// The review client: the requests it sends, list replies read by their whole status code,
// the page count, the ownership of replaced lists, the queue of requests made while one runs
// (canned replies from a loopback peer), a reviewer destroyed with requests pending, and the
// review of an upload on the store server.
#include "Store/ZPackagesReviewer.h"

#include "ZCannedReplyServer.h"
#include "ZStoreServerFixture.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "Store/StoreExport.h"
#include "Store/ZJsonHelper.h"
#include "Store/ZNetHelper.h"
#include "Store/ZPackage.h"
#include "Store/ZStore.h"
#include "Store/ZUser.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

using ReviewCall = std::function<void(ZPackagesReviewer &)>;
// Test data tables store column values by meta type, so addColumn<ReviewCall>() and QFETCH need
// this declaration. The macro specialises a Qt template and has to stand at global scope, before
// the anonymous namespace opens.
Q_DECLARE_METATYPE(ReviewCall)

namespace {
// Builds a whole reply body as compact JSON. A default QJsonValue() as message gives
// "message":null: the member is still present, which is how the rows below send a reply without
// content.
QByteArray reply(const QString &code, const QJsonValue &message)
{
    return QJsonDocument(QJsonObject { { "statusCode", code }, { "message", message } })
        .toJson(QJsonDocument::Compact);
}

// Ids count up from 100 and names derive from the md5, so { "a", "b" } gives ids 100 and 101 with
// the names Pa and Pb. The order of md5s is the order in the array.
QJsonArray packages(const QStringList &md5s)
{
    QJsonArray array;
    int id = 100;
    for (const QString &md5 : md5s)
        array.append(QJsonObject { { "id", id++ }, { "md5", md5 }, { "name", "P" + md5 } });
    return array;
}

// The count is passed apart from the packages, and as a JSON value, so that a row can send the two
// out of step: 120 beside fifty packages, or "120" as text.
QByteArray list(const QJsonValue &count, const QStringList &md5s)
{
    return reply("s000014", QJsonObject { { "count", count }, { "packages", packages(md5s) } });
}

// Joins in list order, so a comparison checks the order as well as the content. An empty list
// gives an empty string.
QString md5s(const ZPackagesReviewer &reviewer)
{
    QStringList texts;
    for (const ZPackage *package : reviewer.packages())
        texts.append(package->md5());
    return texts.join(',');
}

// Runs the event loop until no reply is running and none is waiting, for 20 seconds at most; false
// means the time ran out. An idle reviewer passes at once, so a call that sent nothing does not
// hold the test up.
bool waitIdle(const ZPackagesReviewer &reviewer)
{
    return QTest::qWaitFor([&] { return !reviewer.requesting() && reviewer.waitingCount() == 0; },
                           20000);
}

// "METHOD target" of each request the peer received, oldest first.
QStringList sent(const ZCannedReplyServer &peer)
{
    QStringList lines;
    for (const QByteArray &request : peer.requests) {
        // Cuts the request line "PUT /x HTTP/1.1" into words and keeps the first two. value()
        // gives an empty word where the line is too short, instead of reading past the end.
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        lines.append(QString::fromLatin1(words.value(0) + ' ' + words.value(1)));
    }
    return lines;
}
} // namespace

// Drives a real reviewer against two servers, chosen through ZEKRA_STORE_URL. init() points it at
// the canned peer, which answers with what a test put into it and records what it received;
// fromServer() switches to the store server and checks the outcome in its database as well. Both
// servers and the account behind user() are shared by all tests, so each test starts from the
// state init() restores and leaves the account logged out.
class TestZPackagesReviewer : public QObject
{
    Q_OBJECT

public:
    // Runs after the members are built and before initTestCase() starts anything, so the servers
    // and the core already start with the scratch folder as home.
    TestZPackagesReviewer() { qputenv("HOME", m_home.path().toUtf8()); }

private slots:
    void initTestCase()
    {
        // The reviewer's name is given before the server starts. fromServer() relies on it:
        // "checker" is the account for which user().reviewer() is true, while "author" stays an
        // ordinary one.
        m_server.setReviewer(QStringLiteral("checker"));
        QVERIFY(m_server.start());
        QVERIFY(m_core.start());
        QVERIFY(m_peer.start());
    }

    void cleanupTestCase()
    {
        m_core.stop();
        // The store server stops last, and a stop() result other than 0 fails the run.
        QCOMPARE(m_server.stop(), 0);
    }

    // Runs before each test and before each data row. The peer is shared, so a request, route or
    // silence left over from the previous row would otherwise falsify the next one's counts.
    void init()
    {
        qputenv("ZEKRA_STORE_URL", m_peer.url().toUtf8());
        m_peer.requests.clear();
        m_peer.routes.clear();
        m_peer.silent = false;
        m_peer.body.clear();
    }

    // Each operation's method and target; none sends a body.
    void requests_data()
    {
        using Call = ReviewCall;
        QTest::addColumn<ReviewCall>("call");
        // The text sent() gives for the whole row. An empty string means that no request may reach
        // the peer.
        QTest::addColumn<QString>("expected");
        const QString md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
        // The three list types differ in the status alone: 0 for "reviewing", 1 for "reviewed", -1
        // for "unreviewed". Pass and reject below send the same 1 and -1, so a package moves to
        // the list whose status it was given.
        QTest::newRow("reviewing")
            << Call([](ZPackagesReviewer &r) { r.requestPackages("reviewing"); })
            << "GET /api/v1/store/reviews/reviewings?status=0";
        QTest::newRow("reviewed") << Call([](ZPackagesReviewer &r) {
            r.requestPackages("reviewed");
        }) << "GET /api/v1/store/reviews/reviewings?status=1";
        QTest::newRow("unreviewed")
            << Call([](ZPackagesReviewer &r) { r.requestPackages("unreviewed"); })
            << "GET /api/v1/store/reviews/reviewings?status=-1";
        QTest::newRow("own uploads")
            << Call([](ZPackagesReviewer &r) { r.requestPackages("mine"); })
            << "GET /api/v1/store/reviews/mine";
        // The type is matched with its case: the capital R is enough to make it another type than
        // "reviewing".
        QTest::newRow("another type asks for the bare address")
            << Call([](ZPackagesReviewer &r) { r.requestPackages("Reviewing"); }) << "GET /";
        // md5 is captured by value because the call runs in requests(), after this function has
        // returned and its locals are gone.
        QTest::newRow("pass") << Call([md5](ZPackagesReviewer &r) { r.passReview(md5); })
                              << "PUT /api/v1/store/reviews/" + md5 + "?status=1";
        QTest::newRow("reject") << Call([md5](ZPackagesReviewer &r) { r.nopassReview(md5); })
                                << "PUT /api/v1/store/reviews/" + md5 + "?status=-1";
        QTest::newRow("online") << Call([md5](ZPackagesReviewer &r) { r.onlineReview(md5); })
                                << "DELETE /api/v1/store/reviews/" + md5 + "?action=online";
        QTest::newRow("offline") << Call([md5](ZPackagesReviewer &r) { r.offlineReview(md5); })
                                 << "DELETE /api/v1/store/reviews/" + md5 + "?action=offline";
        QTest::newRow("delete") << Call([md5](ZPackagesReviewer &r) { r.deleteReview(md5); })
                                << "DELETE /api/v1/store/reviews/" + md5 + "?action=delete";
        // The slashes, the question mark and the equals sign must arrive as %2F, %3F and %3D.
        // Unescaped, the text would climb to another path and bring its own status=-1 in front of
        // the real status=1.
        QTest::newRow("an md5 cannot leave its path segment")
            << Call([](ZPackagesReviewer &r) { r.passReview("a/../b?status=-1"); })
            << "PUT /api/v1/store/reviews/a%2F..%2Fb%3Fstatus%3D-1?status=1";
        QTest::newRow("download sends nothing")
            << Call([md5](ZPackagesReviewer &r) { r.downloadReview(md5); }) << QString();
    }

    void requests()
    {
        QFETCH(ReviewCall, call);
        QFETCH(QString, expected);
        // One reply serves all rows: what is checked is the request, and the reply is needed only
        // to let the reviewer become idle.
        m_peer.body = reply("s000011", QJsonValue());
        ZPackagesReviewer reviewer;
        call(reviewer);
        QVERIFY(waitIdle(reviewer));
        // Joining all requests makes the comparison count them too: a second request would add a
        // line and fail the row.
        QCOMPARE(sent(m_peer).join('\n'), expected);
        if (!expected.isEmpty()) {
            const QByteArray request = m_peer.requests.first().toLower();
            // The blank line that closes the headers is the last thing received, so no body
            // follows. The request is lowercased first because header names have no fixed case.
            QVERIFY(request.endsWith("\r\n\r\n"));
            QVERIFY(!request.contains("content-length: ") ||
                    request.contains("content-length: 0\r\n"));
        }
    }

    // Each row's reply reaches a reviewer holding one listed package on one page.
    void listReplies_data()
    {
        // The later columns hold the state after the reply. A reply that is ignored must leave
        // what listReplies() set up: the package p0 and one page.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("packages");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("signals");

        QStringList fifty;
        for (int i = 0; i < 50; ++i)
            fifty.append(QStringLiteral("m%1").arg(i));
        // The page counts fit pages of fifty, rounded up: 120 / 50 = 2.4 gives 3, while exactly 50
        // gives 1.
        QTest::newRow("count 120 gives three pages")
            << list(120, fifty) << fifty.join(',') << 3 << 1;
        QTest::newRow("count 50 gives one page") << list(50, { "a" }) << "a" << 1 << 1;
        QTest::newRow("count 0 gives no page and an empty list") << list(0, {}) << "" << 0 << 1;
        // 50.5 counts as 50 and stays on one page; rounded up to 51 it would need a second one.
        QTest::newRow("a fractional count is taken whole") << list(50.5, { "a" }) << "a" << 1 << 1;
        // The page count follows from the count alone: the package is still listed although there
        // are 0 pages.
        QTest::newRow("a negative count gives no page") << list(-3, { "a" }) << "a" << 0 << 1;
        // Two packages arrive and only the one with an md5 stays. The dropped one does not spoil
        // the reply, and the change is still signalled once.
        QTest::newRow("a package without md5 is dropped")
            << reply("s000014",
                     QJsonObject { { "count", 2 },
                                   { "packages",
                                     QJsonArray { QJsonObject { { "name", "x" } },
                                                  packages({ "b" }).first() } } })
            << "b" << 1 << 1;
        // With the list code and an object as message, packagesChanged is emitted even though the
        // malformed content leaves the list and the pages alone. With a null message, as further
        // down, there is no signal at all.
        QTest::newRow("a count as text keeps the list") << list("120", { "a" }) << "p0" << 1 << 1;
        QTest::newRow("no packages member keeps the list")
            << reply("s000014", QJsonObject { { "count", 3 } }) << "p0" << 1 << 1;
        QTest::newRow("null message") << reply("s000014", QJsonValue()) << "p0" << 1 << 0;
        // The code is compared whole: a text holding the list code is no list reply.
        QTest::newRow("another code whose text holds s000014")
            << reply("s000013",
                     QJsonObject { { "count", 1 },
                                   { "packages", packages({ "s000014" }) },
                                   { "note", "s000014" } })
            << "p0" << 1 << 0;
        QTest::newRow("refused") << reply("s110000", QJsonValue()) << "p0" << 1 << 0;
        QTest::newRow("not JSON") << QByteArray("<html>s000014</html>") << "p0" << 1 << 0;
    }

    void listReplies()
    {
        QFETCH(QByteArray, body);
        ZPackagesReviewer reviewer;
        feed(reviewer, list(1, { "p0" }));
        QCOMPARE(md5s(reviewer), QStringLiteral("p0"));

        // The spy is attached after the first list has been taken, so it counts the signals of the
        // row's reply alone.
        QSignalSpy changes(&reviewer, &ZPackagesReviewer::packagesChanged);
        feed(reviewer, body);
        QTEST(md5s(reviewer), "packages");
        QTEST(reviewer.pageCount(), "pages");
        QTEST(int(changes.count()), "signals");
        // Listed packages are children of the reviewer, which is what deletes them along with it.
        for (const ZPackage *package : reviewer.packages())
            QCOMPARE(package->parent(), &reviewer);
    }

    // A second list deletes the first list's packages once the page has been told; a
    // cleared list deletes its packages too.
    void replacedListsAreDeleted()
    {
        ZPackagesReviewer reviewer;
        feed(reviewer, list(2, { "a", "b" }));
        // A QPointer turns null when its object is deleted, so the test can ask about the old
        // packages without touching freed memory.
        QList<QPointer<ZPackage>> first;
        for (ZPackage *package : reviewer.packages())
            first.append(package);
        bool aliveWhenTold = false;
        // Records whether the old packages still exist at the moment of the signal, since a page
        // may still be using them then. The lambda refers to locals that are destroyed before the
        // reviewer, hence the disconnect right after its one use.
        const auto connection = connect(&reviewer, &ZPackagesReviewer::packagesChanged, this, [&] {
            aliveWhenTold = !first.first().isNull() && !first.last().isNull();
        });
        feed(reviewer, list(1, { "c" }));
        disconnect(connection);
        QVERIFY(aliveWhenTold);
        QVERIFY(first.first().isNull() && first.last().isNull());
        QCOMPARE(md5s(reviewer), QStringLiteral("c"));

        QPointer<ZPackage> second = reviewer.packages().first();
        QSignalSpy changes(&reviewer, &ZPackagesReviewer::packagesChanged);
        reviewer.clearPackages();
        // Clearing deletes at once: no event loop runs between the call and this check.
        QVERIFY(second.isNull());
        QVERIFY(reviewer.packages().isEmpty());
        // Clearing an empty list emits nothing, so the spy stays at one signal.
        reviewer.clearPackages();
        QCOMPARE(changes.count(), 1);
    }

    // A pass followed at once by list requests: the pass is answered, then the list; an
    // identical waiting list request is dropped.
    void queue()
    {
        const QByteArray md5 = "0123456789abcdef0123456789abcdef";
        // Routes are set by path without the query, so one route answers both list requests,
        // whatever their status. Each operation thus gets a reply with its own code.
        m_peer.setRoute("/api/v1/store/reviews/" + md5, "200 OK", QByteArray(),
                        reply("s000016", QJsonValue()));
        m_peer.setRoute("/api/v1/store/reviews/reviewings", "200 OK", QByteArray(),
                        list(1, { "q" }));
        ZPackagesReviewer reviewer;
        reviewer.passReview(md5);
        QVERIFY(reviewer.requesting());
        reviewer.requestPackages("reviewing");
        reviewer.requestPackages("reviewing");
        reviewer.requestPackages("reviewed");
        // The pass is running. Of the three list requests the second equals one already waiting
        // and is dropped, which leaves two waiting and three sent in all.
        QCOMPARE(reviewer.waitingCount(), 2);
        QVERIFY(waitIdle(reviewer));
        QCOMPARE(sent(m_peer),
                 (QStringList { "PUT /api/v1/store/reviews/" + md5 + "?status=1",
                                "GET /api/v1/store/reviews/reviewings?status=0",
                                "GET /api/v1/store/reviews/reviewings?status=1" }));
        QCOMPARE(md5s(reviewer), QStringLiteral("q"));
    }

    // A cancelled reply reports nothing and the waiting request still goes.
    void cancel()
    {
        // A silent peer takes the request and does not answer, which keeps the first reply running
        // for as long as the test needs.
        m_peer.silent = true;
        ZPackagesReviewer reviewer;
        reviewer.requestPackages("reviewing");
        // Waiting for the arrival makes sure that the cancel meets a request already sent, so that
        // two requests are expected at the end.
        QTRY_COMPARE(m_peer.requests.size(), 1);
        m_peer.silent = false;
        m_peer.setRoute("/api/v1/store/reviews/reviewings", "200 OK", QByteArray(),
                        list(1, { "after" }));
        // The route is in place before this request is queued. It waits behind the unanswered one
        // and can go only once that one has been cancelled.
        reviewer.requestPackages("reviewed");
        reviewer.cancelRequest();
        QVERIFY(waitIdle(reviewer));
        QCOMPARE(m_peer.requests.size(), 2);
        QCOMPARE(md5s(reviewer), QStringLiteral("after"));
    }

    // Destroyed with a reply running and one waiting, and with a listed package.
    void destroyedWhileRequesting()
    {
        auto *reviewer = new ZPackagesReviewer;
        feed(*reviewer, list(1, { "d" }));
        QPointer<ZPackage> listed = reviewer->packages().first();
        // Silenced only now, because the list above needed its reply. From here on the pass stays
        // unanswered and the list request behind it stays in the queue.
        m_peer.silent = true;
        reviewer->passReview("m");
        reviewer->requestPackages("reviewing");
        QTRY_COMPARE(m_peer.requests.size(), 1);
        QCOMPARE(reviewer->waitingCount(), 1);
        delete reviewer;
        QVERIFY(listed.isNull());
        // The wait proves that a deleted reviewer sends nothing more: a request would reach the
        // peer well within 200 ms, and nothing marks one that is not sent.
        QTest::qWait(200);
        QCOMPARE(m_peer.requests.size(), 1);
    }

    // The store server: a pending upload is in the reviewer's "reviewing" list, another
    // author may neither list nor pass it, and a pass with "online" puts it in the goods.
    void fromServer()
    {
        qputenv("ZEKRA_STORE_URL", m_server.url().toUtf8());
        QVERIFY(m_server.addCategory(QStringLiteral("海图"), QStringLiteral("charts"),
                                     QStringLiteral("#3366cc"), {}));
        ZStoreServerFixture::PackageRow row;
        row.name = QStringLiteral("upload");
        row.cateTitle = QStringLiteral("海图");
        const qint64 id = m_server.addPackage(row, QByteArray(256, 'u'));
        QVERIFY(id > 0);
        // Turns the added package into a pending upload by setting both columns to 0 directly in
        // the database.
        QVERIFY(m_server.execute(
            QStringLiteral("UPDATE packages SET state = 0, review_status = 0 WHERE id = ?"),
            { id }));
        const QString md5 =
            m_server.rows(QStringLiteral("SELECT md5 FROM packages WHERE id = ?"), { id })
                .value(0)
                .value("md5")
                .toString();
        // Reads the row itself, independent of what the reviewer believes, as
        // "state/review_status". In this test 0/0 is pending, 1/1 passed and online, 0/1 passed
        // but offline, and 0/-1 rejected.
        const auto reviewState = [&] {
            const QVariantMap state =
                m_server
                    .rows(QStringLiteral("SELECT state, review_status FROM packages WHERE id = ?"),
                          { id })
                    .value(0);
            return QStringLiteral("%1/%2")
                .arg(state.value("state").toInt())
                .arg(state.value("review_status").toInt());
        };

        ZPackagesReviewer reviewer;
        QSignalSpy answered(&reviewer, &ZPackagesReviewer::answered);
        // Turns each answered signal into "operation md5 code" and empties the spy. A list request
        // has no md5, which leaves two spaces, as in "reviewing  s110000". A call whose result is
        // ignored just discards the answers so far, so that the next check sees new ones only.
        const auto answers = [&] {
            QStringList list;
            for (const QList<QVariant> &answer : qAsConst(answered)) {
                list.append(answer.at(0).toString() + QLatin1Char(' ') + answer.at(1).toString() +
                            QLatin1Char(' ') +
                            ZJsonHelper::statusCodeOf(answer.at(2).toString().toUtf8()));
            }
            answered.clear();
            return list;
        };
        QVERIFY(login(QStringLiteral("author")));
        QVERIFY(!user().reviewer());
        reviewer.requestPackages(QStringLiteral("reviewing"));
        // The md5 is known here from the database, so the pass is tried even though the refused
        // list never showed the package.
        reviewer.passReview(md5);
        QVERIFY(waitIdle(reviewer));
        QCOMPARE(reviewer.lastStatusCode(), QStringLiteral("s110000"));
        // Each refusal is answered, for the page to show.
        QCOMPARE(answers(),
                 (QStringList { QStringLiteral("reviewing  s110000"),
                                QStringLiteral("pass ") + md5 + QStringLiteral(" s110000") }));
        QVERIFY(reviewer.packages().isEmpty());
        QCOMPARE(reviewState(), QStringLiteral("0/0"));

        QVERIFY(login(QStringLiteral("checker")));
        QVERIFY(user().reviewer());
        // initialize() alone is enough to load the pending list; no list request is made by hand.
        reviewer.initialize();
        QVERIFY(waitIdle(reviewer));
        QCOMPARE(reviewer.lastStatusCode(), QStringLiteral("s000014"));
        QCOMPARE(md5s(reviewer), md5);
        QCOMPARE(reviewer.packages().first()->name(), QStringLiteral("upload"));
        QCOMPARE(reviewer.pageCount(), 1);

        // Asked at once, one after another: each is answered.
        reviewer.passReview(md5);
        reviewer.onlineReview(md5);
        reviewer.requestPackages(QStringLiteral("reviewing"));
        QVERIFY(waitIdle(reviewer));
        QCOMPARE(reviewState(), QStringLiteral("1/1"));
        answers();
        // The last of the three answers is the list's, so its code is the one kept. The list comes
        // back empty because the package was passed before it was asked for, which also shows that
        // the order was kept.
        QCOMPARE(reviewer.lastStatusCode(), QStringLiteral("s000014"));
        QVERIFY(reviewer.packages().isEmpty());
        QCOMPARE(reviewer.pageCount(), 0);
        reviewer.requestPackages(QStringLiteral("reviewed"));
        QVERIFY(waitIdle(reviewer));
        QCOMPARE(md5s(reviewer), md5);
        // The passed list says which packages are online; offline takes this one out.
        QCOMPARE(reviewer.reviewStatus(md5), 1);
        QVERIFY(reviewer.isOnline(md5));
        reviewer.offlineReview(md5);
        // The list is requested again before isOnline() is checked, so the answer rests on what
        // the server now says.
        reviewer.requestPackages(QStringLiteral("reviewed"));
        QVERIFY(waitIdle(reviewer));
        QVERIFY(!reviewer.isOnline(md5));
        QCOMPARE(reviewState(), QStringLiteral("0/1"));
        reviewer.onlineReview(md5);
        QVERIFY(waitIdle(reviewer));
        QCOMPARE(reviewState(), QStringLiteral("1/1"));
        answers();

        ZStore store;
        store.requestGoods();
        QVERIFY(QTest::qWaitFor([&] { return !store.requesting(); }, 20000));
        QStringList goods;
        for (const QObject *object : store.getPackagesByTitles(QStringLiteral("海图")))
            goods.append(qobject_cast<const ZPackage *>(object)->md5());
        QVERIFY2(goods.contains(md5), qPrintable(goods.join(',')));

        // A rejection keeps its reason, which the rejected list gives back.
        const QString reason = QStringLiteral("图片模糊 & 描述不全");
        // The reason holds an ampersand, spaces and Chinese text, which have to survive the way to
        // the server and back unchanged.
        reviewer.nopassReview(md5, reason);
        reviewer.requestPackages(QStringLiteral("unreviewed"));
        QVERIFY(waitIdle(reviewer));
        QCOMPARE(md5s(reviewer), md5);
        QCOMPARE(reviewer.reviewReason(md5), reason);
        // The rejection also takes the package offline: the state goes from 1/1 to 0/-1.
        QCOMPARE(reviewState(), QStringLiteral("0/-1"));

        user().logout();
        QTRY_VERIFY(!user().logined());
        QVERIFY(!user().reviewer());

        // A server that cannot be reached is answered as such.
        answers();
        qputenv("ZEKRA_STORE_URL", "http://127.0.0.1:1");
        reviewer.deleteReview(md5);
        // Waits for the answer itself, as that is what a failed connection must still produce.
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 20000);
        QCOMPARE(answers(),
                 QStringList { QStringLiteral("delete ") + md5 + QStringLiteral(" s100001") });
        qputenv("ZEKRA_STORE_URL", m_server.url().toUtf8());
    }

private:
    // Registers the account at its first use and logs the account in as name.
    bool login(const QString &name)
    {
        // An account still logged in is logged out first. Logging out takes a moment, and the next
        // login must not start before it is done.
        if (user().logined()) {
            user().logout();
            if (!QTest::qWaitFor([] { return !user().logined(); }, 20000))
                return false;
        }
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash("secret1", QCryptographicHash::Md5).toHex());
        // The result is not looked at: for a name already registered the login below decides.
        // Registration and login must send the same digest, the password's MD5 in hex.
        m_server.request("POST", "/api/v1//user",
                         ZNetHelper::formText({ { "name", name },
                                                { "email", name + "@example.org" },
                                                { "password", digest },
                                                { "passwordLevel", "2" } })
                             .toUtf8());
        user().login(name, digest, 7);
        return QTest::qWaitFor([] { return user().logined(); }, 20000) && user().name() == name;
    }

    // Answers one list request of the reviewer with body.
    void feed(ZPackagesReviewer &reviewer, const QByteArray &body)
    {
        // Lets the peer answer for this one request and then restores its silence. The request is
        // removed from the record, so a test's own count starts at zero after feeding. The body
        // stays set.
        const bool silent = m_peer.silent;
        m_peer.silent = false;
        m_peer.body = body;
        reviewer.requestPackages(QStringLiteral("reviewing"));
        QVERIFY(waitIdle(reviewer));
        m_peer.silent = silent;
        m_peer.requests.clear();
    }

    // Declared first, so the folder exists before the servers and the core are built and is
    // removed only after they are gone.
    QTemporaryDir m_home;
    ZStoreServerFixture m_server;
    ZekraCoreFixture m_core;
    ZCannedReplyServer m_peer;
};

ZEKRA_TEST_MAIN(TestZPackagesReviewer)
#include "tst_zpackagesreviewer.moc"
