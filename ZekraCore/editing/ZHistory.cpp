#include "editing/ZHistory.h"

#include "document/ZBackground.h"
#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "document/arguments/ZArgument.h"
#include "document/geometry/ZGeometry.h"
#include "editing/Commands/CommonEditCommands/ZAddEffectCommand.h"
#include "editing/Commands/CommonEditCommands/ZAddGradientCommand.h"
#include "editing/Commands/CommonEditCommands/ZAddMapGridCommand.h"
#include "editing/Commands/CommonEditCommands/ZAddSymbolCommand.h"
#include "editing/Commands/CommonEditCommands/ZAppendArgumentCommand.h"
#include "editing/Commands/CommonEditCommands/ZBindArgumentCommand.h"
#include "editing/Commands/CommonEditCommands/ZInsertControlPointCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyArgumentCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyBackgroundGradientCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyDesignerPageSize.h"
#include "editing/Commands/CommonEditCommands/ZModifyGeometryAttrbuteCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyGradientPositionCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyItemAttrbuteCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyPageBackgroundCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyShapeStyleCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifySymbolEditorRectCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifySymbolEffectCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifySymbolFrameCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifySymbolVisualCommand.h"
#include "editing/Commands/CommonEditCommands/ZMoveEffectCommand.h"
#include "editing/Commands/CommonEditCommands/ZRemoveArgumentCommand.h"
#include "editing/Commands/CommonEditCommands/ZRemoveControlPointCommand.h"
#include "editing/Commands/CommonEditCommands/ZRemoveEffectCommmand.h"
#include "editing/Commands/CommonEditCommands/ZRemoveGradientCommand.h"
#include "editing/Commands/CommonEditCommands/ZRemoveMapGridCommand.h"
#include "editing/Commands/CommonEditCommands/ZShapeAnchorCommand.h"
#include "editing/Commands/CommonEditCommands/ZShapeGroupCommand.h"
#include "editing/Commands/CommonEditCommands/ZShapeLineModifyLengthAndAngle.h"
#include "editing/Commands/CommonEditCommands/ZShapeModifyControlPointCommand.h"
#include "editing/Commands/CommonEditCommands/ZShapeRegularPolygonToPolygon.h"
#include "editing/Commands/CommonEditCommands/ZShapeTextUngroupCommand.h"
#include "editing/Commands/CommonEditCommands/ZShapeToPathCommand.h"
#include "editing/Commands/CommonEditCommands/ZShapeUngroupCommand.h"
#include "editing/ZDesigner.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapGrid.h"
#include "geo/MapStage/ZMapStage.h"
#include "resource/Categorize/ZShapeStyleTemplate.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZGradient.h"
#include "runtime/ZGradientModel.h"
#include "runtime/ZekraCore.h"
#include "view/ZCreator.h"
#include "view/ZExplorer.h"
#include "visuals/CommonGeometry/ZRegularPolygon.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/CommonGeometry/ZShapeText.h"
#include "visuals/ZLineArrow.h"
#include "visuals/ZShape.h"
#include "visuals/ZStyleShape.h"

#include <QDebug>
#include <QPainterPath>
#include <QQmlEngine>
#include <QUndoCommand>

#include <cmath>

ZHistory::ZHistory(QObject *parent) : QObject(parent) { }

// The stack member deletes its commands.
ZHistory::~ZHistory() = default;

bool ZHistory::initialize()
{
    connect(&m_stack, &QUndoStack::canUndoChanged, this, &ZHistory::onCanUndoChanged);
    connect(&m_stack, &QUndoStack::canRedoChanged, this, &ZHistory::onCanRedoChanged);
    connect(&m_stack, &QUndoStack::indexChanged, this, &ZHistory::onHistoryIndexChanged);
    connect(&document(), &ZDocument::closingDocument, this, &ZHistory::onDocumentChanged);
    connect(&document(), &ZDocument::openedInPart, this, &ZHistory::onDocumentOpenedInPart);
    m_stack.setUndoLimit(zekra().isMobile() ? 4 : 3);
    return true;
}

void ZHistory::uninitialize()
{
    disconnect(&document(), &ZDocument::closingDocument, this, &ZHistory::onDocumentChanged);
    disconnect(&document(), &ZDocument::openedInPart, this, &ZHistory::onDocumentOpenedInPart);
    m_macros.clear();
    m_stack.clear();
    updateCanUndoRedo();
}

bool ZHistory::canRedo() const
{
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
    return m_stack.isClean();
}

void ZHistory::undo()
{
    if (qobject_cast<ZCreator *>(explorer()->currentTool()))
        return;
    if (canUndo())
        m_stack.undo();
}

void ZHistory::redo()
{
    if (qobject_cast<ZCreator *>(explorer()->currentTool()))
        return;
    if (canRedo())
        m_stack.redo();
}

void ZHistory::save(const QUrl &url)
{
    qDebug() << "save url:" << url;
    if (!document().save(url, false))
        return;
    m_stack.setClean();
    emit isSavedChanged();
}

void ZHistory::beginMacro(const QString &str)
{
    m_macros.append(Macro { str, false });
    m_inMacro = true;
    updateCanUndoRedo();
}

void ZHistory::endMacro()
{
    if (m_macros.isEmpty()) {
        // Nothing of ours is open: the stack warns, or closes a macro opened on it directly.
        m_stack.endMacro();
    } else if (m_macros.takeLast().opened) {
        m_stack.endMacro();
    }
    m_inMacro = false;
    updateCanUndoRedo();
}

void ZHistory::addCommand(QUndoCommand *command)
{
    Q_ASSERT_X(command, "ZHistory::addCommand", "command != NULL");
    if (!command)
        return;
    openMacros();
    m_stack.push(command);
}

void ZHistory::push(QUndoCommand *command)
{
    if (command)
        addCommand(command);
}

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

void ZHistory::onDocumentChanged()
{
    emit isSavedChanged();
    // The commands point into the closing document; none may outlive it.
    m_macros.clear();
    m_stack.clear();
    updateCanUndoRedo();
}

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
    emit isSavedChanged();
}

void ZHistory::onDocumentOpenedInPart()
{
    m_stack.resetClean();
    emit isSavedChanged();
}

void ZHistory::updateCanUndoRedo()
{
    const bool undo = canUndo();
    const bool redo = canRedo();
    if (redo != m_canRedo) {
        m_canRedo = redo;
        emit canRedoChanged();
    }
    if (undo != m_canUndo) {
        m_canUndo = undo;
        emit canUndoChanged();
    }
}

// --- Own macros ---------------------------------------------------------------------------------

void ZHistory::beginOwnMacro(const QString &text)
{
    m_macros.append(Macro { text, false });
    updateCanUndoRedo();
}

void ZHistory::closeOwnMacro()
{
    if (!m_macros.isEmpty() && m_macros.takeLast().opened)
        m_stack.endMacro();
    updateCanUndoRedo();
}

// --- Attributes ---------------------------------------------------------------------------------

namespace {

// The merge key of a continuous attribute edit: the id in decimal; none for a one-off edit.
QString attributeMergeKey(ZMergeId mergeId)
{
    return mergeId == kNoMergeId ? QString() : QString::number(mergeId);
}

} // namespace

void ZHistory::modifyItemAttribute(QObject *target, const QString &location,
                                   const QVariant &newValue)
{
    if (!target)
        return;
    auto *command = new ZModifyItemAttrbuteCommand(target, QString(), location, newValue);
    if (command->isUnchanged()) {
        delete command;
        return;
    }
    addCommand(command);
}

void ZHistory::modifyItemAttributeMerge(QObject *target, const QString &location,
                                        const QVariant &newValue, qlonglong mergeID)
{
    if (!target)
        return;
    addCommand(
        new ZModifyItemAttrbuteCommand(target, attributeMergeKey(mergeID), location, newValue));
}

void ZHistory::modifyItemAttributeEx(QObject *target, const QString &location,
                                     const QVariant &newValue)
{
    auto *element = qobject_cast<ZEditable *>(target);
    if (!element)
        return;
    addCommand(
        new ZModifyItemAttrbuteCommand(element, element->guidTemplate(), location, newValue));
}

void ZHistory::modifySymbolAttribute(ZSymbol *target, const QString &location,
                                     const QVariant &newValue)
{
    if (target)
        modifyItemAttribute(target, location, newValue);
}

void ZHistory::modifySymbolAttributeMerge(ZSymbol *target, const QString &location,
                                          const QVariant &newValue, qlonglong mergeID)
{
    if (!target)
        return;
    if (mergeID == kNoMergeId)
        modifyItemAttribute(target, location, newValue);
    else
        modifyItemAttributeMerge(target, location, newValue, mergeID);
}

void ZHistory::modifyGeometryAttribute(QObject *target, const QString &location,
                                       const QVariant &newValue)
{
    ZGeometry *geometry = qobject_cast<ZGeometry *>(target);
    if (!geometry) {
        if (auto *shape = qobject_cast<ZShape *>(target))
            geometry = shape->geometry();
    }
    if (!geometry)
        return;
    auto *command = new ZModifyGeometryAttrbuteCommand(geometry, QString(), location, newValue);
    if (command->isUnchanged()) {
        delete command;
        return;
    }
    addCommand(command);
}

void ZHistory::modifyGradientPositionMerge(QObject *target, const QVariant &newValue,
                                           qlonglong mergeId)
{
    auto *stop = qobject_cast<ZGradient *>(target);
    bool isNumber = false;
    const double position = newValue.toDouble(&isNumber);
    if (!stop || !isNumber)
        return;
    // Unlike the attribute edits, -1 is a key of its own here.
    addCommand(new ZModifyGradientPositionCommand(stop, QString::number(mergeId), position));
}

void ZHistory::modifySymbolEditorRect(ZSymbol *target, const QRectF &rect, qlonglong mergeId)
{
    // QRectF's equality compares each of x, y, width and height fuzzily.
    if (!target || rect == target->editorRectOnSelf())
        return;
    addCommand(new ZModifySymbolEditorRectCommand(target, rect, double(mergeId)));
}

// --- Backgrounds and the page switcher ----------------------------------------------------------

ZBackground *ZHistory::modifyPageBackground(ZStage *page, const QString &backgroundGuid)
{
    // Without a stage the command would keep the background and delete it with itself, under
    // the caller that was handed it.
    if (!page)
        return nullptr;
    ZBackground *background = resource().createBackgroundByGuid(backgroundGuid, QVariant());
    if (background)
        QQmlEngine::setObjectOwnership(background, QQmlEngine::CppOwnership);
    addCommand(new ZModifyPageBackgroundCommand(page, background));
    return background;
}

void ZHistory::modifyBackgroundGradient(ZBackground *bg, const QVariant &colors, qlonglong mergeId)
{
    if (!bg || bg->guidTemplate() != ZModifyBackgroundGradientCommand::gradientBackgroundGuid())
        return;
    auto *command = new ZModifyBackgroundGradientCommand(bg, colors, mergeId);
    if (!command->gradientModel()) {
        delete command;
        return;
    }
    addCommand(command);
}

void ZHistory::modifyPageSwitcher(ZPage *pg, const QString &guid)
{
    auto *stage = qobject_cast<ZStage *>(pg);
    if (!stage)
        return;
    beginOwnMacro(QStringLiteral("modify switcher"));
    addCommand(new ZModifyItemAttrbuteCommand(stage, guid, QStringLiteral("switcher"), guid));
    if (!document().uniformSwitcher().isEmpty()) {
        addCommand(new ZModifyItemAttrbuteCommand(&document(), QString(),
                                                  QStringLiteral("uniformSwitcher"), guid));
    }
    closeOwnMacro();
}

// --- Effects, frames and visuals ----------------------------------------------------------------

void ZHistory::addSymbolEffect(ZSymbol *symbol, const QString &effectGuid, ZEditable *before,
                               bool dontRepeat)
{
    if (!symbol)
        return;
    if (dontRepeat && symbol->effect()) {
        const ZSymbolEffect *last = symbol->effect()->lastUsedEffect();
        if (last && last->guidTemplate() == effectGuid)
            return;
    }
    auto *effect =
        qobject_cast<ZSymbolEffect *>(resource().createEffectByGuid(effectGuid, QVariant()));
    if (!effect)
        return;
    addCommand(new ZAddEffectCommand(symbol, effect, qobject_cast<ZSymbolEffect *>(before)));
}

void ZHistory::removeSymbolEffect(ZSymbol *symbol, ZSymbolEffect *effect)
{
    if (!symbol || !effect || !symbol->effect() || symbol->effect()->indexOfEffect(effect) < 0)
        return;
    designer().resetTool(nullptr, effect);
    addCommand(new ZRemoveEffectCommmand(symbol, effect));
}

void ZHistory::moveSymbolEffect(ZSymbolEffectGroup *effectGroup, int from, int to)
{
    if (!effectGroup)
        return;
    const int count = effectGroup->count();
    if (from < 0 || from >= count || to < 0 || to > count)
        return;
    // A target of count puts the effect last: the last one stays where it is.
    if (qMin(to, count - 1) == from)
        return;
    addCommand(new ZMoveEffectCommand(effectGroup, from, to));
}

void ZHistory::modifySymbolEffect(ZSymbol *symbol, const QString &effectGuid)
{
    if (!symbol)
        return;
    // A collected effect group of the library; a GUID the library does not know gives none.
    ZSymbolEffectGroup *group = resource().createEffectGroupByGuid(effectGuid);
    if (!group)
        return;
    modifySymbolEffect(symbol, group);
}

void ZHistory::modifySymbolEffect(ZSymbol *symbol, ZSymbolEffectGroup *group)
{
    if (!symbol || group == symbol->effect())
        return;
    addCommand(new ZModifySymbolEffectCommand(symbol, group));
}

void ZHistory::modifySymbolFrame(ZSymbol *symbol, const QString &frameGuid)
{
    if (!symbol)
        return;
    const ZSymbolFrame *current = symbol->frame();
    if (!current && frameGuid.isEmpty())
        return;
    if (current && current->guidTemplate() == frameGuid)
        return;
    ZSymbolFrame *frame = nullptr;
    if (!frameGuid.isEmpty())
        frame = qobject_cast<ZSymbolFrame *>(resource().createFrameByGuid(frameGuid, QVariant()));
    modifySymbolFrame(symbol, frame);
}

void ZHistory::modifySymbolFrame(ZSymbol *symbol, ZSymbolFrame *frame)
{
    if (!symbol || frame == symbol->frame())
        return;
    addCommand(new ZModifySymbolFrameCommand(symbol, frame));
}

void ZHistory::modifySymbolVisual(ZSymbol *sym, ZSymbolVisual *visual)
{
    if (!sym || !visual)
        return;
    addCommand(new ZModifySymbolVisualCommand(sym, visual));
}

// --- Gradient stops -----------------------------------------------------------------------------

void ZHistory::addGradient(ZGradientModel *gm, double pos, const QColor &c)
{
    if (!gm || !std::isfinite(pos))
        return;
    addCommand(new ZAddGradientCommand(gm, pos, c));
}

void ZHistory::removeGradient(ZGradientModel *gm, double index)
{
    // Truncated toward zero, so anything above -1 up to the count names a stop (NaN fails).
    if (!gm || !(index > -1.0) || index >= gm->gradientList().size())
        return;
    addCommand(new ZRemoveGradientCommand(gm, int(index)));
}

// --- Page arguments -----------------------------------------------------------------------------

void ZHistory::modifyArgumentValue(ZArgument *arg, const QVariant &val)
{
    if (arg)
        addCommand(new ZModifyArgumentCommand(arg, val));
}

void ZHistory::appendArgument(ZPage *page, const QString &type, const QVariant &val)
{
    if (!page)
        return;
    ZArgument *argument = ZArgument::createByType(type);
    if (!argument)
        return;
    addCommand(new ZAppendArgumentCommand(page, argument));
    // The value belongs to the new argument: undo takes it away with the argument.
    if (val.isValid() && !val.isNull() && argument->isValidValue(val))
        argument->setValue(val);
}

void ZHistory::removeArgument(ZPage *page, ZArgument *arg)
{
    if (!page || !arg || !page->containsArgument(arg))
        return;
    addCommand(new ZRemoveArgumentCommand(page, arg));
}

void ZHistory::bindArgument(ZArgument *src, ZArgument *target, int index)
{
    if (src)
        addCommand(new ZBindArgumentCommand(src, target, index));
}

// --- Design page and map grids ------------------------------------------------------------------

namespace {

// The size the page-size command gives a page: at least 1, and 1 for what is no number.
double pageExtent(double value)
{
    return std::isfinite(value) && value > 1 ? value : 1.0;
}

} // namespace

void ZHistory::modifyDesignerPageSize(double w, double h, int oh, int ov)
{
    const ZPage *page = designer().designPage();
    if (!page)
        return;
    if (page->width() == pageExtent(w) && page->height() == pageExtent(h))
        return;
    addCommand(new ZModifyDesignerPageSize(w, h, oh, ov));
}

void ZHistory::addMapGrid(ZMapStage *ms, const QString &gridType)
{
    if (ms)
        addCommand(new ZAddMapGridCommand(ms, gridType));
}

void ZHistory::removeMapGrid(ZMapStage *ms, ZMapGrid *mapGrid)
{
    if (!ms || !mapGrid || !ms->mapDecoration() ||
        !ms->mapDecoration()->mapGrids().contains(mapGrid))
        return;
    addCommand(new ZRemoveMapGridCommand(ms, mapGrid));
}

// --- Shapes -------------------------------------------------------------------------------------

void ZHistory::modifyShapeStyle(ZStyleShape *ss, QObject *obj)
{
    const auto *style = qobject_cast<ZShapeStyleTemplate *>(obj);
    if (!ss || !style)
        return;
    // The command applies a copy: the template stays with its owner (a library item).
    addCommand(new ZModifyShapeStyleCommand(ss, style));
}

void ZHistory::modifyGeometryControlPoint(ZShape *s, int index, const QPointF &pt, bool end,
                                          int modifiers)
{
    if (!s)
        return;
    addCommand(new ZShapeModifyControlPointCommand(s, index, pt, end, modifiers, kNoMergeId));
}

void ZHistory::modifyGeometryControlPointMerge(ZShape *s, int index, const QPointF &newPt,
                                               qlonglong mergeId)
{
    if (!s)
        return;
    addCommand(new ZShapeModifyControlPointCommand(s, index, newPt, true, 0, mergeId));
}

void ZHistory::insertShapeControlPoint(ZShape *shape, int index, int kind, const QPointF &point)
{
    if (shape)
        addCommand(new ZInsertControlPointCommand(shape, index, kind, point, point, point));
}

void ZHistory::removeShapeControlPoint(ZShape *shape, int index)
{
    if (shape)
        addCommand(new ZRemoveControlPointCommand(shape, index, 0));
}

void ZHistory::modifyShapeAnchor(ZShape *s, bool isBegin, ZSymbol *anchor, int index)
{
    if (!s || !s->geometry() || !s->geometry()->getTerminalPoint(isBegin, nullptr))
        return;
    if (anchor && anchor->page() != s->page())
        return;
    int currentIndex = -1;
    const ZSymbol *current = isBegin ? s->beginAnchor(&currentIndex) : s->endAnchor(&currentIndex);
    if (anchor) {
        if (anchor == current && index == currentIndex)
            return;
        // Points the shape refuses to attach to: none of a visual, and the line's own.
        const ZSymbolVisual *visual = anchor->visual();
        if (!visual || visual == s || index < 0 || index >= visual->getAnchorPointCount())
            return;
    } else {
        // Freeing an end that is free (and waits for no anchor read from a file) changes
        // nothing, whatever the index.
        const QString pending = isBegin ? s->beginAnchorName() : s->endAnchorName();
        if (!current && pending.isEmpty())
            return;
    }
    addCommand(new ZShapeAnchorCommand(s, isBegin, anchor, index));
}

void ZHistory::modifyShapeLineLengthAndAngle(ZShape *s, double len, double angle, double oldLen,
                                             double oldAngle, qlonglong mergeId)
{
    if (!s)
        return;
    addCommand(new ZShapeLineModifyLengthAndAngle(s, len, angle, oldLen, oldAngle, mergeId));
}

namespace {

// The symbol's visual as a style shape, or null.
ZStyleShape *styleShapeOf(const ZSymbol *symbol)
{
    return symbol ? qobject_cast<ZStyleShape *>(symbol->visual()) : nullptr;
}

} // namespace

void ZHistory::convertRegularPolygonToPolygon(QObject *object)
{
    auto *symbol = qobject_cast<ZSymbol *>(object);
    const ZStyleShape *shape = styleShapeOf(symbol);
    if (!shape || !qobject_cast<ZRegularPolygon *>(shape->geometry()))
        return;
    addCommand(new ZShapeRegularPolygonToPolygon(designer().designPage(), symbol));
    designer().select(symbol, true);
}

void ZHistory::shapeToPath()
{
    ZDesigner &d = designer();
    const QList<ZSymbol *> selection = d.symbolSelection();
    if (!d.singleSelection() || selection.isEmpty() || !selection.first()->isShapeVisual())
        return;
    ZSymbol *symbol = selection.first();
    // Only a style shape can become a path; the editable path shape is one already.
    if (styleShapeOf(symbol) && symbol->visual()->guidTemplate() != ZResource::defaltShapeGroup()) {
        addCommand(new ZShapeToPathCommand(d.designPage(), symbol));
        d.select(symbol, true);
    }
    d.enterEdit();
}

void ZHistory::composeShape(int mergeType)
{
    QList<ZSymbol *> shapes;
    for (ZSymbol *symbol : designer().symbolSelection()) {
        if (qobject_cast<ZShape *>(symbol->visual()))
            shapes << symbol;
    }
    if (shapes.isEmpty())
        return;
    auto *command = new ZShapeGroupCommand(designer().designPage(), shapes, mergeType);
    // Shapes the command cannot combine, or a combination without an outline, change nothing.
    if (command->shapes().isEmpty() || command->combinedPath().isEmpty()) {
        delete command;
        return;
    }
    addCommand(command);
}

void ZHistory::uncomposeShape()
{
    ZSymbol *symbol = designer().editSymbol();
    if (!symbol || !symbol->isShapeVisual())
        return;
    const auto *shape = qobject_cast<ZShape *>(symbol->visual());
    const auto *text = shape ? qobject_cast<ZShapeText *>(shape->geometry()) : nullptr;
    ZPage *page = designer().designPage();
    // Characters are whole user-visible characters, not UTF-16 units.
    if (text && ZShapeTextUngroupCommand::characters(text->text()).size() > 1) {
        addCommand(new ZShapeTextUngroupCommand(page, symbol));
        return;
    }
    if (ZShapeUngroupCommand::partsOf(symbol).isEmpty())
        return;
    addCommand(new ZShapeUngroupCommand(page, symbol));
}

void ZHistory::createShapeByBorder()
{
    QList<ZStyleShape *> sources;
    for (const ZSymbol *symbol : designer().symbolSelection()) {
        if (ZStyleShape *shape = styleShapeOf(symbol))
            sources << shape;
    }
    ZPage *page = designer().designPage();
    if (sources.isEmpty() || !page)
        return;

    beginMacro(QStringLiteral("createShapeByBorder"));
    for (ZStyleShape *source : sources) {
        ZGeometry *geometry = source->geometry();
        ZSymbol *owner = source->symbolParent();
        if (!geometry || !owner)
            continue;
        QPainterPath outline;
        geometry->lineArrow()->createStroke(source->pen(), geometry, &outline);
        outline.setFillRule(Qt::WindingFill);
        outline = outline.simplified();

        QObject *made = resource().createVisualByGuid(ZResource::defaltShapeGroup(), QVariant());
        auto *visual = qobject_cast<ZStyleShape *>(made);
        if (!visual) {
            delete made;
            continue;
        }
        // Unnamed: the page names it as a new shape.
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(visual, true);
        if (auto *path = qobject_cast<ZShapePath *>(visual->geometry())) {
            const QRectF bounds = outline.boundingRect();
            path->setPath(outline);
            path->setRect(bounds);
            // The visual takes the outline's box, so the outline lies over the source's
            // stroke (the source's coordinates are the new symbol's).
            symbol->adjustEditorRectOnSelf(bounds, false);
        }
        symbol->setPosition(owner->position());
        symbol->setRotationZ(owner->rotationZ());
        addCommand(new ZAddSymbolCommand(page, symbol));
    }
    endMacro();
}

void ZHistory::simplifyPath() { }
