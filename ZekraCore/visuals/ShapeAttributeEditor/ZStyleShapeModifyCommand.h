#pragma once

#include "visuals/ZGradientParaFill.h"
#include "visuals/ZGradientParaPen.h"
#include "visuals/ZStyleShape.h"

#include <QPointer>
#include <QUndoCommand>

// One part of a shape's style changed: the fill record, the stroke record, or one of the two
// gradient parameter sets. redo() puts the new value on the shape, undo() the old one, through
// the shape's setters, so the shape announces the change. The command has no text and no id
// (it never merges); it does not own the shape, and does nothing once the shape is gone.
template <typename T> class ZStyleShapeModifyCommand : public QUndoCommand
{
public:
    ZStyleShapeModifyCommand(ZStyleShape *shape, const T &newValue, const T &oldValue,
                             QUndoCommand *parent = nullptr)
        : QUndoCommand(parent), m_shape(shape), m_newValue(newValue), m_oldValue(oldValue)
    {
        setText(QStringLiteral("修改样式"));
    }

    void redo() override { apply(m_newValue); }
    void undo() override { apply(m_oldValue); }

private:
    void apply(const T &value)
    {
        if (!m_shape)
            return;
        if constexpr (std::is_same<T, ZStyleShape::Fill>::value)
            m_shape->setFill(value);
        else if constexpr (std::is_same<T, ZStyleShape::Stroke>::value)
            m_shape->setStroke(value);
        else if constexpr (std::is_same<T, ZGradientParaFill>::value)
            m_shape->setFillGradientPara(value);
        else
            m_shape->setPenGradientPara(value);
    }

    QPointer<ZStyleShape> m_shape;
    T m_newValue;
    T m_oldValue;
};
