// The store catalogue: replies dispatched on their status code (canned replies from a
// loopback peer), the package details, the queue of requests made while a reply runs, the
// installed marking, the answer to a request that cannot go out, and the attention request
// read back from the store server's request log.
#include "Store/ZStore.h"

#include "ZCannedReplyServer.h"
#include "ZStoreServerFixture.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "Store/StoreExport.h"
#include "Store/ZNetHelper.h"
#include "Store/ZNetworkCookieJar.h"
#include "Store/ZPackage.h"
#include "Store/ZUser.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {
// The message may be any JSON value. QJsonValue() gives null and QString() an empty text, which
// are different replies to the catalogue's parser.
QByteArray reply(const QString &code, const QJsonValue &message)
{
    return QJsonDocument(QJsonObject { { "statusCode", code }, { "message", message } })
        .toJson(QJsonDocument::Compact);
}

// The description member is left out altogether when the text is empty, so a package without one
// can be told from a package with an empty one.
QJsonObject package(qint64 id, const QString &md5, const QString &description = QString())
{
    QJsonObject object { { "id", double(id) }, { "md5", md5 }, { "name", "P" + md5 } };
    if (!description.isEmpty())
        object.insert("description", description);
    return object;
}

// Ids count up from 100 whatever the md5s are, so two entries with the same md5 are still two
// packages: { "m", "m" } gives the ids 100 and 101.
QJsonArray packages(const QStringList &md5s)
{
    QJsonArray array;
    int id = 100;
    for (const QString &md5 : md5s)
        array.append(package(id++, md5));
    return array;
}

QString md5s(const QList<ZPackage *> &list)
{
    QStringList texts;
    for (const ZPackage *package : list)
        texts.append(package->md5());
    return texts.join(',');
}

// The same text for the lists handed to QML, which hold plain QObject pointers. Each object must
// be a ZPackage, since the result of the cast is used unchecked.
QString md5s(const QList<QObject *> &list)
{
    QStringList texts;
    for (const QObject *object : list)
        texts.append(qobject_cast<const ZPackage *>(object)->md5());
    return texts.join(',');
}

// The map of packages by title as "title:md5,md5;title:md5".
QString byTitles(const ZStore &store)
{
    // Titles and packages keep the order in which the store gives them, so the comparison covers
    // both. Two titles read "C1:c1a,c1b;C2:c2", and an empty map gives an empty string.
    QStringList parts;
    for (const QString &title : store.packageTitles())
        parts.append(title + ':' + md5s(store.getPackagesByTitles(title)));
    return parts.join(';');
}

// The same form for the top documents, which the store keeps in a map of their own beside the
// packages by title.
QString topDocuments(const ZStore &store)
{
    QStringList parts;
    for (const QString &title : store.topDocumentTitles())
        parts.append(title + ':' + md5s(store.getPackagesByTitlesTopDocuments(title)));
    return parts.join(';');
}

// Both conditions are needed for idle: nothing running and nothing waiting. The event loop runs
// meanwhile, so deferred deletions and queued signals also get their turn. False after 20 seconds.
bool waitIdle(const ZStore &store)
{
    return QTest::qWaitFor([&] { return !store.requesting() && store.waitingCount() == 0; }, 20000);
}

// The request targets the peer received, oldest first.
QStringList targets(const ZCannedReplyServer &peer)
{
    QStringList sent;
    for (const QByteArray &request : peer.requests)
        sent.append(QString::fromLatin1(request.split(' ').value(1)));
    // The target is the second word of the request line, query included, so the tests can compare
    // the counts sent as well.
    return sent;
}

// A complete package-info message; detailInfo_data() spoils one part at a time. The md5 comes from
// the id, so id 7 gives d7, and attention is set to true because a new package is expected to have
// it false.
QJsonObject detailMessage(qint64 id, const QString &description, const QJsonArray &related = {})
{
    QJsonObject basicInfo = package(id, QStringLiteral("d%1").arg(id), description);
    basicInfo.insert("cateTitle", "Maps");
    return QJsonObject {
        { "basicInfo", basicInfo },   { "overviews", QJsonArray { "1.png", "2.png" } },
        { "relationShips", related }, { "tags", QJsonArray { "sea", "coast" } },
        { "author", "Mira" },         { "attention", true }
    };
}
} // namespace

// Checks the catalogue mostly against the canned peer: feed() or a request brings in a reply, the
// store picks what to fill by its status code, and the test compares the resulting lists and
// signals. Replies the store does not handle end up in user(), which all tests share.
// modifyAttention() and fromServer() switch ZEKRA_STORE_URL to the store server, where the request
// log and a real catalogue are available.
class TestZStore : public QObject
{
    Q_OBJECT

public:
    TestZStore()
    {
        // A login writes the saved users file under the documents folder: a scratch home
        // keeps a real one out of reach.
        qputenv("HOME", m_home.path().toUtf8());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        QVERIFY(m_core.start());
        QVERIFY(m_peer.start());
        // Kept for the tests that talk to the store server and for cleanup(), because init()
        // points the environment at the peer before each of them.
        m_serverUrl = m_server.url();
    }

    void cleanupTestCase()
    {
        m_core.stop();
        QCOMPARE(m_server.stop(), 0);
    }

    // Runs before each test and each data row. Routes are not cleared here, so a test that sets
    // one has to remove it, as ownerTakesItsRequests() does at its end.
    void init()
    {
        qputenv("ZEKRA_STORE_URL", m_peer.url().toUtf8());
        m_peer.requests.clear();
        m_peer.silent = false;
        m_peer.body.clear();
    }

    // The environment goes back to the store server after each test and each row, also after a
    // failed one, so that a test's own address does not outlive it.
    void cleanup() { qputenv("ZEKRA_STORE_URL", m_serverUrl.toUtf8()); }

    // Each row's reply reaches a catalogue already filled by earlier replies: categories,
    // goods, top documents, a search result, tags and the description folder.
    void replies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("titles");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("tops");
        QTest::addColumn<QString>("searches");
        // Counts searchesChanged for the row's reply alone. The rows expect 2 when the results are
        // replaced, 1 when a search reply is malformed and 0 for any other reply.
        QTest::addColumn<int>("searchSignals");
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QString>("desDir");
        // True where the whole body must be handed on to the account's reply channel.
        QTest::addColumn<bool>("toAccount");

        // These are the values replies() fills in before the row's reply. A row that names one of
        // the variables therefore says that this part must stay as it was.
        const QString titles = "Pre";
        const QString goods = "Pre:g0";
        const QString tops = "PreTop:t0";
        const QString searches = "s0";
        const QString tags = "t0";
        const QString desDir = "http://pre/";

        // The reply replaces the whole map instead of adding to it: the earlier title Pre is gone,
        // and B is left out because it has no packages.
        QTest::newRow("goods: an empty title is left out")
            << reply("s000006", QJsonObject { { "A", packages({ "a1" }) }, { "B", QJsonArray() } })
            << titles << "A:a1" << tops << searches << 0 << tags << desDir << false;
        QTest::newRow("boutiques: a package without md5 is dropped, the rest stays")
            << reply("s000007",
                     QJsonObject { { "A",
                                     QJsonArray { package(1, "a1"),
                                                  QJsonObject { { "id", 2 }, { "name", "x" } },
                                                  package(3, "a3") } } })
            << titles << "A:a1,a3" << tops << searches << 0 << tags << desDir << false;
        // This code fills the packages by title, not the separate map of top documents, so the
        // goods column changes and the tops stay. That other map is filled by the initial
        // parameters further down.
        QTest::newRow("top documents by title")
            << reply("s000032", QJsonObject { { "Z", packages({ "z1" }) } }) << titles << "Z:z1"
            << tops << searches << 0 << tags << desDir << false;
        QTest::newRow("s000011 changes nothing")
            << reply("s000011", QJsonObject { { "A", packages({ "a1" }) } }) << titles << goods
            << tops << searches << 0 << tags << desDir << false;
        // The message holds titles, but only a known code makes the store read them. The unknown
        // code leaves the catalogue alone and passes the reply on.
        QTest::newRow("an unknown code goes to the account")
            << reply("s123456", QJsonObject { { "titles", QJsonArray { "X" } } }) << titles << goods
            << tops << searches << 0 << tags << desDir << true;
        QTest::newRow("login needed goes to the account")
            << reply("s110001", QString()) << titles << goods << tops << searches << 0 << tags
            << desDir << true;
        // The count has the wrong type, so the new package is not taken. The signal still comes
        // once, so the signal alone does not prove that the results changed.
        QTest::newRow("search count as text keeps the results")
            << reply("s000008", QJsonObject { { "count", "3" }, { "packages", packages({ "n" }) } })
            << titles << goods << tops << searches << 1 << tags << desDir << false;
        // The old results go and the new ones come in the order sent. The change is signalled
        // twice.
        QTest::newRow("search replaces the results")
            << reply("s000023",
                     QJsonObject { { "count", 2 }, { "packages", packages({ "n1", "n2" }) } })
            << titles << goods << tops << "n1,n2" << 2 << tags << desDir << false;
        // The code is read from "statusCode" alone, whatever a description holds.
        QTest::newRow("a description with a categories code stays a search result")
            << reply(
                   "s000029",
                   QJsonObject { { "count", 1 },
                                 { "packages",
                                   QJsonArray { package(9, "n9", "like s000005 and s000006") } } })
            << titles << goods << tops << "n9" << 2 << tags << desDir << false;
        // This reply brings the packages directly as an array, without the object of count and
        // packages that the other searches have, and still ends up in the search results.
        QTest::newRow("top symbols as an array")
            << reply("s000031", packages({ "y1", "y2" })) << titles << goods << tops << "y1,y2" << 2
            << tags << desDir << false;
        // The number among the titles is skipped and the texts around it are kept in order.
        QTest::newRow("categories")
            << reply("s000005",
                     QJsonObject { { "titles", QJsonArray { "Maps", 7, "Signs" } },
                                   { "uses", QJsonArray { "u1", "u2" } } })
            << "Maps,Signs" << goods << tops << searches << 0 << tags << desDir << false;
        QTest::newRow("random tags")
            << reply("s000017", QJsonArray { "river", "hill" }) << titles << goods << tops
            << searches << 0 << "river,hill" << desDir << false;
        // An empty array does not empty the tags: the earlier ones stay on show.
        QTest::newRow("no random tags change nothing")
            << reply("s000017", QJsonArray()) << titles << goods << tops << searches << 0 << tags
            << desDir << false;
        // One reply fills three things at once: the categories, the packages by title and the
        // description folder. C2 is written first here but C1 comes first in the result, while the
        // packages within a title keep their order.
        QTest::newRow("initial parameters with goods")
            << reply("s0000010",
                     QJsonObject {
                         { "categories", QJsonObject { { "titles", QJsonArray { "C1", "C2" } } } },
                         { "goods",
                           QJsonObject { { "C2", packages({ "c2" }) },
                                         { "C1", packages({ "c1a", "c1b" }) } } },
                         { "packageDesDir", "http://h/packageDes/" } })
            << "C1,C2"
            << "C1:c1a,c1b;C2:c2" << tops << searches << 0 << tags << "http://h/packageDes/"
            << false;
        // The goods are optional. Without them the categories and the folder are still taken, and
        // the packages by title stay instead of being emptied.
        QTest::newRow("initial parameters without goods")
            << reply("s0000010",
                     QJsonObject {
                         { "categories", QJsonObject { { "titles", QJsonArray { "C1" } } } },
                         { "packageDesDir", "http://h/d/" } })
            << "C1" << goods << tops << searches << 0 << tags << "http://h/d/" << false;
        // The same kind of reply under another code fills the top documents and leaves the
        // packages by title alone.
        QTest::newRow("initial parameters with top documents")
            << reply(
                   "s0000044",
                   QJsonObject { { "categories", QJsonObject { { "titles", QJsonArray { "D" } } } },
                                 { "topDocuments", QJsonObject { { "D", packages({ "d1" }) } } },
                                 { "packageDesDir", "http://h/t/" } })
            << "D" << goods << "D:d1" << searches << 0 << tags << "http://h/t/" << false;
        // The folder is required: without it the reply is dropped whole, so even the valid
        // categories are not taken.
        QTest::newRow("initial parameters without a description folder")
            << reply("s0000010",
                     QJsonObject {
                         { "categories", QJsonObject { { "titles", QJsonArray { "C1" } } } } })
            << titles << goods << tops << searches << 0 << tags << desDir << false;
        // The code is known but there is nothing to read. The reply changes nothing, and it is not
        // passed to the account either.
        QTest::newRow("null message") << reply("s000006", QJsonValue()) << titles << goods << tops
                                      << searches << 0 << tags << desDir << false;
        // A body that cannot be parsed has no status code, so the code inside the text does not
        // count. It is not handed to the account.
        QTest::newRow("not JSON") << QByteArray("<html>s000006</html>") << titles << goods << tops
                                  << searches << 0 << tags << desDir << false;
    }

    void replies()
    {
        QFETCH(QByteArray, body);
        ZStore store;
        const QJsonObject categories { { "titles", QJsonArray { "Pre" } } };
        // The starting state is built from replies, each awaited before the next is sent. The
        // first two bring the same categories and folder, so the second adds the goods without
        // disturbing the top documents.
        feed(store,
             reply(
                 "s0000044",
                 QJsonObject { { "categories", categories },
                               { "topDocuments", QJsonObject { { "PreTop", packages({ "t0" }) } } },
                               { "packageDesDir", "http://pre/" } }));
        feed(store,
             reply("s0000010",
                   QJsonObject { { "categories", categories },
                                 { "goods", QJsonObject { { "Pre", packages({ "g0" }) } } },
                                 { "packageDesDir", "http://pre/" } }));
        feed(store,
             reply("s000024", QJsonObject { { "count", 1 }, { "packages", packages({ "s0" }) } }));
        feed(store, reply("s000017", QJsonArray { "t0" }));
        // Checks the starting state first, so that a row expecting no change cannot pass on a
        // catalogue that was empty all along.
        QCOMPARE(byTitles(store), QStringLiteral("Pre:g0"));
        QCOMPARE(topDocuments(store), QStringLiteral("PreTop:t0"));
        QCOMPARE(md5s(store.searches()), QStringLiteral("s0"));

        const QString marker = QStringLiteral("{\"statusCode\":\"marker\"}");
        // user() is shared by all rows, so a known text is set after the filling replies. If it is
        // still there at the end, the row's reply was not handed on.
        user().setReplyInfo(marker);
        QSignalSpy searchSignals(&store, &ZStore::searchesChanged);
        feed(store, body);

        QTEST(store.cateTitles().join(','), "titles");
        QTEST(byTitles(store), "goods");
        QTEST(topDocuments(store), "tops");
        QTEST(md5s(store.searches()), "searches");
        QTEST(int(searchSignals.count()), "searchSignals");
        QTEST(store.randomTags().join(','), "tags");
        QTEST(store.packageDesDir(), "desDir");
        QFETCH(bool, toAccount);
        // The account must receive the body unchanged, not just its code.
        QCOMPARE(user().replyInfo(), toAccount ? QString::fromUtf8(body) : marker);
        // Search results belong to the store, including those of a reply that replaced earlier
        // ones.
        for (const ZPackage *result : store.searches())
            QCOMPARE(result->parent(), &store);
    }

    // The details of a package-info reply, taken only when all members are there and the id
    // is the package's.
    void detailInfo_data()
    {
        QTest::addColumn<QJsonValue>("message");
        QTest::addColumn<bool>("taken");
        // The column type is QJsonValue and QTest wants the exact type for each cell, so objects
        // and arrays are wrapped explicitly.
        QTest::newRow("complete") << QJsonValue(detailMessage(7, "text")) << true;
        QJsonObject other = detailMessage(8, "text");
        QTest::newRow("another id") << QJsonValue(other) << false;
        QJsonObject textId = detailMessage(7, "text");
        // toObject() returns a copy, so the changed basicInfo has to be put back into the message
        // for the change to count.
        QJsonObject basicInfo = textId.value("basicInfo").toObject();
        basicInfo.insert("id", "7");
        textId.insert("basicInfo", basicInfo);
        QTest::newRow("id as text") << QJsonValue(textId) << false;
        QJsonObject noTags = detailMessage(7, "text");
        noTags.remove("tags");
        QTest::newRow("without tags") << QJsonValue(noTags) << false;
        // The content is complete and has the right id, but an array around it is enough for it to
        // be refused.
        QTest::newRow("an array") << QJsonValue(QJsonArray { detailMessage(7, "text") }) << false;
    }

    void detailInfo()
    {
        QFETCH(QJsonValue, message);
        QFETCH(bool, taken);
        ZPackage target;
        target.setId(7);
        target.setMd5(QStringLiteral("d7"));
        // The old description shows whether a refused message left its mark: it must still be
        // there afterwards. The other fields start out empty.
        target.setDescription(QStringLiteral("before"));
        QSignalSpy details(&target, &ZPackage::detailInfoChanged);
        // The parser is called directly, without a store or a request, so the result depends on
        // the message alone. Its return value has to agree with what was written.
        QCOMPARE(target.parsePackageDetailInfo(message), taken);
        QCOMPARE(target.description(), taken ? QStringLiteral("text") : QStringLiteral("before"));
        QCOMPARE(target.author(), taken ? QStringLiteral("Mira") : QString());
        QCOMPARE(target.tags().join(','), taken ? QStringLiteral("sea,coast") : QString());
        QCOMPARE(target.overviews().join(','), taken ? QStringLiteral("1.png,2.png") : QString());
        QCOMPARE(target.attention(), taken);
        QCOMPARE(target.cateTitle(), taken ? QStringLiteral("Maps") : QString());
        // The signal is tied to success: a refused message emits none, a taken one at least one.
        QCOMPARE(details.isEmpty(), !taken);
        QCOMPARE(target.id(), qint64(7));
    }

    // Packages opened one after another all get their details, each from the reply to its
    // own request; a description holding another code stays a description.
    void packageInfoInARow()
    {
        ZStore store;
        ZPackage first;
        first.setId(1);
        ZPackage second;
        second.setId(2);
        const QJsonArray related { package(11, "r11"), package(12, "r12") };
        // The first description holds the code of a categories reply. The check on the empty
        // category titles at the end shows that it was not read as one.
        m_peer.body = reply("s000009", detailMessage(1, "first s000005", related));
        // The second request leaves once the first reply is read; it gets its own reply.
        connect(&first, &ZPackage::detailInfoChanged, this,
                [this] { m_peer.body = reply("s000009", detailMessage(2, "second")); });
        store.requestPackageInfo(&first);
        store.requestPackageInfo(&second);
        // A null package sends nothing, which is why only two targets are expected below.
        store.requestPackageInfo(nullptr);
        QVERIFY(waitIdle(store));
        QCOMPARE(
            targets(m_peer),
            (QStringList { "/api/v1/store/packages/1/info", "/api/v1/store/packages/2/info" }));
        QCOMPARE(first.description(), QStringLiteral("first s000005"));
        QCOMPARE(second.description(), QStringLiteral("second"));
        QCOMPARE(md5s(first.relationShips()), QStringLiteral("r11,r12"));
        // Related packages belong to the package whose details brought them, not to the store, so
        // they go when it goes.
        QCOMPARE(first.relationShips().first()->parent(), &first);
        QVERIFY(store.cateTitles().isEmpty());
    }

    // A package that goes while its info request waits or runs is not written to: deleted
    // outright, or as a related package replaced by its owner.
    void detailPackageGone_data()
    {
        QTest::addColumn<bool>("related");
        QTest::newRow("deleted") << false;
        QTest::newRow("related package replaced") << true;
    }

    void detailPackageGone()
    {
        QFETCH(bool, related);
        ZStore store;
        ZPackage owner;
        owner.setId(1);
        m_peer.body = reply("s000009", detailMessage(3, "late"));
        QPointer<ZPackage> target = new ZPackage;
        target->setId(3);
        target->setMd5(QStringLiteral("d3"));
        // Now the owner holds the target, and replacing its related packages later is what deletes
        // it.
        if (related)
            owner.setRelationShips({ target.data() });
        // This request goes first, so the package info is still waiting in the queue when its
        // package disappears.
        store.requestCategories();
        store.requestPackageInfo(target);
        if (related)
            owner.setRelationShips({});
        else
            delete target.data();
        // Both ways delete the package at once, before the event loop runs again, so the reply is
        // sure to come after its end.
        QVERIFY(target.isNull());
        QVERIFY(waitIdle(store));
        // The request for the vanished package is still sent and answered. Only its reply has
        // nowhere to go, and the store must cope with that.
        QCOMPARE(m_peer.requests.size(), 2);
        QVERIFY(owner.relationShips().isEmpty());
    }

    // Requests made while one runs go out in order, each answered; one equal to a waiting
    // request is dropped. requestGoods() empties the packages by title when called.
    void queue()
    {
        ZStore store;
        // The map is filled first, because emptying it can only be seen if something was in it.
        m_peer.body = reply("s000006", QJsonObject { { "A", packages({ "a1" }) } });
        store.requestGoods();
        QVERIFY(waitIdle(store));
        QCOMPARE(byTitles(store), QStringLiteral("A:a1"));
        m_peer.requests.clear();

        m_peer.body = reply("s000005", QJsonObject { { "titles", QJsonArray { "T" } } });
        QSignalSpy categories(&store, &ZStore::cateChanged);
        QSignalSpy byTitle(&store, &ZStore::packagesByTitlesChanged);
        store.requestCategories();
        QVERIFY(store.requesting());
        store.requestRandomTags();
        store.requestTopsSymbols();
        store.requestRandomTags();
        store.requestGoods();
        // Emptied at once, while the categories reply still runs.
        QVERIFY(store.emptyPackagesByTitles());
        QCOMPARE(byTitle.count(), 1);
        // The categories request is running; tags, symbols and goods wait. The second tags request
        // equals a waiting one and is dropped, so four requests go out in all.
        QCOMPARE(store.waitingCount(), 3);
        QVERIFY(waitIdle(store));
        QCOMPARE(targets(m_peer),
                 (QStringList { "/api/v1/store/categories", "/api/v1/store/tags/random?count=6",
                                "/api/v1/store/tops/symbols?count=5",
                                "/api/v1/store/goods?cateCount=%206" }));
        // The peer answers all four requests with the same categories reply, so the number of
        // signals equals the number of replies that were read.
        QCOMPARE(categories.count(), 4);
    }

    // An owner takes its requests along. Destroyed, its waiting requests are never sent and
    // its running reply is aborted and reports nothing; with its QML context ended, or taken
    // out of its window (a closed page is deleted later), its waiting requests are not sent
    // either. Others' requests go.
    void ownerTakesItsRequests_data()
    {
        QTest::addColumn<bool>("ownerRuns");
        QTest::addColumn<QString>("end");
        QTest::newRow("destroyed while its request runs") << true << "destroyed";
        QTest::newRow("destroyed while another's request runs") << false << "destroyed";
        QTest::newRow("context ended while another's request runs") << false << "context";
        QTest::newRow("out of its window while another's request runs") << false << "window";
    }
    void ownerTakesItsRequests()
    {
        QFETCH(bool, ownerRuns);
        QFETCH(QString, end);
        const QByteArray categoriesPath = "/api/v1/store/categories";
        m_peer.setRoute(categoriesPath, "200 OK", QByteArray(),
                        reply("s000005", QJsonObject { { "titles", QJsonArray { "T" } } }));
        // The reply is withheld until release(), which keeps the first request running while the
        // owner is brought to its end and the queue is inspected.
        m_peer.hold(categoriesPath);
        // The other requests get a code that changes nothing, so cateChanged can come from the
        // held request only.
        m_peer.body = reply("s000011", QString());

        QQuickWindow window;
        // A context of its own, so that it can be ended without touching the engine's root
        // context. The test owns it, and the page is created in it.
        auto *context = new QQmlContext(m_core.engine()->rootContext());
        QQmlComponent component(m_core.engine());
        component.setData("import QtQuick 2.5\nItem {}", QUrl());
        QPointer<QQuickItem> page = qobject_cast<QQuickItem *>(component.create(context));
        QVERIFY(page);
        // The page is put into a window in all rows. Being taken out again is then a real change
        // in the last row, and the other rows show the effect of their own ending only.
        page->setParentItem(window.contentItem());
        ZStore store;
        QSignalSpy categories(&store, &ZStore::cateChanged);
        // Without an owner the running request belongs to nobody and must survive the end of the
        // page.
        store.requestCategories(ownerRuns ? page.data() : nullptr);
        QVERIFY(QTest::qWaitFor([&] { return m_peer.waiting(categoriesPath) == 1; }));
        // Two of the three waiting requests belong to the page. The tags between them have no
        // owner and must still go out, alone, after the page's end.
        store.requestGoods(page);
        store.requestRandomTags();
        store.requestTopsSymbols(5, page);
        QCOMPARE(store.waitingCount(), 3);

        if (end == QLatin1String("destroyed")) {
            delete page.data();
            // What the owner asked for is gone at once; the others' request waits.
            QCOMPARE(store.requesting(), !ownerRuns);
            QCOMPARE(store.waitingCount(), 1);
        } else if (end == QLatin1String("context")) {
            delete context;
            // Set to null because the context is deleted again at the end for the other rows, and
            // deleting a null pointer does nothing.
            context = nullptr;
        } else {
            page->setParentItem(nullptr);
        }
        m_peer.release(categoriesPath);
        QVERIFY(waitIdle(store));
        // The categories request is expected in all rows, as it had reached the peer before the
        // page ended. Goods and symbols, the page's own, must be missing.
        QStringList expected { QString::fromLatin1(categoriesPath) };
        expected.append(QStringLiteral("/api/v1/store/tags/random?count=6"));
        QCOMPARE(targets(m_peer), expected);
        // A running request that belonged to the page was aborted, so its released reply must not
        // be reported. Without an owner it is reported once.
        QCOMPARE(categories.count(), ownerRuns ? 0 : 1);

        // A request for an owner whose context has ended is not even queued.
        if (end == QLatin1String("context")) {
            store.requestGoods(page);
            QVERIFY(!store.requesting());
            QCOMPARE(store.waitingCount(), 0);
        }
        // The pointer is null if the page has been deleted already. Otherwise the page goes before
        // the context it was created in.
        delete page.data();
        delete context;
        m_peer.routes.remove(categoriesPath);
    }

    // The installed marking reaches the first search result with the md5 and the first
    // package with it by title, not a second copy.
    void setPackageInstalled()
    {
        ZStore store;
        feed(store,
             reply("s000008",
                   QJsonObject { { "count", 2 }, { "packages", packages({ "m", "m" }) } }));
        feed(store,
             reply("s000006",
                   QJsonObject { { "A", packages({ "x", "m" }) }, { "B", packages({ "m" }) } }));
        // The md5 occurs four times: twice in the search, once under A and once under B. Two are
        // found, one from the search results and one from the packages by title.
        QCOMPARE(store.findPackage(QStringLiteral("m")).size(), 2);
        QVERIFY(store.findPackage(QString()).isEmpty());
        QVERIFY(store.findPackage(QStringLiteral("none")).isEmpty());
        // One digit for each package in list order, so "01" under A means that x is unmarked and m
        // is marked.
        const auto installed = [](const QList<QObject *> &list) {
            QString flags;
            for (const QObject *object : list)
                flags += qobject_cast<const ZPackage *>(object)->installed() ? '1' : '0';
            return flags;
        };
        store.setPackageInstalled(QStringLiteral("m"));
        QCOMPARE(installed(store.searchesObj()), QStringLiteral("10"));
        QCOMPARE(installed(store.getPackagesByTitles("A")), QStringLiteral("01"));
        QCOMPARE(installed(store.getPackagesByTitles("B")), QStringLiteral("0"));
    }

    // A cleared map's packages are deleted from the event loop, after the pages were told.
    void clearedPackagesDeletedLater()
    {
        ZStore store;
        feed(store, reply("s000006", QJsonObject { { "A", packages({ "a" }) } }));
        QPointer<QObject> old = store.getPackagesByTitles("A").first();
        bool aliveWhenTold = false;
        connect(&store, &ZStore::packagesByTitlesChanged, this,
                [&] { aliveWhenTold = !old.isNull(); });
        // The peer stays silent, so no reply can be the cause: the request itself empties the map.
        m_peer.silent = true;
        store.requestBoutiques();
        // True right after the call, so the signal came from within the request and the old
        // package still existed then. The wait below lets the event loop carry out the deletion.
        QVERIFY(aliveWhenTold);
        QTRY_VERIFY(old.isNull());
        // The unanswered request would keep the store busy, so it is cancelled before waiting for
        // idle.
        store.cancelRequest();
        QVERIFY(waitIdle(store));
    }

    // A request that cannot go out, or fails on the network, answers s100001 on the
    // account's reply channel from the event loop.
    void failures_data()
    {
        QTest::addColumn<QString>("url");
        // Plain http to another computer is refused: no address.
        QTest::newRow("no server address") << QStringLiteral("http://example.org");
        // The address stays empty here because a free port is only known while the test runs;
        // failures() fills it in.
        QTest::newRow("connection refused") << QString();
    }

    void failures()
    {
        QFETCH(QString, url);
        if (url.isEmpty()) {
            // The system picks a free port, and the listener closes at the end of this block. The
            // address then names a port on this computer where nothing is expected to listen.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            url = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        }
        qputenv("ZEKRA_STORE_URL", url.toUtf8());
        ZStore store;
        // A known text different from the expected one, set before the spy is attached, so neither
        // the text nor the count can come from an earlier row.
        user().setReplyInfo(QStringLiteral("before"));
        QSignalSpy replies(&user(), &ZUser::replyInfoChanged);
        store.requestCategories();
        // Nothing may be reported during the call itself. The caller gets the failure the same way
        // as a normal reply, once the event loop runs.
        QCOMPARE(replies.count(), 0);
        QVERIFY(replies.wait(20000));
        QCOMPARE(user().replyInfo(), QStringLiteral("{\"statusCode\":\"s100001\"}"));
        QVERIFY(waitIdle(store));
    }

    // A JSON body goes as UTF-8 with its byte length.
    void jsonBody()
    {
        ZStore store;
        m_peer.body = reply("s000011", QString());
        store.request(m_peer.url(), QStringLiteral("/api/v1/store/x"), RT_PUT,
                      QJsonObject { { "name", QStringLiteral("地图") } });
        QVERIFY(waitIdle(store));
        QCOMPARE(m_peer.requests.size(), 1);
        const QByteArray sent = m_peer.requests.first();
        // The text is expected as raw UTF-8, not as escapes. The two characters take three bytes
        // each, so the body has 17 bytes but only 13 characters; a length counted in characters
        // would cut it short.
        const QByteArray body = "{\"name\":\"" + QStringLiteral("地图").toUtf8() + "\"}";
        QVERIFY(sent.endsWith("\r\n\r\n" + body));
        QVERIFY(sent.toLower().contains("content-type: application/json"));
        QVERIFY(sent.toLower().contains("content-length: " + QByteArray::number(body.size())));
    }

    // modifyAttention sends nothing while logged out, and a PUT with the id and status while
    // logged in, read from the server's request log.
    void modifyAttention()
    {
        qputenv("ZEKRA_STORE_URL", m_serverUrl.toUtf8());
        ZStore store;
        QVERIFY(!user().logined());
        // The log also holds the requests of earlier tests, so its length is noted and only the
        // entries after it are looked at.
        int logged = m_server.requestLog().size();
        store.modifyAttention(5, true);
        // Requests go out in order: the attention request would come before this one.
        store.requestCategories();
        QVERIFY(waitIdle(store));
        QList<QJsonObject> log = m_server.requestLog().mid(logged);
        // One entry, the categories request. It stands in for waiting: nothing marks a request
        // that is not sent, but one sent earlier would be in the log by now.
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().value("path").toString(), QStringLiteral("/api/v1/store/categories"));

        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash("secret1", QCryptographicHash::Md5).toHex());
        // The account is new on this server, so registration has to succeed here. The digest must
        // be the one the login uses.
        QCOMPARE(m_server
                     .request("POST", "/api/v1//user",
                              ZNetHelper::formText({ { "name", "attn" },
                                                     { "email", "attn@example.org" },
                                                     { "password", digest },
                                                     { "passwordLevel", "2" } })
                                  .toUtf8())
                     .statusCode,
                 QStringLiteral("s000001"));
        user().login(QStringLiteral("attn"), digest, 7);
        QTRY_VERIFY_WITH_TIMEOUT(user().logined(), 20000);

        // Noted again after the login, because registering and logging in have left their own
        // entries.
        logged = m_server.requestLog().size();
        store.modifyAttention(5, true);
        store.modifyAttention(6, false);
        QVERIFY(waitIdle(store));
        log = m_server.requestLog().mid(logged);
        // Both requests arrive, in the order of the calls. The flag becomes the query's status:
        // true gives 1 and false gives 0.
        QCOMPARE(log.size(), 2);
        QCOMPARE(log.at(0).value("method").toString(), QStringLiteral("PUT"));
        QCOMPARE(log.at(0).value("path").toString(),
                 QStringLiteral("/api/v1/store/packages/attentions/5"));
        QCOMPARE(log.at(0).value("query").toObject().value("status").toString(),
                 QStringLiteral("1"));
        // The session cookie from the login goes along with the store's request.
        QVERIFY(log.at(0).value("cookies").toArray().contains(QStringLiteral("zekra_session")));
        QCOMPARE(log.at(1).value("path").toString(),
                 QStringLiteral("/api/v1/store/packages/attentions/6"));
        QCOMPARE(log.at(1).value("query").toObject().value("status").toString(),
                 QStringLiteral("0"));

        // The account is shared with the other tests, and the first part of this test needs it
        // logged out, so the test ends as it began.
        user().logout();
        QTRY_VERIFY(!user().logined());
    }

    // The store server's catalogue fills the catalogue: the home page's initial parameters
    // and goods (by download count), top documents, top symbols, tags and a package's
    // details with its related package.
    void fromServer()
    {
        qputenv("ZEKRA_STORE_URL", m_serverUrl.toUtf8());
        QVERIFY(m_server.addCategory(QStringLiteral("海图"), QStringLiteral("charts"),
                                     QStringLiteral("#3366cc"), { QStringLiteral("沿岸") }));
        // Adds one package under the shared category and returns its id, which the test requires
        // to be above 0. The file content begins with the name, so the three files differ, and
        // each description holds the code of a categories reply to show once more that it is not
        // taken for one.
        const auto add = [this](const QString &name, qint64 downCount, const QString &kind) {
            ZStoreServerFixture::PackageRow row;
            row.name = name;
            row.downCount = downCount;
            row.kind = kind;
            row.cateTitle = QStringLiteral("海图");
            row.description = name + QStringLiteral(" s000005");
            row.tags = QStringList { name + QStringLiteral("-tag") };
            row.overviews = QStringList { QStringLiteral("o1.png") };
            return m_server.addPackage(row, name.toUtf8() + QByteArray(64, 'x'));
        };
        // Added in the order 1, 9, 5 downloads, while the catalogue must give high, doc, low. The
        // order of insertion therefore cannot pass for the order by downloads.
        const qint64 low = add(QStringLiteral("low"), 1, QStringLiteral("symbol"));
        const qint64 high = add(QStringLiteral("high"), 9, QStringLiteral("symbol"));
        const qint64 document = add(QStringLiteral("doc"), 5, QStringLiteral("document"));
        QVERIFY2(low > 0 && high > 0 && document > 0,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(low).arg(high).arg(document)));
        // Makes low a related package of high, which the details are checked for at the end.
        QVERIFY(m_server.execute(
            QStringLiteral("INSERT INTO package_relations (package_id, related_id, position)"
                           " VALUES (?, ?, 0)"),
            { high, low }));

        const auto names = [](const QList<QObject *> &list) {
            QStringList texts;
            for (const QObject *object : list)
                texts.append(qobject_cast<const ZPackage *>(object)->name());
            return texts.join(',');
        };
        ZStore store;
        // The first call brings the goods and the second the top documents. The goods are still
        // there afterwards, so the second reply leaves them alone.
        store.requestInitParas(QStringLiteral("goods"));
        store.requestInitParas(QStringLiteral("topDocuments"));
        QVERIFY(waitIdle(store));
        QVERIFY(store.cateTitles().contains(QStringLiteral("海图")));
        QCOMPARE(store.getSubTitlesByTitle(QStringLiteral("海图")),
                 QStringList { QStringLiteral("沿岸") });
        QCOMPARE(names(store.getPackagesByTitles(QStringLiteral("海图"))),
                 QStringLiteral("high,doc,low"));
        // Only one of the three packages is of the kind "document", so it stands alone here
        // although high has more downloads.
        QCOMPARE(names(store.getPackagesByTitlesTopDocuments(QStringLiteral("海图"))),
                 QStringLiteral("doc"));
        QCOMPARE(store.packageDesDir(), m_serverUrl + QStringLiteral("/packageDes/"));

        store.requestGoods();
        store.requestTopsSymbols(2);
        store.requestRandomTags();
        QVERIFY(waitIdle(store));
        QCOMPARE(names(store.getPackagesByTitles(QStringLiteral("海图"))),
                 QStringLiteral("high,doc,low"));
        // With a limit of two the symbols come by downloads. The document has more downloads than
        // low but is no symbol, so it must not take the second place.
        QCOMPARE(names(store.searchesObj()), QStringLiteral("high,low"));
        // The request asks for six tags and only three were added here, so even a random choice
        // has to include this one.
        QVERIFY(store.randomTags().contains(QStringLiteral("doc-tag")));

        // The first package is high, the one with the related package. The pointer stays valid
        // because the package-info request does not replace the packages by title.
        auto *shown =
            qobject_cast<ZPackage *>(store.getPackagesByTitles(QStringLiteral("海图")).first());
        store.requestPackageInfo(shown);
        QVERIFY(waitIdle(store));
        QCOMPARE(shown->description(), QStringLiteral("high s000005"));
        QCOMPARE(shown->tags(), QStringList { QStringLiteral("high-tag") });
        QCOMPARE(shown->overviews(), QStringList { QStringLiteral("o1.png") });
        // The category's use comes back as the package's cateUse, although the package row was
        // given the title only.
        QCOMPARE(shown->cateUse(), QStringLiteral("charts"));
        QCOMPARE(shown->relationShips().size(), 1);
        QCOMPARE(shown->relationShips().first()->id(), low);
        QVERIFY(!shown->attention());
        QCOMPARE(shown->desDir(), shown->subDir() + shown->md5() + QLatin1Char('/'));
    }

private:
    // Answers one request of the catalogue with body.
    void feed(ZStore &store, const QByteArray &body)
    {
        m_peer.body = body;
        // The address has no meaning: the peer gives the same body for any path without a route,
        // and the store decides by the status code alone what the reply is. One request can
        // therefore stand for all kinds of replies.
        store.requestLE(QStringLiteral("/api/v1/store/feed"));
        QVERIFY(waitIdle(store));
    }

    // The first member, so the scratch home exists before the servers and the core and is removed
    // after them.
    QTemporaryDir m_home;
    ZStoreServerFixture m_server;
    ZekraCoreFixture m_core;
    ZCannedReplyServer m_peer;
    QString m_serverUrl;
};

ZEKRA_TEST_MAIN(TestZStore)
#include "tst_zstore.moc"
