#pragma once

#include <QString>

#include <mutex>

class ZStoreRequest;

// Appends one JSON line per request: method, path, decoded query and form or multipart
// fields, user agent, cookie names, declared and received body length and the reply's HTTP
// and store status. Secret values are replaced by their length.
class ZStoreRequestLog
{
public:
    explicit ZStoreRequestLog(const QString &path);
    ~ZStoreRequestLog();
    ZStoreRequestLog(const ZStoreRequestLog &) = delete;
    ZStoreRequestLog &operator=(const ZStoreRequestLog &) = delete;

    bool open(QString *error);
    // Whether requests are logged (a path was given).
    bool enabled() const { return !m_path.isEmpty(); }
    void write(const ZStoreRequest &request, bool parsed, int httpStatus,
               const QString &statusCode);

    // True for a field whose value the log replaces by its length.
    static bool isSecret(const QString &name);

private:
    QString m_path;
    int m_fd = -1;
    std::mutex m_mutex;
};
