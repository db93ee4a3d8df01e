/*
 * Turns pixel changes of the edited canvas into history steps. A stroke opens at the first
 * recorded change, gathers the later ones, and is either pushed by closeStroke() or handed over by
 * takeStroke(). Operations on the whole raster settle the brushes and close that stroke before
 * changing anything, so the steps keep the order of the changes. The dirty rectangle runs beside
 * this: it grows with or without recording, and flushDirty() reports it to the canvas.
 */
#include "canvas/ZCanvasRasterHistory.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasHost.h"
#include "canvas/ZModifyCanvasRasterCommand.h"
#include "canvas/ZRasterStroke.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"

#include <QColor>
#include <QUrl>

namespace {

QString strokeText(int mode)
{
    switch (mode) {
    case ZCanvasHost::Eraser:
        return QStringLiteral("erase canvas");
    case ZCanvasHost::Smear:
        return QStringLiteral("smear canvas");
    // Modes without a case of their own, MattingFill for example, share this text.
    default:
        return QStringLiteral("paint canvas");
    }
}

} // namespace

ZCanvasRasterHistory::ZCanvasRasterHistory(ZCanvasHost *editor) : m_editor(editor) { }

ZCanvasRasterHistory::~ZCanvasRasterHistory()
{
    closeStroke();
}

bool ZCanvasRasterHistory::records() const
{
    return !m_editor->isPreviewing() && zekraValid();
}

void ZCanvasRasterHistory::aboutToPaint(const QRect &rect)
{
    ZCanvas *c = m_editor->canvas();
    if (!c || !records() || !c->isRasterLoaded())
        return;
    // Clipped to the raster: a 20 x 20 rectangle at (-5, -5) is recorded as 15 x 15 at (0, 0), and
    // one wholly outside opens no stroke.
    const QRect inside = rect & c->raster().rect();
    if (inside.isEmpty())
        return;
    // The text is read once, as the stroke opens; a mode change before it closes does not alter
    // it.
    if (!m_stroke)
        m_stroke = std::make_unique<ZRasterStroke>(c, stepText());
    m_stroke->aboutToChange(inside);
}

void ZCanvasRasterHistory::applyPatches(const QVector<ZModifyCanvasRasterCommand::Patch> &patches)
{
    ZCanvas *c = m_editor->canvas();
    if (!c || !c->isRasterLoaded() || patches.isEmpty())
        return;
    if (records()) {
        if (!m_stroke)
            m_stroke = std::make_unique<ZRasterStroke>(c, stepText());
        m_stroke->applyPatches(patches);
    } else {
        // Unrecorded changes must still reach the pixels, so the patches are written without a
        // stroke.
        ZRasterStroke::writePatches(c->raster(), patches);
    }
    for (const ZModifyCanvasRasterCommand::Patch &patch : patches)
        growDirty(patch.rect & c->raster().rect());
}

void ZCanvasRasterHistory::closeStroke()
{
    if (!m_stroke)
        return;
    // Reset first: finishing pushes a step, and a slot reacting to it must find no stroke.
    std::unique_ptr<ZRasterStroke> stroke = std::move(m_stroke);
    stroke->finish();
}

ZModifyCanvasRasterCommand *ZCanvasRasterHistory::takeStroke()
{
    if (!m_stroke)
        return nullptr;
    // Moving the stroke out leaves m_stroke null, so the next change opens a new one.
    std::unique_ptr<ZRasterStroke> stroke = std::move(m_stroke);
    return stroke->take();
}

QString ZCanvasRasterHistory::stepText() const
{
    return strokeText(m_editor->mode());
}

void ZCanvasRasterHistory::growDirty(const QRect &rect)
{
    if (rect.isEmpty())
        return;
    // The union is a bounding box: 10 x 10 at (0, 0) and 10 x 10 at (90, 90) give 100 x 100,
    // untouched pixels included.
    m_dirty = m_dirty.isNull() ? rect : m_dirty.united(rect);
}

void ZCanvasRasterHistory::flushDirty()
{
    if (m_dirty.isNull())
        return;
    const QRect dirty = m_dirty;
    // Cleared before the canvas is told, so a rectangle grown in reaction to rasterChanged() is
    // kept for the next flush.
    m_dirty = QRect();
    ZCanvas *c = m_editor->canvas();
    if (c && c->isRasterLoaded())
        c->rasterChanged(dirty & c->raster().rect());
}

template <typename Change>
void ZCanvasRasterHistory::recordWholeRaster(const QString &text, Change change)
{
    ZCanvas *c = m_editor->canvas();
    // Settling can still paint, so it comes before closeStroke(); the other way round, that paint
    // could open a stroke reaching past this operation.
    m_editor->settleBrushes();
    closeStroke();
    if (!records()) {
        change();
        return;
    }
    // A stroke of its own, apart from m_stroke. The change must keep the raster's size, because
    // the recorded rectangle is taken beforehand.
    ZRasterStroke step(c, text);
    step.aboutToChange(c->raster().rect());
    change();
    step.finish();
}

void ZCanvasRasterHistory::replaceRaster(const QString &text, const QImage &image)
{
    ZCanvas *c = m_editor->canvas();
    if (!c || image.isNull() || !ZCanvas::fitsRasterLimits(image.size()))
        return;
    m_editor->settleBrushes();
    closeStroke();
    QImage next = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A conversion to the same format shares the data: the raster gets its own.
    if (next.constBits() == image.constBits())
        next = image.copy();
    // Outside the editor the raster is read for the change and written and released after.
    const bool wasLoaded = c->isRasterLoaded();
    if (!wasLoaded)
        c->loadRaster();

    if (c->isRasterLoaded() && c->raster().size() == next.size()) {
        recordWholeRaster(text, [c, &next] { c->raster() = next; });
        growDirty(next.rect());
        flushDirty();
    } else {
        // Another size: the step holds both rasters whole, and its undo and redo put the
        // size back with the pixels.
        const QImage before = c->isRasterLoaded() ? c->raster().copy() : QImage();
        c->setImage(next);
        // If the old raster could not be loaded, before is null: the new picture is set, but there
        // is nothing to go back to and no step is pushed.
        if (records() && !before.isNull())
            history().push(new ZModifyCanvasRasterCommand(c, text, before, next));
    }
    if (!wasLoaded && c->isRasterLoaded() && !(zekraValid() && m_editor->isUsing()))
        c->releaseRaster();
}

bool ZCanvasRasterHistory::undo()
{
    ZCanvas *c = m_editor->canvas();
    if (!c || m_undoSnapshot.isNull() || m_undoSnapshot.width() == 0 ||
        m_undoSnapshot.height() == 0)
        return false;
    replaceRaster(QStringLiteral("undo canvas"), m_undoSnapshot);
    return true;
}

void ZCanvasRasterHistory::setUndoPoint()
{
    ZCanvas *c = m_editor->canvas();
    if (c)
        m_undoSnapshot = c->image().copy();
}

void ZCanvasRasterHistory::clearByColor(const QColor &color)
{
    ZCanvas *c = m_editor->canvas();
    if (!c || !c->isRasterLoaded())
        return;
    recordWholeRaster(QStringLiteral("clear canvas"), [c, &color] { c->raster().fill(color); });
    growDirty(c->raster().rect());
    flushDirty();
}

void ZCanvasRasterHistory::load(const QUrl &url)
{
    ZCanvas *c = m_editor->canvas();
    if (!c)
        return;
    const QImage image(url.toLocalFile());
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return;
    replaceRaster(QStringLiteral("load canvas"), image);
}

bool ZCanvasRasterHistory::save(const QUrl &url) const
{
    ZCanvas *c = m_editor->canvas();
    if (!c || !url.isLocalFile())
        return false;
    // Without a loaded raster the picture is read from the canvas's own file, so saving leaves the
    // canvas's loaded state alone.
    const QImage image = c->isRasterLoaded() ? c->raster() : QImage(c->url().toLocalFile());
    return !image.isNull() && image.copy().save(url.toLocalFile(), "PNG");
}
