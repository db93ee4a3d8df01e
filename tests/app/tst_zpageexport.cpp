// The export for print from the command line: a document of three pages with shapes, Chinese
// text, a picture, an SVG picture, a mark, a chart, a map sheet and a 3D view written as PDF
// (checked with poppler's tools), a page as SVG (rendered back with rsvg-convert), a page as a
// 300 dpi PNG, the same without a display, the map page as a GeoTIFF (read back with GDAL's
// gdalinfo report) or as a plain picture, and the command line's failures.
#include "ZPageViewFixture.h"
#include "ZTestGeo.h"
#include "ZTestPictures.h"
#include "ZTestRenders.h"
#include "ZTestSmallDisk.h"
#include "ZTestZip.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZKnownTemplates.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/storage/ZStagePreviews.h"
#include "editing/ZHistory.h"
#include "geo/MapStage/ZMapStage.h"
#include "resource/ZResource.h"
#include "runtime/ZGrabImage.h"
#include "runtime/ZekraCore.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gdal.h>
#include <gdal_utils.h>

#include <array>
#include <sys/resource.h>

namespace {

const QString kText = QStringLiteral("导出测试文字");
const QString kCurveArrowGuid = QStringLiteral("25D3E1C6-3889-4614-BB59-963B10AF35E7");
const QString kReverseEffectGuid = QStringLiteral("34DF5EF0-AFD0-4666-8D1C-5277996B577C");

struct Run
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runTool(const QString &program, const QStringList &arguments, int timeout = 120000,
            const QProcessEnvironment &environment = QProcessEnvironment(),
            const QString &folder = QString())
{
    Run run;
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        return run;
    run.finished = process.waitForFinished(timeout);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(10000);
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The largest resident size of any child process so far, in MB: at least the last one's.
long childrenPeakMb()
{
    rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss / 1024;
}

QString zekraApp()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ZekraApp");
}

// The share of pixels of a and b that differ by more than a small tolerance: antialiased edges
// and text rendered by another rasteriser differ, the areas must not.
double differingShare(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 1.0;
    return double(ZTestPictures::differingPixels(a, b, 64)) / (a.width() * a.height());
}

// The map sheet on page 3: its place on the page, its size, margin and extent (WGS 84), and a
// red rectangle inside its content, in the sheet's units.
const QRectF kSheet(20, 20, 400, 300);
const double kSheetMargin = 20;
const QRectF kSheetExtent(100, 40, 20, -15);
const QRectF kSheetRed(60, 50, 100, 80);

bool mostlyRed(const QColor &color)
{
    return color.alpha() >= 128 && color.red() >= 128 && color.green() < 128 && color.blue() < 128;
}

} // namespace

class TestZPageExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pdfOfTheDocument();
    void svgOfAPage();
    void pngAt300Dpi();
    void damagedDocumentExportsWhatOpens();
    void withoutDisplay_data();
    void withoutDisplay();
    void mapPageAsGeoTiff();
    void mapPageAsPicture();
    void libraryMessagesStayInTheLog();
    void hugeSvgPictureExports();
    void documentsWithinMemory();
    void commandLineFailures_data();
    void commandLineFailures();
    void noFailedWriteReportedWritten_data();
    void noFailedWriteReportedWritten();
    void unwritableTemporaryFolderIsNoDamage();

private:
    // The page at index (0 the main stage) rendered at its own size by the grab service, on a
    // white ground as the exports are seen.
    QImage grabPage(int index);
    // Runs "ZekraApp --export output options... document".
    Run exportDocument(const QString &output, const QStringList &options = QStringList());

    ZPageViewFixture m_fixture;
    QTemporaryDir m_files;
    QString m_document;
    QString m_damaged;
    QPointer<ZMapStage> m_sheet;
    QString m_badHeader;
};

void TestZPageExport::initTestCase()
{
    QVERIFY(m_files.isValid());
    QVERIFY(m_fixture.startOnLibrary(ZekraCoreFixture::shippedTemplateFolder()));
    QVERIFY(document().create());
    ZStage *first = document().mainStage();
    first->setSize(QSizeF(800, 600));
    for (int i = 0; i < 2; ++i) {
        auto *stage = new ZStage();
        stage->setSize(QSizeF(640, 480));
        document().appendStage(stage);
    }
    ZStage *second = document().getStageAt(0);
    ZStage *third = document().getStageAt(1);

    // Page 1: shapes, a thin line, Chinese text and a JPEG picture of 320 x 240 shown smaller.
    QVERIFY(ZTestRenders::addLibraryRectangle(first, QRectF(60, 60, 200, 150), QColor(220, 0, 0),
                                              QPen(Qt::NoPen)));
    QVERIFY(ZTestRenders::addLibraryRectangle(first, QRectF(700, 100, 1, 300), Qt::black,
                                              QPen(Qt::NoPen)));
    QVERIFY(ZTestRenders::addVisual(
        first, ZKnownTemplates::PlainTextVisual,
        { { QStringLiteral("rect"), QRectF(60, 300, 500, 60) }, { QStringLiteral("text"), kText } },
        QPointF(0, 0)));
    QImage picture(320, 240, QImage::Format_RGB32);
    {
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), QColor(30, 90, 200));
        painter.fillRect(QRect(0, 120, 320, 120), QColor(40, 160, 60));
    }
    QVERIFY(ZTestRenders::addPicture(first, picture, m_files.filePath(QStringLiteral("photo.jpg")),
                                     QRectF(400, 60, 240, 180)));

    // Page 2: an SVG picture, a mark, a bar chart and a rectangle under the colour reverse
    // effect (which has no vector form: cyan where the rectangle is red).
    const QString svg = m_files.filePath(QStringLiteral("circle.svg"));
    QFile svgFile(svg);
    QVERIFY(svgFile.open(QIODevice::WriteOnly));
    svgFile.write("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                  "<circle cx='50' cy='50' r='45' fill='#e0a000' stroke='#000' "
                  "stroke-width='4'/></svg>");
    svgFile.close();
    QVERIFY(ZTestRenders::addVisual(second, ZKnownTemplates::SvgVisual,
                                    { { QStringLiteral("url"), QUrl::fromLocalFile(svg) },
                                      { QStringLiteral("rect"), QRectF(40, 40, 160, 160) } },
                                    QPointF(0, 0)));
    QVERIFY(ZTestRenders::addVisual(
        second, kCurveArrowGuid,
        { { QStringLiteral("points"),
            QVariantList { QPointF(0, 0), QPointF(120, 60), QPointF(240, 0) } } },
        QPointF(300, 60)));
    QVERIFY(ZTestRenders::addVisual(second, ZKnownTemplates::BarChart,
                                    { { QStringLiteral("rect"), QRectF(0, 0, 400, 200) } },
                                    QPointF(100, 250)));

    ZSymbol *reversed = ZTestRenders::addLibraryRectangle(second, QRectF(500, 300, 100, 120),
                                                          QColor(220, 0, 0), QPen(Qt::NoPen));
    QVERIFY(reversed);
    history().addSymbolEffect(reversed, kReverseEffectGuid);
    QVERIFY(reversed->effect());

    // Page 3: a map sheet, and a 3D view beside it, which has no vector form.
    ZSymbol *sheetSymbol = ZTestRenders::addVisual(
        third, ZKnownTemplates::MapSheet,
        { { QStringLiteral("rect"), QRectF(QPointF(0, 0), kSheet.size()) } }, kSheet.topLeft());
    QVERIFY(sheetSymbol);
    auto *sheet = qobject_cast<ZMapStage *>(sheetSymbol->visual());
    QVERIFY(sheet);
    sheet->setSpatialReference(ZTestGeo::epsgWkt(4326));
    sheet->setSpatialPosition(kSheetExtent);
    sheet->setMapMargin(kSheetMargin);
    QVERIFY(
        ZTestRenders::addLibraryRectangle(sheet, kSheetRed, QColor(255, 0, 0), QPen(Qt::NoPen)));
    m_sheet = sheet;
    QVERIFY(ZTestRenders::addVisual(third, ZKnownTemplates::ThreeDVisual,
                                    { { QStringLiteral("rect"), QRectF(0, 0, 200, 160) } },
                                    QPointF(420, 300)));

    m_document = m_files.filePath(QStringLiteral("three pages.zis"));
    // The same document as a folder (a plain index beside its files), whose picture is then
    // taken away: it opens in part.
    m_damaged = m_files.filePath(QStringLiteral("damaged/index.zis"));
    QVERIFY(QDir().mkpath(QFileInfo(m_damaged).path()));
    QVERIFY(document().saveToUrl(QUrl::fromLocalFile(m_damaged), 0, false));
    QVERIFY(QFile::remove(m_files.filePath(QStringLiteral("damaged/image/photo.jpg"))));
    // Once more, with a PNG whose header chunk declares a width of 0 in the picture's place:
    // libpng refuses it with a message of its own.
    m_badHeader = m_files.filePath(QStringLiteral("bad header/index.zis"));
    QVERIFY(QDir().mkpath(QFileInfo(m_badHeader).path()));
    QVERIFY(document().saveToUrl(QUrl::fromLocalFile(m_badHeader), 0, false));
    {
        QImage dot(1, 1, QImage::Format_RGB32);
        dot.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && dot.save(&buffer, "PNG"));
        // Signature (8), length (4), "IHDR" (4), width (4): the width becomes 0, and the
        // chunk's checksum is made to match.
        png.replace(16, 4, QByteArray(4, '\0'));
        const quint32 crc = ZTestZip::crc32(png.mid(12, 17));
        for (int k = 0; k < 4; ++k)
            png[29 + k] = char((crc >> (24 - 8 * k)) & 0xff);
        QFile photo(m_files.filePath(QStringLiteral("bad header/image/photo.jpg")));
        QVERIFY(photo.open(QIODevice::WriteOnly) && photo.write(png) == png.size());
    }

    // The export reads the file once its page previews are in.
    QVERIFY(document().save(QUrl::fromLocalFile(m_document)));
    QTRY_VERIFY_WITH_TIMEOUT(zss_test::unfinishedPreviewBatches() == 0, 120000);
}

void TestZPageExport::cleanupTestCase()
{
    document().close();
    m_fixture.stop();
}

QImage TestZPageExport::grabPage(int index)
{
    QImage result;
    bool answered = false;
    ZGrabImage::instance().grabStage(index - 1, -1, [&](const QImage &image) {
        result = image;
        answered = true;
    });
    if (!QTest::qWaitFor([&answered] { return answered; }, 30000) || result.isNull())
        return QImage();
    QImage onWhite(result.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    QPainter painter(&onWhite);
    painter.drawImage(0, 0, result);
    return onWhite;
}

Run TestZPageExport::exportDocument(const QString &output, const QStringList &options)
{
    return runTool(zekraApp(),
                   QStringList { QStringLiteral("--export"), output } + options +
                       QStringList { m_document });
}

void TestZPageExport::pdfOfTheDocument()
{
    const QString pdf = m_files.filePath(QStringLiteral("three pages.pdf"));
    const Run run = exportDocument(pdf);
    QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
    // Nothing but errors is printed, and there were none.
    QVERIFY2(run.out.isEmpty() && run.err.isEmpty(), (run.out + run.err).constData());

    // Three pages at their physical size: pixels at 96 dpi in points.
    const Run info = runTool(QStringLiteral("pdfinfo"),
                             { QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                               QStringLiteral("3"), pdf });
    QVERIFY2(info.exitCode == 0, info.err.constData());
    QVERIFY2(info.out.contains("Pages:           3"), info.out.constData());
    QVERIFY2(QString::fromUtf8(info.out).contains(
                 QRegularExpression(QStringLiteral("Page +1 size: +600 x 450 pts"))),
             info.out.constData());
    for (const char *page : { "2", "3" })
        QVERIFY2(QString::fromUtf8(info.out).contains(QRegularExpression(
                     QStringLiteral("Page +%1 size: +480 x 360 pts").arg(QLatin1String(page)))),
                 info.out.constData());

    // Text is text, in fonts the file carries.
    const Run fonts = runTool(QStringLiteral("pdffonts"), { pdf });
    QVERIFY2(fonts.exitCode == 0, fonts.err.constData());
    const QList<QByteArray> fontLines = fonts.out.split('\n').mid(2);
    int fontCount = 0;
    for (const QByteArray &line : fontLines) {
        if (line.trimmed().isEmpty())
            continue;
        ++fontCount;
        QVERIFY2(line.contains(" yes "), fonts.out.constData());
    }
    QVERIFY2(fontCount > 0, fonts.out.constData());
    const Run text = runTool(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
    QVERIFY2(QString::fromUtf8(text.out).contains(kText), text.out.constData());

    // The picture at its own 320 x 240 pixels, though shown at 240 x 180, as the JPEG file's
    // own bytes; the 3D view rendered at its size on page 3 (96 dpi, the document's), the
    // effect on page 2 too.
    const Run images = runTool(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdf });
    QVERIFY2(QString::fromUtf8(images.out)
                 .contains(QRegularExpression(
                     QStringLiteral("\\n +1 +\\d+ +image +320 +240 +\\w+ +\\d+ +\\d+ +jpeg "))),
             images.out.constData());
    QVERIFY2(QString::fromUtf8(images.out)
                 .contains(QRegularExpression(QStringLiteral("\\n +3 +\\d+ +image +200 +160 "))),
             images.out.constData());
    QVERIFY2(QString::fromUtf8(images.out)
                 .contains(QRegularExpression(QStringLiteral("\\n +2 +\\d+ +image "))),
             images.out.constData());

    // Each page at 96 dpi looks like the page's own picture.
    const QString prefix = m_files.filePath(QStringLiteral("page"));
    const Run pages = runTool(
        QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), pdf, prefix });
    QVERIFY2(pages.exitCode == 0, pages.err.constData());
    for (int page = 1; page <= 3; ++page) {
        const QImage rendered(prefix + QStringLiteral("-%1.png").arg(page));
        const QImage grabbed = grabPage(page - 1);
        QVERIFY(!grabbed.isNull());
        const double share =
            differingShare(rendered.convertToFormat(QImage::Format_RGB32), grabbed);
        // The map sheet's grid picks the labels that fit by the font's measures, which differ
        // slightly on the PDF's unhinted fonts: a label or two may differ there.
        const double tolerance = page == 3 ? 0.1 : 0.02;
        if (share > tolerance) {
            ZPageViewFixture::saveScreenshot(rendered, QStringLiteral("pdf-page-%1").arg(page));
            ZPageViewFixture::saveScreenshot(grabbed, QStringLiteral("grab-page-%1").arg(page));
        }
        QVERIFY2(
            share <= tolerance,
            qPrintable(QStringLiteral("page %1 differs in %2 of its pixels").arg(page).arg(share)));
    }
}

void TestZPageExport::svgOfAPage()
{
    for (int page = 1; page <= 2; ++page) {
        const QString svg = m_files.filePath(QStringLiteral("page%1.svg").arg(page));
        const Run run = exportDocument(svg, { QStringLiteral("--pages"), QString::number(page) });
        QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        if (page == 1) {
            // Text as text, the picture inside the file.
            QVERIFY(content.contains("<text"));
            QVERIFY(QString::fromUtf8(content).contains(kText));
            QVERIFY(content.contains("data:image/png;base64,"));
        }
        const QString png = m_files.filePath(QStringLiteral("page%1-svg.png").arg(page));
        const QImage grabbed = grabPage(page - 1);
        QVERIFY(!grabbed.isNull());
        // Rendered at the page's pixel size.
        const Run render =
            runTool(QStringLiteral("rsvg-convert"),
                    { QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-w"),
                      QString::number(grabbed.width()), QStringLiteral("-h"),
                      QString::number(grabbed.height()), QStringLiteral("-o"), png, svg });
        QVERIFY2(render.exitCode == 0, render.err.constData());
        const QImage rendered = QImage(png).convertToFormat(QImage::Format_RGB32);
        const double share = differingShare(rendered, grabbed);
        if (share > 0.02) {
            ZPageViewFixture::saveScreenshot(rendered, QStringLiteral("svg-page-%1").arg(page));
            ZPageViewFixture::saveScreenshot(grabbed, QStringLiteral("grab-page-%1").arg(page));
        }
        QVERIFY2(
            share <= 0.02,
            qPrintable(QStringLiteral("page %1 differs in %2 of its pixels").arg(page).arg(share)));
    }
}

void TestZPageExport::pngAt300Dpi()
{
    const QString png = m_files.filePath(QStringLiteral("page at 300.png"));
    const Run run = exportDocument(png,
                                   { QStringLiteral("--dpi"), QStringLiteral("300"),
                                     QStringLiteral("--pages"), QStringLiteral("1") });
    QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
    const QImage image(png);
    // 300/96 of the page's 800 x 600 pixels, with the resolution in the file (pHYs).
    QCOMPARE(image.size(), QSize(2500, 1875));
    QCOMPARE(image.dotsPerMeterX(), 11811);
    QCOMPARE(image.dotsPerMeterY(), 11811);

    // The line 1 wide at x 700 is about 3 pixels wide at 300 dpi with sharp edges: rendered at
    // the size, not enlarged from the page's own pixels (which would spread it over a ramp).
    const int y = 250 * 300 / 96;
    int dark = 0;
    int between = 0;
    for (int x = 2170; x < 2210; ++x) {
        const int grey = qGray(image.pixel(x, y));
        if (grey < 64)
            ++dark;
        else if (grey < 192)
            ++between;
    }
    QVERIFY2(dark >= 2 && dark <= 8, qPrintable(QString::number(dark)));
    QVERIFY2(between <= 2, qPrintable(QString::number(between)));
}

void TestZPageExport::damagedDocumentExportsWhatOpens()
{
    const QString pdf = m_files.filePath(QStringLiteral("damaged.pdf"));
    const Run run = runTool(zekraApp(), { QStringLiteral("--export"), pdf, m_damaged });
    QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
    // What is left out is named; the rest is written.
    QVERIFY2(QString::fromUtf8(run.err).contains(QStringLiteral("未能导出")) &&
                 run.err.contains("photo.jpg"),
             run.err.constData());
    const Run text = runTool(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
    QVERIFY2(QString::fromUtf8(text.out).normalized(QString::NormalizationForm_KC).contains(kText),
             text.out.constData());
    const Run info = runTool(QStringLiteral("pdfinfo"), { pdf });
    QVERIFY2(info.out.contains("Pages:           3"), info.out.constData());
}

void TestZPageExport::withoutDisplay_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("suffix");

    // No display named at all, and displays named that cannot be opened.
    QTest::newRow("no display, PDF") << QString() << QString() << QStringLiteral("pdf");
    QTest::newRow("no display, PNG") << QString() << QString() << QStringLiteral("png");
    QTest::newRow("unreachable X display, PDF")
        << QStringLiteral("DISPLAY") << QStringLiteral(":64999") << QStringLiteral("pdf");
    QTest::newRow("unreachable Wayland display, PNG")
        << QStringLiteral("WAYLAND_DISPLAY") << QStringLiteral("wayland-64999")
        << QStringLiteral("png");
}

// The export needs no display: without one the program takes the offscreen platform itself,
// exits 0 without a core dump and writes what it writes with a display (the same text for the
// PDF; the same page 1 for the PNG, which holds only vector content and a picture).
void TestZPageExport::withoutDisplay()
{
    QFETCH(QString, variable);
    QFETCH(QString, display);
    QFETCH(QString, suffix);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QStringList pages = suffix == QLatin1String("png")
        ? QStringList { QStringLiteral("--pages"), QStringLiteral("1") }
        : QStringList();
    const QString withDisplay = folder.filePath(QStringLiteral("display.") + suffix);
    const Run shown = exportDocument(withDisplay, pages);
    QVERIFY2(shown.finished && shown.exitCode == 0, shown.err.constData());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!variable.isEmpty())
        environment.insert(variable, display);
    const QString output = folder.filePath(QStringLiteral("no display.") + suffix);
    // Core files allowed and written to the working folder (the system's pattern is "core"
    // there), so that an abort would leave one.
    const Run run = runTool(
        QStringLiteral("/bin/sh"),
        QStringList { QStringLiteral("-c"), QStringLiteral("ulimit -c unlimited; exec \"$@\""),
                      QStringLiteral("sh"), zekraApp(), QStringLiteral("--export"), output } +
            pages + QStringList { m_document },
        120000, environment, folder.path());
    QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
    const QStringList cores = QDir(folder.path()).entryList({ QStringLiteral("core*") });
    QVERIFY2(cores.isEmpty(), qPrintable(cores.join(QLatin1Char(' '))));

    if (suffix == QLatin1String("pdf")) {
        const Run text = runTool(QStringLiteral("pdftotext"), { output, QStringLiteral("-") });
        const Run expected =
            runTool(QStringLiteral("pdftotext"), { withDisplay, QStringLiteral("-") });
        QVERIFY(!expected.out.isEmpty());
        QCOMPARE(text.out, expected.out);
        const Run info = runTool(QStringLiteral("pdfinfo"), { output });
        QVERIFY2(info.out.contains("Pages:           3"), info.out.constData());
        // Without a display what has no vector form (the effect, the 3D view) is named as left
        // out, in Chinese.
        QVERIFY2(QString::fromUtf8(run.err).contains(QStringLiteral("未能输出")),
                 run.err.constData());
    } else {
        // Page 1 has nothing without a vector form: nothing is said.
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        const QImage image(output);
        const QImage expected(withDisplay);
        QCOMPARE(image.size(), expected.size());
        QVERIFY(differingShare(image.convertToFormat(QImage::Format_RGB32),
                               expected.convertToFormat(QImage::Format_RGB32)) <= 0.01);
    }
}

// A .tif of the page holding one map sheet is the sheet's GeoTIFF: gdalinfo's report names the
// coordinate system, the geotransform and the DEFLATE compression, the size is the sheet's at
// the resolution rounded, and the red rectangle's corner lies where the geotransform puts its
// projected place, within half a pixel.
void TestZPageExport::mapPageAsGeoTiff()
{
    const QString tif = m_files.filePath(QStringLiteral("map page.tif"));
    const Run run = exportDocument(tif,
                                   { QStringLiteral("--pages"), QStringLiteral("3"),
                                     QStringLiteral("--dpi"), QStringLiteral("150") });
    QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());

    GDALAllRegister();
    GDALDatasetH dataset = GDALOpen(QFile::encodeName(tif).constData(), GA_ReadOnly);
    QVERIFY(dataset);
    const auto closeDataset = qScopeGuard([dataset] { GDALClose(dataset); });
    char *report = GDALInfo(dataset, nullptr);
    const QString info = QString::fromUtf8(report);
    CPLFree(report);
    QVERIFY2(info.contains(QStringLiteral("Coordinate System is:")) &&
                 info.contains(QStringLiteral("WGS 84")),
             qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("Origin = (")) &&
                 info.contains(QStringLiteral("Pixel Size = (")),
             qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("COMPRESSION=DEFLATE")), qPrintable(info));
    // 400 x 300 units at 150 dpi: 625 x 468.75 pixels, rounded.
    QCOMPARE(QSize(GDALGetRasterXSize(dataset), GDALGetRasterYSize(dataset)), QSize(625, 469));
    std::array<double, 6> transform {};
    QCOMPARE(GDALGetGeoTransform(dataset, transform.data()), CE_None);

    QImage picture(625, 469, QImage::Format_RGBA8888);
    for (int band = 0; band < 4; ++band)
        QCOMPARE(GDALRasterIO(GDALGetRasterBand(dataset, band + 1), GF_Read, 0, 0, 625, 469,
                              picture.bits() + band, 625, 469, GDT_Byte, 4,
                              int(picture.bytesPerLine())),
                 CE_None);
    // The red rectangle's top-left corner: the first mostly red column of its middle row and
    // row of its middle column.
    const double scale = 625.0 / kSheet.width();
    const int row = qRound(kSheetRed.center().y() * scale);
    const int column = qRound(kSheetRed.center().x() * scale);
    int left = 0;
    while (left < column && !mostlyRed(picture.pixelColor(left, row)))
        ++left;
    int top = 0;
    while (top < row && !mostlyRed(picture.pixelColor(column, top)))
        ++top;
    QVERIFY2(left > 0 && left < column && top > 0 && top < row,
             qPrintable(QStringLiteral("%1 %2").arg(left).arg(top)));
    // Where the sheet places the rectangle's corner in its projected units.
    QVERIFY(m_sheet);
    const QPointF corner = m_sheet->stage2Spatial(kSheetRed.topLeft());
    const double x = (corner.x() - transform[0]) / transform[1];
    const double y = (corner.y() - transform[3]) / transform[5];
    QVERIFY2(
        std::abs(x - left) <= 0.5 && std::abs(y - top) <= 0.5,
        qPrintable(
            QStringLiteral("corner at %1, %2; red from %3, %4").arg(x).arg(y).arg(left).arg(top)));
}

// --page-picture keeps the page's plain picture: the whole page, without georeference.
void TestZPageExport::mapPageAsPicture()
{
    const QString tif = m_files.filePath(QStringLiteral("map page picture.tif"));
    const Run run = exportDocument(
        tif, { QStringLiteral("--pages"), QStringLiteral("3"), QStringLiteral("--page-picture") });
    QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
    QCOMPARE(QImageReader(tif).size(), QSize(640, 480));
    GDALAllRegister();
    GDALDatasetH dataset = GDALOpen(QFile::encodeName(tif).constData(), GA_ReadOnly);
    QVERIFY(dataset);
    std::array<double, 6> transform {};
    const CPLErr georeferenced = GDALGetGeoTransform(dataset, transform.data());
    GDALClose(dataset);
    QVERIFY(georeferenced != CE_None);
}

// What a library prints by itself (libpng's "libpng error: ...") goes to the log: standard error
// holds the program's own messages alone, each beginning with the program's name.
void TestZPageExport::libraryMessagesStayInTheLog()
{
    const QString pdf = m_files.filePath(QStringLiteral("bad header.pdf"));
    const Run run = runTool(zekraApp(), { QStringLiteral("--export"), pdf, m_badHeader });
    QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
    QVERIFY2(run.err.contains("photo.jpg"), run.err.constData());
    QVERIFY2(!run.err.contains("libpng"), run.err.constData());
    const QList<QByteArray> lines = run.err.trimmed().split('\n');
    for (const QByteArray &line : lines)
        QVERIFY2(line.startsWith("ZekraApp: "), run.err.constData());
}

// A picture symbol whose SVG file declares 10^9 by 10^9 pixels is drawn from a bounded rendering
// in every output, never at its declared size: PDF and PNG are written in seconds. The times and
// the peak memory are printed, not asserted.
void TestZPageExport::hugeSvgPictureExports()
{
    const QString svg = m_files.filePath(QStringLiteral("huge.svg"));
    QFile svgFile(svg);
    QVERIFY(svgFile.open(QIODevice::WriteOnly));
    svgFile.write("<svg xmlns='http://www.w3.org/2000/svg' width='1000000000' "
                  "height='1000000000' viewBox='0 0 100 100'>"
                  "<rect width='100' height='100' fill='#2060c0'/>"
                  "<circle cx='50' cy='50' r='30' fill='#e0a000'/></svg>");
    svgFile.close();

    ZDocument &doc = document();
    const QUrl opened = doc.url();
    QVERIFY(doc.create());
    doc.mainStage()->setSize(QSizeF(800, 600));
    ZSymbol *picture =
        ZTestRenders::addVisual(doc.mainStage(), ZKnownTemplates::ImageVisual,
                                { { QStringLiteral("url"), QUrl::fromLocalFile(svg) },
                                  { QStringLiteral("rect"), QRectF(100, 100, 400, 400) } },
                                QPointF(0, 0));
    QVERIFY(picture);
    const QString file = m_files.filePath(QStringLiteral("huge svg.zis"));
    QVERIFY(doc.save(QUrl::fromLocalFile(file)));
    QTRY_VERIFY_WITH_TIMEOUT(zss_test::unfinishedPreviewBatches() == 0, 120000);

    for (const QString &suffix : { QStringLiteral("pdf"), QStringLiteral("png") }) {
        const QString output = m_files.filePath(QStringLiteral("huge svg.") + suffix);
        QElapsedTimer timer;
        timer.start();
        const Run run = runTool(zekraApp(),
                                { QStringLiteral("--export"), output, QStringLiteral("--dpi"),
                                  QStringLiteral("300"), file });
        QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
        qInfo("huge SVG picture to %s at 300 dpi: %lld ms (children's peak so far %ld MB)",
              qPrintable(suffix), timer.elapsed(), childrenPeakMb());
        if (suffix == QLatin1String("png")) {
            const QImage image(output);
            QCOMPARE(image.size(), QSize(2500, 1875));
            // The picture's colours where it lies: its blue ground and its yellow circle.
            QCOMPARE(image.pixelColor(500, 500).rgb(), QColor(0x2060c0).rgb());
            QCOMPARE(image.pixelColor(937, 937).rgb(), QColor(0xe0a000).rgb());
        } else {
            const Run info = runTool(QStringLiteral("pdfinfo"), { output });
            QVERIFY2(info.finished && info.exitCode == 0, info.err.constData());
        }
    }
    doc.close();
    if (!opened.isEmpty())
        QVERIFY(doc.open(opened));
}

// The memory a document's contents would take is judged at open from its index: 100,000 3D
// views are refused at once with a message naming them, and a document just under the
// allowance (lowered for the test, so that it stays small) opens, saves and exports. Times and
// peaks are printed, not asserted.
void TestZPageExport::documentsWithinMemory()
{
    // One 3D view saved as a plain index, its symbol then copied as often as wanted.
    ZDocument &doc = document();
    const QUrl opened = doc.url();
    QVERIFY(doc.create());
    QVERIFY(ZTestRenders::addVisual(doc.mainStage(), ZKnownTemplates::ThreeDVisual,
                                    { { QStringLiteral("rect"), QRectF(0, 0, 200, 160) } },
                                    QPointF(20, 20)));
    const QString one = m_files.filePath(QStringLiteral("one view/index.zis"));
    QVERIFY(QDir().mkpath(QFileInfo(one).path()));
    QVERIFY(doc.saveToUrl(QUrl::fromLocalFile(one), 0, false));
    doc.close();
    QFile oneFile(one);
    QVERIFY(oneFile.open(QIODevice::ReadOnly));
    const QJsonObject index = QJsonDocument::fromJson(oneFile.readAll()).object();
    QJsonObject main = index.value(QStringLiteral("mainStage")).toObject();
    const QJsonObject view = main.value(QStringLiteral("children")).toArray().first().toObject();
    QVERIFY(!view.isEmpty());
    const auto writeViews = [&](int count) {
        QJsonArray children;
        for (int i = 0; i < count; ++i) {
            QJsonObject symbol = view;
            symbol.insert(QStringLiteral("name"), QStringLiteral("v%1").arg(i));
            children.append(symbol);
        }
        QJsonObject stage = main;
        stage.insert(QStringLiteral("children"), children);
        QJsonObject json = index;
        json.insert(QStringLiteral("mainStage"), stage);
        const QString path = m_files.filePath(QStringLiteral("%1 views.zis").arg(count));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(QJsonDocument(json).toJson(QJsonDocument::Compact)) <= 0)
            return QString();
        return path;
    };

    // 100,000 views, the most symbols a document may hold: refused before anything is made.
    const QString crowded = writeViews(ZDocument::kMaxSymbols);
    QVERIFY(!crowded.isEmpty());
    QElapsedTimer timer;
    timer.start();
    const Run refused =
        runTool(zekraApp(),
                { QStringLiteral("--export"), m_files.filePath(QStringLiteral("x.png")), crowded });
    QVERIFY(refused.finished);
    QCOMPARE(refused.exitCode, 3);
    const QString told = QString::fromUtf8(refused.err);
    QVERIFY2(told.contains(QStringLiteral("100000 个三维视图")) &&
                 told.contains(QStringLiteral("超过了程序允许文档使用的 2048 MB")),
             qPrintable(told));
    qInfo("100,000 3D views refused in %lld ms (children's peak so far %ld MB)", timer.elapsed(),
          childrenPeakMb());
    QVERIFY(!QFileInfo::exists(m_files.filePath(QStringLiteral("x.png"))));

    // With an allowance of 16 MB, four views (about 13 MB) open, save and export; five do not.
    const QByteArray allowance = qgetenv("ZEKRA_DOCUMENT_MEMORY_MB");
    qputenv("ZEKRA_DOCUMENT_MEMORY_MB", "16");
    const QString four = writeViews(4);
    const QString five = writeViews(5);
    QSignalSpy warnings(&doc, &ZDocument::warningMessage);
    QVERIFY(!doc.open(QUrl::fromLocalFile(five)));
    QCOMPARE(warnings.count(), 1);
    QVERIFY2(warnings.first().first().toString().contains(QStringLiteral("5 个三维视图")),
             qPrintable(warnings.first().first().toString()));
    QVERIFY(doc.open(QUrl::fromLocalFile(four)));
    QCOMPARE(doc.mainStage()->symbolChildren().size(), 4);
    const QString saved = m_files.filePath(QStringLiteral("four views saved.zis"));
    QVERIFY(doc.save(QUrl::fromLocalFile(saved)));
    QTRY_VERIFY_WITH_TIMEOUT(zss_test::unfinishedPreviewBatches() == 0, 120000);
    for (const QString &suffix : { QStringLiteral("pdf"), QStringLiteral("png") }) {
        const QString output = m_files.filePath(QStringLiteral("four views.") + suffix);
        const Run run = runTool(zekraApp(), { QStringLiteral("--export"), output, saved });
        QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
        QVERIFY(QFileInfo(output).size() > 0);
    }
    const Run over =
        runTool(zekraApp(),
                { QStringLiteral("--export"), m_files.filePath(QStringLiteral("y.png")), five });
    QCOMPARE(over.exitCode, 3);
    if (allowance.isNull())
        qunsetenv("ZEKRA_DOCUMENT_MEMORY_MB");
    else
        qputenv("ZEKRA_DOCUMENT_MEMORY_MB", allowance);
    doc.close();
    if (!opened.isEmpty())
        QVERIFY(doc.open(opened));
}

void TestZPageExport::commandLineFailures_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("cause");

    QTest::newRow("missing document") << QStringLiteral("out.pdf") << QStringLiteral("no such.zis")
                                      << QStringLiteral("无法读取文档");
    QTest::newRow("unknown suffix")
        << QStringLiteral("out.docx") << QString() << QStringLiteral("不支持的输出格式");
    // A file stands where the output's folder should be.
    QTest::newRow("unwritable folder")
        << QStringLiteral("blocker/out.pdf") << QString() << QStringLiteral("无法将");
}

void TestZPageExport::commandLineFailures()
{
    QFETCH(QString, output);
    QFETCH(QString, document);
    QFETCH(QString, cause);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile blocker(folder.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = folder.filePath(output);
    const QString source = document.isEmpty() ? m_document : folder.filePath(document);

    const Run run = runTool(zekraApp(), { QStringLiteral("--export"), target, source });
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode > 0, run.err.constData());
    QVERIFY2(QString::fromLocal8Bit(run.err).contains(cause), run.err.constData());
    QVERIFY(run.out.isEmpty());
    // Nothing was left behind: only the blocker is in the folder.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList { QStringLiteral("blocker") });
}

// An export onto a full disk, or to a device (directly or through a link): exit code 1, the
// cause on standard error, the earlier file at the output's name byte for byte, the device
// node untouched, and nothing else left behind.
void TestZPageExport::noFailedWriteReportedWritten_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("cause");
    const QStringList suffixes { QStringLiteral("pdf"), QStringLiteral("svg"),
                                 QStringLiteral("png") };
    for (const QString &suffix : suffixes) {
        QTest::addRow("%s, full disk", qPrintable(suffix))
            << suffix << QStringLiteral("full disk") << QStringLiteral("磁盘空间不足");
        QTest::addRow("%s, device", qPrintable(suffix))
            << suffix << QStringLiteral("device") << QStringLiteral("设备");
        QTest::addRow("%s, link to a device", qPrintable(suffix))
            << suffix << QStringLiteral("device link") << QStringLiteral("设备");
    }
}

void TestZPageExport::noFailedWriteReportedWritten()
{
    QFETCH(QString, suffix);
    QFETCH(QString, target);
    QFETCH(QString, cause);
    static int folders = 0;
    const QString folder = m_files.filePath(QStringLiteral("out%1").arg(++folders));
    QVERIFY(QDir().mkpath(folder));
    ZTestSmallDisk disk;
    // The node has the output's suffix, so the format is known and only the target is wrong.
    const QString node = folder + QStringLiteral("/node.") + suffix;
    QString output = folder + QStringLiteral("/out.") + suffix;
    QByteArray earlier(50000, 'e');
    if (target == QLatin1String("full disk")) {
        QString why;
        if (!disk.mount(folder, 1024, &why))
            QSKIP(qPrintable(why));
        QFile file(output);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
        file.close();
        QVERIFY(disk.fill(0));
    } else {
        if (!makeNullDeviceNode(node))
            QSKIP("making a device node is not permitted here");
        earlier.clear();
        if (target == QLatin1String("device"))
            output = node;
        else
            QVERIFY(QFile::link(node, output));
    }
    const QStringList before =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    const Run run = exportDocument(output, { QStringLiteral("--pages"), QStringLiteral("1") });
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 1, run.err.constData());
    QVERIFY2(QString::fromLocal8Bit(run.err).contains(cause), run.err.constData());
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             before);
    if (target == QLatin1String("full disk")) {
        QFile file(output);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), earlier);
    } else {
        QVERIFY(isNullDeviceNode(node));
    }
}

// A temporary folder without room is no damage of the document: the export names the folder
// and exits with the code of a write failure (1), not that of an unreadable document (3).
void TestZPageExport::unwritableTemporaryFolderIsNoDamage()
{
    ZTestSmallDisk disk;
    QString why;
    if (!disk.mount(m_files.filePath(QStringLiteral("tmp")), 1024, &why))
        QSKIP(qPrintable(why));
    QVERIFY(disk.fill(0));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), disk.path());
    const QString output = m_files.filePath(QStringLiteral("from-full-tmp.pdf"));
    const Run run = runTool(zekraApp(), { QStringLiteral("--export"), output, m_document }, 120000,
                            environment);
    QVERIFY(run.finished);
    const QString err = QString::fromLocal8Bit(run.err);
    QVERIFY2(run.exitCode == 1, run.err.constData());
    QVERIFY2(err.contains(QStringLiteral("临时文件夹无法写入")), run.err.constData());
    QVERIFY2(!err.contains(QStringLiteral("文件已损坏")), run.err.constData());
    QVERIFY(!QFileInfo::exists(output));
}

ZEKRA_TEST_MAIN(TestZPageExport)
#include "tst_zpageexport.moc"
