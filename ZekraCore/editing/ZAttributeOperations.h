#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QVariant>

class QObject;
class ZArgument;
class ZBackground;
class ZEditable;
class ZGradientModel;
class ZCommandSink;
class ZPage;
class ZStage;
class ZSymbol;
class ZSymbolEffect;
class ZSymbolEffectGroup;
class ZSymbolFrame;
class ZSymbolVisual;

// The history's edits of values: properties, gradient stops, backgrounds, effects, frames,
// page arguments and the design page's size. The history forwards its invokables of that
// kind here and pushes what they build. Each returns whether it pushed a command; "nothing" below
// means it pushes nothing and returns false, and where it refuses its target (null, or of the wrong
// kind) it also logs the reason. Merge ids are the 64-bit ZMergeId of the commands (qlonglong in
// the signatures QML calls): every step of one continuous edit (a slider or handle drag) carries
// the same id, a one-off edit -1.
class ZEKRACORE_EXPORT ZAttributeOperations
{
public:
    // Pushes onto history (the undo history), which outlives this service.
    explicit ZAttributeOperations(ZCommandSink &history);
    ZAttributeOperations(const ZAttributeOperations &) = delete;
    ZAttributeOperations &operator=(const ZAttributeOperations &) = delete;

    // --- Attributes ---
    // Sets the property location of target (or of its attribute object, where that has it).
    // An edit to the current value pushes nothing.
    bool modifyItemAttribute(QObject *target, const QString &location, const QVariant &newValue);
    // The same as one step of a continuous edit: edits of one object and property with the
    // same mergeID (not -1) and values of the same type become one undo step. Pushed even when
    // the value is the current one, so that the edit that returns to it still joins the step.
    bool modifyItemAttributeMerge(QObject *target, const QString &location,
                                  const QVariant &newValue, qlonglong mergeID);
    bool modifySymbolAttribute(ZSymbol *target, const QString &location, const QVariant &newValue);
    // modifySymbolAttribute for -1, else modifyItemAttributeMerge.
    bool modifySymbolAttributeMerge(ZSymbol *target, const QString &location,
                                    const QVariant &newValue, qlonglong mergeID);
    // Sets a property of a geometry, given itself or as the shape that holds it. An edit to the
    // current value pushes nothing.
    bool modifyGeometryAttribute(QObject *target, const QString &location,
                                 const QVariant &newValue);
    // Sets a symbol's editor rectangle; nothing when rect equals the current one (fuzzy
    // compare) or when the visual refuses it (a framed or decorated symbol past the size
    // limit): then the stack keeps its index and redo steps. Edits with the same mergeId above
    // 0 merge.
    bool modifySymbolEditorRect(ZSymbol *target, const QRectF &rect, qlonglong mergeId);

    // --- Backgrounds and the page switcher ---
    // Gives the stage the background made from backgroundGuid: none for an unknown GUID, so
    // the stage shows no background. Returns the new background (owned by the document, not
    // by QML), or null; nothing at all without a stage.
    ZBackground *modifyPageBackground(ZStage *page, const QString &backgroundGuid);
    // Replaces the stops of the gradient background bg; nothing for any other background.
    // Edits with the same mergeId (not -1) merge.
    bool modifyBackgroundGradient(ZBackground *bg, const QVariant &colors, qlonglong mergeId);

    // --- Effects, frames and visuals ---
    // Adds a new effect of effectGuid after before (at the end when before is no effect of
    // the symbol). With dontRepeat, nothing when the symbol's last used effect already comes
    // from effectGuid (a second click on one effect adds it once). Nothing for an unknown GUID.
    bool addSymbolEffect(ZSymbol *symbol, const QString &effectGuid, ZEditable *before = nullptr,
                         bool dontRepeat = false);
    // Closes an editor working on the effect and takes the effect off the symbol; nothing when
    // it is not one of the symbol's effects.
    bool removeSymbolEffect(ZSymbol *symbol, ZSymbolEffect *effect);
    // Moves the effect at from to position to (count() puts it last). Nothing when from is
    // outside the group, to is negative or above count(), or the effect would stay where it
    // is.
    bool moveSymbolEffect(ZSymbolEffectGroup *effectGroup, int from, int to);
    // Replaces the symbol's effect group with a new copy of the collected effect group
    // effectGuid of the resource library, as one undo step; nothing for a null symbol or a GUID
    // the library does not know.
    bool modifySymbolEffect(ZSymbol *symbol, const QString &effectGuid);
    // Replaces the symbol's effect group (null: no effects); nothing when it is the current one.
    bool modifySymbolEffect(ZSymbol *symbol, ZSymbolEffectGroup *group);
    // Gives the symbol a new frame of frameGuid; "" or an unknown GUID removes the frame.
    // Nothing when the frame already comes from frameGuid, or there is none to remove.
    bool modifySymbolFrame(ZSymbol *symbol, const QString &frameGuid);
    // Replaces the symbol's frame (null: no frame); nothing when it is the current one.
    bool modifySymbolFrame(ZSymbol *symbol, ZSymbolFrame *frame);
    bool modifySymbolVisual(ZSymbol *sym, ZSymbolVisual *visual);

    // --- Gradient stops ---
    // Adds a stop; nothing for a position that is not a finite number.
    bool addGradient(ZGradientModel *gm, double pos, const QColor &c);
    // Removes the stop at index truncated toward zero; nothing when there is no such stop.
    bool removeGradient(ZGradientModel *gm, double index);

    // --- Page arguments ---
    bool modifyArgumentValue(ZArgument *arg, const QVariant &val);
    // Appends a new argument of the kind type ("TEXT", "URL", "IMAGE", ...); then gives it val
    // when val is set and the kind accepts it (as part of the same step). Nothing for a name
    // that is no argument kind.
    bool appendArgument(ZPage *page, const QString &type, const QVariant &val = QVariant());
    // Nothing when arg is not one of the page's arguments.
    bool removeArgument(ZPage *page, ZArgument *arg);

    // --- Design page ---
    // Resizes the design page to w x h, the content anchored by oh and ov (-1 left / top,
    // 0 centre, 1 right / bottom). Nothing without a design page or when the size stays.
    bool modifyDesignerPageSize(double w, double h, int oh, int ov);

private:
    ZCommandSink &m_history;
};
