/*
 * Keeps the undo and redo steps of the open document on a QUndoStack and tells QML when what can
 * be undone, redone or saved has changed. Edit calls are handed to operation services, which send
 * commands back through addCommand(); there any waiting macro is opened, the command is pushed,
 * and stackChanged() trims old steps, syncs the steps model and emits signals. Moves of the
 * stack's index reach the same stackChanged() through onHistoryIndexChanged(), so undo, redo and
 * jumpTo() need no reporting of their own. The list of macros asked for is kept apart from the
 * stack, and while it is not empty nothing can be undone or redone. initialize() makes the
 * connections this depends on, and uninitialize() lets go of the document and its commands.
 */
#include "editing/ZHistory.h"

#include "document/ZDocument.h"
#include "document/ZSymbol.h"
#include "editing/ZAttributeOperations.h"
#include "editing/ZHistoryServices.h"
#include "editing/ZHistorySteps.h"
#include "editing/ZShapeOperations.h"
#include "editing/ZSymbolOperations.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZCreator.h"
#include "view/ZExplorer.h"

#include <QQmlEngine>
#include <QUndoCommand>

#include <algorithm>

Q_LOGGING_CATEGORY(lcZekraHistory, "zekra.history")

namespace {

// Read by readUndoLimit() and written by setUndoLimit(); under another key, limits already stored
// would no longer be found.
const QString kUndoLimitKey = QStringLiteral("history/undoLimit");

} // namespace

// Members are built in the order the header declares them, not the order written here.
// m_attributes must stay declared before m_symbols, whose constructor is given a reference to it.
ZHistory::ZHistory(QObject *parent)
    : QObject(parent), m_steps(new ZHistorySteps(this)),
      m_attributes(std::make_unique<ZAttributeOperations>(*this)),
      m_shapes(std::make_unique<ZShapeOperations>(*this)),
      m_symbols(std::make_unique<ZSymbolOperations>(*this, *m_attributes))
{
    // QML receives this object through the steps property. Explicit C++ ownership keeps the QML
    // engine from ever collecting it while the history still uses it.
    QQmlEngine::setObjectOwnership(m_steps, QQmlEngine::CppOwnership);
}

// The services go first (an import's late result finds no service); the stack member deletes
// its commands.
ZHistory::~ZHistory() = default;

// Takes the service over and destroys the one held before. Passing null uninstalls it, after which
// the geodata calls answer as if none had been installed.
void ZHistory::setGeodataService(std::unique_ptr<ZHistoryGeodataService> service)
{
    m_geodata = std::move(service);
}

void ZHistory::setRasterService(std::unique_ptr<ZHistoryRasterService> service)
{
    m_raster = std::move(service);
}

void ZHistory::setMapService(std::unique_ptr<ZHistoryMapService> service)
{
    m_map = std::move(service);
}

bool ZHistory::initialize()
{
    connect(&m_stack, &QUndoStack::canUndoChanged, this, &ZHistory::onCanUndoChanged);
    connect(&m_stack, &QUndoStack::canRedoChanged, this, &ZHistory::onCanRedoChanged);
    connect(&m_stack, &QUndoStack::indexChanged, this, &ZHistory::onHistoryIndexChanged);
    // The commands have to go while the document they point into still exists, so this listens to
    // the closing, not to a later change of document.
    connect(&document(), &ZDocument::closingDocument, this, &ZHistory::onDocumentChanged);
    connect(&document(), &ZDocument::openedInPart, this, &ZHistory::onDocumentOpenedInPart);
    // Runs after the connections and leaves the stack, the steps model and the reported values in
    // agreement from the start.
    readUndoLimit();
    return true;
}

void ZHistory::readUndoLimit()
{
    bool ok = false;
    // A stored text such as "abc" leaves ok false and gives 100, while a stored 5000 converts and
    // is then clamped to 1000. The default passed to keyValue() covers a missing setting.
    const int stored = zekra().keyValue(kUndoLimitKey, kDefaultUndoLimit).toInt(&ok);
    applyUndoLimit(clampUndoLimit(ok ? stored : kDefaultUndoLimit));
}

// Sets the stack's limit (dropping the steps beyond it), then tells what changed.
void ZHistory::applyUndoLimit(int limit)
{
    // Compared before m_undoLimit is overwritten. The stack gets the limit even when it is the
    // same, but undoLimitChanged() is emitted only for a different one, and last, when the dropped
    // steps are already accounted for.
    const bool changed = limit != m_undoLimit;
    m_undoLimit = limit;
    // Dropping steps can move the index and so call back into stackChanged(). The flag turns those
    // calls away, and the one call below does the work once the stack is finished.
    m_syncing = true;
    // QUndoStack::setUndoLimit() works only on an empty stack, so a limit changed in mid-session
    // has to go through this call of ZUndoStack.
    m_stack.changeUndoLimit(limit);
    m_syncing = false;
    stackChanged(false);
    if (changed)
        emit undoLimitChanged();
}

// Only the document's signals are disconnected. The stack's stay connected, so clearing it still
// reaches onHistoryIndexChanged() and brings the steps model in line.
void ZHistory::uninitialize()
{
    disconnect(&document(), &ZDocument::closingDocument, this, &ZHistory::onDocumentChanged);
    disconnect(&document(), &ZDocument::openedInPart, this, &ZHistory::onDocumentOpenedInPart);
    // Cleared before the stack, so that handlers run by the stack's signals do not find a macro
    // that is about to vanish.
    m_macros.clear();
    m_stack.clear();
    updateCanUndoRedo();
}

bool ZHistory::canRedo() const
{
    // The stack alone cannot answer this: a macro still waiting for its first command is unknown
    // to it, and it would go on offering its steps.
    return m_macros.isEmpty() && m_stack.canRedo();
}

bool ZHistory::canUndo() const
{
    return m_macros.isEmpty() && m_stack.canUndo();
}

bool ZHistory::isSaved() const
{
    if (document().empty())
        return true;
    // Without commands the stack is at its saved state unless that was left (clean index -1).
    if (m_stack.count() == 0 && m_stack.cleanIndex() == 0)
        return true;
    // True when the index stands where save() left the mark. Saved at index 3, the document reads
    // as modified after an undo to 2 and as saved again after the redo to 3.
    return m_stack.isClean();
}

bool ZHistory::blocked() const
{
    // The cast gives null for no tool as well as for a tool of another kind, so both leave undo
    // and redo available.
    return qobject_cast<ZCreator *>(explorer()->currentTool()) != nullptr;
}

bool ZHistory::undo()
{
    if (blocked() || !canUndo())
        return false;
    m_stack.undo();
    return true;
}

bool ZHistory::redo()
{
    if (blocked() || !canRedo())
        return false;
    m_stack.redo();
    return true;
}

QString ZHistory::undoText() const
{
    // The index counts the applied steps, so with index 3 the step to undo is command 2 and the
    // step to redo is command 3. canUndo() guarantees an index of at least 1 here, which keeps the
    // subtraction from reaching -1.
    return canUndo() ? ZStepText::of(m_stack.command(m_stack.index() - 1)) : QString();
}

QString ZHistory::redoText() const
{
    return canRedo() ? ZStepText::of(m_stack.command(m_stack.index())) : QString();
}

QObject *ZHistory::steps() const
{
    return m_steps;
}

int ZHistory::currentIndex() const
{
    return m_stack.index();
}

bool ZHistory::jumpTo(int index)
{
    // macroOpen() is asked besides m_macros because undoStack() hands out the stack, and a macro
    // opened directly on it is not in the list.
    if (blocked() || !m_macros.isEmpty() || m_stack.macroOpen())
        return false;
    // An index equal to closedCount() is valid and means that all the steps are applied.
    if (index < 0 || index > m_stack.closedCount())
        return false;
    // At most one of the two loops runs. From index 5, jumpTo(2) undoes three times, and each undo
    // sends the stack's signals, so the model and QML follow every stop on the way. A jump to the
    // current index changes nothing and returns true.
    while (m_stack.index() > index)
        m_stack.undo();
    while (m_stack.index() < index)
        m_stack.redo();
    return true;
}

int ZHistory::clampUndoLimit(int limit)
{
    return std::clamp(limit, kMinUndoLimit, kMaxUndoLimit);
}

void ZHistory::setUndoLimit(int limit)
{
    limit = clampUndoLimit(limit);
    // An unset key reads as 0, which no clamped limit equals, so the first choice is written even
    // when it is the default. A stored value outside the range is likewise replaced by the clamped
    // one.
    if (limit != zekra().keyValue(kUndoLimitKey).toInt())
        zekra().setKeyValue(kUndoLimitKey, limit);
    // The stack's own limit is compared too, since it can differ from m_undoLimit when set through
    // undoStack().
    if (limit != m_undoLimit || limit != m_stack.undoLimit())
        applyUndoLimit(limit);
}

void ZHistory::setMemoryBudget(qint64 bytes)
{
    m_memoryBudget = std::max<qint64>(1, bytes);
    // Treated like a push, because only then is the budget enforced; a lowered budget thus
    // releases steps at once. With a budget of 1 byte, just the newest step remains.
    stackChanged(true);
}

qint64 ZHistory::heldBytes() const
{
    qint64 total = 0;
    for (int i = 0; i < m_stack.closedCount(); ++i) {
        const QUndoCommand *step = m_stack.command(i);
        const auto known = m_sizes.constFind(step);
        // Steps without a recorded size, such as those whose content had not settled at the last
        // count, are measured on the spot. Nothing is stored, so the method can stay const.
        total += known != m_sizes.constEnd() ? known.value() : ZStepSize::of(step);
    }
    return total;
}

bool ZHistory::save(const QUrl &url)
{
    if (!document().save(url, false)) {
        qCWarning(lcZekraHistory) << "save: the document was not saved to" << url;
        return false;
    }
    // Moves the clean mark to the current index, and only after the document reported success. The
    // stack's own signal for this is not connected, so isSavedChanged() is emitted by hand.
    m_stack.setClean();
    emit isSavedChanged();
    return true;
}

void ZHistory::beginMacro(const QString &str)
{
    // Only noted down here. QUndoStack::beginMacro() deletes the redo steps at once, which would
    // be wrong for a macro that ends without a command.
    m_macros.append(Macro { str, false });
    m_inMacro = true;
    updateCanUndoRedo();
}

void ZHistory::endMacro()
{
    // This branch is also reached when the document closed inside a macro: the list was cleared
    // then, and the matching endMacro() arrives afterwards.
    if (m_macros.isEmpty()) {
        // Nothing of ours is open: the stack warns, or closes a macro opened on it directly.
        m_stack.endMacro();
    } else if (m_macros.takeLast().opened) {
        m_stack.endMacro();
        // Ending an inner macro leaves the outer one open, and the step is not complete yet. With
        // A around B, ending B reports nothing and ending A counts and reports the whole group as
        // one step.
        if (!m_stack.macroOpen())
            stackChanged(true);
    }
    m_inMacro = false;
    updateCanUndoRedo();
}

void ZHistory::addCommand(QUndoCommand *command)
{
    // A null command stops a debug build here; a build without asserts ignores it through the
    // check below.
    Q_ASSERT_X(command, "ZHistory::addCommand", "command != NULL");
    if (!command)
        return;
    // Must come before the push, or the command would land on the stack as a step outside the
    // macro it belongs to.
    openMacros();
    // Counted before push() runs the command's redo(). Commands that are merged into the previous
    // step or go into a macro count as well, so this is not the number of steps.
    ++m_pushCount;
    // The stack may merge the command into the previous one and delete it, so the pointer must not
    // be used after this line.
    m_stack.push(command);
    // Inside a macro the step is still growing; its size is taken when the outermost macro ends.
    if (!m_stack.macroOpen())
        stackChanged(true);
}

void ZHistory::push(QUndoCommand *command)
{
    if (command)
        addCommand(command);
}

// With A and B waiting, the first command opens A and then B inside it; the second command finds
// both marked and opens nothing. The loop runs by reference because the mark has to stay in the
// list.
void ZHistory::openMacros()
{
    // Opened macros always precede the ones still waiting, outermost first.
    for (Macro &macro : m_macros) {
        if (!macro.opened) {
            m_stack.beginMacro(macro.text);
            macro.opened = true;
        }
    }
}

// The document is closing: emits isSavedChanged(), then deletes every command.
void ZHistory::onDocumentChanged()
{
    emit isSavedChanged();
    // The commands point into the closing document; none may outlive it.
    m_macros.clear();
    m_stack.clear();
    // An empty stack may send no signal when cleared, yet dropping the macros can change what
    // canUndo() answers, so the values are compared once more.
    updateCanUndoRedo();
}

// The stack's signal serves only as a prompt. The value is worked out again, since the macro list
// has a say in it as well.
void ZHistory::onCanRedoChanged()
{
    updateCanUndoRedo();
}

void ZHistory::onCanUndoChanged()
{
    updateCanUndoRedo();
}

void ZHistory::onHistoryIndexChanged()
{
    // Sent for each index change, whether or not the answer differs. Recording the answer right
    // after keeps notifyChanges() from sending it a second time.
    emit isSavedChanged();
    m_saved = isSaved();
    // Moving along the stack adds no command, so the budget is not checked.
    stackChanged(false);
}

void ZHistory::stackChanged(bool pushed)
{
    // Dropping steps below can change the index and lead back here through
    // onHistoryIndexChanged(). The outer call is already doing the work, so the inner one leaves.
    if (m_syncing)
        return;
    m_syncing = true;
    if (pushed)
        keepWithinBudget();
    // Synced before notifyChanges(), so a handler of currentIndexChanged() finds the model
    // matching the index.
    m_steps->sync(m_stack);
    // Lifted before the signals go out: a handler that changes the stack must get a full pass of
    // its own.
    m_syncing = false;
    notifyChanges();
}

// Drops the oldest steps while what the steps hold passes the budget, never the newest step.
void ZHistory::keepWithinBudget()
{
    const int count = m_stack.closedCount();
    // Built anew from the steps held now. Entries of deleted commands fall away with the old
    // table, which matters because it is keyed by address and an address can be reused.
    QHash<const QUndoCommand *, qint64> known;
    known.reserve(count);
    QVector<qint64> sizes(count);
    qint64 total = 0;
    for (int i = 0; i < count; ++i) {
        const QUndoCommand *step = m_stack.command(i);
        // The newest step may have taken in a merged edit since it was measured, and a step
        // whose pixels were still on their way is measured again until they are there.
        const auto measured = m_sizes.constFind(step);
        sizes[i] = i + 1 < count && measured != m_sizes.constEnd() ? measured.value()
                                                                   : ZStepSize::of(step);
        if (ZStepSize::settled(step))
            known.insert(step, sizes[i]);
        total += sizes[i];
    }
    m_sizes = known;
    if (total <= m_memoryBudget)
        return;
    int drop = 0;
    // Sizes of 200, 200, 150 and 100 MB make 650; against 512 the first is taken off, leaving 450,
    // and drop is 1. The bound count - 1 spares the newest step even when it alone exceeds the
    // budget.
    while (drop < count - 1 && total > m_memoryBudget)
        total -= sizes[drop++];
    // The stack's answer replaces the number asked for, so the log tells what was really dropped,
    // and no signal is sent when that is nothing.
    drop = m_stack.dropOldest(drop);
    if (drop <= 0)
        return;
    qCInfo(lcZekraHistory) << "released" << drop << "of the oldest steps to keep within"
                           << m_memoryBudget << "bytes";
    // Emitted while m_syncing is set and before the steps model is synced, so a handler should
    // only show the message, not read the model or change the stack.
    emit stepsReleased(QStringLiteral("最早的撤销步骤已释放以节省内存"));
}

// Works by comparing with the values last told, so extra calls are harmless. A push usually comes
// through twice, from the index signal and from addCommand(), and the second pass finds nothing
// left to tell.
void ZHistory::notifyChanges()
{
    updateCanUndoRedo();
    if (m_stack.index() != m_index) {
        m_index = m_stack.index();
        emit currentIndexChanged();
    }
    // A push on a full stack keeps the index, and the saved step may have been dropped.
    if (isSaved() != m_saved) {
        m_saved = isSaved();
        emit isSavedChanged();
    }
}

// The document was opened from a file damaged in part: it leaves the saved state.
void ZHistory::onDocumentOpenedInPart()
{
    // Takes the clean index to -1, which no index can equal, so undo and redo never lead back to a
    // saved state. It also defeats the rule in isSaved() for a stack without commands; the next
    // successful save() sets the mark again.
    m_stack.resetClean();
    emit isSavedChanged();
}

// Emits canUndoChanged() and canRedoChanged() for the values that changed since last reported,
// and the texts' signals with them (an open macro empties both).
void ZHistory::updateCanUndoRedo()
{
    const bool undo = canUndo();
    const bool redo = canRedo();
    // The stored value is updated before the signal, so a handler that leads back here does not
    // cause the same signal again.
    if (redo != m_canRedo) {
        m_canRedo = redo;
        emit canRedoChanged();
    }
    if (undo != m_canUndo) {
        m_canUndo = undo;
        emit canUndoChanged();
    }
    // Compared apart from the flags because a text can change while its flag does not: undoing
    // from index 3 to 2 leaves canUndo true but names another step.
    const QString undoTextNow = undoText();
    if (undoTextNow != m_undoText) {
        m_undoText = undoTextNow;
        emit undoTextChanged();
    }
    const QString redoTextNow = redoText();
    if (redoTextNow != m_redoText) {
        m_redoText = redoTextNow;
        emit redoTextChanged();
    }
}

// --- Own macros ---------------------------------------------------------------------------------

void ZHistory::beginOwnMacro(const QString &text)
{
    // Shares the list with beginMacro(), so the two kinds can be nested and are opened in the
    // order they were asked for.
    m_macros.append(Macro { text, false });
    updateCanUndoRedo();
}

void ZHistory::closeOwnMacro()
{
    // Closes the innermost macro, whichever call began it, so begins and ends must pair up. With
    // no macro in the list the stack is left alone, unlike in endMacro().
    if (!m_macros.isEmpty() && m_macros.takeLast().opened) {
        m_stack.endMacro();
        if (!m_stack.macroOpen())
            stackChanged(true);
    }
    updateCanUndoRedo();
}

// --- Forwarded operations -----------------------------------------------------------------------
// The services log why they refuse and return whether they changed the document; the history
// hands that answer on.

bool ZHistory::modifyItemAttribute(QObject *target, const QString &location,
                                   const QVariant &newValue)
{
    return m_attributes->modifyItemAttribute(target, location, newValue);
}

bool ZHistory::modifyItemAttributeMerge(QObject *target, const QString &location,
                                        const QVariant &newValue, qlonglong mergeID)
{
    return m_attributes->modifyItemAttributeMerge(target, location, newValue, mergeID);
}

bool ZHistory::modifySymbolAttribute(ZSymbol *target, const QString &location,
                                     const QVariant &newValue)
{
    return m_attributes->modifySymbolAttribute(target, location, newValue);
}

bool ZHistory::modifySymbolAttributeMerge(ZSymbol *target, const QString &location,
                                          const QVariant &newValue, qlonglong mergeID)
{
    return m_attributes->modifySymbolAttributeMerge(target, location, newValue, mergeID);
}

bool ZHistory::modifyGeometryAttribute(QObject *target, const QString &location,
                                       const QVariant &newValue)
{
    return m_attributes->modifyGeometryAttribute(target, location, newValue);
}

bool ZHistory::modifySymbolEditorRect(ZSymbol *target, const QRectF &rect, qlonglong mergeId)
{
    return m_attributes->modifySymbolEditorRect(target, rect, mergeId);
}

ZBackground *ZHistory::modifyPageBackground(ZStage *page, const QString &backgroundGuid)
{
    return m_attributes->modifyPageBackground(page, backgroundGuid);
}

bool ZHistory::modifyBackgroundGradient(ZBackground *bg, const QVariant &colors, qlonglong mergeId)
{
    return m_attributes->modifyBackgroundGradient(bg, colors, mergeId);
}

bool ZHistory::addSymbolEffect(ZSymbol *symbol, const QString &effectGuid, ZEditable *before,
                               bool dontRepeat)
{
    return m_attributes->addSymbolEffect(symbol, effectGuid, before, dontRepeat);
}

bool ZHistory::removeSymbolEffect(ZSymbol *symbol, ZSymbolEffect *effect)
{
    return m_attributes->removeSymbolEffect(symbol, effect);
}

bool ZHistory::moveSymbolEffect(ZSymbolEffectGroup *effectGroup, int from, int to)
{
    return m_attributes->moveSymbolEffect(effectGroup, from, to);
}

bool ZHistory::modifySymbolEffect(ZSymbol *symbol, const QString &effectGuid)
{
    return m_attributes->modifySymbolEffect(symbol, effectGuid);
}

bool ZHistory::modifySymbolFrame(ZSymbol *symbol, const QString &frameGuid)
{
    return m_attributes->modifySymbolFrame(symbol, frameGuid);
}

bool ZHistory::modifySymbolVisual(ZSymbol *sym, ZSymbolVisual *visual)
{
    return m_attributes->modifySymbolVisual(sym, visual);
}

bool ZHistory::addGradient(ZGradientModel *gm, double pos, const QColor &c)
{
    return m_attributes->addGradient(gm, pos, c);
}

bool ZHistory::removeGradient(ZGradientModel *gm, double index)
{
    return m_attributes->removeGradient(gm, index);
}

bool ZHistory::modifyArgumentValue(ZArgument *arg, const QVariant &val)
{
    return m_attributes->modifyArgumentValue(arg, val);
}

bool ZHistory::appendArgument(ZPage *page, const QString &type, const QVariant &val)
{
    return m_attributes->appendArgument(page, type, val);
}

bool ZHistory::removeArgument(ZPage *page, ZArgument *arg)
{
    return m_attributes->removeArgument(page, arg);
}

bool ZHistory::modifyDesignerPageSize(double w, double h, int oh, int ov)
{
    return m_attributes->modifyDesignerPageSize(w, h, oh, ov);
}

bool ZHistory::addMapGrid(ZMapStage *ms, const QString &gridType)
{
    // The map service is optional, so the pointer is tested on each call; without one the request
    // is logged and answered with false.
    if (m_map)
        return m_map->addMapGrid(ms, gridType);
    qCWarning(lcZekraHistory) << "addMapGrid: no map service installed";
    return false;
}

bool ZHistory::removeMapGrid(ZMapStage *ms, ZMapGrid *mapGrid)
{
    if (m_map)
        return m_map->removeMapGrid(ms, mapGrid);
    qCWarning(lcZekraHistory) << "removeMapGrid: no map service installed";
    return false;
}

bool ZHistory::modifyShapeStyle(ZStyleShape *ss, QObject *obj)
{
    return m_shapes->modifyShapeStyle(ss, obj);
}

bool ZHistory::modifyGeometryControlPoint(ZShape *s, int index, const QPointF &pt, bool end,
                                          int modifiers)
{
    return m_shapes->modifyGeometryControlPoint(s, index, pt, end, modifiers);
}

bool ZHistory::modifyGeometryControlPointMerge(ZShape *s, int index, const QPointF &newPt,
                                               qlonglong mergeId)
{
    return m_shapes->modifyGeometryControlPointMerge(s, index, newPt, mergeId);
}

bool ZHistory::modifyShapeAnchor(ZShape *s, bool isBegin, ZSymbol *anchor, int index)
{
    return m_shapes->modifyShapeAnchor(s, isBegin, anchor, index);
}

bool ZHistory::modifyShapeLineLengthAndAngle(ZShape *s, double len, double angle, double oldLen,
                                             double oldAngle, qlonglong mergeId)
{
    return m_shapes->modifyShapeLineLengthAndAngle(s, len, angle, oldLen, oldAngle, mergeId);
}

bool ZHistory::shapeToPath()
{
    return m_shapes->shapeToPath();
}

bool ZHistory::composeShape(int mergeType)
{
    return m_shapes->composeShape(mergeType);
}

bool ZHistory::uncomposeShape()
{
    return m_shapes->uncomposeShape();
}

bool ZHistory::simplifyPath()
{
    return m_shapes->simplifyPath();
}

bool ZHistory::rasterizeSymbol(ZPage *pg, ZSymbol *symbol)
{
    if (!m_raster) {
        qCWarning(lcZekraHistory) << "rasterizeSymbol: no picture service installed";
        return false;
    }
    // The picture takes the symbol's place on the page it was asked for: a symbol that lies
    // neither on it nor in a group on it (a stale selection, another stage) is refused.
    if (!pg || !symbol || !symbol->ancestors().contains(pg)) {
        qCWarning(lcZekraHistory) << "rasterizeSymbol: the symbol is not on the page" << pg;
        return false;
    }
    // The page has served its purpose in the check above; the service is given the symbol alone.
    return m_raster->rasterizeSymbol(symbol);
}

bool ZHistory::createShapeBySymbol(ZSymbol *symbol, bool completeSelected)
{
    // Unlike rasterizeSymbol(), this takes no page to check against, and the symbol is handed on
    // as given.
    if (m_raster)
        return m_raster->createShapeBySymbol(symbol, completeSelected);
    qCWarning(lcZekraHistory) << "createShapeBySymbol: no picture service installed";
    return false;
}

bool ZHistory::geoImporting() const
{
    // The import state is read from the service on each call and not cached here, so QML sees
    // progress only when geoImportChanged() makes it read again.
    return m_geodata && m_geodata->importing();
}

QString ZHistory::geoImportText() const
{
    return m_geodata ? m_geodata->importText() : QString();
}

int ZHistory::geoImportPercent() const
{
    // Without a service the answer is -1, which cannot be taken for a real percentage as 0 could.
    return m_geodata ? m_geodata->importPercent() : -1;
}

bool ZHistory::cancelGeoImports()
{
    return m_geodata && m_geodata->cancelImports();
}

bool ZHistory::importGeoImageFile(const QUrl &url, bool blackTransparent)
{
    // The same service call as in addGeoImageFile(), told apart by the second argument: true here,
    // where a refusal counts as a failed import, and false for a drop, which may be refused
    // quietly.
    if (m_geodata)
        return m_geodata->addImageFile(url, true, blackTransparent);
    qCWarning(lcZekraHistory) << "importGeoImageFile: no geodata service installed";
    return false;
}

bool ZHistory::addGeoImageFile(const QUrl &url)
{
    if (m_geodata)
        return m_geodata->addImageFile(url, false);
    qCWarning(lcZekraHistory) << "addGeoImageFile: no geodata service installed";
    return false;
}

bool ZHistory::addShapeFile(const QUrl &url, bool needShape, const QString &mergeField,
                            const QString &textField)
{
    if (m_geodata)
        return m_geodata->addShapeFile(url, needShape, mergeField, textField);
    qCWarning(lcZekraHistory) << "addShapeFile: no geodata service installed";
    return false;
}

bool ZHistory::addSymbol(ZPage *pg, ZSymbol *symbol)
{
    // The service was built with this history as its command sink, so what it changes comes back
    // through addCommand() and the own macros before this call returns its answer.
    return m_symbols->addSymbol(pg, symbol);
}

bool ZHistory::addSymbols(ZPage *pg, const QList<ZSymbol *> &symbols)
{
    return m_symbols->addSymbols(pg, symbols);
}

bool ZHistory::addSymbolByGuid(const QString &guid)
{
    return m_symbols->addSymbolByGuid(guid);
}

bool ZHistory::removeSymbol(ZPage *pg, ZSymbol *symbol)
{
    return m_symbols->removeSymbol(pg, symbol);
}

bool ZHistory::removeSymbols(ZPage *pg, const QList<QObject *> &symbols_)
{
    return m_symbols->removeSymbols(pg, symbols_);
}

bool ZHistory::removeSelection()
{
    return m_symbols->removeSelection();
}

bool ZHistory::moveSymbols(ZPage *pg, const QList<QObject *> &symbols_, ZSymbol *dragTo)
{
    return m_symbols->moveSymbols(pg, symbols_, dragTo);
}

bool ZHistory::modifySymbolsPosition(const QList<ZSymbol *> &syms,
                                     const QList<QPointF> &newPositions)
{
    return m_symbols->modifySymbolsPosition(syms, newPositions);
}

bool ZHistory::addStage(ZStage *stage, int index)
{
    return m_symbols->addStage(stage, index);
}

ZStage *ZHistory::newStageByTemplate(int index, const QString &guid)
{
    // Hands on the service's pointer in place of a yes or no, so callers have to test it for null.
    return m_symbols->newStageByTemplate(index, guid);
}

bool ZHistory::removeStage(ZStage *stage)
{
    return m_symbols->removeStage(stage);
}

bool ZHistory::removeStages(const QList<QObject *> &stages_)
{
    return m_symbols->removeStages(stages_);
}

bool ZHistory::moveStage(const QList<QObject *> &froms, ZStage *toStage, bool dragingLowDragTo)
{
    return m_symbols->moveStage(froms, toStage, dragingLowDragTo);
}

bool ZHistory::composeComponent(const QString &guid)
{
    return m_symbols->composeComponent(guid);
}

bool ZHistory::splitComponent(const QList<QObject *> &symbols)
{
    return m_symbols->splitComponent(symbols);
}

bool ZHistory::orderSelection(const QString &args)
{
    return m_symbols->orderSelection(args);
}

bool ZHistory::alignSelection(const QString &args, bool refPage)
{
    return m_symbols->alignSelection(args, refPage);
}

bool ZHistory::layoutSelection(const QString &args, bool refPage)
{
    return m_symbols->layoutSelection(args, refPage);
}

bool ZHistory::equalSelection(const QString &args)
{
    return m_symbols->equalSelection(args);
}

bool ZHistory::mirror(const QString &args)
{
    return m_symbols->mirror(args);
}

bool ZHistory::rotateSymbols(double angle)
{
    return m_symbols->rotateSymbols(angle);
}

bool ZHistory::applyAllFromatByGuid(const QString &guid)
{
    return m_symbols->applyAllFromatByGuid(guid);
}
