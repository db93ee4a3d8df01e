// The dialog controls of module "Zekra" on the real core: the dialog loader creates its dialog
// on open, reports it, passes the argument on and destroys it when it hides; the warning
// dialog's buttons, cross and keys run the right callback after the dialog has hidden; the
// message box of the dialog set shows one OK button; the simple dialog and the dialog answer
// OK and cancel. Input goes to the dialog windows by mouse and keys.
#include "ZQuickItems.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A dialog that records how it was opened.
const QByteArray kProbeDialog = R"(
import QtQuick 2.5
import QtQuick.Window 2.2

Window {
    property var openedWith: "never"
    property int opens: 0
    width: 200
    height: 100
    function open(arg) {
        openedWith = arg
        opens++
        visible = true
    }
}
)";

// A warning dialog whose callbacks log what ran and whether the dialog was still showing.
const QByteArray kWarning = R"(
import QtQuick 2.5
import Zekra 1.0

ZWarningDialog {
    property var log: []
    title: "Tips"
    msg: "Do you need to save the document ? "
    yesButtonLabel: "Save"
    closeButtonLabel: "Not save"
    disableClose: false
    yesButtonCallback: function () { log = log.concat(["yes " + visible]) }
    closeButtonCallback: function () { log = log.concat(["close " + visible]) }
}
)";

// A loader of the dialog set's message box whose OK opens the next message through it.
const QByteArray kChainedMessages = R"(
import QtQuick 2.5
import Zekra 1.0

Item {
    property alias loader: loader
    property int shown: 0
    ZDialogLoader {
        id: loader
        source: "qrc:/imports/Zekra/ZWaringDialogEx.qml"
        onCreated: {
            shown++
            item.msg = "message " + shown
            item.yesButtonCallback = function () { loader.open() }
        }
    }
}
)";

const QByteArray kSimpleDialogs = R"(
import QtQuick 2.5
import Zekra 1.0

Item {
    property alias simple: simple
    property alias plain: plain
    property var log: []
    ZSimpleDialog {
        id: simple
        caption: "Simple"
        okBtnName: "Apply"
        onOkButtonClicked: log = log.concat(["simple ok"])
        onCancelButtonClicked: log = log.concat(["simple cancel"])
    }
    ZDialog {
        id: plain
        caption: "Dialog"
        onOkButtonClicked: log = log.concat(["dialog ok"])
        onDialogOpen: log = log.concat(["dialog open"])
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

QStringList logOf(const QObject *object)
{
    return object->property("log").toStringList();
}

} // namespace

class TestZDialogControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void loaderCreatesOpensAndDestroysOnHide();
    void loaderPreparesWithoutShowing();
    void loaderWithBadSourceCreatesNothing();
    void warningDialogAnswers_data();
    void warningDialogAnswers();
    void messageBoxShowsOneButtonAndChains();
    void simpleDialogAndDialogAnswer();

private:
    // Shows the dialog and waits until it can take keys.
    bool openAndWait(QQuickWindow *dialog)
    {
        QMetaObject::invokeMethod(dialog, "open");
        return QTest::qWaitForWindowExposed(dialog) && QTest::qWaitForWindowActive(dialog);
    }
    void clickChild(QQuickWindow *dialog, const char *name)
    {
        auto *item = dialog->findChild<QQuickItem *>(QLatin1String(name));
        QVERIFY2(item && item->isVisible(), name);
        QTest::mouseClick(dialog, Qt::LeftButton, {}, centreOf(item));
    }

    ZekraCoreFixture m_core;
    QTemporaryDir m_folder;
};

void TestZDialogControls::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QFile probe(m_folder.filePath("ProbeDialog.qml"));
    QVERIFY(probe.open(QIODevice::WriteOnly));
    probe.write(kProbeDialog);
    probe.close();
    QVERIFY(m_core.start());
}

void TestZDialogControls::cleanupTestCase()
{
    m_core.stop();
}

void TestZDialogControls::loaderCreatesOpensAndDestroysOnHide()
{
    QScopedPointer<QObject> loader(
        m_core.createQml("import Zekra 1.0\nZDialogLoader { data: 'setCollectSymbol' }\n"));
    QVERIFY(loader);
    loader->setProperty("source", QUrl::fromLocalFile(m_folder.filePath("ProbeDialog.qml")));
    QCOMPARE(loader->property("data").toString(), QStringLiteral("setCollectSymbol"));
    QSignalSpy created(loader.data(), SIGNAL(created(QObject *)));
    QVERIFY(created.isValid());
    QVERIFY(!loader->property("item").value<QObject *>());

    QVERIFY(QMetaObject::invokeMethod(loader.data(), "open", Q_ARG(QVariant, "first")));
    QCOMPARE(created.count(), 1);
    QPointer<QWindow> dialog = qobject_cast<QWindow *>(created.first().first().value<QObject *>());
    QVERIFY(dialog);
    QCOMPARE(loader->property("item").value<QObject *>(), dialog.data());
    QCOMPARE(dialog->property("openedWith").toString(), QStringLiteral("first"));
    QVERIFY(dialog->isVisible());

    // Opening again while it shows reuses the dialog.
    QVERIFY(QMetaObject::invokeMethod(loader.data(), "open", Q_ARG(QVariant, "second")));
    QCOMPARE(created.count(), 1);
    QCOMPARE(dialog->property("opens").toInt(), 2);
    QCOMPARE(dialog->property("openedWith").toString(), QStringLiteral("second"));

    // Hidden, it is destroyed, and the next opening creates a new one.
    dialog->setVisible(false);
    QTRY_VERIFY(!dialog);
    QVERIFY(!loader->property("item").value<QObject *>());
    const QVariant pair = QVariantList { 1, 2 };
    QVERIFY(QMetaObject::invokeMethod(loader.data(), "open", Q_ARG(QVariant, pair)));
    QCOMPARE(created.count(), 2);
    QObject *next = loader->property("item").value<QObject *>();
    QVERIFY(next);
    QCOMPARE(next->property("openedWith").toList(), QVariantList({ 1, 2 }));
    QCOMPARE(next->property("opens").toInt(), 1);
}

// A prepared dialog exists but is neither shown nor announced; the next opening shows that very
// dialog, once, and it goes as an opened one does.
void TestZDialogControls::loaderPreparesWithoutShowing()
{
    QScopedPointer<QObject> loader(m_core.createQml("import Zekra 1.0\nZDialogLoader {}\n"));
    QVERIFY(loader);
    loader->setProperty("source", QUrl::fromLocalFile(m_folder.filePath("ProbeDialog.qml")));
    QSignalSpy created(loader.data(), SIGNAL(created(QObject *)));

    QVERIFY(QMetaObject::invokeMethod(loader.data(), "prepare"));
    QVERIFY(QMetaObject::invokeMethod(loader.data(), "prepare"));
    const QList<QWindow *> prepared = loader->findChildren<QWindow *>();
    QCOMPARE(prepared.size(), 1);
    QPointer<QWindow> dialog = prepared.first();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->property("opens").toInt(), 0);
    QCOMPARE(created.count(), 0);
    QVERIFY(!loader->property("item").value<QObject *>());

    QVERIFY(QMetaObject::invokeMethod(loader.data(), "open", Q_ARG(QVariant, "first")));
    QCOMPARE(created.count(), 1);
    QCOMPARE(created.first().first().value<QObject *>(), dialog.data());
    QCOMPARE(loader->property("item").value<QObject *>(), dialog.data());
    QCOMPARE(dialog->property("openedWith").toString(), QStringLiteral("first"));
    QVERIFY(dialog->isVisible());
    // Preparing while a dialog shows makes no second one.
    QVERIFY(QMetaObject::invokeMethod(loader.data(), "prepare"));
    QCOMPARE(loader->findChildren<QWindow *>().size(), 1);

    dialog->setVisible(false);
    QTRY_VERIFY(!dialog);
    QVERIFY(!loader->property("item").value<QObject *>());
}

void TestZDialogControls::loaderWithBadSourceCreatesNothing()
{
    QScopedPointer<QObject> loader(m_core.createQml("import Zekra 1.0\nZDialogLoader {}\n"));
    QVERIFY(loader);
    loader->setProperty("source", QUrl::fromLocalFile(m_folder.filePath("Missing.qml")));
    QSignalSpy created(loader.data(), SIGNAL(created(QObject *)));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot load the dialog .*Missing.qml"));
    QVERIFY(QMetaObject::invokeMethod(loader.data(), "open", Q_ARG(QVariant, QVariant())));
    QCOMPARE(created.count(), 0);
    QVERIFY(!loader->property("item").value<QObject *>());
}

void TestZDialogControls::warningDialogAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("yes button") << "yesButton" << QStringList { "yes false" };
    QTest::newRow("close button") << "closeButton" << QStringList { "close false" };
    QTest::newRow("cancel button") << "cancelButton" << QStringList {};
    QTest::newRow("cross") << "closeCross" << QStringList {};
    QTest::newRow("escape") << "Escape" << QStringList {};
    QTest::newRow("return") << "Return" << QStringList { "yes false" };
}

void TestZDialogControls::warningDialogAnswers()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, log);
    QScopedPointer<QQuickWindow> dialog(qobject_cast<QQuickWindow *>(m_core.createQml(kWarning)));
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());
    QVERIFY(openAndWait(dialog.data()));
    QCOMPARE(dialog->title(), QStringLiteral("Tips"));
    auto *message = dialog->findChild<QQuickItem *>("message");
    QVERIFY(message);
    QCOMPARE(message->property("text").toString(),
             QStringLiteral("Do you need to save the document ? "));
    // The help mark is off unless asked for.
    auto *help = dialog->findChild<QQuickItem *>("helpButton");
    QVERIFY(help && !help->isVisible());
    if (answer == QLatin1String("yesButton"))
        saveShot(dialog.data(), QStringLiteral("zwarningdialog.png"));

    if (answer == QLatin1String("Escape"))
        QTest::keyClick(dialog.data(), Qt::Key_Escape);
    else if (answer == QLatin1String("Return"))
        QTest::keyClick(dialog.data(), Qt::Key_Return);
    else
        clickChild(dialog.data(), answer.toLatin1().constData());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(logOf(dialog.data()), log);
}

void TestZDialogControls::messageBoxShowsOneButtonAndChains()
{
    QScopedPointer<QObject> root(m_core.createQml(kChainedMessages));
    QVERIFY(root);
    QObject *loader = root->property("loader").value<QObject *>();
    QVERIFY(QMetaObject::invokeMethod(loader, "open", Q_ARG(QVariant, QVariant())));
    QPointer<QQuickWindow> first =
        qobject_cast<QQuickWindow *>(loader->property("item").value<QObject *>());
    QVERIFY(first);
    QVERIFY(QTest::qWaitForWindowExposed(first));
    QCOMPARE(first->title(), QStringLiteral("提示"));
    const auto button = [](QQuickWindow *dialog, const char *name) {
        return dialog->findChild<QQuickItem *>(QLatin1String(name));
    };
    QVERIFY(button(first, "yesButton")->isVisible());
    QCOMPARE(button(first, "yesButton")->property("text").toString(), QStringLiteral("确定"));
    QVERIFY(!button(first, "cancelButton")->isVisible());
    QVERIFY(!button(first, "closeButton")->isVisible());
    QVERIFY(!button(first, "helpButton")->isVisible());
    QCOMPARE(button(first, "message")->property("text").toString(), QStringLiteral("message 1"));
    saveShot(first, QStringLiteral("zwaringdialogex.png"));

    // OK hides the first message before its callback opens the next through the same loader:
    // the next one shows and the first is destroyed.
    QTest::mouseClick(first, Qt::LeftButton, {}, centreOf(button(first, "yesButton")));
    QTRY_VERIFY(!first);
    auto *second = qobject_cast<QQuickWindow *>(loader->property("item").value<QObject *>());
    QVERIFY(second);
    QVERIFY(second->isVisible());
    QCOMPARE(root->property("shown").toInt(), 2);
    QCOMPARE(button(second, "message")->property("text").toString(), QStringLiteral("message 2"));
}

void TestZDialogControls::simpleDialogAndDialogAnswer()
{
    QScopedPointer<QObject> root(m_core.createQml(kSimpleDialogs));
    QVERIFY(root);
    auto *simple = qobject_cast<QQuickWindow *>(root->property("simple").value<QObject *>());
    auto *plain = qobject_cast<QQuickWindow *>(root->property("plain").value<QObject *>());
    QVERIFY(simple && plain);

    // The simple dialog's OK leaves closing to the receiver; its cancel closes it.
    QVERIFY(openAndWait(simple));
    auto *ok = simple->findChild<QQuickItem *>("okButton");
    QCOMPARE(ok->property("text").toString(), QStringLiteral("Apply"));
    clickChild(simple, "okButton");
    QVERIFY(simple->isVisible());
    QVERIFY(QMetaObject::invokeMethod(simple, "close"));
    QVERIFY(!simple->isVisible());
    QVERIFY(openAndWait(simple));
    clickChild(simple, "cancelButton");
    QVERIFY(!simple->isVisible());
    QCOMPARE(logOf(root.data()), QStringList({ "simple ok", "simple cancel" }));

    // The dialog's OK closes it; with needSetting it stays open.
    QVERIFY(openAndWait(plain));
    clickChild(plain, "okButton");
    QVERIFY(!plain->isVisible());
    plain->setProperty("needSetting", true);
    QVERIFY(openAndWait(plain));
    QTest::keyClick(plain, Qt::Key_Enter);
    QVERIFY(plain->isVisible());
    clickChild(plain, "cancelButton");
    QVERIFY(!plain->isVisible());
    QCOMPARE(logOf(root.data()),
             QStringList({ "simple ok", "simple cancel", "dialog open", "dialog ok", "dialog open",
                           "dialog ok" }));
}

ZEKRA_TEST_MAIN(TestZDialogControls)
#include "tst_zdialogcontrols.moc"
