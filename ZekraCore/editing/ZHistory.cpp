#include "editing/ZHistory.h"

#include "document/ZDocument.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZCreator.h"
#include "view/ZExplorer.h"

#include <QDebug>
#include <QUndoCommand>

ZHistory::ZHistory(QObject *parent) : QObject(parent) { }

// The stack member deletes its commands.
ZHistory::~ZHistory() = default;

bool ZHistory::initialize()
{
    connect(&m_stack, &QUndoStack::canUndoChanged, this, &ZHistory::onCanUndoChanged);
    connect(&m_stack, &QUndoStack::canRedoChanged, this, &ZHistory::onCanRedoChanged);
    connect(&m_stack, &QUndoStack::indexChanged, this, &ZHistory::onHistoryIndexChanged);
    connect(&document(), &ZDocument::closingDocument, this, &ZHistory::onDocumentChanged);
    m_stack.setUndoLimit(zekra().isMobile() ? 4 : 3);
    return true;
}

void ZHistory::uninitialize()
{
    disconnect(&document(), &ZDocument::closingDocument, this, &ZHistory::onDocumentChanged);
    m_macros.clear();
    m_stack.clear();
    updateCanUndoRedo();
}

bool ZHistory::canRedo() const { return m_macros.isEmpty() && m_stack.canRedo(); }

bool ZHistory::canUndo() const { return m_macros.isEmpty() && m_stack.canUndo(); }

bool ZHistory::isSaved() const
{
    if (document().empty())
        return true;
    if (m_stack.count() == 0)
        return true;
    return m_stack.isClean();
}

void ZHistory::undo()
{
    if (qobject_cast<ZCreator *>(explorer()->currentTool()))
        return;
    if (canUndo())
        m_stack.undo();
}

void ZHistory::redo()
{
    if (qobject_cast<ZCreator *>(explorer()->currentTool()))
        return;
    if (canRedo())
        m_stack.redo();
}

void ZHistory::save(const QUrl &url)
{
    qDebug() << "save url:" << url;
    if (!document().save(url, false))
        return;
    m_stack.setClean();
    emit isSavedChanged();
}

void ZHistory::beginMacro(const QString &str)
{
    m_macros.append(Macro { str, false });
    m_inMacro = true;
    updateCanUndoRedo();
}

void ZHistory::endMacro()
{
    if (m_macros.isEmpty()) {
        // Nothing of ours is open: the stack warns, or closes a macro opened on it directly.
        m_stack.endMacro();
    } else if (m_macros.takeLast().opened) {
        m_stack.endMacro();
    }
    m_inMacro = false;
    updateCanUndoRedo();
}

void ZHistory::addCommand(QUndoCommand *command)
{
    Q_ASSERT_X(command, "ZHistory::addCommand", "command != NULL");
    if (!command)
        return;
    openMacros();
    m_stack.push(command);
}

void ZHistory::push(QUndoCommand *command)
{
    if (command)
        addCommand(command);
}

void ZHistory::openMacros()
{
    // Opened macros always precede the ones still waiting, outermost first.
    for (Macro &macro : m_macros) {
        if (!macro.opened) {
            m_stack.beginMacro(macro.text);
            macro.opened = true;
        }
    }
}

void ZHistory::onDocumentChanged()
{
    emit isSavedChanged();
    // The commands point into the closing document; none may outlive it.
    m_macros.clear();
    m_stack.clear();
    updateCanUndoRedo();
}

void ZHistory::onCanRedoChanged() { updateCanUndoRedo(); }

void ZHistory::onCanUndoChanged() { updateCanUndoRedo(); }

void ZHistory::onHistoryIndexChanged() { emit isSavedChanged(); }

void ZHistory::updateCanUndoRedo()
{
    const bool undo = canUndo();
    const bool redo = canRedo();
    if (redo != m_canRedo) {
        m_canRedo = redo;
        emit canRedoChanged();
    }
    if (undo != m_canUndo) {
        m_canUndo = undo;
        emit canUndoChanged();
    }
}
