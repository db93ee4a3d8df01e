// libFuzzer entry point for the thumbnailer's reader. Each input is read as a document through
// an in-memory device: its first preview's bytes, then the decoded image. Preview bytes larger
// than the cap or than the input, or an image beyond the decoding bounds, stop the run as a
// crash.
#include "ZThumbnailReader.h"

#include <QBuffer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

void fail(const char *why)
{
    std::fprintf(stderr, "ZThumbnailReaderFuzzer: %s\n", why);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The image decoders warn about every damaged image; printing them would slow the run down.
    qInstallMessageHandler(dropMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > size_t(std::numeric_limits<int>::max()))
        return 0;
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);

    ZThumbnailReader reader(&device);
    const QByteArray preview = reader.readPreviewData();
    if (preview.size() > ZThumbnailReader::kMaxDataSize || preview.size() > bytes.size())
        fail("the preview is larger than the cap or the input");
    if (preview.isEmpty() == reader.errorString().isEmpty())
        fail("a preview came with an error, or nothing without one");

    ZThumbnailReader decoder(&device);
    const QImage image = decoder.readPreview();
    if (!image.isNull()) {
        if (preview.isEmpty())
            fail("an image was decoded without preview bytes");
        if (image.width() > ZThumbnailReader::kMaxSide ||
            image.height() > ZThumbnailReader::kMaxSide ||
            qint64(image.width()) * image.height() > ZThumbnailReader::kMaxPixels)
            fail("an image beyond the bounds was decoded");
        if (image.format() != QImage::Format_ARGB32)
            fail("the image is not ARGB32");
    }
    return 0;
}
