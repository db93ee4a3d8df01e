// The undo history: the undo limit and its setting, the memory budget, the steps' texts, the
// steps model and jumps, macros, merging of continuous edits, the saved state, the guard while
// a creator draws, ownership of the objects commands hold, commands whose target goes away,
// and the undo/redo replay of the document's JSON.
#include "ZHistoryReplay.h"
#include "ZShippedVisuals.h"
#include "ZTestCommands.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "canvas/ZModifyCanvasRasterCommand.h"
#include "document/ZDocument.h"
#include "document/ZKnownTemplates.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "editing/ZHistorySteps.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZCreator.h"
#include "view/ZExplorer.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QVariantMap>

#include <functional>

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

const QString kUndoLimitKey = QStringLiteral("history/undoLimit");

// The rows of the steps model: each step's text, with "*" after the ones applied.
QStringList stepRows()
{
    const QAbstractItemModel &model = history().stepsModel();
    const QHash<int, QByteArray> roles = model.roleNames();
    const int text = roles.key("text");
    const int done = roles.key("done");
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        rows << model.data(index, text).toString() +
                (model.data(index, done).toBool() ? QStringLiteral("*") : QString());
    }
    return rows;
}

// A canvas step holding two pictures of 512 × 512 pixels (2 MiB in all), on no canvas: its
// undo and redo change nothing.
QUndoCommand *pictureStep()
{
    QImage picture(512, 512, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    return new ZModifyCanvasRasterCommand(nullptr, QStringLiteral("paint canvas"), picture,
                                          picture.copy());
}

} // namespace

class TestZHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_core.installTestTemplates());
        ZTestTemplateLibrary library(m_core.templateFolder());
        QVERIFY(addShippedVisuals(
            library, m_core.templateFolder(),
            { QString(ZKnownTemplates::ImageVisual), QString(ZKnownTemplates::CanvasVisual) }));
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
        history().setMemoryBudget(ZHistory::kDefaultMemoryBudget);
        history().setUndoLimit(ZHistory::kDefaultUndoLimit);
    }

    // The history keeps 100 steps: the 101st drops the first (and releases it); the 100 left
    // undo in order.
    void undoLimitDropsOldest()
    {
        ZHistory &h = history();
        QCOMPARE(h.undoLimit(), 100);
        QCOMPARE(h.undoStack()->undoLimit(), 100);
        QSignalSpy undoSpy(&h, &ZHistory::canUndoChanged);
        for (int k = 1; k <= 100; ++k)
            h.push(new OpacityCommand(m_symbol, k / 1000.0));
        QVERIFY(h.canUndo());
        QCOMPARE(undoSpy.count(), 1);
        QCOMPARE(destroyedCommands(), 0);
        h.push(new OpacityCommand(m_symbol, 0.5));
        QCOMPARE(commandCount(), 100);
        QCOMPARE(destroyedCommands(), 1);
        QCOMPARE(h.currentIndex(), 100);
        QCOMPARE(h.stepsModel().rowCount(), 100);

        for (int k = 0; k < 100; ++k)
            h.undo();
        QCOMPARE(m_symbol->opacityVs(), 0.001);
        QVERIFY(!h.canUndo());
        QVERIFY(h.canRedo());
        h.undo();
        QCOMPARE(m_symbol->opacityVs(), 0.001);
        h.redo();
        QCOMPARE(m_symbol->opacityVs(), 0.002);

        // Null is ignored.
        h.push(nullptr);
        QCOMPARE(h.undoStack()->index(), 1);
    }

    void undoLimitFromSetting_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("limit");

        QTest::newRow("unset") << QVariant() << 100;
        QTest::newRow("within the range") << QVariant(250) << 250;
        QTest::newRow("text of a number") << QVariant(QStringLiteral("40")) << 40;
        QTest::newRow("lowest") << QVariant(10) << 10;
        QTest::newRow("highest") << QVariant(1000) << 1000;
        QTest::newRow("below the range") << QVariant(3) << 10;
        QTest::newRow("negative") << QVariant(-5) << 10;
        QTest::newRow("above the range") << QVariant(5000) << 1000;
        QTest::newRow("not a number") << QVariant(QStringLiteral("deep")) << 100;
    }

    // The limit comes from the setting, clamped to 10..1000; setting it clamps and stores.
    void undoLimitFromSetting()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, limit);

        ZHistory &h = history();
        zekra().setKeyValue(kUndoLimitKey, stored);
        h.readUndoLimit();
        QCOMPARE(h.undoLimit(), limit);
        QCOMPARE(h.undoStack()->undoLimit(), limit);

        QSignalSpy limitSpy(&h, &ZHistory::undoLimitChanged);
        h.setUndoLimit(stored.toInt() + 1);
        const int set = ZHistory::clampUndoLimit(stored.toInt() + 1);
        QCOMPARE(h.undoLimit(), set);
        QCOMPARE(h.undoStack()->undoLimit(), set);
        QCOMPARE(zekra().keyValue(kUndoLimitKey).toInt(), set);
        QCOMPARE(limitSpy.count(), set == limit ? 0 : 1);
    }

    void undoLimitChangeAppliesAtOnce_data()
    {
        QTest::addColumn<int>("pushed");
        QTest::addColumn<int>("undone");
        QTest::addColumn<int>("saveAt");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("savedKept");

        // A lower limit drops the oldest steps below the index; when those are not enough, the
        // farthest steps to redo go too.
        QTest::newRow("all applied") << 30 << 0 << 25 << 10 << 10 << true;
        QTest::newRow("some undone") << 30 << 5 << 22 << 10 << 5 << true;
        QTest::newRow("most undone") << 30 << 28 << 2 << 10 << 0 << true;
        QTest::newRow("saved step dropped") << 30 << 0 << 5 << 10 << 10 << false;
        QTest::newRow("within the new limit") << 8 << 2 << 6 << 10 << 6 << true;
    }

    // A new limit applies to a stack that holds steps: the document stays as it is, what
    // is left undoes and redoes as before, and the saved state stays where it was or, once
    // dropped, reads as modified.
    void undoLimitChangeAppliesAtOnce()
    {
        QFETCH(int, pushed);
        QFETCH(int, undone);
        QFETCH(int, saveAt);
        QFETCH(int, limit);
        QFETCH(int, index);
        QFETCH(bool, savedKept);

        ZHistory &h = history();
        const QUrl file = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("limit.zis")));
        // states[k]: the document after k steps.
        QList<QJsonObject> states { ZHistoryReplay::documentJson() };
        for (int k = 1; k <= pushed; ++k) {
            h.push(new OpacityCommand(m_symbol, k / 100.0));
            states << ZHistoryReplay::documentJson();
            if (k == saveAt)
                h.save(file);
        }
        for (int k = 0; k < undone; ++k)
            h.undo();
        const QJsonObject before = ZHistoryReplay::documentJson();
        const int at = pushed - undone;
        QCOMPARE(h.isSaved(), at == saveAt);

        QSignalSpy indexSpy(&h, &ZHistory::currentIndexChanged);
        h.setUndoLimit(limit);
        QString failure;
        QVERIFY2(ZHistoryReplay::matches(before, QStringLiteral("limit set"), 0, &failure),
                 qPrintable(failure));
        QCOMPARE(commandCount(), std::min(pushed, limit));
        QCOMPARE(h.currentIndex(), index);
        QCOMPARE(indexSpy.isEmpty(), index == at);
        QCOMPARE(h.stepsModel().rowCount(), commandCount());
        QCOMPARE(h.isSaved(), at == saveAt);

        // The steps left lead back to the oldest state kept and forward to the newest.
        const int oldest = at - index;
        while (h.canUndo())
            h.undo();
        QVERIFY2(ZHistoryReplay::matches(states.at(oldest), QStringLiteral("undone"), 0, &failure),
                 qPrintable(failure));
        QCOMPARE(h.isSaved(), savedKept && oldest == saveAt);
        while (h.canRedo())
            h.redo();
        QVERIFY2(ZHistoryReplay::matches(states.at(oldest + commandCount()),
                                         QStringLiteral("redone"), 0, &failure),
                 qPrintable(failure));
        for (int k = oldest; k <= oldest + commandCount(); ++k) {
            QVERIFY(h.jumpTo(k - oldest));
            QCOMPARE(h.isSaved(), savedKept && k == saveAt);
        }
    }

    // Each step has a short Chinese text, shown by undoText and redoText; macros keep their
    // call texts on the stack and show the table's text, else their first command's.
    void stepTexts()
    {
        ZHistory &h = history();
        designer().select(m_symbol, true);
        struct Case
        {
            const char *name;
            std::function<void()> edit;
            QString text;
        };
        const QList<Case> cases = {
            { "opacity",
              [&] { h.modifySymbolAttribute(m_symbol, QStringLiteral("opacityVs"), 0.5); },
              QStringLiteral("修改不透明度") },
            { "rename",
              [&] { h.modifyItemAttribute(m_symbol, QStringLiteral("name"), QStringLiteral("A")); },
              QStringLiteral("重命名") },
            { "move", [&] { h.modifySymbolsPosition({ m_symbol.data() }, { QPointF(30, 40) }); },
              QStringLiteral("移动") },
            { "any other property",
              [&] { h.modifyItemAttribute(m_symbol, QStringLiteral("visible"), false); },
              QStringLiteral("修改属性") },
            { "mirror", [&] { h.mirror(QStringLiteral("LeftRight")); },
              QStringLiteral("水平翻转") },
            { "mapped macro",
              [&] {
                  h.beginMacro(QStringLiteral("delete effect"));
                  h.push(new OpacityCommand(m_symbol, 0.25));
                  h.endMacro();
              },
              QStringLiteral("删除效果") },
            { "unknown macro: its first command's text",
              [&] {
                  h.beginMacro(QStringLiteral("some tool"));
                  h.modifySymbolAttribute(m_symbol, QStringLiteral("opacityVs"), 0.75);
                  h.push(new OpacityCommand(m_symbol, 0.3));
                  h.endMacro();
              },
              QStringLiteral("修改不透明度") },
            { "unknown macro of commands without text",
              [&] {
                  h.beginMacro(QStringLiteral("some tool"));
                  h.push(new OpacityCommand(m_symbol, 0.35));
                  h.endMacro();
              },
              QStringLiteral("编辑") },
        };
        QStringList texts;
        QStringList rows;
        for (const Case &c : cases) {
            const int before = h.currentIndex();
            QSignalSpy textSpy(&h, &ZHistory::undoTextChanged);
            c.edit();
            QVERIFY2(h.currentIndex() == before + 1, c.name);
            QVERIFY2(h.undoText() == c.text,
                     qPrintable(c.name + QStringLiteral(": ") + h.undoText()));
            QVERIFY2(h.redoText().isEmpty(), c.name);
            QVERIFY2(!textSpy.isEmpty() || texts.value(texts.size() - 1) == c.text, c.name);
            texts << c.text;
            rows << c.text + QStringLiteral("*");
        }
        // The stack keeps the call text of a macro.
        QCOMPARE(h.undoStack()->text(5), QStringLiteral("delete effect"));
        QCOMPARE(stepRows(), rows);

        // Undone, the step is the one to redo.
        QSignalSpy redoSpy(&h, &ZHistory::redoTextChanged);
        h.undo();
        h.undo();
        QCOMPARE(h.redoText(), texts.at(6));
        QCOMPARE(h.undoText(), texts.at(5));
        QCOMPARE(redoSpy.count(), 2);
        // While a macro is open neither is offered.
        h.beginMacro(QStringLiteral("align"));
        QVERIFY(h.undoText().isEmpty());
        QVERIFY(h.redoText().isEmpty());
        h.endMacro();
        QCOMPARE(h.undoText(), texts.at(5));
        QCOMPARE(h.redoText(), texts.at(6));
        designer().unselectAll();
    }

    // The steps model follows pushes, undos, jumps, merges, drops and clearing; jumpTo undoes
    // or redoes one step at a time and refuses what undo() refuses.
    void stepsModelAndJumps()
    {
        ZHistory &h = history();
        QAbstractItemModelTester tester(&h.stepsModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(h.steps(), &h.stepsModel());
        const QString o = QStringLiteral("修改不透明度");
        const QString m = QStringLiteral("移动");
        h.modifySymbolAttribute(m_symbol, QStringLiteral("opacityVs"), 0.5);
        h.modifySymbolsPosition({ m_symbol.data() }, { QPointF(10, 10) });
        h.modifySymbolAttribute(m_symbol, QStringLiteral("opacityVs"), 0.25);
        QCOMPARE(stepRows(), QStringList({ o + "*", m + "*", o + "*" }));
        QCOMPARE(h.currentIndex(), 3);

        QSignalSpy indexSpy(&h, &ZHistory::currentIndexChanged);
        h.undo();
        QCOMPARE(stepRows(), QStringList({ o + "*", m + "*", o }));
        QVERIFY(h.jumpTo(0));
        QCOMPARE(stepRows(), QStringList({ o, m, o }));
        QCOMPARE(m_symbol->opacityVs(), 1.0);
        QCOMPARE(m_symbol->position(), QPointF(0, 0));
        QVERIFY(h.jumpTo(2));
        QCOMPARE(m_symbol->opacityVs(), 0.5);
        QCOMPARE(m_symbol->position(), QPointF(10, 10));
        QCOMPARE(indexSpy.count(), 5);
        QVERIFY(h.jumpTo(2));
        QVERIFY(!h.jumpTo(4));
        QVERIFY(!h.jumpTo(-1));
        QCOMPARE(h.currentIndex(), 2);

        // Refused while a creator draws or a macro is open.
        ZCreator creator;
        explorer()->setCurrentTool(&creator);
        QVERIFY(!h.jumpTo(0));
        explorer()->setCurrentTool(nullptr);
        h.beginMacro(QStringLiteral("align"));
        QVERIFY(!h.jumpTo(0));
        h.endMacro();
        QCOMPARE(h.currentIndex(), 2);

        // A push after undoing replaces the step above; a macro is a row once it closes.
        h.beginMacro(QStringLiteral("mirror left"));
        h.push(new OpacityCommand(m_symbol, 0.1));
        QCOMPARE(stepRows(), QStringList({ o + "*", m + "*", o }));
        h.endMacro();
        QCOMPARE(stepRows(), QStringList({ o + "*", m + "*", QStringLiteral("水平翻转*") }));
        // A continuous edit merges into one row.
        h.modifySymbolAttributeMerge(m_symbol, QStringLiteral("opacityVs"), 0.2, 7);
        h.modifySymbolAttributeMerge(m_symbol, QStringLiteral("opacityVs"), 0.3, 7);
        QCOMPARE(stepRows().size(), 4);
        QCOMPARE(stepRows().last(), o + "*");

        // At the limit the oldest row goes.
        h.setUndoLimit(ZHistory::kMinUndoLimit);
        for (int k = 0; k < 7; ++k)
            h.modifySymbolsPosition({ m_symbol.data() }, { QPointF(20 + k, 10) });
        QCOMPARE(stepRows().size(), 10);
        QCOMPARE(stepRows().first(), m + "*");
        QCOMPARE(h.currentIndex(), 10);

        h.undoStack()->clear();
        QVERIFY(stepRows().isEmpty());
        QCOMPARE(h.currentIndex(), 0);
    }

    // Past the memory budget the oldest steps are dropped, never the newest, with a note for
    // the status bar; the document stays as it is, a symbol a dropped removal held is
    // released, and a saved state dropped reads as modified.
    void memoryBudgetDropsOldest()
    {
        ZHistory &h = history();
        const qint64 picture = 2 * 512 * 512 * 4;
        // Room for three picture steps and a few small ones.
        h.setMemoryBudget(3 * picture + 100000);
        QSignalSpy released(&h, &ZHistory::stepsReleased);
        const QUrl file = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("budget.zis")));

        QPointer<ZSymbol> removed = placeSymbol();
        h.removeSymbol(mainStage(), removed);
        QVERIFY(removed && !mainStage()->containsSymbol(removed));
        h.modifySymbolAttribute(m_symbol, QStringLiteral("opacityVs"), 0.5);
        h.save(file);
        QVERIFY(h.isSaved());
        h.push(pictureStep());
        h.modifySymbolsPosition({ m_symbol.data() }, { QPointF(10, 10) });
        h.push(pictureStep());
        h.push(pictureStep());
        QCOMPARE(commandCount(), 6);
        QVERIFY(released.isEmpty());
        QVERIFY(h.heldBytes() <= h.memoryBudget());

        // The fourth picture passes the budget: the oldest steps up to the first picture go.
        QVERIFY(removed);
        const QJsonObject before = ZHistoryReplay::documentJson();
        h.modifySymbolAttribute(m_symbol, QStringLiteral("opacityVs"), 0.25);
        const QJsonObject edited = ZHistoryReplay::documentJson();
        h.push(pictureStep());
        QCOMPARE(released.count(), 1);
        QCOMPARE(released.first().first().toString(),
                 QStringLiteral("最早的撤销步骤已释放以节省内存"));
        QCOMPARE(commandCount(), 5);
        QVERIFY(h.heldBytes() <= h.memoryBudget());
        QCOMPARE(stepRows().first(), QStringLiteral("移动*"));
        QVERIFY(removed.isNull());
        QString failure;
        QVERIFY2(ZHistoryReplay::matches(edited, QStringLiteral("after the drop"), 0, &failure),
                 qPrintable(failure));
        QVERIFY(!h.isSaved());

        // What is left undoes to the state after the last step dropped, which is not the saved
        // one any more.
        h.undo();
        h.undo();
        QVERIFY2(ZHistoryReplay::matches(before, QStringLiteral("undone"), 0, &failure),
                 qPrintable(failure));
        while (h.canUndo())
            h.undo();
        QCOMPARE(m_symbol->opacityVs(), 0.5);
        QCOMPARE(m_symbol->position(), QPointF(0, 0));
        QVERIFY(!h.isSaved());

        // A single step larger than the budget stays: it is the newest.
        h.setMemoryBudget(picture / 2);
        h.push(pictureStep());
        QCOMPARE(commandCount(), 1);
        QCOMPARE(released.count(), 1);
        QVERIFY(h.canUndo());
    }

    // Removed picture symbols: each removal holds its symbol and the picture it decoded, and
    // the budget counts them; past it the oldest removals go with the note, the symbols they
    // held are released, and the document stays as it is. A removed canvas counts its texture.
    void memoryBudgetCountsRemovedPictures()
    {
        ZHistory &h = history();
        // Noise, so that nothing in the chain makes the picture small.
        QImage noise(1024, 1024, QImage::Format_ARGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < noise.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x)
                line[x] = random.generate() | 0xff000000u;
        }
        const QString file = m_dir.filePath(QStringLiteral("noise.png"));
        QVERIFY(noise.save(file));
        const qint64 decoded = qint64(1024) * 1024 * 4;
        QList<QPointer<ZSymbol>> pictures;
        for (int k = 0; k < 5; ++k) {
            const QVariantMap args { { QStringLiteral("url"), QUrl::fromLocalFile(file) },
                                     { QStringLiteral("size"), QSizeF(600, 600) } };
            auto *visual = qobject_cast<ZSymbolVisual *>(
                resource().createVisualByGuid(ZKnownTemplates::ImageVisual, args));
            QVERIFY(visual);
            // Shown at 600 by 600, the picture is decoded at its own 1024 by 1024 pixels.
            QCOMPARE(visual->property("pictureStatus").toInt(), 1);
            ZSymbol *symbol = placeSymbol();
            symbol->setVisual(visual, true);
            symbol->setPosition(QPointF(100 * k, 50));
            pictures << symbol;
        }
        h.setMemoryBudget(3 * decoded + 256 * 1024);
        QSignalSpy released(&h, &ZHistory::stepsReleased);

        h.removeSymbol(mainStage(), pictures.at(0));
        QVERIFY(ZStepSize::of(history().undoStack()->command(0)) >= decoded);
        const QJsonObject oldestKept = ZHistoryReplay::documentJson();
        h.removeSymbol(mainStage(), pictures.at(1));
        h.removeSymbol(mainStage(), pictures.at(2));
        QVERIFY(h.heldBytes() >= 3 * decoded);
        QVERIFY(released.isEmpty());
        QCOMPARE(commandCount(), 3);

        // The fourth removal passes the budget: the first goes, and its symbol with it.
        const QJsonObject before = ZHistoryReplay::documentJson();
        h.removeSymbol(mainStage(), pictures.at(3));
        const QJsonObject after = ZHistoryReplay::documentJson();
        QCOMPARE(released.count(), 1);
        QCOMPARE(released.first().first().toString(),
                 QStringLiteral("最早的撤销步骤已释放以节省内存"));
        QCOMPARE(commandCount(), 3);
        QVERIFY(h.heldBytes() <= h.memoryBudget());
        QVERIFY(pictures.at(0).isNull());
        QVERIFY(pictures.at(4) && mainStage()->containsSymbol(pictures.at(4)));

        // What is left undoes to the state after the released step and redoes to the end.
        QString failure;
        h.undo();
        QVERIFY2(ZHistoryReplay::matches(before, QStringLiteral("one undone"), 0, &failure),
                 qPrintable(failure));
        while (h.canUndo())
            h.undo();
        QVERIFY2(ZHistoryReplay::matches(oldestKept, QStringLiteral("all undone"), 0, &failure),
                 qPrintable(failure));
        while (h.canRedo())
            h.redo();
        QVERIFY2(ZHistoryReplay::matches(after, QStringLiteral("all redone"), 0, &failure),
                 qPrintable(failure));

        // A removed canvas counts its texture at its box's size.
        auto *canvas = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(
            ZKnownTemplates::CanvasVisual,
            QVariantMap { { QStringLiteral("rect"), QRectF(0, 0, 1000, 800) } }));
        QVERIFY(canvas);
        ZSymbol *painted = placeSymbol();
        painted->setVisual(canvas, true);
        h.setMemoryBudget(ZHistory::kDefaultMemoryBudget);
        h.removeSymbol(mainStage(), painted);
        QVERIFY(ZStepSize::of(history().undoStack()->command(history().undoStack()->index() - 1)) >=
                qint64(1000) * 800 * 4);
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
        // At the lowest limit, 10 steps.
        const QString p = QStringLiteral("p");
        QTest::newRow("limit keeps the saved state reachable")
            << "pS" + p.repeated(9) + QStringLiteral("u").repeated(9) +
                QStringLiteral("r").repeated(9)
            << "01" + QStringLiteral("0").repeated(17) + "1" + QStringLiteral("0").repeated(9);
        // The saved state is the one after the first step: the state the stack starts from
        // once that step is dropped, and gone once the second is.
        QTest::newRow("limit keeps the saved state as the oldest") << "pS" + p.repeated(10) +
                QStringLiteral("u").repeated(10) << "01" + QStringLiteral("0").repeated(19) + "1";
        QTest::newRow("limit drops the saved state")
            << "pS" + p.repeated(11) + QStringLiteral("u").repeated(10) + "S"
            << "01" + QStringLiteral("0").repeated(21) + "1";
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
        h.setUndoLimit(ZHistory::kMinUndoLimit);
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
        for (int k = 0; k < h.undoLimit(); ++k)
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
        h.setUndoLimit(ZHistory::kMinUndoLimit);
        while (commandCount() < h.undoLimit())
            h.push(new OpacityCommand(m_symbol, 0.05 * commandCount()));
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
