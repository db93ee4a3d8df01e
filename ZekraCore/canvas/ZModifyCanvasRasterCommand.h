#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

class ZCanvas;

// One change of a canvas's raster: the before and after pixels of the rectangles it changed
// (the raster keeps its size), or the whole raster before and after (its size changed).
//
// The change is made before the command is pushed, so the first redo does nothing. Undo and
// redo put their pixels into the loaded raster, which then counts as changed since its file
// was written; a released raster is read from the canvas's file, changed, written to a new
// file whose URL the canvas takes, and released again (it stays loaded, not lost, when the
// write fails). Nothing happens once the canvas is gone or when its file cannot be read.
class ZEKRACORE_EXPORT ZModifyCanvasRasterCommand : public ZUndoCommand
{
public:
    struct Patch
    {
        QRect rect; // in raster pixels
        QImage before;
        QImage after;
    };

    // Pixels changed inside a raster of rasterSize.
    ZModifyCanvasRasterCommand(ZCanvas *canvas, const QString &text, const QSize &rasterSize,
                               const QVector<Patch> &patches);
    // The whole raster, whose size changed.
    ZModifyCanvasRasterCommand(ZCanvas *canvas, const QString &text, const QImage &before,
                               const QImage &after);
    ~ZModifyCanvasRasterCommand() override;

    void undo() override;
    void redo() override;

    int patchCount() const { return m_patches.size(); }
    // The pixels it keeps, before and after.
    qint64 heldBytes() const override;

private:
    // Puts the before (undo) or after pixels into the canvas; false when they could not be.
    bool apply(bool after);

    QPointer<ZCanvas> m_canvas;
    QSize m_size;
    QVector<Patch> m_patches;
    QImage m_wholeBefore;
    QImage m_wholeAfter;
    bool m_firstRedo = true;
};
