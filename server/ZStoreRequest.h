#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace httplib {
struct Request;
}

// One part of a multipart body.
struct ZStoreMultipartField
{
    QString name;
    QString fileName;
    QString contentType;
    QByteArray content;
};

// A request as the routes see it: the raw target's path with repeated slashes collapsed and a
// trailing slash dropped, split at "/" before each segment is percent-decoded (so an encoded
// "/" stays inside its segment), and the query, form and multipart fields decoded as UTF-8.
class ZStoreRequest
{
public:
    enum class Parse {
        Ok,
        // The path cannot be routed: not absolute, a bad escape, invalid UTF-8, a NUL, or a
        // "." or ".." segment.
        BadPath,
        // The path is fine but a query, form or multipart field is malformed or there are
        // too many of them.
        BadFields,
    };

    // Most fields a query, a form or a multipart body may carry.
    static constexpr int kMaxFields = 256;

    static Parse parse(const httplib::Request &raw, ZStoreRequest *out);

    // Percent-decodes text as UTF-8; '+' stands for a space when plusIsSpace. False for a bad
    // escape, invalid UTF-8 or a NUL.
    static bool decode(const QByteArray &text, bool plusIsSpace, QString *out);
    // Reads bytes as UTF-8; false for invalid UTF-8 or a NUL.
    static bool utf8(const QByteArray &bytes, QString *out);
    // Collapses repeated slashes and drops a trailing slash of a raw path, then splits it into
    // its still encoded segments. False for a path that does not start with "/".
    static bool splitPath(const QByteArray &rawPath, QList<QByteArray> *segments);
    // Reads a decimal number written with surrounding spaces allowed.
    static bool readInt(const QString &text, qint64 *value);

    QString method;
    // The path part of the target as it was received.
    QByteArray rawPath;
    QStringList segments;
    QList<QPair<QString, QString>> query;
    QList<QPair<QString, QString>> form;
    QList<ZStoreMultipartField> multipart;
    // Cookie names and their raw values.
    QList<QPair<QString, QByteArray>> cookies;
    QString userAgent;
    // The client's address, which limits of failed logins and sent codes count by.
    QString remoteAddress;
    // The Content-Length header, -1 without one.
    qint64 declaredLength = -1;
    // The body bytes read, the multipart parts' bytes for a multipart body.
    qint64 receivedLength = 0;

    // The first form field of that name, else the first query field, else empty.
    QString field(const QString &name) const;
    bool hasField(const QString &name) const;
    QByteArray cookie(const QString &name) const;
};
