#include "ZStoreReply.h"

#include <QJsonDocument>
#include <QJsonObject>

ZStoreReply ZStoreReply::api(const QString &statusCode, const QJsonValue &message)
{
    ZStoreReply reply;
    reply.contentType = QByteArrayLiteral("application/json; charset=utf-8");
    QJsonObject object;
    object.insert(QStringLiteral("statusCode"), statusCode);
    object.insert(QStringLiteral("message"), message);
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    reply.statusCode = statusCode;
    return reply;
}

ZStoreReply ZStoreReply::httpError(int httpStatus)
{
    ZStoreReply reply;
    reply.httpStatus = httpStatus;
    reply.contentType = QByteArrayLiteral("text/plain; charset=utf-8");
    reply.body = QByteArray::number(httpStatus) + '\n';
    return reply;
}
