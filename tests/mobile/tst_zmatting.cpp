// Grab-cut matting of pictures and the tracing of grab-cut masks.
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "mobile/ZMatting.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QRect>
#include <QSize>

Q_DECLARE_METATYPE(QPainterPath)

namespace {

constexpr int kSide = 200;
const QPointF kDiscCentre(100, 90);
constexpr double kDiscRadius = 40;

int subPathCount(const QPainterPath &path)
{
    int count = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        count += path.elementAt(i).isMoveTo() ? 1 : 0;
    return count;
}

using ZTestCompare::near;

// A dark disc on a light background, both with noise (the same for every run).
QImage discPicture()
{
    QRandomGenerator random(34);
    QImage image(kSide, kSide, QImage::Format_ARGB32);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const bool inDisc =
                QLineF(QPointF(x + 0.5, y + 0.5), kDiscCentre).length() <= kDiscRadius;
            const int base = inDisc ? 40 : 215;
            const int r = base + random.bounded(-25, 26);
            const int g = base + random.bounded(-25, 26);
            const int b = base + random.bounded(-25, 26);
            image.setPixel(x, y, qRgba(r, g, b, 255));
        }
    }
    return image;
}

QPainterPath lassoAroundDisc()
{
    QPainterPath lasso;
    lasso.addEllipse(kDiscCentre, kDiscRadius + 25, kDiscRadius + 20);
    return lasso;
}

QRectF discBox()
{
    return QRectF(kDiscCentre.x() - kDiscRadius, kDiscCentre.y() - kDiscRadius, 2 * kDiscRadius,
                  2 * kDiscRadius);
}

const QSize kMaskSize(40, 30);

// One byte per pixel of kMaskSize, row by row: label in a 20 x 20 square at (5, 5), with an
// 8 x 8 hole of 0 at (10, 10).
QByteArray squareMask(int label, bool hole)
{
    QByteArray mask(kMaskSize.width() * kMaskSize.height(), 0);
    const auto fill = [&mask](const QRect &rect, int value) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x)
                mask[y * kMaskSize.width() + x] = char(value);
        }
    };
    fill(QRect(5, 5, 20, 20), label);
    if (hole)
        fill(QRect(10, 10, 8, 8), 0);
    return mask;
}

} // namespace

class TestZMatting : public QObject
{
    Q_OBJECT

private slots:
    // Labels with the lowest bit set (foreground, probable foreground) are inside.
    void traceMaskToPath_data()
    {
        QTest::addColumn<int>("label");
        QTest::addColumn<bool>("hole");
        QTest::addColumn<int>("subPaths");

        QTest::newRow("foreground") << 1 << false << 1;
        QTest::newRow("probable foreground") << 3 << false << 1;
        QTest::newRow("background") << 0 << false << 0;
        QTest::newRow("probable background") << 2 << false << 0;
        QTest::newRow("probable foreground with a hole") << 3 << true << 2;
    }

    void traceMaskToPath()
    {
        QFETCH(int, label);
        QFETCH(bool, hole);
        QFETCH(int, subPaths);

        const QPainterPath path = ::traceMaskToPath(squareMask(label, hole), kMaskSize);
        QCOMPARE(subPathCount(path), subPaths);
        if (subPaths == 0)
            return;
        QVERIFY(near(path.boundingRect(), QRectF(5, 5, 20, 20), 1.0));
        QVERIFY(path.contains(QPointF(7, 7)));
        QCOMPARE(path.contains(QPointF(14, 14)), !hole);
    }

    void traceMaskToPathOfEmptyOrForeignMasks()
    {
        QVERIFY(::traceMaskToPath(QByteArray(), QSize()).isEmpty());
        QVERIFY(::traceMaskToPath(QByteArray(), QSize(5, 0)).isEmpty());
        // Not one byte per pixel: nothing is read as labels.
        QVERIFY(::traceMaskToPath(QByteArray(300, 1), QSize(10, 10)).isEmpty());
    }

    // Invalid input: false with the log message, picture and path unchanged.
    void invalidInput_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QPainterPath>("region");
        QTest::addColumn<QString>("message");

        QPainterPath inside;
        inside.addRect(10, 10, 50, 50);
        QTest::newRow("null picture")
            << QImage() << inside << QStringLiteral("MATTING_IMAGE_INVALID!");
        QPainterPath outside;
        outside.addRect(300, 300, 50, 50);
        QTest::newRow("region outside the picture")
            << discPicture() << outside << QStringLiteral("MATTING_MASK_INVALID!");
        QPainterPath thin;
        thin.addRect(20, 20, 1, 60);
        QTest::newRow("region one pixel wide")
            << discPicture() << thin << QStringLiteral("MATTING_MASK_INVALID!");
    }

    void invalidInput()
    {
        QFETCH(QImage, image);
        QFETCH(QPainterPath, region);
        QFETCH(QString, message);

        QImage picture = image;
        QPainterPath path = region;
        QTest::ignoreMessage(QtDebugMsg, "MATTING_START");
        QTest::ignoreMessage(QtDebugMsg, message.toLatin1().constData());
        QVERIFY(!mattingImageByGrabcut(picture, path, false, false, 1));
        QCOMPARE(picture, image);
        QCOMPARE(path, region);
    }

    // Nothing opaque: grab-cut is skipped, the result is true with an empty outline.
    void transparentPicture()
    {
        QImage picture(120, 90, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainterPath path;
        path.addRect(20, 20, 60, 40);
        QTest::ignoreMessage(QtDebugMsg, "MATTING_START");
        QTest::ignoreMessage(QtDebugMsg, "MATTING_FINISHED");
        QVERIFY(mattingImageByGrabcut(picture, path, false, false, 1));
        QVERIFY(path.isEmpty());
        QCOMPARE(picture.size(), QSize(120, 90));
    }

    // A region far beyond the picture on every side covers all of it: with no background
    // left grab-cut is skipped and the whole picture is the outline.
    void regionFarBeyondThePicture()
    {
        QImage picture = discPicture();
        QPainterPath path;
        path.addRect(-1e12, -1e12, 2e12, 2e12);
        QVERIFY(mattingImageByGrabcut(picture, path, false, false, 1));
        QVERIFY(near(path.boundingRect(), QRectF(0, 0, kSide, kSide), 1.0));
        QCOMPARE(qAlpha(picture.pixel(1, 1)), 255);
    }

    // A region at the picture's corner is grown past the edge and clipped, and still cut.
    void regionAtTheCorner()
    {
        QImage picture(60, 60, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        QPainterPath path;
        path.addRect(0, 0, 10, 10);
        QVERIFY(mattingImageByGrabcut(picture, path, false, false, 1));
        // The work area is (0, 0, 11, 11): the outline stays in it, all else is cleared.
        QVERIFY(path.boundingRect().right() <= 11 && path.boundingRect().bottom() <= 11);
        QCOMPARE(qAlpha(picture.pixel(40, 40)), 0);
    }

    // The disc is found inside the lasso: the outline lies within a few pixels of it, and
    // what is cleared follows invert; crop cuts the picture to the outline.
    void discInALasso_data()
    {
        QTest::addColumn<bool>("invert");
        QTest::addColumn<bool>("crop");

        QTest::newRow("plain") << false << false;
        QTest::newRow("invert") << true << false;
        QTest::newRow("crop") << false << true;
    }

    void discInALasso()
    {
        QFETCH(bool, invert);
        QFETCH(bool, crop);

        QImage picture = discPicture();
        QPainterPath path = lassoAroundDisc();
        QVERIFY(mattingImageByGrabcut(picture, path, invert, crop, 1));
        QVERIFY(!path.isEmpty());

        if (invert) {
            // The disc is cleared; the rest stays and the outline encloses it.
            QCOMPARE(picture.size(), QSize(kSide, kSide));
            QCOMPARE(qAlpha(picture.pixel(kDiscCentre.toPoint())), 0);
            QCOMPARE(qAlpha(picture.pixel(5, 5)), 255);
            QVERIFY(near(path.boundingRect(), QRectF(0, 0, kSide, kSide), 2.0));
            QVERIFY(!path.contains(kDiscCentre));
            return;
        }

        const QRectF box = path.boundingRect();
        if (crop) {
            // The picture is cut to the outline's box grown by one pixel up and left.
            QVERIFY(near(box, QRectF(QPointF(1, 1), discBox().size()), 3.0));
            QVERIFY(qAbs(picture.width() - (box.width() + 2)) <= 2);
            QVERIFY(qAbs(picture.height() - (box.height() + 2)) <= 2);
        } else {
            QCOMPARE(picture.size(), QSize(kSide, kSide));
            QVERIFY(near(box, discBox(), 3.0));
        }
        // Inside the disc stays; every pixel clearly outside the outline is transparent.
        QCOMPARE(qAlpha(picture.pixel(box.center().toPoint())), 255);
        const auto clearlyOutside = [&](int x, int y) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (path.contains(QPointF(x + 0.5 + dx, y + 0.5 + dy)))
                        return false;
                }
            }
            return true;
        };
        int outsideOpaque = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (clearlyOutside(x, y) && qAlpha(picture.pixel(x, y)) != 0)
                    ++outsideOpaque;
            }
        }
        QCOMPARE(outsideOpaque, 0);
    }
};

ZEKRA_TEST_MAIN(TestZMatting)
#include "tst_zmatting.moc"
