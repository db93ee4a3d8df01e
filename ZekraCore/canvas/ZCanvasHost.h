#pragma once

#include "document/ZEditor.h"
#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>
#include <QRect>

class ZAbstractBrush;
class ZCanvas;
class ZCanvasRasterHistory;
class ZCanvasSelection;

// What the brushes, the region tools and the canvas editor's parts need of the editor they
// work for: the canvas and raster to paint into, the mapping of event positions, the record of
// changed pixels, the selection, the pen colour, the editing modes and the matting settings.
// The canvas editor implements it; depending on this class instead of the editor lets the
// editor include its brushes and parts without them including it back.
class ZEKRACORE_EXPORT ZCanvasHost : public ZEditor
{
    Q_OBJECT

public:
    enum EditorMode {
        Normal = 0,
        Eraser = 1,
        Smear = 2,
        Select = 3,
        MattingPixel = 4,
        MattingShape = 5,
        MattingFill = 6
    };
    Q_ENUM(EditorMode)
    enum OperatorMode { Replace = 0, Unite = 1, Intersect = 2, Substract = 3 };
    Q_ENUM(OperatorMode)
    enum DrawToolMode { Rectangle = 0, Ellipse = 1, Polygon = 2, Bezier = 3, Magic = 4, Lasso = 5 };
    Q_ENUM(DrawToolMode)

    ZCanvasHost(const QString &name, QQuickItem *parent);

    // The most recently constructed canvas editor, null once it is gone (see
    // ZCanvasEditor::instance()).
    static ZCanvasHost *instance();

    // The current brush; null in a mode that has none.
    virtual ZAbstractBrush *brush() const = 0;
    // Lets every brush carry out a change of pixels still waiting for a worker's result
    // (ZCanvasBrushSet::settle()).
    virtual void settleBrushes() = 0;
    // Set when the current brush picture has more than one colour.
    virtual void setBrushImageColoured(bool coloured) = 0;

    // The edited canvas and its raster to paint into in place (see ZCanvasEditor).
    virtual ZCanvas *canvas() const = 0;
    virtual QImage *raster() const = 0;
    virtual bool isPreviewing() const = 0;
    // Where the pointer was at the event before.
    virtual QPointF previousPoint() const = 0;
    virtual QPointF mapToCanvas(const QPointF &point) const = 0;
    virtual QPointF mapToCanvasLocal(const QPointF &point) const = 0;
    virtual QPointF mapFromCanvas(const QPointF &point) const = 0;
    virtual ZCanvasRasterHistory &rasterHistory() = 0;
    virtual bool canEdit(int x, int y) const = 0;
    virtual bool paintsWithBrushOutline() const = 0;
    virtual void brushOutlineChanged() = 0;
    // Schedules a repaint of rect, or of the whole overlay for a null rect.
    virtual void update(const QRect &rect = QRect()) = 0;

    // The selection (canvas item coordinates).
    virtual ZCanvasSelection &canvasSelection() = 0;
    virtual QPainterPath selection() const = 0;
    virtual bool hasSelection() const = 0;
    virtual void setSelection(const QPainterPath &path, bool computeRegion) = 0;
    virtual QPoint moveSelection(const QPoint &offset) = 0;

    // The pen colour, the modes and the matting settings the editor's properties show.
    virtual QColor color() const = 0;
    virtual void setColor(const QColor &color) = 0;
    virtual int mode() const = 0;
    virtual OperatorMode operatorMode() const = 0;
    virtual DrawToolMode drawToolMode() const = 0;
    virtual void setDrawToolMode(DrawToolMode mode) = 0;
    virtual bool isMobile() const = 0;
    virtual QColor fillColor() const = 0;
    virtual int mattingChanel() const = 0;
    virtual int tracingTol() const = 0;
    virtual int mattingHueTol() const = 0;
    virtual void setMattingHueTol(int value) = 0;
    virtual int mattingSatTol() const = 0;
    virtual void setMattingSatTol(int value) = 0;
    virtual int mattingValTol() const = 0;
    virtual void setMattingValTol(int value) = 0;
    virtual int mattingRedTol() const = 0;
    virtual void setMattingRedTol(int value) = 0;
    virtual int mattingGreenTol() const = 0;
    virtual void setMattingGreenTol(int value) = 0;
    virtual int mattingBlueTol() const = 0;
    virtual void setMattingBlueTol(int value) = 0;

signals:
    void drawToolChanged();

protected:
    // Makes host the one instance() gives, or clears it when host is null.
    static void setInstance(ZCanvasHost *host);
};
