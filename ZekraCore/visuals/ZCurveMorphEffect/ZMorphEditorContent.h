#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QVector>

class QPainterPath;
class ZEditor;

// What the on-page editors of the curve and arc morph effects share: the editor whose target
// is the edited effect (see ZMorphEditing.h), the item's setup (1 x 1, antialiased, left
// button and hover), the points being dragged and their writing as one undo step per press
// and drag, and the points shown. These are read again before every frame of the window the
// item is shown in, and the item repaints when they changed (an undo, the effect's own QML).
class ZEKRACORE_EXPORT ZMorphEditorContent : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(ZEditor *editor READ editor WRITE setEditor NOTIFY editorChanged)

public:
    ~ZMorphEditorContent() override;

    ZEditor *editor() const;
    // Stores the editor, emits editorChanged and repaints (every call).
    void setEditor(ZEditor *editor);

    // The point being dragged, -1 for none.
    int dragIndex() const { return m_dragIndex; }

signals:
    void editorChanged();

protected:
    explicit ZMorphEditorContent(QQuickItem *parent);

    // Ends the drag.
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Follows the frames of the window the item is shown in.
    void itemChange(ItemChange change, const ItemChangeData &value) override;

    // Starts a press: no point is dragged; for the left button a new undo step begins, the
    // press position becomes the last position and the effect's points are read into
    // m_points. Returns whether the press was made with the left button.
    bool beginPress(QMouseEvent *event);
    // The effect's points in item coordinates, read now.
    QVector<QPointF> currentPoints() const;
    // Writes m_points into the effect as a step of the current press's drag.
    void writePoints();
    // The points read last on the GUI thread, for painting on the render thread (the
    // effect's QML is never called from the render thread).
    QVector<QPointF> shownPoints() const { return m_shownPoints; }
    // Draws path as a black line overlaid with a white dashed one.
    static void drawOutline(QPainter *painter, const QPainterPath &path);

    QPointF m_lastPos;
    QVector<QPointF> m_points;
    int m_dragIndex = -1;

private:
    // Reads the effect's points for painting (GUI thread, before every frame is synchronised);
    // repaints when they changed.
    void refreshShownPoints();
    void followFrames(QQuickWindow *window);

    QPointer<ZEditor> m_editor;
    qint64 m_mergeId = -1;
    QVector<QPointF> m_shownPoints;
    QMetaObject::Connection m_frameConnection;
};
