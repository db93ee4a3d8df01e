// The slider of module "Zekra" in a window on the running core, driven by the mouse and keys:
// values on the step grid within the limits, one edit start time per press and drag or held
// key and a new one for the next, and the handle back on the owner's value after an edit the
// owner did not take.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopedPointer>
#include <QSignalSpy>

namespace {

// The groove spans x 25 to 225 of the window (the handle is 10 wide): 0.005 per pixel.
const QByteArray kScene = R"(
import QtQuick 2.5
import QtQuick.Window 2.2
import Zekra 1.0

Window {
    width: 300
    height: 100
    visible: true
    property real value: 0.2
    property bool takesValues: true
    property alias slider: slider

    ZSlider {
        id: slider
        x: 20; y: 20; width: 210; height: 18
        minimumValue: 0
        maximumValue: 1
        stepSize: 0.01
        bindingValue: value
        onUpdateValue: if (takesValues) value = newValue
    }
}
)";

QPoint at(double value)
{
    return QPoint(25 + qRound(value * 200), 29);
}

} // namespace

class TestZSlider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void dragIsOneEditOnTheGrid();
    void heldKeyIsOneEdit();
    void refusedEditShowsOwnersValue();

private:
    QObject *slider() const { return m_window->property("slider").value<QObject *>(); }
    void sendKey(QEvent::Type type, bool autoRepeat);

    ZekraCoreFixture m_core;
    QScopedPointer<QQuickWindow> m_window;
};

void TestZSlider::initTestCase()
{
    QVERIFY(m_core.start());
    m_window.reset(qobject_cast<QQuickWindow *>(m_core.createQml(kScene)));
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.data()));
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.data()));
}

void TestZSlider::cleanupTestCase()
{
    m_window.reset();
    m_core.stop();
}

void TestZSlider::sendKey(QEvent::Type type, bool autoRepeat)
{
    QKeyEvent event(type, Qt::Key_Right, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(m_window.data(), &event);
}

void TestZSlider::dragIsOneEditOnTheGrid()
{
    QSignalSpy spy(slider(), SIGNAL(updateValue(QVariant, QVariant)));
    QTest::mousePress(m_window.data(), Qt::LeftButton, Qt::NoModifier, at(0.5));
    QTest::mouseMove(m_window.data(), at(0.75) + QPoint(1, 0));
    QTest::mouseMove(m_window.data(), QPoint(290, 29));
    QTest::mouseRelease(m_window.data(), Qt::LeftButton, Qt::NoModifier, QPoint(290, 29));

    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy.at(0).at(0).toDouble(), 0.5);
    QCOMPARE(spy.at(1).at(0).toDouble(), 0.76);
    QCOMPARE(spy.at(2).at(0).toDouble(), 1.0);
    QCOMPARE(spy.at(0).at(1).userType(), int(QMetaType::Double));
    QCOMPARE(spy.at(1).at(1), spy.at(0).at(1));
    QCOMPARE(spy.at(2).at(1), spy.at(0).at(1));

    // The next press starts another edit; left of the groove it stops at the minimum.
    QTest::mousePress(m_window.data(), Qt::LeftButton, Qt::NoModifier, QPoint(21, 29));
    QTest::mouseRelease(m_window.data(), Qt::LeftButton, Qt::NoModifier, QPoint(21, 29));
    QCOMPARE(spy.size(), 4);
    QCOMPARE(spy.last().at(0).toDouble(), 0.0);
    QVERIFY(spy.last().at(1).toDouble() > spy.first().at(1).toDouble());
}

void TestZSlider::heldKeyIsOneEdit()
{
    m_window->setProperty("value", 0.3);
    QSignalSpy spy(slider(), SIGNAL(updateValue(QVariant, QVariant)));
    QTest::mouseClick(m_window.data(), Qt::LeftButton, Qt::NoModifier, at(0.3));
    QCOMPARE(spy.size(), 0); // a press on the value itself changes nothing
    QVERIFY(qobject_cast<QQuickItem *>(slider())->hasActiveFocus());

    sendKey(QEvent::KeyPress, false);
    sendKey(QEvent::KeyRelease, true);
    sendKey(QEvent::KeyPress, true);
    sendKey(QEvent::KeyRelease, false);
    sendKey(QEvent::KeyPress, false);
    sendKey(QEvent::KeyRelease, false);
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy.at(0).at(0).toDouble(), 0.31);
    QCOMPARE(spy.at(1).at(0).toDouble(), 0.32);
    QCOMPARE(spy.at(2).at(0).toDouble(), 0.33);
    QCOMPARE(spy.at(1).at(1), spy.at(0).at(1));
    QVERIFY(spy.at(2).at(1).toDouble() > spy.at(0).at(1).toDouble());
}

void TestZSlider::refusedEditShowsOwnersValue()
{
    m_window->setProperty("value", 0.2);
    m_window->setProperty("takesValues", false);
    QTest::mousePress(m_window.data(), Qt::LeftButton, Qt::NoModifier, at(0.6));
    QCOMPARE(slider()->property("__value").toDouble(), 0.6);
    QTest::mouseRelease(m_window.data(), Qt::LeftButton, Qt::NoModifier, at(0.6));
    m_window->setProperty("takesValues", true);
    QCOMPARE(slider()->property("__value").toDouble(), 0.2);
    // And it follows the owner's value again.
    m_window->setProperty("value", 0.4);
    QCOMPARE(slider()->property("__value").toDouble(), 0.4);
}

ZEKRA_TEST_MAIN(TestZSlider)
#include "tst_zslider.moc"
