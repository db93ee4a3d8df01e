// The mobile utilities in mobile mode: saving a local picture or a picture of the main stage,
// toasts through the main window's QML, picking pictures for QML and C++ receivers, and the
// share operations. A prepared chooser answers the file dialogs, a QML stand-in plays the
// main window, and scene items in a shown window play the main stage.
#include "ZTestShell.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "runtime/ZEngine.h"
#include "runtime/ZFileChooser.h"
#include "runtime/ZMobileUtil.h"
#include "runtime/ZekraCore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// Rendering with software OpenGL on a loaded machine can take far longer than the default
// wait of the QTRY macros.
static constexpr int kGrabWait = 60000;

namespace {

// Answers the file dialogs with prepared paths and records what was asked.
class FakeChooser : public ZFileChooser
{
public:
    // One chooser at a time: the constructor makes itself the instance and the destructor leaves
    // none. Replacing a living chooser by reset(new FakeChooser()) would run the old destructor
    // after the new constructor and clear the new registration, so cleanup() destroys the old one
    // before init() makes the next.
    FakeChooser() { setInstance(this); }
    ~FakeChooser() override { setInstance(nullptr); }

    QString openFileName(const QString &, const QString &, const QString &) override
    {
        // Counted before the hook runs, so a dialog shows in the count even if the hook destroys
        // the receiver. Unlike whileSave the hook stays set and runs again for each later open
        // dialog. The answer is read only after it has run.
        ++openCalls;
        if (whileOpen)
            whileOpen();
        return openAnswer;
    }

    QString saveFileName(const QString &caption, const QString &folder,
                         const QString &filter) override
    {
        // Recorded before the hook runs, because the hook of concurrentGrabsKeepTheirPictures
        // waits until a second request appears in this list while the first call is still in
        // progress.
        saveRequests.append(QStringList { caption, folder, filter });
        // The answer is taken before the hook as well. A nested dialog then gets the next one, and
        // the outer call keeps the answer that was first in the list. With none left the dialog
        // counts as cancelled.
        const QString answer = saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
        // Runs once, while the "dialog" is open (a nested dialog gets none).
        if (whileSave) {
            // Moved into a local and cleared before the call, so a nested saveFileName finds no
            // hook and does not start the wait again. The explicit nullptr is needed because a
            // moved-from std::function is in an unspecified state.
            const std::function<void()> run = std::move(whileSave);
            whileSave = nullptr;
            run();
        }
        return answer;
    }

    int openCalls = 0;
    // An empty string plays the cancelled dialog, which is also the state of a fresh chooser.
    QString openAnswer;
    std::function<void()> whileOpen;
    // Used up from the front, one per save dialog.
    QStringList saveAnswers;
    // One entry per dialog, holding caption, folder and filter in that order; its size is the
    // number of save dialogs opened.
    QList<QStringList> saveRequests;
    std::function<void()> whileSave;
};

// Collects the messages written while it lives, in place of the test log.
// Stands for the program's window: a shell whose toasts (calls, the last text and duration)
// show as properties.
class ToastWindow : public ZTestShell
{
    Q_OBJECT
    Q_PROPERTY(int calls READ calls CONSTANT)
    Q_PROPERTY(QString lastText READ lastText CONSTANT)
    Q_PROPERTY(int lastDuration READ lastDuration CONSTANT)

public:
    // The properties are worked out from the inherited list at each read and have no change
    // signal, so tests that wait for a toast poll them. Without a toast the text is empty and the
    // duration is -1.
    int calls() const { return messages.size(); }
    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().first; }
    int lastDuration() const { return messages.isEmpty() ? -1 : messages.last().second; }
};

// Qt's message handler is a plain function without a context pointer, so the messages have to be
// kept in a static list. Only one log may live at a time: a second one would clear the messages of
// the first. While it lives nothing is passed on to the previous handler.
class MessageLog
{
public:
    MessageLog()
    {
        // Cleared before the handler goes in, so a log starts empty even though the list outlives
        // each MessageLog.
        s_messages.clear();
        m_previous = qInstallMessageHandler(&MessageLog::handle);
    }
    ~MessageLog() { qInstallMessageHandler(m_previous); }

    // Keeps the order in which the messages were written, so a test can compare the whole list and
    // thereby also rule out extra lines.
    QStringList lines(QtMsgType type) const
    {
        QStringList result;
        for (const auto &message : qAsConst(s_messages))
            if (message.first == type)
                result.append(message.second);
        return result;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        s_messages.append(qMakePair(type, text));
    }

    static QList<QPair<QtMsgType, QString>> s_messages;
    QtMessageHandler m_previous = nullptr;
};
QList<QPair<QtMsgType, QString>> MessageLog::s_messages;

// The one debug line expected from a share that goes through; share() compares it as a whole and
// takes its absence as proof that nothing was shared.
const QString kShareLine = QStringLiteral("share sdk can't support desktop");
const QString kStageUnrendered = QStringLiteral("The main stage could not be rendered");

// A missing or unreadable file gives the same empty result as an empty one, so a comparison
// against it proves something only where the file is known to have content.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held, since WriteOnly truncates. A partial write counts as failure.
// The file is closed when the function returns, so its content can be read right after.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The grab files left in the core's temporary folder.
QStringList grabLeftovers()
{
    // Hidden files are listed too, so a leftover with a leading dot before the matching name part
    // aside, anything starting with "grab" is found.
    return QDir(zekra().tempPath())
        .entryList(QStringList { QStringLiteral("grab*") }, QDir::Files | QDir::Hidden);
}

} // namespace

class TestZMobileUtil : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveLocalFile_data();
    void saveLocalFile();
    void saveMainStage_data();
    void saveMainStage();
    void concurrentGrabsKeepTheirPictures();

    void toast_data();
    void toast();

    void pickPicture_data();
    void pickPicture();
    void pickFromQml();
    void receiverDeletedWhileDialogOpen();

    void share_data();
    void share();

private:
    // Only builds the path inside the current row's directory; nothing is created.
    QString file(const QString &name) const { return m_dir->filePath(name); }
    // A filled rectangle of 40 by 30 pixels in the shown window (parentItem false: outside any
    // window, so it cannot be rendered).
    QQuickItem *makeStage(const QString &color, bool inWindow = true);
    // Makes the given stages the main stage, one per grab request; null when none is left.
    void setMainStages(const QList<QQuickItem *> &stages);
    QObject *makeToastWindow();
    QObject *makePictureReceiver();

    // Members are destroyed in reverse order, so the core declared first outlives the window, the
    // directory and the chooser.
    ZekraCoreFixture m_core;
    // Shared by all rows: it is shown once in initTestCase, and the stages come and go inside it.
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeChooser> m_chooser;
    // Objects to delete after each row. The guarded pointers turn null when a test deletes an
    // object itself, as the "deleted" stage and the deleted receiver do, so nothing is deleted
    // twice.
    QList<QPointer<QObject>> m_made;
};

void TestZMobileUtil::initTestCase()
{
    QVERIFY(m_core.start(true));
    m_window.reset(new QQuickWindow());
    m_window->setColor(Qt::white);
    m_window->resize(320, 240);
    m_window->show();
    // Stages are rendered through this window, so the tests wait until it is actually on screen
    // before the first grab is asked for.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestZMobileUtil::init()
{
    // Each row gets an empty directory; the previous one is removed with its files. saveLocalFile
    // depends on this when it compares the complete listing.
    m_dir.reset(new QTemporaryDir());
    QVERIFY(m_dir->isValid());
    m_chooser.reset(new FakeChooser());
}

void TestZMobileUtil::cleanup()
{
    // The order matters. The provider goes first, so no request can reach a stage that is about to
    // be deleted. The toast windows go with the other objects, which is how the "no shell" row
    // finds none installed. The chooser has to be gone before init() makes a new one.
    zekra_test::setMainStageProvider(nullptr);
    for (const QPointer<QObject> &object : qAsConst(m_made))
        delete object.data();
    m_made.clear();
    m_chooser.reset();
    // Last on purpose: a failing check returns at once and would skip whatever cleaning up came
    // after it. It applies to every row, so a grab that leaves its temporary file behind fails the
    // test that caused it.
    QVERIFY(grabLeftovers().isEmpty());
}

QQuickItem *TestZMobileUtil::makeStage(const QString &color, bool inWindow)
{
    auto *item = qobject_cast<QQuickItem *>(
        m_core.createQml("import QtQuick 2.5\nRectangle { width: 40; height: 30; color: \"" +
                         color.toUtf8() + "\" }"));
    // The parent item places the stage in the window's scene, but it does not own it; deletion
    // stays with m_made.
    if (item && inWindow)
        item->setParentItem(m_window->contentItem());
    m_made.append(item);
    return item;
}

void TestZMobileUtil::setMainStages(const QList<QQuickItem *> &stages)
{
    // The provider outlives this call, so the queue is shared with it instead of being a local.
    // Copies of the provider draw from the same queue, and each request takes the next stage. The
    // guarded pointers yield null for a stage deleted before its turn.
    auto queue = std::make_shared<QList<QPointer<QQuickItem>>>();
    for (QQuickItem *stage : stages)
        queue->append(stage);
    zekra_test::setMainStageProvider([queue]() -> QQuickItem * {
        return queue->isEmpty() ? nullptr : queue->takeFirst().data();
    });
}

QObject *TestZMobileUtil::makeToastWindow()
{
    // Creating the object is enough to make it the installed shell, as toast() checks, so the
    // window must exist before the call whose toasts it should record.
    auto *window = new ToastWindow();
    m_made.append(window);
    return window;
}

QObject *TestZMobileUtil::makePictureReceiver()
{
    // Counts the calls to onPicked and keeps the arguments of the last one; a type of -1 means it
    // was never called. pickFromCamera makes the request from inside QML, with the object itself
    // as receiver, which is the route pickFromQml tests.
    QObject *receiver = m_core.createQml("import QtQuick 2.5\nimport Zekra 1.0\nQtObject {\n"
                                         "  id: root\n"
                                         "  property int calls: 0\n"
                                         "  property int lastType: -1\n"
                                         "  property url lastUrl\n"
                                         "  function onPicked(type, url) {\n"
                                         "    calls++; lastType = type; lastUrl = url\n"
                                         "  }\n"
                                         "  function pickFromCamera() {\n"
                                         "    MobileUtil.getImageUrl(root, \"onPicked\",\n"
                                         "                           MobileUtil.GPT_Camera)\n"
                                         "  }\n"
                                         "}");
    m_made.append(receiver);
    return receiver;
}

void TestZMobileUtil::saveLocalFile_data()
{
    // "result" is the return value of saveImage and "saved" says whether the picture reached the
    // target. The two differ for a cancelled dialog, which returns true although nothing is
    // written.
    QTest::addColumn<bool>("sourceExists");
    QTest::addColumn<QString>("target"); // new, existing, source, none, unwritable
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("saved");

    QTest::newRow("new file") << true << "new" << true << true;
    // The dialog has confirmed the replacement; a plain copy would keep the old file.
    QTest::newRow("replaces an existing file") << true << "existing" << true << true;
    // Source and target are the same path. Removing the target before copying would destroy the
    // picture here, so the content is compared afterwards.
    QTest::newRow("onto the source itself") << true << "source" << true << true;
    QTest::newRow("cancelled") << true << "none" << true << false;
    QTest::newRow("folder is a file") << true << "unwritable" << false << false;
    QTest::newRow("missing source") << false << "new" << false << false;
    QTest::newRow("missing source keeps the existing file")
        << false << "existing" << false << false;
}

void TestZMobileUtil::saveLocalFile()
{
    QFETCH(bool, sourceExists);
    QFETCH(QString, target);
    QFETCH(bool, result);
    QFETCH(bool, saved);

    QObject *window = makeToastWindow();
    const QString source = file(QStringLiteral("picture.png"));
    QImage picture(8, 6, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    if (sourceExists)
        QVERIFY(picture.save(source));
    // Read before the save, so that the row that saves onto the source compares with the original
    // bytes and not with the result.
    const QByteArray sourceContent = fileContent(source);
    const QByteArray oldContent("the file that was there");

    QString targetPath;
    if (target == "new" || target == "existing")
        targetPath = file(QStringLiteral("saved.png"));
    if (target == "existing")
        QVERIFY(writeFile(targetPath, oldContent));
    if (target == "source")
        targetPath = source;
    if (target == "unwritable") {
        // A plain file takes the place of the folder, so "plain/saved.png" cannot be created,
        // whatever rights the test runs with.
        QVERIFY(writeFile(file(QStringLiteral("plain")), oldContent));
        targetPath = file(QStringLiteral("plain/saved.png"));
    }
    m_chooser->saveAnswers = QStringList { targetPath };

    bool returned = false;
    {
        MessageLog log;
        returned = mobileUtil().saveImage(QUrl::fromLocalFile(source));
        QCOMPARE(log.lines(QtDebugMsg), QStringList { "SAVE_IMAGE:" + source });
        // A failure is reported by exactly one warning. Cancelling returns true and has to stay
        // silent.
        QCOMPARE(log.lines(QtWarningMsg).size(), result ? 0 : 1);
    }
    QCOMPARE(returned, result);
    const QList<QStringList> saveRequest { { "Save File", QString(), "Images (*.png)" } };
    QCOMPARE(m_chooser->saveRequests, saveRequest);

    QCOMPARE(window->property("calls").toInt(), saved ? 1 : 0);
    if (saved) {
        QCOMPARE(window->property("lastText").toString(), "save image to " + targetPath);
        QCOMPARE(window->property("lastDuration").toInt(), 2000);
        // The bytes are the same, so the file is copied as it is and not decoded and encoded
        // again.
        QCOMPARE(fileContent(targetPath), sourceContent);
        QCOMPARE(QImage(targetPath).pixelColor(1, 1), QColor(Qt::green));
    } else if (target == "existing") {
        // A failed save must leave the file that was there untouched, even though the dialog had
        // already confirmed replacing it.
        QCOMPARE(fileContent(targetPath), oldContent);
    } else if (!targetPath.isEmpty() && target != "source") {
        QVERIFY(!QFile::exists(targetPath));
    }
    // Nothing but the source, the target and the stand-in for a folder is left behind.
    QStringList expected;
    if (sourceExists)
        expected << "picture.png";
    // For a new target the file exists only if the save worked. For an existing one it is there in
    // any case, with either the new or the old content. The listing includes hidden files, so a
    // temporary copy left beside the target would show.
    if (target == "new" ? saved : target == "existing")
        expected << "saved.png";
    if (target == "unwritable")
        expected << "plain";
    expected.sort();
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             expected);
}

void TestZMobileUtil::saveMainStage_data()
{
    QTest::addColumn<QString>("stage"); // shown, none, document, unshown, deleted
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("saved");

    QTest::newRow("main stage") << "shown" << QUrl() << true << true;
    // A remote address is treated like no address at all: the main stage is saved, and the debug
    // line carries no path.
    QTest::newRow("main stage for a remote url")
        << "shown" << QUrl("https://example.com/picture.png") << true << true;
    QTest::newRow("no main stage") << "none" << QUrl() << false << false;
    // The document of the fixture is empty.
    QTest::newRow("document without main stage") << "document" << QUrl() << false << false;
    QTest::newRow("main stage outside any window") << "unshown" << QUrl() << false << false;
    // The grab comes back without a picture: nothing to save, no "saved" toast.
    QTest::newRow("main stage deleted during the grab") << "deleted" << QUrl() << true << false;
}

void TestZMobileUtil::saveMainStage()
{
    QFETCH(QString, stage);
    QFETCH(QUrl, url);
    QFETCH(bool, result);
    QFETCH(bool, saved);

    QObject *window = makeToastWindow();
    QQuickItem *item = nullptr;
    if (stage != "none" && stage != "document")
        item = makeStage(QStringLiteral("#ff0000"), stage != "unshown");
    // In the "document" case no provider is set, so the search for a main stage goes to the
    // fixture's document. In the "none" case the provider is there and hands out null.
    if (stage != "document")
        setMainStages({ item });
    const QString target = file(QStringLiteral("stage.png"));
    m_chooser->saveAnswers = QStringList { target };

    // Has to live through the waiting below, since the warning about a failed grab is written only
    // after saveImage has returned.
    MessageLog log;
    const bool returned = url.isEmpty() ? mobileUtil().saveImage() : mobileUtil().saveImage(url);
    // The return value tells only whether the grab was started. The dialog, the file and the toast
    // follow later from the event loop, which is why the deleted stage still returns true.
    QCOMPARE(returned, result);
    QCOMPARE(log.lines(QtDebugMsg), QStringList { "SAVE_IMAGE:" });
    if (stage == "deleted") {
        // The event loop has not run since the request, so the stage disappears between the start
        // of the grab and its result.
        delete item;
        QTRY_COMPARE_WITH_TIMEOUT(log.lines(QtWarningMsg), QStringList { kStageUnrendered },
                                  kGrabWait);
    }
    if (saved) {
        // The toast is the last step of a save, so once it is counted the file can be read.
        QTRY_COMPARE_WITH_TIMEOUT(window->property("calls").toInt(), 1, kGrabWait);
        QCOMPARE(window->property("lastText").toString(), "save image to " + target);
        QCOMPARE(window->property("lastDuration").toInt(), 2000);
        const QImage image(target);
        // The picture has the size of the stage and not the 320 by 240 of the window; (20, 15) is
        // its centre, well away from the edges.
        QCOMPARE(image.size(), QSize(40, 30));
        QCOMPARE(image.pixelColor(20, 15), QColor(Qt::red));
        QCOMPARE(m_chooser->saveRequests.size(), 1);
    } else {
        // A save, which must not come, would follow within this time.
        QTest::qWait(50);
        QCOMPARE(m_chooser->saveRequests.size(), 0);
        QCOMPARE(window->property("calls").toInt(), 0);
        QVERIFY(!QFile::exists(target));
    }
}

void TestZMobileUtil::concurrentGrabsKeepTheirPictures()
{
    // The second grab arrives while the first one's save dialog is open; each saved file must
    // hold its own stage.
    QObject *window = makeToastWindow();
    // Two colours that cannot be mistaken for each other, handed out one per request.
    setMainStages({ makeStage(QStringLiteral("#ff0000")), makeStage(QStringLiteral("#0000ff")) });
    const QString first = file(QStringLiteral("first.png"));
    const QString second = file(QStringLiteral("second.png"));
    m_chooser->saveAnswers = QStringList { first, second };
    FakeChooser *chooser = m_chooser.get();
    // Runs inside the first save dialog and keeps the event loop going until the second grab asks
    // for its own file. The wait is limited; if the second grab is slower, the dialogs follow one
    // another and the checks below still hold. The raw pointer stays valid because the chooser is
    // destroyed only in cleanup().
    m_chooser->whileSave = [chooser] {
        // The outcome shows in the saved files.
        (void)QTest::qWaitFor([chooser] { return chooser->saveRequests.size() == 2; });
    };

    MessageLog log;
    QVERIFY(mobileUtil().saveImage());
    QVERIFY(mobileUtil().saveImage());
    QTRY_COMPARE_WITH_TIMEOUT(window->property("calls").toInt(), 2, kGrabWait);
    QCOMPARE(m_chooser->saveRequests.size(), 2);
    // Compared as a set because the grabs may finish in either order. If one picture overwrote the
    // other, both files would show the same colour and the set would hold a single entry.
    QSet<QRgb> colors { QImage(first).pixel(20, 15), QImage(second).pixel(20, 15) };
    QCOMPARE(colors, (QSet<QRgb> { qRgb(255, 0, 0), qRgb(0, 0, 255) }));
}

void TestZMobileUtil::toast_data()
{
    QTest::addColumn<bool>("shell");
    QTest::addColumn<QString>("route"); // static, meta-object, QML

    // The three routes are a plain C++ call, a call by name and a call from a QML object. All of
    // them have to arrive at the same shell with the same text and duration.
    QTest::newRow("without an instance") << true << "static";
    QTest::newRow("through the meta-object") << true << "meta-object";
    QTest::newRow("from QML") << true << "QML";
    QTest::newRow("no shell") << false << "meta-object";
}

void TestZMobileUtil::toast()
{
    QFETCH(bool, shell);
    QFETCH(QString, route);

    QObject *window = shell ? makeToastWindow() : nullptr;
    // Confirms the precondition of the row, above all that no shell from an earlier test is still
    // installed in the "no shell" case.
    QCOMPARE(ZShellHost::installed() != nullptr, shell);

    MessageLog log;
    if (route == "static") {
        ZMobileUtil::toast(QStringLiteral("hello"), 1500);
    } else if (route == "meta-object") {
        QVERIFY(QMetaObject::invokeMethod(
            &mobileUtil(), "toast", Q_ARG(QString, QStringLiteral("hello")), Q_ARG(int, 1500)));
    } else {
        // Component.onCompleted runs while the object is being created, so the toast has been made
        // by the time createQml returns and no waiting is needed.
        std::unique_ptr<QObject> caller(m_core.createQml(
            "import QtQuick 2.5\nimport Zekra 1.0\n"
            "QtObject { Component.onCompleted: MobileUtil.toast(\"hello\", 1500) }"));
        QVERIFY(caller);
    }
    // For the row without a shell this is the whole check: the toast is dropped without a warning.
    QCOMPARE(log.lines(QtWarningMsg), QStringList());
    if (window) {
        QCOMPARE(window->property("calls").toInt(), 1);
        QCOMPARE(window->property("lastText").toString(), QStringLiteral("hello"));
        QCOMPARE(window->property("lastDuration").toInt(), 1500);
    }
}

void TestZMobileUtil::pickPicture_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("answer"); // picture, cancel, missing
    QTest::addColumn<bool>("qmlReceiver");

    QTest::newRow("photo to QML") << int(ZMobileUtil::GPT_Photo) << "picture" << true;
    QTest::newRow("camera to QML") << int(ZMobileUtil::GPT_Camera) << "picture" << true;
    QTest::newRow("photo to C++") << int(ZMobileUtil::GPT_Photo) << "picture" << false;
    QTest::newRow("camera to C++") << int(ZMobileUtil::GPT_Camera) << "picture" << false;
    QTest::newRow("cancelled, QML") << int(ZMobileUtil::GPT_Camera) << "cancel" << true;
    QTest::newRow("cancelled, C++") << int(ZMobileUtil::GPT_Photo) << "cancel" << false;
    QTest::newRow("missing file, QML") << int(ZMobileUtil::GPT_Photo) << "missing" << true;
    QTest::newRow("missing file, C++") << int(ZMobileUtil::GPT_Camera) << "missing" << false;
}

void TestZMobileUtil::pickPicture()
{
    QFETCH(int, type);
    QFETCH(QString, answer);
    QFETCH(bool, qmlReceiver);

    const QString picture = file(QStringLiteral("photo.png"));
    // The content is no real image. Picking hands over the address of an existing file and does
    // not decode it.
    QVERIFY(writeFile(picture, "picture"));
    QObject *receiver = makePictureReceiver();
    QList<QPair<int, QUrl>> cppCalls;
    const auto callback = [&cppCalls](int pickedType, const QUrl &url) {
        cppCalls.append(qMakePair(pickedType, url));
    };
    // A failing QVERIFY in here returns from the lambda only, so the test would run on; the count
    // of open dialogs checked after each request makes sure the call really took place.
    const auto askQml = [receiver, type] {
        QVERIFY(QMetaObject::invokeMethod(&mobileUtil(), "getImageUrl", Q_ARG(QObject *, receiver),
                                          Q_ARG(QString, QStringLiteral("onPicked")),
                                          Q_ARG(int, type)));
    };

    // The other kind of receiver asks first (and cancels); the second request replaces it.
    if (qmlReceiver)
        mobileUtil().getImageUrl(callback, type);
    else
        askQml();
    // The dialog opens and closes within the call itself, so the count is checked without running
    // the event loop.
    QCOMPARE(m_chooser->openCalls, 1);

    // A picture that exists, a path to a file that does not, or an empty string for a cancelled
    // dialog. Only the first may reach a receiver.
    m_chooser->openAnswer = answer == "picture" ? picture
        : answer == "missing"                   ? file(QStringLiteral("gone.png"))
                                                : QString();
    if (qmlReceiver)
        askQml();
    else
        mobileUtil().getImageUrl(callback, type);
    QCOMPARE(m_chooser->openCalls, 2);

    const bool delivered = answer == "picture";
    const QUrl url = QUrl::fromLocalFile(picture);
    // Both receivers are checked in every row, so a picture delivered to the one that asked first,
    // and was replaced, would be noticed.
    QCOMPARE(receiver->property("calls").toInt(), delivered && qmlReceiver ? 1 : 0);
    QCOMPARE(cppCalls.size(), delivered && !qmlReceiver ? 1 : 0);
    if (delivered && qmlReceiver) {
        QCOMPARE(receiver->property("lastType").toInt(), type);
        QCOMPARE(receiver->property("lastUrl").toUrl(), url);
    }
    if (delivered && !qmlReceiver)
        QCOMPARE(cppCalls.first(), qMakePair(type, url));
}

void TestZMobileUtil::pickFromQml()
{
    const QString picture = file(QStringLiteral("camera.png"));
    QVERIFY(writeFile(picture, "picture"));
    m_chooser->openAnswer = picture;
    QObject *receiver = makePictureReceiver();
    // One call by name starts the whole round trip: the QML function asks for a picture, the
    // prepared chooser answers, and onPicked has been called before this returns.
    QVERIFY(QMetaObject::invokeMethod(receiver, "pickFromCamera"));
    QCOMPARE(receiver->property("calls").toInt(), 1);
    QCOMPARE(receiver->property("lastType").toInt(), int(ZMobileUtil::GPT_Camera));
    QCOMPARE(receiver->property("lastUrl").toUrl(), QUrl::fromLocalFile(picture));
}

void TestZMobileUtil::receiverDeletedWhileDialogOpen()
{
    // QML may destroy the receiver while the dialog's event loop runs.
    const QString picture = file(QStringLiteral("photo.png"));
    QVERIFY(writeFile(picture, "picture"));
    m_chooser->openAnswer = picture;
    QPointer<QObject> receiver = makePictureReceiver();
    // The chooser still answers with an existing picture, so a delivery is due when the receiver
    // is already gone. The request has to notice this and drop it. The lambda holds a guarded
    // pointer, and m_made holds another, so cleanup() does not delete the object again.
    m_chooser->whileOpen = [receiver] { delete receiver.data(); };
    mobileUtil().getImageUrl(receiver.data(), QStringLiteral("onPicked"), ZMobileUtil::GPT_Photo);
    QVERIFY(!receiver);
    QCOMPARE(m_chooser->openCalls, 1);
}

void TestZMobileUtil::share_data()
{
    QTest::addColumn<QByteArray>("operation");
    QTest::addColumn<QString>("source"); // file, stage, none
    QTest::addColumn<bool>("result");

    // These are looked up by name at run time, so they have to match the method names letter for
    // letter; a wrong one fails at invokeMethod and not when compiling. Each of the six gets three
    // rows, 18 in all.
    const QList<QByteArray> operations { "shareToWeChartFriend", "shareToMoments",
                                         "shareToWeibo",         "shareToQQ",
                                         "shareToQZone",         "shareToTecentWeibo" };
    for (const QByteArray &operation : operations) {
        QTest::addRow("%s, local file", operation.constData()) << operation << "file" << true;
        QTest::addRow("%s, main stage", operation.constData()) << operation << "stage" << true;
        QTest::addRow("%s, no main stage", operation.constData()) << operation << "none" << false;
    }
}

void TestZMobileUtil::share()
{
    QFETCH(QByteArray, operation);
    QFETCH(QString, source);
    QFETCH(bool, result);

    QObject *window = makeToastWindow();
    QUrl url;
    if (source == "file") {
        url = QUrl::fromLocalFile(file(QStringLiteral("share.png")));
        QVERIFY(writeFile(url.toLocalFile(), "picture"));
    }
    // The provider is set in every row. For a local file it would hand out null, so a true result
    // there shows that the file was used and no stage was needed.
    setMainStages({ source == "stage" ? makeStage(QStringLiteral("#00ff00")) : nullptr });

    MessageLog log;
    // Starts as the opposite of what is expected, so a call that never fills in the return value
    // cannot pass by chance.
    bool returned = !result;
    QVERIFY(QMetaObject::invokeMethod(&mobileUtil(), operation.constData(),
                                      Q_RETURN_ARG(bool, returned), Q_ARG(QUrl, url)));
    QCOMPARE(returned, result);
    // A stage has to be rendered first, so the share line comes later from the event loop. For a
    // local file only the events already pending are processed before the line is expected.
    if (source == "stage")
        QTRY_COMPARE_WITH_TIMEOUT(log.lines(QtDebugMsg), QStringList { kShareLine }, kGrabWait);
    else if (source == "none") // a share, which must not come, would follow within this time
        QTest::qWait(50);
    else
        QCoreApplication::processEvents();
    QCOMPARE(log.lines(QtDebugMsg), result ? QStringList { kShareLine } : QStringList());
    // A missing main stage is reported by the return value alone, and sharing neither opens a save
    // dialog nor shows a toast.
    QCOMPARE(log.lines(QtWarningMsg), QStringList());
    QCOMPARE(m_chooser->saveRequests.size(), 0);
    QCOMPARE(window->property("calls").toInt(), 0);
}

// As the classes with Q_OBJECT, ToastWindow among them, are declared in a .cpp, the code that moc
// generates for them is included below.
ZEKRA_TEST_MAIN(TestZMobileUtil)
#include "tst_zmobileutil.moc"
