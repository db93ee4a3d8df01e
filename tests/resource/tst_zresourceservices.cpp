// The library's read-only services for the dialogs: page-size presets, map files by shape
// name and comma-separated tables.
#include "ZTestFiles.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

using Library = ZTestTemplateLibrary;
using ZTestFiles::writeBytes;

// A started library over a resource folder of the test.
std::unique_ptr<ZResource> startLibrary(const QTemporaryDir &dir)
{
    // Neither subfolder is created here, and documentSizeTemplateIsKeptOnceRead starts a library
    // before anything is written, so initialize() has to succeed on a bare folder. A failure comes
    // back as nullptr, which the tests check before they use the pointer.
    auto library = std::make_unique<ZResource>();
    if (!library->initialize(QUrl::fromLocalFile(dir.filePath(QStringLiteral("Template"))),
                             QUrl::fromLocalFile(dir.filePath(QStringLiteral("Resource")))))
        return nullptr;
    return library;
}

// Sorts the names because the search results are compared as sets: the expected lists in
// findMapResource are alphabetical, whatever order the library finds the files in.
QStringList namesOf(const QVariantList &found)
{
    QStringList names;
    for (const QVariant &entry : found)
        names << entry.toMap().value(QStringLiteral("name")).toString();
    names.sort();
    return names;
}

// The same for the exact search, which returns plain URLs. The suffix stays on, so the expected
// entries read "both.svg" and not "both".
QStringList fileNamesOf(const QList<QUrl> &urls)
{
    QStringList names;
    for (const QUrl &url : urls)
        names << url.fileName();
    names.sort();
    return names;
}

// Good and malformed entries mixed. Of the five groups, "Object" (its template is no array), the
// nameless one and the 7 are dropped. Of the seven entries in "Paper", three count: both "A4" and
// "Odd". The others lack "ppi", have a number as name or a text as width, or are no object.
const char kPresets[] = R"([
    {"name": "Paper", "template": [
        {"name": "A4", "width": 21, "height": 29.7, "measure": 2, "ppi": 300},
        {"name": "Odd", "width": 10, "height": 12, "measure": 2.5, "ppi": 72},
        {"name": "A4", "width": 210, "height": 297, "measure": 3, "ppi": 96},
        {"name": "No ppi", "width": 1, "height": 1, "measure": 0},
        {"name": 5, "width": 1, "height": 1, "measure": 0, "ppi": 1},
        {"name": "Text size", "width": "1", "height": 1, "measure": 0, "ppi": 1},
        "A5"]},
    {"name": "Object", "template": {"name": "B5", "width": 1, "height": 1, "measure": 0,
                                    "ppi": 1}},
    {"template": []},
    7,
    {"name": "Screen", "template": [
        {"name": "HD", "width": 1920, "height": 1080, "measure": 0, "ppi": 72}]}
])";

} // namespace

// The preset and map tests build their own library over a temporary folder, while the table tests
// go through resource() and so need the core that initTestCase starts.
class TestZResourceServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase() { m_core.stop(); }

    void documentSizeTemplate()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(
            Library::writeDocumentSizeTemplate(dir.filePath(QStringLiteral("Resource")), kPresets));
        const std::unique_ptr<ZResource> library = startLibrary(dir);
        QVERIFY(library);
        const QVariantList groups = library->documentSizeTemplate();
        // Dropped groups leave no gap: "Screen" is fifth in the file but has index 1 in the
        // result.
        QCOMPARE(groups.size(), 2);

        const QVariantMap paper = groups.at(0).toMap();
        QCOMPARE(paper.value(QStringLiteral("name")).toString(), QStringLiteral("Paper"));
        // The name list keeps the duplicate "A4", whereas itemsParams is a map keyed by name and
        // holds it once.
        QCOMPARE(paper.value(QStringLiteral("itemsName")).toStringList(),
                 QStringList({ "A4", "Odd", "A4" }));
        const QVariantMap params = paper.value(QStringLiteral("itemsParams")).toMap();
        QCOMPARE(params.keys(), QStringList({ "A4", "Odd" }));
        // The second "A4" wins: 210 x 297 with measure 3 replaces 21 x 29.7 with measure 2.
        // Comparing the whole map also catches a missing or surplus key.
        QVariantMap a4;
        a4.insert(QStringLiteral("name"), QStringLiteral("A4"));
        a4.insert(QStringLiteral("width"), 210.0);
        a4.insert(QStringLiteral("height"), 297.0);
        a4.insert(QStringLiteral("measure"), 3);
        a4.insert(QStringLiteral("ppi"), 96.0);
        QCOMPARE(params.value(QStringLiteral("A4")).toMap(), a4);
        const QVariant measure =
            params.value(QStringLiteral("Odd")).toMap().value(QStringLiteral("measure"));
        // The file gives 2.5, which is no whole number, so measure falls back to 0 instead of
        // being cut to 2. The type is checked separately because QVariant comparison converts
        // between numeric types.
        QCOMPARE(measure.userType(), int(QMetaType::Int));
        QCOMPARE(measure.toInt(), 0);

        const QVariantMap screen = groups.at(1).toMap();
        QCOMPARE(screen.value(QStringLiteral("name")).toString(), QStringLiteral("Screen"));
        QCOMPARE(screen.value(QStringLiteral("itemsName")).toStringList(), QStringList({ "HD" }));
    }

    // An empty result is read again at the next call; a full one is kept.
    void documentSizeTemplateIsKeptOnceRead()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::unique_ptr<ZResource> library = startLibrary(dir);
        QVERIFY(library);
        // With no file yet the result is empty, and so is the next one, from an object where an
        // array is expected. Neither may be remembered, or the valid presets written afterwards
        // would never show up.
        QVERIFY(library->documentSizeTemplate().isEmpty());
        const QString resources = dir.filePath(QStringLiteral("Resource"));
        QVERIFY(Library::writeDocumentSizeTemplate(resources, "{\"name\": \"not a list\"}"));
        QVERIFY(library->documentSizeTemplate().isEmpty());
        QVERIFY(Library::writeDocumentSizeTemplate(resources, kPresets));
        QCOMPARE(library->documentSizeTemplate().size(), 2);
        // Read afresh, this file would give an empty list; the size of 2 below therefore comes
        // from the kept result.
        QVERIFY(Library::writeDocumentSizeTemplate(resources, "[]"));
        QCOMPARE(library->documentSizeTemplate().size(), 2);
    }

    // Covers both overloads: the text search, which takes names separated by semicolons and
    // matches parts of names without regard to case, and the exact search over a list of names.
    void findMapResource()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString resources = dir.filePath(QStringLiteral("Resource"));
        const QString square = QStringLiteral("M0 0L9 0L9 9Z");
        QVERIFY(!Library::addSystemMapFile(
                     resources, QStringLiteral("both.svg"),
                     { { QStringLiteral("Alpha"), square }, { QStringLiteral("Beta"), square } })
                     .isEmpty());
        QVERIFY(!Library::addSystemMapFile(resources, QStringLiteral("alpha.svg"),
                                           { { QStringLiteral("Alpha"), square } })
                     .isEmpty());
        // The file name has two dots; only the last suffix is cut off, so the search reports
        // "lake.region". Its "beta" is in lower case, unlike the "Beta" of both.svg, which
        // separates the two kinds of search.
        QVERIFY(!Library::addCustomMapFile(resources, QStringLiteral("lake.region.zmap"),
                                           { QStringLiteral("Gamma"), QStringLiteral("beta") })
                     .isEmpty());
        // Holds "Alpha", so it would turn up in the "ALP" search and in the exact "Alpha" search
        // if the library did not notice that the file is gone.
        const QString gone = Library::addSystemMapFile(resources, QStringLiteral("gone.svg"),
                                                       { { QStringLiteral("Alpha"), square } });
        QVERIFY(!gone.isEmpty());
        const std::unique_ptr<ZResource> library = startLibrary(dir);
        QVERIFY(library);
        // A file removed after start-up is not offered.
        QVERIFY(QFile::remove(gone));

        // Every name in the text must occur, in lower case, among a file's names.
        QCOMPARE(namesOf(library->findMapResource(QStringLiteral("alpha; ;BETA"))),
                 QStringList({ "both" }));
        // Part of a name is enough: "ALP" is found in "Alpha".
        QCOMPARE(namesOf(library->findMapResource(QStringLiteral("ALP"))),
                 QStringList({ "alpha", "both" }));
        QCOMPARE(namesOf(library->findMapResource(QStringLiteral("beta"))),
                 QStringList({ "both", "lake.region" }));
        // Blank pieces set no condition, so a text made of nothing else matches each file that
        // still exists.
        QCOMPARE(namesOf(library->findMapResource(QStringLiteral(" ; "))),
                 QStringList({ "alpha", "both", "lake.region" }));
        // One name without a match empties the result, although "alpha" alone has two hits.
        QVERIFY(library->findMapResource(QStringLiteral("alpha;delta")).isEmpty());
        // value(0) yields an invalid QVariant on an empty list, so a missed hit fails the
        // comparison below instead of reading past the end.
        const QVariantMap entry =
            library->findMapResource(QStringLiteral("gamma")).value(0).toMap();
        QCOMPARE(entry.value(QStringLiteral("url")).toUrl(),
                 QUrl::fromLocalFile(QDir(resources).absoluteFilePath(
                     QStringLiteral("svgmap/custom/lake.region.zmap"))));

        // Exact: names as written, all of them known; the files of any of them.
        QCOMPARE(fileNamesOf(library->findMapResource({ QStringLiteral("Alpha") }, true)),
                 QStringList({ "alpha.svg", "both.svg" }));
        // No file holds both names; the result joins the files of "Gamma" with those of "Beta".
        QCOMPARE(fileNamesOf(library->findMapResource(
                     { QStringLiteral("Gamma"), QStringLiteral("Beta") }, true)),
                 QStringList({ "both.svg", "lake.region.zmap" }));
        QVERIFY(library->findMapResource({ QStringLiteral("Alpha"), QStringLiteral("Delta") }, true)
                    .isEmpty());
        // The text search ignores case, but here "alpha" is an unknown name beside "Alpha".
        QVERIFY(library->findMapResource({ QStringLiteral("alpha") }, true).isEmpty());
    }

    // The first line gives the column names after an ignored first cell; later lines start with
    // their row name. The values follow row by row in one flat list, and cells that are no number
    // become 0.
    void importTableFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("cols");
        QTest::addColumn<QVariantList>("data");
        QTest::newRow("upper-case suffix, empty cell and word")
            << "DATA.CSV" << QByteArray("ignored,c1,c2,c3\nx,1,,word\n") << QStringList { "x" }
            << QStringList { "c1", "c2", "c3" } << QVariantList { 1.0, 0.0, 0.0 };
        // The empty line adds a row with an empty name but no values: three rows by one column,
        // yet two numbers. The length of data is thus not always rows times columns.
        QTest::newRow("empty line")
            << "t.csv" << QByteArray("h,a\nr1,2\n\nr2,3\n") << QStringList { "r1", "", "r2" }
            << QStringList { "a" } << QVariantList { 2.0, 3.0 };
        QTest::newRow("blanks and carriage returns")
            << "t.csv" << QByteArray(" h , a , b \r\n r1 , 1.5 , -2e1 \r\n") << QStringList { "r1" }
            << QStringList { "a", "b" } << QVariantList { 1.5, -20.0 };
        QTest::newRow("last line without end")
            << "t.csv" << QByteArray("h,a\nr,7") << QStringList { "r" } << QStringList { "a" }
            << QVariantList { 7.0 };
        QTest::newRow("header only") << "t.csv" << QByteArray("h,a,b\n") << QStringList()
                                     << QStringList { "a", "b" } << QVariantList();
        // Texts that a number parser may accept but that give no finite value, 1e999 being too
        // large for a double, are stored as 0.
        QTest::newRow("no finite numbers")
            << "t.csv" << QByteArray("h,a,b,c\nr,nan,inf,1e999\n") << QStringList { "r" }
            << QStringList { "a", "b", "c" } << QVariantList { 0.0, 0.0, 0.0 };
        QTest::newRow("UTF-8 text")
            << "t.csv" << QByteArray("名,列\n行,4\n") << QStringList { QStringLiteral("行") }
            << QStringList { QStringLiteral("列") } << QVariantList { 4.0 };
    }

    void importTableFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, cols);
        QFETCH(QVariantList, data);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(fileName);
        QVERIFY(writeBytes(path, content));
        const QVariantMap table = resource().importTableFile(QUrl::fromLocalFile(path));
        QCOMPARE(table.value(QStringLiteral("rows")).toStringList(), rows);
        QCOMPARE(table.value(QStringLiteral("cols")).toStringList(), cols);
        QCOMPARE(table.value(QStringLiteral("data")).toList(), data);
    }

    void importTableFileRefuses_data()
    {
        QTest::addColumn<QUrl>("url");
        // The data function returns before the rows are run, so the folder is kept in a member. A
        // local QTemporaryDir would already be deleted and each local row would test a missing
        // file.
        m_refusedFolder = std::make_unique<QTemporaryDir>();
        QTemporaryDir *dir = m_refusedFolder.get();
        const QString text = dir->filePath(QStringLiteral("table.txt"));
        // The content is a valid table, so the suffix alone is the reason to refuse it.
        QVERIFY(writeBytes(text, "h,a\nr,1\n"));
        QTest::newRow("other suffix") << QUrl::fromLocalFile(text);
        QTest::newRow("missing file") << QUrl::fromLocalFile(dir->filePath("none.csv"));
        // A folder passes a check of suffix and existence, and still has to be refused.
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("folder.csv")));
        QTest::newRow("folder") << QUrl::fromLocalFile(dir->filePath("folder.csv"));
        QTest::newRow("not local") << QUrl(QStringLiteral("http://127.0.0.1/table.csv"));
    }

    void importTableFileRefuses()
    {
        QFETCH(QUrl, url);
        // A refusal gives a map without keys, unlike a table with a header only, which still has
        // its "cols".
        QVERIFY(resource().importTableFile(url).isEmpty());
    }

private:
    ZekraCoreFixture m_core;
    std::unique_ptr<QTemporaryDir> m_refusedFolder;
};

// Q_OBJECT stands in a .cpp file, so the moc output is included below, after the complete class.
ZEKRA_TEST_MAIN(TestZResourceServices)
#include "tst_zresourceservices.moc"
