// The bubble controls of module "Zekra" on the real core: a bubble opens in a ZPopup at its
// anchor and closes on a press outside, a press on its opener closes it without reopening it,
// the arrow bubble loader and the drop-down button create their bubble once and place it, and
// the calendar bubble opens left of its point and hands the clicked day to its callback.
// Mouse input goes to the windows as a user's would; events meant for the open popup are sent
// to the popup itself, as its grab would route them.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "view/ZPopup.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopedPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A window with an opener button, a bubble anchored to it and another button elsewhere.
const QByteArray kWindow = R"(
import QtQuick 2.5
import QtQuick.Window 2.2
import Zekra 1.0

Window {
    property int otherClicks: 0
    property int insideClicks: 0
    property int dismissals: 0
    property url bubbleUrl
    width: 600
    height: 400
    visible: true

    Rectangle {
        objectName: "opener"
        id: opener
        x: 20; y: 20; width: 60; height: 30
        MouseArea { anchors.fill: parent; onClicked: bubble.show(0, opener.height) }
    }
    Rectangle {
        objectName: "other"
        x: 400; y: 300; width: 60; height: 30
        MouseArea { anchors.fill: parent; onClicked: otherClicks++ }
    }
    ZBubble {
        objectName: "bubble"
        id: bubble
        parentItem: opener
        popupByItem: opener
        width: 120; height: 80
        onPopupDismissed: dismissals++
        Rectangle {
            anchors.fill: parent
            MouseArea { anchors.fill: parent; onClicked: insideClicks++ }
        }
    }
    Rectangle {
        id: box
        objectName: "box"
        x: 200; y: 100; width: 80; height: 60
    }
    ZTopArrowBubbleLoader {
        objectName: "arrowLoader"
        source: bubbleUrl
        contentItem: box
        offsetX: 20
        offsetY: -10
    }
    ZDropDownButton {
        objectName: "dropDown"
        x: 300; y: 200
        dropDownMenuURL: bubbleUrl
        bubbleWidth: 150
    }
    ZCalendarBubble {
        objectName: "calendar"
        property var picked: null
        parentItem: opener
        callback: function (date) { picked = date }
    }
}
)";

// Saves a picture of the window for a person to look at.
void saveShot(QQuickWindow *window, const QString &name)
{
    const QString folder = qEnvironmentVariableIsSet("ZEKRA_SCREENSHOT_DIR")
        ? qEnvironmentVariable("ZEKRA_SCREENSHOT_DIR")
        : QDir::currentPath();
    const QString path = QDir(folder).filePath(name);
    QVERIFY(window->grabWindow().save(path));
    qInfo("screenshot: %s", qPrintable(path));
}

QPoint centreOf(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// A point of window from in the coordinates of window to.
QPoint across(const QWindow *from, const QWindow *to, const QPoint &point)
{
    return to->mapFromGlobal(from->mapToGlobal(point));
}

} // namespace

class TestZBubbleControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void opensAtAnchorAndClosesOnPressOutside();
    void pressOnOpenerClosesWithoutReopening();
    void arrowBubbleLoaderCreatesOnceAndPlaces();
    void arrowBubbleLoaderStaysOnScreen();
    void dropDownButtonOpensItsBubble();
    void calendarOpensLeftOfPointAndReportsDay();
    void commonMenuPopsUpItsEntries();

private:
    QQuickItem *child(const char *name) const
    {
        return m_window->findChild<QQuickItem *>(QLatin1String(name));
    }
    ZPopup *openPopup() const
    {
        const QList<ZPopup *> open = ZPopup::openPopups();
        return open.size() == 1 ? open.first() : nullptr;
    }
    // A click on the open popup at a point of the main window: the pointer moves there first,
    // since the popup swallows the release of the click that opened it.
    void clickPopupAt(ZPopup *popup, const QPoint &windowPoint)
    {
        const QPoint point = across(m_window.data(), popup, windowPoint);
        QTest::mouseMove(popup, point);
        QTest::mouseClick(popup, Qt::LeftButton, {}, point);
    }

    ZekraCoreFixture m_core;
    QTemporaryDir m_folder;
    QScopedPointer<QQuickWindow> m_window;
};

void TestZBubbleControls::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QFile bubble(m_folder.filePath("TestBubble.qml"));
    QVERIFY(bubble.open(QIODevice::WriteOnly));
    bubble.write("import QtQuick 2.5\nimport Zekra 1.0\n"
                 "ZTopArrowBubble { width: 200; height: 150 }\n");
    bubble.close();
    QVERIFY(m_core.start());
}

void TestZBubbleControls::cleanupTestCase()
{
    m_core.stop();
}

void TestZBubbleControls::init()
{
    m_window.reset(qobject_cast<QQuickWindow *>(m_core.createQml(kWindow)));
    QVERIFY(m_window);
    m_window->setProperty("bubbleUrl", QUrl::fromLocalFile(m_folder.filePath("TestBubble.qml")));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.data()));
}

void TestZBubbleControls::cleanup()
{
    ZPopup::closeAllPopups();
    m_window.reset();
}

void TestZBubbleControls::opensAtAnchorAndClosesOnPressOutside()
{
    QQuickItem *opener = child("opener");
    QQuickItem *bubble = child("bubble");
    QVERIFY(opener && bubble);
    QVERIFY(!bubble->isVisible());

    QTest::mouseClick(m_window.data(), Qt::LeftButton, {}, centreOf(opener));
    ZPopup *popup = openPopup();
    QVERIFY(popup);
    QVERIFY(bubble->property("isPopup").toBool());
    QVERIFY(bubble->isVisible());
    QCOMPARE(bubble->window(), popup);
    QCOMPARE(popup->geometry(), QRect(m_window->mapToGlobal(QPoint(20, 50)), QSize(120, 80)));
    QVERIFY(QTest::qWaitForWindowExposed(popup));

    // A click inside reaches the bubble's content and leaves it open.
    clickPopupAt(popup, QPoint(80, 90));
    QCOMPARE(m_window->property("insideClicks").toInt(), 1);
    QVERIFY(popup->isVisible());

    // A press outside closes it and goes on to the button below.
    const QPoint other = centreOf(child("other"));
    QTest::mousePress(popup, Qt::LeftButton, {}, across(m_window.data(), popup, other));
    QVERIFY(ZPopup::openPopups().isEmpty());
    QVERIFY(!bubble->property("isPopup").toBool());
    QVERIFY(!bubble->isVisible());
    QCOMPARE(m_window->property("dismissals").toInt(), 1);
    QTest::mouseRelease(m_window.data(), Qt::LeftButton, {}, other);
    QCOMPARE(m_window->property("otherClicks").toInt(), 1);

    // It opens again from its opener.
    QTest::mouseClick(m_window.data(), Qt::LeftButton, {}, centreOf(opener));
    QVERIFY(openPopup());
    QVERIFY(bubble->isVisible());
}

void TestZBubbleControls::pressOnOpenerClosesWithoutReopening()
{
    QQuickItem *opener = child("opener");
    QQuickItem *bubble = child("bubble");
    QTest::mouseClick(m_window.data(), Qt::LeftButton, {}, centreOf(opener));
    ZPopup *popup = openPopup();
    QVERIFY(popup);

    // The press lands on the opener outside the bubble: the bubble closes, and the click that
    // the opener then completes does not open it again.
    QTest::mousePress(popup, Qt::LeftButton, {}, across(m_window.data(), popup, centreOf(opener)));
    QVERIFY(ZPopup::openPopups().isEmpty());
    // The calls the bubble queued on closing run before the release, as between a user's
    // press and release.
    QCoreApplication::processEvents();
    QTest::mouseRelease(m_window.data(), Qt::LeftButton, {}, centreOf(opener));
    QVERIFY(ZPopup::openPopups().isEmpty());
    QVERIFY(!bubble->property("isPopup").toBool());

    // The next click opens it.
    QTest::mouseClick(m_window.data(), Qt::LeftButton, {}, centreOf(opener));
    QVERIFY(openPopup());

    // Closed by a press elsewhere, the next click on the opener opens it at once.
    popup = openPopup();
    QTest::mousePress(popup, Qt::LeftButton, {},
                      across(m_window.data(), popup, centreOf(child("other"))));
    QCoreApplication::processEvents();
    QTest::mouseRelease(m_window.data(), Qt::LeftButton, {}, centreOf(child("other")));
    QVERIFY(ZPopup::openPopups().isEmpty());
    QTest::mouseClick(m_window.data(), Qt::LeftButton, {}, centreOf(opener));
    QVERIFY(openPopup());
}

void TestZBubbleControls::arrowBubbleLoaderCreatesOnceAndPlaces()
{
    QObject *loader = m_window->findChild<QObject *>("arrowLoader");
    QQuickItem *box = child("box");
    QVERIFY(loader && box);
    QCOMPARE(loader->property("contentItem").value<QObject *>(), box);
    QSignalSpy created(loader, SIGNAL(created(QQuickItem *)));
    QVERIFY(created.isValid());

    QVERIFY(QMetaObject::invokeMethod(loader, "popup"));
    QCOMPARE(created.count(), 1);
    auto *bubble = created.first().first().value<QQuickItem *>();
    QVERIFY(bubble);
    QCOMPARE(loader->property("item").value<QObject *>(), bubble);
    ZPopup *popup = openPopup();
    QVERIFY(popup);
    // Under the box, moved by the offsets; the arrow points at the box's middle.
    QCOMPARE(popup->geometry(),
             QRect(m_window->mapToGlobal(QPoint(200 + 20, 100 + 60 - 10)), QSize(200, 150)));
    QCOMPARE(bubble->property("arrowOffset").toDouble(), 40.0 - 20.0);
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    saveShot(popup, QStringLiteral("ztoparrowbubble.png"));

    bubble->metaObject()->invokeMethod(bubble, "dismissPopup");
    QVERIFY(ZPopup::openPopups().isEmpty());

    // The second popup reuses the bubble, with the arrow offset the loader names.
    loader->setProperty("arrowOffset", 85);
    QVERIFY(QMetaObject::invokeMethod(loader, "popup"));
    QCOMPARE(created.count(), 1);
    QVERIFY(openPopup());
    QCOMPARE(bubble->property("arrowOffset").toDouble(), 85.0);
}

// A bubble that would stand out past the screen's right edge moves left until it fits; its
// arrow still points at the box's middle.
void TestZBubbleControls::arrowBubbleLoaderStaysOnScreen()
{
    QObject *loader = m_window->findChild<QObject *>("arrowLoader");
    QQuickItem *box = child("box");
    QVERIFY(loader && box);
    const QRect screen = m_window->screen()->geometry();
    // The box's right edge 20 pixels inside the screen's: the bubble (200 wide, 20 right of
    // the box's left edge) would end 100 pixels past it.
    box->setX(m_window->mapFromGlobal(QPoint(screen.right() + 1 - 20 - 80, 0)).x());
    QVERIFY(QMetaObject::invokeMethod(loader, "popup"));
    ZPopup *popup = openPopup();
    QVERIFY(popup);
    QCOMPARE(popup->geometry().right(), screen.right());
    QCOMPARE(popup->geometry().width(), 200);
    auto *bubble = loader->property("item").value<QQuickItem *>();
    QVERIFY(bubble);
    const int boxMiddle = box->mapToGlobal(QPointF(40, 0)).toPoint().x();
    QCOMPARE(popup->geometry().left() + bubble->property("arrowOffset").toInt(), boxMiddle);
}

void TestZBubbleControls::dropDownButtonOpensItsBubble()
{
    QQuickItem *button = child("dropDown");
    QVERIFY(button);
    QTest::mouseClick(m_window.data(), Qt::LeftButton, {}, centreOf(button));
    ZPopup *popup = openPopup();
    QVERIFY(popup);
    auto *bubble = button->property("bubble").value<QQuickItem *>();
    QVERIFY(bubble);
    // Under the button, as wide as bubbleWidth.
    QCOMPARE(
        popup->geometry(),
        QRect(m_window->mapToGlobal(QPoint(300, 200 + int(button->height()))), QSize(150, 150)));

    // A click on the button while it is open closes it.
    QTest::mousePress(popup, Qt::LeftButton, {}, across(m_window.data(), popup, centreOf(button)));
    QCoreApplication::processEvents();
    QTest::mouseRelease(m_window.data(), Qt::LeftButton, {}, centreOf(button));
    QVERIFY(ZPopup::openPopups().isEmpty());

    QTest::mouseClick(m_window.data(), Qt::LeftButton, {}, centreOf(button));
    QVERIFY(openPopup());
    QCOMPARE(button->property("bubble").value<QQuickItem *>(), bubble);
}

void TestZBubbleControls::calendarOpensLeftOfPointAndReportsDay()
{
    QQuickItem *calendarBubble = child("calendar");
    QVERIFY(calendarBubble);
    QVERIFY(QMetaObject::invokeMethod(calendarBubble, "showNew", Q_ARG(QVariant, 500),
                                      Q_ARG(QVariant, 60)));
    ZPopup *popup = openPopup();
    QVERIFY(popup);
    // Its right edge at x.
    QCOMPARE(popup->geometry(),
             QRect(m_window->mapToGlobal(QPoint(20 + 500 - 300, 20 + 60)), QSize(300, 300)));
    QVERIFY(QTest::qWaitForWindowExposed(popup));

    saveShot(popup, QStringLiteral("zcalendarbubble.png"));

    // A click on a day in the middle of the month grid closes the bubble and reports that day.
    const QPoint day = across(popup, m_window.data(), QPoint(150, 190));
    clickPopupAt(popup, day);
    QVERIFY(ZPopup::openPopups().isEmpty());
    const QVariant picked = calendarBubble->property("picked");
    QVERIFY2(picked.isValid() && !picked.isNull(), "the callback got no date");
    const QDate date = picked.toDateTime().date();
    QVERIFY(date.isValid());
    QCOMPARE(date, calendarBubble->property("currentDate").toDateTime().date());
}

void TestZBubbleControls::commonMenuPopsUpItsEntries()
{
    QScopedPointer<QObject> menu(
        m_core.createQml("import QtQuick 2.5\n"
                         "import QtQuick.Controls 1.4\n"
                         "import Zekra 1.0\n"
                         "ZCommonMenu {\n"
                         "    MenuItem { text: 'First'; shortcut: 'Ctrl+F' }\n"
                         "    MenuSeparator {}\n"
                         "    MenuItem { text: 'Second'; enabled: false }\n"
                         "}\n"));
    QVERIFY(menu);
    QVERIFY(!menu->property("__popupVisible").toBool());
    menu->setProperty("__visualItem", QVariant::fromValue<QObject *>(m_window->contentItem()));
    QVERIFY(QMetaObject::invokeMethod(menu.data(), "__popup", Q_ARG(QRectF, QRectF(30, 30, 0, 0))));
    QTRY_VERIFY(menu->property("__popupVisible").toBool());
    QWindow *popup = nullptr;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window != m_window.data() && window->transientParent())
            popup = window;
    }
    QVERIFY(popup);
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    if (auto *quick = qobject_cast<QQuickWindow *>(popup))
        saveShot(quick, QStringLiteral("zcommonmenu.png"));
    QVERIFY(QMetaObject::invokeMethod(menu.data(), "__dismissMenu"));
    QTRY_VERIFY(!menu->property("__popupVisible").toBool());
}

ZEKRA_TEST_MAIN(TestZBubbleControls)
#include "tst_zbubblecontrols.moc"
