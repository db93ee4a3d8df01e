#include "visuals/ZAtlasPaintedItem.h"

#include "visuals/ZTextureAtlas.h"

#include <QAtomicInt>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGTexture>
#include <QSGTextureMaterial>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Painted items made one after another that share an atlas group. A page loads its symbols in
// stacking order, so these are mostly neighbours in the renderer's lists too.
constexpr unsigned kItemsPerGroup = 1024;
// Counts round (unsigned), and so do the groups.
unsigned g_itemsMade = 0;
// The smallest opaque inside, in texels a side, that a picture draws apart from its edges.
constexpr int kSmallestInside = 32;
// Render thread reads, tests write between frames.
QAtomicInt g_opaqueInsides = 1;

// The texels of a fully opaque rectangle inside the picture, [left, right) x [top, bottom), as
// large as a walk out from the centre finds it (the whole inside of an axis-aligned rectangle
// filled with an opaque colour, a good part of an ellipse's); empty when the centre is not
// opaque or the rectangle would be smaller than kSmallestInside a side.
QRect opaqueTexels(const QImage &image)
{
    const int width = image.width();
    const int height = image.height();
    if (width < kSmallestInside || height < kSmallestInside ||
        image.format() != QImage::Format_ARGB32_Premultiplied)
        return QRect();
    const int centreX = width / 2;
    // The run of opaque texels of row y through the centre column, inclusive; false when the
    // centre texel of that row is not opaque.
    const auto run = [&](int y, int *left, int *right) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        if (qAlpha(line[centreX]) != 255)
            return false;
        int l = centreX;
        while (l > 0 && qAlpha(line[l - 1]) == 255)
            --l;
        int r = centreX;
        while (r + 1 < width && qAlpha(line[r + 1]) == 255)
            ++r;
        *left = l;
        *right = r;
        return true;
    };
    int top = height / 2;
    int bottom = top;
    int left = 0;
    int right = 0;
    if (!run(top, &left, &right))
        return QRect();
    QRect best(QPoint(left, top), QPoint(right, bottom));
    // Rows are added above and below in turn while they have an opaque run through the centre
    // column; the rectangle narrows to the runs' common part, and the largest one seen wins.
    bool up = true;
    bool down = true;
    while (up || down) {
        for (const bool above : { true, false }) {
            bool &open = above ? up : down;
            const int y = above ? top - 1 : bottom + 1;
            int l = 0;
            int r = 0;
            if (!open || y < 0 || y >= height || !run(y, &l, &r)) {
                open = false;
                continue;
            }
            (above ? top : bottom) = y;
            left = std::max(left, l);
            right = std::min(right, r);
            const QRect rect(QPoint(left, top), QPoint(right, bottom));
            if (qint64(rect.width()) * rect.height() > qint64(best.width()) * best.height())
                best = rect;
        }
    }
    return best.width() >= kSmallestInside && best.height() >= kSmallestInside ? best : QRect();
}

// A part of a picture: textured triangles whose texture coordinates follow the picture's
// rectangle (0, 0, size) over the texture's sub-rectangle, as one textured rectangle over the
// whole picture would give them.
class PicturePart : public QSGGeometryNode
{
public:
    PicturePart() : m_geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0)
    {
        m_geometry.setDrawingMode(QSGGeometry::DrawTriangles);
        setGeometry(&m_geometry);
        setMaterial(&m_material);
        setOpaqueMaterial(&m_opaqueMaterial);
        setFlag(QSGNode::OwnedByParent, false);
    }

    // Draws the rectangles (picture pixels) of the picture of size through texture; opaque:
    // texels that are all fully opaque, drawn without blending while the node shows at full
    // opacity.
    void show(QSGTexture *texture, const QSize &size, const QVector<QRect> &rects,
              QSGTexture::Filtering filtering, bool opaque)
    {
        for (QSGOpaqueTextureMaterial *material :
             { static_cast<QSGOpaqueTextureMaterial *>(&m_material), &m_opaqueMaterial }) {
            material->setTexture(texture);
            material->setFiltering(filtering);
            material->setMipmapFiltering(QSGTexture::None);
        }
        // The texels drawn are fully opaque: blending would give the same pixels, and without
        // it the renderer draws the part front to back with the depth test, so that nothing it
        // covers is drawn.
        if (opaque)
            m_opaqueMaterial.setFlag(QSGMaterial::Blending, false);
        const QRectF sub = texture->normalizedTextureSubRect();
        m_geometry.allocate(rects.size() * 6);
        QSGGeometry::TexturedPoint2D *vertex = m_geometry.vertexDataAsTexturedPoint2D();
        const auto at = [&](double x, double y) {
            vertex->set(float(x), float(y), float(sub.x() + x / size.width() * sub.width()),
                        float(sub.y() + y / size.height() * sub.height()));
            ++vertex;
        };
        for (const QRect &rect : rects) {
            const double l = rect.x();
            const double t = rect.y();
            const double r = rect.x() + rect.width();
            const double b = rect.y() + rect.height();
            at(l, t);
            at(r, t);
            at(l, b);
            at(r, t);
            at(r, b);
            at(l, b);
        }
        markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    }

private:
    QSGGeometry m_geometry;
    QSGTextureMaterial m_material;
    // Used while the node shows at full opacity.
    QSGOpaqueTextureMaterial m_opaqueMaterial;
};

// A picture that owns its texture: replacing or dropping it gives the texture's place in the
// atlas back. A picture with a large fully opaque inside draws it apart from the edges around
// it (see show()); any other draws as one textured rectangle.
class PictureNode : public QSGNode
{
public:
    ~PictureNode() override
    {
        removeAllChildNodes();
        delete m_texture;
    }

    void show(QSGTexture *texture, const QSize &size, const QRect &inside,
              QSGTexture::Filtering filtering)
    {
        QSGTexture *previous = std::exchange(m_texture, texture);
        removeAllChildNodes();
        if (inside.isEmpty()) {
            m_edges.show(texture, size, { QRect(QPoint(0, 0), size) }, filtering, false);
            appendChildNode(&m_edges);
        } else {
            // The inside: texels whose bilinear samples only reach opaque texels, so one texel
            // in from the opaque rectangle's sides except at the picture's border (where the
            // texture's edge clamps to the same texels).
            const int left = inside.left() + (inside.left() > 0 ? 1 : 0);
            const int top = inside.top() + (inside.top() > 0 ? 1 : 0);
            const int right = inside.right() + (inside.right() < size.width() - 1 ? 0 : 1);
            const int bottom = inside.bottom() + (inside.bottom() < size.height() - 1 ? 0 : 1);
            const QRect drawn(QPoint(left, top), QPoint(right - 1, bottom - 1));
            // The edges: the bands above and below the inside, and beside it.
            QVector<QRect> edges;
            const auto add = [&edges](const QRect &rect) {
                if (rect.width() > 0 && rect.height() > 0)
                    edges.append(rect);
            };
            add(QRect(0, 0, size.width(), drawn.top()));
            add(QRect(0, drawn.bottom() + 1, size.width(), size.height() - drawn.bottom() - 1));
            add(QRect(0, drawn.top(), drawn.left(), drawn.height()));
            add(QRect(drawn.right() + 1, drawn.top(), size.width() - drawn.right() - 1,
                      drawn.height()));
            if (!edges.isEmpty()) {
                m_edges.show(texture, size, edges, filtering, false);
                appendChildNode(&m_edges);
            }
            // Made on first use: most pictures of a page have no such inside.
            if (!m_inside)
                m_inside = std::make_unique<PicturePart>();
            m_inside->show(texture, size, { drawn }, filtering, true);
            appendChildNode(m_inside.get());
        }
        delete previous;
    }

private:
    QSGTexture *m_texture = nullptr;
    PicturePart m_edges;
    std::unique_ptr<PicturePart> m_inside;
};

} // namespace

ZAtlasPaintedItem::ZAtlasPaintedItem(QQuickItem *parent)
    : QQuickPaintedItem(parent), m_atlasGroup(int((g_itemsMade++ / kItemsPerGroup) & 0xffffffu))
{ }

bool ZAtlasPaintedItem::drawsOpaqueInsides()
{
    return g_opaqueInsides.loadRelaxed() != 0;
}

void ZAtlasPaintedItem::setDrawsOpaqueInsides(bool on)
{
    g_opaqueInsides.storeRelaxed(on ? 1 : 0);
}

bool ZAtlasPaintedItem::isTextureProvider() const
{
    return QQuickItem::isTextureProvider();
}

QSGTextureProvider *ZAtlasPaintedItem::textureProvider() const
{
    return QQuickItem::textureProvider();
}

QSGNode *ZAtlasPaintedItem::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<PictureNode *>(oldNode);
    QQuickWindow *win = window();
    // The rectangle QQuickPaintedItem draws over: its contents bounding rectangle, rounded,
    // which is also the texture's size.
    const QRectF bounds = contentsBoundingRect();
    const QSize size(qRound(bounds.width()), qRound(bounds.height()));
    if (!win || width() <= 0 || height() <= 0 || size.isEmpty()) {
        delete node;
        return nullptr;
    }

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        if (antialiasing()) {
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                   QPainter::SmoothPixmapTransform);
        }
        const qreal scale = contentsScale();
        painter.scale(scale, scale);
        paint(&painter);
    }
    // A picture larger than an atlas page gets a texture of its own, shared with the painters
    // whose pictures have the same texels (copies of one large shape shown together); one of a
    // window without OpenGL gets a texture of its own. The image keeps its raster paint engine
    // for as long as it lives, and a texture keeps its image until it uploads it: the texture
    // gets a copy of the pixels alone (the atlas makes its own, with the border).
    const auto ownTexture = [win](const QImage &picture) {
        return win->createTextureFromImage(picture.copy(), QQuickWindow::TextureHasAlphaChannel);
    };
    ZTextureAtlas *atlas = ZTextureAtlas::forCurrentContext();
    QSGTexture *texture = atlas ? atlas->create(image, m_atlasGroup) : nullptr;
    if (!texture && atlas)
        texture = atlas->createShared(image, ownTexture);
    if (!texture)
        texture = ownTexture(image);
    if (!texture) {
        delete node;
        return nullptr;
    }
    if (!node)
        node = new PictureNode;
    node->show(texture, size, g_opaqueInsides.loadRelaxed() ? opaqueTexels(image) : QRect(),
               smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    return node;
}
