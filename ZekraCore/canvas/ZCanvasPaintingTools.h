#pragma once

#include "resource/ZPaintingTools.h"

class ZCanvasEditor;

// The library's view of the canvas editor: the page view's current tool when that is a canvas
// editor. Start-up installs the one instance (instance()); it stays installed, as it holds
// nothing.
class ZCanvasPaintingTools final : public ZPaintingTools
{
public:
    static ZCanvasPaintingTools &instance();

    ZEditor *createCanvasEditor() override;
    bool canvasEditorInUse() const override;
    bool currentBrush(ZPaintingBrush &brush) const override;
    QImage brushPreview() override;

private:
    // The current tool of the page view as a canvas editor, or null.
    static ZCanvasEditor *currentCanvasEditor();
};
