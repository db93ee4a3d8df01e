// Painting a styled shape into an image: the order of its layers, the stroke area with arrow
// heads, the pen-brush stamps (spacing, random jitter, tint and its cache), the box that holds
// the stamps, the painter child's own painting, and the painting of saved styles.
#include "ZTestCompare.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/geometry/ZLineArrow.h"
#include "resource/Categorize/ZShapeStyleTemplate.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/CommonGeometry/ZShapeLine.h"
#include "visuals/ZStampRandom.h"
#include "visuals/ZStylePainting.h"
#include "visuals/ZStyleShape.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace {

// A styled shape whose painting the tests call directly.
class PaintableShape : public ZStyleShape
{
public:
    PaintableShape() : ZStyleShape(false) { }
    using ZStyleShape::draw;
};

// A 100 x 60 rectangle at (0, 0).
std::unique_ptr<PaintableShape> rectangleShape()
{
    auto shape = std::make_unique<PaintableShape>();
    auto *rectangle = new ZRectangle();
    rectangle->setControlPoint(2, QPointF(100, 60));
    shape->setGeometry(rectangle, true);
    return shape;
}

// A line from begin to end, 4 wide, black.
std::unique_ptr<PaintableShape> lineShape(const QPointF &begin = QPointF(10, 60),
                                          const QPointF &end = QPointF(150, 60))
{
    auto shape = std::make_unique<PaintableShape>();
    auto *line = new ZShapeLine();
    line->setControlPoint(0, begin);
    line->setControlPoint(1, end);
    shape->setGeometry(line, true);
    shape->setPen(QPen(QBrush(Qt::black), 4, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    return shape;
}

QImage blankImage(const QSize &size = QSize(200, 120))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The shape's draw() along its own outline, shape point (0, 0) at origin.
QImage drawn(PaintableShape &shape, const QPointF &origin = QPointF(0, 0),
             const QSize &size = QSize(200, 120))
{
    QImage image = blankImage(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(origin);
    shape.draw(&painter, shape.paintPath());
    return image;
}

// The stamps of the shape's pen brush along its outline.
QImage stamped(ZStyleShape &shape, ZStampRandom *random = nullptr)
{
    QImage image = blankImage();
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    ZStyleShape::drawPenBrush(&shape, &painter, shape.paintPath(), random);
    return image;
}

using ZTestCompare::nearRgba;

// Pixels with any alpha inside rect.
int paintedPixels(const QImage &image, const QRect &rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return count;
}

// A single-coloured stamp whose pixels have the given alphas.
QImage alphaStamp(const QList<int> &alphas, const QColor &color = Qt::black)
{
    QImage stamp(alphas.size(), 1, QImage::Format_ARGB32);
    for (int i = 0; i < alphas.size(); ++i) {
        QColor pixel = color;
        pixel.setAlpha(alphas.at(i));
        stamp.setPixelColor(i, 0, pixel);
    }
    return stamp;
}

// Every stamp-jitter offset set, so a stroke draws all its random numbers.
void jitterEverything(ZStyleShape &shape)
{
    shape.setUsePenBrush(true);
    shape.setColor(QColor(30, 120, 200));
    shape.setBrushSize(12);
    shape.setSpan(80);
    shape.setPosOffset(6);
    shape.setSizeOffset(8);
    shape.setAngleOffset(40);
    shape.setFlowOffset(30);
    shape.setHueOffset(20);
    shape.setSatOffset(20);
    shape.setValueOffset(20);
}

} // namespace

class TestZShapePaint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_core.start());
        QVERIFY(m_files.isValid());
    }

    void cleanupTestCase() { m_core.stop(); }

    // Background under the fill; pen background under the pen's brush in the stroke area.
    void layersInOrder()
    {
        auto shape = rectangleShape();
        shape->setBackground(QBrush(QColor(255, 0, 0)));
        shape->setBrush(QBrush(QColor(0, 0, 255, 128)));
        shape->setPenBackground(QBrush(QColor(0, 255, 0)));
        shape->setPen(
            QPen(QBrush(QColor(255, 255, 0, 128)), 10, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        const QImage image = drawn(*shape, QPointF(30, 30));
        const QPointF at(30, 30);
        // Half blue over red.
        QVERIFY(
            nearRgba(image.pixelColor((at + QPointF(50, 30)).toPoint()), QColor(127, 0, 128), 3));
        // Both halves of the stroke: half yellow over green, the fill covered.
        QVERIFY(
            nearRgba(image.pixelColor((at + QPointF(-3, 30)).toPoint()), QColor(128, 255, 0), 3));
        QVERIFY(
            nearRgba(image.pixelColor((at + QPointF(3, 30)).toPoint()), QColor(128, 255, 0), 3));
        QVERIFY(
            nearRgba(image.pixelColor((at + QPointF(50, 63)).toPoint()), QColor(128, 255, 0), 3));
        // Nothing beyond the stroke.
        QCOMPARE(qAlpha(image.pixel((at + QPointF(-8, 30)).toPoint())), 0);
    }

    void arrowHeadAtOpenEnd()
    {
        auto shape = lineShape();
        // Beside the end of the line, clear of its 4 wide stroke.
        const QRect besideEnd(100, 65, 50, 8);
        const QRect besideBegin(10, 65, 50, 8);
        QImage plain = drawn(*shape);
        QVERIFY(paintedPixels(plain, QRect(20, 59, 120, 2)) > 0);
        QCOMPARE(paintedPixels(plain, besideEnd), 0);

        shape->geometry()->setArrowEndType(1);
        const QImage arrowed = drawn(*shape);
        QVERIFY(paintedPixels(arrowed, besideEnd) > 0);
        QCOMPARE(paintedPixels(arrowed, besideBegin), 0);
        // The box holds the head.
        QVERIFY(shape->bbxRect().bottom() > 66);
    }

    void penWidthZeroPaintsNoStroke()
    {
        auto shape = rectangleShape();
        shape->setBrush(QBrush(QColor(0, 0, 255)));
        shape->setPenBackground(QBrush(QColor(0, 255, 0)));
        shape->setLineWidth(0);
        QImage image = drawn(*shape, QPointF(30, 30));
        QVERIFY(nearRgba(image.pixelColor(80, 60), QColor(0, 0, 255), 3));
        QCOMPARE(qAlpha(image.pixel(29, 60)), 0);
        QVERIFY(nearRgba(image.pixelColor(31, 60), QColor(0, 0, 255), 3));

        // Stamps do not depend on the pen's width.
        shape->setUsePenBrush(true);
        shape->setColor(QColor(200, 0, 0));
        image = drawn(*shape, QPointF(30, 30));
        QVERIFY(nearRgba(image.pixelColor(27, 60), QColor(200, 0, 0), 40));
    }

    // Without a readable stamp image the brush stamps discs of brushSize in the tint.
    void stampDiscs_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("no source") << QString();
        QTest::newRow("missing file") << m_files.filePath(QStringLiteral("missing.png"));
        QTest::newRow("not an image") << writeFile(QStringLiteral("text.png"), "no picture");
        QTest::newRow("empty image") << writeFile(QStringLiteral("empty.png"), QByteArray());
    }

    void stampDiscs()
    {
        QFETCH(QString, source);
        auto shape = lineShape();
        shape->setUsePenBrush(true);
        shape->setColor(QColor(200, 0, 0));
        shape->setBrushSize(10);
        shape->setSpan(50);
        if (!source.isEmpty())
            shape->setSource(QUrl::fromLocalFile(source));
        const QImage image = drawn(*shape);
        // No pen stroke: the stamps only.
        QVERIFY(nearRgba(image.pixelColor(80, 60), QColor(200, 0, 0), 3));
        QVERIFY(nearRgba(image.pixelColor(80, 63), QColor(200, 0, 0), 3));
        QCOMPARE(qAlpha(image.pixel(80, 67)), 0);
        QCOMPARE(qAlpha(image.pixel(80, 53)), 0);
        QCOMPARE(qAlpha(image.pixel(2, 60)), 0);
        QVERIFY(nearRgba(image.pixelColor(8, 60), QColor(200, 0, 0), 40));
    }

    // A stamp image read from its file; its own colours when multi-coloured.
    void stampFromFile()
    {
        QImage picture(20, 20, QImage::Format_ARGB32);
        picture.fill(QColor(0, 0, 255));
        for (int y = 0; y < 20; ++y) {
            for (int x = 10; x < 20; ++x)
                picture.setPixelColor(x, y, QColor(255, 255, 0));
        }
        const QString file = m_files.filePath(QStringLiteral("stamp.png"));
        QVERIFY(picture.save(file));
        auto shape = lineShape(QPointF(40, 60), QPointF(41, 60));
        shape->setUsePenBrush(true);
        shape->setIsTanDirection(false);
        shape->setBrushSize(40);
        shape->setSource(QUrl::fromLocalFile(file));
        // A multi-coloured picture makes the tint transparent: the stamp keeps its colours.
        QCOMPARE(shape->color().alpha(), 0);
        const QImage image = drawn(*shape);
        QVERIFY(nearRgba(image.pixelColor(30, 60), QColor(0, 0, 255), 10));
        QVERIFY(nearRgba(image.pixelColor(52, 60), QColor(255, 255, 0), 10));
        QCOMPARE(qAlpha(image.pixel(70, 60)), 0);
    }

    void repaintsIdentical()
    {
        auto shape = rectangleShape();
        jitterEverything(*shape);
        const QImage first = drawn(*shape, QPointF(30, 30));
        QVERIFY(paintedPixels(first, first.rect()) > 0);
        QCOMPARE(drawn(*shape, QPointF(30, 30)), first);
        // A generator handed in is seeded for the stroke, whatever it drew before.
        ZStampRandom random(7);
        random.next();
        QCOMPARE(stamped(*shape, &random), stamped(*shape));
    }

    // A stamp every span / 10 units of length, at least every 0.2.
    void stampSpacing_data()
    {
        QTest::addColumn<int>("span");
        QTest::addColumn<int>("stamps");
        // A line 99.9 long.
        QTest::newRow("span 0: 0.2") << 0 << 500;
        QTest::newRow("span 1: 0.2") << 1 << 500;
        QTest::newRow("span 50: 5") << 50 << 20;
        QTest::newRow("span 100: 10") << 100 << 10;
    }

    void stampSpacing()
    {
        QFETCH(int, span);
        QFETCH(int, stamps);
        auto shape = lineShape(QPointF(10, 60), QPointF(109.9, 60));
        shape->setUsePenBrush(true);
        shape->setSpan(span);
        // Two random numbers per stamp.
        shape->setPosOffset(1);
        ZStampRandom random;
        stamped(*shape, &random);
        QCOMPARE(random.drawn(), 2 * stamps);

        // Small discs show where the stamps are.
        shape->setPosOffset(0);
        shape->setBrushSize(2);
        const QImage image = stamped(*shape);
        const double step = qMax(span * 0.1, 0.2);
        QVERIFY(qAlpha(image.pixel(10, 60)) > 0);
        QVERIFY(qAlpha(image.pixel(int(10 + step * 3), 60)) > 0);
        if (step >= 5)
            QCOMPARE(qAlpha(image.pixel(int(10 + step * 2.5), 60)), 0);
    }

    // Random numbers are drawn only for offsets that are not 0.
    void randomDrawsPerStamp_data()
    {
        QTest::addColumn<QByteArray>("offset");
        QTest::addColumn<int>("perStamp");
        QTest::newRow("no offsets") << QByteArray() << 0;
        QTest::newRow("posOffset") << QByteArray("posOffset") << 2;
        QTest::newRow("flowOffset") << QByteArray("flowOffset") << 1;
        QTest::newRow("hueOffset") << QByteArray("hueOffset") << 1;
        QTest::newRow("satOffset") << QByteArray("satOffset") << 1;
        QTest::newRow("valueOffset") << QByteArray("valueOffset") << 1;
        QTest::newRow("sizeOffset") << QByteArray("sizeOffset") << 1;
        QTest::newRow("angleOffset") << QByteArray("angleOffset") << 1;
    }

    void randomDrawsPerStamp()
    {
        QFETCH(QByteArray, offset);
        QFETCH(int, perStamp);
        auto shape = lineShape(QPointF(10, 60), QPointF(109.9, 60));
        shape->setUsePenBrush(true);
        shape->setSpan(50);
        if (!offset.isEmpty())
            QVERIFY(shape->setProperty(offset.constData(), 10));
        ZStampRandom random;
        stamped(*shape, &random);
        QCOMPARE(random.drawn(), 20 * perStamp);
    }

    // The order of one stamp's numbers: position, tint (flow, hue, saturation, lightness),
    // size, rotation. The same numbers in another order would place other stamps.
    void randomOrderOfOneStamp()
    {
        auto shape = lineShape(QPointF(60, 60), QPointF(60.05, 60));
        jitterEverything(*shape);
        shape->setIsTanDirection(false);
        shape->setBrushSize(40);
        ZStampRandom random;
        const QImage image = stamped(*shape, &random);
        QCOMPARE(random.drawn(), 8);

        // The same stamp built by hand from the sequence.
        ZStampRandom sequence;
        const int x = sequence.next() % 6;
        const int y = sequence.next() % 6;
        zstyle::TintCache cache;
        bool multiColoured = true;
        const QImage disc = zstyle::stampImage(QUrl(), &multiColoured);
        QVERIFY(!multiColoured);
        const QImage tinted = shape->tintStamp(disc, false, cache, sequence);
        const int size = int((sequence.next() / 32767.0 - 0.5) * 8);
        const int turn = int((sequence.next() / 32767.0 - 0.5) * 40);
        QImage expected = blankImage();
        QPainter painter(&expected);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.translate(x + 60 - 3, y + 60 - 3);
        painter.scale((40.0 + size) / 256, (40.0 + size) / 256);
        painter.rotate(turn);
        painter.drawImage(QPointF(-128, -128), tinted);
        painter.end();
        QCOMPARE(image, expected);
    }

    void flowScalesStampAlpha()
    {
        auto shape = lineShape();
        shape->setColor(QColor(10, 20, 30));
        shape->setFlow(50);
        zstyle::TintCache cache;
        ZStampRandom random;
        const QImage tinted =
            shape->tintStamp(alphaStamp({ 255, 100, 0 }, Qt::white), false, cache, random);
        // The stamp takes the tint's colour and half its alpha (128 of 255).
        QVERIFY(nearRgba(tinted.pixelColor(0, 0), QColor(10, 20, 30, 128), 1));
        QCOMPARE(tinted.pixelColor(0, 0).alpha(), 128);
        QCOMPARE(tinted.pixelColor(1, 0).alpha(), 100 * 128 / 255);
        QCOMPARE(tinted.pixelColor(2, 0).alpha(), 0);
        QCOMPARE(random.drawn(), 0);
        QCOMPARE(cache.size(), 1);
    }

    // Flow and its jitter never count below 1 percent.
    void flowNeverBelowOnePercent()
    {
        auto shape = lineShape();
        shape->setColor(QColor(10, 20, 30));
        shape->setFlow(1);
        shape->setFlowOffset(100);
        ZStampRandom random;
        for (int i = 0; i < 40; ++i) {
            zstyle::TintCache cache;
            const QImage tinted = shape->tintStamp(alphaStamp({ 255 }), false, cache, random);
            QVERIFY(tinted.pixelColor(0, 0).alpha() >= 1);
        }
    }

    // Every HSL component stays within 0..1: a lightness jitter past 1 gives white.
    void lightnessJitterLimitedToOne()
    {
        auto shape = lineShape();
        shape->setColor(QColor::fromHslF(0.6, 0.5, 0.9));
        shape->setValueOffset(100);
        // A seed whose first number pushes the lightness past 1 (0.9 + 0.4).
        quint32 seed = 0;
        while (ZStampRandom(seed).next() < 29500)
            ++seed;
        ZStampRandom random(seed);
        zstyle::TintCache cache;
        const QImage tinted = shape->tintStamp(alphaStamp({ 255 }), false, cache, random);
        QCOMPARE(tinted.pixelColor(0, 0), QColor(255, 255, 255));
    }

    // A multi-coloured stamp mixes 4/5 of the tint's alpha of tint into its colours; its alpha
    // follows the flow, also when the flow alone differs between stamps.
    void multiColouredTint()
    {
        auto shape = lineShape();
        shape->setColor(QColor(255, 0, 0));
        QImage stamp(2, 1, QImage::Format_ARGB32);
        stamp.setPixelColor(0, 0, QColor(0, 0, 0));
        stamp.setPixelColor(1, 0, QColor(255, 255, 255, 200));
        zstyle::TintCache cache;
        ZStampRandom random;
        QImage tinted = shape->tintStamp(stamp, true, cache, random);
        QCOMPARE(tinted.pixelColor(0, 0), QColor(204, 0, 0));
        QCOMPARE(tinted.pixelColor(1, 0), QColor(255, 51, 51, 200));

        shape->setFlow(50);
        shape->setFlowOffset(100);
        QSet<int> alphas;
        for (int i = 0; i < 10; ++i)
            alphas << shape->tintStamp(stamp, true, cache, random).pixelColor(0, 0).alpha();
        QVERIFY(alphas.size() > 1);
    }

    void tintCacheHoldsAtMost33()
    {
        auto shape = lineShape();
        shape->setColor(QColor(200, 40, 40));
        shape->setHueOffset(100);
        shape->setSatOffset(100);
        zstyle::TintCache cache;
        ZStampRandom random;
        const QImage stamp = alphaStamp({ 255 });
        for (int i = 0; i < 200; ++i) {
            const QImage tinted = shape->tintStamp(stamp, false, cache, random);
            QVERIFY(cache.size() <= zstyle::kTintCacheLimit + 1);
            QVERIFY(!tinted.isNull());
        }
        QCOMPARE(cache.size(), zstyle::kTintCacheLimit + 1);
    }

    // The box of a stamped shape reaches half a stamp's diagonal and the position jitter
    // beyond the outline.
    void stampedBox_data()
    {
        QTest::addColumn<int>("sizeOffset");
        QTest::addColumn<int>("posOffset");
        QTest::addColumn<double>("margin");
        QTest::newRow("brush 10") << 0 << 0 << 7.08;
        QTest::newRow("size and position jitter") << 10 << 20 << 20.62;
    }

    void stampedBox()
    {
        QFETCH(int, sizeOffset);
        QFETCH(int, posOffset);
        QFETCH(double, margin);
        auto shape = lineShape();
        shape->setUsePenBrush(true);
        shape->setBrushSize(10);
        shape->setSizeOffset(sizeOffset);
        shape->setPosOffset(posOffset);
        const QRectF expected = QRectF(10, 60, 140, 0).adjusted(-margin, -margin, margin, margin);
        const QRectF box = shape->bbxRect();
        QVERIFY2(qAbs(box.left() - expected.left()) < 1e-9 &&
                     qAbs(box.top() - expected.top()) < 1e-9 &&
                     qAbs(box.right() - expected.right()) < 1e-9 &&
                     qAbs(box.bottom() - expected.bottom()) < 1e-9,
                 qPrintable(QStringLiteral("box %1 %2 %3 %4")
                                .arg(box.left())
                                .arg(box.top())
                                .arg(box.right())
                                .arg(box.bottom())));
        QCOMPARE(shape->bbxOnSelf(), box);
    }

    // Outside the page view the painter covers the paint rectangle at scale 1 and paints in
    // shape coordinates; two paints give the same pixels.
    void painterPaintsShapeCoordinates()
    {
        auto shape = rectangleShape();
        shape->setBackground(QBrush(QColor(255, 0, 0)));
        jitterEverything(*shape);
        ZStyleShape::ZPaint2D *painterItem = shape->painter();
        QVERIFY(painterItem);
        const QRectF paintRect = shape->bbxRect().adjusted(-1, -1, 1, 1);
        QCOMPARE(painterItem->position(), paintRect.topLeft());
        QCOMPARE(QSizeF(painterItem->width(), painterItem->height()), paintRect.size());
        QCOMPARE(painterItem->viewScale(), 1.0);
        QCOMPARE(painterItem->z(), -1.0);
        QCOMPARE(painterItem->parentItem(), shape.get());

        const QSize size = paintRect.size().toSize();
        const auto paintItem = [&] {
            QImage image = blankImage(size);
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            painterItem->paint(&painter);
            return image;
        };
        const int before = painterItem->paintCount();
        const QImage first = paintItem();
        QCOMPARE(paintItem(), first);
        QImage expected = blankImage(size);
        {
            QPainter painter(&expected);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            painter.translate(-paintRect.topLeft());
            shape->draw(&painter, shape->paintPath());
        }
        QCOMPARE(first, expected);
        QVERIFY(paintedPixels(first, first.rect()) > 0);
        QCOMPARE(painterItem->paintCount(), before + 2);
    }

    // A saved style paints its layers as a shape with that style does; the pen strokes the
    // path itself.
    void templatePaintsLayers()
    {
        auto shape = rectangleShape();
        ZShapeStyleTemplate style;
        const QBrush background(QColor(255, 0, 0));
        const QBrush fill(QColor(0, 0, 255, 128));
        const QBrush penBackground(QColor(0, 255, 0));
        const QPen pen(QBrush(QColor(255, 255, 0, 128)), 10, Qt::SolidLine, Qt::FlatCap,
                       Qt::MiterJoin);
        shape->setBackground(background);
        shape->setBrush(fill);
        shape->setPenBackground(penBackground);
        shape->setPen(pen);
        style.setBackground(background);
        style.setBrush(fill);
        style.setPenBackground(penBackground);
        style.setPen(pen);

        const QImage fromShape = drawn(*shape, QPointF(30, 30));
        QImage fromStyle = blankImage();
        QPainter painter(&fromStyle);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(30, 30);
        paintShapeStyleTemplate(&style, &painter, shape->paintPath());
        painter.end();
        for (const QPoint &at : { QPoint(80, 60), QPoint(27, 60), QPoint(33, 60), QPoint(80, 93),
                                  QPoint(22, 60), QPoint(5, 5) }) {
            QVERIFY2(nearRgba(fromStyle.pixelColor(at), fromShape.pixelColor(at), 3),
                     qPrintable(QStringLiteral("at %1, %2").arg(at.x()).arg(at.y())));
        }
    }

    void templateStampsLikeShape()
    {
        auto shape = rectangleShape();
        jitterEverything(*shape);
        ZShapeStyleTemplate style;
        style.setUsePenBrush(true);
        style.setColor(shape->color());
        style.setSource(shape->source());
        style.setSpan(shape->span());
        style.setBrushSize(shape->brushSize());
        style.setFlow(shape->flow());
        style.setIsTanDirection(shape->isTanDirection());
        style.setAngle(shape->angle());
        style.setSizeOffset(shape->sizeOffset());
        style.setAngleOffset(shape->angleOffset());
        style.setPosOffset(shape->posOffset());
        style.setFlowOffset(shape->flowOffset());
        style.setHueOffset(shape->hueOffset());
        style.setSatOffset(shape->satOffset());
        style.setValueOffset(shape->valueOffset());
        // Layers the shape does not have.
        style.setBackground(QBrush(Qt::red));
        style.setPen(QPen(QBrush(Qt::green), 20));

        const QPainterPath path = shape->paintPath().translated(30, 30);
        const QImage fromShape = [&] {
            QImage image = blankImage();
            QPainter painter(&image);
            ZStyleShape::drawPenBrush(shape.get(), &painter, path);
            return image;
        }();
        ZStampRandom random;
        const QImage fromStyle = [&] {
            QImage image = blankImage();
            QPainter painter(&image);
            drawTemplatePenBrush(&style, &painter, path, &random);
            return image;
        }();
        QCOMPARE(fromStyle, fromShape);
        QVERIFY(random.drawn() > 0);

        // The whole saved style: the background, then the stamps and no pen (which would
        // paint green above the top edge).
        QImage whole = blankImage();
        QPainter painter(&whole);
        paintShapeStyleTemplate(&style, &painter, path);
        painter.end();
        QVERIFY(nearRgba(whole.pixelColor(80, 60), QColor(255, 0, 0), 3));
        QCOMPARE(whole.copy(0, 10, 200, 20), fromShape.copy(0, 10, 200, 20));
        QVERIFY(paintedPixels(whole, QRect(0, 10, 200, 20)) > 0);

        zstyle::TintCache styleCache;
        zstyle::TintCache shapeCache;
        ZStampRandom first(3);
        ZStampRandom second(3);
        QCOMPARE(tintTemplateStamp(&style, alphaStamp({ 255, 90 }), false, styleCache, first),
                 shape->tintStamp(alphaStamp({ 255, 90 }), false, shapeCache, second));
    }

    void emptyTemplate()
    {
        ZShapeStyleTemplate style;
        QVERIFY(!style.usePenBrush());
        QVERIFY(!style.color().isValid());
        QCOMPARE(style.span(), 0.0);
        QCOMPARE(style.lineArrow()->parent(), &style);
        style.setSpan(12.9);
        QCOMPARE(style.span(), 12.0);
        style.setSpan(qInf());
        QCOMPARE(style.span(), 12.0);
        // Nothing to paint with no painter or no style.
        QImage image = blankImage();
        QPainter painter(&image);
        paintShapeStyleTemplate(nullptr, &painter, QPainterPath());
        drawTemplatePenBrush(nullptr, &painter, QPainterPath());
        paintShapeStyleTemplate(&style, nullptr, QPainterPath());
        painter.end();
        QCOMPARE(paintedPixels(image, image.rect()), 0);
    }

private:
    QString writeFile(const QString &name, const QByteArray &data)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            return QString();
        return path;
    }

    ZekraCoreFixture m_core;
    QTemporaryDir m_files;
};

ZEKRA_TEST_MAIN(TestZShapePaint)
#include "tst_zshapepaint.moc"
