#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QPointF>

class QHoverEvent;
class QKeyEvent;
class QMouseEvent;
class ZCanvasHost;

// The pointer and the keys over the canvas editor: each event wakes the selection's crawl and
// goes to the current brush, with what must come before it (a change still waiting for its
// region is made, an earlier stroke becomes its own step) and after it (the dirty rectangle
// is repainted, a release or key ends the stroke). It keeps where the pointer was: the last
// position in canvas-local raster coordinates, which the brushes read, and the hover position
// at which the editor draws the brush outline.
class ZEKRACORE_EXPORT ZCanvasInput
{
public:
    // editor outlives the input.
    explicit ZCanvasInput(ZCanvasHost *editor);

    // A press outside the canvas's box hands the page view to the selection tool (not on a
    // mobile view or for the brush preview); without canvas the press is ignored.
    void press(QMouseEvent *event);
    void move(QMouseEvent *event);
    void release(QMouseEvent *event);
    void doubleClick(QMouseEvent *event);
    // The stroke ends without a release (another item took the mouse): what it painted stays
    // one step.
    void ungrab();
    void hover(QHoverEvent *event);
    // Space and shortcuts with Ctrl, Alt or Meta are left to the page view and the interface.
    void keyPress(QKeyEvent *event);
    void keyRelease(QKeyEvent *event);
    // A shortcut of the interface is about to run (a key with Ctrl, Alt or Meta): what the
    // stroke under way painted becomes its step and a fill waiting for its region is made.
    void shortcutOverride(QKeyEvent *event);

    // The last mouse position in canvas-local raster coordinates (the position in the canvas
    // item less the top-left corner of its box). During a move the brushes read the position
    // before the move.
    QPointF previousPoint() const { return m_previousPoint; }
    void setPreviousPoint(const QPointF &point) { m_previousPoint = point; }
    // The last pointer position over the editor (editor coordinates), and whether the pointer
    // is over it.
    QPointF hoverPosition() const { return m_hoverPosition; }
    void setHoverPosition(const QPointF &position) { m_hoverPosition = position; }
    bool hovering() const { return m_hovering; }
    // The pointer is no longer over the editor (it is uninstalled).
    void leave() { m_hovering = false; }

private:
    // The outline of a brush follows the pointer: the overlay is drawn again.
    void redrawOutline();

    ZCanvasHost *m_editor = nullptr;
    QPointF m_previousPoint;
    // The box handle being dragged; none (-1) in this editor, whose box the selection tool
    // changes.
    int m_activeHandle = -1;
    QPointF m_hoverPosition;
    bool m_hovering = false;
};
