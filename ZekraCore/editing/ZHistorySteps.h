#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

class QObject;
class QUndoCommand;
class ZUndoStack;

// The short Chinese texts the edit menu and the history panel show for the steps. Commands set
// theirs when they are made; macros keep the texts their callers give (which callers and tests
// compare), and the history shows them through the one table in ZHistorySteps.cpp.
namespace ZStepText {

// The text shown for a step: a known call text through the table, a text already in Chinese as
// it is, else the text of the step's first command, else "编辑".
ZEKRACORE_EXPORT QString of(const QUndoCommand *step);
// The text of a change of one named property ("x" and "y": "移动", "width": "修改宽度", …;
// others "修改属性").
ZEKRACORE_EXPORT QString forProperty(const QString &property);
// The text of a change of a symbol's box from before to after: "移动" when only its place
// changed, "修改宽度" or "修改高度" when only that side did, else "修改大小".
ZEKRACORE_EXPORT QString forRect(const QRectF &before, const QRectF &after);

} // namespace ZStepText

// What the steps of the history hold in memory, estimated.
namespace ZStepSize {

// A step: the command's own estimate (ZUndoCommand::heldBytes, a small default for other
// commands) plus that of its children.
ZEKRACORE_EXPORT qint64 of(const QUndoCommand *step);
// Whether the step's size stays as measured (ZUndoCommand::heldBytesSettled, children too).
ZEKRACORE_EXPORT bool settled(const QUndoCommand *step);
// A tree of document objects a command holds (a removed symbol or stage): a share for each
// object, the pictures its properties hold, the decoded picture of each picture item, and what
// an object reports in an integer property "heldBytes" (a canvas's raster and texture).
ZEKRACORE_EXPORT qint64 ofObjectTree(const QObject *root);

} // namespace ZStepSize

// The steps the history holds, oldest first, for the history panel: role "text" (the step's
// text, ZStepText::of) and "done" (the step is applied: its row is below the stack's index).
// A macro being built is not a row until it closes. The history calls sync() after every
// change of its stack; rows are removed, inserted and changed to match.
class ZEKRACORE_EXPORT ZHistorySteps : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { TextRole = Qt::UserRole + 1, DoneRole };

    explicit ZHistorySteps(QObject *parent = nullptr);
    ~ZHistorySteps() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Brings the rows in line with the stack.
    void sync(const ZUndoStack &stack);
    // The steps held, oldest first, as last synced.
    const QList<const QUndoCommand *> &commands() const { return m_commands; }

private:
    QList<const QUndoCommand *> m_commands;
    QList<QString> m_texts;
    int m_index = 0;
};
