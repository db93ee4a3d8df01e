// The history's edits of values: properties of items and geometries, gradient stops, editor
// rectangles, backgrounds and page switchers, effects, frames and visuals of symbols, page
// arguments and the design page's size. Each builds its command and pushes it.
#include "editing/ZAttributeOperations.h"

#include "document/ZBackground.h"
#include "document/ZDesignSelection.h"
#include "document/ZDocument.h"
#include "document/ZGrabObject.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "document/ZTemplateSource.h"
#include "document/arguments/ZArgument.h"
#include "document/geometry/ZGeometry.h"
#include "editing/Commands/CommonEditCommands/ZAddEffectCommand.h"
#include "editing/Commands/CommonEditCommands/ZAddGradientCommand.h"
#include "editing/Commands/CommonEditCommands/ZAppendArgumentCommand.h"
#include "editing/Commands/CommonEditCommands/ZBindArgumentCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyArgumentCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyBackgroundGradientCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyDesignerPageSize.h"
#include "editing/Commands/CommonEditCommands/ZModifyGeometryAttrbuteCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyGradientPositionCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyItemAttrbuteCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifyPageBackgroundCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifySymbolEditorRectCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifySymbolEffectCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifySymbolFrameCommand.h"
#include "editing/Commands/CommonEditCommands/ZModifySymbolVisualCommand.h"
#include "editing/Commands/CommonEditCommands/ZMoveEffectCommand.h"
#include "editing/Commands/CommonEditCommands/ZRemoveArgumentCommand.h"
#include "editing/Commands/CommonEditCommands/ZRemoveEffectCommmand.h"
#include "editing/Commands/CommonEditCommands/ZRemoveGradientCommand.h"
#include "editing/ZCommandSink.h"
#include "editing/ZHistoryServices.h"
#include "runtime/ZGradient.h"
#include "runtime/ZGradientModel.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZShape.h"

#include <QQmlEngine>

#include <cmath>
#include <memory>

namespace {

// Logs why an edit changed nothing; false, for the edit to return.
bool refuse(const char *operation, const char *reason)
{
    qCWarning(lcZekraHistory, "%s: %s", operation, reason);
    return false;
}

// The merge key of a continuous attribute edit: the id in decimal; none for a one-off edit.
QString attributeMergeKey(ZMergeId mergeId)
{
    return mergeId == kNoMergeId ? QString() : QString::number(mergeId);
}

// The size the page-size command gives a page: at least 1, and 1 for what is no number.
double pageExtent(double value)
{
    return std::isfinite(value) && value > 1 ? value : 1.0;
}

} // namespace

ZAttributeOperations::ZAttributeOperations(ZCommandSink &history) : m_history(history) { }

// --- Attributes ---------------------------------------------------------------------------------

bool ZAttributeOperations::modifyItemAttribute(QObject *target, const QString &location,
                                               const QVariant &newValue)
{
    if (!target)
        return refuse("modifyItemAttribute", "no target");
    auto *command = new ZModifyItemAttrbuteCommand(target, QString(), location, newValue);
    if (command->isUnchanged()) {
        delete command;
        return false;
    }
    m_history.addCommand(command);
    return true;
}

bool ZAttributeOperations::modifyItemAttributeMerge(QObject *target, const QString &location,
                                                    const QVariant &newValue, qlonglong mergeID)
{
    if (!target)
        return refuse("modifyItemAttributeMerge", "no target");
    m_history.addCommand(
        new ZModifyItemAttrbuteCommand(target, attributeMergeKey(mergeID), location, newValue));
    return true;
}

bool ZAttributeOperations::modifySymbolAttribute(ZSymbol *target, const QString &location,
                                                 const QVariant &newValue)
{
    if (!target)
        return refuse("modifySymbolAttribute", "no symbol");
    return modifyItemAttribute(target, location, newValue);
}

bool ZAttributeOperations::modifySymbolAttributeMerge(ZSymbol *target, const QString &location,
                                                      const QVariant &newValue, qlonglong mergeID)
{
    if (!target)
        return refuse("modifySymbolAttributeMerge", "no symbol");
    if (mergeID == kNoMergeId)
        return modifyItemAttribute(target, location, newValue);
    return modifyItemAttributeMerge(target, location, newValue, mergeID);
}

bool ZAttributeOperations::modifyGeometryAttribute(QObject *target, const QString &location,
                                                   const QVariant &newValue)
{
    ZGeometry *geometry = qobject_cast<ZGeometry *>(target);
    if (!geometry) {
        if (auto *shape = qobject_cast<ZShape *>(target))
            geometry = shape->geometry();
    }
    if (!geometry)
        return refuse("modifyGeometryAttribute", "the target is no geometry or shape");
    auto *command = new ZModifyGeometryAttrbuteCommand(geometry, QString(), location, newValue);
    if (command->isUnchanged()) {
        delete command;
        return false;
    }
    m_history.addCommand(command);
    return true;
}

bool ZAttributeOperations::modifySymbolEditorRect(ZSymbol *target, const QRectF &rect,
                                                  qlonglong mergeId)
{
    if (!target)
        return refuse("modifySymbolEditorRect", "no symbol");
    // QRectF's equality compares each of x, y, width and height fuzzily.
    if (rect == target->editorRectOnSelf())
        return false;
    // A rectangle past the size limit of a framed or decorated symbol is refused before
    // anything changes: a template could already have taken part of it (a width) when its
    // editor rectangle refuses it. A page visual (a group) fits its members instead.
    ZSymbolVisual *visual = target->visual();
    if (visual && !visual->isPage() && visual->reportsRefusedEditorRect(rect.normalized()))
        return false;
    auto command = std::make_unique<ZModifySymbolEditorRectCommand>(target, rect, double(mergeId));
    // A rectangle the visual refused or ignored all the same (a shape whose geometry's box
    // came out past the limit) changed nothing: no step, and the stack keeps its redo steps.
    if (!command->prepare())
        return false;
    m_history.addCommand(command.release());
    return true;
}

// --- Backgrounds and the page switcher ----------------------------------------------------------

ZBackground *ZAttributeOperations::modifyPageBackground(ZStage *page, const QString &backgroundGuid)
{
    // Without a stage the command would keep the background and delete it with itself, under
    // the caller that was handed it.
    if (!page) {
        refuse("modifyPageBackground", "no stage");
        return nullptr;
    }
    ZBackground *background =
        ZTemplateSource::current().createBackgroundByGuid(backgroundGuid, QVariant());
    if (background)
        QQmlEngine::setObjectOwnership(background, QQmlEngine::CppOwnership);
    m_history.addCommand(new ZModifyPageBackgroundCommand(page, background));
    return background;
}

bool ZAttributeOperations::modifyBackgroundGradient(ZBackground *bg, const QVariant &colors,
                                                    qlonglong mergeId)
{
    if (!bg || bg->guidTemplate() != ZModifyBackgroundGradientCommand::gradientBackgroundGuid())
        return refuse("modifyBackgroundGradient", "no gradient background");
    auto *command = new ZModifyBackgroundGradientCommand(bg, colors, mergeId);
    if (!command->gradientModel()) {
        delete command;
        return refuse("modifyBackgroundGradient", "the background has no gradient");
    }
    m_history.addCommand(command);
    return true;
}

// --- Effects, frames and visuals ----------------------------------------------------------------

bool ZAttributeOperations::addSymbolEffect(ZSymbol *symbol, const QString &effectGuid,
                                           ZEditable *before, bool dontRepeat)
{
    if (!symbol)
        return refuse("addSymbolEffect", "no symbol");
    if (dontRepeat && symbol->effect()) {
        const ZSymbolEffect *last = symbol->effect()->lastUsedEffect();
        if (last && last->guidTemplate() == effectGuid)
            return false;
    }
    QObject *made = ZTemplateSource::current().createEffectByGuid(effectGuid, QVariant());
    auto *effect = qobject_cast<ZSymbolEffect *>(made);
    if (!effect) {
        delete made;
        qCWarning(lcZekraHistory) << "addSymbolEffect: no effect template" << effectGuid;
        return false;
    }
    m_history.addCommand(
        new ZAddEffectCommand(symbol, effect, qobject_cast<ZSymbolEffect *>(before)));
    return true;
}

bool ZAttributeOperations::removeSymbolEffect(ZSymbol *symbol, ZSymbolEffect *effect)
{
    if (!symbol || !effect || !symbol->effect() || symbol->effect()->indexOfEffect(effect) < 0)
        return refuse("removeSymbolEffect", "the effect is not one of the symbol's");
    ZDesignSelection::current().resetTool(nullptr, effect);
    m_history.addCommand(new ZRemoveEffectCommmand(symbol, effect));
    return true;
}

bool ZAttributeOperations::moveSymbolEffect(ZSymbolEffectGroup *effectGroup, int from, int to)
{
    if (!effectGroup)
        return refuse("moveSymbolEffect", "no effect group");
    const int count = effectGroup->count();
    if (from < 0 || from >= count || to < 0 || to > count)
        return refuse("moveSymbolEffect", "a position outside the group");
    // A target of count puts the effect last: the last one stays where it is.
    if (qMin(to, count - 1) == from)
        return false;
    m_history.addCommand(new ZMoveEffectCommand(effectGroup, from, to));
    return true;
}

bool ZAttributeOperations::modifySymbolEffect(ZSymbol *symbol, const QString &effectGuid)
{
    if (!symbol)
        return refuse("modifySymbolEffect", "no symbol");
    // A collected effect group of the library; a GUID the library does not know gives none.
    ZSymbolEffectGroup *group = ZTemplateSource::current().createEffectGroupByGuid(effectGuid);
    if (!group) {
        qCWarning(lcZekraHistory) << "modifySymbolEffect: no effect group collected as"
                                  << effectGuid;
        return false;
    }
    return modifySymbolEffect(symbol, group);
}

bool ZAttributeOperations::modifySymbolEffect(ZSymbol *symbol, ZSymbolEffectGroup *group)
{
    if (!symbol)
        return refuse("modifySymbolEffect", "no symbol");
    if (group == symbol->effect())
        return false;
    m_history.addCommand(new ZModifySymbolEffectCommand(symbol, group));
    return true;
}

bool ZAttributeOperations::modifySymbolFrame(ZSymbol *symbol, const QString &frameGuid)
{
    if (!symbol)
        return refuse("modifySymbolFrame", "no symbol");
    const ZSymbolFrame *current = symbol->frame();
    if (!current && frameGuid.isEmpty())
        return false;
    if (current && current->guidTemplate() == frameGuid)
        return false;
    ZSymbolFrame *frame = nullptr;
    if (!frameGuid.isEmpty()) {
        QObject *made = ZTemplateSource::current().createFrameByGuid(frameGuid, QVariant());
        frame = qobject_cast<ZSymbolFrame *>(made);
        if (!frame)
            delete made;
    }
    return modifySymbolFrame(symbol, frame);
}

bool ZAttributeOperations::modifySymbolFrame(ZSymbol *symbol, ZSymbolFrame *frame)
{
    if (!symbol)
        return refuse("modifySymbolFrame", "no symbol");
    if (frame == symbol->frame())
        return false;
    m_history.addCommand(new ZModifySymbolFrameCommand(symbol, frame));
    return true;
}

bool ZAttributeOperations::modifySymbolVisual(ZSymbol *sym, ZSymbolVisual *visual)
{
    if (!sym || !visual)
        return refuse("modifySymbolVisual", "no symbol or no visual");
    m_history.addCommand(new ZModifySymbolVisualCommand(sym, visual));
    return true;
}

// --- Gradient stops -----------------------------------------------------------------------------

bool ZAttributeOperations::addGradient(ZGradientModel *gm, double pos, const QColor &c)
{
    if (!gm || !std::isfinite(pos))
        return refuse("addGradient", "no gradient, or the position is no finite number");
    m_history.addCommand(new ZAddGradientCommand(gm, pos, c));
    return true;
}

bool ZAttributeOperations::removeGradient(ZGradientModel *gm, double index)
{
    // Truncated toward zero, so anything above -1 up to the count names a stop (NaN fails).
    if (!gm || !(index > -1.0) || index >= gm->gradientList().size())
        return refuse("removeGradient", "no such stop");
    m_history.addCommand(new ZRemoveGradientCommand(gm, int(index)));
    return true;
}

// --- Page arguments -----------------------------------------------------------------------------

bool ZAttributeOperations::modifyArgumentValue(ZArgument *arg, const QVariant &val)
{
    if (!arg)
        return refuse("modifyArgumentValue", "no argument");
    m_history.addCommand(new ZModifyArgumentCommand(arg, val));
    return true;
}

bool ZAttributeOperations::appendArgument(ZPage *page, const QString &type, const QVariant &val)
{
    if (!page)
        return refuse("appendArgument", "no page");
    ZArgument *argument = ZArgument::createByType(type);
    if (!argument) {
        qCWarning(lcZekraHistory) << "appendArgument: no argument kind" << type;
        return false;
    }
    m_history.addCommand(new ZAppendArgumentCommand(page, argument));
    // The value belongs to the new argument: undo takes it away with the argument.
    if (val.isValid() && !val.isNull() && argument->isValidValue(val))
        argument->setValue(val);
    return true;
}

bool ZAttributeOperations::removeArgument(ZPage *page, ZArgument *arg)
{
    if (!page || !arg || !page->containsArgument(arg))
        return refuse("removeArgument", "the argument is not one of the page's");
    m_history.addCommand(new ZRemoveArgumentCommand(page, arg));
    return true;
}

// --- Design page --------------------------------------------------------------------------------

bool ZAttributeOperations::modifyDesignerPageSize(double w, double h, int oh, int ov)
{
    const ZPage *page = ZDesignSelection::current().designPage();
    if (!page)
        return refuse("modifyDesignerPageSize", "no design page");
    if (page->width() == pageExtent(w) && page->height() == pageExtent(h))
        return false;
    m_history.addCommand(new ZModifyDesignerPageSize(w, h, oh, ov));
    return true;
}
