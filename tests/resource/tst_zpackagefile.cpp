// Package files (".zpk"): export, import and merge into a library, hostile package files,
// and splitting a package into one package per kind.
#include "ZContainerTestEntries.h"
#include "ZTestFiles.h"
#include "ZTestPackageBuilder.h"
#include "ZTestResourceLibrary.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/storage/ZContainer.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZCategorizeItem.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/Categorize/ZMapChartItem.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

using Library = ZTestTemplateLibrary;
using Builder = ZTestPackageBuilder;
using Package = ZResourcePackage;
using namespace zcontainer_test;
using TestLibrary = ZTestResourceLibrary;
using ZTestFiles::readBytes;
using ZTestFiles::writeBytes;

// Every file below folder (relative path) with its bytes.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // QMap sorts by key and compares both keys and bytes, so two snapshots are equal exactly when
    // the same relative paths hold the same contents. Empty folders leave no trace, because the
    // iterator yields files and not directories.
    QMap<QString, QByteArray> files;
    // Hidden files are listed too, so a dot file left behind would show up in a comparison.
    // Without the FollowSymlinks flag the iterator does not descend into linked folders.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readBytes(path));
    }
    return files;
}

// Lists the GUIDs in the order they stand in the Packages index, which lets a test check that a
// new package is appended after the existing ones. Content that does not parse as a JSON array
// gives an empty list, and an entry without a GUID gives an empty string.
QStringList packagesIndexGuids(const QString &resources)
{
    QStringList guids;
    const QJsonArray array =
        QJsonDocument::fromJson(readBytes(resources + QStringLiteral("/Packages/index.json")))
            .array();
    for (const QJsonValue &value : array)
        guids << value.toObject().value(QStringLiteral("guid")).toString();
    return guids;
}

// Tells whether a local URL lies strictly below the folder; the folder itself does not count.
bool insideFolder(const QUrl &url, const QString &folder)
{
    // Cleaning resolves ".." before the comparison, so "/lib/P/../x" becomes "/lib/x" and is not
    // inside "/lib/P". The added slash keeps a sibling such as "/lib/P2" from matching the prefix
    // "/lib/P".
    return url.isLocalFile() &&
        QDir::cleanPath(url.toLocalFile()).startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
}

// Returns null when the object found under the GUID is not a ZCategorizeItem, so callers check the
// result with QVERIFY before they use it or pass it where null is the failure. Map charts are
// looked up with their own cast in the tests below.
ZCategorizeItem *findItem(ZCategorize *category, const QString &guid)
{
    return qobject_cast<ZCategorizeItem *>(ZResource::findItemInCategorize(category, guid));
}

// GUID of the package that roundTrip exports and imports. It also selects the package's folder in
// both libraries.
const QString kSource = QStringLiteral("5A7E0C1D-0000-4000-8000-00000000C0DE");

} // namespace

// Each test builds its own folders and libraries, so the running core is the only state the tests
// share. Packages that a library should know from the beginning are written to disk before start()
// is called.
class TestZPackageFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase() { m_core.stop(); }

    // Export, import into an empty library, a second import, then a newer file.
    void roundTrip()
    {
        TestLibrary source;
        QVERIFY(
            Library::addPackage(source.resources(), kSource, "Shared", "PT_Background|PT_Symbol"));
        const QString folder = source.package(kSource);
        QVERIFY(Builder::addFavorite(folder + "/Background", "Background", "bg", "B1",
                                     ZFavorite::FT_BACKGROUND, "OTHER", "first"));
        QVERIFY(Builder::addFavorite(folder + "/Symbol", "Symbol", "sym", "S1",
                                     ZFavorite::FT_SYMBOL, "IMAGE"));
        QVERIFY(source.start());
        const QString file = source.dir.filePath("shared.zpk");
        // The next three calls fix the contract of exportPackage: it succeeds for a known GUID and
        // a local file, and returns false for an unknown GUID or for a URL that is not a local
        // file.
        QVERIFY(source.library->exportPackage(QUrl::fromLocalFile(file), kSource));
        QVERIFY(!source.library->exportPackage(QUrl::fromLocalFile(file), "missing"));
        QVERIFY(!source.library->exportPackage(QUrl("http://example.com/x.zpk"), kSource));

        TestLibrary target;
        // The target already holds another package, so the checks on order have something to
        // compare with: the import has to come after "OTHER" in the index.
        QVERIFY(Library::addPackage(target.resources(), "OTHER", "Other", "PT_Symbol"));
        QVERIFY(target.start());
        // The spy is connected after start(), so signals from loading the library are not counted.
        // Installing a whole package with several items has to announce itself once, not once per
        // item.
        QSignalSpy resourceChanged(target.library.get(), &ZResource::resourceChanged);
        QImage preview(8, 8, QImage::Format_ARGB32);
        preview.fill(Qt::cyan);
        const QString previewFile = source.dir.filePath("preview.png");
        QVERIFY(preview.save(previewFile));
        auto *package = qobject_cast<Package *>(target.library->importPackage(
            QUrl::fromLocalFile(file), QUrl::fromLocalFile(previewFile)));
        QVERIFY(package);
        QCOMPARE(resourceChanged.count(), 1);
        // The preview comes from outside the package file. It has to end up as a byte-for-byte
        // copy in the installed folder, so that the package does not depend on the path the caller
        // passed.
        QCOMPARE(package->preview(), QUrl::fromLocalFile(target.package(kSource) + "/preview.png"));
        QCOMPARE(readBytes(package->preview().toLocalFile()), readBytes(previewFile));
        QCOMPARE(package->guid(), kSource);
        QCOMPARE(package->name(), QStringLiteral("Shared"));
        QCOMPARE(package->authorId(), qint64(-1));
        QCOMPARE(package->resUrl(), QUrl::fromLocalFile(target.package(kSource)));
        QCOMPARE(packagesIndexGuids(target.resources()), QStringList({ "OTHER", kSource }));
        ZCategorizeItem *b1 = findItem(package->backgroundCategorize(), "B1");
        QVERIFY(b1);
        // The item's URL must point into the target's own copy. A URL that still led to the source
        // library would also name an existing file, so the isFile() check alone would not notice.
        QVERIFY(insideFolder(b1->url(), target.package(kSource)));
        QVERIFY(QFileInfo(b1->url().toLocalFile()).isFile());
        QVERIFY(findItem(package->symbolCategorize(), "S1"));

        // The same file again changes nothing.
        const QMap<QString, QByteArray> before = snapshot(target.resources());
        // A repeated import hands back the object already in the library, not a second one with
        // the same GUID. No preview is passed this time, and the snapshot also shows that the
        // preview.png installed earlier stays.
        QCOMPARE(target.library->importPackage(QUrl::fromLocalFile(file)), package);
        QCOMPARE(snapshot(target.resources()), before);
        QCOMPARE(package->backgroundCategorize()->querySubCategorize("bg")->count(), 1);

        // A newer file: B1 changed (the installed one stays), B2 new in "bg", a new
        // sub-category "bg2" with B3, and an effect category the installed package lacks.
        QVERIFY(writeBytes(folder + "/Background/B1/favority.json", "{\"changed\": true}"));
        // These items are written straight into the source folder while its library is running and
        // is not restarted. The later export has to pick them up from disk.
        QVERIFY(Builder::addFavorite(folder + "/Background", "Background", "bg", "B2",
                                     ZFavorite::FT_BACKGROUND));
        QVERIFY(Builder::addFavorite(folder + "/Background", "Background", "bg2", "B3",
                                     ZFavorite::FT_BACKGROUND));
        QVERIFY(Builder::addFavorite(folder + "/EffectGroup", "Effect", "fx", "E1",
                                     ZFavorite::FT_EFFECT));
        // The author and the type differ from what is installed, so the checks below can tell
        // merging the contents apart from replacing the package's own description.
        QVERIFY(writeBytes(folder + "/index.json",
                           QJsonDocument(QJsonObject { { "name", "Shared" },
                                                       { "guid", kSource },
                                                       { "authorId", 9 },
                                                       { "icon", "" },
                                                       { "type", "PT_ALL" } })
                               .toJson()));
        QVERIFY(source.library->exportPackage(QUrl::fromLocalFile(file), kSource));
        QCOMPARE(target.library->importPackage(QUrl::fromLocalFile(file)), package);
        const QString installed = target.package(kSource);
        // "{}" is what the first import installed. Finding "changed" here would mean that a merge
        // overwrites files the user already has.
        QCOMPARE(readBytes(installed + "/Background/B1/favority.json"), QByteArray("{}"));
        // Compares pointers, not GUIDs: the merge must keep the existing item object, so that code
        // holding it is not left with a stale pointer.
        QCOMPARE(findItem(package->backgroundCategorize(), "B1"), b1);
        ZSubCategorize *bg = package->backgroundCategorize()->querySubCategorize("bg");
        // B1 from the first import plus B2 from the newer file makes 2. A count of 3 would mean
        // that B1 was added again.
        QCOMPARE(bg->count(), 2);
        QVERIFY(QFileInfo(installed + "/Background/B2/info.ini").isFile());
        ZSubCategorize *bg2 = package->backgroundCategorize()->querySubCategorize("bg2");
        QVERIFY(bg2);
        // A sub-category created by the merge has to be linked back to the category that was
        // already there, not to one belonging to the file being read.
        QCOMPARE(bg2->category(), package->backgroundCategorize());
        ZCategorizeItem *b3 = findItem(package->backgroundCategorize(), "B3");
        QVERIFY(insideFolder(b3->url(), installed));
        QVERIFY(QFileInfo(b3->url().toLocalFile()).isFile());
        // The installed package had no effect category, so the merge has to create one and not
        // just fill existing ones.
        ZCategorize *effects = package->heldCategory(Package::EffectSlot);
        QVERIFY(effects);
        QVERIFY(findItem(effects, "E1"));
        // The type stays the combination of the two original kinds, 4 | 8 = 12, although the newer
        // index says PT_ALL and an effect category has been added. The author likewise stays -1
        // and does not become 9.
        QCOMPARE(package->type(), int(ZResource::PT_Background | ZResource::PT_Symbol));
        QCOMPARE(package->authorId(), qint64(-1));

        // A second library reading the same folders lists it all.
        ZResource again;
        // Everything checked so far could be true in memory alone. Reading the folders into a
        // fresh object shows that the merge also wrote its result to the index files.
        QVERIFY(again.initialize(QUrl::fromLocalFile(target.templates()),
                                 QUrl::fromLocalFile(target.resources())));
        Package *reread = again.findPackageByGuid(kSource);
        QVERIFY(reread);
        // The place after "OTHER" survives a reload, since it is stored in the Packages index.
        QCOMPARE(again.packageList().last(), reread);
        for (const char *guid : { "B1", "B2", "B3" })
            QVERIFY2(findItem(reread->backgroundCategorize(), guid), guid);
        QVERIFY(findItem(reread->symbolCategorize(), "S1"));
        QCOMPARE(reread->backgroundCategorize()->querySubCategorize("bg2")->count(), 1);
    }

    // A failing write of the package file is reported, and an existing file stays.
    void exportFailure()
    {
        TestLibrary test;
        QVERIFY(Library::addPackage(test.resources(), "P", "P", "PT_Background"));
        QVERIFY(Builder::addFavorite(test.package("P") + "/Background", "Background", "b", "B",
                                     ZFavorite::FT_BACKGROUND));
        QVERIFY(test.start());
        const QString file = test.dir.filePath("p.zpk");
        // The old content is a marker: as long as the file reads "old", the failed export has
        // neither truncated nor replaced it.
        QVERIFY(writeBytes(file, "old"));
        zss_test::setFailBeforeCommit(true);
        // The result is kept in a variable and checked only after the failure switch is off again.
        // QVERIFY returns from the test when it fails, so checking it here could leave the switch
        // on for the tests that follow.
        const bool exported = test.library->exportPackage(QUrl::fromLocalFile(file), "P");
        zss_test::setFailBeforeCommit(false);
        QVERIFY(!exported);
        QCOMPARE(readBytes(file), QByteArray("old"));
        // Without the failure the file is replaced.
        QVERIFY(test.library->exportPackage(QUrl::fromLocalFile(file), "P"));
        QVERIFY(readBytes(file) != "old");
    }

    // Hostile package files: each import returns null or installs only what lies inside the
    // library; nothing outside changes and the temporary folder is removed.
    void hostileFiles_data()
    {
        QTest::addColumn<QByteArray>("container");
        // Both outcomes are legitimate. A bad entry inside a package can be dropped while the
        // package is still installed, but a bad GUID or a missing index stops the import
        // altogether.
        QTest::addColumn<QString>("installed"); // the package GUID, or empty for no import

        // Builds the index entry of a map chart package. Without a second argument the icon is
        // written as an empty string.
        const auto index = [](const QString &guid, const QString &icon = QString()) {
            return entry("index.json",
                         QJsonDocument(QJsonObject { { "name", "Evil" },
                                                     { "guid", guid },
                                                     { "icon", icon },
                                                     { "type", "PT_MapChart" } })
                             .toJson());
        };
        // A map chart whose icon and file both climb out of the package through "..". The entry's
        // own path is harmless, so the import can only notice the problem by looking at the values
        // inside the JSON.
        const QByteArray chart = entry(
            "svgmap/custom/index.json",
            QJsonDocument(
                QJsonObject { { "type", "MapChartItem" },
                              { "subs",
                                QJsonArray { QJsonObject {
                                    { "name", "maps" },
                                    { "items",
                                      QJsonArray { QJsonObject {
                                          { "name", "m" },
                                          { "guid", "MC1" },
                                          { "icon", "../../../../../../victim.txt" },
                                          { "file", "../../../../../../victim.txt" } } } } } } } })
                .toJson());
        // Well formed as a container, although its chart refers to outside files. The truncated
        // rows below are cut from it.
        const QByteArray good = plain(index("EVIL-1") + chart);

        // In this row and the next two the stray entry is skipped and the rest installed. They
        // cover a direct climb, a climb that starts inside a real subfolder, and an absolute path.
        QTest::newRow("parent entry")
            << plain(index("EVIL-1") + entry("../escape.txt", "x")) << "EVIL-1";
        QTest::newRow("nested parent entry")
            << plain(index("EVIL-1") + entry("svgmap/../../escape.txt", "x")) << "EVIL-1";
        QTest::newRow("absolute entry")
            << plain(index("EVIL-1") + entry(QDir::tempPath() + "/escape.txt", "x")) << "EVIL-1";
        // The GUID becomes the name of the package folder, so one that contains a separator is
        // refused and not cleaned up. Otherwise "../evil" would name a folder beside Packages, and
        // "a/b" a nested one.
        QTest::newRow("guid climbs out") << plain(index("../evil")) << "";
        QTest::newRow("guid with separator") << plain(index("a/b")) << "";
        QTest::newRow("network icon")
            << plain(index("EVIL-1", "http://example.com/icon.png")) << "EVIL-1";
        QTest::newRow("category entry names a file outside") << good << "EVIL-1";
        QTest::newRow("empty file") << QByteArray() << "";
        QTest::newRow("not a container") << QByteArray("PK\x03\x04 hello") << "";
        QTest::newRow("no index") << plain(entry("svgmap/custom/a.zmap", "{}")) << "";
        // The index is the first entry, and 40 bytes end inside it, so there is no GUID to install
        // under.
        QTest::newRow("truncated in the index") << good.left(40) << "";
        // Losing the last 10 bytes damages the chart entry but leaves the index before it whole,
        // so the package is still installed, with or without its chart.
        QTest::newRow("truncated in the last entry") << good.left(good.size() - 10) << "EVIL-1";
    }

    void hostileFiles()
    {
        QFETCH(QByteArray, container);
        QFETCH(QString, installed);
        TestLibrary test;
        QVERIFY(test.start());
        // The victim stands beside the library, and a file "escape.txt" must appear nowhere.
        const QString victim = test.dir.filePath("victim.txt");
        QVERIFY(writeBytes(victim, "keep me"));
        const QString file = test.dir.filePath("evil.zpk");
        QVERIFY(writeBytes(file, container));
        const QString tempPath = zekra().tempPath();
        // The listing is taken before the import and compared afterwards for accepted and refused
        // files alike, so a working folder left behind on an early return is caught.
        const QStringList tempBefore =
            QDir(tempPath).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
        // Taken after the victim and the package file are written, so both belong to the expected
        // state and any change to either of them shows.
        const QMap<QString, QByteArray> outside = snapshot(test.dir.path());

        auto *package =
            qobject_cast<Package *>(test.library->importPackage(QUrl::fromLocalFile(file)));
        // A refused import gives a null string, which QString treats as equal to the empty string
        // in the table.
        QCOMPARE(package ? package->guid() : QString(), installed);
        QCOMPARE(QDir(tempPath).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 tempBefore);
        // Two places where a stray entry could land: directly in the core's temporary folder, for
        // a climbing path, and in the system's temporary folder, for the absolute one.
        QVERIFY(!QFileInfo::exists(QDir(tempPath).filePath("escape.txt")));
        QVERIFY(!QFileInfo::exists(QDir::tempPath() + "/escape.txt"));
        // Outside the library's Packages folder nothing changed.
        QMap<QString, QByteArray> now = snapshot(test.dir.path());
        // erase() returns the iterator after the removed element, so the loop advances by itself
        // only when it keeps an entry.
        for (auto it = now.begin(); it != now.end();) {
            if (it.key().startsWith(QLatin1String("Resource/Packages/")))
                it = now.erase(it);
            else
                ++it;
        }
        QMap<QString, QByteArray> was = outside;
        for (auto it = was.begin(); it != was.end();) {
            if (it.key().startsWith(QLatin1String("Resource/Packages/")))
                it = was.erase(it);
            else
                ++it;
        }
        QCOMPARE(now, was);
        const QStringList packages =
            QDir(test.resources() + "/Packages").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // The folder must carry exactly the GUID from the table, and a refused import must leave
        // no folder at all, not even an empty or partly filled one.
        QCOMPARE(packages, installed.isEmpty() ? QStringList() : QStringList { installed });
        if (!package)
            return;

        QVERIFY(!package->icon().toString().startsWith(QLatin1String("http")));
        // The icon address has to be gone from the stored index as well as from the object, or the
        // next load of the library would bring it back.
        QVERIFY(!readBytes(test.package(installed) + "/index.json").contains("http"));
        // Removing what was installed leaves the victim alone.
        ZCategorize *charts = package->heldCategory(Package::MapChartSlot);
        auto *item = dynamic_cast<ZMapChartItem *>(ZResource::findItemInCategorize(charts, "MC1"));
        // The chart is required only in the row made to test it. The other installed rows have no
        // chart or a cut one, so there the checks below run only if the item turns up.
        if (QTest::currentDataTag() == QLatin1String("category entry names a file outside"))
            QVERIFY(item);
        if (item) {
            // Paths leading out of the package are blanked while the item itself stays. With no
            // outside path stored, removing the item has no foreign file to delete.
            QVERIFY(item->file().isEmpty());
            QVERIFY(item->icon().isEmpty());
            QVERIFY(test.library->removeCategorizeItem(charts, "MC1"));
        }
        // Item and package are removed one after the other because each removal deletes files, and
        // neither may reach the victim.
        QVERIFY(test.library->removePackageByGuid(installed));
        QCOMPARE(readBytes(victim), QByteArray("keep me"));
    }

    // The package whose new folder cannot be made is not installed, and the library is
    // unchanged.
    void importWithoutFolder()
    {
        TestLibrary source;
        QVERIFY(Library::addPackage(source.resources(), "BLOCKED", "Blocked", "PT_Background"));
        QVERIFY(source.start());
        const QString file = source.dir.filePath("blocked.zpk");
        QVERIFY(source.library->exportPackage(QUrl::fromLocalFile(file), "BLOCKED"));

        TestLibrary target;
        QVERIFY(target.start());
        // A file where the package folder would go.
        QVERIFY(writeBytes(target.package("BLOCKED"), "file"));
        QVERIFY(!target.library->importPackage(QUrl::fromLocalFile(file)));
        QVERIFY(target.library->packageList().isEmpty());
        // The import must not list the package in the index before its folder exists, or a later
        // start would find an entry with nothing behind it. The blocking file must also survive
        // any cleanup after the failure.
        QVERIFY(!QFileInfo::exists(target.resources() + "/Packages/index.json"));
        QCOMPARE(readBytes(target.package("BLOCKED")), QByteArray("file"));
    }

    // Copies and removals never go through a symbolic link.
    void linksAreNotFollowed()
    {
        // Works on bare folders without a library, since copyFolderTree and removePackageFolder
        // are static and take plain paths.
        QTemporaryDir dir;
        const QString outside = dir.filePath("outside");
        QVERIFY(QDir().mkpath(outside + "/folder"));
        QVERIFY(writeBytes(outside + "/secret.txt", "secret"));
        QVERIFY(writeBytes(outside + "/folder/inner.txt", "inner"));
        const QString source = dir.filePath("source");
        QVERIFY(QDir().mkpath(source + "/sub"));
        // a.txt exists on both sides with different text, which shows whether a copy overwrites.
        // sub/c.txt exists only in the source and has to arrive.
        QVERIFY(writeBytes(source + "/a.txt", "new a"));
        QVERIFY(writeBytes(source + "/b.txt", "new b"));
        QVERIFY(writeBytes(source + "/sub/c.txt", "c"));
        // QFile::link takes the existing file first and the new link second. One link leads to a
        // file and one to a folder, as a recursive copy handles the two differently.
        QVERIFY(QFile::link(outside + "/secret.txt", source + "/linked.txt"));
        QVERIFY(QFile::link(outside + "/folder", source + "/linkedFolder"));
        const QString target = dir.filePath("target");
        QVERIFY(QDir().mkpath(target));
        QVERIFY(writeBytes(target + "/a.txt", "old a"));
        // A link in the target where a source file would go.
        QVERIFY(QFile::link(outside + "/secret.txt", target + "/b.txt"));

        // Skipping links and files that already exist is not a failure, so the copy still reports
        // true.
        QVERIFY(Package::copyFolderTree(source, target));
        QCOMPARE(readBytes(target + "/a.txt"), QByteArray("old a"));
        QCOMPARE(readBytes(target + "/sub/c.txt"), QByteArray("c"));
        // Writing "new b" through the target's b.txt link would have replaced this text.
        QCOMPARE(readBytes(outside + "/secret.txt"), QByteArray("secret"));
        QVERIFY(!QFileInfo::exists(target + "/linked.txt"));
        QVERIFY(!QFileInfo::exists(target + "/linkedFolder"));
        // The rule also holds for the two top paths: a source that is itself a link is refused,
        // and so is a target that is one.
        QVERIFY(!Package::copyFolderTree(source + "/linkedFolder", dir.filePath("copy")));
        QVERIFY(!Package::copyFolderTree(source, target + "/b.txt"));

        // Only a real folder directly inside the Packages folder is removed.
        const QString packages = dir.filePath("Packages");
        QVERIFY(QDir().mkpath(packages + "/P/deep"));
        QVERIFY(QFile::link(outside + "/folder", packages + "/L"));
        // This link sits inside the folder that will be removed, to show that the removal takes
        // away the link and not what it leads to.
        QVERIFY(QFile::link(outside + "/folder", packages + "/P/link"));
        // Four refusals: a link in place of a folder, a folder two levels down, a folder whose
        // parent is not the one given, and "P/..", which resolves to the Packages folder itself
        // and would take every package with it.
        QVERIFY(!Package::removePackageFolder(packages + "/L", packages));
        QVERIFY(!Package::removePackageFolder(packages + "/P/deep", packages));
        QVERIFY(!Package::removePackageFolder(packages + "/P", outside));
        QVERIFY(!Package::removePackageFolder(packages + "/P/..", packages));
        QVERIFY(Package::removePackageFolder(packages + "/P", packages));
        QVERIFY(!QFileInfo::exists(packages + "/P"));
        QCOMPARE(readBytes(outside + "/folder/inner.txt"), QByteArray("inner"));
    }

    // A package that also holds document templates keeps its folder with only that kind.
    void splitKeepsDocuments()
    {
        TestLibrary test;
        QVERIFY(Library::addPackage(test.resources(), "SD", "Docs",
                                    "PT_DocumentTemplate|PT_Background"));
        const QString folder = test.package("SD");
        QVERIFY(Builder::addFavorite(folder + "/Document/Template", "Document", "d", "D1",
                                     ZFavorite::FT_DOCUMENT));
        QVERIFY(Builder::addFavorite(folder + "/Background", "Background", "b", "B1",
                                     ZFavorite::FT_BACKGROUND));
        QVERIFY(test.start());
        Package *package = test.library->findPackageByGuid("SD");
        // Only the background kind moves out into a new package. The documents stay in the
        // original, so the list holds one package and not two.
        const QList<Package *> made = package->splitPackage();
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.first()->name(), QStringLiteral("Docs_background"));
        QCOMPARE(package->type(), int(ZResource::PT_DocumentTemplate));
        QVERIFY(QFileInfo(folder + "/Document/Template/D1").isDir());
        QVERIFY(!QFileInfo::exists(folder + "/Background"));
        // The narrowed type must also be written to the index on disk, or a reload would again
        // claim backgrounds that the folder no longer has.
        QCOMPARE(QJsonDocument::fromJson(readBytes(folder + "/index.json"))
                     .object()
                     .value("type")
                     .toString(),
                 QStringLiteral("PT_DocumentTemplate"));
    }

    // Without document templates nothing stays behind: each kind with content moves to a package
    // of its own, and the original folder disappears.
    void split()
    {
        TestLibrary test;
        // Four kinds are declared, but items are added for only three of them. The effect kind
        // yields no part, so three packages are expected below.
        QVERIFY(Library::addPackage(test.resources(), "SP", "Split",
                                    "PT_Background|PT_Symbol|PT_MapChart|PT_Effect"));
        const QString folder = test.package("SP");
        QVERIFY(Builder::addFavorite(folder + "/Background", "Background", "b", "B1",
                                     ZFavorite::FT_BACKGROUND));
        QVERIFY(
            Builder::addFavorite(folder + "/Symbol", "Symbol", "s", "S1", ZFavorite::FT_SYMBOL));
        QVERIFY(Builder::addMapChart(folder + "/svgmap/custom", "maps", "MC1", "m.zmap",
                                     "{\"paths\": {}}"));
        QImage icon(8, 8, QImage::Format_ARGB32);
        icon.fill(Qt::yellow);
        // The original has a single icon, and the loop below expects a copy of it in each part's
        // folder.
        QVERIFY(icon.save(folder + "/icon.png"));
        QVERIFY(test.start());
        Package *package = test.library->findPackageByGuid("SP");

        const QList<Package *> made = package->splitPackage();
        QStringList names;
        QList<int> types;
        for (Package *part : made) {
            names << part->name();
            types << part->type();
            // The parts belong to the library as child objects but are not yet in its package
            // list, so splitting alone does not register them.
            QCOMPARE(part->parent(), test.library.get());
            QVERIFY(!test.library->packageList().contains(part));
            const QString partFolder = test.package(part->guid());
            QCOMPARE(part->resUrl(), QUrl::fromLocalFile(partFolder));
            QVERIFY(QFileInfo(partFolder + "/icon.png").isFile());
            QVERIFY(part->singleCategory());
        }
        QCOMPARE(names, QStringList({ "Split_background", "Split_symbol", "Split_mapChart" }));
        // The values follow the order of the names: 4 for background, 8 for symbol and 4096 for
        // map chart. Each part has exactly one kind.
        QCOMPARE(types, QList<int>({ 4, 8, 4096 }));
        QVERIFY(findItem(made.at(0)->backgroundCategorize(), "B1"));
        QVERIFY(findItem(made.at(1)->symbolCategorize(), "S1"));
        auto *chart = dynamic_cast<ZMapChartItem *>(
            ZResource::findItemInCategorize(made.at(2)->mapChartCategorize(), "MC1"));
        QVERIFY(chart);
        // The chart has to be readable through its new URL and lie in the part's own folder. A URL
        // still pointing to the old folder would break, since that folder is gone.
        QCOMPARE(readBytes(chart->file().toLocalFile()), QByteArray("{\"paths\": {}}"));
        QVERIFY(insideFolder(chart->file(), test.package(made.at(2)->guid())));
        QVERIFY(!QFileInfo::exists(folder));
        // Destroys the library together with the parts, which are its children, so the pointers in
        // the list must not be used after this.
        test.library.reset();
    }

private:
    // Started once before the first test and stopped after the last, so it outlives the libraries
    // that the tests create on their stacks.
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZPackageFile)
#include "tst_zpackagefile.moc"
