// The program's entry: which argument names a document, the exit codes of the start-up
// paths, the welcome dialog, and what a second instance tells the core.
#include "ZekraTestMain.h"

#include "ZekraAppMain.h"
#include "runtime/ZInstanceMarker.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

// The program's pictures are in a static library's resources, which nothing else pulls in.
static void initAppResources()
{
    // Q_INIT_RESOURCE declares an external function, so Qt does not allow it inside a namespace.
    // That is why this helper stands at file scope and not in the unnamed namespace below.
    Q_INIT_RESOURCE(app);
}

namespace {
// What one child run left behind. The default values describe a child that never started, so a
// test checks finished before it trusts the exit code or the output.
struct ChildResult
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program's entry in a child process with the given program arguments.
ChildResult runProgram(const QStringList &options, const QStringList &programArgs,
                       const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess child;
    child.setProcessEnvironment(env);
    // The "--" separates the helper's own options from the arguments meant for the program:
    // runProgram({ "--close-window" }, { "missing.zis" }) starts "run --close-window --
    // missing.zis".
    QStringList args { QStringLiteral("run") };
    args << options << QStringLiteral("--") << programArgs;
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zekraapp_child"), args);
    ChildResult result;
    if (!child.waitForStarted(30000))
        return result;
    // False for a child still running after 90 seconds as well as for one that crashed, since a
    // crash ends the wait successfully but has no normal exit status.
    result.finished = child.waitForFinished(90000) && child.exitStatus() == QProcess::NormalExit;
    // Reached only with a child that outlived the wait. It is ended before the output is read, so
    // what it printed until then can still appear in the failure message.
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(10000);
    }
    result.exitCode = child.exitCode();
    result.out = child.readAllStandardOutput();
    result.err = child.readAllStandardError();
    return result;
}
} // namespace

// The first two tests call the entry's functions in this process; the others start the program
// through runProgram and judge it by its exit code, its output and the files it leaves. Qt Test
// runs each slot once per row of the slot with the same name and "_data". The class has no fields,
// so a test can rely only on what it sets up itself.
class TestZekraAppMain : public QObject
{
    Q_OBJECT

private slots:
    void documentFromArguments_data();
    void documentFromArguments();
    void windowIconIsTheProgramPicture();
    void failedCoreStartExitsMinusOne();
    void missingMainWindowEndsAtOnce();
    void unusableMarkerExitsZeroWithoutWindow_data();
    void unusableMarkerExitsZeroWithoutWindow();
    void welcomeDialogOnlyWithoutDocument_data();
    void welcomeDialogOnlyWithoutDocument();
    void secondInstanceLeavesTempFolder();
    void onlyFirstInstanceEmptiesPrivateTempFolder_data();
    void onlyFirstInstanceEmptiesPrivateTempFolder();
    void startupReportWaitsForTheWelcomeDialog_data();
    void startupReportWaitsForTheWelcomeDialog();
};

void TestZekraAppMain::documentFromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("document"); // relative to the current folder; empty: none

    const QString program = QStringLiteral("/opt/zekra/ZekraApp");
    // The program's own path is the first entry of the list and must not be taken for a document.
    QTest::newRow("no argument") << QStringList { program } << QString();
    QTest::newRow("zis") << QStringList { program, "a.zis" } << "a.zis";
    // The suffix is matched with its case: "a.ZIS" names no document.
    QTest::newRow("capital ZIS") << QStringList { program, "a.ZIS" } << QString();
    QTest::newRow("zpk") << QStringList { program, "a.zpk" } << QString();
    QTest::newRow("no suffix") << QStringList { program, "a" } << QString();
    QTest::newRow("zis in the middle") << QStringList { program, "a.zis.bak" } << QString();
    // Only the entry right after the program path is looked at: "a.txt" is rejected there, and
    // "b.zis" behind it is not tried instead.
    QTest::newRow("only the first counts")
        << QStringList { program, "a.txt", "b.zis" } << QString();
    QTest::newRow("later arguments ignored")
        << QStringList { program, "a.zis", "b.zpk" } << "a.zis";
    QTest::newRow("absolute path")
        << QStringList { program, "/data/maps/x.zis" } << "/data/maps/x.zis";
}

void TestZekraAppMain::documentFromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, document);
    const QUrl url = zekraDocumentFromArguments(arguments);
    // The rows without a document need their own branch: an empty name made absolute would give
    // the current folder, not an empty URL.
    if (document.isEmpty()) {
        QVERIFY2(url.isEmpty(), qPrintable(url.toString()));
        return;
    }
    // A relative name stays valid whatever folder the core later works in.
    QCOMPARE(url, QUrl::fromLocalFile(QDir::current().absoluteFilePath(document)));
    QVERIFY(url.isLocalFile());
}

void TestZekraAppMain::windowIconIsTheProgramPicture()
{
    // Has to come before the first use of a ":/images" path, which cannot be resolved until the
    // resources are registered.
    initAppResources();
    // The same icon as one Qt makes from the file itself, whose reader guesses the format.
    const QIcon fromFile(QStringLiteral(":/images/icon.png"));
    QVERIFY(!fromFile.isNull());
    const QIcon icon = zekraWindowIcon();
    QCOMPARE(icon.availableSizes(), fromFile.availableSizes());
    const QSize size = fromFile.availableSizes().value(0);
    // value(0) gives an invalid size when the list is empty. Without this check the comparison
    // below could pass on two empty pictures.
    QVERIFY(!size.isEmpty());
    QCOMPARE(icon.pixmap(size).toImage(), fromFile.pixmap(size).toImage());
}

void TestZekraAppMain::failedCoreStartExitsMinusOne()
{
    // Without "--close-window" nothing closes a window for the child, so it has to end by itself
    // because the start failed.
    const ChildResult child = runProgram({ "--fail-step", "Document" }, {});
    QVERIFY(child.finished);
    // An exit status keeps only the low eight bits, so a return value of -1 arrives here as 255.
    QCOMPARE(child.exitCode, 255); // -1
    // No window, and the core is not shut down a second time.
    QVERIFY2(!child.err.contains("open the welcome dialog"), child.err.constData());
    QVERIFY2(!child.err.contains("zekra uninitialized"), child.err.constData());
}

void TestZekraAppMain::missingMainWindowEndsAtOnce()
{
    // The helper carries a main window that fails to load, chosen by this file selector.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt reads additional file selectors from this variable. It is set in the child's environment
    // only, so the other tests keep the normal main window.
    env.insert(QStringLiteral("QT_FILE_SELECTORS"), QStringLiteral("brokenwindow"));
    const ChildResult child = runProgram({}, {}, env);
    // A program that entered its event loop here would run into the time limit of runProgram and
    // come back with finished false.
    QVERIFY2(child.finished, "the program waited without a window");
    QCOMPARE(child.exitCode, 1);
    QVERIFY2(child.err.contains("can't load the main window"), child.err.constData());
    // Unlike after a failed core start, the core is already running when the window fails to load,
    // so it has to be shut down.
    QVERIFY2(child.err.contains("zekra uninitialized"), child.err.constData());
}

void TestZekraAppMain::unusableMarkerExitsZeroWithoutWindow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("private root is a symbolic link") << "link";
    QTest::newRow("private root open to others") << "mode";
    QTest::newRow("marker is a folder") << "folder";
}

void TestZekraAppMain::unusableMarkerExitsZeroWithoutWindow()
{
    QFETCH(QString, kind);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // Must be the name the child derives from its TMPDIR and its effective user, for example
    // "ks_temp_path-1000" for user 1000. With another name the child would not meet the prepared
    // obstacle.
    const QString root = tmp.path() + QStringLiteral("/ks_temp_path-") + QString::number(geteuid());
    if (kind == QLatin1String("link")) {
        QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("elsewhere")));
        // The link's target is open to the owner only, so the link itself is the one thing left to
        // object to.
        QFile::setPermissions(tmp.path() + QStringLiteral("/elsewhere"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QFile::link(tmp.path() + QStringLiteral("/elsewhere"), root));
    } else if (kind == QLatin1String("mode")) {
        QVERIFY(QDir().mkdir(root));
        // Set explicitly because the mode after mkdir depends on the umask. The result is 0705:
        // full access for the owner, reading and entering for others.
        QVERIFY(QFile::setPermissions(root,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther));
    } else {
        QVERIFY(QDir().mkdir(root));
        QVERIFY(
            QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The root is in order in this row; a folder stands where the marker file belongs, so it
        // can't be opened for writing as a file.
        QVERIFY(QDir().mkdir(root + QStringLiteral("/Kestrow.lock")));
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    const ChildResult child = runProgram({}, {}, env);
    QVERIFY(child.finished);
    QCOMPARE(child.exitCode, 0);
    // The exit code is 0 after a normal run too, so this message is what shows that the program
    // stopped at the marker.
    QVERIFY2(child.err.contains("create shared memory failure"), child.err.constData());
    QVERIFY2(!child.err.contains("open the welcome dialog"), child.err.constData());
    QVERIFY2(!child.err.contains("zekra uninitialized"), child.err.constData());
}

void TestZekraAppMain::welcomeDialogOnlyWithoutDocument_data()
{
    QTest::addColumn<QStringList>("programArgs");
    QTest::addColumn<bool>("welcome");
    // The files named in these rows need not exist: the first argument's suffix alone decides
    // about the dialog. "missing.ZIS" is no document, so the dialog opens.
    QTest::newRow("no argument") << QStringList() << true;
    QTest::newRow("document") << QStringList { "missing.zis" } << false;
    QTest::newRow("capital suffix") << QStringList { "missing.ZIS" } << true;
    QTest::newRow("document second") << QStringList { "notes.txt", "missing.zis" } << true;
}

void TestZekraAppMain::welcomeDialogOnlyWithoutDocument()
{
    QFETCH(QStringList, programArgs);
    QFETCH(bool, welcome);
    const ChildResult child = runProgram({ "--close-window" }, programArgs);
    QVERIFY2(child.finished, child.err.constData());
    // Closing the window ends the event loop; the core is shut down after it.
    QCOMPARE(child.exitCode, 0);
    QVERIFY2(child.err.contains("zekra uninitialized"), child.err.constData());
    // Counted rather than searched for, so that a dialog opened twice fails as well.
    QCOMPARE(child.err.count("open the welcome dialog"), welcome ? 1 : 0);
}

void TestZekraAppMain::secondInstanceLeavesTempFolder()
{
    {
        // The comparison run has to come before this process takes the marker, or this child would
        // already be a second instance.
        const ChildResult alone = runProgram({ "--close-window" }, {});
        QVERIFY2(alone.finished, alone.err.constData());
        QVERIFY2(alone.out.contains("needClearTempPath=1"), alone.out.constData());
    }

    // This process plays the instance that already runs.
    ZInstanceMarker running;
    // The child inherits this process's environment, so the default marker is the same one for
    // both.
    QVERIFY(running.acquire());
    QVERIFY(running.isFirst());
    const ChildResult second = runProgram({ "--close-window" }, {});
    QVERIFY2(second.finished, second.err.constData());
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(second.out.contains("needClearTempPath=0"), second.out.constData());
}

void TestZekraAppMain::onlyFirstInstanceEmptiesPrivateTempFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("emptied");
    QTest::newRow("first instance") << "first" << true;
    QTest::newRow("second instance") << "second" << false;
    QTest::newRow("folder is a symbolic link") << "link" << false;
    QTest::newRow("folder open to others") << "wide" << false;
}

void TestZekraAppMain::onlyFirstInstanceEmptiesPrivateTempFolder()
{
    QFETCH(QString, kind);
    QFETCH(bool, emptied);
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = tmp.path() + QStringLiteral("/ks_temp_path-") + QString::number(geteuid());
    QVERIFY(QDir().mkdir(root));
    // The root must be private in every row. Otherwise the child would give up at the marker, also
    // with exit code 0, and the leftover file would survive for the wrong reason.
    QVERIFY(QFile::setPermissions(root, ownerOnly));
    // The folder whose content is at stake: the temporary folder itself, or what its link
    // points to.
    QString content = root + QStringLiteral("/TempPath");
    if (kind == QLatin1String("link")) {
        content = tmp.path() + QStringLiteral("/elsewhere");
        // The link is made before its target exists, which a symbolic link allows; the mkdir below
        // then creates the target.
        QVERIFY(QFile::link(content, root + QStringLiteral("/TempPath")));
    }
    QVERIFY(QDir().mkdir(content));
    QVERIFY(QFile::setPermissions(content,
                                  kind == QLatin1String("wide")
                                      ? ownerOnly | QFile::ReadOther | QFile::ExeOther
                                      : ownerOnly));
    QFile leftover(content + QStringLiteral("/leftover.txt"));
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    // The path is given explicitly because only the child gets the changed TMPDIR; this process's
    // default marker would lie elsewhere.
    ZInstanceMarker running(root + QStringLiteral("/Kestrow.lock"));
    // In the other rows the marker stays untaken, so the child is the first instance and only the
    // state of the folder decides.
    if (kind == QLatin1String("second"))
        QVERIFY(running.acquire());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    const ChildResult child = runProgram({ "--close-window" }, {}, env);
    QVERIFY2(child.finished, child.err.constData());
    QCOMPARE(child.exitCode, 0);
    // In the link row this path leads directly into the link's target, so it shows whether the
    // child deleted through the link.
    QCOMPARE(!QFile::exists(leftover.fileName()), emptied);
}

void TestZekraAppMain::startupReportWaitsForTheWelcomeDialog_data()
{
    QTest::addColumn<QStringList>("programArgs");
    QTest::addColumn<bool>("welcome");
    QTest::newRow("no argument") << QStringList() << true;
    QTest::newRow("document") << QStringList { "missing.zis" } << false;
}

// The start-up benchmark's report: the main window's first frame, then the window complete
// once the work that waited for that frame has run; the welcome dialog is made after the main
// window has drawn and has drawn itself before the window counts as complete. The program
// then ends by itself, as at a quit.
void TestZekraAppMain::startupReportWaitsForTheWelcomeDialog()
{
    QFETCH(QStringList, programArgs);
    QFETCH(bool, welcome);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEKRA_FIRST_FRAME_REPORT"), QStringLiteral("1"));
    const ChildResult child = runProgram({}, programArgs, env);
    QVERIFY2(child.finished, child.err.constData());
    QCOMPARE(child.exitCode, 0);
    QVERIFY2(child.err.contains("zekra uninitialized"), child.err.constData());
    QCOMPARE(child.err.count("open the welcome dialog"), welcome ? 1 : 0);

    const QList<QByteArray> lines = child.out.split('\n');
    QList<QByteArray> names;
    QList<double> stamps;
    for (const QByteArray &line : lines) {
        // The names contain a space themselves, so the line is cut at the last one: "first frame
        // 12.5" gives "first frame" and 12.5.
        const int space = line.lastIndexOf(' ');
        const QByteArray name = line.left(space);
        if (name != "first frame" && name != "window complete")
            continue;
        bool ok = false;
        stamps << line.mid(space + 1).toDouble(&ok);
        QVERIFY2(ok, line.constData());
        names << name;
    }
    // Compares order and number at once: each report appears exactly once, the frame first. It
    // also guarantees the two stamps read below.
    QCOMPARE(names, QList<QByteArray>({ "first frame", "window complete" }));
    QVERIFY2(stamps.at(0) > 0, child.out.constData());
    // The welcome dialog draws after the main window did; without it nothing more is awaited.
    if (welcome)
        QVERIFY2(stamps.at(1) > stamps.at(0), child.out.constData());
    else
        QVERIFY2(stamps.at(1) >= stamps.at(0), child.out.constData());
}

// The generated include after this line has to follow the class, because moc's code for a Q_OBJECT
// class in a source file needs its full definition.
ZEKRA_TEST_MAIN(TestZekraAppMain)
#include "tst_zekraappmain.moc"
