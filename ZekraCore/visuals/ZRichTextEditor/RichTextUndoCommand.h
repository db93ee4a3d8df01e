#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QPointer>
#include <QUndoCommand>

// An undo command that forwards undo and redo to a QML object: redo() calls the target's
// method "redo" and undo() its method "undo", directly and without arguments. The target is
// watched, so a target destroyed while the command is in a history turns both into no-ops.
class ZEKRACORE_EXPORT RichTextUndoCommand : public QUndoCommand
{
public:
    explicit RichTextUndoCommand(QObject *target, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    QPointer<QObject> m_target;
};
