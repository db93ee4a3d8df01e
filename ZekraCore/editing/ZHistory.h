#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QUndoStack>

// The undo history over one undo stack. QML singleton "History".
class ZEKRACORE_EXPORT ZHistory : public QObject
{
    Q_OBJECT
public:
    explicit ZHistory(QObject *parent = nullptr);
    ~ZHistory() override;

    // Sets the undo limit: 4 commands in mobile mode, 3 on the desktop. Always true.
    bool initialize();
    void uninitialize();

    QUndoStack *undoStack() { return &m_stack; }

private:
    QUndoStack m_stack;
};
