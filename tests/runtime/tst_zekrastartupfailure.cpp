// A failing start-up step tears everything down and reports false. Each start-up runs in
// its own child process, since the core starts once per process.
#include "ZekraTestMain.h"

#include "startup/ZekraStartupStep.h"

#include <QMetaEnum>
#include <QProcess>

// Makes the start-up steps fail one at a time in a separate probe program and checks what the
// probe reports. The rows come from the step enumeration, so a new step gets a row without a
// change here. The probe prints key=value lines, which runProbe() turns into a map for the test to
// compare.
class TestZekraStartupFailure : public QObject
{
    Q_OBJECT

private slots:
    void failingStepTearsDown_data();
    void failingStepTearsDown();

private:
    static QMap<QString, QString> runProbe(const QStringList &arguments);
};

QMap<QString, QString> TestZekraStartupFailure::runProbe(const QStringList &arguments)
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zekra_startup_probe"),
                arguments);
    QMap<QString, QString> values;
    // A probe that does not start, hangs for a minute or crashes gives an empty map. The missing
    // "result" then reads as an empty string, which is not "false", so the test fails.
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit)
        return values;
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        // Splits at the first "=", so "a=b=c" gives the value "b=c"; lines without a key are
        // skipped.
        if (eq > 0)
            values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return values;
}

void TestZekraStartupFailure::failingStepTearsDown_data()
{
    // Every step the hook can make fail, by the name the probe takes.
    QTest::addColumn<QString>("step");
    const QMetaEnum steps = QMetaEnum::fromType<zekra_test::StartupStep>();
    for (int i = 0; i < steps.keyCount(); ++i) {
        if (zekra_test::StartupStep(steps.value(i)) != zekra_test::StartupStep::None)
            QTest::newRow(steps.key(i)) << QString::fromLatin1(steps.key(i));
    }
}

void TestZekraStartupFailure::failingStepTearsDown()
{
    QFETCH(QString, step);
    const QMap<QString, QString> values = runProbe({ "--fail-step", step });
    QCOMPARE(values.value("result"), QString("false"));
    QCOMPARE(values.value("valid"), QString("false"));
    QCOMPARE(values.value("globals"), QString("0"));
    QCOMPARE(values.value("logger"), QString("true"));

    // A run without a failing step has to succeed, which ties the "false" above to the step.
    const QMap<QString, QString> normal = runProbe({});
    QCOMPARE(normal.value("result"), QString("true"));
    QCOMPARE(normal.value("valid"), QString("true"));
}

ZEKRA_TEST_MAIN(TestZekraStartupFailure)
#include "tst_zekrastartupfailure.moc"
