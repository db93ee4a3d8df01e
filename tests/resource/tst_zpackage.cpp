// User packages of the resource library: the package object and its index file, package
// management, the per-kind category views, the aggregate of backgrounds, and item
// management.
#include "ZTestFiles.h"
#include "ZTestPackageBuilder.h"
#include "ZTestResourceLibrary.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZCategorizeItem.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

using Library = ZTestTemplateLibrary;
using Builder = ZTestPackageBuilder;
using Package = ZResourcePackage;
using TestLibrary = ZTestResourceLibrary;
using ZTestFiles::readBytes;
using ZTestFiles::readObject;
using ZTestFiles::writeBytes;

// Exercises user packages from their index files up to the whole library. The first tests drive a
// single package object on a temporary folder; the later ones write packages and items to disk,
// start a library on them, change it through its public calls and compare both the objects and the
// files written. Files must be in place before the library starts, since it is then that they are
// read. One core runs for the whole class, while folders and libraries belong to the single test.
const QString kFavoriteSymbols = QStringLiteral("6FA733D5-56AC-4B1A-A8D9-6B8A5ABCC8EF");

// The {"guid", "visible"} pairs of a packages index, in order.
QList<QPair<QString, bool>> packagesIndex(const QString &resources)
{
    QList<QPair<QString, bool>> entries;
    // A text that is no JSON array gives an empty list, so a comparison with expected entries then
    // fails instead of crashing.
    const QJsonArray array =
        QJsonDocument::fromJson(readBytes(resources + QStringLiteral("/Packages/index.json")))
            .array();
    for (const QJsonValue &value : array) {
        const QJsonObject entry = value.toObject();
        entries.append({ entry.value(QStringLiteral("guid")).toString(),
                         entry.value(QStringLiteral("visible")).toBool() });
    }
    return entries;
}

// Turns mixed lists into texts that can be compared. A category is named by the GUID of its
// package, not by one of its own. Null pointers and objects of other types are skipped, so they
// show up as a list that is too short.
QStringList guidsOf(const QList<QObject *> &objects)
{
    QStringList guids;
    for (QObject *object : objects) {
        if (auto *package = qobject_cast<ZResourcePackage *>(object))
            guids << package->guid();
        else if (auto *category = qobject_cast<ZCategorize *>(object))
            guids << category->pkGuid();
        else if (auto *item = qobject_cast<ZAbstractCategorizeItem *>(object))
            guids << item->guid();
    }
    return guids;
}

// A template folder and a resource folder, and a library read from them.
} // namespace

// Tests may run in any order: each one makes its own temporary folder or library, and only the
// core is shared.
class TestZPackage : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. If the core does not start, Qt Test runs none of the tests.
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase() { m_core.stop(); }

    // The "type" of the index decides which categories a package loads.
    void loadedCategories_data()
    {
        QTest::addColumn<QJsonValue>("type");
        QTest::addColumn<int>("expected");
        // One bit for each slot: with three slots this would be (1 << 3) - 1 = 7, binary 111.
        const int all = (1 << Package::SlotCount) - 1;
        QTest::newRow("symbols and backgrounds")
            << QJsonValue(QStringLiteral("PT_Symbol|PT_Background"))
            << ((1 << Package::SymbolSlot) | (1 << Package::BackgroundSlot));
        QTest::newRow("blanks around words")
            << QJsonValue(QStringLiteral(" PT_BrushShape | PT_MapChart "))
            << ((1 << Package::BrushShapeSlot) | (1 << Package::MapChartSlot));
        // One unknown word voids the whole text: the package loads every category, not just the
        // symbols it also names.
        QTest::newRow("unknown word") << QJsonValue(QStringLiteral("PT_Symbol|PT_Nothing")) << all;
        // An undefined value means that the key is left out of the index.
        QTest::newRow("no type") << QJsonValue(QJsonValue::Undefined) << all;
    }

    // Writes the smallest index that shows the type, loads it and checks every slot, so a category
    // too many fails just as one too few does.
    void loadedCategories()
    {
        QFETCH(QJsonValue, type);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("P1"));
        QVERIFY(QDir().mkpath(folder));
        QJsonObject index { { "name", "Kinds" }, { "guid", "P1" } };
        if (!type.isUndefined())
            index.insert(QStringLiteral("type"), type);
        QVERIFY(writeBytes(folder + QStringLiteral("/index.json"), QJsonDocument(index).toJson()));
        Package package;
        QVERIFY(package.initialize(QUrl::fromLocalFile(folder), dir.path()));
        for (int slot = 0; slot < Package::SlotCount; ++slot) {
            ZCategorize *category = package.heldCategory(Package::CategorySlot(slot));
            // The slot's bit in the mask says whether a category is expected. For symbols and
            // backgrounds just those two slots may be filled.
            QCOMPARE(category != nullptr, bool(expected & (1 << slot)));
            // Every category carries the package's name.
            if (category)
                QCOMPARE(category->name(), QStringLiteral("Kinds"));
        }
    }

    // Icons: the folder's icon.png, "qrc:" URLs and files inside the folder are kept; a
    // network URL or a file elsewhere is not.
    void iconFromIndex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("iconFile");
        QTest::addColumn<QString>("expected"); // "<folder>" stands for the package folder
        // The resulting URL ends in "icon" without the file's extension, although the file on disk
        // is icon.png.
        QTest::newRow("icon with icon.png") << "icon" << true << "<folder>/icon";
        // The word alone is not enough: without the picture file the icon stays empty.
        QTest::newRow("icon without icon.png") << "icon" << false << "";
        QTest::newRow("qrc") << "qrc:/images/pack.png" << false << "qrc:/images/pack.png";
        // The refused URL does not leave the package bare: icon.png exists here, so it is used
        // instead.
        QTest::newRow("network") << "http://example.com/pack.png" << true << "<folder>/icon";
        // The same refusal with no icon.png in the folder gives an empty icon.
        QTest::newRow("file elsewhere") << "file:///etc/hostname" << false << "";
    }

    void iconFromIndex()
    {
        QFETCH(QString, text);
        QFETCH(bool, iconFile);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("P2"));
        QVERIFY(QDir().mkpath(folder));
        const QJsonObject index { { "name", "Icons" }, { "guid", "P2" }, { "icon", text } };
        QVERIFY(writeBytes(folder + QStringLiteral("/index.json"), QJsonDocument(index).toJson()));
        if (iconFile) {
            QImage image(8, 8, QImage::Format_ARGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(folder + QStringLiteral("/icon.png")));
        }
        Package package;
        QVERIFY(package.initialize(QUrl::fromLocalFile(folder), dir.path()));
        // The marker "<folder>" has 8 characters, so mid(8) turns "<folder>/icon" into "/icon".
        // The real folder is known only now, because its name is made for each run.
        const QString want = expected.startsWith(QLatin1String("<folder>"))
            ? QUrl::fromLocalFile(folder + expected.mid(8)).toString()
            : expected;
        QCOMPARE(package.icon().toString(), want);
        // The index is written back without a URL it does not keep.
        QVERIFY(package.updateIndexFile());
        const QString written = readObject(folder + QStringLiteral("/index.json"))
                                    .value(QStringLiteral("icon"))
                                    .toString();
        // This also covers the package's own icon: held as a file URL in memory, it must not be
        // written as one, or the index would break when the folder moves.
        QVERIFY2(!written.startsWith(QLatin1String("http")) &&
                     !written.startsWith(QLatin1String("file")),
                 qPrintable(written));
    }

    // setIcon with a local picture writes icon.png, and the index then says "icon"; setIcon
    // with a network URL changes nothing.
    void setIcon()
    {
        QTemporaryDir dir;
        Package package;
        package.setName(QStringLiteral("Icon"));
        package.setGuid(QStringLiteral("P3"));
        package.setType(ZResource::PT_Symbol);
        // Creates the package folder, named by the GUID, so the values set above have to come
        // first.
        QVERIFY(package.createNewInDir(QDir(dir.path())));
        const QString folder = dir.filePath(QStringLiteral("P3"));
        // The picture lies outside the package and is a JPEG, so the check for icon.png below
        // shows that setIcon stores its own file.
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::green);
        const QString jpg = dir.filePath(QStringLiteral("pic.jpg"));
        QVERIFY(picture.save(jpg));

        QSignalSpy iconChanged(&package, &Package::iconChanged);
        package.setIcon(QUrl::fromLocalFile(jpg), false);
        QCOMPARE(iconChanged.count(), 1);
        QVERIFY(QFileInfo(folder + QStringLiteral("/icon.png")).isFile());
        QCOMPARE(package.icon(), QUrl::fromLocalFile(folder + QStringLiteral("/icon")));
        QVERIFY(package.updateIndexFile());
        QCOMPARE(readObject(folder + QStringLiteral("/index.json")).value("icon").toString(),
                 QStringLiteral("icon"));

        package.setIcon(QUrl(QStringLiteral("http://example.com/x.png")), false);
        // The spy is never reset, so a count still at 1 means that the refused URL sent no signal.
        QCOMPARE(iconChanged.count(), 1);
        QCOMPARE(package.icon(), QUrl::fromLocalFile(folder + QStringLiteral("/icon")));
    }

    // singleCategory, and an author id that touches the disk only once the package is loaded.
    void singleCategoryAndAuthor()
    {
        QTemporaryDir dir;
        Package fresh;
        // This package was given no folder, so the id can only be held in memory.
        fresh.setAuthorId(7);
        QCOMPARE(fresh.authorId(), qint64(7));
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);

        Package package;
        package.setName(QStringLiteral("Brushes"));
        package.setGuid(QStringLiteral("P4"));
        package.setType(ZResource::PT_BrushStyle | ZResource::PT_BrushShape);
        QVERIFY(package.createNewInDir(QDir(dir.path())));
        // Of the two brush kinds the package holds, the brush shapes are the category given back.
        QCOMPARE(package.singleCategory(), package.heldCategory(Package::BrushShapeSlot));
        // Needed beside the comparison above, which would also pass if both sides were null.
        QVERIFY(package.singleCategory());
        package.setAuthorId(42);
        // Nothing calls updateIndexFile here: on a loaded package the setter itself writes the
        // index. JSON numbers are read as double, hence 42.0.
        QCOMPARE(readObject(dir.filePath(QStringLiteral("P4/index.json")))
                     .value(QStringLiteral("authorId"))
                     .toDouble(),
                 42.0);
    }

    void newPackageNames()
    {
        TestLibrary test;
        QVERIFY(test.start());
        QSignalSpy changed(test.library.get(), &ZResource::packagesChanged);
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            auto *package =
                qobject_cast<Package *>(test.library->addNewPackage(ZResource::PT_Symbol));
            QVERIFY(package);
            names << package->name();
            QCOMPARE(package->parent(), test.library.get());
            QVERIFY(
                QFileInfo(test.package(package->guid()) + QStringLiteral("/index.json")).isFile());
        }
        // The first package gets the bare name; later ones add the next free number after a blank,
        // so names stay distinct.
        QCOMPARE(names,
                 QStringList({ QStringLiteral("新建素材包"), QStringLiteral("新建素材包 1"),
                               QStringLiteral("新建素材包 2") }));
        QCOMPARE(changed.count(), 3);
        // A new package does not rewrite the packages index.
        QVERIFY(!QFileInfo::exists(test.resources() + QStringLiteral("/Packages/index.json")));
        // An empty name is refused and leaves the index as it was.
        QObject *first = test.library->packages().first();
        QVERIFY(!test.library->modifyPackageName(first, QString()));
        QVERIFY(test.library->modifyPackageName(first, QStringLiteral("Renamed")));
        // The new name must be in the package's own index straight away, without a separate save.
        QCOMPARE(readObject(test.package(test.library->packageList().first()->guid()) +
                            QStringLiteral("/index.json"))
                     .value("name")
                     .toString(),
                 QStringLiteral("Renamed"));
    }

    void movePackages()
    {
        TestLibrary test;
        for (const char *guid : { "A", "B", "C" })
            QVERIFY(Library::addPackage(test.resources(), QLatin1String(guid), QLatin1String(guid),
                                        QStringLiteral("PT_Symbol")));
        QVERIFY(test.start());
        ZResource &library = *test.library;
        // The target counts in the list after removal: A is taken out of A, B, C, leaving B, C,
        // and is put in at position 2, which gives B, C, A.
        QVERIFY(library.movePackagePos(0, 2));
        QCOMPARE(guidsOf(library.packages()), QStringList({ "B", "C", "A" }));
        const QList<QPair<QString, bool>> written { { "B", true }, { "C", true }, { "A", true } };
        QCOMPARE(packagesIndex(test.resources()), written);

        // With three packages the positions run from 0 to 2, so 3 is just past the end and -1 just
        // before the start.
        QVERIFY(!library.movePackagePos(1, 3));
        QVERIFY(!library.movePackagePos(-1, 0));
        QObject *b = library.getPackageByGuid(QStringLiteral("B"));
        // Moving a package onto itself is refused, and so is a target that is no package, here the
        // test object.
        QVERIFY(!library.movePackagePos(b, b));
        QVERIFY(!library.movePackagePos(b, this));
        QCOMPARE(guidsOf(library.packages()), QStringList({ "B", "C", "A" }));
        // Refused moves must leave the file alone as well as the list in memory.
        QCOMPARE(packagesIndex(test.resources()), written);
        // By objects: B goes to A's place.
        QVERIFY(library.movePackagePos(b, library.getPackageByGuid(QStringLiteral("A"))));
        // B stands at 0 and A at 2. With B taken out the list is C, A, and B goes in at position
        // 2, so it ends up behind A.
        QCOMPARE(guidsOf(library.packages()), QStringList({ "C", "A", "B" }));
    }

    void hideAndRemovePackages()
    {
        TestLibrary test;
        for (const char *guid : { "A", "B" })
            QVERIFY(Library::addPackage(test.resources(), QLatin1String(guid), QLatin1String(guid),
                                        QStringLiteral("PT_Symbol|PT_Background")));
        QVERIFY(test.start());
        ZResource &library = *test.library;
        auto *a = library.findPackageByGuid(QStringLiteral("A"));
        QSignalSpy resourceChanged(&library, &ZResource::resourceChanged);

        QVERIFY(library.modifyPackageVisible(a, false));
        QCOMPARE(resourceChanged.count(), 1);
        // Hiding does not take a package out of the management lists; it only leaves the views by
        // kind, here the symbol packages.
        QCOMPARE(guidsOf(library.packages()), QStringList({ "A", "B" }));
        QCOMPARE(guidsOf(library.packagesList(ZResource::PT_ALL)), QStringList({ "A", "B" }));
        // The argument is a mask of kinds, and a mask of 0 matches no package.
        QCOMPARE(guidsOf(library.packagesList(0)), QStringList());
        QCOMPARE(guidsOf(library.symbolsPackages()), QStringList({ "B" }));
        QCOMPARE(packagesIndex(test.resources()),
                 (QList<QPair<QString, bool>> { { "A", false }, { "B", true } }));
        QVERIFY(!library.modifyPackageVisible(this, true));

        QVERIFY(library.removePackageByGuid(QStringLiteral("A")));
        // Removal deletes the folder on disk too, not just the entry in the list.
        QVERIFY(!QFileInfo::exists(test.package(QStringLiteral("A"))));
        QVERIFY(!library.getPackageByGuid(QStringLiteral("A")));
        // The removed package is not deleted at once: it is still a child of the library, so
        // pointers held elsewhere, like this one, can still be used here.
        QCOMPARE(a->parent(), &library);
        QCOMPARE(packagesIndex(test.resources()), (QList<QPair<QString, bool>> { { "B", true } }));
        QVERIFY(!library.removePackageByGuid(QStringLiteral("A")));

        // A package whose folder lies elsewhere is not removed: only a folder standing in
        // the Packages folder is.
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath(QStringLiteral("B"));
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(writeBytes(outside + QStringLiteral("/index.json"),
                           R"({"name": "B", "guid": "B", "type": "PT_Symbol"})"));
        Package *b = library.findPackageByGuid(QStringLiteral("B"));
        // Loads the listed package again from a folder outside the library, so that its GUID is
        // known but its files lie elsewhere.
        QVERIFY(b->initialize(QUrl::fromLocalFile(outside), elsewhere.path()));
        QVERIFY(!library.removePackageByGuid(QStringLiteral("B")));
        // The refusal has to come before anything is deleted, so the files outside must still be
        // there.
        QVERIFY(QFileInfo(outside + QStringLiteral("/index.json")).isFile());
        // The package's own removal refuses by the same rule, not only the call through the
        // library.
        QVERIFY(!b->removeResource());
        QVERIFY(library.findPackageByGuid(QStringLiteral("B")));
    }

    // The favourite-symbols package is visited once, visible or not.
    void favoriteItemLists()
    {
        TestLibrary test;
        // This GUID is what sets the package apart: the item lists still read it when it is
        // hidden.
        QVERIFY(Library::addPackage(test.resources(), kFavoriteSymbols, QStringLiteral("Fav"),
                                    QStringLiteral("PT_Symbol")));
        QVERIFY(Library::addPackage(test.resources(), QStringLiteral("S"), QStringLiteral("S"),
                                    QStringLiteral("PT_Symbol")));
        const QString favSymbols = test.package(kFavoriteSymbols) + QStringLiteral("/Symbol");
        const QString symbols = test.package(QStringLiteral("S")) + QStringLiteral("/Symbol");
        QVERIFY(Builder::addFavorite(favSymbols, "Symbol", "mine", "F-IMG", ZFavorite::FT_SYMBOL,
                                     "IMAGE"));
        QVERIFY(
            Builder::addFavorite(symbols, "Symbol", "s", "S-IMG", ZFavorite::FT_SYMBOL, "IMAGE"));
        // An item naming two kinds appears in both lists, so S-TXT is expected under texts and
        // under shapes.
        QVERIFY(Builder::addFavorite(symbols, "Symbol", "s", "S-TXT", ZFavorite::FT_SYMBOL,
                                     "SHAPE|TEXT"));
        QVERIFY(test.start());
        ZResource &library = *test.library;
        // Favourites come first. Were the package read once as the favourites and once more as a
        // visible package, F-IMG would appear twice.
        QCOMPARE(guidsOf(library.imagePackages()), QStringList({ "F-IMG", "S-IMG" }));
        QCOMPARE(guidsOf(library.textPackages()), QStringList({ "S-TXT" }));
        QCOMPARE(guidsOf(library.shapePackages()), QStringList({ "S-TXT" }));
        // The last image is S-IMG. What it calls its package is the symbol category holding it,
        // not the package object. The cast is there because QCOMPARE needs both sides to have one
        // type.
        auto *item = qobject_cast<ZAbstractCategorizeItem *>(library.imagePackages().last());
        QCOMPARE(item->package(),
                 static_cast<QObject *>(
                     library.findPackageByGuid(QStringLiteral("S"))->symbolCategorize()));
        // Hidden, the favourite-symbols package still lists its items, once.
        library.findPackageByGuid(kFavoriteSymbols)->setVisible(false);
        QCOMPARE(guidsOf(library.imagePackages()), QStringList({ "F-IMG", "S-IMG" }));
    }

    // Hidden packages and packages without the kind contribute nothing; the symbol view
    // needs items in the first sub-category.
    void categoryViews()
    {
        TestLibrary test;
        QVERIFY(Library::addPackage(test.resources(), "H", "Hidden", "PT_ALL"));
        QVERIFY(Library::addPackage(test.resources(), "N", "Symbols only", "PT_Symbol"));
        QVERIFY(Library::addPackage(test.resources(), "E", "Empty first", "PT_ALL"));
        // The flag alone hides H; its files are complete.
        QVERIFY(Library::writePackagesIndex(test.resources(),
                                            { { "H", false }, { "N", true }, { "E", true } }));
        const QString hidden = test.package("H");
        // H gets a background and a symbol, so its absence from the views below can only come from
        // being hidden.
        QVERIFY(Builder::addFavorite(hidden + "/Background", "Background", "b", "H-BG",
                                     ZFavorite::FT_BACKGROUND));
        QVERIFY(
            Builder::addFavorite(hidden + "/Symbol", "Symbol", "s", "H-SYM", ZFavorite::FT_SYMBOL));
        QVERIFY(Builder::addFavorite(test.package("N") + "/Symbol", "Symbol", "s", "N-SYM",
                                     ZFavorite::FT_SYMBOL));
        // E: a symbol category whose first sub-category is empty and whose second has an item.
        const QString eSymbols = test.package("E") + "/Symbol";
        QVERIFY(Builder::addFavorite(eSymbols, "Symbol", "full", "E-SYM", ZFavorite::FT_SYMBOL));
        // The builder has made "full" the first sub-category. Rewriting the index with an empty
        // one in front moves it to second place, which must happen before the library starts.
        QJsonObject index = readObject(eSymbols + "/index.json");
        QJsonArray subs = index.value("subs").toArray();
        subs.prepend(QJsonObject { { "name", "empty" } });
        index.insert("subs", subs);
        QVERIFY(writeBytes(eSymbols + "/index.json", QJsonDocument(index).toJson()));
        QVERIFY(test.start());
        ZResource &library = *test.library;

        // H is hidden, and E drops out because its first sub-category is empty, even though E-SYM
        // stands in the second.
        QCOMPARE(guidsOf(library.symbolCategorizes()), QStringList({ "N" }));
        // Only the symbol view asks for items: E was given no background and is still listed. N
        // does not hold this kind.
        QCOMPARE(guidsOf(library.backgroundCategorize()), QStringList({ "E" }));
        QCOMPARE(guidsOf(library.stageCategorize()), QStringList({ "E" }));
        QCOMPARE(guidsOf(library.mapChartCategorize()), QStringList({ "E" }));
        // The two document template views differ for the same packages: E, which was given no
        // template, is left out of the first and listed in the second.
        QCOMPARE(guidsOf(library.documentTemplateCategorize()), QStringList());
        QCOMPARE(guidsOf(library.documentTemplatePackageWithoutFavority()), QStringList({ "E" }));
        // No category was made for kinds N does not hold.
        Package *n = library.findPackageByGuid("N");
        for (int slot = 0; slot < Package::SlotCount; ++slot) {
            if (slot != Package::SymbolSlot)
                QVERIFY(!n->heldCategory(Package::CategorySlot(slot)));
        }
        QVERIFY(ZResource::findItemInCategorizeList(library.symbolCategorizes(), "N-SYM"));
        // The search covers just the categories passed in, so an item of a hidden package is not
        // found through the view.
        QVERIFY(!ZResource::findItemInCategorizeList(library.symbolCategorizes(), "H-SYM"));
    }

    // The aggregate lists template sub-categories first, owns none of them, and forgets a
    // deleted one (the library then shuts down cleanly).
    void readCategorizeOrder_data()
    {
        QTest::addColumn<QByteArray>("index");
        QTest::addColumn<QStringList>("expected"); // "<guid>=<available>"
        // Order and flags are taken as they stand in the file: B stays first and is listed
        // although it is not available.
        QTest::newRow("pairs in order")
            << QByteArray(
                   R"([{"guid": "B", "available": false}, {"guid": "A", "available": true}])")
            << QStringList({ "B=0", "A=1" });
        // A flag given as text is neither true nor false. The whole entry is dropped, and the
        // valid one after it is still read.
        QTest::newRow("available as text")
            << QByteArray(
                   R"([{"guid": "B", "available": "true"}, {"guid": "A", "available": true}])")
            << QStringList({ "A=1" });
        // A text, a number and an object whose GUID is a number are each skipped without an error.
        QTest::newRow("no object")
            << QByteArray(R"(["A", 3, {"guid": 1, "available": true}])") << QStringList();
        QTest::newRow("object index")
            << QByteArray(R"({"guid": "A", "available": true})") << QStringList();
        // Empty bytes mean that the index file is not written at all, so the folder has nothing to
        // read.
        QTest::newRow("no file") << QByteArray() << QStringList();
    }

    void readCategorizeOrder()
    {
        QFETCH(QByteArray, index);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        if (!index.isEmpty())
            QVERIFY(writeBytes(dir.filePath("index.json"), index));
        QStringList pairs;
        // Each pair becomes a text such as "B=0", so that a failed comparison shows readable
        // entries.
        for (const auto &pair : ZResource::readCategorizeOrder(QDir(dir.path())))
            pairs << pair.first + (pair.second ? "=1" : "=0");
        QCOMPARE(pairs, expected);
    }

    void backgroundAll()
    {
        TestLibrary test;
        ZTestTemplateLibrary templates(test.templates());
        QVERIFY(templates.addStandardTemplates());
        // P holds symbols only. The templates added above do have backgrounds, yet the aggregate
        // must stay empty until a visible package holds that kind.
        QVERIFY(Library::addPackage(test.resources(), "P", "Backgrounds", "PT_Symbol"));
        QVERIFY(test.start());
        auto *all = qobject_cast<ZCategorize *>(test.library->backgroundAll());
        QVERIFY(all);
        QCOMPARE(all->count(), 0); // no visible package has backgrounds

        // Q is written after the first start, so the library is started again, and the aggregate
        // and categories are fetched anew instead of reusing earlier pointers.
        QVERIFY(Library::addPackage(test.resources(), "Q", "Backgrounds", "PT_Background"));
        QVERIFY(Builder::addFavorite(test.package("Q") + "/Background", "Background", "mine",
                                     "Q-BG", ZFavorite::FT_BACKGROUND));
        QVERIFY(Builder::addFavorite(test.package("Q") + "/Background", "Background", "more",
                                     "Q-BG2", ZFavorite::FT_BACKGROUND));
        QVERIFY(test.start());
        all = qobject_cast<ZCategorize *>(test.library->backgroundAll());
        ZCategorize *templateCategory = test.library->backgroundTemplates();
        ZCategorize *packageCategory = test.library->findPackageByGuid("Q")->backgroundCategorize();
        const QList<ZSubCategorize *> expected =
            templateCategory->subCategorizeList() + packageCategory->subCategorizeList();
        // Makes the order check meaningful: with no template sub-categories the expected list
        // would hold the package's alone.
        QVERIFY(templateCategory->count() > 0);
        QCOMPARE(all->subCategorizeList(), expected);
        for (ZSubCategorize *sub : templateCategory->subCategorizeList()) {
            // The aggregate only refers to the sub-categories. Parent and category must stay with
            // the template category, which keeps ownership.
            QCOMPARE(sub->parent(), templateCategory);
            QCOMPARE(sub->category(), templateCategory);
        }
        for (ZSubCategorize *sub : packageCategory->subCategorizeList())
            QCOMPARE(sub->category(), packageCategory);
        // A second read adds nothing.
        test.library->backgroundAll();
        QCOMPARE(all->subCategorizeList(), expected);

        // A QPointer becomes null when its object is deleted, so the check below shows that
        // removal destroys the sub-category and does not just unlist it.
        QPointer<ZSubCategorize> removed = packageCategory->querySubCategorize("mine");
        QVERIFY(packageCategory->removeSubCategorize("mine"));
        QVERIFY(!removed);
        test.library->backgroundAll();
        // The expected list still holds the pointer to the deleted sub-category, so only its size
        // may be used from here on.
        QCOMPARE(all->count(), expected.size() - 1);
        QVERIFY(!all->subCategorizeList().contains(static_cast<ZSubCategorize *>(nullptr)));
        for (ZSubCategorize *sub : all->subCategorizeList())
            QVERIFY(!sub->name().isEmpty() || sub->category());
        // Destroys the library inside the test, after the aggregate has listed sub-categories
        // owned by others. A second deletion of one of them would show up here.
        test.library.reset();
    }

    void itemManagement()
    {
        TestLibrary test;
        ZTestTemplateLibrary templates(test.templates());
        QVERIFY(templates.addStandardTemplates());
        QVERIFY(Library::addPackage(test.resources(), "P", "Backgrounds", "PT_Background"));
        QVERIFY(Builder::addFavorite(test.package("P") + "/Background", "Background", "mine",
                                     "P-BG", ZFavorite::FT_BACKGROUND, "OTHER", "old"));
        QVERIFY(test.start());
        ZResource &library = *test.library;
        ZCategorize *category = library.findPackageByGuid("P")->backgroundCategorize();
        // Clears the marks left from loading, so that a mark found later comes from the calls
        // under test.
        library.modifiedCategorizes().clear();
        QSignalSpy resourceChanged(&library, &ZResource::resourceChanged);

        // Items of the template library cannot be renamed, and an unknown GUID is refused alike;
        // neither may send a signal.
        QVERIFY(!library.modifyItemName(ZTestTemplateLibrary::backgroundGuid(), "x"));
        QVERIFY(!library.modifyItemName("missing", "x"));
        QCOMPARE(resourceChanged.count(), 0);
        QVERIFY(library.modifyItemName("P-BG", "new name"));
        auto *item = ZResource::findItemInCategorize(category, "P-BG");
        // Favourites keep their name although views show none.
        auto *favorite = qobject_cast<ZFavorite *>(item);
        QVERIFY(favorite);
        // The qualified call skips the override in ZFavorite and reads the stored name directly.
        QCOMPARE(favorite->ZCategorizeItem::name(), QStringLiteral("new name"));
        // The rename marks the category that holds the item as modified.
        QVERIFY(library.modifiedCategorizes().contains(category));
        QCOMPARE(resourceChanged.count(), 1);

        // Removing needs the category that holds the item.
        QVERIFY(!library.removeCategorizeItem(library.backgroundTemplates(), "P-BG"));
        QVERIFY(!library.removeCategorizeItem(this, "P-BG"));
        QVERIFY(ZResource::findItemInCategorize(category, "P-BG"));

        // A sub-category of no category: the items move, nothing is marked.
        library.modifiedCategorizes().clear();
        ZSubCategorize orphan(nullptr);
        auto *first = new ZAbstractCategorizeItem;
        auto *second = new ZAbstractCategorizeItem;
        QVERIFY(orphan.appendItem(first));
        QVERIFY(orphan.appendItem(second));
        // Takes the item at index 1 and puts it at 0, turning first, second into second, first.
        QVERIFY(library.moveCategorizeItemPos(&orphan, { 1 }, 0));
        QCOMPARE(orphan.itemList(), (QList<ZAbstractCategorizeItem *> { second, first }));
        QVERIFY(library.modifiedCategorizes().isEmpty());
        QVERIFY(!library.moveCategorizeItemPos(this, { 0 }, 0));

        QVERIFY(library.removeCategorizeItem(category, "P-BG"));
        QVERIFY(!ZResource::findItemInCategorize(category, "P-BG"));
        // Removing the item also deletes its folder inside the package.
        QVERIFY(!QFileInfo::exists(test.package("P") + "/Background/P-BG"));
        // One signal for the rename and one for the removal; neither the refused calls nor the
        // move in the orphan sent any.
        QCOMPARE(resourceChanged.count(), 2);
    }

private:
    // Started and stopped once for the class, so changes a test makes to the core would be seen by
    // later tests.
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZPackage)
#include "tst_zpackage.moc"
