/*
 * Shows a Canvas3D scene as the visual of a symbol, with the ZCanvas3D item kept at the size of a
 * content rectangle that is also the symbol's bounding and editor rectangle. The canvas signals
 * drive the rest: initialization connects the attributes' change signals to a new render, and
 * painting ends the loading phase. When a visual is loaded while visibleVs() is false, the
 * symbol's effect group and frame are held back from initialization until the first paint. A
 * shared list of holding visuals lets other code find who has them.
 */
#include "visuals/3DVisual/Z3DVisual.h"

#include "document/ZSymbol.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/storage/ZValueString.h"
#include "visuals/3DVisual/ZCanvas3D.h"
#include "visuals/Canvas3D/Canvas3D.h"

#include <QJSValue>
#include <QJsonObject>
#include <QList>
#include <QMetaMethod>
#include <QMetaProperty>

#include <cmath>

namespace {

const char kContentRectKey[] = "canvas_content_rect";

// 3D visuals that hold elements taken off their symbol.
QList<Z3DVisual *> &holdingVisuals()
{
    // Holds raw pointers, so a visual must take itself off before it dies; giveBackElements and
    // the destructor both do so.
    static QList<Z3DVisual *> visuals;
    return visuals;
}

// The Canvas3D a wrapper published, whichever way the variant holds it.
Canvas3D *canvasOf(const QVariant &value)
{
    QObject *object = value.value<QObject *>();
    // A script value does not convert to a QObject pointer directly and needs unwrapping. Anything
    // that is not a Canvas3D ends as null.
    if (!object && value.userType() == qMetaTypeId<QJSValue>())
        object = value.value<QJSValue>().toQObject();
    return qobject_cast<Canvas3D *>(object);
}

} // namespace

Z3DVisual::Z3DVisual(ZSymbol *symbol) : ZSymbolVisual(symbol)
{
    m_canvasItem = new ZCanvas3D(this);
    if (ZCanvas3D *canvas = m_canvasItem.data()) {
        // The visual's own slots run before the template's handlers of the visual's signals.
        connect(canvas, &ZCanvas3D::initializeGL, this, &Z3DVisual::onInitializeGL);
        connect(canvas, &ZCanvas3D::paintGL, this, &Z3DVisual::onPaintGL);
        connect(canvas, &ZCanvas3D::initializeGL, this, &Z3DVisual::initializeGL);
        connect(canvas, &ZCanvas3D::paintGL, this, &Z3DVisual::paintGL);
        connect(canvas, &ZCanvas3D::resizeGL, this, &Z3DVisual::resizeGL);
    }
    connect(this, &ZSymbolVisual::resetEditorRect, this, &Z3DVisual::onResetEditorRect);
}

Z3DVisual::~Z3DVisual()
{
    // Held elements go back first, while the visual that owns them still exists.
    giveBackElements();
    holdingVisuals().removeAll(this);
    delete m_canvasItem.data();
}

ZCanvas3D *Z3DVisual::canvasItem() const
{
    return m_canvasItem.data();
}

QVariant Z3DVisual::canvas() const
{
    return m_canvasItem ? m_canvasItem->canvas() : QVariant();
}

QVariant Z3DVisual::three() const
{
    return m_canvasItem ? m_canvasItem->three() : QVariant();
}

void Z3DVisual::setContentRect(const QRectF &rect)
{
    // A rectangle dragged to a negative size is turned positive first, so the canvas, the bounding
    // box and the editor rectangle all receive the same valid area.
    m_contentRect = rect.normalized();
    if (ZCanvas3D *canvas = m_canvasItem.data()) {
        canvas->setPosition(m_contentRect.topLeft());
        canvas->setSize(m_contentRect.size());
    }
    setBbxOnSelf(m_contentRect);
    setEditorRect(m_contentRect);
    emit contentRectChanged();
}

void Z3DVisual::requestRender()
{
    if (Canvas3D *canvas = canvasOf(this->canvas()))
        canvas->requestRender();
}

void Z3DVisual::watchAttributes()
{
    QObject *attributes = attribute();
    if (!attributes)
        return;
    const QMetaMethod request = metaObject()->method(metaObject()->indexOfSlot("requestRender()"));
    const QMetaObject *meta = attributes->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // Properties without a change signal cannot trigger a render. The unique connection lets
        // this run again at a later initialization without rendering twice per change.
        if (property.hasNotifySignal())
            connect(attributes, property.notifySignal(), this, request, Qt::UniqueConnection);
    }
}

void Z3DVisual::onResetEditorRect(QRectF v, bool editing)
{
    Q_UNUSED(editing)
    setContentRect(v);
}

int Z3DVisual::getAnchorPointCount() const
{
    // The centre plus 16 points round the ellipse inside the content rectangle.
    return 17;
}

QPointF Z3DVisual::getAnchorPointByIndex(int index) const
{
    const QRectF &r = m_contentRect;
    if (index == 0)
        return r.center();
    if (index < 1 || index > 16)
        return QPointF(-1, -1);
    // Index 1 is the right-hand end, and each step adds an eighth of pi, 22.5 degrees, clockwise
    // on screen. In a 100 by 100 rectangle at the origin, index 5 is the bottom middle, (50, 100).
    const double angle = (index - 1) * 3.1415926535897 * 0.125;
    const double halfWidth = r.width() / 2;
    const double halfHeight = r.height() / 2;
    return QPointF(r.left() + halfWidth + std::cos(angle) * halfWidth,
                   r.top() + halfHeight + std::sin(angle) * halfHeight);
}

bool Z3DVisual::onSerialize(QJsonObject &json, bool load)
{
    const bool result = ZSymbolVisual::onSerialize(json, load);
    if (load) {
        // Data without the key gets a 100 by 100 rectangle at the origin.
        QRectF rect(0, 0, 100, 100);
        if (json.contains(QLatin1String(kContentRectKey)))
            rect = zss::stringToVariant(json.value(QLatin1String(kContentRectKey)).toString())
                       .toRectF();
        setContentRect(rect);
        if (!visibleVs())
            m_stashPending = true;
    } else {
        json.insert(QLatin1String(kContentRectKey), zss::rectToString(m_contentRect));
    }
    return result;
}

void Z3DVisual::onInitializeGL()
{
    // The template has declared its attributes by the time the canvas exists.
    watchAttributes();
    // Only a load sets the flag. The second test stops a repeated initialization from taking the
    // elements again.
    if (!m_stashPending || m_held.holdsAny())
        return;
    ZSymbol *symbol = symbolParent();
    if (!symbol)
        return;
    m_held.setSymbol(symbol);
    // Held elements belong to this visual until they go back, so a visual that never paints
    // does not leave them ownerless.
    if (ZSymbolEffectGroup *group = symbol->effect())
        m_held.takeEffectGroup(group, this);
    if (ZSymbolFrame *frame = symbol->frame())
        m_held.takeFrame(frame, this, false);
    if (m_held.holdsAny() && !holdingVisuals().contains(this))
        holdingVisuals().append(this);
}

void Z3DVisual::onPaintGL()
{
    if (!m_stashPending)
        return;
    // Only the first paint after such a load gives the elements back; later paints leave at the
    // test above.
    m_stashPending = false;
    giveBackElements();
}

void Z3DVisual::giveBackElements()
{
    holdingVisuals().removeAll(this);
    m_held.giveBack();
}

Z3DVisual *Z3DVisual::visualHoldingElementsOf(const ZSymbol *symbol)
{
    if (!symbol)
        return nullptr;
    const QList<Z3DVisual *> visuals = holdingVisuals();
    for (Z3DVisual *visual : visuals) {
        // The symbol alone is not enough, since it stays set even if there was nothing to take.
        if (visual->m_held.symbol() == symbol && visual->m_held.holdsAny())
            return visual;
    }
    return nullptr;
}

#include "moc_Z3DVisual.cpp"

ZDefaultNames::Kind Z3DVisual::symbolKind() const
{
    return ZDefaultNames::Kind::Model3D;
}
