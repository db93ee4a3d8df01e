// The shell's document commands that wait for the save reminder: run at once on a saved
// document, held on an unsaved one until the answer runs or drops them, and the opener's save
// question held as an open. What a command queues on the designer is read there, then run
// before the next test (no event loop turns in between).
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "editing/ZDesigner.h"
#include "editing/ZDocumentOpener.h"
#include "editing/ZHistory.h"
#include "editing/ZShellCommandQueue.h"
#include "runtime/ZekraCore.h"

#include <QFile>
#include <QSignalSpy>
#include <QSizeF>
#include <QTemporaryDir>
#include <QTimerEvent>

using Command = ZShellCommandQueue::Command;

class TestZShellCommandQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void commandRunsOrWaits_data();
    void commandRunsOrWaits();
    void openWaitsAtTheSaveQuestion();
    void laterCommandReplacesHeldOne();
    void refusesWhatItCannotRun();
    void recentEntryJudged_data();
    void recentEntryJudged();

private:
    // Gives the document an unsaved change.
    void makeUnsaved();
    ZShellCommandQueue &queue() { return *ZShellCommandQueue::installed(); }

    ZekraCoreFixture m_core;
    QTemporaryDir m_files;
};

void TestZShellCommandQueue::initTestCase()
{
    // A quit sends the usage report first; none leaves this test.
    qputenv("ZEKRA_STORE_URL", "http://store.example.invalid");
    QVERIFY(m_files.isValid());
    QVERIFY(m_core.start());
    QVERIFY(ZShellCommandQueue::installed());
}

void TestZShellCommandQueue::cleanupTestCase()
{
    m_core.stop();
    QVERIFY(!ZShellCommandQueue::installed());
}

void TestZShellCommandQueue::init()
{
    QVERIFY(designer().pendingEvents().isEmpty());
    if (!document().empty())
        document().close();
    QVERIFY(document().create(nullptr));
    QVERIFY(history().isSaved());
}

void TestZShellCommandQueue::cleanup()
{
    queue().dropPending();
    // What the test queued runs now, one event per tick as the designer's timer takes them,
    // and not in the next test's event loops.
    for (int i = 0; i < 20 && !designer().pendingEvents().isEmpty(); ++i) {
        QTimerEvent tick(0);
        QCoreApplication::sendEvent(&designer(), &tick);
    }
    QVERIFY(designer().pendingEvents().isEmpty());
}

void TestZShellCommandQueue::makeUnsaved()
{
    QVERIFY(history().modifyItemAttribute(document().mainStage(), QStringLiteral("opacity"), 0.5));
    QVERIFY(!history().isSaved());
}

void TestZShellCommandQueue::commandRunsOrWaits_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<QString>("name");
    // The designer's event it queues (empty: none) with its value.
    QTest::addColumn<QString>("event");
    QTest::addColumn<QVariant>("value");

    const QUrl picture = QUrl::fromLocalFile(QStringLiteral("/pictures/a.png"));
    for (const bool saved : { true, false }) {
        const char *state = saved ? "saved" : "unsaved";
        QTest::addRow("new %s", state) << int(ZShellCommandQueue::New) << QVariant()
                                       << "NewDocument" << QString() << QVariant();
        QTest::addRow("template %s", state) << int(ZShellCommandQueue::FromTemplate)
                                            << QVariant(QStringLiteral("G")) << "CreateDocument"
                                            << "Create" << QVariant(QStringLiteral("G"));
        // QML hands a size as QSizeF.
        QTest::addRow("canvas %s", state)
            << int(ZShellCommandQueue::Canvas) << QVariant(QSizeF(300, 200)) << "CreateCanvas"
            << "CreateCanvas" << QVariant(QSize(300, 200));
        QTest::addRow("canvas from picture %s", state)
            << int(ZShellCommandQueue::Canvas) << QVariant(picture) << "CreateCanvasFromPicture"
            << "CreateCanvas" << QVariant(picture);
        QTest::addRow("close %s", state)
            << int(ZShellCommandQueue::Close) << QVariant() << "CloseDocument"
            << "Close" << QVariant();
    }
    // A quit is held and dropped only: run, it would end the test's event loops.
}

void TestZShellCommandQueue::commandRunsOrWaits()
{
    QFETCH(int, command);
    QFETCH(QVariant, argument);
    QFETCH(QString, name);
    QFETCH(QString, event);
    QFETCH(QVariant, value);
    const bool saved = !QString::fromLatin1(QTest::currentDataTag()).endsWith("unsaved");
    if (!saved)
        makeUnsaved();

    ZShellCommandQueue &q = queue();
    QSignalSpy asked(&q, &ZShellCommandQueue::saveDecisionNeeded);
    QSignalSpy newDialog(&q, &ZShellCommandQueue::newDocumentRequested);
    const int queued = designer().pendingEvents().size();

    QCOMPARE(q.ask(Command(command), argument), saved);
    if (!saved) {
        // Held, nothing run, until the answer.
        QCOMPARE(asked.count(), 1);
        QCOMPARE(int(q.pending()), command);
        QCOMPARE(q.pendingName(), name);
        QCOMPARE(designer().pendingEvents().size(), queued);
        QCOMPARE(newDialog.count(), 0);
        QVERIFY(q.runPending());
    }
    QCOMPARE(asked.count(), saved ? 0 : 1);
    QCOMPARE(q.pending(), ZShellCommandQueue::None);
    QVERIFY(q.pendingName().isEmpty());
    QVERIFY(!q.runPending());

    QCOMPARE(newDialog.count(), command == ZShellCommandQueue::New ? 1 : 0);
    const auto events = designer().pendingEvents();
    if (event.isEmpty()) {
        QCOMPARE(events.size(), queued);
        return;
    }
    QCOMPARE(events.size(), queued + 1);
    QCOMPARE(events.last().first, event);
    QCOMPARE(events.last().second, value);

    // Dropped instead of run: nothing more is queued.
    if (!saved) {
        QVERIFY(!q.ask(Command(command), argument));
        QVERIFY(q.dropPending());
        QCOMPARE(designer().pendingEvents().size(), queued + 1);
        QCOMPARE(q.pending(), ZShellCommandQueue::None);
    }
}

// The opener's save question is held as an open: the answer "go on" lets the open wait for the
// designer's queue, "stop" gives it up, and an open that ends otherwise is no longer held.
void TestZShellCommandQueue::openWaitsAtTheSaveQuestion()
{
    const QUrl url = QUrl::fromLocalFile(m_files.filePath(QStringLiteral("held.zis")));
    QVERIFY(document().save(url, false));
    QVERIFY(document().create(nullptr));
    makeUnsaved();
    ZShellCommandQueue &q = queue();
    QSignalSpy asked(&q, &ZShellCommandQueue::saveDecisionNeeded);
    QSignalSpy finished(&designer(), &ZDesigner::openFinished);

    QVERIFY(designer().requestOpen(url));
    QCOMPARE(asked.count(), 1);
    QCOMPARE(q.pending(), ZShellCommandQueue::Open);
    QCOMPARE(q.pendingName(), QStringLiteral("OpenDocument"));
    QCOMPARE(q.pendingUrl(), url);
    QVERIFY(q.dropPending());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0), QVariantList({ false, QString() }));
    QCOMPARE(designer().opener()->stage(), ZDocumentOpener::Stage::Idle);

    QVERIFY(designer().requestOpen(url));
    QCOMPARE(q.pending(), ZShellCommandQueue::Open);
    QVERIFY(q.runPending());
    QCOMPARE(designer().waitingOpen(), url);
    QCOMPARE(q.pending(), ZShellCommandQueue::None);
    designer().opener()->takeWaitingOpen();

    // The open given up at the opener itself is let go here too.
    QVERIFY(designer().requestOpen(url));
    QCOMPARE(q.pending(), ZShellCommandQueue::Open);
    QVERIFY(designer().answerOpen(false));
    QCOMPARE(q.pending(), ZShellCommandQueue::None);
    QVERIFY(!q.dropPending());
}

// One command is held at a time: a later one replaces it, and a held open replaced so is given
// up, not left waiting at its question.
void TestZShellCommandQueue::laterCommandReplacesHeldOne()
{
    const QUrl url = QUrl::fromLocalFile(m_files.filePath(QStringLiteral("replaced.zis")));
    QVERIFY(document().save(url, false));
    QVERIFY(document().create(nullptr));
    makeUnsaved();
    ZShellCommandQueue &q = queue();
    const int queued = designer().pendingEvents().size();

    QVERIFY(!q.ask(ZShellCommandQueue::Close));
    QVERIFY(!q.ask(ZShellCommandQueue::FromTemplate, QStringLiteral("T")));
    QCOMPARE(q.pendingGuid(), QStringLiteral("T"));
    QCOMPARE(designer().pendingEvents().size(), queued);

    QVERIFY(designer().requestOpen(url));
    QCOMPARE(q.pending(), ZShellCommandQueue::Open);
    QCOMPARE(designer().opener()->stage(), ZDocumentOpener::Stage::SaveQuestion);
    QVERIFY(!q.ask(ZShellCommandQueue::Close));
    QCOMPARE(designer().opener()->stage(), ZDocumentOpener::Stage::Idle);
    QVERIFY(q.runPending());
    QCOMPARE(designer().pendingEvents().size(), queued + 1);
    QCOMPARE(designer().pendingEvents().last().first, QStringLiteral("Close"));
    QVERIFY(designer().waitingOpen().isEmpty());
}

void TestZShellCommandQueue::refusesWhatItCannotRun()
{
    makeUnsaved();
    ZShellCommandQueue &q = queue();
    QSignalSpy asked(&q, &ZShellCommandQueue::saveDecisionNeeded);
    for (const Command command : { ZShellCommandQueue::None, ZShellCommandQueue::Open }) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ShellCommands.ask: refused"));
        QVERIFY(!q.ask(command, QUrl::fromLocalFile(m_files.filePath("x.zis"))));
    }
    QCOMPARE(q.pending(), ZShellCommandQueue::None);
    QCOMPARE(asked.count(), 0);
    QVERIFY(!q.dropPending());

    QVERIFY(!q.ask(ZShellCommandQueue::Quit));
    QCOMPARE(q.pendingName(), QStringLiteral("Quit"));
    QVERIFY(q.dropPending());
    QVERIFY(designer().pendingEvents().isEmpty());
}

void TestZShellCommandQueue::recentEntryJudged_data()
{
    QTest::addColumn<bool>("isOpen");
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<int>("judged");
    QTest::addColumn<QString>("told");

    QTest::newRow("open") << true << true << int(ZShellCommandQueue::RecentAlreadyOpen)
                          << QStringLiteral("文件已经打开");
    QTest::newRow("open, file gone")
        << true << false << int(ZShellCommandQueue::RecentAlreadyOpen)
        << QStringLiteral("文件已被移动或删除，当前打开的是未保存的副本");
    QTest::newRow("another") << false << true << int(ZShellCommandQueue::RecentOpens) << QString();
    QTest::newRow("another, file gone")
        << false << false << int(ZShellCommandQueue::RecentGone) << QString();
}

// Every view of the recent list judges an entry the same way: the document open is only shown
// and told to be open, as File, Open tells it (said to be an unsaved copy when its file has
// gone), a file that has gone is offered to be taken off the list instead of being tried, any
// other opens.
void TestZShellCommandQueue::recentEntryJudged()
{
    QFETCH(bool, isOpen);
    QFETCH(bool, fileThere);
    QFETCH(int, judged);
    QFETCH(QString, told);
    const QString path =
        m_files.filePath(QStringLiteral("recent %1.zis").arg(QTest::currentDataTag()));
    QVERIFY(document().save(QUrl::fromLocalFile(path), false));
    if (!isOpen)
        QVERIFY(document().create(nullptr));
    if (!fileThere)
        QVERIFY(QFile::remove(path));
    ZShellCommandQueue &q = queue();
    QSignalSpy warned(&document(), &ZDocument::warningMessage);
    QSignalSpy gone(&q, &ZShellCommandQueue::recentDocumentGone);
    if (!told.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(told));

    QCOMPARE(int(q.judgeRecent(path)), judged);
    QCOMPARE(warned.count(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty())
        QCOMPARE(warned.at(0).at(0).toString(), told);
    QCOMPARE(gone.count(), judged == ZShellCommandQueue::RecentGone ? 1 : 0);
    if (!gone.isEmpty()) {
        QCOMPARE(gone.at(0).at(0).toString(), path);
        const QString question = gone.at(0).at(1).toString();
        QVERIFY2(question.startsWith(QStringLiteral("找不到文件：") + path), qPrintable(question));
    }
    QCOMPARE(q.pending(), ZShellCommandQueue::None);

    // File, Open of the document open is answered with the same words and opens nothing.
    if (judged == ZShellCommandQueue::RecentAlreadyOpen) {
        QTest::ignoreMessage(QtWarningMsg, qPrintable(told));
        QVERIFY(!designer().requestOpen(QUrl::fromLocalFile(path)));
        QCOMPARE(warned.count(), 2);
        QCOMPARE(warned.at(1).at(0).toString(), told);
        QCOMPARE(q.pending(), ZShellCommandQueue::None);
    }
}

ZEKRA_TEST_MAIN(TestZShellCommandQueue)
#include "tst_zshellcommandqueue.moc"
