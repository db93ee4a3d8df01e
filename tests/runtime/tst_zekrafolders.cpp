// The folders start-up computes: template and resource folders, and the private
// temporary folder.
#include "ZekraTestMain.h"

#include "runtime/ZekraCore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

// Checks how start-up picks its folders, on real directories below one temporary folder. The tests
// go from paths derived from the program folder, through environment variables that override them,
// to the rules for a private folder and the temporary folder built on those rules. Process-wide
// state such as environment variables and the temporary root is touched here, so tests put it back
// for those that follow.
class TestZekraFolders : public QObject
{
    Q_OBJECT

private slots:
    void foldersFromProgramFolder_data();
    void foldersFromProgramFolder();
    void rootClampsTheFallback();
    void environmentOverrides();
    void privateFolderCheck_data();
    void privateFolderCheck();
    void privateTempRootRefusesForeignFolder();

private:
    // Shared by all tests and rows and removed with the test object. Names made in it must not
    // collide, which is why the rows that create a Template folder each start from a different top
    // folder.
    QTemporaryDir m_dir;
};

void TestZekraFolders::foldersFromProgramFolder_data()
{
    QTest::addColumn<QString>("program");
    // Where entries "Template" are made: none, one or two folders separated by ";".
    QTest::addColumn<QString>("templateAt");
    QTest::addColumn<QString>("templateFolder");
    QTest::addColumn<QString>("resourceFolder");
    QTest::newRow("beside the program") << "a/b/c/bin"
                                        << "a/b/c/bin"
                                        << "a/b/c/bin/Template/"
                                        << "a/b/c/bin/Resource/";
    // From i/usr/lib/zekra the search goes two levels up to i/usr and then down into share/zekra.
    QTest::newRow("installed layout") << "i/usr/lib/zekra"
                                      << "i/usr/share/zekra"
                                      << "i/usr/share/zekra/Template/"
                                      << "i/usr/share/zekra/Resource/";
    // Both places hold a Template folder here, so the row fixes the order of the search.
    QTest::newRow("beside the program wins over the installed layout")
        << "j/lib/zekra"
        << "j/lib/zekra;j/share/zekra"
        << "j/lib/zekra/Template/"
        << "j/lib/zekra/Resource/";
    // No Template folder exists, so the result is built from the folder three levels above the
    // program: x/y/z/bin leads to x.
    QTest::newRow("three levels up") << "x/y/z/bin"
                                     << ""
                                     << "x/Zekra_Release/Zekra_Standard/Template/"
                                     << "x/Zekra_Resource/";
    // The final slash must not count as a level. If it did, three steps up from p/q/r/s/ would end
    // at p/q and not at p.
    QTest::newRow("trailing slash on the program folder")
        << "p/q/r/s/"
        << ""
        << "p/Zekra_Release/Zekra_Standard/Template/"
        << "p/Zekra_Resource/";
}

void TestZekraFolders::foldersFromProgramFolder()
{
    QFETCH(QString, program);
    QFETCH(QString, templateAt);
    QFETCH(QString, templateFolder);
    QFETCH(QString, resourceFolder);
    const QString base = m_dir.path() + QLatin1Char('/');
    QVERIFY(QDir().mkpath(base + program));
    // Skipping empty parts matters for rows with no folder: an empty part would create a Template
    // folder directly in the base.
    for (const QString &folder : templateAt.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        QVERIFY(QDir().mkpath(base + folder + QStringLiteral("/Template")));
    const ZekraFolders folders = zekraFoldersFromProgramFolder(base + program);
    QCOMPARE(folders.templateFolder, base + templateFolder);
    QCOMPARE(folders.resourceFolder, base + resourceFolder);
    QCOMPARE(folders.userResourceFolder, folders.resourceFolder);
}

// /usr has only one level above it, so going three levels up has to stop at the root. The expected
// paths rely on there being no /usr/Template on the machine.
void TestZekraFolders::rootClampsTheFallback()
{
    const ZekraFolders folders = zekraFoldersFromProgramFolder(QStringLiteral("/usr"));
    QCOMPARE(folders.templateFolder, QStringLiteral("/Zekra_Release/Zekra_Standard/Template/"));
    QCOMPARE(folders.resourceFolder, QStringLiteral("/Zekra_Resource/"));
}

// Without ZEKRA_RESOURCE_PATH the shipped resource folder is the program's and the library the
// core writes is the user's own in the per-user data folder; with it, one folder serves as both.
void TestZekraFolders::environmentOverrides()
{
    // This value has no final slash and gains one in the result, while the resource path set
    // further down already ends in one and must not get a second.
    qputenv("ZEKRA_TEMPLATE_PATH", QFile::encodeName(m_dir.path() + "/t"));
    // A variable that is set but empty counts as not set.
    qputenv("ZEKRA_RESOURCE_PATH", QByteArray());
    ZekraFolders folders = zekraComputeFolders(m_dir.path());
    QCOMPARE(folders.templateFolder, m_dir.path() + QStringLiteral("/t/"));
    QCOMPARE(folders.resourceFolder, zekraFoldersFromProgramFolder(m_dir.path()).resourceFolder);
    QCOMPARE(folders.userResourceFolder,
             QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                 QStringLiteral("/Resource/"));
    qputenv("ZEKRA_RESOURCE_PATH", QFile::encodeName(m_dir.path() + "/r/"));
    folders = zekraComputeFolders(m_dir.path());
    QCOMPARE(folders.resourceFolder, m_dir.path() + QStringLiteral("/r/"));
    QCOMPARE(folders.userResourceFolder, folders.resourceFolder);
    // The variables belong to the process, so they are removed before later tests run.
    qunsetenv("ZEKRA_TEMPLATE_PATH");
    qunsetenv("ZEKRA_RESOURCE_PATH");
}

void TestZekraFolders::privateFolderCheck_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("isPrivate");
    QTest::newRow("directory 0700") << "dir0700" << true;
    QTest::newRow("directory 0755") << "dir0755" << false;
    // The link's target has mode 0700, so a check that follows links would wrongly accept it. The
    // link itself has to be examined.
    QTest::newRow("symbolic link to a 0700 directory") << "link" << false;
    QTest::newRow("plain file") << "file" << false;
    QTest::newRow("missing") << "missing" << false;
}

void TestZekraFolders::privateFolderCheck()
{
    QFETCH(QString, kind);
    QFETCH(bool, isPrivate);
    const QString path = m_dir.path() + QStringLiteral("/check-") + kind;
    const QString target = m_dir.path() + QStringLiteral("/check-target");
    if (kind.startsWith(QLatin1String("dir"))) {
        QVERIFY(QDir().mkdir(path));
        // The mode is set explicitly because the one mkdir() gives depends on the process's umask.
        chmod(QFile::encodeName(path).constData(), kind == QLatin1String("dir0700") ? 0700 : 0755);
    } else if (kind == QLatin1String("link")) {
        QDir().mkdir(target);
        chmod(QFile::encodeName(target).constData(), 0700);
        QVERIFY(QFile::link(target, path));
    } else if (kind == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The kind "missing" matches no branch above, so nothing exists at its path.
    QCOMPARE(zekraIsPrivateFolder(path), isPrivate);
}

void TestZekraFolders::privateTempRootRefusesForeignFolder()
{
    // TMPDIR is this test's own folder: a root planted as a symbolic link is refused,
    // and the temporary folder moves to a fresh private folder instead.
    const QString root =
        QDir::tempPath() + QStringLiteral("/ks_temp_path-") + QString::number(geteuid());
    // Clears what an earlier run may have left, as a folder or as a file or link, because creating
    // the link fails if the name is taken.
    QDir(root).removeRecursively();
    QFile::remove(root);
    QVERIFY(QFile::link(m_dir.path(), root));
    // An empty string is how the function reports a refusal. The link leads to a folder this user
    // owns, so ownership of the target is not enough to be accepted.
    QVERIFY(zekraPrivateTempRoot().isEmpty());
    const QString temp = zekraTempFolder();
    QVERIFY(!temp.isEmpty());
    QVERIFY(!temp.startsWith(root + QLatin1Char('/')));
    // The returned path ends in a slash. chopped(1) removes it so that path() names the parent:
    // "/a/b/TempPath/" gives "/a/b". That parent is the folder that has to be private.
    QVERIFY(zekraIsPrivateFolder(QFileInfo(temp.chopped(1)).path()));
    // Removes only the link; the test folder it points to stays.
    QFile::remove(root);

    // With the name free again the root is created, and the next call to zekraTempFolder() uses
    // it. The earlier refusal must therefore not be remembered.
    QCOMPARE(zekraPrivateTempRoot(), root);
    QVERIFY(zekraIsPrivateFolder(root));
    QCOMPARE(zekraTempFolder(), root + QStringLiteral("/TempPath/"));
}

ZEKRA_TEST_MAIN(TestZekraFolders)
#include "tst_zekrafolders.moc"
