#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>

class ZCanvasEditor;

// A brush of the raster canvas editor: the brush-tip picture and the stroke settings that the
// editor's sample stroke (ZCanvasEditor::brushPreview()) paints with. A brush is no item: the
// editor owns its brushes. Every setting is announced by the one signal penChanged(); a write
// that leaves the value unchanged emits nothing.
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
    explicit ZAbstractBrush(ZCanvasEditor *editor);
    ~ZAbstractBrush() override;

    ZCanvasEditor *editor() const { return m_editor; }
    // The picture decoded from the source; null until a source loaded.
    QImage brushImage() const { return m_image; }

    QUrl source() const { return m_source; }
    // Takes url when its local file loads as a picture of non-zero size (source and picture
    // change together); otherwise the old source and picture stay. penChanged() is emitted
    // in both cases, but not when url is the current source.
    void setSource(const QUrl &url);
    double span() const { return m_span; }
    void setSpan(double span);
    int brushSize() const { return m_brushSize; }
    void setBrushSize(int size);
    int flow() const { return m_flow; }
    void setFlow(int flow);
    int angle() const { return m_angle; }
    void setAngle(int angle);
    int sizeOffset() const { return m_sizeOffset; }
    void setSizeOffset(int value);
    int flowOffset() const { return m_flowOffset; }
    void setFlowOffset(int value);
    int angleOffset() const { return m_angleOffset; }
    void setAngleOffset(int value);
    int posOffset() const { return m_posOffset; }
    void setPosOffset(int value);
    int hueOffset() const { return m_hueOffset; }
    void setHueOffset(int value);
    int satOffset() const { return m_satOffset; }
    void setSatOffset(int value);
    int valueOffset() const { return m_valueOffset; }
    void setValueOffset(int value);
    bool deepen() const { return m_deepen; }
    void setDeepen(bool deepen);

signals:
    void penChanged();

private:
    void setInt(int &member, int value);

    QPointer<ZCanvasEditor> m_editor;
    QImage m_image;
    QUrl m_source;
    double m_span = 0;
    int m_brushSize = 10;
    int m_flow = 100;
    int m_angle = 0;
    int m_sizeOffset = 0;
    int m_flowOffset = 0;
    int m_angleOffset = 0;
    int m_posOffset = 0;
    int m_hueOffset = 0;
    int m_satOffset = 0;
    int m_valueOffset = 0;
    bool m_deepen = false;
};
