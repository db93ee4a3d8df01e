// The folders the main window's file dialogs open in, on the real core: each kind of dialog
// (documents, pictures, geodata, export) opens in the folder last chosen for that kind, kept in
// the settings file, and the first time in the user's documents folder, never in the working
// folder; and an export says in the status bar where it wrote its picture, or that it could not.
#include "ZMainWindowTest.h"
#include "ZQuickItems.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZDesigner.h"
#include "runtime/Globals.h"
#include "runtime/ZekraCore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <iterator>

namespace {

const QStringList kKinds { "documents", "pictures", "geodata", "export" };

// The expression that opens a dialog, and the dialog's name ("" for the object the
// expressions run on).
struct Opener
{
    QString open;
    QString dialog;
};

// The main window's first dialog of kind.
Opener openerOf(const QString &kind)
{
    if (kind == QLatin1String("documents"))
        return { "openDocumentDialog.open()", "openDocumentDialog" };
    if (kind == QLatin1String("pictures"))
        return { "canvasPictureDialog.open()", "canvasPictureDialog" };
    if (kind == QLatin1String("geodata"))
        return { "zActions.importGeoData()", "importGeoDataDialog" };
    return { "saveFileDialog.openAsExportDocument(true)", "saveFileDialog" };
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// The folder the system file dialog on the screen shows; empty when none is shown.
QString shownFolder()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        if (dialog && dialog->isVisible())
            return dialog->directory().absolutePath();
    }
    return QString();
}

// A choice accepted in the first dialog of a kind (named row), then the second dialog of the
// kind opened. Saving as "kept.zis" saves the document there; the open dialog is given a file
// that does not exist, which it refuses with a warning; the canvas and geodata imports are
// given files that do not exist, which they refuse; the page's export to "page.png" opens its
// export options, which are cancelled. The second dialog without a name is a picture choice of
// another part of the window.
struct Sequence
{
    const char *row;
    const char *kind;
    const char *chosenFile;
    const char *filter;
    Opener first;
    Opener second;
};

const Sequence kSequences[] = {
    { "documents: save as, then open",
      "documents",
      "kept.zis",
      "Kestrow文件 (*.zis)",
      { "saveFileDialog.openAsSaveAsDocument(true)", "saveFileDialog" },
      { "openDocumentDialog.open()", "openDocumentDialog" } },
    { "documents: open, then save",
      "documents",
      "missing.zis",
      "",
      { "openDocumentDialog.open()", "openDocumentDialog" },
      { "saveFileDialog.openAsSaveDocument(true)", "saveFileDialog" } },
    { "pictures: canvas from picture, then a picture choice",
      "pictures",
      "missing.png",
      "",
      { "canvasPictureDialog.open()", "canvasPictureDialog" },
      { "open()", "" } },
    { "geodata: import twice",
      "geodata",
      "missing.tif",
      "",
      { "zActions.importGeoData()", "importGeoDataDialog" },
      { "zActions.importGeoData()", "importGeoDataDialog" } },
    { "export: page, then save as picture",
      "export",
      "page",
      "图片文件 (*.png)",
      { "saveFileDialog.openAsExportDocument(true)", "saveFileDialog" },
      { "zActions.savePicture()", "savePictureDialog" } },
};

} // namespace

class TestZFileDialogFolders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initProgramResources();
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(m_core.start());
        m_window = createMainWindow(m_core.engine());
        QVERIFY(m_window);
        // The tests start in their own folder, which must not pass for the documents folder.
        QVERIFY(QDir::currentPath() != QDir::homePath());
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_core.stop();
    }

    // Every test starts with a new document, the documents folder present and no folder kept.
    void init()
    {
        QVERIFY(QDir().mkpath(documentsFolder()));
        QSettings settings;
        for (const QString &kind : kKinds)
            settings.remove("file_dialog_folder_" + kind);
        QVERIFY(openNewDocument());
    }

    void cleanup()
    {
        evaluate("openDocumentDialog.cancel(); canvasPictureDialog.cancel();"
                 "importGeoDataDialog.cancel(); saveFileDialog.cancel();"
                 "savePictureDialog.cancel()");
        if (evaluate("zDialogSet.messageLoader.item !== null").toBool())
            evaluate("zDialogSet.messageLoader.item.close()");
        if (!document().empty())
            document().close();
    }

    // The first time, every kind opens in the user's documents folder, or in the home folder
    // when there is none; never in the working folder.
    void firstUseOpensInTheDocumentsFolder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("documentsExist");
        for (const QString &kind : kKinds)
            QTest::newRow(qPrintable(kind)) << kind << true;
        QTest::newRow("documents, no documents folder") << "documents" << false;
        QTest::newRow("export, no documents folder") << "export" << false;
    }

    void firstUseOpensInTheDocumentsFolder()
    {
        QFETCH(QString, kind);
        QFETCH(bool, documentsExist);
        if (!documentsExist)
            QVERIFY(QDir(documentsFolder()).removeRecursively());
        const QString expected = documentsExist ? documentsFolder() : QDir::homePath();
        QCOMPARE(openedIn(openerOf(kind)), expected);
    }

    // A choice accepted in a new folder is where the next dialog of the same kind opens (another
    // dialog of the kind, where the window has one); dialogs of the other kinds stay where they
    // were; the folder is written to the settings file.
    void acceptedFolderIsKeptPerKind_data()
    {
        QTest::addColumn<int>("sequence");
        for (int i = 0; i < int(std::size(kSequences)); ++i)
            QTest::newRow(kSequences[i].row) << i;
    }

    void acceptedFolderIsKeptPerKind()
    {
        QFETCH(int, sequence);
        const Sequence &steps = kSequences[sequence];
        const QString kind = steps.kind;
        const QString chosenFile = steps.chosenFile;
        QTemporaryDir chosen;
        QVERIFY(chosen.isValid());
        QCOMPARE(openedIn(steps.first, nullptr, true), documentsFolder());
        const QUrl url = QUrl::fromLocalFile(QDir(chosen.path()).filePath(chosenFile));
        QVERIFY(evaluate(QStringLiteral("%1.answer('%2', '%3')")
                             .arg(steps.first.dialog, url.toString(), steps.filter))
                    .toBool());
        const QString key = "file_dialog_folder_" + kind;
        QCOMPARE(QSettings().value(key).toString(), chosen.path());
        // The export's options come next; cancelled, they write nothing.
        if (kind == QLatin1String("export")) {
            QTRY_VERIFY(evaluate("zDialogSet.documentLoader.item !== null").toBool());
            evaluate("zDialogSet.documentLoader.item.cancelStep()");
            QTRY_VERIFY(evaluate("zDialogSet.documentLoader.item === null").toBool());
            QVERIFY(!QFileInfo::exists(chosen.filePath(chosenFile + ".png")));
        }

        // A picture is also chosen in dialogs of other parts of the window (frame editor,
        // publish dialog): one such dialog stands for them.
        QScopedPointer<QObject> pictureChoice;
        if (steps.second.dialog.isEmpty()) {
            pictureChoice.reset(m_core.createQml("import QtQuick 2.5\nimport \"qrc:/qml\"\n"
                                                 "ZFileDialog { folderKind: \"pictures\" }"));
            QVERIFY(pictureChoice);
        }
        QCOMPARE(openedIn(steps.second, pictureChoice.data()), chosen.path());

        for (const QString &other : kKinds) {
            if (other != kind)
                QCOMPARE(openedIn(openerOf(other)), documentsFolder());
        }
        // Written to the settings file, which the next start of the program reads.
        const QString file = QSettings().fileName();
        QTRY_VERIFY2(readFile(file).contains(QString(key + "=" + chosen.path()).toUtf8()),
                     qPrintable(file));
    }

    // What the settings file holds from an earlier run decides: an existing folder is where
    // the dialog opens; a folder gone since, or one not given absolutely, gives the documents
    // folder, never the working folder.
    void storedFolderDecides_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("opensThere");
        QTest::newRow("documents, existing") << "documents"
                                             << "existing" << true;
        QTest::newRow("export, existing") << "export"
                                          << "existing" << true;
        QTest::newRow("pictures, removed since") << "pictures"
                                                 << "removed" << false;
        QTest::newRow("geodata, relative") << "geodata"
                                           << "." << false;
    }

    void storedFolderDecides()
    {
        QFETCH(QString, kind);
        QFETCH(QString, stored);
        QFETCH(bool, opensThere);
        QTemporaryDir folders;
        QVERIFY(folders.isValid());
        QString path = stored;
        if (stored == QLatin1String("existing") || stored == QLatin1String("removed")) {
            path = QDir(folders.path()).filePath(stored);
            QVERIFY(QDir().mkpath(path));
        }
        QSettings().setValue("file_dialog_folder_" + kind, path);
        if (stored == QLatin1String("removed"))
            QVERIFY(QDir(path).removeRecursively());
        QCOMPARE(openedIn(openerOf(kind)), opensThere ? path : documentsFolder());
    }

    // An export says in the status bar where it wrote its picture: the page in a format
    // written at its own size, or a map sheet as GeoTIFF ("save as picture") through its export
    // options. One that cannot write says so; a page export then keeps its pending command
    // (here a close), as a failed save does, and the map sheet's options stay open with the
    // cause.
    void exportSaysWhereItWrote_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<QString>("written");
        QTest::newRow("page") << "page" << true << "page.bmp";
        QTest::newRow("page, folder missing") << "page" << false << "page.bmp";
        QTest::newRow("map sheet") << "map" << true << "sheet.tif";
        QTest::newRow("map sheet, folder missing") << "map" << false << "sheet.tif";
    }

    void exportSaysWhereItWrote()
    {
        QFETCH(QString, what);
        QFETCH(bool, folderExists);
        QFETCH(QString, written);
        QTemporaryDir files;
        QVERIFY(files.isValid());
        const QString folder = folderExists ? files.path() : files.filePath("missing");
        const QString path = QDir(folder).filePath(written);
        QQuickItem *status = findItem(m_window->contentItem(), "statusText");
        QVERIFY(status);
        evaluate("Logger.showInfo('')");
        QString dialog = "saveFileDialog";
        QString filter;
        if (what == QLatin1String("page")) {
            evaluate("saveFileDialog.openAsExportDocument(true)");
            evaluate("ShellCommands.hold(ShellCommands.Close)");
            filter = QStringLiteral("图片文件 (*.bmp)");
        } else {
            QVERIFY(addSelectedMapSheet(m_core.engine()));
            evaluate("zActions.savePicture()");
            dialog = "savePictureDialog";
        }
        QTRY_VERIFY(evaluate(dialog + ".isOpen").toBool());
        const QUrl chosen =
            QUrl::fromLocalFile(QDir(folder).filePath(QFileInfo(written).baseName()));
        QVERIFY(
            evaluate(QStringLiteral("%1.answer('%2', '%3')").arg(dialog, chosen.toString(), filter))
                .toBool());
        if (what == QLatin1String("map")) {
            // The sheet's export options, accepted at the document's resolution.
            QTRY_VERIFY(evaluate("zDialogSet.documentLoader.item !== null").toBool());
            evaluate("zDialogSet.documentLoader.item.acceptStep()");
        }
        if (folderExists) {
            // Said once the file is there, not before.
            QTRY_COMPARE(status->property("text").toString(), " 已导出到 " + path);
            QVERIFY(QFileInfo(path).size() > 0);
            if (what == QLatin1String("page"))
                QTRY_VERIFY(document().empty());
            return;
        }
        if (what == QLatin1String("page")) {
            QTRY_COMPARE(status->property("text").toString(), " 导出失败，未能写入 " + path);
        } else {
            // The message names the file and why it could not be written.
            const QString failure =
                "地图未能输出为图片：" + path + "（文件夹不存在（No such file or directory））";
            QTRY_COMPARE(status->property("text").toString(), " " + failure);
            QTRY_COMPARE(evaluate("zDialogSet.documentLoader.item.failure").toString(), failure);
            evaluate("zDialogSet.documentLoader.item.cancelStep()");
            QTRY_VERIFY(evaluate("zDialogSet.documentLoader.item === null").toBool());
        }
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!document().empty());
        if (what == QLatin1String("page")) {
            QCOMPARE(evaluate("saveFileDialog.pendingCommand").toString(),
                     QStringLiteral("CloseDocument"));
            evaluate("ShellCommands.dropPending()");
        }
    }

private:
    // Opens a dialog (by expressions on scope, the main window without one), gives the folder
    // it opened in, which the system dialog on the screen shows too, and cancels it unless
    // keepOpen.
    QString openedIn(const Opener &opener, QObject *scope = nullptr, bool keepOpen = false)
    {
        const auto run = [this, scope](const QString &expression) {
            if (!scope)
                return evaluate(expression);
            QQmlExpression script(qmlContext(scope), scope, expression);
            const QVariant value = script.evaluate();
            if (script.hasError())
                qWarning() << script.error().toString();
            return value;
        };
        const QString dialog = opener.dialog.isEmpty() ? QString() : opener.dialog + ".";
        run(opener.open);
        if (!run(dialog + "isOpen").toBool()) {
            qWarning() << opener.open << "opened no dialog";
            return QString();
        }
        const QString folder = QDir(run(dialog + "folder").toUrl().toLocalFile()).absolutePath();
        const bool sameOnScreen = QTest::qWaitFor([&folder] { return shownFolder() == folder; });
        if (!sameOnScreen)
            qWarning() << opener.open << "has the folder" << folder << "but shows" << shownFolder();
        if (!keepOpen)
            run(dialog + "cancel()");
        return sameOnScreen ? folder : QString();
    }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QVariant evaluate(const QString &expression) const
    {
        return evaluateInWindow(m_window, expression);
    }

    ZekraCoreFixture m_core;
    QQuickWindow *m_window = nullptr;
};

ZEKRA_TEST_MAIN(TestZFileDialogFolders)
#include "tst_zfiledialogfolders.moc"
