/*
 * Takes a usage report from a multipart request to a row in usage_reports. The route handler picks
 * out the single report field, has readReport check its JSON against fixed limits, and only then
 * opens a database statement. The handlers keep no state between requests, so a refusal needs no
 * cleanup.
 */
#include "ZUsageRoutes.h"

#include "ZStoreDatabase.h"
#include "ZStoreRequest.h"
#include "ZStoreRouter.h"
#include "ZStoreStatus.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>
#include <limits>

namespace {
const QString kMalformed = QStringLiteral("s110000");
const QString kField = QStringLiteral("userOperation");

// The insert binds these in array order, so the order must match the first five columns of its
// statement.
const char *const kTextMembers[] = { "hardCode", "hostName", "hardType", "startTime", "endTime" };

bool isCount(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // 3 and 3.0 pass; -1, 2.5 and 2147483648 fail.
    return number >= 0 && number <= std::numeric_limits<int>::max() && std::floor(number) == number;
}
} // namespace

void ZUsageRoutes::addTo(ZStoreRouter &router) const
{
    // The handler captures this, so the object must outlive any call the router makes to it.
    router.add(QStringLiteral("POST"), QStringLiteral("/user-operation"),
               [this](const ZStoreRequest &request, const QStringList &) {
                   return userOperation(request);
               });
}

// Writes *report only after every check has passed; on false it is left untouched.
bool ZUsageRoutes::readReport(const QByteArray &text, QJsonObject *report)
{
    // Tested before parsing, so oversized text costs no parser work.
    if (text.size() > kMaxReportBytes)
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (const char *member : kTextMembers) {
        const QJsonValue value = object.value(QLatin1String(member));
        // An absent member reads as undefined and fails isString(); an empty string passes.
        if (!value.isString() || value.toString().size() > kMaxTextLength)
            return false;
    }
    const QJsonValue operations = object.value(QLatin1String("operations"));
    if (!operations.isObject())
        return false;
    const QJsonObject counts = operations.toObject();
    // An empty operations object is accepted.
    if (counts.size() > kMaxOperations)
        return false;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (it.key().isEmpty() || it.key().size() > kMaxTextLength || !isCount(it.value()))
            return false;
    }
    *report = object;
    return true;
}

ZStoreReply ZUsageRoutes::userOperation(const ZStoreRequest &request) const
{
    const ZStoreMultipartField *field = nullptr;
    for (const ZStoreMultipartField &part : request.multipart) {
        if (part.name == kField) {
            // Two reports in one request leave it unclear which one counts.
            if (field)
                return ZStoreReply::api(kMalformed);
            field = &part;
        }
    }
    QJsonObject report;
    // The null test comes first, as readReport's argument dereferences field.
    if (!field || !readReport(field->content, &report))
        return ZStoreReply::api(kMalformed);

    QSqlQuery insert(ZStoreDatabase::connection());
    insert.prepare(QStringLiteral(
        "INSERT INTO usage_reports (hard_code, host_name, hard_type, start_time, end_time,"
        " operations, received) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (const char *member : kTextMembers)
        insert.addBindValue(report.value(QLatin1String(member)).toString());
    // Serialised again from the parsed object, so the sender's whitespace is not kept.
    insert.addBindValue(
        QString::fromUtf8(QJsonDocument(report.value(QLatin1String("operations")).toObject())
                              .toJson(QJsonDocument::Compact)));
    // Server time in seconds, while startTime and endTime stay the sender's unparsed text.
    insert.addBindValue(QDateTime::currentSecsSinceEpoch());
    if (!insert.exec())
        return ZStoreReply::api(ZStoreStatus::kDbError);
    return ZStoreReply::api(ZStoreStatus::kSuccess);
}
