// The user's own resource library, filled from the shipped one: a first start copies the
// shipped packages with their order and visibility, later starts add new shipped packages
// without touching the user's own, keep removed shipped packages removed, read the page-size
// presets in place, and complete a first start that was cut short. The shipped folder is never
// written.
#include "ZTestFiles.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "resource/ZUserLibrary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace {

using Library = ZTestTemplateLibrary;
using ZTestFiles::readBytes;
using ZTestFiles::writeBytes;

// Every file under folder with its digest, and every folder, by relative path.
QStringList contentOf(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        if (it.fileInfo().isDir())
            entries << relative + QLatin1Char('/');
        else
            entries
                << relative + QLatin1Char(' ') +
                    QString::fromLatin1(
                        QCryptographicHash::hash(readBytes(path), QCryptographicHash::Md5).toHex());
    }
    entries.sort();
    return entries;
}

QStringList packageFolderNames(const QString &root)
{
    return QDir(root + QStringLiteral("/Packages"))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QStringList guidsOf(const ZResource &library)
{
    QStringList guids;
    for (const ZResourcePackage *package : library.packageList())
        guids << package->guid();
    return guids;
}

// The GUIDs of the packages index in root, in order, each with "-" when listed hidden.
QStringList indexOf(const QString &root)
{
    QStringList guids;
    const QJsonArray index =
        QJsonDocument::fromJson(readBytes(root + QStringLiteral("/Packages/index.json"))).array();
    for (const QJsonValue &value : index) {
        const QJsonObject entry = value.toObject();
        guids << entry.value(QStringLiteral("guid")).toString() +
                (entry.value(QStringLiteral("visible")).toBool(true) ? QString()
                                                                     : QStringLiteral("-"));
    }
    return guids;
}

bool writeSizes(const QString &root, const QString &preset)
{
    const QByteArray json = QStringLiteral(R"([{"name": "paper", "template": [
        {"name": "%1", "width": 210, "height": 297, "measure": 3, "ppi": 96}]}])")
                                .arg(preset)
                                .toUtf8();
    return writeBytes(root + QStringLiteral("/documentSizeTemplate.json"), json);
}

QString firstPreset(ZResource &library)
{
    const QVariantList groups = library.documentSizeTemplate();
    if (groups.isEmpty())
        return QString();
    const QStringList names =
        groups.first().toMap().value(QStringLiteral("itemsName")).toStringList();
    return names.isEmpty() ? QString() : names.first();
}

} // namespace

class TestZUserLibrary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase() { m_core.stop(); }
    void cleanup() { zss_test::setStopLibraryCopyAfter(-1); }

    void laterStarts_data();
    void laterStarts();
    void importGoesToUserLibrary();
    void inPlaceLibraryCopiesNothing();

private:
    // A library started on the user folder, filled from the shipped one.
    std::unique_ptr<ZResource> startLibrary()
    {
        auto library = std::make_unique<ZResource>();
        if (!library->initialize(QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("Template"))),
                                 QUrl::fromLocalFile(m_user), QUrl::fromLocalFile(m_shipped)))
            return nullptr;
        return library;
    }

    ZekraCoreFixture m_core;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_shipped;
    QString m_user;
};

// Each row: a first start on the shipped packages A (hidden in the shipped index) and B, cut
// short after stopAfter packages when that is not negative; then what the user does; then what
// the program's new version changes in the shipped folder; then a later start. "own" stands
// for the package the user made.
void TestZUserLibrary::laterStarts_data()
{
    QTest::addColumn<int>("stopAfter");
    QTest::addColumn<QString>("userStep");
    QTest::addColumn<QString>("shippedChange");
    QTest::addColumn<QStringList>("firstFolders");
    QTest::addColumn<QStringList>("laterOrder");
    QTest::addColumn<QStringList>("laterIndex");
    QTest::addColumn<QString>("laterPreset");

    const QString a = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001");
    const QString b = QStringLiteral("BBBBBBBB-0000-4000-8000-000000000002");
    const QString c = QStringLiteral("CCCCCCCC-0000-4000-8000-000000000003");
    QTest::newRow("nothing changed")
        << -1 << QString() << QString() << QStringList({ a, b }) << QStringList({ b, a })
        << QStringList({ b, a + "-" }) << QStringLiteral("A4");
    QTest::newRow("added shipped package appears after the user's")
        << -1 << QStringLiteral("add own") << QStringLiteral("add C") << QStringList({ a, b })
        << QStringList({ b, a, "own", c }) << QStringList({ b, a + "-", "own", c })
        << QStringLiteral("A4");
    QTest::newRow("removed shipped package stays removed")
        << -1 << QStringLiteral("remove B") << QStringLiteral("add C") << QStringList({ a, b })
        << QStringList({ a, c }) << QStringList({ a + "-", c }) << QStringLiteral("A4");
    QTest::newRow("changed page sizes show")
        << -1 << QString() << QStringLiteral("sizes A5") << QStringList({ a, b })
        << QStringList({ b, a }) << QStringList({ b, a + "-" }) << QStringLiteral("A5");
    // The index lists B before A, so B is copied first.
    QTest::newRow("first start cut short is completed")
        << 1 << QString() << QString() << QStringList({ b }) << QStringList({ b, a })
        << QStringList({ b, a + "-" }) << QStringLiteral("A4");
}

void TestZUserLibrary::laterStarts()
{
    QFETCH(int, stopAfter);
    QFETCH(QString, userStep);
    QFETCH(QString, shippedChange);
    QFETCH(QStringList, firstFolders);
    QFETCH(QStringList, laterOrder);
    QFETCH(QStringList, laterIndex);
    QFETCH(QString, laterPreset);

    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_shipped = m_dir->filePath(QStringLiteral("program/Resource"));
    m_user = m_dir->filePath(QStringLiteral("data/Resource"));
    const QString a = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001");
    const QString b = QStringLiteral("BBBBBBBB-0000-4000-8000-000000000002");
    const QString c = QStringLiteral("CCCCCCCC-0000-4000-8000-000000000003");
    QVERIFY(Library::addPackage(m_shipped, a, QStringLiteral("Alpha"),
                                QStringLiteral("PT_Symbol|PT_Background")));
    QVERIFY(Library::addPackage(m_shipped, b, QStringLiteral("Beta"), QStringLiteral("PT_Symbol")));
    QVERIFY(writeBytes(m_shipped + QStringLiteral("/Packages/index.json"),
                       QStringLiteral(R"([{"guid": "%1"}, {"guid": "%2", "visible": false}])")
                           .arg(b, a)
                           .toUtf8()));
    QVERIFY(writeSizes(m_shipped, QStringLiteral("A4")));
    QStringList shippedContent = contentOf(m_shipped);

    zss_test::setStopLibraryCopyAfter(stopAfter);
    QString own;
    {
        std::unique_ptr<ZResource> library = startLibrary();
        QVERIFY(library);
        QCOMPARE(packageFolderNames(m_user), firstFolders);
        QCOMPARE(contentOf(m_shipped), shippedContent);
        // The user's library holds the packages, not what is read in place.
        QVERIFY(!QFileInfo::exists(m_user + QStringLiteral("/documentSizeTemplate.json")));
        QCOMPARE(firstPreset(*library), QStringLiteral("A4"));
        if (stopAfter >= 0)
            QVERIFY(!QFileInfo::exists(m_user + QStringLiteral("/Packages/index.json")));

        if (userStep == QLatin1String("add own")) {
            QObject *made = library->addNewPackage(ZResource::PT_Symbol);
            QVERIFY(made);
            own = made->property("guid").toString();
            // A move writes the packages index with the user's package in it.
            QVERIFY(library->movePackagePos(2, 2));
        } else if (userStep == QLatin1String("remove B")) {
            QVERIFY(library->removePackageByGuid(b));
            QCOMPARE(ZUserLibrary::removedPackages(m_user + QStringLiteral("/Packages")),
                     QStringList({ b }));
        }
    }
    zss_test::setStopLibraryCopyAfter(-1);
    // What a cut-short copy leaves beside the packages goes at the next start.
    const QString leftover = m_user + QStringLiteral("/Packages/.copying-") + a;
    QVERIFY(QDir().mkpath(leftover + QStringLiteral("/Symbol")));

    if (shippedChange == QLatin1String("add C"))
        QVERIFY(Library::addPackage(m_shipped, c, QStringLiteral("Gamma"),
                                    QStringLiteral("PT_Symbol")));
    else if (shippedChange == QLatin1String("sizes A5"))
        QVERIFY(writeSizes(m_shipped, QStringLiteral("A5")));
    shippedContent = contentOf(m_shipped);
    const QStringList ownContent =
        own.isEmpty() ? QStringList() : contentOf(Library::packageFolder(m_user, own));

    std::unique_ptr<ZResource> library = startLibrary();
    QVERIFY(library);
    QStringList expectedOrder = laterOrder;
    expectedOrder.replaceInStrings(QStringLiteral("own"), own);
    QStringList expectedIndex = laterIndex;
    expectedIndex.replaceInStrings(QStringLiteral("own"), own);
    QCOMPARE(guidsOf(*library), expectedOrder);
    QCOMPARE(indexOf(m_user), expectedIndex);
    QVERIFY(!QFileInfo::exists(leftover));
    QCOMPARE(firstPreset(*library), laterPreset);
    QCOMPARE(contentOf(m_shipped), shippedContent);
    if (!own.isEmpty())
        QCOMPARE(contentOf(Library::packageFolder(m_user, own)), ownContent);
}

// A package file imported into a library filled from the shipped one lands in the user's
// folder; so does a shipped package that the user removed and imports again, which a later
// start keeps.
void TestZUserLibrary::importGoesToUserLibrary()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_shipped = m_dir->filePath(QStringLiteral("program/Resource"));
    m_user = m_dir->filePath(QStringLiteral("data/Resource"));
    const QString a = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001");
    QVERIFY(
        Library::addPackage(m_shipped, a, QStringLiteral("Alpha"), QStringLiteral("PT_Symbol")));
    const QStringList shippedContent = contentOf(m_shipped);
    const QString file = m_dir->filePath(QStringLiteral("alpha.zpk"));
    {
        std::unique_ptr<ZResource> library = startLibrary();
        QVERIFY(library);
        QVERIFY(library->exportPackage(QUrl::fromLocalFile(file), a));
        QVERIFY(library->removePackageByGuid(a));
        QVERIFY(!library->findPackageByGuid(a));
        auto *imported =
            qobject_cast<ZResourcePackage *>(library->importPackage(QUrl::fromLocalFile(file)));
        QVERIFY(imported);
        QCOMPARE(imported->guid(), a);
        QVERIFY(QFileInfo(imported->resUrl().toLocalFile()).absolutePath().startsWith(m_user));
        QCOMPARE(contentOf(m_shipped), shippedContent);
    }
    std::unique_ptr<ZResource> library = startLibrary();
    QVERIFY(library);
    QCOMPARE(guidsOf(*library), QStringList({ a }));
    QCOMPARE(contentOf(m_shipped), shippedContent);
}

// A library used in place (the shipped and the user's root are one folder) is read and
// written there: nothing is copied and no removal is remembered.
void TestZUserLibrary::inPlaceLibraryCopiesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("Resource"));
    const QString guid = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001");
    QVERIFY(Library::addPackage(root, guid, QStringLiteral("Alpha"), QStringLiteral("PT_Symbol")));
    const QStringList before = contentOf(root);
    {
        ZResource library;
        QVERIFY(library.initialize(QUrl::fromLocalFile(dir.filePath(QStringLiteral("Template"))),
                                   QUrl::fromLocalFile(root), QUrl::fromLocalFile(root)));
        QCOMPARE(library.getShippedResourcePath(), library.getDynamicResourcePath());
        QCOMPARE(guidsOf(library), QStringList({ guid }));
        QCOMPARE(contentOf(root), before);
        QVERIFY(library.removePackageByGuid(guid));
    }
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/Packages/removedShipped.json")));
    QVERIFY(!QFileInfo::exists(Library::packageFolder(root, guid)));
}

ZEKRA_TEST_MAIN(TestZUserLibrary)
#include "tst_zuserlibrary.moc"
