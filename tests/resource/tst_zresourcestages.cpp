// The user packages of the resource library: their order and visibility, the stage and
// document-template categories with their items, folders and files that must not be read, and
// the stages and document templates made from collected items.
#include "ZDocumentTemplateTestAccess.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZBackground.h"
#include "document/ZDocument.h"
#include "document/ZDocumentTemplate.h"
#include "document/ZStage.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace {

using Library = ZTestTemplateLibrary;

// Type word passed to the helpers that file items in a stage category; the index written by hand
// in categoryItems has the same word under "type".
const QString kStageWord = QStringLiteral("Stage");

// Creates missing parent folders and replaces an existing file whole, which the tests use to
// overwrite an index that a helper wrote before. A failed mkpath() shows as a failed open(), and a
// short write also returns false.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString stageCategory(const QString &resourceFolder, const QString &package)
{
    return Library::packageFolder(resourceFolder, package) + QStringLiteral("/Document/Stage");
}

// A package of document templates whose stage category lists each GUID in sub-category "S";
// the favourites' own files are placeholders (loading the category does not read them).
bool addStagePackage(const QString &resourceFolder, const QString &package,
                     const QStringList &stages, const QString &typeWords = "PT_DocumentTemplate")
{
    if (!Library::addPackage(resourceFolder, package, QStringLiteral("Package ") + package,
                             typeWords))
        return false;
    // Stops at the first failure and leaves the package half written; the callers wrap the call in
    // QVERIFY, so the test ends there.
    for (const QString &guid : stages) {
        if (!Library::addFavorite(stageCategory(resourceFolder, package), kStageWord,
                                  QStringLiteral("S"), ZFavorite::FT_STAGE, guid, "{}"))
            return false;
    }
    return true;
}

// A library (not the process's) reading the resource folder; its template folder is empty.
std::unique_ptr<ZResource> readLibrary(const QString &resourceFolder)
{
    auto library = std::make_unique<ZResource>();
    // The same URL serves as template folder and as resource folder. These libraries are separate
    // from the one behind resource(), so a test can break its folder without touching the
    // collected items.
    const QUrl url = QUrl::fromLocalFile(resourceFolder + QLatin1Char('/'));
    if (!library->initialize(url, url))
        return nullptr;
    return library;
}

// Searches the stage categories the way a lookup by GUID does. An item counts as present here even
// if its own visible flag is off; items of hidden packages are not found.
bool holdsStage(const ZResource &library, const QString &guid)
{
    return ZResource::findItemInCategorizeList(library.stageCategorize(), guid) != nullptr;
}

// Keeps the order of the list, because the order given by the category index is part of what is
// tested.
QStringList guidsOf(const ZSubCategorize *sub)
{
    QStringList guids;
    for (const ZAbstractCategorizeItem *item : sub->itemList())
        guids << item->guid();
    return guids;
}

// The process's library reads its folders again, so it sees packages written after start-up.
bool rereadLibrary(const ZekraCoreFixture &core)
{
    // The library was already initialized when the core started, so it is shut down first and then
    // set up on the same two folders.
    resource().uninitialize();
    return resource().initialize(QUrl::fromLocalFile(core.templateFolder()),
                                 QUrl::fromLocalFile(core.resourceFolder()));
}

// GUIDs of the collected items in the process's library.
const QString kPackage = QStringLiteral("C0000000-0000-4000-8000-000000000001");
// Listed as not visible in the package index that initTestCase writes.
const QString kHiddenPackage = QStringLiteral("C0000000-0000-4000-8000-000000000002");
const QString kStage = QStringLiteral("C1000000-0000-4000-8000-000000000001");
// Has the content of a proper stage but is filed as a symbol, so the kind of the favourite alone
// must rule it out.
const QString kSymbolKind = QStringLiteral("C1000000-0000-4000-8000-000000000002");
// The reverse case: filed as a stage, but the file holds a background.
const QString kHoldsBackground = QStringLiteral("C1000000-0000-4000-8000-000000000003");
const QString kHiddenStage = QStringLiteral("C1000000-0000-4000-8000-000000000004");
const QString kDocument = QStringLiteral("C2000000-0000-4000-8000-000000000001");
const QString kDocumentPartial = QStringLiteral("C2000000-0000-4000-8000-000000000002");
// Its settings file contains JSON where INI text is expected.
const QString kDocumentJson = QStringLiteral("C2000000-0000-4000-8000-000000000003");

} // namespace

// Two groups of tests share the class. Those on packages, categories and hostile folders read a
// temporary folder with a library of their own; those that create stages and document templates
// use the process's library and the collected items that initTestCase writes.
class TestZResourceStages : public QObject
{
    Q_OBJECT

private:
    ZekraCoreFixture m_core;

private slots:
    void initTestCase()
    {
        // The templates go in before the start, so that the running library can supply the
        // background created further down.
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(m_core.start());

        // Collected items are saved as the program saves them, so they are written with the
        // core running; then the library reads them.
        const QString resources = m_core.resourceFolder();
        const QString package = Library::packageFolder(resources, kPackage);
        QVERIFY(Library::addPackage(resources, kPackage, QStringLiteral("Collected")));
        // One stage is saved under three GUIDs: kStage, kSymbolKind and kHiddenStage. With equal
        // content, a different outcome in createStageByGuid can come only from the kind or the
        // package. Its name and switcher are what that test looks for in the stage it gets back.
        QScopedPointer<ZStage> stage(new ZStage);
        stage->setName(QStringLiteral("Collected"));
        stage->setSwitcher(QStringLiteral("collected-switcher"));
        QVERIFY(Library::addCollectedStage(package, QStringLiteral("S"), kStage, stage.data()));
        // A stage filed as a collected symbol, and a stage favourite holding a background.
        QVERIFY(Library::addCollectedStage(package, QStringLiteral("S"), kSymbolKind, stage.data(),
                                           ZFavorite::FT_SYMBOL));
        QScopedPointer<ZBackground> background(
            resource().createBackgroundByGuid(Library::backgroundGuid(), QVariant()));
        QVERIFY(background);
        QVERIFY(Library::addCollectedStage(package, QStringLiteral("S"), kHoldsBackground,
                                           background.data()));
        // The sub-category "SUB" and the switcher "SW" are mere marker texts to be read back. The
        // partial document below passes null strings for both, which is the "missing keys" case.
        QVERIFY(Library::addCollectedDocument(package, QStringLiteral("D"), kDocument, kStage,
                                              QStringLiteral("SUB"), QStringLiteral("SW")));
        QVERIFY(Library::addCollectedDocument(package, QStringLiteral("D"), kDocumentPartial,
                                              kStage, QString(), QString()));
        // Filed as a document like the two above, so it is found by its GUID and the content of
        // the file is what differs.
        QVERIFY(Library::addFavorite(package + QStringLiteral("/Document/Template"),
                                     QStringLiteral("Document"), QStringLiteral("D"),
                                     ZFavorite::FT_DOCUMENT, kDocumentJson,
                                     R"({"INFO": {"MainStage": "x"}})"));

        QVERIFY(Library::addPackage(resources, kHiddenPackage, QStringLiteral("Hidden")));
        QVERIFY(Library::addCollectedStage(Library::packageFolder(resources, kHiddenPackage),
                                           QStringLiteral("S"), kHiddenStage, stage.data()));
        // Only the hidden package is listed. kPackage is left out of the index and stays visible,
        // as unlisted packages do.
        QVERIFY(Library::writePackagesIndex(resources, { { kHiddenPackage, false } }));
        // Has to come last: the library sees the packages above, and the hidden flag, only when it
        // reads its folders again.
        QVERIFY(rereadLibrary(m_core));
    }

    void cleanupTestCase()
    {
        // A failed check in currentDocumentTemplateStageSubCategorize returns before that test's
        // own close(), so a document can still be open here. It is closed while the core is still
        // running.
        document().close();
        m_core.stop();
    }

    void packagesIndex_data()
    {
        QTest::addColumn<QByteArray>("index");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QList<bool>>("visible");
        const QStringList byGuid { "A", "B", "C", "F" };
        const QList<bool> allVisible { true, true, true, true };
        // Traced: B comes first and hidden, A second; the 5 and the unknown GUID are skipped; the
        // second entry for B changes neither its place nor its flag. C and F are not listed and
        // follow by GUID, visible.
        QTest::newRow("listed first, in index order")
            << QByteArray(R"([{"guid": "B", "visible": false}, {"guid": "A"}, 5,
                             {"guid": "unknown"}, {"guid": "B", "visible": true}])")
            << QStringList { "B", "A", "C", "F" } << QList<bool> { false, true, true, true };
        // A null array means that no index file is written at all; the test asks isNull(), so an
        // empty but non-null array would create an empty file instead.
        QTest::newRow("no index") << QByteArray() << byGuid << allVisible;
        QTest::newRow("broken index") << QByteArray(R"([{"guid": "B", )") << byGuid << allVisible;
        // The object would hide B if it were taken for an entry; as the top level is no array, it
        // has no effect.
        QTest::newRow("index not an array")
            << QByteArray(R"({"guid": "B", "visible": false})") << byGuid << allVisible;
    }

    // Packages/index.json orders the packages and hides some; the others follow by GUID.
    // Folders without a readable index, and a second folder giving the same GUID, are left out.
    void packagesIndex()
    {
        QFETCH(QByteArray, index);
        QFETCH(QStringList, order);
        QFETCH(QList<bool>, visible);
        QTemporaryDir dir;
        const QString root = dir.path();
        // Created out of order, so that the order of creation cannot pass for the order by GUID.
        for (const QString &guid : QStringList { "C", "A", "B" })
            QVERIFY(addStagePackage(root, guid, { QStringLiteral("stage-") + guid }));
        QVERIFY(addStagePackage(root, QStringLiteral("F"), { QStringLiteral("stage-F1") }));
        // The renamed folder keeps its index and still gives the GUID "F". Together with the new
        // folder "F" below there are two claims to one GUID, and "Ea" sorts before "F".
        QVERIFY(QDir(root).rename(QStringLiteral("Packages/F"), QStringLiteral("Packages/Ea")));
        QVERIFY(addStagePackage(root, QStringLiteral("F"), { QStringLiteral("stage-F2") }));
        // D has an index that breaks off and E has none. Both are missing from the expected order
        // in each row.
        QVERIFY(writeFile(root + QStringLiteral("/Packages/D/index.json"), "{\"guid\": \"D\""));
        QVERIFY(QDir(root).mkpath(QStringLiteral("Packages/E/Document/Stage")));
        if (!index.isNull())
            QVERIFY(writeFile(root + QStringLiteral("/Packages/index.json"), index));

        const auto library = readLibrary(root);
        QVERIFY(library);
        QStringList guids;
        QList<bool> shown;
        for (const ZResourcePackage *package : library->packageList()) {
            guids << package->guid();
            shown << package->visible();
        }
        QCOMPARE(guids, order);
        QCOMPARE(shown, visible);
        // Hidden packages take no part in the search; of the two "F" folders the later counts.
        QCOMPARE(holdsStage(*library, QStringLiteral("stage-B")), visible.at(order.indexOf("B")));
        // A is visible in each row, so its stage is always found. The two checks below tell the
        // "F" folders apart by their stages, since their GUIDs are equal.
        QVERIFY(holdsStage(*library, QStringLiteral("stage-A")));
        QVERIFY(holdsStage(*library, QStringLiteral("stage-F2")));
        QVERIFY(!holdsStage(*library, QStringLiteral("stage-F1")));
    }

    void packageTypes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        // The words are joined as bit flags: PT_Symbol is the bit 8 that this value, 8 + 4, shares
        // with the next one, 8 + 2.
        QTest::newRow("two words") << "PT_Symbol|PT_Background" << 12;
        QTest::newRow("blanks around words") << " PT_DocumentTemplate | PT_Symbol " << 10;
        QTest::newRow("all") << "PT_ALL" << 8191;
        // The remaining rows show the fallback to the value of PT_ALL. A single unknown word is
        // enough: "PT_Symbol|PT_Nothing" gives 8191 and not 8. Words are matched with their case.
        QTest::newRow("empty") << "" << 8191;
        QTest::newRow("unknown word") << "PT_Symbol|PT_Nothing" << 8191;
        QTest::newRow("small letters") << "pt_symbol" << 8191;
    }

    void packageTypes()
    {
        QFETCH(QString, text);
        QFETCH(int, flags);
        QCOMPARE(ZResource::packageTypesFromString(text), flags);
    }

    // The stage category: sub-categories in index order, items by the GUID their own files
    // give, visibility from the index, and item folders that are broken or unlisted left out.
    void categoryItems()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        const QString category = stageCategory(root, QStringLiteral("P"));
        QVERIFY(addStagePackage(root, QStringLiteral("P"),
                                { "S1", "S2", "S3", "S4", "unlisted", "noname", "twin" }));
        // A folder without "name", and a second folder giving the GUID S1.
        QSettings(category + QStringLiteral("/noname/info.ini"), QSettings::IniFormat)
            .remove(QStringLiteral("INFO/name"));
        // The temporary QSettings writes its file when it is destroyed at the end of the
        // statement, so the change is on disk before the library reads it.
        QSettings(category + QStringLiteral("/twin/info.ini"), QSettings::IniFormat)
            .setValue(QStringLiteral("INFO/guid"), QStringLiteral("S1"));
        // Replaces the index that addStagePackage wrote. In "first", S2 is listed but hidden,
        // "missing" has no folder, the second S1 is a duplicate and 7 is no item, which leaves S1,
        // S2 and S3. "second" keeps S4 and loses "noname". "unlisted" has a folder but no entry.
        QVERIFY(writeFile(category + QStringLiteral("/index.json"), R"({
            "name": "own name", "guid": "CAT", "type": "Stage",
            "subs": [
                {"name": "first", "items": ["S1", {"guid": "S2", "visible": false},
                                            {"guid": "S3"}, "missing", "S1", 7]},
                "not a sub-category",
                {"name": "second", "items": [{"guid": "S4"}, "noname"]},
                {"name": "empty"}
            ]})"));
        // A package of another kind holds no stages, whatever folders it has.
        QVERIFY(addStagePackage(root, QStringLiteral("Q"), { "symbol-package-stage" },
                                QStringLiteral("PT_Symbol")));

        const auto library = readLibrary(root);
        QVERIFY(library);
        // Package Q adds no category although it has a stage folder, because its type is
        // PT_Symbol.
        QCOMPARE(library->stageCategorize().size(), 1);
        auto *stages = qobject_cast<ZCategorize *>(library->stageCategorize().first());
        QVERIFY(stages);
        QCOMPARE(stages->type(), ZCategorize::CT_Stage);
        QCOMPARE(stages->guid(), QStringLiteral("CAT"));
        // The GUID is taken from the category index, but the name is that of the package, so "own
        // name" is not used.
        QCOMPARE(stages->name(), QStringLiteral("Package P"));
        QCOMPARE(stages->pkGuid(), QStringLiteral("P"));
        const QList<ZSubCategorize *> subs = stages->subCategorizeList();
        // Four entries give three sub-categories: the text is skipped, while "empty", which has no
        // "items", stays with an empty list.
        QCOMPARE(subs.size(), 3);
        QCOMPARE(subs.at(0)->name(), QStringLiteral("first"));
        QCOMPARE(guidsOf(subs.at(0)), (QStringList { "S1", "S2", "S3" }));
        QCOMPARE(guidsOf(subs.at(1)), QStringList { "S4" });
        QCOMPARE(guidsOf(subs.at(2)), QStringList());
        QList<bool> visible;
        // Hidden items remain in itemList(), so code that shows the list has to look at visible()
        // itself.
        for (const ZAbstractCategorizeItem *item : subs.at(0)->itemList())
            visible << item->visible();
        QCOMPARE(visible, (QList<bool> { true, false, true }));
        // An empty name means the first sub-category here, and an unknown name gives nullptr. The
        // lookup for the current document template treats the empty name differently, as a later
        // test shows.
        QCOMPARE(stages->querySubCategorize(QString()), subs.at(0));
        QCOMPARE(stages->querySubCategorize(QStringLiteral("second")), subs.at(1));
        QCOMPARE(stages->querySubCategorize(QStringLiteral("none")), nullptr);

        auto *first = qobject_cast<ZFavorite *>(subs.at(0)->itemList().first());
        QVERIFY(first);
        QCOMPARE(first->type(), ZFavorite::FT_STAGE);
        // Two folders give the GUID S1; the URL shows that the folder "S1" is used and not "twin".
        QCOMPARE(first->url(),
                 QUrl::fromLocalFile(QDir(category).absoluteFilePath("S1/favority.json")));
        // An item whose name() is empty is still loaded, whereas "noname", whose INFO/name key was
        // removed, was left out above.
        QCOMPARE(first->name(), QString());
        QCOMPARE(first->version(), QStringLiteral("ZEKRA 1.0"));
        QVERIFY(!holdsStage(*library, QStringLiteral("symbol-package-stage")));
        // Nothing of this was written back.
        QVERIFY(QDir(category + QStringLiteral("/unlisted")).exists());
    }

    void hostileLibrary_data()
    {
        QTest::addColumn<QString>("hostile");
        QTest::addColumn<QString>("hostileGuid");
        // False where the change hits something that CONTROL itself depends on: its category
        // folder, the Packages folder or the category index. In the other rows the damage must
        // stay limited to one item or one package.
        QTest::addColumn<bool>("controlFound");
        QTest::newRow("item folder links outside") << "itemLink"
                                                   << "HOSTILE" << true;
        QTest::newRow("favority.json links outside") << "fileLink"
                                                     << "HOSTILE" << true;
        QTest::newRow("info.ini links outside") << "infoLink"
                                                << "HOSTILE" << true;
        QTest::newRow("item GUID climbs out") << "guidClimbs"
                                              << "../HOSTILE" << true;
        QTest::newRow("item GUID is absolute") << "guidAbsolute"
                                               << "/tmp/HOSTILE" << true;
        QTest::newRow("stage category links outside") << "categoryLink"
                                                      << "HOSTILE" << false;
        QTest::newRow("package links outside") << "packageLink"
                                               << "HOSTILE" << true;
        QTest::newRow("package GUID climbs out") << "packageGuid"
                                                 << "HOSTILE" << true;
        QTest::newRow("Packages links outside") << "packagesLink"
                                                << "HOSTILE" << false;
        QTest::newRow("broken package index") << "packageJson"
                                              << "HOSTILE" << true;
        QTest::newRow("broken category index") << "categoryJson"
                                               << "HOSTILE" << false;
    }

    // Folders and files that leave the resource folder, GUIDs that would, and broken JSON: the
    // part concerned is not read, the rest of the library is.
    void hostileLibrary()
    {
        QFETCH(QString, hostile);
        QFETCH(QString, hostileGuid);
        QFETCH(bool, controlFound);
        QTemporaryDir dir;
        const QString root = dir.path() + QStringLiteral("/Resource");
        const QString outside = dir.path() + QStringLiteral("/Outside");
        const QString category = stageCategory(root, QStringLiteral("P"));
        // The control item, and beside it the same favourite inside and outside the library.
        QVERIFY(addStagePackage(root, QStringLiteral("P"), { "CONTROL", "HOSTILE" }));
        // The outside copy is a complete, readable package. If a link were followed, its HOSTILE
        // stage would be found and the test would fail.
        QVERIFY(addStagePackage(outside, QStringLiteral("Q"), { "HOSTILE" }));
        const QString outsideItem = stageCategory(outside, QStringLiteral("Q")) + "/HOSTILE";
        const QString item = category + QStringLiteral("/HOSTILE");
        // The old file or folder has to go first, because QFile::link() does not overwrite an
        // existing path. The result of the removal is not needed: if something is left, creating
        // the link fails and the QVERIFY around the call reports it.
        const auto replaceByLink = [](const QString &target, const QString &link) {
            QFileInfo(link).isDir() ? QDir(link).removeRecursively() : QFile::remove(link);
            return QFile::link(target, link);
        };

        if (hostile == "itemLink") {
            QVERIFY(replaceByLink(outsideItem, item));
        } else if (hostile == "fileLink") {
            QVERIFY(replaceByLink(outsideItem + "/favority.json", item + "/favority.json"));
        } else if (hostile == "infoLink") {
            QVERIFY(replaceByLink(outsideItem + "/info.ini", item + "/info.ini"));
        } else if (hostile == "guidClimbs" || hostile == "guidAbsolute") {
            QSettings(item + QStringLiteral("/info.ini"), QSettings::IniFormat)
                .setValue(QStringLiteral("INFO/guid"), hostileGuid);
            // The changed GUID is entered in the category index too. Without that the item would
            // be left out as unlisted, and the form of the GUID would not be tested.
            QVERIFY(Library::listInCategory(category, kStageWord, "S", hostileGuid));
        } else if (hostile == "categoryLink") {
            // The whole category moves outside and a link takes its place, so CONTROL lies behind
            // the link as well and must not be found.
            QVERIFY(QDir().rename(category, outside + "/Stage"));
            QVERIFY(QFile::link(outside + "/Stage", category));
        } else if (hostile == "packageLink") {
            // Removes the HOSTILE item from package P, so that a hit could come only from the
            // linked package Q. The branch for the package index does the same.
            QVERIFY(QDir(item).removeRecursively());
            QVERIFY(QFile::link(Library::packageFolder(outside, "Q"),
                                Library::packageFolder(root, "Q")));
        } else if (hostile == "packageGuid" || hostile == "packageJson") {
            QVERIFY(QDir(item).removeRecursively());
            QVERIFY(addStagePackage(root, QStringLiteral("Q"), { "HOSTILE" }));
            // One variant is valid JSON whose GUID points out of the folder, the other a text that
            // breaks off. Either way package Q is dropped and P with CONTROL stays.
            QVERIFY(writeFile(Library::packageFolder(root, "Q") + "/index.json",
                              hostile == "packageJson"
                                  ? QByteArray("{\"guid\": \"Q\"")
                                  : QByteArray(R"({"guid": "../Q", "type": "PT_ALL"})")));
        } else if (hostile == "packagesLink") {
            QVERIFY(QDir().rename(root + "/Packages", outside + "/Packages2"));
            QVERIFY(QFile::link(outside + "/Packages2", root + "/Packages"));
        } else if (hostile == "categoryJson") {
            // The text ends right after "CONTROL". Nothing is salvaged from a broken index, so
            // even the item already named in it is not found.
            QVERIFY(writeFile(category + "/index.json", R"({"subs": [{"items": ["CONTROL")"));
        }

        const auto library = readLibrary(root);
        QVERIFY(library);
        QCOMPARE(holdsStage(*library, QStringLiteral("CONTROL")), controlFound);
        // For the two rows with a changed GUID this differs from the check below: the index still
        // lists plain "HOSTILE" as well, and neither form may lead to the item.
        QVERIFY(!holdsStage(*library, hostileGuid));
        QVERIFY(!holdsStage(*library, QStringLiteral("HOSTILE")));
    }

    void createStageByGuid_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<bool>("made");
        QTest::newRow("collected stage") << kStage << true;
        QTest::newRow("collected symbol") << kSymbolKind << false;
        QTest::newRow("stage favourite holding a background") << kHoldsBackground << false;
        QTest::newRow("collected document") << kDocument << false;
        // The same content and kind as kStage; the hidden package is the one difference.
        QTest::newRow("stage of a hidden package") << kHiddenStage << false;
        QTest::newRow("unknown") << QStringLiteral("unknown") << false;
        QTest::newRow("empty") << QString() << false;
    }

    // Only a stage favourite that holds a stage gives a stage; what else a favourite's file
    // holds is deleted.
    void createStageByGuid()
    {
        QFETCH(QString, guid);
        QFETCH(bool, made);
        // Counted before the call, so that a background left behind from a refused favourite shows
        // up as a difference at the end.
        const int backgrounds = zekra().findChildren<ZBackground *>().size();
        QScopedPointer<ZStage> stage(resource().createStageByGuid(guid));
        QCOMPARE(stage != nullptr, made);
        if (made) {
            QCOMPARE(stage->name(), QStringLiteral("Collected"));
            QCOMPARE(stage->switcher(), QStringLiteral("collected-switcher"));
            QVERIFY(stage->background());
            // The caller gets a stage that the QML engine will not delete, so deleting it is up to
            // the caller; here the scoped pointer does that.
            QCOMPARE(QQmlEngine::objectOwnership(stage.data()), QQmlEngine::CppOwnership);
        }
        // The made stage has a background of its own, so it is deleted before the count is
        // compared.
        stage.reset();
        QCOMPARE(zekra().findChildren<ZBackground *>().size(), backgrounds);
    }

    void createDocumentTemplateByGuid_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<bool>("made");
        // In the order main stage, stage sub-category, uniform switcher. Refused rows leave the
        // list empty.
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("all keys") << kDocument << true << QStringList { kStage, "SUB", "SW" };
        QTest::newRow("missing keys") << kDocumentPartial << true << QStringList { kStage, "", "" };
        // Unlike a favourite of the wrong kind, an unreadable settings file does not prevent the
        // template: it is made with three empty fields.
        QTest::newRow("settings file not in INI form")
            << kDocumentJson << true << QStringList { "", "", "" };
        QTest::newRow("collected stage") << kStage << false << QStringList();
        QTest::newRow("unknown") << QStringLiteral("unknown") << false << QStringList();
    }

    void createDocumentTemplateByGuid()
    {
        QFETCH(QString, guid);
        QFETCH(bool, made);
        QFETCH(QStringList, fields);
        QScopedPointer<ZDocumentTemplate> docTemplate(
            resource().createDocumentTemplateByGuid(guid));
        QCOMPARE(docTemplate != nullptr, made);
        // The list of fields is empty for refused rows, so at(0) below must not be reached.
        if (!made)
            return;
        QCOMPARE(docTemplate->guidMainStage(), fields.at(0));
        QCOMPARE(docTemplate->guidStageSubCategorize(), fields.at(1));
        QCOMPARE(docTemplate->uniformSwitcher(), fields.at(2));
        // With no parent and with C++ ownership, neither Qt's object tree nor the QML engine
        // deletes the template; the caller has to.
        QVERIFY(!docTemplate->parent());
        QCOMPARE(QQmlEngine::objectOwnership(docTemplate.data()), QQmlEngine::CppOwnership);
    }

    void currentDocumentTemplateStageSubCategorize_data()
    {
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<bool>("found");
        // initTestCase files its collected stages under "S", so this name exists in the category,
        // while "SUB" in the next row does not.
        QTest::newRow("named sub-category") << true << "S" << true;
        QTest::newRow("unknown sub-category") << true << "SUB" << false;
        // An empty name picks no sub-category, although the stage category has a first one.
        QTest::newRow("template naming none") << true << "" << false;
        QTest::newRow("no template") << false << "" << false;
    }

    void currentDocumentTemplateStageSubCategorize()
    {
        QFETCH(bool, withTemplate);
        QFETCH(QString, sub);
        QFETCH(bool, found);
        QVERIFY(document().create(withTemplate ? ZDocumentTemplateTestAccess::make(kStage, sub)
                                               : nullptr));
        QObject *result = resource().currentDocumentTemplateStageSubCategorize();
        // QML reads the value as a property, so the property has to give the same object as the
        // direct call, or null in both cases.
        QCOMPARE(
            resource().property("currentDocumentTemplateStageSubCategorize").value<QObject *>(),
            result);
        auto *subCategorize = qobject_cast<ZSubCategorize *>(result);
        QCOMPARE(subCategorize != nullptr, found);
        if (found) {
            QCOMPARE(subCategorize->name(), sub);
            // The sub-category must come from the package that holds the template's main stage.
            // The hidden package also has one named "S", so the name alone would not prove it.
            QCOMPARE(subCategorize->category()->pkGuid(), kPackage);
        }
        // Closes the document so that the next row creates its own from a clean state.
        document().close();
    }
};

// As the class is declared in this .cpp file, the moc output is included after it.
ZEKRA_TEST_MAIN(TestZResourceStages)
#include "tst_zresourcestages.moc"
