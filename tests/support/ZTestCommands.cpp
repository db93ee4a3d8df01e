/*
 * Implements undoable edits of properties, opacity and page membership for exercising undo and
 * merging. An undo stack calls redo() and undo() in turn; a body that changes the document first
 * checks that its targets are alive, then records in m_done which side it is on. For the two
 * commands that move a symbol, that flag also decides whether the destructor deletes it. A merge
 * keeps the older command's old value and takes the newer one's new value.
 */
#include "ZTestCommands.h"

#include "document/ZPage.h"
#include "document/ZSymbol.h"

namespace ZTestCommands {

namespace {
    // Shared by the whole process, so a test resets it before counting. ForgetfulCommand does not
    // add to it.
    int s_destroyed = 0;
} // namespace

int destroyedCommands()
{
    return s_destroyed;
}

void resetDestroyed()
{
    s_destroyed = 0;
}

// PropertyCommand ---------------------------------------------------------------------------

PropertyCommand::PropertyCommand(QObject *target, const QByteArray &property, const QVariant &value,
                                 const QString &mergeKey)
    : m_target(target), m_property(property),
      m_old(target ? target->property(property.constData()) : QVariant()), m_new(value),
      m_mergeKey(mergeKey)
{ }

PropertyCommand::~PropertyCommand()
{
    ++s_destroyed;
}

void PropertyCommand::undo()
{
    if (!ZCommandMerge::alive(m_target))
        return;
    // The old value was read in the constructor, so the command must be created before the
    // property is changed.
    m_target->setProperty(m_property.constData(), m_old);
    m_done = false;
}

void PropertyCommand::redo()
{
    if (!ZCommandMerge::alive(m_target))
        return;
    m_target->setProperty(m_property.constData(), m_new);
    m_done = true;
}

ZCommandMerge::AttributeEdit PropertyCommand::edit() const
{
    return { m_target.data(), m_mergeKey, QString::fromLatin1(m_property), m_new };
}

bool PropertyCommand::mergeWith(const QUndoCommand *other)
{
    // QUndoStack offers a command whose id is equal, whatever its class, so the cast must succeed
    // before its fields are read.
    const PropertyCommand *newer = ZCommandMerge::as<PropertyCommand>(other);
    if (!newer || !ZCommandMerge::canMergeAttributeEdits(edit(), newer->edit()))
        return false;
    // m_old stays: 10 to 20 merged with 20 to 30 becomes 10 to 30, and one undo gives 10.
    m_new = newer->m_new;
    return true;
}

// OpacityCommand ----------------------------------------------------------------------------

OpacityCommand::OpacityCommand(ZSymbol *symbol, double opacity, ZMergeId mergeId)
    : m_symbol(symbol), m_old(symbol ? symbol->opacityVs() : 1.0), m_new(opacity),
      m_mergeId(mergeId)
{ }

OpacityCommand::~OpacityCommand()
{
    ++s_destroyed;
}

void OpacityCommand::undo()
{
    if (!ZCommandMerge::alive(m_symbol))
        return;
    m_symbol->setOpacityVs(m_old);
    m_done = false;
}

void OpacityCommand::redo()
{
    if (!ZCommandMerge::alive(m_symbol))
        return;
    m_symbol->setOpacityVs(m_new);
    m_done = true;
}

bool OpacityCommand::mergeWith(const QUndoCommand *other)
{
    const OpacityCommand *newer = ZCommandMerge::as<OpacityCommand>(other);
    if (!newer || !ZCommandMerge::sameTarget(m_symbol, newer->m_symbol) ||
        !ZCommandMerge::sameEdit(m_mergeId, newer->m_mergeId))
        return false;
    // Opacity 1.0 to 0.8 followed by 0.8 to 0.5 in one edit is undone straight to 1.0.
    m_new = newer->m_new;
    return true;
}

// AddSymbolCommand --------------------------------------------------------------------------

AddSymbolCommand::AddSymbolCommand(ZPage *page, ZSymbol *symbol)
    : m_page(page), m_symbol(symbol) { }

AddSymbolCommand::~AddSymbolCommand()
{
    ++s_destroyed;
    // While undone, the symbol is on no page that would delete it. The QPointer is null if the
    // symbol is already gone, and deleting null does nothing.
    if (!m_done)
        delete m_symbol.data();
}

void AddSymbolCommand::undo()
{
    if (!ZCommandMerge::alive(m_page, m_symbol))
        return;
    // The symbol must outlive its removal, because redo() appends the same object again.
    m_page->removeSymbol(m_symbol, false);
    m_done = false;
}

void AddSymbolCommand::redo()
{
    if (!ZCommandMerge::alive(m_page, m_symbol))
        return;
    m_page->appendSymbol(m_symbol);
    m_done = true;
}

// RemoveSymbolCommand -----------------------------------------------------------------------

RemoveSymbolCommand::RemoveSymbolCommand(ZSymbol *symbol)
    : m_page(symbol ? symbol->page() : nullptr), m_symbol(symbol)
{ }

RemoveSymbolCommand::~RemoveSymbolCommand()
{
    ++s_destroyed;
    // The reverse of AddSymbolCommand: here the done state is the one in which the symbol is off
    // its page.
    if (m_done)
        delete m_symbol.data();
}

void RemoveSymbolCommand::undo()
{
    if (!ZCommandMerge::alive(m_page, m_symbol))
        return;
    // The page was noted at construction, so it is still known after the symbol has left it.
    m_page->appendSymbol(m_symbol);
    m_done = false;
}

void RemoveSymbolCommand::redo()
{
    if (!ZCommandMerge::alive(m_page, m_symbol))
        return;
    m_page->removeSymbol(m_symbol, false);
    m_done = true;
}

// ForgetfulCommand --------------------------------------------------------------------------

ForgetfulCommand::ForgetfulCommand(ZSymbol *symbol, double opacity)
    : m_symbol(symbol), m_new(opacity)
{ }

// Only the flag changes: after a redo to 0.3 the symbol still has opacity 0.3 while the command
// counts as undone.
void ForgetfulCommand::undo()
{
    m_done = false;
}

void ForgetfulCommand::redo()
{
    if (!ZCommandMerge::alive(m_symbol))
        return;
    m_symbol->setOpacityVs(m_new);
    m_done = true;
}

} // namespace ZTestCommands
