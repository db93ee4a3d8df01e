/*
 * Fills a template item from a folder: its JSON description, the QML it runs, the tools that edit
 * or create it, and the attributes that can be animated. load and loadListed both end in loadFrom
 * and differ in where the containment root and the folder's canonical path come from. loadFrom
 * makes the checks that can fail before it changes a member, so a failed load leaves the item as
 * it was. Queries about animatable attributes go through effectiveAttrAnims, so the extra entries
 * of the shape editor show up in all of them.
 */
#include "resource/Template/ZTemplate.h"

#include "document/storage/ZValueString.h"
#include "resource/Template/ZTemplateFolder.h"
#include "resource/ZLibraryPaths.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace {

// The tool name under which the shape editor is registered.
const QString kShapeEditor = QStringLiteral("ShapeEditor");

// The disk is not consulted: the URL is built whether or not the file exists.
QUrl folderFileUrl(const QDir &folder, const QString &name)
{
    return QUrl::fromLocalFile(folder.absoluteFilePath(name));
}

// A bound of an animatable attribute from its value string. A number that is not finite
// ("real(nan)", "real(inf)") bounds nothing and would reach the animated values, so it is
// not kept.
QVariant attrAnimBound(const QJsonValue &value)
{
    // Bounds are read as text; toString gives an empty string for a bare JSON number, so its value
    // would be lost.
    const QVariant bound = zss::stringToVariant(value.toString());
    // Only the floating-point types can hold NaN or infinity, so values of other types are
    // returned as they are.
    if ((bound.userType() == QMetaType::Double || bound.userType() == QMetaType::Float) &&
        !std::isfinite(bound.toDouble()))
        return QVariant();
    return bound;
}

} // namespace

ZTemplate::ZTemplate(ZTemplateType type, const QString &guid, const QString &name,
                     const QUrl &iconUrl, const QUrl &url, const QUrl &editor,
                     const QUrl &attributeEditor, const QUrl &creator, const QUrl &creatorOption)
    : ZCategorizeItem(guid, name, iconUrl, url), m_editor(editor), m_creator(creator),
      m_creatorOption(creatorOption), m_attributeEditor(attributeEditor), m_type(type)
{ }

ZTemplate::~ZTemplate() = default;

// The match is exact and case-sensitive. Other text, including the empty text of a missing "type",
// gives TT_UNKNOWN, which does not make loadFrom fail.
ZTemplate::ZTemplateType ZTemplate::templateTypeFromString(const QString &text)
{
    if (text == QLatin1String("TT_VISUAL"))
        return TT_VISUAL;
    if (text == QLatin1String("TT_BACKGROUND"))
        return TT_BACKGROUND;
    if (text == QLatin1String("TT_FRAME"))
        return TT_FRAME;
    if (text == QLatin1String("TT_EFFECT"))
        return TT_EFFECT;
    if (text == QLatin1String("TT_ACTION"))
        return TT_ACTION;
    return TT_UNKNOWN;
}

void ZTemplate::setEditor(const QUrl &url)
{
    if (url != m_editor)
        m_editor = url;
}

void ZTemplate::setAttributeEditor(const QUrl &url)
{
    if (url != m_attributeEditor)
        m_attributeEditor = url;
}

QList<ZTemplateAttrAnim> ZTemplate::effectiveAttrAnims() const
{
    // The whole URL text is compared, so this matches an editor given as the bare tool name and
    // not a file URL that ends in it.
    if (m_editor.toString() != kShapeEditor)
        return m_attrAnims;
    // The built-in entries come before the described ones, so attrAnim finds them first when a
    // described entry has the same name.
    QList<ZTemplateAttrAnim> list;
    list.append({ QString(), QStringLiteral("线宽"), QStringLiteral("lineWidth"), QVariant(0),
                  QVariant(50) });
    list.append({ QStringLiteral("shape_cp"), QStringLiteral("控制点"), QStringLiteral("shape_cp"),
                  QVariant(), QVariant() });
    list.append(m_attrAnims);
    return list;
}

QList<ZTemplateAttrAnim> ZTemplate::attrAnimList() const
{
    return effectiveAttrAnims();
}

ZTemplateAttrAnim ZTemplate::attrAnim(const QString &name) const
{
    // The list is a temporary that lives only as long as the loop, so the match is returned by
    // value. An unknown name gives a default-constructed entry.
    for (const ZTemplateAttrAnim &anim : effectiveAttrAnims()) {
        if (anim.name == name)
            return anim;
    }
    return ZTemplateAttrAnim();
}

QVariantList ZTemplate::propertyNames() const
{
    QVariantList names;
    for (const ZTemplateAttrAnim &anim : effectiveAttrAnims())
        names.append(anim.name);
    return names;
}

void ZTemplate::moveUrls(const QDir &from, const QDir &to)
{
    // The icon and the QML move with the tools, so a moved template never keeps running the
    // QML of its old place.
    ZCategorizeItem::moveUrls(from, to);
    moveUrl(m_editor, from, to);
    moveUrl(m_attributeEditor, from, to);
    moveUrl(m_creator, from, to);
    moveUrl(m_creatorOption, from, to);
}

bool ZTemplate::load(const QDir &folder)
{
    const ZFolderContainment root(zekraTemplateRoot(m_libraryRoot, folder));
    // An empty canonical path is what loadFrom treats as a folder outside the root.
    return loadFrom(folder, root, root.canonicalInside(folder.absolutePath()));
}

bool ZTemplate::loadListed(const QDir &folder, const ZFolderContainment &library,
                           const QString &canonicalFolder)
{
    // The scan's check serves when it was made against the root this template is confined to.
    if (library.root() != zekraTemplateRoot(m_libraryRoot, folder))
        return load(folder);
    // canonicalFolder belongs to the check made against library, so the two are passed on
    // together; the fallback above works out both anew.
    return loadFrom(folder, library, canonicalFolder);
}

bool ZTemplate::loadFrom(const QDir &folder, const ZFolderContainment &root,
                         const QString &canonicalFolder)
{
    QJsonObject info;
    if (!zekraReadTemplateDescription(folder.absoluteFilePath(ZLibraryPaths::TemplateInfo), info))
        return false;
    const QString define = folder.absoluteFilePath(ZLibraryPaths::Define);
    if (canonicalFolder.isEmpty() ||
        !zekraTemplateFileAllowed(root, canonicalFolder, ZLibraryPaths::Define)) {
        qWarning() << "the template" << folder.absolutePath() << "lies outside the library";
        return false;
    }
    const auto text = [&info](const char *key) {
        return info.value(QLatin1String(key)).toString();
    };

    // These default names stand unless the description says otherwise.
    QUrl editor = folderFileUrl(folder, QStringLiteral("editor.qml"));
    QUrl attributeEditor = folderFileUrl(folder, QStringLiteral("attributeEditor.qml"));
    QUrl creator = folderFileUrl(folder, QStringLiteral("creator.qml"));
    QUrl creatorOption = folderFileUrl(folder, QStringLiteral("creatorOption.qml"));
    // The table points at the four local URLs, so the loop below writes straight into them and no
    // member changes yet.
    const struct
    {
        const char *key;
        QUrl *target;
    } tools[] = { { "creator", &creator },
                  { "creatorOption", &creatorOption },
                  { "editor", &editor },
                  { "attributeEditor", &attributeEditor } };
    for (const auto &tool : tools) {
        // For example, "editor": "my.qml" goes through zekraTemplateToolUrl with the containment
        // root, while a missing, empty or non-string "editor" keeps editor.qml of the folder.
        const QString value = text(tool.key);
        if (!value.isEmpty())
            *tool.target = zekraTemplateToolUrl(folder, value, root);
    }
    // Members change from here on. A new check that can fail belongs above this point, or a
    // refused folder would leave the item half loaded.
    const QJsonValue parameter = info.value(QLatin1String("creatorParameter"));
    if (!parameter.isUndefined() && !parameter.isNull())
        m_creatorParameter = parameter.toVariant();

    m_type = templateTypeFromString(text("type"));
    setGuid(text("guid"));
    setName(text("name"));
    setIcon(folderFileUrl(folder, ZLibraryPaths::Icon));
    setUrl(QUrl::fromLocalFile(define));
    setEditor(editor);
    setAttributeEditor(attributeEditor);
    setCreator(creator);
    setCreatorOption(creatorOption);

    // Without clearing, loading the same item again would append its attributes a second time. A
    // missing "attrAnim" reads as an empty array and leaves none.
    m_attrAnims.clear();
    const QJsonArray anims = info.value(QLatin1String("attrAnim")).toArray();
    for (const QJsonValue &value : anims) {
        const QJsonObject object = value.toObject();
        // Only the presence of both keys is tested, not their content. An element that is not an
        // object converts to an empty one and is skipped here too.
        if (!object.contains(QLatin1String("name")) || !object.contains(QLatin1String("attr")))
            continue;
        ZTemplateAttrAnim anim;
        anim.type = object.value(QLatin1String("type")).toString();
        anim.name = object.value(QLatin1String("name")).toString();
        anim.attr = object.value(QLatin1String("attr")).toString();
        // The bounds are independent: an entry may give one, both or neither, and a bound such as
        // "real(nan)" is stored as an invalid QVariant while the entry itself is kept.
        if (object.contains(QLatin1String("min")))
            anim.min = attrAnimBound(object.value(QLatin1String("min")));
        if (object.contains(QLatin1String("max")))
            anim.max = attrAnimBound(object.value(QLatin1String("max")));
        m_attrAnims.append(anim);
    }
    return true;
}
