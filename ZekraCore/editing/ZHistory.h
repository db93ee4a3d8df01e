#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <QUrl>
#include <QVector>

class QUndoCommand;

// The one undo history of the open document. QML singleton "History".
//
// Every change of the document is an undo command pushed here, alone or grouped in a macro
// (one undo step). The undo limit is 3 steps on the desktop and 4 in mobile mode.
//
// Saved state: the stack's clean index marks the state last saved. The document reads as saved
// exactly when it is in that state, and also when it is empty or the stack holds no command.
// Once the saved state can no longer be reached (the undo limit dropped it, or a push replaced
// the commands above it), the document reads as modified until the next save.
//
// Macros: the stack's macro is opened only when the first command arrives inside it, so a
// macro that ends with no command leaves nothing on the stack (no step used, the commands that
// could be redone kept). canUndo and canRedo read false while a macro is open.
class ZEKRACORE_EXPORT ZHistory : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY canRedoChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)
    Q_PROPERTY(bool isSaved READ isSaved NOTIFY isSavedChanged)

public:
    explicit ZHistory(QObject *parent = nullptr);
    ~ZHistory() override;

    // Connects to the stack and to the document's closingDocument(), and sets the undo limit:
    // 4 steps in mobile mode, 3 on the desktop. Always true.
    bool initialize();
    // Disconnects from the document and clears the stack.
    void uninitialize();

    bool canRedo() const;
    bool canUndo() const;
    bool isSaved() const;

    // Both do nothing while the page view's current tool is a creator (a half-drawn element
    // must not be undone under it), while a macro is open, or when there is no step to take.
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    // Saves the document to url (empty: its own file). Only a successful save marks the
    // current state as saved and emits isSavedChanged(); a failure changes nothing.
    Q_INVOKABLE void save(const QUrl &url);
    // Groups the commands pushed until endMacro() into one step named str, and sets the
    // in-macro flag.
    Q_INVOKABLE void beginMacro(const QString &str);
    // Ends the innermost macro and clears the in-macro flag (one flag, not a count: an inner
    // endMacro() clears it while an outer macro is still open).
    Q_INVOKABLE void endMacro();

    // Pushes the command (the stack runs its redo() and owns it from now on). The command
    // must not be null.
    void addCommand(QUndoCommand *command);
    // As addCommand; a null command is ignored.
    void push(QUndoCommand *command);
    // The in-macro flag: true between beginMacro() and endMacro().
    bool suspendBeginMacro() const { return m_inMacro; }

    QUndoStack *undoStack() { return &m_stack; }

signals:
    void canRedoChanged();
    void canUndoChanged();
    void isSavedChanged();

private slots:
    // The document is closing: emits isSavedChanged(), then deletes every command.
    void onDocumentChanged();
    void onCanRedoChanged();
    void onCanUndoChanged();
    void onHistoryIndexChanged();

private:
    // A macro asked for by beginMacro(); opened on the stack at the first command inside it.
    struct Macro
    {
        QString text;
        bool opened = false;
    };

    void openMacros();
    // Emits canUndoChanged() and canRedoChanged() for the values that differ from the last
    // ones reported.
    void updateCanUndoRedo();

    QUndoStack m_stack;
    QVector<Macro> m_macros;
    bool m_inMacro = false;
    bool m_canUndo = false;
    bool m_canRedo = false;
};
