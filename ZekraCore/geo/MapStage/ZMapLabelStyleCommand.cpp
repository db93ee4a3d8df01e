/*
 * Restyles either a label group or a point layer, told apart by m_forLayer. A group's first redo
 * captures its labels, applies the style and captures them again; later undos and redos put those
 * captures back. A layer only has its old or new style set. A target that fails the alive check is
 * left untouched, and m_done with it.
 */
#include "geo/MapStage/ZMapLabelStyleCommand.h"

#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "geo/MapStage/ZMapPointLayer.h"
#include "geo/MapStage/ZMapStage.h"
#include "visuals/ZStyleShape.h"

ZMapLabelStyleCommand::ZMapLabelStyleCommand(ZPage *group, const ZMapLabelStyle &style)
    : m_group(group), m_style(style)
{
    setText(QStringLiteral("修改注记样式"));
}

ZMapLabelStyleCommand::ZMapLabelStyleCommand(ZMapPointLayer *layer, const ZMapLabelStyle &style)
    : m_layer(layer), m_forLayer(true), m_style(style),
      m_layerBefore(layer ? layer->labelStyle() : style)
{
    setText(QStringLiteral("修改注记样式"));
}

ZMapLabelStyleCommand::GroupState ZMapLabelStyleCommand::capture() const
{
    GroupState state;
    // The object name carries the group's style as JSON after the mark, so keeping the name keeps
    // the style.
    state.mark = m_group->objectName();
    const QList<ZSymbol *> children = m_group->symbolChildren();
    for (ZSymbol *symbol : children) {
        if (!ZMapLabels::isLabel(symbol))
            continue;
        // Not null here: isLabel accepts only symbols whose visual is a ZStyleShape with text
        // geometry.
        auto *shape = qobject_cast<ZStyleShape *>(symbol->visual());
        LabelState label;
        label.symbol = symbol;
        QObject *attributes = shape->attribute();
        label.font = attributes ? attributes->property("font") : QVariant();
        label.pen = shape->pen();
        label.outlineBelow = shape->outlineBelowFill();
        label.position = symbol->position();
        state.labels.append(label);
    }
    return state;
}

void ZMapLabelStyleCommand::restore(const GroupState &state)
{
    m_group->setObjectName(state.mark);
    for (const LabelState &label : state.labels) {
        // Null once the symbol has been deleted; that label is skipped and the others are still
        // restored.
        ZSymbol *symbol = label.symbol.data();
        auto *shape = symbol ? qobject_cast<ZStyleShape *>(symbol->visual()) : nullptr;
        if (!shape)
            continue;
        QObject *attributes = shape->attribute();
        if (attributes && label.font.isValid())
            attributes->setProperty("font", label.font);
        shape->setPen(label.pen);
        shape->setOutlineBelowFill(label.outlineBelow);
        symbol->setPosition(label.position);
    }
    // Moved or resized labels may overlap differently, so which ones show is worked out again.
    ZMapLabels::layout(ZMapLabels::mapOf(m_group->symbolParent()));
}

void ZMapLabelStyleCommand::redo()
{
    if (m_forLayer) {
        if (!ZCommandMerge::alive(m_layer))
            return;
        m_done = true;
        m_layer->setLabelStyle(m_style);
        return;
    }
    if (!ZCommandMerge::alive(m_group))
        return;
    m_done = true;
    if (m_applied) {
        restore(m_after);
        return;
    }
    // Must come before applyStyle, which overwrites the group's name and each label's font, pen
    // and position.
    m_before = capture();
    ZMapLabels::applyStyle(ZMapLabels::mapOf(m_group->symbolParent()), m_group, m_style);
    m_after = capture();
    m_applied = true;
}

void ZMapLabelStyleCommand::undo()
{
    if (m_forLayer) {
        if (!ZCommandMerge::alive(m_layer))
            return;
        m_done = false;
        m_layer->setLabelStyle(m_layerBefore);
        return;
    }
    if (!ZCommandMerge::alive(m_group))
        return;
    m_done = false;
    restore(m_before);
}
