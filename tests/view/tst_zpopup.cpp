// The popup window: where it opens, how it takes and hands back the grab, which outside
// events close it or reach the window below, nested popups, its size, and popups or grab
// windows destroyed while open. Input goes through the windows as a user's would; the tests
// do not rely on the display server's grabs (the events are sent to the popup itself).
#include "ZPageViewFixture.h"
#include "ZekraTestMain.h"

#include "document/ZStage.h"
#include "view/ZExplorer.h"
#include "view/ZPopup.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>

#include <memory>

namespace {

// The mouse events that reach a window, as the window gets them.
class MouseRecorder : public QObject
{
public:
    struct Entry
    {
        QEvent::Type type;
        QPointF pos;
        bool spontaneous;
    };

    explicit MouseRecorder(QWindow *window) { window->installEventFilter(this); }

    QList<Entry> entries;

    int count(QEvent::Type type) const
    {
        int n = 0;
        for (const Entry &entry : entries)
            n += entry.type == type ? 1 : 0;
        return n;
    }
    Entry last(QEvent::Type type) const
    {
        for (int i = entries.size() - 1; i >= 0; --i) {
            if (entries.at(i).type == type)
                return entries.at(i);
        }
        return { QEvent::None, QPointF(), false };
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            entries.append({ event->type(), static_cast<QMouseEvent *>(event)->localPos(),
                             event->spontaneous() });
            break;
        default:
            break;
        }
        return false;
    }
};

// A point of window from in the coordinates of window to.
QPoint across(const QWindow *from, const QWindow *to, const QPoint &point)
{
    return to->mapFromGlobal(from->mapToGlobal(point));
}

} // namespace

class TestZPopup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_fixture.start()); }
    void cleanupTestCase() { m_fixture.stop(); }
    void init()
    {
        // A button of the main window that popups open from.
        m_anchor.reset(item("import QtQuick 2.0\n"
                            "MouseArea { x: 200; y: 150; width: 100; height: 40; z: 10 }\n"));
        QVERIFY(m_anchor);
        m_anchor->setParentItem(window()->contentItem());
    }
    void cleanup()
    {
        m_fixture.reset();
        m_anchor.reset();
    }

    void opensAtAnchorAndSwallowsOpeningRelease()
    {
        std::unique_ptr<QQuickItem> content(clickCounter(120, 80));
        ZPopup popup;
        QSignalSpy geometry(&popup, &ZPopup::geometryChanged);
        popup.setParentItem(m_anchor.get());
        QCOMPARE(popup.transientParent(), window());
        popup.setPopupContentItem(content.get());
        QCOMPARE(content->parentItem(), popup.contentItem());

        // The user presses the button at (11, 21) of its own, and the popup opens at (10, 20),
        // under the pointer.
        const QPoint pressed(211, 171);
        QTest::mousePress(window(), Qt::LeftButton, {}, pressed);
        QCOMPARE(window()->mouseGrabberItem(), m_anchor.get());
        popup.show(10, 20);
        QCOMPARE(popup.geometry(),
                 QRect(window()->geometry().topLeft() + QPoint(210, 170), QSize(120, 80)));
        QCOMPARE(geometry.count(), 1);
        QVERIFY(popup.isVisible());
        // The button no longer follows the drag; the popup holds the grab.
        QVERIFY(!window()->mouseGrabberItem());
        QCOMPARE(ZPopup::openPopups(), QList<ZPopup *>({ &popup }));
        QCOMPARE(ZPopup::currentGrabWindow(), &popup);

        // The release of the opening click comes without a move: dropped. (Sent before
        // the window system's own events are read: they carry the real pointer of the test
        // display, which is elsewhere.)
        QTest::mouseRelease(&popup, Qt::LeftButton, {}, across(window(), &popup, pressed));
        QCOMPARE(content->property("presses").toInt(), 0);
        QCOMPARE(content->property("clicks").toInt(), 0);
        QVERIFY(popup.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&popup));

        // A later click reaches the item under the pointer, which reacts on release.
        QTest::mouseMove(&popup, QPoint(30, 30));
        QTest::mouseClick(&popup, Qt::LeftButton, {}, QPoint(30, 30));
        QCOMPARE(content->property("clicks").toInt(), 1);
        QVERIFY(popup.isVisible());
    }

    // What the screen shows: the popup's content at the anchor point, over the main window.
    void drawnAtItsPlaceOnScreen()
    {
        std::unique_ptr<QQuickItem> content(
            item("import QtQuick 2.0\n"
                 "Rectangle {\n"
                 "    width: 120; height: 80; color: '#ff0000'\n"
                 "    Rectangle { width: 20; height: 20; color: '#0000ff' }\n"
                 "}\n"));
        QVERIFY(content);
        ZPopup popup;
        popup.setParentItem(m_anchor.get());
        popup.setPopupContentItem(content.get());
        popup.show(10, 20);
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        QScreen *screen = popup.screen();
        QVERIFY(screen);
        const QPoint origin = window()->mapToGlobal(QPoint(210, 170));
        QImage shot;
        const auto colourAt = [&](const QPoint &offset) {
            return shot.pixelColor(origin + offset - screen->geometry().topLeft()).name();
        };
        QTRY_VERIFY_WITH_TIMEOUT((shot = screen->grabWindow(0).toImage(),
                                  colourAt(QPoint(5, 5)) == QLatin1String("#0000ff") &&
                                      colourAt(QPoint(60, 60)) == QLatin1String("#ff0000")),
                                 5000);
        // Just outside the popup the main window shows.
        QVERIFY(colourAt(QPoint(60, 85)) != QLatin1String("#ff0000"));
        QVERIFY(colourAt(QPoint(125, 60)) != QLatin1String("#ff0000"));

        const QString folder = qEnvironmentVariableIsSet("ZEKRA_SCREENSHOT_DIR")
            ? qEnvironmentVariable("ZEKRA_SCREENSHOT_DIR")
            : QDir::currentPath();
        const QString path = QDir(folder).filePath(QStringLiteral("zpopup.png"));
        QVERIFY(shot.save(path));
        qInfo("screenshot: %s", qPrintable(path));
    }

    // How the interface uses it: a popup made in QML, with its content, opened at a point of
    // an anchor and reacting to its dismissal.
    void fromQml()
    {
        std::unique_ptr<QObject> object(m_fixture.core().createQml(
            "import QtQuick 2.0\nimport Zekra 1.0\n"
            "ZPopup {\n"
            "    property int dismissals: 0\n"
            "    canPassEvent: false\n"
            "    popupContentItem: Rectangle { width: 90; height: 40; color: 'white' }\n"
            "    onPopupDismissed: dismissals++\n"
            "    function open(anchor) { parentItem = anchor; show(10, 20) }\n"
            "    function openAt(x) { show(x) }\n"
            "}\n"));
        auto *popup = qobject_cast<ZPopup *>(object.get());
        QVERIFY(popup);
        QVERIFY(!popup->canPassEvent());
        QVERIFY(QMetaObject::invokeMethod(
            popup, "open", Q_ARG(QVariant, QVariant::fromValue<QObject *>(m_anchor.get()))));
        QCOMPARE(popup->parentItem(), m_anchor.get());
        QCOMPARE(popup->geometry(),
                 QRect(window()->geometry().topLeft() + QPoint(210, 170), QSize(90, 40)));
        QCOMPARE(ZPopup::openPopups(), QList<ZPopup *>({ popup }));
        QVERIFY(QMetaObject::invokeMethod(popup, "openAt", Q_ARG(QVariant, 30)));
        QCOMPARE(popup->position(), window()->geometry().topLeft() + QPoint(230, 150));
        ZPopup::closeAllPopups();
        QCOMPARE(popup->property("dismissals").toInt(), 1);
    }

    void outsidePressCloses_data()
    {
        QTest::addColumn<bool>("canPassEvent");
        QTest::newRow("passed on") << true;
        QTest::newRow("kept") << false;
    }

    // Also right after opening: one press closes the popup and, when allowed, presses the
    // window below at the same screen point.
    void outsidePressCloses()
    {
        QFETCH(bool, canPassEvent);
        std::unique_ptr<QQuickItem> content(clickCounter(120, 80));
        ZPopup popup;
        popup.setParentItem(m_anchor.get());
        popup.setPopupContentItem(content.get());
        popup.setCanPassEvent(canPassEvent);
        QSignalSpy dismissed(&popup, &ZPopup::popupDismissed);
        popup.show(0, 0);
        MouseRecorder below(window());

        const QPoint outside(600, 500);
        QTest::mousePress(&popup, Qt::LeftButton, {}, across(window(), &popup, outside));
        QCOMPARE(dismissed.count(), 1);
        QVERIFY(!popup.isVisible());
        QVERIFY(ZPopup::openPopups().isEmpty());
        QCOMPARE(below.count(QEvent::MouseButtonPress), canPassEvent ? 1 : 0);
        if (canPassEvent) {
            const MouseRecorder::Entry press = below.last(QEvent::MouseButtonPress);
            QCOMPARE(press.pos, QPointF(outside));
            QVERIFY(!press.spontaneous);
        }
        QCOMPARE(content->property("presses").toInt(), 0);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, outside);
    }

    void outsideReleaseClosesOnlyAfterMove()
    {
        std::unique_ptr<QQuickItem> content(clickCounter(120, 80));
        ZPopup popup;
        popup.setParentItem(m_anchor.get());
        popup.setPopupContentItem(content.get());
        QSignalSpy dismissed(&popup, &ZPopup::popupDismissed);

        // Opened by a press away from the popup: the release comes outside, without a move.
        const QPoint pressed(600, 500);
        QTest::mousePress(window(), Qt::LeftButton, {}, pressed);
        popup.show(0, 0);
        MouseRecorder below(window());
        QTest::mouseRelease(&popup, Qt::LeftButton, {}, across(window(), &popup, pressed));
        QCOMPARE(dismissed.count(), 0);
        QVERIFY(popup.isVisible());
        QCOMPARE(below.count(QEvent::MouseButtonRelease), 1);

        // After a move, a release outside closes it.
        const QPoint later(650, 520);
        QTest::mouseMove(&popup, across(window(), &popup, later));
        QCOMPARE(dismissed.count(), 0);
        QTest::mouseRelease(&popup, Qt::LeftButton, {}, across(window(), &popup, later));
        QCOMPARE(dismissed.count(), 1);
        QVERIFY(!popup.isVisible());
    }

    void movesOutside_data()
    {
        QTest::addColumn<bool>("canMoveEventOut");
        QTest::newRow("passed on") << true;
        QTest::newRow("kept") << false;
    }

    void movesOutside()
    {
        QFETCH(bool, canMoveEventOut);
        std::unique_ptr<QQuickItem> content(clickCounter(120, 80));
        ZPopup popup;
        popup.setParentItem(m_anchor.get());
        popup.setPopupContentItem(content.get());
        popup.setCanMoveEventOut(canMoveEventOut);
        popup.show(0, 0);
        MouseRecorder below(window());

        const QPoint outside(640, 480);
        QTest::mouseMove(&popup, across(window(), &popup, outside));
        QCOMPARE(below.count(QEvent::MouseMove), canMoveEventOut ? 1 : 0);
        if (canMoveEventOut) {
            // In the window's own coordinates.
            QCOMPARE(below.last(QEvent::MouseMove).pos, QPointF(outside));
        }
        QVERIFY(popup.isVisible());
    }

    // A popup opened from a popup: an outside press closes only the inner one, the outer one
    // gets the grab back and takes the rest of that click without closing; the next outside
    // press closes it too.
    void nestedPopups()
    {
        std::unique_ptr<QQuickItem> outerContent(clickCounter(200, 150));
        ZPopup outer;
        outer.setParentItem(m_anchor.get());
        outer.setPopupContentItem(outerContent.get());
        QSignalSpy outerDismissed(&outer, &ZPopup::popupDismissed);
        outer.show(0, 0);

        std::unique_ptr<QQuickItem> innerContent(clickCounter(100, 50));
        ZPopup inner;
        // Its anchor is a row of the outer popup.
        inner.setParentItem(outerContent.get());
        QCOMPARE(inner.transientParent(), &outer);
        inner.setPopupContentItem(innerContent.get());
        QSignalSpy innerDismissed(&inner, &ZPopup::popupDismissed);
        inner.show(150, 20);
        QCOMPARE(inner.geometry().topLeft(), outer.geometry().topLeft() + QPoint(150, 20));
        QCOMPARE(inner.previousGrabWindow(), &outer);
        QCOMPARE(ZPopup::currentGrabWindow(), &inner);
        QCOMPARE(ZPopup::openPopups(), QList<ZPopup *>({ &outer, &inner }));

        MouseRecorder below(window());
        const QPoint outside(700, 600);
        QTest::mousePress(&inner, Qt::LeftButton, {}, across(window(), &inner, outside));
        QCOMPARE(innerDismissed.count(), 1);
        QCOMPARE(outerDismissed.count(), 0);
        QVERIFY(!inner.isVisible());
        QVERIFY(outer.isVisible());
        QCOMPARE(ZPopup::currentGrabWindow(), &outer);
        QCOMPARE(ZPopup::openPopups(), QList<ZPopup *>({ &outer }));
        QCOMPARE(below.count(QEvent::MouseButtonPress), 0);

        // The release of the same click now comes to the outer popup.
        QTest::mouseRelease(&outer, Qt::LeftButton, {}, across(window(), &outer, outside));
        QCOMPARE(outerDismissed.count(), 0);
        QVERIFY(outer.isVisible());

        QTest::mousePress(&outer, Qt::LeftButton, {}, across(window(), &outer, outside));
        QCOMPARE(outerDismissed.count(), 1);
        QVERIFY(!outer.isVisible());
        QCOMPARE(below.count(QEvent::MouseButtonPress), 1);
        QVERIFY(ZPopup::openPopups().isEmpty());
        QTest::mouseRelease(window(), Qt::LeftButton, {}, outside);
    }

    // Moving the pointer from the inner popup over the outer one does not spoil the outer
    // popup's next outside click.
    void nestedMovesDoNotKeepOuterOpen()
    {
        std::unique_ptr<QQuickItem> outerContent(clickCounter(200, 150));
        ZPopup outer;
        outer.setParentItem(m_anchor.get());
        outer.setPopupContentItem(outerContent.get());
        outer.show(0, 0);
        std::unique_ptr<QQuickItem> innerContent(clickCounter(100, 50));
        ZPopup inner;
        inner.setParentItem(outerContent.get());
        inner.setPopupContentItem(innerContent.get());
        inner.show(150, 20);

        QTest::mouseMove(&inner, QPoint(-100, 40));
        inner.dismissPopup();
        QCOMPARE(ZPopup::currentGrabWindow(), &outer);
        const QPoint outside(700, 600);
        QTest::mousePress(&outer, Qt::LeftButton, {}, across(window(), &outer, outside));
        QVERIFY(!outer.isVisible());
        QTest::mouseRelease(window(), Qt::LeftButton, {}, outside);
    }

    void sizeFollowsContent()
    {
        std::unique_ptr<QQuickItem> content(
            item("import QtQuick 2.0\n"
                 "Item {\n"
                 "    width: childrenRect.width; height: childrenRect.height\n"
                 "    Rectangle { objectName: 'box'; width: 0; height: 0 }\n"
                 "}\n"));
        QVERIFY(content);
        ZPopup popup;
        popup.setParentItem(m_anchor.get());
        popup.setPopupContentItem(content.get());
        popup.show(5, 5);
        // A window is never narrower or lower than one pixel.
        QCOMPARE(popup.size(), QSize(1, 1));
        const QPoint position = popup.position();

        QSignalSpy geometry(&popup, &ZPopup::geometryChanged);
        QObject *box = content->findChild<QObject *>(QStringLiteral("box"));
        QVERIFY(box);
        box->setProperty("width", 200.4);
        box->setProperty("height", 60.6);
        QCOMPARE(popup.size(), QSize(200, 61));
        QCOMPARE(popup.position(), position);
        QVERIFY(geometry.count() >= 1);
    }

    void deactivationClosesAll()
    {
        std::unique_ptr<QQuickItem> outerContent(clickCounter(200, 150));
        ZPopup outer;
        outer.setParentItem(m_anchor.get());
        outer.setPopupContentItem(outerContent.get());
        outer.show(0, 0);
        ZPopup inner;
        inner.setParentItem(outerContent.get());
        inner.show(150, 20);
        ZPopup side;
        side.setParentItem(m_anchor.get());
        side.show(0, 60);
        QSignalSpy outerDismissed(&outer, &ZPopup::popupDismissed);
        QSignalSpy innerDismissed(&inner, &ZPopup::popupDismissed);
        QSignalSpy sideDismissed(&side, &ZPopup::popupDismissed);

        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(ZPopup::openPopups().size(), 3);

        // While the popup shown last waits for its activation, the application reported
        // inactive is the focus passing between the program's own windows (X11 takes it from
        // one window before it gives it to the next): the popups stay open.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        QCOMPARE(ZPopup::openPopups().size(), 3);
        QCOMPARE(outerDismissed.count() + innerDismissed.count() + sideDismissed.count(), 0);

        // Once it holds the focus, the application going inactive closes every popup.
        QTRY_COMPARE(QGuiApplication::focusWindow(), &side);
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        QCOMPARE(outerDismissed.count(), 1);
        QCOMPARE(innerDismissed.count(), 1);
        QCOMPARE(sideDismissed.count(), 1);
        QVERIFY(!outer.isVisible() && !inner.isVisible() && !side.isVisible());
        QVERIFY(ZPopup::openPopups().isEmpty());

        // closeAllPopups does the same for the open ones.
        outer.show(0, 0);
        side.show(0, 60);
        ZPopup::closeAllPopups();
        QCOMPARE(outerDismissed.count(), 2);
        QCOMPARE(sideDismissed.count(), 2);
        QVERIFY(!outer.isVisible() && !side.isVisible());
        QVERIFY(ZPopup::openPopups().isEmpty());
    }

    // While the popup is open its items have the keyboard; afterwards the window below has
    // it back.
    void keyboardGoesToThePopup()
    {
        QVERIFY(QTest::qWaitForWindowActive(window()));
        std::unique_ptr<QQuickItem> content(
            item("import QtQuick 2.0\n"
                 "FocusScope {\n"
                 "    width: 100; height: 30\n"
                 "    TextInput { objectName: 'input'; focus: true; anchors.fill: parent }\n"
                 "}\n"));
        QVERIFY(content);
        ZPopup popup;
        popup.setParentItem(m_anchor.get());
        popup.setPopupContentItem(content.get());
        popup.show(0, 0);
        QTRY_COMPARE(QGuiApplication::focusWindow(), &popup);
        QObject *input = content->findChild<QObject *>(QStringLiteral("input"));
        QVERIFY(input);
        QTRY_VERIFY(input->property("activeFocus").toBool());
        QTest::keyClick(&popup, Qt::Key_A);
        QTest::keyClick(&popup, Qt::Key_B);
        QCOMPARE(input->property("text").toString(), QStringLiteral("ab"));

        popup.dismissPopup();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window());
    }

    // The outer popup (the inner one's grab window and transient parent) is destroyed while
    // both are open; then the inner one is.
    void destroyedWhileOpen()
    {
        std::unique_ptr<QQuickItem> outerContent(clickCounter(200, 150));
        auto outer = std::make_unique<ZPopup>();
        outer->setParentItem(m_anchor.get());
        outer->setPopupContentItem(outerContent.get());
        outer->show(0, 0);
        auto inner = std::make_unique<ZPopup>();
        inner->setParentItem(outerContent.get());
        inner->show(150, 20);
        QCOMPARE(inner->previousGrabWindow(), outer.get());

        outer.reset();
        QVERIFY(!inner->previousGrabWindow());
        QVERIFY(!inner->transientParent());
        QCOMPARE(ZPopup::openPopups(), QList<ZPopup *>({ inner.get() }));
        QCOMPARE(ZPopup::currentGrabWindow(), inner.get());
        // An outside press still closes it, with no window to pass it to.
        QSignalSpy dismissed(inner.get(), &ZPopup::popupDismissed);
        QTest::mousePress(inner.get(), Qt::LeftButton, {}, QPoint(-50, -50));
        QCOMPARE(dismissed.count(), 1);
        QVERIFY(!ZPopup::currentGrabWindow());
        QTest::mouseRelease(inner.get(), Qt::LeftButton, {}, QPoint(-50, -50));

        // An open popup destroyed: it leaves the set, and the grab goes back to the popup it
        // was opened from.
        auto first = std::make_unique<ZPopup>();
        first->setParentItem(m_anchor.get());
        first->setPopupContentItem(outerContent.get());
        first->show(0, 0);
        inner->setParentItem(outerContent.get());
        inner->show(150, 20);
        QCOMPARE(ZPopup::openPopups(), QList<ZPopup *>({ first.get(), inner.get() }));
        inner.reset();
        QCOMPARE(ZPopup::openPopups(), QList<ZPopup *>({ first.get() }));
        QCOMPARE(ZPopup::currentGrabWindow(), first.get());
        ZPopup::closeAllPopups();
        first.reset();
        QVERIFY(!ZPopup::currentGrabWindow());
        QVERIFY(ZPopup::openPopups().isEmpty());
    }

    // A receiver of popupDismissed may destroy the popup, or another open popup, at once.
    void destroyedWhileDismissed()
    {
        auto *first = new ZPopup();
        auto *second = new ZPopup();
        QPointer<ZPopup> firstGuard(first);
        QPointer<ZPopup> secondGuard(second);
        for (ZPopup *popup : { first, second })
            popup->setParentItem(m_anchor.get());
        connect(first, &ZPopup::popupDismissed, this, [first, second] {
            delete second;
            delete first;
        });
        first->show(0, 0);
        second->show(0, 60);
        QCOMPARE(ZPopup::openPopups().size(), 2);
        ZPopup::closeAllPopups();
        QVERIFY(!firstGuard && !secondGuard);
        QVERIFY(ZPopup::openPopups().isEmpty());
        QVERIFY(!ZPopup::currentGrabWindow());
    }

private:
    QQuickView *window() const { return m_fixture.window(); }

    QQuickItem *item(const QByteArray &source)
    {
        return qobject_cast<QQuickItem *>(m_fixture.core().createQml(source));
    }

    // A content item that counts the presses and clicks it gets.
    QQuickItem *clickCounter(int width, int height)
    {
        return item(QByteArray("import QtQuick 2.0\n"
                               "MouseArea {\n"
                               "    property int presses: 0\n"
                               "    property int clicks: 0\n"
                               "    width: ") +
                    QByteArray::number(width) + "; height: " + QByteArray::number(height) +
                    "\n    onPressed: presses++\n    onClicked: clicks++\n}\n");
    }

    ZPageViewFixture m_fixture;
    std::unique_ptr<QQuickItem> m_anchor;
};

ZEKRA_TEST_MAIN(TestZPopup)
#include "tst_zpopup.moc"
