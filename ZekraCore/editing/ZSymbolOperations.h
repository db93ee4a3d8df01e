#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QVariant>

class QObject;
class ZAttributeOperations;
class ZCommandSink;
class ZPage;
class ZStage;
class ZSymbol;

// The history's operations on whole symbols and stages: adding, removing, copying in place,
// reordering, grouping, arranging and restyling symbols, and adding, removing and moving
// stages. The history forwards its invokables of that kind here and pushes what they build.
//
// The selection, the design page and the current stage are the designer's. Macros named
// below are one undo step each; those of the "own macro" kind leave the in-macro flag as
// it is, the others set it while they are open. The operations return whether they pushed
// anything; where they refuse (no page, no selection, a target of the wrong kind) they change
// nothing and log the reason.
class ZEKRACORE_EXPORT ZSymbolOperations
{
public:
    // Pushes onto history (the undo history) and edits values through attributes (the
    // history's own), both of which outlive this service.
    ZSymbolOperations(ZCommandSink &history, ZAttributeOperations &attributes);
    ZSymbolOperations(const ZSymbolOperations &) = delete;
    ZSymbolOperations &operator=(const ZSymbolOperations &) = delete;

    // Puts symbol on the page's top layer. Nothing without a page or a symbol (the caller
    // keeps the symbol).
    bool addSymbol(ZPage *pg, ZSymbol *symbol);
    // Puts the symbols on the page in one step (see ZAddSymbolsCommand for their z). Nothing
    // without a page or without a symbol in the list.
    bool addSymbols(ZPage *pg, const QList<ZSymbol *> &symbols);
    // The library panel's "add": the collected symbol guid goes onto the design page, centred
    // in the page view (and selected in mobile mode); fonts it lacks are reported afterwards.
    bool addSymbolByGuid(const QString &guid);
    // Takes symbol off pg (closing an editor working on it). Nothing when either is null or
    // the symbol is not on pg. The only symbol of a group's page takes the group with it
    // (one level after the other); the design page then moves up out of the group.
    bool removeSymbol(ZPage *pg, ZSymbol *symbol);
    // Clears the selection, then takes the symbols of the list that are on pg off it in one
    // step: one symbol as removeSymbol, all of a group's symbols by removing the group. Nothing
    // more without a page or when none of the objects is a symbol on pg.
    bool removeSymbols(ZPage *pg, const QList<QObject *> &symbols_);
    // Deletes the selection: symbols as removeSymbols on the design page; stages (never the
    // main stage) as one step "DeleteSelection".
    bool removeSelection();
    // The layer list's drop: the symbols move below dragTo (just above the symbol under it),
    // keeping their order, as one step "move symbols"; without dragTo each goes to the top,
    // "to top". Nothing when a symbol is not on the design page, or the symbols are one
    // block of neighbours dropped onto one of themselves.
    bool moveSymbols(ZPage *pg, const QList<QObject *> &symbols_, ZSymbol *dragTo);
    // Moves syms[i] to newPositions[i] in one step. Nothing for an empty list or lists of
    // different lengths.
    bool modifySymbolsPosition(const QList<ZSymbol *> &syms, const QList<QPointF> &newPositions);
    // Inserts stage before index (outside the list: appends) and designs it; null inserts a
    // new empty stage, named "页面" and one above the largest number of the document's pages.
    bool addStage(ZStage *stage, int index = -1);
    // Inserts the stage collected under guid, else a new empty stage (named as addStage names
    // it), and returns it (owned by the document, not by QML). Without a guid the new stage takes
    // the size of the stage before index (the main stage's for index 0; its own for a negative
    // index).
    ZStage *newStageByTemplate(int index = -1, const QString &guid = QString());
    // Nothing for null, the main stage, or a stage the document does not hold.
    bool removeStage(ZStage *stage);
    // Removes the stages of the list as one step "removeStages" (own); nothing at all when the
    // main stage is among them.
    bool removeStages(const QList<QObject *> &stages_);
    // The stage list's drop onto toStage (on its lower half when dragingLowDragTo): the stages
    // arrive as one block in their order, one step "move froms" (own). A block of neighbours
    // dropped onto one of themselves only refreshes the stage list (stagesChanged).
    bool moveStage(const QList<QObject *> &froms, ZStage *toStage, bool dragingLowDragTo);
    // Groups the selected symbols of the design page into a component with the blender guid
    // ("" none), one step "Begin Compose" (own).
    bool composeComponent(const QString &guid);
    // Dissolves every group symbol of the list (maps excepted) on the design page, one step
    // "split Component".
    bool splitComponent(const QList<QObject *> &symbols);
    // "Top", "Bottom", "Forward" or "Back" for the selected symbols, one step "order"; then
    // the designer emits symbolSelectionChanged().
    bool orderSelection(const QString &args);
    // Aligns the selected symbols' edges ("Left", "Right", "Top", "Bottom") or centres
    // ("Horizontal": one vertical line, "Vertical": one horizontal line) with their common
    // box, or with the current stage (refPage); one symbol aligns with the design page. One
    // step "align". Nothing inside a group when the first selected symbol is turned on screen.
    bool alignSelection(const QString &args, bool refPage);
    // Distributes the selected symbols ("Horizontal", "Vertical": equal gaps;
    // "HorizontalCenter", "VerticalCenter": equal centre steps), between the outer ones, or
    // over the current stage (refPage). One step "Layout", "LayoutCenter", "LayoutRefPage" or
    // "LayoutCenterRefPage". The rotated-group rule of alignSelection applies.
    bool layoutSelection(const QString &args, bool refPage);
    // Gives the selected symbols the width ("width"), height ("height") or both (any other
    // text) of the first one, one step "equal symbol"; one symbol takes the design page's
    // size. Symbols without area are skipped.
    bool equalSelection(const QString &args);
    // Flips the selected symbols about their centres, "LeftRight" or "UpDown", one step
    // "mirror left" or "mirror updown" (own).
    bool mirror(const QString &args);
    // Turns the selected symbols by angle degrees, one step "rotation symbols" (own).
    bool rotateSymbols(double angle);
    // Gives the selected symbols the format of the symbol collected under guid and selects the
    // result.
    bool applyAllFromatByGuid(const QString &guid);
    // Gives every target the opacity, frame, effects and shape style of source, one step
    // "apply symbol format" (own); a text target is replaced by a copy of a text source that
    // carries the target's text, centred where the target was. Returns the targets with each
    // replaced one taken out and its copy appended. Deletes source when deleteSource.
    QList<ZSymbol *> applySymbolFormat(const QList<ZSymbol *> &targets, ZSymbol *source,
                                       bool deleteSource);

private:
    // Adds the symbol collected in the library under guid to the page and returns it (owned
    // by the document, not by QML); null, with nothing done, without a page or for a GUID the
    // library does not know.
    ZSymbol *createSymbolByFavority(ZPage *pg, const QString &guid);
    // Aligns the first selected symbol's box with the design page by args (the texts of
    // alignSelection), one step "align".
    bool alignSymbolToPage(const QString &args);

    ZCommandSink &m_history;
    ZAttributeOperations &m_attributes;
};
