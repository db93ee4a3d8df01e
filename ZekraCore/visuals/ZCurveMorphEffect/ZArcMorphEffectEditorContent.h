#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/ZCurveMorphEffect/ZMorphEditorContent.h"

// The on-page editor of an arc morph effect (QML type "ZArcMorphEffectEditorContent"): it
// lies over the page view, shows the effect's path with its control points and changes them
// through the undo history, one undo step per press and drag. The path is an arc through three
// points (a point on the arc, its start and its end). A press within 8 pixels picks the nearest
// point, which then follows the mouse; a press beside every point gives the page back to the
// selection tool.
//
// The edited effect is the target of editor (see ZMorphEditorContent and ZMorphEditing.h).
// When the target is not an effect, or its source element has no symbol, the points are shown
// unmapped and drags change nothing.
class ZEKRACORE_EXPORT ZArcMorphEffectEditorContent : public ZMorphEditorContent
{
    Q_OBJECT

public:
    explicit ZArcMorphEffectEditorContent(QQuickItem *parent = nullptr);
    ~ZArcMorphEffectEditorContent() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // Does nothing.
    void hoverMoveEvent(QHoverEvent *event) override;
    // Runs on the render thread while the GUI thread waits: draws the points the GUI thread
    // read last (the effect's QML is never called from the render thread).
    void paint(QPainter *painter) override;
};
