#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>

#include <memory>

class ZShapeStyleData;
class ZStyleShape;

// Applies a shape style to a style shape (ZShapeStyleData::applyOnShape); undo applies the
// style the shape had when the command was built. May be built as the child of another
// command.
//
// The command keeps a copy of the style it is given and applies that copy, so the caller's
// style is never touched or deleted by it: the style panel passes an item of the resource
// library, which must outlive the command, and a caller that made a template for the call
// deletes it itself once the command is built. The copy and the captured old style belong to
// the command. Nothing happens when the shape is gone; a null style applies nothing.
class ZEKRACORE_EXPORT ZModifyShapeStyleCommand : public ZUndoCommand
{
public:
    // The target must not be null.
    ZModifyShapeStyleCommand(ZStyleShape *target, const ZShapeStyleData *style,
                             QUndoCommand *parent = nullptr);
    ~ZModifyShapeStyleCommand() override;

    void undo() override;
    void redo() override;

    // The command's copy of the given style, and the style captured from the target.
    const ZShapeStyleData *newStyle() const { return m_newStyle.get(); }
    const ZShapeStyleData *oldStyle() const { return m_oldStyle.get(); }

private:
    QPointer<ZStyleShape> m_target;
    std::unique_ptr<ZShapeStyleData> m_newStyle;
    std::unique_ptr<ZShapeStyleData> m_oldStyle;
};
