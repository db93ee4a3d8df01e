#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QQuickPaintedItem>

class QPainter;
class ZEditor;
class ZGeometry;
class ZShape;

// The handles of the shape being edited on the page: draws the control points of its geometry
// over the shape, takes the mouse and hover input and reports the edits by signals, which the
// owning editor (or a QML editor embedding the item) turns into history commands. The shape
// edited is the shape property when set, else the editor's target when that is a shape.
class ZEKRACORE_EXPORT ZShapeEditorContent : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(ZEditor *editor READ editor WRITE setEditor NOTIFY editorChanged)
    Q_PROPERTY(ZShape *shape READ shape WRITE setShape NOTIFY shapeChanged)
    Q_PROPERTY(bool directModify READ directModify WRITE setDirectModify NOTIFY directModifyChanged)
    Q_PROPERTY(bool canAddControlPoint READ canAddControlPoint WRITE setCanAddControlPoint NOTIFY
                   canAddControlPointChanged)

public:
    explicit ZShapeEditorContent(QQuickItem *parent = nullptr);
    ~ZShapeEditorContent() override;

    ZEditor *editor() const;
    // Sizes the item to the editor and follows its size and target.
    void setEditor(ZEditor *editor);
    ZShape *shape() const;
    // Follows the control points of the shape's geometry.
    void setShape(ZShape *shape);
    bool directModify() const { return m_directModify; }
    void setDirectModify(bool on);
    bool canAddControlPoint() const { return m_canAddControlPoint; }
    void setCanAddControlPoint(bool on);

    // The index of the control point being dragged, -1 when none.
    int draggedIndex() const { return m_draggedIndex; }
    // Ends a gesture whose release never came (the mouse grab went elsewhere).
    void endGesture();
    // Follows the control points of geometry only (null: none).
    void followGeometry(ZGeometry *geometry);

    void paint(QPainter *painter) override;

public slots:
    void onTargetChanged();
    void onEditorSizeChanged();
    void onShapeGeometryControlPointChanged();

signals:
    void editorChanged();
    void shapeChanged();
    void directModifyChanged();
    void canAddControlPointChanged();
    void controlPointModified(ZShape *s, int idx, QPointF pt, bool end, int modifiers);
    void insertControlPoint(ZShape *s, int idx, int idxEx, QPointF pt);
    void removeControlPoint(ZShape *s, int idx);
    void editEnd();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void mouseUngrabEvent() override;

private:
    ZShape *currentShape() const;
    // The nearest control point within 12 pixels of pos, ties to the higher index; enabledOnly
    // skips disabled points. -1 when none.
    int nearestPoint(ZShape *shape, const QPointF &pos, bool enabledOnly) const;
    void applyMove(ZShape *shape, int index, const QPointF &pos, bool shift, bool end,
                   int modifiers);

    int m_draggedIndex = -1;
    QPointF m_pressPos;
    int m_refWidth = -1;
    int m_refHeight = -1;
    QPointer<ZEditor> m_editor;
    QPointer<ZShape> m_shape;
    bool m_directModify = false;
    bool m_canAddControlPoint = true;
    bool m_removedOnPress = false;
    bool m_pressed = false;
    QMetaObject::Connection m_resizeConnection;
    QMetaObject::Connection m_targetConnection;
    QMetaObject::Connection m_geometryConnection;
};
