/*
 * Loads a catalogue and its files into an empty store in two stages. The first only reads: it
 * parses catalogue.json, checks each package against its file on disk, and collects a list of
 * source and destination paths. The second runs in one database transaction: it looks for existing
 * rows, inserts the author, categories, packages and relations, then copies the listed files.
 * Helpers report failure by returning false, most with a text in an error pointer, and the first
 * failure ends the work. Names from the catalogue pass the name checks before they become part of
 * a path.
 */
#include "ZStoreSeed.h"

#include "ZStoreAccounts.h"
#include "ZStoreDatabase.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// 16 MiB, or 16,777,216 bytes. The catalogue is read into memory whole, so its size is compared
// with this before the read.
constexpr qint64 kMaxCatalogueBytes = 16 * 1024 * 1024;

// A plain file name: no separator, no leading dot, nothing but safe characters.
bool plainName(const QString &name)
{
    // One to 128 characters. The first may not be a dot, so "01.jpg" passes while "..", ".hidden"
    // and "a/b" fail. The pattern is static, so it is built once and shared by later calls.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,127}$"));
    return pattern.match(name).hasMatch();
}

// A sub-folder path: plain names, each followed by "/"; empty is allowed.
bool plainSubDir(const QString &subDir)
{
    if (subDir.isEmpty())
        return true;
    // The closing slash is required because callers append the next path element straight after
    // the sub-folder.
    if (!subDir.endsWith(QLatin1Char('/')))
        return false;
    // Cutting the last slash first keeps split from yielding an empty last part: "a/b/" gives "a"
    // and "b". A doubled slash, or "/" alone, still leaves an empty part, which plainName refuses.
    const QStringList parts = subDir.left(subDir.size() - 1).split(QLatin1Char('/'));
    for (const QString &part : parts) {
        // plainName already refuses a leading dot; the second test also turns down dots inside a
        // name, such as "a..b".
        if (!plainName(part) || part.contains(QLatin1String("..")))
            return false;
    }
    return true;
}

// A regular file that is not a symbolic link.
bool regularFile(const QString &path)
{
    const QFileInfo info(path);
    // isFile follows a link and is true when its target is a file, so links need their own test.
    return info.isFile() && !info.isSymLink();
}

// Replaces the destination with a copy of the source. The source is tested before the old
// destination is removed, so a missing seed file leaves an existing copy untouched.
bool copyInto(const QString &from, const QString &to, QString *error)
{
    if (!regularFile(from)) {
        *error = QStringLiteral("the seed file %1 is missing").arg(from);
        return false;
    }
    // mkpath makes all missing parent folders and also succeeds when the folder is already there.
    if (!QDir().mkpath(QFileInfo(to).absolutePath())) {
        *error = QStringLiteral("cannot make the folder of %1").arg(to);
        return false;
    }
    // QFile::copy refuses to overwrite, so an old file has to go first. The result is ignored:
    // there is often nothing to remove, and a file that could not be removed makes the copy below
    // fail with an error.
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        *error = QStringLiteral("cannot copy %1 to %2").arg(from, to);
        return false;
    }
    // The copy keeps the source's permissions; the data folder is owner-only.
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

// Returns the MD5 as 32 lowercase hex digits and sets size. The file is hashed as a stream, not
// loaded whole. On failure the result is a null string and size keeps the caller's value.
QString md5Of(const QString &path, qint64 *size)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QString();
    *size = file.size();
    return QString::fromLatin1(hash.result().toHex());
}

// The strings of a JSON array in their order. Items of another type are dropped, and a value that
// is missing or not an array gives an empty list, so optional catalogue fields need no test of
// their own.
QStringList texts(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray()) {
        if (item.isString())
            list << item.toString();
    }
    return list;
}

// Executes a query that is already prepared and bound. The error text is written only on failure.
bool run(QSqlQuery &query, QString *error)
{
    if (query.exec())
        return true;
    *error = query.lastError().text();
    return false;
}

// One row in either table counts as filled. The return value tells whether the question could be
// answered, the answer itself is in filled, which stays unchanged on failure.
bool isFilled(QSqlDatabase &db, bool *filled, QString *error)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT (SELECT COUNT(*) FROM categories) +"
                                 " (SELECT COUNT(*) FROM packages)"));
    if (!run(query, error) || !query.next())
        return false;
    *filled = query.value(0).toLongLong() > 0;
    return true;
}

// One copy still to be made, with absolute paths. The checks collect these and the transaction in
// seed() works through them.
struct SeedFile
{
    QString from;
    QString to;
};

// The package rows and their files, checked before anything is written.
bool checkPackages(const QJsonArray &packages, const QString &seedDir, const QString &dataDir,
                   QList<SeedFile> *files, QString *error)
{
    // Used as a set of the file names seen so far. All package files land in one folder, so a
    // repeated name would overwrite an earlier package's file.
    QHash<QString, bool> names;
    for (const QJsonValue &value : packages) {
        // A value that is not an object becomes an empty one, whose empty file name is then
        // refused below.
        const QJsonObject package = value.toObject();
        const QString fileName = package.value(QStringLiteral("file")).toString();
        const QString md5 = package.value(QStringLiteral("md5")).toString();
        const QString subDir = package.value(QStringLiteral("subDir")).toString();
        const QString localGuid = package.value(QStringLiteral("localGuid")).toString();
        // The MD5 must be lowercase because it is compared as text with the output of md5Of; it
        // also serves as a folder name for the pictures.
        if (!plainName(fileName) || names.contains(fileName) || !plainSubDir(subDir) ||
            !QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(md5).hasMatch() ||
            localGuid.isEmpty() || package.value(QStringLiteral("name")).toString().isEmpty() ||
            package.value(QStringLiteral("cateTitle")).toString().isEmpty()) {
            *error = QStringLiteral("the catalogue's package \"%1\" is malformed")
                         .arg(package.value(QStringLiteral("name")).toString());
            return false;
        }
        names.insert(fileName, true);
        const QString source = seedDir + QStringLiteral("/packages/") + fileName;
        qint64 size = -1;
        // The order matters: md5Of fills size, which the last comparison then reads. An unreadable
        // file gives a null string, which never equals the 32 digits checked above.
        if (!regularFile(source) || md5Of(source, &size) != md5 ||
            size != package.value(QStringLiteral("size")).toVariant().toLongLong()) {
            *error = QStringLiteral("the package file %1 does not have its catalogue size and MD5")
                         .arg(source);
            return false;
        }
        files->append({ source, dataDir + QStringLiteral("/packages/") + fileName });
        QStringList pictures = texts(package.value(QStringLiteral("overviews")));
        const QString icon = package.value(QStringLiteral("icon")).toString();
        // The icon lies in the same folder as the overview pictures, so it joins their list for
        // the name check and the copy. A package may have no icon.
        if (!icon.isEmpty())
            pictures.prepend(icon);
        for (const QString &picture : qAsConst(pictures)) {
            if (!plainName(picture)) {
                *error = QStringLiteral("the picture name \"%1\" is not a plain name").arg(picture);
                return false;
            }
            // The same relative path serves both sides. With subDir "a/" and picture "1.png" it is
            // "/packageDes/a/<md5>/1.png"; an empty subDir simply drops out. Whether the picture
            // exists is tested only later, by copyInto.
            const QString relative =
                QStringLiteral("/packageDes/") + subDir + md5 + QLatin1Char('/') + picture;
            files->append({ seedDir + relative, dataDir + relative });
        }
    }
    return true;
}

// Writes the rows in the order their references need: the author before the packages that carry
// its id, each category before its sub-titles, all packages before their relations. It returns at
// the first failed query with earlier rows already inserted, so it must run inside the caller's
// transaction.
bool insertRows(QSqlDatabase &db, const QJsonObject &catalogue, QString *error)
{
    // The author: a random salt and a random key, which no password derives.
    QSqlQuery author(db);
    author.prepare(QStringLiteral("INSERT INTO accounts (name, name_key, salt, iterations,"
                                  " derived_key, email_verified, reg_time)"
                                  " VALUES (?, ?, ?, ?, ?, 1, ?) RETURNING id"));
    QString authorName = catalogue.value(QStringLiteral("author")).toString();
    if (authorName.isEmpty())
        authorName = QStringLiteral("seed author");
    // Someone may have registered the name already; the seed's author then gets another one.
    QSqlQuery taken(db);
    taken.prepare(QStringLiteral("SELECT COUNT(*) FROM accounts WHERE name = ?"));
    taken.addBindValue(authorName);
    if (!run(taken, error) || !taken.next())
        return false;
    // Four random bytes add eight hex digits, as in "seed author 1a2b3c4d".
    if (taken.value(0).toLongLong() > 0)
        authorName +=
            QStringLiteral(" ") + QString::fromLatin1(ZStoreAccounts::randomBytes(4).toHex());
    author.addBindValue(authorName);
    // Derived from the final name, so this has to follow the possible suffix above.
    author.addBindValue(ZStoreAccounts::nameLook(ZStoreAccounts::normalisedName(authorName)));
    author.addBindValue(ZStoreAccounts::randomBytes(ZStoreAccounts::kSaltBytes));
    author.addBindValue(100000);
    author.addBindValue(ZStoreAccounts::randomBytes(ZStoreAccounts::kKeyBytes));
    author.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    if (!run(author, error))
        return false;
    const qint64 authorId = ZStoreDatabase::insertedId(author);

    // Positions count from 0 in array order, which keeps the catalogue's order in the table.
    int position = 0;
    for (const QJsonValue &value : catalogue.value(QStringLiteral("categories")).toArray()) {
        const QJsonObject category = value.toObject();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral(
            "INSERT INTO categories (position, title, usage, color) VALUES (?, ?, ?, ?)"
            " RETURNING id"));
        insert.addBindValue(position++);
        insert.addBindValue(category.value(QStringLiteral("title")).toString());
        insert.addBindValue(category.value(QStringLiteral("use")).toString());
        insert.addBindValue(category.value(QStringLiteral("color")).toString());
        if (!run(insert, error))
            return false;
        const qint64 categoryId = ZStoreDatabase::insertedId(insert);
        // Starts again at 0 for each category.
        int subPosition = 0;
        for (const QString &subTitle : texts(category.value(QStringLiteral("subTitles")))) {
            QSqlQuery sub(db);
            sub.prepare(QStringLiteral("INSERT INTO category_sub_titles (category_id, position,"
                                       " sub_title) VALUES (?, ?, ?)"));
            sub.addBindValue(categoryId);
            sub.addBindValue(subPosition++);
            sub.addBindValue(subTitle);
            if (!run(sub, error))
                return false;
        }
    }

    const QJsonArray packages = catalogue.value(QStringLiteral("packages")).toArray();
    // Maps each local GUID to the id its row received, for the relations pass below.
    QHash<QString, qint64> ids;
    for (const QJsonValue &value : packages) {
        const QJsonObject package = value.toObject();
        // A missing or non-text field reads as an empty string.
        const auto text = [&package](const char *key) {
            return package.value(QLatin1String(key)).toString();
        };
        QSqlQuery insert(db);
        // The 18 placeholders are filled by position, so the bind calls below must keep the order
        // of the columns. The last column, state, is the fixed 1.
        insert.prepare(QStringLiteral(
            "INSERT INTO packages (md5, local_guid, name, price, author_id, date, down_count,"
            " size, icon, sub_dir, description, cate_title, cate_sub_title, soft_version,"
            " for_mobile, kind, boutique, file_name, state)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1) RETURNING id"));
        insert.addBindValue(text("md5"));
        insert.addBindValue(text("localGuid"));
        insert.addBindValue(text("name"));
        // A missing, fractional or negative price is stored as 0.
        insert.addBindValue(qMax(0, package.value(QStringLiteral("price")).toInt()));
        insert.addBindValue(authorId);
        // Without a date the package gets the current day in the server's local time.
        insert.addBindValue(text("date").isEmpty()
                                ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                                : text("date"));
        // Read through a variant to get a 64-bit value, since toInt would fall back to its default
        // for a count beyond the int range.
        insert.addBindValue(
            qMax<qint64>(0, package.value(QStringLiteral("downCount")).toVariant().toLongLong()));
        // checkPackages has already found this equal to the size of the file on disk.
        insert.addBindValue(package.value(QStringLiteral("size")).toVariant().toLongLong());
        insert.addBindValue(text("icon"));
        insert.addBindValue(text("subDir"));
        insert.addBindValue(text("description"));
        insert.addBindValue(text("cateTitle"));
        insert.addBindValue(text("cateSubTitle"));
        insert.addBindValue(package.value(QStringLiteral("softVersion")).toDouble(1));
        insert.addBindValue(package.value(QStringLiteral("forMobile")).toBool() ? 1 : 0);
        insert.addBindValue(text("kind").isEmpty() ? QStringLiteral("symbol") : text("kind"));
        insert.addBindValue(package.value(QStringLiteral("boutique")).toBool() ? 1 : 0);
        insert.addBindValue(text("file"));
        if (!run(insert, error))
            return false;
        const qint64 id = ZStoreDatabase::insertedId(insert);
        ids.insert(text("localGuid"), id);
        int position = 0;
        // Only the overview pictures get rows here; the icon's name is in the package row.
        for (const QString &overview : texts(package.value(QStringLiteral("overviews")))) {
            QSqlQuery row(db);
            row.prepare(QStringLiteral(
                "INSERT INTO package_overviews (package_id, position, name) VALUES (?, ?, ?)"));
            row.addBindValue(id);
            row.addBindValue(position++);
            row.addBindValue(overview);
            if (!run(row, error))
                return false;
        }
        for (const QString &tag : texts(package.value(QStringLiteral("tags")))) {
            QSqlQuery row(db);
            // A tag that conflicts with a stored row is passed over instead of failing the whole
            // seed.
            row.prepare(QStringLiteral(
                "INSERT INTO package_tags (package_id, tag) VALUES (?, ?) ON CONFLICT DO NOTHING"));
            row.addBindValue(id);
            row.addBindValue(tag);
            if (!run(row, error))
                return false;
        }
    }
    // Relations name packages by their local GUID, so they come once every package has its id.
    for (const QJsonValue &value : packages) {
        const QJsonObject package = value.toObject();
        const qint64 id = ids.value(package.value(QStringLiteral("localGuid")).toString());
        int position = 0;
        for (const QString &related : texts(package.value(QStringLiteral("relations")))) {
            // A GUID that is not in this catalogue, or a package naming itself, is skipped without
            // an error. Skipped entries use no position: for an unknown GUID, A, itself and B, A
            // gets 0 and B gets 1.
            if (!ids.contains(related) || ids.value(related) == id)
                continue;
            QSqlQuery row(db);
            row.prepare(QStringLiteral("INSERT INTO package_relations (package_id,"
                                       " related_id, position) VALUES (?, ?, ?)"
                                       " ON CONFLICT DO NOTHING"));
            row.addBindValue(id);
            row.addBindValue(ids.value(related));
            row.addBindValue(position++);
            if (!run(row, error))
                return false;
        }
    }
    return true;
}

} // namespace

// The folder is checked before the database is asked, so a malformed catalogue gives Failed even
// when the store is already filled. The error text is set only for Failed.
ZStoreSeed::Result ZStoreSeed::seed(const QString &seedDir, const QString &dataDir, QString *error)
{
    QFile file(QDir(seedDir).filePath(QStringLiteral("catalogue.json")));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxCatalogueBytes) {
        *error = QStringLiteral("cannot read %1").arg(file.fileName());
        return Result::Failed;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Covers text that does not parse as well as valid JSON whose top level is an array.
    if (!document.isObject()) {
        *error = QStringLiteral("%1 is not a JSON object: %2")
                     .arg(file.fileName(), parseError.errorString());
        return Result::Failed;
    }
    const QJsonObject catalogue = document.object();
    // Absolute paths let the relative parts, which start with a slash, be appended directly and
    // keep the copies independent of the working folder.
    const QString seed = QDir(seedDir).absolutePath();
    const QString data = QDir(dataDir).absolutePath();

    QList<SeedFile> files;
    if (!checkPackages(catalogue.value(QStringLiteral("packages")).toArray(), seed, data, &files,
                       error))
        return Result::Failed;
    // Adverts have no rows; they are only added to the files to copy. Their names are checked
    // here, their presence when they are copied.
    for (const QString &advert : texts(catalogue.value(QStringLiteral("adverts")))) {
        if (!plainName(advert)) {
            *error = QStringLiteral("the advert name \"%1\" is not a plain name").arg(advert);
            return Result::Failed;
        }
        const QString relative = QStringLiteral("/other/HomeAd/") + advert;
        files.append({ seed + relative, data + relative });
    }

    // Kept outside the transaction's function, which returns false both for a filled store and for
    // a failure; this flag tells the two apart.
    bool filled = false;
    QString failure;
    const bool done = ZStoreDatabase::transaction([&](QSqlDatabase &db) {
        // The test shares a transaction with the inserts and comes before any write. A failed
        // query leaves filled false and its text in failure.
        if (!isFilled(db, &filled, &failure) || filled)
            return false;
        if (!insertRows(db, catalogue, &failure))
            return false;
        // The files are in place before the rows that name them are committed.
        for (const SeedFile &seedFile : qAsConst(files)) {
            // A failure here makes the function return false after some files may have been
            // copied. A later run replaces those, since copyInto removes an existing destination
            // first.
            if (!copyInto(seedFile.from, seedFile.to, &failure))
                return false;
        }
        return true;
    });
    // Tested before done, which is false in this case too.
    if (filled)
        return Result::AlreadyFilled;
    // The text can be empty when no step left one, for example when the transaction itself fails,
    // so a general message stands in.
    if (!done) {
        *error = failure.isEmpty() ? QStringLiteral("the seed could not be stored") : failure;
        return Result::Failed;
    }
    return Result::Seeded;
}
