// The launcher ZekraApp: it starts ZekraApp-bin beside itself in the same process, with the
// malloc tunables unless the user set GLIBC_TUNABLES, and the arguments unchanged; a program
// it can't start gives a message and exit code 127. And the program's removal of what the
// launcher set. The launcher is run on a fake program that reports what it got.
#include "ZekraTestMain.h"

#include "ZekraAppMain.h"
#include "launcher/ZekraLauncherSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// Prints its process id, its arguments and the two variables, each followed by a NUL, so that
// any argument reads back as it came.
const char kFakeProgram[] = "#!/bin/sh\n"
                            "printf 'pid=%s\\0' \"$$\"\n"
                            "for a in \"$@\"; do printf 'arg=%s\\0' \"$a\"; done\n"
                            "printf 'tunables=%s\\0' \"${GLIBC_TUNABLES-unset}\"\n"
                            "printf 'marker=%s\\0' \"${ZEKRA_LAUNCHER_TUNABLES-unset}\"\n";

// A folder with a copy of the built launcher, and the fake program beside it unless
// program is empty.
bool makeLauncherFolder(const QTemporaryDir &folder, const QByteArray &program,
                        QFile::Permissions permissions)
{
    // The launcher is copied, not linked: it looks for the program beside its real location, so a
    // link would lead it back to the build folder. QFile::copy() keeps the execute permission.
    const QString launcher = folder.filePath(QStringLiteral("ZekraApp"));
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/ZekraApp"),
                     launcher))
        return false;
    if (program.isEmpty())
        return true;
    QFile fake(folder.filePath(QStringLiteral("ZekraApp-bin")));
    // The file is closed when the function returns, before any launch; Linux refuses to execute a
    // file that is still open for writing.
    return fake.open(QIODevice::WriteOnly) && fake.write(program) == program.size() &&
        fake.setPermissions(permissions);
}

// The defaults describe a run that gave no result, which is what runLauncher() returns on a
// timeout.
struct LauncherRun
{
    // Stays -1 after a timeout or a crash, so it can't be mistaken for the 0 or 127 that the tests
    // expect.
    int exitCode = -1;
    qint64 pid = 0;
    QList<QByteArray> output; // the fake program's NUL-ended fields
    QByteArray errors;
};

LauncherRun runLauncher(const QString &folder, const QStringList &arguments,
                        const QProcessEnvironment &environment)
{
    LauncherRun run;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(folder + QStringLiteral("/ZekraApp"), arguments);
    // Read right after the start, because QProcess resets the id to 0 once the process has ended.
    run.pid = process.processId();
    if (!process.waitForFinished(30000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = process.readAllStandardOutput().split('\0');
    // Each field ends with a NUL, so splitting "a\0b\0" gives "a", "b" and an empty rest. A run
    // without output gives just that rest, and removing it leaves the empty list that
    // programThatCannotStart() expects.
    run.output.removeLast(); // after the last NUL
    run.errors = process.readAllStandardError();
    return run;
}

// The system environment without the two variables, so that settings of the shell running the
// tests can't change the outcome.
QProcessEnvironment environmentWithout()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GLIBC_TUNABLES"));
    environment.remove(QStringLiteral("ZEKRA_LAUNCHER_TUNABLES"));
    return environment;
}
} // namespace

// Runs a copy of the built launcher on a fake program that prints what it received, and compares
// that with what was passed in. The tests cover a program beside the launcher, the installed
// layout, and a program that is missing or not executable. The last test starts no process: it
// calls zekraForgetLauncherSettings() in the test itself and so changes this process's
// environment, which cleanup() restores after each row.
class TestZLauncher : public QObject
{
    Q_OBJECT

private slots:
    void startsTheProgramBesideIt_data();
    void startsTheProgramBesideIt();
    void startsTheInstalledProgram();
    void programThatCannotStart_data();
    void programThatCannotStart();
    void programForgetsLauncherSettings_data();
    void programForgetsLauncherSettings();
    void cleanup();
};

void TestZLauncher::startsTheProgramBesideIt_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("userTunables"); // null: not set
    QTest::addColumn<QByteArray>("tunables");
    QTest::addColumn<QByteArray>("marker");

    const QByteArray unset("unset");
    // A marker of "1" tells the program that the tunables came from the launcher; with the user's
    // own tunables it stays unset.
    QTest::newRow("no arguments, launcher's tunables")
        << QStringList() << QByteArray() << QByteArray(kZekraMallocTunables) << QByteArray("1");
    QTest::newRow("user's tunables kept") << QStringList() << QByteArray("glibc.malloc.check=3")
                                          << QByteArray("glibc.malloc.check=3") << unset;
    // Empty but not null, so the variable is set to nothing. The fake program prints "unset" only
    // for a variable that does not exist, which keeps the two cases apart.
    QTest::newRow("user's empty tunables kept")
        << QStringList() << QByteArray("") << QByteArray("") << unset;
    // An empty argument, blanks, a line break, text beyond ASCII and shell characters: passing the
    // arguments through a shell or joining them would change at least one.
    QTest::newRow("arguments unchanged")
        << QStringList { QStringLiteral("two words"), QString(),
                         QStringLiteral("--export"),  QStringLiteral("地图 é.zis"),
                         QStringLiteral(" "),         QStringLiteral("line\nbreak"),
                         QStringLiteral("$HOME *") }
        << QByteArray() << QByteArray(kZekraMallocTunables) << QByteArray("1");
}

void TestZLauncher::startsTheProgramBesideIt()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, userTunables);
    QFETCH(QByteArray, tunables);
    QFETCH(QByteArray, marker);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(makeLauncherFolder(folder, kFakeProgram,
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment environment = environmentWithout();
    // Null means the row leaves the variable unset; isEmpty() here would lose the row with empty
    // tunables.
    if (!userTunables.isNull())
        environment.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromUtf8(userTunables));

    const LauncherRun run = runLauncher(folder.path(), arguments, environment);
    // Compared first, so that a failed start shows the launcher's message and not just a wrong
    // exit code.
    QCOMPARE(run.errors, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // The shell's own process id must equal that of the started launcher. This holds only if the
    // launcher replaced itself with the program instead of starting a child.
    QList<QByteArray> expected { "pid=" + QByteArray::number(run.pid) };
    for (const QString &argument : arguments)
        expected << "arg=" + argument.toUtf8();
    expected << "tunables=" + tunables << "marker=" + marker;
    // The whole list is compared, so a lost, added or reordered argument fails as well.
    QCOMPARE(run.output, expected);
}

// Installed, the launcher is <prefix>/bin/zekra and the program <prefix>/lib/zekra/ZekraApp-bin.
void TestZLauncher::startsTheInstalledProgram()
{
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("lib/zekra")));
    const QString launcher = prefix.filePath(QStringLiteral("bin/zekra"));
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/ZekraApp"),
                        launcher));
    QFile fake(prefix.filePath(QStringLiteral("lib/zekra/ZekraApp-bin")));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    // sizeof counts the literal's closing NUL, which must not go into the script.
    QVERIFY(fake.write(kFakeProgram) == qint64(sizeof kFakeProgram - 1));
    // Closed before the launch, since a script still open for writing can't be executed.
    fake.close();
    QVERIFY(fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The name users start it by is a link to the launcher.
    const QString link = prefix.filePath(QStringLiteral("bin/ZekraApp"));
    // A relative link, resolved in bin itself. The launcher has to find the program under
    // lib/zekra from either name.
    QVERIFY(QFile::link(QStringLiteral("zekra"), link));

    for (const QString &name : { launcher, link }) {
        QProcess process;
        process.setProcessEnvironment(environmentWithout());
        process.start(name, { QStringLiteral("a.zis") });
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.readAllStandardError(), QByteArray());
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(process.readAllStandardOutput().contains(QByteArray("arg=a.zis")));
    }
}

void TestZLauncher::programThatCannotStart_data()
{
    QTest::addColumn<QByteArray>("program"); // empty: none
    QTest::addColumn<QByteArray>("reason");

    // The reasons are the system's texts for the errors ENOENT and EACCES, which the launcher
    // appends to its message.
    QTest::newRow("missing") << QByteArray() << QByteArray("No such file or directory");
    QTest::newRow("not executable") << QByteArray(kFakeProgram) << QByteArray("Permission denied");
}

void TestZLauncher::programThatCannotStart()
{
    QFETCH(QByteArray, program);
    QFETCH(QByteArray, reason);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // No execute permission, which is the point of the second row; the first row has no program
    // file and ignores it.
    QVERIFY(makeLauncherFolder(folder, program, QFile::ReadOwner | QFile::WriteOwner));

    const LauncherRun run =
        runLauncher(folder.path(), { QStringLiteral("a.zis") }, environmentWithout());
    // The code shells also use for a command that was not found.
    QCOMPARE(run.exitCode, 127);
    QCOMPARE(run.output, QList<QByteArray>());
    // The launcher names the program by its folder as the kernel resolved it.
    const QString resolved = QFileInfo(folder.path()).canonicalFilePath();
    // Compared in full, so nothing else may be printed to the error stream.
    QCOMPARE(run.errors,
             "ZekraApp: cannot start " + QFile::encodeName(resolved) + "/ZekraApp-bin: " + reason +
                 '\n');
}

void TestZLauncher::programForgetsLauncherSettings_data()
{
    QTest::addColumn<bool>("marker");
    QTest::addColumn<bool>("tunablesKept");

    QTest::newRow("set by the launcher") << true << false;
    QTest::newRow("set by the user") << false << true;
}

void TestZLauncher::programForgetsLauncherSettings()
{
    QFETCH(bool, marker);
    QFETCH(bool, tunablesKept);

    // Both rows set the same tunables, so only the marker can decide whether they are removed.
    qputenv("GLIBC_TUNABLES", "glibc.malloc.check=3");
    if (marker)
        qputenv("ZEKRA_LAUNCHER_TUNABLES", "1");

    // With the marker both variables go; without it the tunables are the user's and stay as they
    // are.
    zekraForgetLauncherSettings();
    QVERIFY(!qEnvironmentVariableIsSet("ZEKRA_LAUNCHER_TUNABLES"));
    QCOMPARE(qEnvironmentVariableIsSet("GLIBC_TUNABLES"), tunablesKept);
    if (tunablesKept)
        QCOMPARE(qgetenv("GLIBC_TUNABLES"), QByteArray("glibc.malloc.check=3"));
}

// Runs after each row, also a failed one, so that no row starts with variables left by another.
void TestZLauncher::cleanup()
{
    qunsetenv("GLIBC_TUNABLES");
    qunsetenv("ZEKRA_LAUNCHER_TUNABLES");
}

// The variant without a GUI, as these tests open no window.
ZEKRA_TEST_GUILESS_MAIN(TestZLauncher)
#include "tst_zlauncher.moc"
