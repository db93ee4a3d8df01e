// The main window on the real core: its registration with the core, its answers to the core's
// requests to the shell, its title, the interface state rules, the message openers, the store
// entry, the close request and dropped files.
#include "ZAppShell.h"
#include "ZMainWindowTest.h"
#include "ZTestCommands.h"
#include "ZTestTemplateLibrary.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "editing/ZHistory.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// Records, in a binding of the root context, which of the window's three registrations exist
// each time the context gains a property: "W" zMainWindow, "M" zManagerDialog,
// "F" zFontWarningDialog.
const char kRegistrationProbe[] = R"(
import QtQml 2.2
QtObject {
    property var seen: []
    property string registered: (typeof zMainWindow === "undefined" ? "" : "W")
        + (typeof zManagerDialog === "undefined" ? "" : "M")
        + (typeof zFontWarningDialog === "undefined" ? "" : "F")
    onRegisteredChanged: { var s = seen; s.push(registered); seen = s }
}
)";

// Answers every HTTP request with a small PNG picture.
class PictureServer : public QTcpServer
{
protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            QImage image(24, 16, QImage::Format_ARGB32);
            image.fill(Qt::darkRed);
            QByteArray body;
            QBuffer buffer(&body);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n"
                          "Content-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }
};
} // namespace

class TestZMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void registersBeforeShowingAndMasksFirstPresses();
    void answersTheShell();
    void title();
    void topPanelWithoutDocument_data();
    void topPanelWithoutDocument();
    void messageDialogs_data();
    void messageDialogs();
    void enterStoreByUse();
    void publishPackageLoggedOut();
    void drops_data();
    void drops();
    void imagesOnThePageViewStayInTheDocument();
    void openDocumentDialogOpensTheChoice();
    void pressOutsideFocusedInputReleasesIt();
    void closeWithUnsavedChangesAsksFirst();
    // Last: the designer's quit ends the event loop.
    void closeWhenSavedQuitsThroughDesigner();

private:
    QObject *child(const char *name) const;
    QVariant call(QObject *object, const char *function, const QVariant &a = QVariant(),
                  const QVariant &b = QVariant()) const;
    QVariant evaluate(const QString &expression) const;
    QString topPanelName() const;
    void closeDocument();
    void dropOnWindow(const QList<QUrl> &urls, const QPoint &pos);
    QString writeImage(const QString &name) const;
    QString writeDocument(const QString &name) const;

    ZekraCoreFixture m_core;
    QTemporaryDir m_files;
    PictureServer m_server;
    QQuickWindow *m_window = nullptr;
    QObject *m_probe = nullptr;
};

QObject *TestZMainWindow::child(const char *name) const
{
    return m_window ? m_window->findChild<QObject *>(QString::fromLatin1(name)) : nullptr;
}

QVariant TestZMainWindow::call(QObject *object, const char *function, const QVariant &a,
                               const QVariant &b) const
{
    QVariant result;
    bool ok = false;
    if (!a.isValid())
        ok = QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result));
    else if (!b.isValid())
        ok = QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result),
                                       Q_ARG(QVariant, a));
    else
        ok = QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result),
                                       Q_ARG(QVariant, a), Q_ARG(QVariant, b));
    if (!ok)
        qWarning() << "cannot call" << function;
    return result;
}

// Evaluates JavaScript in the window's own context, where its ids are known.
QVariant TestZMainWindow::evaluate(const QString &expression) const
{
    QQmlExpression script(qmlContext(m_window), m_window, expression);
    const QVariant value = script.evaluate();
    if (script.hasError())
        qWarning() << script.error().toString();
    return value;
}

QString TestZMainWindow::topPanelName() const
{
    return QQmlProperty::read(child("uiManager"), QStringLiteral("topPanelName")).toString();
}

void TestZMainWindow::closeDocument()
{
    if (!document().empty())
        document().close();
    QTRY_VERIFY(document().empty());
}

void TestZMainWindow::dropOnWindow(const QList<QUrl> &urls, const QPoint &pos)
{
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &enter);
    QDragMoveEvent move(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &move);
    QDropEvent drop(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &drop);
}

QString TestZMainWindow::writeImage(const QString &name) const
{
    const QString path = QDir(m_files.path()).filePath(name);
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    return image.save(path) ? path : QString();
}

QString TestZMainWindow::writeDocument(const QString &name) const
{
    const QString path = QDir(m_files.path()).filePath(name);
    if (!document().create())
        return QString();
    document().mainStage()->setSize(QSizeF(320, 200));
    const bool saved = document().save(QUrl::fromLocalFile(path), false);
    document().close();
    return saved ? path : QString();
}

void TestZMainWindow::initTestCase()
{
    initProgramResources();
    QVERIFY(m_files.isValid());
    QVERIFY(m_core.installTestTemplates());
    // The image visual, so that a dropped picture opens as a document holding it.
    QVERIFY(ZTestTemplateLibrary(m_core.templateFolder()).addCreationTemplates());
    QVERIFY(m_core.start());
    // The program's shell, as the program sets it up before its window loads.
    ZAppShell::attach(m_core.engine());
    QVERIFY(m_server.listen(QHostAddress::LocalHost));
}

void TestZMainWindow::cleanupTestCase()
{
    delete m_window;
    m_window = nullptr;
    delete m_probe;
    m_probe = nullptr;
    m_core.stop();
}

void TestZMainWindow::init()
{
    if (!m_window)
        return;
    // Every test starts without a document and with nothing to save.
    closeDocument();
    QVERIFY(history().isSaved());
}

void TestZMainWindow::registersBeforeShowingAndMasksFirstPresses()
{
    QQmlEngine *engine = m_core.engine();
    QQmlComponent probeComponent(engine);
    probeComponent.setData(kRegistrationProbe, QUrl(QStringLiteral("qrc:/test/Probe.qml")));
    m_probe = probeComponent.create();
    QVERIFY2(m_probe, qPrintable(probeComponent.errorString()));

    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qml/main.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    QObject *object = component.beginCreate(engine->rootContext());
    QVERIFY2(object, qPrintable(component.errorString()));
    m_window = qobject_cast<QQuickWindow *>(object);
    QVERIFY(m_window);
    QVERIFY(!m_window->isVisible());
    QString registeredWhenShown;
    connect(m_window, &QWindow::visibleChanged, this, [&](bool visible) {
        if (visible && registeredWhenShown.isEmpty())
            registeredWhenShown = m_probe->property("registered").toString();
    });
    component.completeCreate();
    QVERIFY(m_window->isVisible());
    QCOMPARE(registeredWhenShown, QStringLiteral("WMF"));
    QCOMPARE(m_probe->property("seen").toStringList(),
             QStringList({ QStringLiteral("W"), QStringLiteral("WM"), QStringLiteral("WMF") }));
    QCOMPARE(zekra().contextProperty(QStringLiteral("zMainWindow")).value<QObject *>(), m_window);

    // No event has been processed since the window was made, so its half-second timer has not
    // fired: the mask takes a press while it still holds. The show is dated again just before
    // the press, so that a loaded machine's slow start-up does not use up the half second on
    // the clock first. Whether the press came within the half second is read from the mask
    // itself after the press: a press it still holds after came while it held. A machine that
    // stalled past the half second in between leaves nothing proved, and the press is made
    // again on a newly dated show.
    QObject *mask = child("startupMask");
    QVERIFY(mask);
    QVERIFY(mask->property("shownAt").toDouble() > 0);
    const QPoint middle(m_window->width() / 2, m_window->height() / 2);
    double shownAt = 0;
    bool heldThroughPress = false;
    for (int attempt = 0; attempt < 20 && !heldThroughPress; ++attempt) {
        // A press made again processes events, so the mask's own timer may have shrunk it
        // meanwhile: it then covers the window again for this press, as it did at the show.
        const bool shrunk = mask->property("width").toDouble() < 1;
        if (shrunk) {
            QVERIFY(mask->setProperty("width", m_window->width()));
            QVERIFY(mask->setProperty("height", m_window->height()));
        }
        shownAt = double(QDateTime::currentMSecsSinceEpoch());
        QVERIFY(mask->setProperty("shownAt", shownAt));
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, middle);
        heldThroughPress = call(mask, "holding").toBool();
        if (heldThroughPress)
            QVERIFY(mask->property("pressed").toBool());
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, middle);
        if (shrunk) {
            QVERIFY(mask->setProperty("width", 0.1));
            QVERIFY(mask->setProperty("height", 0.1));
        }
    }
    QVERIFY2(heldThroughPress, "no press came within the half second after the show");
    // The half second counts on the clock from the show: once it has passed, presses go
    // through the mask while it still covers the window (its timer runs on the animation
    // clock, which lags behind slow frames).
    const QSizeF maskSize(mask->property("width").toDouble(), mask->property("height").toDouble());
    QVERIFY(mask->setProperty("shownAt", shownAt - 1000));
    QVERIFY(mask->setProperty("width", m_window->width()));
    QVERIFY(mask->setProperty("height", m_window->height()));
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, middle);
    QVERIFY(!mask->property("pressed").toBool());
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, middle);
    // Only a mask that had shrunk already goes back to its small size: one that still covered
    // the window keeps what its timer did meanwhile (the press and release process events, so
    // the timer may have fired between reading the size and now).
    if (maskSize.width() < 1) {
        QVERIFY(mask->setProperty("width", maskSize.width()));
        QVERIFY(mask->setProperty("height", maskSize.height()));
    }
    // The timer runs on the animation clock, which advances with the frames the window
    // renders: a loaded machine's slow frames take it longer to the half second.
    QVERIFY(QTest::qWaitForWindowExposed(m_window, kWaitTimeout));
    QTRY_VERIFY_WITH_TIMEOUT(mask->property("width").toDouble() < 1, kWaitTimeout);
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, middle);
    QVERIFY(!mask->property("pressed").toBool());
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, middle);

    // Without a document the window starts in the welcome state.
    QCOMPARE(topPanelName(), QStringLiteral("Welcome"));
}

// What the core asks of the shell reaches the window: the wait indicator shows and goes, the
// font warning lists the missing fonts.
void TestZMainWindow::answersTheShell()
{
    QVERIFY(m_window);
    zekra().showWaitProgress();
    QVERIFY(evaluate(QStringLiteral("progressOverlay.active")).toBool());
    zekra().hideWaitProgress();
    QVERIFY(!evaluate(QStringLiteral("progressOverlay.active")).toBool());

    zekra().showFontWarning({ QStringLiteral("Song"), QStringLiteral("Hei") });
    QTRY_VERIFY(evaluate(QStringLiteral("fontWarinigDialog.item !== null")).toBool());
    QCOMPARE(evaluate(QStringLiteral("fontWarinigDialog.item.fonts.join('|')")).toString(),
             QStringLiteral("Song|Hei"));
    evaluate(QStringLiteral("fontWarinigDialog.item.close()"));
    QTRY_VERIFY(evaluate(QStringLiteral("fontWarinigDialog.item === null")).toBool());
}

void TestZMainWindow::title()
{
    QVERIFY(m_window);
    QCOMPARE(m_window->title(), QStringLiteral("Kestrow"));
    // A new document has no location yet.
    QVERIFY(document().create());
    QCOMPARE(m_window->title(), QStringLiteral("Kestrow"));
    QCOMPARE(topPanelName(), QString());
    closeDocument();
    QCOMPARE(topPanelName(), QStringLiteral("Welcome"));

    const QString path = writeDocument(QStringLiteral("Harbour plan.zis"));
    QVERIFY(!path.isEmpty());
    QVERIFY(document().open(QUrl::fromLocalFile(path)));
    QCOMPARE(m_window->title(), QStringLiteral("Harbour plan - Kestrow"));
    closeDocument();
    QCOMPARE(m_window->title(), QStringLiteral("Kestrow"));
}

void TestZMainWindow::topPanelWithoutDocument_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("shown");
    QTest::newRow("editing") << QString() << QStringLiteral("Welcome");
    QTest::newRow("player") << QStringLiteral("Player") << QStringLiteral("Welcome");
    QTest::newRow("help") << QStringLiteral("Help") << QStringLiteral("Help");
    QTest::newRow("store") << QStringLiteral("Store") << QStringLiteral("Store");
}

void TestZMainWindow::topPanelWithoutDocument()
{
    QFETCH(QString, asked);
    QFETCH(QString, shown);
    QVERIFY(m_window);
    QObject *ui = child("uiManager");
    QVERIFY(ui);
    QVERIFY(QQmlProperty::write(ui, QStringLiteral("topPanelName"), QStringLiteral("Help")));
    QVERIFY(QQmlProperty::write(ui, QStringLiteral("topPanelName"), asked));
    QCOMPARE(topPanelName(), shown);
    QCOMPARE(child("helpPanel")->property("visible").toBool(), shown == QLatin1String("Help"));
    QCOMPARE(child("storeLoader")->property("active").toBool(), shown == QLatin1String("Store"));
    QVERIFY(QQmlProperty::write(ui, QStringLiteral("topPanelName"), QStringLiteral("Welcome")));
}

void TestZMainWindow::messageDialogs_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("yesLabel");
    QTest::addColumn<bool>("cancelShown");
    QTest::newRow("tip without properties") << "zDialogSet.openCommonTipDlg()"
                                            << "提示"
                                            << ""
                                            << "确定" << false;
    QTest::newRow("warning over the caller's title")
        << "zDialogSet.openCommonWarningDlg({ title: 'Mine', msg: 'Careful' })"
        << "警告"
        << "Careful"
        << "确定" << false;
    QTest::newRow("ok and cancel over the caller's buttons")
        << "zDialogSet.openCommonOkCancelDialog({ title: 'Mine', msg: 'Sure?', "
           "disableCancel: true, cancelButtonLabel: 'No way' })"
        << "提示"
        << "Sure?"
        << "确定" << true;
    QTest::newRow("ok and cancel with the caller's answer")
        << "zDialogSet.openCommonOkCancelDialog({ msg: 'Name?', yesButtonLabel: '设置用户名' })"
        << "提示"
        << "Name?"
        << "设置用户名" << true;
}

void TestZMainWindow::messageDialogs()
{
    QFETCH(QString, script);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, yesLabel);
    QFETCH(bool, cancelShown);
    QVERIFY(m_window);
    evaluate(script);
    QObject *loader = evaluate(QStringLiteral("zDialogSet.messageLoader")).value<QObject *>();
    QVERIFY(loader);
    QPointer<QObject> dialog = loader->property("item").value<QObject *>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("visible").toBool());
    QCOMPARE(dialog->property("title").toString(), title);
    QCOMPARE(dialog->property("msg").toString(), message);
    QCOMPARE(dialog->property("yesButtonLabel").toString(), yesLabel);
    QCOMPARE(!dialog->property("disableCancel").toBool(), cancelShown);
    if (cancelShown)
        QCOMPARE(dialog->property("cancelButtonLabel").toString(), QStringLiteral("取消"));
    // Hiding the dialog unloads it.
    dialog->setProperty("visible", false);
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(!loader->property("item").value<QObject *>());
}

void TestZMainWindow::enterStoreByUse()
{
    QVERIFY(m_window);
    QObject *ui = child("uiManager");
    QVERIFY(ui);
    // What the store page finds in the state when it is created.
    const QVariantMap seen = evaluate(QStringLiteral(R"((function() {
        var seen = {}
        var look = function() {
            seen.tab = uiManager.storeInitTab
            seen.use = uiManager.storeInitUse
            seen.back = uiManager.storeBackPanel
            seen.panel = uiManager.topPanelName
        }
        storeLoader.loaded.connect(look)
        zMainWindow.enterStoreByUse("特效")
        storeLoader.loaded.disconnect(look)
        return seen
    })())"))
                                 .toMap();
    QCOMPARE(seen.value(QStringLiteral("tab")).toString(), QStringLiteral("全部"));
    QCOMPARE(seen.value(QStringLiteral("use")).toString(), QStringLiteral("特效"));
    QCOMPARE(seen.value(QStringLiteral("back")).toString(), QString());
    QCOMPARE(seen.value(QStringLiteral("panel")).toString(), QStringLiteral("Store"));
    QVERIFY(child("storeLoader")->property("item").value<QObject *>());
    // The one-shot values are spent.
    QCOMPARE(QQmlProperty::read(ui, QStringLiteral("storeInitTab")).toString(), QString());
    QCOMPARE(QQmlProperty::read(ui, QStringLiteral("storeInitUse")).toString(), QString());
    QVERIFY(QQmlProperty::write(ui, QStringLiteral("topPanelName"), QStringLiteral("Welcome")));
    QVERIFY(!child("storeLoader")->property("active").toBool());
}

void TestZMainWindow::publishPackageLoggedOut()
{
    QVERIFY(m_window);
    QVERIFY(!evaluate(QStringLiteral("User.logined")).toBool());
    evaluate(QStringLiteral("zMainWindow.publishPackage({ name: 'Mine', authorId: -1 })"));
    QObject *loader = evaluate(QStringLiteral("zDialogSet.messageLoader")).value<QObject *>();
    QPointer<QObject> dialog = loader->property("item").value<QObject *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("提示"));
    QCOMPARE(dialog->property("msg").toString(), QStringLiteral("需要登录后方可进行包发布!"));
    dialog->setProperty("visible", false);
    QTRY_VERIFY(dialog.isNull());
}

void TestZMainWindow::drops_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("opened");
    QTest::newRow("document among images")
        << QStringList({ "a.png", "plan.zis", "b.png" }) << "plan.zis";
    QTest::newRow("image outside the page view") << QStringList({ "notes.txt", "a.png" }) << "new";
    QTest::newRow("web image") << QStringList({ "http:c.png" }) << "new";
    QTest::newRow("nothing usable") << QStringList({ "notes.txt" }) << "";
}

void TestZMainWindow::drops()
{
    QFETCH(QStringList, files);
    QFETCH(QString, opened);
    QVERIFY(m_window);
    QList<QUrl> urls;
    QString documentPath;
    for (const QString &file : qAsConst(files)) {
        QString path;
        if (file.startsWith(QLatin1String("http:"))) {
            urls.append(QUrl(QStringLiteral("http://127.0.0.1:%1/pictures/%2")
                                 .arg(m_server.serverPort())
                                 .arg(file.mid(5))));
            continue;
        }
        if (file.endsWith(QLatin1String(".png"))) {
            path = writeImage(file);
        } else if (file.endsWith(QLatin1String(".zis"))) {
            path = writeDocument(file);
            documentPath = path;
        } else {
            path = QDir(m_files.path()).filePath(file);
            QFile text(path);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("no picture");
        }
        QVERIFY(!path.isEmpty());
        urls.append(QUrl::fromLocalFile(path));
    }
    QVERIFY(document().empty());

    // Dropped on the title bar, away from any page view.
    dropOnWindow(urls, QPoint(300, 20));
    if (opened.isEmpty()) {
        QVERIFY(waitForDelayedEvents());
        QVERIFY(document().empty());
        QObject *loader = evaluate(QStringLiteral("zDialogSet.messageLoader")).value<QObject *>();
        QVERIFY(!loader->property("item").value<QObject *>());
        return;
    }
    QTRY_VERIFY(!document().empty());
    if (opened == QLatin1String("new"))
        QVERIFY(document().url().isEmpty());
    else
        QCOMPARE(document().url(), QUrl::fromLocalFile(documentPath));
    QCOMPARE(topPanelName(), QString());
}

void TestZMainWindow::imagesOnThePageViewStayInTheDocument()
{
    QVERIFY(m_window);
    const QString path = writeDocument(QStringLiteral("open.zis"));
    const QString image = writeImage(QStringLiteral("d.png"));
    QVERIFY(!path.isEmpty() && !image.isEmpty());
    QVERIFY(document().open(QUrl::fromLocalFile(path)));
    auto *view = qobject_cast<QQuickItem *>(
        zekra().contextProperty(QStringLiteral("zExplorer")).value<QObject *>());
    QVERIFY(view);
    QTRY_VERIFY(view->isVisible());

    // On the page view the images are the page's to take: the document stays.
    const QPointF middle = view->mapToScene(QPointF(view->width() / 2, view->height() / 2));
    dropOnWindow({ QUrl::fromLocalFile(image) }, middle.toPoint());
    QVERIFY(waitForDelayedEvents());
    QCOMPARE(document().url(), QUrl::fromLocalFile(path));
    // The picture became a symbol on the page; taken back, nothing is left to save and the
    // next open asks no question.
    QVERIFY(!history().isSaved());
    while (!history().isSaved() && history().undo()) { }
    QVERIFY(history().isSaved());

    // Elsewhere the first image opens as a new document.
    dropOnWindow({ QUrl::fromLocalFile(image) }, QPoint(300, 20));
    QTRY_VERIFY(document().url().isEmpty());
    QVERIFY(!document().empty());
}

void TestZMainWindow::openDocumentDialogOpensTheChoice()
{
    QVERIFY(m_window);
    QObject *dialog = child("openDocumentDialog");
    QVERIFY(dialog);
    const QStringList filters = dialog->property("nameFilters").toStringList();
    QVERIFY(filters.size() >= 2);
    QVERIFY2(filters.at(0).startsWith(QStringLiteral("所有支持文件(*.zis *.")) &&
                 filters.at(0).endsWith(QLatin1Char(')')),
             qPrintable(filters.at(0)));
    QCOMPARE(filters.at(1), QStringLiteral("Kestrow文件 (*.zis)"));
    QCOMPARE(filters.mid(2), zekra().supportedWriteImage());

    const QString path = writeDocument(QStringLiteral("chosen.zis"));
    QVERIFY(!path.isEmpty());
    evaluate(QStringLiteral("openDocumentDialog.open()"));
    QVERIFY(dialog->property("isOpen").toBool());
    QVERIFY(call(dialog, "answer", QUrl::fromLocalFile(path), filters.at(1)).toBool());
    QVERIFY(!dialog->property("isOpen").toBool());
    QTRY_COMPARE(document().url(), QUrl::fromLocalFile(path));
    QCOMPARE(topPanelName(), QString());
}

void TestZMainWindow::pressOutsideFocusedInputReleasesIt()
{
    QVERIFY(m_window);
    // A stand-in for a focused text input, and beneath everything a mouse area that counts
    // the presses reaching it.
    QObject *input =
        evaluate(
            QStringLiteral(
                "Qt.createQmlObject('import QtQuick 2.5; TextInput { x: 100; y: 300; width: 200; "
                "height: 30; text: \\'typed\\' }', popupLayer)"))
            .value<QObject *>();
    QObject *beneath =
        evaluate(QStringLiteral(
                     "Qt.createQmlObject('import QtQuick 2.5; MouseArea { anchors.fill: parent; "
                     "property int presses: 0; onPressed: presses++ }', popupLayer)"))
            .value<QObject *>();
    QVERIFY(input && beneath);
    evaluate(QStringLiteral("zMainWindow.focusInputItem = popupLayer.children[0]"));
    QCOMPARE(m_window->property("focusInputItem").value<QObject *>(), input);

    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(150, 315));
    QCOMPARE(m_window->property("focusInputItem").value<QObject *>(), input);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(600, 600));
    QVERIFY(!m_window->property("focusInputItem").value<QObject *>());
    // Both presses went on to what lies beneath.
    QCOMPARE(beneath->property("presses").toInt(), 2);
    delete beneath;
    delete input;
}

void TestZMainWindow::closeWithUnsavedChangesAsksFirst()
{
    QVERIFY(m_window);
    QVERIFY(document().create());
    history().push(new ZTestCommands::PropertyCommand(document().mainStage(), "objectName",
                                                      QStringLiteral("changed")));
    QVERIFY(!history().isSaved());

    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
    QObject *reminder = child("remindDocumentSaveDlg");
    QVERIFY(reminder);
    QCOMPARE(reminder->property("pendingCommand").toString(), QStringLiteral("Quit"));
    QPointer<QObject> dialog = reminder->property("item").value<QObject *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->property("pendingCommand").toString(), QStringLiteral("Quit"));
    QTRY_VERIFY(dialog->property("visible").toBool());
    // Cancel: the document stays open and changed; nothing is queued.
    dialog->setProperty("visible", false);
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(waitForDelayedEvents());
    QVERIFY(!document().empty());
    QVERIFY(!history().isSaved());

    history().undo();
    QVERIFY(history().isSaved());
}

void TestZMainWindow::closeWhenSavedQuitsThroughDesigner()
{
    QVERIFY(m_window);
    QVERIFY(document().create());
    QVERIFY(history().isSaved());
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    bool closed = true;
    bool timedOut = false;
    QTimer::singleShot(0, this, [&] { closed = m_window->close(); });
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, this, [&] {
        timedOut = true;
        QCoreApplication::quit();
    });
    safety.start(20000);
    QCoreApplication::exec();
    safety.stop();
    QVERIFY(!timedOut);
    QVERIFY(!closed);
    QCOMPARE(quitting.count(), 1);
    // The quit closed the document; the window stays until the program ends.
    QVERIFY(document().empty());
    QVERIFY(m_window->isVisible());
}

ZEKRA_TEST_MAIN(TestZMainWindow)
#include "tst_zmainwindow.moc"
