// The undo history: the undo limit, macros, merging of continuous edits, the saved state,
// the guard while a creator draws, ownership of the objects commands hold, commands whose
// target goes away, and the undo/redo replay of the document's JSON.
#include "ZHistoryReplay.h"
#include "ZTestCommands.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"
#include "view/ZCreator.h"
#include "view/ZExplorer.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>

using namespace ZTestCommands;

namespace {

ZStage *mainStage()
{
    return document().mainStage();
}

// A new symbol on the main stage.
ZSymbol *placeSymbol()
{
    ZSymbol *symbol = ZSymbol::createSymbol();
    mainStage()->appendSymbol(symbol);
    return symbol;
}

int commandCount()
{
    return history().undoStack()->count();
}

} // namespace

class TestZHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_core.start());
        // A regular file where a save expects a folder: that save fails even for root.
        QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

    void cleanupTestCase()
    {
        document().close();
        m_core.stop();
    }

    void init()
    {
        QVERIFY(document().create());
        QCOMPARE(commandCount(), 0);
        m_symbol = placeSymbol();
        resetDestroyed();
    }

    void cleanup()
    {
        explorer()->setCurrentTool(nullptr);
        while (history().suspendBeginMacro())
            history().endMacro();
        document().close();
        QCOMPARE(commandCount(), 0);
    }

    // The fourth step drops the first (and releases it); the three left undo in order.
    void undoLimitDropsOldest()
    {
        ZHistory &h = history();
        QSignalSpy undoSpy(&h, &ZHistory::canUndoChanged);
        h.push(new OpacityCommand(m_symbol, 0.8));
        QVERIFY(h.canUndo());
        QCOMPARE(undoSpy.count(), 1);
        h.push(new OpacityCommand(m_symbol, 0.6));
        h.push(new OpacityCommand(m_symbol, 0.4));
        QCOMPARE(destroyedCommands(), 0);
        h.push(new OpacityCommand(m_symbol, 0.2));
        QCOMPARE(commandCount(), 3);
        QCOMPARE(destroyedCommands(), 1);

        h.undo();
        h.undo();
        h.undo();
        QCOMPARE(m_symbol->opacityVs(), 0.8);
        QVERIFY(!h.canUndo());
        QVERIFY(h.canRedo());
        h.undo();
        QCOMPARE(m_symbol->opacityVs(), 0.8);
        h.redo();
        QCOMPARE(m_symbol->opacityVs(), 0.6);

        // Null is ignored.
        h.push(nullptr);
        QCOMPARE(h.undoStack()->index(), 1);
    }

    void macroIsOneStep()
    {
        ZHistory &h = history();
        h.push(new OpacityCommand(m_symbol, 0.5));
        QSignalSpy undoSpy(&h, &ZHistory::canUndoChanged);
        h.beginMacro(QStringLiteral("align"));
        QVERIFY(h.suspendBeginMacro());
        // Nothing can be undone in the middle of a macro.
        QVERIFY(!h.canUndo());
        QCOMPARE(undoSpy.count(), 1);
        h.undo();
        QCOMPARE(m_symbol->opacityVs(), 0.5);
        h.push(new OpacityCommand(m_symbol, 0.25));
        h.push(new PropertyCommand(m_symbol, "x", 40.0));
        h.endMacro();
        QVERIFY(!h.suspendBeginMacro());
        QVERIFY(h.canUndo());
        QCOMPARE(undoSpy.count(), 2);
        QCOMPARE(commandCount(), 2);
        QCOMPARE(h.undoStack()->undoText(), QStringLiteral("align"));

        h.undo();
        QCOMPARE(m_symbol->opacityVs(), 0.5);
        QCOMPARE(m_symbol->x(), 0.0);
        h.redo();
        QCOMPARE(m_symbol->opacityVs(), 0.25);
        QCOMPARE(m_symbol->x(), 40.0);
    }

    // The in-macro flag is one flag: an inner endMacro() clears it while the outer macro is
    // still open, and the commands of both macros still form one step.
    void inMacroFlagIsOneFlag()
    {
        ZHistory &h = history();
        h.beginMacro(QStringLiteral("a"));
        h.push(new OpacityCommand(m_symbol, 0.5));
        h.beginMacro(QStringLiteral("b"));
        h.push(new PropertyCommand(m_symbol, "x", 40.0));
        h.endMacro();
        QVERIFY(!h.suspendBeginMacro());
        QVERIFY(!h.canUndo());
        h.endMacro();
        QCOMPARE(commandCount(), 1);
        h.undo();
        QCOMPARE(m_symbol->opacityVs(), 1.0);
        QCOMPARE(m_symbol->x(), 0.0);
    }

    void emptyMacroLeavesNothing_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("children");

        QTest::newRow("empty") << QStringList { "begin", "end" } << -1;
        QTest::newRow("nested, all empty") << QStringList { "begin", "begin", "end", "end" } << -1;
        QTest::newRow("empty inside a used one")
            << QStringList { "begin", "push", "begin", "end", "end" } << 1;
        QTest::newRow("used inside an empty one")
            << QStringList { "begin", "begin", "push", "end", "end" } << 1;
    }

    // A macro without commands uses no step, keeps what can be redone and leaves the saved
    // state alone; a used one is one step holding only what was pushed.
    void emptyMacroLeavesNothing()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, children);

        ZHistory &h = history();
        h.push(new OpacityCommand(m_symbol, 0.5));
        h.push(new OpacityCommand(m_symbol, 0.25));
        h.undo();
        QVERIFY(!h.isSaved());
        QSignalSpy savedSpy(&h, &ZHistory::isSavedChanged);
        for (const QString &step : qAsConst(steps)) {
            if (step == QLatin1String("begin"))
                h.beginMacro(QStringLiteral("macro"));
            else if (step == QLatin1String("end"))
                h.endMacro();
            else
                h.push(new PropertyCommand(m_symbol, "x", 40.0));
        }
        QVERIFY(!h.suspendBeginMacro());
        if (children < 0) {
            QCOMPARE(commandCount(), 2);
            QCOMPARE(h.undoStack()->index(), 1);
            QVERIFY(h.canRedo());
            QCOMPARE(savedSpy.count(), 0);
            h.redo();
            QCOMPARE(m_symbol->opacityVs(), 0.25);
        } else {
            QCOMPARE(commandCount(), 2);
            QCOMPARE(h.undoStack()->index(), 2);
            const QUndoCommand *macro = h.undoStack()->command(1);
            // Nested macros are one child holding the pushed command.
            int count = 0;
            for (const QUndoCommand *c = macro; c->childCount() > 0; c = c->child(0))
                count = c->childCount();
            QCOMPARE(count, children);
            h.undo();
            QCOMPARE(m_symbol->x(), 0.0);
            QCOMPARE(m_symbol->opacityVs(), 0.5);
        }
    }

    void savedState_data()
    {
        // Steps: p a one-off edit, m an edit of one continuous edit, S a save, X a failing
        // save, u undo, r redo. saved: isSaved after each step.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("saved");

        QTest::newRow("edit, save, edit, undo to the save, redo") << "ppSpur"
                                                                  << "001010";
        QTest::newRow("save with everything undone") << "ppSuuSru"
                                                     << "00100101";
        QTest::newRow("push after undoing past the save") << "ppSupuurr"
                                                          << "001000000";
        QTest::newRow("limit keeps the saved state reachable") << "pSpppuuurrr"
                                                               << "01000001000";
        QTest::newRow("limit drops the saved state") << "pSppppuuuS"
                                                     << "0100000001";
        QTest::newRow("continuous edit does not merge into the saved state") << "mmSmu"
                                                                             << "00101";
        QTest::newRow("failed save") << "pXpSpXu"
                                     << "0001001";
    }

    // The document reads as saved exactly when it is in the state last saved; a failed save
    // changes nothing and emits nothing.
    void savedState()
    {
        QFETCH(QString, steps);
        QFETCH(QString, saved);
        QCOMPARE(steps.size(), saved.size());

        ZHistory &h = history();
        const QUrl good = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("saved.zis")));
        const QUrl bad = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("blocker/saved.zis")));
        double opacity = 1.0;
        QVERIFY(h.isSaved());
        for (int k = 0; k < steps.size(); ++k) {
            const bool before = h.isSaved();
            QSignalSpy savedSpy(&h, &ZHistory::isSavedChanged);
            switch (steps.at(k).toLatin1()) {
            case 'p':
                h.push(new OpacityCommand(m_symbol, opacity -= 0.05));
                break;
            case 'm':
                h.push(new OpacityCommand(m_symbol, opacity -= 0.05, 42));
                break;
            case 'S':
                h.save(good);
                QCOMPARE(savedSpy.count(), 1);
                break;
            case 'X':
                h.save(bad);
                QCOMPARE(savedSpy.count(), 0);
                QCOMPARE(h.isSaved(), before);
                break;
            case 'u':
                QVERIFY(h.canUndo());
                h.undo();
                break;
            case 'r':
                QVERIFY(h.canRedo());
                h.redo();
                break;
            }
            QVERIFY2(h.isSaved() == (saved.at(k) == QLatin1Char('1')),
                     qPrintable(QStringLiteral("after step %1 (%2)").arg(k).arg(steps.at(k))));
            if (h.isSaved() != before)
                QVERIFY(savedSpy.count() > 0);
        }
    }

    // An empty document reads as saved whatever the stack holds; so does an empty stack.
    void emptyDocumentOrStackReadsSaved()
    {
        ZHistory &h = history();
        QVERIFY(h.isSaved());
        document().close();
        QVERIFY(document().empty());
        ZSymbol free;
        h.push(new OpacityCommand(&free, 0.5));
        QVERIFY(h.isSaved());
        h.undo();
        h.push(new OpacityCommand(&free, 0.25));
        QVERIFY(h.isSaved());
        history().undoStack()->clear();
    }

    // Closing the document tells isSavedChanged while the commands still exist, then deletes
    // them all.
    void closingNotifiesBeforeClearing()
    {
        ZHistory &h = history();
        h.push(new OpacityCommand(m_symbol, 0.5));
        h.push(new OpacityCommand(m_symbol, 0.25));
        QList<int> countsSeen;
        connect(&h, &ZHistory::isSavedChanged, this, [&] { countsSeen << commandCount(); });
        QSignalSpy undoSpy(&h, &ZHistory::canUndoChanged);
        document().close();
        disconnect(&h, &ZHistory::isSavedChanged, this, nullptr);
        QVERIFY(!countsSeen.isEmpty());
        QCOMPARE(countsSeen.first(), 2);
        QCOMPARE(commandCount(), 0);
        QCOMPARE(destroyedCommands(), 2);
        QVERIFY(!h.canUndo());
        QCOMPARE(undoSpy.count(), 1);
        QVERIFY(h.isSaved());
    }

    // While a creator draws, undo and redo are ignored.
    void creatorBlocksUndoRedo()
    {
        ZHistory &h = history();
        h.push(new OpacityCommand(m_symbol, 0.5));
        h.push(new OpacityCommand(m_symbol, 0.25));
        h.undo();
        ZCreator creator;
        explorer()->setCurrentTool(&creator);
        QVERIFY(h.canUndo());
        QVERIFY(h.canRedo());
        h.undo();
        QCOMPARE(m_symbol->opacityVs(), 0.5);
        h.redo();
        QCOMPARE(m_symbol->opacityVs(), 0.5);
        explorer()->setCurrentTool(nullptr);
        h.redo();
        QCOMPARE(m_symbol->opacityVs(), 0.25);
        h.undo();
        h.undo();
        QCOMPARE(m_symbol->opacityVs(), 1.0);
    }

    void ownership_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("undoFirst");
        QTest::addColumn<bool>("deleted");

        // An undone command is discarded by the next push; a done one drops out of the
        // history when the limit is passed.
        QTest::newRow("undone add, discarded") << true << true << true;
        QTest::newRow("done add, dropped by the limit") << true << false << false;
        QTest::newRow("undone remove, discarded") << false << true << false;
        QTest::newRow("done remove, dropped by the limit") << false << false << true;
    }

    // A destroyed command deletes exactly the object that is out of the document.
    void ownership()
    {
        QFETCH(bool, add);
        QFETCH(bool, undoFirst);
        QFETCH(bool, deleted);

        ZHistory &h = history();
        QPointer<ZSymbol> symbol = add ? ZSymbol::createSymbol() : m_symbol.data();
        if (add)
            h.push(new AddSymbolCommand(mainStage(), symbol));
        else
            h.push(new RemoveSymbolCommand(symbol));
        if (undoFirst)
            h.undo();
        for (int k = 0; k < 3; ++k)
            h.push(new OpacityCommand(placeSymbol(), 0.5));
        QCOMPARE(destroyedCommands(), 1);
        QCOMPARE(symbol.isNull(), deleted);
        if (symbol)
            QVERIFY(mainStage()->containsSymbol(symbol));
    }

    void targetGoneBetweenSteps_data()
    {
        // kill: when the target goes (0 after the push, 1 after the undo).
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("kill");

        for (const char *command : { "property", "add", "remove" }) {
            QTest::addRow("%s, gone while done", command) << QString::fromLatin1(command) << 0;
            QTest::addRow("%s, gone while undone", command) << QString::fromLatin1(command) << 1;
        }
    }

    // "Push, undo, push another, clear" with the command's target deleted between two steps:
    // the command touches nothing that is gone, and what it held out of the document is
    // deleted exactly once.
    void targetGoneBetweenSteps()
    {
        QFETCH(QString, command);
        QFETCH(int, kill);

        ZHistory &h = history();
        auto *stage = new ZStage();
        document().appendStage(stage);
        auto *symbol = ZSymbol::createSymbol();
        if (command != QLatin1String("add"))
            stage->appendSymbol(symbol);
        QPointer<ZSymbol> guard = symbol;

        // Deleting the stage takes the symbols on it along.
        auto killTarget = [&] {
            if (command == QLatin1String("add"))
                document().removeStage(stage, true);
            else if (guard && guard->page())
                guard->page()->removeSymbol(guard, true);
            else
                document().removeStage(stage, true);
        };

        if (command == QLatin1String("property"))
            h.push(new PropertyCommand(symbol, "opacityVs", 0.5));
        else if (command == QLatin1String("add"))
            h.push(new AddSymbolCommand(stage, symbol));
        else
            h.push(new RemoveSymbolCommand(symbol));
        if (kill == 0)
            killTarget();
        h.undo();
        h.redo();
        h.undo();
        if (kill == 1)
            killTarget();
        h.redo();
        h.undo();
        h.push(new OpacityCommand(m_symbol, 0.25));
        QCOMPARE(destroyedCommands(), 1);
        h.undoStack()->clear();
        QCOMPARE(destroyedCommands(), 2);
        // Gone with its stage or page, or deleted by the command that held it out of the
        // document: never left without an owner.
        QVERIFY(guard.isNull());
    }

    // Undo and redo give back the document's JSON at every step.
    void replayRestoresDocument()
    {
        ZHistory &h = history();
        ZSymbol *second = placeSymbol();
        QPointer<ZSymbol> added = ZSymbol::createSymbol();
        QString failure;
        // Removal puts a symbol back at the end of the page's stored order, so only the last
        // symbol is removed.
        const QList<ZHistoryReplay::Edit> first = {
            [&] { h.push(new OpacityCommand(m_symbol, 0.5)); },
            [&] {
                h.beginMacro(QStringLiteral("move and remove"));
                h.push(new PropertyCommand(m_symbol, "x", 25.0));
                h.push(new RemoveSymbolCommand(second));
                h.endMacro();
            },
            [&] { h.push(new AddSymbolCommand(mainStage(), added)); },
        };
        QVERIFY2(ZHistoryReplay::run(first, &failure), qPrintable(failure));
        // On a full stack every new step drops the oldest.
        const QList<ZHistoryReplay::Edit> more = {
            [&] { h.push(new PropertyCommand(added, "y", 12.5)); },
            [&] { h.push(new RemoveSymbolCommand(added)); },
        };
        QVERIFY2(ZHistoryReplay::run(more, &failure), qPrintable(failure));
    }

    // The replay notices an undo that does not restore the document, and an edit that is not
    // one step.
    void replayCatchesFaults()
    {
        ZHistory &h = history();
        QString failure;
        QVERIFY(!ZHistoryReplay::run({ [&] { h.push(new ForgetfulCommand(m_symbol, 0.5)); } },
                                     &failure));
        QVERIFY(failure.startsWith(QStringLiteral("undo of edit 0")));
        QVERIFY(!ZHistoryReplay::run({ [&] {
                                         h.push(new OpacityCommand(m_symbol, 0.3));
                                         h.push(new OpacityCommand(m_symbol, 0.2));
                                     } },
                                     &failure));
        QVERIFY(failure.contains(QStringLiteral("exactly one undo step")));
    }

private:
    ZekraCoreFixture m_core;
    QTemporaryDir m_dir;
    QPointer<ZSymbol> m_symbol;
};

ZEKRA_TEST_MAIN(TestZHistory)
#include "tst_zhistory.moc"
