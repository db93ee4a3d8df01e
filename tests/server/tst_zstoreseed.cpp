// The store server's demo catalogue: "--seed" and "--seed-dir" fill an empty database from the
// seed folder made at build time beside the server, a second run adds nothing, the seeded
// packages import into an empty library as packages of their own, and a damaged seed folder
// is refused without a row or file written.
#include "ZStoreServerFixture.h"
#include "ZTestFiles.h"
#include "ZTestResourceLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <sys/types.h>

namespace {

using ZTestFiles::readBytes;
using ZTestFiles::writeBytes;

// Runs the store server as a child process and compares what it serves, stores and leaves on disk
// with the catalogue.json of a seed folder. ServerRun owns one process: start() waits for the
// first line and yields the port, requests go to that port, and stop() or finish() ends the run
// before rows and files are read. The helpers turn folders into values that can be compared,
// either file bytes by path or sets of GUIDs. Each test starts a server of its own, so the tests
// share no more than the core started in initTestCase().
const QByteArray kCategories = "/api/v1/store/categories";

// Found from the test program's own folder, so the working folder of the test run does not matter.
QString builtSeed()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/store-seed");
}

// Text that does not parse gives an empty object and no error, so callers check for a least number
// of entries before they rely on it.
QJsonObject catalogueOf(const QString &seed)
{
    return QJsonDocument::fromJson(readBytes(seed + QStringLiteral("/catalogue.json"))).object();
}

// Every file below folder (relative path) with its bytes.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // QMap keeps its keys sorted, so two snapshots are equal whatever order the iterator visits
    // the files in.
    QMap<QString, QByteArray> files;
    // Hidden files count too, so a leftover dot file shows as a difference. Empty folders do not
    // appear, and a folder that does not exist gives an empty map.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readBytes(path));
    }
    return files;
}

// The GUIDs in the path names below folder and in its index and info files: the package's
// own, its categories' and its items'.
QSet<QString> guidsIn(const QString &folder)
{
    // Not anchored, so a GUID is also found inside a longer name or between braces.
    static const QRegularExpression guid(QStringLiteral(
        "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"));
    QSet<QString> guids;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The search uses the relative path, so a GUID in the name of a folder above the given one
        // is not picked up.
        QString text = QDir(folder).relativeFilePath(path);
        // Other files count by their path only. The contents follow the path without a separator,
        // which cannot make up a false GUID: the path ends in "n" or "i" here, and neither is a
        // hex digit.
        if (path.endsWith(QLatin1String("index.json")) || path.endsWith(QLatin1String(".ini")))
            text += QString::fromUtf8(readBytes(path));
        auto matches = guid.globalMatch(text);
        // Upper case makes two spellings of one GUID a single member, so callers must look up
        // GUIDs in upper case as well.
        while (matches.hasNext())
            guids.insert(matches.next().captured(0).toUpper());
    }
    return guids;
}

// Stops at the first failure and leaves the files copied so far. QFile::copy() does not overwrite,
// so the target must not hold these files yet. Hidden files and empty folders are left out, and a
// source without files gives true.
bool copyTree(const QString &source, const QString &target)
{
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // With source /s and target /t, the file /s/packages/a.zpk goes to /t/packages/a.zpk.
        const QString copy = QDir(target).filePath(QDir(source).relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(copy).absolutePath()) || !QFile::copy(file, copy))
            return false;
    }
    return true;
}

// The server run with the given arguments; stop() sends SIGTERM and returns the exit code.
class ServerRun
{
public:
    // The port from the first line, or 0 when the server ended or printed something else.
    int start(const QString &program, const QStringList &arguments,
              const QString &workingFolder = QString())
    {
        // A relative program path inside a shell command is resolved from this folder, which
        // readmeCommands() needs for "build/bin/...".
        if (!workingFolder.isEmpty())
            m_process.setWorkingDirectory(workingFolder);
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(10000))
            return 0;
        // One read may bring only part of the line, so this waits until a line end is there. The
        // wait fails when the process ends or stays silent for 15 seconds, which also ends the
        // loop, and readLine() then takes whatever came.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(15000)) { }
        const QByteArray first = m_process.readLine().trimmed();
        const QByteArray prefix = "listening on 127.0.0.1:";
        return first.startsWith(prefix) ? first.mid(prefix.size()).toInt() : 0;
    }
    int stop()
    {
        // SIGTERM lets the server run its own shutdown and choose its exit code, while
        // QProcess::kill() would send SIGKILL and leave none to check.
        if (m_process.state() == QProcess::Running)
            ::kill(pid_t(m_process.processId()), SIGTERM);
        // Meant for a server that still runs: waitForFinished() returns false for a process
        // already known to have ended, so the result is then -1 whatever its exit code was.
        if (!m_process.waitForFinished(15000))
            return -1;
        // A process ended by a signal counts as a crash and gives -1, so 0 means that the server
        // handled SIGTERM and returned by itself.
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    // For a server that ends by itself.
    int finish()
    {
        // The state is asked first because start() may already have noticed the end while it
        // waited for the first line, and waitForFinished() would then report a failure.
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(30000))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    // Takes the text out of the buffer, so a second call returns only what has arrived since.
    QByteArray errors() { return m_process.readAllStandardError(); }
    ~ServerRun()
    {
        // A failed check returns from the test at once, possibly with the server still running.
        // Where the ServerRun is declared after the store fixture it is destroyed first, so the
        // process is gone before its data folder and database are.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
};

} // namespace

// QtTest calls the private slots by name: a slot ending in _data() fills a table, and the test it
// belongs to runs once for each row. A failed check in initTestCase() skips the tests.
class TestZStoreSeed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(builtSeed() + QStringLiteral("/catalogue.json")).isFile(),
                 "the build makes store-seed beside the server");
        QVERIFY(m_core.start());
    }
    void cleanupTestCase() { m_core.stop(); }

    // "--seed" on an empty data folder: the categories reply carries the seed's titles, uses,
    // colours and sub-titles; a second "--seed" leaves rows and files as they were; the author
    // of the packages cannot log in.
    void seedTwice()
    {
        // The fixture supplies the data folder and the database, and ServerRun starts the server.
        // Both runs get the same arguments, so the second one meets what the first left behind.
        ZStoreServerFixture store;
        // Port 0 lets the system pick a free port, which start() reads back from the first line.
        const QStringList arguments =
            QStringList { QStringLiteral("--data"), store.dataDir(), QStringLiteral("--port"),
                          QStringLiteral("0"), QStringLiteral("--seed") } +
            store.databaseArguments();
        const QJsonObject catalogue = catalogueOf(builtSeed());
        QJsonArray titles;
        QJsonArray uses;
        QJsonArray colors;
        QJsonObject subTitles;
        // Builds the expected reply in its own shape: titles, uses and colours are parallel arrays
        // in which entry i belongs to category i, while sub-titles are an object keyed by title.
        for (const QJsonValue &value : catalogue.value(QStringLiteral("categories")).toArray()) {
            const QJsonObject category = value.toObject();
            titles.append(category.value(QStringLiteral("title")));
            uses.append(category.value(QStringLiteral("use")));
            colors.append(category.value(QStringLiteral("color")));
            subTitles.insert(category.value(QStringLiteral("title")).toString(),
                             category.value(QStringLiteral("subTitles")));
        }
        // Without this an empty catalogue would match an empty reply, and the comparisons below
        // would prove nothing.
        QVERIFY(titles.size() >= 3);

        // The checks below pick tables by position: 0 is accounts, 3 packages, 5 package_tags and
        // 6 package_relations. A new table belongs at the end, or those numbers must change with
        // it.
        const QString tables[] = { "accounts",         "categories",        "category_sub_titles",
                                   "packages",         "package_overviews", "package_tags",
                                   "package_relations" };
        QList<QList<QVariantMap>> firstRows;
        QMap<QString, QByteArray> firstFiles;
        for (int run = 0; run < 2; ++run) {
            ServerRun server;
            const int port = server.start(ZStoreServerFixture::programPath(), arguments);
            QVERIFY2(port > 0, server.errors().constData());
            const auto reply = ZStoreServerFixture::send(
                port, ZStoreServerFixture::formRequest("GET", kCategories));
            QCOMPARE(reply.statusCode, QStringLiteral("s000005"));
            // The adverts are served as the seed has them.
            const auto advert = ZStoreServerFixture::send(
                port, ZStoreServerFixture::formRequest("GET", "/other/HomeAd/01.jpg"));
            QCOMPARE(advert.httpStatus, 200);
            QCOMPARE(advert.header("Content-Type"), QByteArray("image/jpeg"));
            QCOMPARE(advert.body, readBytes(builtSeed() + QStringLiteral("/other/HomeAd/01.jpg")));
            const QJsonObject message = reply.json.value(QStringLiteral("message")).toObject();
            QCOMPARE(message.value(QStringLiteral("titles")).toArray(), titles);
            QCOMPARE(message.value(QStringLiteral("uses")).toArray(), uses);
            QCOMPARE(message.value(QStringLiteral("colors")).toArray(), colors);
            QCOMPARE(message.value(QStringLiteral("subTitles")).toObject(), subTitles);
            // The author has a random key: neither an empty password nor its name logs in.
            const QString author = catalogue.value(QStringLiteral("author")).toString();
            // The password goes out as the hex MD5 digest of its text. What counts is that no
            // session cookie comes back, whatever status the reply has.
            for (const QByteArray &password : { QByteArray(), author.toUtf8() }) {
                const auto login = ZStoreServerFixture::send(
                    port,
                    ZStoreServerFixture::formRequest(
                        "PUT", "/api/v1/user/login",
                        "nep=" + QUrl::toPercentEncoding(author) + "&password=" +
                            QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex()));
                QVERIFY(login.setCookie("zekra_session").isEmpty());
            }
            // Rows and files are read only after the server has ended, so nothing is still being
            // written.
            QCOMPARE(server.stop(), 0);

            // Whole rows are kept, so a key or a time that the second seeding renewed would show
            // as a difference, not just an added row.
            QList<QList<QVariantMap>> rows;
            for (const QString &table : tables)
                rows << store.rows(QStringLiteral("SELECT * FROM ") + table);
            QMap<QString, QByteArray> files =
                snapshot(store.dataDir() + QStringLiteral("/packages"));
            const QMap<QString, QByteArray> pictures =
                snapshot(store.dataDir() + QStringLiteral("/packageDes"));
            for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
                files.insert(it.key(), it.value());
            const QMap<QString, QByteArray> adverts =
                snapshot(store.dataDir() + QStringLiteral("/other/HomeAd"));
            // The prefix keeps an advert such as 01.jpg apart from a package or picture with the
            // same relative path, whose entry insert() would replace.
            for (auto it = adverts.cbegin(); it != adverts.cend(); ++it)
                files.insert(QStringLiteral("HomeAd/") + it.key(), it.value());
            if (run == 0) {
                // One account only, the author of the packages. It also makes first() valid on
                // these rows further down.
                QCOMPARE(rows.at(0).size(), 1);
                QCOMPARE(rows.at(3).size(),
                         catalogue.value(QStringLiteral("packages")).toArray().size());
                QVERIFY(!rows.at(5).isEmpty());
                QVERIFY(!rows.at(6).isEmpty());
                QCOMPARE(rows.at(0).first().value("derived_key").toByteArray().size(), 32);
                firstRows = rows;
                firstFiles = files;
            } else {
                QCOMPARE(rows, firstRows);
                QCOMPARE(files, firstFiles);
            }
        }
        // The five advert pictures are JPEG files "01.jpg" ... "05.jpg" in place.
        QJsonArray advertNames;
        for (int number = 1; number <= 5; ++number)
            advertNames.append(QStringLiteral("0%1.jpg").arg(number));
        QCOMPARE(catalogue.value(QStringLiteral("adverts")).toArray(), advertNames);
        for (const QJsonValue &advert : qAsConst(advertNames)) {
            const QByteArray bytes =
                firstFiles.value(QStringLiteral("HomeAd/") + advert.toString());
            // A JPEG file begins with the marker FF D8, followed by the FF of the next marker. A
            // missing file gives empty bytes here and so fails as well.
            QVERIFY2(bytes.startsWith("\xFF\xD8\xFF"), qPrintable(advert.toString()));
        }
    }

    // Each seeded package file has its catalogue MD5 and size, imports into an empty library
    // through the core, and shares no package, category or item GUID with the shipped library.
    void packagesImport()
    {
        ZStoreServerFixture store;
        ServerRun server;
        QVERIFY(server.start(ZStoreServerFixture::programPath(),
                             QStringList { QStringLiteral("--data"), store.dataDir(),
                                           QStringLiteral("--port"), QStringLiteral("0"),
                                           QStringLiteral("--seed-dir"), builtSeed() } +
                                 store.databaseArguments()) > 0);
        // The server was needed only to fill the folder and the database, and the rest of the test
        // reads what it left.
        QCOMPARE(server.stop(), 0);

        const QSet<QString> shipped = guidsIn(qEnvironmentVariable("ZEKRA_TEST_SOURCE_DIR") +
                                              QStringLiteral("/../library/Resource/Packages"));
        // A wrong path would give an empty set, which intersects with nothing, and the checks for
        // shared GUIDs would then pass without comparing anything.
        QVERIFY(shipped.size() > 20);
        const QList<QVariantMap> packages =
            store.rows(QStringLiteral("SELECT md5, size, local_guid, file_name, kind, price"
                                      " FROM packages ORDER BY id"));
        QVERIFY(packages.size() >= 4);
        QSet<QString> kinds;
        bool paid = false;
        bool free = false;
        ZTestResourceLibrary library;
        QVERIFY(library.start());
        // GUIDs of the packages imported so far, so that each further package is compared with the
        // shipped library and with the seeded ones before it.
        QSet<QString> seen;
        for (const QVariantMap &row : packages) {
            const QString name = row.value("file_name").toString();
            const QString file = store.dataDir() + QStringLiteral("/packages/") + name;
            const QByteArray bytes = readBytes(file);
            QCOMPARE(QString::fromLatin1(
                         QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()),
                     row.value("md5").toString());
            QCOMPARE(qint64(bytes.size()), row.value("size").toLongLong());
            // In the next statement the conditional names one of the two variables: a price of 5
            // sets paid, a price of 0 sets free. Both must be set at the end.
            kinds.insert(row.value("kind").toString());
            (row.value("price").toInt() > 0 ? paid : free) = true;

            // The cast gives null for a null result as for an object of another class, so one
            // check covers both.
            auto *package = qobject_cast<ZResourcePackage *>(
                library.library->importPackage(QUrl::fromLocalFile(file)));
            QVERIFY2(package, qPrintable(name));
            const QString guid = row.value("local_guid").toString();
            QCOMPARE(package->guid(), guid);
            // Read from the package's folder in the library, so these are the GUIDs as imported
            // and not those in the file's name.
            const QSet<QString> guids = guidsIn(library.package(guid));
            // The package's own GUID and at least one item's.
            QVERIFY(guids.contains(guid.toUpper()));
            QVERIFY(guids.size() > 1);
            // intersect() changes the set it is called on, so the message works on a copy and
            // guids stays whole for the checks that follow.
            QVERIFY2(!guids.intersects(shipped),
                     qPrintable(name + QStringLiteral(": ") +
                                QStringList(QSet<QString>(guids).intersect(shipped).values())
                                    .join(QLatin1Char(' '))));
            QVERIFY2(!guids.intersects(seen), qPrintable(name));
            // Added only after the check, since the package would otherwise collide with itself.
            seen.unite(guids);
        }
        QVERIFY(kinds.contains(QStringLiteral("document")));
        QVERIFY(kinds.size() >= 3);
        QVERIFY(paid && free);
        // The library began empty, so an import that replaced an earlier package would leave fewer
        // packages than rows.
        QCOMPARE(library.library->packageList().size(), packages.size());
    }

    // A seed folder that does not hold what its catalogue says is refused: the server ends
    // with an error and the database holds no category, package or account.
    void refusedSeeds_data()
    {
        // The word picks the branch in refusedSeeds(). One that matches no branch leaves the copy
        // intact, and the test then fails because the server starts.
        QTest::addColumn<QString>("change");
        QTest::newRow("package file changed") << "bytes";
        QTest::newRow("package file missing") << "missing";
        QTest::newRow("file name climbs out") << "file";
        QTest::newRow("sub-folder climbs out") << "subDir";
        QTest::newRow("picture name climbs out") << "overview";
        QTest::newRow("advert name climbs out") << "advert";
        QTest::newRow("no catalogue") << "catalogue";
    }

    void refusedSeeds()
    {
        QFETCH(QString, change);
        QTemporaryDir folder;
        // One level below the temporary folder, so that names climbing out of the seed still end
        // inside that folder and are removed with it.
        const QString seed = folder.filePath(QStringLiteral("seed"));
        QVERIFY(copyTree(builtSeed(), seed));
        QJsonObject catalogue = catalogueOf(seed);
        QJsonArray packages = catalogue.value(QStringLiteral("packages")).toArray();
        // This is a copy, so changes to it reach the catalogue only through replace() and insert()
        // below. Damaging the last package leaves those before it in order, so the test also shows
        // that none of them is kept.
        QJsonObject last = packages.last().toObject();
        const QString lastFile =
            seed + QStringLiteral("/packages/") + last.value(QStringLiteral("file")).toString();
        const QString md5 = last.value(QStringLiteral("md5")).toString();
        // Each name climbing out reaches a file there, so only the name check refuses it.
        if (change == QLatin1String("bytes")) {
            QByteArray bytes = readBytes(lastFile);
            // XOR with 0x55 changes any byte, 0x00 to 0x55 or 0xFF to 0xAA. The size stays the
            // same, so only the content gives the damage away.
            bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x55);
            QVERIFY(writeBytes(lastFile, bytes));
        } else if (change == QLatin1String("missing")) {
            QVERIFY(QFile::remove(lastFile));
        } else if (change == QLatin1String("file")) {
            QVERIFY(QFile::copy(lastFile, seed + QStringLiteral("/outside.zpk")));
            last.insert(QStringLiteral("file"), QStringLiteral("../outside.zpk"));
        } else if (change == QLatin1String("subDir")) {
            // From seed/packageDes, "../../" leads to the temporary folder, where this copy of the
            // pictures waits under the same MD5 name.
            QVERIFY(
                copyTree(seed + QStringLiteral("/packageDes/seed/") + md5, folder.filePath(md5)));
            last.insert(QStringLiteral("subDir"), QStringLiteral("../../"));
        } else if (change == QLatin1String("overview")) {
            QVERIFY(writeBytes(seed + QStringLiteral("/packageDes/seed/x.png"), "x"));
            last.insert(QStringLiteral("overviews"), QJsonArray { QStringLiteral("../x.png") });
        } else if (change == QLatin1String("advert")) {
            // From other/HomeAd, "../01.jpg" is this file.
            QVERIFY(writeBytes(seed + QStringLiteral("/other/01.jpg"), "x"));
            catalogue.insert(QStringLiteral("adverts"), QJsonArray { QStringLiteral("../01.jpg") });
        }
        packages.replace(packages.size() - 1, last);
        catalogue.insert(QStringLiteral("packages"), packages);
        // The "catalogue" case has no branch above: its damage is the unreadable text written here
        // in place of the JSON.
        QVERIFY(writeBytes(seed + QStringLiteral("/catalogue.json"),
                           change == QLatin1String("catalogue")
                               ? QByteArray("not json")
                               : QJsonDocument(catalogue).toJson()));

        ZStoreServerFixture store;
        ServerRun server;
        // A result of 0 means that no "listening" line came, so the server gave up before it
        // announced a port.
        QCOMPARE(server.start(ZStoreServerFixture::programPath(),
                              QStringList { QStringLiteral("--data"), store.dataDir(),
                                            QStringLiteral("--port"), QStringLiteral("0"),
                                            QStringLiteral("--seed-dir"), seed } +
                                  store.databaseArguments()),
                 0);
        QCOMPARE(server.finish(), 1);
        // The message must mention the seed, which tells this refusal from a server that ended for
        // another reason.
        QVERIFY(server.errors().contains("seed"));
        for (const char *table : { "accounts", "categories", "packages" })
            QVERIFY2(store.rows(QStringLiteral("SELECT * FROM ") + QLatin1String(table)).isEmpty(),
                     table);
        // A folder that was never made gives an empty snapshot too, so the server may or may not
        // have created it.
        QVERIFY(snapshot(store.dataDir() + QStringLiteral("/packages")).isEmpty());
        QVERIFY(snapshot(store.dataDir() + QStringLiteral("/packageDes")).isEmpty());
        QVERIFY(snapshot(store.dataDir() + QStringLiteral("/other")).isEmpty());
        // These are the places the climbing names would reach on the data side:
        // packages/../outside.zpk, and packageDes/../../ followed by the MD5.
        QVERIFY(!QFileInfo::exists(store.dataDir() + QStringLiteral("/outside.zpk")));
        QVERIFY(!QFileInfo::exists(store.dataDir() + QStringLiteral("/../") + md5));
    }

    // The README's commands with "--seed", run as written but on a free port, answer the
    // goods route with the seeded packages.
    void readmeCommands()
    {
        QFile readme(qEnvironmentVariable("ZEKRA_TEST_SOURCE_DIR") +
                     QStringLiteral("/../README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        QString command;
        const QStringList lines = QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'));
        // The last matching line wins, so of several commands in the README the one with "--seed"
        // has to come last.
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("build/bin/zekra-store-server ")))
                command = line;
        }
        QVERIFY(command.contains(QLatin1String("--seed")));
        // replace() changes nothing when it does not find its text, so without this check a
        // reworded README would start the server on its fixed port.
        QVERIFY(command.contains(QLatin1String("--port 51018")));
        QTemporaryDir folder;
        // "build" in the working folder stands for this build tree.
        QVERIFY(QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/.."),
                            folder.filePath(QStringLiteral("build"))));
        command.replace(QLatin1String("--port 51018"), QLatin1String("--port 0"));
        // Replaces every "DIR" in the command, so these capitals must not occur in it with another
        // meaning.
        command.replace(QLatin1String("DIR"), folder.filePath(QStringLiteral("store")));
        ServerRun server;
        // With exec the shell turns into the server and keeps its process id, so the SIGTERM from
        // stop() reaches the server and not a shell around it.
        const int port = server.start(QStringLiteral("/bin/sh"),
                                      { QStringLiteral("-c"), QStringLiteral("exec ") + command },
                                      folder.path());
        QVERIFY(port > 0);
        // "%206" is an encoded space followed by 6, not the number 206.
        const auto reply = ZStoreServerFixture::send(
            port, ZStoreServerFixture::formRequest("GET", "/api/v1/store/goods?cateCount=%206"));
        QCOMPARE(server.stop(), 0);
        QCOMPARE(reply.statusCode, QStringLiteral("s000006"));
        const QJsonObject byTitle = reply.json.value(QStringLiteral("message")).toObject();
        QSet<QString> md5s;
        for (const QJsonValue &value :
             catalogueOf(builtSeed()).value(QStringLiteral("packages")).toArray())
            md5s.insert(value.toObject().value(QStringLiteral("md5")).toString());
        // Counts entries over all titles, so that an empty reply, for which the loops check
        // nothing, still fails.
        int listed = 0;
        for (const QString &title : byTitle.keys()) {
            for (const QJsonValue &package : byTitle.value(title).toArray()) {
                QVERIFY(md5s.contains(package.toObject().value(QStringLiteral("md5")).toString()));
                ++listed;
            }
        }
        QVERIFY(listed >= 4);
    }

private:
    ZekraCoreFixture m_core;
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it.
ZEKRA_TEST_MAIN(TestZStoreSeed)
#include "tst_zstoreseed.moc"
