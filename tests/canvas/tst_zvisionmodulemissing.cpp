// A core whose vision module cannot be loaded: every analysis of a picture fails as it fails on
// a picture it cannot use, the information line names the missing module each time, and the
// rest of the core works on.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "canvas/ZImageTracing.h"
#include "canvas/ZVisionApi.h"
#include "document/ZDocument.h"
#include "mobile/ZMatting.h"
#include "mobile/ZQrDecoder.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"
#include "view/ZSmartTools.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

namespace {

const QString kModuleError = QStringLiteral("图像分析模块无法加载: ");

} // namespace

class TestZVisionModuleMissing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        m_module = m_files.filePath(QStringLiteral("libZekraVision.so"));
        qputenv("ZEKRA_VISION_MODULE", QFile::encodeName(m_module));
        QVERIFY(m_core.start());
    }
    void cleanupTestCase() { m_core.stop(); }

    void analysesFailAndNameTheModule();

private:
    QTemporaryDir m_files;
    QString m_module;
    ZekraCoreFixture m_core;
};

void TestZVisionModuleMissing::analysesFailAndNameTheModule()
{
    QStringList tips;
    connect(&logger(), &ZLogger::infoChanged, this,
            [&tips](const QString &info) { tips.append(info); });
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter(&picture).fillRect(QRect(10, 10, 20, 20), Qt::black);
    const QString file = m_files.filePath(QStringLiteral("picture.png"));
    QVERIFY(picture.save(file));

    QVERIFY(traceImageToPath(picture, 0).isEmpty());
    QCOMPARE(tips.size(), 1);
    QVERIFY2(tips.constLast().startsWith(kModuleError) && tips.constLast().contains(m_module),
             qPrintable(tips.constLast()));
    QCOMPARE(zekraVisionError(), tips.constLast());
    QVERIFY(!zekraVisionLoaded());

    // Matting leaves the picture and the region as they were.
    QImage matted = picture;
    QPainterPath region;
    region.addRect(5, 5, 30, 30);
    const QPainterPath before = region;
    QVERIFY(!mattingImageByGrabcut(matted, region, false, true, 1));
    QCOMPARE(matted, picture);
    QCOMPARE(region, before);
    QCOMPARE(tips.size(), 2);

    // The smart tools' colour match and the pairing code's reading find nothing.
    QCOMPARE(matchForegroundColour(file, { Qt::black, Qt::red }), -1);
    QCOMPARE(tips.size(), 3);
    QCOMPARE(ZQrDecoder::decode(picture), QString());
    QCOMPARE(tips.size(), 4);
    for (const QString &tip : qAsConst(tips))
        QCOMPARE(tip, zekraVisionError());

    // The core runs on: a document is made and closed.
    QVERIFY(document().create());
    document().close();
}

ZEKRA_TEST_MAIN(TestZVisionModuleMissing)
#include "tst_zvisionmodulemissing.moc"
