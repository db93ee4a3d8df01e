#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "geo/MapStage/ZMapLabels.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPen>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVariant>

class ZPage;
class ZSymbol;

// Gives a label group a new label style as one undo step, "修改注记样式": every label keeps its
// point and takes the new size, offset and halo (ZMapLabels::applyStyle). Undo puts back the
// style and each label's font, outline and place as they were; redo puts back those the first
// redo made. The labels of the sheet are laid out again after each.
class ZEKRACORE_EXPORT ZMapLabelStyleCommand : public ZUndoCommand
{
public:
    ZMapLabelStyleCommand(ZPage *group, const ZMapLabelStyle &style);

    void undo() override;
    void redo() override;

private:
    struct LabelState
    {
        QPointer<ZSymbol> symbol;
        QVariant font;
        QPen pen;
        bool outlineBelow = false;
        QPointF position;
    };
    struct GroupState
    {
        QString mark;
        QList<LabelState> labels;
    };
    GroupState capture() const;
    void restore(const GroupState &state);

    QPointer<ZPage> m_group;
    ZMapLabelStyle m_style;
    bool m_applied = false;
    GroupState m_before;
    GroupState m_after;
};
