// The splash screen (window, message painted at once) and the progress dialog, shown and hidden
// on the display, and the splash screen's single instance owned by the core.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "runtime/Globals.h"
#include "runtime/ZProgressDialog.h"
#include "runtime/ZSplashScreen.h"
#include "runtime/ZekraCore.h"

#include <QImage>
#include <QPointer>

namespace {
// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Pixels of area that are near white and nearly opaque: drawn message text.
int whitePixels(const QImage &image, const QRect &area)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && c.red() > 200 && c.green() > 200 && c.blue() > 200)
                ++count;
        }
    return count;
}

QImage rendered(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}
} // namespace

class TestZSplashScreen : public QObject
{
    Q_OBJECT

private slots:
    void splashScreenWindow();
    void showMessagePaintsAtOnce();
    void longMessageRunsToTheRightEdge();
    void progressDialogIsToolWindow();
    void singleInstanceDeletedAtShutdown();
};

void TestZSplashScreen::splashScreenWindow()
{
    ZSplashScreen splash;
    QCOMPARE(splash.parent(), nullptr);
    QCOMPARE(splash.windowTitle(), QStringLiteral("Kestrow"));
    QCOMPARE(splash.size(), QSize(851, 584));
    QCOMPARE(splash.minimumSize(), QSize(851, 584));
    QCOMPARE(splash.maximumSize(), QSize(851, 584));
    QVERIFY(splash.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(splash.message().isEmpty());

    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    // A dialog window whose only hint is frameless.
    QCOMPARE(splash.windowType(), Qt::Dialog);
    QCOMPARE(splash.windowFlags() & ~Qt::WindowType_Mask, Qt::WindowFlags(Qt::FramelessWindowHint));
    QCOMPARE(splash.size(), QSize(851, 584));
    splash.close();
    QVERIFY(!splash.isVisible());
}

void TestZSplashScreen::showMessagePaintsAtOnce()
{
    ZSplashScreen splash;
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    QCoreApplication::processEvents();
    PaintCounter paints(&splash);
    // The text line: its baseline at x 130 on the middle row.
    const QRect textArea(130, 291 - 24, 300, 32);
    QCOMPARE(whitePixels(rendered(splash), textArea), 0);
    paints.count = 0;

    // No event loop runs between the call and the check, as during a busy start-up.
    splash.showMessage(QStringLiteral("Loading templates"));
    QCOMPARE(splash.message(), QStringLiteral("Loading templates"));
    QVERIFY(paints.count > 0);
    const QImage withText = rendered(splash);
    QVERIFY(whitePixels(withText, textArea) > 0);
    // Nothing is drawn away from the text line (no picture in this program's resources).
    QCOMPARE(whitePixels(withText, QRect(0, 0, 851, 200)), 0);

    splash.showMessage(QString());
    QCOMPARE(whitePixels(rendered(splash), textArea), 0);
    splash.close();
}

void TestZSplashScreen::longMessageRunsToTheRightEdge()
{
    ZSplashScreen splash;
    splash.showMessage(QString(200, QLatin1Char('W')));
    const QImage image = rendered(splash);
    // Not wrapped onto further lines, not cut short of the dialog's right edge.
    QVERIFY(whitePixels(image, QRect(760, 291 - 24, 91, 32)) > 0);
    QCOMPARE(whitePixels(image, QRect(0, 291 + 12, 851, 584 - 303)), 0);
}

void TestZSplashScreen::progressDialogIsToolWindow()
{
    ZProgressDialog dialog;
    QCOMPARE(dialog.parent(), nullptr);
    QCOMPARE(dialog.windowType(), Qt::Tool);
    dialog.setRange(0, 10);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.setValue(5);
    QCOMPARE(dialog.value(), 5);
    QVERIFY(dialog.isVisible());
    dialog.hide();
    QVERIFY(!dialog.isVisible());
}

void TestZSplashScreen::singleInstanceDeletedAtShutdown()
{
    ZekraCoreFixture core;
    QVERIFY(core.start());
    ZSplashScreen *splash = splashScreenPtr();
    QVERIFY(splash);
    QCOMPARE(splashScreenPtr(), splash);
    QCOMPARE(g_splashScreen, splash);
    QPointer<ZSplashScreen> guard(splash);
    splash->show();
    QVERIFY(QTest::qWaitForWindowExposed(splash));

    core.stop();
    QVERIFY(guard.isNull());
    QCOMPARE(g_splashScreen, nullptr);
}

ZEKRA_TEST_MAIN(TestZSplashScreen)
#include "tst_zsplashscreen.moc"
