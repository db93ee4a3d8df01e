// The number input of module "Zekra" in a window on the running core, driven by mouse and keys
// as a user drives it: values clamped to the limits, one edit start time for each drag, wheel
// turn or held key and a new one for the next, false for a typed value, the main window's
// focusInputItem while the field holds the keyboard focus, and the undo and redo keys.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"

#include <QKeyEvent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QUndoStack>
#include <QWheelEvent>

namespace {

// The owner binds the field to its value and takes every value sent, as the property strip
// does; "other" takes the focus when pressed. zMainWindow stands in for the main window.
const QByteArray kScene = R"(
import QtQuick 2.5
import QtQuick.Window 2.2
import Zekra 1.0

Window {
    width: 400
    height: 200
    visible: true
    property string value: "50"
    property alias input: field
    property alias other: other

    ZIntInput {
        id: field
        x: 20; y: 20; width: 120; height: 24
        text: value
        minimumValue: 0
        maximumValue: 100
        onUpdateValue: value = String(newValue)
    }
    Rectangle {
        id: other
        x: 200; y: 100; width: 100; height: 50
        MouseArea { anchors.fill: parent; onPressed: other.forceActiveFocus() }
    }
}
)";

const QByteArray kMainWindow = R"(
import QtQuick 2.5
QtObject { property Item focusInputItem: null }
)";

const QPoint kField(60, 32);
const QPoint kOther(250, 125);

} // namespace

class TestZIntInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void dragSendsOneStartTimePerDragAndClamps();
    void typedValueIsClampedAndSentWithFalse_data();
    void typedValueIsClampedAndSentWithFalse();
    void untouchedFieldSendsNothing();
    void heldKeyIsOneEdit();
    void wheelTurnIsOneEdit();
    void measuredFieldShowsAndSendsPixels();
    void focusedFieldIsFocusInputItem();
    void undoKeys_data();
    void undoKeys();

private:
    QObject *input() const { return m_window->property("input").value<QObject *>(); }
    void setValue(const QString &value) { m_window->setProperty("value", value); }
    QString shown() const;
    void drag(int dx);
    void typeValue(const QString &text);
    void sendKey(QEvent::Type type, bool autoRepeat);
    void sendWheel(int angleY);

    ZekraCoreFixture m_core;
    QScopedPointer<QObject> m_mainWindow;
    QScopedPointer<QQuickWindow> m_window;
};

void TestZIntInput::initTestCase()
{
    QVERIFY(m_core.start());
    m_mainWindow.reset(m_core.createQml(kMainWindow));
    QVERIFY(m_mainWindow);
    m_core.engine()->rootContext()->setContextProperty(QStringLiteral("zMainWindow"),
                                                       m_mainWindow.data());
    m_window.reset(qobject_cast<QQuickWindow *>(m_core.createQml(kScene)));
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.data()));
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.data()));
}

void TestZIntInput::cleanupTestCase()
{
    m_window.reset();
    m_core.engine()->rootContext()->setContextProperty(QStringLiteral("zMainWindow"), nullptr);
    m_mainWindow.reset();
    m_core.stop();
}

void TestZIntInput::init()
{
    // Each case starts with the focus elsewhere and the value 50.
    QTest::mouseClick(m_window.data(), Qt::LeftButton, Qt::NoModifier, kOther);
    QTRY_VERIFY(!qobject_cast<QQuickItem *>(input())->hasActiveFocus());
    input()->setProperty("canSetMeasurement", false);
    setValue(QStringLiteral("50"));
    QCOMPARE(shown(), QStringLiteral("50"));
}

QString TestZIntInput::shown() const
{
    // The text the field shows is that of its TextInput.
    for (QQuickItem *item : qobject_cast<QQuickItem *>(input())->findChildren<QQuickItem *>()) {
        if (qstrcmp(item->metaObject()->className(), "QQuickTextInput") == 0)
            return item->property("text").toString();
    }
    return QString();
}

void TestZIntInput::drag(int dx)
{
    QTest::mousePress(m_window.data(), Qt::LeftButton, Qt::NoModifier, kField);
    // Past the 3-pixel threshold first; the value follows the distance from there.
    const int sign = dx < 0 ? -1 : 1;
    QTest::mouseMove(m_window.data(), kField + QPoint(4 * sign, 0));
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(m_window.data(), kField + QPoint(4 * sign + dx * step / 4, 0));
    QTest::mouseRelease(m_window.data(), Qt::LeftButton, Qt::NoModifier,
                        kField + QPoint(4 * sign + dx, 0));
}

void TestZIntInput::typeValue(const QString &text)
{
    QTest::mouseClick(m_window.data(), Qt::LeftButton, Qt::NoModifier, kField);
    QTRY_VERIFY(qobject_cast<QQuickItem *>(input())->hasActiveFocus());
    QTest::keyClick(m_window.data(), Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text)
        QTest::keyClick(m_window.data(), c.toLatin1());
    QTest::keyClick(m_window.data(), Qt::Key_Return);
}

void TestZIntInput::sendKey(QEvent::Type type, bool autoRepeat)
{
    QKeyEvent event(type, Qt::Key_Up, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(m_window.data(), &event);
}

void TestZIntInput::sendWheel(int angleY)
{
    QWheelEvent event(QPointF(kField), QPointF(m_window->mapToGlobal(kField)), QPoint(),
                      QPoint(0, angleY), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_window.data(), &event);
}

void TestZIntInput::dragSendsOneStartTimePerDragAndClamps()
{
    QSignalSpy spy(input(), SIGNAL(updateValue(QVariant, QVariant)));

    // Right by 80 pixels from 50: one step per pixel, stopped at the maximum.
    drag(80);
    QVERIFY(spy.size() >= 3);
    const QVariant firstTime = spy.first().at(1);
    QCOMPARE(firstTime.userType(), int(QMetaType::Double));
    QVERIFY(firstTime.toDouble() > 0);
    double previous = 50;
    for (const QList<QVariant> &sent : spy) {
        QCOMPARE(sent.at(1), firstTime);
        QVERIFY(sent.at(0).toDouble() > previous);
        previous = sent.at(0).toDouble();
    }
    QCOMPARE(spy.last().at(0).toDouble(), 100.0);
    QCOMPARE(shown(), QStringLiteral("100"));

    // The next drag is another edit; left past the minimum it stops at 0.
    spy.clear();
    drag(-150);
    QVERIFY(spy.size() >= 2);
    const QVariant secondTime = spy.first().at(1);
    QVERIFY(secondTime.toDouble() > firstTime.toDouble());
    for (const QList<QVariant> &sent : spy)
        QCOMPARE(sent.at(1), secondTime);
    QCOMPARE(spy.last().at(0).toDouble(), 0.0);
    QCOMPARE(shown(), QStringLiteral("0"));
    // A drag never leaves the field with the keyboard focus.
    QVERIFY(!qobject_cast<QQuickItem *>(input())->hasActiveFocus());
}

void TestZIntInput::typedValueIsClampedAndSentWithFalse_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("sent");

    QTest::newRow("inside") << "73" << 73.0;
    QTest::newRow("above maximum") << "250" << 100.0;
    QTest::newRow("below minimum") << "-5" << 0.0;
    QTest::newRow("limit") << "100" << 100.0;
}

void TestZIntInput::typedValueIsClampedAndSentWithFalse()
{
    QFETCH(QString, typed);
    QFETCH(double, sent);

    QSignalSpy spy(input(), SIGNAL(updateValue(QVariant, QVariant)));
    typeValue(typed);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).toDouble(), sent);
    QCOMPARE(spy.first().at(1), QVariant(false));
    QCOMPARE(shown(), QString::number(sent));
}

void TestZIntInput::untouchedFieldSendsNothing()
{
    QSignalSpy spy(input(), SIGNAL(updateValue(QVariant, QVariant)));
    // Focus in and out without typing, and typing put back with Escape.
    QTest::mouseClick(m_window.data(), Qt::LeftButton, Qt::NoModifier, kField);
    QTRY_VERIFY(qobject_cast<QQuickItem *>(input())->hasActiveFocus());
    QTest::mouseClick(m_window.data(), Qt::LeftButton, Qt::NoModifier, kOther);
    QTRY_VERIFY(!qobject_cast<QQuickItem *>(input())->hasActiveFocus());

    QTest::mouseClick(m_window.data(), Qt::LeftButton, Qt::NoModifier, kField);
    QTRY_VERIFY(qobject_cast<QQuickItem *>(input())->hasActiveFocus());
    QTest::keyClick(m_window.data(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_window.data(), '9');
    QTest::keyClick(m_window.data(), Qt::Key_Escape);
    QCOMPARE(shown(), QStringLiteral("50"));
    QTest::mouseClick(m_window.data(), Qt::LeftButton, Qt::NoModifier, kOther);
    QTRY_VERIFY(!qobject_cast<QQuickItem *>(input())->hasActiveFocus());
    QCOMPARE(spy.size(), 0);
}

void TestZIntInput::heldKeyIsOneEdit()
{
    QTest::mouseClick(m_window.data(), Qt::LeftButton, Qt::NoModifier, kField);
    QTRY_VERIFY(qobject_cast<QQuickItem *>(input())->hasActiveFocus());
    QSignalSpy spy(input(), SIGNAL(updateValue(QVariant, QVariant)));

    // A held key: the first press, then the presses and releases the key repeat makes.
    sendKey(QEvent::KeyPress, false);
    for (int i = 0; i < 3; ++i) {
        sendKey(QEvent::KeyRelease, true);
        sendKey(QEvent::KeyPress, true);
    }
    sendKey(QEvent::KeyRelease, false);
    QCOMPARE(spy.size(), 4);
    for (int i = 0; i < spy.size(); ++i) {
        QCOMPARE(spy.at(i).at(0).toDouble(), 51.0 + i);
        QCOMPARE(spy.at(i).at(1), spy.first().at(1));
    }
    QCOMPARE(spy.first().at(1).userType(), int(QMetaType::Double));

    // The next press is a new edit.
    sendKey(QEvent::KeyPress, false);
    sendKey(QEvent::KeyRelease, false);
    QCOMPARE(spy.size(), 5);
    QCOMPARE(spy.last().at(0).toDouble(), 55.0);
    QVERIFY(spy.last().at(1).toDouble() > spy.first().at(1).toDouble());
}

void TestZIntInput::wheelTurnIsOneEdit()
{
    QSignalSpy spy(input(), SIGNAL(updateValue(QVariant, QVariant)));
    sendWheel(120);
    sendWheel(120);
    sendWheel(-120);
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy.at(0).at(0).toDouble(), 51.0);
    QCOMPARE(spy.at(1).at(0).toDouble(), 52.0);
    QCOMPARE(spy.at(2).at(0).toDouble(), 51.0);
    QCOMPARE(spy.at(1).at(1), spy.at(0).at(1));
    QCOMPARE(spy.at(2).at(1), spy.at(0).at(1));

    // A pause ends the turn; the next notch starts a new edit.
    QTRY_COMPARE(input()->property("__editStart"), QVariant(false));
    sendWheel(120);
    QCOMPARE(spy.size(), 4);
    QVERIFY(spy.last().at(1).toDouble() > spy.first().at(1).toDouble());

    // Without enableWheel the field leaves the wheel alone.
    QTRY_COMPARE(input()->property("__editStart"), QVariant(false));
    input()->setProperty("enableWheel", false);
    sendWheel(120);
    input()->setProperty("enableWheel", true);
    QCOMPARE(spy.size(), 4);
}

void TestZIntInput::measuredFieldShowsAndSendsPixels()
{
    QObject *style = m_core.engine()->rootContext()->contextProperty("uiStyle").value<QObject *>();
    QVERIFY(style);
    const QVariant unit = style->property("currentMeasurement");
    style->setProperty("currentMeasurement", 1); // inch
    input()->setProperty("canSetMeasurement", true);
    setValue(QStringLiteral("96"));
    // At the document's 96 pixels per inch: 96 pixels show as one inch.
    const QString shownInches = shown();
    QSignalSpy spy(input(), SIGNAL(updateValue(QVariant, QVariant)));
    typeValue(QStringLiteral("0.5"));
    style->setProperty("currentMeasurement", unit);

    QCOMPARE(shownInches, QStringLiteral("1.00"));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).toDouble(), 48.0);
    QCOMPARE(spy.first().at(1), QVariant(false));
}

void TestZIntInput::focusedFieldIsFocusInputItem()
{
    QTest::mouseClick(m_window.data(), Qt::LeftButton, Qt::NoModifier, kField);
    QTRY_VERIFY(qobject_cast<QQuickItem *>(input())->hasActiveFocus());
    QCOMPARE(m_mainWindow->property("focusInputItem").value<QObject *>(), input());

    QTest::mouseClick(m_window.data(), Qt::LeftButton, Qt::NoModifier, kOther);
    QTRY_VERIFY(!qobject_cast<QQuickItem *>(input())->hasActiveFocus());
    QCOMPARE(m_mainWindow->property("focusInputItem").value<QObject *>(), nullptr);
}

void TestZIntInput::undoKeys_data()
{
    QTest::addColumn<bool>("modal");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<int>("index");
    QTest::newRow("typed value put back") << false << true << 1;
    QTest::newRow("document stepped back") << false << false << 0;
    QTest::newRow("typed value put back in a dialog") << true << true << 1;
    QTest::newRow("document left alone from a dialog") << true << false << 1;
}

// Ctrl+Z after an entered value: a value typed since is put back, else the document's history
// steps back, but not from a modal window (a dialog); the field never shows its own earlier
// text. Ctrl+Y then steps forward where Ctrl+Z stepped back.
void TestZIntInput::undoKeys()
{
    QFETCH(bool, modal);
    QFETCH(bool, typed);
    QFETCH(int, index);
    QVERIFY(document().create());
    history().modifyItemAttribute(document().mainStage(), QStringLiteral("opacity"), 0.5);
    QCOMPARE(history().undoStack()->index(), 1);
    m_window->setModality(modal ? Qt::ApplicationModal : Qt::NonModal);

    typeValue(QStringLiteral("73"));
    QCOMPARE(shown(), QStringLiteral("73"));
    if (typed)
        QTest::keyClick(m_window.data(), '9');
    QTest::keyClick(m_window.data(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shown(), QStringLiteral("73"));
    QCOMPARE(history().undoStack()->index(), index);
    QCOMPARE(document().mainStage()->opacity(), index == 1 ? 0.5 : 1.0);
    QTest::keyClick(m_window.data(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(history().undoStack()->index(), 1);
    QCOMPARE(shown(), QStringLiteral("73"));

    m_window->setModality(Qt::NonModal);
    document().close();
    QTRY_VERIFY(document().empty());
}

ZEKRA_TEST_MAIN(TestZIntInput)
#include "tst_zintinput.moc"
