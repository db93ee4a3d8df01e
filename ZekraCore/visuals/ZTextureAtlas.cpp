#include "visuals/ZTextureAtlas.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QRect>
#include <QSGTexture>
#include <QVector>

#include <cstring>

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif
#ifndef GL_TEXTURE_MAX_LEVEL
#define GL_TEXTURE_MAX_LEVEL 0x813D
#endif

namespace {

// Empty pages kept for reuse: a zoom step replaces every picture, so the pages it empties are
// filled again right away.
constexpr int kKeptFreePages = 8;
// The group of a page that no group fills.
constexpr int kNoGroup = -1;

QMutex registryMutex;
QHash<QOpenGLContext *, ZTextureAtlas *> &registry()
{
    static QHash<QOpenGLContext *, ZTextureAtlas *> atlases;
    return atlases;
}

} // namespace

class ZAtlasTexture;

// ---- a page -----------------------------------------------------------------------------------

class ZTextureAtlas::Page
{
public:
    explicit Page(ZTextureAtlas *atlas) : atlas(atlas) { }

    // Places a block of the size given at the fill position: left to right in rows as high as
    // their highest block; false when the page has no room left behind its last block.
    bool allocate(const QSize &size, QPoint *at)
    {
        if (m_x + size.width() > kPageSize) {
            m_y += m_rowHeight;
            m_x = 0;
            m_rowHeight = 0;
        }
        if (m_x + size.width() > kPageSize || m_y + size.height() > kPageSize)
            return false;
        *at = QPoint(m_x, m_y);
        m_x += size.width();
        m_rowHeight = qMax(m_rowHeight, size.height());
        ++live;
        return true;
    }

    void reset()
    {
        m_x = m_y = m_rowHeight = 0;
        pending.clear();
    }

    GLuint textureId()
    {
        if (!m_id && atlas->m_contextAlive && QOpenGLContext::currentContext() == atlas->m_context)
            atlas->m_context->functions()->glGenTextures(1, &m_id);
        return m_id;
    }

    void bind(QSGTexture::Filtering filtering);
    void upload(ZAtlasTexture *texture);

    void deleteTexture()
    {
        if (m_id && atlas->m_contextAlive && QOpenGLContext::currentContext() == atlas->m_context)
            atlas->m_context->functions()->glDeleteTextures(1, &m_id);
        m_id = 0;
        m_storage = false;
    }

    ZTextureAtlas *atlas;
    int live = 0;
    int group = kNoGroup; // the group that fills the page, if any
    QVector<ZAtlasTexture *> pending;

private:
    GLuint m_id = 0;
    bool m_storage = false;
    int m_x = 0;
    int m_y = 0;
    int m_rowHeight = 0;
};

// ---- a texture in a page ----------------------------------------------------------------------

class ZAtlasTexture : public QSGTexture
{
public:
    // block: the picture with its border, in texels of the page; padded: its texels.
    ZAtlasTexture(ZTextureAtlas::Page *page, const QRect &block, const QImage &padded)
        : m_page(page), m_block(block), m_image(padded), m_size(block.size() - QSize(2, 2))
    {
        const qreal side = ZTextureAtlas::kPageSize;
        m_subRect = QRectF((block.x() + 1) / side, (block.y() + 1) / side, m_size.width() / side,
                           m_size.height() / side);
    }

    ~ZAtlasTexture() override
    {
        // Only a texture not uploaded yet still holds its texels.
        if (!m_image.isNull())
            m_page->pending.removeOne(this);
        if (--m_page->live == 0)
            m_page->atlas->pageEmptied(m_page);
    }

    int textureId() const override { return int(m_page->textureId()); }
    QSize textureSize() const override { return m_size; }
    bool hasAlphaChannel() const override { return true; }
    bool hasMipmaps() const override { return false; }
    QRectF normalizedTextureSubRect() const override { return m_subRect; }
    bool isAtlasTexture() const override { return true; }
    // Never asked: these textures are drawn only by their painters' own nodes, which neither
    // wrap nor mipmap them.
    QSGTexture *removedFromAtlas() const override { return nullptr; }
    void bind() override { m_page->bind(filtering()); }

    const QRect &block() const { return m_block; }
    QImage takeImage()
    {
        QImage image = m_image;
        m_image = QImage();
        return image;
    }

private:
    ZTextureAtlas::Page *m_page;
    QRect m_block; // the picture with its border, in texels of the page
    QImage m_image; // the picture with its border, until uploaded
    QSize m_size;
    QRectF m_subRect;
};

void ZTextureAtlas::Page::bind(QSGTexture::Filtering filtering)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context || context != atlas->m_context || !textureId())
        return;
    QOpenGLFunctions *gl = context->functions();
    gl->glBindTexture(GL_TEXTURE_2D, m_id);
    if (!m_storage) {
        m_storage = true;
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (!context->isOpenGLES())
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        const bool bgra = !context->isOpenGLES();
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kPageSize, kPageSize, 0,
                         bgra ? GL_BGRA : GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    const GLint filter = filtering == QSGTexture::Nearest ? GL_NEAREST : GL_LINEAR;
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    const QVector<ZAtlasTexture *> uploads = pending;
    pending.clear();
    for (ZAtlasTexture *texture : uploads)
        upload(texture);
}

void ZTextureAtlas::Page::upload(ZAtlasTexture *texture)
{
    QImage padded = texture->takeImage();
    if (padded.isNull())
        return;
    const QRect block = texture->block();
    QOpenGLContext *context = QOpenGLContext::currentContext();
    GLenum format = GL_BGRA;
    if (context->isOpenGLES()) {
        // OpenGL ES takes the texels as RGBA.
        padded = padded.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        format = GL_RGBA;
    }
    context->functions()->glTexSubImage2D(GL_TEXTURE_2D, 0, block.x(), block.y(), block.width(),
                                          block.height(), format, GL_UNSIGNED_BYTE,
                                          padded.constBits());
}

// The picture with a border of its own edge texels, in one block of texels and nothing else
// (not the picture's paint engine).
static QImage paddedPicture(const QImage &picture)
{
    const QImage image = picture.format() == QImage::Format_ARGB32_Premultiplied
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    QImage padded(w + 2, h + 2, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h + 2; ++y) {
        const auto *source =
            reinterpret_cast<const quint32 *>(image.constScanLine(qBound(0, y - 1, h - 1)));
        auto *target = reinterpret_cast<quint32 *>(padded.scanLine(y));
        target[0] = source[0];
        std::memcpy(target + 1, source, size_t(w) * sizeof(quint32));
        target[w + 1] = source[w - 1];
    }
    return padded;
}

// ---- a shared picture -------------------------------------------------------------------------

struct ZTextureAtlas::SharedPicture
{
    QByteArray key;
    QSGTexture *texture = nullptr;
    int users = 0;
};

// One user's hold on a shared picture's texture: it draws through that texture with its own
// filtering and wrapping, and gives its hold back when deleted.
class ZSharedTexture : public QSGTexture
{
public:
    ZSharedTexture(ZTextureAtlas *atlas, ZTextureAtlas::SharedPicture *picture)
        : m_atlas(atlas), m_picture(picture)
    {
        ++m_picture->users;
    }
    ~ZSharedTexture() override { m_atlas->sharedReleased(m_picture); }

    int textureId() const override { return m_picture->texture->textureId(); }
    QSize textureSize() const override { return m_picture->texture->textureSize(); }
    bool hasAlphaChannel() const override { return m_picture->texture->hasAlphaChannel(); }
    bool hasMipmaps() const override { return m_picture->texture->hasMipmaps(); }
    QRectF normalizedTextureSubRect() const override
    {
        return m_picture->texture->normalizedTextureSubRect();
    }
    bool isAtlasTexture() const override { return false; }
    void bind() override
    {
        QSGTexture *texture = m_picture->texture;
        texture->setFiltering(filtering());
        texture->setMipmapFiltering(mipmapFiltering());
        texture->setHorizontalWrapMode(horizontalWrapMode());
        texture->setVerticalWrapMode(verticalWrapMode());
        texture->bind();
    }

private:
    ZTextureAtlas *m_atlas;
    ZTextureAtlas::SharedPicture *m_picture;
};

// ---- the atlas --------------------------------------------------------------------------------

ZTextureAtlas::ZTextureAtlas(QOpenGLContext *context) : m_context(context)
{
    // Direct: the context is destroyed on the render thread, which is where the atlas lives.
    connect(context, &QOpenGLContext::aboutToBeDestroyed, this, &ZTextureAtlas::contextGone,
            Qt::DirectConnection);
}

ZTextureAtlas::~ZTextureAtlas()
{
    qDeleteAll(m_pages);
}

// The key of a picture: its size and a digest of its texels, which are of one format (the
// painters' premultiplied ARGB) and compared row by row, without any padding at the rows' ends.
static QByteArray sharedKey(const QImage &image)
{
    QCryptographicHash digest(QCryptographicHash::Sha1);
    const int rowBytes = image.width() * image.depth() / 8;
    for (int y = 0; y < image.height(); ++y)
        digest.addData(reinterpret_cast<const char *>(image.constScanLine(y)), rowBytes);
    QByteArray key;
    QDataStream stream(&key, QIODevice::WriteOnly);
    stream << qint32(image.width()) << qint32(image.height()) << qint32(image.format());
    return key + digest.result();
}

QSGTexture *
ZTextureAtlas::createShared(const QImage &image,
                            const std::function<QSGTexture *(const QImage &)> &makeTexture)
{
    if (image.isNull() || !m_contextAlive)
        return nullptr;
    const QByteArray key = sharedKey(image);
    SharedPicture *picture = m_shared.value(key);
    if (!picture) {
        QSGTexture *texture = makeTexture(image);
        if (!texture)
            return nullptr;
        picture = new SharedPicture;
        picture->key = key;
        picture->texture = texture;
        m_shared.insert(key, picture);
    }
    return new ZSharedTexture(this, picture);
}

void ZTextureAtlas::sharedReleased(SharedPicture *picture)
{
    if (--picture->users > 0)
        return;
    m_shared.remove(picture->key);
    delete picture->texture;
    delete picture;
    deleteWhenOrphaned();
}

void ZTextureAtlas::deleteWhenOrphaned()
{
    // Orphaned by its context and now without pages or shared pictures: nothing refers to the
    // atlas any more.
    if (!m_contextAlive && m_pages.isEmpty() && m_shared.isEmpty())
        delete this;
}

ZTextureAtlas *ZTextureAtlas::forCurrentContext()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return nullptr;
    QMutexLocker lock(&registryMutex);
    ZTextureAtlas *&atlas = registry()[context];
    if (!atlas)
        atlas = new ZTextureAtlas(context);
    return atlas;
}

QSGTexture *ZTextureAtlas::create(const QImage &image, int group)
{
    const QSize block(image.width() + 2, image.height() + 2);
    if (image.isNull() || block.width() > kPageSize || block.height() > kPageSize ||
        !m_contextAlive || group == kNoGroup)
        return nullptr;
    QPoint at;
    Page *page = m_current.value(group);
    if (!page || !page->allocate(block, &at)) {
        if (page) {
            // Full: the group goes on in another page; this one is freed with its last picture.
            m_current.remove(group);
            page->group = kNoGroup;
        }
        if (!m_freePages.isEmpty()) {
            page = m_freePages.takeLast();
        } else {
            page = new Page(this);
            m_pages.append(page);
        }
        page->group = group;
        m_current.insert(group, page);
        if (!page->allocate(block, &at))
            return nullptr; // cannot happen: the block fits an empty page
    }
    auto *texture = new ZAtlasTexture(page, QRect(at, block), paddedPicture(image));
    page->pending.append(texture);
    return texture;
}

void ZTextureAtlas::pageEmptied(Page *page)
{
    // A group's page that empties is given up as well: the group takes a page again with its
    // next picture, and a group whose painters are gone keeps none.
    if (page->group != kNoGroup) {
        m_current.remove(page->group);
        page->group = kNoGroup;
    }
    page->reset();
    if (m_contextAlive && m_freePages.size() < kKeptFreePages) {
        if (!m_freePages.contains(page))
            m_freePages.append(page);
        return;
    }
    m_freePages.removeOne(page);
    m_pages.removeOne(page);
    page->deleteTexture();
    delete page;
    deleteWhenOrphaned();
}

void ZTextureAtlas::contextGone()
{
    {
        QMutexLocker lock(&registryMutex);
        registry().remove(m_context);
    }
    // The context frees its textures; pages whose pictures are still alive stay until those
    // pictures go.
    for (Page *page : qAsConst(m_pages))
        page->deleteTexture();
    m_contextAlive = false;
    for (Page *page : QList<Page *>(m_freePages)) {
        m_freePages.removeOne(page);
        m_pages.removeOne(page);
        delete page;
    }
    // Pages that groups fill stay until their last pictures go, as the others do (one without
    // pictures would keep the atlas alive).
    for (Page *page : QList<Page *>(m_current.values())) {
        if (page->live == 0) {
            m_pages.removeOne(page);
            delete page;
        }
    }
    m_current.clear();
    deleteWhenOrphaned();
}

int ZTextureAtlas::pagesInUse() const
{
    return m_pages.size() - m_freePages.size();
}

int ZTextureAtlas::freePages() const
{
    return m_freePages.size();
}

int ZTextureAtlas::sharedPictures() const
{
    return m_shared.size();
}
