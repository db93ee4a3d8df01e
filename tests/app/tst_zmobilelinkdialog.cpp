// The mobile link dialog on the real main window and core: how it opens, the switch that
// starts and stops the server, the QR code it shows (read back from the dialog's picture), a
// phone (the real client in this process) that links and leaves, and a port that cannot be
// opened. The server listens on a free port of 127.0.0.1.
#include "ZMainWindowTest.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "editing/ZHistory.h"
#include "mobile/ZQrDecoder.h"
#include "mobile/ZTmClient.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

enum LinkState { Idle = 0, Waiting = 1, Linked = 2 };

const char *const kDialog = "zDialogSet.accountLoader.item";

} // namespace

class TestZMobileLinkDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("ZEKRA_LINK_ADDRESS", "127.0.0.1");
        setLinkPort(0);
        initProgramResources();
        QVERIFY(m_core.start());
        m_window = createMainWindow(m_core.engine());
        QVERIFY(m_window);
        // The window takes no press in its first half second: on an idle machine the status
        // bar's button came within it and its click was lost.
        QVERIFY(waitForStartupMask(m_window));
        QVERIFY(closeWelcomeDialog(m_window));
        m_server = evaluate("TmServer").value<QObject *>();
        QVERIFY(m_server);
        QCOMPARE(state(), int(Idle));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_core.stop();
        qunsetenv("ZEKRA_LINK_ADDRESS");
    }

    void cleanup()
    {
        evaluate("uiManager.tmOpening = false");
        QTRY_COMPARE_WITH_TIMEOUT(state(), int(Idle), kWaitTimeout);
        const QString item = QString::fromLatin1(kDialog);
        if (evaluate(item + " !== null").toBool())
            evaluate(item + ".close()");
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(item + " === null").toBool(), kWaitTimeout);
        setLinkPort(0);
    }

    // The File menu's "手机互联", right before "退出", and the status-bar button (shown while a
    // document is open) open the dialog, which starts with the link off.
    void opens_data()
    {
        QTest::addColumn<bool>("fromStatusBar");
        QTest::newRow("File menu") << false;
        QTest::newRow("status bar") << true;
    }

    void opens()
    {
        QFETCH(bool, fromStatusBar);
        if (fromStatusBar) {
            QVERIFY(openNewDocument());
            QQuickItem *button = mainItem("mobileLinkButton");
            QVERIFY(button);
            QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), kWaitTimeout);
            QVERIFY(iconOf(button).endsWith(QLatin1String("linkIdle")));
            QVERIFY(waitForStillWindow(m_window));
            clickItem(m_window, button);
        } else {
            const QString entries = QStringLiteral(
                "(function() { var items = titleBar.menuBar.menus[0].items, out = [];"
                " for (var i = 0; i < items.length; ++i)"
                "     out.push(items[i].action === zActions.mobileLinkAction ? 'link'"
                "              : items[i].action === zActions.quitAction ? 'quit' : '');"
                " return out })()");
            const QStringList kinds = evaluate(entries).toStringList();
            const int link = kinds.indexOf(QStringLiteral("link"));
            QVERIFY(link >= 0);
            QCOMPARE(kinds.value(link + 1), QStringLiteral("quit"));
            QCOMPARE(evaluate("zActions.mobileLinkAction.text").toString(),
                     QStringLiteral("手机互联"));
            QVERIFY(evaluate("zActions.mobileLinkAction.enabled").toBool());
            evaluate(QStringLiteral("titleBar.menuBar.menus[0].items[%1].trigger()").arg(link));
        }
        QQuickWindow *dialog = openedDialog();
        QVERIFY(dialog);
        QCOMPARE(text(dialog, "stateText"), QStringLiteral("未开启"));
        QVERIFY(!child(dialog, "linkSwitch")->property("checked").toBool());
        QVERIFY(!child(dialog, "qrFrame")->isVisible());
        QVERIFY(!child(dialog, "errorText")->isVisible());
        QCOMPARE(state(), int(Idle));
    }

    // The switch sets uiManager.tmOpening, and the window starts the server once: one state
    // change to Waiting, listening on a port of its own, with the session's code shown. The
    // code read back from the dialog's picture is the session's pairing text. Switched off,
    // one change back to Idle, and the port no longer takes connections.
    void switchStartsAndStops()
    {
        QQuickWindow *dialog = openDialog();
        QVERIFY(dialog);
        QSignalSpy changes(m_server, SIGNAL(stateChanged()));

        QVERIFY(click(dialog, "linkSwitch"));
        QVERIFY(evaluate("uiManager.tmOpening").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(state(), int(Waiting), kWaitTimeout);
        const quint16 port = quint16(m_server->property("port").toInt());
        QVERIFY(port > 0);
        const QString pairing = m_server->property("pairingText").toString();
        QVERIFY(pairing.startsWith(QLatin1String("ZEKRA_TM_ADDRESS127.0.0.1:")));
        QCOMPARE(text(dialog, "stateText"), QStringLiteral("等待手机连接"));
        QVERIFY(child(dialog, "linkSwitch")->property("checked").toBool());
        const QString address = text(dialog, "addressText");
        QVERIFY2(address.contains(QLatin1String("127.0.0.1")) &&
                     address.contains(QString::number(port)),
                 qPrintable(address));
        QCOMPARE(shownCode(dialog), pairing);
        saveShot(dialog, "mobile-link-waiting.png");
        QVERIFY(connects(port));
        QCOMPARE(changes.count(), 1);

        QVERIFY(click(dialog, "linkSwitch"));
        QVERIFY(!evaluate("uiManager.tmOpening").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(state(), int(Idle), kWaitTimeout);
        QCOMPARE(changes.count(), 2);
        QCOMPARE(m_server->property("port").toInt(), 0);
        QVERIFY(m_server->property("pairingText").toString().isEmpty());
        QCOMPARE(text(dialog, "stateText"), QStringLiteral("未开启"));
        QVERIFY(!child(dialog, "qrFrame")->isVisible());
        QVERIFY(!connects(port));
        // Nothing starts the server again on its own.
        QVERIFY(waitForDelayedEvents());
        QCOMPARE(changes.count(), 2);
    }

    // A phone that pairs with the shown code links: the dialog and the status-bar button show
    // it with the phone's name. When the phone leaves, the desktop waits again with a new code
    // (the old one is spent); switching off closes the port.
    void phoneLinksAndLeaves()
    {
        if (evaluate("Document.empty").toBool())
            QVERIFY(openNewDocument());
        QQuickItem *button = mainItem("mobileLinkButton");
        QVERIFY(button);
        QQuickWindow *dialog = openDialog();
        QVERIFY(dialog);
        QVERIFY(click(dialog, "linkSwitch"));
        QTRY_COMPARE_WITH_TIMEOUT(state(), int(Waiting), kWaitTimeout);
        QVERIFY(iconOf(button).endsWith(QLatin1String("linkWaiting")));
        const quint16 port = quint16(m_server->property("port").toInt());
        const QString first = shownCode(dialog);
        QCOMPARE(first, m_server->property("pairingText").toString());

        const QString name = QStringLiteral("Anna 的手机");
        ZTmClient phone;
        phone.setLocalName(name);
        QVERIFY(phone.linkText(first));
        QTRY_COMPARE_WITH_TIMEOUT(state(), int(Linked), kWaitTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(phone.state(), int(Linked), kWaitTimeout);
        QCOMPARE(m_server->property("remoteName").toString(), name);
        QCOMPARE(text(dialog, "stateText"), QStringLiteral("已连接"));
        QQuickItem *remote = child(dialog, "remoteNameText");
        QVERIFY(remote->isVisible());
        QVERIFY(remote->property("text").toString().contains(name));
        QVERIFY(!child(dialog, "qrFrame")->isVisible());
        QVERIFY(iconOf(button).endsWith(QLatin1String("linkLinked")));
        saveShot(dialog, "mobile-link-linked.png");

        phone.stop();
        QTRY_VERIFY_WITH_TIMEOUT(state() == Waiting &&
                                     !m_server->property("pairingText").toString().isEmpty() &&
                                     m_server->property("pairingText").toString() != first,
                                 kWaitTimeout);
        QVERIFY(evaluate("uiManager.tmOpening").toBool());
        QVERIFY(!child(dialog, "remoteNameText")->isVisible());
        QCOMPARE(text(dialog, "stateText"), QStringLiteral("等待手机连接"));
        QCOMPARE(shownCode(dialog), m_server->property("pairingText").toString());
        QVERIFY(connects(quint16(m_server->property("port").toInt())));

        QVERIFY(click(dialog, "linkSwitch"));
        QTRY_COMPARE_WITH_TIMEOUT(state(), int(Idle), kWaitTimeout);
        QVERIFY(iconOf(button).endsWith(QLatin1String("linkIdle")));
        QVERIFY(!connects(port));
    }

    // A phone's name is its own text: characters that look like markup are shown as they
    // are, as wide as the characters themselves, and the picture differs from the same
    // characters taken as markup.
    void phoneNameIsPlainText()
    {
        if (evaluate("Document.empty").toBool())
            QVERIFY(openNewDocument());
        QQuickWindow *dialog = openDialog();
        QVERIFY(dialog);
        QVERIFY(click(dialog, "linkSwitch"));
        QTRY_COMPARE_WITH_TIMEOUT(state(), int(Waiting), kWaitTimeout);
        const QString name = QStringLiteral("<b>x</b><img src=\"file:///etc/hostname\">");
        ZTmClient phone;
        phone.setLocalName(name);
        QVERIFY(phone.linkText(m_server->property("pairingText").toString()));
        QTRY_COMPARE_WITH_TIMEOUT(state(), int(Linked), kWaitTimeout);
        QQuickItem *remote = child(dialog, "remoteNameText");
        QTRY_VERIFY_WITH_TIMEOUT(remote->isVisible(), kWaitTimeout);
        QCOMPARE(remote->property("text").toString(), QStringLiteral("手机：") + name);
        QCOMPARE(remote->property("textFormat").toInt(), 0); // Text.PlainText
        // Laid out as the literal characters: as wide as they are in the item's font.
        const QString shownText = remote->property("text").toString();
        const qreal literal =
            QFontMetricsF(remote->property("font").value<QFont>()).horizontalAdvance(shownText);
        QVERIFY2(qAbs(remote->property("implicitWidth").toReal() - literal) < 2,
                 qPrintable(QStringLiteral("%1 wide, the characters %2")
                                .arg(remote->property("implicitWidth").toReal())
                                .arg(literal)));
        const QImage shown = grabItem(dialog, remote);
        saveShot(dialog, "mobile-link-markup-name.png");
        // The same item taking the characters as markup (as the automatic format does) shows
        // something else: a bold x and a picture.
        remote->setProperty("textFormat", 2); // Text.StyledText
        const QImage markup = grabItem(dialog, remote);
        remote->setProperty("textFormat", 0);
        phone.stop();
        QTRY_VERIFY_WITH_TIMEOUT(state() != Linked, kWaitTimeout);

        QVERIFY(!shown.isNull());
        QVERIFY(shown != markup);
    }

    // A port that is taken cannot be opened: the server stays Idle, the switch turns back off
    // and the dialog shows the reason under the state.
    void takenPortShowsError()
    {
        QTcpServer blocker;
        QVERIFY(blocker.listen(QHostAddress::Any, 0));
        setLinkPort(blocker.serverPort());
        QQuickWindow *dialog = openDialog();
        QVERIFY(dialog);
        QSignalSpy changes(m_server, SIGNAL(stateChanged()));

        QVERIFY(click(dialog, "linkSwitch"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_server->property("connectResult").toString().isEmpty(),
                                 kWaitTimeout);
        QCOMPARE(state(), int(Idle));
        QCOMPARE(changes.count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!evaluate("uiManager.tmOpening").toBool(), kWaitTimeout);
        QVERIFY(!child(dialog, "linkSwitch")->property("checked").toBool());
        QQuickItem *error = child(dialog, "errorText");
        QVERIFY(error->isVisible());
        // The reason in Chinese, with the system's own words after it.
        QCOMPARE(error->property("text").toString(),
                 m_server->property("connectResult").toString());
        QVERIFY2(error->property("text").toString().startsWith(QStringLiteral("端口已被占用")),
                 qPrintable(error->property("text").toString()));
        QCOMPARE(text(dialog, "stateText"), QStringLiteral("未开启"));
        QVERIFY(!child(dialog, "qrFrame")->isVisible());
        saveShot(dialog, "mobile-link-port-taken.png");

        // Freed, the port opens with the next switch-on, and the reason goes.
        blocker.close();
        QVERIFY(click(dialog, "linkSwitch"));
        QTRY_COMPARE_WITH_TIMEOUT(state(), int(Waiting), kWaitTimeout);
        QVERIFY(child(dialog, "linkSwitch")->property("checked").toBool());
        QVERIFY(!child(dialog, "errorText")->isVisible());
    }

    // A document the phone sends opens untitled and unchanged, yet Ctrl+S takes it: the save
    // dialog asks where, the document is saved there and the received file stays as it came.
    void receivedDocumentSaveAsksWhere()
    {
        QVERIFY(openNewDocument());
        QQuickWindow *dialog = openDialog();
        QVERIFY(dialog);
        QVERIFY(click(dialog, "linkSwitch"));
        QTRY_COMPARE_WITH_TIMEOUT(state(), int(Waiting), kWaitTimeout);
        ZTmClient phone;
        QVERIFY(phone.linkText(m_server->property("pairingText").toString()));
        QTRY_COMPARE_WITH_TIMEOUT(phone.state(), int(Linked), kWaitTimeout);
        evaluate(QString::fromLatin1(kDialog) + ".close()");
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(QString::fromLatin1(kDialog) + " === null").toBool(),
                                 kWaitTimeout);

        // The open document gives way to the received one (whose stage may take the old
        // one's address).
        QSignalSpy closing(g_document, &ZDocument::closingDocument);
        QVERIFY(g_history->isSaved());
        phone.cmdSendDocument();
        QTRY_VERIFY_WITH_TIMEOUT(closing.count() == 1 && g_document->mainStage(), 10000);
        QCOMPARE(g_document->url(), QUrl());
        QVERIFY(g_history->isSaved());
        const QDir received(zekra().tempPath() + QStringLiteral("tm"));
        const QStringList files = received.entryList({ QStringLiteral("*.zis") }, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString file = received.filePath(files.first());
        const QByteArray bytes = readAll(file);
        QVERIFY(!bytes.isEmpty());

        QVERIFY(evaluate("zActions.saveAction.enabled").toBool());
        m_window->requestActivate();
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), static_cast<QWindow *>(m_window),
                                  kWaitTimeout);
        QTest::keyClick(m_window, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(evaluate("saveFileDialog.isOpen").toBool(), kWaitTimeout);
        QCOMPARE(evaluate("saveFileDialog.title").toString(), QStringLiteral("保存文档"));
        QTemporaryDir chosenFolder;
        QVERIFY(chosenFolder.isValid());
        const QUrl chosen = QUrl::fromLocalFile(chosenFolder.filePath(QStringLiteral("kept.zis")));
        QVERIFY(evaluate("saveFileDialog.answer('" + chosen.toString() + "', '')").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(g_document->url(), chosen, kWaitTimeout);
        QVERIFY(QFileInfo(chosen.toLocalFile()).size() > 0);
        QCOMPARE(readAll(file), bytes);
        // Saved in its place, with nothing changed, Save has nothing to do.
        QTRY_VERIFY_WITH_TIMEOUT(!evaluate("zActions.saveAction.enabled").toBool(), kWaitTimeout);
        phone.stop();
        QTRY_VERIFY_WITH_TIMEOUT(state() != Linked, kWaitTimeout);
    }

private:
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void setLinkPort(int port)
    {
        QSettings settings(QStringLiteral("Zekra"), QStringLiteral("Kestrow"));
        settings.setValue(QStringLiteral("link/port"), port);
        settings.sync();
    }

    int state() const { return m_server->property("state").toInt(); }

    // Whether a connection to the port of 127.0.0.1 is taken.
    static bool connects(quint16 port)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        const bool connected = socket.waitForConnected(3000);
        socket.abort();
        return connected;
    }

    // The dialog held by the account loader, once shown.
    QQuickWindow *openedDialog()
    {
        return qobject_cast<QQuickWindow *>(
            waitForDialogWindow(m_window, QString::fromLatin1(kDialog)));
    }

    QQuickWindow *openDialog()
    {
        evaluate("zActions.mobileLinkAction.trigger()");
        return openedDialog();
    }

    // The text of the QR code in the dialog's picture, once the code's picture is loaded.
    static QString shownCode(QQuickWindow *dialog)
    {
        QQuickItem *frame = child(dialog, "qrFrame");
        QQuickItem *image = child(dialog, "qrImage");
        if (!QTest::qWaitFor(
                [&] { return frame->isVisible() && image->property("status").toInt() == 1; },
                kWaitTimeout))
            return QString();
        if (!waitForStillWindow(dialog))
            return QString();
        return ZQrDecoder::decode(dialog->grabWindow());
    }

    // Leaves a picture of the dialog in /tmp/shots for a look at it.
    static void saveShot(QQuickWindow *window, const char *name)
    {
        QVERIFY(waitForStillWindow(window));
        QDir().mkpath(QStringLiteral("/tmp/shots"));
        window->grabWindow().save(QStringLiteral("/tmp/shots/") + QLatin1String(name));
    }

    // The window's picture of the item's rectangle, once the window holds still.
    static QImage grabItem(QQuickWindow *window, QQuickItem *item)
    {
        if (!waitForStillWindow(window))
            return QImage();
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return window->grabWindow().copy(box.toAlignedRect());
    }

    static QString iconOf(QQuickItem *button) { return button->property("icon").toString(); }

    // The item of that name in the main window's visual tree.
    QQuickItem *mainItem(const char *name) const
    {
        QList<QQuickItem *> items { m_window->contentItem() };
        while (!items.isEmpty()) {
            QQuickItem *item = items.takeFirst();
            if (item->objectName() == QLatin1String(name))
                return item;
            items << item->childItems();
        }
        return nullptr;
    }

    static QQuickItem *child(QQuickWindow *window, const char *name)
    {
        return window->findChild<QQuickItem *>(QString::fromLatin1(name));
    }

    static QString text(QQuickWindow *window, const char *name)
    {
        QQuickItem *item = child(window, name);
        return item ? item->property("text").toString() : QString();
    }

    static void clickItem(QQuickWindow *window, QQuickItem *item)
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    static bool click(QQuickWindow *window, const char *name)
    {
        QQuickItem *item = child(window, name);
        if (!item || !item->isVisible())
            return false;
        clickItem(window, item);
        return true;
    }

    QVariant evaluate(const QString &expression) const
    {
        return evaluateInWindow(m_window, expression);
    }
    QVariant evaluate(const char *expression) const
    {
        return evaluate(QString::fromLatin1(expression));
    }

    ZekraCoreFixture m_core;
    QQuickWindow *m_window = nullptr;
    QObject *m_server = nullptr;
};

ZEKRA_TEST_MAIN(TestZMobileLinkDialog)
#include "tst_zmobilelinkdialog.moc"
