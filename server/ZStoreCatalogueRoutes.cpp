/*
 * Answers the store's catalogue requests: it reads packages, categories and tags from the database
 * into JSON, and sends package files, pictures and adverts from the data folder. addTo() ties each
 * address to a method, and setFolders() has to come before requests are served, since files and
 * links are built from its values. The lists share one SELECT whose columns packageJson() reads by
 * position, so those two change together. A download takes two requests: the first checks the
 * right to it, counts it and redirects, and the second checks again and delivers the file.
 */
#include "ZStoreCatalogueRoutes.h"

#include "ZStoreAccounts.h"
#include "ZStoreDatabase.h"
#include "ZStoreFiles.h"
#include "ZStoreRequest.h"
#include "ZStoreRouter.h"
#include "ZStoreStatus.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>
#include <QVector>

#include <utility>

namespace {
// The codes handed to ZStoreReply::api(). Those down to kTopDocuments go out with a message and
// tell the client which one it got; kNotPurchased is a refusal and goes out alone.
const QString kCategories = QStringLiteral("s000005");
const QString kGoods = QStringLiteral("s000006");
const QString kBoutiques = QStringLiteral("s000007");
const QString kPackageInfo = QStringLiteral("s000009");
const QString kInitParas = QStringLiteral("s0000010");
const QString kInitParasTopDocuments = QStringLiteral("s0000044");
const QString kRandomTags = QStringLiteral("s000017");
const QString kTopSymbols = QStringLiteral("s000031");
const QString kTopDocuments = QStringLiteral("s000032");
const QString kNotPurchased = QStringLiteral("s110002");

const QString kPackagesPath = QStringLiteral("/api/v1/store/packages");
// Used both for the route in addTo() and for the redirect that download() sends, so the two cannot
// drift apart.
const QString kFilesPath = QStringLiteral("/api/v1/store/files");
// The sub-folder of uploaded packages' pictures.
const QString kUploadFolder = QStringLiteral("uploads");
// These two names make up the adverts' address as well as their folder below the data folder, so
// renaming one moves both.
const QString kAdvertFolder = QStringLiteral("other");
const QString kAdvertSubFolder = QStringLiteral("HomeAd");

// The count lists show when the request names none: the home page's two rows of three.
constexpr qint64 kDefaultCateCount = 6;
// For the top documents this counts packages per category, for the top symbols it counts the whole
// list.
constexpr qint64 kDefaultTopCount = 5;
// Most levels below "/packageDes" a picture's address may have.
constexpr int kMaxPictureDepth = 6;

// The WHERE is already open here, so users add their conditions with " AND ...". Starting from
// this text is what keeps packages in any other state out of the lists and out of packageInfo().
// It is built during static initialisation, which works because packageSelect() uses literals only
// and none of the constants of this file.
const QString kPackageSelect =
    ZStoreCatalogueRoutes::packageSelect() + QStringLiteral(" WHERE p.state = 1");

// The packages of a query that starts with kPackageSelect; false on a database error.
bool packageList(QSqlDatabase &db, const QString &sql, const QVariantList &values, QJsonArray *list)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        return false;
    // Values are bound by position, so their order has to be the order of the question marks in
    // the finished SQL text.
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        return false;
    // Rows are added behind whatever the list already holds, without the detail fields, which only
    // packageInfo() asks for.
    while (query.next())
        list->append(ZStoreCatalogueRoutes::packageJson(query, false));
    return true;
}

// A count field: the default when absent, false when it is no number from 0 up (spaces
// around it allowed); at most kMaxCount.
bool countField(const ZStoreRequest &request, const QString &name, qint64 fallback, qint64 *count)
{
    // An absent field is no error, but a present one that cannot be read is: the callers then
    // answer kClientError instead of falling back to the default. A count of 0 is accepted and
    // gives empty lists, because it ends up in a LIMIT.
    if (!request.hasField(name)) {
        *count = fallback;
        return true;
    }
    qint64 value = 0;
    if (!ZStoreRequest::readInt(request.field(name), &value) || value < 0)
        return false;
    *count = qMin<qint64>(value, ZStoreCatalogueRoutes::kMaxCount);
    return true;
}

// A package id: decimal digits only (no sign or space), above 0.
bool packageId(const QString &text, qint64 *id)
{
    // Eighteen digits stay below the largest qint64 (about 9.22e18, 19 digits), so the conversion
    // cannot overflow.
    if (text.isEmpty() || text.size() > 18)
        return false;
    // Compared with '0' to '9' directly because QChar::isDigit() would also accept the digits of
    // other scripts. Leading zeros pass: "007" is package 7, while "0" is refused by the last
    // test.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return ZStoreRequest::readInt(text, id) && *id > 0;
}

// Looks up whether an online package has the id, and its price; false when the query fails.
bool onlinePrice(QSqlDatabase &db, qint64 id, bool *found, int *price)
{
    // A package that is missing or not online is no failure: the result is true with found false
    // and price 0, so callers have to look at found before they trust the price.
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT price FROM packages WHERE id = ? AND state = 1"));
    query.addBindValue(id);
    if (!query.exec())
        return false;
    *found = query.next();
    *price = *found ? query.value(0).toInt() : 0;
    return true;
}

// Fills message with titles, uses and colors as parallel arrays, where index i is the same
// category in all three, and with subTitles keyed by title. titleList, when given, receives the
// titles in the same order; packagesByTitle() calls this for that list alone.
bool categoriesJson(QSqlDatabase &db, QJsonObject *message, QStringList *titleList = nullptr)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT title, usage, color FROM categories"
                                   " ORDER BY position, id")))
        return false;
    QJsonArray titles;
    QJsonArray uses;
    QJsonArray colors;
    while (query.next()) {
        titles.append(query.value(0).toString());
        uses.append(query.value(1).toString());
        colors.append(query.value(2).toString());
        if (titleList)
            titleList->append(query.value(0).toString());
    }
    QSqlQuery subQuery(db);
    if (!subQuery.exec(QStringLiteral(
            "SELECT c.title, s.sub_title FROM category_sub_titles s"
            " JOIN categories c ON c.id = s.category_id ORDER BY c.id, s.position, s.rowid")))
        return false;
    QJsonObject subTitles;
    // Every title gets an empty array first, so a category without sub-titles still has its key
    // and the client need not handle a missing one.
    for (const QJsonValue &title : qAsConst(titles))
        subTitles.insert(title.toString(), QJsonArray());
    while (subQuery.next()) {
        const QString title = subQuery.value(0).toString();
        // QJsonObject::value() returns a copy, so the extended array has to be put back under its
        // title. With sub-titles A and B, the first row stores [A] and the second replaces it with
        // [A, B].
        QJsonArray list = subTitles.value(title).toArray();
        list.append(subQuery.value(1).toString());
        subTitles.insert(title, list);
    }
    message->insert(QStringLiteral("titles"), titles);
    message->insert(QStringLiteral("uses"), uses);
    message->insert(QStringLiteral("colors"), colors);
    message->insert(QStringLiteral("subTitles"), subTitles);
    return true;
}

// Up to count packages of each category title that has any, in the categories' order,
// chosen by the extra condition and ordered by the order clause.
bool packagesByTitle(QSqlDatabase &db, const QString &condition, const QString &order, qint64 count,
                     QJsonObject *byTitle)
{
    // Only the titles are wanted here, but categoriesJson() always fills a message too.
    QJsonObject unused;
    QStringList titles;
    if (!categoriesJson(db, &unused, &titles))
        return false;
    for (const QString &title : qAsConst(titles)) {
        QJsonArray list;
        // Condition and order become part of the SQL text, so they have to be fixed strings of
        // this file and never come from a request. The condition also stands between the two
        // question marks: a placeholder in it would take the count's value and leave the LIMIT
        // without one.
        if (!packageList(db,
                         kPackageSelect + QStringLiteral(" AND p.cate_title = ?") + condition +
                             QStringLiteral(" ORDER BY ") + order + QStringLiteral(" LIMIT ?"),
                         { title, count }, &list))
            return false;
        // A title without a matching package gets no key at all, so with a count of 0 the whole
        // object stays empty.
        if (!list.isEmpty())
            byTitle->insert(title, list);
    }
    return true;
}

// The id decides between packages with equal download counts. Without it the database could order
// them differently each time, and the LIMIT would cut off different ones.
const QString kGoodsOrder = QStringLiteral("p.down_count DESC, p.id");
const QString kDocumentCondition = QStringLiteral(" AND p.kind = 'document'");
} // namespace

// The common SELECT of all package lists, without a WHERE. Its 19 columns are read by number in
// packageJson(), so a new common column means renumbering there; moreColumns is put straight
// behind them, has to start with a comma, and is found from index 19 on. The joins are LEFT joins
// so that a package without an author account or with an unknown category title still gives a row,
// with nulls in those columns.
QString ZStoreCatalogueRoutes::packageSelect(const QString &moreColumns)
{
    return QStringLiteral(
               "SELECT p.id, p.md5, p.local_guid, p.name, p.price, p.author_id, a.name, p.date,"
               " p.down_count, p.size, p.icon, p.sub_dir, p.description, p.cate_title,"
               " p.cate_sub_title, c.usage, c.color, p.soft_version, p.for_mobile") +
        moreColumns +
        QStringLiteral(" FROM packages p LEFT JOIN accounts a ON a.id = p.author_id"
                       " LEFT JOIN categories c ON c.title = p.cate_title");
}

// Turns the query's current row into JSON; the query has to come from packageSelect() and stand on
// a row. The numbers are that SELECT's column positions, which is why softVersion is read from 17
// among the basic fields, after the detail columns 12 to 16. A null author becomes -1, because
// toLongLong() would turn it into 0, which could be taken for an account id.
QJsonObject ZStoreCatalogueRoutes::packageJson(const QSqlQuery &query, bool details)
{
    QJsonObject package;
    package.insert(QStringLiteral("id"), query.value(0).toLongLong());
    package.insert(QStringLiteral("md5"), query.value(1).toString());
    package.insert(QStringLiteral("localGuid"), query.value(2).toString());
    package.insert(QStringLiteral("name"), query.value(3).toString());
    package.insert(QStringLiteral("price"), query.value(4).toInt());
    package.insert(QStringLiteral("authorId"),
                   query.value(5).isNull() ? qint64(-1) : query.value(5).toLongLong());
    package.insert(QStringLiteral("author"), query.value(6).toString());
    package.insert(QStringLiteral("date"), query.value(7).toString());
    package.insert(QStringLiteral("downCount"), query.value(8).toLongLong());
    package.insert(QStringLiteral("size"), query.value(9).toLongLong());
    package.insert(QStringLiteral("icon"), query.value(10).toString());
    package.insert(QStringLiteral("subDir"), query.value(11).toString());
    package.insert(QStringLiteral("softVersion"), query.value(17).toDouble());
    if (details) {
        package.insert(QStringLiteral("description"), query.value(12).toString());
        package.insert(QStringLiteral("cateTitle"), query.value(13).toString());
        package.insert(QStringLiteral("cateSubTitle"), query.value(14).toString());
        package.insert(QStringLiteral("cateUse"), query.value(15).toString());
        package.insert(QStringLiteral("cateColor"), query.value(16).toString());
        package.insert(QStringLiteral("forMobile"), query.value(18).toInt() != 0);
    }
    return package;
}

// Appends a package's overview names in their stored position and its tags in row order. It does
// not look at the package's state, so the caller decides whether the package may be shown. On
// false the overviews may already be filled, and both arrays should be dropped.
bool ZStoreCatalogueRoutes::packageTexts(QSqlDatabase &db, qint64 id, QJsonArray *overviews,
                                         QJsonArray *tags)
{
    QSqlQuery overviewQuery(db);
    overviewQuery.prepare(QStringLiteral("SELECT name FROM package_overviews WHERE package_id = ?"
                                         " ORDER BY position, rowid"));
    overviewQuery.addBindValue(id);
    if (!overviewQuery.exec())
        return false;
    while (overviewQuery.next())
        overviews->append(overviewQuery.value(0).toString());
    QSqlQuery tagQuery(db);
    tagQuery.prepare(
        QStringLiteral("SELECT tag FROM package_tags WHERE package_id = ? ORDER BY rowid"));
    tagQuery.addBindValue(id);
    if (!tagQuery.exec())
        return false;
    while (tagQuery.next())
        tags->append(tagQuery.value(0).toString());
    return true;
}

// baseUrl is joined with paths that begin with a slash, in download() and initParas(), so it is
// given without one at its end.
void ZStoreCatalogueRoutes::setFolders(const QString &dataDir, const QString &baseUrl)
{
    m_dataDir = dataDir;
    m_baseUrl = baseUrl;
}

// The handlers capture this object's address and not a copy, so it has to live as long as the
// router may call them. What stands at a "{}" in the pattern reaches the handler as text in
// arguments, unchecked: each method tests its own id or name.
void ZStoreCatalogueRoutes::addTo(ZStoreRouter &router) const
{
    const QString get = QStringLiteral("GET");
    router.add(
        get, QStringLiteral("/api/v1/store/categories"),
        [this](const ZStoreRequest &request, const QStringList &) { return categories(request); });
    router.add(get, QStringLiteral("/api/v1/store/goods"),
               [this](const ZStoreRequest &request, const QStringList &) {
                   return goods(request, false);
               });
    router.add(
        get, QStringLiteral("/api/v1/store/boutiques"),
        [this](const ZStoreRequest &request, const QStringList &) { return goods(request, true); });
    router.add(get, QStringLiteral("/api/v1/store/tops/documents"),
               [this](const ZStoreRequest &request, const QStringList &) {
                   return topDocuments(request);
               });
    router.add(
        get, QStringLiteral("/api/v1/store/tops/symbols"),
        [this](const ZStoreRequest &request, const QStringList &) { return topSymbols(request); });
    router.add(
        get, QStringLiteral("/api/v1/store/tags/random"),
        [this](const ZStoreRequest &request, const QStringList &) { return randomTags(request); });
    router.add(
        get, QStringLiteral("/api/v1/store/initParas"),
        [this](const ZStoreRequest &request, const QStringList &) { return initParas(request); });
    router.add(get, kPackagesPath + QStringLiteral("/{}/info"),
               [this](const ZStoreRequest &request, const QStringList &arguments) {
                   return packageInfo(request, arguments.at(0));
               });
    router.add(QStringLiteral("PUT"), kPackagesPath + QStringLiteral("/attentions/{}"),
               [this](const ZStoreRequest &request, const QStringList &arguments) {
                   return attention(request, arguments.at(0));
               });
    router.add(get, kPackagesPath + QStringLiteral("/{}"),
               [this](const ZStoreRequest &request, const QStringList &arguments) {
                   return download(request, arguments.at(0));
               });
    router.add(QStringLiteral("POST"), kPackagesPath + QStringLiteral("/installs/{}"),
               [this](const ZStoreRequest &request, const QStringList &arguments) {
                   return recordInstall(request, arguments.at(0));
               });
    router.add(get, kFilesPath + QStringLiteral("/{}"),
               [this](const ZStoreRequest &request, const QStringList &arguments) {
                   return packageFile(request, arguments.at(0));
               });
    router.add(get,
               QLatin1Char('/') + kAdvertFolder + QLatin1Char('/') + kAdvertSubFolder +
                   QStringLiteral("/{}"),
               [this](const ZStoreRequest &, const QStringList &arguments) {
                   return advert(arguments.at(0));
               });
    // One pattern is added per depth, from "/{}" to six of them, so a picture directly in the
    // folder and one in nested sub-folders both reach picture(), which gets the parts as a list.
    // Deeper addresses match none of these patterns.
    QString picturePattern = QLatin1Char('/') + kDesFolder;
    for (int depth = 1; depth <= kMaxPictureDepth; ++depth) {
        picturePattern += QStringLiteral("/{}");
        router.add(get, picturePattern,
                   [this](const ZStoreRequest &request, const QStringList &arguments) {
                       return picture(request, arguments);
                   });
    }
}

ZStoreReply ZStoreCatalogueRoutes::categories(const ZStoreRequest &) const
{
    QSqlDatabase db = ZStoreDatabase::connection();
    QJsonObject message;
    if (!categoriesJson(db, &message))
        return ZStoreReply::api(ZStoreStatus::kDbError);
    return ZStoreReply::api(kCategories, message);
}

// Serves both goods and boutiques: the two differ only in the extra condition and in the reply's
// code. The count applies to each category, so cateCount=2 with three filled categories gives up
// to six packages.
ZStoreReply ZStoreCatalogueRoutes::goods(const ZStoreRequest &request, bool boutiques) const
{
    qint64 count = 0;
    if (!countField(request, QStringLiteral("cateCount"), kDefaultCateCount, &count))
        return ZStoreReply::api(ZStoreStatus::kClientError);
    QSqlDatabase db = ZStoreDatabase::connection();
    QJsonObject byTitle;
    if (!packagesByTitle(db, boutiques ? QStringLiteral(" AND p.boutique = 1") : QString(),
                         kGoodsOrder, count, &byTitle))
        return ZStoreReply::api(ZStoreStatus::kDbError);
    return ZStoreReply::api(boutiques ? kBoutiques : kGoods, byTitle);
}

ZStoreReply ZStoreCatalogueRoutes::topDocuments(const ZStoreRequest &request) const
{
    qint64 count = 0;
    if (!countField(request, QStringLiteral("count"), kDefaultTopCount, &count))
        return ZStoreReply::api(ZStoreStatus::kClientError);
    QSqlDatabase db = ZStoreDatabase::connection();
    QJsonObject byTitle;
    if (!packagesByTitle(db, kDocumentCondition, kGoodsOrder, count, &byTitle))
        return ZStoreReply::api(ZStoreStatus::kDbError);
    return ZStoreReply::api(kTopDocuments, byTitle);
}

// Unlike the top documents this is one flat list over all categories, so a package whose category
// title is not in the categories table can appear here but never in packagesByTitle(). A package
// whose kind is null is in neither list, because SQL treats its comparison with 'document' as
// unknown.
ZStoreReply ZStoreCatalogueRoutes::topSymbols(const ZStoreRequest &request) const
{
    qint64 count = 0;
    if (!countField(request, QStringLiteral("count"), kDefaultTopCount, &count))
        return ZStoreReply::api(ZStoreStatus::kClientError);
    QSqlDatabase db = ZStoreDatabase::connection();
    QJsonArray list;
    if (!packageList(db,
                     kPackageSelect + QStringLiteral(" AND p.kind <> 'document' ORDER BY ") +
                         kGoodsOrder + QStringLiteral(" LIMIT ?"),
                     { count }, &list))
        return ZStoreReply::api(ZStoreStatus::kDbError);
    return ZStoreReply::api(kTopSymbols, list);
}

ZStoreReply ZStoreCatalogueRoutes::randomTags(const ZStoreRequest &request) const
{
    qint64 count = 0;
    if (!countField(request, QStringLiteral("count"), kDefaultCateCount, &count))
        return ZStoreReply::api(ZStoreStatus::kClientError);
    QStringList all;
    if (!onlineTags(&all))
        return ZStoreReply::api(ZStoreStatus::kDbError);
    // count distinct positions, each subset equally likely (Floyd's sampling), then shuffled:
    // what "ORDER BY RANDOM() LIMIT count" gives, without sorting every tag on each request.
    const int n = all.size();
    // Never more than there are tags, so n - k below cannot become negative. When count reaches n,
    // every tag is picked and only the order is random; with no tags or a count of 0 the loop does
    // not run and the reply is an empty array.
    const int k = int(qMin<qint64>(count, n));
    QRandomGenerator *random = QRandomGenerator::global();
    QVector<int> picked;
    picked.reserve(k);
    // With n = 10 and k = 3, j runs 7, 8, 9. If the draws are 4, 4 and 2, the first gives 4, the
    // second is taken already and gives j = 8, the third gives 2. Taking j cannot repeat a
    // position, since everything picked before is below it.
    for (int j = n - k; j < n; ++j) {
        const int candidate = int(random->bounded(j + 1));
        picked.append(picked.contains(candidate) ? j : candidate);
    }
    // The sampling alone leaves the order uneven: in the example above position 9 could only ever
    // come last. This Fisher-Yates pass makes each order equally likely.
    for (int i = picked.size() - 1; i > 0; --i)
        std::swap(picked[i], picked[int(random->bounded(i + 1))]);
    QJsonArray tags;
    for (const int index : qAsConst(picked))
        tags.append(all.at(index));
    return ZStoreReply::api(kRandomTags, tags);
}

// Gives all distinct tags of online packages, sorted, from the kept list or from the database.
// Without m_changeStamp, or when it gives an empty stamp, nothing is looked up or kept and each
// call runs the query. The lock is not held during the query, so several threads may read at once
// after a change; each gets a complete list and the last one to finish is kept.
bool ZStoreCatalogueRoutes::onlineTags(QStringList *tags) const
{
    // Every store page asks for random tags, and the query behind them sorts all tags of the
    // online packages: the list is kept while the database is unchanged, as the other lists
    // are (ZStoreCatalogueCache).
    const QByteArray stamp = m_changeStamp ? m_changeStamp() : QByteArray();
    if (!stamp.isEmpty()) {
        std::lock_guard<std::mutex> lock(m_keptTags->mutex);
        if (m_keptTags->stamp == stamp) {
            *tags = m_keptTags->tags;
            return true;
        }
    }
    QSqlDatabase db = ZStoreDatabase::connection();
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT DISTINCT t.tag FROM package_tags t"
                                   " JOIN packages p ON p.id = t.package_id WHERE p.state = 1"
                                   " ORDER BY t.tag")))
        return false;
    QStringList read;
    while (query.next())
        read.append(query.value(0).toString());
    *tags = read;
    // Kept under the stamp read before the query. If the database changed in between, the list is
    // filed under the older stamp, the next call sees another stamp and reads again. With a stamp
    // read only now, a list from before the change could pass as current.
    if (!stamp.isEmpty()) {
        std::lock_guard<std::mutex> lock(m_keptTags->mutex);
        m_keptTags->stamp = stamp;
        m_keptTags->tags = read;
    }
    return true;
}

// Gives a starting client its categories and the pictures' address in one reply, and on request
// the goods or top documents too. An absent or blank requestFor gives the first two alone; any
// other unknown word is an error.
ZStoreReply ZStoreCatalogueRoutes::initParas(const ZStoreRequest &request) const
{
    const QString requestFor = request.field(QStringLiteral("requestFor")).trimmed();
    const bool forGoods = requestFor == QLatin1String("goods");
    const bool forTopDocuments = requestFor == QLatin1String("topDocuments");
    if (!requestFor.isEmpty() && !forGoods && !forTopDocuments)
        return ZStoreReply::api(ZStoreStatus::kClientError);
    QSqlDatabase db = ZStoreDatabase::connection();
    QJsonObject categoryMessage;
    if (!categoriesJson(db, &categoryMessage))
        return ZStoreReply::api(ZStoreStatus::kDbError);
    QJsonObject message;
    message.insert(QStringLiteral("categories"), categoryMessage);
    message.insert(QStringLiteral("packageDesDir"),
                   m_baseUrl + QLatin1Char('/') + kDesFolder + QLatin1Char('/'));
    // Always kDefaultCateCount per category, since no count is read from the request here. The
    // goods and the plain reply share one code, and the client tells them apart by the "goods"
    // key; only the top documents have a code of their own.
    if (forGoods || forTopDocuments) {
        QJsonObject byTitle;
        if (!packagesByTitle(db, forTopDocuments ? kDocumentCondition : QString(), kGoodsOrder,
                             kDefaultCateCount, &byTitle))
            return ZStoreReply::api(ZStoreStatus::kDbError);
        message.insert(forGoods ? QStringLiteral("goods") : QStringLiteral("topDocuments"),
                       byTitle);
    }
    return ZStoreReply::api(forTopDocuments ? kInitParasTopDocuments : kInitParas, message);
}

ZStoreReply ZStoreCatalogueRoutes::packageInfo(const ZStoreRequest &request,
                                               const QString &idText) const
{
    qint64 id = 0;
    if (!packageId(idText, &id))
        return ZStoreReply::api(ZStoreStatus::kClientError);
    QSqlDatabase db = ZStoreDatabase::connection();
    QSqlQuery query(db);
    query.prepare(kPackageSelect + QStringLiteral(" AND p.id = ?"));
    query.addBindValue(id);
    if (!query.exec())
        return ZStoreReply::api(ZStoreStatus::kDbError);
    // An unknown id and a package that is not online get the same answer, because kPackageSelect
    // leaves the latter out.
    if (!query.next())
        return ZStoreReply::api(ZStoreStatus::kClientError);
    const QJsonObject basicInfo = packageJson(query, true);

    QJsonArray overviews;
    QJsonArray tags;
    if (!packageTexts(db, id, &overviews, &tags))
        return ZStoreReply::api(ZStoreStatus::kDbError);

    QJsonArray relations;
    // The id is bound twice, first for the packages it relates to and then for their positions in
    // the ordering. Related packages that are not online drop out through the condition in
    // kPackageSelect.
    if (!packageList(db,
                     kPackageSelect +
                         QStringLiteral(" AND p.id IN (SELECT related_id FROM package_relations"
                                        " WHERE package_id = ?) ORDER BY (SELECT r.position"
                                        " FROM package_relations r WHERE r.package_id = ? AND"
                                        " r.related_id = p.id), p.id"),
                     { id, id }, &relations))
        return ZStoreReply::api(ZStoreStatus::kDbError);

    // Without a logged-in account this stays false and the rest of the reply is the same, so the
    // page works for anonymous visitors. Account ids count from 0 up; a negative one means none.
    bool attention = false;
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    if (account >= 0) {
        QSqlQuery attentionQuery(db);
        attentionQuery.prepare(
            QStringLiteral("SELECT 1 FROM attentions WHERE account_id = ? AND package_id = ?"));
        attentionQuery.addBindValue(account);
        attentionQuery.addBindValue(id);
        if (!attentionQuery.exec())
            return ZStoreReply::api(ZStoreStatus::kDbError);
        attention = attentionQuery.next();
    }

    QJsonObject message;
    message.insert(QStringLiteral("basicInfo"), basicInfo);
    message.insert(QStringLiteral("overviews"), overviews);
    message.insert(QStringLiteral("relationShips"), relations);
    message.insert(QStringLiteral("tags"), tags);
    message.insert(QStringLiteral("author"), basicInfo.value(QStringLiteral("author")));
    message.insert(QStringLiteral("attention"), attention);
    return ZStoreReply::api(kPackageInfo, message);
}

// Sets (status 1) or removes (status 0) the account's mark on an online package. The login is
// tested before the id and the status, so an anonymous request gets kNeedLogin even when its other
// fields are wrong. Repeating a request succeeds: an existing row is left as it is, and deleting
// none is no error.
ZStoreReply ZStoreCatalogueRoutes::attention(const ZStoreRequest &request,
                                             const QString &idText) const
{
    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    if (account < 0)
        return ZStoreReply::api(ZStoreStatus::kNeedLogin);
    qint64 id = 0;
    const QString status = request.field(QStringLiteral("status")).trimmed();
    if (!packageId(idText, &id) || (status != QLatin1String("1") && status != QLatin1String("0")))
        return ZStoreReply::api(ZStoreStatus::kClientError);
    QString code = ZStoreStatus::kSuccess;
    const bool done = ZStoreDatabase::transaction([&](QSqlDatabase &tdb) {
        bool found = false;
        int price = 0;
        if (!onlinePrice(tdb, id, &found, &price))
            return false;
        // Returns true although the request is refused: false would be reported as kDbError, and
        // here the database did its part. The real answer travels in code.
        if (!found) {
            code = ZStoreStatus::kClientError;
            return true;
        }
        QSqlQuery change(tdb);
        if (status == QLatin1String("1")) {
            change.prepare(QStringLiteral("INSERT INTO attentions (account_id,"
                                          " package_id, created) VALUES (?, ?, ?)"
                                          " ON CONFLICT DO NOTHING"));
            change.addBindValue(account);
            change.addBindValue(id);
            change.addBindValue(QDateTime::currentSecsSinceEpoch());
        } else {
            change.prepare(
                QStringLiteral("DELETE FROM attentions WHERE account_id = ? AND package_id = ?"));
            change.addBindValue(account);
            change.addBindValue(id);
        }
        return change.exec();
    });
    return ZStoreReply::api(done ? code : ZStoreStatus::kDbError);
}

// Decides for download() and packageFile() whether the request may have the package: an empty text
// means yes, anything else is the code to answer with. A free package needs no account, a priced
// one needs its author or a buyer. For example, at price 5 an anonymous request gets kNeedLogin,
// the author passes, and another account passes only with a row in purchases. After a yes,
// accountId may still be -1, for a free package.
QString ZStoreCatalogueRoutes::downloadRefusal(const ZStoreRequest &request, const QString &idText,
                                               qint64 *id, QString *fileName, qint64 *accountId)
{
    if (!packageId(idText, id))
        return ZStoreStatus::kClientError;
    QSqlDatabase db = ZStoreDatabase::connection();
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "SELECT price, author_id, file_name FROM packages WHERE id = ? AND state = 1"));
    query.addBindValue(*id);
    if (!query.exec())
        return ZStoreStatus::kDbError;
    if (!query.next())
        return ZStoreStatus::kClientError;
    *fileName = query.value(2).toString();
    *accountId = ZStoreAccounts::requestAccount(db, request);
    // A client that sends a session the server no longer knows believes it is logged in: it
    // learns that the login expired, so that the install is recorded once it logs in again,
    // instead of a download that no account's install records hold.
    if (*accountId < 0 && ZStoreAccounts::hasSessionCookie(request))
        return ZStoreStatus::kNeedLogin;
    if (query.value(0).toInt() <= 0)
        return QString();
    if (*accountId < 0)
        return ZStoreStatus::kNeedLogin;
    // The null test matters: a package without an author would read as author 0, and 0 counts as a
    // valid account id.
    if (!query.value(1).isNull() && query.value(1).toLongLong() == *accountId)
        return QString();
    QSqlQuery bought(db);
    bought.prepare(
        QStringLiteral("SELECT 1 FROM purchases WHERE account_id = ? AND package_id = ?"));
    bought.addBindValue(*accountId);
    bought.addBindValue(*id);
    if (!bought.exec())
        return ZStoreStatus::kDbError;
    return bought.next() ? QString() : kNotPurchased;
}

// Answers with a redirect to the file's address, not with the file. The count and the account's
// install row are written in one transaction, and the redirect goes out only when that succeeded,
// so a failed write means no download.
ZStoreReply ZStoreCatalogueRoutes::download(const ZStoreRequest &request,
                                            const QString &idText) const
{
    qint64 id = 0;
    QString fileName;
    qint64 account = -1;
    const QString refusal = downloadRefusal(request, idText, &id, &fileName, &account);
    if (!refusal.isEmpty())
        return ZStoreReply::api(refusal);
    // Each download passes here once, so this is where it is counted.
    const bool counted = ZStoreDatabase::transaction([&](QSqlDatabase &tdb) {
        QSqlQuery count(tdb);
        count.prepare(QStringLiteral("UPDATE packages SET down_count = down_count + 1"
                                     " WHERE id = ?"));
        count.addBindValue(id);
        if (!count.exec())
            return false;
        // An anonymous download, possible only for a free package, is counted but has no account
        // to record an install for.
        if (account < 0)
            return true;
        QSqlQuery install(tdb);
        install.prepare(QStringLiteral(
            "INSERT INTO installs (account_id, package_id, created) VALUES (?, ?, ?)"));
        install.addBindValue(account);
        install.addBindValue(id);
        install.addBindValue(QDateTime::currentSecsSinceEpoch());
        return install.exec();
    });
    if (!counted)
        return ZStoreReply::api(ZStoreStatus::kDbError);
    ZStoreReply reply;
    reply.httpStatus = 302;
    reply.contentType = QByteArrayLiteral("text/plain; charset=utf-8");
    reply.headers.append(
        { QByteArrayLiteral("Location"),
          (m_baseUrl + kFilesPath + QLatin1Char('/') + QString::number(id)).toUtf8() });
    // A stored redirect would let a repeated download skip this method and go uncounted.
    reply.headers.append({ QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store") });
    return reply;
}

// Records an install for an account that fetched a free package before logging in. Priced packages
// are refused without a look at the purchases, since download() lets none of them through without
// an account and writes the install row itself.
ZStoreReply ZStoreCatalogueRoutes::recordInstall(const ZStoreRequest &request,
                                                 const QString &idText) const
{
    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    if (account < 0)
        return ZStoreReply::api(ZStoreStatus::kNeedLogin);
    qint64 id = 0;
    if (!packageId(idText, &id))
        return ZStoreReply::api(ZStoreStatus::kClientError);
    QString code = ZStoreStatus::kSuccess;
    const bool done = ZStoreDatabase::transaction([&](QSqlDatabase &tdb) {
        // Only a free package can have been downloaded without a session.
        bool found = false;
        int price = 0;
        if (!onlinePrice(tdb, id, &found, &price))
            return false;
        if (!found) {
            code = ZStoreStatus::kClientError;
            return true;
        }
        if (price > 0) {
            code = kNotPurchased;
            return true;
        }
        // The SELECT gives one row of plain values, or none when the account already has this
        // install, so a repeated call succeeds without adding another row. Account and id are
        // therefore bound twice, around the time.
        QSqlQuery install(tdb);
        install.prepare(QStringLiteral(
            "INSERT INTO installs (account_id, package_id, created) SELECT ?, ?, ?"
            " WHERE NOT EXISTS (SELECT 1 FROM installs WHERE account_id = ? AND package_id = ?)"));
        install.addBindValue(account);
        install.addBindValue(id);
        install.addBindValue(QDateTime::currentSecsSinceEpoch());
        install.addBindValue(account);
        install.addBindValue(id);
        return install.exec();
    });
    return ZStoreReply::api(done ? code : ZStoreStatus::kDbError);
}

// Runs the full check of downloadRefusal() again, because this address can be asked for directly
// without passing download(). Such a request is not counted and writes no install.
ZStoreReply ZStoreCatalogueRoutes::packageFile(const ZStoreRequest &request,
                                               const QString &idText) const
{
    qint64 id = 0;
    QString fileName;
    qint64 account = -1;
    const QString refusal = downloadRefusal(request, idText, &id, &fileName, &account);
    if (!refusal.isEmpty())
        return ZStoreReply::api(refusal);
    ZStoreReply reply;
    // Streamed from the disk: a package may be 100 MiB, and many may be downloaded at once.
    // The file is opened under the folder checks even when the proxy sends it, so the proxy is
    // only ever sent to a regular file of the packages folder.
    reply.file = ZStoreFiles::open(m_dataDir, { kPackagesFolder, fileName });
    if (!reply.file)
        return ZStoreReply::httpError(404);
    reply.contentType = QByteArrayLiteral("application/octet-stream");
    reply.headers.append({ QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store") });
    reply.headers.append(
        { QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff") });
    // With a proxy in front, the reply carries only the file's internal address and the proxy
    // sends the content; the file opened above is released so that it is not sent as the body too.
    // Nothing is put between prefix and name, so m_accelRedirect has to bring its own closing
    // slash.
    if (!m_accelRedirect.isEmpty()) {
        // The name comes from the package's row, never from the request; the proxy decodes
        // the percent-encoding before it looks the file up.
        reply.file.reset();
        reply.headers.append({ QByteArrayLiteral("X-Accel-Redirect"),
                               m_accelRedirect.toUtf8() + QUrl::toPercentEncoding(fileName) });
    }
    return reply;
}

ZStoreReply ZStoreCatalogueRoutes::picture(const ZStoreRequest &request,
                                           const QStringList &names) const
{
    // An upload's address has the form uploads/md5/file, so names.at(1) is the md5 of its package
    // and at least three parts are needed. Pictures in other folders are served without asking the
    // database.
    if (names.first() == kUploadFolder) {
        // Staging folders and pictures of uploads without a committed row match no package.
        if (names.size() < 3)
            return ZStoreReply::httpError(404);
        QSqlDatabase db = ZStoreDatabase::connection();
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT author_id, state FROM packages"
                                     " WHERE md5 = ? AND sub_dir = ?"));
        query.addBindValue(names.at(1));
        query.addBindValue(kUploadFolder + QLatin1Char('/'));
        if (!query.exec() || !query.next())
            return ZStoreReply::httpError(404);
        // Until the package is online, its pictures are for its author and the reviewer only.
        // Others get the same 404 as for a picture that does not exist, so the reply does not tell
        // them that the package is there. The account is tested for being 0 or more first, so that
        // -1 is never compared with an id.
        if (query.value(1).toInt() != 1) {
            const qint64 account = ZStoreAccounts::requestAccount(db, request);
            const bool own = account >= 0 &&
                (query.value(0).toLongLong() == account ||
                 ZStoreAccounts::roleAccount(db, ZStoreAccounts::kReviewerRole) == account);
            if (!own)
                return ZStoreReply::httpError(404);
        }
    }
    ZStoreReply reply;
    // Sent from the disk like a package: a picture may be 16 MB, and a popular package's
    // pictures are asked for by many at once.
    reply.file = ZStoreFiles::open(m_dataDir, QStringList(kDesFolder) + names);
    if (!reply.file)
        return ZStoreReply::httpError(404);
    reply.contentType = ZStoreFiles::contentType(names.last());
    reply.headers.append(
        { QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff") });
    return reply;
}

// Serves a name only if it equals one of the generated ones, so no other text from the request
// reaches the file system.
ZStoreReply ZStoreCatalogueRoutes::advert(const QString &name) const
{
    bool known = false;
    // The number is padded to two digits: 3 gives "03.jpg", and "3.jpg" is unknown. The loop has
    // to stop at the first match, as the next round would overwrite known with false.
    for (int number = 1; number <= kAdverts && !known; ++number)
        known = name == QStringLiteral("%1.jpg").arg(number, 2, 10, QLatin1Char('0'));
    ZStoreReply reply;
    if (known)
        reply.file = ZStoreFiles::open(m_dataDir, { kAdvertFolder, kAdvertSubFolder, name });
    // Also reached with an unknown name: the file was then never opened, and both cases end in the
    // same 404.
    if (!reply.file)
        return ZStoreReply::httpError(404);
    reply.contentType = QByteArrayLiteral("image/jpeg");
    reply.headers.append(
        { QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff") });
    return reply;
}
