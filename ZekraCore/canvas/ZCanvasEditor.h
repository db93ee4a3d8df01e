#pragma once

#include "document/ZEditor.h"
#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>

class ZAbstractBrush;

// The on-page editor of a raster canvas, with the tool name "Canvas Editor". It keeps the
// paint colour and the editing mode, and one brush per painting or region mode; the current
// brush follows the mode. It paints nothing onto the canvas: what it paints is the sample
// stroke of its current brush (brushPreview()), which the resource library's brush
// collections take, with the brush, from the page view's current tool.
//
// The most recently constructed editor is instance().
class ZEKRACORE_EXPORT ZCanvasEditor : public ZEditor
{
    Q_OBJECT
    // The current brush; null in a mode that has none. Announced by modeChanged().
    Q_PROPERTY(QObject *brush READ brushObject NOTIFY modeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // An EditorMode value.
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY modeChanged)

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

    // The size of the sample stroke that brushPreview() renders.
    static constexpr int PreviewWidth = 200;
    static constexpr int PreviewHeight = 70;

    explicit ZCanvasEditor(QQuickItem *parent = nullptr);
    // Deletes the brushes; instance() becomes null when this was it.
    ~ZCanvasEditor() override;

    // The most recently constructed editor, null once it is destroyed.
    static ZCanvasEditor *instance();

    ZAbstractBrush *brush() const { return m_brush; }
    // The editor's brushes, in the order normal, eraser, smear, sponge, select, tracing.
    QList<ZAbstractBrush *> brushes() const { return m_brushes; }

    // Initially opaque black.
    QColor color() const { return m_color; }
    // Emits colorChanged when the colour differs.
    void setColor(const QColor &color);

    // Initially Normal.
    int mode() const { return m_mode; }
    // Nothing when mode is the current mode. Normal, Eraser and Smear choose their own brush,
    // Select the selection brush and the three matting modes the tracing brush; any other
    // value leaves no current brush. Emits colorChanged, then modeChanged.
    void setMode(int mode);

    // A sample stroke of the current brush in the colour opaque black, from (50, 35) to
    // (160, 35) on a transparent 200 x 70 picture (ARGB32, premultiplied): dabs of the brush
    // picture scaled to brushSize, rotated by angle, at flow opacity, every span pixels
    // (at least one pixel apart). Without brush or brush picture the picture stays
    // transparent.
    Q_INVOKABLE QImage brushPreview() const;

signals:
    void colorChanged();
    void modeChanged();

private:
    QObject *brushObject() const;

    QColor m_color = QColor(0, 0, 0, 255);
    int m_mode = Normal;
    ZAbstractBrush *m_brush = nullptr;
    QList<ZAbstractBrush *> m_brushes;
};
