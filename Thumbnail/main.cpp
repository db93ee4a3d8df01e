// zekra-thumbnailer -s SIZE INPUT OUTPUT
// Writes the first stage preview of the ".zis" document INPUT as a PNG file OUTPUT, scaled down
// to fit SIZE x SIZE pixels. File managers run it on every document they show, without a
// display, so it needs no more than QtCore and QtGui's image code.
// Exit code 0 when OUTPUT was written, 1 when INPUT has no usable preview or OUTPUT cannot be
// written (OUTPUT is then left as it was), 2 when the command line is wrong.
#include "ZThumbnailProvider.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <cstdio>
#include <cstring>

namespace {

enum ExitCode { Success = 0, BadInput = 1, BadCommandLine = 2 };

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

int usage(const char *why)
{
    std::fprintf(stderr,
                 "zekra-thumbnailer: %s\n"
                 "usage: zekra-thumbnailer -s SIZE INPUT OUTPUT   (SIZE from 1 to %d)\n",
                 why, ZThumbnailProvider::kMaxSize);
    return BadCommandLine;
}

int failure(const QString &path, const QString &why)
{
    std::fprintf(stderr, "zekra-thumbnailer: %s: %s\n", QFile::encodeName(path).constData(),
                 why.toLocal8Bit().constData());
    return BadInput;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5 || std::strcmp(argv[1], "-s") != 0)
        return usage("wrong arguments");
    bool ok = false;
    const int size = QByteArray(argv[2]).toInt(&ok, 10);
    if (!ok || size < 1 || size > ZThumbnailProvider::kMaxSize)
        return usage("SIZE must be a number from 1 to 4096");
    const QString input = QFile::decodeName(argv[3]);
    const QString output = QFile::decodeName(argv[4]);
    if (input.isEmpty() || output.isEmpty())
        return usage("INPUT and OUTPUT must not be empty");

    // The image decoders warn about every damaged file; the exit code and one line say enough.
    qInstallMessageHandler(dropMessage);

    const QFileInfo info(input);
    if (!info.isFile())
        return failure(input, QStringLiteral("not a file"));
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly))
        return failure(input, file.errorString());
    ZThumbnailProvider provider;
    provider.initialize(&file);
    const QImage image = provider.thumbnail(size);
    if (image.isNull())
        return failure(input, provider.errorString());

    // Written aside and renamed into place only when complete: a failure leaves no file, and
    // an existing OUTPUT stays as it was.
    QSaveFile saved(output);
    if (!saved.open(QIODevice::WriteOnly))
        return failure(output, saved.errorString());
    if (!image.save(&saved, "PNG")) {
        saved.cancelWriting();
        return failure(output, QStringLiteral("the PNG image could not be written"));
    }
    if (!saved.commit())
        return failure(output, saved.errorString());
    return Success;
}
