/*
 * Writes to disk the folders, QML and index files that the program's library reads: templates,
 * packages, favourites, map files, fonts and page-size presets. Template writers go through
 * addTemplate(), which puts a template's own files in place before the category index names it;
 * the favourite writers that list their item do so last for the same reason. Steps are chained so
 * that the first failure stops the rest and gives false or an empty path, leaving what was already
 * written. The writers of collected items and decoration packages also create live objects through
 * resource(), so the templates they use must be available there first.
 */
#include "ZTestTemplateLibrary.h"

#include "ZTestFiles.h"

#include "document/ZGrabObject.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "document/arguments/ZString.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSettings>
#include <QUrl>

#include <memory>

namespace {

// Indexed by Category, like the kind words below, so both arrays must keep the order of that enum.
// A name here serves twice: as the category's folder under systemLibrary/Template and as the
// "name" entry of its index.
const char *const kCategoryNames[] = { "Visual", "Background", "Effect", "Frame", "Blender" };
// The kind words of the category indexes ("Effect" alone would name a category of collected
// effect groups).
const char *const kCategoryKinds[] = { "VisualTemplate", "BackgroundTemplate", "EffectTemplate",
                                       "FrameTemplate", "BlenderTemplate" };

// QSaveFile writes to a temporary file and puts it in place on commit(), so a reader finds either
// the old content or the complete new one. A short write returns before the commit and leaves an
// existing file as it was. The folder must exist already; the callers make it first.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

// Each argument is copied only when it is given, so a call that passes just level changes the
// level and leaves the label at "visual". There is no argument for fill, which keeps its default
// until the attribute itself is set.
const char kVisualQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZSymbolVisual {
    id: root
    width: 100
    height: 80
    editorRect: Qt.rect(0, 0, width, height)
    function onSetArgs(args) {
        if (args.label !== undefined)
            attr.label = args.label
        if (args.level !== undefined)
            attr.level = args.level
    }
    ZAttribute {
        id: attr
        property string label: "visual"
        property real level: 1
        property color fill: "#ff0000"
    }
}
)";

// Here text is a plain string property. The text style template further down holds a ZString
// object under the same name, and code that casts the property to ZString works only with that
// one.
const char kTextVisualQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZSymbolVisual {
    width: 120
    height: 30
    editorRect: Qt.rect(0, 0, width, height)
    function onSetArgs(args) {
        if (args.text !== undefined)
            attr.text = args.text
    }
    ZAttribute {
        id: attr
        property string text: "text"
    }
}
)";

// The marker %1 becomes the frame type and %2 the default border, both filled in by
// addStandardTemplates(). The QML must hold no other percent sign followed by a digit, because
// arg() would take it for a marker and put the values in the wrong places.
const char kFrameQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZSymbolFrame {
    width: 110
    height: 90
    frameType: %1
    isValidFrame: true
    function onSetArgs(args) {
        if (args.border !== undefined)
            attr.border = args.border
    }
    ZAttribute {
        id: attr
        property real border: %2
    }
}
)";

// One value of arg() replaces each occurrence of its marker, so the name given for %2 becomes the
// argument, the attribute and the property declaration at once. With "strength" and "0.5" the last
// part reads "property real strength: 0.5", and onSetArgs looks for args.strength. The marker %1
// must be the word true or false.
const char kEffectQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZSymbolEffect {
    width: 100
    height: 80
    tranformational: %1
    function onSetArgs(args) {
        if (args.%2 !== undefined)
            attr.%2 = args.%2
    }
    ZAttribute {
        id: attr
        property real %2: %3
    }
}
)";

const char kBackgroundQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZBackground {
    width: 1600
    height: 1000
    ZAttribute {
        property color color: "#ffffff"
    }
}
)";

// The white stop at 0 and the black stop at 1 are added by calls when the model completes, not by
// property values, so they are not there while the object is still being built.
const char kGradientBackgroundQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZBackground {
    width: 1600
    height: 1000
    ZAttribute {
        property ZGradientModel gradientModel: ZGradientModel {
            Component.onCompleted: {
                addGradient(0, "#ffffff")
                addGradient(1, "#000000")
            }
        }
    }
}
)";

// A missing source counts as 0, and a source given twice is counted once: sources with 2 and 3
// children give 5, while the same source of 3 children in both places gives 3. As a binding, the
// number follows the children as they come and go.
const char kBlenderQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZBlenderBase {
    property int heldSymbols: (source1 ? source1.children.length : 0)
        + (source2 && source2 !== source1 ? source2.children.length : 0)
}
)";

// Writes an INI file with one group "INFO"; entries whose value is a null text are left out.
bool writeInfoIni(const QString &path, const QList<QPair<QString, QVariant>> &entries)
{
    // QSettings would merge the new entries into an existing file, so keys of an earlier write
    // that are no longer given would survive without this removal.
    QFile::remove(path);
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("INFO"));
    for (const auto &entry : entries) {
        // Null and empty texts differ here: QString() leaves the key out, while an empty but
        // non-null text is written with an empty value. Values of other types, such as false or 0,
        // are written as they are.
        if (entry.second.type() == QVariant::String && entry.second.toString().isNull())
            continue;
        settings.setValue(entry.first, entry.second);
    }
    settings.endGroup();
    // Writes the file now, so that status() on the next line tells whether the writing worked and
    // the caller can read the file at once.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// Writes the favourite's "info.ini" and lists it in its category.
bool finishFavorite(const QString &categoryFolder, const QString &kindWord, const QString &subName,
                    int type, const QString &guid)
{
    // The folder and its favourite file come from the caller. The listing follows info.ini, so the
    // index names the favourite only once its description exists.
    const QString folder = categoryFolder + QLatin1Char('/') + guid;
    return writeInfoIni(folder + QStringLiteral("/info.ini"),
                        { { QStringLiteral("type"), type },
                          { QStringLiteral("categorize"), subName },
                          { QStringLiteral("guid"), guid },
                          { QStringLiteral("name"), QStringLiteral("Collected ") + guid } }) &&
        ZTestTemplateLibrary::listInCategory(categoryFolder, kindWord, subName, guid);
}

} // namespace

// Made absolute at once, so a later change of the working directory does not move the library.
ZTestTemplateLibrary::ZTestTemplateLibrary(const QString &templateFolder)
    : m_root(QDir(templateFolder).absolutePath())
{ }

QString ZTestTemplateLibrary::categoryFolder(Category category) const
{
    return m_root + QStringLiteral("/systemLibrary/Template/") +
        QLatin1String(kCategoryNames[category]);
}

QString ZTestTemplateLibrary::templateFolder(Category category, const QString &guid) const
{
    return categoryFolder(category) + QLatin1Char('/') + guid;
}

// Reads the category's index, adds the GUID to its first sub-category and writes the whole index
// back. A missing or unreadable index starts as an empty object and gets a sub-category named
// "Test". Duplicates are not looked for: adding the same GUID twice lists it twice.
bool ZTestTemplateLibrary::appendToIndex(Category category, const QString &guid)
{
    const QString path = categoryFolder(category) + QStringLiteral("/index.json");
    QJsonObject index;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        index = QJsonDocument::fromJson(file.readAll()).object();
    // Closed before writeFile() replaces the file of the same path; closing a file that did not
    // open does nothing.
    file.close();
    index.insert(QStringLiteral("name"), QLatin1String(kCategoryNames[category]));
    index.insert(QStringLiteral("type"), QLatin1String(kCategoryKinds[category]));
    QJsonArray subs = index.value(QStringLiteral("subs")).toArray();
    QJsonObject sub = subs.isEmpty()
        ? QJsonObject { { QStringLiteral("name"), QStringLiteral("Test") } }
        : subs.first().toObject();
    QJsonArray items = sub.value(QStringLiteral("items")).toArray();
    items.append(
        QJsonObject { { QStringLiteral("guid"), guid }, { QStringLiteral("visible"), true } });
    // The JSON classes hand out copies, so a change has to be carried back level by level: the
    // items into the sub-category, that into the list, and the list into the index. Leaving out
    // one of these steps would lose the new entry without an error.
    sub.insert(QStringLiteral("items"), items);
    if (subs.isEmpty())
        subs.append(sub);
    else
        subs.replace(0, sub);
    index.insert(QStringLiteral("subs"), subs);
    return writeFile(path, QJsonDocument(index).toJson());
}

bool ZTestTemplateLibrary::addTemplate(Category category, const QString &guid,
                                       const QString &typeWord, const QByteArray &qml,
                                       const QString &name, const QJsonObject &extraInfo)
{
    const QString folder = templateFolder(category, guid);
    if (!QDir().mkpath(folder))
        return false;
    // The extra entries go in first, so the guid, name and type set below win over entries of the
    // same key in extraInfo.
    QJsonObject info = extraInfo;
    info.insert(QStringLiteral("guid"), guid);
    info.insert(QStringLiteral("name"), name);
    // Blenders are described by info.bl and get no type entry, so typeWord is ignored for them;
    // the other categories use info.json with the type word.
    const QString infoName =
        category == Blender ? QStringLiteral("/info.bl") : QStringLiteral("/info.json");
    if (category != Blender)
        info.insert(QStringLiteral("type"), typeWord);
    // The index is touched last. When one of the two files cannot be written the folder may stay
    // behind half filled, but no index entry points to it.
    return writeFile(folder + infoName, QJsonDocument(info).toJson()) &&
        writeFile(folder + QStringLiteral("/define.qml"), qml) && appendToIndex(category, guid);
}

bool ZTestTemplateLibrary::addStandardTemplates()
{
    // The frame text is used twice: the photo frame gets type 1 and border 2, the rectangle frame
    // type 3 and border 1. The gradient and page picture backgrounds and the blender are not part
    // of this set and have their own methods.
    const QString frame = QString::fromLatin1(kFrameQml);
    return addTemplate(Visual, visualGuid(), QStringLiteral("TT_VISUAL"), kVisualQml,
                       QStringLiteral("Test visual")) &&
        addTemplate(Visual, textVisualGuid(), QStringLiteral("TT_VISUAL"), kTextVisualQml,
                    QStringLiteral("Test text")) &&
        addTemplate(Frame, photoFrameGuid(), QStringLiteral("TT_FRAME"),
                    frame.arg(1).arg(2).toUtf8(), QStringLiteral("Test photo frame")) &&
        addTemplate(Frame, rectangleFrameGuid(), QStringLiteral("TT_FRAME"),
                    frame.arg(3).arg(1).toUtf8(), QStringLiteral("Test rectangle frame")) &&
        addTestEffects() &&
        addTemplate(Background, backgroundGuid(), QStringLiteral("TT_BACKGROUND"), kBackgroundQml,
                    QStringLiteral("Test background"));
}

bool ZTestTemplateLibrary::addTestBlender()
{
    // The empty type word is never written, because addTemplate() leaves the type out for
    // blenders.
    return addTemplate(Blender, blenderGuid(), QString(), kBlenderQml,
                       QStringLiteral("Test blender"));
}

bool ZTestTemplateLibrary::addGradientBackground()
{
    return addTemplate(Background, gradientBackgroundGuid(), QStringLiteral("TT_BACKGROUND"),
                       kGradientBackgroundQml, QStringLiteral("Test gradient background"));
}

bool ZTestTemplateLibrary::addPagePictureBackground()
{
    // PreserveAspectFit keeps the whole picture visible: at the template's own size of 1600 by
    // 1000, a square picture is drawn 1000 by 1000 with 300 left free on each side. The source has
    // no default, so there is no picture until pagePictureSource is set.
    static const char kPagePictureQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZBackground {
    width: 1600
    height: 1000
    Image {
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        source: attr.pagePictureSource
    }
    ZAttribute {
        id: attr
        property url pagePictureSource
    }
}
)";
    return addTemplate(Background, pagePictureBackgroundGuid(), QStringLiteral("TT_BACKGROUND"),
                       kPagePictureQml, QStringLiteral("Test page picture"));
}

// --- User packages ---

QString ZTestTemplateLibrary::packageFolder(const QString &resourceFolder, const QString &guid)
{
    return QDir(resourceFolder).absoluteFilePath(QStringLiteral("Packages/") + guid);
}

// Writes only the package's own index.json. The list of packages one folder above is separate and
// is written by writePackagesIndex(). Several type words go into one text joined with a bar, as in
// "PT_Symbol|PT_DocumentTemplate".
bool ZTestTemplateLibrary::addPackage(const QString &resourceFolder, const QString &guid,
                                      const QString &name, const QString &typeWords)
{
    const QString folder = packageFolder(resourceFolder, guid);
    if (!QDir().mkpath(folder))
        return false;
    const QJsonObject index { { QStringLiteral("name"), name },
                              { QStringLiteral("guid"), guid },
                              { QStringLiteral("authorId"), -1 },
                              { QStringLiteral("icon"), QString() },
                              { QStringLiteral("type"), typeWords } };
    return writeFile(folder + QStringLiteral("/index.json"), QJsonDocument(index).toJson());
}

// Replaces the whole list, so packages named by an earlier call and not given again are no longer
// listed, though their folders stay. The order of the argument is kept. The file holds a bare
// array, whereas the index of a single package or category is an object.
bool ZTestTemplateLibrary::writePackagesIndex(const QString &resourceFolder,
                                              const QList<QPair<QString, bool>> &packages)
{
    const QString folder = QDir(resourceFolder).absoluteFilePath(QStringLiteral("Packages"));
    if (!QDir().mkpath(folder))
        return false;
    QJsonArray index;
    for (const auto &package : packages)
        index.append(QJsonObject { { QStringLiteral("guid"), package.first },
                                   { QStringLiteral("visible"), package.second } });
    return writeFile(folder + QStringLiteral("/index.json"), QJsonDocument(index).toJson());
}

bool ZTestTemplateLibrary::listInCategory(const QString &categoryFolder, const QString &kindWord,
                                          const QString &subName, const QString &guid)
{
    if (!QDir().mkpath(categoryFolder))
        return false;
    const QString path = categoryFolder + QStringLiteral("/index.json");
    QJsonObject index = ZTestFiles::readObject(path);
    // Only a new index gets the kind word; one that already has a type keeps it, even when
    // kindWord differs.
    if (!index.contains(QStringLiteral("type")))
        index.insert(QStringLiteral("type"), kindWord);
    index = withSubItem(
        index, subName,
        QJsonObject { { QStringLiteral("guid"), guid }, { QStringLiteral("visible"), true } });
    return writeFile(path, QJsonDocument(index).toJson());
}

// Takes the index by value and returns the changed copy, so the caller must use the result. The
// item goes to the first sub-category with the given name, after the items already there, and
// other entries of the index are kept.
QJsonObject ZTestTemplateLibrary::withSubItem(QJsonObject index, const QString &subName,
                                              const QJsonObject &item)
{
    QJsonArray subs = index.value(QStringLiteral("subs")).toArray();
    int at = 0;
    while (at < subs.size() &&
           subs.at(at).toObject().value(QStringLiteral("name")).toString() != subName)
        ++at;
    // The search stops at the size of the list when no name matches, and the appended entry then
    // sits exactly at that position. With sub-categories A and B and the name C, at is 2 and stays
    // valid for the code below.
    if (at == subs.size())
        subs.append(QJsonObject { { QStringLiteral("name"), subName } });
    QJsonObject sub = subs.at(at).toObject();
    QJsonArray items = sub.value(QStringLiteral("items")).toArray();
    items.append(item);
    sub.insert(QStringLiteral("items"), items);
    subs.replace(at, sub);
    index.insert(QStringLiteral("subs"), subs);
    return index;
}

// The bytes are written as given, without parsing, so they need not be a valid favourite. They go
// in before info.ini and the index entry.
bool ZTestTemplateLibrary::addFavorite(const QString &categoryFolder, const QString &kindWord,
                                       const QString &subName, int type, const QString &guid,
                                       const QByteArray &favority)
{
    const QString folder = categoryFolder + QLatin1Char('/') + guid;
    return QDir().mkpath(folder) &&
        writeFile(folder + QStringLiteral("/favority.json"), favority) &&
        finishFavorite(categoryFolder, kindWord, subName, type, guid);
}

bool ZTestTemplateLibrary::addCollectedStage(const QString &packageFolder, const QString &subName,
                                             const QString &guid, ZGrabObject *object, int type)
{
    const QString category = packageFolder + QStringLiteral("/Document/Stage");
    const QString folder = category + QLatin1Char('/') + guid;
    // The object is tested first, so a null one fails without leaving a folder. Its file must be
    // in place before finishFavorite() lists the GUID.
    return object && QDir().mkpath(folder) &&
        object->saveToUrl(QUrl::fromLocalFile(folder + QStringLiteral("/favority.json")), 0,
                          false) &&
        finishFavorite(category, QStringLiteral("Stage"), subName, type, guid);
}

bool ZTestTemplateLibrary::addCollectedDocument(const QString &packageFolder,
                                                const QString &subName, const QString &guid,
                                                const QString &mainStage,
                                                const QString &stageSubCategorize,
                                                const QString &uniformSwitcher)
{
    const QString category = packageFolder + QStringLiteral("/Document/Template");
    const QString folder = category + QLatin1Char('/') + guid;
    // Despite its suffix, the favority.json of a collected document is written in INI format with
    // a group "INFO". Names passed as a null QString are left out of it, which is how a document
    // without, say, a uniform switcher is made.
    return QDir().mkpath(folder) &&
        writeInfoIni(folder + QStringLiteral("/favority.json"),
                     { { QStringLiteral("MainStage"), mainStage },
                       { QStringLiteral("SubStageCategorize"), stageSubCategorize },
                       { QStringLiteral("UniformSwitcher"), uniformSwitcher } }) &&
        finishFavorite(category, QStringLiteral("Document"), subName, 3, guid);
}

// --- Shape visuals ---

bool ZTestTemplateLibrary::addShapeTemplates()
{
    // The marker stands for the geometry's type name: "ZRectangle" gives "geometry: ZRectangle
    // {}". The same text thus serves for each shape that needs no properties of its own.
    static const char kShapeQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZStyleShape {
    geometry: %1 {}
}
)";
    const QString shape = QString::fromLatin1(kShapeQml);
    return addTemplate(Visual, rectangleShapeGuid(), QStringLiteral("TT_VISUAL"),
                       shape.arg(QStringLiteral("ZRectangle")).toUtf8(),
                       QStringLiteral("Test rectangle shape")) &&
        addTemplate(Visual, lineShapeGuid(), QStringLiteral("TT_VISUAL"),
                    shape.arg(QStringLiteral("ZShapeLine")).toUtf8(),
                    QStringLiteral("Test line shape"));
}

bool ZTestTemplateLibrary::addShapeEditingTemplates()
{
    static const char kShapeQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZStyleShape {
    geometry: %1 {}
}
)";
    // The text is an object inside the attribute, and the geometry is bound to its value, so a
    // change of either the object or its value reaches the outline. The test of attr.text covers a
    // null object, whose value could not be read; the geometry then gets an empty text.
    static const char kTextShapeQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZStyleShape {
    ZAttribute {
        id: attr
        property ZString text: ZString { value: "AB" }
        property font font: Qt.font({ family: "DejaVu Sans", pixelSize: 40 })
    }
    geometry: ZShapeText {
        text: attr.text ? attr.text.value : ""
        font: attr.font
    }
}
)";
    // Out of star mode, so that the outline is the regular polygon itself.
    static const char kRegularPolygonQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZStyleShape {
    geometry: ZRegularPolygon { starMode: false }
}
)";
    const QString shape = QString::fromLatin1(kShapeQml);
    return addTemplate(Visual, polygonShapeGuid(), QStringLiteral("TT_VISUAL"),
                       shape.arg(QStringLiteral("ZShapePolygon")).toUtf8(),
                       QStringLiteral("Test polygon shape")) &&
        addTemplate(Visual, textShapeGuid(), QStringLiteral("TT_VISUAL"), kTextShapeQml,
                    QStringLiteral("Test text shape")) &&
        addTemplate(Visual, regularPolygonShapeGuid(), QStringLiteral("TT_VISUAL"),
                    kRegularPolygonQml, QStringLiteral("Test regular polygon shape")) &&
        addTemplate(Visual, circleShapeGuid(), QStringLiteral("TT_VISUAL"),
                    shape.arg(QStringLiteral("ZShapeCircle")).toUtf8(),
                    QStringLiteral("Test circle shape"));
}

// Writes a favourite's folder but lists it nowhere; a test that wants it in an index has to call
// listInCategory() as well. The info entries are the caller's choice and may lack ones that the
// other writers put in.
bool ZTestTemplateLibrary::writeFavoriteFolder(const QString &folder, const QVariantMap &info,
                                               const QByteArray &favority)
{
    if (!QDir().mkpath(folder))
        return false;
    // Null bytes mean that favority.json is left alone, whether it exists or not, while empty but
    // non-null bytes write an empty file. writeFavoriteObject() relies on the first case.
    if (!favority.isNull() && !writeFile(folder + QStringLiteral("/favority.json"), favority))
        return false;
    QList<QPair<QString, QVariant>> entries;
    // The map is walked in the order of its keys. Null texts are dropped later by writeInfoIni(),
    // so a null value in the map is a way to leave an entry out.
    for (auto it = info.cbegin(); it != info.cend(); ++it)
        entries.append({ it.key(), it.value() });
    return writeInfoIni(folder + QStringLiteral("/info.ini"), entries);
}

bool ZTestTemplateLibrary::writeFavoriteObject(const QString &folder, const QVariantMap &info,
                                               ZGrabObject *object)
{
    // The object writes its own favority.json first. The null bytes then keep
    // writeFavoriteFolder() from writing over it, so that call adds only info.ini.
    return object && QDir().mkpath(folder) &&
        object->saveToUrl(QUrl::fromLocalFile(folder + QStringLiteral("/favority.json")), 0,
                          false) &&
        writeFavoriteFolder(folder, info, QByteArray());
}

// --- The library's font folder ---

QString ZTestTemplateLibrary::fontFolder(const QString &templateFolder)
{
    return QDir(templateFolder).filePath(QStringLiteral("systemLibrary/common/Font"));
}

bool ZTestTemplateLibrary::addFontFile(const QString &templateFolder, const QString &fontFile,
                                       const QString &name)
{
    const QDir folder(fontFolder(templateFolder));
    // The path "." makes the font folder itself with its parents. QFile::copy() does not
    // overwrite, so adding a second font under a name already taken gives false and keeps the
    // first.
    return folder.mkpath(QStringLiteral(".")) && QFile::copy(fontFile, folder.filePath(name));
}

bool ZTestTemplateLibrary::addBrokenFontFile(const QString &templateFolder, const QString &name)
{
    const QDir folder(fontFolder(templateFolder));
    if (!folder.mkpath(QStringLiteral(".")))
        return false;
    QFile file(folder.filePath(name));
    // OTTO is the signature that opens an OpenType font with CFF outlines. A reader that checks
    // only the signature accepts the file, and one that goes on to the table directory finds plain
    // text. Unlike addFontFile(), this overwrites a file of the same name.
    return file.open(QIODevice::WriteOnly) &&
        file.write("OTTO this is no font, only its first four bytes are") > 0;
}

// --- Template folders with chosen files ---

bool ZTestTemplateLibrary::writeTemplateFolder(const QString &folder, const QString &describingFile,
                                               const QByteArray &description, const QByteArray &qml)
{
    // The description is written byte for byte under the name given, so it need not be valid JSON
    // or one of the usual file names. Null qml leaves define.qml out, while empty but non-null qml
    // writes an empty one. No category index is changed.
    return QDir().mkpath(folder) && writeFile(QDir(folder).filePath(describingFile), description) &&
        (qml.isNull() || writeFile(QDir(folder).filePath(QStringLiteral("define.qml")), qml));
}

bool ZTestTemplateLibrary::writeTemplateFolder(const QString &folder, const QString &describingFile,
                                               const QJsonObject &description,
                                               const QByteArray &qml)
{
    return writeTemplateFolder(folder, describingFile, QJsonDocument(description).toJson(), qml);
}

// Puts the entries themselves into the items of the index, instead of a GUID that leads to a
// folder. The index is written anew with exactly one sub-category, so anything listed there before
// is lost; listInCategory() is the one that adds to an existing index.
bool ZTestTemplateLibrary::writeInlineCategory(const QString &categoryFolder,
                                               const QString &kindWord, const QString &subName,
                                               const QJsonArray &entries, const QString &name,
                                               const QString &guid)
{
    if (!QDir().mkpath(categoryFolder))
        return false;
    QJsonObject sub;
    sub.insert(QStringLiteral("name"), subName);
    sub.insert(QStringLiteral("items"), entries);
    QJsonObject index;
    // An empty name or guid leaves its key out altogether, so a reader sees a missing entry and
    // not an empty text.
    if (!name.isEmpty())
        index.insert(QStringLiteral("name"), name);
    if (!guid.isEmpty())
        index.insert(QStringLiteral("guid"), guid);
    index.insert(QStringLiteral("type"), kindWord);
    index.insert(QStringLiteral("subs"), QJsonArray { sub });
    return writeFile(categoryFolder + QStringLiteral("/index.json"), QJsonDocument(index).toJson());
}

QString ZTestTemplateLibrary::writePicture(const QString &folder, const QString &name, int width,
                                           int height, const QColor &color)
{
    if (!QDir().mkpath(folder))
        return QString();
    // A width or height of 0 gives a null image, whose save fails, so the result is an empty path.
    // The file format follows from the suffix of name, and an unknown suffix fails in the same
    // way.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    const QString path = folder + QLatin1Char('/') + name;
    return image.save(path) ? path : QString();
}

// --- Map files and page-size presets ---

QString ZTestTemplateLibrary::addSystemMapFile(const QString &resourceFolder, const QString &name,
                                               const QList<QPair<QString, QString>> &paths)
{
    const QString folder = QDir(resourceFolder).absoluteFilePath(QStringLiteral("svgmap/system"));
    if (!QDir().mkpath(folder))
        return QString();
    QByteArray svg("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">\n<g>\n");
    // The first text of a pair is the title and the second the path data. An empty one leaves its
    // attribute out, so a pair of two empty texts still gives a path element, but one without
    // attributes.
    for (const auto &path : paths) {
        svg += "<path";
        // Escaping keeps the file well-formed XML: a quotation mark in a title would otherwise end
        // the attribute early, and a bare ampersand or angle bracket would make the file
        // unreadable to a parser.
        if (!path.first.isEmpty())
            svg += " title=\"" + path.first.toHtmlEscaped().toUtf8() + '"';
        if (!path.second.isEmpty())
            svg += " d=\"" + path.second.toHtmlEscaped().toUtf8() + '"';
        svg += "/>\n";
    }
    svg += "</g>\n</svg>\n";
    const QString file = folder + QLatin1Char('/') + name;
    return writeFile(file, svg) ? file : QString();
}

QString ZTestTemplateLibrary::addCustomMapFile(const QString &resourceFolder, const QString &name,
                                               const QStringList &shapeNames)
{
    const QString folder = QDir(resourceFolder).absoluteFilePath(QStringLiteral("svgmap/custom"));
    if (!QDir().mkpath(folder))
        return QString();
    // The names are the keys of one object, so a name given twice yields a single shape. All
    // shapes get the same fixed text as their value, which means that tests can tell them apart
    // only by name.
    QJsonObject shapes;
    for (const QString &shape : shapeNames)
        shapes.insert(shape, QStringLiteral("AAAA"));
    const QJsonObject map { { QStringLiteral("paths"), shapes } };
    const QString file = folder + QLatin1Char('/') + name;
    return writeFile(file, QJsonDocument(map).toJson()) ? file : QString();
}

bool ZTestTemplateLibrary::writeDocumentSizeTemplate(const QString &resourceFolder,
                                                     const QByteArray &json)
{
    if (!QDir().mkpath(resourceFolder))
        return false;
    // The presets are written as given, unparsed, and replace an earlier file. A resource folder
    // that does not exist yet is made first.
    return writeFile(
        QDir(resourceFolder).absoluteFilePath(QStringLiteral("documentSizeTemplate.json")), json);
}

// --- Templates naming their tools ---

QUrl ZTestTemplateLibrary::toolFileUrl(const QString &fileName) const
{
    // Only builds the address inside the tool visual's folder. The file itself exists after
    // addToolTemplates() has run, and a name that method does not write gives a URL to nothing.
    return QUrl::fromLocalFile(templateFolder(Visual, toolVisualGuid()) + QLatin1Char('/') +
                               fileName);
}

bool ZTestTemplateLibrary::addToolTemplates()
{
    static const char kToolVisualQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZSymbolVisual {
    width: 100
    height: 80
    ZAttribute {
        property string label: "tool visual"
    }
}
)";
    // Made here although addTemplate() makes it as well, because the tool files go into it before
    // the template is added.
    const QString folder = templateFolder(Visual, toolVisualGuid());
    const QJsonObject parameter { { QStringLiteral("points"), 3 } };
    // The creator entry names editor.qml and the editor entry names creator.qml. A lookup that
    // follows the entries therefore gives a different result from one that goes by the usual file
    // names. All three files lie in the folder of the tool visual, since the crossed template's
    // own folder has no tool files.
    const QJsonObject crossed {
        { QStringLiteral("creator"), toolFileUrl(QStringLiteral("editor.qml")).toString() },
        { QStringLiteral("editor"), toolFileUrl(QStringLiteral("creator.qml")).toString() },
        { QStringLiteral("attributeEditor"),
          toolFileUrl(QStringLiteral("attributeEditor.qml")).toString() }
    };
    // The tool files exist before the crossed template names them: names of missing files
    // are not taken as files.
    return QDir().mkpath(folder) &&
        writeFile(folder + QStringLiteral("/creator.qml"),
                  "import QtQuick 2.5\nimport Zekra 1.0\nZCreator {}\n") &&
        writeFile(folder + QStringLiteral("/creatorOption.qml"),
                  "import QtQuick 2.5\nimport Zekra 1.0\nZCreatorOption {}\n") &&
        writeFile(folder + QStringLiteral("/editor.qml"),
                  "import QtQuick 2.5\nimport Zekra 1.0\nZEditor {}\n") &&
        writeFile(folder + QStringLiteral("/attributeEditor.qml"),
                  "import QtQuick 2.5\nimport Zekra 1.0\nZAttributeEditor {}\n") &&
        addTemplate(Visual, toolVisualGuid(), QStringLiteral("TT_VISUAL"), kToolVisualQml,
                    QStringLiteral("Test tool visual"),
                    QJsonObject { { QStringLiteral("creatorParameter"), parameter } }) &&
        addTemplate(Visual, crossedToolsGuid(), QStringLiteral("TT_VISUAL"), kToolVisualQml,
                    QStringLiteral("Test crossed tools"), crossed);
}

QString ZTestTemplateLibrary::addPageAttributeEditor(const QString &templateFolder)
{
    const QString folder =
        QDir(templateFolder).absoluteFilePath(QStringLiteral("systemLibrary/common"));
    // Lies in the common folder outside the categories, so no index has to list it.
    const QString path = folder + QStringLiteral("/ZPageAttributeEditor.qml");
    const bool written = QDir().mkpath(folder) &&
        writeFile(path, "import QtQuick 2.5\nimport Zekra 1.0\nZAttributeEditor {}\n");
    return written ? path : QString();
}

// --- Text styles, collected symbols and a collected stage ---

bool ZTestTemplateLibrary::addTextStyleVisual()
{
    // A call without arguments returns at once, since reading a property of undefined or null
    // would throw. The text goes into the value of the ZString object and does not replace the
    // object, so bindings to it stay intact. Width and height count only as a pair: with just one
    // of them the box keeps its size of 200 by 50.
    static const char kTextStyleQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZSymbolVisual {
    width: 200
    height: 50
    editorRect: Qt.rect(0, 0, width, height)
    function onSetArgs(args) {
        if (args === undefined || args === null)
            return
        if (args.text !== undefined && attr.text)
            attr.text.value = args.text
        if (args.width !== undefined && args.height !== undefined) {
            width = args.width
            height = args.height
        }
    }
    // Gives the visual its box.
    Item {
        width: parent.width
        height: parent.height
    }
    ZAttribute {
        id: attr
        property ZString text: ZString { value: "text" }
        property font font: Qt.font({ family: "DejaVu Sans", pixelSize: 20 })
    }
}
)";
    return addTemplate(Visual, textStyleVisualGuid(), QStringLiteral("TT_VISUAL"), kTextStyleQml,
                       QStringLiteral("Test text style"));
}

// Writes info.ini itself and not through finishFavorite(), because a symbol has four more entries
// and writeInfoIni() starts the file anew with each call. The effect, frame and shape entries
// describe the symbol as it is at this moment, so its decoration must be complete before the call.
bool ZTestTemplateLibrary::addCollectedSymbol(const QString &packageFolder, const QString &subName,
                                              const QString &guid, ZSymbol *symbol)
{
    const QString category = packageFolder + QStringLiteral("/Symbol");
    const QString folder = category + QLatin1Char('/') + guid;
    return symbol && QDir().mkpath(folder) &&
        symbol->saveToUrl(QUrl::fromLocalFile(folder + QStringLiteral("/favority.json")), 0,
                          false) &&
        writeInfoIni(folder + QStringLiteral("/info.ini"),
                     { { QStringLiteral("type"), int(ZFavorite::FT_SYMBOL) },
                       { QStringLiteral("categorize"), subName },
                       { QStringLiteral("guid"), guid },
                       { QStringLiteral("name"), QStringLiteral("Collected ") + guid },
                       { QStringLiteral("effect"), symbol->effect() != nullptr },
                       { QStringLiteral("frame"), symbol->frame() != nullptr },
                       { QStringLiteral("shape"), symbol->isShapeVisual() },
                       { QStringLiteral("itemType"), ZFavorite::itemTypeOf(symbol) } }) &&
        listInCategory(category, QStringLiteral("Symbol"), subName, guid);
}

namespace {

// A free symbol holding a new visual of the template visualGuid, or null.
std::unique_ptr<ZSymbol> collectedSymbolWith(const QString &visualGuid, double opacity)
{
    auto *visual =
        qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(visualGuid, QVariant()));
    if (!visual)
        return nullptr;
    // Nothing else holds the symbol yet, so the unique_ptr deletes it when a caller gives up
    // halfway. A caller that passes it on for good must release() it.
    std::unique_ptr<ZSymbol> symbol(ZSymbol::createSymbol());
    symbol->setVisual(visual, true);
    symbol->setOpacityVs(opacity);
    return symbol;
}

} // namespace

// Collects one decorated symbol, one text style and one stage in a single package. The library
// must already know the templates of addStandardTemplates() and addTextStyleVisual(), because the
// visuals, frames and effect are made by their GUIDs and a missing one ends the method with false.
// The package is not entered in the list of packages; that takes writePackagesIndex().
bool ZTestTemplateLibrary::addCollectedItems(const QString &resourceFolder)
{
    const QString package = packageFolder(resourceFolder, collectedPackageGuid());
    const QString sub = QStringLiteral("Test");
    if (!addPackage(resourceFolder, collectedPackageGuid(), QStringLiteral("Test collection"),
                    QStringLiteral("PT_Symbol|PT_DocumentTemplate")))
        return false;

    const std::unique_ptr<ZSymbol> symbol = collectedSymbolWith(visualGuid(), 0.5);
    auto *frame = qobject_cast<ZSymbolFrame *>(
        resource().createFrameByGuid(rectangleFrameGuid(), QVariant()));
    auto *effect =
        qobject_cast<ZSymbolEffect *>(resource().createEffectByGuid(effectGuid(), QVariant()));
    if (!symbol || !frame || !effect)
        return false;
    // Frame and effect are set before the save, as addCollectedSymbol() records in info.ini
    // whether the symbol has them.
    symbol->setFrame(frame, true, false);
    // setEffect() is given a group and not a single effect, so even one effect is wrapped in a
    // group first.
    auto *effects = new ZSymbolEffectGroup(nullptr);
    effects->appendEffect(effect);
    symbol->setEffect(effects, true);
    if (!addCollectedSymbol(package, sub, collectedSymbolGuid(), symbol.get()))
        return false;

    const std::unique_ptr<ZSymbol> style = collectedSymbolWith(textStyleVisualGuid(), 0.75);
    auto *photoFrame =
        qobject_cast<ZSymbolFrame *>(resource().createFrameByGuid(photoFrameGuid(), QVariant()));
    if (!style || !photoFrame)
        return false;
    style->setFrame(photoFrame, true, false);
    // An object property comes out of property() as a QObject pointer inside a QVariant, hence the
    // two casts. With a visual whose text is a plain string the result is null, and the method
    // stops before writing the style.
    auto *text = qobject_cast<ZString *>(
        qvariant_cast<QObject *>(style->visual()->attribute()->property("text")));
    if (!text)
        return false;
    text->setValue(QStringLiteral("style"));
    if (!addCollectedSymbol(package, sub, collectedTextStyleGuid(), style.get()))
        return false;

    const std::unique_ptr<ZStage> stage(new ZStage);
    stage->setName(QStringLiteral("Collected stage"));
    stage->setSize(QSizeF(640, 480));
    // Opacity 1 here, against 0.5 for the collected symbol and 0.75 for the text style, so the
    // three can be told apart after loading.
    std::unique_ptr<ZSymbol> held = collectedSymbolWith(visualGuid(), 1);
    if (!held)
        return false;
    // release() gives the symbol up to the stage. If the unique_ptr kept it, it would delete the
    // symbol at the end of the method while the stage still listed it.
    stage->appendSymbol(held.release());
    return addCollectedStage(package, sub, collectedStageGuid(), stage.get());
}

// --- Templates and collected items for creation by GUID ---

bool ZTestTemplateLibrary::addCreationTemplates()
{
    // Keeps the whole argument object in receivedArgs besides using it. The url goes to the
    // attribute, from which the Image takes its source, so a later change of attr.file also
    // changes the picture. The size comes as one value: a size of 300 by 200 sets both width and
    // height, and without it the visual stays 100 by 100.
    static const char kImageQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZSymbolVisual {
    id: root
    width: 100
    height: 100
    editorRect: Qt.rect(0, 0, width, height)
    // The arguments of the last onSetArgs, for tests of what creators pass.
    property var receivedArgs
    function onSetArgs(args) {
        receivedArgs = args
        if (args.url !== undefined)
            attr.file = args.url
        if (args.size !== undefined) {
            root.width = args.size.width
            root.height = args.size.height
        }
    }
    ZAttribute {
        id: attr
        property url file
    }
    Image {
        anchors.fill: parent
        source: attr.file
    }
}
)";
    // The root is a bare geometry, the kind of object that a ZStyleShape holds in the shape
    // templates above, yet it is listed as a visual. It stores its arguments and does not act on
    // them.
    static const char kGeometryQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZRectangle {
    property var receivedArgs
    function onSetArgs(args) {
        receivedArgs = args
    }
}
)";
    // Valid QML that loads without an error, but its root is a plain Item, so casting the made
    // object to a ZSymbolVisual gives null. It covers the wrong class as distinct from a missing
    // template or broken QML.
    static const char kWrongClassQml[] = "import QtQuick 2.5\nItem {}\n";
    return addTemplate(Visual, imageVisualGuid(), QStringLiteral("TT_VISUAL"), kImageQml,
                       QStringLiteral("Test image")) &&
        addTemplate(Visual, geometryVisualGuid(), QStringLiteral("TT_VISUAL"), kGeometryQml,
                    QStringLiteral("Test geometry")) &&
        addTemplate(Visual, wrongClassVisualGuid(), QStringLiteral("TT_VISUAL"), kWrongClassQml,
                    QStringLiteral("Test wrong class"));
}

bool ZTestTemplateLibrary::addCollectedObject(const QString &packageFolder,
                                              const QString &categoryFolder,
                                              const QString &kindWord, const QString &subName,
                                              const QString &guid, ZGrabObject *object, int type)
{
    // The two parts are joined without a separator, so categoryFolder has to begin with a slash,
    // as "/EffectGroup" does.
    const QString category = packageFolder + categoryFolder;
    const QString folder = category + QLatin1Char('/') + guid;
    if (!object || !QDir().mkpath(folder))
        return false;
    const QUrl url = QUrl::fromLocalFile(folder + QStringLiteral("/favority.json"));
    // Null for an object of another class, which is then saved through the base pointer and gets
    // only the four common entries in info.ini.
    auto *symbol = qobject_cast<ZSymbol *>(object);
    if (!(symbol ? symbol->saveToUrl(url, 0, false) : object->saveToUrl(url, 0, false)))
        return false;
    QList<QPair<QString, QVariant>> info { { QStringLiteral("type"), type },
                                           { QStringLiteral("categorize"), subName },
                                           { QStringLiteral("guid"), guid },
                                           { QStringLiteral("name"),
                                             QStringLiteral("Collected ") + guid } };
    // Being a symbol is not enough: one saved under another type, like the effect group carrier of
    // addDecorationPackages(), goes without the symbol entries. With FT_SYMBOL the result has the
    // same entries as addCollectedSymbol() writes.
    if (symbol && type == int(ZFavorite::FT_SYMBOL))
        info << qMakePair(QStringLiteral("effect"), QVariant(symbol->effect() != nullptr))
             << qMakePair(QStringLiteral("frame"), QVariant(symbol->frame() != nullptr))
             << qMakePair(QStringLiteral("shape"), QVariant(symbol->isShapeVisual()))
             << qMakePair(QStringLiteral("itemType"), QVariant(ZFavorite::itemTypeOf(symbol)));
    return writeInfoIni(folder + QStringLiteral("/info.ini"), info) &&
        listInCategory(category, kindWord, subName, guid);
}

// --- A template drawn by its creator ---

bool ZTestTemplateLibrary::addCreatorTemplates()
{
    // Control points 0 and 2 take the two ends of the drag that the creator below sends, so x1 10
    // and y1 20 put point 0 at (10, 20). Arguments without x1 are ignored, which leaves the
    // geometry as it was when the visual is made without a drag.
    static const char kDrawnBoxQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZStyleShape {
    geometry: ZRectangle {
        radiu: 0
        function onSetArgs(args) {
            if (!args || args.x1 === undefined)
                return
            setControlPoint(0, Qt.point(args.x1, args.y1), 0, true)
            setControlPoint(2, Qt.point(args.x2, args.y2), 0, true)
        }
    }
}
)";
    // The left button's press starts with a box of no size, each move sends the box so far, and
    // the release completes it. The start is kept in the creator's coordinates and mapped to the
    // page again for each box. Moves test pressedButtons because mouse.button names no button in a
    // move event. A right press is only counted and returns before it could change the start, and
    // its release is ignored. The repeatTool argument is sent only when repeat is set, so
    // otherwise it is undefined and not false.
    static const char kCreatorQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZCreator {
    id: creator
    property bool repeat: false
    property int rightPresses: 0
    property point start
    function boxTo(x, y) {
        var a = creator.mapToItem(Designer.designPage, start.x, start.y)
        var b = creator.mapToItem(Designer.designPage, x, y)
        return { x1: a.x, y1: a.y, x2: b.x, y2: b.y }
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: {
            if (mouse.button === Qt.RightButton) {
                creator.rightPresses += 1
                return
            }
            creator.start = Qt.point(mouse.x, mouse.y)
            creator.stepCreate(creator.boxTo(mouse.x, mouse.y))
        }
        onPositionChanged: {
            if (pressedButtons & Qt.LeftButton)
                creator.stepCreate(creator.boxTo(mouse.x, mouse.y))
        }
        onReleased: {
            if (mouse.button !== Qt.LeftButton)
                return
            var args = creator.boxTo(mouse.x, mouse.y)
            if (creator.repeat)
                args.repeatTool = true
            creator.completeCreate(args)
        }
    }
}
)";
    // The creator is written before the template is listed. No info entry names it, so only its
    // place beside define.qml and its file name connect it to the template.
    const QString folder = templateFolder(Visual, drawnBoxGuid());
    return QDir().mkpath(folder) &&
        writeFile(folder + QStringLiteral("/creator.qml"), kCreatorQml) &&
        addTemplate(Visual, drawnBoxGuid(), QStringLiteral("TT_VISUAL"), kDrawnBoxQml,
                    QStringLiteral("Test drawn box"));
}

bool ZTestTemplateLibrary::addMorphEffectTemplate()
{
    // __cps starts empty and receives the six points only when updateControlPoints() runs, and
    // updateCalls counts those runs. Changing one element of a var array in place sends no change
    // signal, so an editor has to call the function after such a change. The default points lie on
    // the line y = 40, half the effect's height.
    static const char kMorphEffectQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZSymbolEffect {
    width: 100
    height: 80
    property var __cps: []
    property int updateCalls: 0
    function updateControlPoints() {
        updateCalls += 1
        __cps = attr.controlPoints
    }
    ZAttribute {
        id: attr
        property var controlPoints: [Qt.point(10, 40), Qt.point(20, 40), Qt.point(40, 40),
                                     Qt.point(60, 40), Qt.point(80, 40), Qt.point(90, 40)]
    }
}
)";
    return addTemplate(Effect, morphEffectGuid(), QStringLiteral("TT_EFFECT"), kMorphEffectQml,
                       QStringLiteral("Test morph effect"));
}

// --- Effect and frame packages for the decoration editors ---

bool ZTestTemplateLibrary::addTestEffects()
{
    // The form of arg() with three texts fills %1, %2 and %3 in one pass, in that order. The first
    // effect is not transformational and has a strength of 0.5; the second is, and has an angle of
    // 15 under a different name, so the two differ in each marker.
    const QString effect = QString::fromLatin1(kEffectQml);
    return addTemplate(
               Effect, effectGuid(), QStringLiteral("TT_EFFECT"),
               effect
                   .arg(QStringLiteral("false"), QStringLiteral("strength"), QStringLiteral("0.5"))
                   .toUtf8(),
               QStringLiteral("Test effect")) &&
        addTemplate(
               Effect, transformEffectGuid(), QStringLiteral("TT_EFFECT"),
               effect.arg(QStringLiteral("true"), QStringLiteral("angle"), QStringLiteral("15"))
                   .toUtf8(),
               QStringLiteral("Test transform effect"));
}

bool ZTestTemplateLibrary::addDecorationPackages(const QString &resourceFolder,
                                                 const QString &visualGuid)
{
    // Both packages are made and then listed in one go. Since writePackagesIndex() replaces the
    // list, these two are the only ones listed afterwards, and a test that needs more has to write
    // the list again with all of them.
    const QString effects = packageFolder(resourceFolder, decorationEffectPackageGuid());
    const QString frames = packageFolder(resourceFolder, decorationFramePackageGuid());
    if (!addPackage(resourceFolder, decorationEffectPackageGuid(), QStringLiteral("Test effects"),
                    QStringLiteral("PT_Effect")) ||
        !addPackage(resourceFolder, decorationFramePackageGuid(), QStringLiteral("Test frames"),
                    QStringLiteral("PT_PhotoFrame")) ||
        !writePackagesIndex(
            resourceFolder,
            { { decorationEffectPackageGuid(), true }, { decorationFramePackageGuid(), true } }))
        return false;

    // The visual comes from the visualGuid argument, which hides the class's method of the same
    // name here, so the caller decides which template carries the effects. That template and the
    // one for effectGuid() must be known to resource() by now.
    const std::unique_ptr<ZSymbol> symbol = collectedSymbolWith(visualGuid, 1);
    auto *effect =
        qobject_cast<ZSymbolEffect *>(resource().createEffectByGuid(effectGuid(), QVariant()));
    if (!symbol || !effect)
        return false;
    auto *group = new ZSymbolEffectGroup(nullptr);
    group->appendEffect(effect);
    symbol->setEffect(group, true);
    // What is saved is the whole symbol that carries the group, not the group alone. The type
    // FT_EFFECT marks it as an effect favourite.
    if (!addCollectedObject(effects, QStringLiteral("/EffectGroup"), QStringLiteral("Effect"),
                            QStringLiteral("Test effect groups"), collectedEffectGroupGuid(),
                            symbol.get(), ZFavorite::FT_EFFECT))
        return false;

    // The pictures go straight into the category's folder, because the entries below name them by
    // bare file names. They are written before the index, so a failed picture leaves no index that
    // refers to it.
    const QString category = frames + QStringLiteral("/PhotoFrame");
    if (writePicture(category, QStringLiteral("stamp.png"), 60, 60, QColor(40, 90, 200))
            .isEmpty() ||
        writePicture(category, QStringLiteral("clip.png"), 40, 30, Qt::white).isEmpty() ||
        writePicture(category, QStringLiteral("mask.png"), 50, 50, Qt::gray).isEmpty())
        return false;
    // The numbers in this entry all differ, the four edges running from 10 to 13, so a value read
    // under the wrong key shows up in a comparison. The picture is 60 by 60 and its mask 40 by 30,
    // which tells those two apart as well.
    const QJsonObject stamp {
        { QStringLiteral("name"), QStringLiteral("Stamp") },
        { QStringLiteral("guid"), stampFrameItemGuid() },
        { QStringLiteral("visible"), true },
        { QStringLiteral("image"), QStringLiteral("stamp.png") },
        { QStringLiteral("mask"), QStringLiteral("clip.png") },
        { QStringLiteral("left"), 10 },
        { QStringLiteral("right"), 11 },
        { QStringLiteral("top"), 12 },
        { QStringLiteral("bottom"), 13 },
        { QStringLiteral("tile"), 2 },
        { QStringLiteral("hue"), 0.1 },
        { QStringLiteral("saturation"), 0.2 },
        { QStringLiteral("lightness"), 0.3 },
        { QStringLiteral("opacity"), 0.9 },
        { QStringLiteral("colour"), true },
        { QStringLiteral("sourceOnTop"), true },
        { QStringLiteral("margins"), 4 },
    };
    // Leaves out the mask picture, the four edges, hue, saturation, lightness and sourceOnTop, so
    // a reader has to supply its own values for them. Together the two entries cover a fully
    // described frame and a sparse one.
    const QJsonObject mask {
        { QStringLiteral("name"), QStringLiteral("Mask") },
        { QStringLiteral("guid"), maskFrameItemGuid() },
        { QStringLiteral("visible"), true },
        { QStringLiteral("image"), QStringLiteral("mask.png") },
        { QStringLiteral("tile"), 11 },
        { QStringLiteral("opacity"), 0.8 },
        { QStringLiteral("colour"), true },
        { QStringLiteral("margins"), 6 },
    };
    // The index carries the GUID of the package itself, while each entry has a GUID of its own by
    // which the frame is found.
    return writeInlineCategory(category, QStringLiteral("PhotoFrame"),
                               QStringLiteral("Test frames"), QJsonArray { stamp, mask },
                               QStringLiteral("Test frames"), decorationFramePackageGuid());
}
