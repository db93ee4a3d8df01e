#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QPainterPath>

class QHoverEvent;
class QMouseEvent;
class QPainter;
class ZCanvasHost;

// A drawing tool of the canvas selection: it turns the input that the selection brush passes
// on into an outline in the canvas item's coordinates. The outline is the tool's result path,
// empty until the tool has completed one; the selection brush applies a non-empty result
// after a release or a double click. The handlers of this base do nothing.
class ZEKRACORE_EXPORT ZAbstractDrawTool
{
public:
    // editor outlives the tool (the editor owns the selection brush, which owns the tool).
    explicit ZAbstractDrawTool(ZCanvasHost *editor);
    virtual ~ZAbstractDrawTool();

    ZAbstractDrawTool(const ZAbstractDrawTool &) = delete;
    ZAbstractDrawTool &operator=(const ZAbstractDrawTool &) = delete;

    ZCanvasHost *editor() const { return m_editor; }
    // The completed outline (canvas item coordinates); empty while none is complete.
    virtual QPainterPath path() const { return m_path; }

    virtual void mousePressEvent(QMouseEvent *event);
    virtual void mouseMoveEvent(QMouseEvent *event);
    virtual void mouseReleaseEvent(QMouseEvent *event);
    virtual void mouseDoubleClickEvent(QMouseEvent *event);
    virtual void hoverMoveEvent(QHoverEvent *event);
    // Feedback in the editor's coordinates.
    virtual void paint(QPainter *painter);
    // Drops an outline that is being drawn and still incomplete (the Escape key); the result
    // path stays as it is.
    virtual void abandon();

protected:
    void setPath(const QPainterPath &path) { m_path = path; }
    // Draws an outline given in editor coordinates as the tools show the shape being drawn: a
    // white cosmetic line under black dashes of 3 on, 3 off.
    static void paintOutline(QPainter *painter, const QPainterPath &outline);

private:
    ZCanvasHost *m_editor = nullptr;
    QPainterPath m_path;
};
