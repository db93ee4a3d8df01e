#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>

class ZArgument;
class ZPage;

// Appends an argument to a page's argument list; undo takes it out again. Destroyed while
// undone, the command deletes the argument when it is on no page (only a command made with
// a page owns its argument).
class ZEKRACORE_EXPORT ZAppendArgumentCommand : public ZUndoCommand
{
public:
    ZAppendArgumentCommand(ZPage *page, ZArgument *argument, QUndoCommand *parent = nullptr);
    ~ZAppendArgumentCommand() override;

    void undo() override;
    void redo() override;

private:
    QPointer<ZPage> m_page;
    QPointer<ZArgument> m_argument;
    bool m_hasPage = false;
};
