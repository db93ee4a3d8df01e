#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/ZCurveMorphEffect/ZMorphEditorContent.h"

// The on-page editor of a curve morph effect (QML type "ZCurveMorphEffectEditorContent"): it
// lies over the page view, shows the effect's path with its control points and changes them
// through the undo history, one undo step per press and drag. The path is a curve of bezier nodes
// (node triples in-handle, anchor, out-handle). A press within 8 pixels picks a point (a handle
// before an equally near anchor; with Ctrl or Alt the anchor first); dragging an anchor moves its
// handles along, dragging a handle turns the opposite one to stay in line (Ctrl: the handle moves
// alone). Alt on the curve adds a node, Alt on an anchor removes its node while three or more
// remain. A press beside every point gives the page back to the selection tool.
//
// The edited effect is the target of editor (see ZMorphEditorContent and ZMorphEditing.h).
// When the target is not an effect, or its source element has no symbol, the points are shown
// unmapped and drags change nothing.
class ZEKRACORE_EXPORT ZCurveMorphEffectEditorContent : public ZMorphEditorContent
{
    Q_OBJECT

public:
    explicit ZCurveMorphEffectEditorContent(QQuickItem *parent = nullptr);
    ~ZCurveMorphEffectEditorContent() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // With Alt: the remove cursor near an anchor, the add cursor on the curve; else the
    // normal cursor.
    void hoverMoveEvent(QHoverEvent *event) override;
    // Runs on the render thread while the GUI thread waits: draws the points the GUI thread
    // read last (the effect's QML is never called from the render thread).
    void paint(QPainter *painter) override;

private:
    // Set when a node has just been added: its handles move as mirror images.
    bool m_symmetric = false;
};
