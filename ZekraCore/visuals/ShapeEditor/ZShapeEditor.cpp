/*
 * Carries the edits reported by the content item into the edit history. The constructor connects
 * the content's signals to the slots here; a gesture may begin with an insertion or a removal,
 * goes on with moves and finishes with editEnd. A move normally becomes a history command, but
 * between an insertion and the end of its gesture m_inserted sends it straight to the geometry
 * instead. Changes of the target or of the view position only make the content follow another
 * geometry or repaint.
 */
#include "visuals/ShapeEditor/ZShapeEditor.h"

#include "document/geometry/ZGeometry.h"
#include "runtime/ZekraCore.h"
#include "visuals/ShapeEditor/ZShapeEditorContent.h"
#include "visuals/ZEditHistory.h"
#include "visuals/ZShape.h"

ZShapeEditor::ZShapeEditor(QQuickItem *parent) : ZEditor(QString(), parent)
{
    setName(QStringLiteral("ShapeEditor"));
    setObjectName(QStringLiteral("ShapeEditor"));
    setUsePaintedCanvas(false);
    m_content = new ZShapeEditorContent(this);
    m_content->setEditor(this);
    connect(m_content, &ZShapeEditorContent::controlPointModified, this,
            &ZShapeEditor::onControlPointModified);
    connect(m_content, &ZShapeEditorContent::insertControlPoint, this,
            &ZShapeEditor::onInsertControlPoint);
    connect(m_content, &ZShapeEditorContent::removeControlPoint, this,
            &ZShapeEditor::onRemoveControlPoint);
    connect(m_content, &ZShapeEditorContent::editEnd, this, &ZShapeEditor::onEditEnd);
    connect(this, &ZEditor::targetChanged, this, &ZShapeEditor::onTargetChanged);
    connect(this, &ZTool::viewPositionChanged, this, &ZShapeEditor::onViewPosChanged);
}

ZShapeEditor::~ZShapeEditor() = default;

void ZShapeEditor::onControlPointModified(ZShape *s, int idx, QPointF pt, bool end, int modifiers)
{
    ZGeometry *g = s ? s->geometry() : nullptr;
    if (!g)
        return;
    if (m_inserted) {
        // The handles of a node just inserted are pulled out symmetrically about its anchor;
        // the insertion's undo step takes them back with the node.
        g->setControlPoint(idx, pt, 0, false);
        if (g->isCurve() && idx >= 1 && idx + 1 < g->controlPointCount()) {
            const QPointF a = g->controlPoint(idx - 1);
            // Point reflection of the dragged handle through the anchor: with the anchor at (10,
            // 10) and the handle at (14, 12), the opposite handle goes to (6, 8).
            g->setControlPoint(idx + 1, 2 * a - pt, 0, false);
        }
        return;
    }
    ZEditHistory::current().modifyGeometryControlPoint(s, idx, pt, end, modifiers);
}

void ZShapeEditor::onTargetChanged()
{
    ZShape *shape = qobject_cast<ZShape *>(target());
    // A target that is no shape, or none at all, passes null here, which drops the connection to
    // the former geometry.
    m_content->followGeometry(shape ? shape->geometry() : nullptr);
}

void ZShapeEditor::onInsertControlPoint(ZShape *s, int idx, int idxEx, QPointF pt)
{
    if (!s)
        return;
    ZEditHistory::current().insertShapeControlPoint(s, idx, idxEx, pt);
    // The content goes on dragging the new node after this signal, so the flag has to be up before
    // the next move arrives; otherwise that move would be recorded as a command of its own.
    m_inserted = true;
}

void ZShapeEditor::onRemoveControlPoint(ZShape *s, int idx)
{
    if (s)
        ZEditHistory::current().removeShapeControlPoint(s, idx);
}

void ZShapeEditor::onEditEnd()
{
    m_inserted = false;
}

void ZShapeEditor::onViewPosChanged()
{
    m_content->update();
}

#include "moc_ZShapeEditor.cpp"
