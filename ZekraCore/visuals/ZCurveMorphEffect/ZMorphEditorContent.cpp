/*
 * Keeps two copies of the edited effect's points: one for painting, compared with the effect
 * before each frame, and one that a press reads for its drag. The frame signal of the item's
 * window drives the first. beginPress fills the second and takes a new undo id, and writePoints
 * sends the points to the effect under that id, so beginPress has to come first.
 */
#include "visuals/ZCurveMorphEffect/ZMorphEditorContent.h"

#include "document/ZEditor.h"
#include "visuals/ZCurveMorphEffect/ZMorphEditing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

ZMorphEditorContent::ZMorphEditorContent(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setSize(QSizeF(1, 1));
    setContentsSize(QSize(1, 1));
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    // An item made with its parent is in the window before itemChange reaches this class.
    followFrames(window());
}

ZMorphEditorContent::~ZMorphEditorContent() = default;

ZEditor *ZMorphEditorContent::editor() const
{
    return m_editor.data();
}

void ZMorphEditorContent::setEditor(ZEditor *editor)
{
    m_editor = editor;
    emit editorChanged();
    m_shownPoints = currentPoints();
    update();
}

QVector<QPointF> ZMorphEditorContent::currentPoints() const
{
    return ZMorphEditing::editorControlPoints(m_editor.data(), this);
}

void ZMorphEditorContent::refreshShownPoints()
{
    const QVector<QPointF> points = currentPoints();
    // Without this test each frame would ask for a repaint, and so for another frame, without end.
    if (points == m_shownPoints)
        return;
    m_shownPoints = points;
    update();
}

void ZMorphEditorContent::itemChange(ItemChange change, const ItemChangeData &value)
{
    // The window is null when the item leaves its scene; followFrames then only drops the old
    // connection.
    if (change == ItemSceneChange)
        followFrames(value.window);
    QQuickPaintedItem::itemChange(change, value);
}

void ZMorphEditorContent::followFrames(QQuickWindow *window)
{
    // The old connection goes first, so the same window passed twice still gives one refresh per
    // frame.
    disconnect(m_frameConnection);
    if (window)
        m_frameConnection = connect(window, &QQuickWindow::afterAnimating, this,
                                    &ZMorphEditorContent::refreshShownPoints);
}

bool ZMorphEditorContent::beginPress(QMouseEvent *event)
{
    // Cleared before the button test, so a refused press leaves no point dragged either.
    m_dragIndex = -1;
    if (event->button() != Qt::LeftButton)
        return false;
    m_mergeId = ZMorphEditing::nextMergeId();
    m_lastPos = event->pos();
    m_points = currentPoints();
    return true;
}

void ZMorphEditorContent::writePoints()
{
    ZMorphEditing::writeControlPoints(m_editor.data(), this, m_points, m_mergeId);
}

void ZMorphEditorContent::mouseReleaseEvent(QMouseEvent *)
{
    m_dragIndex = -1;
}

void ZMorphEditorContent::drawOutline(QPainter *painter, const QPainterPath &path)
{
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter->drawPath(path);
    painter->setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter->drawPath(path);
}
