#include "ZStoreCatalogueRoutes.h"

#include "ZStoreDatabase.h"
#include "ZStoreRequest.h"
#include "ZStoreRouter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QVariant>

namespace {
const QString kCategories = QStringLiteral("s000005");
const QString kDbError = QStringLiteral("s121000");
} // namespace

void ZStoreCatalogueRoutes::addTo(ZStoreRouter &router) const
{
    router.add(
        QStringLiteral("GET"), QStringLiteral("/api/v1/store/categories"),
        [this](const ZStoreRequest &request, const QStringList &) { return categories(request); });
}

ZStoreReply ZStoreCatalogueRoutes::categories(const ZStoreRequest &) const
{
    QSqlDatabase db = ZStoreDatabase::connection();
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT title, usage, color FROM categories"
                                   " ORDER BY position, id")))
        return ZStoreReply::api(kDbError);
    QJsonArray titles;
    QJsonArray uses;
    QJsonArray colors;
    while (query.next()) {
        titles.append(query.value(0).toString());
        uses.append(query.value(1).toString());
        colors.append(query.value(2).toString());
    }
    QSqlQuery subQuery(db);
    if (!subQuery.exec(QStringLiteral(
            "SELECT c.title, s.sub_title FROM category_sub_titles s"
            " JOIN categories c ON c.id = s.category_id ORDER BY c.id, s.position, s.rowid")))
        return ZStoreReply::api(kDbError);
    QJsonObject subTitles;
    for (const QJsonValue &title : qAsConst(titles))
        subTitles.insert(title.toString(), QJsonArray());
    while (subQuery.next()) {
        const QString title = subQuery.value(0).toString();
        QJsonArray list = subTitles.value(title).toArray();
        list.append(subQuery.value(1).toString());
        subTitles.insert(title, list);
    }
    QJsonObject message;
    message.insert(QStringLiteral("titles"), titles);
    message.insert(QStringLiteral("uses"), uses);
    message.insert(QStringLiteral("colors"), colors);
    message.insert(QStringLiteral("subTitles"), subTitles);
    return ZStoreReply::api(kCategories, message);
}
