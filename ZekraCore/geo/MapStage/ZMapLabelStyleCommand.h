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

class ZMapPointLayer;
class ZPage;
class ZSymbol;

// Gives a label group a new label style as one undo step, "修改注记样式": every label keeps its
// point and takes the new size, offset and halo (ZMapLabels::applyStyle). Undo puts back the
// style and each label's font, outline and place as they were; redo puts back those the first
// redo made. The labels of the sheet are laid out again after each.
//
// For a point layer the step holds the layer's style before and after: its labels are drawn
// from the style, so the style is all there is to put back.
class ZEKRACORE_EXPORT ZMapLabelStyleCommand : public ZUndoCommand
{
public:
    ZMapLabelStyleCommand(ZPage *group, const ZMapLabelStyle &style);
    ZMapLabelStyleCommand(ZMapPointLayer *layer, const ZMapLabelStyle &style);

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
    QPointer<ZMapPointLayer> m_layer;
    bool m_forLayer = false;
    ZMapLabelStyle m_style;
    ZMapLabelStyle m_layerBefore;
    bool m_applied = false;
    GroupState m_before;
    GroupState m_after;
};
