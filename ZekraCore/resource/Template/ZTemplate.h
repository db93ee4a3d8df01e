#pragma once

#include "resource/Categorize/ZCategorizeItem.h"
#include "resource/Template/ZTemplateAttrAnim.h"
#include "runtime/ZekraCoreExport.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>

// A template of a visual, a background, an effect or a frame: the QML that makes the object
// ("define.qml", the item's url), the QML of the tools that go with it (creator, creator
// option panel, on-page editor, attribute panel), the creator's default parameter and the
// attributes that can be animated.
//
// A template folder holds "info.json", a JSON object whose keys are all optional: "type"
// ("TT_VISUAL", "TT_BACKGROUND", "TT_FRAME", "TT_EFFECT", "TT_ACTION"), "guid", "name",
// "creator", "creatorOption", "editor", "attributeEditor" (each a file of the folder, a URL or
// a tool name; the folder's "creator.qml", "creatorOption.qml", "editor.qml" and
// "attributeEditor.qml" when absent or empty), "creatorParameter" (any JSON value) and
// "attrAnim" (objects {"type", "name", "attr", "min", "max"}, texts; "min" and "max" in the
// value-string form). Beside it lie "define.qml" and "icon.png".
//
// Loading is confined to the library root the folder was loaded from (ZTemplateFolder.h): a
// folder or "define.qml" outside it refuses the template, a tool outside it reads empty.
class ZEKRACORE_EXPORT ZTemplate : public ZCategorizeItem
{
    Q_OBJECT
    Q_PROPERTY(ZTemplateType type READ type NOTIFY templateChanged)
    Q_PROPERTY(QVariantList propertyNames READ propertyNames)

public:
    // Fixed values, used as they stand; they do not follow the order of the words.
    enum ZTemplateType {
        TT_VISUAL = 0,
        TT_FRAME = 1,
        TT_EFFECT = 2,
        TT_ACTION = 3,
        TT_BACKGROUND = 4,
        TT_COUNT = 5,
        TT_UNKNOWN = 6
    };
    Q_ENUM(ZTemplateType)

    explicit ZTemplate(ZTemplateType type = TT_UNKNOWN, const QString &guid = QString(),
                       const QString &name = QString(), const QUrl &iconUrl = QUrl(),
                       const QUrl &url = QUrl(), const QUrl &editor = QUrl(),
                       const QUrl &attributeEditor = QUrl(), const QUrl &creator = QUrl(),
                       const QUrl &creatorOption = QUrl());
    ~ZTemplate() override;

    // "TT_VISUAL", "TT_BACKGROUND", "TT_FRAME", "TT_EFFECT" and "TT_ACTION", compared exactly;
    // TT_UNKNOWN for every other text, "TT_COUNT" and the empty text included.
    static ZTemplateType templateTypeFromString(const QString &text);

    ZTemplateType type() const { return m_type; }
    QUrl editor() const { return m_editor; }
    QUrl creator() const { return m_creator; }
    QUrl creatorOption() const { return m_creatorOption; }
    QUrl attributeEditor() const { return m_attributeEditor; }
    // Invalid when the template names none.
    QVariant creatorParameter() const { return m_creatorParameter; }
    void setEditor(const QUrl &url);
    void setAttributeEditor(const QUrl &url);
    void setCreator(const QUrl &url) { m_creator = url; }
    void setCreatorOption(const QUrl &url) { m_creatorOption = url; }

    // The animatable attributes: for a template edited by the shape editor (editor
    // "ShapeEditor") the line width and the control points first, then the template's own in
    // file order.
    QList<ZTemplateAttrAnim> attrAnimList() const;
    // The first of attrAnimList() with that name; an empty record when there is none.
    ZTemplateAttrAnim attrAnim(const QString &name) const;
    // The names of attrAnimList(), in order.
    QVariantList propertyNames() const;

    // The root the folder, its "define.qml" and its tool files must lie in; without one, the
    // folder itself.
    QString libraryRoot() const { return m_libraryRoot; }
    void setLibraryRoot(const QString &root) { m_libraryRoot = root; }

    // Re-roots the icon, the QML and the four tool URLs that lie under from at to.
    void moveUrls(const QDir &from, const QDir &to) override;
    // Reads the template folder. False, with the template unchanged, when "info.json" cannot
    // be read or holds no JSON object, or the folder or its "define.qml" lies outside the
    // library root.
    bool load(const QDir &folder) override;
    bool loadListed(const QDir &folder, const ZFolderContainment &library,
                    const QString &canonicalFolder) override;
    bool isTemplate() const override { return true; }

signals:
    void templateChanged();

private:
    // load with root the containment of the template's root and canonicalFolder the folder's
    // resolved path when it lies inside root, otherwise empty.
    bool loadFrom(const QDir &folder, const ZFolderContainment &root,
                  const QString &canonicalFolder);
    QList<ZTemplateAttrAnim> effectiveAttrAnims() const;

    QUrl m_editor;
    QUrl m_creator;
    QUrl m_creatorOption;
    QUrl m_attributeEditor;
    QVariant m_creatorParameter;
    ZTemplateType m_type = TT_UNKNOWN;
    QList<ZTemplateAttrAnim> m_attrAnims;
    QString m_libraryRoot;
};
