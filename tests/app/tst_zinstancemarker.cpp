// The instance marker: which start is the first instance, across instances that end,
// crash or live on in other processes; where the marker lives and when it refuses; and the
// check that keeps the temporary folder from being emptied when it is not ours alone.
#include "ZekraTestMain.h"

#include "runtime/ZInstanceMarker.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Mode 0700. The tests start from this and add single permissions, so that a refusal has one
// cause.
const QFile::Permissions kPrivate = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// A helper program in the test's own folder. Called with "marker", a path and a mode, it reports
// "first=1" if it is first, then crashes for "abort" or stays until its input closes for "hold".
QString childProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zekraapp_child");
}
} // namespace

// Lets several markers compete for one lock file and checks which of them counts as first. Rivals
// are objects in this process, or child processes where a crash or a separate life matters;
// further tests offer folders and files that must be refused. init() gives each row a new
// temporary folder, so no lock file or link from an earlier row can influence it. Only
// defaultPathInPrivateRoot() touches the user's real marker path.
class TestZInstanceMarker : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void onlyTheFirstOfOverlappingInstances();
    void crashedFirstInstanceDoesNotBlock();
    void instanceInAnotherProcess();
    void defaultPathInPrivateRoot();
    void unusableRootOrMarker_data();
    void unusableRootOrMarker();
    void privateFolderCheck_data();
    void privateFolderCheck();

private:
    QString markerPath() const { return m_folder->path() + QStringLiteral("/Kestrow.lock"); }
    QScopedPointer<QTemporaryDir> m_folder;
};

void TestZInstanceMarker::init()
{
    // Replacing the old QTemporaryDir also deletes its folder with everything the last row put
    // there.
    m_folder.reset(new QTemporaryDir());
    QVERIFY(m_folder->isValid());
}

void TestZInstanceMarker::onlyTheFirstOfOverlappingInstances()
{
    // Each object opens the marker on its own, as separate processes do; the locks of
    // separate open file descriptions conflict even inside one process.
    QScopedPointer<ZInstanceMarker> a(new ZInstanceMarker(markerPath()));
    ZInstanceMarker b(markerPath());
    ZInstanceMarker c(markerPath());

    // First means that nobody held the marker at the moment of acquire(). After a has ended, c is
    // still not first, because b holds on; only when b and c are gone does d become first.
    QVERIFY(a->acquire());
    QVERIFY(a->isFirst());
    QVERIFY(b.acquire());
    QVERIFY(!b.isFirst());
    a.reset(); // the first instance ends while the second still runs
    QVERIFY(c.acquire());
    QVERIFY(!c.isFirst());

    // Once all have ended, the next start is the first again.
    b.release();
    c.release();
    ZInstanceMarker d(markerPath());
    QVERIFY(d.acquire());
    QVERIFY(d.isFirst());
    QVERIFY(d.isHeld());
}

void TestZInstanceMarker::crashedFirstInstanceDoesNotBlock()
{
    QProcess child;
    child.start(childProgram(),
                { QStringLiteral("marker"), markerPath(), QStringLiteral("abort") });
    QVERIFY(child.waitForFinished(60000));
    // Makes sure the child died without an orderly release; after a normal exit the rest would
    // prove nothing about crashes.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QVERIFY2(child.readAllStandardOutput().contains("first=1"), "the child was not first");

    // The lock file is still there after the crash, but the lock went with the process, so the
    // leftover file must not count as a running instance.
    ZInstanceMarker next(markerPath());
    QVERIFY(next.acquire());
    QVERIFY(next.isFirst());
}

void TestZInstanceMarker::instanceInAnotherProcess()
{
    QProcess child;
    child.start(childProgram(), { QStringLiteral("marker"), markerPath(), QStringLiteral("hold") });
    QVERIFY(child.waitForStarted(30000));
    QByteArray out;
    // Up to 600 waits of 100 ms, so about a minute. Output may come in pieces, hence the loop
    // collects it until a line is complete.
    for (int i = 0; i < 600 && !out.contains('\n'); ++i) {
        child.waitForReadyRead(100);
        out += child.readAllStandardOutput();
    }
    // The child must hold the marker before the second one is tried here, or the two would race
    // for being first.
    QVERIFY2(out.contains("first=1"), out.constData());

    {
        // Lives only in this block. If it still held the marker further down, the last one could
        // not be first.
        ZInstanceMarker second(markerPath());
        QVERIFY(second.acquire());
        QVERIFY(!second.isFirst());
    }

    child.closeWriteChannel(); // the child ends when its input closes
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    ZInstanceMarker after(markerPath());
    QVERIFY(after.acquire());
    QVERIFY(after.isFirst());
}

void TestZInstanceMarker::defaultPathInPrivateRoot()
{
    const QString path = ZInstanceMarker::defaultPath();
    // The user id keeps the roots of different users apart: with /tmp and id 1000 the path is
    // /tmp/ks_temp_path-1000/Kestrow.lock.
    QCOMPARE(path,
             QDir::tempPath() + QStringLiteral("/ks_temp_path-") + QString::number(geteuid()) +
                 QStringLiteral("/Kestrow.lock"));
    // Beside the temporary folder that a first instance may empty, not inside it.
    QVERIFY(!path.startsWith(zekraTempFolder()));

    ZInstanceMarker marker;
    QCOMPARE(marker.path(), path);
    // Whether this marker is first is not checked, since that depends on other processes using the
    // same path.
    QVERIFY(marker.acquire());
    QVERIFY(QFileInfo(path).isFile());
    struct stat info;
    // lstat() does not follow a symbolic link, so this shows that the path itself is a regular
    // file, which isFile() above would also say of a link to one.
    QCOMPARE(lstat(QFile::encodeName(path).constData(), &info), 0);
    QVERIFY(S_ISREG(info.st_mode));
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
}

void TestZInstanceMarker::unusableRootOrMarker_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("root is a symbolic link") << "root-link";
    QTest::newRow("root open to others") << "root-mode";
    QTest::newRow("marker is a symbolic link") << "marker-link";
    QTest::newRow("marker is a folder") << "marker-folder";
    QTest::newRow("no path") << "empty";
}

void TestZInstanceMarker::unusableRootOrMarker()
{
    QFETCH(QString, kind);
    const QString tmp = m_folder->path();
    // Spelled as defaultPath() builds it once TMPDIR points to this row's folder.
    const QString root = tmp + QStringLiteral("/ks_temp_path-") + QString::number(geteuid());
    const QString target = tmp + QStringLiteral("/target");
    QVERIFY(QDir().mkdir(target));
    // The link's target is private, so the row with a linked root can only be refused because of
    // the link.
    QVERIFY(QFile::setPermissions(target, kPrivate));

    QString path;
    if (kind == QLatin1String("root-link") || kind == QLatin1String("root-mode")) {
        if (kind == QLatin1String("root-link")) {
            QVERIFY(QFile::link(target, root));
        } else {
            QVERIFY(QDir().mkdir(root));
            // Mode 0750: the group may read and enter, which is enough to refuse the root.
            QVERIFY(QFile::setPermissions(root, kPrivate | QFile::ReadGroup | QFile::ExeGroup));
        }
        const QByteArray savedTmp = qgetenv("TMPDIR");
        // QDir::tempPath() follows TMPDIR. It is changed for this one call and put back before the
        // check, which may return early.
        qputenv("TMPDIR", QFile::encodeName(tmp));
        path = ZInstanceMarker::defaultPath();
        qputenv("TMPDIR", savedTmp);
        QVERIFY2(path.isEmpty(), qPrintable(path));
    } else if (kind == QLatin1String("marker-link")) {
        // The target is an ordinary file that could serve as a marker, so the link alone is the
        // reason to refuse.
        QFile lockTarget(target + QStringLiteral("/Kestrow.lock"));
        QVERIFY(lockTarget.open(QIODevice::WriteOnly));
        lockTarget.close();
        path = markerPath();
        QVERIFY(QFile::link(lockTarget.fileName(), path));
    } else if (kind == QLatin1String("marker-folder")) {
        path = markerPath();
        QVERIFY(QDir().mkdir(path));
    }

    // All rows end here, those with a refused root with the empty path that defaultPath() gave.
    // After a failed acquire() the marker must not claim to be first, as a first instance may
    // empty the temporary folder.
    ZInstanceMarker marker(path);
    QVERIFY(!marker.acquire());
    QVERIFY(!marker.isHeld());
    QVERIFY(!marker.isFirst());
}

void TestZInstanceMarker::privateFolderCheck_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("isPrivate");
    QTest::newRow("private folder") << "private" << true;
    QTest::newRow("readable by others") << "wide" << false;
    QTest::newRow("symbolic link to a private folder") << "link" << false;
    QTest::newRow("plain file") << "file" << false;
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("another owner") << "owner" << false;
}

// Before emptying the temporary folder the core checks it with this; a folder that fails
// the check is never emptied.
void TestZInstanceMarker::privateFolderCheck()
{
    QFETCH(QString, kind);
    QFETCH(bool, isPrivate);
    // Passes the check as it stands; each failing row changes one thing or points to another path.
    const QString real = m_folder->path() + QStringLiteral("/real");
    QVERIFY(QDir().mkdir(real));
    QVERIFY(QFile::setPermissions(real, kPrivate));
    QString path = real;

    if (kind == QLatin1String("wide")) {
        QVERIFY(QFile::setPermissions(real, kPrivate | QFile::ReadOther | QFile::ExeOther));
    } else if (kind == QLatin1String("link")) {
        path = m_folder->path() + QStringLiteral("/link");
        QVERIFY(QFile::link(real, path));
    } else if (kind == QLatin1String("file")) {
        path = m_folder->path() + QStringLiteral("/file");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Same mode as the private folder, so only the file type can make the check fail.
        QVERIFY(file.setPermissions(kPrivate));
    } else if (kind == QLatin1String("missing")) {
        path = m_folder->path() + QStringLiteral("/missing");
    } else if (kind == QLatin1String("owner")) {
        // Only root may give a folder away, so for other users this row is skipped, not failed.
        if (geteuid() != 0)
            QSKIP("changing the owner needs root");
        QVERIFY(chown(QFile::encodeName(real).constData(), 65534, 65534) == 0);
    }
    QCOMPARE(zekraIsPrivateFolder(path), isPrivate);
}

ZEKRA_TEST_MAIN(TestZInstanceMarker)
#include "tst_zinstancemarker.moc"
