#include "canvas/ZCanvasEditor.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZModifyCanvasRasterCommand.h"
#include "canvas/ZRasterStroke.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"

#include <algorithm>
#include <cmath>

namespace {

QString strokeText(int mode)
{
    switch (mode) {
    case ZCanvasEditor::Eraser:
        return QStringLiteral("erase canvas");
    case ZCanvasEditor::Smear:
        return QStringLiteral("smear canvas");
    default:
        return QStringLiteral("paint canvas");
    }
}

} // namespace

void ZCanvasEditor::aboutToPaint(const QRect &rect)
{
    ZCanvas *c = canvas();
    if (!c || c == m_previewCanvas || !c->isRasterLoaded() || !zekraValid())
        return;
    const QRect inside = rect & c->raster().rect();
    if (inside.isEmpty())
        return;
    if (!m_stroke)
        m_stroke = std::make_unique<ZRasterStroke>(c, strokeText(m_mode));
    m_stroke->aboutToChange(inside);
}

void ZCanvasEditor::applyPatches(const QVector<ZModifyCanvasRasterCommand::Patch> &patches)
{
    ZCanvas *c = canvas();
    if (!c || !c->isRasterLoaded() || patches.isEmpty())
        return;
    if (c != m_previewCanvas && zekraValid()) {
        if (!m_stroke)
            m_stroke = std::make_unique<ZRasterStroke>(c, strokeText(m_mode));
        m_stroke->applyPatches(patches);
    } else {
        ZRasterStroke::writePatches(c->raster(), patches);
    }
    for (const ZModifyCanvasRasterCommand::Patch &patch : patches)
        growDirty(patch.rect & c->raster().rect());
}

ZModifyCanvasRasterCommand *ZCanvasEditor::takeStroke()
{
    m_stroking = false;
    if (!m_stroke)
        return nullptr;
    std::unique_ptr<ZRasterStroke> stroke = std::move(m_stroke);
    return stroke->take();
}

QString ZCanvasEditor::stepText() const
{
    return strokeText(m_mode);
}

// --- Operations ---

template <typename Change> void ZCanvasEditor::recordWholeRaster(const QString &text, Change change)
{
    ZCanvas *c = canvas();
    settleBrushes();
    closeStroke();
    if (c == m_previewCanvas || !zekraValid()) {
        change();
        return;
    }
    ZRasterStroke step(c, text);
    step.aboutToChange(c->raster().rect());
    change();
    step.finish();
}

void ZCanvasEditor::replaceRaster(const QString &text, const QImage &image)
{
    ZCanvas *c = canvas();
    if (!c || image.isNull() || !ZCanvas::fitsRasterLimits(image.size()))
        return;
    settleBrushes();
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
        const bool recorded = c != m_previewCanvas && zekraValid();
        if (recorded && !before.isNull())
            history().push(new ZModifyCanvasRasterCommand(c, text, before, next));
    }
    if (!wasLoaded && c->isRasterLoaded() && !(zekraValid() && isUsing()))
        c->releaseRaster();
}

bool ZCanvasEditor::undo()
{
    ZCanvas *c = canvas();
    if (!c || m_undoSnapshot.isNull() || m_undoSnapshot.width() == 0 ||
        m_undoSnapshot.height() == 0)
        return false;
    replaceRaster(QStringLiteral("undo canvas"), m_undoSnapshot);
    return true;
}

void ZCanvasEditor::setUndoPoint()
{
    ZCanvas *c = canvas();
    if (c)
        m_undoSnapshot = c->image().copy();
}

void ZCanvasEditor::clearByColor(const QColor &color)
{
    ZCanvas *c = canvas();
    if (!c || !c->isRasterLoaded())
        return;
    recordWholeRaster(QStringLiteral("clear canvas"), [c, &color] { c->raster().fill(color); });
    growDirty(c->raster().rect());
    flushDirty();
}

void ZCanvasEditor::load(const QUrl &url)
{
    ZCanvas *c = canvas();
    if (!c)
        return;
    const QImage image(url.toLocalFile());
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return;
    replaceRaster(QStringLiteral("load canvas"), image);
}

bool ZCanvasEditor::save(const QUrl &url)
{
    ZCanvas *c = canvas();
    if (!c || !url.isLocalFile())
        return false;
    const QImage image = c->isRasterLoaded() ? c->raster() : QImage(c->url().toLocalFile());
    return !image.isNull() && image.copy().save(url.toLocalFile(), "PNG");
}

void ZCanvasEditor::resizeCanvas(const QRect &) { }
