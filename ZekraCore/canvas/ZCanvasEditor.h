#pragma once

#include "canvas/ZCanvasBrushSet.h"
#include "canvas/ZCanvasHost.h"
#include "canvas/ZCanvasInput.h"
#include "canvas/ZCanvasRasterHistory.h"
#include "canvas/ZCanvasSelection.h"
#include "canvas/ZSelectionOutline.h"
#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QUrl>

#include <atomic>

class QHoverEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QTouchEvent;
class ZAbstractBrush;
class ZCanvas;
class ZExplorer;

// The on-page editor of a raster canvas, with the tool name "Canvas Editor": a page-view tool
// that keeps the QML interface of the canvas panel (the paint and fill colours, the matting
// settings, the editing mode and the current brush's parameters) and passes the work on to
// objects of their own:
// - brushSet(): the brushes and region tools, the one of the current mode, and the pen values
//   its properties show (the brush-parameter properties read and write the current brush);
// - rasterHistory(): what the brushes and operations change in the raster, each stroke or
//   operation one history step, and the dirty rectangle repainted after every event;
// - canvasSelection() and selectionOutline(): the selection, the outline being drawn and
//   their marching ants on the overlay.
// The editor itself forwards the page view's input to the current brush and draws its overlay
// (canvas frame, selection outline, brush outline).
//
// What the brushes paint goes into the edited canvas's raster in place. Everything painted
// from a press to its release (or until the stroke ends otherwise: the editor is uninstalled,
// the mouse grab is lost, the mode changes) becomes one history step; a stroke that changes no
// pixel pushes none.
//
// Leaving the editor writes a changed raster into a new file (the canvas takes its URL) and
// releases it; a raster whose write fails stays loaded.
//
// The most recently constructed editor is instance().
class ZEKRACORE_EXPORT ZCanvasEditor : public ZCanvasHost
{
    Q_OBJECT
    // The current brush; null in a mode that has none. Announced by modeChanged().
    Q_PROPERTY(QObject *brush READ brushObject NOTIFY modeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(double span READ span WRITE setSpan NOTIFY spanChanged)
    Q_PROPERTY(int brushSize READ brushSize WRITE setBrushSize NOTIFY brushSizeChanged)
    Q_PROPERTY(int flow READ flow WRITE setFlow NOTIFY flowChanged)
    Q_PROPERTY(int angle READ angle WRITE setAngle NOTIFY angleChanged)
    Q_PROPERTY(int sizeOffset READ sizeOffset WRITE setSizeOffset NOTIFY sizeOffsetChanged)
    Q_PROPERTY(int angleOffset READ angleOffset WRITE setAngleOffset NOTIFY angleOffsetChanged)
    Q_PROPERTY(int flowOffset READ flowOffset WRITE setFlowOffset NOTIFY flowOffsetChanged)
    Q_PROPERTY(int posOffset READ posOffset WRITE setPosOffset NOTIFY posOffsetChanged)
    Q_PROPERTY(int hueOffset READ hueOffset WRITE setHueOffset NOTIFY hueOffsetChanged)
    Q_PROPERTY(int satOffset READ satOffset WRITE setSatOffset NOTIFY satOffsetChanged)
    Q_PROPERTY(int valueOffset READ valueOffset WRITE setValueOffset NOTIFY valueOffsetChanged)
    Q_PROPERTY(
        int mattingChanel READ mattingChanel WRITE setMattingChanel NOTIFY mattingChanelChanged)
    Q_PROPERTY(
        int mattingHueTol READ mattingHueTol WRITE setMattingHueTol NOTIFY mattingHueTolChanged)
    Q_PROPERTY(
        int mattingSatTol READ mattingSatTol WRITE setMattingSatTol NOTIFY mattingSatTolChanged)
    Q_PROPERTY(
        int mattingValTol READ mattingValTol WRITE setMattingValTol NOTIFY mattingValTolChanged)
    Q_PROPERTY(
        int mattingRedTol READ mattingRedTol WRITE setMattingRedTol NOTIFY mattingRedTolChanged)
    Q_PROPERTY(int mattingGreenTol READ mattingGreenTol WRITE setMattingGreenTol NOTIFY
                   mattingGreenTolChanged)
    Q_PROPERTY(
        int mattingBlueTol READ mattingBlueTol WRITE setMattingBlueTol NOTIFY mattingBlueTolChanged)
    Q_PROPERTY(int tracingTol READ tracingTol WRITE setTracingTol NOTIFY tracingTolChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY fillColorChanged)
    // An EditorMode value.
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(ZCanvasHost::OperatorMode operatorMode READ operatorMode WRITE setOperatorMode NOTIFY
                   operatorModeChanged)
    Q_PROPERTY(ZCanvasHost::DrawToolMode drawToolMode READ drawToolMode WRITE setDrawToolMode NOTIFY
                   drawToolChanged)

public:
    // The editing modes are ZCanvasHost's: EditorMode, OperatorMode, DrawToolMode.

    // The size of the sample stroke that brushPreview() renders.
    static constexpr int PreviewWidth = 200;
    static constexpr int PreviewHeight = 70;

    explicit ZCanvasEditor(QQuickItem *parent = nullptr);
    // Closes an open stroke, waits for a running region task and deletes the brushes;
    // instance() becomes null when this was it.
    ~ZCanvasEditor() override;

    // The most recently constructed editor, null once it is destroyed.
    static ZCanvasEditor *instance();

    ZAbstractBrush *brush() const override { return m_brushSet.current(); }
    // The editor's brushes and region tools, the current one and the pen values shown.
    ZCanvasBrushSet &brushSet() { return m_brushSet; }
    void settleBrushes() override { m_brushSet.settle(); }
    void setBrushImageColoured(bool coloured) override { m_brushSet.setImageColoured(coloured); }

    // --- What the brushes work on ---
    // The edited canvas: the private preview canvas while brushPreview() runs, else the target
    // when it is a canvas; null otherwise.
    ZCanvas *canvas() const override;
    // The edited canvas's raster to paint into in place; null without canvas or loaded raster.
    QImage *raster() const override;
    // The pointer and keys over the editor, and where the pointer was.
    ZCanvasInput &input() { return m_input; }
    QPointF previousPoint() const override { return m_input.previousPoint(); }
    // An event position (editor coordinates) in the canvas item's own coordinates, and in
    // canvas-local raster coordinates.
    QPointF mapToCanvas(const QPointF &point) const override;
    QPointF mapToCanvasLocal(const QPointF &point) const override;
    QPointF mapFromCanvas(const QPointF &point) const override;
    // The record of what the brushes and operations do to the raster: the stroke under way,
    // the dirty rectangle and the undo point.
    ZCanvasRasterHistory &rasterHistory() override { return m_raster; }
    // Whether the brush preview paints: the edited canvas is then the preview's own.
    bool isPreviewing() const override { return !m_previewCanvas.isNull(); }
    // The point (editor coordinates) lies in the canvas's box and, with a selection, in it.
    bool canEdit(int x, int y) const override;

    // Whether the current mode's brush outline is drawn at the pointer: Normal, Eraser, Smear.
    bool paintsWithBrushOutline() const override;
    // The outline of the current brush picture in its pixels, drawn at the pointer.
    QPainterPath brushOutline() const;
    // The current brush's outline changed: the editor draws it again.
    void brushOutlineChanged() override;

    // The dab of the current brush in the paint colour (makeDabImage() of ZAbstractBrush.h):
    // useFlow applies the flow, jitter draws the jitter from the brush's generator. Null without
    // brush or for a size below 1.
    QImage makeDabImage(bool useFlow, bool jitter);

    // --- Selection ---
    // The selection, the outline being drawn and the crawl (canvas item coordinates).
    ZCanvasSelection &canvasSelection() override { return m_selection; }
    // Draws the selection on the overlay.
    ZSelectionOutline &selectionOutline() { return m_outline; }
    // The selection's outline (canvas item coordinates); a pixel selection is traced.
    QPainterPath selection() const override { return m_selection.outline(); }
    bool hasSelection() const override { return !m_selection.isEmpty(); }
    // Stores path (canvas item coordinates) as the selection; computeRegion starts the
    // pixel-aligned region on a worker thread, which replaces the selection when it arrives (a
    // task started earlier is no longer awaited). A selection that is not empty starts the
    // crawl.
    void setSelection(const QPainterPath &path, bool computeRegion) override;
    // Moves the selection by whole pixels, as far as it stays inside the canvas's box (see
    // ZCanvasSelection::move); gives the offset applied.
    QPoint moveSelection(const QPoint &offset) override;

    // --- Properties ---
    QColor color() const override { return m_color; }
    void setColor(const QColor &color) override;
    QUrl source() const;
    void setSource(const QUrl &source);
    double span() const;
    void setSpan(double span);
    int brushSize() const;
    void setBrushSize(int size);
    int flow() const;
    void setFlow(int flow);
    int angle() const;
    void setAngle(int angle);
    int sizeOffset() const;
    void setSizeOffset(int value);
    int angleOffset() const;
    void setAngleOffset(int value);
    int flowOffset() const;
    void setFlowOffset(int value);
    int posOffset() const;
    void setPosOffset(int value);
    int hueOffset() const;
    void setHueOffset(int value);
    int satOffset() const;
    void setSatOffset(int value);
    int valueOffset() const;
    void setValueOffset(int value);
    int mattingChanel() const override { return m_matting.chanel; }
    void setMattingChanel(int value);
    int mattingHueTol() const override { return m_matting.hueTol; }
    void setMattingHueTol(int value) override;
    int mattingSatTol() const override { return m_matting.satTol; }
    void setMattingSatTol(int value) override;
    int mattingValTol() const override { return m_matting.valTol; }
    void setMattingValTol(int value) override;
    int mattingRedTol() const override { return m_matting.redTol; }
    void setMattingRedTol(int value) override;
    int mattingGreenTol() const override { return m_matting.greenTol; }
    void setMattingGreenTol(int value) override;
    int mattingBlueTol() const override { return m_matting.blueTol; }
    void setMattingBlueTol(int value) override;
    int tracingTol() const override { return m_matting.tracingTol; }
    void setTracingTol(int value);
    QColor fillColor() const override { return m_fillColor; }
    void setFillColor(const QColor &color);
    // Initially Normal.
    int mode() const override { return m_mode; }
    // Nothing when mode is the current mode. Normal, Eraser and Smear choose their own brush,
    // Select the selection brush (the canvas then draws without antialiasing) and the three
    // matting modes the tracing brush, each with its cursor; any other value leaves no
    // current brush. Emits the brush-parameter signals and colorChanged, then modeChanged.
    void setMode(int mode);
    OperatorMode operatorMode() const override { return m_operatorMode; }
    void setOperatorMode(OperatorMode mode);
    DrawToolMode drawToolMode() const override { return m_drawToolMode; }
    // Always stored and announced, also when equal.
    void setDrawToolMode(DrawToolMode mode) override;
    bool isMobile() const override { return m_mobile; }
    // How the current tool is used, as the status bar shows it while the editor is in use:
    // the drawing tool's text in the Select mode, empty otherwise.
    QString toolHint() const;
    // The control size given by setIsMobileVersion(), shared by the process.
    static int controlSize();

    // --- Invokable operations ---
    // Removes the overlay and keeps a press outside the canvas on the editor.
    Q_INVOKABLE void setIsMobileVersion(int ctrlSize);
    // Puts the raster of the last setUndoPoint() back, with its size, as one history step;
    // false without canvas or undo point. The point stays, so a second call restores the same
    // pixels again.
    Q_INVOKABLE bool undo();
    Q_INVOKABLE void setUndoPoint();
    // Fills the whole raster with color, as one history step.
    Q_INVOKABLE void clearByColor(const QColor &color);
    // The picture of the local file url becomes the raster as one history step; the box takes
    // the picture's size, and undoing the step puts the old raster and size back. A file that
    // gives no picture changes nothing; the canvas's file URL stays.
    Q_INVOKABLE void load(const QUrl &url);
    // Writes the raster into the local file url as PNG; false when it could not.
    Q_INVOKABLE bool save(const QUrl &url);
    Q_INVOKABLE void mobileMousePressEvent(int x, int y);
    Q_INVOKABLE void mobileMouseMoveEvent(int x, int y);
    Q_INVOKABLE void mobileMouseReleaseEvent(int x, int y);
    // Recomputes the corner and handle points of the canvas's box.
    Q_INVOKABLE void updateAuxPoint();
    // Changes nothing.
    Q_INVOKABLE void resizeCanvas(const QRect &size);
    // A sample stroke of the current brush in opaque black from (50, 35) to (160, 35) on a
    // private transparent 200 x 70 raster, painted by the brush's own press and move. Neither
    // the page view nor the history changes; the paint colour is restored.
    Q_INVOKABLE QImage brushPreview();

    // The corner points of the canvas's box in editor coordinates (top-left, top-right,
    // bottom-right, bottom-left) and the eight handle points.
    QList<QPointF> cornerPoints() const { return m_corners; }
    QList<QPointF> handlePoints() const { return m_handles; }

    bool enableDelete() const override;
    // Schedules a repaint of rect, or of the whole overlay for a null rect. A whole repaint
    // still waiting for its frame stays whole when a rect (the outline's crawl strip, a
    // brush's outline) is asked for after it.
    void update(const QRect &rect = QRect()) override;
    void paint(QPainter *painter) override;
    // Loads the canvas's raster and sets up the current mode again.
    void onInstall(ZExplorer *view) override;
    // Closes the stroke, writes a changed raster into a new file and releases the raster.
    void onUninstall(ZExplorer *view) override;

signals:
    void sourceChanged();
    void colorChanged();
    void spanChanged();
    void brushSizeChanged();
    void flowChanged();
    void angleChanged();
    void sizeOffsetChanged();
    void angleOffsetChanged();
    void posOffsetChanged();
    void flowOffsetChanged();
    void hueOffsetChanged();
    void satOffsetChanged();
    void valueOffsetChanged();
    void modeChanged();
    void mattingChanelChanged();
    void mattingHueTolChanged();
    void mattingSatTolChanged();
    void mattingValTolChanged();
    void mattingRedTolChanged();
    void mattingGreenTolChanged();
    void mattingBlueTolChanged();
    void tracingTolChanged();
    void fillColorChanged();
    void operatorModeChanged();

public slots:
    void onTargetChanged();
    // Lets the colour-region brush keep its thread's heap while it is chosen on a canvas.
    void updateRegionHeap();
    void onTargetBBXChanged();
    void onTimer();
    void onFutureFinished();
    void onDeleteContent();

protected:
    // A shortcut of the interface (a key with Ctrl, Alt or Meta: Ctrl+Z, Ctrl+S) acts on the
    // history and the pixels as they are: before it runs, what the stroke under way painted
    // becomes its step and a fill waiting for its region is made. The shortcut itself is left
    // to the interface.
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void touchEvent(QTouchEvent *event) override;

private:
    QObject *brushObject() const;
    // The current brush changed its pen: announces the properties whose values differ.
    void onShownPenChanged(int values);
    void setClamped(int &member, int value, int low, int high, void (ZCanvasEditor::*signal)());
    // Shows toolHint() in the status bar, or takes back the hint shown before when there is
    // none; other messages are left alone.
    void showToolHint();
    // Drops the selection and the outline being drawn: they belong to the canvas left.
    void dropSelection();
    // The strip of the overlay (editor coordinates) that the selection outline covers; empty
    // without selection.
    QRect selectionStrip() const;
    // Gives a canvas without a local file a file of its own.
    void ensureCanvasFile(ZCanvas *canvas);
    void paintOverlay(QPainter *painter);
    void paintBrushOutline(QPainter *painter);

    QColor m_color = QColor(0, 0, 0, 255);
    int m_mode = Normal;
    // The matting channel and tolerances that the region tools read.
    struct Matting
    {
        int chanel = 2;
        int hueTol = 15;
        int satTol = 15;
        int valTol = 15;
        int redTol = 15;
        int greenTol = 15;
        int blueTol = 15;
        int tracingTol = 80;
    };
    Matting m_matting;
    QList<QPointF> m_handles;
    QList<QPointF> m_corners;
    // Whether the status bar shows a hint of this editor.
    bool m_hintShown = false;
    QColor m_fillColor = QColor(0, 0, 0, 255);
    QPointer<ZCanvas> m_previewCanvas;
    // Set by a whole-overlay update, cleared by the paint that carries it out.
    std::atomic<bool> m_wholeUpdatePending { false };
    OperatorMode m_operatorMode = Replace;
    DrawToolMode m_drawToolMode = Rectangle;
    bool m_mobile = false;
    QPointer<ZCanvas> m_boundCanvas;
    QMetaObject::Connection m_bbxConnection;
    ZCanvasBrushSet m_brushSet;
    ZCanvasInput m_input;
    ZCanvasRasterHistory m_raster;
    ZCanvasSelection m_selection;
    ZSelectionOutline m_outline;
};
