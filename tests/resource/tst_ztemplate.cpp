// Templates of the resource library: reading template, page-transition and page-switcher
// folders (kept inside the library they were loaded from), their animatable attributes, the
// system categories built from them, and the two built-in templates.
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/geometry/ZGeometry.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/Template/ZBlenderTemplate.h"
#include "resource/Template/ZSwitcherTemplate.h"
#include "resource/Template/ZTemplate.h"
#include "resource/ZLibraryPaths.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZShape.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

using Library = ZTestTemplateLibrary;

// Only ZTemplate folders are described by this file. The page transitions and switchers tested
// further down use "info.bl" and "info.ps" instead.
const QString kInfo = QStringLiteral("info.json");
// The smallest QML that makes an object. It serves both as "define.qml" and as tool file, since
// most tests check only where a file lies, not what it contains.
const QByteArray kItemQml = "import QtQuick 2.5\nItem {}\n";

// GUIDs of the system library that the fixture writes.
const QString kSharedEditorGuid = QStringLiteral("7E57A1A1-0000-4000-8000-00000000AA01");
// Its template names "ShapeEditor" as editor, which is what adds the line width and the control
// points to its attributes in systemCategories().
const QString kShapeEditorGuid = QStringLiteral("7E57A1A1-0000-4000-8000-00000000AA02");
// The folder for this GUID is valid but is left out of the index, so a lookup of the GUID has to
// come back empty.
const QString kUnlistedGuid = QStringLiteral("7E57A1A1-0000-4000-8000-00000000AA03");
// The only template here whose QML makes a geometry rather than an Item;
// geometryTemplatesMakeStyleShapes() builds a shape from it.
const QString kGeometryGuid = QStringLiteral("7E57A1A1-0000-4000-8000-00000000AA04");

// Creates the parent folders first, because QFile::open() does not, and replaces the content of an
// existing file. The result of mkpath() is not checked: if the folder could not be made, open()
// fails and gives false. A short write gives false too.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A library root laid out as the system library: <root>/systemLibrary/Template/Visual/one is
// the template folder, <root>/systemLibrary/common holds shared QML, and <outside> lies beside
// the root.
struct TemplateRoot
{
    // Owns the whole tree and removes it when the struct goes out of scope, so a test must keep
    // its TemplateRoot alive as long as it uses the paths. Only this directory exists at first;
    // the folders below appear when a test writes into them.
    QTemporaryDir dir;
    QString root() const { return dir.path() + QStringLiteral("/root"); }
    // The depth matters for the relative paths in the tests. From here "../../../" is
    // systemLibrary, so "../../../common" equals common(), while "../../../../../" leaves the
    // root, so "../../../../../outside" equals outside().
    QString folder() const { return root() + QStringLiteral("/systemLibrary/Template/Visual/one"); }
    QString common() const { return root() + QStringLiteral("/systemLibrary/common"); }
    QString outside() const { return dir.path() + QStringLiteral("/outside"); }
};

// Ties a key of "info.json" to the file used when the key is absent and to the getter that returns
// the result, so that one loop can check all four tool files alike.
struct ToolKey
{
    const char *key;
    const char *defaultFile;
    // A pointer to a member function; it is called as (tpl.*tool.read)() on the template under
    // test.
    QUrl (ZTemplate::*read)() const;
};

const ToolKey kToolKeys[] = { { "creator", "creator.qml", &ZTemplate::creator },
                              { "creatorOption", "creatorOption.qml", &ZTemplate::creatorOption },
                              { "editor", "editor.qml", &ZTemplate::editor },
                              { "attributeEditor", "attributeEditor.qml",
                                &ZTemplate::attributeEditor } };

// Turns a list of variants into texts, so that a failed comparison prints the names and not just a
// difference between variants.
QStringList names(const QVariantList &list)
{
    QStringList texts;
    for (const QVariant &value : list)
        texts << value.toString();
    return texts;
}

} // namespace

// Two kinds of tests share this class. Those for loading build a private TemplateRoot and a
// template object of their own, while those for categories, built-ins and shapes use the core that
// initTestCase() fills and starts once. Qt Test runs a slot ending in "_data" before its namesake
// and then calls the namesake once per row.
class TestZTemplate : public QObject
{
    Q_OBJECT

private slots:
    // All folders are written before start(), since the later tests expect the running library to
    // hold them already.
    void initTestCase()
    {
        // The system library: a template whose attribute panel is a shared file of
        // "systemLibrary/common", one edited by the shape editor, one folder the index does not
        // list, and a page transition.
        Library library(m_core.templateFolder());
        // Comes before the other templates because the index keeps the order of adding:
        // systemCategories() expects the fixture's visual and text visual first, then the three
        // added below.
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(writeFile(m_core.templateFolder() +
                              QStringLiteral("systemLibrary/common/ShapeAttributeEditor.qml"),
                          kItemQml));
        // The attribute editor is a path relative to the template's own folder; it climbs three
        // levels to systemLibrary and ends at the shared file written just above.
        QVERIFY(library.addTemplate(
            Library::Visual, kSharedEditorGuid, QStringLiteral("TT_VISUAL"), kItemQml,
            QStringLiteral("Shared editor"),
            QJsonObject { { "attributeEditor", "../../../common/ShapeAttributeEditor.qml" } }));
        // "ShapeEditor" names no file in the folder, so it is kept as a plain tool name. The
        // single own attribute, "Radius", shows that the template's records follow the two that
        // the shape editor brings.
        QVERIFY(library.addTemplate(
            Library::Visual, kShapeEditorGuid, QStringLiteral("TT_VISUAL"), kItemQml,
            QStringLiteral("Shape"),
            QJsonObject {
                { "editor", "ShapeEditor" },
                { "attrAnim",
                  QJsonArray { QJsonObject { { "name", "Radius" }, { "attr", "radius" } } } } }));
        // The root object of this QML is a ZRectangle, which is the geometry class that the
        // "geometry template" row expects to find in the finished shape.
        QVERIFY(library.addTemplate(Library::Visual, kGeometryGuid, QStringLiteral("TT_VISUAL"),
                                    "import Zekra 1.0\nZRectangle {}\n",
                                    QStringLiteral("Geometry")));
        // Written with writeTemplateFolder() instead of addTemplate(), so the folder sits where
        // the others do, with a proper type and GUID, but gets no entry in the index.
        QVERIFY(Library::writeTemplateFolder(
            library.templateFolder(Library::Visual, kUnlistedGuid), kInfo,
            QJsonObject { { "type", "TT_VISUAL" }, { "guid", kUnlistedGuid } }, kItemQml));
        QVERIFY(library.addTestBlender());
        QVERIFY(m_core.start());
    }

    void cleanupTestCase() { m_core.stop(); }

    // The expected values are written as numbers, not enumerators, so a shifted enum value makes a
    // row fail. The five known words give 0 to 4; the other rows, "TT_COUNT" included, give 6. The
    // match is exact: a lower-case word or a leading blank is enough to miss.
    void templateTypeFromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::newRow("visual") << "TT_VISUAL" << 0;
        QTest::newRow("background") << "TT_BACKGROUND" << 4;
        QTest::newRow("frame") << "TT_FRAME" << 1;
        QTest::newRow("effect") << "TT_EFFECT" << 2;
        QTest::newRow("action") << "TT_ACTION" << 3;
        QTest::newRow("count") << "TT_COUNT" << 6;
        QTest::newRow("unknown word") << "TT_UNKNOWN" << 6;
        QTest::newRow("lower case") << "tt_visual" << 6;
        QTest::newRow("blank around") << " TT_VISUAL" << 6;
        QTest::newRow("empty") << "" << 6;
    }

    void templateTypeFromString()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QCOMPARE(int(ZTemplate::templateTypeFromString(text)), type);
    }

    // What "info.json" must be for a folder to load, and the kind it gives.
    void infoFile_data()
    {
        // A null array means that no file is written at all. In the rows that do not load, the
        // type column is a filler, because the test returns before reading it.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<int>("type");
        QTest::newRow("array") << QByteArray("[{\"type\":\"TT_VISUAL\"}]") << false << 0;
        QTest::newRow("not json") << QByteArray("{") << false << 0;
        QTest::newRow("string") << QByteArray("\"TT_VISUAL\"") << false << 0;
        QTest::newRow("missing") << QByteArray() << false << 0;
        QTest::newRow("empty object") << QByteArray("{}") << true << int(ZTemplate::TT_UNKNOWN);
        QTest::newRow("frame") << QByteArray("{\"type\":\"TT_FRAME\"}") << true
                               << int(ZTemplate::TT_FRAME);
        // The number 1 is the value of TT_FRAME, yet it must not be taken as that type: only the
        // text form counts, so the folder loads with an unknown type.
        QTest::newRow("type as a number")
            << QByteArray("{\"type\":1}") << true << int(ZTemplate::TT_UNKNOWN);
    }

    // Loads a folder into a template that already has values, which shows both what a good file
    // sets and that a bad one changes nothing.
    void infoFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, loads);
        QFETCH(int, type);
        TemplateRoot root;
        // The folder is made in every row, so the "missing" row tests a folder without its
        // describing file and not a folder that does not exist.
        QVERIFY(QDir().mkpath(root.folder()));
        // Asks for null, not for empty, because only the "missing" row is to go without a file.
        if (!content.isNull())
            QVERIFY(Library::writeTemplateFolder(root.folder(), kInfo, content));
        // Starts from a type and GUID that no row contains; a load that failed after setting some
        // of the fields would show up in the checks below.
        ZTemplate tpl(ZTemplate::TT_EFFECT, QStringLiteral("before"));
        tpl.setLibraryRoot(root.root());
        QCOMPARE(tpl.load(QDir(root.folder())), loads);
        if (!loads) {
            // A refused folder leaves the template as it was.
            QCOMPARE(tpl.guid(), QStringLiteral("before"));
            QCOMPARE(tpl.type(), ZTemplate::TT_EFFECT);
            QVERIFY(tpl.url().isEmpty());
            return;
        }
        QCOMPARE(int(tpl.type()), type);
        // The same value has to be readable through the meta-object system, by the property name.
        QCOMPARE(tpl.property("type").toInt(), type);
    }

    // An empty object: no GUID, no name, and the six files of the folder, whether they exist
    // or not.
    void emptyObjectGivesTheFolderFiles()
    {
        TemplateRoot root;
        QVERIFY(Library::writeTemplateFolder(root.folder(), kInfo, QByteArray("{}")));
        ZTemplate tpl;
        tpl.setLibraryRoot(root.root());
        QVERIFY(tpl.load(QDir(root.folder())));
        // Builds the expected URL from the folder path as text. No icon or tool file is written in
        // this test, so the getters must give these URLs without the files being there.
        const auto file = [&root](const char *name) {
            return QUrl::fromLocalFile(root.folder() + QLatin1Char('/') + QLatin1String(name));
        };
        QCOMPARE(tpl.type(), ZTemplate::TT_UNKNOWN);
        QVERIFY(tpl.guid().isEmpty());
        QVERIFY(tpl.name().isEmpty());
        QCOMPARE(tpl.iconUrl(), file("icon.png"));
        QCOMPARE(tpl.url(), file("define.qml"));
        QCOMPARE(tpl.editor(), file("editor.qml"));
        QCOMPARE(tpl.attributeEditor(), file("attributeEditor.qml"));
        QCOMPARE(tpl.creator(), file("creator.qml"));
        QCOMPARE(tpl.creatorOption(), file("creatorOption.qml"));
        QVERIFY(!tpl.creatorParameter().isValid());
        QVERIFY(tpl.attrAnimList().isEmpty());
        QVERIFY(tpl.isTemplate());
    }

    // The tool files a template names, the same for its four keys: files of the library, the
    // program's resources and plain tool names; nothing outside the library or on the network.
    void toolUrls_data()
    {
        // The rows are made before the test has its temporary directory, so paths that depend on
        // it are written as placeholders and filled in by toolUrls(). An expected null text stands
        // for an empty URL, meaning the value was refused.
        QTest::addColumn<QString>("value");
        // "<tpl>/", "<common>/" stand for the folders; "<default>" for the key's own file.
        QTest::addColumn<QString>("expected");
        // A null text leaves the keys out of "info.json", whereas the next row writes them with an
        // empty text. Both must lead to the default file.
        QTest::newRow("absent") << QString() << "<default>";
        QTest::newRow("empty") << ""
                               << "<default>";
        QTest::newRow("file of the folder") << "mine.qml"
                                            << "<tpl>/mine.qml";
        // No such file exists in the folder, so the value is kept as it stands, as a relative URL,
        // and not joined to the folder. "ShapeEditor" in the next row takes the same way.
        QTest::newRow("missing file: the name itself") << "missing.qml"
                                                       << "missing.qml";
        QTest::newRow("tool name") << "ShapeEditor"
                                   << "ShapeEditor";
        // The expected URL keeps its "../" parts: the path is checked against the library but not
        // shortened, so a comparison with the cleaned path would fail.
        QTest::newRow("shared file of the library") << "../../../common/shared.qml"
                                                    << "<tpl>/../../../common/shared.qml";
        QTest::newRow("absolute path inside") << "<common>/shared.qml"
                                              << "<common>/shared.qml";
        QTest::newRow("file url inside") << "file://<common>/shared.qml"
                                         << "<common>/shared.qml";
        QTest::newRow("program resource") << "qrc:/qml/Editor.qml"
                                          << "qrc:/qml/Editor.qml";
        // Five steps up from the template folder lead past the library root to the directory
        // beside it, where x.qml does exist. The refusal is therefore about its place, not about a
        // missing file.
        QTest::newRow("file outside the library") << "../../../../../outside/x.qml" << QString();
        QTest::newRow("absolute path outside") << "<outside>/x.qml" << QString();
        QTest::newRow("file url outside") << "file://<outside>/x.qml" << QString();
        // The name looks harmless and lies in the template folder, but the link's target is
        // outside the library; the target is what decides.
        QTest::newRow("link in the folder to outside") << "linked.qml" << QString();
        QTest::newRow("network") << "http://127.0.0.1/editor.qml" << QString();
        QTest::newRow("network without scheme host") << "//127.0.0.1/editor.qml" << QString();
        // The path would end at systemLibrary/Template/nowhere, still below the root. It is
        // refused all the same, unlike "missing.qml", because a missing file is kept as a plain
        // name only when it does not climb.
        QTest::newRow("missing path that climbs") << "../../nowhere/x.qml" << QString();
        // This resolves to the folder Visual, which exists and is inside the library, but a folder
        // is no tool file.
        QTest::newRow("parent folder") << ".." << QString();
    }

    // Writes a real file for each location that the rows point to, puts the row's value under all
    // four keys, loads the template once and checks each getter.
    void toolUrls()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        TemplateRoot root;
        QVERIFY(writeFile(root.folder() + QStringLiteral("/mine.qml"), kItemQml));
        QVERIFY(writeFile(root.common() + QStringLiteral("/shared.qml"), kItemQml));
        QVERIFY(writeFile(root.outside() + QStringLiteral("/x.qml"), kItemQml));
        // QFile::link() takes the existing file first and the name of the new link second.
        QVERIFY(QFile::link(root.outside() + QStringLiteral("/x.qml"),
                            root.folder() + QStringLiteral("/linked.qml")));
        // Both replacements work on this run's copy of the value. A value without placeholders
        // passes through unchanged, and a null one stays null for the check below.
        value.replace(QStringLiteral("<common>"), root.common());
        value.replace(QStringLiteral("<outside>"), root.outside());
        QJsonObject info { { "type", "TT_VISUAL" }, { "guid", "G" } };
        // Separates the "absent" row (null, keys left out) from the "empty" row (keys written with
        // an empty text).
        if (!value.isNull()) {
            for (const ToolKey &tool : kToolKeys)
                info.insert(QLatin1String(tool.key), value);
        }
        QVERIFY(Library::writeTemplateFolder(root.folder(), kInfo, info));

        ZTemplate tpl;
        tpl.setLibraryRoot(root.root());
        QVERIFY(tpl.load(QDir(root.folder())));
        for (const ToolKey &tool : kToolKeys) {
            // Stays an empty URL when no branch below applies, which is the wanted result of the
            // refused rows.
            QUrl wanted;
            // The cut lengths leave the slash in place: "<tpl>" has 5 characters, so
            // "<tpl>/mine.qml" gives "/mine.qml" to append to the folder, and "<common>" has 8.
            if (expected == QLatin1String("<default>"))
                wanted = QUrl::fromLocalFile(root.folder() + QLatin1Char('/') +
                                             QLatin1String(tool.defaultFile));
            else if (expected.startsWith(QLatin1String("<tpl>/")))
                wanted = QUrl::fromLocalFile(root.folder() + expected.mid(5));
            else if (expected.startsWith(QLatin1String("<common>/")))
                wanted = QUrl::fromLocalFile(root.common() + expected.mid(8));
            else if (!expected.isEmpty())
                wanted = QUrl(expected);
            QCOMPARE((tpl.*tool.read)(), wanted);
        }
        // A refused tool file costs the template only that tool: the folder still loads and its
        // own QML is set.
        QCOMPARE(tpl.url(), QUrl::fromLocalFile(root.folder() + QStringLiteral("/define.qml")));
    }

    // The folder and its "define.qml" must lie inside the library root; a missing
    // "define.qml" still gives its URL.
    void folderAndDefine_data()
    {
        // The layout is a keyword that folderAndDefine() turns into files and links; what each
        // keyword puts on disk is decided there.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("loads");
        QTest::newRow("define present") << "present" << true;
        QTest::newRow("define missing") << "missing" << true;
        QTest::newRow("define linked inside the library") << "link inside" << true;
        QTest::newRow("define linked outside") << "link outside" << false;
        // Differs from "define missing" in that something does exist at the path: a link whose
        // target is absent and outside the library. That is refused, while an empty place is
        // accepted.
        QTest::newRow("define a dangling link") << "dangling" << false;
        QTest::newRow("folder linked from outside") << "folder link" << false;
        QTest::newRow("no library root: the folder itself") << "no root" << true;
    }

    // Builds the layout, loads it directly, then loads it again through loadListed() to hold the
    // two ways of loading to the same result.
    void folderAndDefine()
    {
        QFETCH(QString, layout);
        QFETCH(bool, loads);
        TemplateRoot root;
        const QJsonObject info { { "type", "TT_VISUAL" }, { "guid", "G" } };
        const QString define = root.folder() + QStringLiteral("/define.qml");
        // Both possible link targets exist in every row, so the rows that link to them differ only
        // in whether the target is inside the library.
        QVERIFY(writeFile(root.outside() + QStringLiteral("/define.qml"), kItemQml));
        QVERIFY(writeFile(root.common() + QStringLiteral("/define.qml"), kItemQml));
        // Here the template itself is complete and correct, but lives outside the root; only a
        // link stands at the place of the template folder.
        if (layout == QLatin1String("folder link")) {
            QVERIFY(Library::writeTemplateFolder(root.outside() + QStringLiteral("/t"), kInfo, info,
                                                 kItemQml));
            // Only the parent is created. QFile::link() makes no folders, and it fails if
            // something already exists under the link's name.
            QVERIFY(QDir().mkpath(QFileInfo(root.folder()).absolutePath()));
            QVERIFY(QFile::link(root.outside() + QStringLiteral("/t"), root.folder()));
        } else {
            // In the other layouts an empty array keeps "define.qml" from being written, which
            // leaves the name free for the link made below.
            const bool present =
                layout == QLatin1String("present") || layout == QLatin1String("no root");
            QVERIFY(Library::writeTemplateFolder(root.folder(), kInfo, info,
                                                 present ? kItemQml : QByteArray()));
            if (layout == QLatin1String("link inside"))
                QVERIFY(QFile::link(root.common() + QStringLiteral("/define.qml"), define));
            if (layout == QLatin1String("link outside"))
                QVERIFY(QFile::link(root.outside() + QStringLiteral("/define.qml"), define));
            if (layout == QLatin1String("dangling"))
                QVERIFY(QFile::link(root.outside() + QStringLiteral("/gone.qml"), define));
        }
        ZTemplate tpl;
        // Without a root the template has only its own folder as the boundary; "define.qml" lies
        // directly in it, so the load succeeds.
        if (layout != QLatin1String("no root"))
            tpl.setLibraryRoot(root.root());
        QCOMPARE(tpl.load(QDir(root.folder())), loads);
        if (loads) {
            QCOMPARE(tpl.guid(), QStringLiteral("G"));
            // The URL names the path in the template folder even when "define.qml" is a link; it
            // is not replaced by the link's target.
            QCOMPARE(tpl.url(), QUrl::fromLocalFile(define));
        } else {
            QVERIFY(tpl.guid().isEmpty());
        }
        // Loaded as a category scan hands it on, with the folder resolved against the root
        // once, the template gives the same answer.
        ZTemplate listed;
        listed.setLibraryRoot(tpl.libraryRoot());
        const ZFolderContainment library(tpl.libraryRoot());
        // The canonical folder is computed by the caller and passed in, so that a scan need not
        // have each item resolve it again. For the folder linked from outside, this way must
        // refuse just as load() did.
        QCOMPARE(
            listed.loadListed(QDir(root.folder()), library, library.canonicalInside(root.folder())),
            loads);
        // Compared in every row, so a refused folder must also leave both templates with the same
        // URL.
        QCOMPARE(listed.url(), tpl.url());
    }

    void creatorParameter_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("absent") << QByteArray("{}") << QVariant();
        // A JSON null counts as no parameter: the variant is invalid, as if the key were absent.
        QTest::newRow("null") << QByteArray("{\"creatorParameter\":null}") << QVariant();
        // QVariant compares numbers by value, so the int 5 written here matches the number read
        // from JSON whatever numeric type holds it.
        QTest::newRow("object") << QByteArray("{\"creatorParameter\":{\"sides\":5,\"star\":true}}")
                                << QVariant(QVariantMap { { "sides", 5 }, { "star", true } });
        QTest::newRow("text") << QByteArray("{\"creatorParameter\":\"round\"}")
                              << QVariant(QStringLiteral("round"));
    }

    void creatorParameter()
    {
        QFETCH(QByteArray, info);
        QFETCH(QVariant, expected);
        TemplateRoot root;
        QVERIFY(Library::writeTemplateFolder(root.folder(), kInfo, info));
        ZTemplate tpl;
        tpl.setLibraryRoot(root.root());
        QVERIFY(tpl.load(QDir(root.folder())));
        QCOMPARE(tpl.creatorParameter(), expected);
    }

    // The records of "attrAnim": malformed elements are skipped, bounds are value strings, and
    // a template edited by the shape editor lists the line width and the control points first.
    void attributeAnimations()
    {
        TemplateRoot root;
        // Five records, of which two are malformed: the first has a name but no "attr", the second
        // is no object. With the two entries for the shape editor that makes 2 + 3 = 5 in the
        // final list.
        const QJsonArray anims {
            QJsonObject { { "name", "name alone" } },
            QJsonValue(QStringLiteral("not an object")),
            QJsonObject { { "type", "number" },
                          { "name", "Size" },
                          { "attr", "size" },
                          { "min", "int(1)" },
                          { "max", "real(2.5)" } },
            QJsonObject { { "name", "Numeric" }, { "attr", "numeric" }, { "min", 5 } },
            QJsonObject { { "name", "Unbounded" },
                          { "attr", "unbounded" },
                          { "min", "real(nan)" },
                          { "max", "real(inf)" } },
        };
        // The object has no "type" and no GUID, and neither is needed for the attributes to be
        // read.
        QVERIFY(Library::writeTemplateFolder(
            root.folder(), kInfo,
            QJsonObject { { "editor", "ShapeEditor" }, { "attrAnim", anims } }));
        ZTemplate tpl;
        tpl.setLibraryRoot(root.root());
        QVERIFY(tpl.load(QDir(root.folder())));

        // The shape editor's two entries come before the template's own, which keep the order of
        // the array.
        QCOMPARE(
            names(tpl.propertyNames()),
            QStringList({ QStringLiteral("线宽"), QStringLiteral("控制点"), QStringLiteral("Size"),
                          QStringLiteral("Numeric"), QStringLiteral("Unbounded") }));
        QCOMPARE(tpl.property("propertyNames").toList(), tpl.propertyNames());
        const QList<ZTemplateAttrAnim> list = tpl.attrAnimList();
        QCOMPARE(list.size(), 5);
        // The line width has an empty type and runs from 0 to 50. Its name in the list is for
        // display, while "attr" holds the attribute it stands for.
        QCOMPARE(list.at(0).type, QString());
        QCOMPARE(list.at(0).attr, QStringLiteral("lineWidth"));
        QCOMPARE(list.at(0).min, QVariant(0));
        QCOMPARE(list.at(0).max, QVariant(50));
        QCOMPARE(list.at(1).type, QStringLiteral("shape_cp"));
        QCOMPARE(list.at(1).attr, QStringLiteral("shape_cp"));
        // The control points are no single number, so they have no bounds; callers must check
        // isValid() before using min or max.
        QVERIFY(!list.at(1).min.isValid() && !list.at(1).max.isValid());

        // Lookup is by display name. The value strings are converted by their prefix: "int(1)"
        // becomes 1 and "real(2.5)" becomes 2.5.
        const ZTemplateAttrAnim size = tpl.attrAnim(QStringLiteral("Size"));
        QCOMPARE(size.type, QStringLiteral("number"));
        QCOMPARE(size.attr, QStringLiteral("size"));
        QCOMPARE(size.min, QVariant(1));
        QCOMPARE(size.max, QVariant(2.5));
        // A JSON number is no text: it reads as the empty text; an absent bound stays invalid.
        const ZTemplateAttrAnim numeric = tpl.attrAnim(QStringLiteral("Numeric"));
        QCOMPARE(numeric.min, QVariant(QString()));
        QVERIFY(!numeric.max.isValid());
        // Bounds that are no finite number are not kept.
        const ZTemplateAttrAnim unbounded = tpl.attrAnim(QStringLiteral("Unbounded"));
        QVERIFY(!unbounded.min.isValid());
        QVERIFY(!unbounded.max.isValid());

        // This record was skipped while loading, and a name that is not found gives an empty
        // record rather than an error. Callers can tell by its empty name.
        const ZTemplateAttrAnim none = tpl.attrAnim(QStringLiteral("name alone"));
        QVERIFY(none.name.isEmpty() && none.attr.isEmpty() && !none.min.isValid());

        // Another editor: only the template's own records.
        tpl.setEditor(QUrl(QStringLiteral("editor.qml")));
        // The two extra entries follow the current editor, not the one read by load(): after
        // setEditor() they are gone without loading again, and the lookup by name below no longer
        // finds them either.
        QCOMPARE(names(tpl.propertyNames()),
                 QStringList({ QStringLiteral("Size"), QStringLiteral("Numeric"),
                               QStringLiteral("Unbounded") }));
        QVERIFY(tpl.attrAnim(QStringLiteral("线宽")).name.isEmpty());
    }

    // Page transitions ("info.bl") and page switchers ("info.ps"): GUID, name, icon and QML.
    void plainTemplateFolders_data()
    {
        QTest::addColumn<bool>("switcher");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("loads");
        // Runs the same six layouts for both kinds, so the two classes cannot drift apart
        // unnoticed; that gives 12 rows.
        for (const bool switcher : { false, true }) {
            const char *kind = switcher ? "switcher: " : "blender: ";
            // Returns the row by reference so that the columns can be streamed into it. The
            // temporary text behind qPrintable() is enough, because QTest::newRow() copies the
            // name.
            const auto row = [kind](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(QLatin1String(kind) + QLatin1String(name)));
            };
            row("complete") << switcher << "complete" << true;
            // Stricter than ZTemplate, for which a missing "define.qml" still loads.
            row("without define.qml") << switcher << "no define" << false;
            row("describing file an array") << switcher << "array" << false;
            row("describing file missing") << switcher << "no info" << false;
            row("the other kind's file") << switcher << "other info" << false;
            row("define.qml linked outside") << switcher << "define outside" << false;
        }
    }

    // Creates the item as its base class, so one set of checks covers both kinds, and loads it
    // both directly and through loadListed().
    void plainTemplateFolders()
    {
        QFETCH(bool, switcher);
        QFETCH(QString, layout);
        QFETCH(bool, loads);
        TemplateRoot root;
        // The "other info" row writes a valid description under the other kind's file name; the
        // folder must then be refused, as each class reads only its own file.
        const QString infoName = switcher ? QStringLiteral("info.ps") : QStringLiteral("info.bl");
        const QString otherName = switcher ? QStringLiteral("info.bl") : QStringLiteral("info.ps");
        const QJsonObject info { { "guid", "P" }, { "name", "Fade" } };
        // Empty in two layouts: in one the file is meant to be missing, in the other the place
        // must stay free for the link made further down.
        const QByteArray qml =
            layout == QLatin1String("no define") || layout == QLatin1String("define outside")
            ? QByteArray()
            : kItemQml;
        if (layout == QLatin1String("array"))
            QVERIFY(Library::writeTemplateFolder(root.folder(), infoName, QByteArray("[]"), qml));
        else if (layout == QLatin1String("no info"))
            QVERIFY(writeFile(root.folder() + QStringLiteral("/define.qml"), qml));
        else
            QVERIFY(Library::writeTemplateFolder(
                root.folder(), layout == QLatin1String("other info") ? otherName : infoName, info,
                qml));
        if (layout == QLatin1String("define outside")) {
            QVERIFY(writeFile(root.outside() + QStringLiteral("/define.qml"), kItemQml));
            QVERIFY(QFile::link(root.outside() + QStringLiteral("/define.qml"),
                                root.folder() + QStringLiteral("/define.qml")));
        }

        // The library root is set on the concrete class before the pointer is returned as
        // ZCategorizeItem. The caller owns the object, hence the unique_ptr at both uses.
        const auto make = [switcher, &root]() -> ZCategorizeItem * {
            if (switcher) {
                auto *tpl = new ZSwitcherTemplate;
                tpl->setLibraryRoot(root.root());
                return tpl;
            }
            auto *tpl = new ZBlenderTemplate;
            tpl->setLibraryRoot(root.root());
            return tpl;
        };
        std::unique_ptr<ZCategorizeItem> item(make());
        QCOMPARE(item->load(QDir(root.folder())), loads);
        // Loaded as a category scan hands it on, the folder gives the same answer.
        std::unique_ptr<ZCategorizeItem> listed(make());
        const ZFolderContainment library(root.root());
        QCOMPARE(listed->loadListed(QDir(root.folder()), library,
                                    library.canonicalInside(root.folder())),
                 loads);
        QCOMPARE(listed->url(), item->url());
        // After a refusal the item keeps no GUID and no URL, so a half-read folder cannot pass for
        // a usable one.
        if (!loads) {
            QVERIFY(item->guid().isEmpty());
            QVERIFY(item->url().isEmpty());
            return;
        }
        QCOMPARE(item->guid(), QStringLiteral("P"));
        QCOMPARE(item->name(), QStringLiteral("Fade"));
        QCOMPARE(item->iconUrl(), QUrl::fromLocalFile(root.folder() + QStringLiteral("/icon.png")));
        QCOMPARE(item->url(), QUrl::fromLocalFile(root.folder() + QStringLiteral("/define.qml")));
        // Only ZTemplate answers true here; emptyObjectGivesTheFolderFiles() checks that side.
        QVERIFY(!item->isTemplate());
    }

    // Moving a template to another root moves its QML, icon and tool files; other URLs stay.
    void moveUrls()
    {
        // These folders need not exist: the test deals with URLs only. A URL below "from" keeps
        // the rest of its path, so /lib/a/V/t/icon.png becomes /lib/b/V/t/icon.png.
        const QDir from(QStringLiteral("/lib/a"));
        const QDir to(QStringLiteral("/lib/b"));
        // After the type, GUID and name come the icon, the QML, the editor, the attribute editor,
        // the creator and the creator's options. The last three are the ones that must stay: a
        // file elsewhere, a program resource and a plain tool name.
        ZTemplate tpl(ZTemplate::TT_VISUAL, QStringLiteral("G"), QString(),
                      QUrl::fromLocalFile(QStringLiteral("/lib/a/V/t/icon.png")),
                      QUrl::fromLocalFile(QStringLiteral("/lib/a/V/t/define.qml")),
                      QUrl::fromLocalFile(QStringLiteral("/lib/a/V/t/editor.qml")),
                      QUrl::fromLocalFile(QStringLiteral("/elsewhere/panel.qml")),
                      QUrl(QStringLiteral("qrc:/qml/Creator.qml")), QUrl(QStringLiteral("Tool")));
        tpl.moveUrls(from, to);
        QCOMPARE(tpl.iconUrl(), QUrl::fromLocalFile(QStringLiteral("/lib/b/V/t/icon.png")));
        QCOMPARE(tpl.url(), QUrl::fromLocalFile(QStringLiteral("/lib/b/V/t/define.qml")));
        QCOMPARE(tpl.editor(), QUrl::fromLocalFile(QStringLiteral("/lib/b/V/t/editor.qml")));
        QCOMPARE(tpl.attributeEditor(),
                 QUrl::fromLocalFile(QStringLiteral("/elsewhere/panel.qml")));
        QCOMPARE(tpl.creator(), QUrl(QStringLiteral("qrc:/qml/Creator.qml")));
        QCOMPARE(tpl.creatorOption(), QUrl(QStringLiteral("Tool")));
    }

    // The library's system categories hold template items, in the order of their index.
    void systemCategories()
    {
        // Looks at the library of the running core, which was filled by initTestCase().
        ZResource &library = resource();
        QVERIFY(library.visualTemplates());
        QVERIFY(!library.visualTemplates()->parent());
        QCOMPARE(library.visualTemplates()->type(), ZCategorize::CT_VisualTemplate);
        QCOMPARE(library.blenderTemplates()->type(), ZCategorize::CT_BlenderTemplate);
        // Nothing reads page switchers from disk.
        QVERIFY(library.switcherTemplates()->subCategorizeList().isEmpty());

        const QList<ZSubCategorize *> subs = library.visualTemplates()->subCategorizeList();
        QCOMPARE(subs.size(), 1);
        QStringList guids;
        for (ZAbstractCategorizeItem *item : subs.first()->itemList()) {
            QVERIFY(qobject_cast<ZTemplate *>(item));
            // The subcategory is the QObject parent of its items and so deletes them; code that
            // gets an item from the library must not delete it.
            QCOMPARE(item->parent(), subs.first());
            guids << item->guid();
        }
        // The order is checked along with the content: first the two templates of the fixture,
        // then the three in the order initTestCase() added them. The unlisted folder must not
        // appear.
        QCOMPARE(guids,
                 QStringList({ Library::visualGuid(), Library::textVisualGuid(), kSharedEditorGuid,
                               kShapeEditorGuid, kGeometryGuid }));

        auto *shared = qobject_cast<ZTemplate *>(
            library.findTemplate(ZResource::VisualTemplates, kSharedEditorGuid));
        QVERIFY(shared);
        QCOMPARE(shared->type(), ZTemplate::TT_VISUAL);
        QCOMPARE(shared->name(), QStringLiteral("Shared editor"));
        const QString folder =
            Library(m_core.templateFolder()).templateFolder(Library::Visual, kSharedEditorGuid);
        // The URL is the template folder plus the relative path as written, with the "../" parts
        // kept.
        QCOMPARE(shared->attributeEditor(),
                 QUrl::fromLocalFile(folder +
                                     QStringLiteral("/../../../common/ShapeAttributeEditor.qml")));
        QCOMPARE(names(library.findTemplate(ZResource::VisualTemplates, kShapeEditorGuid)
                           ->property("propertyNames")
                           .toList()),
                 QStringList({ QStringLiteral("线宽"), QStringLiteral("控制点"),
                               QStringLiteral("Radius") }));

        // The folder is on disk and well formed, but the index decides what belongs to the
        // library.
        QVERIFY(!library.findAnyTemplate(kUnlistedGuid));
        // A lookup by kind stays within that kind: a visual's GUID is not found among the effects,
        // although the library holds it.
        QVERIFY(!library.findTemplate(ZResource::EffectTemplates, Library::visualGuid()));
        QVERIFY(qobject_cast<ZBlenderTemplate *>(
            library.findTemplate(ZResource::BlenderTemplates, Library::blenderGuid())));
        QCOMPARE(library.queryName(Library::blenderGuid()), QStringLiteral("Test blender"));
        // The search over all kinds must return the very same object as the search in the right
        // kind, not a copy; the pointers are compared.
        QCOMPARE(library.findAnyTemplate(Library::effectGuid()),
                 library.findTemplate(ZResource::EffectTemplates, Library::effectGuid()));
    }

    // These two templates have no folder in the library. They are reached through getters of their
    // own, and their QML comes from the program's resources.
    void builtinTemplates()
    {
        ZResource &library = resource();
        ZTemplate *group = library.shapeGroupTemplate();
        QVERIFY(group);
        QCOMPARE(group->guid(), ZResource::defaltShapeGroup());
        QCOMPARE(group->type(), ZTemplate::TT_VISUAL);
        QVERIFY(group->name().isEmpty());
        QCOMPARE(group->url(), QUrl(QStringLiteral("qrc:/qml/ShapeGroup.qml")));
        QCOMPARE(group->editor(), QUrl(QStringLiteral("ShapeEditor")));
        // The path starts at Visual and not at a template folder, so two steps up reach
        // systemLibrary. It is compared as text, so the "../.." has to be spelled out here.
        QCOMPARE(group->attributeEditor(),
                 QUrl::fromLocalFile(QDir(m_core.templateFolder()).absolutePath() +
                                     QStringLiteral("/systemLibrary/Template/Visual/../../common/"
                                                    "ShapeAttributeEditor.qml")));
        QVERIFY(group->creator().isEmpty() && group->creatorOption().isEmpty());
        // The group has no attributes of its own; the two are the line width and the control
        // points, which come with its editor "ShapeEditor".
        QCOMPARE(group->propertyNames().size(), 2);

        ZSwitcherTemplate *switcher = library.defaultSwitcherTemplate();
        QVERIFY(switcher);
        QCOMPARE(switcher->guid(), library.defaltSwitcher());
        // This name is the literal text "NULL", not a missing name.
        QCOMPARE(switcher->name(), QStringLiteral("NULL"));
        QCOMPARE(switcher->url(), QUrl(QStringLiteral("qrc:/qml/DefaultPageSwitcher.qml")));
        // The built-ins are held by no category.
        QVERIFY(!library.findAnyTemplate(library.defaltSwitcher()));
        QVERIFY(!library.findAnyTemplate(ZResource::defaltShapeGroup()));
    }

    // A visual template whose QML makes a geometry gives a style shape carrying it; the
    // built-in shape group is such a template, with a path geometry.
    void geometryTemplatesMakeStyleShapes_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QString>("geometryClass");
        QTest::newRow("shape group") << ZResource::defaltShapeGroup() << "ZShapePath";
        QTest::newRow("geometry template") << kGeometryGuid << "ZRectangle";
    }

    // Creates a visual for each GUID and checks how the shape and its geometry hang together.
    void geometryTemplatesMakeStyleShapes()
    {
        QFETCH(QString, guid);
        QFETCH(QString, geometryClass);
        // The test owns the created object. Its geometry is a child of the shape, as checked
        // below, and is deleted with it.
        QScopedPointer<ZGrabObject> made(resource().createVisualByGuid(guid, QVariant()));
        auto *shape = qobject_cast<ZShape *>(made.data());
        QVERIFY(shape);
        QVERIFY(ZGrabObject::isClass(shape, "ZStyleShape"));
        QVERIFY(shape->geometry());
        // inherits() goes by class name and also accepts a subclass of the named geometry.
        QVERIFY(shape->geometry()->inherits(geometryClass.toLatin1().constData()));
        // Both the shape and its geometry must carry the GUID, so either one leads back to the
        // template.
        QCOMPARE(shape->guidTemplate(), guid);
        QCOMPARE(shape->geometry()->guidTemplate(), guid);
        QCOMPARE(shape->geometry()->parent(), shape);
        // Only visuals are made from visual templates.
        QVERIFY(!resource().createEffectByGuid(guid, QVariant()));
    }

    // The built-in page switcher ends a switch as soon as it starts.
    void defaultSwitcherFinishesAtOnce()
    {
        QObject *switcher =
            zekra().createQmlObjectByUrl(resource().defaultSwitcherTemplate()->url());
        QVERIFY(switcher);
        // The signal is found by its text at run time, since the object comes from QML and has no
        // C++ class here to take a pointer from.
        QSignalSpy finished(switcher, SIGNAL(switchFinished()));
        // A spy on a signal that does not exist would simply count nothing; this check tells that
        // case from a signal that was not sent.
        QVERIFY(finished.isValid());
        QVERIFY(QMetaObject::invokeMethod(switcher, "startSwitch"));
        // No event loop runs between the call and this check, so the signal must be sent within
        // startSwitch() itself, and exactly once.
        QCOMPARE(finished.count(), 1);
        zekra().destoryQmlObject(switcher);
    }

private:
    // Shared by all tests. Its template folder is already usable before start(), which
    // initTestCase() relies on to write the library.
    ZekraCoreFixture m_core;
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it.
ZEKRA_TEST_MAIN(TestZTemplate)
#include "tst_ztemplate.moc"
