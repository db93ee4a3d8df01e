// A page's texts as the readers of its exports see them: every text the page draws (a text
// box, a map label, the map sheet's grid labels, a scale bar's distances, a bar chart's titles,
// axes and legend) is drawn as text, comes back from pdftotext exactly and stands in the SVG as
// <text>; a page holding a chart and a map sheet has no picture in its PDF.
#include "ZPageViewFixture.h"
#include "ZTestPictures.h"
#include "ZTestRenders.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZKnownTemplates.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZDesigner.h"
#include "editing/ZPageExporter.h"
#include "geo/MapStage/ZMapLabels.h"
#include "geo/MapStage/ZSpatialScaleBar.h"
#include "geo/zchart/ZChartView.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZShapeText.h"
#include "visuals/ZStyleShape.h"

#include <QFile>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

const QString kTextBox = QStringLiteral("主办方 A4 纸张 第4页 0123456789");
const QString kLabel = QStringLiteral("方庄 A4 站");

QByteArray runTool(const QString &program, const QStringList &arguments, int *exitCode)
{
    QProcess process;
    process.start(program, arguments);
    *exitCode = -1;
    if (!process.waitForStarted(30000) || !process.waitForFinished(60000))
        return QByteArray();
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

// A paint device that records what is painted as text, and counts pictures and paths.
class RecordingEngine : public QPaintEngine
{
public:
    RecordingEngine() : QPaintEngine(AllFeatures) { }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override { }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { ++pictures; }
    void drawImage(const QRectF &, const QImage &, const QRectF &,
                   Qt::ImageConversionFlags) override
    {
        ++pictures;
    }
    void drawPath(const QPainterPath &) override { }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawTextItem(const QPointF &, const QTextItem &item) override { texts << item.text(); }
    Type type() const override { return QPaintEngine::User; }

    QStringList texts;
    int pictures = 0;
};

class RecordingDevice : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return &m_engine; }
    RecordingEngine &engine() { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 800;
        case PdmHeight:
            return 600;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 1000;
        }
    }

private:
    mutable RecordingEngine m_engine;
};

// A label as the geodata import makes one: a text shape in the labels' style, with its halo.
ZSymbol *addLabel(ZStage *stage, const QString &text, const QPointF &position)
{
    auto *shape = qobject_cast<ZStyleShape *>(
        resource().createVisualByGuid(ZKnownTemplates::TextShape, QVariant()));
    auto *outline = shape ? qobject_cast<ZShapeText *>(shape->geometry()) : nullptr;
    if (!outline)
        return nullptr;
    ZMapLabelStyle style;
    style.halo = true;
    ZMapLabels::styleShape(shape, style);
    outline->setArgumentText(text);
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    symbol->setPosition(position);
    symbol->setZ(stage->storedSymbols().size() + 1);
    stage->appendSymbol(symbol);
    return symbol;
}

// Blanks of any kind as one space: pdftotext lays a page's texts out by where they stand.
QString simplified(const QString &text)
{
    return text.simplified();
}

} // namespace

class TestZExportText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void textsDrawnAsText();
    void pdfGivesEveryText();
    void svgHoldsTheTexts();
    void textShapeLooksTheSame_data();
    void textShapeLooksTheSame();

private:
    bool exportPage(const QString &path);

    ZPageViewFixture m_fixture;
    QTemporaryDir m_files;
    ZChartView *m_chart = nullptr;
    ZSpatialScaleBar *m_scaleBar = nullptr;
    QStringList m_drawn;
};

void TestZExportText::initTestCase()
{
    QVERIFY(m_files.isValid());
    QVERIFY(m_fixture.startOnLibrary(ZekraCoreFixture::shippedTemplateFolder()));
    QVERIFY(document().create());
    ZStage *stage = document().mainStage();
    stage->setSize(QSizeF(800, 600));
    QVERIFY(ZTestRenders::addVisual(stage, ZKnownTemplates::PlainTextVisual,
                                    { { QStringLiteral("rect"), QRectF(20, 20, 500, 40) },
                                      { QStringLiteral("text"), kTextBox } },
                                    QPointF(0, 0)));
    ZSymbol *chart = ZTestRenders::addVisual(stage, ZKnownTemplates::BarChart,
                                             { { QStringLiteral("rect"), QRectF(0, 0, 360, 220) } },
                                             QPointF(20, 80));
    QVERIFY(chart);
    m_chart = chart->findChild<ZChartView *>();
    QVERIFY(m_chart);
    QVERIFY(ZTestRenders::addVisual(stage, ZKnownTemplates::MapSheet,
                                    { { QStringLiteral("rect"), QRectF(0, 0, 380, 300) } },
                                    QPointF(400, 80)));
    QVERIFY(addLabel(stage, kLabel, QPointF(60, 420)));
    ZSymbol *bar = ZTestRenders::addVisual(stage, ZKnownTemplates::ScaleBar, {}, QPointF(60, 480));
    QVERIFY(bar);
    m_scaleBar = bar->findChild<ZSpatialScaleBar *>();
    QVERIFY(m_scaleBar);
    const int relayouts = m_scaleBar->relayoutCount();
    m_scaleBar->setType(ZSpatialScaleBar::BT_AlternatingScaleBar1);
    m_scaleBar->setSpatialScale(2.5);
    m_scaleBar->setUnit(QStringLiteral("千米"));
    m_scaleBar->setDrawWithScale(true);
    QTRY_VERIFY(m_scaleBar->relayoutCount() > relayouts && !m_scaleBar->isRelayoutPending());
    QVERIFY(m_fixture.renderFrame());

    // What the page draws as text.
    RecordingDevice device;
    {
        QPainter painter(&device);
        ZPageExporter::paintPage(&painter, stage, {});
    }
    QCOMPARE(device.engine().pictures, 0);
    for (const QString &text : qAsConst(device.engine().texts)) {
        if (!text.trimmed().isEmpty())
            m_drawn << text.trimmed();
    }
    QVERIFY(!m_drawn.isEmpty());
}

void TestZExportText::cleanupTestCase()
{
    document().close();
    m_fixture.stop();
}

bool TestZExportText::exportPage(const QString &path)
{
    QSignalSpy finished(&designer(), &ZDesigner::exportFinished);
    if (!designer().exportDocument(QUrl::fromLocalFile(path), 96, 0, 0))
        return false;
    if (!finished.wait(60000))
        return false;
    return finished.constFirst().at(0).toBool();
}

void TestZExportText::textsDrawnAsText()
{
    // The text box and the label (Qt draws a text run by run: words of Latin and of Han apart);
    // the chart's categories and series; a grid label of the map sheet (degrees).
    const QString drawn = m_drawn.join(QLatin1Char('\n'));
    const QString runs = simplified(m_drawn.join(QLatin1Char(' ')));
    QVERIFY2(runs.contains(kLabel), qPrintable(drawn));
    QVERIFY2(runs.contains(kTextBox), qPrintable(drawn));
    for (const QString &name : m_chart->categoryNames() + m_chart->seriesNames())
        QVERIFY2(drawn.contains(name), qPrintable(name + QStringLiteral(" in:\n") + drawn));
    QVERIFY2(drawn.contains(QChar(0x00B0)), qPrintable(drawn));
    // The scale bar's distances and unit, each a text of its own.
    const QStringList barTexts = m_scaleBar->labelTexts();
    QVERIFY(barTexts.contains(QStringLiteral("千米")));
    for (const QString &text : barTexts)
        QVERIFY2(m_drawn.contains(text), qPrintable(text + QStringLiteral(" not in:\n") + drawn));
}

void TestZExportText::pdfGivesEveryText()
{
    const QString pdf = m_files.filePath(QStringLiteral("page.pdf"));
    QVERIFY(exportPage(pdf));
    int exitCode = -1;
    const QString extracted = QString::fromUtf8(
        runTool(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") }, &exitCode));
    QCOMPARE(exitCode, 0);
    const QString text = simplified(extracted);
    QVERIFY2(text.contains(kTextBox), qPrintable(extracted));
    for (const QString &drawn : qAsConst(m_drawn))
        QVERIFY2(text.contains(simplified(drawn)),
                 qPrintable(drawn + QStringLiteral(" missing from:\n") + extracted));

    // A chart and a map sheet: vectors and text, no picture.
    const QByteArray images =
        runTool(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdf }, &exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(images.trimmed().split('\n').size(), 2);
}

void TestZExportText::svgHoldsTheTexts()
{
    const QString svg = m_files.filePath(QStringLiteral("page.svg"));
    QVERIFY(exportPage(svg));
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(file.readAll());
    QVERIFY(!content.contains(QStringLiteral("<image")));
    // The texts of the <text> elements, in order: every text the page draws.
    QStringList texts;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("<text[^>]*>([^<]*)</text>")).globalMatch(content);
    while (it.hasNext()) {
        const QString text = it.next().captured(1).trimmed();
        if (!text.isEmpty())
            texts << text;
    }
    QCOMPARE(texts, m_drawn);
}

// A text shape stretched and filled with a gradient over its box is drawn as text in the PDF:
// the letters stand where the outline stood, the gradient where it was; mirrored too. The SVG
// (whose text Qt fills with a plain colour only) keeps the outline and looks the same.
void TestZExportText::textShapeLooksTheSame_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<bool>("gradient");

    QTest::newRow("stretched") << QRectF(40, 40, 320, 120) << false << true;
    // (A mirrored text reads backwards: pdftotext orders letters by where they stand.)
    QTest::newRow("mirrored") << QRectF(360, 40, -320, 120) << true << true;
    // Text in the SVG too.
    QTest::newRow("plain colour") << QRectF(40, 40, 320, 120) << false << false;
}

void TestZExportText::textShapeLooksTheSame()
{
    QFETCH(QRectF, rect);
    QFETCH(bool, mirrored);
    QFETCH(bool, gradient);

    auto *stage = new ZStage();
    stage->setSize(QSizeF(400, 200));
    document().appendStage(stage);
    // The main stage is page 1, the stages after it follow.
    const int number = document().stageCount() + 1;
    ZSymbol *symbol = addLabel(stage, QStringLiteral("主办方 A4"), QPointF(0, 0));
    QVERIFY(symbol);
    auto *shape = qobject_cast<ZStyleShape *>(symbol->visual());
    QVERIFY(shape);
    auto *outline = qobject_cast<ZShapeText *>(shape->geometry());
    QVERIFY(outline);
    QLinearGradient linear(QPointF(0, 0), QPointF(1, 0));
    linear.setCoordinateMode(QGradient::ObjectBoundingMode);
    linear.setColorAt(0, QColor(220, 0, 0));
    linear.setColorAt(1, QColor(0, 0, 220));
    shape->setBrush(gradient ? QBrush(linear) : QBrush(QColor(20, 110, 40)));
    outline->resetEditorRect(rect, false);
    QCOMPARE(outline->scaleX() < 0, mirrored);
    QVERIFY(m_fixture.renderFrame());

    const QString pdf = m_files.filePath(QStringLiteral("shape.pdf"));
    const QString svg = m_files.filePath(QStringLiteral("shape.svg"));
    const QString png = m_files.filePath(QStringLiteral("shape.png"));
    QSignalSpy finished(&designer(), &ZDesigner::exportFinished);
    for (const QString &path : { pdf, svg, png }) {
        finished.clear();
        QVERIFY(designer().exportDocument(QUrl::fromLocalFile(path), 96, number, number));
        QVERIFY(finished.wait(60000));
        QVERIFY2(finished.constFirst().at(0).toBool(),
                 qPrintable(finished.constFirst().at(1).toString()));
    }
    int exitCode = -1;
    runTool(QStringLiteral("pdftoppm"),
            { QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
              QStringLiteral("-singlefile"), pdf, m_files.filePath(QStringLiteral("shape-pdf")) },
            &exitCode);
    QCOMPARE(exitCode, 0);
    const QImage picture(png);
    QImage onWhite(picture.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    {
        QPainter painter(&onWhite);
        painter.drawImage(0, 0, picture);
    }
    runTool(QStringLiteral("rsvg-convert"),
            { QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-w"),
              QString::number(onWhite.width()), QStringLiteral("-h"),
              QString::number(onWhite.height()), QStringLiteral("-o"),
              m_files.filePath(QStringLiteral("shape-svg.png")), svg },
            &exitCode);
    QCOMPARE(exitCode, 0);
    for (const QString &name : { QStringLiteral("shape-pdf"), QStringLiteral("shape-svg") }) {
        const QImage rendered = QImage(m_files.filePath(name + QStringLiteral(".png")))
                                    .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(rendered.size(), onWhite.size());
        // Antialiased edges differ between the rasterisers (the letters' edges are a share of
        // a page this small); the letters and their colours must not.
        const double share = double(ZTestPictures::differingPixels(rendered, onWhite, 64)) /
            (rendered.width() * rendered.height());
        if (share > 0.02) {
            ZPageViewFixture::saveScreenshot(rendered, QStringLiteral("text-") + name);
            ZPageViewFixture::saveScreenshot(onWhite, QStringLiteral("text-shape-png"));
        }
        QVERIFY2(share <= 0.02, qPrintable(name + QLatin1Char(' ') + QString::number(share)));
    }
    QFile svgFile(svg);
    QVERIFY(svgFile.open(QIODevice::ReadOnly));
    QCOMPARE(svgFile.readAll().contains("<text"), !gradient);
    // And it is text.
    const QString text = simplified(QString::fromUtf8(
        runTool(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") }, &exitCode)));
    if (!mirrored)
        QCOMPARE(text, QStringLiteral("主办方 A4"));
    else
        QCOMPARE(text, QStringLiteral("4A 方办主"));
}

ZEKRA_TEST_MAIN(TestZExportText)
#include "tst_zexporttext.moc"
