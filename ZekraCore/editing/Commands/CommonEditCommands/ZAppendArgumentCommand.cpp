/*
 * Appends an argument to a page and removes it on undo, with m_done telling the destructor which
 * of the two took effect last.
 */
#include "editing/Commands/CommonEditCommands/ZAppendArgumentCommand.h"

#include "document/ZPage.h"
#include "document/arguments/ZArgument.h"

ZAppendArgumentCommand::ZAppendArgumentCommand(ZPage *page, ZArgument *argument,
                                               QUndoCommand *parent)
    : ZUndoCommand(parent), m_page(page), m_argument(argument), m_hasPage(page != nullptr)
{
    setText(QStringLiteral("添加参数"));
}

ZAppendArgumentCommand::~ZAppendArgumentCommand()
{
    // m_page is null both when none was given and when the page has been deleted; m_hasPage tells
    // these apart, so a deleted page does not end the ownership.
    if (!m_done && m_hasPage && m_argument && !m_argument->owner())
        delete m_argument.data();
}

void ZAppendArgumentCommand::undo()
{
    if (!ZCommandMerge::alive(m_page, m_argument))
        return;
    m_done = false;
    m_page->removeArgument(m_argument.data(), false);
}

void ZAppendArgumentCommand::redo()
{
    if (!ZCommandMerge::alive(m_page, m_argument))
        return;
    m_done = true;
    m_page->appendArgument(m_argument.data());
}
