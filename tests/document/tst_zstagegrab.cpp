// Pictures of the document's stages, shown by the page view or not: the pixels and size of
// each stage's picture, the page view left as it was, and the grabs that answer with a null
// image.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZTestPictures.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "editing/ZDesigner.h"
#include "runtime/ZGrabImage.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QImage>
#include <QPointer>
#include <QQuickView>

namespace {

// Rendering with software OpenGL on a loaded machine can take far longer than the default
// wait of the QTRY macros.
constexpr int kGrabWait = 30000;

const QColor kYellow(230, 200, 0);
const QColor kMagenta(200, 0, 200);

// What the callbacks of the grabs received, in answer order.
struct Answers
{
    QList<QImage> images;
    ZGrabImage::ImageCallback callback()
    {
        return [this](const QImage &image) { images.append(image); };
    }
};

// A point of a stage in a picture of it whose longer side is size pixels.
QPoint inPicture(const ZStage *stage, const QPointF &point, int size)
{
    const double scale = size / qMax(stage->width(), stage->height());
    return (point * scale).toPoint();
}

} // namespace

class TestZStageGrab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_fixture.start()); }
    void cleanupTestCase() { m_fixture.stop(); }
    void init();
    void cleanup() { m_fixture.tearDownPage(); }

    void everyStageShowsItsOwnContent_data();
    void everyStageShowsItsOwnContent();
    void failedGrabAnswersNull_data();
    void failedGrabAnswersNull();
    void stageShownDuringItsGrab();

private:
    ZPageViewFixture m_fixture;
    // Stage 0: 400 x 300 with a yellow rectangle (50, 50, 300 x 200); stage 1: 600 x 200 with
    // a magenta rectangle over its left half. The main stage holds the fixture's symbols.
    QPointer<ZStage> m_yellow;
    QPointer<ZStage> m_magenta;
};

void TestZStageGrab::init()
{
    QVERIFY(m_fixture.setUpPage());
    m_yellow = new ZStage();
    m_yellow->setSize(QSizeF(400, 300));
    document().appendStage(m_yellow);
    QVERIFY(m_fixture.addRectangle(QRectF(50, 50, 300, 200), QBrush(kYellow), QPen(Qt::NoPen),
                                   QString(), m_yellow));
    m_magenta = new ZStage();
    m_magenta->setSize(QSizeF(600, 200));
    document().appendStage(m_magenta);
    QVERIFY(m_fixture.addRectangle(QRectF(0, 0, 300, 200), QBrush(kMagenta), QPen(Qt::NoPen),
                                   QString(), m_magenta));
}

void TestZStageGrab::everyStageShowsItsOwnContent_data()
{
    QTest::addColumn<int>("shownIndex");
    QTest::addColumn<int>("size");
    QTest::newRow("view on the main stage, thumbnails") << -1 << 200;
    QTest::newRow("view on the main stage, enlarged") << -1 << 900;
    QTest::newRow("view on a further stage") << 1 << 256;
}

// Each stage's picture shows that stage's own symbols at the requested size, whichever stage
// the page view shows, and the page view keeps its page, zoom and offset: the window shows the
// same pixels before and after.
void TestZStageGrab::everyStageShowsItsOwnContent()
{
    QFETCH(int, shownIndex);
    QFETCH(int, size);
    designer().setCurrentStageIndex(shownIndex);
    ZStage *shown = document().getStageAt(shownIndex);
    QCOMPARE(explorer()->page(), static_cast<ZPage *>(shown));
    m_fixture.showPage(0.8, QPointF(40, 30));
    const QImage windowBefore = m_fixture.grabWindow();
    const int viewChildren = explorer()->childItems().size();

    // One set of answers per request: main stage, stage 0, stage 1, and a second request
    // for stage 0, which shares the holder of the first while it is held off screen.
    Answers answers[4];
    QList<ZStage *> stages;
    for (int index : { -1, 0, 1 }) {
        stages << document().getStageAt(index);
        QVERIFY(ZGrabImage::instance().grabStage(index, size, answers[index + 1].callback()));
    }
    QVERIFY(ZGrabImage::instance().grabStage(m_yellow, size / 2, answers[3].callback()));
    for (const Answers &answer : answers)
        QTRY_COMPARE_WITH_TIMEOUT(answer.images.size(), 1, kGrabWait);
    const QImage main = answers[0].images.first();
    const QImage yellow = answers[1].images.first();
    const QImage magenta = answers[2].images.first();
    const QImage yellowHalf = answers[3].images.first();
    QCOMPARE(main.size(), QSize(size, qRound(size * 0.75)));
    QCOMPARE(yellow.size(), QSize(size, qRound(size * 0.75)));
    QCOMPARE(yellowHalf.size(), QSize(size / 2, qRound(size / 2 * 0.75)));
    QCOMPARE(magenta.width(), size);
    QVERIFY(qAbs(magenta.height() - size / 3) <= 1);

    ZStage *mainStage = document().mainStage();
    QVERIFY(ZTestPictures::shows(main, inPicture(mainStage, QPointF(150, 140), size),
                                 QColor(255, 0, 0), 24, 255));
    QVERIFY(ZTestPictures::shows(main, inPicture(mainStage, QPointF(330, 260), size),
                                 QColor(0, 160, 0), 24, 255));
    QVERIFY(ZTestPictures::shows(main, inPicture(mainStage, QPointF(560, 340), size),
                                 QColor(0, 0, 255), 24, 255));
    QVERIFY(ZTestPictures::shows(yellow, inPicture(m_yellow, QPointF(200, 150), size), kYellow, 24,
                                 255));
    QVERIFY(!ZTestCompare::nearOpaque(yellow.pixelColor(inPicture(m_yellow, QPointF(20, 20), size)),
                                      kYellow, 24));
    QVERIFY(ZTestPictures::shows(yellowHalf, inPicture(m_yellow, QPointF(200, 150), size / 2),
                                 kYellow, 24, 255));
    QVERIFY(ZTestPictures::shows(magenta, inPicture(m_magenta, QPointF(150, 100), size), kMagenta,
                                 24, 255));
    QVERIFY(!ZTestCompare::nearOpaque(
        magenta.pixelColor(inPicture(m_magenta, QPointF(450, 100), size)), kMagenta, 24));
    ZPageViewFixture::saveScreenshot(yellow, QStringLiteral("stage-grab-yellow"));
    ZPageViewFixture::saveScreenshot(magenta, QStringLiteral("stage-grab-magenta"));
    ZPageViewFixture::saveScreenshot(main, QStringLiteral("stage-grab-main"));

    // The page view as it was; the stages it does not show are back outside any window.
    QCOMPARE(explorer()->page(), static_cast<ZPage *>(shown));
    QCOMPARE(explorer()->pageZoomRatio(), 0.8);
    QCOMPARE(explorer()->pageOffset(), QPointF(40, 30));
    QCOMPARE(explorer()->childItems().size(), viewChildren);
    for (ZStage *stage : qAsConst(stages)) {
        if (stage == shown)
            continue;
        QCOMPARE(stage->parentItem(), static_cast<QQuickItem *>(nullptr));
        QCOMPARE(stage->position(), QPointF(0, 0));
        QCOMPARE(stage->scale(), 1.0);
    }
    QCOMPARE(m_fixture.grabWindow(), windowBefore);
}

void TestZStageGrab::failedGrabAnswersNull_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("index past the stage list") << "past";
    QTest::newRow("index below the main stage") << "below";
    QTest::newRow("no stage") << "null";
    QTest::newRow("stage of no size") << "empty";
    QTest::newRow("stage removed during its grab") << "removed";
}

// Exactly one answer, a null image, on a later turn of the event loop.
void TestZStageGrab::failedGrabAnswersNull()
{
    QFETCH(QString, failure);
    ZGrabImage &grabber = ZGrabImage::instance();
    Answers answers;
    if (failure == "past") {
        QVERIFY(!grabber.grabStage(2, 200, answers.callback()));
    } else if (failure == "below") {
        QVERIFY(!grabber.grabStage(-2, 200, answers.callback()));
    } else if (failure == "null") {
        QVERIFY(!grabber.grabStage(nullptr, 200, answers.callback()));
    } else if (failure == "empty") {
        m_magenta->setSize(QSizeF(0, 200));
        QVERIFY(!grabber.grabStage(m_magenta, 200, answers.callback()));
    } else {
        QVERIFY(grabber.grabStage(m_yellow, 200, answers.callback()));
        document().removeStage(m_yellow, true);
        QVERIFY(!m_yellow);
    }
    QCOMPARE(answers.images.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(answers.images.size(), 1, kGrabWait);
    // A further answer, which must not come, would arrive within this time.
    QTest::qWait(100);
    QCOMPARE(answers.images.size(), 1);
    QVERIFY(answers.images.first().isNull());
    QCOMPARE(explorer()->page(), static_cast<ZPage *>(document().mainStage()));
}

// The page view takes a stage as its page while that stage is held off screen for its grab:
// the picture still shows the stage, and the view keeps the stage where it shows it.
void TestZStageGrab::stageShownDuringItsGrab()
{
    Answers answers;
    QVERIFY(ZGrabImage::instance().grabStage(0, 200, answers.callback()));
    designer().setCurrentStageIndex(0);
    QCOMPARE(explorer()->page(), static_cast<ZPage *>(m_yellow.data()));
    const double zoom = explorer()->pageZoomRatio();
    const QPointF offset = explorer()->pageOffset();
    QTRY_COMPARE_WITH_TIMEOUT(answers.images.size(), 1, kGrabWait);
    const QImage yellow = answers.images.first();
    QCOMPARE(yellow.size(), QSize(200, 150));
    QVERIFY(ZTestPictures::shows(yellow, QPoint(100, 75), kYellow, 24, 255));
    QCOMPARE(m_yellow->parentItem(), static_cast<QQuickItem *>(explorer()));
    QCOMPARE(explorer()->page(), static_cast<ZPage *>(m_yellow.data()));
    QCOMPARE(explorer()->pageZoomRatio(), zoom);
    QCOMPARE(explorer()->pageOffset(), offset);
    QVERIFY(m_fixture.renderFrame());
    // The view draws the yellow rectangle where its centre is mapped.
    const QImage window = m_fixture.grabWindow();
    QVERIFY(ZTestPictures::shows(window, ZPageViewFixture::toWindow(m_yellow, QPointF(200, 150)),
                                 kYellow, 24, 255));
}

ZEKRA_TEST_MAIN(TestZStageGrab)
#include "tst_zstagegrab.moc"
