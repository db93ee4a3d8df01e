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
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZDesigner.h"
#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZCategorizeItem.h"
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
#include <QSettings>

#include <algorithm>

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

    // The resource manager on the starter package with a symbol collected into it: each
    // section lists only the items of its own kind (the starter package holds several), so the
    // collected symbol is a tile under "素材库" alone; a double click there renames it and
    // "删除" removes it, which the library's files show once the manager closes.
    void managerSectionsShowTheirKind()
    {
        QVERIFY(openNewDocument());
        ZResourcePackage *package = resource().findPackageByGuid(kStarterPackage);
        QVERIFY(package);
        ZSymbol *symbol = ZSymbol::createSymbol();
        QVariantMap args;
        args.insert(QStringLiteral("url"), QUrl(QStringLiteral("qrc:/images/PageIcon.png")));
        auto *visual = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(
            QStringLiteral("4506ffff-c4aa-4859-944d-33c3dcecce1c"), args));
        QVERIFY(visual);
        symbol->setVisual(visual, true);
        QVERIFY(designer().designPage());
        designer().designPage()->appendSymbol(symbol);
        QVERIFY(resource().collectSymbol(symbol, QString(), kStarterPackage, QString()));
        const QString collected =
            package->symbolCategorize()->subCategorizeList().first()->itemList().first()->guid();

        evaluate("managerDialog.openWithPackage(Resource.getPackageByGuid('" + kStarterPackage +
                 "'))");
        QTRY_VERIFY(evaluate("managerDialog.item !== null && managerDialog.item.visible").toBool());
        auto *manager =
            qobject_cast<QQuickWindow *>(evaluate("managerDialog.item").value<QObject *>());
        QVERIFY(manager);
        QVERIFY(QTest::qWaitForWindowExposed(manager));
        QVERIFY(waitForFadeIn(manager));

        const struct
        {
            const char *title;
            ZCategorize *category;
        } sections[] = {
            { "模板", package->documentTemplateCategorize() },
            { "背景", package->backgroundCategorize() },
            { "素材库", package->symbolCategorize() },
            { "边框", package->photoFrameCategorize() },
            { "特效", package->effectCategorize() },
            { "形状样式", package->shapeStyleCategorize() },
        };
        for (const auto &section : sections) {
            QVERIFY(section.category);
            QVERIFY(showSection(manager, QString::fromUtf8(section.title)));
            QCOMPARE(evaluate("managerDialog.item.currentPackage.guid").toString(),
                     kStarterPackage);
            QStringList expected;
            for (ZAbstractCategorizeItem *item :
                 section.category->subCategorizeList().first()->itemList())
                expected << item->guid();
            QVERIFY2(!expected.isEmpty(), section.title);
            QTRY_COMPARE(tileGuids(manager), expected);
            QCOMPARE(tileGuids(manager).contains(collected),
                     section.category == package->symbolCategorize());
        }

        // Back in "素材库", a double click on the collected symbol edits its name.
        QVERIFY(showSection(manager, QStringLiteral("素材库")));
        QQuickItem *tile = tileOf(manager, collected);
        QVERIFY(tile);
        QTest::mouseDClick(
            manager, Qt::LeftButton, Qt::NoModifier,
            tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint());
        QQuickItem *input = nullptr;
        QTRY_VERIFY((input = findVisible(tile, "itemNameInput")) && input->hasActiveFocus());
        for (const QChar c : QStringLiteral("mine"))
            QTest::keyClick(manager, c.toLatin1());
        QTest::keyClick(manager, Qt::Key_Return);
        // Views show favourites without a name; the name is kept, also in the item's folder.
        auto *item = qobject_cast<ZCategorizeItem *>(
            ZResource::findItemInCategorize(package->symbolCategorize(), collected));
        QVERIFY(item);
        QCOMPARE(item->ZCategorizeItem::name(), QStringLiteral("mine"));
        QSettings info(QFileInfo(item->url().toLocalFile()).absolutePath() +
                           QStringLiteral("/info.ini"),
                       QSettings::IniFormat);
        QCOMPARE(info.value(QStringLiteral("INFO/name")).toString(), QStringLiteral("mine"));
        QTRY_VERIFY(tileOf(manager, collected));

        // Selected and deleted; the manager's close saves the symbol category.
        QVERIFY(click(manager, tileOf(manager, collected)));
        QVERIFY(click(manager, findVisible(manager->contentItem(), "deleteButton")));
        QTRY_VERIFY(evaluate("zDialogSet.messageLoader.item !== null && "
                             "zDialogSet.messageLoader.item.visible")
                        .toBool());
        auto *box = qobject_cast<QQuickWindow *>(
            evaluate("zDialogSet.messageLoader.item").value<QObject *>());
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QVERIFY(waitForFrame(box));
        QVERIFY(click(box, findVisible(box->contentItem(), "yesButton")));
        QTRY_VERIFY(!tileOf(manager, collected));
        QVERIFY(!ZResource::findItemInCategorize(package->symbolCategorize(), collected));
        saveShot(manager->grabWindow(), QStringLiteral("manager-symbols.png"));
        evaluate("managerDialog.item.close()");
        QTRY_VERIFY(evaluate("managerDialog.item === null").toBool());
        const QString symbolIndex =
            package->symbolCategorize()->dir().absoluteFilePath(QStringLiteral("index.json"));
        QFile index(symbolIndex);
        QVERIFY(index.open(QIODevice::ReadOnly));
        QVERIFY(!index.readAll().contains(collected.toUtf8()));
    }

private:
    QQuickWindow *openWelcome() { return openWelcomeDialog(m_window); }

    // Expands the manager's section of that title by a click on its title bar.
    bool showSection(QQuickWindow *manager, const QString &title)
    {
        for (QQuickItem *section : visibleItems(manager->contentItem(), "packageSection")) {
            if (section->property("title").toString() != title)
                continue;
            if (!section->property("expend").toBool() &&
                !click(manager, findVisible(section, "sectionTitle")))
                return false;
            if (!waitForFrame(manager) || !section->property("expend").toBool())
                return false;
            // A section shows its own current package: choose the starter package there.
            QQuickItem *row = nullptr;
            for (QQuickItem *candidate : visibleItems(section, "packageRow")) {
                QQuickItem *text = findVisible(candidate, "packageName");
                if (text && text->property("text").toString() == package()->name())
                    row = candidate;
            }
            return row && click(manager, row) && waitForFrame(manager);
        }
        return false;
    }

    static ZResourcePackage *package() { return resource().findPackageByGuid(kStarterPackage); }

    static QQuickItem *tileOf(QQuickWindow *manager, const QString &guid)
    {
        return findVisibleWith(manager->contentItem(), "itemTile", "guid", guid);
    }

    // GUIDs of the grid's tiles in grid order (by position).
    static QStringList tileGuids(QQuickWindow *manager)
    {
        QStringList guids;
        for (QQuickItem *item : visibleItemsByPosition(manager->contentItem(), "itemTile"))
            guids << item->property("guid").toString();
        return guids;
    }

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
