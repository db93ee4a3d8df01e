#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUndoCommand>

class ZGradient;

// Moves one stop of a gradient model. The first redo (the push, while the stop is being
// dragged) leaves the model's order alone, so the stop does not jump in the list under the
// pointer; every later redo and every undo re-sorts the model.
//
// Merges (ZCommandId::Attribute) with a newer move of the same stop with the same non-empty
// merge key.
class ZEKRACORE_EXPORT ZModifyGradientPositionCommand : public QUndoCommand
{
public:
    // target is the stop (a ZGradient); any other object gives a command that does nothing.
    // A position that is not a finite number is not taken: the stop keeps its position.
    ZModifyGradientPositionCommand(QObject *target, const QString &key, double position,
                                   QUndoCommand *parent = nullptr);
    ~ZModifyGradientPositionCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return ZCommandId::Attribute; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    bool m_executedOnce = false;
    QPointer<ZGradient> m_stop;
    QString m_mergeKey;
    double m_old = 0.0;
    double m_new = 0.0;
};
