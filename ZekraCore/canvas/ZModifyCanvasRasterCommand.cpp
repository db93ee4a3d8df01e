/*
 * Swaps stored pixels in and out of a canvas raster for the history. undo() and redo() both go
 * through apply(), which loads a released raster for the length of the swap, writes either one
 * whole image or the patch rectangles, and releases it again. The two constructors fill different
 * members, and a non-null m_wholeAfter is what sends apply() down the whole-image path.
 */
#include "canvas/ZModifyCanvasRasterCommand.h"

#include "canvas/ZCanvas.h"

#include <QPainter>

ZModifyCanvasRasterCommand::ZModifyCanvasRasterCommand(ZCanvas *canvas, const QString &text,
                                                       const QSize &rasterSize,
                                                       const QVector<Patch> &patches)
    : m_canvas(canvas), m_size(rasterSize), m_patches(patches)
{
    setText(text);
}

ZModifyCanvasRasterCommand::ZModifyCanvasRasterCommand(ZCanvas *canvas, const QString &text,
                                                       const QImage &before, const QImage &after)
    : m_canvas(canvas), m_wholeBefore(before), m_wholeAfter(after)
{
    setText(text);
}

ZModifyCanvasRasterCommand::~ZModifyCanvasRasterCommand() = default;

qint64 ZModifyCanvasRasterCommand::heldBytes() const
{
    // A null image counts 0 bytes, so only the form in use adds to the sum.
    qint64 bytes =
        ZUndoCommand::heldBytes() + m_wholeBefore.sizeInBytes() + m_wholeAfter.sizeInBytes();
    for (const Patch &patch : m_patches)
        bytes += patch.before.sizeInBytes() + patch.after.sizeInBytes();
    return bytes;
}

void ZModifyCanvasRasterCommand::undo()
{
    if (!ZCommandMerge::alive(m_canvas))
        return;
    apply(false);
    m_done = false;
}

void ZModifyCanvasRasterCommand::redo()
{
    if (!ZCommandMerge::alive(m_canvas))
        return;
    if (m_firstRedo) {
        // Pushed after the change was made.
        m_firstRedo = false;
    } else {
        apply(true);
    }
    m_done = true;
}

bool ZModifyCanvasRasterCommand::apply(bool after)
{
    ZCanvas *canvas = m_canvas.data();
    const bool wasLoaded = canvas->isRasterLoaded();
    if (!wasLoaded && !canvas->loadRaster())
        return false;

    if (!m_wholeAfter.isNull()) {
        canvas->setImage(after ? m_wholeAfter : m_wholeBefore);
    } else if (canvas->raster().size() == m_size) {
        QRect changed;
        {
            // The inner block ends the painter before rasterChanged() runs, so nothing is still
            // painting on the image by then.
            QPainter painter(&canvas->raster());
            // Source mode replaces the pixels, alpha included. The default source-over would blend
            // translucent pixels onto the present ones and not restore them.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            for (const Patch &patch : qAsConst(m_patches)) {
                painter.drawImage(patch.rect.topLeft(), after ? patch.after : patch.before);
                // The union is a bounding box: 10 x 10 patches at (0, 0) and (90, 0) report 100 x
                // 10.
                changed |= patch.rect;
            }
        }
        canvas->rasterChanged(changed);
    } else {
        // Only a change of this command's size can be put back.
        if (!wasLoaded)
            canvas->releaseRaster();
        return false;
    }

    if (!wasLoaded)
        canvas->releaseRaster();
    return true;
}
