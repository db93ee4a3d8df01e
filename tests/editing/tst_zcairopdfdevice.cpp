// The PDF paint device as the tools that read PDFs see it: text drawn in every font the program
// uses or falls back to comes back from pdftotext exactly as drawn (digits after a letter,
// characters that share their glyph with a radical, bold, italic, mixed scripts) with the fonts
// embedded; shapes, gradients, clips, pens and pictures look as QPainter paints them on a
// picture, pictures at their own pixels and nothing else as a picture; a write that fails is
// reported.
#include "ZTestPictures.h"
#include "ZekraTestMain.h"

#include "editing/ZCairoPdfDevice.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <limits>

namespace {

struct Tool
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Tool runTool(const QString &program, const QStringList &arguments)
{
    Tool tool;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(30000) || !process.waitForFinished(60000))
        return tool;
    tool.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    tool.out = process.readAllStandardOutput();
    tool.err = process.readAllStandardError();
    return tool;
}

// A device that takes limit bytes and then refuses every write (a full disk).
class LimitedDevice : public QIODevice
{
public:
    explicit LimitedDevice(qint64 limit) : m_limit(limit) { }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override
    {
        if (m_written + length > m_limit) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        m_written += length;
        return length;
    }

private:
    qint64 m_limit;
    qint64 m_written = 0;
};

// The test scene, in device units of 1/96 inch on a page of 400 x 300: a rotated rectangle
// with a linear gradient, a dashed ellipse, a radial gradient clipped to a circle, a
// half-transparent polygon, a cosmetic hairline grid, a picture drawn smaller than its size and
// a line with a gradient along it.
void paintScene(QPainter *painter, const QImage &picture)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->save();
    painter->translate(90, 80);
    painter->rotate(20);
    QLinearGradient linear(QPointF(-60, 0), QPointF(60, 0));
    linear.setColorAt(0, QColor(200, 0, 0));
    linear.setColorAt(1, QColor(0, 0, 200));
    painter->setPen(QPen(Qt::black, 3));
    painter->setBrush(linear);
    painter->drawRect(QRectF(-60, -35, 120, 70));
    painter->restore();

    painter->setPen(QPen(QColor(0, 120, 0), 6, Qt::DashLine, Qt::FlatCap));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(QRectF(200, 20, 170, 110));

    painter->save();
    QPainterPath circle;
    circle.addEllipse(QPointF(90, 220), 55, 55);
    painter->setClipPath(circle);
    QRadialGradient radial(QPointF(90, 220), 80);
    radial.setColorAt(0, QColor(255, 220, 0));
    radial.setColorAt(1, QColor(120, 0, 160));
    painter->fillRect(QRectF(20, 150, 160, 140), radial);
    painter->restore();

    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 160, 200, 128));
    const QPointF triangle[] = { QPointF(200, 280), QPointF(300, 150), QPointF(390, 280) };
    painter->drawPolygon(triangle, 3);

    painter->setPen(QPen(Qt::black, 0));
    for (int x = 0; x <= 400; x += 100)
        painter->drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, 300));

    painter->drawImage(QRectF(260, 170, 60, 45), picture);

    // A straight line stroked with a gradient over its own box (which has no height).
    QLinearGradient along(QPointF(0, 0), QPointF(1, 0));
    along.setCoordinateMode(QGradient::ObjectBoundingMode);
    along.setColorAt(0, QColor(220, 0, 0));
    along.setColorAt(1, QColor(0, 0, 220));
    painter->setPen(QPen(QBrush(along), 8, Qt::SolidLine, Qt::FlatCap));
    painter->drawLine(QPointF(10, 140), QPointF(390, 140));
}

QImage testPicture()
{
    QImage picture(80, 60, QImage::Format_RGB32);
    picture.fill(QColor(250, 130, 20));
    QPainter painter(&picture);
    painter.fillRect(QRect(0, 30, 80, 30), QColor(20, 20, 120));
    return picture;
}

} // namespace

class TestZCairoPdfDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_files.isValid()); }
    void textAsWritten_data();
    void textAsWritten();
    void shapesAsPainted();
    void pagesOfTheirOwnSize();
    void degenerateDrawingLeavesTheRest();
    void failedWriteIsReported();

private:
    QTemporaryDir m_files;
};

void TestZCairoPdfDevice::textAsWritten_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("text");

    const QStringList texts {
        QStringLiteral("0123456789"),
        QStringLiteral("A4"),
        QStringLiteral("页"),
        QStringLiteral("方"),
        QStringLiteral("主办方"),
        QStringLiteral("A4 纸张 第4页 ABC abc 0123456789 春季 Hello World"),
        QStringLiteral("（注：3.5 km，约 12%）"),
    };
    // The map labels' and the charts' font, the fonts a text box starts with, and the
    // interface's font (no such font here: the system's substitute draws it).
    const QStringList families { QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans"),
                                 QStringLiteral("Liberation Serif"),
                                 QStringLiteral("Liberation Sans"),
                                 QStringLiteral("Microsoft Yahei") };
    for (const QString &family : families) {
        for (int i = 0; i < texts.size(); ++i) {
            QTest::addRow("%s %d", qPrintable(family), i)
                << family << false << false << texts.at(i);
        }
        QTest::addRow("%s bold", qPrintable(family)) << family << true << false << texts.last();
        QTest::addRow("%s italic", qPrintable(family)) << family << false << true << texts.at(5);
    }
}

void TestZCairoPdfDevice::textAsWritten()
{
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, text);

    const QString path = m_files.filePath(QStringLiteral("text.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    {
        ZCairoPdfDevice pdf(&file);
        pdf.setPageSize(QSizeF(600, 120));
        QPainter painter;
        QVERIFY(painter.begin(&pdf));
        QFont font(family);
        font.setPointSizeF(18);
        font.setBold(bold);
        font.setItalic(italic);
        painter.setFont(font);
        painter.drawText(QPointF(20, 70), text);
        painter.end();
        QString error;
        QVERIFY2(pdf.finish(&error), qPrintable(error));
    }
    file.close();

    const Tool extracted = runTool(QStringLiteral("pdftotext"), { path, QStringLiteral("-") });
    QCOMPARE(extracted.exitCode, 0);
    QCOMPARE(QString::fromUtf8(extracted.out).trimmed(), text);

    // Every font embedded.
    const Tool fonts = runTool(QStringLiteral("pdffonts"), { path });
    QCOMPARE(fonts.exitCode, 0);
    const QList<QByteArray> lines = fonts.out.split('\n').mid(2);
    int count = 0;
    for (const QByteArray &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        ++count;
        QVERIFY2(line.contains(" yes "), fonts.out.constData());
    }
    QVERIFY2(count > 0, fonts.out.constData());
}

void TestZCairoPdfDevice::shapesAsPainted()
{
    const QImage picture = testPicture();
    QImage expected(400, 300, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        paintScene(&painter, picture);
    }

    const QString path = m_files.filePath(QStringLiteral("shapes.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    {
        ZCairoPdfDevice pdf(&file);
        // 400 x 300 device units of 1/96 inch.
        pdf.setPageSize(QSizeF(300, 225));
        QCOMPARE(pdf.width(), 400);
        QCOMPARE(pdf.height(), 300);
        QPainter painter(&pdf);
        paintScene(&painter, picture);
        painter.end();
        QVERIFY(pdf.finish());
    }
    file.close();

    const QString prefix = m_files.filePath(QStringLiteral("shapes"));
    const Tool render =
        runTool(QStringLiteral("pdftoppm"),
                { QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                  QStringLiteral("-singlefile"), path, prefix });
    QCOMPARE(render.exitCode, 0);
    const QImage rendered =
        QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(rendered.size(), expected.size());
    // Antialiased edges differ between the two rasterisers; the areas must not.
    const double share =
        double(ZTestPictures::differingPixels(rendered, expected, 64)) / (400.0 * 300.0);
    QVERIFY2(share < 0.02, qPrintable(QString::number(share)));

    // The picture at its own 80 x 60 pixels, and the only picture: the rest are vectors.
    const Tool images = runTool(QStringLiteral("pdfimages"), { QStringLiteral("-list"), path });
    QCOMPARE(images.exitCode, 0);
    const QStringList rows = QString::fromUtf8(images.out).split(QLatin1Char('\n')).mid(2);
    QStringList pictures;
    for (const QString &row : rows) {
        if (!row.trimmed().isEmpty())
            pictures << row;
    }
    QCOMPARE(pictures.size(), 1);
    QVERIFY2(pictures.constFirst().contains(
                 QRegularExpression(QStringLiteral("^ +1 +\\d+ +image +80 +60 "))),
             images.out.constData());
}

void TestZCairoPdfDevice::pagesOfTheirOwnSize()
{
    const QString path = m_files.filePath(QStringLiteral("pages.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    {
        ZCairoPdfDevice pdf(&file);
        pdf.setTitle(QStringLiteral("三页"));
        pdf.setPageSize(QSizeF(600, 450));
        QPainter painter(&pdf);
        painter.drawText(QPointF(20, 40), QStringLiteral("第一页"));
        pdf.setPageSize(QSizeF(480.5, 360.25));
        QVERIFY(pdf.newPage());
        QCOMPARE(pdf.width(), qRound(480.5 * 96 / 72));
        painter.drawText(QPointF(20, 40), QStringLiteral("第二页"));
        painter.end();
        QVERIFY(pdf.finish());
    }
    file.close();
    const Tool info = runTool(QStringLiteral("pdfinfo"),
                              { QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                QStringLiteral("2"), path });
    QCOMPARE(info.exitCode, 0);
    const QString out = QString::fromUtf8(info.out);
    QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Title: +三页\\n"))),
             info.out.constData());
    QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Page +1 size: +600 x 450 pts"))),
             info.out.constData());
    QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Page +2 size: +480.5 x 360.25 pts"))),
             info.out.constData());
    const Tool second =
        runTool(QStringLiteral("pdftotext"),
                { QStringLiteral("-f"), QStringLiteral("2"), path, QStringLiteral("-") });
    QCOMPARE(QString::fromUtf8(second.out).trimmed(), QStringLiteral("第二页"));
}

// What cannot be drawn (a transform squeezed flat, a size or a point that is not a number, a
// dash pattern of nothing) is left out; the rest of the page and the file are written.
void TestZCairoPdfDevice::degenerateDrawingLeavesTheRest()
{
    const QString path = m_files.filePath(QStringLiteral("degenerate.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    {
        ZCairoPdfDevice pdf(&file);
        pdf.setPageSize(QSizeF(300, 200));
        QPainter painter(&pdf);
        painter.save();
        painter.scale(0, 1);
        painter.fillRect(QRectF(0, 0, 100, 100), Qt::red);
        painter.drawText(QPointF(10, 20), QStringLiteral("压扁"));
        painter.drawImage(QRectF(0, 0, 50, 50), testPicture());
        painter.restore();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        painter.setPen(Qt::black);
        painter.drawLine(QPointF(nan, 0), QPointF(10, 10));
        QPainterPath clip;
        clip.addRect(QRectF(0, 0, nan, 10));
        painter.save();
        painter.setClipPath(clip);
        painter.fillRect(QRectF(0, 0, 100, 100), Qt::blue);
        painter.restore();
        QPen nothing(Qt::black, 2);
        nothing.setDashPattern({ 0.0, 0.0 });
        painter.setPen(nothing);
        painter.drawLine(QPointF(0, 150), QPointF(200, 150));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(20, 60), QStringLiteral("其余照写"));
        painter.end();
        QString error;
        QVERIFY2(pdf.finish(&error), qPrintable(error));
    }
    file.close();
    const Tool extracted = runTool(QStringLiteral("pdftotext"), { path, QStringLiteral("-") });
    QCOMPARE(extracted.exitCode, 0);
    QCOMPARE(QString::fromUtf8(extracted.out).trimmed(), QStringLiteral("其余照写"));
}

void TestZCairoPdfDevice::failedWriteIsReported()
{
    // Room for the file's start only.
    LimitedDevice output(500);
    QVERIFY(output.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    ZCairoPdfDevice pdf(&output);
    pdf.setPageSize(QSizeF(300, 200));
    QPainter painter(&pdf);
    paintScene(&painter, testPicture());
    painter.drawText(QPointF(20, 40), QStringLiteral("写不下"));
    painter.end();
    QString error;
    QVERIFY(!pdf.finish(&error));
    QCOMPARE(error, QStringLiteral("No space left on device"));
    // Asked again, the answer stays.
    QVERIFY(!pdf.finish());
}

ZEKRA_TEST_MAIN(TestZCairoPdfDevice)
#include "tst_zcairopdfdevice.moc"
