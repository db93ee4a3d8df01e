// The library check: every template folder of the shipped library (library/Template of the
// source tree, with the starter content of library/Resource) loads through the resource
// library. The core starts on a copy, so a run never writes into the source tree; the checks
// walk the folders, so every template added to the library is checked without a change here.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZAttributeEditor.h"
#include "document/ZBackground.h"
#include "document/ZBlender.h"
#include "document/ZDocumentTemplate.h"
#include "document/ZEditor.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "document/geometry/ZGeometry.h"
#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/Categorize/ZMaskFrameItem.h"
#include "resource/Categorize/ZPhotoFrameItem.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/Template/ZTemplate.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "runtime/ZGradient.h"
#include "runtime/ZGradientModel.h"
#include "runtime/ZekraCore.h"
#include "view/ZCreator.h"
#include "view/ZCreatorOption.h"
#include "visuals/ShapeAttributeEditor/ZShapeAttributeEditor.h"
#include "visuals/ZShape.h"
#include "visuals/ZStyleShape.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QMap>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSet>
#include <QVector2D>

#include <iterator>

#include <memory>

namespace {

// Ties one category of templates to the names it goes by in the library. The folder name is used
// both as a part of the path and as the start of test row names, so it must match the folder on
// disk.
struct CategoryKind
{
    const char *folder;
    // Compared by categoryIndexes with the "type" value of the category's index.json.
    const char *kindWord;
    ZResource::TemplateCategory category;
    // The JSON file inside a template folder that declares the template's GUID. It is parsed by
    // content, so info.bl of the blenders is read in the same way as info.json of the other
    // categories.
    const char *describingFile;
};

// The test rows carry a position in this array as their "kind", not the enum value. An added entry
// gets its rows through std::size, but shapePanels_data asks for categoryFolder(0), so Visual has
// to stay the first entry.
const CategoryKind kCategories[] = {
    { "Visual", "VisualTemplate", ZResource::VisualTemplates, "info.json" },
    { "Background", "BackgroundTemplate", ZResource::BackgroundTemplates, "info.json" },
    { "Effect", "EffectTemplate", ZResource::EffectTemplates, "info.json" },
    { "Frame", "FrameTemplate", ZResource::FrameTemplates, "info.json" },
    { "Blender", "BlenderTemplate", ZResource::BlenderTemplates, "info.bl" },
};

// Keys of an info.json whose values are paths relative to the template's own folder. namedTools
// skips a key that is absent or empty, since a template need not bring each tool.
const char *const kToolKeys[] = { "creator", "creatorOption", "editor", "attributeEditor" };

// The editors made in code at start, which templates name by their tool name.
bool isBuiltinEditor(const QString &name)
{
    // The match is exact, including case and the space in the second name. A value that matches is
    // not looked up as a file, while a misspelt one is taken for a file name and fails the test as
    // missing.
    return name == QLatin1String("ShapeEditor") || name == QLatin1String("Canvas Editor");
}

// The shipped library in the source tree.
QString sourceLibrary()
{
    // The variable names the tests folder, and the library is its sibling: /src/tests gives
    // /src/tests/../library, which absolutePath() shortens to /src/library. initTestCase checks
    // that the result holds a template library before anything is copied from it.
    const QByteArray tests = qgetenv("ZEKRA_TEST_SOURCE_DIR");
    return QDir(QFile::decodeName(tests) + QStringLiteral("/../library")).absolutePath();
}

// Gives an empty object when the file cannot be opened, is not valid JSON, or holds an array at
// the top. Callers find the failure through an empty object or an empty "guid". The package index
// and the shortcut list are arrays, so their tests parse the document themselves.
QJsonObject readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Every file and folder under root by relative path, with a digest of a file's bytes.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    // Keyed by path relative to root and sorted by QMap, so the key lists of two snapshots of the
    // same folder can be compared directly.
    QMap<QString, QByteArray> entries;
    // Hidden entries are asked for as well, since a stray hidden file written by the program would
    // otherwise go unnoticed. The dot entries are left out because they would lead the walk out of
    // the folder.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A folder has no bytes to digest, so it gets a fixed word. It still needs an entry, or an
        // added empty folder would not show up in the comparison.
        QByteArray digest("folder");
        if (!it.fileInfo().isDir()) {
            QFile file(path);
            digest = file.open(QIODevice::ReadOnly)
                ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                : QByteArray("unreadable");
        }
        entries.insert(QDir(root).relativeFilePath(path), digest);
    }
    return entries;
}

// Warnings printed while a check runs (QML errors of templates arrive as warnings).
QStringList g_warnings;
// The handler that was active before collectWarnings was installed. It receives each message
// afterwards and is put back by cleanupTestCase.
QtMessageHandler g_previousHandler = nullptr;

// Keeps the text of warnings and critical messages, then hands every message on, so the test
// output stays as it would be without this handler. It filters nothing by origin; libraryWarnings
// does that when a check asks for the result.
void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_warnings.append(message);
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

// One core serves the whole run: initTestCase starts it on the copied library, and the tests share
// its resource library. Qt Test runs the slots in the order of their declaration, and two of them
// rely on that: blenderRegions uses what templatesCreate gathered, and libraryUnchanged has to
// come last. The helpers stay outside the slots section, since Qt Test would run a void slot
// without parameters, such as addTemplateRows, as a test.
class tst_ZShippedLibrary : public QObject
{
    Q_OBJECT

private:
    QString categoryFolder(int kind) const
    {
        // kind is an index into kCategories and is not range-checked. The path is joined without a
        // separator, so templateFolder() has to end with a slash.
        return m_core.templateFolder() + QStringLiteral("systemLibrary/Template/") +
            QLatin1String(kCategories[kind].folder);
    }
    // The warnings collected since the last call that name a file of the library.
    QStringList libraryWarnings()
    {
        QStringList found;
        // Matching on the absolute path of the library copy keeps QML errors of template files,
        // which name their file, and drops messages that have nothing to do with the library.
        const QString root = QDir(m_core.templateFolder()).absolutePath();
        for (const QString &warning : qAsConst(g_warnings)) {
            if (warning.contains(root))
                found.append(warning);
        }
        // The whole list is emptied, including the messages that did not match, so each warning is
        // judged at most once. Tests that report warnings also clear the list at their start, so
        // that leftovers of an earlier test that stopped early are not blamed on them.
        g_warnings.clear();
        return found;
    }
    // One row per template folder of the categories, named "<category>/<folder>".
    void addTemplateRows()
    {
        // Needs the library copy in place, as the rows come from its folders. Qt Test calls the
        // data methods after initTestCase, so the copy exists by then. The columns must carry the
        // names and types that the QFETCH lines of the tests use.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("folder");
        for (int kind = 0; kind < int(std::size(kCategories)); ++kind) {
            const QDir dir(categoryFolder(kind));
            const QStringList folders =
                dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString &folder : folders) {
                const QString name =
                    QLatin1String(kCategories[kind].folder) + QLatin1Char('/') + folder;
                // A folder X of the Effect category becomes the row "Effect/X", with kind 2 and
                // the absolute path of the folder. The category in the name keeps rows apart and
                // lets a single template be picked on the command line.
                QTest::newRow(qPrintable(name)) << kind << dir.absoluteFilePath(folder);
            }
        }
    }

    ZekraCoreFixture m_core;
    // State of the library copy before the core started; libraryUnchanged compares against it.
    QMap<QString, QByteArray> m_before;
    // Filled by the blender rows of templatesCreate and read by blenderRegions. It is not cleared
    // between rows, which is what lets a second blender of the same region be noticed.
    QSet<int> m_blenderRegions;

private slots:
    void initTestCase()
    {
        // Stops with the path it looked in when the source folder is not set up, instead of
        // failing later with an empty library.
        QVERIFY2(QFileInfo(sourceLibrary() + QStringLiteral("/Template/systemLibrary")).isDir(),
                 qPrintable(sourceLibrary()));
        // Templates and resources are both put in place before the core starts, because the start
        // is what reads them.
        QVERIFY(m_core.installTemplateCopy(sourceLibrary() + QStringLiteral("/Template")));
        // The starter content of the user's resource folder, as the build copies it.
        const QString resources = sourceLibrary() + QStringLiteral("/Resource");
        QDirIterator it(resources, QDir::Files | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // The path below Resource is kept, so Packages/A/icon.png lands at Packages/A/icon.png
            // under the resource folder.
            const QString target = m_core.resourceFolder() + QDir(resources).relativeFilePath(file);
            // QFile::copy does not create folders, so the parent has to be made first. It also
            // refuses to replace an existing file, so the check on the copy fails if the target is
            // already there.
            QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
            QVERIFY(QFile::copy(file, target));
        }
        // Taken before the core starts, so that anything written during the start counts as a
        // change too.
        m_before = snapshot(m_core.templateFolder());
        QVERIFY(!m_before.isEmpty());
        // Installed before the start so that warnings printed while the library loads are
        // collected. The return value must be stored, or messages would no longer reach the
        // handler of Qt Test.
        g_previousHandler = qInstallMessageHandler(collectWarnings);
        QVERIFY(m_core.start());
        QVERIFY(resource().isInitialized());
        const QStringList warnings = libraryWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void cleanupTestCase()
    {
        // The core is stopped while the collecting handler is still active; only then is the
        // former handler put back.
        m_core.stop();
        qInstallMessageHandler(g_previousHandler);
    }

    // Each category folder has an index of the right kind word listing every template folder
    // once, and the library holds exactly the listed templates in the listed order.
    void categoryIndexes_data()
    {
        QTest::addColumn<int>("kind");
        for (int kind = 0; kind < int(std::size(kCategories)); ++kind)
            QTest::newRow(kCategories[kind].folder) << kind;
    }
    void categoryIndexes()
    {
        QFETCH(int, kind);
        const CategoryKind &category = kCategories[kind];
        const QDir dir(categoryFolder(kind));
        // Two sources are compared from here on: the index read straight from disk, and the
        // categories the running library built from it. The folders form a third, which has to
        // agree with the index in both directions.
        const QJsonObject index = readObject(dir.filePath(QStringLiteral("index.json")));
        QVERIFY2(!index.isEmpty(), "index.json is missing or not a JSON object");
        QCOMPARE(index.value(QStringLiteral("type")).toString(), QLatin1String(category.kindWord));

        // The GUIDs the template folders declare.
        QMap<QString, QString> folderOfGuid;
        const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &folder : folders) {
            // The describing file differs between categories, so its name comes from the table.
            const QJsonObject info =
                readObject(dir.filePath(folder + QLatin1Char('/') + category.describingFile));
            const QString guid = info.value(QStringLiteral("guid")).toString();
            QVERIFY2(!guid.isEmpty(), qPrintable(folder + QStringLiteral(" declares no GUID")));
            QVERIFY2(!folderOfGuid.contains(guid),
                     qPrintable(guid + QStringLiteral(" is declared twice")));
            // The folder has to bear the GUID that its describing file declares, letter for letter
            // and in the same case.
            QCOMPARE(folder, guid);
            folderOfGuid.insert(guid, folder);
        }

        // The index lists every folder once; the library loaded them in that order.
        ZCategorize *loaded = resource().templateCategory(category.category);
        QVERIFY(loaded);
        const QJsonArray subs = index.value(QStringLiteral("subs")).toArray();
        const QList<QObject *> loadedSubs = loaded->subCategorize();
        // Checked before the loop because loadedSubs.at(s) runs over the index's entries and would
        // go out of range if the library had loaded fewer sub-categories.
        QCOMPARE(loadedSubs.size(), subs.size());
        // Lives outside the loop over the sub-categories, so a template listed in two different
        // sub-categories is caught as well as one listed twice in the same one.
        QSet<QString> listed;
        for (int s = 0; s < subs.size(); ++s) {
            const QJsonObject sub = subs.at(s).toObject();
            auto *loadedSub = qobject_cast<ZSubCategorize *>(loadedSubs.at(s));
            QVERIFY(loadedSub);
            QCOMPARE(loadedSub->name(), sub.value(QStringLiteral("name")).toString());
            QStringList guids;
            const QJsonArray items = sub.value(QStringLiteral("items")).toArray();
            for (const QJsonValue &item : items) {
                const QString guid = item.toObject().value(QStringLiteral("guid")).toString();
                // This covers index entries without a folder. The opposite case, a folder without
                // an index entry, can only be judged once all sub-categories are read, and is
                // checked after the loop.
                QVERIFY2(folderOfGuid.contains(guid),
                         qPrintable(guid + QStringLiteral(" is listed but has no folder")));
                QVERIFY2(!listed.contains(guid),
                         qPrintable(guid + QStringLiteral(" is listed twice")));
                listed.insert(guid);
                guids.append(guid);
            }
            QStringList loadedGuids;
            const QList<QObject *> loadedItems = loadedSub->items();
            for (QObject *object : loadedItems) {
                auto *item = qobject_cast<ZAbstractCategorizeItem *>(object);
                QVERIFY(item);
                loadedGuids.append(item->guid());
            }
            // A comparison of lists, not of sets: with A, B in the index, a library that loaded B,
            // A fails.
            QCOMPARE(loadedGuids, guids);
        }
        for (const QString &guid : folderOfGuid.keys())
            QVERIFY2(listed.contains(guid),
                     qPrintable(guid + QStringLiteral(" has a folder but is not listed")));
    }

    // Every template makes its object of the right class through the create*ByGuid
    // operations, without a QML warning.
    void templatesCreate_data() { addTemplateRows(); }
    void templatesCreate()
    {
        // One row makes one object. It goes into "made" right after creation, before the checks,
        // because a failing check returns from the method and the object would otherwise be left
        // behind.
        QFETCH(int, kind);
        QFETCH(QString, folder);
        const CategoryKind &category = kCategories[kind];
        const QString guid = readObject(folder + QLatin1Char('/') + category.describingFile)
                                 .value(QStringLiteral("guid"))
                                 .toString();
        QVERIFY(!guid.isEmpty());
        // Only warnings printed from here on belong to this template.
        g_warnings.clear();
        ZResource &library = resource();
        std::unique_ptr<QObject> made;
        // Set for the categories whose objects carry the GUID of their template. It stays null for
        // a blender, so the comparison after the switch is skipped there.
        ZEditable *element = nullptr;
        switch (category.category) {
        case ZResource::VisualTemplates: {
            auto *visual =
                qobject_cast<ZSymbolVisual *>(library.createVisualByGuid(guid, QVariant()));
            // A result of another class has become null in the cast, so it is reported as "no
            // visual" just like a failed creation.
            made.reset(visual);
            QVERIFY2(visual, "no visual");
            const auto *tpl =
                qobject_cast<ZTemplate *>(library.findTemplate(category.category, guid));
            QVERIFY(tpl);
            // Both enums are turned into int so that the two sides of QCOMPARE have the same type.
            QCOMPARE(int(tpl->type()), int(ZTemplate::TT_VISUAL));
            // The shape editor edits shapes only.
            if (tpl->editor().toString() == QLatin1String("ShapeEditor"))
                QVERIFY2(qobject_cast<ZShape *>(visual),
                         "a template of the shape editor is no shape");
            element = visual;
            break;
        }
        case ZResource::BackgroundTemplates: {
            ZBackground *background = library.createBackgroundByGuid(guid, QVariant());
            made.reset(background);
            QVERIFY2(background, "no background");
            // Later steps, such as the copy test, read the settings of an element through its
            // attribute object, so an element without one is of no use.
            QVERIFY2(background->attribute(), "no attribute object");
            element = background;
            break;
        }
        case ZResource::EffectTemplates: {
            auto *effect =
                qobject_cast<ZSymbolEffect *>(library.createEffectByGuid(guid, QVariant()));
            made.reset(effect);
            QVERIFY2(effect, "no effect");
            QVERIFY2(effect->attribute(), "no attribute object");
            element = effect;
            break;
        }
        case ZResource::FrameTemplates: {
            auto *frame = qobject_cast<ZSymbolFrame *>(library.createFrameByGuid(guid, QVariant()));
            made.reset(frame);
            QVERIFY2(frame, "no frame");
            QVERIFY2(frame->attribute(), "no attribute object");
            // The frame type must lie within the enum's range from FT_ShapeFrame to
            // FT_RectangleFrame, both ends included.
            QVERIFY(frame->frameType() >= ZSymbolFrame::FT_ShapeFrame &&
                    frame->frameType() <= ZSymbolFrame::FT_RectangleFrame);
            element = frame;
            break;
        }
        case ZResource::BlenderTemplates: {
            ZBlender *blender = library.createBlenderByGuid(guid);
            made.reset(blender);
            QVERIFY2(blender, "no blender");
            // The check must come before the insert, since a set swallows a duplicate silently.
            QVERIFY2(!m_blenderRegions.contains(blender->blenderRegion()),
                     "two blenders cover the same region");
            m_blenderRegions.insert(blender->blenderRegion());
            break;
        }
        // Reached when an entry with a further category is added to kCategories without a case
        // here, so a new category cannot pass unchecked.
        default:
            QFAIL("unknown category");
        }
        if (element)
            QCOMPARE(element->guidTemplate(), guid);
        // The pickers show the template's icon.
        QVERIFY2(!QImage(folder + QStringLiteral("/icon.png")).isNull(), "no icon.png");
        // Asked for last, so that warnings from creating the object and from reading its
        // properties are both included.
        const QStringList warnings = libraryWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // The attribute values of a background, effect or frame survive a copy through its JSON
    // form (as saving and loading a document do): every attribute is of a type the document
    // keeps.
    void attributesSurviveCopy_data() { addTemplateRows(); }
    void attributesSurviveCopy()
    {
        // Three stages: change the values on a fresh element, clone it, then compare original and
        // copy by property name. Changing them first matters because a copy that lost an attribute
        // would show the default again, and with an unchanged original that loss would not be
        // seen.
        QFETCH(int, kind);
        QFETCH(QString, folder);
        const CategoryKind &category = kCategories[kind];
        if (category.category == ZResource::VisualTemplates ||
            category.category == ZResource::BlenderTemplates)
            QSKIP("visuals are checked by their own tests; page transitions keep no values");
        // The fixed file name is enough here: the blenders, which use info.bl, have been skipped
        // above.
        const QString guid = readObject(folder + QStringLiteral("/info.json"))
                                 .value(QStringLiteral("guid"))
                                 .toString();
        // The element belongs to this test and is destroyed at its end, also when a check fails.
        // The three create operations do not share a return type, hence the casts for effects and
        // frames.
        std::unique_ptr<ZEditable> element;
        if (category.category == ZResource::BackgroundTemplates)
            element.reset(resource().createBackgroundByGuid(guid, QVariant()));
        else if (category.category == ZResource::EffectTemplates)
            element.reset(
                qobject_cast<ZEditable *>(resource().createEffectByGuid(guid, QVariant())));
        else
            element.reset(
                qobject_cast<ZEditable *>(resource().createFrameByGuid(guid, QVariant())));
        QVERIFY(element);
        QObject *attributes = element->attribute();
        QVERIFY(attributes);
        // Every plain value is changed from its default first.
        const QMetaObject *meta = attributes->metaObject();
        QStringList names;
        // Starts behind the properties of QObject itself, so objectName is not touched. What is
        // left are the properties declared by the attribute object's own classes, including those
        // declared in QML.
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            QVariant value = property.read(attributes);
            // Goes by the type of the value just read, not by the declared type, so a QML var
            // property is treated according to what it holds. An Int of 5 becomes 8, a Double of
            // 0.5 becomes 0.75 and a Bool is inverted, so the new value differs from the old one.
            switch (value.userType()) {
            case QMetaType::Bool:
                value = !value.toBool();
                break;
            case QMetaType::Int:
                value = value.toInt() + 3;
                break;
            case QMetaType::Double:
                value = value.toDouble() + 0.25;
                break;
            case QMetaType::QString:
                value = value.toString() + QStringLiteral("x");
                break;
            case QMetaType::QColor:
                value = QColor(12, 34, 56, 78);
                break;
            case QMetaType::QPointF:
                value = value.toPointF() + QPointF(1.5, 2.5);
                break;
            case QMetaType::QVector2D:
                value = QVector2D(value.value<QVector2D>() + QVector2D(7, -8));
                break;
            case QMetaType::QUrl:
                // Points at a file that exists, the template's own icon, so an attribute that
                // loads its URL has a real picture to load.
                value = QUrl::fromLocalFile(folder + QStringLiteral("/icon.png"));
                break;
            default:
                // Continues the for loop, not the switch: a value of another type, such as a list
                // or an object, is neither written nor remembered for the comparison.
                continue;
            }
            // A refused write fails the test, so each property of the types above has to be
            // writable.
            QVERIFY(property.write(attributes, value));
            names.append(QString::fromLatin1(property.name()));
        }
        // The clone is a new object that the test has to delete, so it is owned from the start.
        std::unique_ptr<ZGrabObject> copy(element->clone());
        QVERIFY2(copy, "the element does not copy");
        auto *copied = qobject_cast<ZEditable *>(copy.get());
        QVERIFY(copied && copied->attribute());
        QCOMPARE(copied->guidTemplate(), guid);
        for (const QString &name : qAsConst(names)) {
            // Reads the value back from the original instead of keeping the one written. An
            // attribute that limits or adjusts its input is therefore compared by what it really
            // holds.
            const QVariant expected = attributes->property(qPrintable(name));
            const QVariant actual = copied->attribute()->property(qPrintable(name));
            QVERIFY2(actual == expected,
                     qPrintable(QStringLiteral("%1: %2 became %3")
                                    .arg(name, expected.toString(), actual.toString())));
        }
        // The stops of a gradient as well.
        const auto stops = [](QObject *object) {
            // Turns each stop into one text, so that a whole gradient compares as a list: a red
            // stop at 0.5 gives "0.5#ff0000". An object without a gradient model gives an empty
            // list, so elements without a gradient compare as equal.
            QStringList list;
            auto *model = qobject_cast<ZGradientModel *>(
                object->property("gradientModel").value<QObject *>());
            if (model) {
                for (const ZGradient *stop : model->gradientList())
                    list.append(QString::number(stop->position()) + stop->color().name());
            }
            return list;
        };
        QCOMPARE(stops(copied->attribute()), stops(attributes));
    }

    // The four regions of the blender each have their blender template.
    void blenderRegions()
    {
        // The set is gathered by the blender rows of templatesCreate, so this test needs that one
        // to have run before it in the same process; run alone, it compares with an empty set.
        // Equality of the sets means that no region is missing and none is there in addition.
        QCOMPARE(m_blenderRegions,
                 (QSet<int> { ZBlender::SOURCE1_OR_SOURCE2, ZBlender::SOURCE1_AND_SOURCE2,
                              ZBlender::SOURCE1_NOT_SOURCE2, ZBlender::SOURCE2_NOT_SOURCE1 }));
    }

    // The tools an "info.json" names are files of the library (or the code-made shape
    // editor), and the library hands them out for the template.
    void namedTools_data() { addTemplateRows(); }
    void namedTools()
    {
        // The check has two halves. The first reads the names from info.json and looks for the
        // files; the second asks the library for the tools, going by what the loaded template
        // reports, and checks that each tool is tied to this template or element.
        QFETCH(int, kind);
        QFETCH(QString, folder);
        const CategoryKind &category = kCategories[kind];
        if (category.category == ZResource::BlenderTemplates)
            QSKIP("page transitions name no tools");
        const QJsonObject info = readObject(folder + QStringLiteral("/info.json"));
        const QString guid = info.value(QStringLiteral("guid")).toString();
        for (const char *key : kToolKeys) {
            const QString value = info.value(QLatin1String(key)).toString();
            if (value.isEmpty())
                continue;
            // Only the "editor" key may name an editor made in code. The same word under another
            // key is still treated as a file name.
            if (qstrcmp(key, "editor") == 0 && isBuiltinEditor(value))
                continue;
            QVERIFY2(QFileInfo(folder + QLatin1Char('/') + value).isFile(),
                     qPrintable(QStringLiteral("%1 names the missing file %2").arg(key, value)));
        }
        const auto *tpl =
            qobject_cast<ZTemplate *>(resource().findTemplate(category.category, guid));
        QVERIFY(tpl);
        g_warnings.clear();
        // Only visuals are asked for a creator. The test for an existing file leaves out templates
        // that name none.
        if (category.category == ZResource::VisualTemplates && tpl->creator().isLocalFile() &&
            QFileInfo::exists(tpl->creator().toLocalFile())) {
            ZCreator *creator = resource().queryTemplateCreator(guid);
            QVERIFY2(creator, "the creator does not load");
            QCOMPARE(creator->guidTemplate(), guid);
        }
        // An editor counts as named either by its built-in name or by a file. The panel has no
        // built-in form, so only a file counts for it.
        const bool namesEditor = isBuiltinEditor(tpl->editor().toString()) ||
            (tpl->editor().isLocalFile() && QFileInfo::exists(tpl->editor().toLocalFile()));
        const bool namesPanel = tpl->attributeEditor().isLocalFile() &&
            QFileInfo::exists(tpl->attributeEditor().toLocalFile());
        // An element is made only when there is a tool to ask for, since both queries take the
        // element and not a GUID.
        if (namesEditor || namesPanel) {
            std::unique_ptr<ZEditable> element;
            if (category.category == ZResource::VisualTemplates)
                element.reset(
                    qobject_cast<ZEditable *>(resource().createVisualByGuid(guid, QVariant())));
            else if (category.category == ZResource::BackgroundTemplates)
                element.reset(resource().createBackgroundByGuid(guid, QVariant()));
            else if (category.category == ZResource::EffectTemplates)
                element.reset(
                    qobject_cast<ZEditable *>(resource().createEffectByGuid(guid, QVariant())));
            else
                element.reset(
                    qobject_cast<ZEditable *>(resource().createFrameByGuid(guid, QVariant())));
            QVERIFY(element);
            if (namesEditor) {
                ZEditor *editor = resource().queryTemplateEditor(element.get());
                QVERIFY2(editor, "the editor does not load");
                QCOMPARE(editor->guidTemplate(), guid);
            }
            if (namesPanel) {
                ZAttributeEditor *panel = resource().queryTemplateAttributeEditor(element.get());
                QVERIFY2(panel, "the attribute editor does not load");
                // The panel has to be aimed at the very element passed in, not merely at one of
                // the same template.
                QCOMPARE(panel->target(), element.get());
            }
        }
        const QStringList warnings = libraryWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // Every shape template (those edited by the shape editor) and the built-in shape group
    // get the shape attribute panel, aimed at the shape, with the fill part only for shapes
    // that can be filled and the arrow heads only for open lines.
    void shapePanels_data()
    {
        QTest::addColumn<QString>("guid");
        // The shape group is built in and has no row of its own in the walk over the folders, so
        // it is added by hand.
        QTest::newRow("shape group") << ZResource::defaltShapeGroup();
        const QDir dir(categoryFolder(0));
        for (const QString &folder : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QJsonObject info =
                readObject(dir.filePath(folder) + QStringLiteral("/info.json"));
            if (info.value(QStringLiteral("editor")).toString() == QLatin1String("ShapeEditor"))
                QTest::newRow(qPrintable(folder)) << info.value(QStringLiteral("guid")).toString();
        }
    }
    void shapePanels()
    {
        // The shape comes from its GUID without creation arguments, so its geometry is in the
        // default state when the panel is judged.
        QFETCH(QString, guid);
        g_warnings.clear();
        std::unique_ptr<ZStyleShape> shape(
            qobject_cast<ZStyleShape *>(resource().createVisualByGuid(guid, QVariant())));
        QVERIFY(shape);
        // The cast to the shape panel's class is the real check: another kind of attribute editor,
        // or none, gives null.
        auto *panel = qobject_cast<ZShapeAttributeEditor *>(
            resource().queryTemplateAttributeEditor(shape.get()));
        QVERIFY2(panel, "no shape attribute panel");
        QCOMPARE(panel->target(), shape.get());
        // Both parts are found by their objectName in the QML of the panel, at any depth, so those
        // names must not change there alone.
        auto *fill = panel->findChild<QQuickItem *>(QStringLiteral("fillColumn"));
        auto *arrows = panel->findChild<QQuickItem *>(QStringLiteral("arrowRow"));
        QVERIFY(fill && arrows);
        ZGeometry *geometry = shape->geometry();
        QVERIFY(geometry);
        // Each part is compared with the geometry rather than with a fixed value, so one test
        // serves all shapes. A closed, fillable rectangle needs the fill part shown and the arrow
        // heads hidden; an open line that takes no fill needs the reverse.
        QCOMPARE(fill->isVisible(), geometry->enableFill());
        QCOMPARE(arrows->isVisible(), !geometry->isClosed());
        // Done while the shape still exists, as the unique_ptr deletes it when the method returns.
        resource().unbindingAttributeEditor(shape.get());
        const QStringList warnings = libraryWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // Every QML file of the library compiles; a template's own tool files make their tool.
    void qmlFilesCompile_data()
    {
        QTest::addColumn<QString>("path");
        const QString root = m_core.templateFolder();
        // Walks the whole library copy, so files shared by several templates are compiled as well
        // as those inside the template folders.
        QDirIterator it(root, QStringList { QStringLiteral("*.qml") }, QDir::Files,
                        QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext())
            files.append(it.next());
        // The iterator promises no order; sorting keeps the sequence of rows the same from run to
        // run.
        files.sort();
        for (const QString &file : qAsConst(files))
            QTest::newRow(qPrintable(QDir(root).relativeFilePath(file))) << file;
    }
    void qmlFilesCompile()
    {
        QFETCH(QString, path);
        QQmlComponent component(m_core.engine(), QUrl::fromLocalFile(path));
        // A component that is still loading is not ready either, but a local file is loaded at
        // once by default, so false here means an error, and errorString() tells where.
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        const QString name = QFileInfo(path).fileName();
        // The file name decides which class the tool must have. For a file of any other name the
        // result is null and compiling it is the whole check.
        const char *expected = name == QLatin1String("creator.qml") ? "ZCreator"
            : name == QLatin1String("creatorOption.qml")            ? "ZCreatorOption"
            : name == QLatin1String("editor.qml")                   ? "ZEditor"
            : name == QLatin1String("attributeEditor.qml")          ? "ZAttributeEditor"
                                                                    : nullptr;
        // Files in the common folder are compiled but not created, even if they bear the name of a
        // tool.
        if (!expected || path.contains(QStringLiteral("/systemLibrary/common/")))
            return;
        std::unique_ptr<QObject> tool(component.create());
        QVERIFY2(tool, qPrintable(component.errorString()));
        // inherits() looks for the class name along the whole chain of base classes. This is
        // needed because an object made from QML can have a generated class of its own on top of
        // the C++ one.
        QVERIFY2(tool->inherits(expected), expected);
    }

    // The templates under the GUIDs the program names, with the attributes their callers
    // read or write.
    void fixedTemplates_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QStringList>("attributes");
        // Plain int copies of the enum values, because a value streamed into a row has to have
        // exactly the type of its column.
        const int visual = ZResource::VisualTemplates;
        const int background = ZResource::BackgroundTemplates;
        const int frame = ZResource::FrameTemplates;
        QTest::newRow("rectangle")
            << visual << "D81B7313-B027-46CE-8C77-933B38A28ACF" << QStringList();
        QTest::newRow("polygon") << visual << "914A4E9F-ECB8-435F-90F6-B616A7439D01"
                                 << QStringList();
        QTest::newRow("line") << visual << "8323E3AF-9370-4267-9DC1-1AEF9AAF4762" << QStringList();
        QTest::newRow("image") << visual << "4506ffff-c4aa-4859-944d-33c3dcecce1c"
                               << QStringList { "file" };
        QTest::newRow("text") << visual << "E3A8277A-EA47-455C-91CC-009E17A5B036"
                              << QStringList { "text", "font", "color" };
        QTest::newRow("plain text")
            << visual << "C29DAF42-83A3-476C-A223-F73BD5062D91"
            << QStringList { "text", "font", "color", "letterSpace", "lineSpace" };
        QTest::newRow("text shape")
            << visual << "E177B410-8950-48FC-9A32-C8E0DCA9D385" << QStringList { "text", "font" };
        QTest::newRow("3D") << visual << "AEA901FD-FD60-4CE7-B439-99BEE4E086E6"
                            << QStringList { "texture" };
        // The chart templates' tables and the settings their shared panel edits.
        const QStringList chart { "rows",
                                  "cols",
                                  "data",
                                  "dataPalette",
                                  "legendStyle",
                                  "swapRowCol",
                                  "dataControlMode",
                                  "dataControlFactor",
                                  "explodeDistance",
                                  "textColor",
                                  "fontScaleFactor" };
        QTest::newRow("pie chart")
            << visual << "B62D1430-A4D2-465F-B68A-5EDEFFA8D68A"
            << chart + QStringList { "radius",      "startAngle", "donutWidth", "pieStyle",
                                     "sectorStyle", "labelStyle", "depth",      "angle" };
        QTest::newRow("bar chart") << visual << "7B4B524C-4F25-4304-99D2-1AD8716D7257" << chart;
        QTest::newRow("spline chart") << visual << "F0B2E0C5-0906-433E-B5E6-01BE078F22A6" << chart;
        QTest::newRow("background none")
            << background << "318D064C-ACC8-4BBA-84C9-F8B48EF6170D" << QStringList();
        QTest::newRow("background colour")
            << background << "EA843419-44BB-4DF5-8E4F-BE53AE99D1A4" << QStringList { "color" };
        QTest::newRow("background gradient")
            << background << "BA5F4F01-6006-4DD6-8E90-B98EEBC1BEB8"
            << QStringList { "gradientStyle", "gradientAngle", "colorsIndent", "location",
                             "gradientModel" };
        QTest::newRow("background picture")
            << background << "F1810F8C-D078-4767-89D1-3B172A25AD04"
            << QStringList { "pagePictureSource", "fillStyle",  "enableColorOverlay",
                             "overlayColor",      "enableBlur", "blurLength",
                             "enableBlurLock" };
        QTest::newRow("photo frame")
            << frame << "D05478DA-8C2C-47A9-B726-CD2B98186FC2"
            << QStringList { "frame",      "maskFrame",    "borderLeft", "borderRight",
                             "borderTop",  "borderBottom", "tileMode",   "hue",
                             "saturation", "lightness",    "opacity",    "borderScale",
                             "colour",     "sourceOrderUp" };
        QTest::newRow("mask frame") << frame << "E6D23673-F204-45B8-990D-19A04B7680C9"
                                    << QStringList { "image", "opacity", "mode", "reverse" };
        // The effects that the symbol merge tool sets up.
        const int effect = ZResource::EffectTemplates;
        QTest::newRow("texture effect")
            << effect << "EC091909-A114-4120-B6EF-60E653FB4C4F" << QStringList { "image" };
        QTest::newRow("curve morph effect") << effect << "AF5128F2-7DC9-4DF9-85B6-CB842AF27AA8"
                                            << QStringList { "controlPoints", "repeat" };
        QTest::newRow("curve tile effect") << effect << "A8671F4D-991D-478E-82BF-F49FF580FF63"
                                           << QStringList { "controlPoints", "tileCount" };
    }
    void fixedTemplates()
    {
        QFETCH(int, category);
        QFETCH(QString, guid);
        QFETCH(QStringList, attributes);
        ZResource &library = resource();
        // Looked up first, so a missing template is reported as such and not as a failed creation.
        QVERIFY2(library.findTemplate(ZResource::TemplateCategory(category), guid),
                 "the library has no template of that GUID");
        std::unique_ptr<ZEditable> element;
        if (category == ZResource::VisualTemplates)
            element.reset(qobject_cast<ZEditable *>(library.createVisualByGuid(guid, QVariant())));
        else if (category == ZResource::BackgroundTemplates)
            element.reset(library.createBackgroundByGuid(guid, QVariant()));
        else if (category == ZResource::EffectTemplates)
            element.reset(qobject_cast<ZEditable *>(library.createEffectByGuid(guid, QVariant())));
        else
            element.reset(qobject_cast<ZEditable *>(library.createFrameByGuid(guid, QVariant())));
        QVERIFY(element);
        QObject *attribute = element->attribute();
        // An empty list asks for nothing but a template that can be created, so the attribute
        // object is not required there. The GUID-specific checks below are reached only by rows
        // that list attributes.
        if (attributes.isEmpty())
            return;
        QVERIFY(attribute);
        // property() gives an invalid QVariant for a name the object does not have, so a renamed
        // attribute is reported by its old name.
        for (const QString &name : qAsConst(attributes))
            QVERIFY2(attribute->property(qPrintable(name)).isValid(), qPrintable(name));

        // Some templates are used for more than plain attributes, so their behaviour is checked
        // too, chosen by GUID. A gradient needs at least two stops, a start and an end.
        if (guid == QLatin1String("BA5F4F01-6006-4DD6-8E90-B98EEBC1BEB8")) {
            auto *model = qobject_cast<ZGradientModel *>(
                attribute->property("gradientModel").value<QObject *>());
            QVERIFY(model);
            QVERIFY(model->gradientList().size() >= 2);
        } else if (guid == QLatin1String("F1810F8C-D078-4767-89D1-3B172A25AD04")) {
            // Locking makes the blur lengths equal.
            attribute->setProperty("blurLength", QPointF(12, 30));
            // A function written in QML takes its arguments as QVariant, so the bool has to be
            // wrapped to match the signature. The lengths are set to 12 and 30 beforehand because
            // equal values could not show that locking did anything.
            QVERIFY(QMetaObject::invokeMethod(attribute, "changeLockState",
                                              Q_ARG(QVariant, QVariant(true))));
            QCOMPARE(attribute->property("enableBlurLock").toBool(), true);
            // The first length wins: 12 and 30 become 12 and 12.
            QCOMPARE(attribute->property("blurLength").toPointF(), QPointF(12, 12));
            QVERIFY(QMetaObject::invokeMethod(attribute, "changeLockState",
                                              Q_ARG(QVariant, QVariant(false))));
            QCOMPARE(attribute->property("enableBlurLock").toBool(), false);
        } else if (guid == QLatin1String("D05478DA-8C2C-47A9-B726-CD2B98186FC2")) {
            auto *frame = qobject_cast<ZSymbolFrame *>(element.get());
            QCOMPARE(frame->frameType(), int(ZSymbolFrame::FT_PhotoFrame));
            QVariant scale;
            // The result of a QML function arrives as a QVariant too and is converted afterwards.
            // It must be above zero, which also rules out a function that returns nothing, since
            // that converts to 0.
            QVERIFY(QMetaObject::invokeMethod(frame, "getDefaultBorderScale",
                                              Q_RETURN_ARG(QVariant, scale)));
            QVERIFY(scale.toDouble() > 0);
            // The default border picture is shipped with the template.
            const QUrl picture = attribute->property("frame").toUrl();
            // The picture has to be a file on disk; a web address or an empty URL fails at
            // isLocalFile() already.
            QVERIFY2(picture.isLocalFile() && QFileInfo(picture.toLocalFile()).isFile(),
                     qPrintable(picture.toString()));
        } else if (guid == QLatin1String("E6D23673-F204-45B8-990D-19A04B7680C9")) {
            QCOMPARE(qobject_cast<ZSymbolFrame *>(element.get())->frameType(),
                     int(ZSymbolFrame::FT_MaskFrame));
            const QUrl picture = attribute->property("image").toUrl();
            QVERIFY2(picture.isLocalFile() && QFileInfo(picture.toLocalFile()).isFile(),
                     qPrintable(picture.toString()));
        }
    }

    // A new stage gets the default background, and a page gets the shipped page panel.
    void stageDefaults()
    {
        g_warnings.clear();
        // Made directly and not through the library, to show that the stage fetches its default
        // background by itself.
        std::unique_ptr<ZStage> stage(new ZStage);
        QVERIFY(stage->background());
        QCOMPARE(stage->background()->guidTemplate(), resource().defaltBackground());
        ZAttributeEditor *panel = resource().queryTemplateAttributeEditor(stage.get());
        QVERIFY2(panel, "the page attribute editor does not load");
        // Compares only the start of the name, because a class made from QML may have a generated
        // suffix behind its base name.
        QVERIFY(QString::fromLatin1(panel->metaObject()->className())
                    .startsWith(QLatin1String("ZPageAttributeEditor")));
        QCOMPARE(panel->target(), stage.get());
        // The panel has to bring a height of its own, as nothing here gives it a size.
        QVERIFY(panel->implicitHeight() > 0);
        const QStringList warnings = libraryWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // The starter package of frames loads, and its entries read as photo frames and masks
    // whose pictures are there.
    void starterFrames()
    {
        const QString guid = QStringLiteral("6D48150A-2D7D-4446-9D19-547CE85848B4");
        const ZResourcePackage *package = resource().findPackageByGuid(guid);
        QVERIFY(package);
        // A package can be of several types at once; this one has to be both.
        QVERIFY(package->isType(ZResource::PT_PhotoFrame) &&
                package->isType(ZResource::PT_MaskFrame));
        const QDir folder(package->resUrl().toLocalFile());
        // Each kind is a folder of the package with its own index.json, whose "type" has to equal
        // the folder name.
        for (const char *kind : { "PhotoFrame", "MaskFrame" }) {
            const QDir category(folder.filePath(QLatin1String(kind)));
            const QJsonObject index = readObject(category.filePath(QStringLiteral("index.json")));
            QCOMPARE(index.value(QStringLiteral("type")).toString(), QLatin1String(kind));
            int entries = 0;
            for (const QJsonValue &sub : index.value(QStringLiteral("subs")).toArray()) {
                for (const QJsonValue &value :
                     sub.toObject().value(QStringLiteral("items")).toArray()) {
                    // A changeable copy, since the item's serialize() takes the entry together
                    // with a flag for the direction; true is the reading one. The folder is passed
                    // along so that picture names can be resolved against it.
                    QJsonObject entry = value.toObject();
                    QUrl image;
                    if (qstrcmp(kind, "PhotoFrame") == 0) {
                        ZPhotoFrameItem item;
                        item.serialize(entry, true, category);
                        // Accepts -1 to 4. All four border widths must be above zero as well, so
                        // an entry whose borders were not read fails.
                        QVERIFY2(item.tileMode() >= -1 && item.tileMode() < 5, "no photo frame");
                        QVERIFY(item.left() > 0 && item.right() > 0 && item.top() > 0 &&
                                item.bottom() > 0);
                        // The mask is optional, but if one is named, its file has to exist.
                        if (!item.mask().isEmpty())
                            QVERIFY(QFileInfo(item.mask().toLocalFile()).isFile());
                        image = item.image();
                    } else {
                        ZMaskFrameItem item;
                        item.serialize(entry, true, category);
                        image = item.image();
                    }
                    // The picture is decoded, not merely looked up: a damaged file gives an image
                    // of width 0.
                    QVERIFY2(image.isLocalFile() && QImage(image.toLocalFile()).width() > 0,
                             qPrintable(image.toString()));
                    ++entries;
                }
            }
            // Counted for each kind separately, so an index that reads as empty cannot pass by
            // skipping the loops.
            QVERIFY(entries >= 3);
        }
    }

    // The packages index lists every shipped package folder once, and every listed package
    // loads.
    void packagesIndex()
    {
        // Index and folders are read from the source tree, while the lookup at the end asks the
        // running library, which loaded the copy.
        const QDir packages(sourceLibrary() + QStringLiteral("/Resource/Packages"));
        QFile file(packages.filePath(QStringLiteral("index.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonDocument index = QJsonDocument::fromJson(file.readAll());
        QVERIFY(index.isArray());
        QStringList listed;
        for (const QJsonValue &entry : index.array())
            listed << entry.toObject().value(QStringLiteral("guid")).toString();
        QStringList folders = packages.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QStringList sorted = listed;
        sorted.sort();
        folders.sort();
        // Sorting makes the order irrelevant, yet duplicates still count: A, A, B in the index
        // does not equal the folders A, B.
        QCOMPARE(sorted, folders);
        for (const QString &guid : qAsConst(listed))
            QVERIFY2(resource().findPackageByGuid(guid), qPrintable(guid));
    }

    // The starter package: document templates whose main stage and further stages load,
    // collected symbols, backgrounds and effect groups that load, photo frames and shape
    // styles, each with its icon.
    void starterPackage()
    {
        g_warnings.clear();
        const QString guid = QStringLiteral("5A7E0C3D-1B2F-4C8E-9D41-6E2B7F0A9C15");
        ZResourcePackage *package = resource().findPackageByGuid(guid);
        QVERIFY(package);
        QVERIFY(!package->name().isEmpty());
        // The package has an icon of its own, apart from those of its items.
        QVERIFY(QFileInfo(package->resUrl().toLocalFile() + QStringLiteral("/icon.png")).isFile());
        ZResource &library = resource();

        // The items of the package's default sub-category of a category, each with an icon.
        const auto items = [](ZCategorize *category) {
            // Goes through all sub-categories and keeps only items whose icon can be decoded. An
            // item without one is left out and named in a warning, so the counts below are counts
            // of items with icons. A missing category gives an empty list instead of a crash. The
            // list does not own the items.
            QList<ZAbstractCategorizeItem *> found;
            if (!category)
                return found;
            for (ZSubCategorize *sub : category->subCategorizeList()) {
                for (ZAbstractCategorizeItem *item : sub->itemList()) {
                    if (!QImage(item->icon().toLocalFile()).isNull())
                        found << item;
                    else
                        qWarning() << "no icon:" << item->guid() << item->icon();
                }
            }
            return found;
        };

        // Document templates: each makes a template whose main stage and further stages load.
        QVERIFY(package->isType(ZResource::PT_DocumentTemplate));
        const QList<ZAbstractCategorizeItem *> templates =
            items(package->documentTemplateCategorize());
        QCOMPARE(templates.size(), 3);
        for (ZAbstractCategorizeItem *item : templates) {
            // Each object made by GUID is owned by the test, whereas the items it came from stay
            // with the package.
            std::unique_ptr<ZDocumentTemplate> docTemplate(
                library.createDocumentTemplateByGuid(item->guid()));
            QVERIFY(docTemplate);
            // The main stage is reached by the GUID in the document template, the further ones by
            // the sub-category it names, so both links are followed here.
            std::unique_ptr<ZStage> main(library.createStageByGuid(docTemplate->guidMainStage()));
            QVERIFY2(main, qPrintable(item->guid()));
            QVERIFY(!main->symbolChildren().isEmpty());
            ZSubCategorize *stages = package->stageCategorize()->querySubCategorize(
                docTemplate->guidStageSubCategorize());
            QVERIFY(stages);
            // The size check also protects the call to last() that follows, which needs a list
            // that is not empty.
            QVERIFY2(stages->itemList().size() >= 2, "a template without further stages");
            // The main stage is itself a member of the sub-category and has to be its last entry;
            // with two entries there is thus one further stage.
            QCOMPARE(stages->itemList().last()->guid(), docTemplate->guidMainStage());
            for (ZAbstractCategorizeItem *stageItem : stages->itemList()) {
                QVERIFY2(!QImage(stageItem->icon().toLocalFile()).isNull(),
                         qPrintable(stageItem->icon().toString()));
                std::unique_ptr<ZStage> stage(library.createStageByGuid(stageItem->guid()));
                QVERIFY2(stage, qPrintable(stageItem->guid()));
                // A stage that loaded without its size would have no area to show.
                QVERIFY(stage->width() > 0 && stage->height() > 0);
            }
        }

        // Symbols, backgrounds and effect groups are made again from their files.
        const QList<ZAbstractCategorizeItem *> symbols = items(package->symbolCategorize());
        QVERIFY(symbols.size() >= 5);
        for (ZAbstractCategorizeItem *item : symbols) {
            std::unique_ptr<ZSymbol> symbol(library.createSymbolByGuid(item->guid()));
            // The visual is checked as well, since a symbol could be made although the template of
            // its visual was not found.
            QVERIFY2(symbol && symbol->visual(), qPrintable(item->guid()));
        }
        const QList<ZAbstractCategorizeItem *> backgrounds = items(package->backgroundCategorize());
        QVERIFY(backgrounds.size() >= 3);
        for (ZAbstractCategorizeItem *item : backgrounds) {
            std::unique_ptr<ZBackground> background(library.createBackgroundByGuid(item->guid()));
            QVERIFY2(background && background->attribute(), qPrintable(item->guid()));
        }
        const QList<ZAbstractCategorizeItem *> effects = items(package->effectCategorize());
        QVERIFY(effects.size() >= 3);
        for (ZAbstractCategorizeItem *item : effects) {
            std::unique_ptr<ZSymbolEffectGroup> group(
                library.createEffectGroupByGuid(item->guid()));
            // A group that loaded without any effect counts as a failure.
            QVERIFY2(group && !group->isEmpty(), qPrintable(item->guid()));
        }
        QVERIFY(items(package->photoFrameCategorize()).size() >= 2);
        QVERIFY(items(package->shapeStyleCategorize()).size() >= 3);

        // Nothing in the package names a file outside it.
        QDirIterator it(package->resUrl().toLocalFile(), { QStringLiteral("*.json") }, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile json(it.next());
            QVERIFY(json.open(QIODevice::ReadOnly));
            // Searches the raw bytes for the scheme of a file URL, so a path stored in any field
            // of any JSON file is found without knowing the format.
            QVERIFY2(!json.readAll().contains("file:"), qPrintable(json.fileName()));
        }
        const QStringList warnings = libraryWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // The page-size presets: every group and preset of the file is taken, titles are unique
    // within a group, and every preset gives a page the new-document dialog accepts.
    void documentSizes()
    {
        QFile file(sourceLibrary() + QStringLiteral("/Resource/documentSizeTemplate.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray groups = QJsonDocument::fromJson(file.readAll()).array();
        // The file is parsed here a second time, independently of the library, so that a group or
        // preset dropped by the library shows up as a difference in the counts.
        const QVariantList read = resource().documentSizeTemplate();
        QVERIFY(read.size() >= 4);
        QCOMPARE(read.size(), groups.size());
        for (int g = 0; g < read.size(); ++g) {
            const QVariantMap group = read.at(g).toMap();
            const QStringList names = group.value(QStringLiteral("itemsName")).toStringList();
            const QVariantMap params = group.value(QStringLiteral("itemsParams")).toMap();
            QCOMPARE(names.size(),
                     groups.at(g).toObject().value(QStringLiteral("template")).toArray().size());
            // The parameters are a map keyed by title, so two presets of the same title fall
            // together: three names with one repeated give only two entries, and the sizes differ.
            QCOMPARE(params.size(), names.size());
            for (const QString &name : names) {
                const QVariantMap preset = params.value(name).toMap();
                const int measure = preset.value(QStringLiteral("measure")).toInt();
                const double ppi = preset.value(QStringLiteral("ppi")).toDouble();
                // Pixels per unit, indexed by "measure": 0 is pixels, 1 inches, 2 centimetres, 3
                // millimetres. A width of 210 with measure 3 at 300 ppi gives 210 * 300 / 25.4,
                // about 2480 pixels.
                const double perUnit[] = { 1, ppi, ppi / 2.54, ppi / 25.4 };
                // Must stand before the loop, which uses measure as an index into the four
                // factors. A missing ppi reads as 0 and fails here too.
                QVERIFY2(measure >= 0 && measure <= 3 && ppi > 0, qPrintable(name));
                for (const char *side : { "width", "height" }) {
                    const double pixels =
                        preset.value(QLatin1String(side)).toDouble() * perUnit[measure];
                    // The limits apply to the size in pixels after conversion: 30 inches at 300
                    // ppi make 9000 pixels and are refused.
                    QVERIFY2(pixels >= 1 && pixels <= 8000, qPrintable(name));
                }
            }
        }
    }

    // The shortcut list: an array of objects with two texts, each shortcut once and a key
    // sequence Qt reads.
    void shortcutList()
    {
        QFile file(sourceLibrary() + QStringLiteral("/Resource/shortcut.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonDocument list = QJsonDocument::fromJson(file.readAll());
        QVERIFY(list.isArray());
        // A lower bound, so that shortcuts can be added freely while a list cut short is noticed.
        QVERIFY(list.array().size() >= 40);
        QSet<QString> shortcuts;
        for (const QJsonValue &value : list.array()) {
            const QJsonObject entry = value.toObject();
            const QString operate = entry.value(QStringLiteral("operate")).toString();
            const QString shortcut = entry.value(QStringLiteral("shortcut")).toString();
            QVERIFY(!operate.isEmpty());
            QVERIFY2(!shortcuts.contains(shortcut), qPrintable(shortcut));
            shortcuts.insert(shortcut);
            const QKeySequence keys(shortcut);
            // Exactly one key combination is allowed. An empty text gives a count of 0 and a
            // sequence of two strokes gives 2, so both fail before keys[0] is read. A key name Qt
            // does not know gives Key_unknown.
            QVERIFY2(keys.count() == 1 && keys[0] != Qt::Key_unknown, qPrintable(shortcut));
        }
    }

    // Nothing the program did wrote into the shipped library: no index rewritten, no folder
    // or file added.
    void libraryUnchanged()
    {
        // Has to remain the last slot, so that the work of all the tests before it is covered. The
        // core is still running at this point.
        const QMap<QString, QByteArray> after = snapshot(m_core.templateFolder());
        // Added and removed entries are found here; the loop then compares the digests to find
        // files whose content changed, and names the first one.
        QCOMPARE(after.keys(), m_before.keys());
        for (auto it = m_before.cbegin(); it != m_before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a source file and not
// in a header; the included name has to follow the name of this source file.
ZEKRA_TEST_MAIN(tst_ZShippedLibrary)
#include "tst_zshippedlibrary.moc"
