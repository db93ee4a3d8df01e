#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>

class ZPage;
class ZSymbol;

// Dissolves a group symbol: its symbols move onto the page that holds the group, and the
// group leaves the page.
//
// Redo leaves the group if it is being designed, then moves the group page's symbols (lowest
// z first) onto the page: they share the free z interval around the group evenly, keep the
// place where they were seen (the group's rotation is added to their own; its scale is not
// applied), take names unique on the page, and end up selected. Undo puts every symbol back
// on the group page, in the order the page held them, with exactly the z, position, rotation
// and name it had there, puts the group back on the page at its place in the page's stored order
// and selects it. The symbols are taken afresh on every redo; one that was renamed on the page gets
// the same name again on the next redo, and one found in the group as the last redo found it
// (with the group where it was) gets exactly the position and rotation that redo computed for
// it on the page, not computed again: a turn about a centre rounds in its last digits, and a
// redo gives back the numbers of the first. A group that is not on the page is left alone both
// ways.
// While done the command owns the dissolved group symbol (its page is then empty).
class ZEKRACORE_EXPORT ZSymbolUngroupCommand : public ZUndoCommand
{
public:
    ZSymbolUngroupCommand(ZPage *page, ZSymbol *group);
    ~ZSymbolUngroupCommand() override;

    void undo() override;
    void redo() override;

private:
    // One symbol of the group as it was on the group page, filled by redo.
    struct Child
    {
        QPointer<ZSymbol> symbol;
        double z = 0;
        QPointF position;
        double rotation = 0;
        QString name;
        // The name it was given on the page by the last redo.
        QString pageName;
        // Where the last redo placed it on the page, and whether it did.
        QPointF pagePosition;
        double pageRotation = 0;
        bool placed = false;
    };

    // The group symbol's page, or null.
    ZPage *groupPage() const;

    QPointer<ZPage> m_page;
    QPointer<ZSymbol> m_group;
    QList<Child> m_children;
    // The group's position and rotation at the last redo, which the places above go with.
    QPointF m_groupPosition;
    double m_groupRotation = 0;
    // The page's stored order before redo, which undo restores.
    QList<QPointer<ZSymbol>> m_pageOrder;
    // True while the group is off the page through this command's redo.
    bool m_dissolved = false;
};
