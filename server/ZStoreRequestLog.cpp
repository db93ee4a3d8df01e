/*
 * Turns each request and its outcome into one compact JSON object and appends it to a log file
 * through a raw descriptor. open() has to run before requests are logged, because write() does
 * nothing while the descriptor is negative, which is also how an empty path switches logging off.
 * write() takes the path from one of two helpers, depending on whether the request parsed, and
 * passes field values through the isSecret() check. The JSON is built from the request alone, so
 * the mutex is held only while the finished line goes out.
 */
#include "ZStoreRequestLog.h"

#include "ZStoreRequest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Longer multipart values are logged by their size alone.
constexpr int kMaxLoggedValue = 4096;

// A secret becomes a JSON number, its count of UTF-16 units, while other values stay strings: a
// 32-character password is logged as 32.
QJsonValue logged(const QString &name, const QString &value)
{
    if (ZStoreRequestLog::isSecret(name))
        return value.size();
    return value;
}

// A JSON object holds a key once, so the first of repeated fields is kept, the same one
// ZStoreRequest::field() prefers within a list: a=1&a=2 logs "1".
QJsonObject fieldObject(const QList<QPair<QString, QString>> &fields)
{
    QJsonObject object;
    for (const auto &pair : fields) {
        if (!object.contains(pair.first))
            object.insert(pair.first, logged(pair.first, pair.second));
    }
    return object;
}

const QStringList passwordRoute = { QStringLiteral("api"), QStringLiteral("v1"),
                                    QStringLiteral("user"), QStringLiteral("password") };

// A path that could not be routed, as sent (percent-encoded where it is not plain), except
// that every segment after the password route, which may carry password digests, is replaced
// by its length, whatever escapes it holds.
QString unparsedPath(const QByteArray &rawPath)
{
    // Empty pieces are dropped so that extra slashes cannot shift the comparison with the route:
    // "//api/v1/user/password/ab%zz/" still has five segments and is logged as
    // "/api/v1/user/password/5", the length counting the encoded bytes.
    const QList<QByteArray> segments = rawPath.split('/');
    QList<QByteArray> plain;
    for (const QByteArray &segment : segments) {
        if (!segment.isEmpty())
            plain.append(segment);
    }
    // Requiring more segments than the route has also keeps plain.at(i) in range in the loop.
    bool underRoute = plain.size() > passwordRoute.size();
    for (int i = 0; underRoute && i < passwordRoute.size(); ++i)
        underRoute = plain.at(i) == passwordRoute.at(i).toLatin1();
    // The percent sign is itself encoded here, so a bad escape such as "/a%zz" appears as
    // "/a%25zz"; only the slashes are exempt.
    if (!underRoute)
        return QString::fromUtf8(rawPath.toPercentEncoding("/"));
    QStringList parts = passwordRoute;
    for (int i = passwordRoute.size(); i < plain.size(); ++i)
        parts.append(QString::number(plain.at(i).size()));
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

// The path as it was sent, except that a path under the password route may carry old and
// new password digests as segments: those are replaced by their lengths. The route's own
// pages ("change", "reset") are logged as they are.
QString loggedPath(const ZStoreRequest &request)
{
    const QStringList pages = { QStringLiteral("change"), QStringLiteral("reset") };
    // A page name is kept only as the single segment after the route. With anything behind it, it
    // is replaced too: ".../password/change/x" is logged as ".../password/6/1".
    if (request.segments.size() > passwordRoute.size() &&
        request.segments.mid(0, passwordRoute.size()) == passwordRoute &&
        !(request.segments.size() == passwordRoute.size() + 1 &&
          pages.contains(request.segments.last()))) {
        QStringList parts = passwordRoute;
        for (int i = passwordRoute.size(); i < request.segments.size(); ++i)
            parts.append(QString::number(request.segments.at(i).size()));
        return QLatin1Char('/') + parts.join(QLatin1Char('/'));
    }
    return QString::fromUtf8(request.rawPath);
}
} // namespace

ZStoreRequestLog::ZStoreRequestLog(const QString &path) : m_path(path) { }

ZStoreRequestLog::~ZStoreRequestLog()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// An empty path counts as success and leaves m_fd at -1. Otherwise the file is created readable
// and writable by its owner at most, and a symbolic link as the last path component makes the call
// fail.
bool ZStoreRequestLog::open(QString *error)
{
    if (m_path.isEmpty())
        return true;
    m_fd = ::open(QFile::encodeName(m_path).constData(),
                  O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        *error = QStringLiteral("cannot open the request log %1").arg(m_path);
        return false;
    }
    return true;
}

// Names are compared exactly, case included. A new field that carries a secret has to be listed
// here, or its value is written to the log in full.
bool ZStoreRequestLog::isSecret(const QString &name)
{
    static const QStringList secrets = { QStringLiteral("password"),
                                         QStringLiteral("oldPassword"),
                                         QStringLiteral("newPassword"),
                                         QStringLiteral("passwordAgain"),
                                         QStringLiteral("token"),
                                         QStringLiteral("validMa"),
                                         QStringLiteral("verificationToken") };
    return secrets.contains(name);
}

void ZStoreRequestLog::write(const ZStoreRequest &request, bool parsed, int httpStatus,
                             const QString &statusCode)
{
    if (m_fd < 0)
        return;
    QJsonObject line;
    line.insert(QStringLiteral("method"), request.method);
    line.insert(QStringLiteral("path"),
                parsed ? loggedPath(request) : unparsedPath(request.rawPath));
    line.insert(QStringLiteral("query"), fieldObject(request.query));
    line.insert(QStringLiteral("form"), fieldObject(request.form));
    QJsonObject parts;
    for (const ZStoreMultipartField &field : request.multipart) {
        // As with the plain fields, the first part of a name is the one logged.
        if (parts.contains(field.name))
            continue;
        QJsonObject part;
        part.insert(QStringLiteral("size"), double(field.content.size()));
        // The order of these cases matters: a part with a file name logs that name and never its
        // content, a secret logs its length, and a longer ordinary value leaves just the size set
        // above.
        if (!field.fileName.isEmpty())
            part.insert(QStringLiteral("fileName"), field.fileName);
        else if (isSecret(field.name))
            part.insert(QStringLiteral("value"), QString::fromUtf8(field.content).size());
        else if (field.content.size() <= kMaxLoggedValue)
            part.insert(QStringLiteral("value"), QString::fromUtf8(field.content));
        parts.insert(field.name, part);
    }
    line.insert(QStringLiteral("multipart"), parts);
    line.insert(QStringLiteral("userAgent"), request.userAgent);
    // Cookie values are left out altogether, not even their lengths are logged.
    QJsonArray cookieNames;
    for (const auto &cookie : request.cookies)
        cookieNames.append(cookie.first);
    line.insert(QStringLiteral("cookies"), cookieNames);
    line.insert(QStringLiteral("declaredLength"), double(request.declaredLength));
    line.insert(QStringLiteral("receivedLength"), double(request.receivedLength));
    line.insert(QStringLiteral("httpStatus"), httpStatus);
    line.insert(QStringLiteral("statusCode"), statusCode);
    // Compact JSON escapes line breaks inside strings, so the appended newline is the only one and
    // each entry stays on one line.
    const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';

    // One write() may take only part of the text. Holding the lock over the whole loop keeps
    // another thread's entry from landing between the pieces. An interrupted call is retried; any
    // other failure ends the entry without reaching the caller.
    std::lock_guard<std::mutex> lock(m_mutex);
    qint64 written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(m_fd, text.constData() + written, size_t(text.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
}
