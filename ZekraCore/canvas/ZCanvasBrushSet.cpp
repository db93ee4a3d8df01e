/*
 * Keeps a fixed list of brushes, maps an editing mode to one of them by its position, and holds a
 * snapshot of the current brush's pen. makeBrushes() has to run before choose() gets a mode that
 * has a brush, since the list is indexed directly. A pen change of the current brush is compared
 * with the snapshot, and the differences go out as one set of flags. Choosing a brush renews the
 * snapshot, so later differences count from that brush's own values.
 */
#include "canvas/ZCanvasBrushSet.h"

#include "canvas/ZCanvasHost.h"
#include "canvas/ZEraserBrush.h"
#include "canvas/ZNormalBrush.h"
#include "canvas/ZSelectRegion.h"
#include "canvas/ZSmearBrush.h"
#include "canvas/ZSpongeBrush.h"
#include "canvas/ZTracingRegion.h"

namespace {

// The index in the brush list of the brush each mode paints with; -1 for none.
int brushIndexForMode(int mode)
{
    // The numbers are positions in the order makeBrushes() appends, so the two must change
    // together. Position 3, the sponge brush, belongs to no mode, which is why Select gives 4.
    switch (mode) {
    case ZCanvasHost::Normal:
        return 0;
    case ZCanvasHost::Eraser:
        return 1;
    case ZCanvasHost::Smear:
        return 2;
    case ZCanvasHost::Select:
        return 4;
    case ZCanvasHost::MattingPixel:
    case ZCanvasHost::MattingShape:
    case ZCanvasHost::MattingFill:
        return 5;
    default:
        return -1;
    }
}

} // namespace

ZCanvasBrushSet::ZCanvasBrushSet(ZCanvasHost *editor) : m_editor(editor) { }

ZCanvasBrushSet::~ZCanvasBrushSet()
{
    deleteBrushes();
}

void ZCanvasBrushSet::makeBrushes()
{
    // The brushes reach the editor while they are made: the list fills one at a time.
    m_brushes.append(new ZNormalBrush(m_editor));
    m_brushes.append(new ZEraserBrush(m_editor));
    m_brushes.append(new ZSmearBrush(m_editor));
    m_brushes.append(new ZSpongeBrush(m_editor, true));
    m_brushes.append(new ZSelectRegion(m_editor));
    m_brushes.append(new ZTracingRegion(m_editor));
    for (ZAbstractBrush *brush : qAsConst(m_brushes))
        connect(brush, &ZAbstractBrush::penChanged, this, &ZCanvasBrushSet::onPenChanged);
    m_current = m_brushes.first();
    m_imageColoured = m_current->isImageColoured();
    m_shown = currentPen();
}

void ZCanvasBrushSet::deleteBrushes()
{
    // The pointer and the list are emptied before the deletion, so a call that arrives here while
    // a brush is destroyed meets no deleted one. A second call, as from the destructor, finds an
    // empty list.
    m_current = nullptr;
    const QList<ZAbstractBrush *> brushes = m_brushes;
    m_brushes.clear();
    qDeleteAll(brushes);
}

void ZCanvasBrushSet::choose(int mode)
{
    const int index = brushIndexForMode(mode);
    m_current = index >= 0 ? m_brushes.at(index) : nullptr;
    // Select and the matting modes leave the flag as it was.
    if (m_current &&
        (mode == ZCanvasHost::Normal || mode == ZCanvasHost::Eraser || mode == ZCanvasHost::Smear))
        m_imageColoured = m_current->isImageColoured();
    m_shown = currentPen();
}

void ZCanvasBrushSet::settle()
{
    if (m_editor->isPreviewing())
        return;
    for (ZAbstractBrush *brush : qAsConst(m_brushes))
        brush->settle();
}

void ZCanvasBrushSet::keepRegionHeap(bool onCanvas)
{
    for (ZAbstractBrush *brush : qAsConst(m_brushes)) {
        if (auto *region = qobject_cast<ZTracingRegion *>(brush))
            region->setHeapKept(brush == m_current && onCanvas);
    }
}

void ZCanvasBrushSet::dropGestures()
{
    for (ZAbstractBrush *brush : qAsConst(m_brushes)) {
        if (auto *region = qobject_cast<ZSelectRegion *>(brush))
            region->dropGesture();
    }
}

ZCanvasBrushSet::Pen ZCanvasBrushSet::currentPen() const
{
    Pen pen;
    if (!m_current)
        return pen;
    pen.source = m_current->source();
    pen.span = m_current->span();
    pen.brushSize = m_current->brushSize();
    pen.flow = m_current->flow();
    pen.angle = m_current->angle();
    pen.sizeOffset = m_current->sizeOffset();
    pen.angleOffset = m_current->angleOffset();
    pen.flowOffset = m_current->flowOffset();
    pen.posOffset = m_current->posOffset();
    pen.hueOffset = m_current->hueOffset();
    pen.satOffset = m_current->satOffset();
    pen.valueOffset = m_current->valueOffset();
    return pen;
}

void ZCanvasBrushSet::onPenChanged()
{
    // A brush that is not current may change its pen too; that is not shown, so it is not
    // announced.
    if (!m_current || sender() != m_current)
        return;
    const Pen old = m_shown;
    const Pen now = currentPen();
    // Stored before the signal, so a slot that changes the pen again is compared with these
    // values.
    m_shown = now;
    // A size going from 10 to 12 together with an angle going from 0 to 45 gives 4 | 16 = 20.
    int values = 0;
    values |= old.source != now.source ? Source : 0;
    values |= old.span != now.span ? Span : 0;
    values |= old.brushSize != now.brushSize ? BrushSize : 0;
    values |= old.flow != now.flow ? Flow : 0;
    values |= old.angle != now.angle ? Angle : 0;
    values |= old.sizeOffset != now.sizeOffset ? SizeOffset : 0;
    values |= old.angleOffset != now.angleOffset ? AngleOffset : 0;
    values |= old.flowOffset != now.flowOffset ? FlowOffset : 0;
    values |= old.posOffset != now.posOffset ? PosOffset : 0;
    values |= old.hueOffset != now.hueOffset ? HueOffset : 0;
    values |= old.satOffset != now.satOffset ? SatOffset : 0;
    values |= old.valueOffset != now.valueOffset ? ValueOffset : 0;
    emit shownPenChanged(values);
}
