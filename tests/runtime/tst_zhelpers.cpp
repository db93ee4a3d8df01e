// The shared helpers: next unique names, progress reporting, missing fonts, saving images in
// the background, random text and the geographic bounding box of a path.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZNameIndex.h"
#include "resource/ZResource.h"
#include "runtime/PainterPathRef.h"
#include "runtime/ZHelpers.h"
#include "runtime/ZLogger.h"
#include "runtime/ZThread.h"
#include "runtime/ZekraCore.h"

#include <QFontDatabase>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

// Rendering with software OpenGL on a loaded machine can take far longer than the default
// wait of the QTRY macros.
static constexpr int kGrabWait = 60000;

namespace {
// A window that counts the key presses it receives.
class KeyCounter : public QWidget
{
public:
    int presses = 0;

protected:
    // One press and release raises the count by one, because releases still go to the base class.
    void keyPressEvent(QKeyEvent *) override { ++presses; }
};

// What one saveImageAsync call reported.
struct SaveReport
{
    // Tells a callback that never came apart from one that came with false.
    int calls = 0;
    bool ok = false;
    // The thread the callback ran on, compared later with the application's own thread.
    QThread *thread = nullptr;
};
} // namespace

// One core serves the whole run, while the status text, the recorded progress and the folder are
// renewed in init(), which Qt Test runs before each data row. The slots share names with the free
// functions they test, so the calls need a leading :: to get past the member.
class TestZHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void nextUniqueName_data();
    void nextUniqueName();
    void reportOpenProgress_data();
    void reportOpenProgress();
    void progressKeepsUserInputOut();
    void finishOpenProgress_data();
    void finishOpenProgress();
    void missingFonts();
    void saveImageAsync_data();
    void saveImageAsync();
    void saveImageAsyncIgnored_data();
    void saveImageAsyncIgnored();
    void randomString_data();
    void randomString();
    void latLonBBX();

private:
    ZekraCoreFixture m_core;
    // Filled by the observer set in initTestCase(), in the order the values arrive. A value of -1
    // marks the end of opening.
    QList<double> m_openProgress;
    // Replacing the pointer deletes the previous folder with its contents, so no row sees files of
    // an earlier one.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestZHelpers::initTestCase()
{
    // If this fails, Qt Test runs none of the test functions, so they can rely on a started core.
    QVERIFY(m_core.start());
    // The observer holds this object's address, so it has to be removed in cleanupTestCase()
    // before the object goes.
    zekra_test::setOpenProgressObserver([this](double value) { m_openProgress << value; });
}

void TestZHelpers::init()
{
    // The status text is global and reportOpenProgress() leaves it set, so without this line it
    // would carry over into the next row.
    setProgressStatusText(QString());
    m_openProgress.clear();
    m_folder.reset(new QTemporaryDir());
    QVERIFY(m_folder->isValid());
}

void TestZHelpers::cleanupTestCase()
{
    // Detached before the core stops, so that nothing reported during the stop reaches the list.
    zekra_test::setOpenProgressObserver({});
    m_core.stop();
}

// The expected name is the given name without its trailing digits, followed by one more than the
// largest number registered for that base. With "Shape3" registered, "Shape12" has the base
// "Shape" and gives "Shape4"; its own 12 does not count.
void TestZHelpers::nextUniqueName_data()
{
    QTest::addColumn<QStringList>("registered");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing registered") << QStringList() << "Shape"
                                        << "Shape1";
    QTest::newRow("largest of three") << QStringList({ "Shape1", "Shape3", "Shape2" }) << "Shape"
                                      << "Shape4";
    QTest::newRow("own number ignored") << QStringList() << "Shape7"
                                        << "Shape1";
    QTest::newRow("numbered name") << QStringList({ "Shape3" }) << "Shape12"
                                   << "Shape4";
    QTest::newRow("other bases apart") << QStringList({ "Rect9", "Shapes5" }) << "Shape"
                                       << "Shape1";
    // Just the digits at the end are split off: "a1b5" and "a1b2" share the base "a1b", so 5 is
    // followed by 6.
    QTest::newRow("inner digits stay") << QStringList({ "a1b5" }) << "a1b2"
                                       << "a1b6";
    // A name of digits has an empty base. It meets "7" there but not "Shape9", hence 8. The empty
    // name in the next row looks up the same base.
    QTest::newRow("digits only") << QStringList({ "7", "Shape9" }) << "123"
                                 << "8";
    QTest::newRow("empty name") << QStringList({ "4" }) << ""
                                << "5";
    // "007" is read as the number 7, and the next number is written without padding.
    QTest::newRow("leading zeros") << QStringList({ "Shape007" }) << "Shape"
                                   << "Shape8";
    QTest::newRow("too large counts as 0") << QStringList({ "Shape99999999999" }) << "Shape"
                                           << "Shape1";
    // The successor of the largest 32-bit int must not wrap to a negative number, so the addition
    // needs a wider type.
    QTest::newRow("largest int") << QStringList({ "Shape2147483647" }) << "Shape"
                                 << "Shape2147483648";
    // U+0663 is the Arabic-Indic digit three. As a registered name it does not count as 3, so
    // numbering starts at 1; in the next row, as the asked name, it is still split off and leaves
    // the base "Shape".
    QTest::newRow("other digits") << QStringList({ QStringLiteral("Shape\u0663") }) << "Shape"
                                  << "Shape1";
    QTest::newRow("other digits split")
        << QStringList({ "Shape2" }) << QStringLiteral("Shape\u0663") << "Shape3";
}

void TestZHelpers::nextUniqueName()
{
    QFETCH(QStringList, registered);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // The index is global, so names left by earlier tests would change the result.
    clearNameIndexes();
    for (const QString &each : qAsConst(registered))
        registerNameIndex(each);
    QCOMPARE(::nextUniqueName(name), expected);
    clearNameIndexes();
    // With nothing registered the number falls back to 1. The base is taken from the expected text
    // by cutting its last digits: "a1b6" becomes "a1b" and then "a1b1".
    QCOMPARE(::nextUniqueName(name), QString(expected).remove(QRegularExpression("\\d+$")) + "1");
}

// The value shown is from + percent * (to - from) / 100, so half of 10..30 is 10 + 50 * 20 / 100 =
// 20. The status text decides who hears of it: opening reaches the observer as well as the logger,
// saving just the logger.
void TestZHelpers::reportOpenProgress_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("shown"); // empty: nothing shown
    QTest::addColumn<QList<double>>("openProgress");
    const QString open = openDocumentStatusText();
    const QString save = saveDocumentStatusText();
    QTest::newRow("open, half of 10..30")
        << open << 50 << 10 << 30 << "open document...20%" << QList<double>({ 20 });
    QTest::newRow("save, half of 10..30")
        << save << 50 << 10 << 30 << "save document...20%" << QList<double>();
    // 99 percent of 0..1 is 0.99, which is cut to 0 both in the text and in the value for the
    // observer.
    QTest::newRow("truncated") << open << 99 << 0 << 1 << "open document...0%"
                               << QList<double>({ 0 });
    QTest::newRow("whole step") << open << 100 << 10 << 90 << "open document...90%"
                                << QList<double>({ 90 });
    QTest::newRow("empty range") << open << 50 << 30 << 30 << "" << QList<double>();
    QTest::newRow("reversed range") << open << 50 << 30 << 10 << "" << QList<double>();
    // A negative bound is refused even where the formula would give a usable number, here -1 + 50
    // * 6 / 100 = 2.
    QTest::newRow("from -1") << open << 50 << -1 << 5 << "" << QList<double>();
    QTest::newRow("to -1") << open << 50 << 0 << -1 << "" << QList<double>();
    // The range is valid, but with no status text there is no running operation to report on.
    QTest::newRow("no status") << "" << 50 << 10 << 30 << "" << QList<double>();
}

void TestZHelpers::reportOpenProgress()
{
    QFETCH(QString, status);
    QFETCH(int, percent);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, shown);
    QFETCH(QList<double>, openProgress);
    setProgressStatusText(status);
    // Created after the status text is set, so it counts just what the report itself emits.
    QSignalSpy info(&logger(), &ZLogger::infoChanged);
    ::reportOpenProgress(percent, from, to);
    QCOMPARE(info.count(), shown.isEmpty() ? 0 : 1);
    if (!shown.isEmpty())
        QCOMPARE(info.at(0).at(0).toString(), shown);
    QCOMPARE(m_openProgress, openProgress);
    // Reporting leaves the status text alone; it takes finishOpenProgress() to clear it.
    QCOMPARE(progressStatusText(), status);
}

// A real key press waits at the display side and a queued call waits in Qt's event queue. One
// report must run the call and leave the key undelivered.
void TestZHelpers::progressKeepsUserInputOut()
{
    // A key pressed while a document saves reaches the window only after the save, while the
    // events that repaint the status bar are still processed during it.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display");
    // The key has to come from outside through the X server, since the key helpers of Qt Test
    // create events inside this process and would not take the path being tested.
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        QSKIP("needs xdotool");
    KeyCounter window;
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    // xdotool sends the key to the window with the focus, so the window must be active first.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    bool queuedCallRan = false;
    QMetaObject::invokeMethod(
        &window, [&queuedCallRan] { queuedCallRan = true; }, Qt::QueuedConnection);
    // Blocks until the tool has ended without running this thread's event loop, so the key is not
    // delivered too early.
    QCOMPARE(QProcess::execute(xdotool, { QStringLiteral("key"), QStringLiteral("a") }), 0);
    // A sleep is used because a wait that processes events would hand the key to the window before
    // the report starts.
    QThread::msleep(300); // let the key reach this process's event queue

    setProgressStatusText(saveDocumentStatusText());
    ::reportOpenProgress(50, 0, 100);
    // Shows that the report did process events, which gives the next check its meaning.
    QVERIFY(queuedCallRan);
    QCOMPARE(window.presses, 0);

    // The held key is delivered with the next event from the display; make one.
    window.setWindowTitle(QStringLiteral("after the save"));
    // Exactly one press: the key was held back, neither dropped nor doubled.
    QTRY_COMPARE_WITH_TIMEOUT(window.presses, 1, kGrabWait);
}

void TestZHelpers::finishOpenProgress_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QList<double>>("openProgress");
    QTest::newRow("open") << openDocumentStatusText() << QList<double>({ -1 });
    QTest::newRow("save") << saveDocumentStatusText() << QList<double>();
    QTest::newRow("none") << QString() << QList<double>();
}

void TestZHelpers::finishOpenProgress()
{
    QFETCH(QString, status);
    QFETCH(QList<double>, openProgress);
    setProgressStatusText(status);
    QSignalSpy info(&logger(), &ZLogger::infoChanged);
    ::finishOpenProgress();
    QCOMPARE(m_openProgress, openProgress);
    // The empty message goes out for each kind of status, even none, and so replaces whatever
    // progress text was showing.
    QCOMPARE(info.count(), 1);
    QCOMPARE(info.at(0).at(0).toString(), QString());
    QVERIFY(progressStatusText().isEmpty());
    ::reportOpenProgress(50, 0, 100); // ended: reports nothing
    QCOMPARE(info.count(), 1);
}

void TestZHelpers::missingFonts()
{
    const QStringList families = QFontDatabase().families();
    QVERIFY(!families.isEmpty());
    const QString present = families.first();
    QVERIFY(resource().hasFontFamily(present));
    if (present.toUpper() != present)
        QVERIFY(!resource().hasFontFamily(present.toUpper())); // exact names only
    const QString missing = QStringLiteral("Zekra Missing Sans");
    const QString missing2 = QStringLiteral("Zekra Missing Serif");
    // The rest of the test needs these invented names to be absent from the machine.
    QVERIFY(!resource().hasFontFamily(missing));

    collectMissingFont(QFont(missing)); // collection off: ignored
    QVERIFY(!isMissingFontCheckOn());
    QVERIFY(missingFontFamilies().isEmpty());

    beginMissingFontCheck();
    QVERIFY(isMissingFontCheckOn());
    collectMissingFont(QFont(missing));
    collectMissingFont(QFont(missing)); // listed once
    // An installed family is not collected, and neither is a bare string or an empty variant, so
    // the set below holds a single name.
    collectMissingFont(QFont(present));
    collectMissingFont(QVariant(missing2)); // a string, not a font
    collectMissingFont(QVariant());
    QCOMPARE(missingFontFamilies(), QSet<QString>({ missing }));

    beginMissingFontCheck(); // already on: keeps what was collected
    collectMissingFont(QFont(missing2));
    QCOMPARE(missingFontFamilies(), QSet<QString>({ missing, missing2 }));

    // Ending returns the collected names and switches collecting off, but does not empty the list.
    QCOMPARE(endMissingFontCheck(), QSet<QString>({ missing, missing2 }));
    QVERIFY(!isMissingFontCheckOn());
    collectMissingFont(QFont(QStringLiteral("Zekra Missing Mono")));
    QCOMPARE(missingFontFamilies(), QSet<QString>({ missing, missing2 })); // kept until next begin

    // Starting from the off state empties the list, unlike the repeated begin above. The check is
    // ended again below because its state is global.
    beginMissingFontCheck();
    QVERIFY(missingFontFamilies().isEmpty());
    endMissingFontCheck();
}

// maxSize limits the longer side and the other side follows in proportion: 4000x3000 at 256 gives
// 3000 * 256 / 4000 = 192, and 300x400 at 100 gives 300 * 100 / 400 = 75.
void TestZHelpers::saveImageAsync_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("maxSize");
    QTest::addColumn<QString>("fileName"); // "blocker/..." lies below a file
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QSize>("written");
    QTest::newRow("wide, scaled by width")
        << QSize(4000, 3000) << 256 << "a.png" << true << QSize(256, 192);
    QTest::newRow("tall, scaled by height")
        << QSize(300, 400) << 100 << "a.png" << true << QSize(75, 100);
    QTest::newRow("square, scaled") << QSize(500, 500) << 100 << "a.jpg" << true << QSize(100, 100);
    QTest::newRow("-1 keeps full size")
        << QSize(640, 480) << -1 << "a.png" << true << QSize(640, 480);
    QTest::newRow("small enough") << QSize(100, 50) << 256 << "a.png" << true << QSize(100, 50);
    // A side equal to the limit is not scaled.
    QTest::newRow("exactly max") << QSize(256, 100) << 256 << "a.png" << true << QSize(256, 100);
    QTest::newRow("parent is a file") << QSize(10, 10) << -1 << "blocker/a.png" << false << QSize();
    QTest::newRow("unknown format") << QSize(10, 10) << -1 << "a.unknownformat" << false << QSize();
}

void TestZHelpers::saveImageAsync()
{
    QFETCH(QSize, source);
    QFETCH(int, maxSize);
    QFETCH(QString, fileName);
    QFETCH(bool, ok);
    QFETCH(QSize, written);
    // A plain file under the name that one row uses as a folder, which makes creating that folder
    // impossible.
    QFile blocker(m_folder->filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QImage image(source, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    const QString path = m_folder->filePath(fileName);
    // The callback writes here by reference, so the report must live until the wait below has seen
    // the call.
    SaveReport report;
    ::saveImageAsync(
        image, QUrl::fromLocalFile(path),
        [&report](bool result) {
            ++report.calls;
            report.ok = result;
            report.thread = QThread::currentThread();
        },
        maxSize);
    QCOMPARE(report.calls, 0); // never synchronous
    // The wait runs the event loop, through which the result gets back to this thread.
    QTRY_COMPARE_WITH_TIMEOUT(report.calls, 1, kGrabWait);
    QCOMPARE(report.thread, qApp->thread());
    QCOMPARE(report.ok, ok);
    if (ok)
        QCOMPARE(QImageReader(path).size(), written);
    else
        QVERIFY(!QFileInfo(path).isFile());

    // Without a callback the image is still written.
    if (ok) {
        // The first file has to go, so that its return proves the second save.
        QVERIFY(QFile::remove(path));
        ::saveImageAsync(image, QUrl::fromLocalFile(path), {}, maxSize);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).isFile(), kGrabWait);
    }
}

// These calls are dropped without a callback, whereas a save that starts and fails reports false,
// as in saveImageAsync().
void TestZHelpers::saveImageAsyncIgnored_data()
{
    QTest::addColumn<QString>("url"); // "<folder>" stands for the test's folder
    QTest::addColumn<bool>("nullImage");
    QTest::newRow("qrc") << "qrc:/a.png" << false;
    QTest::newRow("http") << "http://127.0.0.1/a.png" << false;
    QTest::newRow("null image") << "<folder>/a.png" << true;
}

void TestZHelpers::saveImageAsyncIgnored()
{
    QFETCH(QString, url);
    QFETCH(bool, nullImage);
    // Turns the marker into a file URL of this row's folder; the other URLs contain no marker and
    // stay as they are.
    url.replace(QStringLiteral("<folder>"), QUrl::fromLocalFile(m_folder->path()).toString());
    QImage image;
    if (!nullImage) {
        image = QImage(10, 10, QImage::Format_RGB32);
        image.fill(Qt::red);
    }
    int calls = 0;
    ::saveImageAsync(
        image, QUrl(url), [&calls](bool) { ++calls; }, -1);
    // A save started by mistake would be finished and reported here.
    ZThread::waitForAll();
    QCOMPARE(calls, 0);
    // Matters most for the null image, whose target is a writable local path.
    QVERIFY(QDir(m_folder->path()).isEmpty());
}

void TestZHelpers::randomString_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -1;
    QTest::newRow("one") << 1;
    // The alphabet has 48 characters. If they are equally likely, the chance that a given one is
    // missing from 2000 draws is below 1e-18, so the check for all of them does not fail by bad
    // luck.
    QTest::newRow("long") << 2000;
}

void TestZHelpers::randomString()
{
    QFETCH(int, length);
    const QString alphabet = QStringLiteral("ABCDEFGHJKMNPQRSTWXYZabcdefhijkmnprstwxyz2345678");
    const QString text = ::randomString(length);
    // Zero and negative lengths both give an empty string.
    QCOMPARE(text.size(), qMax(length, 0));
    for (const QChar c : text)
        QVERIFY2(alphabet.contains(c), qPrintable(text));
    if (length >= 1000) {
        // Every character comes up, and calls within one second differ.
        for (const QChar c : alphabet)
            QVERIFY(text.contains(c));
        QVERIFY(::randomString(32) != ::randomString(32));
    }
}

// The rectangle keeps x, width and height, but its y is the path's top plus its height: a path at
// y 0 and 5 high gives 5, and one at 30 and 8 high gives 38.
void TestZHelpers::latLonBBX()
{
    PainterPathRef ref;
    QVERIFY(ref.parent() == nullptr);
    QCOMPARE(ref.latLonBBX(), QRectF());
    QSignalSpy changed(&ref, &PainterPathRef::pathChanged);
    QPainterPath path;
    path.addRect(0, 0, 10, 5);
    ref.setPath(path);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(ref.path(), path);
    QCOMPARE(ref.latLonBBX(), QRectF(0, 5, 10, 5));
    // Read by name as well, the way QML gets at it.
    QCOMPARE(ref.property("latLonBBX").toRectF(), QRectF(0, 5, 10, 5));
    ref.setPath(path); // unchanged: no signal
    QCOMPARE(changed.count(), 1);

    QPainterPath moved;
    moved.addRect(-20, 30, 4, 8);
    ref.setPath(moved);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(ref.latLonBBX(), QRectF(-20, 38, 4, 8));
}

ZEKRA_TEST_MAIN(TestZHelpers)
#include "tst_zhelpers.moc"
