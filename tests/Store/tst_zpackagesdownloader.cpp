// Package downloads into the core's resource library: five at a time with the rest waiting,
// cancels, installs from the store server with the author id and the catalogue marked, the
// redirection rule, hostile answers from a canned peer (a redirect loop, a body longer than
// the catalogue size, a changed file), and a paid package bought with credits.
#include "ZCannedReplyServer.h"
#include "ZStoreServerFixture.h"
#include "ZTestFiles.h"
#include "ZTestPackageBuilder.h"
#include "ZTestResourceLibrary.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "Store/StoreExport.h"
#include "Store/ZNetHelper.h"
#include "Store/ZPackage.h"
#include "Store/ZPackageDownloadCell.h"
#include "Store/ZPackagesDownloader.h"
#include "Store/ZStore.h"
#include "Store/ZUser.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QSignalSpy>
#include <QUuid>

#include <cmath>

namespace {

using ZTestFiles::readBytes;
using ZTestFiles::writeBytes;

// Upper limit in milliseconds for the QTRY waits. They return as soon as their condition holds, so
// only a failing test takes this long.
const int kWait = 30000;

// Gives lower-case hex. The tests pass it to addDownload1 as the expected checksum of a package,
// and paidPackage uses it as the password digest.
QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// A ".zpk" holding one symbol package with one item, exported from a library of its own.
QByteArray packageFile(const QString &guid)
{
    ZTestResourceLibrary source;
    // The chain stops at the first step that fails. The package and its item are written first and
    // the library starts last, so it starts with both on disk. A failure gives an empty array,
    // which callers can test with isEmpty().
    if (!ZTestTemplateLibrary::addPackage(source.resources(), guid, "Pack " + guid.left(8),
                                          "PT_Symbol") ||
        !ZTestPackageBuilder::addFavorite(source.package(guid) + "/Symbol", "Symbol", "sym",
                                          QUuid::createUuid().toString(QUuid::WithoutBraces),
                                          ZFavorite::FT_SYMBOL, "IMAGE") ||
        !source.start())
        return QByteArray();
    const QString file = source.dir.filePath("p.zpk");
    if (!source.library->exportPackage(QUrl::fromLocalFile(file), guid))
        return QByteArray();
    // The file lies in source's own directory, so its bytes are read while source is still alive.
    return readBytes(file);
}

// Upper case without braces. The same text goes into the exported package and later into
// installed() as the search key.
QString newGuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// A catalogue row of the category "下载" with a new package GUID.
ZStoreServerFixture::PackageRow catalogueRow(const QString &name)
{
    ZStoreServerFixture::PackageRow row;
    row.localGuid = newGuid();
    row.name = name;
    // Title and subtitle repeat the category that installsFromServer adds. Price and author id
    // stay at their defaults unless the caller sets them.
    row.cateTitle = QStringLiteral("下载");
    row.cateSubTitle = QStringLiteral("sub");
    row.description = QStringLiteral("a package");
    return row;
}

// Looks the package up in the running core's library. The cast gives null for a package that is
// not found as well as for an object of another type, so the result also serves as a yes or no.
ZResourcePackage *installed(const QString &guid)
{
    return qobject_cast<ZResourcePackage *>(resource().findPackageByLocalGuid(guid));
}

// Every file below folder with its bytes.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // Keys are paths relative to folder, so comparing two snapshots shows added, removed and
    // changed files. Empty folders do not appear.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readBytes(path));
    }
    return files;
}

// Lists the package files in the core's temporary folder, where running downloads keep theirs. An
// empty list means that finished, failed and cancelled downloads have removed them.
QStringList leftPackageFiles()
{
    return QDir(zekra().tempPath()).entryList({ QStringLiteral("*.zpk") }, QDir::Files);
}

// Keeps the order of the cells, so a comparison checks the order of the queue as well as its
// members.
QList<qlonglong> idsOf(const QList<QObject *> &cells)
{
    QList<qlonglong> ids;
    for (QObject *cell : cells)
        ids << cell->property("packageId").toLongLong();
    return ids;
}

} // namespace

// One store server, one core and one canned peer serve the whole run. A test that needs the peer
// points ZEKRA_STORE_URL at it, and cleanup() points it back to the store server and empties the
// peer, so request counts start from zero in the next test. Packages installed by one test stay in
// the library, which is why packages get new GUIDs.
class TestZPackagesDownloader : public QObject
{
    Q_OBJECT

public:
    // HOME is set here because the constructor runs before initTestCase() starts the core.
    TestZPackagesDownloader()
    {
        // The saved users file lives in the documents folder.
        qputenv("HOME", m_home.path().toUtf8());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        QVERIFY(m_core.start());
        QVERIFY(m_peer.start());
        m_serverUrl = m_server.url();
        // Makes sure the core talks to the test server. The same address is what cleanup()
        // restores after a test has used the peer.
        QCOMPARE(netHelper().packageServiceHost(), m_serverUrl);
    }

    // The core stopped with downloads running leaves no file behind.
    void cleanupTestCase()
    {
        qputenv("ZEKRA_STORE_URL", m_peer.url().toUtf8());
        // A silent peer takes requests without answering them, so both downloads are still running
        // when the core stops.
        m_peer.silent = true;
        downloader().addDownload1(21, md5Of("a"), 1, 10);
        downloader().addDownload1(22, md5Of("b"), 1, 10);
        QTRY_COMPARE_WITH_TIMEOUT(m_peer.targets.size(), 2, kWait);
        // The path is kept in a local because the folder is checked again after the core has
        // stopped, when zekra() should not be asked any more. For that reason leftPackageFiles()
        // is not used here.
        const QString temporary = zekra().tempPath();
        QCOMPARE(QDir(temporary).entryList({ "*.zpk" }, QDir::Files).size(), 2);
        m_core.stop();
        QCOMPARE(QDir(temporary).entryList({ "*.zpk" }, QDir::Files), QStringList());
        QCOMPARE(m_server.stop(), 0);
    }

    // Qt Test runs this after each test function and after each data row. It ends whatever a test
    // left behind, even one that failed halfway, and then checks that no temporary package file
    // remains.
    void cleanup()
    {
        for (QObject *cell : downloader().downloadList())
            downloader().cancelDownload(cell->property("packageId").toLongLong());
        // An aborted running cell may leave the list only after the event loop has run, so this
        // waits before the peer is reset.
        QTRY_VERIFY(downloader().downloadList().isEmpty());
        if (user().logined()) {
            // The spy exists before logout() is called, so the reply cannot be missed. Waiting for
            // it keeps a late reply from being counted by the next test's spy.
            QSignalSpy replies(&user(), &ZUser::replyInfoChanged);
            user().logout();
            QTRY_VERIFY_WITH_TIMEOUT(replies.count() > 0, kWait);
        }
        qputenv("ZEKRA_STORE_URL", m_serverUrl.toUtf8());
        m_peer.silent = false;
        m_peer.routes.clear();
        // Tests compare the number of targets exactly, so requests of an earlier test must not
        // stay in the list.
        m_peer.targets.clear();
        m_peer.requests.clear();
        QCOMPARE(leftPackageFiles(), QStringList());
    }

    // Five run and the rest wait in call order; duplicates and an empty md5 while fewer than
    // five run add nothing; cancels remove a waiting cell or abort a running one, which starts
    // the oldest waiting cell. Nothing of that reports a failure.
    void queueAndCancel()
    {
        qputenv("ZEKRA_STORE_URL", m_peer.url().toUtf8());
        m_peer.silent = true;
        ZPackagesDownloader &loader = downloader();
        QSignalSpy failed(&loader, &ZPackagesDownloader::downloadFailed);
        const QString md5 = md5Of("unused");

        // Three calls that must add nothing: an empty md5 while no download runs, a negative id
        // and a null package.
        loader.addDownload1(70, QString(), 1, 10);
        loader.addDownload1(-3, md5, 1, 10);
        loader.addDownload(nullptr);
        QVERIFY(loader.downloadList().isEmpty());

        for (qlonglong id = 1; id <= 6; ++id)
            loader.addDownload1(id, md5, 1, 10);
        // Id 3 is running and id 6 is waiting, so both kinds of duplicate are tried. Id 7 has an
        // empty md5 but is accepted, because five downloads already run and it only joins the
        // waiting cells.
        loader.addDownload1(3, md5, 1, 10);
        loader.addDownload1(6, md5, 1, 10);
        loader.addDownload1(7, QString(), 1, 10);
        QCOMPARE(idsOf(loader.downloadList()), (QList<qlonglong> { 1, 2, 3, 4, 5, 6, 7 }));
        QCOMPARE(loader.runningCells().size(), 5);
        // Seven cells are listed but only five requests may reach the peer. Waiting cells send
        // nothing.
        QTRY_COMPARE_WITH_TIMEOUT(m_peer.targets.size(), 5, kWait);
        for (ZPackageDownloadCell *cell : loader.runningCells())
            QVERIFY(QFileInfo::exists(cell->filePath()));

        // The spy starts here so that it counts the two cancels only. Removing 7 gives one change
        // and the unknown id 99 gives none.
        QSignalSpy listChanged(&loader, &ZPackagesDownloader::downloadListChanged);
        loader.cancelDownload(7);
        loader.cancelDownload(99);
        QCOMPARE(idsOf(loader.downloadList()), (QList<qlonglong> { 1, 2, 3, 4, 5, 6 }));
        QCOMPARE(listChanged.count(), 1);

        // Index 1 is id 2, the second download started. Its path is copied first because the cell
        // is not to be used once it is cancelled.
        const QString abortedFile = loader.runningCells().at(1)->filePath();
        loader.cancelDownload(2);
        QTRY_COMPARE(idsOf(loader.downloadList()), (QList<qlonglong> { 1, 3, 4, 5, 6 }));
        QVERIFY(!QFileInfo::exists(abortedFile));
        // The sixth request shows that the freed place was taken. Its target ends in 6, the only
        // id still waiting after 7 was cancelled.
        QTRY_COMPARE_WITH_TIMEOUT(m_peer.targets.size(), 6, kWait);
        QCOMPARE(m_peer.targets.last(), QByteArray("/api/v1/store/packages/6"));
        QCOMPARE(failed.count(), 0);
        // A failure report of the cancelled download, which must not come, would be queued
        // within this time.
        QTest::qWait(200);
        QCOMPARE(failed.count(), 0);
    }

    // A downloader destroyed with downloads running (the engine going away) leaves no file.
    void destroyedWhileRunning()
    {
        qputenv("ZEKRA_STORE_URL", m_peer.url().toUtf8());
        m_peer.silent = true;
        // A downloader of its own, so that deleting it leaves the core's downloader alone. Its
        // files still go to the core's temporary folder.
        auto *loader = new ZPackagesDownloader;
        loader->addDownload1(11, md5Of("a"), 1, 10);
        loader->addDownload1(12, md5Of("b"), 1, 10);
        QTRY_COMPARE_WITH_TIMEOUT(m_peer.targets.size(), 2, kWait);
        QCOMPARE(leftPackageFiles().size(), 2);
        delete loader;
        // No event loop runs between the delete and this check, so the destructor itself has to
        // remove the files.
        QCOMPARE(leftPackageFiles(), QStringList());
    }

    // Six packages from the store server: five start at once, the sixth when one ends; each
    // lands in the library with its author id, the catalogue marks it installed, and no
    // temporary file stays.
    void installsFromServer()
    {
        QVERIFY(m_server.addCategory("下载", "use", "#123456", { "sub" }));
        // What is needed later to request a package, to check its size and checksum, and to find
        // it in the library.
        struct Added
        {
            qint64 id;
            QString guid;
            QString md5;
            qint64 size;
        };
        QList<Added> added;
        for (int i = 0; i < 6; ++i) {
            ZStoreServerFixture::PackageRow row = catalogueRow(QStringLiteral("package %1").arg(i));
            // Author ids run from 100 to 105. The same value is passed to addDownload1 below and
            // expected on the installed package, so a mix-up between parallel downloads would
            // show.
            row.authorId = 100 + i;
            const QByteArray bytes = packageFile(row.localGuid);
            QVERIFY(!bytes.isEmpty());
            const qint64 id = m_server.addPackage(row, bytes);
            QVERIFY(id >= 0);
            added.append({ id, row.localGuid, md5Of(bytes), bytes.size() });
        }
        // The catalogue shows the first package, so the download can mark it.
        QVERIFY(QMetaObject::invokeMethod(&store(), "requestGoods"));
        QTRY_VERIFY_WITH_TIMEOUT(!store().findPackage(added.first().md5).isEmpty(), kWait);
        // The same object is asked again at the end, so the download has to mark the entry already
        // shown and not just a newly loaded one.
        ZPackage *shown = store().findPackage(added.first().md5).first();
        QVERIFY(!shown->installed());

        ZPackagesDownloader &loader = downloader();
        QSignalSpy failed(&loader, &ZPackagesDownloader::downloadFailed);
        for (int i = 0; i < added.size(); ++i)
            loader.addDownload1(added[i].id, added[i].md5, 100 + i, double(added[i].size));
        // The counts are taken before the event loop runs again, so no download can have ended
        // yet: six added, five running, one waiting.
        QCOMPARE(loader.runningCells().size(), 5);
        QCOMPARE(loader.waitingCells().size(), 1);
        // Cells may be deleted once their download ends, so they are held by QPointer. The list
        // has the order of the calls, so index i here matches added[i].
        QList<QPointer<ZPackageDownloadCell>> cells;
        QList<double> lastProgress;
        for (QObject *cell : loader.downloadList()) {
            cells << qobject_cast<ZPackageDownloadCell *>(cell);
            lastProgress << 0;
            // Each handler captures its own index by value. The last value stored is the final
            // progress the cell reported, which must be exactly 1.0 below.
            connect(cells.last(), &ZPackageDownloadCell::progressChanged, this,
                    [&lastProgress, cell = cells.last(), i = cells.size() - 1] {
                        lastProgress[i] = cell->progress();
                    });
        }
        QTRY_VERIFY_WITH_TIMEOUT(loader.downloadList().isEmpty(), kWait);
        QCOMPARE(failed.count(), 0);
        for (int i = 0; i < added.size(); ++i) {
            ZResourcePackage *package = installed(added[i].guid);
            QVERIFY2(package, qPrintable(added[i].guid));
            QCOMPARE(package->authorId(), qint64(100 + i));
            QCOMPARE(lastProgress[i], 1.0);
        }
        QVERIFY(shown->installed());
        QCOMPARE(leftPackageFiles(), QStringList());
    }

    // The redirection rule, on the cell's check.
    void redirectRule_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("redirection");
        QTest::addColumn<bool>("allowed");
        const QString local = QStringLiteral("http://127.0.0.1:5000/a");
        QTest::newRow("http to http") << local << "http://127.0.0.1:6000/b" << 1 << true;
        QTest::newRow("http to https") << local << "https://files.example.org/b" << 1 << true;
        QTest::newRow("https to https") << "https://store.example.org/a"
                                        << "https://files.example.org/b" << 3 << true;
        // The target is the local address that is accepted from an http source, so only the step
        // down from https can be the reason for the refusal.
        QTest::newRow("https to http") << "https://store.example.org/a"
                                       << "http://127.0.0.1/b" << 1 << false;
        QTest::newRow("http to a distant http host")
            << local << "http://files.example.org/b" << 1 << false;
        QTest::newRow("file") << local << "file:///etc/passwd" << 1 << false;
        QTest::newRow("ftp") << local << "ftp://127.0.0.1/p.zpk" << 1 << false;
        QTest::newRow("no host") << local << "http:///b" << 1 << false;
        // The number is that of the redirection about to be followed. These two rows hold the
        // limit from both sides: 10 passes and 11 does not.
        QTest::newRow("tenth") << local << "http://127.0.0.1:5000/b" << 10 << true;
        QTest::newRow("eleventh") << local << "http://127.0.0.1:5000/b" << 11 << false;
    }

    // Calls the static check directly, so no row sends a request.
    void redirectRule()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, redirection);
        QFETCH(bool, allowed);
        QCOMPARE(ZPackageDownloadCell::redirectAllowed(QUrl(from), QUrl(to), redirection), allowed);
    }

    // Answers of a canned peer: redirections are followed and only the final body counts; a
    // loop stops after ten; a body longer than the catalogue size, a refused redirection, a
    // refusal in place of the file and a catalogue size of 0 install nothing, leave the
    // library's files as they were and report the failure.
    void peerAnswers_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("catalogueSize"); // -1: the file's size
        QTest::addColumn<bool>("installs");
        // Counts the first request as well as the followed redirections: one redirect gives 2, two
        // give 3, and the loop gives 1 + 10 = 11 because the eleventh redirection is refused.
        QTest::addColumn<int>("requests");
        // The status code that the failure reports.
        QTest::addColumn<QString>("code");
        QTest::newRow("relative redirect") << "relative" << -1 << true << 2 << QString();
        QTest::newRow("absolute redirect, twice") << "absolute" << -1 << true << 3 << QString();
        QTest::newRow("loop") << "loop" << -1 << false << 11 << QString();
        QTest::newRow("longer body") << "longer" << -1 << false << 1 << QString();
        QTest::newRow("to ftp") << "ftp" << -1 << false << 1 << QString();
        // The answer has HTTP status 200, so the failure must be recognised from the JSON body,
        // whose statusCode is passed on. The 404 row has no such body and reports s100001.
        QTest::newRow("refusal") << "refusal" << -1 << false << 1 << "s110001";
        QTest::newRow("not found") << "missing" << -1 << false << 1 << "s100001";
        // With size 0 the download must fail before it contacts the peer, hence no requests. With
        // size 100 the redirect is still followed and the body then proves too long.
        QTest::newRow("catalogue size 0") << "relative" << 0 << false << 0 << QString();
        QTest::newRow("catalogue size too small") << "relative" << 100 << false << 2 << QString();
    }

    // Sets up the peer for the row, runs one download with id 41 and compares requests, progress,
    // files and signals with the row's columns.
    void peerAnswers()
    {
        QFETCH(QString, route);
        QFETCH(int, catalogueSize);
        QFETCH(bool, installs);
        QFETCH(int, requests);
        QFETCH(QString, code);
        qputenv("ZEKRA_STORE_URL", m_peer.url().toUtf8());
        // A new GUID for each row, so a package installed by an earlier row cannot satisfy
        // installed(guid).
        const QString guid = newGuid();
        const QByteArray bytes = packageFile(guid);
        QVERIFY(!bytes.isEmpty());
        const QByteArray path = "/api/v1/store/packages/41";
        const QByteArray origin = m_peer.url().toUtf8();
        if (route == "relative") {
            m_peer.setRedirect(path, "/files/41");
            m_peer.setRoute("/files/41", "200 OK", QByteArray(), bytes);
        } else if (route == "absolute") {
            m_peer.setRedirect(path, origin + "/moved/41");
            m_peer.setRedirect("/moved/41", origin + "/files/41");
            m_peer.setRoute("/files/41", "200 OK", QByteArray(), bytes);
        } else if (route == "loop") {
            m_peer.setRedirect(path, path);
        } else if (route == "longer") {
            // The real package followed by 4 MiB (4 << 20 bytes) of filler. The body starts with
            // the right bytes, so only its length gives it away.
            m_peer.setRoute(path, "200 OK", QByteArray(), bytes + QByteArray(4 << 20, 'x'));
        } else if (route == "ftp") {
            m_peer.setRedirect(path, "ftp://127.0.0.1/p.zpk");
        } else if (route == "refusal") {
            m_peer.setRoute(path, "200 OK", "Content-Type: application/json; charset=utf-8\r\n",
                            R"({"statusCode":"s110001","message":"refused"})");
        } else {
            // Reached by the row "missing".
            m_peer.setRoute(path, "404 Not Found", QByteArray(), "none");
        }
        const double size = catalogueSize < 0 ? double(bytes.size()) : catalogueSize;

        // Taken before the download starts, so that a failing row can prove the library's files
        // unchanged, byte for byte.
        const QMap<QString, QByteArray> before = snapshot(m_core.resourceFolder());
        ZPackagesDownloader &loader = downloader();
        QSignalSpy failed(&loader, &ZPackagesDownloader::downloadFailed);
        loader.addDownload1(41, md5Of(bytes), 7, size);
        // The cell must be listed directly after the call, even for size 0. The failure is
        // therefore reported later, which leaves time to connect to the cell below.
        QCOMPARE(loader.downloadList().size(), 1);
        auto *cell = qobject_cast<ZPackageDownloadCell *>(loader.downloadList().first());
        // The file on disk never holds more than the catalogue size.
        QList<double> progress;
        qint64 largestFile = 0;
        connect(cell, &ZPackageDownloadCell::progressChanged, this, [&, cell] {
            progress << cell->progress();
            // The size on disk is measured at each progress signal, because the file is gone once
            // the download has ended.
            largestFile = qMax(largestFile, QFileInfo(cell->filePath()).size());
        });
        QTRY_VERIFY_WITH_TIMEOUT(loader.downloadList().isEmpty(), kWait);
        QCOMPARE(m_peer.targets.size(), requests);
        // The row with size 0 sends nothing, so there is no first target to compare.
        if (requests > 0)
            QCOMPARE(m_peer.targets.first(), path);
        // Progress must stay a finite number from 0 to 1. A division by a catalogue size of 0
        // would break this, as would a body longer than the catalogue size.
        for (double value : qAsConst(progress))
            QVERIFY2(std::isfinite(value) && value >= 0 && value <= 1,
                     qPrintable(QString::number(value)));
        QVERIFY2(largestFile <= qint64(size), qPrintable(QString::number(largestFile)));
        QCOMPARE(leftPackageFiles(), QStringList());
        if (installs) {
            QCOMPARE(failed.count(), 0);
            QVERIFY(installed(guid));
            QCOMPARE(installed(guid)->authorId(), qint64(7));
        } else {
            // The failure is reported exactly once, with the package id first and the status code
            // second. The code is empty when the peer gave no status of its own.
            QCOMPARE(failed.count(), 1);
            QCOMPARE(failed.first().first().toLongLong(), qlonglong(41));
            QCOMPARE(failed.first().at(1).toString(), code);
            QVERIFY(!installed(guid));
            QCOMPARE(snapshot(m_core.resourceFolder()), before);
        }
    }

    // A package file changed on the server with its size kept fails the MD5 check.
    void changedFileOnServer()
    {
        const ZStoreServerFixture::PackageRow row = catalogueRow(QStringLiteral("changed"));
        const QByteArray bytes = packageFile(row.localGuid);
        const qint64 id = m_server.addPackage(row, bytes);
        QVERIFY(id >= 0);
        // The server keeps the package under a name of its own, so the name is read from its
        // database to find the file to change.
        const QString fileName =
            m_server.rows("SELECT file_name FROM packages WHERE id = ?", { id })
                .value(0)
                .value("file_name")
                .toString();
        QByteArray changed = bytes;
        // The exclusive or with 0x55 flips four bits, so the middle byte differs whatever its
        // value was. The length stays the same, so the size check cannot catch the change.
        changed[changed.size() / 2] = char(changed.at(changed.size() / 2) ^ 0x55);
        QVERIFY(writeBytes(m_server.dataDir() + "/packages/" + fileName, changed));

        const QMap<QString, QByteArray> before = snapshot(m_core.resourceFolder());
        QSignalSpy failed(&downloader(), &ZPackagesDownloader::downloadFailed);
        // The checksum and size are those of the original bytes, as the catalogue would give them.
        downloader().addDownload1(id, md5Of(bytes), -1, bytes.size());
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kWait);
        QCOMPARE(failed.first().first().toLongLong(), qlonglong(id));
        QVERIFY(downloader().downloadList().isEmpty());
        QVERIFY(!installed(row.localGuid));
        QCOMPARE(snapshot(m_core.resourceFolder()), before);
    }

    // A paid package downloads only once bought: refused logged out and before the purchase,
    // a purchase with too few credits is refused, and one with enough moves the price once.
    void paidPackage()
    {
        const QString digest = md5Of("buyer's password");
        for (const QString &name : { QStringLiteral("buyer"), QStringLiteral("maker") }) {
            // Each account must be created with the status s000001 before the test goes on. The
            // password is sent as its digest, and login() below uses the same digest.
            QCOMPARE(m_server
                         .request("POST", "/api/v1/user",
                                  ZNetHelper::formText({ { "name", name },
                                                         { "email", name + "@example.org" },
                                                         { "password", digest },
                                                         { "passwordLevel", "2" } })
                                      .toUtf8())
                         .statusCode,
                     QStringLiteral("s000001"));
        }
        // A missing row yields 0 through the default values, which the check for ids above 0 then
        // catches.
        auto accountId = [this](const QString &name) {
            return m_server.rows("SELECT id FROM accounts WHERE name = ?", { name })
                .value(0)
                .value("id")
                .toLongLong();
        };
        auto credits = [this](qint64 account) {
            return m_server.rows("SELECT credits FROM accounts WHERE id = ?", { account })
                .value(0)
                .value("credits")
                .toDouble();
        };
        const qint64 buyer = accountId("buyer");
        const qint64 maker = accountId("maker");
        QVERIFY(buyer > 0 && maker > 0 && buyer != maker);

        ZStoreServerFixture::PackageRow row = catalogueRow(QStringLiteral("paid"));
        row.price = 5;
        row.authorId = maker;
        const QByteArray bytes = packageFile(row.localGuid);
        const qint64 id = m_server.addPackage(row, bytes);
        QVERIFY(id >= 0);
        ZPackagesDownloader &loader = downloader();
        QSignalSpy failed(&loader, &ZPackagesDownloader::downloadFailed);
        // Runs one download to its end, whether it installs or fails. A timeout marks the test as
        // failed but returns only from this lambda, so the checks after the call still run.
        auto download = [&] {
            loader.addDownload1(id, md5Of(bytes), maker, bytes.size());
            QTRY_VERIFY_WITH_TIMEOUT(loader.downloadList().isEmpty(), kWait);
        };

        download();
        QCOMPARE(failed.count(), 1);

        // One spy counts the replies of all account calls from here on: the login makes 1, the
        // refused purchase 2, the accepted one 3 and the repeated one 4. Each wait names its exact
        // count, so the calls must stay in this order.
        QSignalSpy replies(&user(), &ZUser::replyInfoChanged);
        user().login(QStringLiteral("buyer"), digest, 12);
        QTRY_VERIFY_WITH_TIMEOUT(replies.count() == 1, kWait);
        QVERIFY2(user().logined(), qPrintable(user().replyInfo()));
        // Being logged in is not enough: without a purchase this is the second failure.
        download();
        QCOMPARE(failed.count(), 2);
        QVERIFY(!installed(row.localGuid));

        // The buyer has 4 credits and the price is 5, so the purchase is refused with s110002 and
        // the balance stays at 4.
        QVERIFY(m_server.setCredits(buyer, 4));
        QVERIFY(m_server.setCredits(maker, 0));
        user().purchasePackage(QString::number(id));
        QTRY_VERIFY_WITH_TIMEOUT(replies.count() == 2, kWait);
        QVERIFY2(user().replyInfo().contains(QLatin1String("s110002")),
                 qPrintable(user().replyInfo()));
        QCOMPARE(credits(buyer), 4.0);

        // With 12 credits the price of 5 can be paid, which leaves the buyer 7 and brings the
        // maker from 0 to 5.
        QVERIFY(m_server.setCredits(buyer, 12));
        user().purchasePackage(QString::number(id));
        QTRY_VERIFY_WITH_TIMEOUT(replies.count() == 3, kWait);
        QVERIFY2(user().replyInfo().contains(QLatin1String("s000012")),
                 qPrintable(user().replyInfo()));
        download();
        // The failure count stays at 2, so this third download went through.
        QCOMPARE(failed.count(), 2);
        QVERIFY(installed(row.localGuid));
        QCOMPARE(installed(row.localGuid)->authorId(), maker);

        // Buying the same package again must not move credits. A second charge would leave 2 and
        // 10 instead of 7 and 5.
        user().purchasePackage(QString::number(id));
        QTRY_VERIFY_WITH_TIMEOUT(replies.count() == 4, kWait);
        QCOMPARE(credits(buyer), 7.0);
        QCOMPARE(credits(maker), 5.0);
    }

private:
    // Declared first, so the folder exists when the constructor body reads its path and is removed
    // only after the server, core and peer members are destroyed.
    QTemporaryDir m_home;
    ZStoreServerFixture m_server;
    ZekraCoreFixture m_core;
    ZCannedReplyServer m_peer;
    QString m_serverUrl;
};

ZEKRA_TEST_MAIN(TestZPackagesDownloader)
#include "tst_zpackagesdownloader.moc"
