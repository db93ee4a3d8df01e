// The history's operations on whole symbols and stages: adding, removing, copying in place,
// reordering, grouping, arranging and restyling symbols, and adding, removing and moving
// stages. Each one is one undo step.
#include "editing/ZSymbolOperations.h"

#include "document/ZDefaultNames.h"
#include "document/ZDesignSelection.h"
#include "document/ZDocument.h"
#include "document/ZGrabObject.h"
#include "document/ZKnownTemplates.h"
#include "document/ZPage.h"
#include "document/ZSelectionModel.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "document/ZTemplateSource.h"
#include "document/ZTool.h"
#include "document/arguments/ZArgument.h"
#include "document/arguments/ZString.h"
#include "editing/Commands/CommonEditCommands/ZAddStageCommand.h"
#include "editing/Commands/CommonEditCommands/ZAddSymbolCommand.h"
#include "editing/Commands/CommonEditCommands/ZAddSymbolsCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyShapeStyleCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifySymbolsPosition.h"
#include "editing/Commands/CommonEditCommands/ZMoveStageCommand.h"
#include "editing/Commands/CommonEditCommands/ZRemoveStageCommand.h"
#include "editing/Commands/CommonEditCommands/ZRemoveSymbolCommand.h"
#include "editing/Commands/CommonEditCommands/ZRemoveSymbolsCommand.h"
#include "editing/Commands/CommonEditCommands/ZSymbolGroupCommand.h"
#include "editing/Commands/CommonEditCommands/ZSymbolUngroupCommand.h"
#include "editing/ZAttributeOperations.h"
#include "editing/ZCommandSink.h"
#include "editing/ZHistoryServices.h"
#include "runtime/ZEngine.h"
#include "runtime/ZHelpers.h"
#include "runtime/ZMath.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/ZShapeStyleData.h"
#include "visuals/ZStyleShape.h"

#include <QQmlEngine>

#include <algorithm>

namespace {

// Logs why an operation changed nothing; false, for the operation to return.
bool refuse(const char *operation, const char *reason)
{
    // Returning false lets a caller log and leave in one statement. Two callers use it as a plain
    // log and ignore the result: createSymbolByFavority, which returns null, and equalSelection,
    // which goes on with the next symbol.
    qCWarning(lcZekraHistory, "%s: %s", operation, reason);
    return false;
}

// Whether the history received a command since this was made.
class Changes
{
public:
    // Takes the push count at construction, so it has to be made before the commands it is to
    // notice. The operations make it ahead of their macro and ask any() after closing it.
    explicit Changes(const ZCommandSink &history)
        : m_history(history), m_before(history.pushCount())
    { }
    // Compares counts, not document contents: one command or twenty give the same true.
    bool any() const { return m_history.pushCount() != m_before; }

private:
    // Held by reference and read again in any(), so the history must outlive this object; the
    // operations keep it as a local.
    const ZCommandSink &m_history;
    const quint64 m_before;
};

// The symbols among objects, each once, in list order.
QList<ZSymbol *> symbolsOf(const QList<QObject *> &objects)
{
    // Null entries and objects of other types drop out through the cast. For example a, b, a, null
    // gives a, b. Callers rely on the entries being distinct when they compare the list's size
    // with a child count or an index range.
    QList<ZSymbol *> symbols;
    for (QObject *object : objects) {
        auto *symbol = qobject_cast<ZSymbol *>(object);
        if (symbol && !symbols.contains(symbol))
            symbols.append(symbol);
    }
    return symbols;
}

// The group symbol whose visual the page is, or null for a stage.
ZSymbol *groupOf(const ZPage *page)
{
    // A null page also gives null, so callers can pass symbol->page() unchecked.
    return page ? page->symbolParent() : nullptr;
}

// Whether the operations that arrange symbols inside a group leave them alone: the symbol lies
// on a group's page and is turned on screen, so the group's axes are not the page's.
bool insideTurnedGroup(ZSymbol *symbol)
{
    // A symbol lying directly on a stage passes here whatever its own rotation, because there the
    // page's axes are the stage's.
    if (!symbol || !groupOf(symbol->page()))
        return false;
    // qFuzzyIsNull accepts just the tiniest rounding error around zero, so a turn of even a
    // hundredth of a degree counts as turned.
    return !qFuzzyIsNull(ZTool::computeAccumulateRotationZ(symbol));
}

// Moves the symbol so that its box is centred on the centre of the page view. Set directly:
// the placement belongs to the step that added the symbol.
void centreInView(ZSymbol *symbol)
{
    // The page is taken from the symbol itself, so the symbol has to be on its page before this is
    // called; without a page nothing moves.
    ZPage *page = symbol ? symbol->page() : nullptr;
    if (!page)
        return;
    ZExplorer *view = explorer();
    // The middle of the view is mapped into page coordinates, so the page's scroll position and
    // zoom are already accounted for in the difference below.
    const QPointF viewCentre =
        view->mapToItem(page, QPointF(view->width() * 0.5, view->height() * 0.5));
    // Read once before either coordinate changes. The symbol moves by the distance between the two
    // centres, since its x and y need not be the corner of its box: with the view centre at 400,
    // the box centre at 150 and x at 100, x becomes 350.
    const QPointF boxCentre = symbol->bbx().center();
    symbol->setX(symbol->x() + (viewCentre.x() - boxCentre.x()));
    symbol->setY(symbol->y() + (viewCentre.y() - boxCentre.y()));
}

// Ends a missing-font collection and shows the families that were missing, if any.
void reportMissingFonts()
{
    // Counterpart of beginMissingFontCheck; a caller that has begun a check must reach this on its
    // way out, also when it made nothing.
    const QStringList fonts = document().takeMissingFonts();
    if (!fonts.isEmpty())
        zekra().showFontWarning(fonts);
}

bool isTextTemplate(const ZSymbolVisual *visual)
{
    // A null visual counts as not text, so applySymbolFormat can pass a symbol's visual without
    // testing it.
    if (!visual)
        return false;
    const QString guid = visual->guidTemplate();
    return guid == ZKnownTemplates::TextVisual || guid == ZKnownTemplates::TextShape;
}

// The text argument held by the "text" property of the visual's attribute object, or null.
ZString *textArgumentOf(const ZSymbolVisual *visual)
{
    const QObject *attributes = visual ? visual->attribute() : nullptr;
    if (!attributes)
        return nullptr;
    // A failure anywhere in the chain ends as null: an absent property yields an invalid variant,
    // which casts to a null object, and an object that is not a ZString casts to null as well.
    return qobject_cast<ZString *>(qvariant_cast<QObject *>(attributes->property("text")));
}

// One axis of the distribution: where a symbol's editor rectangle on its page starts and ends
// along it, and the property that moves the symbol along it.
struct Axis
{
    // True works on left, right and x; false on top, bottom and y. The distribution code below is
    // written once and runs for both directions.
    bool horizontal = true;

    double start(const ZSymbol *symbol) const
    {
        // The rectangle is asked for afresh at each call, so a value read after a move already
        // differs from one read before it. The layout code takes care to read what it needs first.
        const QRectF r = symbol->editorRectOnParent();
        return horizontal ? r.left() : r.top();
    }
    double end(const ZSymbol *symbol) const
    {
        const QRectF r = symbol->editorRectOnParent();
        return horizontal ? r.right() : r.bottom();
    }
    double size(const ZSymbol *symbol) const { return end(symbol) - start(symbol); }
    double centre(const ZSymbol *symbol) const { return (start(symbol) + end(symbol)) * 0.5; }
    // The symbol's own x or y, which may differ from where its rectangle starts. Moves are
    // therefore worked out as differences between rectangles and then added to this value.
    double coordinate(const ZSymbol *symbol) const
    {
        return horizontal ? symbol->x() : symbol->y();
    }
    QString property() const { return horizontal ? QStringLiteral("x") : QStringLiteral("y"); }
};

// A new empty page named after the document's pages: "页面" and the next number among them.
ZStage *newNumberedStage()
{
    // A set, so a main stage that also appears in the stage list does no harm by being inserted
    // twice.
    QSet<QString> names;
    if (const ZStage *main = document().mainStage())
        names.insert(main->name());
    for (const ZStage *stage : document().stages())
        names.insert(stage->name());
    // Made without a parent and on no document yet; the caller has to hand it on, as addStage does
    // through its command.
    auto *stage = new ZStage();
    stage->setName(ZDefaultNames::nextName(ZDefaultNames::stageWord(), names));
    return stage;
}

} // namespace

// Whole symbols and stages change through commands pushed on history, single properties through
// attributes. The methods that answer with Changes count on history alone, so attributes has to
// push to that same history for its edits to be noticed.
ZSymbolOperations::ZSymbolOperations(ZCommandSink &history, ZAttributeOperations &attributes)
    : m_history(history), m_attributes(attributes)
{ }

// --- Adding symbols -----------------------------------------------------------------------------

bool ZSymbolOperations::addSymbol(ZPage *pg, ZSymbol *symbol)
{
    // On refusal the symbol is untouched and stays the caller's to keep or delete.
    if (!pg || !symbol)
        return refuse("addSymbol", "no page or no symbol");
    m_history.addCommand(new ZAddSymbolCommand(pg, symbol));
    return true;
}

bool ZSymbolOperations::addSymbols(ZPage *pg, const QList<ZSymbol *> &symbols)
{
    // One real symbol is enough to go on: null, s passes, while an empty list or one of nulls is
    // refused, since none_of is true for an empty range.
    if (!pg || std::none_of(symbols.cbegin(), symbols.cend(), [](ZSymbol *s) { return s; }))
        return refuse("addSymbols", "no page or no symbol");
    // The list goes to the command as it came, null entries included.
    m_history.addCommand(new ZAddSymbolsCommand(pg, symbols));
    return true;
}

ZSymbol *ZSymbolOperations::createSymbolByFavority(ZPage *pg, const QString &guid)
{
    // Without a page the symbol would have no owner: it is not even made.
    if (!pg) {
        refuse("createSymbolByFavority", "no page");
        return nullptr;
    }
    // Null when the template source knows no symbol under this guid; nothing has reached the
    // history at that point.
    ZSymbol *symbol = ZTemplateSource::current().createSymbolByGuid(guid);
    if (!symbol) {
        qCWarning(lcZekraHistory) << "createSymbolByFavority: no symbol collected as" << guid;
        return nullptr;
    }
    // Without this the QML engine could take ownership of a parentless object returned to a script
    // and garbage-collect it while the document or the undo history still uses it.
    QQmlEngine::setObjectOwnership(symbol, QQmlEngine::CppOwnership);
    m_history.addCommand(new ZAddSymbolCommand(pg, symbol));
    return symbol;
}

bool ZSymbolOperations::addSymbolByGuid(const QString &guid)
{
    // Begun before the symbol is made, so that families found missing while its content is built
    // are collected.
    beginMissingFontCheck();
    // A missing design page is handled inside the call, which then returns null like an unknown
    // guid.
    ZSymbol *symbol = createSymbolByFavority(ZDesignSelection::current().designPage(), guid);
    if (symbol) {
        // Needs the symbol to be on its page, which the command just pushed has seen to. The move
        // adds no step of its own.
        centreInView(symbol);
        if (zekra().isMobile())
            ZDesignSelection::current().select(symbol, true);
    }
    // Reached after a failed creation too, so the collection begun above does not stay open.
    reportMissingFonts();
    return symbol != nullptr;
}

// --- Removing symbols ---------------------------------------------------------------------------

bool ZSymbolOperations::removeSymbol(ZPage *pg, ZSymbol *symbol)
{
    if (!pg || !symbol || symbol->page() != pg)
        return refuse("removeSymbol", "the symbol is not on the page");
    // The rule climbs through nested groups. With a symbol alone in group B, and B alone in group
    // A on a stage, removing the symbol ends up removing A. A stage has no group symbol, so the
    // climb stops there.
    ZSymbol *group = groupOf(pg);
    if (group && pg->symbolChildrenCount() == 1) {
        // An empty group is no use: the group goes instead, and the user leaves it first.
        if (ZDesignSelection::current().designPage() == pg)
            ZDesignSelection::current().setDesignPage(group->page());
        // The recursive call checks the group against its own page and pushes the command, so one
        // step results however deep the nesting.
        return removeSymbol(group->page(), group);
    }
    // Done while the symbol is still on its page, before the command takes it off.
    ZDesignSelection::current().resetTool(symbol, nullptr);
    m_history.addCommand(new ZRemoveSymbolCommand(pg, symbol));
    return true;
}

bool ZSymbolOperations::removeSymbols(ZPage *pg, const QList<QObject *> &symbols_)
{
    // The selection is dropped before any check, so it is gone even when the call refuses.
    ZDesignSelection::current().unselectAll();
    if (!pg)
        return refuse("removeSymbols", "no page");
    QList<ZSymbol *> kept;
    for (ZSymbol *symbol : symbolsOf(symbols_)) {
        // Symbols of other pages are passed over here, unlike in moveSymbols, where one of them
        // stops the operation.
        if (pg->containsSymbol(symbol))
            kept.append(symbol);
    }
    // Nothing to take: no step, so the redo history stays and the document stays unmodified.
    if (kept.isEmpty())
        return refuse("removeSymbols", "none of the objects is a symbol on the page");
    // A single symbol takes the other path, which has its own treatment of a group's last child.
    if (kept.size() == 1)
        return removeSymbol(pg, kept.first());
    ZSymbol *group = groupOf(pg);
    // The kept symbols are distinct and lie on this page, so equal counts mean that the whole
    // content of the group goes. A symbol listed twice would spoil this comparison if symbolsOf
    // let it through.
    if (group && kept.size() == pg->symbolChildrenCount()) {
        if (ZDesignSelection::current().designPage() == pg)
            ZDesignSelection::current().setDesignPage(group->page());
        // Removes the group as one symbol; the outer group is dissolved in turn if this was its
        // last child.
        return removeSymbol(group->page(), group);
    }
    m_history.addCommand(new ZRemoveSymbolsCommand(pg, kept));
    return true;
}

bool ZSymbolOperations::removeSelection()
{
    ZDesignSelection &d = ZDesignSelection::current();
    const QString type = d.selection().selectionType();
    if (type == QLatin1String("Symbol"))
        return removeSymbols(d.designPage(), d.selection().symbolSelectionObj());
    if (type != QLatin1String("Stage"))
        return refuse("removeSelection", "nothing selected");
    const Changes changes(m_history);
    // Copied out before unselectAll empties the selection it comes from.
    const QList<ZStage *> stages = d.selection().stageSelection();
    d.unselectAll();
    m_history.beginMacro(QStringLiteral("DeleteSelection"));
    for (ZStage *stage : stages) {
        // The main stage is passed over and the other selected stages still go, whereas
        // removeStages refuses the entire call.
        if (stage && stage != document().mainStage())
            m_history.addCommand(new ZRemoveStageCommand(stage));
    }
    m_history.endMacro();
    // False when the main stage was the sole stage selected, as no command was pushed.
    return changes.any();
}

// --- Reordering and moving symbols --------------------------------------------------------------

bool ZSymbolOperations::moveSymbols(ZPage *pg, const QList<QObject *> &symbols_, ZSymbol *dragTo)
{
    const ZPage *designPage = ZDesignSelection::current().designPage();
    if (!pg || symbols_.isEmpty() || !designPage)
        return refuse("moveSymbols", "no page or no symbol");
    // Positions and neighbours are those of the design page. The list is read as running from the
    // lowest z to the highest: its last entry serves as the top and the entry before dragTo as the
    // one below it.
    const QList<ZSymbol *> children = designPage->symbolChildren();
    const int d = dragTo ? children.indexOf(dragTo) : -1;
    // Sorting by rising z, not by the order of selection, makes the moved symbols keep their
    // stacking among themselves.
    const QList<ZSymbol *> moving = ZPage::getSortedSymbolsByZ(symbolsOf(symbols_), true);
    // Without dragTo the symbols go to the top, so the topmost child stands in as the target for
    // the test of whether anything would move.
    ZSymbol *target = dragTo ? dragTo : (children.isEmpty() ? nullptr : children.last());
    if (moving.isEmpty())
        return refuse("moveSymbols", "no symbol among the objects");

    // A symbol of another page cannot move in this list; a block of neighbours dropped onto
    // one of themselves stays where it is.
    QList<int> indexes;
    for (ZSymbol *symbol : moving) {
        const int index = children.indexOf(symbol);
        if (index < 0)
            return refuse("moveSymbols", "a symbol is not on the design page");
        indexes.append(index);
    }
    // Distinct sorted indexes form a block when their span equals their count less one: 2, 3, 4
    // spans 2 with three entries, while 2, 3, 5 spans 3 and has a stranger in between.
    std::sort(indexes.begin(), indexes.end());
    // Dropped where they are: nothing to change, nothing refused.
    if (indexes.last() - indexes.first() == indexes.size() - 1 && moving.contains(target))
        return false;

    const Changes changes(m_history);
    if (dragTo) {
        // Upper end of the gap: the symbols land directly below dragTo, which keeps its own z, as
        // do the other symbols that are not being moved.
        const double high = dragTo->z();
        // Lower end of the gap: the neighbour below dragTo. When dragTo is the lowest child there
        // is none, and half its z is used, so with z 8 the gap runs from 4 to 8.
        const double low = d - 1 < 0 ? children.first()->z() * 0.5 : children.at(d - 1)->z();
        // The moved symbols take the lower part of the gap, leaving room for later drops.
        const double step = (high - low) / (moving.size() + 10);
        m_history.beginMacro(QStringLiteral("move symbols"));
        // Counting from i + 1 keeps the first symbol off the lower neighbour's z, and the ten
        // extra parts keep the last one below dragTo. With low 1, high 2 and two symbols the step
        // is 1/12, giving about 1.083 and 1.167.
        for (int i = 0; i < moving.size(); ++i)
            m_attributes.modifyItemAttribute(moving.at(i), QStringLiteral("z"),
                                             low + (i + 1) * step);
        m_history.endMacro();
    } else {
        // The symbols go up from lowest to highest, and topLayerZ is asked for each in its turn,
        // so the later ones settle above the earlier and their order is kept.
        m_history.beginMacro(QStringLiteral("to top"));
        for (ZSymbol *symbol : moving)
            m_attributes.modifyItemAttribute(symbol, QStringLiteral("z"), symbol->topLayerZ());
        m_history.endMacro();
    }
    return changes.any();
}

bool ZSymbolOperations::modifySymbolsPosition(const QList<ZSymbol *> &syms,
                                              const QList<QPointF> &newPositions)
{
    // The lists are matched by index, so differing lengths would leave a symbol without a position
    // or a position without a symbol.
    if (syms.isEmpty() || syms.size() != newPositions.size())
        return refuse("modifySymbolsPosition", "no symbol, or not one position per symbol");
    m_history.addCommand(new ZModifySymbolsPosition(syms, newPositions));
    return true;
}

// --- Stages -------------------------------------------------------------------------------------

bool ZSymbolOperations::addStage(ZStage *stage, int index)
{
    // Null is allowed and means a new empty page with the next free number; hence this method has
    // no refusal.
    if (!stage)
        stage = newNumberedStage();
    ZDesignSelection::current().unselectAll();
    m_history.addCommand(new ZAddStageCommand(stage, index));
    return true;
}

ZStage *ZSymbolOperations::newStageByTemplate(int index, const QString &guid)
{
    // An empty guid asks for a blank page without a lookup. A guid that finds nothing also ends in
    // a blank page, but that one keeps the size a new ZStage has.
    ZStage *stage = guid.isEmpty() ? nullptr : ZTemplateSource::current().createStageByGuid(guid);
    if (!stage) {
        stage = newNumberedStage();
        if (guid.isEmpty()) {
            // A new empty page follows the page it is inserted after.
            const ZStage *model = index > 0 ? document().getStageAt(index - 1)
                                            : (index == 0 ? document().mainStage() : nullptr);
            // For index 3 the size comes from the stage at 2, for index 0 from the main stage. A
            // negative index names no model, so the size of a new ZStage remains.
            if (model)
                stage->setSize(QSizeF(model->width(), model->height()));
        }
    }
    // As for symbols, the stage is returned to callers that may be scripts, so the QML engine must
    // not become its owner.
    QQmlEngine::setObjectOwnership(stage, QQmlEngine::CppOwnership);
    // The result needs no check: the stage is not null here, and addStage accepts it.
    addStage(stage, index);
    return stage;
}

bool ZSymbolOperations::removeStage(ZStage *stage)
{
    // A stage that has left the document, or was never added, has a negative index and is refused
    // like a null one.
    if (!stage || stage == document().mainStage() || document().indexOfStage(stage) < 0)
        return refuse("removeStage", "not a stage of the document other than the main stage");
    m_history.addCommand(new ZRemoveStageCommand(stage));
    return true;
}

bool ZSymbolOperations::removeStages(const QList<QObject *> &stages_)
{
    // Tested before the macro opens, so a refused call leaves no part of the list removed.
    ZStage *mainStage = document().mainStage();
    if (mainStage && stages_.contains(mainStage))
        return refuse("removeStages", "the main stage is among the stages");
    const Changes changes(m_history);
    m_history.beginOwnMacro(QStringLiteral("removeStages"));
    for (QObject *object : stages_) {
        // A stage the document does not hold would give a step that changes nothing.
        auto *stage = qobject_cast<ZStage *>(object);
        // The index is asked inside the loop, after the commands for the earlier entries were
        // pushed, so the answer reflects the document at that moment.
        if (stage && document().indexOfStage(stage) >= 0)
            m_history.addCommand(new ZRemoveStageCommand(stage));
    }
    m_history.closeOwnMacro();
    return changes.any();
}

bool ZSymbolOperations::moveStage(const QList<QObject *> &froms, ZStage *toStage,
                                  bool dragingLowDragTo)
{
    if (froms.isEmpty())
        return refuse("moveStage", "no stage");
    ZDocument &doc = document();
    // The moving stages from the last to the first.
    QList<ZStage *> moving;
    // Walking the document instead of froms puts the stages in document order whatever order they
    // were picked in, and drops entries that are not in it.
    for (int i = doc.stageCount() - 1; i >= 0; --i) {
        ZStage *stage = doc.getStageAt(i);
        if (froms.contains(stage))
            moving.append(stage);
    }
    // The list runs downwards, so neighbours differ by exactly one: indexes 5, 4, 3 are a block,
    // 5, 3 are not. A single stage is a block by itself.
    bool block = true;
    for (int i = 1; i < moving.size(); ++i) {
        if (doc.indexOfStage(moving.at(i - 1)) - doc.indexOfStage(moving.at(i)) > 1)
            block = false;
    }
    if (block && moving.contains(toStage)) {
        // The order has not changed, but the signal makes listeners read it again, for instance a
        // list that was already showing the drag.
        emit doc.stagesChanged();
        return false;
    }
    const Changes changes(m_history);

    // The last stage goes to the target; each one after it goes just before the one moved
    // before it, so the stages arrive as one block in their order.
    m_history.beginOwnMacro(QStringLiteral("move froms"));
    ZStage *target = toStage;
    for (int i = 0; i < moving.size(); ++i) {
        ZStage *stage = moving.at(i);
        // Read again on each turn, because the move before it has shifted the indexes.
        const QList<ZStage *> stages = doc.stages();
        const int from = stages.indexOf(stage);
        int to = stages.indexOf(target);
        // Taking the stage out first shifts the target down by one. Moving A and B onto D in A B C
        // D E puts B at 3, giving A C D B E; A then goes to 2, not 3, giving C D A B E with the
        // pair in order.
        if (i > 0 && to > from)
            --to;
        // A stage coming from further down would land before the target; with dragingLowDragTo it
        // goes one place later. D dropped on B in A B C D goes to 2, giving A B D C. Moving the
        // other way, taking the stage out already leaves it after the target.
        if (i == 0 && dragingLowDragTo && from > to)
            ++to;
        // Set even when this stage needed no move, because the next one has to line up with it all
        // the same.
        target = stage;
        // A target outside the stage list leaves the stage where it is.
        if (from != to && to >= 0)
            m_history.addCommand(new ZMoveStageCommand(from, to));
    }
    m_history.closeOwnMacro();
    return changes.any();
}

// --- Groups -------------------------------------------------------------------------------------

bool ZSymbolOperations::composeComponent(const QString &guid)
{
    ZPage *page = ZDesignSelection::current().designPage();
    // Held as a copy, so the list given to the command does not depend on what grouping does to
    // the live selection.
    const QList<ZSymbol *> selection = ZDesignSelection::current().symbolSelection();
    if (!page || selection.isEmpty())
        return refuse("composeComponent", "no symbol selected on a design page");
    m_history.beginOwnMacro(QStringLiteral("Begin Compose"));
    m_history.addCommand(new ZSymbolGroupCommand(page, selection, guid));
    m_history.closeOwnMacro();
    return true;
}

bool ZSymbolOperations::splitComponent(const QList<QObject *> &symbols)
{
    ZPage *page = ZDesignSelection::current().designPage();
    if (!page || symbols.isEmpty())
        return refuse("splitComponent", "no design page or no symbol");
    const Changes changes(m_history);
    m_history.beginMacro(QStringLiteral("split Component"));
    // The list is freed of duplicates first, so a group named twice gets one ungroup command.
    // Symbols that are no groups are passed over without a message, and a call with none of them
    // returns false.
    for (ZSymbol *symbol : symbolsOf(symbols)) {
        ZSymbolVisual *visual = symbol->visual();
        // A map sheet is a page too, but not a group to dissolve.
        if (visual && visual->isPage() && visual->symbolKind() != ZDefaultNames::Kind::MapSheet)
            m_history.addCommand(new ZSymbolUngroupCommand(page, symbol));
    }
    m_history.endMacro();
    return changes.any();
}

// --- Arranging the selection --------------------------------------------------------------------

bool ZSymbolOperations::orderSelection(const QString &args)
{
    ZDesignSelection &d = ZDesignSelection::current();
    const QList<ZSymbol *> selection = d.symbolSelection();
    if (selection.isEmpty() || !d.designPage())
        return refuse("orderSelection", "no symbol selected");
    const Changes changes(m_history);
    // The direction of the walk keeps the selected symbols in order among themselves. Top and Back
    // go from the lowest up, Bottom and Forward from the highest down; sending to the top the
    // other way round would leave the lowest selected symbol above the rest.
    const QList<ZSymbol *> ascending = ZPage::getSortedSymbolsByZ(selection, true);
    QList<ZSymbol *> descending = ascending;
    std::reverse(descending.begin(), descending.end());

    // Each new z is read after the symbols before it have moved.
    const auto setZ = [this](const QList<ZSymbol *> &symbols, double (ZSymbol::*z)() const) {
        // The member function is called at the time of each change, not for the whole list
        // beforehand; values gathered in advance would ignore the moves made in this same loop.
        for (ZSymbol *symbol : symbols)
            m_attributes.modifyItemAttribute(symbol, QStringLiteral("z"), (symbol->*z)());
    };
    m_history.beginMacro(QStringLiteral("order"));
    // A word other than these four matches no branch, and the method returns false with nothing
    // reordered.
    if (args == QLatin1String("Top"))
        setZ(ascending, &ZSymbol::topLayerZ);
    else if (args == QLatin1String("Bottom"))
        setZ(descending, &ZSymbol::bottomLayerZ);
    else if (args == QLatin1String("Forward"))
        setZ(descending, &ZSymbol::upLayerZ);
    else if (args == QLatin1String("Back"))
        setZ(ascending, &ZSymbol::downLayerZ);
    m_history.endMacro();
    // Announced once after the macro has closed, when the new order is complete, and also when
    // nothing moved.
    d.selection().announceReorder();
    return changes.any();
}

bool ZSymbolOperations::alignSelection(const QString &args, bool refPage)
{
    ZDesignSelection &d = ZDesignSelection::current();
    const QList<ZSymbol *> selection = d.symbolSelection();
    if (selection.isEmpty())
        return refuse("alignSelection", "no symbol selected");
    // A single symbol has no others to line up with, so the page is its reference even when
    // refPage is false.
    if (selection.size() == 1)
        return alignSymbolToPage(args);
    // The group is judged by the first symbol, standing in for the whole selection.
    if (insideTurnedGroup(selection.first()))
        return refuse("alignSelection", "the symbols lie in a turned group");

    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    if (refPage) {
        const ZStage *stage = d.currentStage();
        if (!stage)
            return refuse("alignSelection", "no current stage");
        // Left and top stay 0 here, so the reference is the stage from its origin to its size.
        right = stage->width();
        bottom = stage->height();
    } else {
        // Without the page the reference is the box around the selection: its edges come from the
        // outermost symbol on each side, which therefore stays put when that side is aligned.
        left =
            ZPage::getSortedSymbolsByX(selection, true, true).first()->editorRectOnParent().left();
        top = ZPage::getSortedSymbolsByY(selection, true, true).first()->editorRectOnParent().top();
        right =
            ZPage::getSortedSymbolsByX(selection, false, true).last()->editorRectOnParent().right();
        bottom = ZPage::getSortedSymbolsByY(selection, false, true)
                     .last()
                     ->editorRectOnParent()
                     .bottom();
    }
    const QPointF centre((right - left) * 0.5 + left, (bottom - top) * 0.5 + top);

    const Changes changes(m_history);
    m_history.beginMacro(QStringLiteral("align"));
    for (ZSymbol *symbol : selection) {
        // Each branch shifts the symbol by the distance from its edge or centre to the reference,
        // not to the reference value itself: with x 50, a left edge at 40 and a reference of 10, x
        // becomes 20.
        const QRectF r = symbol->editorRectOnParent();
        if (args == QLatin1String("Left"))
            m_attributes.modifyItemAttribute(symbol, QStringLiteral("x"),
                                             symbol->x() - (r.left() - left));
        else if (args == QLatin1String("Right"))
            m_attributes.modifyItemAttribute(symbol, QStringLiteral("x"),
                                             symbol->x() - (r.right() - right));
        else if (args == QLatin1String("Top"))
            m_attributes.modifyItemAttribute(symbol, QStringLiteral("y"),
                                             symbol->y() - (r.top() - top));
        else if (args == QLatin1String("Bottom"))
            m_attributes.modifyItemAttribute(symbol, QStringLiteral("y"),
                                             symbol->y() - (r.bottom() - bottom));
        else if (args == QLatin1String("Horizontal"))
            m_attributes.modifyItemAttribute(symbol, QStringLiteral("x"),
                                             symbol->x() - (r.center().x() - centre.x()));
        else if (args == QLatin1String("Vertical"))
            m_attributes.modifyItemAttribute(symbol, QStringLiteral("y"),
                                             symbol->y() - (r.center().y() - centre.y()));
    }
    m_history.endMacro();
    return changes.any();
}

bool ZSymbolOperations::alignSymbolToPage(const QString &args)
{
    // Also reached from alignSelection and layoutSelection when one symbol is selected, with their
    // args passed on unchanged.
    ZDesignSelection &d = ZDesignSelection::current();
    const QList<ZSymbol *> selection = d.symbolSelection();
    const ZPage *page = d.designPage();
    if (selection.isEmpty() || !page)
        return refuse("alignSelection", "no symbol selected on a design page");
    ZSymbol *symbol = selection.first();
    if (insideTurnedGroup(symbol))
        return refuse("alignSelection", "the symbol lies in a turned group");
    const QRectF b = symbol->bbx();
    // The size is that of the design page, so inside an open group the symbol lines up with the
    // group's page, not with the stage.
    const double w = page->width();
    const double h = page->height();
    double x = symbol->x();
    double y = symbol->y();
    // The box is measured from the page's origin, so the distance to an edge is read directly from
    // it. For Right with a page 800 wide, a box ending at 300 and x at 120, x becomes 620.
    if (args == QLatin1String("Left"))
        x -= b.left();
    else if (args == QLatin1String("Right"))
        x += w - b.right();
    else if (args == QLatin1String("Top"))
        y -= b.top();
    else if (args == QLatin1String("Bottom"))
        y += h - b.bottom();
    else if (args == QLatin1String("Horizontal"))
        x += w * 0.5 - b.center().x();
    else if (args == QLatin1String("Vertical"))
        y += h * 0.5 - b.center().y();
    const Changes changes(m_history);
    m_history.beginMacro(QStringLiteral("align"));
    // Both coordinates are written whichever side was asked for; the one not concerned gets the
    // value it already had.
    m_attributes.modifyItemAttribute(symbol, QStringLiteral("x"), x);
    m_attributes.modifyItemAttribute(symbol, QStringLiteral("y"), y);
    m_history.endMacro();
    return changes.any();
}

bool ZSymbolOperations::layoutSelection(const QString &args, bool refPage)
{
    ZDesignSelection &d = ZDesignSelection::current();
    const QList<ZSymbol *> selection = d.symbolSelection();
    if (selection.isEmpty())
        return refuse("layoutSelection", "no symbol selected");
    if (selection.size() == 1)
        return alignSymbolToPage(args);
    if (insideTurnedGroup(selection.first()))
        return refuse("layoutSelection", "the symbols lie in a turned group");
    const bool horizontal =
        args == QLatin1String("Horizontal") || args == QLatin1String("HorizontalCenter");
    const bool vertical =
        args == QLatin1String("Vertical") || args == QLatin1String("VerticalCenter");
    if (!horizontal && !vertical)
        return refuse("layoutSelection", "no such distribution");
    // Tells whether centres or the gaps between edges are to be spaced evenly; the four blocks
    // below cover this choice with and without the page.
    const bool byCentre = args.endsWith(QLatin1String("Center"));
    double pageExtent = 0;
    if (refPage) {
        const ZStage *stage = d.currentStage();
        if (!stage)
            return refuse("layoutSelection", "no current stage");
        pageExtent = horizontal ? stage->width() : stage->height();
    }

    const Axis axis { horizontal };
    QList<ZSymbol *> sorted = selection;
    // Stable, so symbols starting at the same place keep their order in the selection and repeated
    // calls do not swap them.
    std::stable_sort(sorted.begin(), sorted.end(), [&axis](const ZSymbol *a, const ZSymbol *b) {
        return axis.start(a) < axis.start(b);
    });
    // At least 2 here, since empty and single selections have returned above, so the divisions by
    // n - 1 never divide by zero.
    const int n = sorted.size();
    const Changes changes(m_history);
    // Moves a symbol by delta along the axis.
    const auto moveBy = [this, &axis](ZSymbol *symbol, double delta) {
        m_attributes.modifyItemAttribute(symbol, axis.property(), axis.coordinate(symbol) + delta);
    };

    if (!refPage && !byCentre) {
        m_history.beginMacro(QStringLiteral("Layout"));
        double gaps = 0;
        // Overlapping neighbours count as a negative gap, so the average may be negative and the
        // symbols then overlap evenly.
        for (int i = 1; i < n; ++i)
            gaps += axis.start(sorted.at(i)) - axis.end(sorted.at(i - 1));
        const double gap = gaps / (n - 1);
        // The first and the last stay; each one between follows its left neighbour's new end.
        double previousEnd = axis.end(sorted.first());
        // Spans 0-10, 20-30 and 60-70 have gaps of 10 and 30, so gap is 20. The middle one gets
        // delta 20 - 10 - 20 = -10 and moves to 30-40, with 20 on both sides. With two symbols the
        // loop does not run.
        for (int i = 1; i < n - 1; ++i) {
            ZSymbol *symbol = sorted.at(i);
            const double delta = axis.start(symbol) - previousEnd - gap;
            // Worked out before the move, from the old end; read afterwards, the rectangle would
            // already include the shift and delta would count twice.
            previousEnd = axis.end(symbol) - delta;
            moveBy(symbol, -delta);
        }
        m_history.endMacro();
    } else if (!refPage) {
        m_history.beginMacro(QStringLiteral("LayoutCenter"));
        const double first = axis.centre(sorted.first());
        // The outer centres stay where they are. With centres at 0, 10 and 100 the step is 50, and
        // the middle symbol moves by 40.
        const double step = (axis.centre(sorted.last()) - first) / (n - 1);
        for (int i = 1; i < n - 1; ++i)
            moveBy(sorted.at(i), first + i * step - axis.centre(sorted.at(i)));
        m_history.endMacro();
    } else if (!byCentre) {
        m_history.beginMacro(QStringLiteral("LayoutRefPage"));
        double sizes = 0;
        for (const ZSymbol *symbol : sorted)
            sizes += axis.size(symbol);
        // What the page has left once the symbols are placed side by side; negative when together
        // they are longer than the page.
        const double free = pageExtent - sizes;
        if (free >= 0) {
            // One gap more than there are symbols, as both page edges get one too. On a page of
            // 100, two symbols of 20 leave 60, so the gap is 20 and they start at 20 and 60.
            const double gap = free / (n + 1);
            double nextStart = gap;
            for (ZSymbol *symbol : sorted) {
                const double size = axis.size(symbol);
                moveBy(symbol, nextStart - axis.start(symbol));
                nextStart += size + gap;
            }
        } else {
            // Wider than the page together: they overlap evenly from edge to edge.
            const double step = (pageExtent - axis.size(sorted.last())) / (n - 1);
            // On a page of 100, two symbols of 60 give a step of 40: they start at 0 and 40, and
            // the last ends at 100. The starts are evenly spaced, whatever the sizes.
            for (int i = 0; i < n; ++i)
                moveBy(sorted.at(i), i * step - axis.start(sorted.at(i)));
        }
        m_history.endMacro();
    } else {
        m_history.beginMacro(QStringLiteral("LayoutCenterRefPage"));
        // The page edges count as the ends of the row: on 300 with two symbols the centres go to
        // 100 and 200. Sizes play no part, so large symbols may overlap or reach past the edge.
        const double step = pageExtent / (n + 1);
        for (int i = 0; i < n; ++i)
            moveBy(sorted.at(i), (i + 1) * step - axis.centre(sorted.at(i)));
        m_history.endMacro();
    }
    return changes.any();
}

bool ZSymbolOperations::equalSelection(const QString &args)
{
    ZDesignSelection &d = ZDesignSelection::current();
    const QList<ZSymbol *> selection = d.symbolSelection();
    if (selection.isEmpty())
        return refuse("equalSelection", "no symbol selected");
    QSizeF reference;
    int first = 0;
    if (selection.size() == 1) {
        const ZPage *page = d.designPage();
        if (!page)
            return refuse("equalSelection", "no design page");
        // A single symbol has no other to copy from and takes the size of the design page.
        reference = QSizeF(page->width(), page->height());
    } else {
        const QRectF rect = selection.first()->editorRectOnSelf();
        // A first symbol without area cannot serve as a model, so the call ends before any symbol
        // is changed.
        if (qFuzzyIsNull(rect.width()) || qFuzzyIsNull(rect.height()))
            return refuse("equalSelection", "the first symbol has no area");
        reference = rect.size();
        // The first selected symbol is the model and is left out of the loop.
        first = 1;
    }
    // The word names the one dimension to equalise; any other word, the empty one included,
    // equalises both.
    const bool width = args != QLatin1String("height");
    const bool height = args != QLatin1String("width");

    const Changes changes(m_history);
    m_history.beginMacro(QStringLiteral("equal symbol"));
    for (int i = first; i < selection.size(); ++i) {
        ZSymbol *symbol = selection.at(i);
        QRectF rect = symbol->editorRectOnSelf();
        // A symbol without area has no size to scale; the others still take theirs.
        if (qFuzzyIsNull(rect.width()) || qFuzzyIsNull(rect.height())) {
            refuse("equalSelection", "a symbol without area keeps its size");
            continue;
        }
        // setWidth and setHeight move the right and bottom edges, so the rectangle keeps its top
        // left corner in the symbol's own coordinates.
        if (width)
            rect.setWidth(reference.width());
        if (height)
            rect.setHeight(reference.height());
        m_attributes.modifySymbolEditorRect(symbol, rect, -1);
    }
    m_history.endMacro();
    return changes.any();
}

bool ZSymbolOperations::mirror(const QString &args)
{
    ZDesignSelection &d = ZDesignSelection::current();
    if (d.noSelection() || d.selection().selectionType() != QLatin1String("Symbol"))
        return refuse("mirror", "no symbol selected");
    const bool leftRight = args == QLatin1String("LeftRight");
    if (!leftRight && args != QLatin1String("UpDown"))
        return refuse("mirror", "no such flip");
    const Changes changes(m_history);
    m_history.beginOwnMacro(leftRight ? QStringLiteral("mirror left")
                                      : QStringLiteral("mirror updown"));
    for (ZSymbol *symbol : d.symbolSelection()) {
        // Noted before turning and flipping, because both can shift the rectangle on the page; the
        // end of the loop brings the symbol back to this centre.
        const QPointF centre = symbol->editorRectOnParent().center();
        const double r = ZMath::wrapValue(symbol->rotationZ(), 0, 360);
        // A vertical flip is a horizontal one turned half round.
        const double rotation = leftRight ? 360 - r : ZMath::wrapValue(180 - r, 0, 360);
        // With a rotation of 30, LeftRight gives 330 and UpDown gives 150; with 200, UpDown gives
        // -20, wrapped to 340. A tilted symbol has to lean the other way in its mirror image, so
        // flipping the content alone would not do.
        m_attributes.modifyItemAttribute(symbol, QStringLiteral("rotationZ"), rotation);
        QRectF rect = symbol->editorRectOnSelf();
        // A negative width stands for a flipped symbol, so a second mirror turns the sign back.
        rect.setWidth(-rect.width());
        m_attributes.modifySymbolEditorRect(symbol, rect, -1);
        // Measured after both changes have been made, so it covers the shift from the turn and the
        // flip together. Each symbol is thus mirrored about its own centre, not about that of the
        // selection.
        const QPointF shift = centre - symbol->editorRectOnParent().center();
        m_attributes.modifyItemAttribute(symbol, QStringLiteral("position"),
                                         symbol->position() + shift);
    }
    m_history.closeOwnMacro();
    return changes.any();
}

bool ZSymbolOperations::rotateSymbols(double angle)
{
    ZDesignSelection &d = ZDesignSelection::current();
    if (d.noSelection() || d.selection().selectionType() != QLatin1String("Symbol"))
        return refuse("rotateSymbols", "no symbol selected");
    const Changes changes(m_history);
    m_history.beginOwnMacro(QStringLiteral("rotation symbols"));
    for (ZSymbol *symbol : d.symbolSelection())
        m_attributes.modifyItemAttribute(symbol, QStringLiteral("rotationZ"),
                                         symbol->rotationZ() + angle);
    m_history.closeOwnMacro();
    return changes.any();
}

// --- Formats ------------------------------------------------------------------------------------

bool ZSymbolOperations::applyAllFromatByGuid(const QString &guid)
{
    // Made for this call and never put on a page; applySymbolFormat is told to delete it and does
    // so on both ways out, with targets or without.
    ZSymbol *source = ZTemplateSource::current().createSymbolByGuid(guid);
    if (!source) {
        qCWarning(lcZekraHistory) << "applyAllFromatByGuid: no symbol collected as" << guid;
        return false;
    }
    const Changes changes(m_history);
    const QList<ZSymbol *> result =
        applySymbolFormat(ZDesignSelection::current().symbolSelection(), source, true);
    // Text symbols may have been replaced by copies, so the returned list is selected in place of
    // the old selection.
    ZDesignSelection::current().select(result, true);
    return changes.any();
}

QList<ZSymbol *> ZSymbolOperations::applySymbolFormat(const QList<ZSymbol *> &targets,
                                                      ZSymbol *source, bool deleteSource)
{
    // Starts as the targets and has replaced text symbols exchanged along the way; targets itself
    // is iterated and must not change.
    QList<ZSymbol *> result = targets;
    if (!source)
        return result;
    // The source is deleted on this way out too, or a caller that gave it up would leak it.
    if (targets.isEmpty()) {
        if (deleteSource)
            delete source;
        return result;
    }

    beginMissingFontCheck();
    m_history.beginOwnMacro(QStringLiteral("apply symbol format"));
    for (ZSymbol *target : targets) {
        if (!target)
            continue;
        m_attributes.modifyItemAttribute(target, QStringLiteral("opacityVs"), source->opacityVs());

        // The target loses its frame when the source has none.
        ZSymbolFrame *frame =
            source->frame() ? qobject_cast<ZSymbolFrame *>(source->frame()->clone()) : nullptr;
        // The frame is cloned for each target, so targets share no frame object with the source or
        // with one another.
        m_attributes.modifySymbolFrame(target, frame);

        // Stays null when the source has no effects, and the target then loses its own, as with
        // the frame.
        ZSymbolEffectGroup *effects = nullptr;
        if (source->effect() && source->effect()->count() > 0) {
            effects = new ZSymbolEffectGroup(nullptr);
            for (const ZSymbolEffect *effect : source->effect()->effects()) {
                ZGrabObject *made = effect->clone();
                auto *copy = qobject_cast<ZSymbolEffect *>(made);
                // A clone of an unexpected type, or one the group did not take, has no owner and
                // is deleted here; the remaining effects are still copied.
                if (!copy || !effects->appendEffect(copy))
                    delete made;
            }
        }
        m_attributes.modifySymbolEffect(target, effects);

        auto *targetShape = qobject_cast<ZStyleShape *>(target->visual());
        auto *sourceShape = qobject_cast<ZStyleShape *>(source->visual());
        // Both casts fail softly, so a pair in which one visual is no style shape still gets
        // opacity, frame and effects.
        if (targetShape && sourceShape) {
            // The command applies a copy of the style; this carrier goes with the loop.
            ZShapeStyleData style;
            style.collectFromShape(sourceShape);
            m_history.addCommand(new ZModifyShapeStyleCommand(targetShape, &style));
        }

        if (!isTextTemplate(target->visual()) || !isTextTemplate(source->visual()))
            continue;
        // The text keeps its words and takes the source's look: a copy of the source with
        // the target's text takes the target's place.
        // Without a text on both sides the target keeps its own symbol.
        ZPage *page = target->page();
        // Points into the target, so its value has to be copied out while the target still exists.
        const ZString *targetText = textArgumentOf(target->visual());
        ZGrabObject *made = page && targetText ? source->clone() : nullptr;
        auto *copy = qobject_cast<ZSymbol *>(made);
        ZString *copyText = copy ? textArgumentOf(copy->visual()) : nullptr;
        if (!copyText) {
            // Covers a clone that is no symbol or has no text argument; when nothing was cloned,
            // made is null and deleting it does nothing.
            delete made;
            continue;
        }
        // Set before the copy is measured, since the box that gets centred below depends on the
        // words it holds.
        copyText->setValue(targetText->value());
        const QPointF targetCentre = target->bbx().center();
        // The copy goes in before the target comes out. If the target were alone in a group,
        // removing it first would make removeSymbol take the whole group away.
        m_history.addCommand(new ZAddSymbolCommand(page, copy));
        removeSymbol(page, target);
        result.removeAll(target);
        // Appended at the end, so with text among the targets the returned order can differ from
        // the order given.
        result.append(copy);
        const QPointF shift = targetCentre - copy->bbx().center();
        // Set directly, like the placement in centreInView: it belongs to adding the copy and
        // needs no command of its own.
        copy->setPosition(copy->position() + shift);
    }
    m_history.closeOwnMacro();
    reportMissingFonts();
    // Left until after the loop, because the source is read and cloned again for each target.
    if (deleteSource)
        delete source;
    return result;
}
