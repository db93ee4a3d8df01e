#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QObject>
#include <QUrl>

class ZAbstractBrush;
class ZCanvasHost;

// The canvas editor's brushes and region tools, one of which is current by the editing mode,
// and the values of the current brush's pen that the editor's properties show. A brush that
// changes its pen while current is told on as the values shown that differ.
class ZEKRACORE_EXPORT ZCanvasBrushSet : public QObject
{
    Q_OBJECT

public:
    // The pen values the editor shows, as flags of shownPenChanged().
    enum PenValue {
        Source = 1 << 0,
        Span = 1 << 1,
        BrushSize = 1 << 2,
        Flow = 1 << 3,
        Angle = 1 << 4,
        SizeOffset = 1 << 5,
        AngleOffset = 1 << 6,
        FlowOffset = 1 << 7,
        PosOffset = 1 << 8,
        HueOffset = 1 << 9,
        SatOffset = 1 << 10,
        ValueOffset = 1 << 11
    };

    // The brushes are editor's; makeBrushes() makes them.
    explicit ZCanvasBrushSet(ZCanvasHost *editor);
    // Deletes the brushes still held.
    ~ZCanvasBrushSet() override;

    // Makes editor's six brushes, in the order normal, eraser, smear, sponge (deepening),
    // select, tracing; the normal brush becomes current. The brushes work on the editor while
    // they are made, so the editor calls this once it is whole.
    void makeBrushes();
    // Deletes the brushes; none is current after.
    void deleteBrushes();

    QList<ZAbstractBrush *> brushes() const { return m_brushes; }
    // Null in a mode that has none.
    ZAbstractBrush *current() const { return m_current; }
    // Makes the brush of an editing mode current: Normal, Eraser and Smear their own, Select
    // the selection brush, the three matting modes the tracing brush, any other none. The
    // values shown are taken from it without a signal.
    void choose(int mode);
    // Lets every brush carry out a change of pixels still waiting for a worker's result
    // (ZAbstractBrush::settle()): done before new input, before the raster changes otherwise
    // and before the editor leaves its canvas. Nothing while the brush preview paints.
    void settle();
    // Lets the colour-region brush keep its thread's heap while it is current on a canvas.
    void keepRegionHeap(bool onCanvas);
    // Forgets the outlines the selection brush is drawing: the canvas they were drawn on is
    // gone.
    void dropGestures();
    // Set when the current brush picture has more than one colour (it paints its own colours).
    bool imageColoured() const { return m_imageColoured; }
    void setImageColoured(bool coloured) { m_imageColoured = coloured; }

signals:
    // The current brush changed its pen: values holds the PenValue flags of the values shown
    // that differ from before.
    void shownPenChanged(int values);

private:
    struct Pen
    {
        QUrl source;
        double span = 0;
        int brushSize = 0;
        int flow = 0;
        int angle = 0;
        int sizeOffset = 0;
        int angleOffset = 0;
        int flowOffset = 0;
        int posOffset = 0;
        int hueOffset = 0;
        int satOffset = 0;
        int valueOffset = 0;
    };
    // The current brush's values; zeros and an empty URL without one.
    Pen currentPen() const;
    void onPenChanged();

    ZCanvasHost *m_editor = nullptr;
    QList<ZAbstractBrush *> m_brushes;
    ZAbstractBrush *m_current = nullptr;
    Pen m_shown;
    bool m_imageColoured = false;
};
