/*
 * Takes an argument out of a page and puts it back. m_index links the steps: redo stores the list
 * position, undo inserts there and resets it, and the destructor reads it to decide on deletion.
 */
#include "editing/Commands/CommonEditCommands/ZRemoveArgumentCommand.h"

#include "document/ZPage.h"
#include "document/arguments/ZArgument.h"

ZRemoveArgumentCommand::ZRemoveArgumentCommand(ZPage *page, ZArgument *argument,
                                               QUndoCommand *parent)
    : ZUndoCommand(parent), m_page(page), m_argument(argument)
{
    setText(QStringLiteral("删除参数"));
}

ZRemoveArgumentCommand::~ZRemoveArgumentCommand()
{
    // Even after a removal, an argument that has gained an owner is left to that owner.
    if (m_index >= 0 && m_argument && !m_argument->owner())
        delete m_argument.data();
}

void ZRemoveArgumentCommand::undo()
{
    if (!ZCommandMerge::alive(m_page, m_argument))
        return;
    m_done = false;
    if (m_index >= 0) {
        m_page->insertArgument(m_index, m_argument.data());
        m_index = -1;
    }
}

void ZRemoveArgumentCommand::redo()
{
    if (!ZCommandMerge::alive(m_page, m_argument))
        return;
    m_done = true;
    // Only an argument that is on the page is taken (and so owned).
    const int index = m_page->indexOfArgument(m_argument.data());
    // The index was looked up before the removal, since the list no longer holds the argument
    // afterwards.
    if (index >= 0 && m_page->removeArgument(m_argument.data(), false))
        m_index = index;
}
