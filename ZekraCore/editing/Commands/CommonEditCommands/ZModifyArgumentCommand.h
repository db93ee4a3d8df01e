#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QPointer>
#include <QUndoCommand>
#include <QVariant>

class ZArgument;

// Sets the value of a page argument (ZArgument::setValue, which may refuse a value the kind
// does not take, and which writes through to the binding target of a bound edit-root
// argument and unbinds any other bound argument).
//
// Undo: when the value went through to the binding target (the argument is still bound after
// redo), the old value is written back the same way; when setting the value unbound the
// argument, it is bound again to its previous target and index; an argument that was not
// bound gets its old value back.
class ZEKRACORE_EXPORT ZModifyArgumentCommand : public QUndoCommand
{
public:
    // Reads the binding and the effective value now.
    ZModifyArgumentCommand(ZArgument *argument, const QVariant &value,
                           QUndoCommand *parent = nullptr);
    ~ZModifyArgumentCommand() override;

    void undo() override;
    void redo() override;

private:
    QPointer<ZArgument> m_argument;
    QVariant m_new;
    QVariant m_old;
    QPointer<ZArgument> m_previousBindingTarget;
    int m_previousBindingIndex = 0;
    // Redo left the argument bound: the value went through to the binding target.
    bool m_wroteThrough = false;
};
