// The shared texture pages of small pictures: how pictures fill pages and pages are reused,
// the limit of a page, and a painted item drawn through a page looking as it does with a
// texture of its own. Large pictures with the same texels share one texture, and painters
// draw the same through it, also after the painter that made it is gone or it was freed.
#include "ZTestPictures.h"
#include "ZekraTestMain.h"

#include "visuals/ZAtlasPaintedItem.h"
#include "visuals/ZTextureAtlas.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QSGTexture>
#include <QVector>

#include <memory>
#include <vector>

namespace {

QImage picture(int width, int height, QColor color = Qt::red)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// A disc with an outline and a diagonal, antialiased: soft edges everywhere.
void paintPattern(QPainter *painter)
{
    painter->setPen(QPen(QColor(20, 60, 200), 2.5));
    painter->setBrush(QColor(230, 120, 40, 200));
    painter->drawEllipse(QRectF(3.3, 2.7, 40.5, 31.2));
    painter->setPen(QPen(QColor(10, 160, 90), 1.3));
    painter->drawLine(QPointF(1, 30), QPointF(46, 4));
}

class OwnTexturePainter : public QQuickPaintedItem
{
public:
    using QQuickPaintedItem::QQuickPaintedItem;
    void paint(QPainter *painter) override { paintPattern(painter); }
};

// A texture that is never drawn, with an id of its own.
class NumberedTexture : public QSGTexture
{
public:
    explicit NumberedTexture(const QSize &size) : m_size(size), m_id(++s_made) { }
    int textureId() const override { return m_id; }
    QSize textureSize() const override { return m_size; }
    bool hasAlphaChannel() const override { return true; }
    bool hasMipmaps() const override { return false; }
    void bind() override { }

private:
    static int s_made;
    QSize m_size;
    int m_id;
};
int NumberedTexture::s_made = 0;

class PagePainter : public ZAtlasPaintedItem
{
public:
    using ZAtlasPaintedItem::ZAtlasPaintedItem;
    void paint(QPainter *painter) override { paintPattern(painter); }
};

// A rectangle of size units with an antialiased outline, filled with fill (opaque or not).
class RectanglePainter : public ZAtlasPaintedItem
{
public:
    RectanglePainter(QQuickItem *parent, const QSizeF &size, const QColor &fill)
        : ZAtlasPaintedItem(parent), m_size(size), m_fill(fill)
    { }
    void paint(QPainter *painter) override
    {
        painter->setPen(QPen(QColor(30, 40, 90), 1.7));
        painter->setBrush(m_fill);
        painter->drawRect(QRectF(QPointF(1.3, 1.1), m_size - QSizeF(2.5, 2.4)));
    }

private:
    QSizeF m_size;
    QColor m_fill;
};

// Placed as the page's painters are: contents scale s, item scaled back by 1 / s, at a
// fractional position.
void place(QQuickPaintedItem *item, const QPointF &at, double scale)
{
    item->setTransformOrigin(QQuickItem::TopLeft);
    item->setAntialiasing(true);
    item->setContentsSize(QSize(1, 1));
    item->setPosition(at);
    item->setSize(QSizeF(48 * scale, 36 * scale));
    item->setContentsScale(scale);
    item->setScale(1.0 / scale);
}

// The same for an item of size units (drawn size pixels large, at scale texels a unit).
void place(QQuickPaintedItem *item, const QPointF &at, double scale, const QSizeF &size)
{
    place(item, at, scale);
    item->setSize(size * scale);
}

} // namespace

class TestZTextureAtlas : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void picturesFillPagesInOrder();
    void emptiedPagesAreReused();
    void groupsFillPagesOfTheirOwn();
    void pictureLargerThanPage();
    void paintedItemMatchesOwnTexture_data();
    void paintedItemMatchesOwnTexture();
    void equalLargePicturesShareTexture();
    void sharedPictureDrawsAfterItsPainterWent();
    void opaqueInsidesDrawTheSame_data();
    void opaqueInsidesDrawTheSame();

private:
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
};

void TestZTextureAtlas::initTestCase()
{
    m_surface.create();
    if (!m_context.create() || !m_context.makeCurrent(&m_surface))
        QSKIP("no OpenGL context on this display");
}

void TestZTextureAtlas::cleanupTestCase()
{
    if (QOpenGLContext::currentContext() == &m_context)
        m_context.doneCurrent();
}

void TestZTextureAtlas::picturesFillPagesInOrder()
{
    ZTextureAtlas *atlas = ZTextureAtlas::forCurrentContext();
    QVERIFY(atlas);
    QCOMPARE(ZTextureAtlas::forCurrentContext(), atlas);

    // 20 x 20 pictures take 22 x 22 blocks with their border: 11 rows of 11 in a page.
    std::vector<std::unique_ptr<QSGTexture>> textures;
    for (int i = 0; i < 121; ++i)
        textures.emplace_back(atlas->create(picture(20, 20)));
    QCOMPARE(atlas->pagesInUse(), 1);
    const int firstPage = textures.front()->textureId();
    QVERIFY(firstPage != 0);
    for (size_t i = 0; i < textures.size(); ++i) {
        QSGTexture *texture = textures[i].get();
        QCOMPARE(texture->textureId(), firstPage);
        QCOMPARE(texture->textureSize(), QSize(20, 20));
        QVERIFY(texture->isAtlasTexture());
        const QRectF rect = texture->normalizedTextureSubRect();
        // Row by row, one texel of border around each picture.
        const int column = int(i) % 11;
        const int row = int(i) / 11;
        QCOMPARE(rect,
                 QRectF((column * 22 + 1) / 256.0, (row * 22 + 1) / 256.0, 20 / 256.0, 20 / 256.0));
    }

    // The next picture opens a second page.
    textures.emplace_back(atlas->create(picture(20, 20)));
    QCOMPARE(atlas->pagesInUse(), 2);
    QVERIFY(textures.back()->textureId() != firstPage);
    QCOMPARE(textures.back()->normalizedTextureSubRect().topLeft(), QPointF(1 / 256.0, 1 / 256.0));
    // Binding uploads without error.
    textures.back()->bind();
    textures.front()->bind();
    QCOMPARE(m_context.functions()->glGetError(), GLenum(GL_NO_ERROR));
}

void TestZTextureAtlas::emptiedPagesAreReused()
{
    ZTextureAtlas *atlas = ZTextureAtlas::forCurrentContext();
    const int pagesBefore = atlas->pagesInUse() + atlas->freePages();

    // A full page of 126 x 126 pictures (4 of them), then one more on a second page.
    std::vector<std::unique_ptr<QSGTexture>> first;
    for (int i = 0; i < 4; ++i)
        first.emplace_back(atlas->create(picture(126, 126)));
    std::unique_ptr<QSGTexture> second(atlas->create(picture(126, 126)));
    QVERIFY(first.front()->textureId() != second->textureId());
    const int inUse = atlas->pagesInUse();

    // Dropping every picture of the full page keeps the page for reuse, and the next page
    // needed is that one.
    const int emptied = first.front()->textureId();
    first.clear();
    QCOMPARE(atlas->pagesInUse(), inUse - 1);
    QVERIFY(atlas->freePages() >= 1);
    std::vector<std::unique_ptr<QSGTexture>> more;
    for (int i = 0; i < 4; ++i)
        more.emplace_back(atlas->create(picture(126, 126)));
    QCOMPARE(more.back()->textureId(), emptied);
    QCOMPARE(atlas->pagesInUse() + atlas->freePages(), qMax(pagesBefore, inUse));
}

void TestZTextureAtlas::groupsFillPagesOfTheirOwn()
{
    ZTextureAtlas *atlas = ZTextureAtlas::forCurrentContext();
    const int inUse = atlas->pagesInUse();

    // Pictures of two groups made in turn: each group fills its own page from the start.
    std::vector<std::unique_ptr<QSGTexture>> one;
    std::vector<std::unique_ptr<QSGTexture>> two;
    for (int i = 0; i < 3; ++i) {
        one.emplace_back(atlas->create(picture(20, 20), 1));
        two.emplace_back(atlas->create(picture(20, 20), 2));
    }
    QCOMPARE(atlas->pagesInUse(), inUse + 2);
    QVERIFY(one.front()->textureId() != two.front()->textureId());
    for (size_t i = 0; i < 3; ++i) {
        QCOMPARE(one[i]->textureId(), one.front()->textureId());
        QCOMPARE(two[i]->textureId(), two.front()->textureId());
        const QPointF expected((int(i) * 22 + 1) / 256.0, 1 / 256.0);
        QCOMPARE(one[i]->normalizedTextureSubRect().topLeft(), expected);
        QCOMPARE(two[i]->normalizedTextureSubRect().topLeft(), expected);
    }

    // A group whose pictures are all gone keeps no page; its next picture starts one again.
    two.clear();
    QCOMPARE(atlas->pagesInUse(), inUse + 1);
    two.emplace_back(atlas->create(picture(20, 20), 2));
    QCOMPARE(two.front()->normalizedTextureSubRect().topLeft(), QPointF(1 / 256.0, 1 / 256.0));
    QCOMPARE(atlas->pagesInUse(), inUse + 2);
    QVERIFY(!atlas->create(picture(20, 20), -1));
}

void TestZTextureAtlas::pictureLargerThanPage()
{
    ZTextureAtlas *atlas = ZTextureAtlas::forCurrentContext();
    std::unique_ptr<QSGTexture> largest(atlas->create(picture(254, 254)));
    QVERIFY(largest);
    QCOMPARE(largest->textureSize(), QSize(254, 254));
    QVERIFY(!atlas->create(picture(255, 10)));
    QVERIFY(!atlas->create(picture(10, 255)));
    QVERIFY(!atlas->create(QImage()));
}

void TestZTextureAtlas::paintedItemMatchesOwnTexture_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("offset");
    QTest::newRow("scale 1, whole pixels") << 1.0 << QPointF(0, 0);
    QTest::newRow("scale 1, fractional") << 1.0 << QPointF(0.37, 0.61);
    QTest::newRow("scale 2.3, fractional") << 2.3 << QPointF(0.25, 0.8);
    QTest::newRow("scale 0.45, fractional") << 0.45 << QPointF(0.5, 0.13);
}

// The same painting through an own texture (Qt's painted item) and through a page: equal up
// to the rounding of texture filtering.
void TestZTextureAtlas::paintedItemMatchesOwnTexture()
{
    QFETCH(double, scale);
    QFETCH(QPointF, offset);
    m_context.doneCurrent();

    QQuickWindow window;
    window.setColor(Qt::white);
    window.resize(240, 140);
    auto *own = new OwnTexturePainter(window.contentItem());
    auto *paged = new PagePainter(window.contentItem());
    place(own, QPointF(10, 20) + offset, scale);
    place(paged, QPointF(130, 20) + offset, scale);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.grabWindow();
    QVERIFY(!shot.isNull());
    const QImage left = shot.copy(0, 0, 120, 140);
    const QImage right = shot.copy(120, 0, 120, 140);
    QCOMPARE(ZTestPictures::differingPixels(left, right, 2), 0);
    // Something was drawn: the pattern's orange differs from the white ground.
    QVERIFY(left.pixelColor(int(10 + 24), int(20 + 18)) != QColor(Qt::white));

    m_context.makeCurrent(&m_surface);
}

void TestZTextureAtlas::equalLargePicturesShareTexture()
{
    ZTextureAtlas *atlas = ZTextureAtlas::forCurrentContext();
    int made = 0;
    const auto make = [&](const QImage &image) -> QSGTexture * {
        ++made;
        return new NumberedTexture(image.size());
    };
    const int before = atlas->sharedPictures();
    std::unique_ptr<QSGTexture> first(atlas->createShared(picture(300, 280), make));
    std::unique_ptr<QSGTexture> copy(atlas->createShared(picture(300, 280), make));
    QVERIFY(first && copy);
    QCOMPARE(made, 1);
    QCOMPARE(atlas->sharedPictures(), before + 1);
    QCOMPARE(copy->textureId(), first->textureId());
    QCOMPARE(copy->textureSize(), QSize(300, 280));
    // Another colour, the same texels in another shape, or one texel changed: pictures of
    // their own.
    QImage touched = picture(300, 280);
    touched.setPixelColor(299, 279, Qt::blue);
    std::unique_ptr<QSGTexture> blue(atlas->createShared(picture(300, 280, Qt::blue), make));
    std::unique_ptr<QSGTexture> turned(atlas->createShared(picture(280, 300), make));
    std::unique_ptr<QSGTexture> changed(atlas->createShared(touched, make));
    QCOMPARE(made, 4);
    QCOMPARE(atlas->sharedPictures(), before + 4);
    QVERIFY(blue->textureId() != first->textureId());
    QVERIFY(changed->textureId() != first->textureId());
    // The picture lives while a texture of it does.
    first.reset();
    QCOMPARE(atlas->sharedPictures(), before + 4);
    copy.reset();
    QCOMPARE(atlas->sharedPictures(), before + 3);
    std::unique_ptr<QSGTexture> again(atlas->createShared(picture(300, 280), make));
    QCOMPARE(made, 5);
    QVERIFY(!atlas->createShared(QImage(), make));
}

// Painters of one large picture side by side, each compared with the same painting through a
// texture of its own: while they share the texture, after the painter that made it is gone,
// and in a painter made after the shared picture was freed.
void TestZTextureAtlas::sharedPictureDrawsAfterItsPainterWent()
{
    m_context.doneCurrent();
    // 48 x 36 units at scale 8: a picture of 384 x 288, too large for a page, drawn 48 x 36.
    const double scale = 8;
    const QPointF offset(0.25, 0.8);
    QQuickWindow window;
    window.setColor(Qt::white);
    window.resize(360, 60);
    auto *own = new OwnTexturePainter(window.contentItem());
    auto *first = new PagePainter(window.contentItem());
    auto *second = new PagePainter(window.contentItem());
    place(own, QPointF(10, 10) + offset, scale);
    place(first, QPointF(130, 10) + offset, scale);
    place(second, QPointF(250, 10) + offset, scale);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const auto drawsAsOwn = [&](int column) {
        const QImage shot = window.grabWindow();
        const QImage reference = shot.copy(0, 0, 120, 60);
        const QImage drawn = shot.copy(120 * column, 0, 120, 60);
        return !shot.isNull() && ZTestPictures::differingPixels(reference, drawn, 2) == 0 &&
            drawn.pixelColor(10 + 24, 10 + 18) != QColor(Qt::white);
    };
    QVERIFY(drawsAsOwn(1));
    QVERIFY(drawsAsOwn(2));
    delete first;
    QVERIFY(drawsAsOwn(2));
    delete second;
    // A frame without either: their nodes, and with them the shared picture, are gone.
    QVERIFY(!window.grabWindow().isNull());
    auto *later = new PagePainter(window.contentItem());
    place(later, QPointF(130, 10) + offset, scale);
    QVERIFY(drawsAsOwn(1));

    m_context.makeCurrent(&m_surface);
}

void TestZTextureAtlas::opaqueInsidesDrawTheSame_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("offset");
    QTest::newRow("scale 1, whole pixels") << 1.0 << QPointF(0, 0);
    QTest::newRow("scale 2.3, fractional") << 2.3 << QPointF(0.25, 0.8);
    // Pictures larger than a page: textures of their own.
    QTest::newRow("scale 7, fractional") << 7.0 << QPointF(0.6, 0.35);
}

// Overlapping pictures, opaque and translucent, stacked every way: drawing the opaque insides
// apart (without blending, before the rest) gives the very pixels of drawing each picture as
// one blended rectangle.
void TestZTextureAtlas::opaqueInsidesDrawTheSame()
{
    QFETCH(double, scale);
    QFETCH(QPointF, offset);
    m_context.doneCurrent();

    QQuickWindow window;
    window.setColor(QColor(250, 250, 245));
    window.resize(80, 64);
    // Bottom to top: an opaque rectangle, one over it, a translucent one over both, a disc
    // with translucent fill, and an opaque rectangle over all of them.
    const struct
    {
        QRectF box;
        QColor fill;
    } shapes[] = {
        { QRectF(2, 3, 44, 34), QColor(200, 120, 60) },
        { QRectF(20, 14, 50, 40), QColor(90, 170, 120) },
        { QRectF(12, 24, 40, 36), QColor(60, 90, 220, 140) },
        { QRectF(40, 2, 36, 36), QColor(0, 0, 0, 0) },
        { QRectF(34, 30, 38, 33), QColor(230, 210, 40) },
    };
    QVector<QQuickPaintedItem *> items;
    for (const auto &shape : shapes) {
        QQuickPaintedItem *item = nullptr;
        if (shape.fill.alpha() == 0)
            item = new PagePainter(window.contentItem());
        else
            item = new RectanglePainter(window.contentItem(), shape.box.size(), shape.fill);
        place(item, shape.box.topLeft() + offset, scale, shape.box.size());
        items.append(item);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const auto drawn = [&](bool insides) {
        ZAtlasPaintedItem::setDrawsOpaqueInsides(insides);
        for (QQuickPaintedItem *item : qAsConst(items))
            item->update();
        return window.grabWindow();
    };
    const QImage whole = drawn(false);
    const QImage apart = drawn(true);
    ZAtlasPaintedItem::setDrawsOpaqueInsides(true);
    QVERIFY(!whole.isNull());
    QCOMPARE(ZTestPictures::differingPixels(whole, apart, 0), 0);
    // The pictures were drawn: the top rectangle's yellow inside, the disc's orange over green.
    QCOMPARE(apart.pixelColor((QPointF(50, 45) + offset).toPoint()), QColor(230, 210, 40));

    m_context.makeCurrent(&m_surface);
}

ZEKRA_TEST_MAIN(TestZTextureAtlas)
#include "tst_ztextureatlas.moc"
