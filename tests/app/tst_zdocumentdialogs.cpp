// The document dialogs of the main window on the real core: the new document dialog (remembered
// size, presets, hand edits, accept and cancel), the page size dialog (lock, relative, percent,
// no change) and the way a document reaches disk before a quit or through an export.
#include "ZMainWindowTest.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "editing/ZHistory.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

// Two preset groups: paper sizes in millimetres at 300 ppi and a screen size in pixels.
static const char kSizeTemplates[] = R"([
  { "name": "Paper", "template": [
      { "name": "A4", "width": 210, "height": 297, "measure": 3, "ppi": 300 },
      { "name": "A5", "width": 148, "height": 210, "measure": 3, "ppi": 300 } ] },
  { "name": "Screen", "template": [
      { "name": "Wide", "width": 1920, "height": 1080, "measure": 0, "ppi": 150 } ] }
])";

class TestZDocumentDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initProgramResources();
        QVERIFY(m_core.installTestTemplates());
        QFile presets(QDir(m_core.resourceFolder()).filePath("documentSizeTemplate.json"));
        QVERIFY(presets.open(QIODevice::WriteOnly));
        presets.write(kSizeTemplates);
        presets.close();
        QVERIFY(m_core.start());
        m_window = createMainWindow(m_core.engine());
        QVERIFY(m_window);
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        m_core.stop();
    }

    void cleanup()
    {
        evaluate("uiStyle.currentMeasurement = 0");
        if (!document().empty())
            document().close();
    }

    // Without settings the dialog offers 1000 by 800 pixels; an accepted 640 by 480 is what it
    // offers next time.
    void newDocumentRemembersAcceptedSize()
    {
        QSettings settings;
        settings.remove("page_default_width_key");
        settings.remove("page_default_height_key");
        QWindow *dialog = openNewDocumentDialog();
        QVERIFY(dialog);
        QCOMPARE(child(dialog, "widthInput")->property("text").toString(), QStringLiteral("1000"));
        QCOMPARE(child(dialog, "heightInput")->property("text").toString(), QStringLiteral("800"));
        // The width is typed and Return both ends the typing and accepts.
        sendValue(child(dialog, "heightInput"), 480);
        QVERIFY(clickChild(dialog, "widthInput"));
        QTest::keyClick(dialog, Qt::Key_A, Qt::ControlModifier);
        for (char digit : { '6', '4', '0' })
            QTest::keyClick(dialog, digit);
        QTest::keyClick(dialog, Qt::Key_Return);
        // The first document of the run compiles its templates first: slow on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(!document().empty(), 20000);
        QTRY_COMPARE(evaluate("Designer.designPage.width").toDouble(), 640.0);
        QCOMPARE(evaluate("Designer.designPage.height").toDouble(), 480.0);
        QTRY_VERIFY(evaluate("zDialogSet.documentLoader.item === null").toBool());
        document().close();

        dialog = openNewDocumentDialog();
        QVERIFY(dialog);
        QCOMPARE(child(dialog, "widthInput")->property("text").toString(), QStringLiteral("640"));
        QCOMPARE(child(dialog, "heightInput")->property("text").toString(), QStringLiteral("480"));
        QVERIFY(clickChild(dialog, "cancelButton"));
        QTRY_VERIFY(evaluate("zDialogSet.documentLoader.item === null").toBool());
        QVERIFY(document().empty());
    }

    // A preset group applies its first preset's resolution, unit and size at once; a hand edit
    // returns the presets to "User Defined" and keeps that resolution; cancelling puts back the
    // resolution found on opening and leaves the unit as chosen.
    void newDocumentPresetsAndCancel_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<double>("ppi");
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("millimetres, Cancel button")
            << 1 << "A4" << 300.0 << 3 << 210 * 300 / 25.4 << 297 * 300 / 25.4 << false;
        QTest::newRow("pixels, Escape") << 2 << "Wide" << 150.0 << 0 << 1920.0 << 1080.0 << true;
    }

    void newDocumentPresetsAndCancel()
    {
        QFETCH(int, group);
        QFETCH(QString, preset);
        QFETCH(double, ppi);
        QFETCH(int, unit);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, byEscape);
        const double openedDpi = document().dpi();
        QVERIFY(openedDpi != ppi);
        QWindow *dialog = openNewDocumentDialog();
        QVERIFY(dialog);
        QObject *presets = child(dialog, "presetCombo");
        QCOMPARE(presets->property("currentIndex").toInt(), 0);
        QVERIFY(!child(dialog, "sizeCombo")->property("enabled").toBool());

        QVERIFY(QMetaObject::invokeMethod(presets, "activated", Q_ARG(int, group)));
        QTRY_COMPARE(child(dialog, "sizeCombo")->property("currentText").toString(), preset);
        QCOMPARE(presets->property("currentIndex").toInt(), group);
        QCOMPARE(document().dpi(), ppi);
        QCOMPARE(evaluate("uiStyle.currentMeasurement").toInt(), unit);
        QVERIFY(qFuzzyCompare(dialogValue("pageWidth").toDouble(), width));
        QVERIFY(qFuzzyCompare(dialogValue("pageHeight").toDouble(), height));
        QCOMPARE(child(dialog, "resolutionInput")->property("text").toDouble(), ppi);

        sendValue(child(dialog, "heightInput"), 500);
        QTRY_COMPARE(presets->property("currentIndex").toInt(), 0);
        QCOMPARE(dialogValue("pageHeight").toDouble(), 500.0);
        QCOMPARE(document().dpi(), ppi);

        if (byEscape) {
            QTRY_VERIFY(dialog->isActive());
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            QVERIFY(clickChild(dialog, "cancelButton"));
        }
        QTRY_VERIFY(evaluate("zDialogSet.documentLoader.item === null").toBool());
        QCOMPARE(document().dpi(), openedDpi);
        QCOMPARE(evaluate("uiStyle.currentMeasurement").toInt(), unit);
        QVERIFY(document().empty());
    }

    // Accepting creates a document of the size shown with the background chosen.
    void newDocumentAccepts_data()
    {
        QTest::addColumn<int>("background");
        QTest::addColumn<bool>("hasBackground");
        QTest::newRow("transparent") << 0 << false;
        QTest::newRow("colour fill") << 1 << true;
    }

    void newDocumentAccepts()
    {
        QFETCH(int, background);
        QFETCH(bool, hasBackground);
        QWindow *dialog = openNewDocumentDialog();
        QVERIFY(dialog);
        sendValue(child(dialog, "widthInput"), 700);
        sendValue(child(dialog, "heightInput"), 300);
        QVERIFY(QMetaObject::invokeMethod(child(dialog, "backgroundCombo"), "activated",
                                          Q_ARG(int, background)));
        QTRY_VERIFY(dialog->isActive());
        QTest::keyClick(dialog, Qt::Key_Return);
        QTRY_VERIFY(evaluate("zDialogSet.documentLoader.item === null").toBool());
        QTRY_VERIFY(!document().empty());
        QTRY_COMPARE(evaluate("Designer.designPage.width").toDouble(), 700.0);
        QCOMPARE(evaluate("Designer.designPage.height").toDouble(), 300.0);
        QCOMPARE(evaluate("Designer.currentStage.background !== null").toBool(), hasBackground);
    }

    // The page size dialog on a 1000 by 800 page: what an edit in the unit shown gives, and
    // that accepting an unchanged size records no undo step.
    void pageSize_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("unlock");
        QTest::addColumn<bool>("relative");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("lock doubles both sides")
            << 0 << false << false << "widthInput" << 2000.0 << 2000.0 << 1600.0;
        QTest::newRow("relative 100 on 1000")
            << 0 << true << true << "widthInput" << 100.0 << 1100.0 << 800.0;
        QTest::newRow("relative reduction")
            << 0 << true << true << "heightInput" << -200.0 << 1000.0 << 600.0;
        QTest::newRow("50 percent of 800")
            << 4 << true << false << "heightInput" << 50.0 << 1000.0 << 400.0;
        QTest::newRow("no change in pixels") << 0 << false << false << "" << 0.0 << 1000.0 << 800.0;
        QTest::newRow("no change in inches") << 1 << false << false << "" << 0.0 << 1000.0 << 800.0;
        QTest::newRow("no change in millimetres")
            << 3 << false << false << "" << 0.0 << 1000.0 << 800.0;
    }

    void pageSize()
    {
        QFETCH(int, unit);
        QFETCH(bool, unlock);
        QFETCH(bool, relative);
        QFETCH(QString, field);
        QFETCH(double, value);
        QFETCH(double, width);
        QFETCH(double, height);
        QVERIFY(document().create());
        evaluate("Designer.designPage.width = 1000; Designer.designPage.height = 800");
        QVERIFY(!evaluate("History.canUndo").toBool());
        if (unit <= 3)
            evaluate("uiStyle.currentMeasurement = " + QString::number(unit));

        evaluate("zDialogSet.openSetPageSizeDialog()");
        QWindow *dialog = waitForDialogWindow(m_window, "zDialogSet.documentLoader.item");
        QVERIFY(dialog);
        if (unit == 4)
            QVERIFY(QMetaObject::invokeMethod(child(dialog, "widthUnitCombo"), "activated",
                                              Q_ARG(int, 4)));
        if (unlock)
            QVERIFY(QMetaObject::invokeMethod(child(dialog, "lockButton"), "updateLocked",
                                              Q_ARG(bool, false)));
        if (relative)
            QVERIFY(QMetaObject::invokeMethod(child(dialog, "relativeCheck"), "updateChecked",
                                              Q_ARG(bool, true)));
        if (!field.isEmpty())
            sendValue(child(dialog, field), value);
        QVERIFY(clickChild(dialog, "okButton"));
        QTRY_VERIFY(evaluate("zDialogSet.documentLoader.item === null").toBool());

        const bool changed = width != 1000.0 || height != 800.0;
        QCOMPARE(evaluate("History.canUndo").toBool(), changed);
        QCOMPARE(evaluate("Designer.designPage.width").toDouble(), width);
        QCOMPARE(evaluate("Designer.designPage.height").toDouble(), height);
    }

    // The preset bubble reports a preset's size in pixels at the preset's own resolution and
    // makes its unit the interface's.
    void presetBubble_data()
    {
        QTest::addColumn<int>("measure");
        QTest::addColumn<double>("width");
        QTest::addColumn<QSizeF>("pixels");
        QTest::newRow("pixel") << 0 << 640.0 << QSizeF(640, 200);
        QTest::newRow("inch") << 1 << 2.0 << QSizeF(400, 200 * 200.0);
        QTest::newRow("cm") << 2 << 2.54 << QSizeF(200, 200 * 200 / 2.54);
        QTest::newRow("mm") << 3 << 25.4 << QSizeF(200, 200 * 200 / 25.4);
    }

    void presetBubble()
    {
        QFETCH(int, measure);
        QFETCH(double, width);
        QFETCH(QSizeF, pixels);
        QQmlComponent component(m_core.engine(),
                                QUrl(QStringLiteral("qrc:/qml/ZDefaultSizeTemplates.qml")));
        QScopedPointer<QObject> bubble(component.create());
        QVERIFY2(bubble, qPrintable(component.errorString()));
        QCOMPARE(bubble->property("groups").toList().size(), 2);
        QSignalSpy selected(bubble.data(), SIGNAL(itemSelected(QSizeF)));
        const QVariantMap preset { { "name", "p" },
                                   { "width", width },
                                   { "height", 200.0 },
                                   { "measure", measure },
                                   { "ppi", 200.0 } };
        QVERIFY(QMetaObject::invokeMethod(bubble.data(), "choose", Q_ARG(QVariant, preset)));
        QCOMPARE(selected.count(), 1);
        const QSizeF size = selected.at(0).at(0).toSizeF();
        QVERIFY2(qFuzzyCompare(size.width(), pixels.width()) &&
                     qFuzzyCompare(size.height(), pixels.height()),
                 qPrintable(QString("%1 x %2").arg(size.width()).arg(size.height())));
        QCOMPARE(evaluate("uiStyle.currentMeasurement").toInt(), measure);
    }

    // Quit on a modified document that was never saved: what each answer of the reminder does.
    // A name typed without a suffix is saved with ".zis"; a save that fails (a file where its
    // folder should be) runs no command.
    void quitReminder_data()
    {
        QTest::addColumn<bool>("located");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("saveAs");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("quits");
        QTest::newRow("save, then quit") << false << "yesButton"
                                         << "typed"
                                         << "typed.zis" << true;
        QTest::newRow("save to its location, then quit") << true << "yesButton"
                                                         << ""
                                                         << "located.zis" << true;
        QTest::newRow("not save") << false << "closeButton"
                                  << ""
                                  << "" << true;
        QTest::newRow("cancel") << false << "cancelButton"
                                << ""
                                << "" << false;
        QTest::newRow("save fails") << false << "yesButton"
                                    << "notAFolder/new"
                                    << "" << false;
    }

    void quitReminder()
    {
        QFETCH(bool, located);
        QFETCH(QString, button);
        QFETCH(QString, saveAs);
        QFETCH(QString, written);
        QFETCH(bool, quits);
        QTemporaryDir files;
        QFile blocker(files.filePath("notAFolder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QVERIFY(document().create());
        const QUrl location = QUrl::fromLocalFile(files.filePath("located.zis"));
        if (located)
            QVERIFY(document().save(location, false));
        evaluate("History.modifyItemAttribute(Document.mainStage, 'opacity', 0.5)");
        QVERIFY(!evaluate("History.isSaved").toBool());
        QVERIFY(!m_window->close());
        QWindow *reminder = waitForDialogWindow(m_window, "remindDocumentSaveDlg.item");
        QVERIFY(reminder);
        QCOMPARE(evaluate("remindDocumentSaveDlg.item.pendingCommand").toString(),
                 QStringLiteral("Quit"));

        // The designer's quit comes 100 ms after the command: the event loop must be running
        // by then, so nothing waits between the last answer and exec().
        QVERIFY2(clickChild(reminder, button), qPrintable(button));
        if (!saveAs.isEmpty()) {
            QTRY_VERIFY(evaluate("saveFileDialog.isOpen").toBool());
            QCOMPARE(evaluate("saveFileDialog.title").toString(), QStringLiteral("保存文档"));
            QCOMPARE(evaluate("saveFileDialog.pendingCommand").toString(), QStringLiteral("Quit"));
            const QUrl target = QUrl::fromLocalFile(files.filePath(saveAs));
            QVERIFY(evaluate("saveFileDialog.answer('" + target.toString() + "', '')").toBool());
        } else {
            QVERIFY(!evaluate("saveFileDialog.isOpen").toBool());
        }
        QCOMPARE(runEventLoop(quits ? 10000 : 1500), quits);
        QTRY_VERIFY(evaluate("remindDocumentSaveDlg.item === null").toBool());
        QCOMPARE(QDir(files.path()).entryList(QDir::Files).size(), written.isEmpty() ? 1 : 2);
        QCOMPARE(document().empty(), quits);
        if (!quits) {
            QVERIFY(!evaluate("History.isSaved").toBool());
            QCOMPARE(evaluate("saveFileDialog.pendingCommand").toString(),
                     button == "yesButton" ? QStringLiteral("Quit") : QString());
            evaluate("ShellCommands.dropPending()");
            return;
        }
        if (written.isEmpty())
            return;
        // The file holds the change made before the quit.
        QVERIFY(document().open(QUrl::fromLocalFile(files.filePath(written))));
        QCOMPARE(evaluate("Document.mainStage.opacity").toDouble(), 0.5);
    }

    // An export larger than the maximum pixel size only shows a tip, writes nothing and keeps
    // the pending command; one that fits, in a format the export options do not handle, is
    // written at the page's size with the filter's suffix and then runs it.
    void exportPage_data()
    {
        QTest::addColumn<double>("pageWidth");
        QTest::addColumn<bool>("fits");
        QTest::newRow("too large") << 9000.0 << false;
        QTest::newRow("fits") << 300.0 << true;
    }

    void exportPage()
    {
        QFETCH(double, pageWidth);
        QFETCH(bool, fits);
        QTemporaryDir files;
        QVERIFY(document().create());
        evaluate("Designer.designPage.width = " + QString::number(pageWidth) +
                 "; Designer.designPage.height = 200");
        QCOMPARE(evaluate("Designer.currentStage.width").toDouble(), pageWidth);
        evaluate("saveFileDialog.openAsExportDocument(true)");
        QVERIFY(evaluate("saveFileDialog.isOpen").toBool());
        QCOMPARE(evaluate("saveFileDialog.title").toString(), QStringLiteral("导出"));
        evaluate("ShellCommands.hold(ShellCommands.Close)");
        const QUrl target = QUrl::fromLocalFile(files.filePath("picture"));
        QVERIFY(evaluate("saveFileDialog.answer('" + target.toString() + "', '图片文件 (*.bmp)')")
                    .toBool());
        if (fits) {
            QTRY_VERIFY(document().empty());
            QVERIFY(QFile::exists(files.filePath("picture.bmp")));
            QCOMPARE(evaluate("saveFileDialog.pendingCommand").toString(), QString());
            return;
        }
        QTRY_VERIFY(evaluate("zDialogSet.messageLoader.item !== null").toBool());
        QCOMPARE(evaluate("zDialogSet.messageLoader.item.msg").toString(),
                 QStringLiteral("文档尺寸太大，无法输出！"));
        QCOMPARE(evaluate("zDialogSet.messageLoader.item.title").toString(),
                 QStringLiteral("提示"));
        QVERIFY(QDir(files.path()).entryList(QDir::Files).isEmpty());
        QCOMPARE(evaluate("saveFileDialog.pendingCommand").toString(),
                 QStringLiteral("CloseDocument"));
        QVERIFY(evaluate("zDialogSet.documentLoader.item === null").toBool());
        QVERIFY(!document().empty());
        evaluate("zDialogSet.messageLoader.item.close()");
        QTRY_VERIFY(evaluate("zDialogSet.messageLoader.item === null").toBool());
        evaluate("ShellCommands.dropPending()");
    }

    // The export dialog offers the picture formats first (PNG the default) and then PDF and
    // SVG; after the file choice its options show the document's resolution and the pixel size
    // it gives, take a typed resolution, run the export with its progress and "取消", and end:
    // a written file closes them and runs the pending command, a failure or a cancel leaves
    // them open with the cause and keeps the command. The export itself is the designer's; a
    // stand-in takes its place here, recording what it is asked.
    void exportOptions_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("PNG written") << "图片文件 (*.png)"
                                     << "picture.png"
                                     << "png"
                                     << "written";
        QTest::newRow("PDF failing with its cause") << "PDF 文档 (*.pdf)"
                                                    << "picture.pdf"
                                                    << "pdf"
                                                    << "failed";
        QTest::newRow("SVG cancelled") << "SVG 图形 (*.svg)"
                                       << "picture.svg"
                                       << "svg"
                                       << "cancelled";
    }

    void exportOptions()
    {
        QFETCH(QString, filter);
        QFETCH(QString, file);
        QFETCH(QString, format);
        QFETCH(QString, outcome);
        QTemporaryDir files;
        QVERIFY(document().create());
        const double documentDpi = document().dpi();
        document().setDPI(96);
        const auto restoreDpi = qScopeGuard([documentDpi] { document().setDPI(documentDpi); });
        evaluate("Designer.designPage.width = 300; Designer.designPage.height = 200");

        evaluate("saveFileDialog.openAsExportDocument(true)");
        const QStringList filters = evaluate("saveFileDialog.nameFilters").toStringList();
        QCOMPARE(filters.mid(filters.size() - 2),
                 (QStringList { "PDF 文档 (*.pdf)", "SVG 图形 (*.svg)" }));
        QCOMPARE(filters.first(), QStringLiteral("图片文件 (*.png)"));
        QCOMPARE(evaluate("saveFileDialog.selectedNameFilter").toString(), filters.first());
        evaluate("ShellCommands.hold(ShellCommands.Close)");
        const QUrl target = QUrl::fromLocalFile(files.filePath("picture"));
        QVERIFY(evaluate("saveFileDialog.answer('" + target.toString() + "', '" + filter + "')")
                    .toBool());
        QWindow *dialog = waitForDialogWindow(m_window, "zDialogSet.documentLoader.item");
        QVERIFY(dialog);
        QCOMPARE(dialogValue("format").toString(), format);
        QCOMPARE(dialogValue("url").toUrl(), QUrl::fromLocalFile(files.filePath(file)));
        QCOMPARE(dialogValue("dpi").toDouble(), 96.0);

        evaluate("zDialogSet.documentLoader.item.exporter = Qt.createQmlObject('"
                 "import QtQml 2.2; QtObject {"
                 " property int exportProgress: 0; property var calls: []; property int cancels: 0;"
                 " signal exportFinished(bool ok, string message);"
                 " function exportDocument(url, dpi, first, last) {"
                 "  calls = calls.concat([[String(url), dpi, first, last]]); return true }"
                 " function cancelExport() { cancels++ }"
                 " function exportPixelSize(dpi) {"
                 "  return Qt.size(Math.round(300 * dpi / 96), Math.round(200 * dpi / 96)) } }',"
                 " zDialogSet)");
        const QString vectorPart = format == "pdf" || format == "svg" ? "栅格部分 " : "";
        QObject *sizeText = child(dialog, "pixelSizeText");
        QVERIFY(sizeText);
        QCOMPARE(sizeText->property("text").toString(), vectorPart + "300 × 200 像素");

        // 300 typed into the resolution field; Return ends the typing and starts the export.
        QVERIFY(clickChild(dialog, "dpiInput"));
        QTest::keyClick(dialog, Qt::Key_A, Qt::ControlModifier);
        for (char digit : { '3', '0', '0' })
            QTest::keyClick(dialog, digit);
        QTest::keyClick(dialog, Qt::Key_Return);
        QTRY_VERIFY(dialogValue("running").toBool());
        QCOMPARE(sizeText->property("text").toString(), vectorPart + "938 × 625 像素");
        QCOMPARE(
            evaluate("JSON.stringify(zDialogSet.documentLoader.item.exporter.calls)").toString(),
            QStringLiteral("[[\"%1\",300,0,0]]")
                .arg(QUrl::fromLocalFile(files.filePath(file)).toString()));
        evaluate("zDialogSet.documentLoader.item.exporter.exportProgress = 40");
        QObject *progress = child(dialog, "exportProgress");
        QVERIFY(progress && progress->property("visible").toBool());
        QTRY_COMPARE(dialogValue("progress()").toInt(), 40);
        if (outcome == "written")
            QVERIFY(saveShot(dialog, "export-running"));

        const QString finished = "zDialogSet.documentLoader.item.exporter.exportFinished";
        if (outcome == "written") {
            QSignalSpy info(&logger(), &ZLogger::infoChanged);
            evaluate(finished + "(true, '')");
            QTRY_VERIFY(evaluate("zDialogSet.documentLoader.item === null").toBool());
            // The status bar says where the file went.
            QVERIFY(!info.isEmpty());
            QCOMPARE(info.first().first().toString(), "已导出到 " + files.filePath(file));
            QTRY_VERIFY(document().empty());
            QCOMPARE(evaluate("saveFileDialog.pendingCommand").toString(), QString());
            return;
        }
        if (outcome == "cancelled") {
            // "取消" while running asks the export to stop; the dialog waits for its end.
            QVERIFY(clickChild(dialog, "cancelButton"));
            QCOMPARE(evaluate("zDialogSet.documentLoader.item.exporter.cancels").toInt(), 1);
            QVERIFY(dialogValue("running").toBool());
            evaluate(finished + "(false, 'cancelled')");
        } else {
            evaluate(finished + "(false, '无法写入 " + files.filePath(file) + "：磁盘已满')");
        }
        QObject *failure = child(dialog, "failureText");
        QVERIFY(failure);
        QTRY_VERIFY(failure->property("visible").toBool());
        QCOMPARE(failure->property("text").toString(),
                 outcome == "cancelled" ? QStringLiteral("已取消导出")
                                        : "无法写入 " + files.filePath(file) + "：磁盘已满");
        QVERIFY(saveShot(dialog, "export-" + outcome));
        QCOMPARE(evaluate("saveFileDialog.pendingCommand").toString(),
                 QStringLiteral("CloseDocument"));
        QVERIFY(!document().empty());
        QVERIFY(clickChild(dialog, "cancelButton"));
        QTRY_VERIFY(evaluate("zDialogSet.documentLoader.item === null").toBool());
        QVERIFY(!document().empty());
        QCOMPARE(evaluate("saveFileDialog.pendingCommand").toString(),
                 QStringLiteral("CloseDocument"));
        evaluate("ShellCommands.dropPending()");
    }

    // A framed dialog draws its panel and title plate from their pictures: both loaded, the
    // panel white inside its grey edge and the title plate's band grey. A screenshot is left in
    // /tmp/shots.
    void framedDialogPictures()
    {
        QWindow *dialog = openNewDocumentDialog();
        QVERIFY(dialog);
        auto *quickDialog = qobject_cast<QQuickWindow *>(dialog);
        QVERIFY(quickDialog);
        for (const char *name : { "frameBackground", "framedTitle" }) {
            QObject *picture = child(dialog, QLatin1String(name));
            QVERIFY(picture);
            QTRY_COMPARE(picture->property("status").toInt(), 1); // Image.Ready
        }
        QVERIFY(waitForStillWindow(quickDialog));
        const QImage shot = quickDialog->grabWindow();
        QVERIFY(!shot.isNull());
        QDir().mkpath(QStringLiteral("/tmp/shots"));
        shot.save(QStringLiteral("/tmp/shots/framed-dialog.png"));
        const qreal ratio = shot.devicePixelRatio();
        auto at = [&shot, ratio](int x, int y) {
            return shot.pixelColor(qRound(x * ratio), qRound(y * ratio));
        };
        // The panel shows white at the content's right end, where the dialog draws nothing.
        QVERIFY(at(dialog->width() - 46, dialog->height() / 2).red() >= 250);
        // The panel's grey edge at the left, and the band of the title plate.
        QVERIFY(at(16, dialog->height() / 2).red() < 200);
        const QColor band = at(dialog->width() / 2, 17 + 20);
        QVERIFY2(band.red() > 200 && band.red() < 235 && band.red() == band.blue(),
                 qPrintable(band.name()));
        QVERIFY(clickChild(dialog, "cancelButton"));
        QTRY_VERIFY(evaluate("zDialogSet.documentLoader.item === null").toBool());
    }

private:
    QWindow *openNewDocumentDialog()
    {
        evaluate("zDialogSet.openCreateNewDocumentDialog()");
        return waitForDialogWindow(m_window, "zDialogSet.documentLoader.item");
    }

    // Saves the still picture of the dialog window as /tmp/shots/<name>.png.
    static bool saveShot(QWindow *window, const QString &name)
    {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (!quick || !waitForStillWindow(quick))
            return false;
        QDir().mkpath(QStringLiteral("/tmp/shots"));
        return quick->grabWindow().save(QStringLiteral("/tmp/shots/%1.png").arg(name));
    }

    QVariant dialogValue(const QString &name) const
    {
        return evaluate("zDialogSet.documentLoader.item." + name);
    }

    static QObject *child(QWindow *window, const QString &name)
    {
        QObject *object = window->findChild<QObject *>(name);
        if (!object)
            qWarning() << "no child" << name;
        return object;
    }

    // A value typed into a number field, as the field reports it when typing ends.
    static void sendValue(QObject *field, double value)
    {
        QVERIFY(field);
        QVERIFY(QMetaObject::invokeMethod(field, "updateValue", Q_ARG(QVariant, value),
                                          Q_ARG(QVariant, false)));
    }

    bool clickChild(QWindow *window, const QString &name)
    {
        QQuickItem *item = window->findChild<QQuickItem *>(name);
        if (!item || !item->isVisible())
            return false;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }

    // Runs the application's event loop until something quits it or timeout ms have passed;
    // true when something else quit it.
    bool runEventLoop(int timeout)
    {
        bool timedOut = false;
        QTimer safety;
        safety.setSingleShot(true);
        connect(&safety, &QTimer::timeout, qApp, [&timedOut] {
            timedOut = true;
            QCoreApplication::quit();
        });
        safety.start(timeout);
        QCoreApplication::exec();
        return !timedOut;
    }

    QVariant evaluate(const QString &expression) const
    {
        return evaluateInWindow(m_window, expression);
    }

    ZekraCoreFixture m_core;
    QQuickWindow *m_window = nullptr;
};

ZEKRA_TEST_MAIN(TestZDocumentDialogs)
#include "tst_zdocumentdialogs.moc"
