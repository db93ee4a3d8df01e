#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QBrush>
#include <QColor>
#include <QJsonObject>
#include <QMetaObject>
#include <QObject>
#include <QPen>
#include <QUrl>

#include <functional>

#include "visuals/ZGradientParaFill.h"
#include "visuals/ZGradientParaPen.h"
#include "visuals/ZPenBrushSettings.h"

class ZLineArrow;
class ZStyleShape;

// The whole style of a shape as a value: the pen, the pen background, fill and background
// brushes, the two textures, the pen's and the fill's gradient parameters, the line-end
// arrows and the settings of the pen brush that stamps an image along the outline (the
// ZStyleShape values of the same names). The style previews paint it, the format painter and
// the shape-style command carry it; the saved shape styles of the library
// (ZShapeStyleTemplate) are such a style and announce its changes. Built without data it is an
// empty style: default pen and brushes, no arrow heads, no pen brush, an invalid stamp colour
// and every number 0.
//
// The setters of the pen, the three brushes and the two textures announce the change
// (styleChanged); the stamp settings change silently.
class ZEKRACORE_EXPORT ZShapeStyleData
{
public:
    // owner, when given, becomes the parent of the arrow heads' object; the style deletes that
    // object either way.
    explicit ZShapeStyleData(QObject *owner = nullptr);
    virtual ~ZShapeStyleData();
    ZShapeStyleData(const ZShapeStyleData &) = delete;
    ZShapeStyleData &operator=(const ZShapeStyleData &) = delete;

    QPen pen() const { return m_pen; }
    void setPen(const QPen &pen);
    QBrush penBackground() const { return m_penBackground; }
    void setPenBackground(const QBrush &brush);
    QBrush brush() const { return m_brush; }
    void setBrush(const QBrush &brush);
    QBrush background() const { return m_background; }
    void setBackground(const QBrush &brush);

    // The arrow heads of the style, an object the style owns.
    ZLineArrow *lineArrow() const { return m_lineArrow; }

    // All the pen brush's settings as one record.
    const ZPenBrushSettings &penBrushSettings() const { return m_penBrush; }
    bool usePenBrush() const { return m_penBrush.usePenBrush; }
    void setUsePenBrush(bool use) { m_penBrush.usePenBrush = use; }
    QColor color() const { return m_penBrush.color; }
    void setColor(const QColor &color) { m_penBrush.color = color; }
    QUrl source() const { return m_penBrush.source; }
    void setSource(const QUrl &source) { m_penBrush.source = source; }
    // Kept as a whole number: the integer part of a finite value (limited to the int range);
    // a value that is not finite is ignored.
    double span() const { return m_penBrush.span; }
    void setSpan(double span);
    int brushSize() const { return m_penBrush.brushSize; }
    void setBrushSize(int size) { m_penBrush.brushSize = size; }
    int flow() const { return m_penBrush.flow; }
    void setFlow(int flow) { m_penBrush.flow = flow; }
    bool isTanDirection() const { return m_penBrush.isTanDirection; }
    void setIsTanDirection(bool tangent) { m_penBrush.isTanDirection = tangent; }
    int angle() const { return m_penBrush.angle; }
    void setAngle(int angle) { m_penBrush.angle = angle; }
    int sizeOffset() const { return m_penBrush.sizeOffset; }
    void setSizeOffset(int offset) { m_penBrush.sizeOffset = offset; }
    int angleOffset() const { return m_penBrush.angleOffset; }
    void setAngleOffset(int offset) { m_penBrush.angleOffset = offset; }
    int posOffset() const { return m_penBrush.posOffset; }
    void setPosOffset(int offset) { m_penBrush.posOffset = offset; }
    int flowOffset() const { return m_penBrush.flowOffset; }
    void setFlowOffset(int offset) { m_penBrush.flowOffset = offset; }
    int hueOffset() const { return m_penBrush.hueOffset; }
    void setHueOffset(int offset) { m_penBrush.hueOffset = offset; }
    int satOffset() const { return m_penBrush.satOffset; }
    void setSatOffset(int offset) { m_penBrush.satOffset = offset; }
    int valueOffset() const { return m_penBrush.valueOffset; }
    void setValueOffset(int offset) { m_penBrush.valueOffset = offset; }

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
    // parameters and every pen-brush setting (the span cut to its integer part). Announces
    // nothing. Nothing for null.
    void collectFromShape(ZStyleShape *shape);
    // Puts the style onto shape through its setters, so the shape announces every change: the
    // arrow heads into its geometry (when it has one), then pen, pen background, brush, the
    // two textures, background, the gradient parameters and the pen-brush settings. Nothing
    // for null.
    void applyOnShape(ZStyleShape *shape) const;
    // Takes every style value of other: a copy that applies the same style. Announces the
    // change. Nothing for null.
    void copyStyleFrom(const ZShapeStyleData *other);

    // Read and write the style's keys of a saved style's entry, everything but the stamp
    // image: "pen", "brush", "background", "pen_back" base64 QDataStream texts;
    // "fillGradientPara" / "penGradientPara" the gradient parameter texts, written only while
    // the fill brush / the pen's brush is a linear, radial or conical gradient, and read only
    // when present and not empty; "lineArrow" (ZLineArrow::onSerialize); "usePenBrush",
    // "isTanDirection" bools; "color" base64 QDataStream text (empty gives an invalid colour);
    // "span", "brushSize", "flow", "angle", "sizeOffset", "angleOffset", "posOffset",
    // "flowOffset", "hueOffset", "satOffset", "valOffset" integers (any finite JSON number,
    // truncated and limited to the int range; anything else 0). Reading announces nothing.
    void readStyle(const QJsonObject &json);
    void writeStyle(QJsonObject &json) const;

    // The entry of this style as a saved style writes it without a library folder (the
    // clipboard's form): the style keys, "source" the stamp image as an absolute path, and a
    // library item's own keys empty ("name", "guid", "icon" empty texts, "system" false).
    QJsonObject detachedEntry() const;
    // Reads the style keys and the stamp image (an absolute path) of such an entry; the
    // library item's keys are ignored. Announces nothing.
    void readDetachedEntry(const QJsonObject &json);

    // Has slot called, in receiver's thread and while receiver lives, whenever the style
    // announces a change. A plain value announces nothing and gives no connection.
    virtual QMetaObject::Connection connectChanged(QObject *receiver,
                                                   const std::function<void()> &slot);

protected:
    // Called after each announced change.
    virtual void styleChanged() { }

private:
    QPen m_pen;
    QBrush m_penBackground;
    QBrush m_brush;
    QBrush m_background;
    ZLineArrow *m_lineArrow;
    ZPenBrushSettings m_penBrush;
    QUrl m_fillTexture;
    QUrl m_penFillTexture;
    ZGradientParaFill m_fillGradientPara;
    ZGradientParaPen m_penGradientPara;
};

// QObjects that carry a style (the saved shape styles) are found with
// qobject_cast<ZShapeStyleData *>.
Q_DECLARE_INTERFACE(ZShapeStyleData, "zekra.ZShapeStyleData")
