// Start-up and shut-down of the resource library: the packages in the order and visibility
// of the packages index, an empty resource root, the signals and the shape editor of a start,
// the index of map shapes, and new package folders.
#include "ZTestFiles.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZEditor.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using Library = ZTestTemplateLibrary;
using ZTestFiles::readBytes;
using ZTestFiles::readObject;
using ZTestFiles::writeBytes;

// Keeps the order of packageList(), so comparing the result with a string list checks both which
// packages are there and how they are sorted.
QStringList guidsOf(const ZResource &library)
{
    QStringList guids;
    for (const ZResourcePackage *package : library.packageList())
        guids << package->guid();
    return guids;
}

} // namespace

// Slots that need a library build their own ZResource over their own temporary folder. Only m_core
// is shared, so no slot depends on what another one left behind.
class TestZResourceStartup : public QObject
{
    Q_OBJECT

private slots:
    // The library starts inside a running core, as in the program.
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase() { m_core.stop(); }

    // B and A are listed (A hidden), C and E exist unlisted, a second folder declares B
    // again, and the index names a package without folder and holds a non-object.
    void packagesInIndexOrder()
    {
        // Declared before the library, so it is destroyed after it: the files stay on disk for as
        // long as the library lives.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString resources = dir.filePath(QStringLiteral("Resource"));
        for (const char *guid : { "A", "B", "C", "E" })
            QVERIFY(Library::addPackage(resources, QString::fromLatin1(guid),
                                        QStringLiteral("package ") + QLatin1String(guid)));
        // A folder of another name declaring B's GUID.
        QVERIFY(Library::addPackage(resources, QStringLiteral("B-copy"), QStringLiteral("copy")));
        // Only the "guid" value of this index is replaced. The folder stays "B-copy", so its name
        // and its declared GUID differ, and two folders now claim B.
        const QString copyIndex = Library::packageFolder(resources, QStringLiteral("B-copy")) +
            QStringLiteral("/index.json");
        QJsonObject copy = readObject(copyIndex);
        copy.insert(QStringLiteral("guid"), QStringLiteral("B"));
        QVERIFY(writeBytes(copyIndex, QJsonDocument(copy).toJson()));

        // Read entry by entry: B is listed without "visible", X has no folder, "A" is a string and
        // not an object, the next entry lists A as hidden, and the last one names B a second time,
        // now hidden.
        const QByteArray index = R"([{"guid": "B"},
                                     {"guid": "X", "visible": false},
                                     "A",
                                     {"guid": "A", "visible": false},
                                     {"guid": "B", "visible": false}])";
        const QString indexPath = resources + QStringLiteral("/Packages/index.json");
        QVERIFY(writeBytes(indexPath, index));

        ZResource library;
        QVERIFY(library.initialize(QUrl::fromLocalFile(dir.filePath(QStringLiteral("Template"))),
                                   QUrl::fromLocalFile(resources)));
        // The listed packages come first in index order: B, then A. X gives nothing, and the
        // unlisted C and E follow. B appears once, although two folders declare it and two entries
        // name it.
        QCOMPARE(guidsOf(library), QStringList({ "B", "A", "C", "E" }));
        const QList<ZResourcePackage *> packages = library.packageList();
        // The first entry for a GUID decides: the later B entry with "visible": false does not
        // hide it.
        QCOMPARE(packages.at(0)->visible(), true); // no "visible": shown
        // This comes from the fourth entry, the object; the bare string "A" before it carries no
        // visibility.
        QCOMPARE(packages.at(1)->visible(), false);
        QCOMPARE(packages.at(2)->visible(), true);
        QCOMPARE(packages.at(3)->visible(), true);
        // As the QObject parent, the library owns the packages and deletes them with itself, so
        // the pointers in this list must not be used after it is gone.
        for (ZResourcePackage *package : packages)
            QCOMPARE(package->parent(), &library);
        // Start-up reads the index and never writes it.
        QCOMPARE(readBytes(indexPath), index);
    }

    // A packages index that is no array leaves every package visible, in GUID order.
    void brokenPackagesIndex()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString resources = dir.filePath(QStringLiteral("Resource"));
        for (const char *guid : { "Q", "P" })
            QVERIFY(Library::addPackage(resources, QString::fromLatin1(guid), QStringLiteral("p")));
        // Valid JSON, but an object at the top level instead of an array. It looks like a single
        // entry hiding Q, so a reader that accepted it would fail the visibility check below.
        QVERIFY(writeBytes(resources + QStringLiteral("/Packages/index.json"),
                           R"({"guid": "Q", "visible": false})"));
        ZResource library;
        QVERIFY(library.initialize(QUrl::fromLocalFile(dir.filePath(QStringLiteral("Template"))),
                                   QUrl::fromLocalFile(resources)));
        // The folders were made as Q, then P; the result is sorted and does not follow the order
        // of creation.
        QCOMPARE(guidsOf(library), QStringList({ "P", "Q" }));
        // Position 1 is Q, the very package the rejected object calls hidden.
        QVERIFY(library.packageList().at(1)->visible());
    }

    // Neither folder exists, nor does their parent "deep". A start has to create the whole path
    // for both, and succeeds with no packages and no maps.
    void emptyResourceRoot()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString templates = dir.filePath(QStringLiteral("deep/Template"));
        const QString resources = dir.filePath(QStringLiteral("deep/Resource"));
        ZResource library;
        QVERIFY(library.initialize(QUrl::fromLocalFile(templates), QUrl::fromLocalFile(resources)));
        QVERIFY(QFileInfo(templates).isDir());
        QVERIFY(QFileInfo(resources + QStringLiteral("/Packages")).isDir());
        // Creating the Packages folder does not bring an index with it; a start leaves the index
        // absent when there was none.
        QVERIFY(!QFileInfo::exists(resources + QStringLiteral("/Packages/index.json")));
        QVERIFY(library.packageList().isEmpty());
        QVERIFY(library.mapFileNames().isEmpty());
    }

    // Signals of a start, the shape editor it makes, a refused second start, and the
    // shut-down that takes the categories and the editor away.
    void startAndShutDown()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QUrl templateUrl = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Template")));
        const QUrl resourceUrl = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Resource")));
        ZResource library;
        QStringList order;
        // Returns a slot that appends one name. The name is captured by value because record() has
        // returned long before the signal fires; the list is captured by reference so that all
        // four slots write to the same one.
        const auto record = [&order](const char *name) {
            return [&order, name] { order << QString::fromLatin1(name); };
        };
        connect(&library, &ZResource::registerStart, this, record("registerStart"));
        connect(&library, &ZResource::registerComplete, this, record("registerComplete"));
        connect(&library, &ZResource::resourceChanged, this, record("resourceChanged"));
        connect(&library, &ZResource::packagesChanged, this, record("packagesChanged"));
        // The slots are connected before this call, since the signals of the start are emitted
        // inside it and would otherwise be missed.
        QVERIFY(library.initialize(templateUrl, resourceUrl));
        QCOMPARE(order, QStringList({ "registerStart", "registerComplete", "resourceChanged" }));
        order.clear();
        // One emit now yields two names: after the start, resourceChanged brings packagesChanged
        // with it. The resourceChanged of the start itself, recorded above, came alone.
        emit library.resourceChanged();
        QCOMPARE(order, QStringList({ "resourceChanged", "packagesChanged" }));

        // A QPointer turns null when its object is deleted. The last check of this test relies on
        // that; a raw pointer would dangle there.
        QPointer<ZEditor> editor =
            library.queryEditorByNameUrl(QUrl(QStringLiteral("ShapeEditor")));
        QVERIFY(editor);

        // Kept to show that the refused start below leaves the same category object in place and
        // does not build a new one.
        ZCategorize *visuals = library.visualTemplates();
        // The list still holds the two names from the emit above, and the check after the refused
        // start needs it empty.
        order.clear();
        QVERIFY(!library.initialize(templateUrl, resourceUrl));
        QVERIFY(order.isEmpty());
        QCOMPARE(library.visualTemplates(), visuals);
        QCOMPARE(library.queryEditorByNameUrl(QUrl(QStringLiteral("ShapeEditor"))), editor.data());

        // Called explicitly, so that the library object is still alive and its properties can be
        // read after the shut-down.
        library.uninitialize();
        // The names must match declared properties exactly: property() returns an invalid variant
        // for an unknown name, and that converts to a null pointer as well.
        for (const char *name : { "visualTemplates", "backgroundTemplates", "effectTemplates",
                                  "frameTemplates", "switcherTemplates", "blenderTemplates",
                                  "backgroundAll", "usedShapeStyleCategorize" })
            QVERIFY2(!library.property(name).value<QObject *>(), name);
        QVERIFY(!editor);
    }

    // System maps index the "path" elements that have both an outline and a title; custom
    // maps the keys of their "paths". Every file gets its names text, empty when it has none.
    void mapIndex()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString resources = dir.filePath(QStringLiteral("Resource"));
        // Hubei and Hunan have a title and an outline. "Untitled" has a title but no outline, and
        // the last element an outline but no title, so just two of the four are indexed.
        const QString provinces = Library::addSystemMapFile(
            resources, QStringLiteral("provinces.svg"),
            { { QStringLiteral("Hubei"), QStringLiteral("M0 0L10 0L10 10Z") },
              { QStringLiteral("Hunan"), QStringLiteral("M0 0L5 5Z") },
              { QStringLiteral("Untitled"), QString() },
              { QString(), QStringLiteral("M1 1L2 2Z") } });
        // The only element has no title, so this file adds nothing to the index but still appears
        // in mapFileNames() with an empty text.
        const QString rivers = Library::addSystemMapFile(
            resources, QStringLiteral("rivers.svg"), { { QString(), QStringLiteral("M0 0L1 1") } });
        // Hubei also occurs in provinces.svg, which gives one name with two files. The keys are
        // passed as Poyang, Hubei, yet the names text below has them sorted.
        const QString custom =
            Library::addCustomMapFile(resources, QStringLiteral("lakes.zmap"),
                                      { QStringLiteral("Poyang"), QStringLiteral("Hubei") });
        QVERIFY(!provinces.isEmpty() && !rivers.isEmpty() && !custom.isEmpty());
        const QString broken = resources + QStringLiteral("/svgmap/system/broken.svg");
        // The element has both an outline and a title, but the markup breaks off before it is
        // closed. "Lost" must not reach the index, while the file itself stays listed.
        QVERIFY(writeBytes(broken, "<svg><path d='M0 0' title='Lost'"));
        const QString notJson = resources + QStringLiteral("/svgmap/custom/text.zmap");
        // Mentions Hubei as plain text, not JSON, so the file is listed without names and is
        // missing from Hubei's set below.
        QVERIFY(writeBytes(notJson, "paths: Hubei"));
        // Files of other kinds are not map files.
        QVERIFY(writeBytes(resources + QStringLiteral("/svgmap/system/notes.txt"), "x"));
        // A well-formed map with a title, but an .svg in the custom folder. Which suffix counts
        // depends on the folder: .svg under system, .zmap under custom.
        QVERIFY(writeBytes(resources + QStringLiteral("/svgmap/custom/old.svg"),
                           "<svg><path d='M0 0' title='Old'/></svg>"));

        ZResource library;
        QVERIFY(library.initialize(QUrl::fromLocalFile(dir.filePath(QStringLiteral("Template"))),
                                   QUrl::fromLocalFile(resources)));
        // File paths are compared as strings, so the expected keys are brought to the absolute
        // form the library reports.
        const auto path = [](const QString &file) { return QFileInfo(file).absoluteFilePath(); };
        QMap<QString, QString> names;
        // The names text is in lower case and joined with ";", whereas the keys of mapNameIndex()
        // below keep the spelling of the file.
        names.insert(path(provinces), QStringLiteral("hubei;hunan"));
        names.insert(path(rivers), QString());
        names.insert(path(broken), QString());
        names.insert(path(custom), QStringLiteral("hubei;poyang"));
        names.insert(path(notJson), QString());
        QCOMPARE(library.mapFileNames(), names);
        QMap<QString, QSet<QString>> index;
        index.insert(QStringLiteral("Hubei"), { path(provinces), path(custom) });
        index.insert(QStringLiteral("Hunan"), { path(provinces) });
        index.insert(QStringLiteral("Poyang"), { path(custom) });
        QCOMPARE(library.mapNameIndex(), index);
    }

    void packageTypesToString_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("words");
        // No flag gives an empty text, not a word of its own.
        QTest::newRow("none") << 0 << "";
        // OR-ed flags carry no order, so the order of the words is the function's own:
        // PT_DocumentTemplate comes before PT_Symbol although the row names them the other way
        // round.
        QTest::newRow("documents and symbols")
            << int(ZResource::PT_Symbol | ZResource::PT_DocumentTemplate)
            << "PT_DocumentTemplate|PT_Symbol";
        QTest::newRow("base and map charts")
            << int(ZResource::PT_Base | ZResource::PT_MapChart) << "PT_Base|PT_MapChart";
        // The full set is written as the single word PT_ALL, not as a list of its members.
        QTest::newRow("all") << int(ZResource::PT_ALL) << "PT_ALL";
    }

    void packageTypesToString()
    {
        QFETCH(int, flags);
        QFETCH(QString, words);
        QCOMPARE(ZResource::packageTypesToString(flags), words);
        // The round trip is checked for the rows that have flags; the empty text is not parsed
        // back here.
        if (flags)
            QCOMPARE(ZResource::packageTypesFromString(words), flags);
    }

    void createNewInDir()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir packages(dir.path());
        ZResourcePackage package;
        package.setType(ZResource::PT_DocumentTemplate | ZResource::PT_Symbol);
        // Without a name nothing is made.
        package.setGuid(QStringLiteral("N1"));
        // The GUID and the type are set, so the missing name alone makes this fail.
        QVERIFY(!package.createNewInDir(packages));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("N1"))));

        package.setName(QStringLiteral("New one"));
        QVERIFY(package.createNewInDir(packages));
        const QString folder = dir.filePath(QStringLiteral("N1"));
        // On success the package points at its new folder without a separate call to initialize().
        QCOMPARE(package.resUrl(), QUrl::fromLocalFile(folder));
        const QJsonObject index = readObject(folder + QStringLiteral("/index.json"));
        QCOMPARE(index.value(QStringLiteral("name")).toString(), QStringLiteral("New one"));
        QCOMPARE(index.value(QStringLiteral("guid")).toString(), QStringLiteral("N1"));
        // No author was set on this package, and its index then holds -1.
        QCOMPARE(index.value(QStringLiteral("authorId")).toDouble(), -1.0);
        QCOMPARE(index.value(QStringLiteral("icon")).toString(), QString());
        QCOMPARE(index.value(QStringLiteral("type")).toString(),
                 QStringLiteral("PT_DocumentTemplate|PT_Symbol"));
        // Loaded: the categories of its kinds exist, named after the package.
        QVERIFY(package.documentTemplateCategorize());
        QCOMPARE(package.documentTemplateCategorize()->name(), QStringLiteral("New one"));

        // A folder that exists already is left as it is.
        ZResourcePackage again;
        // Name and GUID are both valid, so the existing folder N1 is the only ground for refusing.
        // The index is compared with the object read earlier to show it was not rewritten.
        again.setName(QStringLiteral("Again"));
        again.setGuid(QStringLiteral("N1"));
        QVERIFY(!again.createNewInDir(packages));
        QCOMPARE(readObject(folder + QStringLiteral("/index.json")), index);

        // A GUID that does not name one folder inside makes nothing.
        for (const char *guid : { "..", "a/b" }) {
            // The name is set, so only the GUID can be the reason for failing: ".." leads to the
            // parent folder and "a/b" to a nested one.
            ZResourcePackage bad;
            bad.setName(QStringLiteral("Bad"));
            bad.setGuid(QString::fromLatin1(guid));
            QVERIFY2(!bad.createNewInDir(packages), guid);
        }
        // Lists files and folders alike, so a leftover "a" from the GUID "a/b" would show up here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({ "N1" }));
    }

    // The index is rewritten with the icon it was read with.
    void updateIndexKeepsTheIcon()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString resources = dir.filePath(QStringLiteral("Resource"));
        QVERIFY(Library::addPackage(resources, QStringLiteral("I1"), QStringLiteral("Icons"),
                                    QStringLiteral("PT_Symbol")));
        const QString folder = Library::packageFolder(resources, QStringLiteral("I1"));
        QJsonObject index = readObject(folder + QStringLiteral("/index.json"));
        index.insert(QStringLiteral("icon"), QStringLiteral("icon"));
        // A value other than the -1 of a new package, so a rewrite that fell back to that default
        // would be noticed.
        index.insert(QStringLiteral("authorId"), 42);
        QVERIFY(writeBytes(folder + QStringLiteral("/index.json"), QJsonDocument(index).toJson()));

        ZResourcePackage package;
        // Has to come before updateIndexFile(): the package takes the values it writes back from
        // the file read here.
        QVERIFY(package.initialize(QUrl::fromLocalFile(folder), resources));
        QVERIFY(package.updateIndexFile());
        // QJsonObject compares keys and values, not text, so the layout of the file may change but
        // no key may be lost, added or altered.
        QCOMPARE(readObject(folder + QStringLiteral("/index.json")), index);
    }

private:
    // Started once in initTestCase() and running through all the slots.
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZResourceStartup)
#include "tst_zresourcestartup.moc"
