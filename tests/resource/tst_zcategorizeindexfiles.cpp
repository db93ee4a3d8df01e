// Category index files read into categories and written back by the library's save: kinds,
// names, listed item folders and their visibility, inline entries, icons, damaged indexes and
// writes that fail.
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "resource/Categorize/ZBrushShapeItem.h"
#include "resource/Categorize/ZBrushStyleItem.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/Categorize/ZMapChartItem.h"
#include "resource/Categorize/ZMaskFrameItem.h"
#include "resource/Categorize/ZPhotoFrameItem.h"
#include "resource/Categorize/ZShapePathTemplate.h"
#include "resource/Categorize/ZShapeStyleTemplate.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/Template/ZBlenderTemplate.h"
#include "resource/Template/ZSwitcherTemplate.h"
#include "resource/Template/ZTemplate.h"
#include "resource/ZCategorizeIndex.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace {

using Library = ZTestTemplateLibrary;

// A file that cannot be opened reads as empty bytes, the same as an empty file. The callers
// compare the result with non-empty content, so a missing file shows up as a failed comparison.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing truncates an existing file but makes no parent folders, so a test creates
// the folder first. A short write counts as failure, and the file is closed on return, so the code
// under test can read it straight away.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing file, broken JSON and a top-level array all end as an empty object here. Tests that
// must tell these cases apart look at the raw bytes instead.
QJsonObject readIndex(const QString &folder)
{
    return QJsonDocument::fromJson(readAll(folder + QStringLiteral("/index.json"))).object();
}

// The value at a path of keys and array indexes such as "subs/0/items"; undefined when any
// step is missing.
QJsonValue valueAt(const QJsonObject &object, const QString &path)
{
    QJsonValue value = object;
    // For "subs/0/items" the steps are the key "subs" of the object, element 0 of the array found
    // there, then the key "items" of that element.
    for (const QString &step : path.split(QLatin1Char('/'))) {
        bool isIndex = false;
        const int index = step.toInt(&isIndex);
        // The flag decides, not the number: toInt also returns 0 for a word such as "subs". A
        // numeric step is tried on arrays alone, and one past the end falls through to undefined.
        if (isIndex && value.isArray() && index < value.toArray().size())
            value = value.toArray().at(index);
        else if (!isIndex && value.isObject() && value.toObject().contains(step))
            value = value.toObject().value(step);
        else
            return QJsonValue(QJsonValue::Undefined);
    }
    return value;
}

// Keeps a category out of the library's modified set once the test is done with it, so the
// set never holds a deleted category.
struct Unmark
{
    ZCategorize *category;
    // Declare the guard after its category. Locals are destroyed in reverse order, so the mark
    // goes while the category still exists, also when a failed QVERIFY or QCOMPARE returns early
    // from the test.
    ~Unmark() { resource().modifiedCategorizes().remove(category); }
};

// Flattens the sub-categories, in order, into strings such as "B:1" for a visible item and "Y:0"
// for a hidden one. The borders between sub-categories are lost, so tests that care about them
// check the written JSON.
QStringList listedItems(const ZCategorize &category)
{
    QStringList items;
    for (ZSubCategorize *sub : category.subCategorizeList()) {
        for (ZAbstractCategorizeItem *item : sub->itemList())
            items << item->guid() + (item->visible() ? QStringLiteral(":1") : QStringLiteral(":0"));
    }
    return items;
}

} // namespace

class TestCategorizeIndexFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the test functions, and a failure here keeps them from
    // running, as they all rely on the started core.
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase()
    {
        // The forced failure is switched off before the core stops, so it cannot outlast the
        // tests.
        zss_test::setFailCategorizeIndexCommit(false);
        m_core.stop();
    }

    void descriptors_data();
    void descriptors();
    void indexFiles_data();
    void indexFiles();
    void inlineEntriesRoundTrip();
    void damagedIndexKept_data();
    void damagedIndexKept();
    void failedWriteKeepsIndexAndMark();
    void folderThatCannotBeMade();

private:
    // One core serves all the tests, so what a test leaves in the shared library is seen by the
    // next one. That is why categories on the stack are guarded by Unmark.
    ZekraCoreFixture m_core;
};

void TestCategorizeIndexFiles::descriptors_data()
{
    // The order of these columns must match the order of the values streamed for each row below,
    // and the types must match those named in QFETCH.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<bool>("folderItems");
    QTest::addColumn<QString>("item");
    // Kinds are plain numbers so that the table can also hold values such as -1, which has no
    // descriptor of its own. An empty item word means that no factory is expected. An empty name
    // alone does not: kind 10 has no default name but still makes favourites.
    const struct
    {
        int kind;
        const char *name;
        bool folders;
        const char *item;
    } rows[] = {
        { 0, "Visual", true, "template" },
        { 1, "Background", true, "template" },
        { 2, "Effect", true, "template" },
        { 3, "Frame", true, "template" },
        { 4, "", false, "" },
        { 5, "Switcher", true, "switcher" },
        { 6, "Blender", true, "blender" },
        { 7, "Stage", true, "favourite" },
        { 8, "Document", true, "favourite" },
        { 9, "Background", true, "favourite" },
        { 10, "", true, "favourite" },
        { 11, "Effect", true, "favourite" },
        { 12, "", false, "" },
        { 13, "ShapeStyle", false, "shape style" },
        { 14, "ShapeFrame", false, "shape path" },
        { 15, "PhotoFrame", false, "photo frame" },
        { 16, "MaskFrame", false, "mask frame" },
        { 17, "MapChartItem", false, "map chart" },
        { 18, "BrushStyleItem", false, "brush style" },
        { 19, "BrushShapeItem", false, "brush shape" },
        { 20, "", false, "" },
        { -1, "", false, "" },
    };
    // The kind number goes into the row name, so a failure report tells which kind broke.
    for (const auto &row : rows)
        QTest::addRow("kind %d", row.kind) << row.kind << QString::fromLatin1(row.name)
                                           << row.folders << QString::fromLatin1(row.item);
}

// Each kind's default name, storage and factory, which makes an empty parentless item.
void TestCategorizeIndexFiles::descriptors()
{
    QFETCH(int, kind);
    QFETCH(QString, defaultName);
    QFETCH(bool, folderItems);
    QFETCH(QString, item);
    const ZCategorizeTypeDescriptor descriptor =
        categorizeTypeDescriptor(ZCategorize::CategorizeType(kind));
    // A null name and an empty one both compare equal to the empty string in the table, so kinds
    // without a default name may use either.
    QCOMPARE(QString::fromLatin1(descriptor.defaultName), defaultName);
    QCOMPARE(descriptor.folderItems, folderItems);
    // The two sides must agree both ways: a factory without an item word in the table fails just
    // like an item word without a factory.
    QCOMPARE(descriptor.createItem == nullptr, item.isEmpty());
    if (item.isEmpty())
        return;
    // The test owns the new item. The check for a missing parent below matters for this too, since
    // a QObject parent would delete the item as well.
    std::unique_ptr<ZAbstractCategorizeItem> made(descriptor.createItem(QString()));
    QVERIFY(made);
    QVERIFY(!made->parent());
    QVERIFY(made->guid().isEmpty());
    ZAbstractCategorizeItem *object = made.get();
    // Every cast is tried on the same object, and a failed one gives null and so false. Just the
    // entry for the row's own word is checked; others may be true as well if the classes inherit
    // from each other.
    const QHash<QString, bool> matches {
        { "template", qobject_cast<ZTemplate *>(object) != nullptr },
        { "switcher", qobject_cast<ZSwitcherTemplate *>(object) != nullptr },
        { "blender", qobject_cast<ZBlenderTemplate *>(object) != nullptr },
        { "favourite", qobject_cast<ZFavorite *>(object) != nullptr },
        { "shape style", qobject_cast<ZShapeStyleTemplate *>(object) != nullptr },
        { "shape path", qobject_cast<ZShapePathTemplate *>(object) != nullptr },
        { "photo frame", qobject_cast<ZPhotoFrameItem *>(object) != nullptr },
        { "mask frame", qobject_cast<ZMaskFrameItem *>(object) != nullptr },
        { "map chart", dynamic_cast<ZMapChartItem *>(object) != nullptr },
        { "brush style", qobject_cast<ZBrushStyleItem *>(object) != nullptr },
        { "brush shape", qobject_cast<ZBrushShapeItem *>(object) != nullptr },
    };
    // A word that is not in the table looks up as false, so a misspelt row fails instead of
    // passing unnoticed.
    QVERIFY(matches.value(item));
    if (auto *style = qobject_cast<ZShapeStyleTemplate *>(object))
        QVERIFY(!style->system());
}

void TestCategorizeIndexFiles::indexFiles_data()
{
    // The kind column is what the caller passes to the read, which need not be the kind the index
    // names. The marked column is the state right after reading, before the test marks the
    // category itself.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QStringList>("itemFolders");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("items");
    // Values the next save writes (by path); an empty object: the category is not written.
    QTest::addColumn<QJsonObject>("written");
    // Paths that must be missing from the index after the save.
    QTest::addColumn<QStringList>("absent");

    // The word in the index gives no kind, so the passed one is taken and the save writes
    // "Background" in its place. This is the one row that is marked by reading alone. An index
    // without "available" is written with true.
    QTest::newRow("unknown kind word read as backgrounds")
        << int(ZCategorize::CT_Background)
        << QByteArray(R"({"type": "Unknown", "name": "Skies", "guid": "G-1"})") << QStringList()
        << true << true << "Skies" << QStringList()
        << QJsonObject { { "type", "Background" },
                         { "name", "Skies" },
                         { "guid", "G-1" },
                         { "available", true } }
        << QStringList { "subs", "icon" };
    // The same word with no usable kind from the caller makes the read fail, so the category keeps
    // the name it had before, "Kept".
    QTest::newRow("unknown kind word read as unknown")
        << int(ZCategorize::CT_Unknown) << QByteArray(R"({"type": "Unknown", "name": "Skies"})")
        << QStringList() << false << false << "Kept" << QStringList() << QJsonObject()
        << QStringList();
    // The passed kind is Stage, yet the index says Background and that is what gets written. With
    // no name in the index, the kind's default name is used.
    QTest::newRow("known kind word wins")
        << int(ZCategorize::CT_Stage) << QByteArray(R"({"type": "Background"})") << QStringList()
        << true << false << "Background" << QStringList()
        << QJsonObject { { "type", "Background" } } << QStringList();
    // Folders A and B both exist, but the index lists B alone, so A gives no item. A bare string
    // counts as visible and is written back in the longer form with "guid" and "visible".
    QTest::newRow("only listed item folders")
        << int(ZCategorize::CT_Background)
        << QByteArray(R"({"type": "Background", "subs": [{"name": "Sky", "items": ["B"]}]})")
        << QStringList { "A", "B" } << true << false << "Background" << QStringList { "B:1" }
        << QJsonObject { { "subs/0/items",
                           QJsonArray { QJsonObject { { "guid", "B" }, { "visible", true } } } } }
        << QStringList();
    // Of five entries three survive: X has no flag and is visible, Y is hidden, Z is a bare
    // string. "missing" has no folder and 7 is neither a string nor an object, so both are dropped
    // and index 3 does not exist after the save.
    QTest::newRow("visible flags")
        << int(ZCategorize::CT_Background)
        << QByteArray(R"({"type": "Background", "subs": [{"name": "Sky", "items": [
                {"guid": "X"}, {"guid": "Y", "visible": false}, "Z", "missing", 7]}]})")
        << QStringList { "X", "Y", "Z" } << true << false << "Background"
        << QStringList { "X:1", "Y:0", "Z:1" }
        << QJsonObject { { "subs/0/items/1",
                           QJsonObject { { "guid", "Y" }, { "visible", false } } },
                         { "subs/0/items/2",
                           QJsonObject { { "guid", "Z" }, { "visible", true } } } }
        << QStringList { "subs/0/items/3" };
    // This kind has no default name, so the name becomes "unnamed" and is written as such. An
    // explicit false for "available" survives the round trip.
    QTest::newRow("symbols without a name")
        << int(ZCategorize::CT_Symbol) << QByteArray(R"({"type": "Symbol", "available": false})")
        << QStringList() << true << false << "unnamed" << QStringList()
        << QJsonObject { { "name", "unnamed" }, { "available", false } } << QStringList();
    // The number 3 is no sub-category and is dropped, while the empty one stays. Comparing the
    // whole "subs" array proves both, since an extra element or key would make it differ.
    QTest::newRow("empty lists leave their keys out")
        << int(ZCategorize::CT_Background)
        << QByteArray(R"({"type": "Background", "subs": [{"name": "Empty", "items": []}, 3]})")
        << QStringList() << true << false << "Background" << QStringList()
        << QJsonObject { { "subs", QJsonArray { QJsonObject { { "name", "Empty" } } } } }
        << QStringList { "subs/0/items" };
    // An icon that points at a local file is dropped on reading and its key is left out of the
    // save. The "type" entry keeps the expected object from being empty, which would end the test
    // before the save.
    QTest::newRow("local file icon")
        << int(ZCategorize::CT_Background)
        << QByteArray(R"({"type": "Background", "icon": "file:///etc/hostname"})") << QStringList()
        << true << false << "Background" << QStringList()
        << QJsonObject { { "type", "Background" } } << QStringList { "icon" };
    // A path without a scheme ends the same way as a file address: no icon is kept.
    QTest::newRow("plain path icon")
        << int(ZCategorize::CT_Background)
        << QByteArray(R"({"type": "Background", "icon": "/etc/hostname"})") << QStringList() << true
        << false << "Background" << QStringList() << QJsonObject { { "type", "Background" } }
        << QStringList { "icon" };
    // An icon in the application's resources is kept and written back unchanged.
    QTest::newRow("resource icon")
        << int(ZCategorize::CT_Background)
        << QByteArray(R"({"type": "Background", "icon": "qrc:/images/sky.png"})") << QStringList()
        << true << false << "Background" << QStringList()
        << QJsonObject { { "icon", "qrc:/images/sky.png" } } << QStringList();
    // This kind has no factory, so the entry "Q" makes no item and is not written back, but its
    // sub-category "Run" stays.
    QTest::newRow("kind without items")
        << int(ZCategorize::CT_Action)
        << QByteArray(R"({"type": "Action", "subs": [{"name": "Run", "items": [{"guid": "Q"}]}]})")
        << QStringList() << true << false << "unnamed" << QStringList()
        << QJsonObject { { "subs", QJsonArray { QJsonObject { { "name", "Run" } } } } }
        << QStringList();
}

void TestCategorizeIndexFiles::indexFiles()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, index);
    QFETCH(QStringList, itemFolders);
    QFETCH(bool, ok);
    QFETCH(bool, marked);
    QFETCH(QString, name);
    QFETCH(QStringList, items);
    QFETCH(QJsonObject, written);
    QFETCH(QStringList, absent);

    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Category"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeBytes(folder + QStringLiteral("/index.json"), index));
    for (const QString &guid : itemFolders) {
        // The folder is named "folder-B" while its guid is "B", so the listed items have to be
        // matched by the guid stored inside and not by the folder name.
        const QVariantMap info { { QStringLiteral("type"), 0 },
                                 { QStringLiteral("guid"), guid },
                                 { QStringLiteral("name"), guid } };
        QVERIFY(Library::writeFavoriteFolder(folder + QStringLiteral("/folder-") + guid, info));
    }

    ZCategorize category(nullptr);
    Unmark unmark { &category };
    // These marker values show whether a read touched the category: after a failed read both must
    // still be there.
    category.setName(QStringLiteral("Kept"));
    category.setGuid(QStringLiteral("KEPT"));
    QCOMPARE(
        initCategorizeByDir(QDir(folder), category, ZCategorize::CategorizeType(kind), root.path()),
        ok);
    // The folder is set even when the read fails, which lets a later save of that category find
    // where to write.
    QCOMPARE(category.dir().absolutePath(), QDir(folder).absolutePath());
    // This has to come before the test marks the category by hand further down, or the result
    // would be true for each row that gets saved.
    QCOMPARE(resource().modifiedCategorizes().contains(&category), marked);
    QCOMPARE(category.name(), name);
    QCOMPARE(listedItems(category), items);
    // Reading must not delete item folders that the index leaves out, such as "folder-A" when just
    // B is listed.
    for (const QString &guid : itemFolders)
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/folder-") + guid));
    if (!ok) {
        QCOMPARE(category.guid(), QStringLiteral("KEPT"));
        QCOMPARE(category.type(), ZCategorize::CT_Unknown);
    }
    // This holds for rows without an icon too, because an empty URL is not a local file.
    QVERIFY(!category.iconUrl().isLocalFile());
    if (written.isEmpty())
        return;

    // Most rows are not marked by reading, and the save is expected to write marked categories, so
    // the mark is set here. Inserting one that is already in the set changes nothing.
    resource().modifiedCategorizes().insert(&category);
    resource().save();
    QVERIFY(!resource().modifiedCategorizes().contains(&category));
    const QJsonObject result = readIndex(folder);
    // Just the listed paths are compared, so the index may hold further keys without failing the
    // row.
    for (auto it = written.constBegin(); it != written.constEnd(); ++it)
        QCOMPARE(valueAt(result, it.key()), it.value());
    // An unreadable index would also have none of these paths. The comparisons above rule that
    // out, as every row that gets here expects at least one value.
    for (const QString &path : absent)
        QVERIFY2(valueAt(result, path).isUndefined(), qPrintable(path));
}

// Entries of the inline kinds are read into their items and written back as they were, in
// their sub-categories and their order.
void TestCategorizeIndexFiles::inlineEntriesRoundTrip()
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("PhotoFrame"));
    // The mask lies beside the image under the name "gold_mask.png". No picture is made for
    // "silver.png", so the second entry covers an image and a mask that do not exist on disk.
    Library::writePicture(folder, QStringLiteral("gold.png"), 16, 16);
    Library::writePicture(folder, QStringLiteral("gold_mask.png"), 16, 16);
    const QJsonObject gold { { "name", "Gold" },      { "guid", "F-1" },
                             { "image", "gold.png" }, { "mask", "" },
                             { "visible", true },     { "left", 3 },
                             { "right", 4 },          { "top", 5 },
                             { "bottom", 6 },         { "tile", 1 },
                             { "hue", 0.5 },          { "saturation", 0.25 },
                             { "lightness", -0.5 },   { "opacity", 0.75 },
                             { "scale", 2 },          { "colour", false },
                             { "sourceOnTop", true }, { "margins", 1.5 } };
    // Starts as a copy of the first entry, so its mask is empty as well.
    QJsonObject silver = gold;
    silver.insert(QStringLiteral("guid"), QStringLiteral("F-2"));
    silver.insert(QStringLiteral("image"), QStringLiteral("silver.png"));
    silver.insert(QStringLiteral("visible"), false);
    // The bare string "F-9" sits between the two objects. Inline kinds keep their data in the
    // entry itself, so a guid alone makes no item and the other two must close up in order.
    QVERIFY(Library::writeInlineCategory(
        folder, QStringLiteral("PhotoFrame"), QStringLiteral("Metal"),
        QJsonArray { gold, "F-9", silver }, QStringLiteral("Frames"), QStringLiteral("PF")));

    ZCategorize category(nullptr);
    Unmark unmark { &category };
    QVERIFY(initCategorizeByDir(QDir(folder), category, ZCategorize::CT_PhotoFrame, root.path()));
    QCOMPARE(listedItems(category), QStringList({ "F-1:1", "F-2:0" }));
    // Taking the first elements is fine because the comparison above has already shown that the
    // list holds two items.
    auto *first =
        qobject_cast<ZPhotoFrameItem *>(category.subCategorizeList().first()->itemList().first());
    QVERIFY(first);
    // The entry had an empty mask, so this address comes from the "gold_mask.png" found beside
    // "gold.png".
    QCOMPARE(first->mask(), QUrl::fromLocalFile(folder + QStringLiteral("/gold_mask.png")));

    // Writes directly, without a mark or a save of the whole library.
    QVERIFY(writeCategorizeIndex(&category));
    const QJsonObject result = readIndex(folder);
    // The mask found on reading is written as a file name relative to the folder. It is the one
    // value expected to change; the second entry had no mask file to find, so its mask stays
    // empty.
    QJsonObject expectedGold = gold;
    expectedGold.insert(QStringLiteral("mask"), QStringLiteral("gold_mask.png"));
    // JSON objects compare without regard to key order, while the array does compare order, so
    // this also proves that gold still comes before silver.
    QCOMPARE(valueAt(result, QStringLiteral("subs/0/items")),
             QJsonValue(QJsonArray { expectedGold, silver }));
    QCOMPARE(result.value(QStringLiteral("type")).toString(), QStringLiteral("PhotoFrame"));
    QCOMPARE(result.value(QStringLiteral("guid")).toString(), QStringLiteral("PF"));
}

void TestCategorizeIndexFiles::damagedIndexKept_data()
{
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<bool>("damaged");
    // The text breaks off inside a string, so the parser rejects it. The next row parses but is an
    // array, which is no index either, and the last row is the sound case that must leave no
    // backup.
    QTest::newRow("not JSON") << QByteArray("{\"name\": \"Sk") << true;
    QTest::newRow("JSON array") << QByteArray("[1, 2]") << true;
    QTest::newRow("JSON object") << QByteArray(R"({"type": "Background"})") << false;
}

// The first write over an index that did not read as an object keeps it as "index.json.bak".
void TestCategorizeIndexFiles::damagedIndexKept()
{
    QFETCH(QByteArray, index);
    QFETCH(bool, damaged);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Category"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeBytes(folder + QStringLiteral("/index.json"), index));

    ZCategorize category(nullptr);
    Unmark unmark { &category };
    // A damaged index makes the read fail although a usable kind was passed, unlike an index that
    // reads well but names an unknown kind.
    QCOMPARE(initCategorizeByDir(QDir(folder), category, ZCategorize::CT_Background, root.path()),
             !damaged);
    // The category is marked even after the failed read, as the point is what the save does to the
    // damaged file.
    resource().modifiedCategorizes().insert(&category);
    resource().save();
    // A damaged index gave the category no kind.
    QCOMPARE(readIndex(folder).value(QStringLiteral("type")).toString(),
             damaged ? QStringLiteral("Unknown") : QStringLiteral("Background"));
    const QString backup = folder + QStringLiteral("/index.json.bak");
    QCOMPARE(QFileInfo::exists(backup), damaged);
    if (!damaged)
        return;
    // The copy must hold the damaged bytes exactly, so that nothing in them is lost by the
    // overwrite.
    QCOMPARE(readAll(backup), index);

    // Only the first write keeps a copy: the index it wrote is not damaged.
    resource().modifiedCategorizes().insert(&category);
    resource().save();
    // If the second save made a copy again, the backup would now hold the index from the first
    // save instead of the damaged bytes.
    QCOMPARE(readAll(backup), index);
}

// A write that fails before its commit leaves the old index byte for byte and the category
// marked; the next save writes it.
void TestCategorizeIndexFiles::failedWriteKeepsIndexAndMark()
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Category"));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray old = R"({"type": "Background", "name": "Old"})";
    QVERIFY(writeBytes(folder + QStringLiteral("/index.json"), old));

    ZCategorize category(nullptr);
    Unmark unmark { &category };
    QVERIFY(initCategorizeByDir(QDir(folder), category, ZCategorize::CT_Background, root.path()));
    // The new name makes the old and the new index differ, so the checks below can tell which of
    // them is on disk.
    category.setName(QStringLiteral("New"));
    resource().modifiedCategorizes().insert(&category);

    // The failure is on for a single save. No check stands between the two switches, so an early
    // return cannot leave it on for later tests.
    zss_test::setFailCategorizeIndexCommit(true);
    resource().save();
    zss_test::setFailCategorizeIndexCommit(false);
    QCOMPARE(readAll(folder + QStringLiteral("/index.json")), old);
    // The mark is what brings the category into the next save; without it the new name would be
    // lost.
    QVERIFY(resource().modifiedCategorizes().contains(&category));
    // Hidden files are listed too, so that a leftover temporary file would be noticed. There is no
    // backup either, because the old index was readable.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList { QStringLiteral("index.json") });

    // Nothing is marked again here: the mark left by the failed save is enough.
    resource().save();
    QVERIFY(!resource().modifiedCategorizes().contains(&category));
    QCOMPARE(readIndex(folder).value(QStringLiteral("name")).toString(), QStringLiteral("New"));
}

// A category whose folder cannot be made is not written and stays marked.
void TestCategorizeIndexFiles::folderThatCannotBeMade()
{
    QTemporaryDir root;
    // A plain file stands where a parent folder would have to be, so making the folder fails
    // whatever rights the user running the test has.
    const QString blocker = root.filePath(QStringLiteral("file"));
    QVERIFY(writeBytes(blocker, "not a folder"));
    ZCategorize category(nullptr);
    // The category is still marked when this test ends, so here the guard is what takes it out of
    // the set before it is destroyed.
    Unmark unmark { &category };
    // The folder is set directly, as there is no index to read it from.
    category.setDir(QDir(blocker + QStringLiteral("/Category")));
    QVERIFY(!writeCategorizeIndex(&category));
    resource().modifiedCategorizes().insert(&category);
    resource().save();
    QVERIFY(resource().modifiedCategorizes().contains(&category));
    // The failed attempts must not remove or overwrite the file that is in the way.
    QCOMPARE(readAll(blocker), QByteArray("not a folder"));
    // A null category is refused with false instead of being dereferenced.
    QVERIFY(!writeCategorizeIndex(nullptr));
}

ZEKRA_TEST_MAIN(TestCategorizeIndexFiles)

#include "tst_zcategorizeindexfiles.moc"
