// The starter content of the shipped resource library in the real main window: the welcome
// dialog lists the starter package's document templates and a click makes a document with all
// the template's stages; the new-document dialog offers the shipped page-size presets and
// makes a page of the chosen size; the shortcut dialog lists exactly the shortcuts the
// program's actions carry. Screenshots are left in /tmp/shots/h44-starter.
#include "ZMainWindowTest.h"
#include "ZQuickItems.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZDocumentTemplate.h"
#include "document/ZStage.h"
#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

#include <cmath>
#include <memory>

namespace {

const QString kStarterPackage = QStringLiteral("5A7E0C3D-1B2F-4C8E-9D41-6E2B7F0A9C15");

QString shippedResources()
{
    return QDir(ZekraCoreFixture::shippedTemplateFolder() + QStringLiteral("/../Resource"))
        .absolutePath();
}

void saveShot(const QImage &image, const QString &name)
{
    const QString folder = QStringLiteral("/tmp/shots/h44-starter");
    QDir().mkpath(folder);
    if (!image.isNull() && image.save(folder + QLatin1Char('/') + name))
        qInfo().noquote() << "screenshot:" << folder + QLatin1Char('/') + name;
}

} // namespace

class TestZStarterLibrary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initProgramResources();
        QVERIFY(m_core.installTemplateCopy(ZekraCoreFixture::shippedTemplateFolder()));
        // The resource folder starts as the build copies it beside the program.
        const QDir resources(shippedResources());
        QDirIterator it(resources.absolutePath(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = m_core.resourceFolder() + resources.relativeFilePath(file);
            QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
            QVERIFY(QFile::copy(file, target));
        }
        QVERIFY(m_core.start());
        m_window = createMainWindow(m_core.engine());
        QVERIFY(m_window);
        // The main window shows the welcome dialog itself when it starts without a document.
        QVERIFY(closeWelcomeDialog(m_window));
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
        evaluate("uiStyle.currentMeasurement = 0");
        QVERIFY(closeWelcomeDialog(m_window));
        if (!document().empty())
            document().close();
    }

    // The welcome dialog shows a tile for every starter document template; a click on one
    // makes a new, unsaved document with the template's main stage and each further stage.
    void welcomeTemplatesCreateDocuments_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<int>("stages");
        ZResourcePackage *package = resource().findPackageByGuid(kStarterPackage);
        QVERIFY(package && package->documentTemplateCategorize());
        int row = 0;
        for (ZSubCategorize *sub : package->documentTemplateCategorize()->subCategorizeList()) {
            for (ZAbstractCategorizeItem *item : sub->itemList()) {
                std::unique_ptr<ZDocumentTemplate> docTemplate(
                    resource().createDocumentTemplateByGuid(item->guid()));
                QVERIFY(docTemplate);
                ZSubCategorize *stages = package->stageCategorize()->querySubCategorize(
                    docTemplate->guidStageSubCategorize());
                QVERIFY(stages);
                QTest::newRow(qPrintable(QStringLiteral("template %1").arg(++row)))
                    << item->guid() << stages->itemList().size() - 1;
            }
        }
        QCOMPARE(row, 3);
    }

    void welcomeTemplatesCreateDocuments()
    {
        QFETCH(QString, guid);
        QFETCH(int, stages);
        QQuickWindow *welcome = openWelcome();
        QVERIFY(welcome);
        QSet<QString> shown;
        QQuickItem *tile = nullptr;
        for (QQuickItem *item : visibleItems(welcome->contentItem(), "templateTile")) {
            shown.insert(item->property("guid").toString());
            if (item->property("guid").toString() == guid)
                tile = item;
        }
        QVERIFY2(tile, "the template has no tile");
        QVERIFY(shown.size() >= 3);
        if (QTest::currentDataTag() == QByteArray("template 1")) {
            // The icons load asynchronously.
            QVERIFY(waitForStillWindow(welcome));
            saveShot(welcome->grabWindow(), QStringLiteral("welcome-starter-templates.png"));
        }

        QVERIFY(click(welcome, tile));
        QTRY_VERIFY(evaluate("welcomeDialog.item === null").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!document().empty(), 20000);
        QTRY_COMPARE(document().stageCount(), stages);
        QVERIFY(document().url().isEmpty());
        QVERIFY(!document().mainStage()->symbolChildren().isEmpty());
        for (int i = 0; i < stages; ++i) {
            ZStage *stage = document().getStageAt(i);
            QVERIFY(stage);
            QCOMPARE(stage->size(), document().mainStage()->size());
            QVERIFY2(!stage->symbolChildren().isEmpty() || stage->background(), "an empty stage");
        }
        if (QTest::currentDataTag() == QByteArray("template 1")) {
            QVERIFY(waitForStillWindow(m_window));
            saveShot(m_window->grabWindow(), QStringLiteral("starter-document.png"));
        }
    }

    // Every preset group of the shipped file is offered with its presets; choosing one shows
    // its size in pixels, and accepting makes a page of that size.
    void newDocumentOffersPresets()
    {
        const QVariantList groups = resource().documentSizeTemplate();
        QVERIFY(groups.size() >= 4);
        QWindow *dialog = openNewDocumentDialog();
        QVERIFY(dialog);
        QObject *presets = dialog->findChild<QObject *>(QStringLiteral("presetCombo"));
        QObject *sizes = dialog->findChild<QObject *>(QStringLiteral("sizeCombo"));
        QVERIFY(presets && sizes);
        QStringList offered = presets->property("model").toStringList();
        QCOMPARE(offered.size(), groups.size() + 1);
        for (int g = 0; g < groups.size(); ++g) {
            const QVariantMap group = groups.at(g).toMap();
            QCOMPARE(offered.at(g + 1), group.value(QStringLiteral("name")).toString());
            QVERIFY(QMetaObject::invokeMethod(presets, "activated", Q_ARG(int, g + 1)));
            const QStringList names = group.value(QStringLiteral("itemsName")).toStringList();
            QTRY_COMPARE(sizes->property("currentText").toString(), names.first());
            QCOMPARE(dialogValue("presetNames").toStringList(), names);
            // The last preset of the group, chosen in the size list.
            QVERIFY(QMetaObject::invokeMethod(sizes, "activated", Q_ARG(int, names.size() - 1)));
            const QVariantMap preset =
                group.value(QStringLiteral("itemsParams")).toMap().value(names.last()).toMap();
            const double ppi = preset.value(QStringLiteral("ppi")).toDouble();
            const double perUnit[] = { 1, ppi, ppi / 2.54, ppi / 25.4 };
            const double factor = perUnit[preset.value(QStringLiteral("measure")).toInt()];
            QTRY_VERIFY(std::abs(dialogValue("pageWidth").toDouble() -
                                 preset.value(QStringLiteral("width")).toDouble() * factor) < 0.5);
            QVERIFY(std::abs(dialogValue("pageHeight").toDouble() -
                             preset.value(QStringLiteral("height")).toDouble() * factor) < 0.5);
        }

        // The first preset of the first group (a paper size) becomes the new page.
        QVERIFY(QMetaObject::invokeMethod(presets, "activated", Q_ARG(int, 1)));
        QTRY_COMPARE(presets->property("currentIndex").toInt(), 1);
        QVERIFY(waitForStillWindow(static_cast<QQuickWindow *>(dialog)));
        saveShot(static_cast<QQuickWindow *>(dialog)->grabWindow(),
                 QStringLiteral("new-document-presets.png"));
        const double width = dialogValue("pageWidth").toDouble();
        const double height = dialogValue("pageHeight").toDouble();
        QVERIFY(width > 1000 && height > width);
        QTRY_VERIFY(dialog->isActive());
        QTest::keyClick(dialog, Qt::Key_Return);
        QTRY_VERIFY(evaluate("zDialogSet.documentLoader.item === null").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!document().empty(), 20000);
        QTRY_VERIFY(std::abs(document().mainStage()->width() - width) <= 1);
        QVERIFY(std::abs(document().mainStage()->height() - height) <= 1);
    }

    // The shortcut dialog lists every row of the shipped file, and those are exactly the
    // shortcuts of the program's named actions.
    void shortcutDialogListsActions()
    {
        QFile file(shippedResources() + QStringLiteral("/shortcut.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray rows = QJsonDocument::fromJson(file.readAll()).array();
        QVERIFY(!rows.isEmpty());

        evaluate("zDialogSet.openShortcutDialog()");
        QWindow *window = waitForDialogWindow(m_window, "zDialogSet.documentLoader.item");
        auto *dialog = qobject_cast<QQuickWindow *>(window);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("loaded").toBool());
        QCOMPARE(dialog->property("rowCount").toInt(), rows.size());
        QStringList listed;
        for (const QVariant &row : dialog->property("shortcuts").toList())
            listed << row.toMap().value(QStringLiteral("shortcut")).toString();
        QCOMPARE(listed.size(), rows.size());

        // The actions of the main window that carry a text and a shortcut (the hidden command
        // has no text and is not listed).
        const QStringList actions =
            evaluate("(function () { var keys = [];"
                     "  for (var name in zActions) {"
                     "    var a = zActions[name];"
                     "    if (a && typeof a === 'object' && a.hasOwnProperty('shortcut')"
                     "        && typeof a.shortcut === 'string' && a.shortcut.length > 0"
                     "        && a.text && a.text.length > 0) keys.push(a.shortcut);"
                     "  }"
                     "  return keys; })()")
                .toStringList();
        QVERIFY(actions.size() >= 40);
        // Compared as key sequences: the actions hand back Qt's own spelling ("Del").
        const auto normalised = [](const QStringList &keys) {
            QStringList texts;
            for (const QString &key : keys)
                texts << QKeySequence::fromString(key).toString(QKeySequence::PortableText);
            texts.sort();
            return texts;
        };
        QCOMPARE(normalised(listed), normalised(actions));

        QVERIFY(waitForStillWindow(dialog));
        saveShot(dialog->grabWindow(), QStringLiteral("shortcut-dialog.png"));
        evaluate("zDialogSet.documentLoader.item.close()");
        QTRY_VERIFY(evaluate("zDialogSet.documentLoader.item === null").toBool());
    }

private:
    QQuickWindow *openWelcome() { return openWelcomeDialog(m_window); }

    QWindow *openNewDocumentDialog()
    {
        evaluate("zDialogSet.openCreateNewDocumentDialog()");
        return waitForDialogWindow(m_window, "zDialogSet.documentLoader.item");
    }

    QVariant dialogValue(const QString &name) const
    {
        return evaluate("zDialogSet.documentLoader.item." + name);
    }

    QVariant evaluate(const QString &expression) const
    {
        return evaluateInWindow(m_window, expression);
    }

    ZekraCoreFixture m_core;
    QQuickWindow *m_window = nullptr;
};

ZEKRA_TEST_MAIN(TestZStarterLibrary)
#include "tst_zstarterlibrary.moc"
