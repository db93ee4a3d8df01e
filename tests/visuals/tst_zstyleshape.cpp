// The paint style of a styled shape: the defaults, the clamps and signals of its QML
// properties, the custom dash styles, textures and stamp images read from files, the style
// records, copying a style, the style of interactive creation, the collection of used styles
// and the "style_data" JSON, also inside a document folder that names files outside it, and the
// box of a stroke, which must be Qt's stroker's to the last bit.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/arguments/ZString.h"
#include "document/storage/ZFolderSave.h"
#include "document/storage/ZValueString.h"
#include "resource/ZResource.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/CommonGeometry/ZShapeLine.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/ZStrokeBox.h"
#include "visuals/ZStyleShape.h"
#include "visuals/ZTextShape.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTransform>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

// Must stand at global scope, before the data functions: addColumn and QFETCH need the type known
// to Qt's meta-type system, and two tables here have a QPainterPath column.
Q_DECLARE_METATYPE(QPainterPath)

namespace {

// A shape with a 100 x 60 rectangle, or with a line from (0, 0) to (100, 100).
std::unique_ptr<ZStyleShape> makeShape(bool closed, bool collect = false)
{
    // collect decides whether the shape reports its style changes to the library of used styles;
    // styleCollection() compares both settings. It is off by default, so a test that counts
    // reports has to ask for it.
    auto shape = std::make_unique<ZStyleShape>(collect);
    if (closed) {
        auto *rectangle = new ZRectangle();
        rectangle->setControlPoint(2, QPointF(100, 60));
        shape->setGeometry(rectangle, true);
    } else {
        shape->setGeometry(new ZShapeLine(), true);
    }
    return shape;
}

// Writes a 16 x 16 PNG filled with color (a second colour in one corner when given).
QString writeImage(const QString &path, int width, int height, const QColor &color,
                   const QColor &corner = QColor())
{
    // The image is width x height, and its format has an alpha channel, so that a fully
    // transparent corner colour is still transparent in the file.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    // Validity, not alpha, decides: a default QColor leaves the image in one colour, while
    // QColor(0, 0, 255, 0) is valid and is written as a transparent pixel.
    if (corner.isValid())
        image.setPixelColor(0, 0, corner);
    // A failed save gives an empty path, so that a test can check with isEmpty() that its file
    // exists before it relies on it.
    return image.save(path, "PNG") ? path : QString();
}

// The second argument of onSerialize() is the direction: false fills json from the shape, true
// reads the shape from json.
QJsonObject saved(ZStyleShape &shape)
{
    QJsonObject json;
    shape.onSerialize(json, false);
    return json;
}

// Gives an empty object when "style_data" is missing or no object, so a check that a key is absent
// means something only beside one that another key is present.
QJsonObject styleData(ZStyleShape &shape)
{
    return saved(shape).value(QStringLiteral("style_data")).toObject();
}

// Loads json into a new shape of the same geometry kind.
std::unique_ptr<ZStyleShape> reloaded(const QJsonObject &json, bool closed = true)
{
    // The geometry kind must be the one json was saved from: a line's JSON needs closed = false.
    // json is copied because onSerialize() takes a non-const reference even when it reads.
    auto shape = makeShape(closed);
    QJsonObject copy = json;
    shape->onSerialize(copy, true);
    return shape;
}

// Replaces the style as a whole and merges nothing: a key that is not in style is absent from the
// result, which is how the tests write files with missing keys. The geometry part of json stays as
// it was.
QJsonObject withStyleData(const QJsonObject &json, const QJsonObject &style)
{
    QJsonObject result = json;
    result.insert(QStringLiteral("style_data"), style);
    return result;
}

// Whether a and b are the same rectangle to the last bit (QRectF's == allows a little).
bool sameBits(const QRectF &a, const QRectF &b)
{
    // The four numbers are copied into plain arrays because doubles in an array have no padding
    // between them, so memcmp sees nothing but their bits. It is stricter than == on doubles too:
    // 0.0 and -0.0 count as different.
    const double left[] = { a.x(), a.y(), a.width(), a.height() };
    const double right[] = { b.x(), b.y(), b.width(), b.height() };
    return std::memcmp(left, right, sizeof left) == 0;
}

// Pens of every join and cap, thin to wide (0 strokes 1 wide), low and high miter limits, solid
// and Qt::NoPen (which the stroker strokes as solid), and dashed ones.
QList<QPen> strokePens()
{
    QList<QPen> pens;
    // 4 joins x 3 caps x 3 widths x 2 miter limits x 2 styles make 144 pens, and the two dashed
    // ones added at the end make 146.
    for (const Qt::PenJoinStyle join :
         { Qt::MiterJoin, Qt::BevelJoin, Qt::RoundJoin, Qt::SvgMiterJoin }) {
        for (const Qt::PenCapStyle cap : { Qt::FlatCap, Qt::SquareCap, Qt::RoundCap }) {
            for (const double width : { 0.0, 1.5, 7.0 }) {
                for (const double miterLimit : { 0.5, 10.0 }) {
                    QPen pen(QBrush(Qt::black), width, Qt::SolidLine, cap, join);
                    pen.setMiterLimit(miterLimit);
                    pens << pen;
                    // The list already holds its own copy of the solid pen, so changing the style
                    // here gives a second pen and leaves the first as it was.
                    pen.setStyle(Qt::NoPen);
                    pens << pen;
                }
            }
        }
    }
    pens << QPen(QBrush(Qt::red), 2, Qt::DashLine) << QPen(QBrush(Qt::red), 3, Qt::DotLine);
    return pens;
}

// One data row goes through all the pens of strokePens(), so the row's name alone would not tell
// which pen failed.
QString describe(const QPen &pen)
{
    return QStringLiteral("pen style %1 width %2 cap %3 join %4 miter limit %5")
        .arg(pen.style())
        .arg(pen.widthF())
        .arg(pen.capStyle())
        .arg(pen.joinStyle())
        .arg(pen.miterLimit());
}

QPainterPath textOutline(const QString &family, int pixels, bool bold, const QString &text)
{
    QFont font(family);
    // A size in pixels keeps the outline independent of the screen's resolution, which a size in
    // points would not.
    font.setPixelSize(pixels);
    font.setBold(bold);
    QPainterPath path;
    // The baseline starts at (3.25, 71.5), off whole numbers in both directions, so that the
    // outline's coordinates are not round ones.
    path.addText(3.25, 71.5, font, text);
    return path;
}

// What the shape's painter paints over the shape's box (one unit around it).
QImage paintShape(ZStyleShape &shape)
{
    // The image grows with the box: one of 100 x 60 gives an image of 102 x 62. Images of two
    // shapes can therefore be equal only when the rounded sizes of their boxes are, too.
    QImage image(shape.bbxRect().adjusted(-1, -1, 1, 1).size().toSize(),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds whatever was in its memory. Without this fill, two paintings of the same
    // shape could differ and paintedPixels() would count noise.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // painter() is called rather than existingPainter(), as a shape outside a window may have no
    // painter yet; see painterOnDemand().
    shape.painter()->paint(&painter);
    return image;
}

// Counts the pixels with any alpha at all, so the faint ones of an antialiased edge count as much
// as opaque ones. The count can be compared between images of different sizes, which an image
// comparison cannot.
int paintedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    }
    return count;
}

} // namespace

// Qt Test runs the private slots in their order here, and a slot with a partner named _data once
// for each row of that table. The slots share the running core and one temporary folder; shapes
// are made anew in each slot, and the image files in the shared folder have names of their own for
// each slot, so that no slot reads another's picture.
class TestZStyleShape : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the other tests, so none of them runs without a
        // started core or a folder to write to.
        QVERIFY(m_core.start());
        QVERIFY(m_files.isValid());
    }

    void cleanupTestCase()
    {
        // The observer outlives the slot that set it, and the observers set here hold references
        // to that slot's local variables. It is taken away first, so that nothing can call it
        // while the core stops.
        zresource_test::setUsedShapeStyleObserver(nullptr);
        m_core.stop();
    }

    void defaults()
    {
        // No geometry is set and no style collected, so the values read here are those the
        // constructor leaves. Other tests build on them: clampedProperties() on the span of 50,
        // setters on the width of 1.5.
        ZStyleShape shape(false);
        QCOMPARE(shape.fillColor(), QColor(128, 200, 200, 255));
        QCOMPARE(shape.fillStyle(), int(Qt::SolidPattern));
        QCOMPARE(shape.lineWidth(), 1.5);
        QCOMPARE(shape.strokeColor(), QColor(Qt::black));
        QCOMPARE(shape.roundPen(), false);
        // 1 is Qt::SolidLine: the numbers of Qt's own pen styles are used as they are, and the
        // custom dash styles have higher ones.
        QCOMPARE(shape.strokeStyle(), 1);
        QCOMPARE(shape.penBackground().style(), Qt::NoBrush);
        QCOMPARE(shape.background().style(), Qt::NoBrush);
        QCOMPARE(shape.span(), 50.0);
        QCOMPARE(shape.brushSize(), 10);
        QCOMPARE(shape.flow(), 100);
        QCOMPARE(shape.isTanDirection(), true);
        QCOMPARE(shape.usePenBrush(), false);
        QCOMPARE(shape.color(), QColor(0, 0, 0, 255));
        QCOMPARE(shape.canvasVisible(), true);
        QVERIFY(shape.gradient().isEmpty());
        QCOMPARE(shape.fillGradientPara(), ZGradientParaFill());

        // The records' own defaults differ from a shape's style.
        const ZStyleShape::Fill fill;
        QCOMPARE(fill.brush, QBrush(Qt::white, Qt::SolidPattern));
        QCOMPARE(fill.background.style(), Qt::NoBrush);
        // records() depends on this width: it hands over a Stroke whose pen it never sets and
        // expects the shape to end up 5 wide.
        const ZStyleShape::Stroke stroke;
        QCOMPARE(stroke.pen.widthF(), 5.0);
        QCOMPARE(stroke.pen.capStyle(), Qt::FlatCap);
        QCOMPARE(stroke.pen.joinStyle(), Qt::MiterJoin);
        QCOMPARE(stroke.penBackground.style(), Qt::NoBrush);
    }

    void clampedProperties_data()
    {
        // "value" is what is set and "stored" what must be read back. Rows with the two alike show
        // that a property has no limit there, the others a bound or a rejected value.
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("brushSize 0") << QByteArray("brushSize") << QVariant(0) << QVariant(1);
        QTest::newRow("brushSize 500") << QByteArray("brushSize") << QVariant(500) << QVariant(200);
        QTest::newRow("flow 0") << QByteArray("flow") << QVariant(0) << QVariant(1);
        QTest::newRow("posOffset -3") << QByteArray("posOffset") << QVariant(-3) << QVariant(0);
        // The bounds differ between the offsets: this one ends at 1000, while those of hue and
        // value end at 100.
        QTest::newRow("posOffset 5000")
            << QByteArray("posOffset") << QVariant(5000) << QVariant(1000);
        QTest::newRow("hueOffset 150") << QByteArray("hueOffset") << QVariant(150) << QVariant(100);
        QTest::newRow("satOffset -1") << QByteArray("satOffset") << QVariant(-1) << QVariant(0);
        QTest::newRow("valueOffset 101")
            << QByteArray("valueOffset") << QVariant(101) << QVariant(100);
        // Angles are neither limited nor brought into one turn: -720 stays -720 and does not
        // become 0.
        QTest::newRow("angle unclamped") << QByteArray("angle") << QVariant(-720) << QVariant(-720);
        // A span loses its fraction and is not rounded: 12.9 becomes 12, where rounding would give
        // 13.
        QTest::newRow("span 12.9") << QByteArray("span") << QVariant(12.9) << QVariant(12.0);
        // NaN is no value to clamp, as it compares with no bound. It is refused, so the default of
        // 50 stays.
        QTest::newRow("span not finite")
            << QByteArray("span") << QVariant(std::numeric_limits<double>::quiet_NaN())
            << QVariant(50.0);
    }

    // The stored value, one penBrushChanged for a change and none for setting it again.
    void clampedProperties()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        ZStyleShape shape(false);
        // The value before decides how many signals are right. A row whose stored value is already
        // the default, such as the refused NaN, must give none.
        const QVariant before = shape.property(property);
        QSignalSpy changed(&shape, &ZStyleShape::penBrushChanged);
        // setProperty() returns false for a name that is no declared property and would only add a
        // dynamic one, so a misspelt name in the table fails here.
        QVERIFY(shape.setProperty(property, value));
        QCOMPARE(shape.property(property), stored);
        QCOMPARE(changed.count(), before == stored ? 0 : 1);
        // The same raw value comes in again, so the setter has to compare after clamping:
        // brushSize 500 is stored as 200, and a comparison of 500 with 200 would signal a second
        // time.
        QVERIFY(shape.setProperty(property, value));
        QCOMPARE(changed.count(), before == stored ? 0 : 1);
    }

    void strokeStyles()
    {
        ZStyleShape shape(false);
        QSignalSpy changed(&shape, &ZStyleShape::strokeChanged);
        // A new shape is solid already, so this is no change and must not signal.
        shape.setStrokeStyle(1);
        QCOMPARE(changed.count(), 0);

        // Numbers above Qt's own styles choose a dash pattern from a table. The pen then carries
        // Qt::CustomDashLine and the pattern, and strokeStyle() has to find the number again by
        // looking up the pattern: { 0.0001, 3 } gives 8.
        shape.setStrokeStyle(8);
        QCOMPARE(shape.pen().style(), Qt::CustomDashLine);
        QCOMPARE(shape.pen().dashPattern(), (QVector<qreal> { 0.0001, 3 }));
        QCOMPARE(shape.strokeStyle(), 8);
        QCOMPARE(changed.count(), 1);

        // Another table style without a pattern keeps the custom pattern the pen has.
        shape.setStrokeStyle(12);
        QCOMPARE(shape.pen().style(), Qt::CustomDashLine);
        QCOMPARE(shape.strokeStyle(), 8);

        // From a Qt style, Qt clears the pattern: no table style matches.
        shape.setStrokeStyle(2);
        QCOMPARE(shape.strokeStyle(), 2);
        shape.setStrokeStyle(12);
        QCOMPARE(shape.pen().style(), Qt::CustomDashLine);
        QCOMPARE(shape.strokeStyle(), -1);

        // A pattern that the table does not hold can still come in with a whole pen. The pen is
        // custom dashed, yet no number stands for it, so the answer is -1.
        QPen foreign = shape.pen();
        foreign.setDashPattern({ 1, 2 });
        shape.setPen(foreign);
        QCOMPARE(shape.strokeStyle(), -1);

        changed.clear();
        // A negative number names no style: the pen stays as it is and nothing is signalled. The
        // spy was emptied just before, so that the earlier changes do not count.
        shape.setStrokeStyle(-4);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(shape.pen().style(), Qt::CustomDashLine);

        QCOMPARE(ZStyleShape::customDashPattern(7), (QVector<qreal> { 0.0001, 2 }));
        QVERIFY(ZStyleShape::customDashPattern(11).isEmpty());
        // The pattern is looked up with a tolerance. The first number differs from the table's
        // 0.0001 by one part in 10^14, about the error left by arithmetic or by a trip through
        // text, and must still give style 10.
        QCOMPARE(ZStyleShape::customDashStyle({ 0.0001 * (1 + 1e-14), 5 }), 10);
    }

    void strokeAndFillSetters()
    {
        ZStyleShape shape(false);
        // The counts below are running totals of this one shape, so a call added in between shifts
        // each later count of the same signal.
        QSignalSpy stroke(&shape, &ZStyleShape::strokeChanged);
        QSignalSpy fill(&shape, &ZStyleShape::fillChanged);
        QSignalSpy background(&shape, &ZStyleShape::backGroundChanged);

        // The pen colour keeps the brush's pattern.
        shape.setPenFillStyle(Qt::Dense4Pattern);
        // Only the colour may change here. A setter that made a new brush from the colour would
        // turn the pattern into a solid one.
        shape.setStrokeColor(Qt::red);
        QCOMPARE(shape.penFillStyle(), int(Qt::Dense4Pattern));
        QCOMPARE(shape.penFrontColor(), QColor(Qt::red));

        // None of these three widths is a change: the first equals 1.5 within the tolerance, the
        // second is negative, the third not finite. The count therefore stays at the 2 signals of
        // the pen's fill style and colour.
        shape.setLineWidth(1.5 * (1 + 1e-14));
        shape.setLineWidth(-2);
        shape.setLineWidth(std::numeric_limits<double>::infinity());
        QCOMPARE(stroke.count(), 2);
        shape.setLineWidth(4);
        QCOMPARE(shape.lineWidth(), 4.0);
        QCOMPARE(stroke.count(), 3);

        shape.setRoundPen(true);
        QCOMPARE(shape.pen().capStyle(), Qt::RoundCap);
        QVERIFY(shape.roundPen());

        // A colour without brush stays invisible for the fill; the backgrounds become solid.
        shape.setFillStyle(Qt::NoBrush);
        shape.setFillColor(Qt::green);
        QCOMPARE(shape.fillStyle(), int(Qt::NoBrush));
        QCOMPARE(shape.fillColor(), QColor(Qt::green));
        // 99 is no brush style that a shape can take, so the fill must still be Qt::NoBrush
        // afterwards.
        shape.setFillStyle(99);
        QCOMPARE(shape.fillStyle(), int(Qt::NoBrush));
        // The total over the three fill calls above: the style, the colour and the number 99.
        QCOMPARE(fill.count(), 3);

        shape.setBackgroundColor(Qt::blue);
        QCOMPARE(shape.background(), QBrush(Qt::blue, Qt::SolidPattern));
        QCOMPARE(background.count(), 1);
        shape.setPenBackgroundColor(Qt::yellow);
        QCOMPARE(shape.penBackground(), QBrush(Qt::yellow, Qt::SolidPattern));

        QSignalSpy canvas(&shape, &ZStyleShape::canvasVisibleChanged);
        // A new shape's canvas is visible, so this call must not signal. Only the next one changes
        // something, hence the count of 1.
        shape.setCanvasVisible(true);
        shape.setCanvasVisible(false);
        QCOMPARE(shape.canvasVisible(), false);
        QCOMPARE(canvas.count(), 1);
    }

    void textures()
    {
        const QString red = writeImage(m_files.filePath("red.png"), 16, 8, Qt::red);
        QVERIFY(!red.isEmpty());
        const QUrl url = QUrl::fromLocalFile(red);

        ZStyleShape shape(false);
        QSignalSpy fill(&shape, &ZStyleShape::fillChanged);
        // A texture has to be a local file. A web address is ignored: no signal, and the fill
        // stays as it was.
        shape.setFillTexture(QUrl(QStringLiteral("https://example.org/red.png")));
        QCOMPARE(fill.count(), 0);

        shape.setFillTexture(url);
        QCOMPARE(shape.fillStyle(), int(Qt::TexturePattern));
        QCOMPARE(shape.brush().textureImage().size(), QSize(16, 8));
        // The url is kept beside the brush, because a QBrush holds just the decoded picture and
        // cannot name the file that the JSON has to refer to.
        QCOMPARE(shape.fillTexture(), url);
        QCOMPARE(shape.fill().texture, url);
        shape.setFillTexture(url);
        QCOMPARE(fill.count(), 1);

        // Once the fill is no texture the property and the record forget the file.
        shape.setFillStyle(Qt::SolidPattern);
        QVERIFY(shape.fillTexture().isEmpty());
        QVERIFY(shape.fill().texture.isEmpty());

        shape.setPenFillTexture(url);
        QCOMPARE(shape.penFillStyle(), int(Qt::TexturePattern));
        QCOMPARE(shape.penFillTexture(), url);
        QCOMPARE(shape.stroke().texture, url);

        // The fill became solid above and gave up its file, so the url found here is the pen's.
        QSet<QUrl> used;
        QVERIFY(shape.usedResources(used));
        QCOMPARE(used, (QSet<QUrl> { url }));
    }

    // Files too large to decode safely read as unreadable files: a null texture image with
    // the url kept, and no colour scan of a stamp.
    void oversizedImages()
    {
        // It is the width that makes this file too large, not the number of pixels: 4097 x 4 is
        // only 16388. The blue corner gives it two colours, so that a scan of it as a stamp would
        // show in the tint.
        const QString large = writeImage(m_files.filePath("large.png"), 4097, 4, Qt::red, Qt::blue);
        QVERIFY(!large.isEmpty());
        const QUrl url = QUrl::fromLocalFile(large);
        QVERIFY(ZStyleShape::readStyleImage(url).isNull());

        ZStyleShape shape(false);
        QSignalSpy fill(&shape, &ZStyleShape::fillChanged);
        shape.setFillTexture(url);
        // The change is signalled although the picture cannot be used: the fill did change, to a
        // texture without an image.
        QCOMPARE(fill.count(), 1);
        QVERIFY(shape.brush().textureImage().isNull());
        QSignalSpy stroke(&shape, &ZStyleShape::strokeChanged);
        shape.setPenFillTexture(url);
        QCOMPARE(stroke.count(), 1);
        QVERIFY(shape.pen().brush().textureImage().isNull());

        QSignalSpy penBrush(&shape, &ZStyleShape::penBrushChanged);
        shape.setSource(url);
        QCOMPARE(shape.source(), url);
        // For a readable picture of several colours the opaque tint would turn transparent, as the
        // "multi-coloured" row of stampSource_data() has it. An alpha still at 255 shows that this
        // file was not scanned.
        QCOMPARE(shape.color().alpha(), 255);
        QCOMPARE(penBrush.count(), 1);
    }

    // Setting a stamp image of several colours makes an opaque tint fully transparent, so that the
    // picture keeps its own colours. The rows give the second colour, the tint's alpha before and
    // after, and the number of signals.
    void stampSource_data()
    {
        QTest::addColumn<QColor>("corner");
        QTest::addColumn<int>("tintAlpha");
        QTest::addColumn<int>("alphaAfter");
        QTest::addColumn<int>("signalCount");
        QTest::newRow("single colour") << QColor() << 255 << 255 << 1;
        // A pixel that cannot be seen adds no colour: the stamp still counts as red alone and
        // keeps its tint.
        QTest::newRow("transparent other colour") << QColor(0, 0, 255, 0) << 255 << 255 << 1;
        // Two signals, as two properties change: the source, and the tint whose alpha goes from
        // 255 to 0.
        QTest::newRow("multi-coloured") << QColor(Qt::blue) << 255 << 0 << 2;
        // A tint that is already translucent was chosen on purpose as far as the shape can tell,
        // so its alpha of 128 stays and only the source signals.
        QTest::newRow("multi-coloured, translucent tint") << QColor(Qt::blue) << 128 << 128 << 1;
    }

    void stampSource()
    {
        QFETCH(QColor, corner);
        QFETCH(int, tintAlpha);
        QFETCH(int, alphaAfter);
        QFETCH(int, signalCount);
        // The row's name is part of the file name, so that each row reads its own picture and not
        // one left by the row before.
        const QString path = writeImage(
            m_files.filePath(QStringLiteral("stamp-%1.png").arg(QTest::currentDataTag())), 8, 8,
            Qt::red, corner);
        QVERIFY(!path.isEmpty());
        ZStyleShape shape(false);
        QColor tint(10, 20, 30, tintAlpha);
        // Set before the spy is made, so that the tint's own signal is not counted.
        shape.setColor(tint);
        QSignalSpy changed(&shape, &ZStyleShape::penBrushChanged);
        shape.setSource(QUrl::fromLocalFile(path));
        QCOMPARE(shape.color().alpha(), alphaAfter);
        QCOMPARE(changed.count(), signalCount);
        // The same file again is no change and gives no further signal, not even when the first
        // call changed the tint.
        shape.setSource(QUrl::fromLocalFile(path));
        QCOMPARE(changed.count(), signalCount);
    }

    void records()
    {
        const QUrl url =
            QUrl::fromLocalFile(writeImage(m_files.filePath("rec.png"), 4, 4, Qt::red));
        ZStyleShape shape(false);
        QSignalSpy fill(&shape, &ZStyleShape::fillChanged);
        QSignalSpy background(&shape, &ZStyleShape::backGroundChanged);
        // The record's brush stays at its default, solid white, and yet the fill must come out as
        // a texture: a texture file in the record wins over its brush.
        ZStyleShape::Fill record;
        record.background = QBrush(Qt::gray);
        record.texture = url;
        shape.setFill(record);
        QCOMPARE(shape.fillStyle(), int(Qt::TexturePattern));
        QCOMPARE(shape.background(), QBrush(Qt::gray));
        // A record may signal the fill twice, once more than setPathAndStyle(), which has to
        // manage with one signal of each kind.
        QCOMPARE(fill.count(), 2);
        QCOMPARE(background.count(), 1);

        QSignalSpy stroke(&shape, &ZStyleShape::strokeChanged);
        ZStyleShape::Stroke strokeRecord;
        strokeRecord.penBackground = QBrush(Qt::cyan);
        shape.setStroke(strokeRecord);
        QCOMPARE(shape.lineWidth(), 5.0);
        QCOMPARE(shape.penBackground(), QBrush(Qt::cyan));
        QCOMPARE(stroke.count(), 2);
        // The record named no file, so the stroke must not name one either.
        QVERIFY(shape.stroke().texture.isEmpty());
    }

    // Outline, box and colours in one step give the shape that the setters one by one give
    // (geometry, editor rect, box, style), with one change signal of each kind and one style
    // report.
    void pathAndStyleInOneStep_data()
    {
        QTest::addColumn<QPainterPath>("path");
        QTest::addColumn<QBrush>("brush");
        QTest::addColumn<QPen>("pen");

        QPainterPath line;
        line.moveTo(10, 80);
        line.lineTo(60, 20);
        line.lineTo(140, 35);
        QPainterPath area;
        area.moveTo(0, 0);
        // The ring is closed by a line back to its start and not by closeSubpath().
        area.lineTo(120, 10);
        area.lineTo(90, 70);
        area.lineTo(0, 0);
        // The second ring lies wholly inside the first. Under QPainterPath's default odd-even rule
        // the inner part is therefore not filled.
        QPainterPath holed = area;
        holed.moveTo(40, 20);
        holed.lineTo(70, 20);
        holed.lineTo(60, 40);
        holed.lineTo(40, 20);
        // The line is moved 200 to the right, so it starts at x = 210, clear of the area that ends
        // at x = 120: one path with two separate parts.
        QPainterPath parts = area;
        parts.addPath(line.translated(200, 0));
        // The pen keeps its width of 1.5 and its solid style; only its brush paints nothing. This
        // is one of two ways to have no outline, the other being the pen style in
        // noPenDrawsNoOutline().
        QPen noOutline(Qt::black, 1.5);
        noOutline.setBrush(QBrush(Qt::black, Qt::NoBrush));
        const QPen stroke(QBrush(QColor(30, 140, 60)), 1.5, Qt::SolidLine, Qt::FlatCap,
                          Qt::MiterJoin);

        QTest::newRow("line, unfilled") << line << QBrush(Qt::red, Qt::NoBrush) << stroke;
        QTest::newRow("area, no outline") << area << QBrush(QColor(200, 30, 90)) << noOutline;
        QTest::newRow("area with a hole") << holed << QBrush(QColor(20, 30, 190)) << noOutline;
        QTest::newRow("two parts") << parts << QBrush(QColor(90, 90, 0)) << stroke;
    }

    void pathAndStyleInOneStep()
    {
        QFETCH(QPainterPath, path);
        QFETCH(QBrush, brush);
        QFETCH(QPen, pen);
        // The bounding rectangle of the bare outline, without any stroke. It serves as the rect of
        // the path, while bbxRect() also takes in the pen.
        const QRectF box = path.boundingRect();

        // This shape is the yardstick: path, rect, editor rect, brush and pen are set one after
        // the other, and setPathAndStyle() must reach the same state in one call.
        ZStyleShape bySetters(false);
        bySetters.setGeometry(new ZShapePath(), true);
        auto *settersOutline = qobject_cast<ZShapePath *>(bySetters.geometry());
        settersOutline->setPath(path);
        settersOutline->setRect(box);
        bySetters.adjustEditorRect(box, false);
        bySetters.setBrush(brush);
        bySetters.setPen(pen);

        // This one collects its style, as otherwise there would be no report to count.
        ZStyleShape inOneStep(true);
        inOneStep.setGeometry(new ZShapePath(), true);
        // The spies come after setGeometry(), so that they hear the one step alone.
        QSignalSpy fill(&inOneStep, &ZStyleShape::fillChanged);
        QSignalSpy stroke(&inOneStep, &ZStyleShape::strokeChanged);
        int reports = 0;
        zresource_test::setUsedShapeStyleObserver([&](ZStyleShape *shape) {
            if (shape == &inOneStep)
                ++reports;
        });
        const bool set = inOneStep.setPathAndStyle(path, box, brush, pen);
        // Taken away before the checks: a failed QVERIFY or QCOMPARE leaves the function at once
        // and would leave an observer behind that refers to dead locals. For the same reason the
        // result is kept in a variable first.
        zresource_test::setUsedShapeStyleObserver(nullptr);
        QVERIFY(set);
        QCOMPARE(fill.count(), 1);
        QCOMPARE(stroke.count(), 1);
        QCOMPARE(reports, 1);

        ZGeometry *outline = inOneStep.geometry();
        QCOMPARE(outline->path(), settersOutline->path());
        QCOMPARE(qobject_cast<ZShapePath *>(outline)->rect(), settersOutline->rect());
        QCOMPARE(outline->controlPoint(0), settersOutline->controlPoint(0));
        QCOMPARE(outline->controlPoint(2), settersOutline->controlPoint(2));
        QCOMPARE(inOneStep.bbxRect(), bySetters.bbxRect());
        QCOMPARE(inOneStep.brush(), brush);
        QCOMPARE(inOneStep.pen(), pen);
        // A plain lower limit that does not rest on the other shape: whatever the pen, the box may
        // not be smaller than the outline.
        QVERIFY(inOneStep.bbxRect().contains(box));
    }

    // Outside a window a shape makes no painter until one is asked for: the render switch is
    // kept meanwhile, switching the shape to its whole rendering (as a grab or an export does,
    // also of a hidden shape: a grab renders hidden items) makes one that covers the whole
    // shape, and a shape without a box of its own makes one at once, since its children then
    // make its box.
    void painterOnDemand()
    {
        // existingPainter() only tells whether there is a painter and never makes one. painter()
        // would make it, so it must not be used in this test before the checks.
        auto shape = makeShape(true);
        QVERIFY(!shape->existingPainter());
        QVERIFY(shape->isFullRender());
        QVERIFY(shape->canvasVisible());
        // A new shape is in whole rendering already, so this call switches nothing and must not
        // make a painter.
        shape->beginFullRender();
        QVERIFY(shape->isFullRender());
        QVERIFY(!shape->existingPainter());
        // Hidden while there is no painter yet, so the shape itself has to remember the state and
        // give it to the painter made later.
        shape->setVisible(false);
        QVERIFY(!shape->canvasVisible());
        shape->endFullRender();
        ZStyleShape::ZPaint2D *painter = shape->existingPainter();
        QVERIFY(painter);
        QVERIFY(!painter->fullRender());
        // The painter is one unit larger than the box on each side, the same margin that
        // paintShape() gives its image.
        QCOMPARE(QRectF(painter->position(), painter->size()),
                 shape->bbxRect().adjusted(-1, -1, 1, 1));

        ZStyleShape empty(false);
        empty.setGeometry(new ZShapePath(), true);
        QVERIFY(empty.existingPainter());
        // An empty box at the origin with the margin of one unit around it: from -1 to 1 in both
        // directions, so 2 wide and 2 high.
        QCOMPARE(empty.bbxOnSelf(), QRectF(-1, -1, 2, 2));
    }

    // A geometry that is no editable path takes no outline: nothing changes.
    void pathAndStyleNeedsAPath()
    {
        auto shape = makeShape(true);
        const QRectF before = shape->bbxRect();
        QSignalSpy fill(shape.get(), &ZStyleShape::fillChanged);
        QPainterPath path;
        // Outline, colour and pen all differ from what the shape has, so a call that refuses the
        // path but still sets the style would show in the checks below.
        path.addEllipse(0, 0, 30, 30);
        QVERIFY(!shape->setPathAndStyle(path, path.boundingRect(), QBrush(Qt::red), QPen()));
        QCOMPARE(fill.count(), 0);
        QCOMPARE(shape->fillColor(), QColor(128, 200, 200, 255));
        QCOMPARE(shape->bbxRect(), before);
    }

    // The stroke area is stroked when first painted and then kept: after a paint, a new pen
    // or outline paints what a shape given them at once paints, with the same box. Pens: the
    // text shape's (no pen style, yet a black brush that paints), a map label's halo below
    // the fill, a dashed one, and a pen background alone.
    void paintedStrokeFollowsChanges_data()
    {
        QTest::addColumn<QPen>("first");
        QTest::addColumn<QPen>("second");
        QTest::addColumn<QBrush>("penBackground");
        QTest::addColumn<bool>("newOutline");

        QPen textLook(QBrush(Qt::black), 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        // Changing the style leaves the pen's brush alone, so the pen still has a solid black
        // brush.
        textLook.setStyle(Qt::NoPen);
        const QPen halo(QBrush(Qt::white), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        const QPen dashed(QBrush(QColor(30, 140, 60)), 3, Qt::DashLine);
        // The pen's own brush paints nothing here, so whatever shows along the outline comes from
        // the pen background of the row.
        const QPen backgroundOnly(QBrush(Qt::black, Qt::NoBrush), 5);
        QTest::newRow("text look, then halo") << textLook << halo << QBrush() << false;
        QTest::newRow("halo, then dashed") << halo << dashed << QBrush() << false;
        // The pen is the same before and after: only the new outline can make the shape drop the
        // stroke it has kept.
        QTest::newRow("dashed, new outline") << dashed << dashed << QBrush() << true;
        QTest::newRow("text look, new outline") << textLook << textLook << QBrush() << true;
        QTest::newRow("pen background, new outline")
            << backgroundOnly << backgroundOnly << QBrush(QColor(200, 0, 0)) << true;
    }

    void paintedStrokeFollowsChanges()
    {
        QFETCH(QPen, first);
        QFETCH(QPen, second);
        QFETCH(QBrush, penBackground);
        QFETCH(bool, newOutline);

        QPainterPath area;
        area.moveTo(10, 10);
        area.lineTo(120, 20);
        area.lineTo(70, 80);
        area.closeSubpath();
        QPainterPath other;
        other.addEllipse(5, 15, 90, 50);
        other.addRect(30, 30, 20, 20);
        const QBrush fill(QColor(20, 30, 190));
        // Only the halo has a round cap, so this puts the outline below the fill in the one row
        // that starts with the halo. Both shapes get the same value, or their pictures could not
        // be compared.
        const bool outlineBelow = first.capStyle() == Qt::RoundCap;

        ZStyleShape changed(false);
        changed.setGeometry(new ZShapePath(), true);
        changed.setOutlineBelowFill(outlineBelow);
        changed.setPenBackground(penBackground);
        QVERIFY(changed.setPathAndStyle(area, area.boundingRect(), fill, first));
        // This painting is what makes the shape stroke its outline and keep the result. Without
        // it, the change below would meet nothing outdated and the test would pass in any case.
        QVERIFY(!paintShape(changed).isNull());
        const QPainterPath end = newOutline ? other : area;
        if (newOutline)
            QVERIFY(changed.setPathAndStyle(other, other.boundingRect(), fill, second));
        else
            changed.setPen(second);

        // Gets the final look at once and has never painted another, so nothing outdated can be in
        // its picture.
        ZStyleShape direct(false);
        direct.setGeometry(new ZShapePath(), true);
        direct.setOutlineBelowFill(outlineBelow);
        direct.setPenBackground(penBackground);
        QVERIFY(direct.setPathAndStyle(end, end.boundingRect(), fill, second));

        QCOMPARE(changed.bbxRect(), direct.bbxRect());
        QCOMPARE(changed.strokeOutline(), direct.strokeOutline());
        const QImage image = paintShape(changed);
        QCOMPARE(image, paintShape(direct));
        // A pen whose brush paints widens the box by its stroke, stroked or not; a pen of
        // style Qt::NoPen strokes nothing.
        if (second.style() == Qt::NoPen)
            QCOMPARE(changed.bbxRect(), end.boundingRect());
        else if (second.brush().style() != Qt::NoBrush)
            QVERIFY(changed.bbxRect().contains(end.boundingRect()) &&
                    changed.bbxRect() != end.boundingRect());
    }

    // A pen of style Qt::NoPen outlines nothing, whatever its brush and width: the shape paints
    // its fill alone and its box is its outline's. A text shape starts so; switching the
    // outline off by the stroke style does the same for any shape; other styles still stroke.
    void noPenDrawsNoOutline_data()
    {
        // A stroke style of -1 leaves the shape as it was made; other numbers are set on it.
        QTest::addColumn<bool>("text");
        QTest::addColumn<int>("strokeStyle");
        QTest::addColumn<bool>("outlined");
        QTest::newRow("text shape as made") << true << -1 << false;
        QTest::newRow("text shape, outline switched off") << true << int(Qt::NoPen) << false;
        QTest::newRow("text shape, outline switched on") << true << int(Qt::SolidLine) << true;
        QTest::newRow("area, outline switched off") << false << int(Qt::NoPen) << false;
        QTest::newRow("area, dashed outline") << false << int(Qt::DashLine) << true;
    }

    void noPenDrawsNoOutline()
    {
        QFETCH(bool, text);
        QFETCH(int, strokeStyle);
        QFETCH(bool, outlined);
        // Makes a new shape on each call, as the test needs two with the same outline: the one
        // under test and one that paints only its fill.
        const auto make = [text]() -> std::unique_ptr<ZStyleShape> {
            if (!text)
                return makeShape(true);
            auto shape = std::make_unique<ZTextShape>(false);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(40);
            shape->attributes()->setFont(font);
            shape->attributes()->text()->setValue(QStringLiteral("Wg"));
            return shape;
        };
        const std::unique_ptr<ZStyleShape> shape = make();
        if (strokeStyle >= 0) {
            // The other state first, so that the style set last is a change.
            shape->setStrokeStyle(strokeStyle == Qt::NoPen ? Qt::SolidLine : Qt::NoPen);
            shape->setStrokeStyle(strokeStyle);
        }
        // In every row the brush is solid and the width 1.5. Whether there is an outline thus
        // depends on the pen style and on nothing else.
        QCOMPARE(shape->pen().brush().style(), Qt::SolidPattern);
        QCOMPARE(shape->lineWidth(), 1.5);
        // The same shape whose pen has no brush: its fill alone.
        const std::unique_ptr<ZStyleShape> fillOnly = make();
        // Starts from the shape's own pen, so that the two differ in the brush alone.
        QPen noBrush = shape->pen();
        noBrush.setBrush(Qt::NoBrush);
        fillOnly->setPen(noBrush);
        const QRectF outlineBox = shape->paintPath().boundingRect();
        QVERIFY(!outlineBox.isEmpty());
        QCOMPARE(fillOnly->bbxRect(), outlineBox);

        const QImage painted = paintShape(*shape);
        if (outlined) {
            QVERIFY(shape->bbxRect().contains(outlineBox) && shape->bbxRect() != outlineBox);
            QVERIFY(!shape->strokeOutline().isEmpty());
            // The two pictures differ in size, since the outline widens the box, so the pixels are
            // counted. The part of the stroke outside the fill has to add some.
            QVERIFY(paintedPixels(painted) > paintedPixels(paintShape(*fillOnly)));
            return;
        }
        QCOMPARE(shape->bbxRect(), outlineBox);
        QVERIFY(shape->strokeOutline().isEmpty());
        // The boxes are equal here, so the pictures have the same size and can be compared pixel
        // by pixel.
        QCOMPARE(painted, paintShape(*fillOnly));
    }

    // A shape's box comes from its stroke's box, which must be Qt's stroker's to the last bit:
    // labels are placed and hidden by their boxes, and the boxes are saved.
    void strokeBoxAsStroker_data()
    {
        QTest::addColumn<QPainterPath>("outline");

        // The rows do not depend on the fonts being installed. Qt takes another font for a missing
        // one, and both boxes are computed from the same finished outline.
        const QString cjk = QStringLiteral("Noto Sans CJK SC");
        QTest::newRow("label digits, CJK font")
            << textOutline(cjk, 12, false, QStringLiteral("L49999"));
        QTest::newRow("Chinese, bold, large")
            << textOutline(cjk, 64, true, QStringLiteral("地图标注 北京"));
        QTest::newRow("Latin, serif") << textOutline(QStringLiteral("DejaVu Serif"), 23, false,
                                                     QStringLiteral("Quay of Lyon, 1897"));
        QTest::newRow("signs, sans, tiny")
            << textOutline(QStringLiteral("DejaVu Sans"), 5, false, QStringLiteral("gÅjf@&%"));
        // The negative factor mirrors the text and with it turns round the direction in which its
        // contours run; the uneven factors also change the slopes and curves.
        QTest::newRow("serif CJK, stretched and mirrored")
            << QTransform::fromScale(-1.37, 0.61)
                   .map(textOutline(QStringLiteral("Noto Serif CJK SC"), 40, false,
                                    QStringLiteral("文字 0123")));
        QPainterPath line;
        line.moveTo(0, 0);
        // Out to x = 100 and back with only 2 units between start and end, an angle of about 1.1
        // degrees. A mitre there would be about 100 pen widths long, far beyond the higher limit
        // of 10 in strokePens().
        line.lineTo(100, 1);
        line.lineTo(0, 2);
        line.cubicTo(50, 80, -40, 30, 10, 10);
        line.moveTo(5, 5);
        line.lineTo(5, 5);
        line.moveTo(7, 7);
        QTest::newRow("open line: sharp turns, a curve, a dot, a lone move") << line;
        // Spaces have an advance but no contours, so there is nothing to stroke, and the box must
        // equal the stroker's for an empty path.
        QTest::newRow("blanks") << textOutline(cjk, 12, false, QStringLiteral("   "));
    }

    void strokeBoxAsStroker()
    {
        QFETCH(QPainterPath, outline);
        QPainterPath large;
        // 10000 across and so far larger than the outlines of the table: anything left over from
        // it would show in the next box.
        large.addEllipse(-5000, -5000, 10000, 10000);
        for (const QPen &pen : strokePens()) {
            // A larger stroke just before: nothing of it may stay in the next one's box.
            zstroke::strokeBox(QPen(QBrush(Qt::black), 40), large);
            // The expected box is computed by Qt on the spot and not stored as numbers, so it
            // follows the Qt and the fonts in use. With 146 pens for each of the 7 rows this makes
            // 1022 comparisons.
            const QRectF expected = QPainterPathStroker(pen).createStroke(outline).boundingRect();
            const QRectF box = zstroke::strokeBox(pen, outline);
            QVERIFY2(sameBits(box, expected), qPrintable(describe(pen)));
        }
    }

    void copyStyleFrom()
    {
        // Values a file may hold outside the setters' ranges are copied as they are.
        auto source = makeShape(true);
        QJsonObject style = styleData(*source);
        // Stamps are switched on together with the values: while they are off the shape does not
        // even write a brush size, as styleDataRoundTrip() checks.
        style.insert(QStringLiteral("usePenBrush"), true);
        // 0 is below the smallest size the setter stores. A copy made through setBrushSize() would
        // arrive as 1, so the 0 checked below shows that the value itself was copied.
        style.insert(QStringLiteral("brushSize"), 0);
        style.insert(QStringLiteral("flow"), 400);
        style.insert(QStringLiteral("color"), zss::colorToBase64(QColor(1, 2, 3)));
        QJsonObject json = withStyleData(saved(*source), style);
        source->onSerialize(json, true);
        source->setFillColor(Qt::magenta);
        source->setLineWidth(7);
        source->setGradient({ 1, 0, 100, 0.5, 0.5, QVariantList { 0, QColor(Qt::red) } });

        auto target = makeShape(true);
        // The target gets gradient parameters of its own, different from the defaults that the
        // source has, to show whether copying touches them.
        ZGradientParaFill fillPara;
        fillPara.type = 2;
        fillPara.angle = 30;
        target->setFillGradientPara(fillPara);
        ZGradientParaPen penPara;
        penPara.indent = 40;
        target->setPenGradientPara(penPara);

        QSignalSpy fill(target.get(), &ZStyleShape::fillChanged);
        QSignalSpy stroke(target.get(), &ZStyleShape::strokeChanged);
        QSignalSpy background(target.get(), &ZStyleShape::backGroundChanged);
        QSignalSpy penBrush(target.get(), &ZStyleShape::penBrushChanged);
        target->copyStyleFrom(source.get());
        QCOMPARE(target->brush(), source->brush());
        QCOMPARE(target->pen(), source->pen());
        QCOMPARE(target->usePenBrush(), true);
        QCOMPARE(target->brushSize(), 0);
        QCOMPARE(target->flow(), 400);
        QCOMPARE(target->color(), QColor(1, 2, 3));
        // Gradient parameters are not part of the copied style: the target keeps its own.
        QCOMPARE(target->fillGradientPara(), fillPara);
        QCOMPARE(target->penGradientPara(), penPara);
        QCOMPARE(fill.count(), 1);
        // Brush, pen and stamps have all changed, but the copy is announced by the single
        // fillChanged above. Code that listens only to strokeChanged or penBrushChanged does not
        // hear of a copied style.
        QCOMPARE(stroke.count() + background.count() + penBrush.count(), 0);

        // Copying from no shape is allowed and does nothing.
        target->copyStyleFrom(nullptr);
        QCOMPARE(fill.count(), 1);
    }

    // A closed shape comes out of creation without an outline, filled or not; an open one gets a
    // solid pen. The fill is on unless the arguments say "enableFill": false.
    void creationStyle_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QVariant>("args");
        QTest::addColumn<int>("fillStyle");
        QTest::addColumn<int>("penFillStyle");
        QTest::newRow("closed, fill off")
            << true << QVariant(QVariantMap { { "enableFill", false } }) << int(Qt::NoBrush)
            << int(Qt::NoBrush);
        QTest::newRow("closed, no arguments")
            << true << QVariant() << int(Qt::SolidPattern) << int(Qt::NoBrush);
        QTest::newRow("open, fill on") << false << QVariant(QVariantMap { { "enableFill", true } })
                                       << int(Qt::SolidPattern) << int(Qt::SolidPattern);
    }

    void creationStyle()
    {
        QFETCH(bool, closed);
        QFETCH(QVariant, args);
        QFETCH(int, fillStyle);
        QFETCH(int, penFillStyle);
        auto shape = makeShape(closed);
        // Each of these differs from what creation sets, so that a value it forgot to reset would
        // be seen: a width still at 9, for instance, in place of 1.5.
        shape->setBackground(QBrush(Qt::red));
        shape->setPenBackground(QBrush(Qt::red));
        shape->setFillStyle(Qt::CrossPattern);
        shape->setStrokeColor(Qt::red);
        shape->setLineWidth(9);

        QSignalSpy fill(shape.get(), &ZStyleShape::fillChanged);
        QSignalSpy stroke(shape.get(), &ZStyleShape::strokeChanged);
        // The style is not touched by the steps of a creation, only at its completion, so an
        // unfinished shape gives no signals.
        shape->stepCreate(args);
        QCOMPARE(fill.count() + stroke.count(), 0);
        shape->completeCreate(args);
        // Brush and background were both reset, yet one signal is expected for the fill, and
        // likewise one for the stroke.
        QCOMPARE(fill.count(), 1);
        QCOMPARE(stroke.count(), 1);

        QCOMPARE(shape->fillStyle(), fillStyle);
        if (fillStyle != Qt::NoBrush)
            QCOMPARE(shape->fillColor(), QColor(128, 200, 200, 255));
        QCOMPARE(shape->background().style(), Qt::NoBrush);
        QCOMPARE(shape->penFillStyle(), penFillStyle);
        QCOMPARE(shape->penBackground().style(), Qt::NoBrush);
        // Width and colour are checked only for the open shape, as the closed one has no pen brush
        // that would show them.
        if (!closed) {
            QCOMPARE(shape->lineWidth(), 1.5);
            QCOMPARE(shape->strokeColor(), QColor(Qt::black));
        }
    }

    // Style changes of a shape that collects its style reach the library, of one that does
    // not, never.
    void styleCollection()
    {
        QList<ZStyleShape *> collected;
        zresource_test::setUsedShapeStyleObserver(
            [&collected](ZStyleShape *shape) { collected << shape; });
        auto collecting = makeShape(false, true);
        auto internal = makeShape(false, false);
        // Making the shapes may already have reported a style; only the changes below are to
        // count.
        collected.clear();
        for (ZStyleShape *shape : { collecting.get(), internal.get() }) {
            shape->setFillColor(Qt::red);
            shape->setLineWidth(3);
            shape->setFlow(50);
            shape->geometry()->setArrowEndType(2);
            shape->setBackgroundColor(Qt::blue);
        }
        zresource_test::setUsedShapeStyleObserver(nullptr);
        // Five changes are made to each shape and four reports are expected. That the total and
        // the collecting shape's own number are both 4 proves that the other shape reported none.
        QCOMPARE(collected.count(), 4);
        QCOMPARE(collected.count(collecting.get()), 4);
    }

    void styleDataRoundTrip()
    {
        const QUrl url =
            QUrl::fromLocalFile(writeImage(m_files.filePath("tex.png"), 6, 6, Qt::darkGreen));
        auto shape = makeShape(true);
        shape->setFillTexture(url);
        shape->setBackground(QBrush(Qt::darkRed, Qt::Dense2Pattern));
        shape->setPenBackground(QBrush(Qt::darkBlue));
        QJsonObject style = styleData(*shape);
        // A texture is written as a file reference in place of the brush, so exactly one of the
        // two keys may be there.
        QVERIFY(style.contains("fill_texture"));
        QVERIFY(!style.contains("brush"));
        QVERIFY(style.contains("pen"));
        QVERIFY(!style.contains("fillGradientPara"));
        QCOMPARE(style.value("usePenBrush"), QJsonValue(false));
        QVERIFY(!style.contains("brushSize"));

        // The copy is a new shape that knows only the JSON, so the 6 x 6 picture checked below has
        // been read from the file again.
        auto copy = reloaded(saved(*shape));
        QCOMPARE(copy->fillStyle(), int(Qt::TexturePattern));
        QCOMPARE(copy->fillTexture(), url);
        QCOMPARE(copy->brush().textureImage().size(), QSize(6, 6));
        QCOMPARE(copy->background(), shape->background());
        QCOMPARE(copy->penBackground(), shape->penBackground());
        QCOMPARE(copy->pen(), shape->pen());

        // A textured pen keeps only its width beside the file.
        shape->setPenFillTexture(url);
        shape->setLineWidth(6.25);
        style = styleData(*shape);
        QVERIFY(!style.contains("pen"));
        QCOMPARE(style.value("pen_width").toDouble(), 6.25);
        copy = reloaded(saved(*shape));
        QCOMPARE(copy->penFillTexture(), url);
        QCOMPARE(copy->lineWidth(), 6.25);
    }

    void penBrushRoundTrip()
    {
        const QUrl stamp =
            QUrl::fromLocalFile(writeImage(m_files.filePath("stampjson.png"), 4, 4, Qt::red));
        auto shape = makeShape(false);
        // Stamps have to be on for the parameters to be written at all. The numbers below are all
        // different, so that two keys mixed up in writing or reading would be noticed.
        shape->setUsePenBrush(true);
        shape->setColor(QColor(10, 20, 30, 40));
        shape->setSource(stamp);
        shape->setSpan(7);
        shape->setBrushSize(33);
        shape->setFlow(44);
        shape->setIsTanDirection(false);
        shape->setAngle(-15);
        shape->setSizeOffset(5);
        shape->setAngleOffset(6);
        shape->setPosOffset(8);
        shape->setFlowOffset(9);
        shape->setHueOffset(11);
        shape->setSatOffset(12);
        shape->setValueOffset(13);
        const QJsonObject style = styleData(*shape);
        // The key in the file is shorter than the name of the property. Both spellings have to
        // stay: files use "valOffset", QML uses valueOffset.
        QCOMPARE(style.value("valOffset").toInt(), 13);
        QVERIFY(!style.contains("valueOffset"));

        auto copy = reloaded(saved(*shape), false);
        const char *names[] = { "usePenBrush", "color",       "source",         "span",
                                "brushSize",   "flow",        "isTanDirection", "angle",
                                "sizeOffset",  "angleOffset", "posOffset",      "flowOffset",
                                "hueOffset",   "satOffset",   "valueOffset" };
        for (const char *name : names)
            QVERIFY2(copy->property(name) == shape->property(name), name);

        // Stamp parameters absent from the file are reset while stamps are on.
        QJsonObject sparse = style;
        for (const char *key : { "color", "source", "span", "flow", "isTanDirection" })
            sparse.remove(QLatin1String(key));
        QJsonObject json = withStyleData(saved(*shape), sparse);
        // The copy already holds all the values from the first load, so this shows a reset and not
        // merely untouched defaults: the span goes from 7 to 0, not back to the 50 of a new shape.
        copy->onSerialize(json, true);
        QVERIFY(!copy->color().isValid());
        QVERIFY(copy->source().isEmpty());
        QCOMPARE(copy->span(), 0.0);
        QCOMPARE(copy->flow(), 0);
        QCOMPARE(copy->isTanDirection(), false);
        // "brushSize" was left in the sparse style and is read as usual; only the absent keys are
        // reset.
        QCOMPARE(copy->brushSize(), 33);
    }

    void styleDataReading()
    {
        auto shape = makeShape(true);
        shape->setPenBackground(QBrush(Qt::red));
        shape->setBackground(QBrush(Qt::green));
        shape->setFillColor(Qt::blue);
        // Saved with the three colours in place. The cases below take the geometry from it and
        // swap only the style.
        const QJsonObject base = saved(*shape);

        // Missing or not an object: nothing changes.
        QJsonObject json = base;
        json.insert(QStringLiteral("style_data"), QStringLiteral("nonsense"));
        shape->onSerialize(json, true);
        QCOMPARE(shape->penBackground(), QBrush(Qt::red));

        // Without "pen_background" the pen background is cleared; absent keys keep the rest.
        json = withStyleData(base, QJsonObject());
        shape->onSerialize(json, true);
        QCOMPARE(shape->penBackground().style(), Qt::NoBrush);
        QCOMPARE(shape->background(), QBrush(Qt::green));
        QCOMPARE(shape->fillColor(), QColor(Qt::blue));

        // Values of the wrong type read as empty: the brush and pen stay.
        json = withStyleData(base, QJsonObject { { "brush", 12 }, { "pen", true } });
        // An entry of the wrong type is treated like a missing one, unlike the unusable streams in
        // nonFiniteStreams(), which replace the pen and brush by default ones.
        shape->onSerialize(json, true);
        QCOMPARE(shape->fillColor(), QColor(Qt::blue));
    }

    // Streams that carry numbers a style may not hold decode as no value.
    void nonFiniteStreams()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        auto shape = makeShape(true);
        QPen pen(Qt::red);
        pen.setWidthF(nan);
        QLinearGradient gradient(0, 0, 1, 1);
        gradient.setColorAt(nan, Qt::red);
        QBrush brush(gradient);
        // Makes sure that Qt took the NaN as a gradient position. Had it been refused, the stream
        // would hold an ordinary brush and the test would prove nothing.
        QVERIFY(std::isnan(brush.gradient()->stops().first().first));
        const QJsonObject style {
            { "pen", QStringLiteral("pen(%1)").arg(zss::penToBase64(pen)) },
            { "brush", QStringLiteral("brush(%1)").arg(zss::brushToBase64(brush)) },
        };
        QJsonObject json = withStyleData(saved(*shape), style);
        shape->onSerialize(json, true);
        // The entries are there and of the right type, so they do replace the shape's pen and
        // brush, but by default-made ones: none of the red or the NaN gets through.
        QCOMPARE(shape->pen(), QPen());
        QCOMPARE(shape->brush(), QBrush());
    }

    // A document names texture files; those outside its folder are dropped when it is loaded
    // and never copied when it is saved again.
    void documentTextureFiles_data()
    {
        // "reference" is the text written as "fill_texture" in the index, "kept" whether the
        // texture must survive loading and saving.
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("kept");
        QTest::newRow("inside the folder") << QStringLiteral("url(image/inside.png)") << true;
        QTest::newRow("climbing out") << QStringLiteral("url(../outside.png)") << false;
        QTest::newRow("absolute file url") << QStringLiteral("OUTSIDE_URL") << false;
    }

    void documentTextureFiles()
    {
        QFETCH(QString, reference);
        QFETCH(bool, kept);
        // The document lives in the subfolder doc, and outside.png lies beside that folder, so
        // "../outside.png" climbs exactly one level and does reach an existing file. The file
        // being there matters: it must be dropped for its place, not for being missing.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QDir dir(root.path());
        QVERIFY(dir.mkpath("doc/image"));
        QVERIFY(!writeImage(dir.filePath("doc/image/inside.png"), 5, 5, Qt::red).isEmpty());
        const QString outside = writeImage(dir.filePath("outside.png"), 7, 7, Qt::blue);
        QVERIFY(!outside.isEmpty());
        // The absolute url can be known only now, as the folder is made anew for each row.
        reference.replace(QStringLiteral("OUTSIDE_URL"), QUrl::fromLocalFile(outside).toString());

        auto shape = makeShape(true);
        QJsonObject style = styleData(*shape);
        // Without the brush, the texture reference is the only fill the file names, so the loaded
        // fill style tells whether it was accepted.
        style.remove(QStringLiteral("brush"));
        style.insert(QStringLiteral("fill_texture"), reference);
        const QJsonObject index { { "shape", withStyleData(saved(*shape), style) } };
        QFile file(dir.filePath("doc/index.zis"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(index).toJson());
        // Closed before loading, so that the buffered text is really in the file.
        file.close();

        auto loaded = makeShape(true);
        QVERIFY(zss::loadIndex(QUrl::fromLocalFile(file.fileName()), false, -1, -1,
                               [&loaded](QJsonObject &json) {
                                   // The index keeps the shape under the key "shape", so the
                                   // reader takes that object out before it hands it on. The
                                   // object is a local copy because onSerialize() needs one it may
                                   // change.
                                   QJsonObject object = json.value("shape").toObject();
                                   return loaded->onSerialize(object, true);
                               }));
        QCOMPARE(loaded->fillStyle() == Qt::TexturePattern, kept);

        const QString savedIndex = dir.filePath("saved/index.zis");
        QVERIFY(dir.mkpath("saved"));
        QVERIFY(zss::saveToUrl(loaded.get(), QUrl::fromLocalFile(savedIndex), 0, -1, -1));
        QStringList copies;
        // All resource folders are searched and not just "image", so that a copy of the outside
        // file would be found wherever it was put. A folder that does not exist lists no files.
        for (const QString &folder : zss::resourceFolderNames())
            copies << QDir(dir.filePath("saved/" + folder)).entryList(QDir::Files);
        QCOMPARE(copies, kept ? QStringList { "inside.png" } : QStringList());

        QFile written(savedIndex);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QJsonObject savedStyle =
            QJsonDocument::fromJson(written.readAll()).object().value("style_data").toObject();
        // A kept texture is again named relative to the new folder, where its copy lies. For a
        // dropped one the key must be absent or empty, as a missing value reads as an empty
        // string.
        QCOMPARE(savedStyle.value("fill_texture").toString(),
                 kept ? QStringLiteral("url(image/inside.png)") : QString());
    }

private:
    ZekraCoreFixture m_core;
    // The folder is made with the test object and deleted with it, so the image files and their
    // urls are good for the whole run and no longer.
    QTemporaryDir m_files;
};

ZEKRA_TEST_MAIN(TestZStyleShape)

#include "tst_zstyleshape.moc"
