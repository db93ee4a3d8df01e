/*
 * Turns undo-stack steps into by-name calls on a QObject and holds no text state itself.
 */
#include "visuals/ZRichTextEditor/RichTextUndoCommand.h"

#include <QMetaObject>

RichTextUndoCommand::RichTextUndoCommand(QObject *target, QUndoCommand *parent)
    : QUndoCommand(parent), m_target(target)
{
    setText(QStringLiteral("编辑文字"));
}

void RichTextUndoCommand::redo()
{
    // QUndoStack::push() calls redo() at once, so pushing already runs the target's "redo".
    if (m_target)
        QMetaObject::invokeMethod(m_target.data(), "redo", Qt::DirectConnection);
}

void RichTextUndoCommand::undo()
{
    if (m_target)
        QMetaObject::invokeMethod(m_target.data(), "undo", Qt::DirectConnection);
}
