#include "visuals/ZStyleShape.h"

#include "document/ZPage.h"
#include "document/ZPropertyEditState.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZTemplateSource.h"
#include "document/geometry/ZGeometry.h"
#include "document/storage/ZValueString.h"
#include "runtime/Globals.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/ZGradientPara.h"
#include "visuals/ZLineArrow.h"
#include "visuals/ZPageViewHost.h"
#include "visuals/ZStampRandom.h"
#include "visuals/ZStrokeBox.h"
#include "visuals/ZStylePainterRefit.h"
#include "visuals/ZViewWindow.h"

#include <QConicalGradient>
#include <QImageReader>
#include <QJsonValue>
#include <QLineF>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QSize>
#include <QTransform>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

const QString kStyleData = QStringLiteral("style_data");
const QString kPen = QStringLiteral("pen");
const QString kPenFillTexture = QStringLiteral("pen_fill_texture");
const QString kPenWidth = QStringLiteral("pen_width");
const QString kPenBackground = QStringLiteral("pen_background");
const QString kBrush = QStringLiteral("brush");
const QString kFillTexture = QStringLiteral("fill_texture");
const QString kBackground = QStringLiteral("background");
const QString kFillGradientPara = QStringLiteral("fillGradientPara");
const QString kPenGradientPara = QStringLiteral("penGradientPara");
const QString kUsePenBrush = QStringLiteral("usePenBrush");
const QString kOutlineBelow = QStringLiteral("outlineBelow");
const QString kColor = QStringLiteral("color");
const QString kSource = QStringLiteral("source");
const QString kSpan = QStringLiteral("span");
const QString kBrushSize = QStringLiteral("brushSize");
const QString kFlow = QStringLiteral("flow");
const QString kIsTanDirection = QStringLiteral("isTanDirection");
const QString kAngle = QStringLiteral("angle");
const QString kSizeOffset = QStringLiteral("sizeOffset");
const QString kAngleOffset = QStringLiteral("angleOffset");
const QString kPosOffset = QStringLiteral("posOffset");
const QString kFlowOffset = QStringLiteral("flowOffset");
const QString kHueOffset = QStringLiteral("hueOffset");
const QString kSatOffset = QStringLiteral("satOffset");
const QString kValOffset = QStringLiteral("valOffset");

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

bool isGradientStyle(Qt::BrushStyle style)
{
    return style == Qt::LinearGradientPattern || style == Qt::RadialGradientPattern ||
        style == Qt::ConicalGradientPattern;
}

bool isFiniteTransform(const QTransform &t)
{
    const double values[] = { t.m11(), t.m12(), t.m13(), t.m21(), t.m22(),
                              t.m23(), t.m31(), t.m32(), t.m33() };
    for (double value : values) {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

bool isFinitePoint(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

// A brush read from a document may carry any double its stream holds; one with NaN or
// infinity in its transform or gradient is treated as one that does not decode.
bool isFiniteBrush(const QBrush &brush)
{
    if (!isFiniteTransform(brush.transform()))
        return false;
    const QGradient *gradient = brush.gradient();
    if (!gradient)
        return true;
    for (const QGradientStop &stop : gradient->stops()) {
        if (!std::isfinite(stop.first))
            return false;
    }
    switch (gradient->type()) {
    case QGradient::LinearGradient: {
        const auto *linear = static_cast<const QLinearGradient *>(gradient);
        return isFinitePoint(linear->start()) && isFinitePoint(linear->finalStop());
    }
    case QGradient::RadialGradient: {
        const auto *radial = static_cast<const QRadialGradient *>(gradient);
        return isFinitePoint(radial->center()) && isFinitePoint(radial->focalPoint()) &&
            std::isfinite(radial->centerRadius()) && std::isfinite(radial->focalRadius());
    }
    case QGradient::ConicalGradient: {
        const auto *conical = static_cast<const QConicalGradient *>(gradient);
        return isFinitePoint(conical->center()) && std::isfinite(conical->angle());
    }
    default:
        return true;
    }
}

bool isFinitePen(const QPen &pen)
{
    if (!std::isfinite(pen.widthF()) || !std::isfinite(pen.miterLimit()) ||
        !std::isfinite(pen.dashOffset()))
        return false;
    for (qreal dash : pen.dashPattern()) {
        if (!std::isfinite(dash))
            return false;
    }
    return isFiniteBrush(pen.brush());
}

// "tag(base64)", or an empty text when there is nothing to stream.
QString valueString(const QString &tag, const QString &base64)
{
    if (base64.isEmpty())
        return QString();
    return tag + QLatin1Char('(') + base64 + QLatin1Char(')');
}

// A pen or brush value string read with the document value codec; anything that does not
// decode to a sound value of that type gives the default.
QPen penFromValueString(const QString &text)
{
    const QVariant value = zss::stringToVariant(text);
    if (value.userType() != QMetaType::QPen)
        return QPen();
    const QPen pen = value.value<QPen>();
    return isFinitePen(pen) ? pen : QPen();
}

QBrush brushFromValueString(const QString &text)
{
    const QVariant value = zss::stringToVariant(text);
    if (value.userType() != QMetaType::QBrush)
        return QBrush();
    const QBrush brush = value.value<QBrush>();
    return isFiniteBrush(brush) ? brush : QBrush();
}

// A url written with zss::urlToJson: a "url(...)" value resolved against the load folder, or
// the url's own text. Other values give an empty url.
QUrl urlFromJson(const QJsonValue &value)
{
    const QVariant decoded = zss::stringToVariant(value.toString());
    if (decoded.userType() != QMetaType::QString)
        return QUrl();
    return QUrl(decoded.toString());
}

int boundedInt(double value)
{
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(value);
}

// The five parameters of a gradient list, or false when the list is too short or one of them
// is no finite number (or the type lies outside the int range).
template <typename Para> bool paraFromList(const QVariantList &list, Para &para)
{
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
        QLinearGradient linear = ZStyleShape::makeLinearGradient(para.angle, para.indent,
                                                                 para.locationX, para.locationY);
        ZStyleShape::applyGradientStops(linear, list, para.type == 3);
        *brush = QBrush(linear);
        return true;
    }
    case 1: {
        QRadialGradient radial(location, para.indent / radialDivisor, location);
        radial.setCoordinateMode(QGradient::ObjectBoundingMode);
        ZStyleShape::applyGradientStops(radial, list, false);
        *brush = QBrush(radial);
        return true;
    }
    case 2: {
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
    static const QMap<int, QVector<qreal>> table = {
        { 7, { 0.0001, 2 } },
        { 8, { 0.0001, 3 } },
        { 9, { 0.0001, 4 } },
        { 10, { 0.0001, 5 } },
    };
    return table;
}

// A copy of a path that shares no data with it. A paint engine keeps the converted form of
// every path it draws in the path's shared data, so drawing a path the shape keeps would keep
// that form for as long as the shape lives.
QPainterPath unsharedCopy(const QPainterPath &path)
{
    QPainterPath copy(path);
    if (!copy.isEmpty()) {
        const QPainterPath::Element first = copy.elementAt(0);
        copy.setElementPositionAt(0, first.x, first.y);
    }
    return copy;
}

} // namespace

// ---- the painter child ------------------------------------------------------------------------

ZStyleShape::ZPaint2D::ZPaint2D(ZStyleShape *shape) : ZAtlasPaintedItem(shape), m_shape(shape)
{
    setTransformOrigin(QQuickItem::TopLeft);
    setAntialiasing(true);
    setZ(-1);
    setContentsSize(QSize(1, 1));
    setSize(QSizeF(1, 1));
}

ZStyleShape::ZPaint2D::~ZPaint2D() = default;

void ZStyleShape::ZPaint2D::paint(QPainter *painter)
{
    m_paintCount.fetchAndAddRelease(1);
    if (!m_shape || !m_shape->geometry())
        return;
    const QPainterPath path = m_shape->m_paintPath;
    painter->save();
    // The shape's coordinates; the contents scale already gives the view's magnification.
    painter->translate(-x(), -y());
    m_shape->draw(painter, path);
    painter->restore();
}

bool ZStyleShape::ZPaint2D::rendersPartially(QQuickItem *view) const
{
    if (!m_fullRender || !view || !m_shape->visibleVs())
        return false;
    ZPageViewHost *host = ZPageViewHost::installed();
    if (!host || !host->viewShowsItem(view, m_shape))
        return false;
    ZSymbol *symbol = m_shape->symbolParent();
    if (!symbol)
        return false;
    // An effect that works on the rendered image of a symbol (or of a group around it) needs
    // the whole shape.
    for (int depth = 0; symbol && depth < 1000; ++depth) {
        if (ZSymbolEffectGroup *group = symbol->effect()) {
            for (ZSymbolEffect *effect : group->effects()) {
                if (effect && !effect->canShapeResize())
                    return false;
            }
        }
        ZPage *page = symbol->page();
        symbol = page ? page->symbolParent() : nullptr;
    }
    return true;
}

QRectF ZStyleShape::ZPaint2D::paintRect() const
{
    return m_shape->m_bbxRect.adjusted(-1, -1, 1, 1);
}

ZStyleShape::ZPaint2D::RefitPlace ZStyleShape::ZPaint2D::placeForRefit(QQuickItem *view,
                                                                       QPointF *centre) const
{
    const QRectF rect = paintRect();
    if (!rendersPartially(view) || rect.width() <= 0 || rect.height() <= 0)
        return RefitPlace::Whole;
    double scale = 1.0;
    return placeInView(rect, view, &scale, centre) == ViewPlace::Outside ? RefitPlace::Outside
                                                                         : RefitPlace::InView;
}

ZStyleShape::ZPaint2D::ViewPlace ZStyleShape::ZPaint2D::placeInView(const QRectF &rect,
                                                                    QQuickItem *view, double *scale,
                                                                    QPointF *centre) const
{
    // One transform for the four corners: each mapToItem walks both items' parents.
    bool invertible = false;
    const QTransform toView = m_shape->itemTransform(view, &invertible);
    if (!invertible)
        return ViewPlace::Crossing;
    const QPointF p1 = toView.map(rect.topLeft());
    const QPointF p2 = toView.map(rect.topRight());
    const QPointF p3 = toView.map(rect.bottomRight());
    const QPointF p4 = toView.map(rect.bottomLeft());
    const double left = std::min({ p1.x(), p2.x(), p3.x(), p4.x() });
    const double right = std::max({ p1.x(), p2.x(), p3.x(), p4.x() });
    const double top = std::min({ p1.y(), p2.y(), p3.y(), p4.y() });
    const double bottom = std::max({ p1.y(), p2.y(), p3.y(), p4.y() });
    if (centre)
        *centre = QPointF((left + right) / 2, (top + bottom) / 2);
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) ||
        !std::isfinite(bottom))
        return ViewPlace::Crossing;
    // Touching the view's edge from outside leaves no visible area either.
    if (right <= 0 || bottom <= 0 || left >= view->width() || top >= view->height())
        return ViewPlace::Outside;
    if (left < 0 || top < 0 || right > view->width() || bottom > view->height())
        return ViewPlace::Crossing;
    // The view's magnification of the shape, as fitPainterToView measures it.
    *scale =
        std::max(QLineF(p1, p2).length() / rect.width(), QLineF(p2, p3).length() / rect.height());
    if (!std::isfinite(*scale) || *scale <= 0)
        return ViewPlace::Crossing;
    return ViewPlace::Inside;
}

bool ZStyleShape::ZPaint2D::updateViewGeometry()
{
    const QRectF paintRect = this->paintRect();
    // Never brings a page view to life (this also runs while the core shuts down).
    ZPageViewHost *host = ZPageViewHost::installed();
    QQuickItem *view = host ? host->existingView() : nullptr;
    if (!rendersPartially(view) || paintRect.width() <= 0 || paintRect.height() <= 0) {
        setVisible(true);
        return fitPainterToView(this, m_shape, paintRect, nullptr, 1.0, &m_viewScale);
    }
    // A shape wholly inside or wholly outside the view needs no intersection of its paint
    // rectangle with the view, which was most of the cost of a view step on a large page: the
    // painter covers the whole rectangle at the view's magnification, or is the 1 x 1 one (as
    // after an intersection, a painter that moves there paints anew). The painter of a shape
    // outside is also hidden: the renderer then leaves it out when it sorts what it draws into
    // batches, which it does for every node in every frame in which textures change.
    double scale = 1.0;
    const ViewPlace place = placeInView(paintRect, view, &scale);
    setVisible(place != ViewPlace::Outside);
    switch (place) {
    case ViewPlace::Inside:
        return fitPainterToView(this, m_shape, paintRect, nullptr, scale, &m_viewScale);
    case ViewPlace::Outside: {
        const bool moves = x() != 0 || y() != 0;
        return fitPainterToView(this, m_shape, QRectF(0, 0, 1, 1), nullptr, 1.0, &m_viewScale) ||
            moves;
    }
    case ViewPlace::Crossing:
        break;
    }
    return fitPainterToView(this, m_shape, paintRect, view, 1.0, &m_viewScale);
}

// ---- construction -----------------------------------------------------------------------------

ZStyleShape::ZStyleShape(bool collectStyle, ZSymbol *symbol)
    : ZShape(symbol), m_pen(QBrush(Qt::black), 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin),
      m_brush(kShapeFillColor, Qt::SolidPattern), m_collectStyle(collectStyle)
{
    m_painter = new ZPaint2D(this);

    connect(this, &ZAbstractSymbolElement::symbolParentChanged, this,
            &ZStyleShape::onParentSymbolChanged);
    // The view's steps reach the painter through the view's refit.
    ZPageViewHost *host = ZPageViewHost::installed();
    m_refit = ZStylePainterRefit::forView(host ? host->view() : nullptr);
    if (m_refit)
        m_refit->add(this);
    connect(this, &ZStyleShape::strokeChanged, this, &ZStyleShape::forceUpdateView);
    connect(this, &ZStyleShape::fillChanged, this, &ZStyleShape::forceUpdateView);
    connect(this, &ZStyleShape::backGroundChanged, this, &ZStyleShape::forceUpdateView);
    connect(this, &ZStyleShape::strokeChanged, this, &ZStyleShape::onStrokeChanged);
    connect(this, &ZStyleShape::fillChanged, this, &ZStyleShape::onStyleChanged);
    connect(this, &ZStyleShape::strokeChanged, this, &ZStyleShape::onStyleChanged);
    connect(this, &ZShape::geometryChanged, this, &ZStyleShape::onGeometryChanged);
    connect(this, &ZShape::arrowChanged, this, &ZStyleShape::onStyleChanged);
    connect(this, &ZStyleShape::penBrushChanged, this, &ZStyleShape::onStyleChanged);
    connect(this, &ZStyleShape::penBrushChanged, this, &ZStyleShape::forceUpdateView);

    // A symbol given here was taken before the connection above existed.
    if (symbolParent())
        onParentSymbolChanged();
}

ZStyleShape::~ZStyleShape()
{
    if (m_refit)
        m_refit->remove(this);
}

// ---- stroke -----------------------------------------------------------------------------------

void ZStyleShape::setPen(const QPen &pen)
{
    m_pen = pen;
    emit strokeChanged();
}

void ZStyleShape::setPenBackground(const QBrush &brush)
{
    m_penBackground = brush;
    emit strokeChanged();
}

void ZStyleShape::setStrokeColor(const QColor &color)
{
    // QPen::setColor would replace a pattern or texture brush by a solid one.
    QBrush brush = m_pen.brush();
    brush.setColor(color);
    m_pen.setBrush(brush);
    emit strokeChanged();
}

int ZStyleShape::strokeStyle() const
{
    if (m_pen.style() == Qt::CustomDashLine)
        return customDashStyle(m_pen.dashPattern());
    return m_pen.style();
}

void ZStyleShape::setStrokeStyle(int style)
{
    if (style < 0 || style == int(m_pen.style()))
        return;
    if (style < Qt::CustomDashLine) {
        m_pen.setStyle(static_cast<Qt::PenStyle>(style));
    } else {
        m_pen.setStyle(Qt::CustomDashLine);
        const QVector<qreal> pattern = customDashPattern(style);
        if (!pattern.isEmpty())
            m_pen.setDashPattern(pattern);
    }
    emit strokeChanged();
}

void ZStyleShape::setLineWidth(double width)
{
    if (!std::isfinite(width) || width < 0 || fuzzyEqual(m_pen.widthF(), width))
        return;
    m_pen.setWidthF(width);
    emit strokeChanged();
}

bool ZStyleShape::roundPen() const
{
    return m_pen.capStyle() == Qt::RoundCap && m_pen.joinStyle() == Qt::RoundJoin;
}

void ZStyleShape::setRoundPen(bool round)
{
    m_pen.setCapStyle(round ? Qt::RoundCap : Qt::FlatCap);
    m_pen.setJoinStyle(round ? Qt::RoundJoin : Qt::MiterJoin);
    emit strokeChanged();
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
    emit strokeChanged();
}

void ZStyleShape::setPenBackgroundColor(const QColor &color)
{
    if (m_penBackground.style() == Qt::NoBrush)
        m_penBackground.setStyle(Qt::SolidPattern);
    m_penBackground.setColor(color);
    emit strokeChanged();
}

QUrl ZStyleShape::penFillTexture() const
{
    return m_pen.brush().style() == Qt::TexturePattern ? m_penTexture : QUrl();
}

void ZStyleShape::setPenFillTexture(const QUrl &url)
{
    if (!url.isLocalFile())
        return;
    if (url == m_penTexture && m_pen.brush().style() == Qt::TexturePattern)
        return;
    m_pen.setBrush(QBrush(readStyleImage(url)));
    m_penTexture = url;
    emit strokeChanged();
}

// ---- fill -------------------------------------------------------------------------------------

void ZStyleShape::setBrush(const QBrush &brush)
{
    m_brush = brush;
    emit fillChanged();
}

void ZStyleShape::setBackground(const QBrush &brush)
{
    m_background = brush;
    emit backGroundChanged();
}

void ZStyleShape::setFillStyle(int style)
{
    if (isBrushStyleValue(style))
        m_brush.setStyle(static_cast<Qt::BrushStyle>(style));
    emit fillChanged();
}

void ZStyleShape::setFillColor(const QColor &color)
{
    m_brush.setColor(color);
    emit fillChanged();
}

void ZStyleShape::setBackgroundColor(const QColor &color)
{
    if (m_background.style() == Qt::NoBrush)
        m_background.setStyle(Qt::SolidPattern);
    m_background.setColor(color);
    emit backGroundChanged();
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
    emit fillChanged();
}

// ---- records ----------------------------------------------------------------------------------

ZStyleShape::Fill ZStyleShape::fill()
{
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
    emit fillChanged();
    m_background = fill.background;
    emit backGroundChanged();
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
    emit strokeChanged();
    m_penBackground = stroke.penBackground;
    emit strokeChanged();
    setPenFillTexture(stroke.texture);
}

// ---- outline and style in one step ------------------------------------------------------------

bool ZStyleShape::setPathAndStyle(const QPainterPath &path, const QRectF &box, const QBrush &brush,
                                  const QPen &pen)
{
    auto *outline = qobject_cast<ZShapePath *>(geometry());
    if (!outline || m_holdUpdates)
        return false;
    m_holdUpdates = true;
    outline->setPath(path);
    outline->setRect(box);
    outline->resetEditorRect(box, false);
    m_brush = brush;
    emit fillChanged();
    m_pen = pen;
    emit strokeChanged();
    releaseUpdates();
    return true;
}

void ZStyleShape::holdUpdates()
{
    m_holdUpdates = true;
}

void ZStyleShape::releaseUpdates()
{
    if (!m_holdUpdates)
        return;
    m_holdUpdates = false;
    const bool bbx = std::exchange(m_bbxPending, false);
    const bool view = std::exchange(m_viewPending, false);
    const bool style = std::exchange(m_stylePending, false);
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
    if (!gradientBrush(m_fillGradientPara, list, 200, &brush))
        return;
    m_brush = brush;
    emit fillChanged();
}

void ZStyleShape::setPenGradient(const QVariantList &list)
{
    if (!paraFromList(list, m_penGradientPara))
        return;
    QBrush brush;
    if (!gradientBrush(m_penGradientPara, list, 100, &brush))
        return;
    m_pen.setBrush(brush);
    emit strokeChanged();
}

void ZStyleShape::setFillGradientPara(const ZGradientParaFill &para)
{
    if (!para.isFinite())
        return;
    m_fillGradientPara = para;
    emit fillChanged();
}

void ZStyleShape::setPenGradientPara(const ZGradientParaPen &para)
{
    if (!para.isFinite())
        return;
    m_penGradientPara = para;
    emit strokeChanged();
}

QLinearGradient ZStyleShape::makeLinearGradient(double angle, double indent, double locationX,
                                                double locationY)
{
    // Worked out in a box of 100 by 100 units, then scaled to the object's box.
    const QPointF centre(50, 50);
    QPointF start(0, 0);
    QPointF end(0, 0);
    if (angle >= 0 && angle <= 360) {
        // The corners that lie first and last along the axis.
        QPointF first;
        QPointF last;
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
        const auto project = [&](const QPointF &corner) {
            const QPointF d = corner - centre;
            return centre + direction * QPointF::dotProduct(d, direction);
        };
        start = project(first);
        end = project(last);
    }
    const QPointF offset((locationX - 0.5) * 200, (locationY - 0.5) * 200);
    start += offset;
    end += offset;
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
        addStop(position * 0.5, color);
        // The second half starts just after the first ends, so the turn stays sharp.
        addStop(position > 0.000001 ? 1 - position * 0.5 + 0.000001 : 1 - position * 0.5, color);
    }
}

void ZStyleShape::appendGradientStops(const QGradient &gradient, QVariantList &list, int type)
{
    const QGradientStops stops = gradient.stops();
    if (type == 3) {
        const int half = stops.size() / 2;
        for (int i = 0; i < half; ++i)
            list << QVariant(QVariantList { stops.at(i).first * 2, stops.at(i).second });
        return;
    }
    for (const QGradientStop &stop : stops)
        list << QVariant(QVariantList { stop.first, stop.second });
}

// ---- pen brush --------------------------------------------------------------------------------

void ZStyleShape::setUsePenBrush(bool use)
{
    if (use == m_usePenBrush)
        return;
    m_usePenBrush = use;
    updateBBX();
    emit usePenBrushChanged();
}

void ZStyleShape::setSource(const QUrl &url)
{
    if (url == m_source)
        return;
    m_source = url;
    const QImage image = readStyleImage(url);
    if (!image.isNull() && isMultiColoured(image) && m_color.alpha() == 255) {
        // A tint of alpha 0 leaves the stamp's own colours.
        m_color.setAlpha(0);
        emit penBrushChanged();
    }
    emit penBrushChanged();
}

void ZStyleShape::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit penBrushChanged();
}

void ZStyleShape::setBrushSize(int size)
{
    size = qBound(1, size, 200);
    if (size == m_brushSize)
        return;
    m_brushSize = size;
    if (m_usePenBrush)
        updateBBX();
    emit penBrushChanged();
}

void ZStyleShape::setSpan(double span)
{
    if (!std::isfinite(span))
        return;
    const int stored = boundedInt(span);
    if (stored == m_span)
        return;
    m_span = stored;
    emit penBrushChanged();
}

void ZStyleShape::setFlow(int flow)
{
    flow = qBound(1, flow, 100);
    if (flow == m_flow)
        return;
    m_flow = flow;
    emit penBrushChanged();
}

void ZStyleShape::setIsTanDirection(bool tangent)
{
    if (tangent == m_isTanDirection)
        return;
    m_isTanDirection = tangent;
    emit penBrushChanged();
}

void ZStyleShape::setAngle(int angle)
{
    if (angle == m_angle)
        return;
    m_angle = angle;
    emit penBrushChanged();
}

void ZStyleShape::setSizeOffset(int offset)
{
    if (offset == m_sizeOffset)
        return;
    m_sizeOffset = offset;
    if (m_usePenBrush)
        updateBBX();
    emit penBrushChanged();
}

void ZStyleShape::setAngleOffset(int offset)
{
    if (offset == m_angleOffset)
        return;
    m_angleOffset = offset;
    emit penBrushChanged();
}

void ZStyleShape::setPosOffset(int offset)
{
    offset = qBound(0, offset, 1000);
    if (offset == m_posOffset)
        return;
    m_posOffset = offset;
    if (m_usePenBrush)
        updateBBX();
    emit penBrushChanged();
}

void ZStyleShape::setFlowOffset(int offset)
{
    if (offset == m_flowOffset)
        return;
    m_flowOffset = offset;
    emit penBrushChanged();
}

void ZStyleShape::setHueOffset(int offset)
{
    offset = qBound(0, offset, 100);
    if (offset == m_hueOffset)
        return;
    m_hueOffset = offset;
    emit penBrushChanged();
}

void ZStyleShape::setSatOffset(int offset)
{
    offset = qBound(0, offset, 100);
    if (offset == m_satOffset)
        return;
    m_satOffset = offset;
    emit penBrushChanged();
}

void ZStyleShape::setValueOffset(int offset)
{
    offset = qBound(0, offset, 100);
    if (offset == m_valueOffset)
        return;
    m_valueOffset = offset;
    emit penBrushChanged();
}

// ---- painter ----------------------------------------------------------------------------------

bool ZStyleShape::canvasVisible() const
{
    return m_painter && m_painter->isVisible();
}

void ZStyleShape::setCanvasVisible(bool visible)
{
    if (!m_painter || m_painter->isVisible() == visible)
        return;
    m_painter->setVisible(visible);
    emit canvasVisibleChanged();
}

void ZStyleShape::refreshPainter()
{
    if (!m_painter)
        return;
    const bool changed = m_painter->updateViewGeometry();
    if (changed || m_forcedRepaint)
        m_painter->update();
}

void ZStyleShape::beginFullRender()
{
    if (!m_painter)
        return;
    m_painter->setFullRender(true);
    if (m_painter->updateViewGeometry())
        m_painter->update();
}

void ZStyleShape::endFullRender()
{
    if (!m_painter)
        return;
    m_painter->setFullRender(false);
    if (m_painter->updateViewGeometry())
        m_painter->update();
}

bool ZStyleShape::isFullRender() const
{
    return m_painter && m_painter->fullRender();
}

void ZStyleShape::beforeGrabImage()
{
    if (m_painter) {
        m_painter->setFullRender(false);
        m_painter->updateViewGeometry();
    }
    ZShape::beforeGrabImage();
}

void ZStyleShape::updateBBX()
{
    if (m_holdUpdates) {
        m_bbxPending = true;
        return;
    }
    ZGeometry *shapeGeometry = geometry();
    if (!shapeGeometry) {
        m_paintPath = QPainterPath();
        m_strokeOutline = QPainterPath();
        return;
    }
    m_paintPath = shapeGeometry->path();
    m_strokeOutline = QPainterPath();
    m_strokeDue = false;
    m_strokePen = QPen();
    const bool penPaints = m_pen.brush().style() != Qt::NoBrush;
    // A stroke area that neither the pen's brush nor its background fills is never drawn and
    // does not widen the box: an area without outline skips the costly stroking.
    const bool backgroundPaints = m_penBackground.style() != Qt::NoBrush && m_pen.widthF() > 0;
    QRectF strokeBox;
    if (!m_usePenBrush && (penPaints || backgroundPaints)) {
        ZLineArrow *arrow = shapeGeometry->lineArrow();
        // The line's stroke as ZLineArrow::createStroke makes it without heads.
        const bool plain = shapeGeometry->isClosed() || !arrow ||
            (arrow->beginType() <= 0 && arrow->endType() <= 0);
        if (plain) {
            m_strokePen = m_pen;
            m_strokeDue = true;
            if (penPaints)
                strokeBox = zstroke::strokeBox(m_pen, m_paintPath);
        } else {
            arrow->createStroke(m_pen, shapeGeometry, &m_strokeOutline);
            strokeBox = m_strokeOutline.boundingRect();
        }
    }

    QRectF box = m_paintPath.boundingRect();
    if (m_usePenBrush) {
        // Half the diagonal of the largest stamp (0.708 ~ 1 / sqrt 2) plus the position
        // jitter on either side.
        const double margin = (m_sizeOffset * 0.5 + m_brushSize) * 0.708 + m_posOffset * 0.5;
        box.adjust(-margin, -margin, margin, margin);
    } else if (penPaints) {
        box = box.united(strokeBox);
    }
    m_bbxRect = box;
    setBbxOnSelf(box);
    refreshPainter();
}

// ---- painting ---------------------------------------------------------------------------------

void ZStyleShape::draw(QPainter *painter, const QPainterPath &shapePath)
{
    if (!painter)
        return;
    const QPainterPath path = unsharedCopy(shapePath);
    const bool outlineFirst = m_outlineBelowFill && !m_usePenBrush && m_pen.widthF() > 0;
    if (outlineFirst)
        drawOutline(painter);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_background);
    painter->drawPath(path);
    painter->setBrush(m_brush);
    painter->drawPath(path);
    if (m_usePenBrush) {
        drawPenBrush(this, painter, path);
        return;
    }
    if (m_pen.widthF() <= 0 || outlineFirst)
        return;
    drawOutline(painter);
}

void ZStyleShape::drawOutline(QPainter *painter)
{
    const QPainterPath outline = geometry() ? unsharedCopy(paintedStrokeOutline()) : QPainterPath();
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->fillPath(outline, m_penBackground);
    painter->fillPath(outline, m_pen.brush());
    painter->restore();
}

QPainterPath ZStyleShape::strokeOutline() const
{
    if (m_strokeDue)
        return QPainterPathStroker(m_strokePen).createStroke(m_paintPath);
    return m_strokeOutline;
}

const QPainterPath &ZStyleShape::paintedStrokeOutline()
{
    // Kept once painted: the painter paints again on every view step.
    if (m_strokeDue) {
        m_strokeOutline = QPainterPathStroker(m_strokePen).createStroke(m_paintPath);
        m_strokeDue = false;
    }
    return m_strokeOutline;
}

void ZStyleShape::setOutlineBelowFill(bool below)
{
    if (below == m_outlineBelowFill)
        return;
    m_outlineBelowFill = below;
    emit strokeChanged();
}

void ZStyleShape::drawPenBrush(ZStyleShape *shape, QPainter *painter, const QPainterPath &path,
                               ZStampRandom *random)
{
    if (!shape)
        return;
    ZStampRandom own;
    zstyle::drawPenBrush(shape->penBrush(), painter, path, random ? *random : own);
}

QImage ZStyleShape::tintStamp(const QImage &stamp, bool multiColoured, zstyle::TintCache &cache,
                              ZStampRandom &random) const
{
    return zstyle::tintStamp(penBrush(), stamp, multiColoured, cache, random);
}

zstyle::PenBrush ZStyleShape::penBrush() const
{
    zstyle::PenBrush brush;
    brush.source = m_source;
    brush.span = m_span;
    brush.brushSize = m_brushSize;
    brush.isTanDirection = m_isTanDirection;
    brush.angle = m_angle;
    brush.sizeOffset = m_sizeOffset;
    brush.angleOffset = m_angleOffset;
    brush.posOffset = m_posOffset;
    brush.color = m_color;
    brush.flow = m_flow;
    brush.flowOffset = m_flowOffset;
    brush.hueOffset = m_hueOffset;
    brush.satOffset = m_satOffset;
    brush.valueOffset = m_valueOffset;
    return brush;
}

void ZStyleShape::onParentSymbolChanged()
{
    ZSymbol *symbol = symbolParent();
    if (!symbol)
        return;
    connect(symbol, &ZSymbol::rotationZChanged, this, &ZStyleShape::updateView,
            Qt::UniqueConnection);
    connect(symbol, &QQuickItem::xChanged, this, &ZStyleShape::updateView, Qt::UniqueConnection);
    connect(symbol, &QQuickItem::yChanged, this, &ZStyleShape::updateView, Qt::UniqueConnection);
}

void ZStyleShape::updateView()
{
    m_forcedRepaint = false;
    refreshPainter();
    m_forcedRepaint = true;
}

void ZStyleShape::forceUpdateView()
{
    if (m_holdUpdates) {
        m_viewPending = true;
        return;
    }
    refreshPainter();
}

void ZStyleShape::onStrokeChanged()
{
    updateBBX();
}

void ZStyleShape::onStyleChanged()
{
    if (m_holdUpdates) {
        m_stylePending = true;
        return;
    }
    // Without the library (before start-up, after teardown) there is nowhere to collect.
    ZTemplateSource *library = ZTemplateSource::installed();
    if (m_collectStyle && library)
        library->collectUsedShapeStyle(this);
}

void ZStyleShape::onGeometryChanged()
{
    ZGeometry *shapeGeometry = geometry();
    if (!shapeGeometry || !m_painter)
        return;
    // Opening or closing the outline changes its stroke area (arrow heads only on open
    // lines), which painting reads from the last updateBBX().
    connect(shapeGeometry, &ZGeometry::shapeChanged, this, &ZStyleShape::onNeedUpdateBBX,
            Qt::UniqueConnection);
    if (shapeGeometry->useGLPainter()) {
        m_painter->setRenderTarget(QQuickPaintedItem::FramebufferObject);
        m_painter->setPerformanceHint(QQuickPaintedItem::FastFBOResizing, true);
        m_painter->setAntialiasing(true);
    } else {
        m_painter->setRenderTarget(QQuickPaintedItem::Image);
        m_painter->setPerformanceHint(QQuickPaintedItem::FastFBOResizing, false);
    }
}

// ---- whole style ------------------------------------------------------------------------------

void ZStyleShape::copyStyleFrom(ZStyleShape *other)
{
    if (!other)
        return;
    m_brush = other->m_brush;
    m_background = other->m_background;
    m_fillTexture = other->m_fillTexture;
    m_pen = other->m_pen;
    m_penBackground = other->m_penBackground;
    m_penTexture = other->m_penTexture;
    m_usePenBrush = other->m_usePenBrush;
    m_color = other->m_color;
    m_source = other->m_source;
    m_span = other->m_span;
    m_brushSize = other->m_brushSize;
    m_flow = other->m_flow;
    m_isTanDirection = other->m_isTanDirection;
    m_angle = other->m_angle;
    m_sizeOffset = other->m_sizeOffset;
    m_angleOffset = other->m_angleOffset;
    m_posOffset = other->m_posOffset;
    m_flowOffset = other->m_flowOffset;
    m_hueOffset = other->m_hueOffset;
    m_satOffset = other->m_satOffset;
    m_valueOffset = other->m_valueOffset;
    emit fillChanged();
    updateBBX();
    refreshPainter();
}

void ZStyleShape::applyCreateStyle(const QVariant &args)
{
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
        m_brush.setStyle(Qt::NoBrush);
    }
    m_background = QBrush();

    ZGeometry *shapeGeometry = geometry();
    // A geometry class may keep the outline of an open line on its closed shapes.
    const bool outlined =
        shapeGeometry && shapeGeometry->metaObject()->indexOfClassInfo("createOutlined") >= 0;
    if (shapeGeometry && shapeGeometry->isClosed() && !outlined) {
        QBrush penBrush = m_pen.brush();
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
    applyCreateStyle(args);
}

void ZStyleShape::completeCreate(const QVariant &args)
{
    applyCreateStyle(args);
    emit fillChanged();
    emit strokeChanged();
    updateBBX();
    refreshPainter();
}

// ---- resources and JSON -----------------------------------------------------------------------

bool ZStyleShape::usedResources(QSet<QUrl> &urls)
{
    const QUrl fillUrl = fillTexture();
    if (fillUrl.isValid())
        urls.insert(fillUrl);
    const QUrl penUrl = penFillTexture();
    if (penUrl.isValid())
        urls.insert(penUrl);
    if (m_source.isValid())
        urls.insert(m_source);
    return ZShape::usedResources(urls);
}

bool ZStyleShape::onSerialize(QJsonObject &json, bool load)
{
    const bool result = ZShape::onSerialize(json, load);
    if (load) {
        const QJsonValue style = json.value(kStyleData);
        if (style.isObject())
            readStyle(style.toObject());
    } else {
        json.insert(kStyleData, writeStyle());
    }
    return result;
}

QJsonObject ZStyleShape::writeStyle() const
{
    QJsonObject style;
    if (m_pen.brush().style() != Qt::TexturePattern) {
        style.insert(kPen, valueString(kPen, zss::penToBase64(m_pen)));
    } else {
        style.insert(kPenFillTexture, zss::urlToJson(m_penTexture));
        if (std::isfinite(m_pen.widthF()))
            style.insert(kPenWidth, m_pen.widthF());
    }
    style.insert(kPenBackground, valueString(kBrush, zss::brushToBase64(m_penBackground)));
    if (m_brush.style() != Qt::TexturePattern)
        style.insert(kBrush, valueString(kBrush, zss::brushToBase64(m_brush)));
    else
        style.insert(kFillTexture, zss::urlToJson(m_fillTexture));
    style.insert(kBackground, valueString(kBrush, zss::brushToBase64(m_background)));
    if (isGradientStyle(m_brush.style()))
        style.insert(kFillGradientPara, zss::gradientParaToString(m_fillGradientPara));
    if (isGradientStyle(m_pen.brush().style()))
        style.insert(kPenGradientPara, zss::gradientParaToString(m_penGradientPara));
    style.insert(kUsePenBrush, m_usePenBrush);
    if (m_outlineBelowFill)
        style.insert(kOutlineBelow, true);
    if (m_usePenBrush) {
        style.insert(kColor, zss::colorToBase64(m_color));
        style.insert(kSource, zss::urlToJson(m_source));
        style.insert(kSpan, m_span);
        style.insert(kBrushSize, m_brushSize);
        style.insert(kFlow, m_flow);
        style.insert(kIsTanDirection, m_isTanDirection);
        style.insert(kAngle, m_angle);
        style.insert(kSizeOffset, m_sizeOffset);
        style.insert(kAngleOffset, m_angleOffset);
        style.insert(kPosOffset, m_posOffset);
        style.insert(kFlowOffset, m_flowOffset);
        style.insert(kHueOffset, m_hueOffset);
        style.insert(kSatOffset, m_satOffset);
        style.insert(kValOffset, m_valueOffset);
    }
    return style;
}

void ZStyleShape::readStyle(const QJsonObject &style)
{
    const QString penText = style.value(kPen).toString();
    if (!penText.isEmpty()) {
        m_pen = penFromValueString(penText);
    } else {
        const QJsonValue penTexture = style.value(kPenFillTexture);
        if (!penTexture.toString().isEmpty()) {
            const QJsonValue width = style.value(kPenWidth);
            if (width.isDouble())
                setLineWidth(width.toDouble());
            setPenFillTexture(urlFromJson(penTexture));
        }
    }
    // Always read: an absent pen background is none.
    m_penBackground = brushFromValueString(style.value(kPenBackground).toString());

    const QString brushText = style.value(kBrush).toString();
    if (!brushText.isEmpty()) {
        m_brush = brushFromValueString(brushText);
    } else {
        const QJsonValue fillTextureValue = style.value(kFillTexture);
        if (!fillTextureValue.toString().isEmpty())
            setFillTexture(urlFromJson(fillTextureValue));
    }
    const QString backgroundText = style.value(kBackground).toString();
    if (!backgroundText.isEmpty())
        m_background = brushFromValueString(backgroundText);

    const QString fillPara = style.value(kFillGradientPara).toString();
    if (!fillPara.isEmpty())
        zss::gradientParaFromString(fillPara, m_fillGradientPara);
    const QString penPara = style.value(kPenGradientPara).toString();
    if (!penPara.isEmpty())
        zss::gradientParaFromString(penPara, m_penGradientPara);

    m_usePenBrush = style.value(kUsePenBrush).toBool(false);
    m_outlineBelowFill = style.value(kOutlineBelow).toBool(false);
    if (m_usePenBrush) {
        m_color = zss::colorFromBase64(style.value(kColor).toString());
        m_source = urlFromJson(style.value(kSource));
        m_span = style.value(kSpan).toInt(0);
        m_brushSize = style.value(kBrushSize).toInt(0);
        m_flow = style.value(kFlow).toInt(0);
        m_isTanDirection = style.value(kIsTanDirection).toBool(false);
        m_angle = style.value(kAngle).toInt(0);
        m_sizeOffset = style.value(kSizeOffset).toInt(0);
        m_angleOffset = style.value(kAngleOffset).toInt(0);
        m_posOffset = style.value(kPosOffset).toInt(0);
        m_flowOffset = style.value(kFlowOffset).toInt(0);
        m_hueOffset = style.value(kHueOffset).toInt(0);
        m_satOffset = style.value(kSatOffset).toInt(0);
        m_valueOffset = style.value(kValOffset).toInt(0);
    }
    updateBBX();
}

// ---- statics ----------------------------------------------------------------------------------

QVector<qreal> ZStyleShape::customDashPattern(int style)
{
    return customDashTable().value(style);
}

int ZStyleShape::customDashStyle(const QVector<qreal> &pattern)
{
    const QMap<int, QVector<qreal>> &table = customDashTable();
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        const QVector<qreal> &entry = it.value();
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

QImage ZStyleShape::readStyleImage(const QUrl &url)
{
    if (!url.isLocalFile())
        return QImage();
    QImageReader reader(url.toLocalFile());
    // The size comes from the file's header; an image whose size is unknown before decoding,
    // or larger than a texture may be, is never decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > zss::kMaxTextureSide ||
        size.height() > zss::kMaxTextureSide)
        return QImage();
    QImage image;
    if (!reader.read(&image))
        return QImage();
    if (image.width() > zss::kMaxTextureSide || image.height() > zss::kMaxTextureSide)
        return QImage();
    return image;
}

bool ZStyleShape::isMultiColoured(const QImage &image)
{
    if (image.isNull())
        return false;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    bool haveFirst = false;
    QRgb first = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb pixel = line[x];
            if (qAlpha(pixel) == 0)
                continue;
            if (!haveFirst) {
                first = pixel;
                haveFirst = true;
            } else if (qRed(pixel) != qRed(first) || qGreen(pixel) != qGreen(first) ||
                       qBlue(pixel) != qBlue(first)) {
                return true;
            }
        }
    }
    return false;
}

namespace {

// The pen's cap and join before an edit of "roundPen".
class ZRoundPenEditState : public ZPropertyEditState
{
public:
    explicit ZRoundPenEditState(ZStyleShape *shape) : m_shape(shape), m_before(shape->pen()) { }

    void undone() override
    {
        ZStyleShape *shape = m_shape.data();
        if (!shape)
            return;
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
    if (property == "roundPen")
        return std::make_unique<ZRoundPenEditState>(this);
    return ZShape::propertyEditState(property);
}
