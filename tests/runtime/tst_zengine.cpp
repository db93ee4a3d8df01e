// The engine service: temporary folder, folders and names, settings, QML object services,
// requests to the shell, questions and progress, image formats and versions.
#include "ZTestShell.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "editing/ZDesigner.h"
#include "runtime/ZColorDialogHelper.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZPopup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QJSValue>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Collects the messages written while it lives and passes them on to the test's handler.
class MessageLog
{
public:
    // s_current is set before the handler is installed, because handle() uses it without a null
    // check. The destructor undoes this in reverse order. Only one log may live at a time, since
    // the destructor sets s_current to null and does not bring back an outer log.
    MessageLog()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&MessageLog::handle);
    }
    ~MessageLog()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    // The pattern is searched for anywhere in the text, so callers add ^ and $ where the whole
    // message counts. A matching message adds true, that is 1, to the sum.
    int count(QtMsgType type, const QString &pattern) const
    {
        const QRegularExpression expression(pattern);
        int found = 0;
        for (const auto &message : m_messages)
            found += message.first == type && expression.match(message.second).hasMatch();
        return found;
    }
    // The pattern "." needs one character, so empty messages are not counted.
    int count(QtMsgType type) const { return count(type, QStringLiteral(".")); }

private:
    // Static because Qt takes a plain function as its handler; the live log is reached through
    // s_current. The list has no lock, so messages must not arrive from two threads at once.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        s_current->m_messages.append(qMakePair(type, text));
        if (s_current->m_previous)
            s_current->m_previous(type, context, text);
    }

    static MessageLog *s_current;
    QtMessageHandler m_previous = nullptr;
    QList<QPair<QtMsgType, QString>> m_messages;
};
MessageLog *MessageLog::s_current = nullptr;

// Returns true only when the file opened and took all bytes. The file is closed when the function
// returns, so the data is there for the next check.
bool writeFile(const QString &path, const QByteArray &data = QByteArray("x"))
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

struct stat linkStat(const QString &path)
{
    // lstat() describes a link itself and not its target. The structure starts zeroed, so a failed
    // call does not leave random values in it.
    struct stat info = {};
    lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

QStringList entries(const QString &folder)
{
    // Hidden and system entries are asked for too, so dot files and links without a target cannot
    // be overlooked in a folder that should be empty. The names come sorted, so two listings can
    // be compared directly.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

// Uses two kinds of engine service. Single functions are tested on short-lived ZEngine objects,
// some without any QML engine; calls that need the shell, the designer or the QML module go
// through zekra(), the service of the core that m_core keeps running for the whole class.
class TestZEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void initializeOnlyOnce();
    void emptyTempPathFallsBackToProgramFolder();
    void tempFolderClearing_data();
    void tempFolderClearing();
    void setTempPathSignalsOnlyOnChange();

    void folders();
    void defaultSaveDocumentPathNeverReusesName();
    void defaultSaveDocumentPathOutsideProgramFolder();
    void urlEnable_data();
    void urlEnable();
    void keyValueRoundTrip();

    void supportedReadImage();
    void supportedWriteImage();
    void lastVersionSignalsOnlyOnChange();
    void confirmAndProgress();
    void confirmAndProgressOffGuiThread();

    void createQmlObjectByUrl();
    void qmlObjectProperties();
    void waitProgressAndFontWarning();
    void shellCallsSilentWithoutShell();
    void mainWindowRegistrationAsksForDelayedOpen();
    void colorDialogHelperShared();

private:
    // An engine service initialised on the standalone QML engine with a scratch temp folder.
    void initializeStandalone(ZEngine &engine);
    QObject *createInCore(const QByteArray &source) { return m_core.createQml(source); }

    ZekraCoreFixture m_core;
    QTemporaryDir m_scratch;
    QQmlEngine m_qml;
    // Kept as a member because the core gets it at start-up and a much later test expects to find
    // it with the designer.
    QUrl m_documentUrl;
};

void TestZEngine::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    // No test writes this file; only the URL is followed from start-up to the designer.
    m_documentUrl = QUrl::fromLocalFile(m_scratch.filePath(QStringLiteral("open-me.zis")));
    QVERIFY(m_core.start(false, m_documentUrl));
}

void TestZEngine::cleanupTestCase()
{
    m_core.stop();
}

void TestZEngine::cleanup()
{
    // The flag is static and would outlive the test that set it, so the next engine to be
    // initialised could empty its folder. Qt Test calls cleanup() after a failed test as well.
    ZEngine::setNeedClearTempPath(false);
}

void TestZEngine::initializeStandalone(ZEngine &engine)
{
    QVERIFY(engine.initialize(&m_qml, true, m_scratch.filePath(QStringLiteral("standalone/"))));
}

void TestZEngine::initializeOnlyOnce()
{
    ZEngine engine;
    const QString first = m_scratch.filePath(QStringLiteral("once-a/"));
    QVERIFY(engine.initialize(&m_qml, true, first));
    QQmlEngine other;
    // The second call differs from the first in engine, design flag and folder, so anything it
    // took over would show in the checks below. Its folder must not appear either, so the refusal
    // has to come before any work on disk.
    QVERIFY(!engine.initialize(&other, false, m_scratch.filePath(QStringLiteral("once-b/"))));
    QCOMPARE(engine.qmlEngine(), &m_qml);
    QVERIFY(engine.enableDesign());
    QCOMPARE(engine.tempPath(), first);
    QVERIFY(!QFileInfo::exists(m_scratch.filePath(QStringLiteral("once-b"))));

    // Uninitialising lifts the refusal: the same object then accepts the other QML engine. In
    // between, context properties read as invalid values.
    engine.uninitialize();
    QCOMPARE(engine.qmlEngine(), nullptr);
    QVERIFY(!engine.contextProperty(QStringLiteral("uiStyle")).isValid());
    QVERIFY(engine.initialize(&other, false, first));
    QCOMPARE(engine.qmlEngine(), &other);
}

void TestZEngine::emptyTempPathFallsBackToProgramFolder()
{
    const QString fallback = QCoreApplication::applicationDirPath() + QStringLiteral("/TempPath");
    // Remembers whether the folder was there, so that only a folder made by this test is removed.
    // rmdir() also refuses a folder that still has something in it.
    const bool existed = QFileInfo::exists(fallback);
    const QString marker = fallback + QStringLiteral("/zengine-test-marker");
    // The files go into the build tree: remove them also when a check fails.
    const auto removeMarker = qScopeGuard([&] {
        QFile::remove(marker);
        if (!existed)
            QDir().rmdir(fallback);
    });
    QVERIFY(QDir().mkpath(fallback));
    QVERIFY(writeFile(marker));

    // Clearing is asked for here, so the surviving marker shows that the fallback folder is
    // exempt, not merely that the flag was off.
    ZEngine::setNeedClearTempPath(true);
    ZEngine engine;
    MessageLog log;
    QVERIFY(engine.initialize(&m_qml, false, QString()));
    QCOMPARE(engine.tempPath(), fallback);
    // The program's own folder is never emptied.
    QVERIFY(QFileInfo::exists(marker));
    QCOMPARE(log.count(QtDebugMsg, QStringLiteral("^(remove|keep) temp folder")), 0);
}

void TestZEngine::tempFolderClearing_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("needClear");
    QTest::addColumn<bool>("emptied");
    QTest::addColumn<QString>("message");

    const QString removed = QStringLiteral("^remove temp folder$");
    // The closing $ matters: a refusal starts with the same words and goes on, so without it the
    // two messages could not be told apart.
    const QString kept = QStringLiteral("^keep temp folder$");
    const QString refused = QStringLiteral("^keep temp folder .*not a private directory");
    QTest::newRow("first instance empties a private folder")
        << QStringLiteral("private") << true << true << removed;
    QTest::newRow("second instance keeps it")
        << QStringLiteral("private") << false << false << kept;
    QTest::newRow("missing folder is created")
        << QStringLiteral("missing") << true << true << removed;
    QTest::newRow("mode 0755 refused") << QStringLiteral("mode0755") << true << false << refused;
    QTest::newRow("symbolic link refused") << QStringLiteral("symlink") << true << false << refused;
    QTest::newRow("other owner refused")
        << QStringLiteral("otherOwner") << true << false << refused;
}

void TestZEngine::tempFolderClearing()
{
    QFETCH(QString, layout);
    QFETCH(bool, needClear);
    QFETCH(bool, emptied);
    QFETCH(QString, message);

    QTemporaryDir base;
    QVERIFY(base.isValid());
    // Start-up passes the folder with a trailing "/".
    const QString folder = base.filePath(QStringLiteral("TempPath"));
    const QString outside = base.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(writeFile(outside + QStringLiteral("/keep.txt")));
    QString filled = folder; // the folder whose contents must survive a refusal

    if (layout == QLatin1String("symlink")) {
        // A private-looking target: only a check that does not follow the link refuses it.
        filled = base.filePath(QStringLiteral("real"));
        // The target has the mode a private folder needs, so nothing but the link itself gives a
        // reason to refuse it.
        QCOMPARE(mkdir(QFile::encodeName(filled).constData(), 0700), 0);
        QVERIFY(QFile::link(filled, folder));
    } else if (layout != QLatin1String("missing")) {
        const mode_t mode = layout == QLatin1String("mode0755") ? 0755 : 0700;
        QCOMPARE(mkdir(QFile::encodeName(folder).constData(), mode), 0);
        // mkdir() takes the umask off the mode it is given: with a umask of 077, 0755 would become
        // 0700 and the row would test the wrong case. chmod() sets the mode exactly.
        QCOMPARE(chmod(QFile::encodeName(folder).constData(), mode), 0);
    }
    if (layout != QLatin1String("missing")) {
        // The content covers a plain file, a nested folder, a link to a folder and a link to a
        // file. Clearing has to go down into real folders but remove links without following them.
        QVERIFY(writeFile(filled + QStringLiteral("/a.txt")));
        QVERIFY(QDir(filled).mkpath(QStringLiteral("sub/deeper")));
        QVERIFY(writeFile(filled + QStringLiteral("/sub/deeper/b.txt")));
        QVERIFY(QFile::link(outside, filled + QStringLiteral("/link-to-folder")));
        QVERIFY(QFile::link(outside + QStringLiteral("/keep.txt"),
                            filled + QStringLiteral("/sub/link-to-file")));
    }
    if (layout == QLatin1String("otherOwner")) {
        if (geteuid() != 0)
            QSKIP("only root can give the folder to another user");
        // Done after filling the folder, so that only the owner differs from the private layout.
        // The mode stays 0700, which leaves ownership as the reason to refuse.
        QCOMPARE(chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    }
    // Listing and mode are taken once the layout is complete and before the engine touches it;
    // both refer to the real folder, also in the link row.
    const QStringList before = entries(filled);
    const mode_t modeBefore = linkStat(filled).st_mode;

    ZEngine::setNeedClearTempPath(needClear);
    ZEngine engine;
    MessageLog log;
    // Initialising succeeds in all rows. A folder that is refused is left as it is, and its path
    // is still used as the temporary path.
    QVERIFY(engine.initialize(&m_qml, false, folder + QLatin1Char('/')));
    QCOMPARE(engine.tempPath(), folder + QLatin1Char('/'));
    // Only the refusal pattern contains the word "private", so the word picks the level: a refusal
    // is a warning, the other two messages are debug output.
    QtMsgType type = message.contains(QLatin1String("private")) ? QtWarningMsg : QtDebugMsg;
    QCOMPARE(log.count(type, message), 1);

    // Nothing outside the folder is touched, whatever links it holds.
    QCOMPARE(entries(outside), QStringList { QStringLiteral("keep.txt") });
    if (emptied) {
        QVERIFY(entries(folder).isEmpty());
        // Covers the missing folder as well: whatever is created there has to be private from the
        // start.
        QVERIFY(zekraIsPrivateFolder(folder));
    } else {
        // This branch also serves the second instance, where the folder is private and kept only
        // because clearing was not asked for.
        QCOMPARE(entries(filled), before);
        QVERIFY(QFileInfo::exists(filled + QStringLiteral("/sub/deeper/b.txt")));
        // A refused folder keeps its mode, and a link's target is not changed through it.
        QCOMPARE(linkStat(filled).st_mode, modeBefore);
    }
}

void TestZEngine::setTempPathSignalsOnlyOnChange()
{
    ZEngine engine;
    QSignalSpy spy(&engine, &ZEngine::tempPathChanged);
    const QString path = m_scratch.filePath(QStringLiteral("not-created"));
    engine.setTempPath(path);
    QCOMPARE(spy.count(), 1);

    MessageLog log;
    // Writes through the property system, as QML does, and has to follow the same rule as the
    // direct setter.
    engine.setProperty("tempPath", path);
    QCOMPARE(spy.count(), 1);
    // Both messages are written also when nothing changes; the folder is not created.
    QCOMPARE(log.count(QtDebugMsg, QStringLiteral("^Temp Path: .*not-created")), 1);
    QCOMPARE(log.count(QtDebugMsg, QStringLiteral("^is temp path exist: false$")), 1);
    QVERIFY(!QFileInfo::exists(path));

    // The added slash counts as a change, so paths are compared as they stand and not in a cleaned
    // form.
    engine.setTempPath(path + QLatin1Char('/'));
    QCOMPARE(spy.count(), 2);
}

void TestZEngine::folders()
{
    ZEngine engine;
    const QString programFolder = QCoreApplication::applicationDirPath();
    QCOMPARE(engine.getWriteablePath(), programFolder);

    // The shipped configuration folder is named, never made beside the program.
    const bool configExisted = QFileInfo::exists(programFolder + QStringLiteral("/config"));
    QCOMPARE(engine.configPath(), programFolder + QStringLiteral("/config/"));
    QCOMPARE(QFileInfo::exists(programFolder + QStringLiteral("/config")), configExisted);

    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(engine.userFolder(), documents + QStringLiteral("/Kestrow"));
    // In contrast to the configuration folder, this one has to exist once its path has been asked
    // for.
    QVERIFY(QFileInfo(engine.userFolder()).isDir());
}

void TestZEngine::defaultSaveDocumentPathNeverReusesName()
{
    ZEngine engine;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
        QStringLiteral("/document/");
    const bool existed = QFileInfo::exists(folder);
    // Group 1 is the time stamp of 14 digits, group 2 the optional counter with its underscore:
    // "20200102030405_2.zis" gives "20200102030405" and "_2".
    const QRegularExpression pattern(QStringLiteral("^(\\d{14})(_\\d+)?\\.zis$"));
    QStringList created;
    const auto removeCreated = qScopeGuard([&] {
        for (const QString &path : qAsConst(created))
            QFile::remove(path);
        if (!existed)
            QDir().rmdir(folder);
    });

    const QUrl first = engine.defaultSaveDocumentPath();
    QVERIFY(first.isLocalFile());
    const QFileInfo firstInfo(first.toLocalFile());
    QCOMPARE(firstInfo.absolutePath() + QLatin1Char('/'), folder);
    QVERIFY(pattern.match(firstInfo.fileName()).hasMatch());
    // The call only proposes a name and creates no file. The test writes the file itself to make
    // the name taken.
    QVERIFY(!firstInfo.exists());
    QVERIFY(writeFile(firstInfo.filePath()));
    created << firstInfo.filePath();

    // A second save right after the first gets its own name.
    const QUrl second = engine.defaultSaveDocumentPath();
    QVERIFY(second != first);
    QVERIFY(pattern.match(QFileInfo(second.toLocalFile()).fileName()).hasMatch());
    QVERIFY(!QFileInfo::exists(second.toLocalFile()));

    // With the plain name and "_1" taken for the next seconds, the counter goes on to "_2".
    const QDateTime now = QDateTime::currentDateTime();
    QStringList stamps;
    // The clock may move on before the next call, so six seconds are blocked, from now to now + 5.
    // The format gives 4 + 5 × 2 = 14 digits.
    for (int offset = 0; offset <= 5; ++offset) {
        const QString stamp = now.addSecs(offset).toString(QStringLiteral("yyyyMMddhhmmss"));
        stamps << stamp;
        for (const QString &name :
             { stamp + QStringLiteral(".zis"), stamp + QStringLiteral("_1.zis") }) {
            // The names used above may fall into these seconds. Existing files already block their
            // name, and only files written here are listed for removal.
            if (!QFileInfo::exists(folder + name)) {
                QVERIFY(writeFile(folder + name));
                created << folder + name;
            }
        }
    }
    const QString third = QFileInfo(engine.defaultSaveDocumentPath().toLocalFile()).fileName();
    const QRegularExpressionMatch match = pattern.match(third);
    QVERIFY2(match.hasMatch(), qPrintable(third));
    // The stamp has to be one of the blocked seconds; a later one would come without a counter and
    // say nothing about the counting.
    QVERIFY2(stamps.contains(match.captured(1)) && match.captured(2) == QLatin1String("_2"),
             qPrintable(third));
}

void TestZEngine::defaultSaveDocumentPathOutsideProgramFolder()
{
    const QString programDocuments =
        QCoreApplication::applicationDirPath() + QStringLiteral("/document");
    const bool existed = QFileInfo::exists(programDocuments);
    const QString path = ZEngine().defaultSaveDocumentPath().toLocalFile();

    const QString expected = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
        QStringLiteral("/document");
    QCOMPARE(QFileInfo(path).absolutePath(), expected);
    QVERIFY(QFileInfo(expected).isDir());
    // Compared with the state before the call, because the folder may already exist beside the
    // program.
    QCOMPARE(QFileInfo::exists(programDocuments), existed);
}

void TestZEngine::urlEnable_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("enabled");
    const QString existing = m_scratch.filePath(QStringLiteral("exists.zis"));
    // Written while the rows are built, which happens before the first of them runs.
    QVERIFY(writeFile(existing));
    QTest::newRow("existing file") << QUrl::fromLocalFile(existing) << true;
    QTest::newRow("existing folder") << QUrl::fromLocalFile(m_scratch.path()) << true;
    QTest::newRow("missing file") << QUrl::fromLocalFile(
                                         m_scratch.filePath(QStringLiteral("missing.zis")))
                                  << false;
    // Only local files are looked up on disk. Other URLs count as enabled even when nothing
    // answers behind them, as this row and the next one show.
    QTest::newRow("remote url, nothing there")
        << QUrl(QStringLiteral("http://127.0.0.1:1/nothing.zis")) << true;
    QTest::newRow("missing resource") << QUrl(QStringLiteral("qrc:/no/such.qml")) << true;
}

void TestZEngine::urlEnable()
{
    QFETCH(QUrl, url);
    QFETCH(bool, enabled);
    QCOMPARE(ZEngine().urlEnable(url), enabled);
}

void TestZEngine::keyValueRoundTrip()
{
    ZEngine engine;
    const QString key = QStringLiteral("page_default_width_key");
    // Settings stay on disk between runs, so a value from an earlier run would spoil the check for
    // a missing key.
    QSettings().remove(key);
    QVERIFY(!engine.keyValue(key).isValid());
    QCOMPARE(engine.keyValue(key, 800).toInt(), 800);
    engine.setKeyValue(key, 1920);
    QCOMPARE(engine.keyValue(key).toInt(), 1920);
    // The default serves only when nothing is stored: 800 was returned before, and now the stored
    // 1920 wins over it.
    QCOMPARE(engine.keyValue(key, 800).toInt(), 1920);

    // The store is the program's settings, shared by every reader and kept on disk.
    QSettings settings;
    QVERIFY(settings.fileName().endsWith(QLatin1String("Zekra/Kestrow.conf")));
    // QSettings may hold changes back, so they are written out before the file is looked for.
    settings.sync();
    // A new service finds the value, so it is not kept inside the object that stored it.
    QCOMPARE(ZEngine().keyValue(key).toInt(), 1920);
    QVERIFY(QFileInfo::exists(settings.fileName()));
}

void TestZEngine::supportedReadImage()
{
    const QString patterns = ZEngine().supportedReadImage();
    // Built in the order Qt reports the formats, with a space after each pattern: bmp and png
    // would give "*.bmp *.png ". The space at the end is therefore part of the result.
    QString expected;
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const QByteArray &format : formats)
        expected += QStringLiteral("*.") + QString::fromLatin1(format) + QLatin1Char(' ');
    QCOMPARE(patterns, expected);
    QVERIFY(patterns.contains(QLatin1String("*.png ")));
    QVERIFY(patterns.endsWith(QLatin1Char(' ')));
}

void TestZEngine::supportedWriteImage()
{
    const QList<QString> filters = ZEngine().supportedWriteImage();
    QVERIFY(filters.size() >= 4);
    QCOMPARE(filters.mid(0, 4),
             (QList<QString> {
                 QStringLiteral("图片文件 (*.png)"), QStringLiteral("图片文件 (*.jpg)"),
                 QStringLiteral("图片文件 (*.jpeg)"), QStringLiteral("图片文件 (*.bmp)") }));
    // The writer's own formats include some of the four fixed ones, png for example. Equal sizes
    // of set and list show that those are not added twice.
    QCOMPARE(QSet<QString>(filters.begin(), filters.end()).size(), filters.size());
    const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    for (const QByteArray &format : formats) {
        const QString filter = QStringLiteral("图片文件 (*.") + QString::fromLatin1(format) + ')';
        QVERIFY2(filters.contains(filter), qPrintable(filter));
    }
}

void TestZEngine::lastVersionSignalsOnlyOnChange()
{
    ZEngine engine;
    QCOMPARE(engine.version(), 3.0);
    QCOMPARE(engine.versionStr(), QStringLiteral("v3.001.0801"));
    QVERIFY(engine.lastVersion().isEmpty());
    QSignalSpy spy(&engine, &ZEngine::lastVersionChanged);
    engine.setLastVersion(QStringLiteral("v3.002.0100"));
    engine.setProperty("lastVersion", QStringLiteral("v3.002.0100"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(engine.lastVersion(), QStringLiteral("v3.002.0100"));
    // Going back to an empty version is a change like any other and brings the second signal.
    engine.setLastVersion(QString());
    QCOMPARE(spy.count(), 2);
}

void TestZEngine::confirmAndProgress()
{
    ZEngine engine;
    // With nobody connected, both calls fall back to false: the question counts as declined and
    // the work as not cancelled.
    QVERIFY(!engine.sendConfirm(QStringLiteral("Overwrite?")));
    QVERIFY(!engine.sendProgress(10.0f, QStringLiteral("Loading")));

    QObject listener;
    QList<bool> okBefore;
    bool answer = true;
    // The answer comes back through a pointer, so the slot has to run before sendConfirm()
    // returns; a direct connection ensures that.
    connect(
        &engine, &ZEngine::confirm, &listener,
        [&](const QString &message, bool *ok) {
            QCOMPARE(message, QStringLiteral("Overwrite?"));
            // Records the value as it arrives, before the answer overwrites it. The second call
            // must see false again although the first one was answered with true.
            okBefore << *ok;
            *ok = answer;
        },
        Qt::DirectConnection);
    QVERIFY(engine.sendConfirm(QStringLiteral("Overwrite?")));
    answer = false;
    QVERIFY(!engine.sendConfirm(QStringLiteral("Overwrite?")));
    QCOMPARE(okBefore, QList<bool>({ false, false }));

    QList<bool> cancelBefore;
    connect(
        &engine, &ZEngine::progress, &listener,
        [&](float percent, const QString &message, bool *cancel) {
            QCOMPARE(percent, 42.5f);
            QCOMPARE(message, QStringLiteral("Loading"));
            cancelBefore << *cancel;
            *cancel = true;
        },
        Qt::DirectConnection);
    QVERIFY(engine.sendProgress(42.5f, QStringLiteral("Loading")));
    QCOMPARE(cancelBefore, QList<bool>({ false }));
}

void TestZEngine::confirmAndProgressOffGuiThread()
{
    ZEngine engine;
    int calls = 0;
    // A direct connection runs the slot in the thread that sends the signal, so a signal sent from
    // the worker would reach the counter at once.
    connect(
        &engine, &ZEngine::confirm, &engine,
        [&calls](const QString &, bool *ok) {
            ++calls;
            *ok = true;
        },
        Qt::DirectConnection);
    connect(
        &engine, &ZEngine::progress, &engine,
        [&calls](float, const QString &, bool *cancel) {
            ++calls;
            *cancel = true;
        },
        Qt::DirectConnection);

    // Both start as true, so the false values below can only come from the calls in the worker.
    bool confirmed = true;
    bool cancelled = true;
    MessageLog log;
    QScopedPointer<QThread> worker(QThread::create([&] {
        confirmed = engine.sendConfirm(QStringLiteral("from a worker"));
        cancelled = engine.sendProgress(1.0f, QStringLiteral("from a worker"));
    }));
    worker->start();
    // The worker uses variables of this function and has to end before they go. While it runs,
    // this thread only waits, so the message log is not written from two sides.
    QVERIFY(worker->wait(10000));
    QVERIFY(!confirmed);
    QVERIFY(!cancelled);
    QCOMPARE(calls, 0);
    QCOMPARE(log.count(QtWarningMsg, QStringLiteral("off the GUI thread")), 2);
}

void TestZEngine::createQmlObjectByUrl()
{
    const QString faulty = m_scratch.filePath(QStringLiteral("Faulty.qml"));
    const QString valid = m_scratch.filePath(QStringLiteral("Valid.qml"));
    // The binding without a value stands on the second line, which is why the message below is
    // expected to name "Faulty.qml:2".
    QVERIFY(writeFile(faulty, "import QtQuick 2.5\nItem { width: }\n"));
    QVERIFY(writeFile(valid, "import QtQuick 2.5\nItem { property int answer: 42 }\n"));

    ZEngine withoutQml;
    QCOMPARE(withoutQml.createQmlObjectByUrl(QUrl::fromLocalFile(valid)), nullptr);

    ZEngine engine;
    initializeStandalone(engine);
    {
        MessageLog log;
        QCOMPARE(engine.createQmlObjectByUrl(QUrl::fromLocalFile(faulty)), nullptr);
        QVERIFY(log.count(QtDebugMsg, QStringLiteral("Faulty\\.qml:2")) >= 1);
        QCOMPARE(engine.createQmlObjectByUrl(
                     QUrl::fromLocalFile(m_scratch.filePath(QStringLiteral("Missing.qml")))),
                 nullptr);
        // QML never comes from the network.
        QCOMPARE(engine.createQmlObjectByUrl(QUrl(QStringLiteral("http://127.0.0.1:1/Valid.qml"))),
                 nullptr);
        // One warning for three failed attempts: the faulty and the missing local file get past
        // the check for the kind of URL.
        QCOMPARE(log.count(QtWarningMsg, QStringLiteral("only from local files")), 1);
    }

    QPointer<QObject> object = engine.createQmlObjectByUrl(QUrl::fromLocalFile(valid));
    QVERIFY(object);
    // The created object becomes a child of the service, so it cannot outlive it even when nobody
    // destroys it by hand.
    QCOMPARE(object->parent(), &engine);
    QCOMPARE(object->property("answer").toInt(), 42);
    engine.destoryQmlObject(object);
    // No event loop ran since the call, so the object has to be deleted at once and not through a
    // deferred delete.
    QVERIFY(!object);
    engine.destoryQmlObject(nullptr);

    // Caching compiles without creating anything.
    const int children = engine.children().size();
    // The count of children stands for created objects, since these are attached to the service as
    // seen above.
    engine.cacheQmlObject(QUrl::fromLocalFile(valid));
    QCOMPARE(engine.children().size(), children);
}

void TestZEngine::qmlObjectProperties()
{
    QQmlComponent component(&m_qml);
    component.setData("import QtQuick 2.5\nItem { property int answer: 42 }", QUrl());
    QScopedPointer<QObject> object(component.create());
    QVERIFY(object);

    // Not initialised on purpose: reading and writing properties needs only the object passed in.
    ZEngine engine;
    QVariant value;
    QVERIFY(engine.getQmlObjectProperty(object.data(), QStringLiteral("answer"), value));
    QCOMPARE(value.toInt(), 42);
    QVERIFY(engine.setQmlObjectProperty(object.data(), QStringLiteral("answer"), 7));
    QCOMPARE(object->property("answer").toInt(), 7);

    // A missing property still reads "true", with an invalid value; writing it fails.
    value = 1;
    QVERIFY(engine.getQmlObjectProperty(object.data(), QStringLiteral("missing"), value));
    QVERIFY(!value.isValid());
    QVERIFY(!engine.setQmlObjectProperty(object.data(), QStringLiteral("missing"), 7));
}

void TestZEngine::waitProgressAndFontWarning()
{
    ZTestShell shell;
    zekra().showWaitProgress();
    QCOMPARE(shell.progressShown, 1);
    QCOMPARE(shell.progressHidden, 0);
    zekra().hideWaitProgress();
    QCOMPARE(shell.progressShown, 1);
    QCOMPARE(shell.progressHidden, 1);

    ZPopup popup;
    // A popup that is really on screen is needed to show that the font warning closes open popups
    // before or while the shell is told.
    popup.resize(40, 40);
    popup.show();
    QVERIFY(popup.isVisible());
    const QStringList fonts = { QStringLiteral("Missing Sans"), QStringLiteral("仿宋") };
    zekra().showFontWarning(fonts);
    QVERIFY(!popup.isVisible());
    QCOMPARE(shell.fontWarnings, QList<QStringList> { fonts });
}

void TestZEngine::shellCallsSilentWithoutShell()
{
    // The shell of the previous test has to be gone, otherwise the calls below would reach it.
    QVERIFY(!ZShellHost::installed());
    ZPopup popup;
    popup.resize(40, 40);
    popup.show();
    MessageLog log;
    zekra().showWaitProgress();
    zekra().hideWaitProgress();
    zekra().showFontWarning({ QStringLiteral("Missing Sans") });
    QCOMPARE(log.count(QtWarningMsg), 0);
    // The popups close whether or not a shell shows the warning.
    QVERIFY(!popup.isVisible());

    // A service without a QML engine has no context objects and collects nothing.
    ZEngine standalone;
    standalone.showWaitProgress();
    standalone.gc();
    QVERIFY(!standalone.contextProperty(QStringLiteral("zMainWindow")).isValid());
}

void TestZEngine::mainWindowRegistrationAsksForDelayedOpen()
{
    QObject window;
    // Taken before the first registration and compared after the second, so asking twice must not
    // leave an extra event in the queue.
    const int before = designer().pendingEvents().size();
    zekra().registerContextProperty(QStringLiteral("zMainWindow"), &window);
    QCOMPARE(designer().waitingOpen(), m_documentUrl);
    // Asked again, the same open waits once.
    zekra().registerContextProperty(QStringLiteral("zMainWindow"), &window);
    QCOMPARE(designer().waitingOpen(), m_documentUrl);
    QCOMPARE(designer().pendingEvents().size(), before);
    QCOMPARE(zekra().contextProperty(QStringLiteral("zMainWindow")).value<QObject *>(), &window);

    // Other names only set the property.
    zekra().registerContextProperty(QStringLiteral("zExplorer"), &window);
    QCOMPARE(designer().waitingOpen(), m_documentUrl);
    QCOMPARE(m_core.engine()
                 ->rootContext()
                 ->contextProperty(QStringLiteral("zExplorer"))
                 .value<QObject *>(),
             &window);

    // The window is a local object, so both names are cleared before it goes out of scope. The
    // main window's name is cleared directly on the context, because registering it is what asks
    // for the delayed open.
    zekra().registerContextProperty(QStringLiteral("zExplorer"), nullptr);
    m_core.engine()->rootContext()->setContextProperty(QStringLiteral("zMainWindow"), nullptr);
}

void TestZEngine::colorDialogHelperShared()
{
    QObject *helper = zekra().colorDialogHelper();
    QVERIFY(qobject_cast<ZColorDialogHelper *>(helper));
    // Another service returns the same helper, so there is one for the program and not one per
    // service.
    QCOMPARE(ZEngine().colorDialogHelper(), helper);
    QCOMPARE(zekra().property("colorDialogHelper").value<QObject *>(), helper);
    // Ownership stays with C++, so the QML garbage collector cannot delete an object that others
    // still share.
    QCOMPARE(QQmlEngine::objectOwnership(helper), QQmlEngine::CppOwnership);

    QScopedPointer<QObject> object(
        createInCore("import QtQml 2.2\nimport Zekra 1.0\nQtObject { property QtObject shared: "
                     "Zekra.colorDialogHelper; property QtObject own: ZColorDialogHelper { } }"));
    QVERIFY(object);
    QCOMPARE(object->property("shared").value<QObject *>(), helper);
    QObject *own = object->property("own").value<QObject *>();
    QVERIFY(qobject_cast<ZColorDialogHelper *>(own));
    // Writing the type in QML creates a separate helper, while the property of the Zekra singleton
    // keeps giving the shared one.
    QVERIFY(own != helper);
}

ZEKRA_TEST_MAIN(TestZEngine)
#include "tst_zengine.moc"
