// The store server's catalogue: the package lists and their counts, the initial parameters,
// package details with attention, downloads with their rights and the redirect to the file
// route, free installs recorded after a login, purchases with credits, and the refusals of the
// file routes.
#include "ZStoreServerFixture.h"
#include "ZTestFiles.h"
#include "ZekraTestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QUrl>

#include <sys/stat.h>

namespace {
// Ids and route words are appended straight to these prefixes, so both keep their trailing slash.
// Package details, attention, installs and downloads build on kPackages, for example kPackages +
// idOf("atlas") + "/info".
const QByteArray kPackages = "/api/v1/store/packages/";
const QByteArray kPurchase = "/api/v1/user/credits/packageCredits/";

// Keeps the order of the array, so comparing the result with a QStringList checks sorting as well
// as content. An entry without a name becomes an empty string instead of being dropped, so a
// malformed entry still shows up as a difference.
QStringList names(const QJsonArray &packages)
{
    QStringList list;
    for (const QJsonValue &package : packages)
        list.append(package.toObject().value(QStringLiteral("name")).toString());
    return list;
}

} // namespace

// Qt Test runs these slots in declaration order against one server and one data folder, so what a
// slot writes is seen by the slots after it. initTestCase() seeds the accounts and the catalogue.
// lists() and initParas() compare exact package lists and therefore stand before fileRoutes() and
// fileRanges(), which add more packages under "Maps". A slot with a matching _data function runs
// once for each row of it.
class TestZStoreCatalogue : public QObject
{
    Q_OBJECT

    ZStoreServerFixture m_server;
    // Lies outside the server's data folder and holds the secret file that the symbolic links in
    // fileRoutes() point to. It has to live as long as the class, because those links are followed
    // by requests of later rows.
    QTemporaryDir m_outside;
    // Package name to database id, filled by addPackage(). Packages added directly through
    // m_server are not in it.
    QHash<QString, qint64> m_ids;

    // Stores the package with the content "bytes of <name>", which gives each name its own
    // content: downloads() compares the served body with it and listedPackage() derives size and
    // MD5 from it. The id is entered in m_ids even when adding failed, so callers check the result
    // before using idOf().
    bool addPackage(ZStoreServerFixture::PackageRow row)
    {
        const qint64 id = m_server.addPackage(row, "bytes of " + row.name.toUtf8());
        m_ids.insert(row.name, id);
        return id > 0;
    }
    // A name that was not added gives "0", because QHash::value() returns a default-constructed
    // number. A misspelt name therefore shows up as a wrong reply and not as an error here.
    QByteArray idOf(const QString &name) const { return QByteArray::number(m_ids.value(name)); }
    // Reads the balance from the database, so the purchase checks do not depend on a route of the
    // server. The account must exist: first() needs a row.
    double credits(const QString &account) const
    {
        return m_server
            .rows(QStringLiteral("SELECT credits FROM accounts WHERE id = ?"),
                  { m_server.accountId(account) })
            .first()
            .value(QStringLiteral("credits"))
            .toDouble();
    }
    // Reads the counter from the database and not from a list reply. The package must be in m_ids,
    // since an unknown name looks up id 0 and first() then has no row to return.
    qint64 downCount(const QString &package) const
    {
        return m_server
            .rows(QStringLiteral("SELECT down_count FROM packages WHERE id = ?"),
                  { m_ids.value(package) })
            .first()
            .value(QStringLiteral("down_count"))
            .toLongLong();
    }

private slots:
    // If a check fails here, Qt Test skips the test functions, so they may rely on the accounts,
    // categories and packages being there. The order in which the categories are added is the
    // order initParas() expects back.
    void initTestCase()
    {
        QVERIFY(m_server.start());
        QVERIFY(m_outside.isValid());
        // The accounts have fixed parts: alice is the author of the paid package, bob has no right
        // to it, carol buys it in purchase(), and dora has bought it already.
        for (const QByteArray &name : { "alice", "bob", "carol", "dora" })
            QVERIFY(m_server.addAccount(name));
        QVERIFY(m_server.addCategory(QStringLiteral("Maps"), QStringLiteral("map use"),
                                     QStringLiteral("#112233"),
                                     { QStringLiteral("World"), QStringLiteral("City") }));
        QVERIFY(m_server.addCategory(QStringLiteral("Charts"), QStringLiteral("chart use"),
                                     QStringLiteral("#445566"), {}));
        // A category without packages. The lists must leave it out, while the initial parameters
        // must still name it.
        QVERIFY(m_server.addCategory(QStringLiteral("Empty"), QStringLiteral("none"),
                                     QStringLiteral("#000000"), {}));

        // Seven symbol packages of one title: one more than the home page shows.
        for (int i = 0; i < 7; ++i) {
            // The counts run from 0 for map0 to 60 for map6, so the download order is the reverse
            // of the insertion order and an unsorted list would be noticed. The boutique flag
            // falls on map0, map3 and map6. The tags wrap after four, so tag0 belongs to both map0
            // and map4, which gives randomTags() duplicates to deal with.
            ZStoreServerFixture::PackageRow row;
            row.name = QStringLiteral("map%1").arg(i);
            row.cateTitle = QStringLiteral("Maps");
            row.downCount = 10 * i;
            row.boutique = i % 3 == 0;
            row.tags = QStringList { QStringLiteral("tag%1").arg(i % 4) };
            QVERIFY(addPackage(row));
        }
        // The one package with a price and an author. It fills the optional members too, so that
        // infoAndAttention() has a known value to compare for each of them.
        ZStoreServerFixture::PackageRow paid;
        paid.name = QStringLiteral("atlas");
        paid.cateTitle = QStringLiteral("Charts");
        paid.cateSubTitle = QStringLiteral("Sub");
        paid.kind = QStringLiteral("document");
        paid.price = 30;
        paid.authorId = m_server.accountId(QStringLiteral("alice"));
        paid.downCount = 5;
        paid.description = QStringLiteral("A paid document");
        paid.tags = QStringList { QStringLiteral("paper"), QStringLiteral("atlas") };
        paid.overviews = QStringList { QStringLiteral("one.png"), QStringLiteral("two.png") };
        QVERIFY(addPackage(paid));
        // Its 500 downloads exceed those of the other packages. It must lead "Charts" ahead of
        // atlas with 5, and it would lead the top symbols as well if that list did not filter by
        // kind.
        ZStoreServerFixture::PackageRow document;
        document.name = QStringLiteral("leaflet");
        document.cateTitle = QStringLiteral("Charts");
        document.kind = QStringLiteral("document");
        document.downCount = 500;
        QVERIFY(addPackage(document));
        // The positions are written out so that the expected order, map6 before leaflet, comes
        // from the position column.
        QVERIFY(m_server.execute(
            QStringLiteral("INSERT INTO package_relations (package_id, related_id, position)"
                           " VALUES (?, ?, 0), (?, ?, 1)"),
            { m_ids.value(QStringLiteral("atlas")), m_ids.value(QStringLiteral("map6")),
              m_ids.value(QStringLiteral("atlas")), m_ids.value(QStringLiteral("leaflet")) }));
        // dora bought the paid document before.
        QVERIFY(m_server.execute(
            QStringLiteral("INSERT INTO purchases (account_id, package_id,"
                           " price, created) VALUES (?, ?, 30, 0)"),
            { m_server.accountId(QStringLiteral("dora")), m_ids.value(QStringLiteral("atlas")) }));
    }
    // A nonzero result of the final stop fails the run even when each test passed.
    void cleanupTestCase() { QCOMPARE(m_server.stop(), 0); }

    // Each title keeps up to "cateCount" packages, the most downloaded first; a title without
    // packages is left out. The count arrives with a leading space.
    void lists_data()
    {
        // The columns must match the types that lists() fetches. A plain string literal is stored
        // as QString, which suits statusCode and title; the target is a QByteArray column, so its
        // values are wrapped explicitly.
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("statusCode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("packages");
        // "%20" followed by "6" decodes to " 6", the leading space the server has to accept. With
        // a limit of six out of seven, map0 with 0 downloads is the one that drops out.
        QTest::newRow("goods, the page's count")
            << QByteArray("/api/v1/store/goods?cateCount=%206") << "s000006"
            << "Maps" << QStringList { "map6", "map5", "map4", "map3", "map2", "map1" };
        // The limit counts per title: Charts still shows both of its packages although Maps has
        // used up its six.
        QTest::newRow("goods of the other title")
            << QByteArray("/api/v1/store/goods?cateCount=%206") << "s000006"
            << "Charts" << QStringList { "leaflet", "atlas" };
        QTest::newRow("goods, two") << QByteArray("/api/v1/store/goods?cateCount=2") << "s000006"
                                    << "Maps" << QStringList { "map6", "map5" };
        // Flagged packages are those whose number divides by three, so three remain of seven and
        // the limit of six does not cut anything.
        QTest::newRow("boutiques")
            << QByteArray("/api/v1/store/boutiques?cateCount=%206") << "s000007"
            << "Maps" << QStringList { "map6", "map3", "map0" };
        QTest::newRow("top documents")
            << QByteArray("/api/v1/store/tops/documents?count=1") << "s000032"
            << "Charts" << QStringList { "leaflet" };
        // An empty package list with a title means that the title itself must be missing from the
        // reply, not that it is present with an empty array.
        QTest::newRow("top documents hold no symbols")
            << QByteArray("/api/v1/store/tops/documents?count=5") << "s000032"
            << "Maps" << QStringList();
        // The empty title marks a reply whose message is one flat array and not an object keyed by
        // title. leaflet has 500 downloads against 60 for map6, so its absence shows that
        // documents are filtered out before the count is applied.
        QTest::newRow("top symbols")
            << QByteArray("/api/v1/store/tops/symbols?count=3") << "s000031" << QString()
            << QStringList { "map6", "map5", "map4" };
        // A bad count is refused and not replaced by a default, here for text and in the next row
        // for a negative number. Both rows end after the status code is compared.
        QTest::newRow("count that is no number") << QByteArray("/api/v1/store/goods?cateCount=six")
                                                 << "s110000" << QString() << QStringList();
        QTest::newRow("negative count") << QByteArray("/api/v1/store/tops/symbols?count=-1")
                                        << "s110000" << QString() << QStringList();
    }
    void lists()
    {
        QFETCH(QByteArray, target);
        QFETCH(QString, statusCode);
        QFETCH(QString, title);
        QFETCH(QStringList, packages);
        const ZStoreServerFixture::Reply reply = m_server.request("GET", target);
        QCOMPARE(reply.statusCode, statusCode);
        // The successful codes in the table begin with "s0" and the refusals with "s1". A refusal
        // carries no list, so the comparisons below do not apply to it.
        if (!statusCode.startsWith(QLatin1String("s0")))
            return;
        const QJsonValue message = reply.json.value(QStringLiteral("message"));
        if (title.isEmpty()) {
            QCOMPARE(names(message.toArray()), packages);
            return;
        }
        // Checked for each keyed list, because a category without packages must not appear
        // whatever the limit or kind.
        QVERIFY(!message.toObject().contains(QStringLiteral("Empty")));
        // Both sides are true for a title with packages and both false for one without. The line
        // after it could not tell the difference, since a missing title and an empty array both
        // give an empty name list.
        QCOMPARE(message.toObject().contains(title), !packages.isEmpty());
        QCOMPARE(names(message.toObject().value(title).toArray()), packages);
    }

    // A list's package carries the catalogue members, the author by name.
    void listedPackage()
    {
        // The request carries no cateCount, so it also shows that the parameter may be left out.
        const QJsonObject charts = m_server.request("GET", "/api/v1/store/goods")
                                       .json.value(QStringLiteral("message"))
                                       .toObject();
        // Index 1 is atlas because leaflet has more downloads and comes first. A change to the
        // seeded counts would move it.
        const QJsonObject atlas = charts.value(QStringLiteral("Charts")).toArray().at(1).toObject();
        QCOMPARE(atlas.value(QStringLiteral("id")).toInt(), int(m_ids.value("atlas")));
        QCOMPARE(atlas.value(QStringLiteral("price")).toInt(), 30);
        QCOMPARE(atlas.value(QStringLiteral("author")).toString(), QStringLiteral("alice"));
        QCOMPARE(atlas.value(QStringLiteral("authorId")).toInt(),
                 int(m_server.accountId(QStringLiteral("alice"))));
        // The expected size is worked out from the content addPackage() stored: "bytes of atlas"
        // is 14 bytes, and the MD5 below is taken over the same text.
        QCOMPARE(atlas.value(QStringLiteral("size")).toInt(), QByteArray("bytes of atlas").size());
        QCOMPARE(atlas.value(QStringLiteral("md5")).toString(),
                 QString::fromLatin1(
                     QCryptographicHash::hash("bytes of atlas", QCryptographicHash::Md5).toHex()));
        // Only the presence of these members is checked, not their values. QVERIFY2 prints the
        // member's name, which a plain check inside a loop would not show.
        for (const char *member : { "localGuid", "date", "downCount", "icon", "subDir" })
            QVERIFY2(atlas.contains(QLatin1String(member)), member);
        // The description belongs to the package details, where infoAndAttention() expects it; the
        // lists go without it.
        QVERIFY(!atlas.contains(QStringLiteral("description")));
        const QJsonObject map = charts.value(QStringLiteral("Maps")).toArray().at(0).toObject();
        // The seeded maps have no author, and the list says so with -1. A missing member would
        // read as 0 through toInt() and fail here.
        QCOMPARE(map.value(QStringLiteral("authorId")).toInt(), -1);
    }

    // The choice is random, so the test checks properties and not a fixed result: the right
    // number, known tags and no repeats. The packages carry nine tags but six different ones, tag0
    // to tag2 appearing twice, so drawing without removing duplicates could repeat a tag.
    void randomTags()
    {
        const ZStoreServerFixture::Reply reply =
            m_server.request("GET", "/api/v1/store/tags/random?count=3");
        QCOMPARE(reply.statusCode, QStringLiteral("s000017"));
        const QJsonArray tags = reply.json.value(QStringLiteral("message")).toArray();
        QCOMPARE(tags.size(), 3);
        QSet<QString> seen;
        const QStringList known = { "tag0", "tag1", "tag2", "tag3", "paper", "atlas" };
        for (const QJsonValue &tag : tags) {
            QVERIFY2(known.contains(tag.toString()), qPrintable(tag.toString()));
            seen.insert(tag.toString());
        }
        // A set drops repeats, so a size of 3 for three tags means that they were all different.
        QCOMPARE(seen.size(), 3);
    }

    // These codes have one digit more than those of the other tests, and a list in the reply does
    // not always bring its own code: "goods" and an empty requestFor share s0000010. They are
    // compared as they stand.
    void initParas_data()
    {
        QTest::addColumn<QByteArray>("requestFor");
        QTest::addColumn<QString>("statusCode");
        QTest::addColumn<QString>("list");
        QTest::newRow("goods") << QByteArray("goods") << "s0000010"
                               << "goods";
        QTest::newRow("nothing more") << QByteArray("") << "s0000010" << QString();
        QTest::newRow("top documents") << QByteArray("topDocuments") << "s0000044"
                                       << "topDocuments";
    }
    void initParas()
    {
        QFETCH(QByteArray, requestFor);
        QFETCH(QString, statusCode);
        QFETCH(QString, list);
        const ZStoreServerFixture::Reply reply =
            m_server.request("GET", "/api/v1/store/initParas?requestFor=" + requestFor);
        QCOMPARE(reply.statusCode, statusCode);
        const QJsonObject message = reply.json.value(QStringLiteral("message")).toObject();
        // The address is absolute and ends with a slash, so a picture's path can be appended to
        // it. fileRoutes() requests files below the same /packageDes/ path.
        QCOMPARE(message.value(QStringLiteral("packageDesDir")).toString(),
                 m_server.url() + QStringLiteral("/packageDes/"));
        const QJsonObject categories = message.value(QStringLiteral("categories")).toObject();
        QCOMPARE(categories.value(QStringLiteral("titles")).toArray(),
                 QJsonArray({ "Maps", "Charts", "Empty" }));
        // Colours are matched to titles by position: index 1 is Charts in both arrays. Sub-titles,
        // in contrast, are looked up by title.
        QCOMPARE(categories.value(QStringLiteral("colors")).toArray().at(1).toString(),
                 QStringLiteral("#445566"));
        QCOMPARE(categories.value(QStringLiteral("subTitles")).toObject().value("Maps").toArray(),
                 QJsonArray({ "World", "City" }));
        // The two checks run for each row, so a list that was not asked for must be absent. With
        // an empty requestFor both must be missing.
        QCOMPARE(message.contains(QStringLiteral("goods")), list == QLatin1String("goods"));
        QCOMPARE(message.contains(QStringLiteral("topDocuments")),
                 list == QLatin1String("topDocuments"));
        if (list.isEmpty())
            return;
        const QJsonObject byTitle = message.value(list).toObject();
        // Both packages of Charts are documents, so this expectation holds for the goods list and
        // for the top documents alike.
        QCOMPARE(names(byTitle.value(QStringLiteral("Charts")).toArray()),
                 QStringList({ "leaflet", "atlas" }));
        // Maps holds symbols only at this point, so it belongs in the goods list but must be
        // missing from the top documents.
        QCOMPARE(byTitle.contains(QStringLiteral("Maps")), list == QLatin1String("goods"));
    }

    // Details, relations in their order, tags, overviews and the author; attention belongs to
    // the logged-in account and changing it needs a login.
    void infoAndAttention()
    {
        // Reads the details logged out first, which shows that they need no login, then changes
        // the attention as bob and reads it back as different accounts. The refusals come last,
        // once bob's attention is cleared again.
        const QByteArray info = kPackages + idOf("atlas") + "/info";
        ZStoreServerFixture::Reply reply = m_server.request("GET", info);
        QCOMPARE(reply.statusCode, QStringLiteral("s000009"));
        QJsonObject message = reply.json.value(QStringLiteral("message")).toObject();
        const QJsonObject basic = message.value(QStringLiteral("basicInfo")).toObject();
        QCOMPARE(basic.value(QStringLiteral("id")).toInt(), int(m_ids.value("atlas")));
        QCOMPARE(basic.value(QStringLiteral("description")).toString(),
                 QStringLiteral("A paid document"));
        QCOMPARE(basic.value(QStringLiteral("cateTitle")).toString(), QStringLiteral("Charts"));
        QCOMPARE(basic.value(QStringLiteral("cateSubTitle")).toString(), QStringLiteral("Sub"));
        QCOMPARE(basic.value(QStringLiteral("cateUse")).toString(), QStringLiteral("chart use"));
        QCOMPARE(basic.value(QStringLiteral("cateColor")).toString(), QStringLiteral("#445566"));
        // For these two members only the JSON type is fixed, a boolean and a number, because the
        // seeded row does not set their values.
        QVERIFY(basic.value(QStringLiteral("forMobile")).isBool());
        QVERIFY(basic.value(QStringLiteral("softVersion")).isDouble());
        QCOMPARE(message.value(QStringLiteral("overviews")).toArray(),
                 QJsonArray({ "one.png", "two.png" }));
        QCOMPARE(message.value(QStringLiteral("tags")).toArray(), QJsonArray({ "paper", "atlas" }));
        QCOMPARE(names(message.value(QStringLiteral("relationShips")).toArray()),
                 QStringList({ "map6", "leaflet" }));
        QCOMPARE(message.value(QStringLiteral("author")).toString(), QStringLiteral("alice"));
        // Comparing with QJsonValue(false) and not through toBool() matters: a missing member is
        // undefined and would fail here, while toBool() would turn it into false.
        QCOMPARE(message.value(QStringLiteral("attention")), QJsonValue(false));

        const QByteArray attention = kPackages + "attentions/" + idOf("atlas");
        // No cookie is sent, so the server cannot tell whose attention to change and answers
        // s110001.
        QCOMPARE(m_server.request("PUT", attention + "?status=1").statusCode,
                 QStringLiteral("s110001"));
        QCOMPARE(
            m_server.request("PUT", attention + "?status=1", QByteArray(), m_server.cookie("bob"))
                .statusCode,
            QStringLiteral("s000000"));
        // Twice is the same as once.
        QCOMPARE(
            m_server.request("PUT", attention + "?status=1", QByteArray(), m_server.cookie("bob"))
                .statusCode,
            QStringLiteral("s000000"));
        // Fetches the details afresh on each call with the cookie of the given account. An empty
        // name stands for a visitor who is not logged in.
        const auto attentionOf = [&](const QString &account) {
            return m_server.request("GET", info, QByteArray(), m_server.cookie(account))
                .json.value(QStringLiteral("message"))
                .toObject()
                .value(QStringLiteral("attention"));
        };
        // bob's change must be visible to bob alone: carol and a visitor still get false for the
        // same package.
        QCOMPARE(attentionOf(QStringLiteral("bob")), QJsonValue(true));
        QCOMPARE(attentionOf(QStringLiteral("carol")), QJsonValue(false));
        QCOMPARE(attentionOf(QString()), QJsonValue(false));
        QCOMPARE(
            m_server.request("PUT", attention + "?status=0", QByteArray(), m_server.cookie("bob"))
                .statusCode,
            QStringLiteral("s000000"));
        QCOMPARE(attentionOf(QStringLiteral("bob")), QJsonValue(false));

        // Values other than 0 and 1 are refused, and so is an unknown package id even with a valid
        // status and login.
        QCOMPARE(
            m_server.request("PUT", attention + "?status=2", QByteArray(), m_server.cookie("bob"))
                .statusCode,
            QStringLiteral("s110000"));
        QCOMPARE(m_server
                     .request("PUT", kPackages + "attentions/9999?status=1", QByteArray(),
                              m_server.cookie("bob"))
                     .statusCode,
                 QStringLiteral("s110000"));
        QCOMPARE(m_server.request("GET", kPackages + "9999/info").statusCode,
                 QStringLiteral("s110000"));
    }

    // The package route answers a permitted download with one redirect to the file route,
    // which checks the same right; a refusal is an API reply on both.
    void downloads_data()
    {
        // A row has either an empty refusal, which means that the download must succeed, or the
        // code that both routes must answer. Paid packages open for their author and for a buyer;
        // bob has a login but neither right, hence s110002 and not s110001.
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("free, logged out") << "map1" << QString() << QString();
        QTest::newRow("free, logged in") << "map2"
                                         << "carol" << QString();
        QTest::newRow("paid, logged out") << "atlas" << QString() << "s110001";
        // A session the server no longer knows: the client learns that its login expired.
        QTest::newRow("free, session expired") << "map1"
                                               << "expired"
                                               << "s110001";
        QTest::newRow("paid, not bought") << "atlas"
                                          << "bob"
                                          << "s110002";
        QTest::newRow("paid, its author") << "atlas"
                                          << "alice" << QString();
        QTest::newRow("paid, bought") << "atlas"
                                      << "dora" << QString();
    }
    void downloads()
    {
        QFETCH(QString, package);
        QFETCH(QString, account);
        QFETCH(QString, refusal);
        // The counts are taken before the request and compared as differences, so the rows do not
        // depend on what earlier rows downloaded.
        const qint64 countBefore = downCount(package);
        // Runs the query again on each call and counts the entries of every account, so an entry
        // made for the wrong account would be noticed too.
        const auto installs = [&] {
            return m_server
                .rows(QStringLiteral("SELECT account_id FROM installs WHERE package_id = ?"),
                      { m_ids.value(package) })
                .size();
        };
        const int installsBefore = installs();
        const QByteArray cookie = account == QLatin1String("expired")
            ? QByteArray("zekra_session=00000000000000000000000000000000")
            : m_server.cookie(account);
        const ZStoreServerFixture::Reply reply =
            m_server.request("GET", kPackages + idOf(package), QByteArray(), cookie);
        const QByteArray fileTarget = "/api/v1/store/files/" + idOf(package);
        if (!refusal.isEmpty()) {
            // A refusal is an ordinary HTTP 200 whose JSON carries the code, so the HTTP status
            // alone does not tell a refusal from a file.
            QCOMPARE(reply.httpStatus, 200);
            QCOMPARE(reply.statusCode, refusal);
            // Asks the file route directly, as a client that skips the package route could. It
            // must refuse with the same code, send no package content and leave both counters
            // alone.
            const ZStoreServerFixture::Reply direct =
                m_server.request("GET", fileTarget, QByteArray(), cookie);
            QCOMPARE(direct.statusCode, refusal);
            QVERIFY(!direct.body.contains("bytes of"));
            QCOMPARE(downCount(package), countBefore);
            QCOMPARE(installs(), installsBefore);
            return;
        }
        QCOMPARE(reply.httpStatus, 302);
        // The redirect names the full address of the file route, and the test makes the second
        // request itself, so both replies can be checked separately.
        QCOMPARE(reply.header("Location"), m_server.url().toUtf8() + fileTarget);
        const ZStoreServerFixture::Reply file =
            m_server.request("GET", fileTarget, QByteArray(), m_server.cookie(account));
        QCOMPARE(file.httpStatus, 200);
        QCOMPARE(file.header("Content-Type"), QByteArray("application/octet-stream"));
        QCOMPARE(file.header("Content-Length").toInt(), file.body.size());
        QCOMPARE(file.body, "bytes of " + package.toUtf8());
        // Two routes took part in this download, yet the counter must rise by exactly one;
        // counting in both would give two.
        QCOMPARE(downCount(package), countBefore + 1);
        // A visitor leaves no entry, a logged-in account leaves one. This works as a difference
        // because none of the accounts in these rows has fetched its package in an earlier test.
        QCOMPARE(installs(), installsBefore + (account.isEmpty() ? 0 : 1));
    }

    // With --accel-redirect the file route checks the same right, then names the package's
    // stored file for the proxy in front instead of sending it: an empty body and the prefix
    // with the percent-encoded name. A refusal names no file.
    void acceleratedDownloads()
    {
        // A stored name that needs encoding; the request's own text never reaches the header.
        const qint64 leaflet = m_ids.value(QStringLiteral("leaflet"));
        const QString oldName = m_server
                                    .rows(QStringLiteral("SELECT file_name FROM packages"
                                                         " WHERE id = ?"),
                                          { leaflet })
                                    .first()
                                    .value(QStringLiteral("file_name"))
                                    .toString();
        const QString packages = m_server.dataDir() + QStringLiteral("/packages/");
        // The file and its database row are changed together, since the row is what leads the
        // server to the file. Percent-encoded, the name is "a%20b%25%3F.zpk", so the space, the
        // percent sign and the question mark are all covered.
        QVERIFY(QFile::rename(packages + oldName, packages + QStringLiteral("a b%?.zpk")));
        QVERIFY(m_server.execute(QStringLiteral("UPDATE packages SET file_name = ? WHERE id = ?"),
                                 { QStringLiteral("a b%?.zpk"), leaflet }));

        // The option is a command-line argument, so the server has to be stopped and started again
        // for it to take effect. Cookies are requested after the restart, inside the loop.
        QCOMPARE(m_server.stop(), 0);
        m_server.setExtraArguments(
            { QStringLiteral("--accel-redirect"), QStringLiteral("/internal-packages/") });
        QVERIFY(m_server.start());
        // Plain C strings keep the table short. An empty account means logged out and an empty
        // refusal means that the download is permitted, which the loop tests through the first
        // character.
        struct Case
        {
            const char *package;
            const char *account;
            const char *refusal;
        };
        const Case cases[] = {
            { "map3", "", "" },         { "leaflet", "carol", "" },    { "atlas", "dora", "" },
            { "atlas", "", "s110001" }, { "atlas", "bob", "s110002" },
        };
        for (const Case &c : cases) {
            const QString package = QString::fromLatin1(c.package);
            const ZStoreServerFixture::Reply reply =
                m_server.request("GET", "/api/v1/store/files/" + idOf(package), QByteArray(),
                                 m_server.cookie(QString::fromLatin1(c.account)));
            // Permitted and refused requests both answer 200 here, so the header and the status
            // code have to tell them apart.
            QVERIFY2(reply.httpStatus == 200, c.package);
            if (*c.refusal) {
                QCOMPARE(reply.statusCode, QString::fromLatin1(c.refusal));
                // The header alone would make the proxy send the file, so a refusal must leave it
                // out and not merely send an error beside it.
                QVERIFY(reply.header("X-Accel-Redirect").isEmpty());
                continue;
            }
            const QString stored = m_server
                                       .rows(QStringLiteral("SELECT file_name FROM packages"
                                                            " WHERE id = ?"),
                                             { m_ids.value(package) })
                                       .first()
                                       .value(QStringLiteral("file_name"))
                                       .toString();
            // The expected name comes from the database, because the other packages have names
            // chosen when they were added. For leaflet the header must read
            // "/internal-packages/a%20b%25%3F.zpk".
            QCOMPARE(reply.header("X-Accel-Redirect"),
                     "/internal-packages/" + QUrl::toPercentEncoding(stored));
            QCOMPARE(reply.header("Content-Length"), QByteArray("0"));
            QVERIFY(reply.body.isEmpty());
        }
        // The loop takes its expectation from the same column, so it would also pass if the name
        // had been replaced by a simpler one. This makes sure that the name needing encoding was
        // really the one tested.
        QCOMPARE(
            m_server
                .rows(QStringLiteral("SELECT file_name FROM packages WHERE id = ?"), { leaflet })
                .first()
                .value(QStringLiteral("file_name"))
                .toString(),
            QStringLiteral("a b%?.zpk"));

        // Back to sending files directly: fileRoutes() and fileRanges() read the content from the
        // reply body, which is empty while the option is on.
        QCOMPARE(m_server.stop(), 0);
        m_server.setExtraArguments({});
        QVERIFY(m_server.start());
    }

    // A free package downloaded without a session is recorded for the account that logs in
    // afterwards: once, however often the client asks, and never a paid or unknown package.
    void recordedInstalls()
    {
        const QByteArray route = kPackages + "installs/";
        const qint64 bob = m_server.accountId(QStringLiteral("bob"));
        // Counts the entries of bob only, so those the download tests left for other accounts do
        // not disturb the expected 0 and 1.
        const auto installs = [&](const QString &package) {
            return m_server
                .rows(QStringLiteral("SELECT 1 FROM installs WHERE account_id = ? AND"
                                     " package_id = ?"),
                      { bob, m_ids.value(package) })
                .size();
        };
        const qint64 countBefore = downCount(QStringLiteral("map1"));
        // Without a login there is no account to record the install for, so the request is refused
        // and nothing is written.
        QCOMPARE(m_server.request("POST", route + idOf("map1")).statusCode,
                 QStringLiteral("s110001"));
        QCOMPARE(installs(QStringLiteral("map1")), 0);
        // The second attempt must succeed like the first, so a client may repeat the request, but
        // the table still holds one entry.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QCOMPARE(
                m_server.request("POST", route + idOf("map1"), QByteArray(), m_server.cookie("bob"))
                    .statusCode,
                QStringLiteral("s000000"));
            QCOMPARE(installs(QStringLiteral("map1")), 1);
        }
        // The download was counted when it happened.
        QCOMPARE(downCount(QStringLiteral("map1")), countBefore);
        const QByteArray list =
            m_server.request("GET", kPackages + "installs", QByteArray(), m_server.cookie("bob"))
                .body;
        // Searches the raw reply for the text "id":<number>, so it depends on JSON written without
        // a space after the colon. On failure the whole body is printed.
        QVERIFY2(list.contains("\"id\":" + idOf("map1")), list.constData());

        // bob has not bought atlas, and recording it as installed must not become a way around the
        // purchase.
        QCOMPARE(
            m_server.request("POST", route + idOf("atlas"), QByteArray(), m_server.cookie("bob"))
                .statusCode,
            QStringLiteral("s110002"));
        QCOMPARE(installs(QStringLiteral("atlas")), 0);
        // An id that does not exist, one that is not a number and a negative one get the same
        // answer.
        for (const QByteArray &unknown : { QByteArray("9999"), QByteArray("x"), QByteArray("-1") })
            QCOMPARE(m_server.request("POST", route + unknown, QByteArray(), m_server.cookie("bob"))
                         .statusCode,
                     QStringLiteral("s110000"));
    }

    // The price moves from buyer to author once; too few credits change nothing.
    void purchase()
    {
        const QByteArray target = kPurchase + idOf("atlas");
        QCOMPARE(m_server.request("PUT", target).statusCode, QStringLiteral("s110001"));
        // Half a credit short of the price of 30, so a balance rounded up before the comparison
        // would wrongly pass. All amounts here are halves and quarters, which a double holds
        // exactly.
        QVERIFY(m_server.setCredits(m_server.accountId(QStringLiteral("carol")), 29.5));
        QVERIFY(m_server.setCredits(m_server.accountId(QStringLiteral("alice")), 1));
        QCOMPARE(m_server.request("PUT", target, QByteArray(), m_server.cookie("carol")).statusCode,
                 QStringLiteral("s110002"));
        QCOMPARE(credits(QStringLiteral("carol")), 29.5);
        QCOMPARE(credits(QStringLiteral("alice")), 1.0);
        // The refused purchase must not leave a right behind either: the download is still refused
        // as not bought.
        QCOMPARE(
            m_server
                .request("GET", kPackages + idOf("atlas"), QByteArray(), m_server.cookie("carol"))
                .statusCode,
            QStringLiteral("s110002"));

        // Now the balance covers the price: carol goes from 50.25 to 20.25 and alice from 1 to 31.
        // The fraction must survive the transfer.
        QVERIFY(m_server.setCredits(m_server.accountId(QStringLiteral("carol")), 50.25));
        QCOMPARE(m_server.request("PUT", target, QByteArray(), m_server.cookie("carol")).statusCode,
                 QStringLiteral("s000012"));
        QCOMPARE(credits(QStringLiteral("carol")), 20.25);
        QCOMPARE(credits(QStringLiteral("alice")), 31.0);
        // Buying again is answered as a success but moves no credits, so a client that missed the
        // first reply can repeat the request. The single row counted below confirms that no second
        // purchase was stored.
        QCOMPARE(m_server.request("PUT", target, QByteArray(), m_server.cookie("carol")).statusCode,
                 QStringLiteral("s000012"));
        QCOMPARE(credits(QStringLiteral("carol")), 20.25);
        QCOMPARE(credits(QStringLiteral("alice")), 31.0);
        QCOMPARE(m_server
                     .rows(QStringLiteral("SELECT price FROM purchases WHERE account_id = ?"),
                           { m_server.accountId(QStringLiteral("carol")) })
                     .size(),
                 1);
        // The package that was refused to carol before the purchase is now answered with the
        // redirect.
        QCOMPARE(
            m_server
                .request("GET", kPackages + idOf("atlas"), QByteArray(), m_server.cookie("carol"))
                .httpStatus,
            302);

        // The author and a free package cost nothing.
        QCOMPARE(m_server.request("PUT", target, QByteArray(), m_server.cookie("alice")).statusCode,
                 QStringLiteral("s000012"));
        QCOMPARE(
            m_server
                .request("PUT", kPurchase + idOf("map1"), QByteArray(), m_server.cookie("carol"))
                .statusCode,
            QStringLiteral("s000012"));
        QCOMPARE(credits(QStringLiteral("alice")), 31.0);
        QCOMPARE(credits(QStringLiteral("carol")), 20.25);
        QCOMPARE(m_server.request("PUT", kPurchase + "9999", QByteArray(), m_server.cookie("carol"))
                     .statusCode,
                 QStringLiteral("s110000"));
    }

    // The file routes serve regular files inside their own folder only, reached without a
    // symbolic link; "%SECRET" stands for a file outside the data folder, "%LINKED" for a
    // package whose file is a symbolic link.
    void fileRoutes_data()
    {
        // The table expects 400 for plain or encoded ".." segments and for an encoded NUL, and 404
        // for the other paths that must not be served. An encoded slash or backslash does not act
        // as a separator, so "sub%2Fabc" does not reach the folder sub/abc.
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("httpStatus");
        QTest::newRow("picture") << QByteArray("/packageDes/sub/abc/icon.png") << 200;
        QTest::newRow("picture in another folder")
            << QByteArray("/packageDes/adverts/1.png") << 200;
        QTest::newRow("missing picture") << QByteArray("/packageDes/sub/abc/none.png") << 404;
        QTest::newRow("a folder") << QByteArray("/packageDes/sub/abc") << 404;
        // From packageDes one step up leads to store.sqlite in the data folder, so these rows aim
        // at the server's own database.
        QTest::newRow("traversal") << QByteArray("/packageDes/../store.sqlite") << 400;
        QTest::newRow("encoded traversal") << QByteArray("/packageDes/%2e%2e/store.sqlite") << 400;
        QTest::newRow("encoded slash") << QByteArray("/packageDes/sub%2Fabc/icon.png") << 404;
        QTest::newRow("encoded slash with traversal")
            << QByteArray("/packageDes/..%2Fstore.sqlite") << 404;
        QTest::newRow("backslash") << QByteArray("/packageDes/sub%5Cabc/icon.png") << 404;
        QTest::newRow("encoded NUL") << QByteArray("/packageDes/sub/abc/icon.png%00.txt") << 400;
        QTest::newRow("linked folder") << QByteArray("/packageDes/outside/secret.png") << 404;
        QTest::newRow("linked file") << QByteArray("/packageDes/sub/abc/secret.png") << 404;
        // The target is a picture that may be served under its own name. It still gets 404, so the
        // rule is about the link itself and not about where it leads.
        QTest::newRow("link to a file inside")
            << QByteArray("/packageDes/sub/abc/again.png") << 404;
        // Opening a FIFO for reading normally blocks until somebody writes to it, so the server
        // has to recognise that it is not a regular file without getting stuck on it.
        QTest::newRow("FIFO") << QByteArray("/packageDes/sub/abc/pipe.png") << 404;
        QTest::newRow("package file that is a link") << QByteArray("%LINKED") << 404;
    }
    void fileRoutes()
    {
        QFETCH(QByteArray, target);
        QFETCH(int, httpStatus);
        const QDir data(m_server.dataDir());
        // The function runs once per row, so the files are made on the first run and found on the
        // later ones. Making them again would fail, because neither QFile::link() nor mkfifo()
        // replaces an existing name.
        if (!data.exists(QStringLiteral("packageDes/sub/abc"))) {
            QVERIFY(data.mkpath(QStringLiteral("packageDes/sub/abc")));
            QVERIFY(data.mkpath(QStringLiteral("packageDes/adverts")));
            QVERIFY(ZTestFiles::writeBytes(
                data.filePath(QStringLiteral("packageDes/sub/abc/icon.png")), "icon bytes"));
            QVERIFY(ZTestFiles::writeBytes(
                data.filePath(QStringLiteral("packageDes/adverts/1.png")), "advert bytes"));
            QVERIFY(ZTestFiles::writeBytes(m_outside.filePath(QStringLiteral("secret.png")),
                                           "secret bytes"));
            QVERIFY(
                QFile::link(m_outside.path(), data.filePath(QStringLiteral("packageDes/outside"))));
            QVERIFY(QFile::link(m_outside.filePath(QStringLiteral("secret.png")),
                                data.filePath(QStringLiteral("packageDes/sub/abc/secret.png"))));
            QVERIFY(QFile::link(data.filePath(QStringLiteral("packageDes/sub/abc/icon.png")),
                                data.filePath(QStringLiteral("packageDes/sub/abc/again.png"))));
            // Qt has no call to create a FIFO, hence the POSIX one. encodeName() turns the path
            // into the bytes the file system expects.
            QCOMPARE(::mkfifo(QFile::encodeName(
                                  data.filePath(QStringLiteral("packageDes/sub/abc/pipe.png")))
                                  .constData(),
                              0600),
                     0);
            // Added through the ordinary helper, so the database row is valid and its id lands in
            // m_ids; only the file on disk is exchanged afterwards.
            ZStoreServerFixture::PackageRow row;
            row.name = QStringLiteral("linked");
            row.cateTitle = QStringLiteral("Maps");
            QVERIFY(addPackage(row));
            const QString fileName = m_server
                                         .rows(QStringLiteral("SELECT file_name FROM packages"
                                                              " WHERE id = ?"),
                                               { m_ids.value(QStringLiteral("linked")) })
                                         .first()
                                         .value(QStringLiteral("file_name"))
                                         .toString();
            const QString packagePath = data.filePath(QStringLiteral("packages/") + fileName);
            // The stored file has to go first, since QFile::link() does not overwrite. The name
            // stays the same, so the row still leads to it.
            QVERIFY(QFile::remove(packagePath));
            QVERIFY(QFile::link(m_outside.filePath(QStringLiteral("secret.png")), packagePath));
        }
        // The id is not known when the table is built, so the marker is replaced here, after the
        // package exists.
        if (target == "%LINKED")
            target = "/api/v1/store/files/" + idOf(QStringLiteral("linked"));
        const ZStoreServerFixture::Reply reply = m_server.request("GET", target);
        QCOMPARE(reply.httpStatus, httpStatus);
        // Checked for each row whatever its status, so an error reply that leaked content would
        // fail too. An SQLite database file begins with the text "SQLite format 3", which is what
        // the second check looks for.
        QVERIFY(!reply.body.contains("secret bytes"));
        QVERIFY(!reply.body.contains("SQLite"));
        if (httpStatus == 200) {
            QCOMPARE(reply.header("Content-Type"), QByteArray("image/png"));
            // The two pictures hold "icon bytes" and "advert bytes", so one ending fits both.
            QVERIFY(reply.body.endsWith("bytes"));
        }
    }

    // Pictures and packages go out from their files with an ETag and Last-Modified: one byte
    // range is answered 206 with its Content-Range, a range past the end 416, a malformed one
    // or several ranges get the whole file; a copy the client holds is answered 304, and
    // If-Range gives the range only while the file is the one named.
    void fileRanges_data()
    {
        // The headers column holds complete lines ending in CRLF, ready to be put into a request.
        // %ETAG and %DATE stand for values known only once the server has answered, and an empty
        // contentRange means that the header must be absent.
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentRange");
        // Twenty bytes at offsets 0 to 19, each different, so a range that is off by one gives a
        // different body. fileRanges() writes the same text, and the two copies must stay equal.
        const QByteArray whole = "0123456789abcdefghij";
        // The same fourteen cases run against the picture route and the package file route, which
        // must behave alike. The row name starts with the kind, so a failure shows which route it
        // was.
        for (const QByteArray &target :
             { QByteArray("/packageDes/ranges/0.png"), QByteArray("%PACKAGE") }) {
            const QByteArray kind = target.startsWith('%') ? "package: " : "picture: ";
            QTest::newRow(kind + "whole") << target << QByteArray() << 200 << whole << QByteArray();
            QTest::newRow(kind + "first bytes")
                << target << QByteArray("Range: bytes=0-3\r\n") << 206 << QByteArray("0123")
                << QByteArray("bytes 0-3/20");
            // An open range runs to the last byte: offset 15 is "f" and the last offset is 19,
            // which leaves five bytes.
            QTest::newRow(kind + "from an offset")
                << target << QByteArray("Range: bytes=15-\r\n") << 206 << QByteArray("fghij")
                << QByteArray("bytes 15-19/20");
            // A number after the minus sign counts from the end: the last 2 of 20 bytes are
            // offsets 18 and 19.
            QTest::newRow(kind + "last bytes") << target << QByteArray("Range: bytes=-2\r\n") << 206
                                               << QByteArray("ij") << QByteArray("bytes 18-19/20");
            // An end beyond the file is cut back to the last byte, so 18-99 becomes 18-19 and is
            // still answered 206.
            QTest::newRow(kind + "end past the file")
                << target << QByteArray("Range: bytes=18-99\r\n") << 206 << QByteArray("ij")
                << QByteArray("bytes 18-19/20");
            // Offset 20 is the first one past the end, the smallest start that must fail. The
            // reply has no content but names the size, so the client can correct its request.
            QTest::newRow(kind + "start past the file")
                << target << QByteArray("Range: bytes=20-\r\n") << 416 << QByteArray()
                << QByteArray("bytes */20");
            // The end lies before the start, which makes the header invalid. It is ignored, unlike
            // a valid range that cannot be met, which gets 416.
            QTest::newRow(kind + "malformed range")
                << target << QByteArray("Range: bytes=5-2\r\n") << 200 << whole << QByteArray();
            QTest::newRow(kind + "several ranges")
                << target << QByteArray("Range: bytes=0-1,4-5\r\n") << 200 << whole << QByteArray();
            // A range arriving under this name from outside must have no effect: the whole file
            // comes back with 200 and not the two bytes asked for.
            QTest::newRow(kind + "our own carrier sent by the client")
                << target << QByteArray("Zekra-Range: bytes=0-1\r\n") << 200 << whole
                << QByteArray();
            QTest::newRow(kind + "copy held") << target << QByteArray("If-None-Match: %ETAG\r\n")
                                              << 304 << QByteArray() << QByteArray();
            QTest::newRow(kind + "copy held since")
                << target << QByteArray("If-Modified-Since: %DATE\r\n") << 304 << QByteArray()
                << QByteArray();
            QTest::newRow(kind + "another copy held")
                << target << QByteArray("If-None-Match: \"other\"\r\n") << 200 << whole
                << QByteArray();
            // With If-Range the range applies when the tag still matches, giving offsets 1 and 2.
            // In the next row the tag differs, so the whole file is sent and a client cannot join
            // parts of two versions.
            QTest::newRow(kind + "range of the same file")
                << target << QByteArray("Range: bytes=1-2\r\nIf-Range: %ETAG\r\n") << 206
                << QByteArray("12") << QByteArray("bytes 1-2/20");
            QTest::newRow(kind + "range of a changed file")
                << target << QByteArray("Range: bytes=1-2\r\nIf-Range: \"other\"\r\n") << 200
                << whole << QByteArray();
        }
    }
    void fileRanges()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, headers);
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentRange);
        const QByteArray whole = "0123456789abcdefghij";
        const QDir data(m_server.dataDir());
        // As in fileRoutes(), the folder marks that the files were already made by an earlier row.
        if (!data.exists(QStringLiteral("packageDes/ranges"))) {
            QVERIFY(data.mkpath(QStringLiteral("packageDes/ranges")));
            QVERIFY(ZTestFiles::writeBytes(data.filePath(QStringLiteral("packageDes/ranges/0.png")),
                                           whole));
            ZStoreServerFixture::PackageRow row;
            row.name = QStringLiteral("ranged");
            row.cateTitle = QStringLiteral("Maps");
            // Goes to the fixture directly, because addPackage() of this class would store "bytes
            // of ranged" and both routes need the same twenty bytes. The id is therefore not in
            // m_ids and is looked up by name below.
            QVERIFY(m_server.addPackage(row, whole) > 0);
        }
        if (target == "%PACKAGE") {
            target = "/api/v1/store/files/" +
                QByteArray::number(m_server
                                       .rows(QStringLiteral("SELECT id FROM packages"
                                                            " WHERE name = 'ranged'"))
                                       .first()
                                       .value(QStringLiteral("id"))
                                       .toLongLong());
        }
        // A plain request comes first for each row. It delivers the tag and the date that the
        // conditional headers need, and shows that the file is served whole without them.
        const ZStoreServerFixture::Reply first = m_server.request("GET", target);
        QCOMPARE(first.httpStatus, 200);
        const QByteArray etag = first.header("ETag");
        const QByteArray date = first.header("Last-Modified");
        // A leading quote rules out a weak tag, which would start with W/. If-Range needs a strong
        // one, so the range rows depend on this.
        QVERIFY(etag.startsWith('"') && etag.endsWith('"'));
        QVERIFY(date.endsWith(" GMT"));
        QCOMPARE(first.header("Accept-Ranges"), QByteArray("bytes"));
        // Both placeholders are filled in the fetched copy of the row. Rows without them are left
        // as they are.
        headers.replace("%ETAG", etag).replace("%DATE", date);
        QByteArray request = ZStoreServerFixture::formRequest("GET", target);
        // The position after the first CRLF is the start of the first header line, just behind the
        // request line. Since the inserted text ends with CRLF itself, the following headers stay
        // intact, and an empty value changes nothing.
        request.insert(request.indexOf("\r\n") + 2, headers);
        const ZStoreServerFixture::Reply reply = m_server.raw(request);
        QCOMPARE(reply.httpStatus, httpStatus);
        // The expected body is empty for 304 and 416, so this also checks that neither of them
        // sends content.
        QCOMPARE(reply.body, body);
        QCOMPARE(reply.header("Content-Range"), contentRange);
        // Full, partial and 304 replies must all carry the tag of the first reply, which lets a
        // client match a part with the copy it holds. For 416 the tag is left unchecked.
        if (httpStatus != 416)
            QCOMPARE(reply.header("ETag"), etag);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it. Without that include the meta-object code is missing and the test does not link.
ZEKRA_TEST_MAIN(TestZStoreCatalogue)
#include "tst_zstorecatalogue.moc"
