// The keyboard focus keeper: a Qt Quick window that takes the focus straight from a popup of
// another window (a file dialog's completion list that went with its dialog) gets its focused
// item back, so Enter reaches a message shown right after a file dialog; a window whose own
// popup closed keeps its focus as it was.
#include "ZekraTestMain.h"

#include "ZWindowFocus.h"

#include <QFocusEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace {
const char kDialog[] = R"(
import QtQuick 2.5
import QtQuick.Window 2.2

Window {
    id: dialog
    property int returns: 0
    width: 240
    height: 120
    FocusScope {
        objectName: "keys"
        anchors.fill: parent
        focus: true
        Keys.onReturnPressed: dialog.returns += 1
        Item {
            objectName: "field"
            focus: true
        }
    }
}
)";

// The focus leaves the window (for a popup, or for another window) and comes back from a
// popup, as QGuiApplication reports it.
void handOver(QWindow *window, Qt::FocusReason outReason)
{
    QFocusEvent out(QEvent::FocusOut, outReason);
    QCoreApplication::sendEvent(window, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(window, &in);
}
} // namespace

class TestZWindowFocus : public QObject
{
    Q_OBJECT

private slots:
    void focusFromAPopup_data();
    void focusFromAPopup();
};

void TestZWindowFocus::focusFromAPopup_data()
{
    QTest::addColumn<int>("outReason");
    QTest::addColumn<bool>("qtKeepsFocus");

    // Without help Qt Quick leaves the content unfocused: the fault this mends.
    QTest::newRow("from another window's popup") << int(Qt::ActiveWindowFocusReason) << false;
    QTest::newRow("back from its own popup") << int(Qt::PopupFocusReason) << true;
}

void TestZWindowFocus::focusFromAPopup()
{
    QFETCH(int, outReason);
    QFETCH(bool, qtKeepsFocus);

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kDialog, QUrl(QStringLiteral("qrc:/test/Dialog.qml")));
    std::unique_ptr<QQuickWindow> dialog(qobject_cast<QQuickWindow *>(component.create()));
    QVERIFY2(dialog, qPrintable(component.errorString()));
    auto *field = dialog->findChild<QQuickItem *>(QStringLiteral("field"));
    QVERIFY(field);
    dialog->show();
    dialog->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    QTRY_COMPARE(dialog->activeFocusItem(), field);

    handOver(dialog.get(), Qt::FocusReason(outReason));
    QCOMPARE(dialog->activeFocusItem() == field, qtKeepsFocus);

    ZWindowFocus focus(nullptr);
    handOver(dialog.get(), Qt::FocusReason(outReason));
    QCOMPARE(dialog->activeFocusItem(), field);
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    QCOMPARE(dialog->property("returns").toInt(), 1);
}

ZEKRA_TEST_MAIN(TestZWindowFocus)
#include "tst_zwindowfocus.moc"
