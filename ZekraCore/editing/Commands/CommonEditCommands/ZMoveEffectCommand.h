#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QPointer>
#include <QUndoCommand>

class ZSymbolEffectGroup;

// Moves one effect of an effect group to another position (ZSymbolEffectGroup::moveEffect:
// a target of count puts it last). Undo moves it back from where it landed. Owns nothing and
// keeps no done flag.
class ZEKRACORE_EXPORT ZMoveEffectCommand : public QUndoCommand
{
public:
    ZMoveEffectCommand(ZSymbolEffectGroup *group, int from, int to);
    ~ZMoveEffectCommand() override;

    void undo() override;
    void redo() override;

private:
    QPointer<ZSymbolEffectGroup> m_group;
    int m_from;
    int m_to;
    // Where the last redo put the effect; -1 when it moved nothing.
    int m_landed = -1;
};
