#include "ZStoreOutbox.h"

#include "ZStoreAccounts.h"
#include "ZStoreDatabase.h"
#include "ZStoreThrottle.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QVariant>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QString ZStoreOutbox::kMail = QStringLiteral("mail");
const QString ZStoreOutbox::kTextMessage = QStringLiteral("sms");

ZStoreOutbox::ZStoreOutbox(const QString &mailDir)
    : m_mailDir(mailDir), m_perRecipient(std::make_unique<ZStoreRateLimit>(
                              QStringLiteral("message-recipient"), kMaxPerRecipient, 3600)),
      m_perAddress(std::make_unique<ZStoreRateLimit>(QStringLiteral("message-address"),
                                                     kMaxPerAddress, 3600))
{ }

ZStoreOutbox::~ZStoreOutbox() = default;

bool ZStoreOutbox::admit(const QString &recipient, const QString &address) const
{
    // The address is counted only when the recipient may still get one.
    const QString key = ZStoreAccounts::kindOf(recipient) == ZStoreAccounts::NameKind::Phone
        ? ZStoreAccounts::normalisedPhone(recipient)
        : recipient.toLower();
    return m_perRecipient->take(key) && m_perAddress->take(address);
}

bool ZStoreOutbox::prepare(QString *error) const
{
    if (m_mailDir.isEmpty())
        return true;
    if (!QDir().mkpath(m_mailDir) || ::chmod(QFile::encodeName(m_mailDir).constData(), 0700) != 0) {
        *error = QStringLiteral("cannot make the mail folder %1").arg(m_mailDir);
        return false;
    }
    return true;
}

qint64 ZStoreOutbox::add(QSqlDatabase &db, const QString &kind, const QString &recipient,
                         const QString &subject) const
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO outbox (kind, recipient, subject, body, created)"
                                 " VALUES (?, ?, ?, ?, ?) RETURNING id"));
    query.addBindValue(kind);
    query.addBindValue(recipient);
    // A null text would be bound as NULL.
    query.addBindValue(subject.isNull() ? QStringLiteral("") : subject);
    query.addBindValue(QStringLiteral(""));
    query.addBindValue(QDateTime::currentSecsSinceEpoch());
    if (!query.exec())
        return -1;
    return ZStoreDatabase::insertedId(query);
}

bool ZStoreOutbox::writeFile(qint64 id, const QString &kind, const QString &recipient,
                             const QString &subject, const QString &body, QString *path) const
{
    if (m_mailDir.isEmpty())
        return true;
    // The name holds only the id and the kind, which this program chose; the file is new and
    // owner-only whatever the umask. A file of that name can only be left from a transaction
    // that never committed (a row's id is taken again only after a rollback): it goes.
    *path = QDir(m_mailDir).filePath(
        QStringLiteral("%1-%2.txt").arg(id, 8, 10, QLatin1Char('0')).arg(kind));
    const QByteArray name = QFile::encodeName(*path);
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(name.constData(), flags, 0600);
    if (fd < 0 && errno == EEXIST && ::unlink(name.constData()) == 0)
        fd = ::open(name.constData(), flags, 0600);
    if (fd < 0) {
        qWarning("store outbox: cannot write %s", qPrintable(*path));
        return false;
    }
    ::fchmod(fd, 0600);
    const QByteArray text =
        QStringLiteral("To: %1\nSubject: %2\n\n%3\n").arg(recipient, subject, body).toUtf8();
    qint64 written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + written, size_t(text.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    const bool complete = written == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!complete) {
        qWarning("store outbox: cannot write %s", qPrintable(*path));
        ::unlink(name.constData());
        return false;
    }
    return true;
}

bool ZStoreOutbox::withMessages(
    const std::function<bool(QSqlDatabase &, QList<Message> &)> &change) const
{
    QList<Message> messages;
    QStringList written;
    const bool stored = ZStoreDatabase::transaction([&](QSqlDatabase &tx) {
        messages.clear();
        if (!change(tx, messages))
            return false;
        for (const Message &message : qAsConst(messages)) {
            const qint64 id = add(tx, message.kind, message.recipient, message.subject);
            if (id < 0)
                return false;
            QString path;
            if (!writeFile(id, message.kind, message.recipient, message.subject, message.body,
                           &path))
                return false;
            if (!path.isEmpty())
                written.append(path);
        }
        return true;
    });
    // Files of messages whose transaction did not commit would announce what never happened.
    if (!stored) {
        for (const QString &path : qAsConst(written))
            QFile::remove(path);
    }
    return stored;
}

bool ZStoreOutbox::sendWith(const std::function<bool(QSqlDatabase &)> &change,
                            const Message &message) const
{
    return withMessages([&](QSqlDatabase &tx, QList<Message> &messages) {
        if (!change(tx))
            return false;
        messages.append(message);
        return true;
    });
}

bool ZStoreOutbox::mailWith(const std::function<bool(QSqlDatabase &)> &change,
                            const QString &recipient, const QString &subject,
                            const QString &body) const
{
    return sendWith(change, Message { kMail, recipient, subject, body });
}
