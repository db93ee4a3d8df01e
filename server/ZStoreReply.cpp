/*
 * Builds the replies a route hands back, each starting from a default ZStoreReply. A JSON answer
 * leaves httpStatus at 200 and carries its outcome in statusCode; the plain error and HTML
 * builders set httpStatus and leave statusCode empty. None of them sets file, so body is what goes
 * out.
 */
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
    // The same value as in the JSON, readable without parsing body; the two must agree.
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

QString ZStoreReply::escaped(const QString &text)
{
    QString out = text.toHtmlEscaped();
    // Must follow toHtmlEscaped(): in the other order the ampersand of the new entity would itself
    // be escaped and the reader would see the entity's text.
    out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return out;
}

ZStoreReply ZStoreReply::html(int httpStatus, const QString &title, const QString &bodyHtml)
{
    ZStoreReply reply;
    reply.httpStatus = httpStatus;
    reply.contentType = QByteArrayLiteral("text/html; charset=utf-8");
    // The two-argument arg() fills both places in one pass, so a "%1" or "%2" inside the title or
    // bodyHtml stays plain text, where chained calls could expand it.
    const QString page =
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<title>%1</title><style>"
                       "body{font-family:sans-serif;background:#f4f6f7;color:#222;margin:0}"
                       "main{max-width:26em;margin:3em auto;background:#fff;padding:1.5em 2em;"
                       "border-radius:6px;box-shadow:0 1px 4px rgba(0,0,0,.15)}"
                       "h1{font-size:1.3em;color:#1da2b3}label{display:block;margin:.8em 0 .2em}"
                       "input[type=password]{width:100%;box-sizing:border-box;padding:.4em}"
                       "button{margin-top:1.2em;padding:.5em 1.5em;background:#1da2b3;color:#fff;"
                       "border:0;border-radius:4px}.error{color:#c0392b}"
                       "</style></head><body><main><h1>%1</h1>%2</main></body></html>\n")
            .arg(escaped(title), bodyHtml);
    reply.body = page.toUtf8();
    // The policy blocks scripts, images and fonts, so bodyHtml cannot rely on them.
    // 'unsafe-inline' is what lets the style element above apply, and 'self' lets a form post back
    // to its own origin.
    const QList<QPair<QByteArray, QByteArray>> headers = {
        { QByteArrayLiteral("Content-Security-Policy"),
          QByteArrayLiteral("default-src 'none'; style-src 'unsafe-inline'; form-action 'self';"
                            " base-uri 'none'; frame-ancestors 'none'") },
        { QByteArrayLiteral("Referrer-Policy"), QByteArrayLiteral("no-referrer") },
        { QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store") },
        { QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff") },
        { QByteArrayLiteral("X-Frame-Options"), QByteArrayLiteral("DENY") },
    };
    reply.headers = headers;
    return reply;
}
