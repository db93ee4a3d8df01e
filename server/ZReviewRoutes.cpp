/*
 * Takes package uploads from authors, lists them for a reviewer and carries out the reviewer's
 * decisions. upload stages the files in a temporary folder, writes rows with review_status 0 and
 * state 0, and moves the files into place just before the commit. review then sets review_status
 * to 1 or -1, and action switches state or deletes the package. Both go through decide, which
 * stores the author's notice in the transaction of the change; mine lists those notices. setup
 * fills the members the handlers read and clears leftovers, so it must run before requests are
 * served.
 */
#include "ZReviewRoutes.h"

#include "ZStoreAccounts.h"
#include "ZStoreCatalogueRoutes.h"
#include "ZStoreDatabase.h"
#include "ZStoreFiles.h"
#include "ZStoreOutbox.h"
#include "ZStoreRequest.h"
#include "ZStoreRouter.h"
#include "ZStoreStatus.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <vector>

namespace {
const QString kPublishParas = QStringLiteral("s000011");
const QString kUploaded = QStringLiteral("s000013");
const QString kReviewPackages = QStringLiteral("s000014");
const QString kDeleted = QStringLiteral("s000015");
const QString kOnline = QStringLiteral("s000016");
const QString kOffline = QStringLiteral("s000042");
const QString kEmptyPackage = QStringLiteral("s110406");
const QString kNeedUserName = QStringLiteral("s110003");
const QString kRepeatPackage = QStringLiteral("s110004");
const QString kNotOwner = QStringLiteral("s110005");

const QString kReviewsPath = QStringLiteral("/api/v1/store/reviews");
constexpr int kMaxTextLength = 100000;
constexpr int kMaxGuidLength = 200;
constexpr int kMaxReasonLength = 500;
// Notices of decisions an author's list of uploads carries.
constexpr int kNoticesShown = 20;
// Uploads an author's list carries.
constexpr int kMineShown = 200;
// Entry names in a package file are short paths; a longer name block is no package.
constexpr int kMaxEntryNameBlock = 64 * 1024;

// A package MD5 as 32 hexadecimal digits, given back in lower case.
bool readMd5(const QString &text, QString *md5)
{
    static const QString digits = QStringLiteral("0123456789abcdef");
    const QString lower = text.toLower();
    if (lower.size() != 32)
        return false;
    // The digits are compared with a fixed table, so nothing but 0-9 and a-f gets through. upload
    // and action build file and folder names from the result and rely on this.
    for (const QChar c : lower) {
        if (!digits.contains(c))
            return false;
    }
    *md5 = lower;
    return true;
}

// The account's name, empty when it has none.
QString accountName(QSqlDatabase &db, qint64 account)
{
    QSqlQuery query(db);
    // A database error gives an empty name too, so callers answer it like an account that has no
    // name.
    if (!ZStoreDatabase::run(query, QStringLiteral("SELECT name FROM accounts WHERE id = ?"),
                             { account }) ||
        !query.next())
        return QString();
    return query.value(0).toString().trimmed();
}

// The first field of that name wins when a name is repeated. The pointer leads into the request's
// own list, so it is valid only while the request lives; it is null when the field is absent.
const ZStoreMultipartField *part(const ZStoreRequest &request, const QString &name)
{
    for (const ZStoreMultipartField &field : request.multipart) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

// An archive entry's name that could reach outside the target folder.
bool hostileName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)))
        return true;
    // A colon in second place is a drive prefix such as "C:".
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return true;
    // Whole segments are compared, so "a/../b" is refused while "a..b" is an ordinary name.
    const QStringList segments = name.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        if (segment == QLatin1String(".."))
            return true;
    }
    // The length is counted in UTF-8 bytes, not in characters, and the depth is bounded as well.
    return name.toUtf8().size() > 4096 || segments.size() > 64;
}

bool isSymbolicLink(const QuaZipFileInfo64 &info)
{
    // Unix systems keep the mode in the upper half of the external attributes.
    constexpr quint32 kTypeMask = 0170000;
    constexpr quint32 kLink = 0120000;
    // The mask drops the permission bits: mode 0120777 leaves 0120000, a link, while 0100644
    // leaves 0100000, a regular file.
    return ((info.externalAttr >> 16) & kTypeMask) == kLink;
}

// The size a picture's header declares, read without decoding it; invalid when the bytes are
// no picture or a side is over the bound.
QSize headerSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QSize();
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return QSize();
    const QSize size = reader.size();
    // isEmpty also catches the invalid size that the reader gives when a format does not tell its
    // size from the header.
    if (size.isEmpty() || size.width() > ZReviewRoutes::kMaxPictureSide ||
        size.height() > ZReviewRoutes::kMaxPictureSide)
        return QSize();
    return size;
}

// The threads that decode uploaded pictures, apart from the request workers: however many
// uploads come at once, at most this many pictures are decoded (and held decoded) together.
QThreadPool &pictureThreads()
{
    // The pool is made once, at the first call, and C++ guards that initialisation against
    // concurrent callers. Nothing deletes it, so it lasts until the process ends.
    static QThreadPool *pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(2);
        return threads;
    }();
    return *pool;
}

// One upload's decoding: how many pictures are still on the threads and which decoded. A
// decode that has not started when the upload gave up is skipped.
struct DecodeJob
{
    // The mutex guards left and decoded once the tasks are queued. abandoned is atomic because a
    // task reads it without taking the lock.
    std::mutex mutex;
    std::condition_variable finished;
    int left = 0;
    // One entry for each picture, at its index in the upload: 1 when it decoded at its declared
    // size, otherwise 0.
    std::vector<char> decoded;
    std::atomic<bool> abandoned { false };
};

// Decodes each picture once on the picture threads: which decoded at the size their header
// declared. False when the deadline passed before all were done.
bool decodePictures(const QList<QByteArray> &contents, const QList<QSize> &sizes, int decodeSeconds,
                    std::vector<char> *decoded)
{
    // The deadline is set before anything is queued, so time spent waiting behind other uploads'
    // pictures counts against it too.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(decodeSeconds);
    // The job is shared because tasks can outlive this call: after a timeout the function returns
    // while some are still queued or running. For the same reason they capture the bytes and the
    // size by value and touch nothing of the caller's.
    auto job = std::make_shared<DecodeJob>();
    job->left = contents.size();
    job->decoded.assign(size_t(contents.size()), 0);
    for (int i = 0; i < contents.size(); ++i) {
        const QByteArray bytes = contents.at(i);
        const QSize size = sizes.at(i);
        pictureThreads().start(QRunnable::create([job, bytes, size, i] {
            bool ok = false;
            // This is looked at once, before the work starts; a decode that is already running
            // goes on to its end.
            if (!job->abandoned) {
                QBuffer buffer;
                buffer.setData(bytes);
                buffer.open(QIODevice::ReadOnly);
                QImageReader reader(&buffer);
                const QImage image = reader.read();
                // The caller bounded the pixels by the header's size, so a picture that decodes to
                // another size does not count as decoded.
                ok = !image.isNull() && image.size() == size;
            }
            // The lock is taken only after the decoding, so that the two threads can decode side
            // by side.
            std::lock_guard<std::mutex> lock(job->mutex);
            job->decoded[size_t(i)] = ok ? 1 : 0;
            // Skipped pictures are counted down as well, and the last task wakes the waiting
            // upload.
            if (--job->left == 0)
                job->finished.notify_all();
        }));
    }
    std::unique_lock<std::mutex> lock(job->mutex);
    // The condition is tested before the first wait, so an upload without pictures returns true at
    // once. On success the result is copied while the lock is still held.
    if (!job->finished.wait_until(lock, deadline, [&] { return job->left == 0; })) {
        job->abandoned = true;
        return false;
    }
    *decoded = job->decoded;
    return true;
}

// NewOnly makes an existing file an error instead of overwriting it. The flush brings a failed
// write, such as one on a full disk, into the result.
bool writeNewFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
        file.write(bytes) == bytes.size() && file.flush();
}

// The catalogue's package object with its details, from the columns of kReviewSelect.
const QString kReviewSelect = ZStoreCatalogueRoutes::packageSelect(
                                  QStringLiteral(", p.review_status, p.state, p.review_reason")) +
    QStringLiteral(" WHERE p.review_status = ? ORDER BY p.id LIMIT ? OFFSET ?");

// Lists an author's packages in every review state, newest first. It must select the same extra
// columns as kReviewSelect, since packageJson reads the rows of both.
const QString kMineSelect = ZStoreCatalogueRoutes::packageSelect(
                                QStringLiteral(", p.review_status, p.state, p.review_reason")) +
    QStringLiteral(" WHERE p.author_id = ? ORDER BY p.id DESC LIMIT ?");

// Columns 19 to 21 are the three that both selects append after the catalogue's own, and column 0
// is the package's id. If the catalogue's select gains or loses a column, these indexes must move
// with it.
QJsonObject packageJson(QSqlDatabase &db, const QSqlQuery &query)
{
    QJsonObject package = ZStoreCatalogueRoutes::packageJson(query, true);
    package.insert(QStringLiteral("reviewStatus"), query.value(19).toInt());
    package.insert(QStringLiteral("state"), query.value(20).toInt());
    package.insert(QStringLiteral("reviewReason"), query.value(21).toString());
    QJsonArray overviews;
    QJsonArray tags;
    ZStoreCatalogueRoutes::packageTexts(db, query.value(0).toLongLong(), &overviews, &tags);
    package.insert(QStringLiteral("overviews"), overviews);
    package.insert(QStringLiteral("tags"), tags);
    return package;
}

// A text member of the package information, trimmed and bounded.
// Never a null text: a null one would be bound as NULL, which the NOT NULL columns refuse.
QString text(const QJsonObject &info, const char *name)
{
    // A member that is missing or is not a JSON string reads as empty text, so a number given as
    // "name" counts as no name.
    const QString value = info.value(QLatin1String(name)).toString().trimmed().left(kMaxTextLength);
    return value.isNull() ? QStringLiteral("") : value;
}

// A number member written as a number or as text; the fallback otherwise.
double number(const QJsonObject &info, const char *name, double fallback)
{
    const QJsonValue value = info.value(QLatin1String(name));
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double parsed = value.toString().trimmed().toDouble(&ok);
    return ok && qIsFinite(parsed) ? parsed : fallback;
}

// True for JSON true, a number other than 0, and the texts "true" and "1". Anything else is false,
// including a missing member and "TRUE".
bool flag(const QJsonObject &info, const char *name)
{
    const QJsonValue value = info.value(QLatin1String(name));
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    return value.toString().trimmed() == QLatin1String("true") ||
        value.toString().trimmed() == QLatin1String("1");
}
// The decisions in the order of the texts below.
int decisionIndex(const QString &decision)
{
    static const QStringList decisions = { QStringLiteral("pass"), QStringLiteral("nopass"),
                                           QStringLiteral("online"), QStringLiteral("offline"),
                                           QStringLiteral("delete") };
    // indexOf gives -1 for a word not in the list, which would lie outside the text arrays; qMax
    // turns it into 0, the place of "pass". review and action hand over only the five words
    // listed.
    return qMax(0, decisions.indexOf(decision));
}

QString decisionSubject(const QString &decision)
{
    // The texts are picked by position, so a new decision needs an entry at the same place here,
    // in decisionMail and in decisionIndex.
    const int which = decisionIndex(decision);
    // chinese-texts: begin
    const QString subjects[] = { QStringLiteral("您上传的素材包已通过审核"),
                                 QStringLiteral("您上传的素材包未通过审核"),
                                 QStringLiteral("您上传的素材包已上架"),
                                 QStringLiteral("您上传的素材包已下架"),
                                 QStringLiteral("您上传的素材包已被删除") };
    // chinese-texts: end
    return subjects[which];
}

QString decisionMail(const QString &name, const QString &decision, const QString &reason)
{
    const int which = decisionIndex(decision);
    // chinese-texts: begin
    const QString what[] = { QStringLiteral("已通过审核，等待上架。"),
                             QStringLiteral("未通过审核。"),
                             QStringLiteral("已上架，商城目录中可见。"),
                             QStringLiteral("已下架，商城目录中不再可见。"),
                             QStringLiteral("已被审核员删除。") };
    const QString because = QStringLiteral("驳回理由：%1");
    const QString mail =
        QStringLiteral("您好！\n\n您上传的素材包“%1”%2\n\n"
                       "在商城的“个人中心 → 我的上传”中可查看每个素材包的状态。\n");
    // chinese-texts: end
    QString text = what[which];
    // Index 1 is "nopass", the one decision whose mail carries a reason.
    if (which == 1 && !reason.isEmpty())
        text += because.arg(reason);
    // Both markers are filled in one pass, so a package name that itself contains "%2" is left as
    // it is.
    return mail.arg(name, text);
}

// Whether the entry name of a package file lies in a kind's folder and is no folder index.
bool contentEntry(const QString &name)
{
    // "a/b.xml" counts. "b.xml" has no folder, "/b.xml" has its slash at 0, "a/" has no file name
    // and "a/index.json" is an index, so none of these does.
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    return slash > 0 && name.mid(slash + 1) != QLatin1String("index.json") &&
        !name.mid(slash + 1).isEmpty();
}
} // namespace

// Walks the entries by their length fields and stops at the first one that contentEntry accepts. A
// length that does not fit the data ends the walk with false, and whatever follows the accepted
// entry is not looked at.
bool ZReviewRoutes::packageHasContent(const QByteArray &package)
{
    // [version] then entries of [name length][compressed name][content length][content];
    // version 1 has two more header fields and a directory after the entries.
    constexpr int kField = 16;
    // Reads 16 hexadecimal digits at an offset. toLongLong sets ok anew at each call, so an
    // earlier failure would be forgotten: callers must test ok after every field.
    auto field = [&](qint64 at, bool *ok) -> qint64 {
        if (at < 0 || at + kField > package.size()) {
            *ok = false;
            return 0;
        }
        const qint64 value = package.mid(int(at), kField).toLongLong(ok, 16);
        *ok = *ok && value >= 0;
        return value;
    };
    bool ok = true;
    const qint64 version = field(0, &ok);
    if (!ok || version > 1)
        return false;
    qint64 pos = kField;
    qint64 end = package.size();
    // In version 1 the header is three fields, 48 bytes, and the second field gives the offset
    // where the entries end. An offset inside the header is refused, and one past the data is cut
    // to its size.
    if (version == 1) {
        const qint64 directory = field(kField, &ok);
        if (!ok || directory < 3 * kField)
            return false;
        pos = 3 * kField;
        end = qMin(end, directory);
    }
    // An entry needs at least its two length fields, 32 bytes; a shorter rest ends the walk.
    while (end - pos >= 2 * kField) {
        const qint64 nameLength = field(pos, &ok);
        // The length is compared with what is left instead of being added to pos, so a huge value
        // cannot overflow. With end 100 and pos 16 a name may take at most 52 bytes, which leaves
        // room for the content length field.
        if (!ok || nameLength > kMaxEntryNameBlock || nameLength > end - pos - 2 * kField)
            return false;
        // The name block's first four bytes declare its size, which qUncompress allocates.
        const QByteArray block = package.mid(int(pos + kField), int(nameLength));
        // The size is read high byte first: 00 00 10 00 declares 4096 and passes, 00 00 10 01 does
        // not.
        if (block.size() < 4 ||
            (quint32(uchar(block[0])) << 24 | quint32(uchar(block[1])) << 16 |
             quint32(uchar(block[2])) << 8 | quint32(uchar(block[3]))) > 4096u)
            return false;
        // A block that does not decompress gives an empty name, which contentEntry refuses; the
        // walk then goes on with the next entry.
        const QByteArray name = qUncompress(block);
        pos += kField + nameLength;
        const qint64 contentLength = field(pos, &ok);
        // The test on the name's length left at least one field before end, so this difference is
        // not negative.
        if (!ok || contentLength > end - pos - kField)
            return false;
        pos += kField + contentLength;
        if (contentEntry(QString::fromUtf8(name)))
            return true;
    }
    return false;
}

// The slash at the end belongs to the value: paths are made by appending the MD5 directly. The
// same text is stored in sub_dir and compared there, so changing it would cut existing rows off
// from their folders.
const char *const ZReviewRoutes::kUploadSubDir = "uploads/";

void ZReviewRoutes::setup(const QString &dataDir, const QString &reviewer, int decodeSeconds)
{
    m_decodeSeconds = decodeSeconds;
    m_dataDir = dataDir;
    m_reviewer = reviewer.trimmed();
    QDir uploads(QDir(dataDir).filePath(ZStoreCatalogueRoutes::kDesFolder + QLatin1Char('/') +
                                        QLatin1String(kUploadSubDir)));
    // Without an upload folder there is nothing left over to clear.
    if (!uploads.exists())
        return;
    QSqlDatabase db = ZStoreDatabase::connection();
    // Hidden entries must be listed because the staging folders' names start with a dot. System
    // brings in broken links as well.
    const QStringList entries = uploads.entryList(QDir::Dirs | QDir::Files | QDir::Hidden |
                                                  QDir::NoDotAndDotDot | QDir::System);
    for (const QString &entry : entries) {
        // upload's staging folders carry this prefix. One found here is taken for the leftover of
        // an upload that was cut short, so setup must not run while uploads are being served.
        bool stale = entry.startsWith(QLatin1String(".incoming-"));
        if (!stale) {
            QSqlQuery query(db);
            // When the query fails the entry is kept, as nothing then shows that it is unused.
            if (!ZStoreDatabase::run(
                    query, QStringLiteral("SELECT 1 FROM packages WHERE md5 = ? AND sub_dir = ?"),
                    { entry, QLatin1String(kUploadSubDir) }))
                continue;
            // A folder without a row can remain when the process stops after the pictures were
            // moved but before the commit.
            stale = !query.next();
        }
        if (!stale)
            continue;
        const QString path = uploads.filePath(entry);
        // A symbolic link is removed as a link; removeRecursively is kept for real folders, so
        // nothing behind a link is deleted.
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

void ZReviewRoutes::addTo(ZStoreRouter &router) const
{
    // The handlers keep a pointer to this object, so it must outlive the router's use of them.
    router.add(QStringLiteral("GET"), kReviewsPath + QStringLiteral("/packageStatus"),
               [this](const ZStoreRequest &request, const QStringList &) {
                   return packageStatus(request);
               });
    router.add(
        QStringLiteral("POST"), kReviewsPath,
        [this](const ZStoreRequest &request, const QStringList &) { return upload(request); });
    router.add(
        QStringLiteral("GET"), kReviewsPath + QStringLiteral("/reviewings"),
        [this](const ZStoreRequest &request, const QStringList &) { return reviewings(request); });
    router.add(QStringLiteral("GET"), kReviewsPath + QStringLiteral("/mine"),
               [this](const ZStoreRequest &request, const QStringList &) { return mine(request); });
    // The last path segment is the package's MD5, still unchecked here; review and action each put
    // it through readMd5.
    router.add(QStringLiteral("PUT"), kReviewsPath + QStringLiteral("/{}"),
               [this](const ZStoreRequest &request, const QStringList &arguments) {
                   return review(request, arguments.at(0));
               });
    router.add(QStringLiteral("DELETE"), kReviewsPath + QStringLiteral("/{}"),
               [this](const ZStoreRequest &request, const QStringList &arguments) {
                   return action(request, arguments.at(0));
               });
}

bool ZReviewRoutes::isReviewer(QSqlDatabase &db, const ZStoreRequest &request) const
{
    // The right belongs to the account recorded for the role, whatever name it goes by now,
    // whether --reviewer named it or an operator granted it.
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    // A request without a login has a negative account and is refused before the role is compared.
    return account >= 0 &&
        account == ZStoreAccounts::roleAccount(db, ZStoreAccounts::kReviewerRole);
}

// Runs a change to a package together with the notice to its author, so that one is not stored
// without the other. The change returns false to give the whole transaction up.
bool ZReviewRoutes::decide(const QString &md5, const QString &decision, const QString &reason,
                           const std::function<bool(QSqlDatabase &)> &change) const
{
    auto noted = [&](QSqlDatabase &tx, QList<ZStoreOutbox::Message> *messages) {
        // The author and the name are read before the change, which may delete the row.
        QSqlQuery about(tx);
        // Rows without an author are left out, so they get no notice, yet the change still runs
        // for them. The LEFT JOIN keeps a package whose account row is gone; its notice is written
        // but no mail goes out.
        if (!ZStoreDatabase::run(
                about,
                QStringLiteral("SELECT p.author_id, p.name, a.email, a.email_verified"
                               " FROM packages p LEFT JOIN accounts a ON a.id = p.author_id"
                               " WHERE p.md5 = ? AND p.author_id IS NOT NULL"),
                { md5 }))
            return false;
        struct Author
        {
            qint64 id;
            QString name;
            QString email;
        };
        QList<Author> authors;
        while (about.next()) {
            // An address that is not verified is dropped here, and an empty address means no mail
            // below.
            authors.append(
                { about.value(0).toLongLong(), about.value(1).toString(),
                  about.value(3).toInt() != 0 ? about.value(2).toString().trimmed() : QString() });
        }
        // A refused change returns before any notice is written or message added.
        if (!change(tx))
            return false;
        const QString at =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        for (const Author &author : qAsConst(authors)) {
            QSqlQuery write(tx);
            // A null reason is stored as empty text, since a null QString would be bound as NULL.
            if (!ZStoreDatabase::run(
                    write,
                    QStringLiteral("INSERT INTO upload_notices (author_id, md5, name, decision,"
                                   " reason, at) VALUES (?, ?, ?, ?, ?, ?)"),
                    { author.id, md5, author.name, decision,
                      reason.isNull() ? QStringLiteral("") : reason, at }))
                return false;
            // messages is null when no outbox is set; the notice is then the only word the author
            // gets.
            if (messages && !author.email.isEmpty())
                messages->append({ ZStoreOutbox::kMail, author.email, decisionSubject(decision),
                                   decisionMail(author.name, decision, reason) });
        }
        return true;
    };
    // With an outbox the mail is handed over inside the same call that runs the change, otherwise
    // a plain transaction does. Both run the same steps in noted.
    if (m_outbox) {
        return m_outbox->withMessages(
            [&](QSqlDatabase &tx, QList<ZStoreOutbox::Message> &messages) {
                return noted(tx, &messages);
            });
    }
    return ZStoreDatabase::transaction([&](QSqlDatabase &tx) { return noted(tx, nullptr); });
}

// Tells an author whether a package may be uploaded, by the same ownership rule that upload
// applies. upload checks again for itself, since rows can change between the two requests.
ZStoreReply ZReviewRoutes::packageStatus(const ZStoreRequest &request) const
{
    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    if (account < 0)
        return ZStoreReply::api(ZStoreStatus::kNeedLogin);
    if (accountName(db, account).isEmpty())
        return ZStoreReply::api(kNeedUserName);
    QString md5;
    const QString localGuid = request.field(QStringLiteral("localGuid")).trimmed();
    if (!readMd5(request.field(QStringLiteral("md5")).trimmed(), &md5) || localGuid.isEmpty() ||
        localGuid.size() > kMaxGuidLength)
        return ZStoreReply::api(ZStoreStatus::kClientError);
    QSqlQuery query(db);
    if (!ZStoreDatabase::run(
            query,
            QStringLiteral("SELECT md5, author_id FROM packages WHERE md5 = ? OR local_guid = ?"),
            { md5, localGuid }))
        return ZStoreReply::api(ZStoreStatus::kDbError);
    bool own = false;
    while (query.next()) {
        // One matching row of another author is enough to refuse, and a package without an author
        // belongs to nobody who asks.
        if (query.value(1).isNull() || query.value(1).toLongLong() != account)
            return ZStoreReply::api(kNotOwner);
        // Only the same MD5 makes it a repeat. An own row that matches by local GUID alone is an
        // earlier version, so the answer stays kPublishParas.
        own = own || query.value(0).toString() == md5;
    }
    return ZStoreReply::api(own ? kRepeatPackage : kPublishParas);
}

// Checks everything it can before touching the published files: the login, the fields, the
// ownership, the pictures and the package. From there a single transaction writes the rows and
// moves the files, and the code after it either clears the earlier version or puts the files back.
ZStoreReply ZReviewRoutes::upload(const ZStoreRequest &request) const
{
    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    if (account < 0)
        return ZStoreReply::api(ZStoreStatus::kNeedLogin);
    if (accountName(db, account).isEmpty())
        return ZStoreReply::api(kNeedUserName);

    // packageInfo and des are required. package may be absent, in which case only the description
    // and pictures of an existing upload are changed.
    const ZStoreMultipartField *infoPart = part(request, QStringLiteral("packageInfo"));
    const ZStoreMultipartField *desPart = part(request, QStringLiteral("des"));
    const ZStoreMultipartField *packagePart = part(request, QStringLiteral("package"));
    if (!infoPart || !desPart || desPart->content.size() > kMaxDesBytes)
        return ZStoreReply::api(ZStoreStatus::kClientError);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(infoPart->content, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return ZStoreReply::api(ZStoreStatus::kClientError);
    const QJsonObject info = document.object();
    QString md5;
    const QString localGuid = text(info, "localGuid");
    const QString name = text(info, "name");
    const QString cateTitle = text(info, "categoryTitle");
    if (!readMd5(text(info, "md5"), &md5) || localGuid.isEmpty() ||
        localGuid.size() > kMaxGuidLength || name.isEmpty() || cateTitle.isEmpty())
        return ZStoreReply::api(ZStoreStatus::kClientError);
    const double price = number(info, "price", 0);
    // The price is cut to an int when it is stored, so 9.9 becomes 9. The upper bound of
    // 1000000000 fits a 32-bit int, which ends at 2147483647.
    if (price < 0 || price > 1e9)
        return ZStoreReply::api(ZStoreStatus::kClientError);

    // Who owns the MD5 and the local GUID: another author refuses the upload. This author's
    // upload with the MD5 is replaced; else the upload of the same local package, which
    // becomes the new version (its old file and pictures go once the new ones are stored).
    qint64 existingId = -1;
    // These three name the earlier version's files. previousMd5 stays filled only when this upload
    // gives an existing row a new MD5, and it decides after the commit whether old files are
    // deleted.
    QString previousMd5;
    QString previousFile;
    QString previousSubDir;
    {
        QSqlQuery query(db);
        if (!ZStoreDatabase::run(query,
                                 QStringLiteral("SELECT id, md5, author_id, file_name, sub_dir"
                                                " FROM packages WHERE md5 = ? OR local_guid = ?"
                                                " ORDER BY id"),
                                 { md5, localGuid }))
            return ZStoreReply::api(ZStoreStatus::kDbError);
        // The lowest id among the rows that share only the local GUID, as the query orders by id
        // and later ones do not replace it.
        qint64 sameGuidId = -1;
        while (query.next()) {
            if (query.value(2).isNull() || query.value(2).toLongLong() != account)
                return ZStoreReply::api(kNotOwner);
            if (query.value(1).toString() == md5) {
                existingId = query.value(0).toLongLong();
            } else if (sameGuidId < 0) {
                sameGuidId = query.value(0).toLongLong();
                previousMd5 = query.value(1).toString();
                previousFile = query.value(3).toString();
                previousSubDir = query.value(4).toString();
            }
        }
        // A row with the MD5 goes before one with the local GUID. Say row 5 has MD5 A and GUID G,
        // and B arrives with G: row 5 becomes B and previousMd5 is A. If row 7 already has B, row
        // 7 is updated, previousMd5 is cleared and row 5 stays as it is.
        if (existingId < 0 && sameGuidId >= 0 && packagePart)
            existingId = sameGuidId;
        else
            previousMd5.clear();
    }
    // Without a package file there must be a stored upload with this very MD5 to describe.
    if (!packagePart && existingId < 0)
        return ZStoreReply::api(ZStoreStatus::kClientError);
    // The declared MD5 must be that of the bytes sent, because it names the file and the picture
    // folder. toHex gives lower case, as readMd5 does.
    if (packagePart &&
        (packagePart->content.size() > kMaxPackageBytes ||
         QCryptographicHash::hash(packagePart->content, QCryptographicHash::Md5).toHex() !=
             md5.toLatin1()))
        return ZStoreReply::api(ZStoreStatus::kClientError);

    // The pictures go into a fresh folder of the data folder first, so a refused archive
    // leaves the published pictures as they were.
    const QString desRoot = QDir(m_dataDir).filePath(ZStoreCatalogueRoutes::kDesFolder);
    const QString uploadRoot = desRoot + QLatin1Char('/') + QLatin1String(kUploadSubDir);
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(uploadRoot) ||
        !QDir().mkpath(QDir(m_dataDir).filePath(ZStoreCatalogueRoutes::kPackagesFolder)))
        return ZStoreReply::api(ZStoreStatus::kDbError);
    // The staging folder lies inside the upload folder so that the later moves are renames within
    // one tree. It is removed with its content when this object goes out of scope, on the early
    // returns too.
    QTemporaryDir staging(uploadRoot + QStringLiteral(".incoming-XXXXXX"));
    if (!staging.isValid())
        return ZStoreReply::api(ZStoreStatus::kDbError);
    QStringList pictures;
    if (!unpackPictures(desPart->content, staging.path(), &pictures, m_decodeSeconds))
        return ZStoreReply::api(ZStoreStatus::kClientError);
    // A package must bring something to install: its content is looked at, not its size.
    if (packagePart && !packageHasContent(packagePart->content))
        return ZStoreReply::api(kEmptyPackage);

    // The package waits in the staging folder too; nothing reaches its place before the row
    // that lists it is about to commit.
    const QString fileName = md5 + QStringLiteral(".zpk");
    const QString packagePath = QDir(m_dataDir).filePath(ZStoreCatalogueRoutes::kPackagesFolder +
                                                         QLatin1Char('/') + fileName);
    const QString stagedPackage = staging.path() + QStringLiteral("/package.zpk");
    if (packagePart) {
        // A short write or a failed commit is reported here, before any row is written or any
        // published file moved.
        QSaveFile file(stagedPackage);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(packagePart->content) != packagePart->content.size() || !file.commit())
            return ZStoreReply::api(ZStoreStatus::kDbError);
    }

    QStringList overviews;
    const QStringList declared =
        text(info, "overviews").split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Only names that were really unpacked are kept, each once and in the declared order. With
    // a.png and b.png unpacked, "/a.png, b.png,a.png,c.png" gives a.png and b.png.
    for (QString overview : declared) {
        overview = overview.trimmed();
        if (overview.startsWith(QLatin1Char('/')))
            overview.remove(0, 1);
        if (pictures.contains(overview) && !overviews.contains(overview))
            overviews.append(overview);
    }
    // A package without an icon is stored with none.
    const QString icon = pictures.contains(QStringLiteral("icon.png")) ? QStringLiteral("icon.png")
                                                                       : QStringLiteral("");
    QStringList tags;
    // "#x#y #x" gives the tags x and y: empty pieces and repeats are dropped.
    for (const QString &tag : text(info, "tags").split(QLatin1Char('#'), Qt::SkipEmptyParts)) {
        const QString trimmed = tag.trimmed();
        if (!trimmed.isEmpty() && !tags.contains(trimmed))
            tags.append(trimmed);
    }

    const QString target = uploadRoot + md5;
    // The old pictures are parked inside the staging folder, so after a successful upload they
    // vanish together with it.
    const QString replaced = staging.path() + QStringLiteral("/.replaced");
    // This has to be asked before the move, which makes the file exist in either case; the undo
    // step needs the earlier answer.
    const bool packageExisted = QFileInfo::exists(packagePath);
    // The flags record how far the moves got, so that a failure undoes just the steps that
    // happened.
    bool oldPicturesMoved = false;
    bool picturesMoved = false;
    bool packageMoved = false;
    const bool stored = ZStoreDatabase::transaction([&](QSqlDatabase &tdb) {
        QSqlQuery write(tdb);
        const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // The INSERT and the UPDATE below both begin with these nine columns in this order, so a
        // change here must be made in both statements.
        const QVariantList described = { name,
                                         text(info, "description"),
                                         int(price),
                                         cateTitle,
                                         text(info, "categorySubTitle"),
                                         number(info, "softVersion", 1),
                                         flag(info, "forMobile") ? 1 : 0,
                                         icon,
                                         date };
        qint64 id = existingId;
        if (id < 0) {
            // packagePart is not null here: a request without a package file and without an
            // existing row was refused above.
            if (!ZStoreDatabase::run(
                    write,
                    QStringLiteral(
                        "INSERT INTO packages (name, description, price, cate_title,"
                        " cate_sub_title, soft_version, for_mobile, icon, date, md5, local_guid,"
                        " author_id, size, sub_dir, file_name, state, review_status)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0) RETURNING id"),
                    described +
                        QVariantList { md5, localGuid, account, packagePart->content.size(),
                                       QLatin1String(kUploadSubDir), fileName }))
                return false;
            id = ZStoreDatabase::insertedId(write);
        } else {
            // A changed upload waits for review again and is offline while it waits; the
            // reason of an earlier rejection no longer applies.
            if (!ZStoreDatabase::run(
                    write,
                    QStringLiteral("UPDATE packages SET name = ?, description = ?, price = ?,"
                                   " cate_title = ?, cate_sub_title = ?, soft_version = ?,"
                                   " for_mobile = ?, icon = ?, date = ?, local_guid = ?,"
                                   " sub_dir = ?, state = 0, review_status = 0,"
                                   " review_reason = '' WHERE id = ?"),
                    described + QVariantList { localGuid, QLatin1String(kUploadSubDir), id }))
                return false;
            // Size, MD5 and file name change only when a new file came; otherwise the row goes on
            // naming the stored one.
            if (packagePart &&
                !ZStoreDatabase::run(
                    write,
                    QStringLiteral(
                        "UPDATE packages SET size = ?, md5 = ?, file_name = ? WHERE id = ?"),
                    { packagePart->content.size(), md5, fileName, id }))
                return false;
            // The overviews and tags are replaced as a whole: the old rows go and the loops below
            // write the new lists.
            if (!ZStoreDatabase::run(
                    write, QStringLiteral("DELETE FROM package_overviews WHERE package_id = ?"),
                    { id }) ||
                !ZStoreDatabase::run(
                    write, QStringLiteral("DELETE FROM package_tags WHERE package_id = ?"), { id }))
                return false;
        }
        // The position is the index in the author's list, which keeps the declared order.
        for (int i = 0; i < overviews.size(); ++i) {
            if (!ZStoreDatabase::run(
                    write,
                    QStringLiteral("INSERT INTO package_overviews (package_id, position, name)"
                                   " VALUES (?, ?, ?)"),
                    { id, i, overviews.at(i) }))
                return false;
        }
        for (const QString &tag : qAsConst(tags)) {
            if (!ZStoreDatabase::run(
                    write,
                    QStringLiteral("INSERT INTO package_tags (package_id, tag) VALUES (?, ?)"),
                    { id, tag }))
                return false;
        }
        // The files go into place last, while the write lock is held, and are put back when
        // the commit fails below.
        if (QFileInfo::exists(target)) {
            // The old folder must leave its place first, since the rename of the new one needs the
            // name to be free.
            if (!QDir().rename(target, replaced))
                return false;
            oldPicturesMoved = true;
        }
        if (!QDir().rename(staging.path() + QStringLiteral("/pictures"), target))
            return false;
        picturesMoved = true;
        if (packagePart) {
            // On POSIX systems this rename replaces an existing file in one step, whereas Qt's own
            // rename refuses when the target exists.
            if (::rename(QFile::encodeName(stagedPackage).constData(),
                         QFile::encodeName(packagePath).constData()) != 0)
                return false;
            packageMoved = true;
        }
        return true;
    });
    // The earlier version's files go only after the commit, when no row leads to them through this
    // package any more. previousMd5 is empty unless the MD5 changed.
    if (stored && !previousMd5.isEmpty() && previousSubDir == QLatin1String(kUploadSubDir)) {
        // The earlier version's own files, named as any name from the database is checked.
        if (ZStoreFiles::isPlainName(previousFile) && previousFile != fileName)
            QFile::remove(QDir(m_dataDir).filePath(ZStoreCatalogueRoutes::kPackagesFolder +
                                                   QLatin1Char('/') + previousFile));
        const QString oldPictures = uploadRoot + previousMd5;
        if (ZStoreFiles::isPlainName(previousMd5) && QFileInfo(oldPictures).isDir() &&
            !QFileInfo(oldPictures).isSymLink())
            QDir(oldPictures).removeRecursively();
    }
    // The steps are undone in an order that works: the new pictures must leave the target before
    // the old folder can return to it. This also has to happen before staging is destroyed,
    // because the old pictures lie inside it.
    if (!stored) {
        if (picturesMoved)
            QDir(target).removeRecursively();
        if (oldPicturesMoved)
            QDir().rename(replaced, target);
        // A package of the same MD5 that was there before has the same bytes.
        if (packageMoved && !packageExisted)
            QFile::remove(packagePath);
    }
    return ZStoreReply::api(stored ? kUploaded : ZStoreStatus::kDbError);
}

// Works in two rounds: it first reads every entry and checks names, sizes and headers, then
// decodes the candidates together and writes those that pass. False refuses the whole archive; an
// entry that is merely no usable picture is skipped. On success pictures holds the written names
// in the archive's order.
bool ZReviewRoutes::unpackPictures(const QByteArray &archive, const QString &folder,
                                   QStringList *pictures, int decodeSeconds)
{
    const QString pictureFolder = folder + QStringLiteral("/pictures");
    if (!QDir().mkpath(pictureFolder))
        return false;
    QByteArray bytes = archive;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        return false;
    // This is the count the archive declares; the loop below counts the entries it really meets
    // against the same bound.
    if (zip.getEntriesCount() > kMaxDesEntries)
        return false;
    qint64 total = 0;
    int entries = 0;
    // The pictures found, in the archive's order, with their bytes and declared sizes.
    QStringList names;
    QList<QByteArray> contents;
    QList<QSize> sizes;
    qint64 pixels = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        if (++entries > kMaxDesEntries)
            return false;
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return false;
        const QString name = info.name;
        // One such entry refuses the whole archive, even if it lies in a folder and would have
        // been skipped below.
        if (hostileName(name) || isSymbolicLink(info) ||
            info.uncompressedSize > quint64(kMaxPictureBytes))
            return false;
        // Folders and what lies below them are not description pictures.
        if (name.contains(QLatin1Char('/')))
            continue;
        // The declared size is not trusted: the entry is read in chunks up to the bound.
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QByteArray content;
        char chunk[64 * 1024];
        // Both bounds are tested after each chunk, so memory runs over them by at most 64 KiB
        // before the archive is refused.
        for (;;) {
            const qint64 read = file.read(chunk, sizeof(chunk));
            if (read < 0)
                return false;
            if (read == 0)
                break;
            content.append(chunk, int(read));
            total += read;
            if (content.size() > kMaxPictureBytes || total > kMaxDesTotalBytes)
                return false;
        }
        file.close();
        // The entry's checksum is compared when it is closed, so damaged content shows up here and
        // not while reading.
        if (file.getZipError() != UNZ_OK)
            return false;
        // Of two entries with the same name the first is kept. Names that start with a dot are
        // skipped.
        if (!ZStoreFiles::isPlainName(name) || name.startsWith(QLatin1Char('.')) ||
            names.contains(name))
            continue;
        // Told from the header alone: the count and the pixels are bounded before anything
        // is decoded.
        const QSize size = headerSize(content);
        // An entry that is no picture, or has a side over the bound, is left out without refusing
        // the rest.
        if (!size.isValid())
            continue;
        // The width is widened before the product: 50000 by 50000 is 2500000000, more than a
        // 32-bit int holds. The sum runs over all pictures of the upload.
        pixels += qint64(size.width()) * size.height();
        if (names.size() >= kMaxPictures || pixels > kMaxPicturePixels)
            return false;
        names.append(name);
        contents.append(content);
        sizes.append(size);
    }
    // The loop ends in the same way at the last entry and on a read error; the error code tells
    // the two apart.
    if (zip.getZipError() != UNZ_OK)
        return false;
    std::vector<char> decoded;
    // A deadline that passes refuses the upload, although each picture might have been good.
    if (!decodePictures(contents, sizes, decodeSeconds, &decoded))
        return false;
    for (int i = 0; i < names.size(); ++i) {
        // names, contents, sizes and decoded share one index, so a picture that did not decode is
        // skipped by its place.
        if (!decoded[size_t(i)])
            continue;
        // The uploaded bytes are stored as they came; the decoding only served as a check.
        if (!writeNewFile(pictureFolder + QLatin1Char('/') + names.at(i), contents.at(i)))
            return false;
        pictures->append(names.at(i));
    }
    return true;
}

// Lists one page of the packages in a given review state for the reviewer; anyone else gets the
// same answer as for a malformed request.
ZStoreReply ZReviewRoutes::reviewings(const ZStoreRequest &request) const
{
    QSqlDatabase db = ZStoreDatabase::connection();
    if (!isReviewer(db, request))
        return ZStoreReply::api(ZStoreStatus::kClientError);
    const QString statusText = request.field(QStringLiteral("status")).trimmed();
    qint64 status = 0;
    // The states are -1 for rejected, 0 for waiting and 1 for passed. The status has to be given,
    // unlike the page.
    if (!ZStoreRequest::readInt(statusText, &status) || status < -1 || status > 1)
        return ZStoreReply::api(ZStoreStatus::kClientError);
    qint64 page = 0;
    // Pages count from 0, and a request without the field gets the first one. The upper bound
    // limits the offset computed from the page.
    if (request.hasField(QStringLiteral("page")) &&
        (!ZStoreRequest::readInt(request.field(QStringLiteral("page")), &page) || page < 0 ||
         page > 1000000))
        return ZStoreReply::api(ZStoreStatus::kClientError);
    QSqlQuery count(db);
    if (!ZStoreDatabase::run(
            count, QStringLiteral("SELECT COUNT(*) FROM packages WHERE review_status = ?"),
            { status }) ||
        !count.next())
        return ZStoreReply::api(ZStoreStatus::kDbError);
    QSqlQuery query(db);
    if (!ZStoreDatabase::run(query, kReviewSelect, { status, kPageSize, page * kPageSize }))
        return ZStoreReply::api(ZStoreStatus::kDbError);
    QJsonArray packages;
    while (query.next())
        packages.append(packageJson(db, query));
    QJsonObject message;
    // The total in this state over all pages, not the number of packages in this answer.
    message.insert(QStringLiteral("count"), count.value(0).toLongLong());
    message.insert(QStringLiteral("packages"), packages);
    return ZStoreReply::api(kReviewPackages, message);
}

// Passes or rejects a package. Neither makes it visible: a pass leaves state as it is, and a
// rejection sets it to 0.
ZStoreReply ZReviewRoutes::review(const ZStoreRequest &request, const QString &md5Text) const
{
    QSqlDatabase db = ZStoreDatabase::connection();
    if (!isReviewer(db, request))
        return ZStoreReply::api(ZStoreStatus::kClientError);
    QString md5;
    const QString status = request.field(QStringLiteral("status")).trimmed();
    if (!readMd5(md5Text, &md5) || (status != QLatin1String("1") && status != QLatin1String("-1")))
        return ZStoreReply::api(ZStoreStatus::kClientError);
    // The reason of a rejection, optional and bounded; a pass forgets an earlier one.
    QString reason = status == QLatin1String("-1")
        ? request.field(QStringLiteral("reason")).trimmed().left(kMaxReasonLength)
        : QString();
    // A pass and a missing reason can both give a null text, which would be bound as NULL, so it
    // is made empty here.
    if (reason.isNull())
        reason = QStringLiteral("");
    // The lambda changes this code when no package has the MD5; it is used only if the transaction
    // was done.
    QString code = ZStoreStatus::kSuccess;
    const bool pass = status == QLatin1String("1");
    const bool done = decide(
        md5, pass ? QStringLiteral("pass") : QStringLiteral("nopass"), reason,
        [&](QSqlDatabase &tdb) {
            QSqlQuery write(tdb);
            // A rejected package leaves the store; a passed one waits for "online".
            if (!ZStoreDatabase::run(
                    write,
                    status == QLatin1String("1")
                        ? QStringLiteral("UPDATE packages SET review_status = 1, review_reason = ?"
                                         " WHERE md5 = ?")
                        : QStringLiteral("UPDATE packages SET review_status = -1, state = 0,"
                                         " review_reason = ? WHERE md5 = ?"),
                    { reason, md5 }))
                return false;
            // An unknown MD5 is no database error, so the lambda still returns true. decide then
            // finds no author and writes no notice.
            if (write.numRowsAffected() <= 0)
                code = ZStoreStatus::kClientError;
            return true;
        });
    return ZStoreReply::api(done ? code : ZStoreStatus::kDbError);
}

// Puts a package online, takes it offline or deletes it, and tells its author through decide.
ZStoreReply ZReviewRoutes::action(const ZStoreRequest &request, const QString &md5Text) const
{
    QSqlDatabase db = ZStoreDatabase::connection();
    if (!isReviewer(db, request))
        return ZStoreReply::api(ZStoreStatus::kClientError);
    QString md5;
    const QString what = request.field(QStringLiteral("action")).trimmed();
    if (!readMd5(md5Text, &md5))
        return ZStoreReply::api(ZStoreStatus::kClientError);
    if (what == QLatin1String("online") || what == QLatin1String("offline")) {
        // Only a passed package goes online; taking one offline keeps it passed, ready to go
        // online again.
        const bool online = what == QLatin1String("online");
        // This starts as the answer for success and is replaced in the lambda when no row changed.
        QString code = online ? kOnline : kOffline;
        const bool done = decide(md5, what, QString(), [&](QSqlDatabase &tdb) {
            QSqlQuery write(tdb);
            if (!ZStoreDatabase::run(
                    write,
                    online ? QStringLiteral("UPDATE packages SET state = 1 WHERE md5 = ?"
                                            " AND review_status = 1")
                           : QStringLiteral("UPDATE packages SET state = 0 WHERE md5 = ?"
                                            " AND state = 1"),
                    { md5 }))
                return false;
            // Nothing changed: nothing to note, and the request was wrong.
            if (write.numRowsAffected() <= 0) {
                // False makes decide give up before it writes a notice. The code set here lets the
                // lines below tell this case from a database failure, which also comes back as
                // false.
                code = ZStoreStatus::kClientError;
                return false;
            }
            return true;
        });
        if (!done && code == ZStoreStatus::kClientError)
            return ZStoreReply::api(code);
        return ZStoreReply::api(done ? code : ZStoreStatus::kDbError);
    }
    if (what != QLatin1String("delete"))
        return ZStoreReply::api(ZStoreStatus::kClientError);
    // Both lists are filled inside the transaction and used after it, when the row that held the
    // names is gone.
    QStringList files;
    QStringList folders;
    const bool done = decide(md5, QStringLiteral("delete"), QString(), [&](QSqlDatabase &tdb) {
        QSqlQuery rows(tdb);
        if (!ZStoreDatabase::run(
                rows, QStringLiteral("SELECT file_name, sub_dir FROM packages WHERE md5 = ?"),
                { md5 }))
            return false;
        // The names must be read before the DELETE below, which takes them away.
        while (rows.next()) {
            files.append(rows.value(0).toString());
            folders.append(rows.value(1).toString());
        }
        QSqlQuery write(tdb);
        return ZStoreDatabase::run(write, QStringLiteral("DELETE FROM packages WHERE md5 = ?"),
                                   { md5 });
    });
    // The files are touched only after this point, so a deletion that failed leaves the package
    // complete.
    if (!done)
        return ZStoreReply::api(ZStoreStatus::kDbError);
    // No names were read, so no package had this MD5 and the DELETE had nothing to remove.
    if (files.isEmpty())
        return ZStoreReply::api(ZStoreStatus::kClientError);
    // Only the uploads' own files are removed; names from the database are checked as any
    // other name that leads into the data folder.
    for (const QString &file : qAsConst(files)) {
        // A name that fails the check is passed over and its file stays; the answer is still
        // kDeleted, as the row is gone.
        if (ZStoreFiles::isPlainName(file))
            QFile::remove(QDir(m_dataDir).filePath(ZStoreCatalogueRoutes::kPackagesFolder +
                                                   QLatin1Char('/') + file));
    }
    // Only a row stored with the upload folder has its pictures there. Packages from elsewhere
    // keep their picture folder.
    if (folders.contains(QLatin1String(kUploadSubDir))) {
        QDir pictures(QDir(m_dataDir).filePath(ZStoreCatalogueRoutes::kDesFolder +
                                               QLatin1Char('/') + QLatin1String(kUploadSubDir) +
                                               md5));
        // A link in place of the folder is left alone, so nothing outside the upload folder is
        // deleted through it.
        if (QFileInfo(pictures.path()).isDir() && !QFileInfo(pictures.path()).isSymLink())
            pictures.removeRecursively();
    }
    return ZStoreReply::api(kDeleted);
}

// Gives the logged-in author their own uploads in every state, with the latest notices of
// decisions on them. It needs only a login, not a user name.
ZStoreReply ZReviewRoutes::mine(const ZStoreRequest &request) const
{
    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    if (account < 0)
        return ZStoreReply::api(ZStoreStatus::kNeedLogin);
    QSqlQuery query(db);
    if (!ZStoreDatabase::run(query, kMineSelect, { account, kMineShown }))
        return ZStoreReply::api(ZStoreStatus::kDbError);
    QJsonArray packages;
    while (query.next())
        packages.append(packageJson(db, query));
    QSqlQuery notices(db);
    // The notices hold their own copy of MD5 and name and are read without the packages table, so
    // the notice of a deletion does not depend on the deleted row. The highest id comes first.
    if (!ZStoreDatabase::run(notices,
                             QStringLiteral("SELECT md5, name, decision, reason, at"
                                            " FROM upload_notices WHERE author_id = ?"
                                            " ORDER BY id DESC LIMIT ?"),
                             { account, kNoticesShown }))
        return ZStoreReply::api(ZStoreStatus::kDbError);
    QJsonArray noticeList;
    while (notices.next()) {
        noticeList.append(QJsonObject { { QStringLiteral("md5"), notices.value(0).toString() },
                                        { QStringLiteral("name"), notices.value(1).toString() },
                                        { QStringLiteral("decision"), notices.value(2).toString() },
                                        { QStringLiteral("reason"), notices.value(3).toString() },
                                        { QStringLiteral("at"), notices.value(4).toString() } });
    }
    QJsonObject message;
    // The number of packages in this answer, at most kMineShown, unlike the total that reviewings
    // gives under the same name.
    message.insert(QStringLiteral("count"), packages.size());
    message.insert(QStringLiteral("packages"), packages);
    message.insert(QStringLiteral("notices"), noticeList);
    return ZStoreReply::api(kReviewPackages, message);
}
