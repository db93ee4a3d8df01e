#pragma once

#include "canvas/ZModifyCanvasRasterCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>

class ZCanvas;

// Records what one change of a canvas's raster (a stroke from press to release, a clear, a
// load) does to its pixels and pushes it as one history step. Before pixels change inside a
// rectangle, aboutToChange() copies the untouched 64 x 64 tiles it covers, so a press costs
// nothing on a large canvas; finish() compares them with the raster and pushes one step with
// the before and after pixels of the changed tiles, or nothing when no pixel changed.
//
// The step's undo and redo put their pixels back into the canvas's raster while it is loaded
// (the canvas editor has it); otherwise they load the raster from the canvas's file, apply
// the pixels, write a new file through saveCanvasImage(), give the canvas that URL and release
// the raster again.
class ZEKRACORE_EXPORT ZRasterStroke
{
public:
    // Starts recording on canvas's loaded raster; text names the history step.
    ZRasterStroke(ZCanvas *canvas, const QString &text);
    // Finishes a recording still open.
    ~ZRasterStroke();
    ZRasterStroke(const ZRasterStroke &) = delete;
    ZRasterStroke &operator=(const ZRasterStroke &) = delete;

    // Call before the pixels inside rect (raster coordinates) change.
    void aboutToChange(const QRect &rect);
    // Writes the after pixels of changes worked out elsewhere into the raster and records
    // them, so finish() neither copies nor compares their tiles. Each patch covers one tile
    // (the grid of TileSize), its before pixels are the raster's as they are now and its after
    // pixels differ from them. Nothing is recorded once the raster's size differs from the
    // recording's; the pixels are written all the same.
    void applyPatches(const QVector<ZModifyCanvasRasterCommand::Patch> &patches);
    // Writes the after pixels of patches into raster (32 bits a pixel, as the patches).
    static void writePatches(QImage &raster,
                             const QVector<ZModifyCanvasRasterCommand::Patch> &patches);
    // Pushes the step when a pixel changed; true when one was pushed. Later calls do nothing.
    bool finish();
    // Ends the recording as finish() does but hands the step over (the caller owns it) in
    // place of pushing it; null when no pixel changed. Later calls give null.
    ZModifyCanvasRasterCommand *take();
    bool isOpen() const { return m_open; }

    static constexpr int TileSize = 64;

private:
    struct Tiles;
    // The step of the recorded tiles against the loaded raster, null when no pixel changed;
    // repaint: the changed tiles are repainted and the raster counts as changed.
    ZModifyCanvasRasterCommand *makeCommand(bool repaint);
    QPointer<ZCanvas> m_canvas;
    QString m_text;
    bool m_open = true;
    std::unique_ptr<Tiles> m_tiles;
};
