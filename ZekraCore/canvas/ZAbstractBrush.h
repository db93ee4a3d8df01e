#pragma once

#include "canvas/ZDabImage.h"
#include "resource/ZCanvasPen.h"
#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>

#include <optional>

class QHoverEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class ZCanvas;
class ZCanvasHost;

// A brush of the raster canvas editor: the brush-tip picture and the stroke settings (its
// pen), and the handlers the editor passes its input to. A brush is no item: the editor owns
// its brushes, and a painting brush changes the edited canvas's raster in place, telling the
// editor each rectangle before it changes (so the stroke's history step keeps the pixels) and
// growing the editor's dirty rectangle. Every setting is announced by the one signal
// penChanged(); a write that leaves the value unchanged emits nothing.
//
// A new brush takes the first of the library's default brushes as its tip picture.
class ZEKRACORE_EXPORT ZAbstractBrush : public QObject
{
    Q_OBJECT
    // The local file URL of the brush-tip picture.
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY penChanged)
    // The distance in raster pixels between two dabs of a stroke.
    Q_PROPERTY(double span READ span WRITE setSpan NOTIFY penChanged)
    // The dab width in raster pixels, 1..200.
    Q_PROPERTY(int brushSize READ brushSize WRITE setBrushSize NOTIFY penChanged)
    // The opacity in percent, 1..100.
    Q_PROPERTY(int flow READ flow WRITE setFlow NOTIFY penChanged)
    // The dab rotation in degrees.
    Q_PROPERTY(int angle READ angle WRITE setAngle NOTIFY penChanged)
    // Jitter amplitudes: size in pixels, flow in percent points, angle in degrees.
    Q_PROPERTY(int sizeOffset READ sizeOffset WRITE setSizeOffset NOTIFY penChanged)
    Q_PROPERTY(int flowOffset READ flowOffset WRITE setFlowOffset NOTIFY penChanged)
    Q_PROPERTY(int angleOffset READ angleOffset WRITE setAngleOffset NOTIFY penChanged)
    // Position jitter in percent of brushSize, 0..1000.
    Q_PROPERTY(int posOffset READ posOffset WRITE setPosOffset NOTIFY penChanged)
    // Colour jitter in percent of the range, each 0..100.
    Q_PROPERTY(int hueOffset READ hueOffset WRITE setHueOffset NOTIFY penChanged)
    Q_PROPERTY(int satOffset READ satOffset WRITE setSatOffset NOTIFY penChanged)
    Q_PROPERTY(int valueOffset READ valueOffset WRITE setValueOffset NOTIFY penChanged)
    Q_PROPERTY(bool deepen READ deepen WRITE setDeepen NOTIFY penChanged)

public:
    // editor may be null. The source becomes the "brush" URL of the first entry of the
    // library's default brushes when there is one (and the core runs); then brushSize becomes
    // 30 and span 1.0.
    explicit ZAbstractBrush(ZCanvasHost *editor);
    ~ZAbstractBrush() override;

    ZCanvasHost *editor() const;
    // The picture decoded from the source; null until a source loaded.
    QImage brushImage() const { return m_image; }
    // The traced outline of the brush picture in its pixels (the editor draws it at the
    // mouse); empty without picture. Traced the first time it is asked for: tracing opens the
    // vision module, which a start that draws no brush does not need.
    QPainterPath outline() const;
    // True when the brush picture has more than one colour among its visible pixels: such a
    // brush paints in its own colours, tinted by the paint colour's alpha.
    bool isImageColoured() const { return m_imageColoured; }

    ZCanvasPen pen() const { return m_pen; }
    // Takes every field of pen and the picture of its source (the old picture stays when it
    // does not load or is too large), then emits penChanged(). The paint colour is left as it is.
    void setPen(const ZCanvasPen &pen);

    QUrl source() const { return m_pen.source; }
    // The largest brush picture taken, a side.
    static constexpr int MaxImageSide = 4096;

    // Takes url when its local file loads as a picture of non-zero size up to MaxImageSide a
    // side (source and picture change together); otherwise the old source and picture stay.
    // penChanged() is emitted in both cases, but not when url is the current source. A
    // many-coloured picture turns an opaque paint colour of the editor transparent, so that the
    // brush paints in its own colours.
    void setSource(const QUrl &url);
    double span() const { return m_pen.span; }
    void setSpan(double span);
    int brushSize() const { return m_pen.brushSize; }
    void setBrushSize(int size);
    int flow() const { return m_pen.flow; }
    void setFlow(int flow);
    int angle() const { return m_pen.angle; }
    void setAngle(int angle);
    int sizeOffset() const { return m_pen.sizeOffset; }
    void setSizeOffset(int value);
    int flowOffset() const { return m_pen.flowOffset; }
    void setFlowOffset(int value);
    int angleOffset() const { return m_pen.angleOffset; }
    void setAngleOffset(int value);
    int posOffset() const { return m_pen.posOffset; }
    void setPosOffset(int value);
    int hueOffset() const { return m_pen.hueOffset; }
    void setHueOffset(int value);
    int satOffset() const { return m_pen.satOffset; }
    void setSatOffset(int value);
    int valueOffset() const { return m_pen.valueOffset; }
    void setValueOffset(int value);
    bool deepen() const { return m_pen.deepen; }
    void setDeepen(bool deepen);

    // The generator the jitter draws from. A press seeds it from the clock, or with the
    // fixed seed when one is set (the same stroke then paints the same pixels).
    QRandomGenerator &random() { return m_random; }
    void setFixedSeed(std::optional<quint32> seed) { m_fixedSeed = seed; }

    // renderDab() of the brush picture with parameters; the last dab is kept and handed out
    // again while the parameters and the picture stay the same.
    QImage dab(const ZDabParameters &parameters);

    // Input from the editor. weight is always 1. The base handlers do nothing.
    virtual void keyPressEvent(QKeyEvent *event);
    virtual void keyReleaseEvent(QKeyEvent *event);
    virtual void mousePressEvent(QMouseEvent *event, qreal weight);
    virtual void mouseMoveEvent(QMouseEvent *event, qreal weight);
    virtual void mouseReleaseEvent(QMouseEvent *event, qreal weight);
    virtual void mouseDoubleClickEvent(QMouseEvent *event);
    virtual void hoverMoveEvent(QHoverEvent *event);
    // Feedback drawn over the canvas in the editor's coordinates.
    virtual void paint(QPainter *painter);
    // The page view's delete command while this brush is current.
    virtual void onDeleteSelection();
    // Carries out at once a change of pixels still waiting for work on another thread, so that
    // what comes next (input, leaving the editor, an undo) follows it. The base does nothing.
    virtual void settle();

    // The rectangle of raster pixels that a dab of size centred at centre covers: from the
    // centre less half the size, truncated toward zero.
    static QRect dabRect(const QSize &size, const QPointF &centre);

signals:
    void penChanged();

protected:
    // The canvas the editor edits; null without editor or canvas.
    ZCanvas *canvas() const;
    // The last mouse position in raster pixels, as the editor keeps it (the stroke's previous
    // point while a move is handled).
    QPointF previousPoint() const;
    // The position of event in raster pixels.
    QPointF rasterPosition(const QMouseEvent *event) const;
    // Tells the editor that the pixels of rect (clipped to raster) are about to change.
    void aboutToPaint(const QRect &rect, const QImage &raster);
    // Grows the editor's dirty rectangle by rect.
    void growDirty(const QRect &rect);
    // The dab of this brush in the editor's paint colour (makeDabImage()).
    QImage makeDab(bool useFlow, bool jitter);
    // Seeds the generator for a new stroke.
    void seedForStroke();
    // position moved by the position jitter (posOffset percent of brushSize), drawn from the
    // generator, x first.
    QPointF jitterPosition(const QPointF &position);
    // Calls change(pixel, alpha) for each premultiplied raster pixel of inside (raster pixels,
    // within raster) that lies under a dab pixel of alpha above 0, the dab placed at centre
    // (dabRect()); alpha is that dab pixel's, and change edits the pixel in place.
    template <typename Change>
    static void changeUnderDab(QImage &raster, const QImage &dab, const QPointF &centre,
                               const QRect &inside, Change change);

private:
    void setInt(int &member, int value);
    // Takes image as the brush picture and traces its outline; tells the editor.
    void takeImage(const QImage &image);
    // Gives the editor this brush's outline and colour flag while it is the current brush.
    void tellEditor();
    void repaintEditor();

    QPointer<ZCanvasHost> m_editor;
    ZCanvasPen m_pen;
    QImage m_image;
    // The outline, traced from m_image when m_outlineTraced is false.
    mutable QPainterPath m_outline;
    mutable bool m_outlineTraced = true;
    bool m_imageColoured = false;
    QRandomGenerator m_random;
    std::optional<quint32> m_fixedSeed;
    ZDabParameters m_dabParameters;
    QImage m_dab;
};

template <typename Change>
void ZAbstractBrush::changeUnderDab(QImage &raster, const QImage &dab, const QPointF &centre,
                                    const QRect &inside, Change change)
{
    const QPoint offset = dabRect(dab.size(), centre).topLeft();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(raster.scanLine(y));
        const QRgb *dabLine = reinterpret_cast<const QRgb *>(dab.constScanLine(y - offset.y()));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const int alpha = qAlpha(dabLine[x - offset.x()]);
            if (alpha != 0)
                change(line[x], alpha);
        }
    }
}

// True when image has two visible pixels (alpha above 0) of a different red, green or blue.
ZEKRACORE_EXPORT bool isMultiColouredImage(const QImage &image);

// The dab of brush in paintColour. With jitter, size, angle, flow, hue, saturation and
// lightness are drawn from the brush's generator in that order, each (r - 0.5) times its
// amplitude with r uniform in [0, 1); without it they are the pen's own. A jittered size
// above MaxDabSize is taken as MaxDabSize. useFlow applies the
// pen's flow (plus its jitter, clamped to 1..100); otherwise the dab is at full flow.
ZEKRACORE_EXPORT QImage makeDabImage(ZAbstractBrush *brush, const QColor &paintColour, bool useFlow,
                                     bool jitter);
