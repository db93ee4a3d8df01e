// The store server's paged package lists: the search by name, author, tag or all with its
// category filters, the sort types and pages, a category's featured and best-seller lists, the
// account's follows and install records, the advert pictures, a reviewed package reaching the
// search; and the canned-reply peer holding a path's requests until the test releases them.
#include "ZCannedReplyServer.h"
#include "ZStoreServerFixture.h"
#include "ZTestFiles.h"
#include "ZTestSockets.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>
#include <unistd.h>

namespace {
// Besides the search itself, this is the prefix of the download route (a package id follows) and
// of the attentions and installs lists.
const QByteArray kSearch = "/api/v1/store/packages";
// Each kind of list has its own success code: the search answers this one, the title lists
// kTitleSuccess, and follows and install records two more that followsAndInstalls spells out.
const QString kSearchSuccess = QStringLiteral("s000008");
const QString kTitleSuccess = QStringLiteral("s000023");
// Answered for a request the server refuses as malformed, such as pageMax=101 or an unknown search
// type. It comes in the reply's JSON, so tests compare statusCode rather than the HTTP status.
const QString kClientError = QStringLiteral("s110000");
const QString kNeedLogin = QStringLiteral("s110001");

// A query value as the store pages send it (encodeURIComponent).
QByteArray encoded(const QString &value)
{
    // The second argument lists characters to leave as they are. With the letters, digits and
    // "-._~" that Qt never encodes, that makes the set encodeURIComponent keeps. "A&B C" becomes
    // "A%26B%20C", so the ampersand can't end the field.
    return QUrl::toPercentEncoding(value, "!'()*~");
}
} // namespace

// Qt Test calls initTestCase once and then runs the tests in the order they stand here, all
// against one server and one database. The tests that compare whole lists count on exactly five
// online packages. reviewedPackageFound and keptListsOnOneConnection add packages of their own and
// set them offline again at the end; a new test must do the same or come after the tests that
// expect ids 1 to 5.
class TestZStoreSearch : public QObject
{
    Q_OBJECT

    ZStoreServerFixture m_server;
    // A folder apart from the server's data folder. It holds the file that the link 02.jpg in
    // adverts points to.
    QTemporaryDir m_outside;
    // Package ids by name, filled by addPackage alone. nameOf looks them up in reverse, so the
    // names must be unique.
    QHash<QString, qint64> m_ids;

    // Stores one package and remembers its id for nameOf. The author must already have an account,
    // since the row takes the account's id. The stored bytes contain the name, so they differ
    // between packages, while size is just the number given here and need not match their length.
    bool addPackage(const QString &name, const QString &author, const QString &title,
                    const QString &subTitle, const QString &date, qint64 downCount, qint64 size,
                    int price, const QStringList &tags, bool boutique)
    {
        ZStoreServerFixture::PackageRow row;
        row.name = name;
        row.authorId = m_server.accountId(author);
        row.cateTitle = title;
        row.cateSubTitle = subTitle;
        row.date = date;
        row.downCount = downCount;
        row.size = size;
        row.price = price;
        row.tags = tags;
        row.boutique = boutique;
        const qint64 id = m_server.addPackage(row, "bytes of " + name.toUtf8());
        m_ids.insert(name, id);
        return id > 0;
    }
    // Searches the hash by value. An id that was never stored gives an empty string, which then
    // fails the comparison with the names in the reply.
    QString nameOf(qint64 id) const { return m_ids.key(id); }

    // The reply of a list request, with its package names in order.
    struct ListReply
    {
        QString statusCode;
        QStringList names;
        // Stays -1 when the reply has no count, which sets a refused request apart from a list
        // that found nothing and counts 0.
        qint64 count = -1;
        QJsonArray packages;
    };
    // Sends one GET and unpacks the reply without checking anything, so a test can compare
    // refusals as well as lists. With the account left out the request stands for a visitor
    // without a login.
    ListReply list(const QByteArray &target, const QString &account = QString()) const
    {
        const ZStoreServerFixture::Reply reply =
            m_server.request("GET", target, QByteArray(), m_server.cookie(account));
        ListReply result;
        result.statusCode = reply.statusCode;
        const QJsonObject message = reply.json.value(QStringLiteral("message")).toObject();
        result.packages = message.value(QStringLiteral("packages")).toArray();
        for (const QJsonValue &package : qAsConst(result.packages))
            result.names.append(package.toObject().value(QStringLiteral("name")).toString());
        // A missing member would convert to 0, so its presence is tested first to keep the -1.
        if (message.contains(QStringLiteral("count")))
            result.count = message.value(QStringLiteral("count")).toVariant().toLongLong();
        return result;
    }
    // A search with the page's full query; the values are encoded here.
    ListReply search(const QString &name, const QString &searchType,
                     const QByteArray &more = QByteArray(),
                     const QString &account = QString()) const
    {
        // The extra fields go last. As the server takes the first of repeated fields, a filter
        // given there would lose to the empty one before it; searches therefore builds its own
        // target.
        return list(kSearch + "?name=" + encoded(name) +
                        "&categoryTitle=&categorySubTitle=&categoryUse=&categoryColor="
                        "&sortType=0&pageIndex=1&pageMax=12&searchType=" +
                        encoded(searchType) + more,
                    account);
    }

private slots:
    // Accounts come before packages because addPackage looks up the author's id by name. The order
    // of the first five addPackage calls must stay, as the data tables name the packages by the
    // ids 1 to 5.
    void initTestCase()
    {
        QVERIFY(m_outside.isValid());
        m_server.setReviewer(QStringLiteral("rita"));
        QVERIFY(m_server.start());
        // alice and bob are the authors, carol owns the follows and installs, and rita is the
        // reviewer named above.
        for (const char *name : { "alice", "bob", "carol", "rita" })
            QVERIFY(m_server.addAccount(name));
        // Use and colour are given for the category and not for a package, so those two filters
        // must reach a package through its category: "road use" selects what is filed under Signs.
        QVERIFY(m_server.addCategory(QStringLiteral("Maps"), QStringLiteral("map use"),
                                     QStringLiteral("#112233"),
                                     { QStringLiteral("World"), QStringLiteral("City") }));
        QVERIFY(m_server.addCategory(QStringLiteral("Signs"), QStringLiteral("road use"),
                                     QStringLiteral("#445566"), { QStringLiteral("Traffic") }));
        // Ids 1..5 in this order; each sort type orders them differently, with ties where the
        // newer package must come first.
        QVERIFY(addPackage(QStringLiteral("River Atlas"), QStringLiteral("alice"),
                           QStringLiteral("Maps"), QStringLiteral("World"),
                           QStringLiteral("2026-03-01"), 50, 3000, 5,
                           { QStringLiteral("water"), QStringLiteral("blue") }, true));
        // Price 0 makes this the package that followsAndInstalls can download without buying. Its
        // 10 downloads tie with those of "Plan ab cd5x9".
        QVERIFY(addPackage(QStringLiteral("city roads"), QStringLiteral("bob"),
                           QStringLiteral("Maps"), QStringLiteral("City"),
                           QStringLiteral("2026-05-10"), 10, 1000, 0, { QStringLiteral("road") },
                           false));
        // The tag is "Road" here and "road" on the package before, so a tag search that minded
        // case would find just one of them. The price of 2 ties with that of "Plan ab cd5x9".
        QVERIFY(addPackage(QStringLiteral("Stop Signs"), QStringLiteral("bob"),
                           QStringLiteral("Signs"), QStringLiteral("Traffic"),
                           QStringLiteral("2026-01-20"), 90, 2000, 2,
                           { QStringLiteral("Road"), QStringLiteral("red") }, true));
        // The name holds characters with a meaning in a URL (&, #, %, space) and in an SQL LIKE
        // pattern (%, _).
        QVERIFY(addPackage(QStringLiteral("Plan a&b c#5%_x"), QStringLiteral("alice"),
                           QStringLiteral("Signs"), QStringLiteral("Traffic"),
                           QStringLiteral("2026-04-04"), 30, 500, 8, {}, false));
        // A near twin of the package before: it turns up wrongly when "&" cuts the search off at
        // "Plan a", or when "5%_" is taken as a pattern, which "5x9" would fit.
        QVERIFY(addPackage(QStringLiteral("Plan ab cd5x9"), QStringLiteral("bob"),
                           QStringLiteral("Signs"), QStringLiteral("Traffic"),
                           QStringLiteral("2026-02-02"), 10, 1500, 2, {}, false));
        // Offline: never listed, though it matches "river", "alice" and "water".
        QVERIFY(addPackage(QStringLiteral("River Hidden"), QStringLiteral("alice"),
                           QStringLiteral("Maps"), QStringLiteral("World"),
                           QStringLiteral("2026-06-01"), 99, 9000, 9, { QStringLiteral("water") },
                           true));
        // This package has the latest date and the highest downloads, size and price, so if the
        // state were ignored it would come first under each sort type.
        QVERIFY(m_server.execute(QStringLiteral("UPDATE packages SET state = 0 WHERE id = ?"),
                                 { m_ids.value(QStringLiteral("River Hidden")) }));
        // Set in the table directly, as addPackage has no argument for it; listItemMembers expects
        // this value back.
        QVERIFY(m_server.execute(QStringLiteral("UPDATE packages SET soft_version = 3.1"
                                                " WHERE id = ?"),
                                 { m_ids.value(QStringLiteral("River Atlas")) }));
    }

    // Names are plain text that the test encodes, while filters are ready-made query text and must
    // be encoded in the row. Expected names are in the default order, newest first.
    void searches_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("searchType");
        QTest::addColumn<QByteArray>("filters");
        QTest::addColumn<QStringList>("expected");

        const QString river = QStringLiteral("River Atlas");
        const QString city = QStringLiteral("city roads");
        const QString stop = QStringLiteral("Stop Signs");
        const QString planSpecial = QStringLiteral("Plan a&b c#5%_x");
        const QString planPlain = QStringLiteral("Plan ab cd5x9");
        // Ids 5, 4, 3, 2, 1: the order of sortType=0, which searches sends with each request.
        const QStringList all { planPlain, planSpecial, stop, city, river };

        QTest::newRow("all, no name") << QString() << "all" << QByteArray() << all;
        // The null search type makes the test leave the field out altogether, which the server
        // must accept.
        QTest::newRow("no search type") << QString() << QString() << QByteArray() << all;
        // The blanks must count as no name. Taken literally, two spaces in a row occur in none of
        // the names and the list would be empty.
        QTest::newRow("spaces only") << "  "
                                     << "name" << QByteArray() << all;
        QTest::newRow("name, other case") << "RIVER"
                                          << "name" << QByteArray() << QStringList { river };
        // Sent as "A%26B%20C". Were the ampersand left raw, the name would end at "A", which four
        // of the five names contain.
        QTest::newRow("name, inner part with & and space")
            << "A&B C"
            << "name" << QByteArray() << QStringList { planSpecial };
        // bob is the author of three packages, so any result here would mean that a name search
        // also looks at authors.
        QTest::newRow("name is no author") << "bob"
                                           << "name" << QByteArray() << QStringList();
        // "ALI" is part of "alice", who owns ids 4 and 1 and the offline "River Hidden".
        QTest::newRow("author, part and case")
            << "ALI"
            << "author" << QByteArray() << QStringList { planSpecial, river };
        QTest::newRow("author is no name") << "river"
                                           << "author" << QByteArray() << QStringList();
        QTest::newRow("tag, other case") << "ROAD"
                                         << "tag" << QByteArray() << QStringList { stop, city };
        // Names and authors match on a part, tags only as a whole: "roa" begins "road" but finds
        // nothing.
        QTest::newRow("tag is whole") << "roa"
                                      << "tag" << QByteArray() << QStringList();
        // "city roads" matches by its name and its tag, yet must be listed and counted once; "Stop
        // Signs" matches by its tag alone.
        QTest::newRow("all: name, author or tag")
            << "road"
            << "all" << QByteArray() << QStringList { stop, city };
        QTest::newRow("all: author")
            << "bob"
            << "all" << QByteArray() << QStringList { planPlain, stop, city };
        QTest::newRow("all: tag of one") << "water"
                                         << "all" << QByteArray() << QStringList { river };
        QTest::newRow("search type in capitals") << "river"
                                                 << "Name" << QByteArray() << QStringList { river };
        // Shows that the special characters survive the encoding, the server's decoding and the
        // database query together.
        QTest::newRow("whole name with & # space % _")
            << planSpecial << "name" << QByteArray() << QStringList { planSpecial };
        // As a LIKE pattern "5%_" would mean a 5 with at least one character after it, and "Plan
        // ab cd5x9" would match too.
        QTest::newRow("percent and underscore are no wildcards")
            << "5%_"
            << "all" << QByteArray() << QStringList { planSpecial };
        // Unescaped, a lone percent sign would match all five packages; as plain text just one
        // name has it.
        QTest::newRow("percent alone") << "%"
                                       << "all" << QByteArray() << QStringList { planSpecial };
        QTest::newRow("underscore alone") << "_"
                                          << "name" << QByteArray() << QStringList { planSpecial };
        // None of the names, authors or tags has a backslash, so the answer must be a successful
        // empty list, not an error from a broken pattern.
        QTest::newRow("backslash is literal") << "\\"
                                              << "all" << QByteArray() << QStringList();
        QTest::newRow("nothing matches") << "zebra"
                                         << "all" << QByteArray() << QStringList();
        QTest::newRow("category title") << QString() << "all" << QByteArray("&categoryTitle=Maps")
                                        << QStringList { city, river };
        // 全部 means "all" and switches the filter off. No category has that title, so used
        // literally it would find nothing.
        QTest::newRow("category title 全部")
            << QString() << "all" << QByteArray("&categoryTitle=") + encoded(QStringLiteral("全部"))
            << all;
        QTest::newRow("sub-title")
            << QString() << "all" << QByteArray("&categorySubTitle=City") << QStringList { city };
        QTest::newRow("use") << QString() << "all" << QByteArray("&categoryUse=road%20use")
                             << QStringList { planPlain, planSpecial, stop };
        // The leading # of the colour is sent as %23, since a raw # would begin the URL's
        // fragment.
        QTest::newRow("colour") << QString() << "all" << QByteArray("&categoryColor=%23112233")
                                << QStringList { city, river };
        // The percent-encoded text is the UTF-8 form of 全部, here in all four filters at once.
        QTest::newRow("all four 全部")
            << QString() << "all"
            << QByteArray("&categoryTitle=%E5%85%A8%E9%83%A8&categorySubTitle=%E5%85%A8%E9%83%A8"
                          "&categoryUse=%E5%85%A8%E9%83%A8&categoryColor=%E5%85%A8%E9%83%A8")
            << all;
        QTest::newRow("name and filters")
            << "plan"
            << "all" << QByteArray("&categoryTitle=Signs&categoryUse=road%20use")
            << QStringList { planPlain, planSpecial };
        // Filters are joined by "and". No package is filed under Maps and has "road use"; joined
        // by "or" the same two would find all five.
        QTest::newRow("filters that exclude each other")
            << QString() << "all" << QByteArray("&categoryTitle=Maps&categoryUse=road%20use")
            << QStringList();
        // A title that no category has is not an error: the reply is a success with no packages
        // and a count of 0.
        QTest::newRow("unknown title")
            << QString() << "all" << QByteArray("&categoryTitle=Nope") << QStringList();
    }

    void searches()
    {
        QFETCH(QString, name);
        QFETCH(QString, searchType);
        QFETCH(QByteArray, filters);
        QFETCH(QStringList, expected);
        // The server reads the first of repeated fields, so the filters go first.
        const QByteArray target = kSearch + "?name=" + encoded(name) + filters +
            "&categoryTitle=&categorySubTitle=&categoryUse=&categoryColor=&sortType=0"
            "&pageIndex=1&pageMax=12" +
            (searchType.isNull() ? QByteArray() : "&searchType=" + encoded(searchType));
        // The page holds 12 and there are never more than five matches, so the names are the whole
        // result and their number must equal the count.
        const ListReply reply = list(target);
        QCOMPARE(reply.statusCode, kSearchSuccess);
        QCOMPARE(reply.names, expected);
        QCOMPARE(reply.count, qint64(expected.size()));
    }

    // A list item has the members the tiles and the detail page read, with the package's
    // required version; "installed" is false without a login.
    void listItemMembers()
    {
        // The full name matches one package, so the checks below can use the first item.
        const ListReply reply = search(QStringLiteral("River Atlas"), QStringLiteral("name"));
        QCOMPARE(reply.packages.size(), 1);
        const QJsonObject item = reply.packages.first().toObject();
        for (const char *member :
             { "id", "name", "md5", "subDir", "size", "date", "price", "softVersion", "downCount",
               "installed", "author", "localGuid" })
            QVERIFY2(item.contains(QLatin1String(member)), member);
        // JSON numbers carry no integer type, so the id goes through a variant to be compared as a
        // 64-bit integer.
        QCOMPARE(item.value(QStringLiteral("id")).toVariant().toLongLong(),
                 m_ids.value(QStringLiteral("River Atlas")));
        QCOMPARE(item.value(QStringLiteral("softVersion")).toDouble(), 3.1);
        // The size comes from the package's row: the bytes stored for it, "bytes of River Atlas",
        // are only 20 long.
        QCOMPARE(item.value(QStringLiteral("size")).toInt(), 3000);
        QCOMPARE(item.value(QStringLiteral("date")).toString(), QStringLiteral("2026-03-01"));
        QCOMPARE(item.value(QStringLiteral("author")).toString(), QStringLiteral("alice"));
        // Compared as a JSON value, so a missing member or a text would fail, where toBool() would
        // turn either into false.
        QCOMPARE(item.value(QStringLiteral("installed")), QJsonValue(false));
    }

    // A sort type may come as a number or as the label shown on the page. Anything else falls back
    // to the newest first and is not refused, unlike a bad page number in paging_data.
    void sortTypes_data()
    {
        QTest::addColumn<QByteArray>("sortType");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("0 newest") << QByteArray("0") << QList<int> { 5, 4, 3, 2, 1 };
        // Downloads are 90, 50, 30, 10 and 10. Ids 5 and 2 tie at 10, and the newer 5 goes first.
        QTest::newRow("1 most downloaded") << QByteArray("1") << QList<int> { 3, 1, 4, 5, 2 };
        // From 2026-05-10 for id 2 down to 2026-01-20 for id 3, so the order differs from that of
        // the ids.
        QTest::newRow("2 update date") << QByteArray("2") << QList<int> { 2, 4, 1, 5, 3 };
        // Sizes are 3000, 2000, 1500, 1000 and 500, the largest first.
        QTest::newRow("3 size") << QByteArray("3") << QList<int> { 1, 3, 5, 2, 4 };
        // Prices are 8, 5, 2, 2 and 0, the dearest first; ids 5 and 3 tie at 2.
        QTest::newRow("4 price") << QByteArray("4") << QList<int> { 4, 1, 5, 3, 2 };
        // This label must give the same order as number 1, and the next one the same as number 4.
        QTest::newRow("label 热门下载")
            << encoded(QStringLiteral("热门下载")) << QList<int> { 3, 1, 4, 5, 2 };
        QTest::newRow("label 所需积分")
            << encoded(QStringLiteral("所需积分")) << QList<int> { 4, 1, 5, 3, 2 };
        QTest::newRow("5 is default") << QByteArray("5") << QList<int> { 5, 4, 3, 2, 1 };
        QTest::newRow("-1 is default") << QByteArray("-1") << QList<int> { 5, 4, 3, 2, 1 };
        QTest::newRow("text is default") << QByteArray("size") << QList<int> { 5, 4, 3, 2, 1 };
        // Had this text reached the ORDER BY clause, the free package, id 2, would come first. The
        // expected order shows that the value only picks among fixed sorts.
        QTest::newRow("SQL is default")
            << QByteArray("p.price%20ASC") << QList<int> { 5, 4, 3, 2, 1 };
        QTest::newRow("absent is default") << QByteArray() << QList<int> { 5, 4, 3, 2, 1 };
    }

    void sortTypes()
    {
        QFETCH(QByteArray, sortType);
        QFETCH(QList<int>, ids);
        // The table holds ids because the orders are easier to check that way; they become names
        // here, as names are what the reply is compared by.
        QStringList expected;
        for (int id : qAsConst(ids))
            expected.append(nameOf(id));
        // A null sort type leaves the field out, so the "absent" row tests a missing field and not
        // an empty one.
        const ListReply reply =
            list(kSearch + "?searchType=all" + (sortType.isNull() ? "" : "&sortType=" + sortType));
        QCOMPARE(reply.statusCode, kSearchSuccess);
        QCOMPARE(reply.names, expected);
    }

    // Except in the last row the search type is left out, so the five online packages are what is
    // paged through. Bad page values are refused as a client error and not moved into range.
    void paging_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("statusCode");
        QTest::addColumn<QList<int>>("ids");
        // Pages of two split the five packages into 5 and 4, then 3 and 2, then 1.
        QTest::newRow("first page")
            << QByteArray("pageIndex=1&pageMax=2") << kSearchSuccess << QList<int> { 5, 4 };
        QTest::newRow("second page")
            << QByteArray("pageIndex=2&pageMax=2") << kSearchSuccess << QList<int> { 3, 2 };
        QTest::newRow("last page")
            << QByteArray("pageIndex=3&pageMax=2") << kSearchSuccess << QList<int> { 1 };
        // A page beyond the last is still a success: it has no packages, but its count is 5.
        QTest::newRow("past the end")
            << QByteArray("pageIndex=4&pageMax=2") << kSearchSuccess << QList<int>();
        // 100 is the largest page allowed; the row with 101 below shows the other side of the
        // limit.
        QTest::newRow("100 a page") << QByteArray("pageIndex=1&pageMax=100") << kSearchSuccess
                                    << QList<int> { 5, 4, 3, 2, 1 };
        QTest::newRow("defaults") << QByteArray() << kSearchSuccess << QList<int> { 5, 4, 3, 2, 1 };
        // Pages are numbered from 1.
        QTest::newRow("page 0") << QByteArray("pageIndex=0&pageMax=2") << kClientError
                                << QList<int>();
        QTest::newRow("negative page")
            << QByteArray("pageIndex=-1") << kClientError << QList<int>();
        // The number doesn't fit in 32 bits; it must be refused and not wrap round to some valid
        // page.
        QTest::newRow("huge page")
            << QByteArray("pageIndex=99999999999999") << kClientError << QList<int>();
        QTest::newRow("page max 0") << QByteArray("pageMax=0") << kClientError << QList<int>();
        QTest::newRow("page max 101") << QByteArray("pageMax=101") << kClientError << QList<int>();
        QTest::newRow("page no number")
            << QByteArray("pageIndex=one") << kClientError << QList<int>();
        // A field that is present but empty is an error, while one left out takes its default, as
        // the "defaults" row shows.
        QTest::newRow("page empty") << QByteArray("pageIndex=") << kClientError << QList<int>();
        // Search types are checked strictly, whereas an unknown sort type falls back to the
        // default.
        QTest::newRow("unknown search type")
            << QByteArray("searchType=title") << kClientError << QList<int>();
    }

    // The count is of all matches, whatever the page.
    void paging()
    {
        QFETCH(QByteArray, query);
        QFETCH(QString, statusCode);
        QFETCH(QList<int>, ids);
        QStringList expected;
        for (int id : qAsConst(ids))
            expected.append(nameOf(id));
        const ListReply reply = list(kSearch + '?' + query);
        QCOMPARE(reply.statusCode, statusCode);
        QCOMPARE(reply.names, expected);
        // A refused request must carry no count at all, which ListReply shows as -1.
        QCOMPARE(reply.count, statusCode == kSearchSuccess ? qint64(5) : qint64(-1));
    }

    void titleLists_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QList<int>>("ids");
        const QByteArray goods = "/api/v1/store/goods/title";
        const QByteArray boutiques = "/api/v1/store/boutiques/title";
        // Both query texts end in "sortType=", so each row only has to append its label or number.
        const QByteArray maps = "categoryTitle=Maps&pageIndex=1&pageMax=12&sortType=";
        const QByteArray signs = "categoryTitle=Signs&pageIndex=1&pageMax=12&sortType=";
        // Maps holds ids 1 and 2 online; "River Hidden" is filed there too and must not appear.
        QTest::newRow("goods, default sort")
            << goods << maps + encoded(QStringLiteral("默认排序")) << QList<int> { 2, 1 };
        QTest::newRow("goods, most downloaded")
            << goods << maps + encoded(QStringLiteral("热门下载")) << QList<int> { 1, 2 };
        // Within Signs the dates are 2026-04-04 for id 4, 2026-02-02 for id 5 and 2026-01-20 for
        // id 3.
        QTest::newRow("goods, update date")
            << goods << signs + encoded(QStringLiteral("更新日期")) << QList<int> { 4, 5, 3 };
        QTest::newRow("goods, size")
            << goods << signs + encoded(QStringLiteral("素材大小")) << QList<int> { 3, 5, 4 };
        // Number 4 sorts by price as in the search: 8 for id 4, then the tie at 2 with the newer
        // id 5 first.
        QTest::newRow("goods, number") << goods << signs + "4" << QList<int> { 4, 5, 3 };
        // Signs has ids 5, 4 and 3, so a page of two leaves only id 3 for the second page.
        QTest::newRow("goods, second page")
            << goods << QByteArray("categoryTitle=Signs&pageIndex=2&pageMax=2&sortType=0")
            << QList<int> { 3 };
        QTest::newRow("boutiques of a category") << boutiques << maps + "0" << QList<int> { 1 };
        QTest::newRow("boutiques of another") << boutiques << signs + "0" << QList<int> { 3 };
        // 全部 again stands for all categories, and without a sort type the newest package comes
        // first. Ids 3 and 1 are the online packages marked as boutique.
        QTest::newRow("boutiques of all")
            << boutiques << QByteArray("categoryTitle=%E5%85%A8%E9%83%A8") << QList<int> { 3, 1 };
        QTest::newRow("unknown category")
            << goods << QByteArray("categoryTitle=Nope") << QList<int>();
    }

    // A category's featured list holds all its packages, its best-seller list the boutiques;
    // the sort comes as a label or a number.
    void titleLists()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, query);
        QFETCH(QList<int>, ids);
        QStringList expected;
        for (int id : qAsConst(ids))
            expected.append(nameOf(id));
        const ListReply reply = list(path + '?' + query);
        QCOMPARE(reply.statusCode, kTitleSuccess);
        QCOMPARE(reply.names, expected);
        // The count covers the whole category, so on the row with two a page it is 3 while only
        // one name is listed. The text "pageMax=12" doesn't contain "pageMax=2", so the other rows
        // are still checked.
        if (!query.contains("pageMax=2"))
            QCOMPARE(reply.count, qint64(expected.size()));
        // The title lists keep the same lower page limit as the search.
        QCOMPARE(list(path + "?categoryTitle=Maps&pageMax=0").statusCode, kClientError);
    }

    // Follows and install records need a login session, are the account's own, newest first,
    // and hold online packages only; "installed" marks the account's installs in every list.
    // "attentions" and "installs" never reach the download route, whose id is digits only.
    void followsAndInstalls()
    {
        const QByteArray attentions = kSearch + "/attentions?pageIndex=1&pageMax=12";
        const QByteArray installs = kSearch + "/installs?pageIndex=1&pageMax=12";
        for (const QByteArray &target : { attentions, installs }) {
            QCOMPARE(list(target).statusCode, kNeedLogin);
            // Must run before the records below are made: an account with a login but no records
            // gets an empty list, not an error.
            QCOMPARE(list(target, QStringLiteral("carol")).names, QStringList());
            // The letter lands at the end of the query and makes it "pageMax=12x", which is not a
            // number.
            QCOMPARE(list(target + "x", QStringLiteral("carol")).statusCode, kClientError);
            // A session value the server never gave out must count as no login at all.
            QCOMPARE(
                m_server.request("GET", target, QByteArray(), "zekra_session=forged").statusCode,
                kNeedLogin);
        }
        // A package's id as text for use in a path. A mistyped name would give "0", which the
        // routes don't know as a package.
        const auto idOf = [this](const char *name) {
            return QByteArray::number(m_ids.value(QString::fromUtf8(name)));
        };
        // The three follows share the created time 1, so the order below shows how a tie is
        // settled: "River Atlas", followed later, comes before "Stop Signs", though its package id
        // is lower.
        for (const char *name : { "Stop Signs", "River Atlas", "River Hidden" }) {
            QVERIFY(m_server.execute(QStringLiteral("INSERT INTO attentions (account_id,"
                                                    " package_id, created) VALUES (?, ?, 1)"),
                                     { m_server.accountId(QStringLiteral("carol")),
                                       m_ids.value(QString::fromUtf8(name)) }));
        }
        // A follow through the route comes first.
        QCOMPARE(m_server
                     .request("PUT", kSearch + "/attentions/" + idOf("city roads") + "?status=1",
                              QByteArray(), m_server.cookie(QStringLiteral("carol")))
                     .statusCode,
                 QStringLiteral("s000000"));
        ListReply follows = list(attentions, QStringLiteral("carol"));
        QCOMPARE(follows.statusCode, QStringLiteral("s000029"));
        QCOMPARE(follows.names,
                 QStringList({ QStringLiteral("city roads"), QStringLiteral("River Atlas"),
                               QStringLiteral("Stop Signs") }));
        // carol follows four packages, but the offline "River Hidden" is neither listed nor
        // counted.
        QCOMPARE(follows.count, qint64(3));
        QCOMPARE(list(attentions, QStringLiteral("alice")).names, QStringList());
        // With three follows and two a page, the oldest one is alone on the second page.
        QCOMPARE(list(kSearch + "/attentions?pageIndex=2&pageMax=2", QStringLiteral("carol")).names,
                 QStringList { QStringLiteral("Stop Signs") });

        // The free package is downloaded through its route (a redirect), the paid one bought.
        const ZStoreServerFixture::Reply download = m_server.request(
            "GET", kSearch + '/' + idOf("city roads"), QByteArray(), m_server.cookie("carol"));
        // A download that is allowed answers with a redirect, while refusals come as HTTP 200 with
        // a status code in the JSON.
        QCOMPARE(download.httpStatus, 302);
        // The credits must be there before the purchase; 100 easily covers the price of 2.
        QVERIFY(m_server.setCredits(m_server.accountId(QStringLiteral("carol")), 100));
        QCOMPARE(m_server
                     .request("PUT", "/api/v1/user/credits/packageCredits/" + idOf("Stop Signs"),
                              QByteArray(), m_server.cookie("carol"))
                     .statusCode,
                 QStringLiteral("s000012"));
        QCOMPARE(m_server
                     .request("GET", kSearch + '/' + idOf("Stop Signs"), QByteArray(),
                              m_server.cookie("carol"))
                     .httpStatus,
                 302);
        ListReply installed = list(installs, QStringLiteral("carol"));
        QCOMPARE(installed.statusCode, QStringLiteral("s000030"));
        // "Stop Signs" was downloaded last and so comes first.
        QCOMPARE(installed.names,
                 QStringList({ QStringLiteral("Stop Signs"), QStringLiteral("city roads") }));
        QCOMPARE(installed.count, qint64(2));
        // Installed again, it moves to the front, still once.
        QCOMPARE(m_server
                     .request("GET", kSearch + '/' + idOf("city roads"), QByteArray(),
                              m_server.cookie("carol"))
                     .httpStatus,
                 302);
        QCOMPARE(list(installs, QStringLiteral("carol")).names,
                 QStringList({ QStringLiteral("city roads"), QStringLiteral("Stop Signs") }));
        QCOMPARE(list(installs, QStringLiteral("bob")).names, QStringList());

        // "installed" in the search, follows and title lists: the account's installs only.
        const auto installedNames = [](const ListReply &reply) {
            QStringList names;
            for (const QJsonValue &value : reply.packages) {
                const QJsonObject package = value.toObject();
                if (package.value(QStringLiteral("installed")).toBool())
                    names.append(package.value(QStringLiteral("name")).toString());
            }
            return names;
        };
        // The search lists by package, id 3 before id 2, although "city roads" was the last to be
        // installed.
        const QStringList both { QStringLiteral("Stop Signs"), QStringLiteral("city roads") };
        QCOMPARE(installedNames(search(QString(), QStringLiteral("all"), QByteArray(),
                                       QStringLiteral("carol"))),
                 both);
        QCOMPARE(installedNames(search(QString(), QStringLiteral("all"))), QStringList());
        QCOMPARE(installedNames(
                     search(QString(), QStringLiteral("all"), QByteArray(), QStringLiteral("bob"))),
                 QStringList());
        // "River Atlas" is followed but not installed, so it is in this list without the mark.
        QCOMPARE(installedNames(list(attentions, QStringLiteral("carol"))),
                 QStringList({ QStringLiteral("city roads"), QStringLiteral("Stop Signs") }));
        QCOMPARE(installedNames(list("/api/v1/store/goods/title?categoryTitle=Signs",
                                     QStringLiteral("carol"))),
                 QStringList { QStringLiteral("Stop Signs") });

        // The download route takes digits only.
        for (const QByteArray &id :
             { QByteArray("+") + idOf("city roads"), QByteArray("%20") + idOf("city roads"),
               QByteArray("0x2"), QByteArray("0"), QByteArray("-2") }) {
            // carol may download id 2, so a lenient number parser that read "+2" or " 2" as 2
            // would answer with a redirect. "0" has only digits but is refused as well.
            const ZStoreServerFixture::Reply refused =
                m_server.request("GET", kSearch + '/' + id, QByteArray(), m_server.cookie("carol"));
            QCOMPARE(refused.httpStatus, 200);
            QCOMPARE(refused.statusCode, kClientError);
        }
    }

    // Only the names 01.jpg to 05.jpg are served, matched exactly. The files that exist but must
    // not be served show that the name decides, not just whether the file is there.
    void adverts_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("httpStatus");
        QTest::newRow("first") << QByteArray("/other/HomeAd/01.jpg") << 200;
        QTest::newRow("fifth") << QByteArray("/other/HomeAd/05.jpg") << 200;
        // The name is one of the five but the test never writes the file, so a missing picture is
        // a plain 404.
        QTest::newRow("one of the five, missing") << QByteArray("/other/HomeAd/03.jpg") << 404;
        QTest::newRow("sixth, present") << QByteArray("/other/HomeAd/06.jpg") << 404;
        QTest::newRow("other file, present") << QByteArray("/other/HomeAd/notes.txt") << 404;
        QTest::newRow("without the zero") << QByteArray("/other/HomeAd/1.jpg") << 404;
        QTest::newRow("other case") << QByteArray("/other/HomeAd/01.JPG") << 404;
        QTest::newRow("the component") << QByteArray("/other/HomeAd/ZStoreCHomeAd.qml") << 404;
        // The name is allowed and the link leads to a readable file, so it is the target outside
        // the folder that must make the server refuse.
        QTest::newRow("a link to outside") << QByteArray("/other/HomeAd/02.jpg") << 404;
        QTest::newRow("the folder") << QByteArray("/other/HomeAd") << 404;
        QTest::newRow("below a picture") << QByteArray("/other/HomeAd/01.jpg/x") << 404;
        // The encoded slashes keep this a single path segment, so it isn't refused as a dot
        // segment but fails as an unknown picture name, hence 404 and not 400.
        QTest::newRow("encoded slash with traversal")
            << QByteArray("/other/HomeAd/..%2F..%2Fstore.sqlite") << 404;
        // Dot segments are refused before any route.
        QTest::newRow("traversal") << QByteArray("/other/HomeAd/../../store.sqlite") << 400;
        QTest::newRow("encoded traversal") << QByteArray("/other/HomeAd/%2e%2e/01.jpg") << 400;
    }

    // The five advert pictures are served from the data folder as JPEG, and nothing else
    // from there.
    void adverts()
    {
        QFETCH(QByteArray, target);
        QFETCH(int, httpStatus);
        const QDir data(m_server.dataDir());
        // The test runs once for each row on the same data folder, so the files are written on the
        // first row only.
        if (!data.exists(QStringLiteral("other/HomeAd"))) {
            QVERIFY(data.mkpath(QStringLiteral("other/HomeAd")));
            for (const char *name : { "01.jpg", "05.jpg", "06.jpg", "notes.txt" })
                QVERIFY(ZTestFiles::writeBytes(
                    data.filePath(QStringLiteral("other/HomeAd/") + QLatin1String(name)),
                    QByteArray("advert bytes ") + name));
            QVERIFY(ZTestFiles::writeBytes(m_outside.filePath(QStringLiteral("secret.jpg")),
                                           "secret bytes"));
            QVERIFY(QFile::link(m_outside.filePath(QStringLiteral("secret.jpg")),
                                data.filePath(QStringLiteral("other/HomeAd/02.jpg"))));
        }
        const ZStoreServerFixture::Reply reply = m_server.request("GET", target);
        QCOMPARE(reply.httpStatus, httpStatus);
        // Checked on each row whatever its status, so an error reply that leaked the linked file
        // or the database would fail too. "SQLite" is how a SQLite database file begins.
        QVERIFY(!reply.body.contains("secret bytes"));
        QVERIFY(!reply.body.contains("SQLite"));
        if (httpStatus == 200) {
            QCOMPARE(reply.header("Content-Type"), QByteArray("image/jpeg"));
            // Each file holds its own name: 05.jpg must answer "advert bytes 05.jpg", which proves
            // that the right picture was sent.
            QCOMPARE(reply.body, "advert bytes " + target.mid(target.lastIndexOf('/') + 1));
        } else {
            // 06.jpg and notes.txt do exist with such bytes, so a 404 that still carried the
            // content would be caught here.
            QVERIFY(!reply.body.contains("advert bytes"));
        }
    }

    // A package the reviewer passed and put online is found by its name; one under review or
    // only passed is not.
    void reviewedPackageFound()
    {
        ZStoreServerFixture::PackageRow row;
        row.name = QStringLiteral("Harbour Charts");
        row.authorId = m_server.accountId(QStringLiteral("bob"));
        row.cateTitle = QStringLiteral("Maps");
        const QByteArray bytes = "bytes of harbour charts";
        // Calls the fixture directly and so stays out of m_ids, which keeps this package away from
        // the tests that go by id.
        const qint64 id = m_server.addPackage(row, bytes);
        QVERIFY(id > 0);
        // As an upload leaves it: pending and offline.
        QVERIFY(m_server.execute(QStringLiteral("UPDATE packages SET state = 0, review_status = 0"
                                                " WHERE id = ?"),
                                 { id }));
        // The review route finds a package by the MD5 of its content, so it is computed from the
        // same bytes that were stored.
        const QByteArray md5 = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
        const QByteArray review = "/api/v1/store/reviews/" + md5;
        const auto found = [this] {
            return search(QStringLiteral("harbour"), QStringLiteral("all")).names;
        };
        // The package moves through the states in turn: pending, passed, online, rejected. The
        // same search is repeated after each step, so an answer left over from the step before
        // would fail.
        QCOMPARE(found(), QStringList());
        QCOMPARE(
            m_server.request("PUT", review + "?status=1", QByteArray(), m_server.cookie("rita"))
                .statusCode,
            QStringLiteral("s000000"));
        // Passing the review doesn't list the package; it is still offline until the next request.
        QCOMPARE(found(), QStringList());
        // The online action is sent with the DELETE method, and has a success code of its own.
        QCOMPARE(
            m_server
                .request("DELETE", review + "?action=online", QByteArray(), m_server.cookie("rita"))
                .statusCode,
            QStringLiteral("s000016"));
        QCOMPARE(found(), QStringList { row.name });
        QCOMPARE(search(row.name, QStringLiteral("name")).names, QStringList { row.name });
        QCOMPARE(
            m_server.request("PUT", review + "?status=-1", QByteArray(), m_server.cookie("rita"))
                .statusCode,
            QStringLiteral("s000000"));
        // A rejection takes a package that was already online out of the list again.
        QCOMPARE(found(), QStringList());
        // A change another connection commits shows in the next list: neither a kept reply nor
        // a statement kept prepared on a worker's connection reads the older state.
        QVERIFY(
            m_server.execute(QStringLiteral("UPDATE packages SET state = 1 WHERE id = ?"), { id }));
        // Setting state alone is enough to list the package again, with no request to the review
        // route.
        QCOMPARE(found(), QStringList { row.name });
        QVERIFY(
            m_server.execute(QStringLiteral("UPDATE packages SET state = 0 WHERE id = ?"), { id }));
        QCOMPARE(found(), QStringList());
    }

    // A list asked again on a connection kept alive is answered with the same bytes as the
    // first time, head included (the later ones may be sent from the kept reply without a
    // worker), for each encoding the client accepts; a change committed on another connection
    // shows in the next one, and a request with a session is never given the kept bytes.
    void keptListsOnOneConnection_data()
    {
        // Each value is a run of complete header lines, each with its own line end, because the
        // test puts it straight before the blank line that ends the request head.
        QTest::addColumn<QByteArray>("headers");
        QTest::newRow("plain") << QByteArray();
        QTest::newRow("gzip") << QByteArray("Accept-Encoding: gzip, deflate\r\n");
        QTest::newRow("proxied") << QByteArray("X-Forwarded-For: 10.0.0.7\r\nAccept: */*\r\n");
    }

    void keptListsOnOneConnection()
    {
        QFETCH(QByteArray, headers);
        ZStoreServerFixture::PackageRow row;
        // The row's tag makes the name different on each run, as the packages of earlier rows stay
        // in the table, offline.
        row.name = QStringLiteral("Kept ") + QString::fromLatin1(QTest::currentDataTag());
        row.cateTitle = QStringLiteral("Maps");
        const qint64 id = m_server.addPackage(row, "kept bytes");
        QVERIFY(id > 0);
        // Written by hand and sent over a plain socket, so that the raw bytes of the reply, head
        // included, can be compared and one connection serves all the requests.
        const QByteArray request = "GET /api/v1/store/packages?pageIndex=1&pageMax=20 HTTP/1.1\r\n"
                                   "Host: 127.0.0.1\r\n" +
            headers + "\r\n";
        const int fd = ZTestSockets::connectTo(m_server.port());
        QVERIFY(fd >= 0);
        // Sends the bytes and reads one answer. If sending fails it returns nothing, which the
        // next check for "HTTP/1.1 200" or for equal bytes reports.
        const auto ask = [fd](const QByteArray &bytes) {
            return ZTestSockets::sendAll(fd, bytes)
                ? ZTestSockets::readReply(fd, scaledDeadline(10000))
                : QByteArray();
        };
        const QByteArray first = ask(request);
        QVERIFY2(first.startsWith("HTTP/1.1 200"), first.left(200).constData());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(ask(request), first);
        // Two at once, as a client that sends its next request before the reply came.
        QByteArray both = ask(request + request);
        // The first read may bring one reply or both, depending on how the bytes arrive. A second
        // read is made only when something is missing, as it would otherwise wait for a reply that
        // never comes.
        if (both.size() < 2 * first.size())
            both += ZTestSockets::readReply(fd, scaledDeadline(10000));
        QCOMPARE(both, first + first);
        // A session's list is its own.
        const QByteArray withSession = ask(request.left(request.size() - 2) + "Cookie: " +
                                           m_server.cookie(QStringLiteral("bob")) + "\r\n\r\n");
        QVERIFY2(withSession.startsWith("HTTP/1.1 200"), withSession.left(200).constData());
        QVERIFY(
            m_server.execute(QStringLiteral("UPDATE packages SET state = 0 WHERE id = ?"), { id }));
        // The package has gone from the list, so the body must differ from the first reply.
        const QByteArray changed = ask(request);
        QVERIFY2(changed.startsWith("HTTP/1.1 200"), changed.left(200).constData());
        QVERIFY(changed != first);
        // Asked once more, the new list must itself be repeated byte for byte.
        QCOMPARE(ask(request), changed);
        ::close(fd);
    }

    // The canned peer records a held path's requests but answers them only on release, with
    // that path's route or the fixed reply; other paths are answered meanwhile.
    void cannedPeerHoldsUntilRelease()
    {
        // Three requests run side by side: two on held paths and one on a free path, whose answer
        // shows that a held request doesn't block the peer.
        ZCannedReplyServer peer;
        QVERIFY(peer.start());
        // The reply for paths without a route of their own, here /plain and /free.
        peer.body = "fixed";
        peer.setRoute("/routed", "200 OK", QByteArray(), "routed reply");
        // A hold goes by the path alone: the request below for /routed?a=1 is held too.
        peer.hold("/routed");
        peer.hold("/plain");
        QNetworkAccessManager network;
        // The caller owns the reply. The unique pointers below are declared after the manager and
        // so are destroyed before it.
        const auto get = [&](const QByteArray &target) {
            return network.get(QNetworkRequest(QUrl(peer.url() + QString::fromLatin1(target))));
        };
        std::unique_ptr<QNetworkReply> routed(get("/routed?a=1"));
        std::unique_ptr<QNetworkReply> plain(get("/plain"));
        std::unique_ptr<QNetworkReply> unheld(get("/free"));
        QTRY_VERIFY(unheld->isFinished());
        QCOMPARE(unheld->readAll(), QByteArray("fixed"));
        // The two held requests may arrive in either order and after the free one is answered, so
        // their sum is awaited before anything else is checked.
        QTRY_COMPARE(peer.waiting("/routed") + peer.waiting("/plain"), 2);
        // Held requests are recorded when they arrive, not when they are answered, and with their
        // query, as the next line shows.
        QCOMPARE(peer.targets.size(), 3);
        QVERIFY(peer.targets.contains("/routed?a=1"));
        // An answer to a held request, which must not come, would arrive within this time.
        QTest::qWait(100);
        QVERIFY(!routed->isFinished());
        QVERIFY(!plain->isFinished());

        peer.release("/routed");
        QTRY_VERIFY(routed->isFinished());
        QCOMPARE(routed->readAll(), QByteArray("routed reply"));
        QCOMPARE(peer.waiting("/routed"), 0);
        // Releasing one path must leave the other one held.
        QVERIFY(!plain->isFinished());
        // No longer held: answered at once.
        std::unique_ptr<QNetworkReply> again(get("/routed"));
        QTRY_VERIFY(again->isFinished());
        QCOMPARE(again->readAll(), QByteArray("routed reply"));

        peer.release("/plain");
        QTRY_VERIFY(plain->isFinished());
        // A held path without a route gets the fixed reply when it is released.
        QCOMPARE(plain->readAll(), QByteArray("fixed"));
        QCOMPARE(plain->error(), QNetworkReply::NoError);
    }
};

// The moc file is included after this because the class with Q_OBJECT is defined in a .cpp file;
// without it the meta-object code that lets Qt Test find the slots would be missing at link time.
ZEKRA_TEST_MAIN(TestZStoreSearch)
#include "tst_zstoresearch.moc"
