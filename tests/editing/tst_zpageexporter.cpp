// The designer's export for print on the page the page view shows: pictures at a chosen
// resolution carrying it in their metadata, shapes whole also where the view does not show
// them, the pixel size for a resolution, progress, cancel and the failures that start nothing.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "document/ZDefaultNames.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "editing/ZPageExporter.h"
#include "runtime/ZekraCore.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QQmlComponent>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

bool showsColor(const QImage &image, const QPointF &stagePoint, double scale, const QColor &color)
{
    const QPoint pixel = (stagePoint * scale).toPoint();
    return ZTestCompare::nearOpaque(image.pixelColor(pixel), color, 2);
}

} // namespace

class TestZPageExporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_fixture.start()); }
    void cleanupTestCase() { m_fixture.stop(); }
    void init() { QVERIFY(m_fixture.setUpPage()); }
    void cleanup() { m_fixture.tearDownPage(); }

    void currentPageAtResolution_data();
    void currentPageAtResolution();
    void wholeShapesBeyondTheView();
    void pagesNotShownGoBackWhereTheyWere();
    void cancelLeavesNoFile();
    void failuresStartNothing_data();
    void failuresStartNothing();
    void leftOutNamesTheSymbol();

private:
    // Runs an export to finish; false when it did not start or did not finish in time.
    bool exportAndWait(const QString &path, double dpi, int first, int last, bool *ok,
                       QString *message);

    ZPageViewFixture m_fixture;
};

bool TestZPageExporter::exportAndWait(const QString &path, double dpi, int first, int last,
                                      bool *ok, QString *message)
{
    QSignalSpy finished(&designer(), &ZDesigner::exportFinished);
    if (!designer().exportDocument(QUrl::fromLocalFile(path), dpi, first, last))
        return false;
    if (!finished.wait(60000))
        return false;
    *ok = finished.constFirst().at(0).toBool();
    *message = finished.constFirst().at(1).toString();
    return true;
}

void TestZPageExporter::currentPageAtResolution_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QSize>("size");

    QTest::newRow("png at 150") << QStringLiteral("png") << 150.0 << QSize(1250, 938);
    QTest::newRow("jpg at 300") << QStringLiteral("jpg") << 300.0 << QSize(2500, 1875);
    QTest::newRow("tif at 72") << QStringLiteral("tif") << 72.0 << QSize(600, 450);
    // Another format an image writer takes goes the same way.
    QTest::newRow("bmp at 96") << QStringLiteral("bmp") << 96.0 << QSize(800, 600);
    // Larger than one tile in both directions.
    QTest::newRow("png at 600") << QStringLiteral("png") << 600.0 << QSize(5000, 3750);
}

void TestZPageExporter::currentPageAtResolution()
{
    QFETCH(QString, suffix);
    QFETCH(double, dpi);
    QFETCH(QSize, size);

    QCOMPARE(designer().exportPixelSize(dpi), size);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.") + suffix);
    QSignalSpy progress(&designer(), &ZDesigner::exportProgressChanged);
    bool ok = false;
    QString message;
    QVERIFY(exportAndWait(path, dpi, 0, 0, &ok, &message));
    QVERIFY2(ok, qPrintable(message));
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QCOMPARE(designer().exportProgress(), 100);
    QVERIFY(!progress.isEmpty());

    QImageReader reader(path);
    const QImage image = reader.read();
    QCOMPARE(image.size(), size);
    // The resolution in the file: PNG pHYs, JPEG JFIF density, TIFF resolution tags, the BMP
    // header's pixels per metre.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    QVERIFY2(qAbs(image.dotsPerMeterX() - dotsPerMeter) <= 1,
             qPrintable(QString::number(image.dotsPerMeterX())));
    QVERIFY2(qAbs(image.dotsPerMeterY() - dotsPerMeter) <= 1,
             qPrintable(QString::number(image.dotsPerMeterY())));
    // The standard rectangles where they are on the page, at the resolution's scale.
    const double scale = dpi / 96.0;
    QVERIFY(showsColor(image, QPointF(150, 150), scale, QColor(255, 0, 0)));
    QVERIFY(showsColor(image, QPointF(350, 280), scale, QColor(0, 160, 0)));
    QVERIFY(showsColor(image, QPointF(600, 350), scale, QColor(0, 0, 255)));
}

void TestZPageExporter::wholeShapesBeyondTheView()
{
    // Zoomed in on the red rectangle's corner: the green and blue ones are outside the view,
    // whose painters then paint nothing of them.
    m_fixture.showPage(4.0, QPointF(-300, -300));
    QVERIFY(m_fixture.renderFrame());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.png"));
    bool ok = false;
    QString message;
    QVERIFY(exportAndWait(path, 96, 0, 0, &ok, &message));
    QVERIFY2(ok, qPrintable(message));
    const QImage image(path);
    QCOMPARE(image.size(), QSize(800, 600));
    QVERIFY(showsColor(image, QPointF(150, 150), 1, QColor(255, 0, 0)));
    QVERIFY(showsColor(image, QPointF(350, 280), 1, QColor(0, 160, 0)));
    QVERIFY(showsColor(image, QPointF(600, 350), 1, QColor(0, 0, 255)));
}

void TestZPageExporter::pagesNotShownGoBackWhereTheyWere()
{
    // Two more pages, which the page view does not show: each is written to its own file.
    QList<ZStage *> stages;
    for (const QColor &color : { QColor(200, 120, 0), QColor(90, 0, 160) }) {
        auto *stage = new ZStage();
        stage->setSize(QSizeF(400, 300));
        document().appendStage(stage);
        QVERIFY(m_fixture.addRectangle(QRectF(50, 50, 100, 80), color, QPen(Qt::NoPen), QString(),
                                       stage));
        stages.append(stage);
    }
    QList<QQuickItem *> parents;
    for (ZStage *stage : stages)
        parents.append(stage->parentItem());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pages.png"));
    bool ok = false;
    QString message;
    QVERIFY(exportAndWait(path, 192, 2, 3, &ok, &message));
    QVERIFY2(ok, qPrintable(message));
    const QImage second(folder.filePath(QStringLiteral("pages-2.png")));
    const QImage third(folder.filePath(QStringLiteral("pages-3.png")));
    QCOMPARE(second.size(), QSize(800, 600));
    QVERIFY(showsColor(second, QPointF(100, 90), 2, QColor(200, 120, 0)));
    QVERIFY(showsColor(third, QPointF(100, 90), 2, QColor(90, 0, 160)));
    QVERIFY(!QFileInfo::exists(path));
    // Back where they were; the page view still shows the first page.
    for (int i = 0; i < stages.size(); ++i)
        QCOMPARE(stages.at(i)->parentItem(), parents.at(i));
    QCOMPARE(designer().currentStage(), document().mainStage());
}

void TestZPageExporter::cancelLeavesNoFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.png"));
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();

    QSignalSpy finished(&designer(), &ZDesigner::exportFinished);
    // Many tiles: the cancel comes before the last.
    QVERIFY(designer().exportDocument(QUrl::fromLocalFile(path), 1200, 0, 0));
    designer().cancelExport();
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.constFirst().at(0).toBool(), false);
    QVERIFY(!finished.constFirst().at(1).toString().isEmpty());
    // The earlier file as it was, and nothing else in the folder.
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList { QStringLiteral("page.png") });
    QCOMPARE(designer().exportProgress(), 0);
}

void TestZPageExporter::failuresStartNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");

    QTest::newRow("unknown suffix") << QStringLiteral("page.bmpx") << 0 << 0;
    QTest::newRow("page out of range") << QStringLiteral("page.pdf") << 2 << 2;
    QTest::newRow("no folder") << QStringLiteral("missing/page.pdf") << 0 << 0;
}

void TestZPageExporter::failuresStartNothing()
{
    QFETCH(QString, name);
    QFETCH(int, first);
    QFETCH(int, last);

    QTemporaryDir folder;
    QSignalSpy finished(&designer(), &ZDesigner::exportFinished);
    QVERIFY(
        !designer().exportDocument(QUrl::fromLocalFile(folder.filePath(name)), 96, first, last));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.constFirst().at(0).toBool(), false);
    QVERIFY(!finished.constFirst().at(1).toString().isEmpty());
    QVERIFY(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// Content without a vector form that has no render (a canvas, when no window renders it) is
// named in the export's message by its symbol's name, or by the word of its kind when it has
// none, never by the class of the item inside it.
void TestZPageExporter::leftOutNamesTheSymbol()
{
    QQuickItem page;
    page.setSize(QSizeF(200, 200));
    std::unique_ptr<ZSymbol> symbol(ZSymbol::createSymbol());
    symbol->setParentItem(&page);
    symbol->setSize(QSizeF(100, 100));
    QQmlComponent component(m_fixture.core().engine());
    component.setData("import QtQuick 2.15\nCanvas { width: 80; height: 80 }", QUrl());
    std::unique_ptr<QObject> canvas(component.create());
    QVERIFY2(canvas, qPrintable(component.errorString()));
    qobject_cast<QQuickItem *>(canvas.get())->setParentItem(symbol.get());

    QImage picture(200, 200, QImage::Format_ARGB32_Premultiplied);
    QStringList leftOut;
    {
        QPainter painter(&picture);
        ZPageExporter::paintPage(&painter, &page, {}, &leftOut, nullptr);
    }
    QCOMPARE(leftOut, QStringList { ZDefaultNames::symbolWord(symbol.get()) });

    symbol->setName(QStringLiteral("草图画布"));
    leftOut.clear();
    {
        QPainter painter(&picture);
        ZPageExporter::paintPage(&painter, &page, {}, &leftOut, nullptr);
    }
    QCOMPARE(leftOut, QStringList { QStringLiteral("草图画布") });
    canvas.reset();
}

ZEKRA_TEST_MAIN(TestZPageExporter)
#include "tst_zpageexporter.moc"
