// Start-up of the resource library in the mobile program: the favourite documents and the
// favourite symbols live in two packages of their own, made on the first start.
#include "ZTestFiles.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZEditor.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using ZTestFiles::readObject;

using Library = ZTestTemplateLibrary;

// Both must equal the GUIDs the library itself uses for its favourite packages. They also serve as
// the folder names under Packages.
const QString kDocuments = QStringLiteral("3D011922-44E2-4459-B13F-80FF529CED11");
const QString kSymbols = QStringLiteral("6FA733D5-56AC-4B1A-A8D9-6B8A5ABCC8EF");

} // namespace

// The first test inspects the library of the running core, the second builds libraries of its own.
// Both rely on the core running in mobile mode throughout.
class TestZResourceStartupMobile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The argument selects the mobile program. It is checked right away because the
        // expectations of both tests hold only in that mode.
        QVERIFY(m_core.start(true));
        QVERIFY(zekra().isMobile());
    }

    void cleanupTestCase() { m_core.stop(); }

    // The core started on an empty resource folder.
    void firstStartMakesBothPackages()
    {
        const QList<ZResourcePackage *> packages = resource().packageList();
        QCOMPARE(packages.size(), 2);
        // In the order the library lists them, documents before symbols, since the loop matches
        // the entries by position.
        const struct
        {
            QString guid;
            int type;
            const char *typeWord;
        } expected[] = { { kDocuments, ZResource::PT_DocumentTemplate, "PT_DocumentTemplate" },
                         { kSymbols, ZResource::PT_Symbol, "PT_Symbol" } };
        for (int i = 0; i < 2; ++i) {
            ZResourcePackage *package = packages.at(i);
            QCOMPARE(package->guid(), expected[i].guid);
            // A favourite package made by the library has its GUID as its name; one already on
            // disk keeps its own, as the next test shows.
            QCOMPARE(package->name(), expected[i].guid);
            QCOMPARE(package->type(), expected[i].type);
            QVERIFY(package->visible());
            QCOMPARE(package->parent(), &resource());
            const QString folder =
                Library::packageFolder(m_core.resourceFolder(), expected[i].guid);
            QCOMPARE(package->resUrl(), QUrl::fromLocalFile(folder));
            // Read back from disk, so the package exists as files and not only as an object in
            // memory.
            const QJsonObject index = readObject(folder + QStringLiteral("/index.json"));
            QCOMPARE(index.value(QStringLiteral("guid")).toString(), expected[i].guid);
            QCOMPARE(index.value(QStringLiteral("type")).toString(),
                     QString::fromLatin1(expected[i].typeWord));
        }
        // Pointers are compared: the accessors return the listed objects themselves, not second
        // instances.
        QCOMPARE(resource().favorityDocumentPackage(), packages.at(0));
        QCOMPARE(resource().favoritySymbolPackage(), packages.at(1));
        // The path is joined without a separator, so this check relies on resourceFolder() ending
        // in a slash.
        QVERIFY(
            !QFileInfo::exists(m_core.resourceFolder() + QStringLiteral("Packages/index.json")));
        // The mobile shape editor takes the shape editor's name.
        QVERIFY(resource().queryEditorByNameUrl(QUrl(QStringLiteral("ShapeEditor"))));
    }

    // A favourite package that exists stays as it is; only the missing one is made, after
    // the packages read from disk.
    void existingPackageIsKept()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString resources = dir.filePath(QStringLiteral("Resource"));
        // The symbols package exists under a name of its own, and the documents package is
        // missing, so one start covers both cases.
        QVERIFY(Library::addPackage(resources, kSymbols, QStringLiteral("My symbols"),
                                    QStringLiteral("PT_Symbol")));
        QVERIFY(Library::addPackage(resources, QStringLiteral("OTHER"), QStringLiteral("Other")));
        ZResource library;
        // Attached before initialize(), so that a signal emitted during the start would be
        // counted.
        QSignalSpy packagesChanged(&library, &ZResource::packagesChanged);
        QVERIFY(library.initialize(QUrl::fromLocalFile(dir.filePath(QStringLiteral("Template"))),
                                   QUrl::fromLocalFile(resources)));
        QStringList guids;
        for (const ZResourcePackage *package : library.packageList())
            guids << package->guid();
        // The packages read from disk are sorted, "6FA7..." before "OTHER". The documents GUID
        // "3D01..." would sort before both, but that package is made afterwards and so comes last.
        QCOMPARE(guids, QStringList({ kSymbols, QStringLiteral("OTHER"), kDocuments }));
        QCOMPARE(library.packageList().first()->name(), QStringLiteral("My symbols"));
        // Making a favourite package during the start is not announced through packagesChanged.
        QCOMPARE(packagesChanged.count(), 0);

        // A favourite package that cannot be made is not listed: a file holds its place.
        QTemporaryDir blocked;
        QVERIFY(blocked.isValid());
        const QString blockedResources = blocked.filePath(QStringLiteral("Resource"));
        // The folder has to exist first, because QFile::open() creates a file but not its parent
        // folders.
        QVERIFY(QDir().mkpath(blockedResources + QStringLiteral("/Packages")));
        QFile file(blockedResources + QStringLiteral("/Packages/") + kDocuments);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        ZResource other;
        // A favourite package that cannot be made does not fail the start.
        QVERIFY(other.initialize(QUrl::fromLocalFile(blocked.filePath(QStringLiteral("Template"))),
                                 QUrl::fromLocalFile(blockedResources)));
        guids.clear();
        for (const ZResourcePackage *package : other.packageList())
            guids << package->guid();
        // The failure with the documents package does not stop the symbols package from being made
        // after it.
        QCOMPARE(guids, QStringList({ kSymbols }));
        // Looks at the QObject children and not at the list: the object of the failed package must
        // not stay behind, owned by the library but unlisted.
        QCOMPARE(other.findChildren<ZResourcePackage *>().size(), 1);
    }

private:
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZResourceStartupMobile)
#include "tst_zresourcestartupmobile.moc"
