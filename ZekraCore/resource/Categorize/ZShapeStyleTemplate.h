#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QBrush>
#include <QColor>
#include <QObject>
#include <QPen>
#include <QUrl>

#include "visuals/ZGradientParaFill.h"
#include "visuals/ZGradientParaPen.h"

class ZLineArrow;
class ZStyleShape;

// A saved shape style, as the resource library keeps it and the style previews paint it: the
// pen, the pen background, fill and background brushes, the line-end arrows and the settings
// of the pen brush that stamps an image along the outline (the ZStyleShape values of the same
// names). Built with no parent and no data it is an empty style: default pen and brushes, no
// pen brush, an invalid stamp colour and every number 0.
//
// The setters of the pen and the three brushes emit dataChanged; the stamp settings change
// silently.
class ZEKRACORE_EXPORT ZShapeStyleTemplate : public QObject
{
    Q_OBJECT

public:
    explicit ZShapeStyleTemplate(QObject *parent = nullptr);
    ~ZShapeStyleTemplate() override;

    QPen pen() const { return m_pen; }
    void setPen(const QPen &pen);
    QBrush penBackground() const { return m_penBackground; }
    void setPenBackground(const QBrush &brush);
    QBrush brush() const { return m_brush; }
    void setBrush(const QBrush &brush);
    QBrush background() const { return m_background; }
    void setBackground(const QBrush &brush);

    // The arrow heads of the style, a child object owned by the template.
    ZLineArrow *lineArrow() const { return m_lineArrow; }

    bool usePenBrush() const { return m_usePenBrush; }
    void setUsePenBrush(bool use) { m_usePenBrush = use; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    QUrl source() const { return m_source; }
    void setSource(const QUrl &source) { m_source = source; }
    // Kept as a whole number: the integer part of a finite value (limited to the int range);
    // a value that is not finite is ignored.
    double span() const { return m_span; }
    void setSpan(double span);
    int brushSize() const { return m_brushSize; }
    void setBrushSize(int size) { m_brushSize = size; }
    int flow() const { return m_flow; }
    void setFlow(int flow) { m_flow = flow; }
    bool isTanDirection() const { return m_isTanDirection; }
    void setIsTanDirection(bool tangent) { m_isTanDirection = tangent; }
    int angle() const { return m_angle; }
    void setAngle(int angle) { m_angle = angle; }
    int sizeOffset() const { return m_sizeOffset; }
    void setSizeOffset(int offset) { m_sizeOffset = offset; }
    int angleOffset() const { return m_angleOffset; }
    void setAngleOffset(int offset) { m_angleOffset = offset; }
    int posOffset() const { return m_posOffset; }
    void setPosOffset(int offset) { m_posOffset = offset; }
    int flowOffset() const { return m_flowOffset; }
    void setFlowOffset(int offset) { m_flowOffset = offset; }
    int hueOffset() const { return m_hueOffset; }
    void setHueOffset(int offset) { m_hueOffset = offset; }
    int satOffset() const { return m_satOffset; }
    void setSatOffset(int offset) { m_satOffset = offset; }
    int valueOffset() const { return m_valueOffset; }
    void setValueOffset(int offset) { m_valueOffset = offset; }

signals:
    void dataChanged();

private:
    QPen m_pen;
    QBrush m_penBackground;
    QBrush m_brush;
    QBrush m_background;
    ZLineArrow *m_lineArrow;
    bool m_usePenBrush = false;
    QColor m_color;
    QUrl m_source;
    int m_span = 0;
    int m_brushSize = 0;
    int m_flow = 0;
    bool m_isTanDirection = false;
    int m_angle = 0;
    int m_sizeOffset = 0;
    int m_angleOffset = 0;
    int m_posOffset = 0;
    int m_flowOffset = 0;
    int m_hueOffset = 0;
    int m_satOffset = 0;
    int m_valueOffset = 0;

    // ---- the whole style of a shape ---------------------------------------------------------
public:
    // A carrier of shape's style (the format painter, format copying and the shape-style
    // command use it): collectFromShape(shape). The shape must not be null.
    explicit ZShapeStyleTemplate(ZStyleShape *shape, QObject *parent = nullptr);

    // The image files of the fill's and the pen's texture brushes (kept in memory only).
    QUrl fillTexture() const { return m_fillTexture; }
    void setFillTexture(const QUrl &url);
    QUrl penFillTexture() const { return m_penFillTexture; }
    void setPenFillTexture(const QUrl &url);
    // The parameters the fill and pen gradients are built from.
    ZGradientParaFill fillGradientPara() const { return m_fillGradientPara; }
    ZGradientParaPen penGradientPara() const { return m_penGradientPara; }

    // Takes the style of shape: the arrow heads of its geometry (none without a geometry), pen,
    // pen background, brush, background, the two textures, the pen's and the fill's gradient
    // parameters and every pen-brush setting (the span cut to its integer part). Emits
    // nothing. Nothing for null.
    void collectFromShape(ZStyleShape *shape);
    // Puts the style onto shape through its setters, so the shape announces every change: the
    // arrow heads into its geometry (when it has one), then pen, pen background, brush, the
    // two textures, background, the gradient parameters and the pen-brush settings. Nothing
    // for null.
    void applyOnShape(ZStyleShape *shape) const;
    // Takes every style value of other (not its name or GUID): a copy that applies the same
    // style. Nothing for null.
    void copyStyleFrom(const ZShapeStyleTemplate *other);

private:
    QUrl m_fillTexture;
    QUrl m_penFillTexture;
    ZGradientParaFill m_fillGradientPara;
    ZGradientParaPen m_penGradientPara;
};
