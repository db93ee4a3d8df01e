#pragma once

#include "canvas/ZAbstractBrush.h"
#include "runtime/ZekraCoreExport.h"

#include <QPainterPath>
#include <QPointF>

class QImage;
class ZAbstractDrawTool;
class ZPixelSelection;

// The brush of the canvas editor's Select mode. One of six drawing tools (the editor's
// drawToolMode) turns the input into an outline, which the editor's operator mode combines
// with the selection; Shift at the press that starts an outline adds it and Alt subtracts it,
// whatever the operator mode. A press inside the selection starts a new outline like any
// other; a press on it with Ctrl (the move gesture) drags it instead, in whole raster pixels.
// The delete command clears the selected pixels as one history step. The pen plays no part.
class ZEKRACORE_EXPORT ZSelectRegion : public ZAbstractBrush
{
    Q_OBJECT

public:
    // Makes the rectangle the editor's drawing tool.
    explicit ZSelectRegion(ZCanvasHost *editor);
    ~ZSelectRegion() override;

    // The current drawing tool; null for a drawToolMode that names none.
    ZAbstractDrawTool *drawTool() const { return m_drawTool; }
    // True while a press on the selection drags it.
    bool isMoving() const { return m_moving; }

    // The whole-pixel offset of a drag by delta: each component moved 0.7 further from zero
    // and truncated, so a drag of 0.4 pixel moves by 1 and one of 0.2 by 0.
    static QPoint dragOffset(const QPointF &delta);
    // outline combined with selection by an OperatorMode value of the editor. Intersect and
    // Substract with an empty selection give the outline itself.
    static QPainterPath combine(const QPainterPath &selection, const QPainterPath &outline,
                                int operatorMode);

    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event, qreal weight) override;
    void mouseMoveEvent(QMouseEvent *event, qreal weight) override;
    void mouseReleaseEvent(QMouseEvent *event, qreal weight) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void paint(QPainter *painter) override;

    // The OperatorMode a press with modifiers gives: Shift adds, Alt subtracts, otherwise the
    // editor's operator mode (editorMode).
    static int operatorFor(Qt::KeyboardModifiers modifiers, int editorMode);
    // Forgets the outline being drawn and its operator: the canvas it was drawn on is gone.
    void dropGesture();

public slots:
    // Replaces the drawing tool by the one the editor's drawToolMode names.
    void onDrawToolChanged();
    // Makes the selected pixels of the raster transparent, as one history step.
    void onDeleteSelection() override;

private:
    // The event position (whole pixels) in the canvas item's coordinates.
    QPointF mappedPosition(const QMouseEvent *event) const;
    // The canvas's box in its item coordinates; empty without canvas.
    QRectF canvasBox() const;
    // Makes the pixels of a pixel selection transparent in raster, the selection's raster
    // pixel (0, 0) lying at offset in it.
    void clearSelectedPixels(const ZPixelSelection &pixels, const QPointF &offset, QImage &raster);
    // Applies the drawing tool's result once: a result taken stays taken until the tool sees
    // its next press.
    void applyResult();

    QPointF m_lastPoint;
    bool m_moving = false;
    ZAbstractDrawTool *m_drawTool = nullptr;
    bool m_resultTaken = false;
    // The operator of the outline being drawn, taken at the press that started it; -1 while
    // no outline is under way.
    int m_gestureOperator = -1;
};

// The pixel-aligned region of path: the pixels of the clip region a painter takes for path,
// as a union of pixel rectangles each grown by 0.1 (neighbours overlap, so the union has no
// seams). width and height are the raster's size; an empty raster or path gives an empty
// path. Runs on a worker thread and touches no shared object.
ZEKRACORE_EXPORT QPainterPath pathToPixelRegion(const QPainterPath &path, int width, int height);
