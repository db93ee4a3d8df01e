// The undo command base: the done flag, and the merge rules that the command classes share,
// shown on an undo stack with small commands that edit a symbol.
#include "ZTestCommands.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZSymbol.h"
#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"

#include <QPointer>
#include <QUndoStack>

#include <memory>

using namespace ZTestCommands;

class TestZUndoCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase() { m_core.stop(); }

    void doneFlagFollowsUndoAndRedo()
    {
        ZUndoCommand command;
        // Counts as done before it is pushed: the push executes it.
        QVERIFY(command.done());
        command.undo();
        QVERIFY(!command.done());
        command.redo();
        QVERIFY(command.done());
        QCOMPARE(command.id(), ZCommandId::NoMerge);
    }

    void attributeEditsMerge_data()
    {
        QTest::addColumn<QString>("firstKey");
        QTest::addColumn<QString>("secondKey");
        QTest::addColumn<QByteArray>("secondProperty");
        QTest::addColumn<QVariant>("secondValue");
        QTest::addColumn<bool>("otherTarget");
        QTest::addColumn<bool>("targetGone");
        QTest::addColumn<int>("entries");

        const QByteArray opacity("opacityVs");
        QTest::newRow("same target, key, property and type")
            << "drag"
            << "drag" << opacity << QVariant(0.25) << false << false << 1;
        QTest::newRow("empty keys") << ""
                                    << "" << opacity << QVariant(0.25) << false << false << 2;
        QTest::newRow("empty own key")
            << ""
            << "drag" << opacity << QVariant(0.25) << false << false << 2;
        QTest::newRow("other key") << "drag"
                                   << "slider" << opacity << QVariant(0.25) << false << false << 2;
        QTest::newRow("other property")
            << "drag"
            << "drag" << QByteArray("x") << QVariant(0.25) << false << false << 2;
        QTest::newRow("other value type")
            << "drag"
            << "drag" << opacity << QVariant(1) << false << false << 2;
        QTest::newRow("other target") << "drag"
                                      << "drag" << opacity << QVariant(0.25) << true << false << 2;
        QTest::newRow("target gone") << "drag"
                                     << "drag" << opacity << QVariant(0.25) << false << true << 2;
    }

    // Two edits pushed one after the other: merged into one entry exactly when the rule holds,
    // and undoing every entry restores the values from before the first edit.
    void attributeEditsMerge()
    {
        QFETCH(QString, firstKey);
        QFETCH(QString, secondKey);
        QFETCH(QByteArray, secondProperty);
        QFETCH(QVariant, secondValue);
        QFETCH(bool, otherTarget);
        QFETCH(bool, targetGone);
        QFETCH(int, entries);

        auto symbol = std::make_unique<ZSymbol>();
        auto other = std::make_unique<ZSymbol>();
        symbol->setOpacityVs(0.75);
        QUndoStack stack;
        stack.push(new PropertyCommand(symbol.get(), "opacityVs", 0.5, firstKey));
        ZSymbol *second = otherTarget ? other.get() : symbol.get();
        auto *newer = new PropertyCommand(second, secondProperty, secondValue, secondKey);
        if (targetGone)
            symbol.reset();
        stack.push(newer);
        QCOMPARE(stack.count(), entries);

        while (stack.canUndo())
            stack.undo();
        if (symbol) {
            QCOMPARE(symbol->opacityVs(), 0.75);
            QCOMPARE(symbol->x(), 0.0);
        }
        QCOMPARE(other->opacityVs(), 1.0);
    }

    void mergeIds_data()
    {
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("second");
        QTest::addColumn<int>("entries");

        const qint64 high = qint64(1) << 32;
        QTest::newRow("one continuous edit") << qint64(7) << qint64(7) << 1;
        QTest::newRow("two edits") << qint64(7) << qint64(8) << 2;
        QTest::newRow("one-off edits") << kNoMergeId << kNoMergeId << 2;
        QTest::newRow("one-off after continuous") << qint64(7) << kNoMergeId << 2;
        QTest::newRow("beyond 32 bits, equal") << high + 5 << high + 5 << 1;
        QTest::newRow("beyond 32 bits, equal low half") << high + 5 << qint64(5) << 2;
        QTest::newRow("low half reads as -1") << qint64(0xffffffffLL) << kNoMergeId << 2;
        QTest::newRow("-1 in the low half, equal")
            << qint64(0x1ffffffffLL) << qint64(0x1ffffffffLL) << 1;
    }

    // Continuous edits merge by their 64-bit merge id; the merged entry undoes to the value
    // from before the first edit.
    void mergeIds()
    {
        QFETCH(qint64, first);
        QFETCH(qint64, second);
        QFETCH(int, entries);

        ZSymbol symbol;
        QUndoStack stack;
        stack.push(new OpacityCommand(&symbol, 0.5, first));
        stack.push(new OpacityCommand(&symbol, 0.25, second));
        QCOMPARE(stack.count(), entries);
        QCOMPARE(symbol.opacityVs(), 0.25);
        stack.undo();
        QCOMPARE(symbol.opacityVs(), entries == 1 ? 1.0 : 0.5);
    }

    // Classes that share a command id never merge: each checks the other's class first.
    void classesWithOneIdStayApart()
    {
        ZSymbol symbol;
        QUndoStack stack;
        stack.push(new OpacityCommand(&symbol, 0.5, 7));
        stack.push(new PropertyCommand(&symbol, "opacityVs", 0.25, QStringLiteral("7")));
        stack.push(new OpacityCommand(&symbol, 0.125, 7));
        QCOMPARE(stack.count(), 3);
    }

    // A command whose target is gone changes nothing when it is undone or redone.
    void goneTargetChangesNothing()
    {
        auto symbol = std::make_unique<ZSymbol>();
        QUndoStack stack;
        stack.push(new OpacityCommand(symbol.get(), 0.5));
        stack.push(new PropertyCommand(symbol.get(), "x", 10.0));
        symbol.reset();
        stack.undo();
        stack.undo();
        stack.redo();
        stack.redo();
        QCOMPARE(stack.index(), 2);
    }

private:
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZUndoCommand)
#include "tst_zundocommand.moc"
