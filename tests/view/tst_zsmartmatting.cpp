// The cut-out tool and the magic wand on the page view, driven through the window with
// injected screen grabs, and the foreground colour match.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraTestMain.h"

#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZMagicMattingCreator.h"
#include "view/ZSmartMattingPixel.h"
#include "view/ZSmartTools.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/ZStyleShape.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QWheelEvent>

#include <memory>

namespace {

// The name is this time as year, month, day, hour, minute, second and a three-digit millisecond,
// so 89 becomes 089. Tests compare file names with it, so the two constants must change together.
const QDateTime kFixedTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
const QString kFixedName = QStringLiteral("2026_03_04_05_06_07_089");

// The image is as large as the page view, so pixel (x, y) of a grab lies under view point (x, y)
// of an injected mouse event.
QImage filledGrab(const QColor &colour)
{
    QImage image(ZPageViewFixture::kViewWidth, ZPageViewFixture::kViewHeight,
                 QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Sorting by name fixes the order for comparisons: "name.png" comes before "name_1.png", since '.'
// sorts before '_'.
QStringList pictures(const QString &folder)
{
    return QDir(folder).entryList({ QStringLiteral("*.png") }, QDir::Files, QDir::Name);
}

using ZTestCompare::near;

} // namespace

// One fixture serves the whole run, while page, clock, temporary folder and symbol snapshot are
// set anew for each test. Tests drive the tools by mouse, keys and wheel, then compare the page's
// symbols with the snapshot.
class TestZSmartMatting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The test templates with the image visual that dropped pictures become.
        ZTestTemplateLibrary library(m_library.path());
        QVERIFY(library.addStandardTemplates());
        QVERIFY(library.addShapeTemplates());
        QVERIFY(library.addCreationTemplates());
        QVERIFY(m_fixture.startOnLibrary(m_library.path()));
        m_view = m_fixture.explorer();
        m_window = m_fixture.window();
        // Kept because init() points the engine at a scratch folder; cleanup() puts this path
        // back.
        m_engineTempPath = zekra().tempPath();
    }

    void cleanupTestCase() { m_fixture.stop(); }

    void init()
    {
        QVERIFY(m_fixture.setUpPage());
        // The tool object is shared and outlives a test, so cleanup() has to switch this on again.
        smartMattingPixel().setGrabCut(false);
        // A standing clock makes picture names predictable and lets two cut-outs collide on one
        // name.
        setCutoutClock([] { return kFixedTime; });
        // Every test starts with an empty temporary folder of its own.
        m_scratch = std::make_unique<QTemporaryDir>();
        m_tempPath = m_scratch->path() + QStringLiteral("/");
        zekra().setTempPath(m_tempPath);
        // Taken last, so that symbols the page setup may add count as already there.
        m_before = m_fixture.symbols();
    }

    void cleanup()
    {
        // Grabber and clock are global settings; default-constructed ones take the place of the
        // test's, so no injected image or time reaches the next test.
        setScreenGrabber(ZScreenGrabber());
        setCutoutClock(std::function<QDateTime()>());
        zekra().setTempPath(m_engineTempPath);
        smartMattingPixel().setGrabCut(true);
        m_fixture.tearDownPage();
        // The wand can still be the view's current tool when a test ends, as after
        // wandTolerance(), so it is destroyed only after the page is torn down.
        m_wand.reset();
    }

    // --- The cut-out tool ---

    // A grab whose only foreground is one pixel gives a 1 x 1 picture in the temporary
    // folder, dropped as an image symbol at the pixel's centre and selected.
    void onePixelCutOut()
    {
        injectOnePixelGrab();
        m_view->setCurrentTool(&smartMattingPixel());
        dragRectangle(Qt::NoModifier);

        ZSymbol *symbol = waitForNewSymbol();
        QVERIFY(symbol);
        QCOMPARE(pictures(m_tempPath), QStringList { kFixedName + QStringLiteral(".png") });
        const QImage cutout(QDir(m_tempPath).filePath(kFixedName + QStringLiteral(".png")));
        QCOMPARE(cutout.size(), QSize(1, 1));
        QCOMPARE(cutout.pixelColor(0, 0), QColor(0, 0, 0, 255));
        // Dropped at the pixel's centre: view (400.5, 300.5) is stage (300.5, 200.5).
        QVERIFY(near(QRectF(symbol->position(), QSizeF(0, 0)),
                     QRectF(QPointF(300.5, 200.5), QSizeF(0, 0)), 1.0));
        // A release without Ctrl ends the tool and hands over to the selector; with Ctrl the tool
        // stays current.
        QCOMPARE(m_view->currentTool(), &selector());
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *> { symbol });
    }

    // Two cut-outs under one time stamp keep both pictures.
    void twoCutOutsInOneMillisecond()
    {
        injectOnePixelGrab();
        m_view->setCurrentTool(&smartMattingPixel());
        dragRectangle(Qt::ControlModifier);
        QVERIFY(waitForNewSymbol());
        // waitForNewSymbol() accepts exactly one symbol more than the snapshot, so the first
        // cut-out has to join it before the second drag.
        m_before = m_fixture.symbols();
        QCOMPARE(m_view->currentTool(), &smartMattingPixel());
        dragRectangle(Qt::ControlModifier);
        QVERIFY(waitForNewSymbol());

        QCOMPARE(pictures(m_tempPath),
                 (QStringList { kFixedName + QStringLiteral(".png"),
                                kFixedName + QStringLiteral("_1.png") }));
        for (const QString &name : pictures(m_tempPath))
            QCOMPARE(QImage(QDir(m_tempPath).filePath(name)).size(), QSize(1, 1));
    }

    // A temporary folder that cannot take the picture (a file in its place): nothing added.
    void unwritableTemporaryFolder()
    {
        // An ordinary file in the folder's place makes the write fail whatever rights the user
        // running the test has.
        const QString blocker = m_scratch->filePath(QStringLiteral("TempPath"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        zekra().setTempPath(blocker);
        injectOnePixelGrab();
        m_view->setCurrentTool(&smartMattingPixel());
        const int steps = history().undoStack()->count();
        // Has to precede the drag that triggers the warning. Qt Test also fails the test if the
        // announced message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot create the cut-out picture"));
        dragRectangle(Qt::NoModifier);
        // The processing after the release runs, and fails to write the picture.
        QVERIFY(smartMattingPixel().isProcessPending());
        // The release only schedules the work, so the event loop must run until the flag clears.
        // The check before this one proves there was work to wait for.
        QTRY_VERIFY(!smartMattingPixel().isProcessPending());

        QCOMPARE(m_fixture.symbols(), m_before);
        QCOMPARE(history().undoStack()->count(), steps);
        // A plain release normally returns to the selector; after a failed write the cut-out tool
        // stays current.
        QCOMPARE(m_view->currentTool(), &smartMattingPixel());
        QCOMPARE(QFileInfo(blocker).size(), qint64(0));
    }

    // --- The magic wand ---

    // The seed's colour (100, 100, 100) is at the left, a total difference of 96 in the
    // middle, of 97 at the right: tolerance t accepts up to 3 t.
    void wandTolerance_data()
    {
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<bool>("middleMarked");

        // The limit is inclusive: 31 allows 93 and misses the middle's 96, while 32 allows exactly
        // 96 and still leaves out the right side's 97.
        QTest::newRow("0: the seed's colour only") << 0 << false;
        QTest::newRow("31: up to 93") << 31 << false;
        QTest::newRow("32: up to 96") << 32 << true;
    }

    void wandTolerance()
    {
        QFETCH(int, tolerance);
        QFETCH(bool, middleMarked);

        QImage grab = filledGrab(QColor(100, 100, 100));
        {
            QPainter painter(&grab);
            // The difference is summed over the channels: 32 + 32 + 32 = 96 here, 33 + 32 + 32 =
            // 97 in the next area, and 0 + 0 + 1 = 1 in the last.
            painter.fillRect(QRect(400, 0, 200, 800), QColor(132, 132, 132)); // 96
            painter.fillRect(QRect(600, 0, 400, 800), QColor(133, 132, 132)); // 97
            painter.fillRect(QRect(0, 600, 400, 200), QColor(100, 100, 101)); // 1
        }
        injectGrab(grab);
        ZMagicMattingCreator &wand = installWand();
        wand.setTolerance(tolerance);
        // Ctrl keeps the wand collecting, so its mask can be read before any symbol is made.
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::ControlModifier, QPoint(100, 100));

        QCOMPARE(wand.halfImage().size(), QSize(500, 400));
        QCOMPARE(markedAt(QPoint(100, 100)), true);
        QCOMPARE(markedAt(QPoint(500, 100)), middleMarked);
        QCOMPARE(markedAt(QPoint(800, 100)), false);
        // This area touches the seed's and differs by 1, so only tolerance 0 keeps it out.
        QCOMPARE(markedAt(QPoint(100, 700)), tolerance > 0);
        QCOMPARE(m_fixture.symbols(), m_before);
        QCOMPARE(m_view->currentTool(), &wand);
    }

    // A click released with Ctrl and a plain click: one symbol covering both regions.
    void wandCtrlThenPlainClick()
    {
        injectGrab(twoSquaresGrab());
        ZMagicMattingCreator &wand = installWand();
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::ControlModifier, QPoint(250, 250));
        QCOMPARE(m_fixture.symbols(), m_before);
        QVERIFY(!wand.regionPath().isEmpty());
        // The plain click adds its own region to the one collected before, then finishes.
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(650, 550));

        ZSymbol *symbol = waitForNewSymbol();
        QVERIFY(symbol);
        checkWandShape(symbol);
        QCOMPARE(m_view->currentTool(), &selector());
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *> { symbol });
        // A single undo removes the symbol, so both clicks together made one undo step.
        history().undoStack()->undo();
        QCOMPARE(m_fixture.symbols(), m_before);
    }

    // Escape clears the regions; the keypad's Enter finishes.
    void wandKeys()
    {
        injectGrab(twoSquaresGrab());
        ZMagicMattingCreator &wand = installWand();
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::ControlModifier, QPoint(250, 250));
        QVERIFY(!wand.regionPath().isEmpty());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(wand.regionPath().isEmpty());
        // Every byte of the mask is zero; an empty mask passes as well.
        QCOMPARE(wand.mask().count(char(0)), wand.mask().size());
        QCOMPARE(m_fixture.symbols(), m_before);

        // The square cleared by Escape is picked again, which shows that the wand still collects
        // afterwards.
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::ControlModifier, QPoint(250, 250));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::ControlModifier, QPoint(650, 550));
        QTest::keyClick(m_window, Qt::Key_Enter, Qt::KeypadModifier);
        ZSymbol *symbol = waitForNewSymbol();
        QVERIFY(symbol);
        checkWandShape(symbol);
    }

    // Without isShape the region is cut out of the grab and dropped as an image symbol.
    void wandCutOut()
    {
        injectGrab(twoSquaresGrab());
        ZMagicMattingCreator &wand = installWand();
        wand.setIsShape(false);
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(250, 250));

        ZSymbol *symbol = waitForNewSymbol();
        QVERIFY(symbol);
        QCOMPARE(pictures(m_tempPath), QStringList { kFixedName + QStringLiteral(".png") });
        const QImage cutout(QDir(m_tempPath).filePath(kFixedName + QStringLiteral(".png")));
        // The wand marks regions on a half-size image, so the edges may be off by up to 2 pixels.
        QVERIFY(qAbs(cutout.width() - 100) <= 2 && qAbs(cutout.height() - 100) <= 2);
        QCOMPARE(cutout.pixelColor(cutout.width() / 2, cutout.height() / 2),
                 QColor(20, 20, 20, 255));
        QCOMPARE(m_view->currentTool(), &selector());
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *> { symbol });
    }

    // The wheel moves the tolerance by 1 each turn, without bounds.
    void wandWheel()
    {
        ZMagicMattingCreator &wand = installWand();
        // Set before the spy exists, so that only the wheel's changes are counted.
        wand.setTolerance(1);
        QSignalSpy changed(&wand, &ZMagicMattingCreator::toleranceChanged);
        wheel(120);
        QCOMPARE(wand.tolerance(), 2);
        wheel(-120);
        wheel(-120);
        wheel(-120);
        // From 1 the four turns give 2, 1, 0 and -1, with one signal each.
        QCOMPARE(wand.tolerance(), -1);
        QCOMPARE(changed.count(), 4);
    }

    // --- The foreground colour ---

    void matchForegroundColour_data()
    {
        QTest::addColumn<QList<QColor>>("colours");
        QTest::addColumn<bool>("emptyPicture");
        // The position of the best match in the list, or -1 when there is nothing to compare.
        QTest::addColumn<int>("index");

        const QList<QColor> colours { QColor(0, 0, 255), QColor(200, 30, 30), QColor(0, 200, 0) };
        QTest::newRow("nearest to the red logo") << colours << false << 1;
        QTest::newRow("empty list") << QList<QColor>() << false << -1;
        QTest::newRow("picture without pixels") << colours << true << -1;
    }

    void matchForegroundColour()
    {
        QFETCH(QList<QColor>, colours);
        QFETCH(bool, emptyPicture);
        QFETCH(int, index);

        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("logo.png"));
        // For the empty row no file is written, so the path names a picture that does not exist.
        if (!emptyPicture) {
            QImage picture(60, 40, QImage::Format_ARGB32);
            picture.fill(Qt::white);
            QPainter painter(&picture);
            painter.fillRect(QRect(20, 10, 20, 20), QColor(230, 20, 20));
            // The painter would otherwise still be active on the picture while it is saved.
            painter.end();
            QVERIFY(picture.save(file));
        }
        // The leading :: selects the free function; without it the name would mean this test slot.
        QCOMPARE(::matchForegroundColour(file, colours), index);
    }

private:
    void injectGrab(const QImage &image)
    {
        // The lambda keeps its own copy of the image and ignores item and rectangle, so each
        // request gets the full view-sized picture.
        setScreenGrabber([image](QQuickItem *, const QRect &) { return image; });
    }

    void injectOnePixelGrab()
    {
        QImage grab = filledGrab(Qt::white);
        // This pixel lies in the middle of the rectangle that dragRectangle() draws, from (350,
        // 250) to (450, 350).
        grab.setPixelColor(400, 300, Qt::black);
        injectGrab(grab);
    }

    void dragRectangle(Qt::KeyboardModifiers releaseModifiers)
    {
        // The press carries no modifier, so only the keys held at the release decide whether the
        // tool stays.
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(350, 250));
        QTest::mouseMove(m_window, QPoint(400, 300));
        QTest::mouseMove(m_window, QPoint(450, 350));
        QTest::mouseRelease(m_window, Qt::LeftButton, releaseModifiers, QPoint(450, 350));
    }

    // White with two dark squares: (200, 200, 100 x 100) and (600, 500, 100 x 100).
    static QImage twoSquaresGrab()
    {
        QImage grab = filledGrab(Qt::white);
        QPainter painter(&grab);
        // The tests click at the centres, (250, 250) and (650, 550). The white between the squares
        // differs by 3 x 235 = 705, far above the tolerances used, so one click cannot reach both.
        painter.fillRect(QRect(200, 200, 100, 100), QColor(20, 20, 20));
        painter.fillRect(QRect(600, 500, 100, 100), QColor(20, 20, 20));
        return grab;
    }

    ZMagicMattingCreator &installWand()
    {
        // The test owns the wand and the view only uses it; the returned reference is valid until
        // cleanup().
        m_wand = std::make_unique<ZMagicMattingCreator>();
        m_view->setCurrentTool(m_wand.get());
        return *m_wand;
    }

    bool markedAt(const QPoint &viewPoint) const
    {
        const QByteArray mask = m_wand->mask();
        const int width = m_wand->halfImage().width();
        // The mask holds one byte per half-size pixel, row by row. View point (500, 100) becomes
        // (250, 50), so at width 500 the index is 50 x 500 + 250 = 25250.
        const int index = viewPoint.y() / 2 * width + viewPoint.x() / 2;
        return index >= 0 && index < mask.size() && mask.at(index) != 0;
    }

    void wheel(int delta)
    {
        const QPointF at(500, 400);
        // An angle delta of 120 is one notch of a common wheel. sendEvent() delivers at once, so
        // callers can check the tolerance right afterwards.
        QWheelEvent event(at, m_window->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window, &event);
    }

    // The wand's shape covers both squares, one sub-path each.
    void checkWandShape(ZSymbol *symbol)
    {
        // A failing check here leaves only this helper: the failure is recorded, but the calling
        // test runs on.
        auto *shape = qobject_cast<ZStyleShape *>(symbol->visual());
        QVERIFY(shape);
        auto *geometry = qobject_cast<ZShapePath *>(shape->geometry());
        QVERIFY(geometry);
        QCOMPARE(shape->fillColor(), QColor(128, 200, 200, 255));
        const QPainterPath path = geometry->path();
        QCOMPARE(geometry->subPaths().size(), 2);
        // The squares span 200 to 700 across and 200 to 600 down, hence 500 x 400, compared in
        // view coordinates with a margin of 3.
        QVERIFY(near(symbol->mapRectToItem(m_view, path.boundingRect()), QRectF(200, 200, 500, 400),
                     3));
        QVERIFY(path.contains(symbol->mapFromItem(m_view, QPointF(250, 250))));
        QVERIFY(path.contains(symbol->mapFromItem(m_view, QPointF(650, 550))));
        // The middle of the bounding box lies in neither square, which rules out a shape that
        // merely fills the box.
        QVERIFY(!path.contains(symbol->mapFromItem(m_view, QPointF(450, 400))));
    }

    ZSymbol *waitForNewSymbol()
    {
        // Symbols may appear only after the event loop has run, so this waits up to five seconds.
        // Null means that none came or more than one did.
        if (!QTest::qWaitFor([&] { return m_fixture.symbols().size() > m_before.size(); }, 5000))
            return nullptr;
        const QList<ZSymbol *> after = m_fixture.symbols();
        if (after.size() != m_before.size() + 1)
            return nullptr;
        for (ZSymbol *symbol : after) {
            // The new symbol is found by pointer, wherever it stands in the list.
            if (!m_before.contains(symbol))
                return symbol;
        }
        return nullptr;
    }

    // Declared before the fixture and so destroyed after it: the library folder outlasts the
    // engine running on it.
    QTemporaryDir m_library;
    ZPageViewFixture m_fixture;
    // View and window are borrowed from the fixture and are not deleted here.
    ZExplorer *m_view = nullptr;
    QQuickView *m_window = nullptr;
    QString m_engineTempPath;
    // Replaced in init(), which removes the previous test's folder; by then the engine has its own
    // path back.
    std::unique_ptr<QTemporaryDir> m_scratch;
    QString m_tempPath;
    QList<ZSymbol *> m_before;
    std::unique_ptr<ZMagicMattingCreator> m_wand;
};

// The class with Q_OBJECT sits in a source file, so its generated meta-object code has to be
// included below, or linking fails.
ZEKRA_TEST_MAIN(TestZSmartMatting)
#include "tst_zsmartmatting.moc"
