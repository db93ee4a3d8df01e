// The program started with a document on its command line opens that document once its main
// window is shown, through the designer's delayed "Open".
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

class TestZekraAppDocument : public QObject
{
    Q_OBJECT

private slots:
    void documentOnCommandLineIsOpened();
};

void TestZekraAppDocument::documentOnCommandLineIsOpened()
{
    // A document saved by the core: a 640 x 480 main stage and one further stage, both
    // without a background. The program runs on an empty template library, where a
    // background's template would be missing and reported as lost at open.
    QTemporaryDir files;
    QVERIFY(files.isValid());
    const QString path = QDir(files.path()).filePath(QStringLiteral("some.zis"));
    {
        ZekraCoreFixture core;
        QVERIFY(core.installTestTemplates());
        QVERIFY(core.start());
        QVERIFY(document().create());
        document().mainStage()->setSize(QSizeF(640, 480));
        document().appendStage(new ZStage());
        for (ZStage *stage : { document().mainStage(), document().getStageAt(0) })
            stage->setBackground(nullptr);
        QVERIFY(document().save(QUrl::fromLocalFile(path), false));
        document().close();
        core.stop();
    }

    QProcess child;
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zekraapp_child"),
                { QStringLiteral("run"), QStringLiteral("--close-window"),
                  QStringLiteral("--report-document"), QStringLiteral("--"), path });
    QVERIFY(child.waitForStarted(30000));
    const bool finished = child.waitForFinished(90000);
    if (!finished) {
        child.kill();
        child.waitForFinished(10000);
    }
    const QByteArray out = child.readAllStandardOutput();
    const QByteArray err = child.readAllStandardError();
    QVERIFY2(finished && child.exitStatus() == QProcess::NormalExit, err.constData());
    QCOMPARE(child.exitCode(), 0);
    const QByteArray expected =
        QStringLiteral("document=%1 stages=1 width=640\n").arg(path).toLocal8Bit();
    QVERIFY2(out.contains(expected), (out + err).constData());
    // Without the welcome dialog: the document is what the user starts from.
    QVERIFY2(!err.contains("open the welcome dialog"), err.constData());
}

ZEKRA_TEST_MAIN(TestZekraAppDocument)
#include "tst_zekraappdocument.moc"
