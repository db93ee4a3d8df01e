#pragma once

#include "document/ZAttributeContainer.h"
#include "document/ZGrabObject.h"
#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>

class ZEditor;
class ZAttributeEditor;

// The base of every scene element made from a template of the resource library: symbol
// visuals, frames, effects and stage backgrounds. It remembers the GUID of its template, and
// its user-editable values live on its attribute object (a ZAttribute child named
// "attributes" declared by the template's QML). The template may name an on-page editor and
// an attribute panel, which the element hands out through the resource library.
class ZEKRACORE_EXPORT ZEditable : public ZGrabObject, public ZAttributeContainer
{
    Q_OBJECT
    Q_PROPERTY(QObject *attributeObject READ attribute CONSTANT)
    // Reading editor or attributeEditor re-targets the template's shared editor or panel to
    // this element: read them only for the element being edited, never in bindings of other
    // elements, or the active editor loses its target.
    Q_PROPERTY(ZEditor *editor READ editor)
    Q_PROPERTY(ZAttributeEditor *attributeEditor READ attributeEditor NOTIFY attributeEditorChanged)
    Q_PROPERTY(bool expand READ expand WRITE setExpand NOTIFY expandChanged)
    Q_PROPERTY(QString templateGuid READ guidTemplate CONSTANT)

public:
    Q_INVOKABLE explicit ZEditable(QQuickItem *parent = nullptr);
    // Detaches the element from the resource library's cached editors and panels.
    ~ZEditable() override;

    // The first descendant object (searched through the whole object tree) named
    // "attributes", or null.
    QObject *attribute() const override;

    Q_INVOKABLE QString guidTemplate() const { return m_guidTemplate; }
    // Points an editor's or attribute panel's target at element when element was made from
    // the tool's template (null is always accepted); true when the target changed.
    static bool retargetTool(QPointer<ZEditable> &target, ZEditable *element,
                             const QString &toolTemplate)
    {
        if (element == target.data())
            return false;
        if (element && element->guidTemplate() != toolTemplate)
            return false;
        target = element;
        return true;
    }
    // Set by the resource library when it instantiates a template. The GUID is fixed after
    // that: once set, further calls change nothing.
    Q_INVOKABLE void setGuidTemplate(const QString &guid);

    // The template's editor / attribute panel, re-targeted to this element; null when the
    // template names none. Asks the resource library on every call.
    ZEditor *editor();
    ZAttributeEditor *attributeEditor();

    // Expansion flag of the user interface; not saved.
    bool expand() const { return m_expand; }
    void setExpand(bool expand);

    // Creation arguments from a creator tool: a shape with a geometry passes them to the
    // geometry's setArgs; any other element gets its QML method "onSetArgs(args)" called, when
    // its QML declares one.
    Q_INVOKABLE void setArgs(const QVariant &args);

    // False without an attribute object; otherwise adds the files every attribute refers to
    // (page arguments report their own) and returns true.
    bool usedResources(QSet<QUrl> &urls) override;
    // Emits grabImageBegin so the template can prepare itself for rendering.
    void beforeGrabImage() override;
    // Writes "name", "type_info", "attributes" (without "objectName") and "item_attributes",
    // in that order. Reads the name (failing when that fails), then "item_attributes", then
    // "attributes"; "type_info" is consumed by ZGrabObject::loadFromJson before the element
    // exists.
    bool onSerialize(QJsonObject &json, bool load) override;

signals:
    void attributeEditorChanged();
    void templateNameChanged();
    void grabImageBegin();
    void expandChanged();

private:
    void readAttributes(QObject *attributes, const QJsonObject &json);

    QString m_guidTemplate;
    bool m_expand = true;
};

// The "item_attributes" object of an item: "objectName", "x", "y", "z", "width", "height",
// "enabled", "visibleVs", "baselineOffset", "clip" and "scale" for every item; "opacity" and
// "rotation" for items that are not symbols; "rotationZ" and "opacityVs" for symbols. A null
// item gives an empty object.
ZEKRACORE_EXPORT QJsonValue itemPropertiesToJson(QQuickItem *item);
// Applies an "item_attributes" object to item, in ascending key order (so the position comes
// after size and rotation). Only the keys itemPropertiesToJson writes are read, and only when
// the item has a property of that name; "enabled" always ends up true. A null item does
// nothing.
ZEKRACORE_EXPORT void jsonToItemProperties(QObject *item, const QJsonObject &json);
// Adds the resources a value refers to: every QUrl, every string that starts with "file://"
// (case-sensitive), and the same inside maps and lists.
ZEKRACORE_EXPORT void collectVariantResources(QSet<QUrl> &urls, const QVariant &value);
