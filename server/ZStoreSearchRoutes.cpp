#include "ZStoreSearchRoutes.h"

#include "ZStoreAccounts.h"
#include "ZStoreCatalogueRoutes.h"
#include "ZStoreDatabase.h"
#include "ZStoreRequest.h"
#include "ZStoreRouter.h"
#include "ZStoreStatus.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QVariant>

namespace {
const QString kSearchSuccess = QStringLiteral("s000008");
const QString kTitleListSuccess = QStringLiteral("s000023");
const QString kAttentionsSuccess = QStringLiteral("s000029");
const QString kInstallsSuccess = QStringLiteral("s000030");

// The filter value that stands for any.
const QString kAll = QStringLiteral("全部");

// The orders of the sort types 0..4: newest first, most downloaded, latest update, largest,
// dearest; ties go to the newer package.
const char *const kOrders[] = {
    "p.id DESC",
    "p.down_count DESC, p.id DESC",
    "p.date DESC, p.id DESC",
    "p.size DESC, p.id DESC",
    "p.price DESC, p.id DESC",
};

// Whether the account of the first bound value installed the package; false for account -1.
const QString kInstalledColumn =
    QStringLiteral(", EXISTS (SELECT 1 FROM installs i WHERE i.account_id = ?"
                   " AND i.package_id = p.id)");

// Names match without regard to case, tags without regard to the case of ASCII letters, on both
// databases.
QString nameMatches()
{
    return QStringLiteral("p.name %1 ? ESCAPE '\\'").arg(ZStoreDatabase::likeAnyCase());
}
QString authorMatches()
{
    return QStringLiteral("a.name %1 ? ESCAPE '\\'").arg(ZStoreDatabase::likeAnyCase());
}
const QString kTagMatches = QStringLiteral("EXISTS (SELECT 1 FROM package_tags t WHERE"
                                           " t.package_id = p.id AND lower(t.tag) = lower(?))");

// The conditions (each starting with " AND ") and order of one list, with the values they
// bind in the order of their placeholders.
struct ListQuery
{
    QString conditions;
    QVariantList conditionValues;
    QString order;
    QVariantList orderValues;

    void add(const QString &condition, const QVariantList &values)
    {
        conditions += QStringLiteral(" AND ") + condition;
        conditionValues += values;
    }
};

// pageIndex (from 1) and pageMax (1..kMaxPageMax), with their defaults when absent; false
// when one is present but out of its range or no number.
bool pageFields(const ZStoreRequest &request, qint64 *pageIndex, qint64 *pageMax)
{
    *pageIndex = 1;
    *pageMax = ZStoreSearchRoutes::kDefaultPageMax;
    if (request.hasField(QStringLiteral("pageIndex")) &&
        (!ZStoreRequest::readInt(request.field(QStringLiteral("pageIndex")), pageIndex) ||
         *pageIndex < 1 || *pageIndex > ZStoreSearchRoutes::kMaxPageIndex))
        return false;
    if (request.hasField(QStringLiteral("pageMax")) &&
        (!ZStoreRequest::readInt(request.field(QStringLiteral("pageMax")), pageMax) ||
         *pageMax < 1 || *pageMax > ZStoreSearchRoutes::kMaxPageMax))
        return false;
    return true;
}

// A filter field's value; empty when it is absent, empty or "全部".
QString filterValue(const ZStoreRequest &request, const QString &name)
{
    const QString value = request.field(name).trimmed();
    return value == kAll ? QString() : value;
}

// One page of the online packages the query selects, with the count of all of them.
ZStoreReply listPage(const ZStoreRequest &request, qint64 account, const ListQuery &list,
                     const QString &successCode)
{
    qint64 pageIndex = 0;
    qint64 pageMax = 0;
    if (!pageFields(request, &pageIndex, &pageMax))
        return ZStoreReply::api(ZStoreStatus::kClientError);
    const QString where = QStringLiteral(" WHERE p.state = 1") + list.conditions;
    // Every page asks these two statements, in a few forms: they stay prepared per connection.
    ZStoreDatabase::Statement count(QStringLiteral("SELECT COUNT(*) FROM (") +
                                        ZStoreCatalogueRoutes::packageSelect() + where +
                                        QStringLiteral(") AS listed"),
                                    list.conditionValues);
    if (!count.ok() || !count.query().next())
        return ZStoreReply::api(ZStoreStatus::kDbError);
    const qint64 total = count.query().value(0).toLongLong();

    QVariantList values { account };
    values += list.conditionValues;
    values += list.orderValues;
    values << pageMax << (pageIndex - 1) * pageMax;
    ZStoreDatabase::Statement page(ZStoreCatalogueRoutes::packageSelect(kInstalledColumn) + where +
                                       QStringLiteral(" ORDER BY ") + list.order +
                                       QStringLiteral(" LIMIT ? OFFSET ?"),
                                   values);
    if (!page.ok())
        return ZStoreReply::api(ZStoreStatus::kDbError);
    QJsonArray packages;
    while (page.query().next()) {
        QJsonObject package = ZStoreCatalogueRoutes::packageJson(page.query(), false);
        package.insert(QStringLiteral("installed"),
                       page.query().value(ZStoreCatalogueRoutes::kPackageColumns).toInt() != 0);
        packages.append(package);
    }
    QJsonObject message;
    message.insert(QStringLiteral("packages"), packages);
    message.insert(QStringLiteral("count"), total);
    return ZStoreReply::api(successCode, message);
}

QString sortOrder(const ZStoreRequest &request)
{
    return QLatin1String(
        kOrders[ZStoreSearchRoutes::sortType(request.field(QStringLiteral("sortType")))]);
}

// The packages the logged-in account has rows for in table, "attentions" or "installs" (its
// follows or its install records), the latest row first: a follow's row id grows with each new
// follow, and each install adds a row, so a package installed again moves to the front. Needs a
// session.
ZStoreReply accountList(const ZStoreRequest &request, const QString &table, const QString &success)
{
    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    if (account < 0)
        return ZStoreReply::api(ZStoreStatus::kNeedLogin);
    ListQuery list;
    list.add(QStringLiteral("p.id IN (SELECT package_id FROM %1 WHERE account_id = ?)").arg(table),
             { account });
    list.order = QStringLiteral("(SELECT MAX(t.rowid) FROM %1 t WHERE t.account_id = ? AND"
                                " t.package_id = p.id) DESC, p.id DESC")
                     .arg(table);
    list.orderValues = { account };
    return listPage(request, account, list, success);
}
} // namespace

void ZStoreSearchRoutes::addTo(ZStoreRouter &router)
{
    const QString get = QStringLiteral("GET");
    router.add(get, QStringLiteral("/api/v1/store/packages"),
               [](const ZStoreRequest &request, const QStringList &) { return search(request); });
    router.add(get, QStringLiteral("/api/v1/store/goods/title"),
               [](const ZStoreRequest &request, const QStringList &) {
                   return titleList(request, false);
               });
    router.add(
        get, QStringLiteral("/api/v1/store/boutiques/title"),
        [](const ZStoreRequest &request, const QStringList &) { return titleList(request, true); });
    router.add(
        get, QStringLiteral("/api/v1/store/packages/attentions"),
        [](const ZStoreRequest &request, const QStringList &) { return attentions(request); });
    router.add(get, QStringLiteral("/api/v1/store/packages/installs"),
               [](const ZStoreRequest &request, const QStringList &) { return installs(request); });
}

int ZStoreSearchRoutes::sortType(const QString &text)
{
    const QString trimmed = text.trimmed();
    qint64 number = -1;
    if (ZStoreRequest::readInt(trimmed, &number))
        return number >= 0 && number <= 4 ? int(number) : 0;
    static const QStringList labels = { QStringLiteral("默认排序"), QStringLiteral("热门下载"),
                                        QStringLiteral("更新日期"), QStringLiteral("素材大小"),
                                        QStringLiteral("所需积分") };
    return qMax(0, labels.indexOf(trimmed));
}

QString ZStoreSearchRoutes::containsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

ZStoreReply ZStoreSearchRoutes::search(const ZStoreRequest &request)
{
    const QString type = request.field(QStringLiteral("searchType")).trimmed().toLower();
    const QString name = request.field(QStringLiteral("name")).trimmed();
    if (!type.isEmpty() && type != QLatin1String("all") && type != QLatin1String("name") &&
        type != QLatin1String("author") && type != QLatin1String("tag"))
        return ZStoreReply::api(ZStoreStatus::kClientError);
    ListQuery list;
    if (!name.isEmpty()) {
        const QString pattern = containsPattern(name);
        if (type == QLatin1String("name"))
            list.add(nameMatches(), { pattern });
        else if (type == QLatin1String("author"))
            list.add(authorMatches(), { pattern });
        else if (type == QLatin1String("tag"))
            list.add(kTagMatches, { name });
        else
            list.add(QStringLiteral("(") + nameMatches() + QStringLiteral(" OR ") +
                         authorMatches() + QStringLiteral(" OR ") + kTagMatches +
                         QStringLiteral(")"),
                     { pattern, pattern, name });
    }
    // The category's use and colour are the category's own, so those filters go through it.
    const struct
    {
        const char *field;
        const char *condition;
    } filters[] = {
        { "categoryTitle", "p.cate_title = ?" },
        { "categorySubTitle", "p.cate_sub_title = ?" },
        { "categoryUse", "c.usage = ?" },
        { "categoryColor", "c.color = ?" },
    };
    for (const auto &filter : filters) {
        const QString value = filterValue(request, QLatin1String(filter.field));
        if (!value.isEmpty())
            list.add(QLatin1String(filter.condition), { value });
    }
    list.order = sortOrder(request);
    QSqlDatabase db = ZStoreDatabase::connection();
    return listPage(request, ZStoreAccounts::requestAccount(db, request), list, kSearchSuccess);
}

ZStoreReply ZStoreSearchRoutes::titleList(const ZStoreRequest &request, bool boutiques)
{
    ListQuery list;
    const QString title = filterValue(request, QStringLiteral("categoryTitle"));
    if (!title.isEmpty())
        list.add(QStringLiteral("p.cate_title = ?"), { title });
    if (boutiques)
        list.add(QStringLiteral("p.boutique = 1"), {});
    list.order = sortOrder(request);
    QSqlDatabase db = ZStoreDatabase::connection();
    return listPage(request, ZStoreAccounts::requestAccount(db, request), list, kTitleListSuccess);
}

ZStoreReply ZStoreSearchRoutes::attentions(const ZStoreRequest &request)
{
    return accountList(request, QStringLiteral("attentions"), kAttentionsSuccess);
}

ZStoreReply ZStoreSearchRoutes::installs(const ZStoreRequest &request)
{
    return accountList(request, QStringLiteral("installs"), kInstallsSuccess);
}
