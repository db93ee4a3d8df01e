#include "visuals/ZShape.h"

#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/geometry/ZGeometry.h"
#include "document/geometry/ZGeometryState.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZStyleShape.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QtGlobal>

namespace {

const QString kBeginAnchor = QStringLiteral("beginAnchor");
const QString kEndAnchor = QStringLiteral("endAnchor");
const QString kAnchorName = QStringLiteral("anchor");
const QString kAnchorIndex = QStringLiteral("index");

// A geometry the shape gives up without deleting it belongs to the engine object, as a new
// object does, until its caller gives it an owner.
void releaseGeometry(ZGeometry *geometry, QObject *shape)
{
    if (geometry->parent() == shape)
        geometry->setParent(zekraValid() ? static_cast<QObject *>(&zekra()) : nullptr);
}

} // namespace

ZShape::ZShape(ZSymbol *symbol) : ZSymbolVisual(symbol)
{
    setFlag(QQuickItem::ItemHasContents);
}

ZShape::~ZShape()
{
    // Nothing may call back into the shape while it goes: the anchors stop following, and the
    // geometry is deleted without reaching the shape's slots.
    dropConnections(m_begin);
    dropConnections(m_end);
    disconnect(m_geometryConnection);
    if (ZGeometry *geometry = m_geometry.data()) {
        m_geometry = nullptr;
        delete geometry;
    }
}

// Geometry ------------------------------------------------------------------------------------

void ZShape::setGeometry(ZGeometry *geometry, bool deleteOld)
{
    ZGeometry *old = m_geometry.data();
    // The same geometry set again is neither detached nor deleted: only its connection is
    // renewed.
    if (old && old != geometry) {
        disconnect(m_geometryConnection);
        m_geometry = nullptr;
        old->setShape(nullptr);
        if (deleteOld)
            delete old;
        else
            releaseGeometry(old, this);
    }
    if (geometry && geometry != old) {
        // A geometry has one shape: another shape that shows it gives it up first, so that
        // two shapes never own (and delete) the same geometry.
        auto *owner = qobject_cast<ZShape *>(geometry->shape());
        if (owner && owner != this && owner->geometry() == geometry)
            owner->setGeometry(nullptr, false);
        geometry->setParent(this);
    }
    m_geometry = geometry;
    disconnect(m_geometryConnection);
    if (geometry) {
        geometry->setShape(this);
        m_geometryConnection =
            connect(geometry, &ZGeometry::needUpdateBBX, this, &ZShape::onNeedUpdateBBX);
    }
    updateBBX();
    geometrySet();
    emit geometryChanged();
}

// Creation ------------------------------------------------------------------------------------

void ZShape::completeCreate(const QVariant &) { }

void ZShape::stepCreate(const QVariant &) { }

void ZShape::draw(QPainter *, const QPainterPath &) { }

void ZShape::geometrySet() { }

void ZShape::updateBBX() { }

void ZShape::onNeedUpdateBBX()
{
    updateBBX();
}

// Anchors -------------------------------------------------------------------------------------

ZSymbol *ZShape::anchorOf(const Anchor &anchor, int *index) const
{
    if (index)
        *index = anchor.index;
    return anchor.symbol.data();
}

ZSymbol *ZShape::beginAnchor(int *index) const
{
    return anchorOf(m_begin, index);
}

ZSymbol *ZShape::endAnchor(int *index) const
{
    return anchorOf(m_end, index);
}

bool ZShape::setBeginAnchor(ZSymbol *symbol, int index)
{
    return setAnchor(m_begin, true, symbol, index);
}

bool ZShape::setEndAnchor(ZSymbol *symbol, int index)
{
    return setAnchor(m_end, false, symbol, index);
}

void ZShape::dropConnections(Anchor &anchor)
{
    disconnect(anchor.follow);
    disconnect(anchor.destroyed);
}

bool ZShape::setAnchor(Anchor &anchor, bool begin, ZSymbol *symbol, int index)
{
    anchor.name.clear();
    if (!symbol) {
        dropConnections(anchor);
        anchor.symbol = nullptr;
        anchor.index = -1;
        return true;
    }
    ZSymbolVisual *visual = symbol->visual();
    ZGeometry *geometry = m_geometry.data();
    if (!visual || visual == this || index < 0 || index >= visual->getAnchorPointCount() ||
        !geometry || !geometry->getTerminalPoint(begin, nullptr))
        return false;

    dropConnections(anchor);
    anchor.symbol = symbol;
    anchor.index = index;
    anchor.follow = connect(symbol, &ZGrabObject::bbxChanged, this,
                            begin ? &ZShape::onBeginAnchorChanged : &ZShape::onEndAnchorChanged);
    // A deleted anchor symbol frees the end: the guarded pointer reads null, and the index
    // goes with it.
    anchor.destroyed = connect(symbol, &QObject::destroyed, this, [&anchor]() {
        anchor.symbol = nullptr;
        anchor.index = -1;
    });
    followAnchor(anchor, begin);
    return true;
}

void ZShape::onBeginAnchorChanged()
{
    followAnchor(m_begin, true);
}

void ZShape::onEndAnchorChanged()
{
    followAnchor(m_end, false);
}

void ZShape::followAnchor(const Anchor &anchor, bool begin)
{
    ZSymbol *symbol = anchor.symbol.data();
    ZPage *own = page();
    ZGeometry *geometry = m_geometry.data();
    if (!symbol || !own || !own->containsSymbol(symbol) || symbol->page() != own ||
        anchor.index < 0 || !geometry)
        return;
    ZSymbolVisual *visual = symbol->visual();
    // The symbol's visual may have been replaced by one with fewer anchor points.
    if (!visual || anchor.index >= visual->getAnchorPointCount())
        return;
    const QPointF point = mapFromItem(visual, visual->getAnchorPointByIndex(anchor.index));
    if (!qIsFinite(point.x()) || !qIsFinite(point.y()))
        return;
    geometry->setTerminalPoint(begin, point);
    emit bbxOnSelfChanged();
}

// Visual and namable overrides ----------------------------------------------------------------

int ZShape::getAnchorPointCount() const
{
    return m_geometry ? m_geometry->getAnchorPointCount() : 0;
}

QPointF ZShape::getAnchorPointByIndex(int index) const
{
    return m_geometry ? m_geometry->getAnchorPointByIndex(index) : QPointF(-1, -1);
}

void ZShape::adjustEditorRect(const QRectF &rect, bool editing)
{
    if (ZGeometry *geometry = m_geometry.data())
        editGeometryWithinLimit(
            [geometry, &rect, editing] { geometry->resetEditorRect(rect, editing); });
}

bool ZShape::editGeometryWithinLimit(const std::function<void()> &edit)
{
    ZGeometry *geometry = m_geometry.data();
    // Only a size-limited shape pays for keeping its state.
    if (!geometry || !isSizeLimited()) {
        edit();
        return true;
    }
    const QJsonObject before = ZGeometryState::read(geometry);
    edit();
    // The geometry may have been replaced or removed by what the edit ran.
    if (geometry != m_geometry.data() || !refusesEditorRect(geometry->path().boundingRect()))
        return true;
    ZGeometryState::restore(geometry, before);
    return false;
}

bool ZShape::usedResources(QSet<QUrl> &urls)
{
    // The files of the template's attributes, like every editable element, then the
    // geometry's.
    ZSymbolVisual::usedResources(urls);
    if (m_geometry)
        m_geometry->usedResources(urls);
    return true;
}

QList<ZNamable *> ZShape::childrenNamable() const
{
    QList<ZNamable *> children = ZSymbolVisual::childrenNamable();
    if (m_geometry)
        children.append(m_geometry.data());
    return children;
}

void ZShape::writeAnchor(QJsonObject &json, const QString &key, const Anchor &anchor)
{
    if (ZSymbol *symbol = anchor.symbol.data()) {
        json.insert(
            key, QJsonObject { { kAnchorName, symbol->name() }, { kAnchorIndex, anchor.index } });
    }
}

void ZShape::readAnchor(const QJsonObject &json, const QString &key, Anchor &anchor)
{
    // What is read waits for the page to resolve it; an anchor the shape had is dropped.
    dropConnections(anchor);
    anchor.symbol = nullptr;
    const QJsonValue value = json.value(key);
    if (!value.isObject()) {
        anchor.name.clear();
        anchor.index = -1;
        return;
    }
    const QJsonObject object = value.toObject();
    anchor.name = object.value(kAnchorName).toString();
    // A fractional, out-of-range or non-numeric index reads as none.
    anchor.index = object.value(kAnchorIndex).toInt(-1);
}

bool ZShape::onSerialize(QJsonObject &json, bool load)
{
    ZSymbolVisual::onSerialize(json, load);
    if (m_geometry)
        m_geometry->onSerialize(json, load);
    if (load) {
        readAnchor(json, kBeginAnchor, m_begin);
        readAnchor(json, kEndAnchor, m_end);
    } else {
        writeAnchor(json, kBeginAnchor, m_begin);
        writeAnchor(json, kEndAnchor, m_end);
    }
    return true;
}

// Factories -----------------------------------------------------------------------------------

ZShape *ZShape::createShape(ZGeometry *geometry, const QString &style)
{
    if (style != QLatin1String("Style"))
        return nullptr;
    auto *shape = new ZStyleShape(true);
    if (zekraValid())
        shape->setParent(&zekra());
    shape->setGeometry(geometry, true);
    return shape;
}

ZShape *ZShape::createCreatorStyle()
{
    ZStyleShape *shape = new ZStyleShape(false);
    shape->setPenFillStyle(Qt::NoBrush);
    return shape;
}

ZDefaultNames::Kind ZShape::symbolKind() const
{
    const ZGeometry *shapeGeometry = geometry();
    return shapeGeometry ? shapeGeometry->shapeKind() : ZDefaultNames::Kind::Shape;
}
