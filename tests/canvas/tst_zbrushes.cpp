// The canvas brushes: the dab each stamps, the spacing of a stroke, the pixel rules of the
// paint brush, the eraser, the sponge and the smear on a premultiplied raster, the keyboard,
// and strokes repeatable from a fixed seed.
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasEditor.h"
#include "canvas/ZDabImage.h"
#include "canvas/ZEraserBrush.h"
#include "canvas/ZNormalBrush.h"
#include "canvas/ZSmearBrush.h"
#include "canvas/ZSpongeBrush.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace ZTestCompare;

namespace {
// A raster of size filled with the straight colour fill, premultiplied.
QImage rasterOf(const QSize &size, const QColor &fill)
{
    QImage raster(size, QImage::Format_ARGB32_Premultiplied);
    raster.fill(fill);
    return raster;
}

// The straight (unpremultiplied) colour of a raster pixel.
QColor straightPixel(const QImage &raster, int x, int y)
{
    return QColor::fromRgba(qUnpremultiply(raster.pixel(x, y)));
}

// A dab of size x size pixels of one straight colour.
QImage solidDab(int size, const QColor &colour)
{
    QImage dab(size, size, QImage::Format_ARGB32);
    dab.fill(colour);
    return dab;
}

// The columns of row y whose pixel differs from the raster's background at (0, 0).
QList<int> paintedColumns(const QImage &raster, int y)
{
    QList<int> columns;
    for (int x = 0; x < raster.width(); ++x) {
        if (raster.pixel(x, y) != raster.pixel(0, 0))
            columns.append(x);
    }
    return columns;
}
} // namespace

class TestZBrushes : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Writes picture as a PNG tip file and returns its URL.
    QUrl tipFile(const QString &name, const QImage &picture)
    {
        const QString path = m_dir.filePath(name + QStringLiteral(".png"));
        if (!picture.save(path))
            return QUrl();
        return QUrl::fromLocalFile(path);
    }

    // A square white tip of size pixels.
    QUrl whiteTip(int size)
    {
        return tipFile(QStringLiteral("white%1").arg(size), solidDab(size, Qt::white));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // One colour at any alpha leaves the brush one-coloured; a second visible colour makes it
    // many-coloured, and then an opaque paint colour turns transparent so the brush paints in
    // its own colours.
    void colouredTip_data()
    {
        QTest::addColumn<QColor>("second");
        QTest::addColumn<bool>("coloured");
        QTest::newRow("same colour, other alpha") << QColor(255, 0, 0, 40) << false;
        QTest::newRow("other colour, invisible") << QColor(0, 0, 255, 0) << false;
        QTest::newRow("other colour, opaque") << QColor(0, 0, 255, 255) << true;
        QTest::newRow("other colour, faint") << QColor(0, 0, 255, 1) << true;
    }

    void colouredTip()
    {
        QFETCH(QColor, second);
        QFETCH(bool, coloured);
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(QColor(255, 0, 0, 255));
        picture.setPixelColor(7, 7, second);
        const QUrl tip = tipFile(QString::fromLatin1(QTest::currentDataTag()), picture);

        ZCanvasEditor editor;
        ZAbstractBrush *brush = editor.brushSet().brushes().first();
        QSignalSpy colourSpy(&editor, &ZCanvasEditor::colorChanged);
        QSignalSpy penSpy(brush, &ZAbstractBrush::penChanged);
        brush->setSource(tip);
        QCOMPARE(brush->source(), tip);
        QCOMPARE(penSpy.count(), 1);
        QCOMPARE(brush->isImageColoured(), coloured);
        QCOMPARE(editor.color().alpha(), coloured ? 0 : 255);
        QCOMPARE(colourSpy.count(), coloured ? 1 : 0);
        QVERIFY(!brush->outline().isEmpty());
    }

    // A file that is no picture, or a picture over the size limit, keeps the old source and
    // picture; the write is still announced.
    void refusedSource_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QSize>("pictureSize");
        QTest::newRow("text") << QByteArray("no picture") << QSize();
        QTest::newRow("too wide") << QByteArray() << QSize(ZAbstractBrush::MaxImageSide + 1, 1);
        QTest::newRow("too high") << QByteArray() << QSize(1, ZAbstractBrush::MaxImageSide + 1);
    }

    void refusedSource()
    {
        QFETCH(QByteArray, content);
        QFETCH(QSize, pictureSize);
        const QString path =
            m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png"));
        if (pictureSize.isValid()) {
            QImage picture(pictureSize, QImage::Format_ARGB32);
            picture.fill(Qt::white);
            QVERIFY(picture.save(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        ZNormalBrush brush(nullptr);
        const QUrl tip = whiteTip(6);
        brush.setSource(tip);
        QSignalSpy penSpy(&brush, &ZAbstractBrush::penChanged);
        brush.setSource(QUrl::fromLocalFile(path));
        QCOMPARE(penSpy.count(), 1);
        QCOMPARE(brush.source(), tip);
        QCOMPARE(brush.brushImage().width(), 6);
    }

    // setPen takes every field and the picture of its source.
    void setPen()
    {
        ZNormalBrush brush(nullptr);
        ZCanvasPen pen;
        pen.source = whiteTip(12);
        pen.span = 3.5;
        pen.brushSize = 44;
        pen.flow = 60;
        pen.angle = 15;
        pen.posOffset = 20;
        pen.deepen = true;
        QSignalSpy penSpy(&brush, &ZAbstractBrush::penChanged);
        brush.setPen(pen);
        QCOMPARE(penSpy.count(), 1);
        QCOMPARE(brush.source(), pen.source);
        QCOMPARE(brush.span(), 3.5);
        QCOMPARE(brush.brushSize(), 44);
        QCOMPARE(brush.flow(), 60);
        QCOMPARE(brush.angle(), 15);
        QCOMPARE(brush.posOffset(), 20);
        QVERIFY(brush.deepen());
        QCOMPARE(brush.brushImage().width(), 12);
    }

    // The dab is brushSize wide whatever the picture's size; a size jitter that brings the size
    // below 1 gives no dab, and stamping it paints nothing.
    void dabSize()
    {
        ZNormalBrush brush(nullptr);
        brush.setSource(whiteTip(60));
        brush.setBrushSize(30);
        QCOMPARE(makeDabImage(&brush, Qt::black, true, false).width(), 30);
        brush.setBrushSize(1);
        QCOMPARE(makeDabImage(&brush, Qt::black, true, false).size(), QSize(1, 1));

        // The first draw of the seeded generator decides the size jitter's sign.
        const quint32 seed = 11;
        QRandomGenerator copy(seed);
        const double first = copy.generateDouble();
        brush.setSizeOffset(first < 0.5 ? 10000 : -10000);
        brush.setFixedSeed(seed);
        brush.beginStroke();
        QVERIFY(makeDabImage(&brush, Qt::black, true, true).isNull());

        QImage raster = rasterOf(QSize(20, 20), Qt::white);
        const QImage before = raster;
        brush.beginStroke();
        brush.stamp(raster, QPointF(10, 10));
        QCOMPARE(raster, before);

        // A jitter the other way cannot ask for a dab beyond the largest size.
        brush.setSizeOffset(-brush.sizeOffset());
        brush.beginStroke();
        QCOMPARE(makeDabImage(&brush, Qt::black, true, true).width(), MaxDabSize);
    }

    // A one-colour tip takes the paint colour, its alpha scaled by the colour's alpha and the
    // flow; a many-coloured tip keeps its colours under a transparent paint colour and only
    // takes the flow, and moves four fifths of the way to an opaque paint colour.
    void dabTint_data()
    {
        QTest::addColumn<bool>("coloured");
        QTest::addColumn<QColor>("paint");
        QTest::addColumn<int>("flow");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("one colour, opaque")
            << false << QColor(10, 20, 30) << 100 << QColor(10, 20, 30, 255);
        QTest::newRow("one colour, flow 50")
            << false << QColor(10, 20, 30) << 50 << QColor(10, 20, 30, 128);
        QTest::newRow("one colour, half alpha, flow 50")
            << false << QColor(10, 20, 30, 128) << 50 << QColor(10, 20, 30, 64);
        QTest::newRow("coloured, transparent paint, flow 50")
            << true << QColor(0, 0, 255, 0) << 50 << QColor(200, 100, 0, 127);
        QTest::newRow("coloured, opaque paint")
            << true << QColor(0, 0, 255) << 100 << QColor(40, 20, 204, 255);
    }

    void dabTint()
    {
        QFETCH(bool, coloured);
        QFETCH(QColor, paint);
        QFETCH(int, flow);
        QFETCH(QColor, expected);
        ZDabParameters parameters;
        parameters.size = 4;
        parameters.flow = flow;
        parameters.coloured = coloured;
        parameters.paintAlpha = paint.alpha();
        QColor colour = paint;
        colour.setAlphaF(paint.alphaF() * flow / 100.0);
        parameters.colour = colour;
        const QImage dab = renderDab(solidDab(4, QColor(200, 100, 0)), parameters);
        QCOMPARE(dab.size(), QSize(4, 4));
        QVERIFY2(nearRgba(dab.pixel(2, 2), expected, 1),
                 qPrintable(QColor::fromRgba(dab.pixel(2, 2)).name(QColor::HexArgb)));
    }

    // With span 5 a 12-pixel drag from a carry of 0 stamps at 5 and 10; the next 12 pixels
    // stamp first 3 pixels after their start, keeping the spacing; a drag shorter than the
    // distance to the next dab only grows the carry.
    void spacingCarriesOver()
    {
        ZNormalBrush brush(nullptr);
        brush.setSource(whiteTip(1));
        brush.setBrushSize(1);
        brush.setSpan(5);
        QImage raster = rasterOf(QSize(60, 3), Qt::white);
        brush.beginStroke();
        // A one-pixel dab centred at (x, 1.5) covers the pixel (x - 1, 1): its left edge is
        // x - 0.5, truncated.
        brush.strokeTo(raster, QPointF(10, 1.5), QPointF(22, 1.5));
        QCOMPARE(paintedColumns(raster, 1), (QList<int> { 14, 19 }));
        QCOMPARE(brush.carry(), 2.0);
        brush.strokeTo(raster, QPointF(22, 1.5), QPointF(34, 1.5));
        QCOMPARE(paintedColumns(raster, 1), (QList<int> { 14, 19, 24, 29 }));
        QCOMPARE(brush.carry(), 4.0);

        const QImage before = raster;
        brush.strokeTo(raster, QPointF(34, 1.5), QPointF(35, 1.5));
        QCOMPARE(raster, before);
        QCOMPARE(brush.carry(), 5.0);
        brush.beginStroke();
        QCOMPARE(brush.carry(), 0.0);
    }

    // A span of 0 or less stamps at a finite step instead of without end.
    void spanZeroEnds()
    {
        ZNormalBrush brush(nullptr);
        brush.setSource(whiteTip(1));
        brush.setBrushSize(1);
        brush.setSpan(0);
        QImage raster = rasterOf(QSize(20, 3), Qt::white);
        brush.beginStroke();
        brush.strokeTo(raster, QPointF(2, 1.5), QPointF(12, 1.5));
        QCOMPARE(paintedColumns(raster, 1).size(), 10);
    }

    // The paint brush puts the dab over the pixels (source-over); the part outside the raster
    // is skipped.
    void normalDab()
    {
        ZNormalBrush brush(nullptr);
        QImage raster = rasterOf(QSize(10, 10), Qt::white);
        brush.drawDab(raster, solidDab(4, QColor(255, 0, 0, 128)), QPointF(1, 1));
        QVERIFY(nearRgba(straightPixel(raster, 0, 0), QColor(255, 127, 127, 255), 1));
        QVERIFY(nearRgba(straightPixel(raster, 2, 2), QColor(255, 127, 127, 255), 1));
        QCOMPARE(straightPixel(raster, 3, 3), QColor(Qt::white));
        QImage null;
        brush.drawDab(null, solidDab(4, Qt::red), QPointF(1, 1));
        QVERIFY(null.isNull());
    }

    // The eraser takes the dab's alpha from the pixel's; a pixel keeps its colour while visible
    // and becomes transparent black when fully erased.
    void eraser_data()
    {
        QTest::addColumn<QColor>("pixel");
        QTest::addColumn<int>("dabAlpha");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("opaque on opaque") << QColor(200, 100, 50) << 255 << QColor(0, 0, 0, 0);
        QTest::newRow("partial") << QColor(200, 100, 50) << 100 << QColor(200, 100, 50, 155);
        QTest::newRow("more than left") << QColor(200, 100, 50, 80) << 100 << QColor(0, 0, 0, 0);
        QTest::newRow("transparent dab") << QColor(200, 100, 50) << 0 << QColor(200, 100, 50);
    }

    void eraser()
    {
        QFETCH(QColor, pixel);
        QFETCH(int, dabAlpha);
        QFETCH(QColor, expected);
        ZEraserBrush brush(nullptr);
        QImage raster = rasterOf(QSize(6, 6), pixel);
        const QRgb untouched = raster.pixel(0, 0);
        brush.drawDab(raster, solidDab(2, QColor(0, 0, 0, dabAlpha)), QPointF(3, 3));
        const QColor erased = straightPixel(raster, 2, 2);
        QVERIFY2(nearRgba(erased, expected, 2), qPrintable(erased.name(QColor::HexArgb)));
        if (expected.alpha() == 0)
            QCOMPARE(raster.pixel(2, 2), 0u);
        QCOMPARE(raster.pixel(0, 0), untouched);
    }

    // The sponge moves the saturation by d * s / 12750 per dab, down or (deepening) up; grey
    // and transparent pixels stay exactly as they were.
    void sponge_data()
    {
        QTest::addColumn<QColor>("pixel");
        QTest::addColumn<bool>("deepening");
        QTest::addColumn<int>("saturation");
        QTest::newRow("grey") << QColor(128, 128, 128) << false << 0;
        QTest::newRow("grey, deepening") << QColor(128, 128, 128) << true << 0;
        QTest::newRow("saturated") << QColor::fromHsv(0, 200, 200) << false << 196;
        QTest::newRow("saturated, deepening") << QColor::fromHsv(0, 200, 200) << true << 204;
        QTest::newRow("full, deepening") << QColor::fromHsv(120, 255, 200) << true << 255;
    }

    void sponge()
    {
        QFETCH(QColor, pixel);
        QFETCH(bool, deepening);
        QFETCH(int, saturation);
        ZSpongeBrush brush(nullptr, deepening);
        QImage raster = rasterOf(QSize(4, 4), pixel);
        const QImage before = raster;
        brush.drawDab(raster, solidDab(4, Qt::black), QPointF(2, 2));
        if (pixel.hsvSaturation() == 0)
            QCOMPARE(raster, before);
        const QColor result = straightPixel(raster, 1, 1);
        QVERIFY2(qAbs(result.hsvSaturation() - saturation) <= 1,
                 qPrintable(QString::number(result.hsvSaturation())));
        QCOMPARE(result.hsvHue(), pixel.hsvHue());

        QImage clear = rasterOf(QSize(4, 4), Qt::transparent);
        brush.drawDab(clear, solidDab(4, Qt::black), QPointF(2, 2));
        QCOMPARE(clear.pixel(1, 1), 0u);
    }

    // At flow 100 the first step of a smear puts the sample taken at the press fully into the
    // raster; at lower flow a colour pulled into erased pixels keeps its hue at a lower alpha
    // (no dark fringe).
    void smear_data()
    {
        QTest::addColumn<int>("flow");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("flow 100") << 100 << QColor(255, 0, 0, 255);
        // The sample took up half of the erased pixel's nothing one step earlier.
        QTest::newRow("flow 50") << 50 << QColor(255, 0, 0, 63);
    }

    void smear()
    {
        QFETCH(int, flow);
        QFETCH(QColor, expected);
        ZSmearBrush brush(nullptr);
        brush.setSource(whiteTip(4));
        brush.setBrushSize(4);
        brush.setFlow(flow);
        // Opaque red on the left, erased on the right.
        QImage raster = rasterOf(QSize(20, 8), Qt::transparent);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                raster.setPixelColor(x, y, Qt::red);
        QVERIFY(brush.takeSample(raster, QPointF(4, 4)));
        QCOMPARE(brush.sample().pixel(0, 0), qPremultiply(qRgba(255, 0, 0, 255)));
        // Four steps move the sample from x 4 to 8: the dab then covers the columns 6 to 9.
        brush.smear(raster, QPointF(4, 4), QPointF(8, 4));
        const QColor pulled = straightPixel(raster, 9, 4);
        QVERIFY2(nearRgba(pulled, expected, 2), qPrintable(pulled.name(QColor::HexArgb)));
        QCOMPARE(raster.pixel(10, 4), 0u);
        // Less than a pixel does nothing.
        const QImage before = raster;
        brush.smear(raster, QPointF(8, 4), QPointF(8.5, 4.5));
        QCOMPARE(raster, before);
    }

    // With every jitter on, one seed paints the same stroke twice, and another seed a different
    // one.
    void seededStrokeRepeats()
    {
        const auto paint = [this](quint32 seed) {
            ZNormalBrush brush(nullptr);
            brush.setSource(whiteTip(16));
            brush.setBrushSize(12);
            brush.setSpan(4);
            brush.setFlow(70);
            brush.setSizeOffset(8);
            brush.setAngleOffset(90);
            brush.setFlowOffset(40);
            brush.setPosOffset(50);
            brush.setHueOffset(30);
            brush.setSatOffset(30);
            brush.setValueOffset(30);
            brush.setFixedSeed(seed);
            QImage raster = rasterOf(QSize(80, 40), Qt::transparent);
            brush.beginStroke();
            brush.stamp(raster, QPointF(10, 20));
            brush.strokeTo(raster, QPointF(10, 20), QPointF(70, 20));
            return raster;
        };
        const QImage first = paint(5);
        QVERIFY(first != rasterOf(QSize(80, 40), Qt::transparent));
        QCOMPARE(paint(5), first);
        QVERIFY(paint(6) != first);
    }

    // Through the editor: Alt with a press picks the paint colour from the pixel under the
    // mouse and paints nothing; a press without it stamps the dab in the paint colour and a
    // drag goes on stamping.
    void pressThroughEditor()
    {
        ZCanvasEditor editor;
        ZCanvas canvas(nullptr);
        canvas.setBbxOnSelf(QRectF(0, 0, 40, 20));
        QImage raster = rasterOf(QSize(40, 20), Qt::transparent);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 10; ++x)
                raster.setPixelColor(x, y, QColor(200, 30, 40));
        canvas.raster() = raster;
        editor.setTarget(&canvas);
        QCOMPARE(editor.canvas(), &canvas);
        editor.brush()->setSource(whiteTip(4));
        editor.brush()->setBrushSize(4);
        editor.brush()->setSpan(4);

        QMouseEvent pick(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                         Qt::AltModifier);
        QCoreApplication::sendEvent(&editor, &pick);
        QCOMPARE(editor.color(), QColor(200, 30, 40));
        QCOMPARE(canvas.raster(), raster);

        QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 10), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&editor, &press);
        QCOMPARE(straightPixel(canvas.raster(), 19, 9), QColor(200, 30, 40));
        QCOMPARE(canvas.raster().pixel(25, 9), 0u);
        QMouseEvent move(QEvent::MouseMove, QPointF(30, 10), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&editor, &move);
        QCOMPARE(straightPixel(canvas.raster(), 25, 9), QColor(200, 30, 40));
        QCOMPARE(straightPixel(canvas.raster(), 29, 9), QColor(200, 30, 40));
        QCOMPARE(canvas.raster().pixel(35, 9), 0u);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(30, 10), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&editor, &release);
        editor.setTarget(nullptr);
    }

    // Keys change the paint colour and the pen by a step, down or with Shift up; other keys
    // change nothing.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("expected");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("flow");
        QTest::addColumn<int>("angle");
        const QColor start(100, 150, 200, 200);
        QTest::newRow("A") << int(Qt::Key_A) << false << start << QColor(100, 150, 200, 197) << 30
                           << 50 << 0;
        QTest::newRow("R shift") << int(Qt::Key_R) << true << start << QColor(103, 150, 200, 200)
                                 << 30 << 50 << 0;
        QTest::newRow("B") << int(Qt::Key_B) << false << start << QColor(100, 150, 197, 200) << 30
                           << 50 << 0;
        QTest::newRow("F") << int(Qt::Key_F) << false << start << start << 30 << 48 << 0;
        QTest::newRow("X shift") << int(Qt::Key_X) << true << start << start << 30 << 50 << 2;
        QTest::newRow("Z") << int(Qt::Key_Z) << false << start << start << 28 << 50 << 0;
        QTest::newRow("other") << int(Qt::Key_Q) << false << start << start << 30 << 50 << 0;
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(QColor, colour);
        QFETCH(QColor, expected);
        QFETCH(int, size);
        QFETCH(int, flow);
        QFETCH(int, angle);
        ZCanvasEditor editor;
        ZNormalBrush brush(&editor);
        brush.setBrushSize(30);
        brush.setFlow(50);
        editor.setColor(colour);
        QKeyEvent press(QEvent::KeyPress, key, shift ? Qt::ShiftModifier : Qt::NoModifier);
        brush.keyPressEvent(&press);
        QVERIFY2(nearRgba(editor.color(), expected, 1),
                 qPrintable(editor.color().name(QColor::HexArgb)));
        QCOMPARE(brush.brushSize(), size);
        QCOMPARE(brush.flow(), flow);
        QCOMPARE(brush.angle(), angle);
    }

    // S at a saturation below one step makes the colour grey of the same lightness; with Shift
    // it raises the saturation and keeps the hue.
    void keySaturation()
    {
        ZCanvasEditor editor;
        ZNormalBrush brush(&editor);
        const QColor faint = QColor::fromHslF(0.5, 0.005, 0.5);
        editor.setColor(faint);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier);
        brush.keyPressEvent(&down);
        const QColor grey = editor.color();
        QCOMPARE(grey.red(), grey.green());
        QCOMPARE(grey.green(), grey.blue());
        QVERIFY(qAbs(grey.lightness() - faint.lightness()) <= 1);

        const QColor teal = QColor::fromHslF(0.5, 0.5, 0.5);
        editor.setColor(teal);
        QKeyEvent up(QEvent::KeyPress, Qt::Key_S, Qt::ShiftModifier);
        brush.keyPressEvent(&up);
        QVERIFY(near(editor.color().hslSaturationF(), 0.51, 0.005));
        QVERIFY(qAbs(editor.color().hslHue() - teal.hslHue()) <= 1);
    }
};

ZEKRA_TEST_MAIN(TestZBrushes)
#include "tst_zbrushes.moc"
