// An open on the real main window judges the file before anything is discarded: with a change
// not saved, a copy that reads only in part asks first whether to open it (naming what is
// damaged), before the save reminder; "否" leaves the document, its change and every file as
// they were, "是" goes on to the reminder. A file that cannot open is refused at once, with no
// question and no reminder. The welcome dialog's recent documents go the same way.
#include "ZContainerTestEntries.h"
#include "ZMainWindowTest.h"
#include "ZQuickItems.h"
#include "ZTestFiles.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/arguments/ZArgument.h"
#include "document/storage/ZContainer.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace zcontainer_test;
using ZTestFiles::readBytes;
using ZTestFiles::writeBytes;

namespace {

const QString kPicture = QStringLiteral("image/photo.png");

// The bytes and modification time of a file, to tell that nothing wrote it.
struct FileState
{
    QByteArray bytes;
    QDateTime modified;

    static FileState of(const QString &path)
    {
        return { readBytes(path), QFileInfo(path).lastModified() };
    }
    bool operator==(const FileState &other) const
    {
        return bytes == other.bytes && modified == other.modified;
    }
};

// The unpacked folders under the temporary folder.
QStringList temporaryFolders()
{
    return QDir(zekra().tempPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

class TestZOpenJudged : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initProgramResources();
        QVERIFY(m_files.isValid());
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(m_core.start());
        m_window = createMainWindow(m_core.engine());
        QVERIFY(m_window);
        QVERIFY(closeWelcomeDialog(m_window));

        // A document whose stage shows a picture, saved as a copy (no previews behind it); its
        // index and picture make the damaged copies.
        ZDocument &doc = document();
        QVERIFY(doc.create());
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path("photo.png")));
        auto *stage = new ZStage;
        ZArgument *argument = ZArgument::createByType(QStringLiteral("IMAGE"));
        QVERIFY(argument);
        argument->setValue(QUrl::fromLocalFile(path("photo.png")));
        QVERIFY(stage->appendArgument(argument));
        doc.appendStage(stage);
        QVERIFY(doc.save(QUrl::fromLocalFile(path("saved.zis")), true));
        doc.close();
        const QString unpacked = path("unpacked");
        QVERIFY(zss::unpackPackageFile(path("saved.zis"), QDir(unpacked), -1, -1));
        m_index = readBytes(unpacked + QStringLiteral("/index.zis"));
        m_picture = readBytes(unpacked + QLatin1Char('/') + kPicture);
        QVERIFY(!m_index.isEmpty() && m_picture.startsWith("\x89PNG"));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        document().close();
        m_core.stop();
    }

    void cleanup()
    {
        for (const char *item : { "zDialogSet.messageLoader.item", "remindDocumentSaveDlg.item" }) {
            if (evaluate(QString::fromLatin1(item) + " !== null").toBool())
                evaluate(QString::fromLatin1(item) + ".close()");
        }
        QVERIFY(closeWelcomeDialog(m_window));
    }

    void openWithUnsavedChange_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        // The question's text; empty: the file is refused at once.
        QTest::addColumn<QString>("question");

        const QByteArray index = entry(QStringLiteral("index.zis"), m_index);
        const QByteArray picture = entry(kPicture, m_picture);
        const QString askPicture =
            QStringLiteral("文件部分内容已损坏（image/photo.png），仍要打开吗？");
        // The picture's content block is longer than the cut.
        QTest::newRow("cut inside a picture entry")
            << plain(index + picture).chopped(10) << "cut.zis" << askPicture;
        // The last byte of the content block belongs to the stream's stored checksum.
        QByteArray content = block(m_picture);
        content[content.size() - 1] = char(content.at(content.size() - 1) ^ 0x01);
        QTest::newRow("bad checksum in an entry")
            << plain(index + rawEntry(block(kPicture.toUtf8()), content)) << "checksum.zis"
            << askPicture;
        QByteArray random(4096, Qt::Uninitialized);
        QRandomGenerator generator(97);
        for (char &byte : random)
            byte = char(generator.bounded(256));
        QTest::newRow("random bytes") << random << "random.zis" << QString();
        QTest::newRow("renamed PNG") << m_picture << "renamed.zis" << QString();
    }

    void openWithUnsavedChange()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QString, question);
        const QString file = path(name);
        QVERIFY(writeBytes(file, bytes));
        const QUrl url = QUrl::fromLocalFile(file);

        // The open document has a file and a change not saved (the title's "*").
        const QUrl current = QUrl::fromLocalFile(path("current.zis"));
        QVERIFY(openNewDocument());
        QVERIFY(document().save(current, false));
        // The page's preview is stored in the file after the save returns.
        QTRY_VERIFY(!ZDocument::getStageOverview(current, 0).isNull());
        evaluate("History.modifyItemAttribute(Document.mainStage, 'opacity', 0.5)");
        QVERIFY(!evaluate("History.isSaved").toBool());
        QVERIFY(titleText().endsWith(QLatin1Char('*')));
        ZStage *main = document().mainStage();
        const FileState opened = FileState::of(file);
        const FileState saved = FileState::of(current.toLocalFile());
        const QStringList folders = temporaryFolders();

        evaluate("zActions.openDocumentWidthUrl('" + url.toString() + "')");
        QWindow *message = waitForDialogWindow(m_window, "zDialogSet.messageLoader.item");
        QVERIFY(message);
        // No reminder comes before the file is judged.
        QVERIFY(evaluate("remindDocumentSaveDlg.item === null").toBool());
        const QString text = evaluate("zDialogSet.messageLoader.item.msg").toString();
        if (question.isEmpty()) {
            QCOMPARE(text, QStringLiteral("文件已损坏，无法打开：") + file);
            evaluate("zDialogSet.messageLoader.item.close()");
            QTRY_VERIFY(evaluate("zDialogSet.messageLoader.item === null").toBool());
            QVERIFY(waitForDelayedEvents());
            QVERIFY(evaluate("remindDocumentSaveDlg.item === null").toBool());
        } else {
            QCOMPARE(text, question);
            // "否": everything stays, and nothing read is kept.
            QVERIFY(clickChild(message, QStringLiteral("cancelButton")));
            QTRY_VERIFY(evaluate("zDialogSet.messageLoader.item === null").toBool());
            QVERIFY(waitForDelayedEvents());
            QVERIFY(evaluate("remindDocumentSaveDlg.item === null").toBool());
            QCOMPARE(document().url(), current);
            QCOMPARE(document().mainStage(), main);
            QVERIFY(!evaluate("History.isSaved").toBool());
            QCOMPARE(temporaryFolders(), folders);
            QVERIFY(titleText().endsWith(QLatin1Char('*')));

            // "是" goes on to the save reminder; "不保存" there opens what the file holds, with
            // no second message, and the document counts as changed.
            evaluate("zActions.openDocumentWidthUrl('" + url.toString() + "')");
            message = waitForDialogWindow(m_window, "zDialogSet.messageLoader.item");
            QVERIFY(message);
            QVERIFY(clickChild(message, QStringLiteral("yesButton")));
            QWindow *reminder = waitForDialogWindow(m_window, "remindDocumentSaveDlg.item");
            QVERIFY(reminder);
            QCOMPARE(evaluate("remindDocumentSaveDlg.item.pendingCommand").toString(),
                     QStringLiteral("OpenDocument"));
            QCOMPARE(document().mainStage(), main);
            QVERIFY(clickChild(reminder, QStringLiteral("closeButton")));
            QTRY_COMPARE(document().url(), url);
            QVERIFY(waitForDelayedEvents());
            QCOMPARE(document().stageCount(), 1);
            QVERIFY(evaluate("zDialogSet.messageLoader.item === null").toBool());
            QVERIFY(!evaluate("History.isSaved").toBool());
            QCOMPARE(titleText(), document().displayName() + QLatin1Char('*'));
        }
        if (question.isEmpty()) {
            QCOMPARE(document().url(), current);
            QCOMPARE(document().mainStage(), main);
            QVERIFY(!evaluate("History.isSaved").toBool());
            QCOMPARE(temporaryFolders(), folders);
        }
        QVERIFY(FileState::of(file) == opened);
        QVERIFY(FileState::of(current.toLocalFile()) == saved);
        document().close();
    }

    // A recent document of the welcome dialog that reads only in part asks first too: "否"
    // leaves the dialog and the document; "是" on a saved document opens it and closes the
    // dialog.
    void recentDocumentIsJudged()
    {
        const QUrl url = QUrl::fromLocalFile(path("recent.zis"));
        QVERIFY(openNewDocument());
        QVERIFY(document().save(url, false));
        QTRY_VERIFY(!ZDocument::getStageOverview(url, 0).isNull());
        QVERIFY(openNewDocument());
        const QByteArray picture = entry(kPicture, m_picture);
        QVERIFY(
            writeBytes(url.toLocalFile(),
                       plain(entry(QStringLiteral("index.zis"), m_index) + picture).chopped(10)));
        const FileState before = FileState::of(url.toLocalFile());
        ZStage *main = document().mainStage();

        QQuickWindow *welcome = openWelcomeDialog(m_window);
        QVERIFY(welcome);
        QQuickItem *tile = findVisibleWith(welcome->contentItem(), QStringLiteral("recentTile"),
                                           "path", url.toLocalFile());
        QVERIFY(tile);
        QVERIFY(click(welcome, tile));
        QWindow *message = waitForDialogWindow(m_window, "zDialogSet.messageLoader.item");
        QVERIFY(message);
        QCOMPARE(evaluate("zDialogSet.messageLoader.item.msg").toString(),
                 QStringLiteral("文件部分内容已损坏（image/photo.png），仍要打开吗？"));
        QVERIFY(clickChild(message, QStringLiteral("cancelButton")));
        QTRY_VERIFY(evaluate("zDialogSet.messageLoader.item === null").toBool());
        QVERIFY(waitForDelayedEvents());
        QCOMPARE(document().mainStage(), main);
        QVERIFY(evaluate("welcomeDialog.item !== null && welcomeDialog.item.visible").toBool());

        QVERIFY(click(welcome, tile));
        message = waitForDialogWindow(m_window, "zDialogSet.messageLoader.item");
        QVERIFY(message);
        QVERIFY(clickChild(message, QStringLiteral("yesButton")));
        QTRY_COMPARE(document().url(), url);
        QTRY_VERIFY(evaluate("welcomeDialog.item === null").toBool());
        QVERIFY(evaluate("remindDocumentSaveDlg.item === null").toBool());
        QVERIFY(waitForDelayedEvents());
        QVERIFY(evaluate("zDialogSet.messageLoader.item === null").toBool());
        QVERIFY(!evaluate("History.isSaved").toBool());
        QVERIFY(FileState::of(url.toLocalFile()) == before);
        document().close();
    }

private:
    QString path(const QString &name) const { return QDir(m_files.path()).filePath(name); }

    // The title bar's text: the document's name, with "*" while it has unsaved changes.
    QString titleText() const
    {
        QQuickItem *titler = findItem(m_window->contentItem(), QStringLiteral("titler"));
        return titler ? titler->property("text").toString() : QString();
    }

    static bool clickChild(QWindow *window, const QString &name)
    {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        QQuickItem *item = quick ? quick->findChild<QQuickItem *>(name) : nullptr;
        return item && item->isVisible() && click(quick, item);
    }

    QVariant evaluate(const QString &expression) const
    {
        return evaluateInWindow(m_window, expression);
    }

    QTemporaryDir m_files;
    ZekraCoreFixture m_core;
    QQuickWindow *m_window = nullptr;
    QByteArray m_index;
    QByteArray m_picture;
};

ZEKRA_TEST_MAIN(TestZOpenJudged)
#include "tst_zopenjudged.moc"
