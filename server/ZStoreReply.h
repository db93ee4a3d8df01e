#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class ZStoreOpenFile;

// What a route answers: an API reply (HTTP 200 with a JSON object holding "statusCode" and
// "message", refusals included, since the clients turn every HTTP error into a connection
// failure) or a plain HTTP error for requests that reach no route.
struct ZStoreReply
{
    int httpStatus = 200;
    QByteArray contentType;
    QByteArray body;
    // When set, the body is this file, streamed out in pieces in place of body.
    std::shared_ptr<ZStoreOpenFile> file;
    QList<QPair<QByteArray, QByteArray>> headers;
    // The status code of an API reply, empty for any other reply.
    QString statusCode;

    static ZStoreReply api(const QString &statusCode, const QJsonValue &message = QString());
    static ZStoreReply httpError(int httpStatus);
    // A small self-contained HTML page: its own style, no script, no outside resource, and
    // headers that keep it out of frames, caches and Referer headers (its address may carry a
    // token). The title is escaped here; bodyHtml is markup whose echoed values the caller
    // escaped with escaped().
    static ZStoreReply html(int httpStatus, const QString &title, const QString &bodyHtml);
    // Text made safe for HTML content and double-quoted attribute values.
    static QString escaped(const QString &text);
};
