/*
 * Keeps outgoing messages in a database table and, where configured, as files in a mail folder,
 * and sends the mail among them to an SMTP relay. A caller's change and its messages go through
 * one transaction: each message gets a row, with its mail text sealed if a relay is set, and a
 * hidden file that is renamed after the commit. The commit then wakes a sender thread, which
 * claims due rows, unseals and delivers them without an open transaction, and records the outcome.
 * The table is the only queue, so unsent mail survives a restart and several processes can share
 * it.
 */
#include "ZStoreOutbox.h"

#include "ZStoreAccounts.h"
#include "ZStoreDatabase.h"
#include "ZStoreSecrets.h"
#include "ZStoreThrottle.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// This is the nonce length OpenSSL assumes for GCM, so seal and unseal set none. Another value
// would need EVP_CTRL_GCM_SET_IVLEN in both, and changing either length makes rows that are
// already sealed unreadable.
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
// A mail taken for sending is left to its sender this long (more than a relay's deadline)
// before another process may try it.
constexpr qint64 kClaimMs = 120 * 1000;
// The most mail one round of the sender takes.
constexpr int kBatch = 20;
// Pauses between tries: 2 s, doubling, at most 5 minutes.
qint64 retryPauseMs(int attempts)
{
    // attempts counts the try that just failed, so it must be at least 1: 1 gives 2000 ms, 2 gives
    // 4000, 8 gives 256000, and 9 would give 512000 and is cut to 300000. Capping the shift at 20
    // keeps a large count from overflowing before the minimum is taken.
    return std::min<qint64>(2000ll << std::min(attempts - 1, 20), 5 * 60 * 1000);
}

// The key a mail's text is sealed with: derived from the server key, which lies outside the
// database.
QByteArray sealKey()
{
    // The label is part of the key. If it or the server key changes, unseal fails for mail still
    // waiting and sendDue gives that mail up.
    return ZStoreSecrets::mac(QByteArrayLiteral("zekra-store outbox seal"));
}

// AES-256-GCM: nonce, cipher text, tag. Empty on failure.
QByteArray seal(const QByteArray &plain)
{
    // The key must be 32 bytes long, since EVP reads that many for AES-256 without being told a
    // length.
    const QByteArray key = sealKey();
    QByteArray out = ZStoreAccounts::randomBytes(kNonceBytes);
    // Sized for all three parts at once, so the cipher text and tag can be written in place behind
    // the nonce. GCM does not pad: 100 bytes of text give 12 + 100 + 16 = 128. Even an empty text
    // gives 28, so an empty result can only mean failure.
    out.resize(kNonceBytes + plain.size() + kTagBytes);
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    int length = 0;
    int total = 0;
    bool ok = context &&
        EVP_EncryptInit_ex(context, EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()),
                           reinterpret_cast<const unsigned char *>(out.constData())) == 1 &&
        EVP_EncryptUpdate(context, reinterpret_cast<unsigned char *>(out.data() + kNonceBytes),
                          &length, reinterpret_cast<const unsigned char *>(plain.constData()),
                          plain.size()) == 1;
    total = length;
    ok = ok &&
        EVP_EncryptFinal_ex(context,
                            reinterpret_cast<unsigned char *>(out.data() + kNonceBytes + total),
                            &length) == 1;
    total += length;
    // The tag exists only after EncryptFinal, so this step has to come last.
    ok = ok &&
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, kTagBytes,
                            out.data() + kNonceBytes + total) == 1;
    EVP_CIPHER_CTX_free(context);
    return ok ? out : QByteArray();
}

// The text of a sealed mail; false when it was not sealed under this server key.
bool unseal(const QByteArray &sealed, QByteArray *plain)
{
    // Anything shorter than nonce and tag cannot come from seal, and would make textBytes negative
    // below.
    if (sealed.size() < kNonceBytes + kTagBytes)
        return false;
    const QByteArray key = sealKey();
    const int textBytes = sealed.size() - kNonceBytes - kTagBytes;
    plain->resize(textBytes);
    // A copy, because the control call below takes a pointer to writable memory.
    QByteArray tag = sealed.right(kTagBytes);
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    int length = 0;
    bool ok = context &&
        EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()),
                           reinterpret_cast<const unsigned char *>(sealed.constData())) == 1 &&
        EVP_DecryptUpdate(context, reinterpret_cast<unsigned char *>(plain->data()), &length,
                          reinterpret_cast<const unsigned char *>(sealed.constData() + kNonceBytes),
                          textBytes) == 1 &&
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1;
    int last = 0;
    // Only this call checks the tag. By now plain already holds decrypted bytes that may be wrong,
    // so a caller may use them only when the result is true.
    ok = ok &&
        EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char *>(plain->data()) + length,
                            &last) == 1;
    EVP_CIPHER_CTX_free(context);
    return ok;
}

// A plain mail address: no spaces, line breaks or angle brackets, one "@".
bool plainAddress(const QString &address)
{
    static const QRegularExpression shape(
        QStringLiteral("^[^\\s<>@\",;:()\\[\\]]+@[^\\s<>@\",;:()\\[\\]]+$"));
    // Only the shape is checked: a domain without a dot passes, and so do letters outside ASCII.
    // The length is counted in UTF-16 units, not in bytes.
    return address.size() <= 254 && shape.match(address).hasMatch();
}

// The state of one upload, handed to readUpload through CURLOPT_READDATA. It has to live until
// curl_easy_perform returns.
struct Upload
{
    QByteArray data;
    int position = 0;
};

// libcurl calls this repeatedly, with room for size * count bytes, until it returns 0, which marks
// the end of the mail. With 100 bytes left and room for 64 it returns 64, then 36, then 0.
size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    const size_t left = size_t(upload->data.size() - upload->position);
    const size_t taken = std::min(left, size * count);
    std::copy_n(upload->data.constData() + upload->position, taken, buffer);
    upload->position += int(taken);
    return taken;
}

// Hands one mail to the relay through libcurl's SMTP; false, with libcurl's reason, when the
// relay did not take it.
bool deliver(const ZStoreMailRelay &relay, const QString &recipient, const QByteArray &text,
             QString *error)
{
    CURL *curl = curl_easy_init();
    if (!curl) {
        *error = QStringLiteral("libcurl could not start");
        return false;
    }
    Upload upload { text, 0 };
    const QByteArray url = relay.url.toUtf8();
    const QByteArray from = '<' + relay.from.toUtf8() + '>';
    const QByteArray to = '<' + recipient.toUtf8() + '>';
    const QByteArray user = relay.user.toUtf8();
    const QByteArray password = relay.password.toUtf8();
    // libcurl keeps only the pointer to this list, so it is freed after the transfer and not
    // before.
    curl_slist *recipients = curl_slist_append(nullptr, to.constData());
    char reason[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Keeps libcurl from using signals for its timeouts, which would act on the whole process
    // while deliver runs on the sender thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, reason);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    // Limits the whole transfer, connecting included, so a relay that stops answering holds the
    // sender for at most a minute per mail.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    // STARTTLS where the relay offers it; a login is never sent without it.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     user.isEmpty() ? long(CURLUSESSL_TRY) : long(CURLUSESSL_ALL));
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    // Makes libcurl send a mail, with its text taken from readUpload.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    const CURLcode result = curl_easy_perform(curl);
    // The error buffer can stay empty on a failure; the general text for the result code then
    // stands in for it.
    if (result != CURLE_OK)
        *error = QString::fromUtf8(reason[0] ? reason : curl_easy_strerror(result));
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    return result == CURLE_OK;
}
} // namespace

bool ZStoreMailRelay::readCredentials(const QString &path, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    // The file is opened first and then examined through its descriptor, so the owner and mode
    // checked below belong to the very file that is read, even if the path is replaced meanwhile.
    // A symbolic link as the last part of the path is refused.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        *error = QStringLiteral("cannot read the SMTP credentials %1").arg(path);
        return false;
    }
    // The mask covers every right of group and others: 0600 and 0400 pass, while 0640 leaves 040
    // and is refused.
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        ::close(fd);
        *error = QStringLiteral("the SMTP credentials %1 must belong to the server's user and "
                                "be readable by it alone (chmod 600)")
                     .arg(path);
        return false;
    }
    QFile file;
    // From here the QFile owns the descriptor and closes it on each way out.
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    // Only the first line counts, and only what lies within the first 4096 bytes. Trimming drops a
    // carriage return, but also spaces at the end of a password.
    const QString line =
        QString::fromUtf8(file.read(4096)).section(QLatin1Char('\n'), 0, 0).trimmed();
    const int colon = line.indexOf(QLatin1Char(':'));
    // Covers both a missing colon (-1) and an empty user name (0). The first colon divides the
    // line, so a password may contain further ones; it may also be empty.
    if (colon <= 0) {
        *error = QStringLiteral("the SMTP credentials %1 hold no USER:PASSWORD line").arg(path);
        return false;
    }
    user = line.left(colon);
    password = line.mid(colon + 1);
    return true;
}

// The kind is stored in the row and becomes part of the file name. Only kMail is ever sealed for
// the relay; other kinds exist as a row and, with a mail folder, as a file.
const QString ZStoreOutbox::kMail = QStringLiteral("mail");
const QString ZStoreOutbox::kTextMessage = QStringLiteral("sms");

ZStoreOutbox::ZStoreOutbox(const QString &mailDir, const ZStoreMailRelay &relay,
                           const QString &feedbackTo)
    : m_mailDir(mailDir), m_relay(relay), m_feedbackTo(feedbackTo),
      m_perRecipient(std::make_unique<ZStoreRateLimit>(QStringLiteral("message-recipient"),
                                                       kMaxPerRecipient, 3600)),
      m_perAddress(std::make_unique<ZStoreRateLimit>(QStringLiteral("message-address"),
                                                     kMaxPerAddress, 3600))
{ }

// The sender thread uses this object, and destroying a std::thread that is still joinable ends the
// program, so it is stopped and joined first.
ZStoreOutbox::~ZStoreOutbox()
{
    stop();
}

// Different spellings of one recipient share a count: phone numbers are normalised and everything
// else is lowercased. Asking already counts, so call this once per message, before withMessages,
// which does not check the limits itself.
bool ZStoreOutbox::admit(const QString &recipient, const QString &address) const
{
    // The address is counted only when the recipient may still get one.
    const QString key = ZStoreAccounts::kindOf(recipient) == ZStoreAccounts::NameKind::Phone
        ? ZStoreAccounts::normalisedPhone(recipient)
        : recipient.toLower();
    return m_perRecipient->take(key) && m_perAddress->take(address);
}

// Has to run before the first message: writeFile expects the folder to exist, and the sweep below
// removes every pending file, including one whose transaction is still open. An empty folder name
// means that no files are written and counts as success.
bool ZStoreOutbox::prepare(QString *error) const
{
    if (m_mailDir.isEmpty())
        return true;
    // The mode is set separately because mkpath leaves a folder that already exists as it is and
    // applies the umask to a new one.
    if (!QDir().mkpath(m_mailDir) || ::chmod(QFile::encodeName(m_mailDir).constData(), 0700) != 0) {
        *error = QStringLiteral("cannot make the mail folder %1").arg(m_mailDir);
        return false;
    }
    // Messages of transactions that a stopped process never committed.
    const QDir folder(m_mailDir);
    for (const QString &name :
         folder.entryList({ QStringLiteral(".*.pending") }, QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
    return true;
}

// Inserts the message's row in the caller's transaction and returns its id, or -1. A row without
// sealed text is never picked by sendDue; that is how text messages, and all messages when no
// relay is set, stay out of the sender's way.
qint64 ZStoreOutbox::add(QSqlDatabase &db, const Message &message) const
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Only mail goes to the relay; its text is kept sealed until the relay took it.
    QByteArray sealed;
    if (!m_relay.url.isEmpty() && message.kind == kMail) {
        const QByteArray text =
            mailText(m_relay.from, message.recipient, message.subject, message.body);
        if (text.isEmpty())
            qWarning("store outbox: %s is not a mail address; the mail is not sent",
                     qPrintable(message.recipient));
        else
            sealed = seal(text);
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO outbox (kind, recipient, subject, body, created,"
                                 " sealed, next_ms, expires) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"
                                 " RETURNING id"));
    query.addBindValue(message.kind);
    query.addBindValue(message.recipient);
    // A null text would be bound as NULL.
    query.addBindValue(message.subject.isNull() ? QStringLiteral("") : message.subject);
    // The body is not stored in plain form; the sender works from the sealed text alone.
    query.addBindValue(QStringLiteral(""));
    query.addBindValue(now / 1000);
    // An empty array would be stored as an empty value, which is not NULL, and sendDue would take
    // the row for waiting mail.
    query.addBindValue(sealed.isEmpty() ? QVariant(QVariant::ByteArray) : QVariant(sealed));
    // next_ms is in milliseconds while created and expires are in seconds. Setting it to now makes
    // the mail due at once.
    query.addBindValue(now);
    query.addBindValue(now / 1000 + message.lifeSeconds);
    if (!query.exec())
        return -1;
    return ZStoreDatabase::insertedId(query);
}

QString ZStoreOutbox::filePath(qint64 id, const QString &kind, bool pending) const
{
    // The name holds only the id and the kind, which this program chose. A message is written
    // under a hidden name inside its transaction and takes its own name after the commit.
    const QString name = QStringLiteral("%1-%2.txt").arg(id, 8, 10, QLatin1Char('0')).arg(kind);
    return QDir(m_mailDir).filePath(pending ? QLatin1Char('.') + name + QStringLiteral(".pending")
                                            : name);
}

bool ZStoreOutbox::writeFile(qint64 id, const Message &message) const
{
    if (m_mailDir.isEmpty())
        return true;
    // New and owner-only whatever the umask. A file of that name can only be left from a
    // transaction that never committed (a row's id is taken again only after a rollback):
    // it goes.
    const QString path = filePath(id, message.kind, true);
    const QByteArray name = QFile::encodeName(path);
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(name.constData(), flags, 0600);
    if (fd < 0 && errno == EEXIST && ::unlink(name.constData()) == 0)
        fd = ::open(name.constData(), flags, 0600);
    if (fd < 0) {
        qWarning("store outbox: cannot write %s", qPrintable(path));
        return false;
    }
    ::fchmod(fd, 0600);
    // The three values are filled in by one arg call, so a "%1" inside a subject or body stays as
    // it is.
    const QByteArray text = QStringLiteral("To: %1\nSubject: %2\n\n%3\n")
                                .arg(message.recipient, message.subject, message.body)
                                .toUtf8();
    qint64 written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + written, size_t(text.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    // The data must be on the disk before the transaction may commit, so that a committed message
    // does not end up with a partly written file after a crash.
    const bool complete = written == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!complete) {
        qWarning("store outbox: cannot write %s", qPrintable(path));
        ::unlink(name.constData());
    }
    return complete;
}

// Runs the change, then stores whatever messages it put in the list, all in one transaction. Files
// cannot be rolled back with the database, so they are written under pending names and settled
// afterwards: renamed after a commit, removed otherwise.
bool ZStoreOutbox::withMessages(
    const std::function<bool(QSqlDatabase &, QList<Message> &)> &change) const
{
    QList<Message> messages;
    QList<qint64> ids;
    const bool stored = ZStoreDatabase::transaction([&](QSqlDatabase &tx) {
        // Both lists live outside the lambda, so they are emptied first: each run starts afresh
        // and ids.at(i) keeps belonging to messages.at(i).
        messages.clear();
        ids.clear();
        if (!change(tx, messages))
            return false;
        for (const Message &message : qAsConst(messages)) {
            const qint64 id = add(tx, message);
            if (id < 0)
                return false;
            // Noted before the file is written, so that the loop below also clears up after a
            // write that failed.
            ids.append(id);
            // A message that cannot be written fails its change as a whole.
            if (!writeFile(id, message))
                return false;
        }
        return true;
    });
    // Runs over ids, not messages: after a failure part way through, ids is the shorter list and
    // names just the rows that may have a file.
    for (int i = 0; i < ids.size() && !m_mailDir.isEmpty(); ++i) {
        const QByteArray pending =
            QFile::encodeName(filePath(ids.at(i), messages.at(i).kind, true));
        // Only a committed cause is announced: a process that ends before this point leaves
        // hidden files that announce nothing (removed at the next start), and the rows.
        if (stored)
            ::rename(
                pending.constData(),
                QFile::encodeName(filePath(ids.at(i), messages.at(i).kind, false)).constData());
        else
            ::unlink(pending.constData());
    }
    // Only after the commit, because the sender reads the rows in a transaction of its own and
    // would not find them earlier.
    if (stored && !messages.isEmpty())
        wake();
    return stored;
}

// The message is added only once the change has succeeded, so a change that returns false leaves
// neither a row nor a file.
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
                            const QString &recipient, const QString &subject, const QString &body,
                            qint64 lifeSeconds) const
{
    return sendWith(change, Message { kMail, recipient, subject, body, lifeSeconds });
}

QByteArray ZStoreOutbox::mailText(const QString &from, const QString &recipient,
                                  const QString &subject, const QString &body)
{
    // An empty result tells add to store the row without sealed text, so the mail is not sent.
    if (!plainAddress(from) || !plainAddress(recipient))
        return QByteArray();
    QByteArray text;
    text += "From: <" + from.toUtf8() + ">\r\n";
    text += "To: <" + recipient.toUtf8() + ">\r\n";
    // Base64 keeps letters outside ASCII, and line breaks in a subject, out of the raw header.
    text += "Subject: =?UTF-8?B?" + subject.toUtf8().toBase64() + "?=\r\n";
    // The C locale gives the English day and month names that mail headers require, whatever the
    // server's own locale.
    text += "Date: " +
        QLocale::c()
            .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"))
            .toLatin1() +
        " +0000\r\n";
    text += "Message-ID: <" + ZStoreAccounts::randomBytes(16).toHex() + '@' +
        from.section(QLatin1Char('@'), 1).toUtf8() + ">\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=UTF-8\r\n";
    text += "Content-Transfer-Encoding: base64\r\n\r\n";
    // 100 bytes of body become 136 characters, sent as lines of 76 and 60. Lines of mail have a
    // length limit, which a long paragraph sent as it is could exceed.
    const QByteArray encoded = body.toUtf8().toBase64();
    for (int i = 0; i < encoded.size(); i += 76)
        text += encoded.mid(i, 76) + "\r\n";
    return text;
}

void ZStoreOutbox::startSending()
{
    // Without a relay there is nothing to send, and a second call while the thread runs does
    // nothing. After stop the thread is no longer joinable, so sending can be started again.
    if (m_relay.url.isEmpty() || m_sender.joinable())
        return;
    m_stopping = false;
    m_sender = std::thread([this] { sendLoop(); });
}

void ZStoreOutbox::stop()
{
    {
        // Set under the lock so that the sender cannot check the flag, miss the change and then
        // sleep through the notification.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // The sender looks at m_stopping only between batches, so this waits for the batch in hand,
    // including any relay it is talking to. A further call finds nothing to join and returns.
    if (m_sender.joinable())
        m_sender.join();
}

void ZStoreOutbox::wake() const
{
    if (m_relay.url.isEmpty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag keeps a wake that comes while the sender is busy delivering; a notification
        // alone would be lost, as nobody is waiting then.
        m_woken = true;
    }
    m_wake.notify_all();
}

void ZStoreOutbox::sendLoop()
{
    for (;;) {
        {
            // Mail of other processes, and tries that are due again, are looked for each
            // second; a commit of this process wakes the sender at once.
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait_for(lock, std::chrono::seconds(1),
                            [this] { return m_woken || m_stopping; });
            if (m_stopping)
                return;
            // Cleared before the sending starts, so a commit during it sets the flag anew and the
            // next wait ends at once.
            m_woken = false;
        }
        // A full batch is followed at once by the next.
        while (sendDue() >= kBatch) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                return;
        }
    }
}

// One round: claim up to kBatch due mails, lowest id first, deliver them, and record each result.
// Returns how many were claimed, delivered or not, which tells sendLoop whether more may be
// waiting.
int ZStoreOutbox::sendDue()
{
    struct Due
    {
        qint64 id;
        QString recipient;
        QByteArray sealed;
        int attempts;
        qint64 expires;
    };
    QList<Due> due;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    {
        // Taken in a write transaction, so no other process takes the same mail meanwhile.
        ZStoreDatabase::Lease lease;
        if (!lease.ready())
            return 0;
        const bool taken = ZStoreDatabase::transaction([&](QSqlDatabase &tx) {
            due.clear();
            QSqlQuery query(tx);
            if (!ZStoreDatabase::run(query,
                                     QStringLiteral("SELECT id, recipient, sealed, attempts,"
                                                    " expires FROM outbox WHERE sealed IS NOT NULL"
                                                    " AND next_ms <= ? ORDER BY id LIMIT %1")
                                         .arg(kBatch),
                                     { now }))
                return false;
            while (query.next())
                due.append(Due { query.value(0).toLongLong(), query.value(1).toString(),
                                 query.value(2).toByteArray(), query.value(3).toInt(),
                                 query.value(4).toLongLong() });
            // The claim moves next_ms 120 s ahead, so other processes' queries pass the row over.
            // If this process ends before recording a result, the mail simply comes due again, so
            // a claim never has to be released.
            for (const Due &mail : qAsConst(due)) {
                QSqlQuery claim(tx);
                if (!ZStoreDatabase::run(
                        claim, QStringLiteral("UPDATE outbox SET next_ms = ? WHERE id = ?"),
                        { now + kClaimMs, mail.id }))
                    return false;
            }
            return true;
        });
        // When the transaction failed, due may hold rows whose claim did not last, so nothing from
        // it may be sent.
        if (!taken || due.isEmpty())
            return 0;
    }
    int delivered = 0;
    for (const Due &mail : qAsConst(due)) {
        QByteArray text;
        QString error;
        bool sent = false;
        // Both sides are in seconds, and a mail whose expiry equals the current second already
        // counts as expired. There is no limit on the number of tries; expiry is what ends them.
        bool giveUp = mail.expires <= now / 1000;
        if (!giveUp && !unseal(mail.sealed, &text)) {
            qWarning("store outbox: mail %lld was sealed under another server key", mail.id);
            giveUp = true;
        }
        if (!giveUp) {
            sent = deliver(m_relay, mail.recipient, text, &error);
            if (!sent)
                qWarning("store outbox: mail %lld not taken by %s (try %d): %s", mail.id,
                         qPrintable(m_relay.url), mail.attempts + 1, qPrintable(error));
        } else {
            qWarning("store outbox: mail %lld expired undelivered", mail.id);
        }
        delivered += sent ? 1 : 0;
        ZStoreDatabase::Lease lease;
        if (!lease.ready())
            continue;
        QSqlDatabase db = ZStoreDatabase::connection();
        // delivered becomes 1 for a mail the relay took and 2 for one given up; clearing sealed
        // takes the row out of later rounds. A failed try replaces the claim's time with its own:
        // mail.attempts is still the old count, so the first failure passes 1 and waits 2 s,
        // measured from a fresh clock because delivery may have taken long.
        QSqlQuery record(db);
        // Delivered or given up, the text goes; a failed try waits longer each time.
        if (sent || giveUp)
            ZStoreDatabase::run(record,
                                QStringLiteral("UPDATE outbox SET sealed = NULL, attempts ="
                                               " attempts + 1, delivered = ? WHERE id = ?"),
                                { sent ? 1 : 2, mail.id });
        else
            ZStoreDatabase::run(
                record,
                QStringLiteral("UPDATE outbox SET attempts = attempts + 1,"
                               " next_ms = ? WHERE id = ?"),
                { QDateTime::currentMSecsSinceEpoch() + retryPauseMs(mail.attempts + 1), mail.id });
    }
    return int(due.size());
}
