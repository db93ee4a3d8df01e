/*
 * Lays copies of a source item along an arc or bezier path and draws them as textured quads in one
 * scene graph node. A property change goes through changed(), which asks for a polish and a
 * repaint. updatePolish then computes the path, vertices, indices and bounding box, with placeTile
 * filling in one tile at a time, and updatePaintNode copies the arrays into the node during scene
 * graph synchronisation. Layout reaches drawing only through those arrays, so a setter that
 * affects the tiles has to call changed().
 */
#include "visuals/ZCurveMorphEffect/ZPathTileEffectContent.h"

#include "runtime/ZMath.h"
#include "runtime/ZPathBuilders.h"
#include "visuals/ZCurveMorphEffect/MyTextureMaterial.h"

#include <QLineF>
#include <QSGGeometry>
#include <QSGGeometryNode>
#include <QSGTextureProvider>
#include <QTransform>

#include <cmath>
#include <limits>

namespace {

// The tolerance is relative, so zero matches only zero: 0 and 1e-15 count as different.
bool fuzzyEqual(double a, double b)
{
    return a == b || qFuzzyCompare(a, b);
}

// Uses an absolute tolerance, unlike fuzzyEqual, so coordinates around zero also compare as equal
// when they differ by mere rounding.
bool samePoints(const QList<QPointF> &a, const QList<QPointF> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (std::abs(a.at(i).x() - b.at(i).x()) > 1e-12 ||
            std::abs(a.at(i).y() - b.at(i).y()) > 1e-12)
            return false;
    }
    return true;
}

} // namespace

ZPathTileEffectContent::ZPathTileEffectContent(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(QQuickItem::ItemHasContents, true);
}

ZPathTileEffectContent::~ZPathTileEffectContent() = default;

// Both requests are needed: without polish() the old layout would be copied again, and without
// update() the node would keep its old vertices.
void ZPathTileEffectContent::changed()
{
    polish();
    update();
}

void ZPathTileEffectContent::setSource(QQuickItem *source)
{
    if (source == m_source.data())
        return;
    // Otherwise size changes of the former source would still trigger a layout, and its
    // destruction would drop the node that shows the new one.
    for (const QMetaObject::Connection &connection : qAsConst(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    m_source = source;
    if (source) {
        m_sourceConnections << connect(source, &QQuickItem::widthChanged, this,
                                       &ZPathTileEffectContent::onSourceSizeChanged)
                            << connect(source, &QQuickItem::heightChanged, this,
                                       &ZPathTileEffectContent::onSourceSizeChanged)
                            << connect(source, &QObject::destroyed, this, [this]() {
                                   // Only a repaint is requested, as there is nothing left to lay
                                   // out; updatePaintNode sees the flag and removes the node.
                                   m_dropNode = true;
                                   update();
                               });
    }
    changed();
    emit sourceChanged();
}

QVariantList ZPathTileEffectContent::controlPoints() const
{
    QVariantList list;
    list.reserve(m_controlPoints.size());
    for (const QPointF &point : m_controlPoints)
        list << QVariant(point);
    return list;
}

void ZPathTileEffectContent::setControlPoints(const QVariantList &points)
{
    const QList<QPointF> converted = variantListToPoints(points);
    if (samePoints(converted, m_controlPoints))
        return;
    m_controlPoints = converted;
    changed();
    emit controlPointsChanged();
}

// Generates a setter that ignores an equal value. The signal comes last, so its handlers already
// read the new value.
#define ZEKRA_EXACT_SETTER(Setter, Type, member, signal)                                           \
    void ZPathTileEffectContent::Setter(Type value)                                                \
    {                                                                                              \
        if (value == member)                                                                       \
            return;                                                                                \
        member = value;                                                                            \
        changed();                                                                                 \
        emit signal();                                                                             \
    }

ZEKRA_EXACT_SETTER(setTileCount, int, m_tileCount, tileCountChanged)
ZEKRA_EXACT_SETTER(setPathPostionPrecent, double, m_pathPostionPrecent, pathPositionPrecentChanged)
ZEKRA_EXACT_SETTER(setPathType, int, m_pathType, pathTypeChanged)
ZEKRA_EXACT_SETTER(setUseDensity, bool, m_useDensity, useDensityChanged)
ZEKRA_EXACT_SETTER(setUsePathAngle, bool, m_usePathAngle, usePathAngleChanged)
ZEKRA_EXACT_SETTER(setDeltaAngle, int, m_deltaAngle, deltaAngleChanged)
ZEKRA_EXACT_SETTER(setDeltaScale, int, m_deltaScale, deltaScaleChanged)
ZEKRA_EXACT_SETTER(setDeltaLum, int, m_deltaLum, deltaLumChanged)
ZEKRA_EXACT_SETTER(setDeltaAlpha, int, m_deltaAlpha, deltaAlphaChanged)

#undef ZEKRA_EXACT_SETTER

void ZPathTileEffectContent::setAddAngle(double angle)
{
    if (fuzzyEqual(angle, m_addAngle))
        return;
    m_addAngle = angle;
    changed();
    emit addAngleChanged();
}

void ZPathTileEffectContent::setEasing(int type)
{
    if (type == int(m_easing.type()))
        return;
    m_easing = QEasingCurve(QEasingCurve::Type(type));
    changed();
    emit easingChanged();
}

void ZPathTileEffectContent::onSourceSizeChanged()
{
    changed();
}

void ZPathTileEffectContent::updatePolish()
{
    const int points = m_controlPoints.size();
    // An arc takes exactly three points; a curve needs two nodes of three points each, hence six.
    const bool valid = m_source && m_tileCount > 0 &&
        ((m_pathType == Arc && points == 3) || (m_pathType == Curve && points >= 6));
    if (valid) {
        m_path =
            m_pathType == Arc ? arcMorphPath(m_controlPoints) : bezierNodesToPath(m_controlPoints);
        // Past this many tiles the 16-bit indices would wrap; the rest is not drawn.
        const int tiles = qMin(m_tileCount, maxTileCount());
        // The arrays are refilled only when the tile count changes, since placeTile overwrites
        // every entry: 5 tiles hold 30 indices and 20 vertices.
        if (m_indices.size() != size_t(tiles) * 6)
            m_indices.assign(size_t(tiles) * 6, 0);
        if (m_vertices.size() != size_t(tiles) * 4)
            m_vertices.assign(size_t(tiles) * 4, Vertex { 0, 0, 0, 0 });

        m_pathLength = m_path.length();
        m_halfWidth = m_source->width() / 2;
        m_halfHeight = m_source->height() / 2;
        // The extremes start reversed, so the first corner placed replaces all four.
        m_minX = m_minY = std::numeric_limits<double>::max();
        m_maxX = m_maxY = -std::numeric_limits<double>::max();
        // A single tile sits at the start of the path; the formula below would divide by zero.
        if (tiles == 1) {
            placeTile(0, 0.0);
        } else {
            // Tiles run from the end of the path to its start: three tiles get t = 1, 0.5 and 0,
            // so the one at the start comes last in the index order.
            for (int i = 0; i < tiles; ++i)
                placeTile(i, 1.0 - double(i) / (tiles - 1));
        }
        const QRectF box(m_minX, m_minY, m_maxX - m_minX, m_maxY - m_minY);
        // Rounding differences do not count as a change, so the signal is not sent after a layout
        // that gives the same box.
        if (!fuzzyEqual(box.left(), m_boundingBox.left()) ||
            !fuzzyEqual(box.top(), m_boundingBox.top()) ||
            !fuzzyEqual(box.right(), m_boundingBox.right()) ||
            !fuzzyEqual(box.bottom(), m_boundingBox.bottom())) {
            m_boundingBox = box;
            emit boundingBoxChanged();
        }
    }
    QQuickItem::updatePolish();
}

void ZPathTileEffectContent::placeTile(int index, double t)
{
    // Without density t is a fraction of the length and is converted to the path's own parameter,
    // which spaces the tiles evenly before easing. The easing comes after this, and the angle,
    // scale and brightness steps below all use the eased t.
    if (!m_useDensity)
        t = m_path.percentAtLength(m_pathLength * t);
    t = m_easing.valueForProgress(t);

    const QPointF point = m_path.pointAtPercent(t);
    double base = m_addAngle;
    if (m_usePathAngle)
        base += m_path.angleAtPercent(t);
    // The extra turn grows along the path: with m_deltaAngle 90, t 0.5 and a base of 10, the tile
    // turns by 55 degrees.
    const double rotation = m_deltaAngle * t + base;
    // The shift uses the unscaled height: for a source 40 high, a position of 0 gives 20, 0.5
    // gives 0 and 1 gives -20. It follows the tile's own rotation, so an added angle turns the
    // shift as well.
    const double across = m_halfHeight * 2 * (0.5 - m_pathPostionPrecent);
    const QPointF centre = QLineF::fromPolar(across, rotation - 90).translated(point).p2();
    // The change is in percent and reached in full at t = 1: 50 gives a scale of 1.25 at t = 0.5
    // and 1.5 at the end.
    const double scale = m_deltaScale * 0.01 * t + 1;
    const double hw = m_halfWidth * scale;
    const double hh = m_halfHeight * scale;

    // Counter-clockwise on screen, as the path angles count, in y-down coordinates.
    QTransform turn;
    turn.rotate(-rotation);
    // The order is top left, top right, bottom right, bottom left; the texture array and the
    // indices below rely on it.
    const QPointF corners[] = { turn.map(QPointF(-hw, -hh)) + centre,
                                turn.map(QPointF(hw, -hh)) + centre,
                                turn.map(QPointF(hw, hh)) + centre,
                                turn.map(QPointF(-hw, hh)) + centre };

    // Each texture coordinate also carries a tile value: the multiple of ten is the value, the
    // rest the coordinate 0 or 1. With m_deltaLum 50 and t 0.5, lum is 1250 and u is 1250 or 1251.
    // The truncation keeps lum a multiple of ten; a fraction left in it would shift the
    // coordinate.
    const double lum = 10.0 * std::trunc(100 + m_deltaLum * t);
    const double alpha = 10.0 * m_deltaAlpha;
    const double texture[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    for (int c = 0; c < 4; ++c) {
        const QPointF &corner = corners[c];
        // Vertices are cut to whole units towards zero (10.7 becomes 10, -10.7 becomes -10), while
        // the bounding box uses the exact corners.
        m_vertices[size_t(index) * 4 + c] = Vertex { std::trunc(corner.x()), std::trunc(corner.y()),
                                                     lum + texture[c][0], alpha + texture[c][1] };
        m_minX = qMin(m_minX, corner.x());
        m_minY = qMin(m_minY, corner.y());
        m_maxX = qMax(m_maxX, corner.x());
        m_maxY = qMax(m_maxY, corner.y());
    }
    // Two triangles share the diagonal from top right to bottom left: tile 2 starts at vertex 8
    // and gets 8, 9, 11 and 9, 11, 10. The tile cap in updatePolish keeps these numbers within 16
    // bits.
    const quint16 first = quint16(index * 4);
    const quint16 order[] = { 0, 1, 3, 1, 3, 2 };
    for (int k = 0; k < 6; ++k)
        m_indices[size_t(index) * 6 + k] = quint16(first + order[k]);
}

QSGNode *ZPathTileEffectContent::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    if (m_dropNode) {
        // The texture the node draws died with its source.
        m_dropNode = false;
        // The old node belongs to this function once null is returned, so it has to be deleted
        // here.
        delete oldNode;
        return nullptr;
    }
    QQuickItem *source = m_source.data();
    // With no texture to draw or no tiles laid out yet, the previous node stays as it is.
    if (!source || !source->isTextureProvider() || m_vertices.empty() || m_indices.empty())
        return oldNode;
    QSGTextureProvider *provider = source->textureProvider();
    if (!provider)
        return oldNode;

    // The cast is static, so the node type is checked first; a node of another type is deleted and
    // replaced.
    auto *node = oldNode && oldNode->type() == QSGNode::GeometryNodeType
        ? static_cast<QSGGeometryNode *>(oldNode)
        : nullptr;
    if (!node) {
        delete oldNode;
        node = new QSGGeometryNode();
    }

    const int vertexCount = int(m_vertices.size());
    const int indexCount = int(m_indices.size());
    QSGGeometry *geometry = node->geometry();
    if (!geometry) {
        geometry = new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), vertexCount,
                                   indexCount, QSGGeometry::UnsignedShortType);
        // The indices list separate triangles, while a new QSGGeometry defaults to a triangle
        // strip.
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
    } else if (geometry->vertexCount() != vertexCount || geometry->indexCount() != indexCount) {
        // Reallocating leaves the contents undefined, which is why all indices and vertices are
        // copied again below.
        geometry->allocate(vertexCount, indexCount);
    }

    quint16 *indices = geometry->indexDataAsUShort();
    std::copy(m_indices.begin(), m_indices.end(), indices);
    QSGGeometry::TexturedPoint2D *points = geometry->vertexDataAsTexturedPoint2D();
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex &v = m_vertices[size_t(i)];
        points[i].set(float(v.x), float(v.y), float(v.u), float(v.v));
    }

    auto *material = dynamic_cast<MyTextureMaterial *>(node->material());
    if (!material) {
        material = new MyTextureMaterial();
        node->setMaterial(material);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    // The provider may hand out another texture from one frame to the next, so it is compared on
    // every call and the material marked only on a change.
    QSGTexture *texture = provider->texture();
    if (texture != material->texture()) {
        material->setTexture(texture);
        node->markDirty(QSGNode::DirtyMaterial);
    }
    // The arrays were rewritten in place, which the scene graph notices only through this mark.
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}
