#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QVariant>

#include <functional>

class QObject;
class QUrl;
class ZEditable;
class ZPage;
class ZSelectionModel;
class ZStage;
class ZSymbol;

// What the rooms below editing (the document model, the visuals and the page view with its
// tools) and the undo commands ask of the designer: the selection, the stage and the page it
// designs in, the edit symbol and element and entering and leaving them, the hand-over of
// editing when an edited element is replaced, the context menu, and its queue of delayed
// commands. The designer implements it and start-up installs it while the designer exists, so
// these reach the designer without depending on it: a command includes this header, never the
// designer's.
class ZEKRACORE_EXPORT ZDesignSelection
{
public:
    // The installed designer; null before start-up made it and after shutdown removed it.
    static ZDesignSelection *installed();
    // Installs selection (null removes the installed one).
    static void install(ZDesignSelection *selection);
    // The installed designer, which must exist: a missing one ends the program (the check
    // stays in release builds, as the core's other accessors do).
    static ZDesignSelection &current();

    // The page the designer edits in, null while it keeps none.
    virtual ZPage *designPage() const = 0;
    // Runs slot on each change of the design page (followDesignPage) or of the selection of
    // symbols (followSymbolSelection), until context or the designer is destroyed or the
    // returned connection is disconnected.
    virtual QMetaObject::Connection followDesignPage(QObject *context,
                                                     std::function<void()> slot) = 0;
    virtual QMetaObject::Connection followSymbolSelection(QObject *context,
                                                          std::function<void()> slot) = 0;
    // Makes page the design page (null clears it): the page view shows its stage, and a
    // symbol selection, which belongs to the old page, is dropped.
    virtual void setDesignPage(ZPage *page) = 0;
    // The stage the designer shows, or null.
    virtual ZStage *currentStage() const = 0;
    // -1 for the main stage, the list position for another stage, -2 for a stage the document
    // does not hold (also without a design page).
    virtual int currentStageIndex() const = 0;
    // Designs in the document's stage at index (-1 the main stage; out of range: none).
    virtual void setCurrentStageIndex(int index) = 0;

    // The selection: symbols of the design page or stages of the document.
    virtual ZSelectionModel &selection() = 0;

    virtual bool isSelected(QObject *object) const = 0;
    // Selects object, after clearing the selection when clearAllSelection is set.
    virtual void select(QObject *object, bool clearAllSelection) = 0;
    virtual void select(const QList<ZSymbol *> &symbols, bool clearAllSelection) = 0;
    virtual void unselect(QObject *object) = 0;
    virtual void unselect(const QList<ZSymbol *> &symbols) = 0;
    virtual void unselectAll() = 0;
    // The selected symbols; empty while stages are selected.
    virtual QList<ZSymbol *> symbolSelection() const = 0;
    // Whether nothing, or exactly one object (a symbol or a stage), is selected.
    virtual bool noSelection() const = 0;
    virtual bool singleSelection() const = 0;

    // The symbol whose element is edited, or null.
    virtual ZSymbol *editSymbol() const = 0;
    virtual void setEditSymbol(ZSymbol *symbol) = 0;
    // Installs the editor of the edit element, or enters the edit symbol's group.
    virtual void enterEdit() = 0;
    // With the selection tool current: leaves an entered group for its parent page; otherwise
    // makes the selection tool current.
    virtual void leaveEdit() = 0;

    // The element whose editor enterEdit installs (null: none).
    virtual void setEditElement(ZEditable *element) = 0;
    // Called before a symbol or element is removed: when an editor of it (of one of the
    // symbol's elements) is the current tool, the selection tool becomes current.
    virtual void resetTool(ZSymbol *symbol, ZEditable *element) = 0;
    // When the designer edits from, it edits to from now on (to may be null).
    virtual void replaceEditElement(ZEditable *from, ZEditable *to) = 0;

    // The box of symbol changed: the page view redraws when the symbol lies on the stage the
    // designer shows, at any depth.
    virtual void symbolBoxChanged(ZSymbol *symbol) = 0;
    // The page view made another tool current: a creation tool is hooked up to draw a new
    // symbol on the design page.
    virtual void onCurrentToolChanged() = 0;

    // Opens the shell's context menu, if a shell is installed.
    virtual void openContextMenu() = 0;

    // Queues a named command for the designer to run later.
    virtual void setDelayEvent(const QString &name, const QVariant &value) = 0;
    // Queues the open of url, run later like the named commands, with no question asked.
    virtual void delayOpen(const QUrl &url) = 0;
    // Holds the queued commands back while delaying is set, and shows the wait cursor.
    virtual void setDelaying(bool delaying) = 0;

protected:
    ZDesignSelection() = default;
    // Never deleted through the interface.
    ~ZDesignSelection() = default;
};
