// The shared texture pages of small pictures: how pictures fill pages and pages are reused,
// the limit of a page, and a painted item drawn through a page looking as it does with a
// texture of its own.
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

class PagePainter : public ZAtlasPaintedItem
{
public:
    using ZAtlasPaintedItem::ZAtlasPaintedItem;
    void paint(QPainter *painter) override { paintPattern(painter); }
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

ZEKRA_TEST_MAIN(TestZTextureAtlas)
#include "tst_ztextureatlas.moc"
