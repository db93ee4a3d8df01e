// Tracing of pictures into outlines and the grey mask pictures of mask frames.
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "canvas/ZImageTracing.h"
#include "editing/ZMaskImage.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Gives the traces a fully clear ground to draw on; the fill is needed because a new QImage holds
// uninitialised pixels.
QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// Takes the image by value: painting detaches the copy, so the caller's picture stays as it was
// and one base picture can serve several rows.
QImage withSquare(QImage image, const QRect &square, const QColor &colour)
{
    QPainter painter(&image);
    // Source mode stores the colour's alpha instead of blending. With the default mode a
    // transparent fill would change nothing and cut no hole, and alpha 150 over an opaque pixel
    // would stay 255.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(square, colour);
    return image;
}

// Counts the move-to elements, since each sub-path begins with one: a plain square gives 1, a
// square with a hole 2.
int subPathCount(const QPainterPath &path)
{
    int count = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        count += path.elementAt(i).isMoveTo() ? 1 : 0;
    return count;
}

// Every sub-path ends where it starts.
bool subPathsClosed(const QPainterPath &path)
{
    QPointF start;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            // A move-to ends the sub-path before it, so the preceding element is that sub-path's
            // last point. The very first move-to has none before it.
            if (i > 0 && QPointF(path.elementAt(i - 1)) != start)
                return false;
            start = e;
        }
    }
    // No move-to follows the last sub-path, so its end is checked here. A path without elements
    // counts as closed.
    return path.elementCount() == 0 || QPointF(path.elementAt(path.elementCount() - 1)) == start;
}

using ZTestCompare::near;

} // namespace

// Each test slot runs once per row of the _data slot named after it. The outline tests work on
// pictures in memory, the mask tests on PNG files in a temporary folder of their own.
class TestZImageTracing : public QObject
{
    Q_OBJECT

private slots:
    // The traced outline: its sub-paths, its box (within one pixel) and which points it holds.
    void traceImageToPath_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("subPaths");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<QPointF>("inside");
        QTest::addColumn<QPointF>("outside");

        const QImage clear = transparentImage(40, 40);
        // Rows that expect 0 sub-paths leave the box and both points null: the test returns before
        // it uses them.
        QTest::newRow("transparent") << clear << 0 << 0 << QRectF() << QPointF() << QPointF();
        QTest::newRow("no pixels") << QImage() << 0 << 0 << QRectF() << QPointF() << QPointF();
        // Pixel (5, 7) covers 5 to 6 across and 7 to 8 down, so its centre is (5.5, 7.5).
        QTest::newRow("one opaque pixel")
            << withSquare(clear, QRect(5, 7, 1, 1), Qt::black) << 0 << 1 << QRectF(5, 7, 1, 1)
            << QPointF(5.5, 7.5) << QPointF(8.5, 7.5);
        QTest::newRow("filled square")
            << withSquare(clear, QRect(10, 10, 20, 20), Qt::red) << 0 << 1 << QRectF(10, 10, 20, 20)
            << QPointF(20, 20) << QPointF(5, 5);
        // The outer edge and the hole's edge make 2 sub-paths. The hole spans 15 to 25, so its
        // centre (20, 20) must count as outside.
        QTest::newRow("square with a hole")
            << withSquare(withSquare(clear, QRect(5, 5, 30, 30), Qt::blue), QRect(15, 15, 10, 10),
                          Qt::transparent)
            << 0 << 2 << QRectF(5, 5, 30, 30) << QPointF(10, 10) << QPointF(20, 20);
        QTest::newRow("alpha at the threshold is outside")
            << withSquare(clear, QRect(10, 10, 20, 20), QColor(0, 0, 0, 100)) << 100 << 0
            << QRectF() << QPointF() << QPointF();
        QTest::newRow("alpha above the threshold is inside")
            << withSquare(clear, QRect(10, 10, 20, 20), QColor(0, 0, 0, 101)) << 100 << 1
            << QRectF(10, 10, 20, 20) << QPointF(20, 20) << QPointF(35, 35);
        // RGB32 carries no alpha, so the outline expected is the picture's own edge, 0 to 30; x =
        // 31 lies just beyond it.
        QImage rgb(30, 30, QImage::Format_RGB32);
        rgb.fill(Qt::white);
        QTest::newRow("picture without alpha is opaque")
            << rgb << 0 << 1 << QRectF(0, 0, 30, 30) << QPointF(15, 15) << QPointF(31, 15);
    }

    void traceImageToPath()
    {
        QFETCH(QImage, image);
        QFETCH(int, threshold);
        QFETCH(int, subPaths);
        QFETCH(QRectF, box);
        QFETCH(QPointF, inside);
        QFETCH(QPointF, outside);

        // The leading :: is needed: inside this slot the plain name would find the slot itself,
        // which takes no arguments.
        const QPainterPath path = ::traceImageToPath(image, threshold);
        QCOMPARE(subPathCount(path), subPaths);
        if (subPaths == 0) {
            QVERIFY(path.isEmpty());
            return;
        }
        QVERIFY(subPathsClosed(path));
        QVERIFY(near(path.boundingRect(), box, 1.0));
        QVERIFY(path.contains(inside));
        QVERIFY(!path.contains(outside));
    }

    // The mask of an opaque picture is white; a frame's transparent centre becomes the white
    // area, and a transparent spot that does not join it stays black like the frame.
    void makeMaskImage_data()
    {
        QTest::addColumn<QImage>("source");
        QTest::addColumn<QList<QPoint>>("white");
        QTest::addColumn<QList<QPoint>>("black");

        QImage opaque(20, 16, QImage::Format_ARGB32);
        opaque.fill(QColor(30, 60, 90));
        QTest::newRow("opaque") << opaque << QList<QPoint> { { 0, 0 }, { 10, 8 }, { 19, 15 } }
                                << QList<QPoint>();

        // The hole covers x 5 to 14 and y 4 to 11. The points (5, 4) and (14, 11) are its corner
        // pixels, while (4, 4) and (15, 8) are frame pixels right beside it.
        QImage frame = withSquare(opaque, QRect(5, 4, 10, 8), Qt::transparent);
        // This spot covers 1 to 2 in x and y; the opaque columns 3 and 4 and row 3 keep it apart
        // from the hole.
        frame = withSquare(frame, QRect(1, 1, 2, 2), Qt::transparent);
        // A half-transparent ring inside the hole still joins it (alpha below 200).
        frame = withSquare(frame, QRect(7, 6, 1, 4), QColor(0, 0, 0, 150));
        QTest::newRow("frame with a transparent centre")
            << frame << QList<QPoint> { { 5, 4 }, { 10, 8 }, { 14, 11 }, { 7, 7 } }
            << QList<QPoint> { { 0, 0 }, { 1, 1 }, { 4, 4 }, { 19, 15 }, { 15, 8 } };
    }

    void makeMaskImage()
    {
        QFETCH(QImage, source);
        QFETCH(QList<QPoint>, white);
        QFETCH(QList<QPoint>, black);

        QTemporaryDir folder;
        const QString sourceFile = folder.filePath(QStringLiteral("source.png"));
        const QString targetFile = folder.filePath(QStringLiteral("mask.png"));
        QVERIFY(source.save(sourceFile));
        QVERIFY(::makeMaskImage(sourceFile, targetFile));
        // A mask that fails to load is a null image, and the size comparison then ends the test
        // before a pixel is read.
        const QImage mask = QImage(targetFile).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(mask.size(), source.size());
        // With no black points listed the whole mask must be white, so all 20 x 16 = 320 pixels
        // are compared, not just the listed ones.
        if (black.isEmpty()) {
            for (int y = 0; y < mask.height(); ++y) {
                for (int x = 0; x < mask.width(); ++x)
                    QCOMPARE(mask.pixel(x, y), qRgba(255, 255, 255, 255));
            }
        }
        for (const QPoint &p : white)
            QCOMPARE(mask.pixel(p), qRgba(255, 255, 255, 255));
        for (const QPoint &p : black)
            QCOMPARE(mask.pixel(p), qRgba(0, 0, 0, 255));
    }

    // A source without pixels, or a target that cannot be written, gives false and leaves
    // the target as it was.
    void makeMaskImageFailures()
    {
        QTemporaryDir folder;
        const QString missing = folder.filePath(QStringLiteral("missing.png"));
        const QString target = folder.filePath(QStringLiteral("mask.png"));
        QVERIFY(!::makeMaskImage(missing, target));
        QVERIFY(!QFile::exists(target));

        const QString source = folder.filePath(QStringLiteral("source.png"));
        // A valid source, so that only the target can make the next call fail.
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(Qt::black);
        QVERIFY(picture.save(source));
        // A file where the target's folder should be.
        const QString blocker = folder.filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Must be announced before the call; the test also fails if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write the mask image"));
        QVERIFY(!::makeMaskImage(source, blocker + QStringLiteral("/mask.png")));
        // The blocking file was created empty and must still be so after the failed write.
        QCOMPARE(QFileInfo(blocker).size(), qint64(0));
    }
};

ZEKRA_TEST_MAIN(TestZImageTracing)
#include "tst_zimagetracing.moc"
