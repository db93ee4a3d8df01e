/*
 * Holds the fill, stroke, gradient and pen-brush settings of a styled shape and makes each change
 * reach the painter, the style report and the listeners. A typical setter checks its value, stores
 * it and calls one of the announce functions, which run the shape's own reactions before emitting
 * the signal. Gradients come in as a list of five numbers followed by stops, become a parameter
 * record and a QBrush, and are turned back into such a list when read. Several changes can be
 * bundled between holdUpdates() and releaseUpdates(), which does the pending work once. The shape
 * is registered with the page view's refit from construction to destruction.
 */
#include "visuals/ZStyleShape.h"

#include "document/ZPage.h"
#include "document/ZPropertyEditState.h"
#include "document/ZSymbol.h"
#include "document/geometry/ZGeometry.h"
#include "runtime/ZTruncatedInt.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/ZGradientPara.h"
#include "visuals/ZPageViewHost.h"
#include "visuals/ZStylePainterRefit.h"

#include <QConicalGradient>
#include <QLineF>
#include <QMap>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVariantMap>

#include <cmath>
#include <limits>
#include <utility>

namespace {

const QColor kShapeFillColor(128, 200, 200, 255);

// Setters compare doubles exactly or with Qt's fuzzy comparison; qFuzzyCompare alone never
// finds 0 equal to 0.
bool fuzzyEqual(double a, double b)
{
    return a == b || qFuzzyCompare(a, b);
}

bool isBrushStyleValue(int style)
{
    return style >= Qt::NoBrush && style <= Qt::TexturePattern;
}

// The five parameters of a gradient list, or false when the list is too short or one of them
// is no finite number (or the type lies outside the int range).
template <typename Para> bool paraFromList(const QVariantList &list, Para &para)
{
    // The record is written only after all the checks have passed, so a refused list leaves the
    // caller's parameters as they were.
    if (list.size() < 5)
        return false;
    for (int i = 0; i < 5; ++i) {
        if (!std::isfinite(list.at(i).toDouble()))
            return false;
    }
    const double type = list.at(0).toDouble();
    if (type < double(std::numeric_limits<int>::min()) ||
        type > double(std::numeric_limits<int>::max()))
        return false;
    para.type = list.at(0).toInt();
    para.angle = list.at(1).toDouble();
    para.indent = list.at(2).toDouble();
    para.locationX = list.at(3).toDouble();
    para.locationY = list.at(4).toDouble();
    return true;
}

// The gradient brush the parameters and stops of list describe; false for a type that builds
// none. radialDivisor turns the indent into the radial radius.
template <typename Para>
bool gradientBrush(const Para &para, const QVariantList &list, double radialDivisor, QBrush *brush)
{
    const QPointF location(para.locationX, para.locationY);
    switch (para.type) {
    case 0:
    case 3: {
        // Types 0 and 3 share the same axis; type 3 only lays its stops out twice, the second time
        // mirrored.
        QLinearGradient linear = ZStyleShape::makeLinearGradient(para.angle, para.indent,
                                                                 para.locationX, para.locationY);
        ZStyleShape::applyGradientStops(linear, list, para.type == 3);
        *brush = QBrush(linear);
        return true;
    }
    case 1: {
        // An indent of 100 gives a radius of 0.5 of the box with the fill's divisor of 200, and
        // 1.0 with the pen's 100. The focal point is the centre itself.
        QRadialGradient radial(location, para.indent / radialDivisor, location);
        radial.setCoordinateMode(QGradient::ObjectBoundingMode);
        ZStyleShape::applyGradientStops(radial, list, false);
        *brush = QBrush(radial);
        return true;
    }
    case 2: {
        // Qt counts conical angles counter-clockwise from three o'clock. Subtracting from 450 (a
        // full turn plus 90) makes angle 0 start at the top and larger angles turn clockwise: 90
        // gives 360, which is three o'clock.
        QConicalGradient conical(location, 450 - para.angle);
        conical.setCoordinateMode(QGradient::ObjectBoundingMode);
        ZStyleShape::applyGradientStops(conical, list, false);
        *brush = QBrush(conical);
        return true;
    }
    default:
        return false;
    }
}

template <typename Para> QVariantList gradientList(const QBrush &brush, const Para &para)
{
    const QGradient *gradient = brush.gradient();
    if (!gradient)
        return QVariantList();
    QVariantList list;
    switch (gradient->type()) {
    case QGradient::LinearGradient:
        // A linear brush does not tell whether its stops were mirrored, so the type comes from the
        // stored parameters; for the other two kinds the brush itself settles it.
        list << para.type;
        break;
    case QGradient::ConicalGradient:
        list << 2;
        break;
    case QGradient::RadialGradient:
        list << 1;
        break;
    default:
        return QVariantList();
    }
    list << para.angle << para.indent << para.locationX << para.locationY;
    ZStyleShape::appendGradientStops(*gradient, list, para.type);
    return list;
}

// The process-wide table of the custom dash styles, filled on first use.
const QMap<int, QVector<qreal>> &customDashTable()
{
    // The keys start above Qt::CustomDashLine (6), so one int can carry either a Qt pen style or
    // one of these patterns.
    static const QMap<int, QVector<qreal>> table = {
        { 7, { 0.0001, 2 } },
        { 8, { 0.0001, 3 } },
        { 9, { 0.0001, 4 } },
        { 10, { 0.0001, 5 } },
    };
    return table;
}

} // namespace

// ---- construction -----------------------------------------------------------------------------

ZStyleShape::ZStyleShape(bool collectStyle, ZSymbol *symbol)
    : ZShape(symbol), m_pen(QBrush(Qt::black), 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin),
      m_brush(kShapeFillColor, Qt::SolidPattern), m_collectStyle(collectStyle)
{
    // The view's steps reach the painter through the view's refit.
    ZPageViewHost *host = ZPageViewHost::installed();
    // Without an installed host there is no view, forView() gives null and the shape goes without
    // a refit; hence the null checks here and in the destructor.
    m_refit = ZStylePainterRefit::forView(host ? host->view() : nullptr);
    if (m_refit)
        m_refit->add(this);
    // The shape's own reactions to its style signals are called before each signal (see
    // announceStroke); the arrows are followed on the geometry (onGeometryChanged). The
    // painter is made when the shape is first shown (ensurePainter) and only it follows the
    // symbol. A shape made in a window was there before itemChange reached this class.
    requestPainter();
}

ZStyleShape::~ZStyleShape()
{
    // The refit keeps plain pointers to its shapes, so the shape has to leave before it is gone.
    if (m_refit)
        m_refit->remove(this);
}

// ---- announcing changes -----------------------------------------------------------------------

// The shape follows its own style signals as their first receivers did: the painter, the box,
// then the style report, before anyone else hears the signal. Calling them here instead of
// through connections spares every shape nine connections (a large import makes tens of
// thousands of shapes).

void ZStyleShape::announceStroke()
{
    forceUpdateView();
    onStrokeChanged();
    onStyleChanged();
    emit strokeChanged();
}

void ZStyleShape::announceFill()
{
    forceUpdateView();
    onStyleChanged();
    emit fillChanged();
}

void ZStyleShape::announceBackground()
{
    forceUpdateView();
    emit backGroundChanged();
}

void ZStyleShape::announcePenBrush()
{
    // No box update happens here: the setters whose value changes how far the stamps reach call
    // updateBBX() themselves before they announce.
    onStyleChanged();
    forceUpdateView();
    emit penBrushChanged();
}

void ZStyleShape::geometrySet()
{
    onGeometryChanged();
}

// ---- stroke -----------------------------------------------------------------------------------

void ZStyleShape::setPen(const QPen &pen)
{
    m_pen = pen;
    announceStroke();
}

void ZStyleShape::setPenBackground(const QBrush &brush)
{
    m_penBackground = brush;
    announceStroke();
}

void ZStyleShape::setStrokeColor(const QColor &color)
{
    // QPen::setColor would replace a pattern or texture brush by a solid one.
    QBrush brush = m_pen.brush();
    brush.setColor(color);
    m_pen.setBrush(brush);
    announceStroke();
}

int ZStyleShape::strokeStyle() const
{
    // A custom dash that matches no table entry gives -1, which setStrokeStyle() ignores, so
    // writing the value back does no harm to the pen.
    if (m_pen.style() == Qt::CustomDashLine)
        return customDashStyle(m_pen.dashPattern());
    return m_pen.style();
}

void ZStyleShape::setStrokeStyle(int style)
{
    // A table style such as 8 never equals the pen's own style, which is 6 for every custom dash,
    // so switching from 7 to 8 gets past this test.
    if (style < 0 || style == int(m_pen.style()))
        return;
    if (style < Qt::CustomDashLine) {
        m_pen.setStyle(static_cast<Qt::PenStyle>(style));
    } else {
        m_pen.setStyle(Qt::CustomDashLine);
        // Style 6 itself and numbers beyond the table have no pattern; the pen then becomes a
        // custom dash without one being set here.
        const QVector<qreal> pattern = customDashPattern(style);
        if (!pattern.isEmpty())
            m_pen.setDashPattern(pattern);
    }
    announceStroke();
}

void ZStyleShape::setLineWidth(double width)
{
    // Zero is allowed and makes a cosmetic pen, one pixel wide at any zoom. Values that are not
    // finite are refused first, since a NaN would pass both comparisons.
    if (!std::isfinite(width) || width < 0 || fuzzyEqual(m_pen.widthF(), width))
        return;
    m_pen.setWidthF(width);
    announceStroke();
}

bool ZStyleShape::roundPen() const
{
    // Cap and join must both be round; a pen with only one of them round counts as not round.
    return m_pen.capStyle() == Qt::RoundCap && m_pen.joinStyle() == Qt::RoundJoin;
}

void ZStyleShape::setRoundPen(bool round)
{
    // Turning it off sets a flat cap and a miter join whatever the pen had before, which is why
    // undo goes through ZRoundPenEditState below.
    m_pen.setCapStyle(round ? Qt::RoundCap : Qt::FlatCap);
    m_pen.setJoinStyle(round ? Qt::RoundJoin : Qt::MiterJoin);
    announceStroke();
}

void ZStyleShape::setPenFillStyle(int style)
{
    // Only values of Qt::BrushStyle; QBrush itself refuses the gradient and texture styles,
    // which need more than a style value.
    if (isBrushStyleValue(style)) {
        QBrush brush = m_pen.brush();
        brush.setStyle(static_cast<Qt::BrushStyle>(style));
        m_pen.setBrush(brush);
    }
    announceStroke();
}

void ZStyleShape::setPenBackgroundColor(const QColor &color)
{
    // Setting a colour alone would leave a missing background invisible, so it becomes solid
    // first. A background that already has a pattern keeps it.
    if (m_penBackground.style() == Qt::NoBrush)
        m_penBackground.setStyle(Qt::SolidPattern);
    m_penBackground.setColor(color);
    announceStroke();
}

QUrl ZStyleShape::penFillTexture() const
{
    // m_penTexture may outlive the texture, for example after setPen() with a plain pen, so the
    // brush decides whether the URL still holds.
    return m_pen.brush().style() == Qt::TexturePattern ? m_penTexture : QUrl();
}

void ZStyleShape::setPenFillTexture(const QUrl &url)
{
    if (!url.isLocalFile())
        return;
    // The same URL is skipped only while the brush still shows a texture; after a change to
    // another style it has to be loaded again.
    if (url == m_penTexture && m_pen.brush().style() == Qt::TexturePattern)
        return;
    m_pen.setBrush(QBrush(readStyleImage(url)));
    m_penTexture = url;
    announceStroke();
}

// ---- fill -------------------------------------------------------------------------------------

void ZStyleShape::setBrush(const QBrush &brush)
{
    m_brush = brush;
    announceFill();
}

void ZStyleShape::setBackground(const QBrush &brush)
{
    m_background = brush;
    announceBackground();
}

void ZStyleShape::setFillStyle(int style)
{
    if (isBrushStyleValue(style))
        m_brush.setStyle(static_cast<Qt::BrushStyle>(style));
    announceFill();
}

void ZStyleShape::setFillColor(const QColor &color)
{
    // Keeps the brush's style: unlike the background, a fill set to Qt::NoBrush stays empty when
    // it is given a colour.
    m_brush.setColor(color);
    announceFill();
}

void ZStyleShape::setBackgroundColor(const QColor &color)
{
    if (m_background.style() == Qt::NoBrush)
        m_background.setStyle(Qt::SolidPattern);
    m_background.setColor(color);
    announceBackground();
}

QUrl ZStyleShape::fillTexture() const
{
    return m_brush.style() == Qt::TexturePattern ? m_fillTexture : QUrl();
}

void ZStyleShape::setFillTexture(const QUrl &url)
{
    if (!url.isLocalFile())
        return;
    if (url == m_fillTexture && m_brush.style() == Qt::TexturePattern)
        return;
    m_brush.setTextureImage(readStyleImage(url));
    m_fillTexture = url;
    announceFill();
}

// ---- records ----------------------------------------------------------------------------------

ZStyleShape::Fill ZStyleShape::fill()
{
    // Clears a URL left over from an earlier texture before recording it, so that brush and URL
    // agree in the record. This is why the getter is not const.
    m_fillTexture = fillTexture();
    Fill record;
    record.brush = m_brush;
    record.background = m_background;
    record.texture = m_fillTexture;
    return record;
}

void ZStyleShape::setFill(const Fill &fill)
{
    m_brush = fill.brush;
    // Listeners to this first signal see the new brush together with the old background; only
    // after the next announcement do both match the record.
    announceFill();
    m_background = fill.background;
    announceBackground();
    // Comes last because it works on the brush just set. A record whose URL is no local file
    // leaves that brush as it is.
    setFillTexture(fill.texture);
}

ZStyleShape::Stroke ZStyleShape::stroke()
{
    m_penTexture = penFillTexture();
    Stroke record;
    record.pen = m_pen;
    record.penBackground = m_penBackground;
    record.texture = m_penTexture;
    return record;
}

void ZStyleShape::setStroke(const Stroke &stroke)
{
    m_pen = stroke.pen;
    // The pen is announced before its background is stored, so strokeChanged goes out at least
    // twice, the first time with the old pen background.
    announceStroke();
    m_penBackground = stroke.penBackground;
    announceStroke();
    setPenFillTexture(stroke.texture);
}

// ---- outline and style in one step ------------------------------------------------------------

bool ZStyleShape::setPathAndStyle(const QPainterPath &path, const QRectF &box, const QBrush &brush,
                                  const QPen &pen)
{
    // False means that nothing was changed: either the geometry is no ZShapePath, or a hold is
    // already running, whose owner will release it.
    auto *outline = qobject_cast<ZShapePath *>(geometry());
    if (!outline || m_holdUpdates)
        return false;
    // fillChanged and strokeChanged still go out during the hold; the box, painter and style work
    // left pending is done by releaseUpdates().
    m_holdUpdates = true;
    outline->setPath(path);
    outline->setRect(box);
    outline->resetEditorRect(box, false);
    m_brush = brush;
    announceFill();
    m_pen = pen;
    announceStroke();
    releaseUpdates();
    return true;
}

void ZStyleShape::holdUpdates()
{
    m_holdUpdates = true;
}

void ZStyleShape::releaseUpdates()
{
    // The hold is a flag, not a count: one release ends it however often holdUpdates() was called,
    // and a further release does nothing.
    if (!m_holdUpdates)
        return;
    // The hold and the pending flags are cleared before any work starts, so the calls below run
    // with the hold off and a request made during them is not wiped out afterwards.
    m_holdUpdates = false;
    const bool bbx = std::exchange(m_bbxPending, false);
    const bool view = std::exchange(m_viewPending, false);
    const bool style = std::exchange(m_stylePending, false);
    // When both are pending, only the box update runs, and no separate painter refresh follows it.
    if (bbx)
        updateBBX();
    else if (view)
        refreshPainter();
    if (style)
        onStyleChanged();
}

// ---- gradients --------------------------------------------------------------------------------

QVariantList ZStyleShape::gradient() const
{
    return gradientList(m_brush, m_fillGradientPara);
}

QVariantList ZStyleShape::penGradient() const
{
    return gradientList(m_pen.brush(), m_penGradientPara);
}

void ZStyleShape::setGradient(const QVariantList &list)
{
    if (!paraFromList(list, m_fillGradientPara))
        return;
    QBrush brush;
    // Builds into a local brush, so a type that gives no gradient leaves the shape's fill
    // untouched and unannounced.
    if (!gradientBrush(m_fillGradientPara, list, 200, &brush))
        return;
    m_brush = brush;
    announceFill();
}

void ZStyleShape::setPenGradient(const QVariantList &list)
{
    if (!paraFromList(list, m_penGradientPara))
        return;
    QBrush brush;
    if (!gradientBrush(m_penGradientPara, list, 100, &brush))
        return;
    m_pen.setBrush(brush);
    announceStroke();
}

void ZStyleShape::setFillGradientPara(const ZGradientParaFill &para)
{
    if (!para.isFinite())
        return;
    // Stores the parameters only; the brush keeps its gradient, and gradient() reports the new
    // values with the brush's existing stops.
    m_fillGradientPara = para;
    announceFill();
}

void ZStyleShape::setPenGradientPara(const ZGradientParaPen &para)
{
    if (!para.isFinite())
        return;
    m_penGradientPara = para;
    announceStroke();
}

QLinearGradient ZStyleShape::makeLinearGradient(double angle, double indent, double locationX,
                                                double locationY)
{
    // Worked out in a box of 100 by 100 units, then scaled to the object's box.
    const QPointF centre(50, 50);
    // For an angle outside 0..360 both points stay together, so the axis has no length.
    QPointF start(0, 0);
    QPointF end(0, 0);
    if (angle >= 0 && angle <= 360) {
        // The corners that lie first and last along the axis.
        QPointF first;
        QPointF last;
        // The quadrant decides which corner lies farthest back along the direction, so that the
        // axis, once projected, spans the whole box at any angle.
        if (angle <= 90) {
            first = QPointF(0, 0);
            last = QPointF(100, 100);
        } else if (angle <= 180) {
            first = QPointF(100, 0);
            last = QPointF(0, 100);
        } else if (angle <= 270) {
            first = QPointF(100, 100);
            last = QPointF(0, 0);
        } else {
            first = QPointF(0, 100);
            last = QPointF(100, 0);
        }
        // The angle turns clockwise on the screen; QLineF counts counter-clockwise.
        const QLineF unit = QLineF::fromPolar(1.0, -angle);
        const QPointF direction(unit.dx(), unit.dy());
        // Drops the corner onto the line through the centre. At angle 0 the corner (0, 0) lands on
        // (0, 50) and (100, 100) on (100, 50); at 45 degrees both corners already lie on the line
        // and stay put.
        const auto project = [&](const QPointF &corner) {
            const QPointF d = corner - centre;
            return centre + direction * QPointF::dotProduct(d, direction);
        };
        start = project(first);
        end = project(last);
    }
    // A location of 0.5 leaves the axis centred; 0.75 moves it by 50 units, half the box.
    const QPointF offset((locationX - 0.5) * 200, (locationY - 0.5) * 200);
    start += offset;
    end += offset;
    // The indent is the percentage of the axis that is kept. At angle 0 and location 0.5, indent
    // 100 runs from 0 to 1 across the box, while indent 50 cuts 25 units off each end and runs
    // from 0.25 to 0.75.
    const QPointF half = (end - start) * (1 - indent * 0.01) / 2;

    QLinearGradient gradient((start + half) / 100, (end - half) / 100);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    return gradient;
}

void ZStyleShape::applyGradientStops(QGradient &gradient, const QVariantList &list, bool mirrored)
{
    const auto addStop = [&gradient](double position, const QColor &color) {
        // QGradient drops positions outside 0..1 (with a warning) but would keep NaN.
        if (position >= 0 && position <= 1)
            gradient.setColorAt(position, color);
    };
    for (const QVariant &item : list) {
        // The five leading parameters are plain numbers, not lists, so the loop passes over them
        // and the full list can be handed in.
        if (!item.canConvert<QVariantList>())
            continue;
        const QVariantList stop = item.toList();
        if (stop.size() != 2)
            continue;
        const double position = stop.at(0).toDouble();
        const QColor color = stop.at(1).value<QColor>();
        if (!mirrored) {
            addStop(position, color);
            continue;
        }
        // Stops at 0 and 1 become 0 and 0.5 for the first half, then 1 and 0.500001 for the
        // second.
        addStop(position * 0.5, color);
        // The second half starts just after the first ends, so the turn stays sharp.
        addStop(position > 0.000001 ? 1 - position * 0.5 + 0.000001 : 1 - position * 0.5, color);
    }
}

void ZStyleShape::appendGradientStops(const QGradient &gradient, QVariantList &list, int type)
{
    const QGradientStops stops = gradient.stops();
    if (type == 3) {
        // Undoes the mirroring: of the stops 0, 0.5, 0.500001 and 1 the first two are kept and
        // doubled, which gives back 0 and 1. QGradient keeps its stops sorted, so the first half
        // of the list is the unmirrored one.
        const int half = stops.size() / 2;
        for (int i = 0; i < half; ++i)
            list << QVariant(QVariantList { stops.at(i).first * 2, stops.at(i).second });
        return;
    }
    for (const QGradientStop &stop : stops)
        list << QVariant(QVariantList { stop.first, stop.second });
}

// ---- pen brush --------------------------------------------------------------------------------

namespace {

// The step every pen-brush setter shares: stores value when it differs from member; true when
// it did (the setter then announces the change).
template <typename T> bool storeWhenChanged(T &member, const T &value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

void ZStyleShape::setUsePenBrush(bool use)
{
    if (!storeWhenChanged(m_penBrush.usePenBrush, use))
        return;
    // The box is renewed on switching off as well as on, because the stamps and the plain pen
    // reach differently far beyond the outline.
    updateBBX();
    emit usePenBrushChanged();
}

void ZStyleShape::setSource(const QUrl &url)
{
    if (!storeWhenChanged(m_penBrush.source, url))
        return;
    const QImage image = readStyleImage(url);
    // At full alpha tintStamp() would mix in the tint with a weight of 204 of 255 and bury the
    // image's own colours. A colour that is already partly transparent is left alone.
    if (!image.isNull() && isMultiColoured(image) && m_penBrush.color.alpha() == 255) {
        // A tint of alpha 0 leaves the stamp's own colours.
        m_penBrush.color.setAlpha(0);
        announcePenBrush();
    }
    announcePenBrush();
}

void ZStyleShape::setColor(const QColor &color)
{
    if (storeWhenChanged(m_penBrush.color, color))
        announcePenBrush();
}

// The settings that change how far the stamps reach beyond the outline also renew the box
// while the pen brush paints.
void ZStyleShape::setBrushSize(int size)
{
    // The value is limited before it is compared, so asking for 500 when the size is already 200
    // changes nothing and announces nothing.
    if (!storeWhenChanged(m_penBrush.brushSize, qBound(1, size, 200)))
        return;
    if (m_penBrush.usePenBrush)
        updateBBX();
    announcePenBrush();
}

void ZStyleShape::setSpan(double span)
{
    // Finiteness is tested before the conversion to a whole number. drawPenBrush() uses a tenth of
    // the stored value as the distance between stamps.
    if (std::isfinite(span) && storeWhenChanged(m_penBrush.span, zTruncatedInt(span)))
        announcePenBrush();
}

void ZStyleShape::setFlow(int flow)
{
    if (storeWhenChanged(m_penBrush.flow, qBound(1, flow, 100)))
        announcePenBrush();
}

void ZStyleShape::setIsTanDirection(bool tangent)
{
    if (storeWhenChanged(m_penBrush.isTanDirection, tangent))
        announcePenBrush();
}

void ZStyleShape::setAngle(int angle)
{
    if (storeWhenChanged(m_penBrush.angle, angle))
        announcePenBrush();
}

void ZStyleShape::setSizeOffset(int offset)
{
    if (!storeWhenChanged(m_penBrush.sizeOffset, offset))
        return;
    if (m_penBrush.usePenBrush)
        updateBBX();
    announcePenBrush();
}

void ZStyleShape::setAngleOffset(int offset)
{
    if (storeWhenChanged(m_penBrush.angleOffset, offset))
        announcePenBrush();
}

void ZStyleShape::setPosOffset(int offset)
{
    // Must not become negative, as drawPenBrush() takes random numbers modulo this value; 0
    // switches the shift off.
    if (!storeWhenChanged(m_penBrush.posOffset, qBound(0, offset, 1000)))
        return;
    if (m_penBrush.usePenBrush)
        updateBBX();
    announcePenBrush();
}

void ZStyleShape::setFlowOffset(int offset)
{
    if (storeWhenChanged(m_penBrush.flowOffset, offset))
        announcePenBrush();
}

void ZStyleShape::setHueOffset(int offset)
{
    // The limit of 100 stands for a shift of at most 0.5 of the component's range either way,
    // since the jitter covers half the offset on each side.
    if (storeWhenChanged(m_penBrush.hueOffset, qBound(0, offset, 100)))
        announcePenBrush();
}

void ZStyleShape::setSatOffset(int offset)
{
    if (storeWhenChanged(m_penBrush.satOffset, qBound(0, offset, 100)))
        announcePenBrush();
}

void ZStyleShape::setValueOffset(int offset)
{
    if (storeWhenChanged(m_penBrush.valueOffset, qBound(0, offset, 100)))
        announcePenBrush();
}

// ---- whole style ------------------------------------------------------------------------------

void ZStyleShape::copyStyleFrom(ZStyleShape *other)
{
    if (!other)
        return;
    // Copies the fields directly instead of going through the setters, which would each announce
    // and renew the box. The texture URLs travel with their brushes, so that fillTexture() and
    // penFillTexture() match what is painted.
    m_brush = other->m_brush;
    m_background = other->m_background;
    m_fillTexture = other->m_fillTexture;
    m_pen = other->m_pen;
    m_penBackground = other->m_penBackground;
    m_penTexture = other->m_penTexture;
    m_penBrush = other->m_penBrush;
    announceFill();
    updateBBX();
    refreshPainter();
}

void ZStyleShape::applyCreateStyle(const QVariant &args)
{
    // The fill stays on unless the arguments are a map whose "enableFill" entry says otherwise.
    bool enableFill = true;
    if (args.canConvert<QVariantMap>()) {
        const QVariantMap map = args.toMap();
        const auto found = map.constFind(QStringLiteral("enableFill"));
        if (found != map.constEnd())
            enableFill = found.value().toBool();
    }
    if (enableFill) {
        m_brush = QBrush(kShapeFillColor, Qt::SolidPattern);
    } else {
        // Only the style is removed; the colour stays in the brush and shows again once a visible
        // style is set.
        m_brush.setStyle(Qt::NoBrush);
    }
    m_background = QBrush();

    ZGeometry *shapeGeometry = geometry();
    // A geometry class may keep the outline of an open line on its closed shapes.
    const bool outlined =
        shapeGeometry && shapeGeometry->metaObject()->indexOfClassInfo("createOutlined") >= 0;
    // A closed shape starts without an outline unless its geometry class carries the
    // "createOutlined" class info. A shape without geometry counts as a line and gets the black
    // pen.
    if (shapeGeometry && shapeGeometry->isClosed() && !outlined) {
        QBrush penBrush = m_pen.brush();
        // Just the brush style goes; the pen keeps its width, dash and colour for when the outline
        // is turned on.
        penBrush.setStyle(Qt::NoBrush);
        m_pen.setBrush(penBrush);
    } else {
        m_pen.setBrush(QBrush(Qt::black, Qt::SolidPattern));
        m_pen.setWidthF(1.5);
    }
    m_penBackground = QBrush();
}

void ZStyleShape::stepCreate(const QVariant &args)
{
    // Sets the fields without announcing them; completeCreate() sets them again and then does
    // announce.
    applyCreateStyle(args);
}

void ZStyleShape::completeCreate(const QVariant &args)
{
    applyCreateStyle(args);
    announceFill();
    announceStroke();
    updateBBX();
    refreshPainter();
}

// ---- statics ----------------------------------------------------------------------------------

QVector<qreal> ZStyleShape::customDashPattern(int style)
{
    // An unknown style gives an empty pattern, which setStrokeStyle() takes as a sign to set none.
    return customDashTable().value(style);
}

int ZStyleShape::customDashStyle(const QVector<qreal> &pattern)
{
    const QMap<int, QVector<qreal>> &table = customDashTable();
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        const QVector<qreal> &entry = it.value();
        // Comparing the lengths first keeps the indexing below within both lists.
        if (entry.size() != pattern.size())
            continue;
        bool equal = true;
        for (int i = 0; i < entry.size() && equal; ++i)
            equal = fuzzyEqual(entry.at(i), pattern.at(i));
        if (equal)
            return it.key();
    }
    return -1;
}

QPen ZStyleShape::defaultStrokePen()
{
    QPen pen;
    pen.setWidthF(5);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

namespace {

// The pen's cap and join before an edit of "roundPen".
class ZRoundPenEditState : public ZPropertyEditState
{
public:
    // Copies the pen on construction, so the state has to be made before the edit is applied.
    explicit ZRoundPenEditState(ZStyleShape *shape) : m_shape(shape), m_before(shape->pen()) { }

    void undone() override
    {
        // The shape may have been deleted since the edit; the QPointer is then null and there is
        // nothing to restore.
        ZStyleShape *shape = m_shape.data();
        if (!shape)
            return;
        // Starts from the current pen and puts back just the cap and join, so a colour or width
        // changed in the meantime survives the undo.
        QPen pen = shape->pen();
        pen.setCapStyle(m_before.capStyle());
        pen.setJoinStyle(m_before.joinStyle());
        shape->setPen(pen);
    }

private:
    QPointer<ZStyleShape> m_shape;
    QPen m_before;
};

} // namespace

std::unique_ptr<ZPropertyEditState> ZStyleShape::propertyEditState(const QByteArray &property)
{
    // Only "roundPen" needs a state of its own, because its bool cannot tell a square cap or a
    // bevel join from the flat and miter pair; other properties go to the base class.
    if (property == "roundPen")
        return std::make_unique<ZRoundPenEditState>(this);
    return ZShape::propertyEditState(property);
}
