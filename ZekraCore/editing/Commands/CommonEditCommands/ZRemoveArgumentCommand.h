#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>

class ZArgument;
class ZPage;

// Takes an argument out of a page's argument list; undo puts it back at the place it had.
// The command owns the argument while its redo has it out of the page, and deletes it then in
// its destructor.
class ZEKRACORE_EXPORT ZRemoveArgumentCommand : public ZUndoCommand
{
public:
    ZRemoveArgumentCommand(ZPage *page, ZArgument *argument, QUndoCommand *parent = nullptr);
    ~ZRemoveArgumentCommand() override;

    void undo() override;
    void redo() override;

private:
    QPointer<ZPage> m_page;
    QPointer<ZArgument> m_argument;
    // Where the argument stood in the list when redo took it out; -1 while it is in.
    int m_index = -1;
};
