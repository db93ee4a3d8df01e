/*
 * Carries out the operator's commands on a store: changing the reviewer, seeding the catalogue,
 * and moving, saving or restoring the whole store. run parses the words, opens the store for the
 * commands that do not open it themselves, and hands over to one function per command, whose
 * return value is the exit code: 0 after a message on stdout, 1 after one on stderr. A store is a
 * database, SQLite or PostgreSQL, plus the files of the data folder, so backup and restore handle
 * the two separately and in that order. ZStoreDatabase holds the opened database, which is why an
 * open has to come before connection() or transaction().
 */
#include "ZStoreAdmin.h"

#include "ZStoreAccounts.h"
#include "ZStoreDatabase.h"
#include "ZStoreSeed.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdio>
#include <sys/stat.h>

namespace {
const QString kSqliteName = QStringLiteral("store.sqlite");
const QString kMigratedName = QStringLiteral("store.sqlite.migrated");
// Written last by backup and read first by restore, so a folder where a backup stopped halfway has
// no manifest and is refused.
const QString kManifestName = QStringLiteral("backup.json");
const QString kDumpName = QStringLiteral("store.pgdump");
const QString kFilesName = QStringLiteral("data.tar.gz");

// Returns the exit code of a failed command, so a caller can report and leave in one statement.
int failed(const QString &text)
{
    std::fprintf(stderr, "zekra-store-server admin: %s\n", qPrintable(text));
    return 1;
}

void say(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    // Flushed at once, so the line is out even when stdout is a pipe or a file, which is buffered
    // in full.
    std::fflush(stdout);
}

// Opens the store's database for this process (the schema made or upgraded as a server
// would), on PostgreSQL when url is given, else the SQLite file of the data folder.
bool openStore(const QString &dataDir, const QString &url, QString *error)
{
    // With a URL the data folder is neither needed nor made here; commands that also use its files
    // check for it themselves.
    if (url.isEmpty()) {
        if (dataDir.isEmpty()) {
            *error = QStringLiteral("--data DIR or --database URL is needed");
            return false;
        }
        // The mode is set on an existing folder too, and after mkpath, whose own result depends on
        // the process's umask.
        if (!QDir().mkpath(dataDir) || ::chmod(QFile::encodeName(dataDir).constData(), 0700) != 0) {
            *error = QStringLiteral("cannot make the data folder %1").arg(dataDir);
            return false;
        }
        return ZStoreDatabase::open(QDir(dataDir).filePath(kSqliteName), error);
    }
    ZStoreDatabase::Postgres postgres;
    return ZStoreDatabase::readUrl(url, &postgres, error) && ZStoreDatabase::open(postgres, error);
}

// Runs a program of the system (pg_dump, pg_restore, tar) with its arguments as a list, never
// through a shell; false, with its error output, when it does not end with 0.
bool runProgram(const QString &program, const QStringList &arguments,
                const QProcessEnvironment &environment, QString *error)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // The error output stays apart from the normal output, so the failure message below can quote
    // it alone.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(30000)) {
        *error = QStringLiteral("cannot run %1").arg(program);
        return false;
    }
    // The program reads end of input instead of waiting for someone to type. The wait for its end
    // has no limit, since a dump or an archive of a large store may take long.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    // Both tests are needed: a program killed by a signal has no meaningful exit code.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error =
            QStringLiteral("%1 failed: %2")
                .arg(program, QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

// The libpq command-line options and environment for pg_dump and pg_restore on the database.
QStringList postgresArguments(const ZStoreDatabase::Postgres &postgres,
                              QProcessEnvironment *environment)
{
    *environment = QProcessEnvironment::systemEnvironment();
    // The URL's own options (sslmode=..., connect_timeout=...) as libpq's variables.
    for (const QString &option : postgres.options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // "sslmode=require" is split at the first "=" and set as PGSSLMODE with the value require,
        // replacing a variable of that name from the caller's environment.
        const int equals = option.indexOf(QLatin1Char('='));
        environment->insert(QStringLiteral("PG") + option.left(equals).toUpper(),
                            option.mid(equals + 1));
    }
    // --no-password makes the tool fail instead of asking at a prompt. The database name is left
    // to the callers, who add it with --dbname.
    return { QStringLiteral("--host=") + postgres.host,
             QStringLiteral("--port=") + QString::number(postgres.port),
             QStringLiteral("--username=") + postgres.user, QStringLiteral("--no-password") };
}

bool ownerOnly(const QString &path)
{
    return ::chmod(QFile::encodeName(path).constData(), 0600) == 0;
}

// The e-mail address's account, -1 when there is none.
qint64 accountOfEmail(QSqlDatabase &db, const QString &email)
{
    // Letter case is ignored on both sides, so the operator need not type the address exactly as
    // it was registered. -1 also stands for a failed query.
    QSqlQuery query(db);
    if (!ZStoreDatabase::run(
            query, QStringLiteral("SELECT id FROM accounts WHERE lower(email) = lower(?)"),
            { email }) ||
        !query.next())
        return -1;
    return query.value(0).toLongLong();
}

// Grants or revokes the role within one transaction, so the holder that is read is the one that
// gets replaced. The outcome text is kept outside the callback because it is printed only after
// the transaction has ended.
int reviewer(const QString &email, bool grant)
{
    QString outcome;
    const bool done = ZStoreDatabase::transaction([&](QSqlDatabase &tx) {
        const qint64 account = accountOfEmail(tx, email);
        if (account < 0) {
            outcome = QStringLiteral("no account has the e-mail address %1").arg(email);
            return false;
        }
        const qint64 holder = ZStoreAccounts::roleAccount(tx, ZStoreAccounts::kReviewerRole);
        // setRoleAccount with -1 removes the role from whoever holds it, so revoking is refused
        // unless the named account is the holder. With no holder, roleAccount gives -1, which
        // matches no account, and this refuses as well.
        if (!grant && holder != account) {
            outcome = QStringLiteral("%1 does not hold the reviewer's role").arg(email);
            return false;
        }
        if (!ZStoreAccounts::setRoleAccount(tx, ZStoreAccounts::kReviewerRole,
                                            grant ? account : -1))
            return false;
        outcome = grant
            ? QStringLiteral("%1 (account %2) reviews uploaded packages from its next login")
                  .arg(email)
                  .arg(account)
            : QStringLiteral("%1 (account %2) no longer reviews uploaded packages")
                  .arg(email)
                  .arg(account);
        // The former holder was read before the change, since the single role row has been
        // overwritten by now. Granting to the present holder again adds nothing to the message.
        if (grant && holder >= 0 && holder != account)
            outcome += QStringLiteral("; account %1 no longer does").arg(holder);
        return true;
    });
    // setRoleAccount gives no reason when it fails, so the outcome is still empty then and the
    // general text stands in.
    if (!done)
        return failed(outcome.isEmpty() ? QStringLiteral("the database refused the change")
                                        : outcome);
    say(outcome);
    return 0;
}

int seed(const QString &seedDir, const QString &dataDir)
{
    QString error;
    switch (ZStoreSeed::seed(seedDir, dataDir, &error)) {
    case ZStoreSeed::Result::Seeded:
        say(QStringLiteral("seeded the catalogue from %1").arg(seedDir));
        return 0;
    // A catalogue that is already filled ends with 0, so seeding can be repeated in a start-up
    // script without counting as an error.
    case ZStoreSeed::Result::AlreadyFilled:
        say(QStringLiteral("the catalogue already holds categories or packages; nothing added"));
        return 0;
    case ZStoreSeed::Result::Failed:
        break;
    }
    return failed(QStringLiteral("seed: %1").arg(error));
}

// Names of tables and columns read from a file are used only when they are plain names that
// the target's own schema has.
bool plainName(const QString &name)
{
    // At most 63 characters, and no quote, space or capital among them, which is what lets quoted
    // wrap a name without escaping anything.
    static const QRegularExpression shape(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    return shape.match(name).hasMatch();
}

// Adds the quotes without doubling any inside the name, so a name read from a file must have
// passed plainName first.
QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// -1 means the count failed. Callers compare with an expected number, which -1 never equals, so a
// failure stops them too.
qint64 countRows(QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM ") + quoted(table)) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

// Copies one table's rows, in the order the SQLite file added them, and checks the counts.
bool copyTable(QSqlDatabase &source, QSqlDatabase &target, const QString &table, qint64 *copied,
               QString *error)
{
    // The target's own rowid column is left out of the known names: the insert does not mention it
    // and the database fills it in.
    QSqlQuery targetColumns(target);
    if (!ZStoreDatabase::run(targetColumns,
                             QStringLiteral("SELECT column_name FROM information_schema.columns"
                                            " WHERE table_schema = current_schema()"
                                            " AND table_name = ? AND column_name <> 'rowid'"),
                             { table })) {
        *error = targetColumns.lastError().text();
        return false;
    }
    QStringList known;
    while (targetColumns.next())
        known.append(targetColumns.value(0).toString());
    QSqlQuery sourceColumns(source);
    if (!sourceColumns.exec(QStringLiteral("PRAGMA table_info(") + quoted(table) +
                            QLatin1Char(')'))) {
        *error = sourceColumns.lastError().text();
        return false;
    }
    QStringList columns;
    while (sourceColumns.next()) {
        const QString column = sourceColumns.value(1).toString();
        // A source column the target lacks stops the copy, so no data is dropped unnoticed. A
        // target column the source lacks is not an error and gets its default.
        if (!plainName(column) || !known.contains(column)) {
            *error = QStringLiteral("the column %1.%2 is not of this program's schema")
                         .arg(table, column);
            return false;
        }
        columns.append(column);
    }
    QStringList quotedColumns;
    for (const QString &column : qAsConst(columns))
        quotedColumns.append(quoted(column));
    QSqlQuery rows(source);
    // Rows are read once from front to back, so the query need not keep those already passed in
    // memory.
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                       .arg(quotedColumns.join(QLatin1String(", ")), quoted(table)))) {
        *error = rows.lastError().text();
        return false;
    }
    QStringList marks;
    // One mark per column, in the same column order as the SELECT, so value i of a row binds to
    // mark i of the insert.
    for (int i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    // Prepared once for the whole table. Each row binds all the marks again, so nothing carries
    // over from the row before.
    QSqlQuery insert(target);
    if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoted(table), quotedColumns.join(QLatin1String(", ")),
                                 marks.join(QLatin1String(", "))))) {
        *error = insert.lastError().text();
        return false;
    }
    qint64 count = 0;
    while (rows.next()) {
        for (int i = 0; i < columns.size(); ++i)
            insert.bindValue(i, rows.value(i));
        if (!insert.exec()) {
            *error = QStringLiteral("%1: %2").arg(table, insert.lastError().text());
            return false;
        }
        ++count;
    }
    // New rows on PostgreSQL continue after the copied ids.
    if (columns.contains(QStringLiteral("id"))) {
        // The third argument false makes the given number itself the next id: with a highest id of
        // 41 the sequence is set to 42 and the next row gets 42. An empty table gives COALESCE 0,
        // plus 1, so it starts at 1.
        QSqlQuery sequence(target);
        if (!ZStoreDatabase::run(sequence,
                                 QStringLiteral("SELECT setval(pg_get_serial_sequence(?, 'id'),"
                                                " (SELECT COALESCE(max(id), 0) + 1 FROM %1),"
                                                " false)")
                                     .arg(quoted(table)),
                                 { table })) {
            *error = sequence.lastError().text();
            return false;
        }
    }
    // Both sides are counted again by the databases and compared with the loop's own count, which
    // catches a read that ended early as well as rows that did not arrive. A failed count is -1
    // and differs too.
    const qint64 sourceCount = countRows(source, table);
    const qint64 targetCount = countRows(target, table);
    if (sourceCount != count || targetCount != count) {
        *error = QStringLiteral("%1: %2 rows in the SQLite file, %3 copied, %4 in the database")
                     .arg(table)
                     .arg(sourceCount)
                     .arg(count)
                     .arg(targetCount);
        return false;
    }
    *copied = count;
    return true;
}

// Copies every table in one target transaction and then renames the SQLite file. A failure before
// the rename leaves that file under its own name; once the copy has succeeded the rows stay in the
// new database whatever happens to the rename.
int migrate(const QString &sqliteDir, const QString &url)
{
    const QString sqlitePath = QDir(sqliteDir).filePath(kSqliteName);
    if (!QFileInfo(sqlitePath).isFile())
        return failed(QStringLiteral("migrate: %1 does not exist").arg(sqlitePath));
    QString error;
    // The SQLite store is brought to this program's schema first, so both have the same
    // tables and columns.
    if (!ZStoreDatabase::open(sqlitePath, &error))
        return failed(QStringLiteral("migrate: %1: %2").arg(sqlitePath, error));
    ZStoreDatabase::Postgres postgres;
    // Opened after the SQLite store, because connection() and transaction() below must work on
    // PostgreSQL.
    if (!ZStoreDatabase::readUrl(url, &postgres, &error) || !ZStoreDatabase::open(postgres, &error))
        return failed(QStringLiteral("migrate: %1").arg(error));

    const QString sourceName = QStringLiteral("zekra-store-migrate-source");
    // The inner block ends before removeDatabase: Qt wants no connection object or query on a name
    // to be alive when it is removed. A failed copy therefore sets code and is returned after the
    // block.
    int code = 0;
    {
        QSqlDatabase source = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), sourceName);
        source.setDatabaseName(sqlitePath);
        // Connection options take effect at open, so they are set before it. Read-only keeps the
        // copy from changing its source.
        source.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlDatabase target = ZStoreDatabase::connection();
        QStringList tables;
        QSqlQuery list(source);
        if (!source.open() ||
            !list.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"
                                      " AND name NOT LIKE 'sqlite_%' ORDER BY rowid")))
            return failed(QStringLiteral("migrate: cannot read %1").arg(sqlitePath));
        while (list.next())
            tables.append(list.value(0).toString());
        // Ends the listing statement, so it is no longer active on the connection when the
        // transaction begins.
        list.finish();
        // One read of the SQLite file: the copy is of one moment.
        source.transaction();
        QStringList report;
        // All tables share this transaction, so an error in the last one also takes back the
        // tables copied before it.
        const bool copied = ZStoreDatabase::transaction([&](QSqlDatabase &tx) {
            for (const QString &table : qAsConst(tables)) {
                if (!plainName(table)) {
                    error =
                        QStringLiteral("the table %1 is not of this program's schema").arg(table);
                    return false;
                }
                // Checked inside the transaction, right before each table is copied. A failed
                // count, -1, stops the migration here as well.
                if (countRows(tx, table) != 0) {
                    error = QStringLiteral("the database already holds rows in %1: migrate "
                                           "into a new, empty database")
                                .arg(table);
                    return false;
                }
                qint64 count = 0;
                if (!copyTable(source, tx, table, &count, &error))
                    return false;
                report.append(QStringLiteral("%1 %2").arg(table).arg(count));
            }
            return true;
        });
        // Nothing was written to the source, so rolling back merely ends its read.
        source.rollback();
        source.close();
        if (!copied) {
            // An empty error means that no step of the copy reported one and the transaction
            // itself failed, so the connection's last error is shown.
            code = failed(QStringLiteral("migrate: %1; nothing was stored")
                              .arg(error.isEmpty() ? target.lastError().text() : error));
        } else {
            say(QStringLiteral("copied, rows checked: %1").arg(report.join(QLatin1String(", "))));
        }
    }
    QSqlDatabase::removeDatabase(sourceName);
    if (code != 0)
        return code;
    // The file stays, under a name a server on PostgreSQL does not take for a store it would
    // leave behind; the package and picture files stay where they are.
    {
        // The rename moves the main file alone, and a "-wal" file would stay behind under the old
        // name. The checkpoint first writes its contents into the main file; that needs write
        // access, hence a second connection without the read-only option.
        const QString checkpointName = QStringLiteral("zekra-store-migrate-checkpoint");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), checkpointName);
            db.setDatabaseName(sqlitePath);
            if (db.open())
                QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(checkpointName);
    }
    const QString kept = QDir(sqliteDir).filePath(kMigratedName);
    // A file kept from an earlier migration is never overwritten. The rows are already stored at
    // this point, so running migrate again would stop at the filled tables; the message asks for a
    // rename by hand instead.
    if (QFileInfo::exists(kept) || !QFile::rename(sqlitePath, kept))
        return failed(QStringLiteral("migrate: the rows are copied, but %1 could not be renamed "
                                     "to %2; rename it before starting a server on the database")
                          .arg(sqlitePath, kept));
    say(QStringLiteral("the SQLite file is kept as %1; start the servers with --data %2 "
                       "--database %3")
            .arg(kept, QDir(sqliteDir).absolutePath(), url));
    return 0;
}

// Writes the database copy, the archive of the data folder and then the manifest. The data folder
// is needed with PostgreSQL too, since the files live there. Opening the store first brings it to
// the current schema, which is the version the manifest records.
int backup(const QString &folder, const QString &dataDir, const QString &url)
{
    QString error;
    if (dataDir.isEmpty())
        return failed(QStringLiteral("backup: --data DIR is needed"));
    if (!openStore(dataDir, url, &error))
        return failed(QStringLiteral("backup: %1").arg(error));
    if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), 0700) != 0)
        return failed(QStringLiteral("backup: cannot make the folder %1").arg(folder));
    const QDir target(folder);
    // Tested before anything is written, so an earlier backup in the folder is left alone.
    if (target.exists(kManifestName) || target.exists(kFilesName))
        return failed(QStringLiteral("backup: %1 already holds a backup").arg(folder));

    // The database first, then the files: every file a row names is in the archive.
    if (url.isEmpty()) {
        const QString copy = target.filePath(kSqliteName);
        QSqlQuery query(ZStoreDatabase::connection());
        // SQLite writes a consistent copy of the live database, as its backup does.
        if (!ZStoreDatabase::run(query, QStringLiteral("VACUUM INTO ?"), { copy }))
            return failed(QStringLiteral("backup: %1").arg(query.lastError().text()));
        ownerOnly(copy);
    } else {
        ZStoreDatabase::Postgres postgres;
        // The result is not tested because openStore has already read the same URL successfully.
        ZStoreDatabase::readUrl(url, &postgres, &error);
        QProcessEnvironment environment;
        QStringList arguments = postgresArguments(postgres, &environment);
        // The custom format is an archive that pg_restore reads; a plain SQL dump would not work
        // with restore.
        arguments << QStringLiteral("--format=custom")
                  << QStringLiteral("--file=") + target.filePath(kDumpName)
                  << QStringLiteral("--dbname=") + postgres.name;
        if (!runProgram(QStringLiteral("pg_dump"), arguments, environment, &error))
            return failed(QStringLiteral("backup: %1").arg(error));
        ownerOnly(target.filePath(kDumpName));
    }
    // tar archives "." and so names its members "./...", which the exclusions have to match. The
    // live database and its -wal and -shm files are left out because the copy made above takes
    // their place; extracting them would overwrite the restored one.
    const QStringList tar = {
        QStringLiteral("--create"),
        QStringLiteral("--gzip"),
        QStringLiteral("--file=") + target.filePath(kFilesName),
        QStringLiteral("--directory=") + dataDir,
        QStringLiteral("--exclude=./") + kSqliteName,
        QStringLiteral("--exclude=./") + kSqliteName + QStringLiteral("-wal"),
        QStringLiteral("--exclude=./") + kSqliteName + QStringLiteral("-shm"),
        QStringLiteral("."),
    };
    if (!runProgram(QStringLiteral("tar"), tar, QProcessEnvironment::systemEnvironment(), &error))
        return failed(QStringLiteral("backup: %1").arg(error));
    ownerOnly(target.filePath(kFilesName));
    // restore reads just the "database" entry; the other two tell a person what the folder holds.
    const QJsonObject manifest {
        { QStringLiteral("database"),
          url.isEmpty() ? QStringLiteral("sqlite") : QStringLiteral("postgresql") },
        { QStringLiteral("schema"), ZStoreDatabase::schemaVersion() },
        { QStringLiteral("created"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate) },
    };
    QFile file(target.filePath(kManifestName));
    // Written data may sit in QFile's buffer, so flush is part of the test: a full disk shows up
    // here and not unnoticed at close.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(manifest).toJson()) < 0 ||
        !file.flush())
        return failed(QStringLiteral("backup: cannot write %1").arg(file.fileName()));
    file.close();
    ownerOnly(file.fileName());
    say(QStringLiteral("backed up to %1").arg(QDir(folder).absolutePath()));
    return 0;
}

// Makes all its refusals before it writes: the manifest must exist, its kind of database must fit
// the options, and the data folder must hold no store. The database comes next, then the files,
// and the store is opened at the end to prove that it can be.
int restore(const QString &folder, const QString &dataDir, const QString &url)
{
    if (dataDir.isEmpty())
        return failed(QStringLiteral("restore: --data DIR is needed"));
    const QDir source(folder);
    QFile manifestFile(source.filePath(kManifestName));
    if (!manifestFile.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("restore: %1 holds no backup").arg(folder));
    const QJsonObject manifest = QJsonDocument::fromJson(manifestFile.readAll()).object();
    const bool postgresBackup =
        manifest.value(QStringLiteral("database")).toString() == QLatin1String("postgresql");
    // Equal values are the two mismatches: a PostgreSQL backup without a URL is true == true, and
    // an SQLite backup with one is false == false.
    if (postgresBackup == url.isEmpty())
        return failed(postgresBackup
                          ? QStringLiteral("restore: the backup is of a PostgreSQL database: "
                                           "give --database URL")
                          : QStringLiteral("restore: the backup is of an SQLite store: restore "
                                           "it without --database (then migrate if wanted)"));
    // A store is never restored over another.
    const QDir data(dataDir);
    // Either file marks a store: with PostgreSQL the data folder has no SQLite file, so server.key
    // is looked for as well.
    if (data.exists(QStringLiteral("server.key")) || data.exists(kSqliteName))
        return failed(QStringLiteral("restore: the data folder %1 already holds a store; "
                                     "restore into a new folder")
                          .arg(dataDir));
    if (!QDir().mkpath(dataDir) || ::chmod(QFile::encodeName(dataDir).constData(), 0700) != 0)
        return failed(QStringLiteral("restore: cannot make the data folder %1").arg(dataDir));
    QString error;
    if (postgresBackup) {
        ZStoreDatabase::Postgres postgres;
        if (!ZStoreDatabase::readUrl(url, &postgres, &error))
            return failed(QStringLiteral("restore: %1").arg(error));
        QProcessEnvironment environment;
        QStringList arguments = postgresArguments(postgres, &environment);
        // In one transaction that fails on the first error: a database that already holds
        // the store's tables is left as it was.
        arguments << QStringLiteral("--no-owner") << QStringLiteral("--no-privileges")
                  << QStringLiteral("--exit-on-error") << QStringLiteral("--single-transaction")
                  << QStringLiteral("--dbname=") + postgres.name << source.filePath(kDumpName);
        if (!runProgram(QStringLiteral("pg_restore"), arguments, environment, &error))
            return failed(QStringLiteral("restore: %1").arg(error));
    } else {
        const QString copy = data.filePath(kSqliteName);
        // QFile::copy does not replace an existing file. The mode is narrowed afterwards, because
        // the copy takes over the permissions of its source.
        if (!QFile::copy(source.filePath(kSqliteName), copy) || !ownerOnly(copy))
            return failed(QStringLiteral("restore: cannot copy the database into %1").arg(dataDir));
    }
    // The extracted files belong to the user who runs the restore and follow its umask, even when
    // that is root, for whom tar would otherwise bring back the recorded owners and modes.
    const QStringList tar = {
        QStringLiteral("--extract"),
        QStringLiteral("--gzip"),
        QStringLiteral("--file=") + source.filePath(kFilesName),
        QStringLiteral("--directory=") + dataDir,
        QStringLiteral("--no-same-owner"),
        QStringLiteral("--no-same-permissions"),
    };
    if (!runProgram(QStringLiteral("tar"), tar, QProcessEnvironment::systemEnvironment(), &error))
        return failed(QStringLiteral("restore: %1").arg(error));
    // A backup of an older program is brought to this one's schema.
    if (!openStore(dataDir, url, &error))
        return failed(QStringLiteral("restore: %1").arg(error));
    // Taken after openStore, so the counts come from the restored store in its current schema.
    QSqlDatabase db = ZStoreDatabase::connection();
    say(QStringLiteral("restored %1 accounts and %2 packages into %3")
            .arg(countRows(db, QStringLiteral("accounts")))
            .arg(countRows(db, QStringLiteral("packages")))
            .arg(url.isEmpty() ? dataDir : url));
    return 0;
}
} // namespace

// Prefers the installed folder, recognised by its catalogue.json. The folder beside the program is
// returned without a test, so a missing one is noticed when the seeding tries to read it.
QString ZStoreAdmin::defaultSeedDir()
{
    const QDir program(QCoreApplication::applicationDirPath());
    const QString installed =
        QDir::cleanPath(program.filePath(QStringLiteral(ZEKRA_STORE_SEED_RELATIVE)));
    if (QFileInfo(QDir(installed).filePath(QStringLiteral("catalogue.json"))).isFile())
        return installed;
    return program.filePath(QStringLiteral("store-seed"));
}

// Answers whether a server on PostgreSQL may start with this data folder: true when no SQLite file
// is there, or when it has no accounts. migrate renames the file it has copied, so a migrated
// folder passes at the first test.
bool ZStoreAdmin::sqliteStoreMoved(const QString &dataDir, QString *error)
{
    const QString path = QDir(dataDir).filePath(kSqliteName);
    if (!QFileInfo(path).isFile())
        return true;
    const QString name = QStringLiteral("zekra-store-left-behind");
    qint64 accounts = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Read-only, so the check cannot alter the store it looks at. As in migrate, query and
        // connection end with the block before the name is removed.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("SELECT count(*) FROM accounts")) &&
            query.next())
            accounts = query.value(0).toLongLong();
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (accounts == 0)
        return true;
    *error = QStringLiteral("the data folder's %1 holds %2 accounts that a server on --database "
                            "would not see; move them first with: zekra-store-server admin "
                            "migrate --from-sqlite %3 --database URL")
                 .arg(path)
                 .arg(accounts)
                 .arg(dataDir);
    return false;
}

// Each command is matched together with its number of words, so a wrong count falls through to the
// last line like an unknown command. Migrate, backup and restore open their databases themselves;
// the others have the store opened here.
int ZStoreAdmin::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Operator's commands: grant-reviewer EMAIL, revoke-reviewer EMAIL, seed [DIR], migrate "
        "--from-sqlite DATA_DIR --database URL, backup DIR, restore DIR."));
    parser.addHelpOption();
    const QCommandLineOption dataOption(
        QStringLiteral("data"), QStringLiteral("The store's data folder."), QStringLiteral("DIR"));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"),
        QStringLiteral("The store's PostgreSQL database (as the server's --database); "
                       "default: the SQLite file in the data folder."),
        QStringLiteral("URL"));
    const QCommandLineOption fromSqliteOption(
        QStringLiteral("from-sqlite"),
        QStringLiteral("migrate: the data folder of the SQLite store to copy."),
        QStringLiteral("DATA_DIR"));
    parser.addOptions({ dataOption, databaseOption, fromSqliteOption });
    QStringList all = arguments;
    // QCommandLineParser takes the first entry for the program's name and skips it; without this
    // the command word would be lost.
    all.prepend(QStringLiteral("zekra-store-server admin"));
    // parse returns its errors and leaves the help to the code below, whereas process would print
    // and end the program itself.
    if (!parser.parse(all))
        return failed(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        say(parser.helpText());
        return 0;
    }
    const QStringList words = parser.positionalArguments();
    // value gives an empty string when the word is absent, so a call without any command needs no
    // check of its own.
    const QString command = words.value(0);
    const QString argument = words.value(1);
    // Made absolute only when given: QDir of an empty path means the current folder, and a
    // forgotten --data would pass the later tests for an empty one.
    const QString dataDir =
        parser.isSet(dataOption) ? QDir(parser.value(dataOption)).absolutePath() : QString();
    const QString url = parser.value(databaseOption);
    // Counts the command word too: needs(2) is a command with one argument.
    const auto needs = [&](int count) { return words.size() == count; };

    QString error;
    if ((command == QLatin1String("grant-reviewer") ||
         command == QLatin1String("revoke-reviewer")) &&
        needs(2)) {
        if (!openStore(dataDir, url, &error))
            return failed(error);
        return reviewer(argument, command == QLatin1String("grant-reviewer"));
    }
    if (command == QLatin1String("seed") && (needs(1) || needs(2))) {
        if (dataDir.isEmpty())
            return failed(QStringLiteral("seed: --data DIR is needed (the files go there)"));
        if (!openStore(dataDir, url, &error))
            return failed(error);
        // With --database the catalogue's rows go to PostgreSQL while its files still go to the
        // data folder, so seed takes both options together.
        return seed(argument.isEmpty() ? defaultSeedDir() : QDir(argument).absolutePath(), dataDir);
    }
    if (command == QLatin1String("migrate") && needs(1) && parser.isSet(fromSqliteOption) &&
        !url.isEmpty())
        return migrate(QDir(parser.value(fromSqliteOption)).absolutePath(), url);
    if (command == QLatin1String("backup") && needs(2))
        return backup(QDir(argument).absolutePath(), dataDir, url);
    if (command == QLatin1String("restore") && needs(2))
        return restore(QDir(argument).absolutePath(), dataDir, url);
    return failed(QStringLiteral("unknown or incomplete command; see zekra-store-server admin "
                                 "--help"));
}
