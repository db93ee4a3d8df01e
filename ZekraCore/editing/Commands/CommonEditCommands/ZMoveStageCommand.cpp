#include "editing/Commands/CommonEditCommands/ZMoveStageCommand.h"

#include "document/ZDocument.h"
#include "runtime/ZekraCore.h"

ZMoveStageCommand::ZMoveStageCommand(int from, int to) : m_from(from), m_to(to)
{
    setText(QStringLiteral("移动页面"));
}

ZMoveStageCommand::~ZMoveStageCommand() = default;

// moveStage(to, from) is the inverse of moveStage(from, to) for every pair it accepts: the
// stage lands at min(to, count - 1), and from there the last position names it again.
void ZMoveStageCommand::undo()
{
    document().moveStage(m_to, m_from);
}

void ZMoveStageCommand::redo()
{
    document().moveStage(m_from, m_to);
}
