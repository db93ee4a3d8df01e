#include "visuals/ZAtlasPaintedItem.h"

#include "visuals/ZTextureAtlas.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>

namespace {

// Painted items made one after another that share an atlas group. A page loads its symbols in
// stacking order, so these are mostly neighbours in the renderer's lists too.
constexpr unsigned kItemsPerGroup = 1024;
// Counts round (unsigned), and so do the groups.
unsigned g_itemsMade = 0;

// A textured rectangle that owns its texture: replacing or dropping it gives the texture's
// place in the atlas back.
class PictureNode : public QSGSimpleTextureNode
{
public:
    ~PictureNode() override { delete texture(); }

    void replaceTexture(QSGTexture *texture)
    {
        QSGTexture *previous = this->texture();
        setTexture(texture);
        delete previous;
    }
};

} // namespace

ZAtlasPaintedItem::ZAtlasPaintedItem(QQuickItem *parent)
    : QQuickPaintedItem(parent), m_atlasGroup(int((g_itemsMade++ / kItemsPerGroup) & 0xffffffu))
{ }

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
    node->replaceTexture(texture);
    node->setRect(QRectF(0, 0, size.width(), size.height()));
    node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    return node;
}
