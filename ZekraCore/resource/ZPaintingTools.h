#pragma once

#include "resource/ZCanvasPen.h"
#include "runtime/ZekraCoreExport.h"

#include <QColor>

class QImage;
class ZEditor;

// The settings of the canvas editor's brush that a collected brush style keeps: the brush's pen
// (its tip picture and stroke values), with the editor's colour and blend mode.
struct ZPaintingBrush : ZCanvasPen
{
    QColor color;
    int mode = 0;
};

// What the library asks of the room that paints rasters (canvas/ZCanvasPaintingTools.h): its
// editor, which the library registers with the creator editors, and the brush of the canvas
// editor in use, which the user collects into a package. Start-up installs the implementation;
// with nothing installed there is no canvas editor and no brush to collect.
class ZEKRACORE_EXPORT ZPaintingTools
{
public:
    // The installed tools, or null.
    static ZPaintingTools *installed();
    // Installs tools (null removes the installed ones).
    static void install(ZPaintingTools *tools);

    // A new canvas editor without parent, owned by the caller.
    virtual ZEditor *createCanvasEditor() = 0;
    // Whether the page view's current tool is the canvas editor.
    virtual bool canvasEditorInUse() const = 0;
    // The brush of the canvas editor in use; false, brush unchanged, when the canvas editor is
    // not in use or has no brush.
    virtual bool currentBrush(ZPaintingBrush &brush) const = 0;
    // The canvas editor's sample stroke of its brush; null when the canvas editor is not in use.
    virtual QImage brushPreview() = 0;

protected:
    ZPaintingTools() = default;
    // Never deleted through the interface.
    ~ZPaintingTools() = default;
};
