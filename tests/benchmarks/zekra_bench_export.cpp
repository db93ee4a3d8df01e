// Prints the time and peak memory of exporting an A0 page (3179 x 4494 pixels at 96 dpi) from
// the command line: as a PNG at 300 dpi (9933 x 14043 pixels, painted in tiles) and as a PDF,
// each in a fresh ZekraApp process measured by GNU time, with the PNG's peak memory beside the
// exporter's stated bound: 3 bytes a pixel for the picture above 64 M pixels, one 2048 x 2048
// tile, and the program's own memory (measured by a PDF export of the same page, which holds
// no picture).
//
// Usage: zekra_bench_export [work folder]   (a temporary folder by default; run under X or
// Xvfb, as the tests run, so that the program can render what has no vector form)
#include "ZBenchInterrupt.h"
#include "ZPageViewFixture.h"
#include "ZTestRenders.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Measure
{
    bool ok = false;
    double seconds = 0;
    qint64 peakKb = 0;
    QByteArray errors;
};

// Runs the program under GNU time and reads its peak resident memory.
Measure measure(const QStringList &arguments)
{
    Measure result;
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(
        QStringLiteral("/usr/bin/time"),
        QStringList { QStringLiteral("-v"),
                      QCoreApplication::applicationDirPath() + QStringLiteral("/ZekraApp") } +
            arguments);
    if (!process.waitForStarted(30000) || !process.waitForFinished(30 * 60 * 1000))
        return result;
    result.seconds = timer.elapsed() / 1000.0;
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    const QRegularExpressionMatch peak =
        QRegularExpression(QStringLiteral("Maximum resident set size \\(kbytes\\): (\\d+)"))
            .match(err);
    result.peakKb = peak.captured(1).toLongLong();
    result.ok = process.exitCode() == 0;
    if (!result.ok)
        result.errors = err.toLocal8Bit();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (zbench::wantsHelp(
            argc, argv,
            "Usage: zekra_bench_export [work folder]   (a temporary folder by default; run under X "
            "or\n"
            "Xvfb, as the tests run, so that the program can render what has no vector form)\n"))
        return 0;
    zbench::cleanUpOnInterrupt();
    QApplication app(argc, argv);
    zekraTestApplicationSetup();
    QTemporaryDir temporary;
    zbench::removeOnInterrupt(temporary.path());
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QDir().mkpath(work);
    const QString file = QDir(work).filePath(QStringLiteral("a0.zis"));

    {
        ZPageViewFixture fixture;
        // The shipped library beside the program, else the source tree's.
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/Template");
        if (!fixture.startOnLibrary(
                QFileInfo::exists(beside) ? beside : ZekraCoreFixture::shippedTemplateFolder())) {
            std::fprintf(stderr, "the core did not start\n");
            return 1;
        }
        document().create();
        ZStage *stage = document().mainStage();
        stage->setSize(QSizeF(3179, 4494));
        for (int i = 0; i < 40; ++i)
            ZTestRenders::addLibraryRectangle(
                stage, QRectF(60 + (i % 8) * 380, 80 + (i / 8) * 860, 300, 700),
                QColor::fromHsv(i * 9, 200, 220), QPen(Qt::black, 2));
        if (!document().save(QUrl::fromLocalFile(file))) {
            std::fprintf(stderr, "the document could not be saved\n");
            return 1;
        }
        document().close();
        fixture.stop();
    }

    const QString png = QDir(work).filePath(QStringLiteral("a0.png"));
    const QString pdf = QDir(work).filePath(QStringLiteral("a0.pdf"));
    const Measure pictureRun = measure(
        { QStringLiteral("--export"), png, QStringLiteral("--dpi"), QStringLiteral("300"), file });
    const Measure pdfRun = measure({ QStringLiteral("--export"), pdf, file });
    if (!pictureRun.ok || !pdfRun.ok) {
        std::fprintf(stderr, "an export failed:\n%s%s\n", pictureRun.errors.constData(),
                     pdfRun.errors.constData());
        return 1;
    }
    const QSize size = QImageReader(png).size();
    const qint64 pixels = qint64(size.width()) * size.height();
    const qint64 boundKb = (pixels * 3 + 2048LL * 2048 * 4 * 2) / 1024 + pdfRun.peakKb;
    std::printf("A0 at 300 dpi: %d x %d pixels, %.1f s, peak %lld MB (bound %lld MB: 3 bytes a "
                "pixel, one tile, the program's %lld MB)\n",
                size.width(), size.height(), pictureRun.seconds, pictureRun.peakKb / 1024,
                boundKb / 1024, pdfRun.peakKb / 1024);
    std::printf("A0 as PDF: %.1f s, peak %lld MB, %lld KB\n", pdfRun.seconds, pdfRun.peakKb / 1024,
                QFileInfo(pdf).size() / 1024);
    std::printf("within bound: %s\n", pictureRun.peakKb <= boundKb ? "yes" : "no");
    return pictureRun.peakKb <= boundKb ? 0 : 2;
}
