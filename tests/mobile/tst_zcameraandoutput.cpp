// The camera item, its video surface and the video probe, without a camera: frames are made
// over pictures and over raw buffers that the test owns.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "mobile/PrivateCameraAndOutputSurface.h"
#include "mobile/ZCameraAndOutput.h"
#include "mobile/ZVideoProbe.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtMultimedia/QAbstractVideoBuffer>
#include <QtMultimedia/QCameraInfo>
#include <QtMultimedia/QMediaPlayer>
#include <QtMultimedia/QVideoFrame>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Five pixels of 24 bits make 15 bytes, while QImage pads its lines to a multiple of 4, here 16.
// Copying that mixes up the two line lengths therefore shows from the second line on.
constexpr int kWidth = 5;
constexpr int kHeight = 3;

// Collects the warnings written while it exists; every message still reaches the previous
// handler.
class WarningLog
{
public:
    // Only one log may exist at a time: the handler finds its object through the static pointer,
    // and the destructor sets that to null. The pointer is set before the handler is installed,
    // because a message may arrive as soon as it is.
    WarningLog()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(handler);
    }
    ~WarningLog()
    {
        // The previous handler goes back first, so that no later message reaches a handler whose
        // pointer is already null.
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines;

private:
    // Qt takes a plain function pointer, hence a static function that reaches the lines through
    // s_current.
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg)
            s_current->lines << text;
        if (s_current->m_previous)
            s_current->m_previous(type, context, text);
    }
    static WarningLog *s_current;
    QtMessageHandler m_previous = nullptr;
};
WarningLog *WarningLog::s_current = nullptr;

// Pixels that differ in every channel from one pixel to the next.
QImage pattern(QImage::Format format, int seed)
{
    QImage image(kWidth, kHeight, format);
    // Red depends on the column and green on the line, so a shifted pixel is noticed. With seed
    // 10, pixel (4, 2) has red 90, green 140 and blue 78. A seed above 175 would make red overflow
    // in the last column.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y, qRgb(seed + 20 * x, 200 - 30 * y, (seed * 7 + x * y) % 256));
    }
    return image;
}

// A frame buffer over memory the test owns, with its own line length. It can refuse to map.
class RawBuffer : public QAbstractVideoBuffer
{
public:
    // The data is borrowed and must outlive each frame made over this buffer. The buffer object
    // itself belongs to the QVideoFrame that receives it. NoHandle leaves map() as the way to the
    // pixels.
    RawBuffer(uchar *data, int size, int bytesPerLine, bool mappable = true)
        : QAbstractVideoBuffer(NoHandle), m_data(data), m_size(size), m_bytesPerLine(bytesPerLine),
          m_mappable(mappable)
    { }
    MapMode mapMode() const override { return m_mode; }
    uchar *map(MapMode mode, int *numBytes, int *bytesPerLine) override
    {
        // A refusal leaves the mode at NotMapped and both output values unwritten.
        if (!m_mappable)
            return nullptr;
        // The mode is remembered because QVideoFrame::isMapped() asks the buffer for it; a reader
        // that forgets to unmap is found that way.
        m_mode = mode;
        *numBytes = m_size;
        *bytesPerLine = m_bytesPerLine;
        return m_data;
    }
    void unmap() override { m_mode = NotMapped; }

private:
    uchar *m_data;
    int m_size;
    int m_bytesPerLine;
    bool m_mappable;
    MapMode m_mode = NotMapped;
};

// The lines of a picture laid out with the given line length (cut when shorter); the padding
// holds 0xEE.
std::vector<uchar> linesOf(const QImage &image, int bytesPerLine)
{
    // Only pixel bytes are copied, without QImage's own padding: 15 for a 24-bit line of 5 pixels,
    // 20 for a 32-bit one. A line length of 16 cuts the latter to 16, so the copy stays inside the
    // vector.
    const int lineBytes = std::min(image.width() * image.depth() / 8, bytesPerLine);
    std::vector<uchar> bytes(static_cast<size_t>(bytesPerLine) * image.height(), 0xEE);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(bytes.data() + y * bytesPerLine, image.constScanLine(y), lineBytes);
    return bytes;
}

// Calls paint() directly, so neither a window nor a scene graph is needed. The canvas starts
// transparent, which makes each pixel the item leaves alone read as 0.
QImage paintedBy(ZCameraAndOutput &item, const QSize &size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    item.paint(&painter);
    painter.end();
    return canvas;
}

bool isTransparent(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The whole ARGB value is compared, so opaque black, 0xFF000000, counts as painted.
            if (image.pixel(x, y) != 0)
                return false;
        }
    }
    return true;
}

} // namespace

// The class has no members, so the tests share no state through it. Where frames are needed, a
// test hands them to surface()->present() itself and then looks at frameImage(), paint() or
// grabToFile().
class TestZCameraAndOutput : public QObject
{
    Q_OBJECT

private slots:
    void nativeResolutionFollowsTheItemSize()
    {
        ZCameraAndOutput item;
        QVERIFY(item.surface());
        QSignalSpy changed(item.surface(), &QAbstractVideoSurface::nativeResolutionChanged);

        item.setSize(QSizeF(640, 480));
        QCOMPARE(item.surface()->nativeResolution(), QSize(640, 480));
        item.setWidth(800);
        QCOMPARE(item.surface()->nativeResolution(), QSize(800, 480));
        // The fraction is cut off, not rounded: 600.9 gives 600.
        item.setHeight(600.9);
        QCOMPARE(item.surface()->nativeResolution(), QSize(800, 600));
        // One signal for each of the three calls. setSize changes width and height together and
        // still counts once.
        QCOMPARE(changed.count(), 3);
    }

    void withoutCameraLogsOnceAndPaintsNothing()
    {
        if (!QCameraInfo::availableCameras().isEmpty())
            QSKIP("this machine has a camera");
        // The item is declared outside the inner block so that it outlives the log, which has to
        // be in place before the constructor writes its warning.
        std::unique_ptr<ZCameraAndOutput> item;
        {
            WarningLog log;
            item.reset(new ZCameraAndOutput);
            QCOMPARE(log.lines.size(), 1);
            QVERIFY2(log.lines.first().contains(QStringLiteral("camera")),
                     qPrintable(log.lines.first()));
        }
        QVERIFY(!item->hasCamera());
        QVERIFY(item->surface());
        // Giving the item a size must not produce a picture; without a frame there is nothing to
        // paint or save.
        item->setSize(QSizeF(64, 48));
        QVERIFY(item->frameImage().isNull());
        QVERIFY(isTransparent(paintedBy(*item, QSize(64, 48))));
        QVERIFY(item->grabToFile().isEmpty());
    }

    // Each row presents one frame after a known picture: either the frame becomes the picture,
    // or it is dropped and the picture stays.
    void present_data()
    {
        QTest::addColumn<QVideoFrame::PixelFormat>("pixelFormat");
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("bytesPerLine");
        // Number of bytes by which the buffer's reported size falls short of the memory really
        // there.
        QTest::addColumn<int>("missingBytes");
        QTest::addColumn<bool>("mappable");
        QTest::addColumn<bool>("shown");

        // The seeds differ from the 90 used for the picture shown beforehand, so a frame taken
        // over cannot be mistaken for one that was dropped.
        const QImage rgb32 = pattern(QImage::Format_RGB32, 10);
        const QImage rgb24 = pattern(QImage::Format_RGB888, 30);
        // Lines of 32 bytes carry 20 bytes of pixels. Taking the buffer as one continuous block
        // would bring 0xEE padding into the second line.
        QTest::newRow("RGB32 with padded lines")
            << QVideoFrame::Format_RGB32 << rgb32 << kWidth * 4 + 12 << 0 << true << true;
        QTest::newRow("RGB32 tight lines")
            << QVideoFrame::Format_RGB32 << rgb32 << kWidth * 4 << 0 << true << true;
        // 15 bytes a line where the picture's own lines take 16.
        QTest::newRow("RGB24 tight lines")
            << QVideoFrame::Format_RGB24 << rgb24 << kWidth * 3 << 0 << true << true;
        QTest::newRow("RGB24 with padded lines")
            << QVideoFrame::Format_RGB24 << rgb24 << kWidth * 3 + 5 << 0 << true << true;
        // The pixel format alone decides here; the bytes are those of the 24-bit picture.
        QTest::newRow("YUV frame dropped")
            << QVideoFrame::Format_YUV420P << rgb24 << kWidth * 3 << 0 << true << false;
        QTest::newRow("frame that does not map")
            << QVideoFrame::Format_RGB32 << rgb32 << kWidth * 4 << 0 << false << false;
        // Three lines of 20 bytes need 60, but the buffer reports 59, so the last pixel is
        // incomplete.
        QTest::newRow("buffer shorter than the frame")
            << QVideoFrame::Format_RGB32 << rgb32 << kWidth * 4 << 1 << true << false;
        // 16 bytes a line hold four pixels of the five that the frame claims.
        QTest::newRow("lines shorter than the width")
            << QVideoFrame::Format_RGB32 << rgb32 << kWidth * 4 - 4 << 0 << true << false;
    }

    void present()
    {
        QFETCH(QVideoFrame::PixelFormat, pixelFormat);
        QFETCH(QImage, picture);
        QFETCH(int, bytesPerLine);
        QFETCH(int, missingBytes);
        QFETCH(bool, mappable);
        QFETCH(bool, shown);

        ZCameraAndOutput item;
        const QImage before = pattern(QImage::Format_RGB32, 90);
        // A known picture comes first, so that a dropped frame can be told from one that cleared
        // the picture.
        QVERIFY(item.surface()->present(QVideoFrame(before)));
        QCOMPARE(item.frameImage(), before);

        // Declared before the frame and so destroyed after it, since the frame's buffer points
        // into this memory.
        std::vector<uchar> bytes = linesOf(picture, bytesPerLine);
        const int size = static_cast<int>(bytes.size()) - missingBytes;
        QVideoFrame frame(new RawBuffer(bytes.data(), size, bytesPerLine, mappable),
                          QSize(kWidth, kHeight), pixelFormat);
        QCOMPARE(item.surface()->present(frame), shown);
        // The frame is left as it came: not mapped.
        QVERIFY(!frame.isMapped());
        QCOMPARE(item.frameImage(), shown ? picture : before);

        // The picture is painted unscaled at the top left corner, and nothing else.
        const QImage painted = paintedBy(item, QSize(kWidth + 3, kHeight + 2));
        const QImage expected = (shown ? picture : before).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                const QRgb want = x < kWidth && y < kHeight ? expected.pixel(x, y) : 0;
                QCOMPARE(painted.pixel(x, y), want);
            }
        }
    }

    void framesWithoutImageFormatAreReportedOnce()
    {
        ZCameraAndOutput item;
        std::vector<uchar> bytes(kWidth * kHeight * 2, 0x80);
        // Each call makes a new buffer, because every frame owns and deletes its own; the bytes
        // beneath are shared and outlive them all.
        const auto yuvFrame = [&]() {
            return QVideoFrame(new RawBuffer(bytes.data(), static_cast<int>(bytes.size()), kWidth),
                               QSize(kWidth, kHeight), QVideoFrame::Format_YUV420P);
        };
        // Created after the item, so a warning from the constructor about a missing camera is not
        // counted.
        WarningLog log;
        QVERIFY(!item.surface()->present(yuvFrame()));
        QVERIFY(!item.surface()->present(yuvFrame()));
        QCOMPARE(log.lines.size(), 1);
        // A good frame in between ends the run: the next dropped one is reported again.
        QVERIFY(item.surface()->present(QVideoFrame(pattern(QImage::Format_RGB32, 1))));
        QVERIFY(!item.surface()->present(yuvFrame()));
        QCOMPARE(log.lines.size(), 2);
    }

    // The picture is the item's own copy: the frame's buffer released, overwritten and freed
    // leaves it as it was.
    void pictureOutlivesTheFrameBuffer()
    {
        ZCameraAndOutput item;
        const QImage picture = pattern(QImage::Format_RGB32, 50);
        const int bytesPerLine = kWidth * 4 + 8;
        // Held through a pointer so that the memory can be freed while the item is still alive.
        auto bytes = std::make_unique<std::vector<uchar>>(linesOf(picture, bytesPerLine));
        {
            QVideoFrame frame(
                new RawBuffer(bytes->data(), static_cast<int>(bytes->size()), bytesPerLine),
                QSize(kWidth, kHeight), QVideoFrame::Format_RGB32);
            QVERIFY(item.surface()->present(frame));
        }
        // The frame is gone by now. An item that merely wrapped the buffer would show 0x5A here.
        std::fill(bytes->begin(), bytes->end(), 0x5A);
        QCOMPARE(item.frameImage(), picture);
        bytes.reset();
        QCOMPARE(item.frameImage(), picture);
        // The last pixel lies furthest into the buffer: red 130, green 140, blue 358 % 256 = 102.
        QCOMPARE(paintedBy(item, QSize(kWidth, kHeight)).pixel(4, 2), picture.pixel(4, 2));
    }

    void grabToFileSavesThePicture()
    {
        ZCameraAndOutput item;
        QVERIFY(item.grabToFile().isEmpty());
        const QImage picture = pattern(QImage::Format_RGB888, 70);
        QVERIFY(item.surface()->present(QVideoFrame(picture)));

        const QUrl url = item.grabToFile();
        QVERIFY(url.isLocalFile());
        QVERIFY2(url.toLocalFile().endsWith(QStringLiteral(".png")), qPrintable(url.toString()));
        QVERIFY(url.toLocalFile().contains(QStringLiteral("/tm/")));
        const QImage saved(url.toLocalFile(), "PNG");
        // PNG loses nothing, so the pixels must match exactly. The conversion is needed because
        // the reader may choose another image format.
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB888), picture);
    }

    // A window that is about to draw the item when it goes: the repaint it asked for, the
    // frame still held and the picture taken from it stay sound.
    void itemDestroyedWithFramePending()
    {
        QQuickWindow window;
        window.resize(120, 90);
        QPointer<ZCameraAndOutput> item = new ZCameraAndOutput(window.contentItem());
        item->setSize(QSizeF(100, 80));
        window.show();
        // The window has to be exposed first, otherwise no drawing would be under way when the
        // item goes.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QImage picture = pattern(QImage::Format_RGB32, 20);
        QVideoFrame frame(picture);
        QVERIFY(item->surface()->present(frame));
        const QImage kept = item->frameImage();
        // Deleted before events run again, so that whatever present() queued is still waiting. The
        // event rounds below then deal with it, and with one more redraw, without the item.
        delete item;
        QVERIFY(item.isNull());
        QCoreApplication::processEvents();
        window.update();
        QCoreApplication::processEvents();

        QCOMPARE(kept, picture);
        // Mapping still works, so the buffer outlived the item that had read it.
        QVERIFY(frame.map(QAbstractVideoBuffer::ReadOnly));
        QCOMPARE(frame.bits()[0], picture.constBits()[0]);
        frame.unmap();
    }

    // As the module offers them: the item filling its parent and a probe watching it.
    void usedFromQml()
    {
        ZekraCoreFixture core;
        QVERIFY(core.start());
        {
            // The inner block destroys the QML objects before the core is stopped.
            QScopedPointer<QObject> root(
                core.createQml("import QtQuick 2.5\nimport Zekra 1.0\nItem {\n"
                               "  width: 640; height: 480\n"
                               "  property alias camera: camera\n"
                               "  property bool cameraFound: camera.hasCamera\n"
                               "  property ZVideoProbe probe: ZVideoProbe { source: camera }\n"
                               "  ZCameraAndOutput { id: camera; anchors.fill: parent }\n"
                               "}"));
            QVERIFY(root);
            auto *camera =
                qobject_cast<ZCameraAndOutput *>(root->property("camera").value<QObject *>());
            QVERIFY(camera);
            QCOMPARE(camera->surface()->nativeResolution(), QSize(640, 480));
            // Compared with the item rather than with a fixed value, so the check holds with or
            // without a camera.
            QCOMPARE(root->property("cameraFound").toBool(), camera->hasCamera());
            auto *probe = qobject_cast<ZVideoProbe *>(root->property("probe").value<QObject *>());
            QVERIFY(probe);
            QCOMPARE(probe->source().value<QObject *>(), camera);
            QVERIFY(!probe->isAttached());
            // Called by name, as QML does; this fails unless the method is known to the
            // meta-object system.
            QVERIFY(QMetaObject::invokeMethod(camera, "grabToFile"));
        }
        core.stop();
    }

    void probeSourceWithoutMediaObject()
    {
        ZVideoProbe probe;
        QSignalSpy changed(&probe, &ZVideoProbe::sourceChanged);

        QObject plain;
        probe.setSource(QVariant::fromValue(&plain));
        // The signal reports the change of source even though nothing could be attached.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(probe.source().value<QObject *>(), &plain);
        QVERIFY(!probe.isAttached());

        // The same source again changes nothing.
        probe.setSource(QVariant::fromValue(&plain));
        QCOMPARE(changed.count(), 1);

        // A "mediaObject" that is no media object attaches nothing either.
        QObject holder;
        // The probe finds its media object through this property, which a dynamic property on a
        // plain QObject can stand in for.
        holder.setProperty("mediaObject", QVariant::fromValue(&plain));
        probe.setSource(QVariant::fromValue(&holder));
        QCOMPARE(changed.count(), 2);
        QVERIFY(!probe.isAttached());

        probe.setSource(QVariant());
        QCOMPARE(changed.count(), 3);
        QVERIFY(!probe.source().isValid());
    }

    // Whether the media backend lets the probe attach is not asked; a later source without a
    // media object leaves the probe detached either way.
    void probeLeavesMediaObjectForSourceWithoutOne()
    {
        ZVideoProbe probe;
        QSignalSpy changed(&probe, &ZVideoProbe::sourceChanged);
        QMediaPlayer player;
        QObject mediaItem;
        // The cast makes the variant hold a QObject pointer, the same type as in the test above,
        // instead of a QMediaPlayer pointer.
        mediaItem.setProperty("mediaObject", QVariant::fromValue(static_cast<QObject *>(&player)));
        probe.setSource(QVariant::fromValue(&mediaItem));
        QCOMPARE(changed.count(), 1);

        QObject plain;
        probe.setSource(QVariant::fromValue(&plain));
        QCOMPARE(changed.count(), 2);
        QVERIFY(!probe.isAttached());
    }
};

// The moc output is included below because a class with Q_OBJECT is declared in this .cpp and not
// in a header.
ZEKRA_TEST_MAIN(TestZCameraAndOutput)
#include "tst_zcameraandoutput.moc"
