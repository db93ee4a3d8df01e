// Scratch folders: creation from templates, unique names, removal that never follows links.
#include "ZekraTestMain.h"

#include "runtime/ZTemporaryDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <memory>
#include <sys/stat.h>

namespace {
// Every entry below root, relative, with symbolic links listed but not entered.
QStringList listTree(const QString &root)
{
    QStringList entries;
    // Without the Hidden flag dot files would be missing from the lists, and without System
    // dangling links would be. Links to folders are not entered because FollowSymlinks is not
    // given.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(root).relativeFilePath(it.next());
    // Folder iteration has no fixed order, and the tests compare these lists element by element.
    entries.sort();
    return entries;
}

// Creates the file or empties an existing one. False if it cannot be opened or fewer bytes are
// accepted than given; the file is closed on return.
bool writeContent(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so every row
// works in a fresh base folder and nothing carries over between rows.
class TestZTemporaryDir : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void templates_data();
    void templates();
    void autoRemove_data();
    void autoRemove();
    void removeOnInvalid();
    void namesNeverShared();
    void plantedEntriesAreNotTaken_data();
    void plantedEntriesAreNotTaken();
    void allNamesTaken();
    void symbolicLinksRemovedNotFollowed();
    void uniqueFilePath();

private:
    // Owns the folder the tests work in; resetting it deletes whatever a test left there.
    std::unique_ptr<QTemporaryDir> m_base;
    QString m_previousCurrent;
};

void TestZTemporaryDir::init()
{
    m_base.reset(new QTemporaryDir());
    QVERIFY(m_base->isValid());
    m_previousCurrent = QDir::currentPath();
    // Relative templates land in the base folder.
    QVERIFY(QDir::setCurrent(m_base->path()));
    // A file that stands where a parent folder is wanted.
    QVERIFY(writeContent(m_base->path() + QStringLiteral("/blocker"), "x"));
}

void TestZTemporaryDir::cleanup()
{
    // Leaves the base folder before it is deleted, or the process would be left with a working
    // directory that no longer exists.
    QDir::setCurrent(m_previousCurrent);
    m_base.reset();
}

void TestZTemporaryDir::templates_data()
{
    QTest::addColumn<QString>("templateName"); // "<base>" stands for the test's folder
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("expectedPrefix"); // path before the six random characters

    QTest::newRow("six X") << "<base>/XXXXXX" << true << "<base>/";
    QTest::newRow("prefix before X") << "<base>/docXXXXXX" << true << "<base>/doc";
    // Only the last six X are replaced: of eight, the first two stay as literal text, so the
    // prefix ends in "XX".
    QTest::newRow("more than six X") << "<base>/XXXXXXXX" << true << "<base>/XX";
    QTest::newRow("relative, only X") << "XXXXXX" << true << "<base>/";
    // The expected prefix has no trace of "sub", so the path must come back with its dots
    // resolved.
    QTest::newRow("relative with dots") << "./sub/../XXXXXX" << true << "<base>/";
    // Neither "missing" nor "parent" exists beforehand; both have to be created along with the
    // folder.
    QTest::newRow("missing parents")
        << "<base>/missing/parent/XXXXXX" << true << "<base>/missing/parent/";
    QTest::newRow("five X") << "<base>/abXXXXX" << false << "";
    QTest::newRow("no X") << "abc" << false << "";
    QTest::newRow("empty") << "" << false << "";
    // The X must end the template; a slash after them makes it invalid.
    QTest::newRow("trailing slash") << "<base>/XXXXXX/" << false << "";
    // The blocker file comes from init(), so no folder can be created below it.
    QTest::newRow("parent is a file") << "<base>/blocker/XXXXXX" << false << "";
}

void TestZTemporaryDir::templates()
{
    QFETCH(QString, templateName);
    QFETCH(bool, valid);
    QFETCH(QString, expectedPrefix);
    // A relative template is resolved against the current directory, which the system reports with
    // links resolved. The canonical base keeps the prefixes equal even if the temporary folder is
    // reached through a link.
    const QString base = QFileInfo(m_base->path()).canonicalFilePath();
    templateName.replace(QStringLiteral("<base>"), base);
    expectedPrefix.replace(QStringLiteral("<base>"), base);
    const QStringList before = listTree(base);

    QString path;
    {
        // Registered before the constructor runs, since the warning comes from there. The test
        // also fails if no such warning appears, so this checks that an invalid template is
        // reported.
        if (!valid)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ZTemporaryDir")));
        ZTemporaryDir dir(templateName);
        QCOMPARE(dir.isValid(), valid);
        path = dir.path();
        if (!valid) {
            QVERIFY(path.isEmpty());
            QCOMPARE(listTree(base), before);
            QVERIFY(!dir.remove());
        } else {
            QVERIFY(QFileInfo(path).isAbsolute());
            QVERIFY(!path.endsWith(QLatin1Char('/')));
            QVERIFY2(path.startsWith(expectedPrefix), qPrintable(path));
            // Exactly six characters follow the prefix: "<base>/docXXXXXX" gives "<base>/doc" plus
            // six.
            QCOMPARE(path.size(), expectedPrefix.size() + 6);
            QVERIFY(QRegularExpression(QStringLiteral("^[a-zA-Z0-9]{6}$"))
                        .match(path.right(6))
                        .hasMatch());
            const QFileInfo info(path);
            // isDir() follows links and would accept a link to a folder, hence the second check.
            QVERIFY(info.isDir() && !info.isSymLink());
            struct stat st;
            QCOMPARE(lstat(QFile::encodeName(path).constData(), &st), 0);
            // The mask keeps the set-id and sticky bits in the comparison, so the mode must be
            // exactly read, write and enter for the owner and nothing for anyone else.
            QCOMPARE(int(st.st_mode & 07777), 0700);
        }
    }
    if (valid)
        QVERIFY(!QFileInfo::exists(path));
    else
        QCOMPARE(listTree(base), before); // destroying an invalid object removes nothing
}

void TestZTemporaryDir::autoRemove_data()
{
    QTest::addColumn<bool>("autoRemove");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestZTemporaryDir::autoRemove()
{
    QFETCH(bool, autoRemove);
    QString path;
    {
        ZTemporaryDir dir(m_base->path() + QStringLiteral("/XXXXXX"));
        QVERIFY(dir.isValid());
        QVERIFY(dir.autoRemove());
        dir.setAutoRemove(autoRemove);
        QCOMPARE(dir.autoRemove(), autoRemove);
        path = dir.path();
        // Nested folders and a hidden file, so that removal has to be recursive and must not miss
        // dot files.
        QVERIFY(QDir(path).mkpath(QStringLiteral("nested/deeper")));
        QVERIFY(writeContent(path + QStringLiteral("/file.txt"), "content"));
        QVERIFY(writeContent(path + QStringLiteral("/nested/deeper/.hidden"), "h"));
    }
    // The object is gone here: the tree must have vanished with removal on and be untouched with
    // it off. In the second case cleanup() deletes it with the base folder.
    QCOMPARE(QFileInfo::exists(path), !autoRemove);
    if (!autoRemove) {
        QCOMPARE(listTree(path),
                 QStringList({ "file.txt", "nested", "nested/deeper", "nested/deeper/.hidden" }));
    }
}

void TestZTemporaryDir::removeOnInvalid()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ZTemporaryDir")));
    ZTemporaryDir invalid(QStringLiteral("abc"));
    QVERIFY(!invalid.remove());

    ZTemporaryDir valid(m_base->path() + QStringLiteral("/XXXXXX"));
    QVERIFY(writeContent(valid.path() + QStringLiteral("/a"), "a"));
    QVERIFY(valid.remove());
    QVERIFY(!QFileInfo::exists(valid.path()));
}

void TestZTemporaryDir::namesNeverShared()
{
    // All 300 objects stay alive to the end, so their folders exist side by side; a folder removed
    // early would free its name for reuse.
    std::vector<std::unique_ptr<ZTemporaryDir>> dirs;
    QSet<QString> paths;
    for (int i = 0; i < 300; ++i) {
        dirs.emplace_back(new ZTemporaryDir(m_base->path() + QStringLiteral("/XXXXXX")));
        QVERIFY(dirs.back()->isValid());
        paths.insert(dirs.back()->path());
    }
    // The set drops duplicates, so a single repeated path would leave fewer than 300.
    QCOMPARE(paths.size(), 300);
}

void TestZTemporaryDir::plantedEntriesAreNotTaken_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
    QTest::newRow("link to a folder") << "link";
    QTest::newRow("dangling link") << "dangling";
    QTest::newRow("file") << "file";
}

void TestZTemporaryDir::plantedEntriesAreNotTaken()
{
    // Another process planted an entry under the first name that comes up: it is neither
    // used nor touched, and the next name is taken instead.
    QFETCH(QString, kind);
    const QString base = m_base->path();
    const QString outside = base + QStringLiteral("/outside");
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(writeContent(outside + QStringLiteral("/keep"), "keep"));
    // The template "tXXXXXX" filled with the first name, "AAAAAA", gives exactly this path.
    const QString planted = base + QStringLiteral("/tAAAAAA");
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(planted));
        QVERIFY(writeContent(planted + QStringLiteral("/theirs"), "theirs"));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(outside, planted));
    } else if (kind == QLatin1String("dangling")) {
        // An existence check that follows links would call this name free, although an entry
        // stands there.
        QVERIFY(QFile::link(base + QStringLiteral("/nowhere"), planted));
    } else {
        QVERIFY(writeContent(planted, "file"));
    }
    const QStringList before = listTree(base);

    // Two draws are expected, one refused and one used. A third would take from an empty list,
    // which is not allowed.
    QList<QByteArray> names = { "AAAAAA", "BBBBBB" };
    zekra_test::setTemporaryNameFill([&names] { return names.takeFirst(); });
    {
        ZTemporaryDir dir(base + QStringLiteral("/tXXXXXX"));
        // The name is drawn in the constructor, so the hook can go now. It refers to a local list
        // and must not outlive it, even when a check below returns early.
        zekra_test::setTemporaryNameFill({});
        QVERIFY(dir.isValid());
        QCOMPARE(dir.path(), QFileInfo(base).absoluteFilePath() + QStringLiteral("/tBBBBBB"));
        QVERIFY(writeContent(dir.path() + QStringLiteral("/mine"), "mine"));
    }
    // The new folder is gone with its file, while the planted entry and the folder outside are
    // listed as before.
    QCOMPARE(listTree(base), before);
}

void TestZTemporaryDir::allNamesTaken()
{
    const QString base = m_base->path();
    QVERIFY(QDir().mkdir(base + QStringLiteral("/AAAAAA")));
    int draws = 0;
    // Every draw gives the name that is already taken, so only a limit on the attempts can end the
    // search.
    zekra_test::setTemporaryNameFill([&draws] {
        ++draws;
        return QByteArray("AAAAAA");
    });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ZTemporaryDir")));
    ZTemporaryDir dir(base + QStringLiteral("/XXXXXX"));
    zekra_test::setTemporaryNameFill({});
    QVERIFY(!dir.isValid());
    QVERIFY(dir.path().isEmpty());
    // The constructor gives up after 256 draws and leaves the object invalid.
    QCOMPARE(draws, 256);
}

void TestZTemporaryDir::symbolicLinksRemovedNotFollowed()
{
    const QString outside = m_base->path() + QStringLiteral("/outside");
    QVERIFY(QDir().mkpath(outside + QStringLiteral("/sub")));
    QVERIFY(writeContent(outside + QStringLiteral("/file"), "outside"));
    QVERIFY(writeContent(outside + QStringLiteral("/sub/file"), "outside"));
    const QStringList outsideBefore = listTree(outside);

    QString path;
    {
        ZTemporaryDir dir(m_base->path() + QStringLiteral("/XXXXXX"));
        QVERIFY(dir.isValid());
        path = dir.path();
        QVERIFY(QDir(path).mkpath(QStringLiteral("nested")));
        // Links to a folder, to a file, one level down and to nothing: each must be deleted as an
        // entry. Following one would empty the outside folder, which the later comparison would
        // show.
        QVERIFY(QFile::link(outside, path + QStringLiteral("/linkToDir")));
        QVERIFY(
            QFile::link(outside + QStringLiteral("/file"), path + QStringLiteral("/linkToFile")));
        QVERIFY(
            QFile::link(outside + QStringLiteral("/sub"), path + QStringLiteral("/nested/link")));
        QVERIFY(QFile::link(path + QStringLiteral("/gone"), path + QStringLiteral("/dangling")));
    }
    QVERIFY(!QFileInfo::exists(path));
    // exists() looks through links and is false for a dangling one, so a leftover link needs its
    // own check.
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(listTree(outside), outsideBefore);

    // The folder itself replaced by a link: the link goes, its target stays.
    {
        ZTemporaryDir dir(m_base->path() + QStringLiteral("/XXXXXX"));
        QVERIFY(dir.isValid());
        path = dir.path();
        // The real folder moves aside within the base, where cleanup() deletes it later, and its
        // old path becomes a link before the destructor runs.
        QVERIFY(QDir().rename(path, path + QStringLiteral("-moved")));
        QVERIFY(QFile::link(outside, path));
    }
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(listTree(outside), outsideBefore);
}

void TestZTemporaryDir::uniqueFilePath()
{
    ZTemporaryDir dir(m_base->path() + QStringLiteral("/XXXXXX"));
    QVERIFY(dir.isValid());
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString file = dir.uniqueFilePath(QStringLiteral("png"));
        QCOMPARE(QFileInfo(file).absolutePath(), dir.path());
        QVERIFY(QRegularExpression(QStringLiteral("^[a-zA-Z0-9]{6}\\.png$"))
                    .match(QFileInfo(file).fileName())
                    .hasMatch());
        // The call hands out a name without creating the file. The link check covers a dangling
        // link, for which exists() is false.
        QVERIFY(!QFileInfo::exists(file) && !QFileInfo(file).isSymLink());
        QVERIFY(!seen.contains(file));
        seen.insert(file);
        QVERIFY(writeContent(file, "x")); // taken from now on
    }

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ZTemporaryDir")));
    ZTemporaryDir invalid(QStringLiteral("abc"));
    QVERIFY(invalid.uniqueFilePath(QStringLiteral("png")).isEmpty());
}

ZEKRA_TEST_MAIN(TestZTemporaryDir)
#include "tst_ztemporarydir.moc"
