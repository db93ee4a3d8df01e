/*
 * Holds one shape's complete look as a value and moves it between shapes, other styles and JSON. A
 * style is filled by collectFromShape, copyStyleFrom or readStyle and handed on by applyOnShape or
 * writeStyle; the detached-entry pair wraps the JSON pair and adds the stamp image's path. The
 * pen, brush and texture setters and copyStyleFrom end in the styleChanged hook, while collecting
 * and reading stay silent, so code that must announce those does it itself afterwards.
 */
#include "visuals/ZShapeStyleData.h"

#include "document/geometry/ZGeometry.h"
#include "document/geometry/ZLineArrow.h"
#include "document/storage/ZValueString.h"
#include "runtime/ZTruncatedInt.h"
#include "visuals/ZGradientPara.h"
#include "visuals/ZStyleShape.h"

#include <QJsonValue>

#include <cmath>

namespace {

// Decides whether writeStyle saves gradient parameters: solid, pattern and texture brushes have
// none worth writing.
bool isGradient(const QBrush &brush)
{
    const Qt::BrushStyle style = brush.style();
    return style == Qt::LinearGradientPattern || style == Qt::RadialGradientPattern ||
        style == Qt::ConicalGradientPattern;
}

// Any JSON number: a finite one truncated and limited to the int range; anything else 0.
int readInt(const QJsonValue &value)
{
    // Text, bools and missing keys count as 0, even a text such as "12"; 7.9 gives 7 and -7.9
    // gives -7.
    const double number = value.toDouble(0);
    return std::isfinite(number) ? zTruncatedInt(number) : 0;
}

} // namespace

// With an owner, the style must be destroyed before the owner deletes its children, or the
// destructor would delete the arrow object a second time. Deleted first, the object leaves its
// parent's child list by itself.
ZShapeStyleData::ZShapeStyleData(QObject *owner) : m_lineArrow(new ZLineArrow(owner)) { }

ZShapeStyleData::~ZShapeStyleData()
{
    delete m_lineArrow;
}

void ZShapeStyleData::setPen(const QPen &pen)
{
    // Nothing is compared here, so setting an equal pen announces a change too.
    m_pen = pen;
    styleChanged();
}

void ZShapeStyleData::setPenBackground(const QBrush &brush)
{
    m_penBackground = brush;
    styleChanged();
}

void ZShapeStyleData::setBrush(const QBrush &brush)
{
    m_brush = brush;
    styleChanged();
}

void ZShapeStyleData::setBackground(const QBrush &brush)
{
    m_background = brush;
    styleChanged();
}

void ZShapeStyleData::setSpan(double span)
{
    // The check comes first because NaN and infinity have no integer part; the old span then
    // stays. 3.9 is kept as 3.
    if (std::isfinite(span))
        m_penBrush.span = zTruncatedInt(span);
}

void ZShapeStyleData::setFillTexture(const QUrl &url)
{
    m_fillTexture = url;
    styleChanged();
}

void ZShapeStyleData::setPenFillTexture(const QUrl &url)
{
    m_penFillTexture = url;
    styleChanged();
}

void ZShapeStyleData::collectFromShape(ZStyleShape *shape)
{
    if (!shape)
        return;
    const ZGeometry *geometry = shape->geometry();
    if (geometry && geometry->lineArrow())
        m_lineArrow->copyFrom(*geometry->lineArrow());
    else
        m_lineArrow->copyFrom(ZLineArrow());
    m_pen = shape->pen();
    m_penBackground = shape->penBackground();
    m_brush = shape->brush();
    m_background = shape->background();
    m_fillTexture = shape->fillTexture();
    m_penFillTexture = shape->penFillTexture();
    m_penGradientPara = shape->penGradientPara();
    m_fillGradientPara = shape->fillGradientPara();
    // The stamp settings come over as one record, but applyOnShape sets them one by one: a field
    // added to the record needs its own line there.
    m_penBrush = shape->penBrushSettings();
}

void ZShapeStyleData::applyOnShape(ZStyleShape *shape) const
{
    if (!shape)
        return;
    // Through the geometry's setters, which store the values in its arrow object and have the
    // shape draw the heads anew.
    if (ZGeometry *geometry = shape->geometry()) {
        geometry->setArrowBeginType(m_lineArrow->beginType());
        geometry->setArrowEndType(m_lineArrow->endType());
        geometry->setArrowBeginSize(m_lineArrow->beginSize());
        geometry->setArrowEndSize(m_lineArrow->endSize());
    }
    shape->setPen(m_pen);
    shape->setPenBackground(m_penBackground);
    shape->setBrush(m_brush);
    shape->setFillTexture(m_fillTexture);
    shape->setPenFillTexture(m_penFillTexture);
    shape->setBackground(m_background);
    shape->setPenGradientPara(m_penGradientPara);
    shape->setFillGradientPara(m_fillGradientPara);
    shape->setUsePenBrush(m_penBrush.usePenBrush);
    shape->setColor(m_penBrush.color);
    shape->setSource(m_penBrush.source);
    shape->setSpan(m_penBrush.span);
    shape->setBrushSize(m_penBrush.brushSize);
    shape->setFlow(m_penBrush.flow);
    shape->setIsTanDirection(m_penBrush.isTanDirection);
    shape->setAngle(m_penBrush.angle);
    shape->setSizeOffset(m_penBrush.sizeOffset);
    shape->setAngleOffset(m_penBrush.angleOffset);
    shape->setPosOffset(m_penBrush.posOffset);
    shape->setFlowOffset(m_penBrush.flowOffset);
    shape->setHueOffset(m_penBrush.hueOffset);
    shape->setSatOffset(m_penBrush.satOffset);
    shape->setValueOffset(m_penBrush.valueOffset);
}

void ZShapeStyleData::copyStyleFrom(const ZShapeStyleData *other)
{
    if (!other || other == this)
        return;
    // The contents are copied, not the pointer, since each style deletes its own arrow object.
    m_lineArrow->copyFrom(*other->m_lineArrow);
    m_pen = other->m_pen;
    m_penBackground = other->m_penBackground;
    m_brush = other->m_brush;
    m_background = other->m_background;
    m_fillTexture = other->m_fillTexture;
    m_penFillTexture = other->m_penFillTexture;
    m_penGradientPara = other->m_penGradientPara;
    m_fillGradientPara = other->m_fillGradientPara;
    m_penBrush = other->m_penBrush;
    // One announcement after the last value, so a listener finds the complete new style.
    styleChanged();
}

void ZShapeStyleData::readStyle(const QJsonObject &json)
{
    m_pen = zss::penFromBase64(json.value(QLatin1String("pen")).toString());
    m_brush = zss::brushFromBase64(json.value(QLatin1String("brush")).toString());
    m_background = zss::brushFromBase64(json.value(QLatin1String("background")).toString());
    m_penBackground = zss::brushFromBase64(json.value(QLatin1String("pen_back")).toString());
    const QString fillPara = json.value(QLatin1String("fillGradientPara")).toString();
    // Without a text the parameters this style already had remain, so reading into a used style
    // can keep old ones.
    if (!fillPara.isEmpty())
        zss::gradientParaFromString(fillPara, m_fillGradientPara);
    const QString penPara = json.value(QLatin1String("penGradientPara")).toString();
    if (!penPara.isEmpty())
        zss::gradientParaFromString(penPara, m_penGradientPara);
    // onSerialize serves both directions and takes a modifiable object, hence the copy of the
    // const input.
    QJsonObject arrows = json;
    m_lineArrow->onSerialize(arrows, true);
    m_penBrush.usePenBrush = json.value(QLatin1String("usePenBrush")).toBool(false);
    m_penBrush.readStampKeys(json, readInt);
}

void ZShapeStyleData::writeStyle(QJsonObject &json) const
{
    json.insert(QStringLiteral("pen"), zss::penToBase64(m_pen));
    json.insert(QStringLiteral("brush"), zss::brushToBase64(m_brush));
    json.insert(QStringLiteral("background"), zss::brushToBase64(m_background));
    json.insert(QStringLiteral("pen_back"), zss::brushToBase64(m_penBackground));
    if (isGradient(m_brush))
        json.insert(QStringLiteral("fillGradientPara"),
                    zss::gradientParaToString(m_fillGradientPara));
    // The pen's gradient sits in the pen's own brush, not in the pen background.
    if (isGradient(m_pen.brush()))
        json.insert(QStringLiteral("penGradientPara"),
                    zss::gradientParaToString(m_penGradientPara));
    m_lineArrow->onSerialize(json, false);
    json.insert(QStringLiteral("usePenBrush"), m_penBrush.usePenBrush);
    m_penBrush.writeStampKeys(json);
}

QJsonObject ZShapeStyleData::detachedEntry() const
{
    QJsonObject json;
    json.insert(QStringLiteral("name"), QString());
    json.insert(QStringLiteral("guid"), QString());
    json.insert(QStringLiteral("icon"), QString());
    json.insert(QStringLiteral("system"), false);
    writeStyle(json);
    // toLocalFile gives an empty text for a URL that is not a local file, so such a stamp image
    // does not survive the round trip.
    json.insert(QStringLiteral("source"), m_penBrush.source.toLocalFile());
    return json;
}

void ZShapeStyleData::readDetachedEntry(const QJsonObject &json)
{
    readStyle(json);
    // Assigned even when the key is missing, which clears an earlier stamp image.
    m_penBrush.source = QUrl::fromLocalFile(json.value(QLatin1String("source")).toString());
}

QMetaObject::Connection ZShapeStyleData::connectChanged(QObject *, const std::function<void()> &)
{
    // A default connection tests as false, so callers can tell that slot will not be called.
    return QMetaObject::Connection();
}
