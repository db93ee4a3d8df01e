// The text field of module "Zekra" in a window on the running core: a changed text is reported
// once when typing ends, Escape puts the text back, and a field edited by double click starts
// editing only on a double click while single clicks reach the mouse area beneath.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QScopedPointer>
#include <QSignalSpy>

namespace {

// Drives a real window with mouse and key events and checks what the field reports through
// updateValue and what it shows in its text. In the scene the owner writes newValue back to name,
// to which the text is bound, so a report makes a round trip. Both tests use the one window built
// in initTestCase, so name and rowClicks carry over from one to the next.
const QByteArray kScene = R"(
import QtQuick 2.5
import QtQuick.Window 2.2
import Zekra 1.0

Window {
    width: 300
    height: 120
    visible: true
    property string name: "Layer"
    property int rowClicks: 0
    property alias field: field
    property alias other: other

    MouseArea {
        x: 10; y: 10; width: 200; height: 24
        onClicked: rowClicks++
        ZTextInput {
            id: field
            anchors.fill: parent
            text: name
            maximumLength: 15
            doubleClickEditor: true
            onUpdateValue: name = newValue
        }
    }
    Rectangle {
        id: other
        x: 10; y: 60; width: 100; height: 40
        MouseArea { anchors.fill: parent; onPressed: other.forceActiveFocus() }
    }
}
)";

// Window coordinates: the field covers x 10 to 210 and y 10 to 34, so this point is at half its
// height.
const QPoint kField(60, 22);
// Inside the rectangle, x 10 to 110 and y 60 to 100, where a press takes the focus from the field.
const QPoint kOther(50, 80);

} // namespace

class TestZTextInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void doubleClickEditsAndReportsOnce();
    void escapePutsTextBack();

private:
    QQuickItem *field() const { return m_window->property("field").value<QQuickItem *>(); }
    void typeText(const QString &text);

    ZekraCoreFixture m_core;
    QScopedPointer<QQuickWindow> m_window;
};

void TestZTextInput::initTestCase()
{
    QVERIFY(m_core.start());
    // The cast gives null when the root object is no window, and the check below then stops before
    // the window is used.
    m_window.reset(qobject_cast<QQuickWindow *>(m_core.createQml(kScene)));
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.data()));
    // Items have active focus only while their window has the keyboard focus, which the focus
    // checks and the typed keys rely on.
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.data()));
}

void TestZTextInput::cleanupTestCase()
{
    // The window was built through the core, so it is destroyed before the core stops.
    m_window.reset();
    m_core.stop();
}

void TestZTextInput::typeText(const QString &text)
{
    // With everything selected, the first typed letter replaces the old text; otherwise "Sky"
    // would be added to "Layer".
    QTest::keyClick(m_window.data(), Qt::Key_A, Qt::ControlModifier);
    // For Latin-1 text only: toLatin1() gives 0 for other characters.
    for (const QChar c : text)
        QTest::keyClick(m_window.data(), c.toLatin1());
}

void TestZTextInput::doubleClickEditsAndReportsOnce()
{
    QSignalSpy spy(field(), SIGNAL(updateValue(QVariant, QVariant)));
    // A single click selects the row beneath and does not edit.
    QTest::mouseClick(m_window.data(), Qt::LeftButton, Qt::NoModifier, kField);
    QTRY_COMPARE(m_window->property("rowClicks").toInt(), 1);
    QVERIFY(!field()->hasActiveFocus());

    QTest::mouseDClick(m_window.data(), Qt::LeftButton, Qt::NoModifier, kField);
    QTRY_VERIFY(field()->hasActiveFocus());
    typeText(QStringLiteral("Sky"));
    // The text has changed by now, but nothing may be reported before Return ends the edit.
    QCOMPARE(spy.size(), 0);
    QTest::keyClick(m_window.data(), Qt::Key_Return);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).toString(), QStringLiteral("Sky"));
    QCOMPARE(spy.first().at(1), QVariant(false));
    QCOMPARE(field()->property("text").toString(), QStringLiteral("Sky"));
    QCOMPARE(field()->property("__editing"), QVariant(false));

    // The owner's later changes still show.
    m_window->setProperty("name", QStringLiteral("Ground"));
    QCOMPARE(field()->property("text").toString(), QStringLiteral("Ground"));
}

void TestZTextInput::escapePutsTextBack()
{
    // The name may still be the one an earlier test left in the shared window.
    m_window->setProperty("name", QStringLiteral("Layer"));
    QSignalSpy spy(field(), SIGNAL(updateValue(QVariant, QVariant)));
    QTest::mouseDClick(m_window.data(), Qt::LeftButton, Qt::NoModifier, kField);
    QTRY_VERIFY(field()->hasActiveFocus());
    typeText(QStringLiteral("Sea"));
    QTest::keyClick(m_window.data(), Qt::Key_Escape);
    QCOMPARE(field()->property("text").toString(), QStringLiteral("Layer"));
    QCOMPARE(field()->property("__editing"), QVariant(false));

    // Focus leaving with a changed text reports it.
    QTest::mouseDClick(m_window.data(), Qt::LeftButton, Qt::NoModifier, kField);
    QTRY_VERIFY(field()->hasActiveFocus());
    typeText(QStringLiteral("Sea"));
    QTest::mouseClick(m_window.data(), Qt::LeftButton, Qt::NoModifier, kOther);
    QTRY_VERIFY(!field()->hasActiveFocus());
    // The spy has listened since before Escape, so a single report also shows that the cancelled
    // edit reported nothing.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).toString(), QStringLiteral("Sea"));
}

ZEKRA_TEST_MAIN(TestZTextInput)
#include "tst_ztextinput.moc"
