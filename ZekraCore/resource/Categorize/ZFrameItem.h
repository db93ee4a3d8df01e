#pragma once

#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

// What the two frame kinds of the library, mask frames (ZMaskFrameItem) and symbol frames
// (ZPhotoFrameItem), keep alike: a name that their entry keeps but views do not show, the
// GUID, whether views list the frame, and the frame's image. Their entries share the keys
// "name", "guid" and "visible"; each kind reads and writes its image itself.
class ZEKRACORE_EXPORT ZFrameItem : public ZAbstractCategorizeItem
{
    Q_OBJECT

public:
    explicit ZFrameItem(QObject *parent = nullptr) : ZAbstractCategorizeItem(parent) { }

    // Views show frames without a name; storedName() is the name the entry keeps.
    QString name() const override { return QString(); }
    QString storedName() const { return m_name; }
    // Emits itemChanged.
    void setName(const QString &name) override { storeAndAnnounce(m_name, name); }
    // No signal.
    void setGuid(const QString &guid) { m_guid = guid; }
    bool visible() const override { return m_visible; }

    QUrl image() const { return m_image; }

protected:
    // The entry's "name", "guid" and "visible".
    void writeFrameKeys(QJsonObject &json) const
    {
        json.insert(QStringLiteral("name"), m_name);
        json.insert(QStringLiteral("guid"), m_guid);
        json.insert(QStringLiteral("visible"), m_visible);
    }
    // Reads them ("visible" false when missing). No signal.
    void readFrameKeys(const QJsonObject &json)
    {
        m_name = json.value(QLatin1String("name")).toString();
        m_guid = json.value(QLatin1String("guid")).toString();
        m_visible = json.value(QLatin1String("visible")).toBool(false);
    }

    QString m_name;
    QUrl m_image;
    bool m_visible = true;
};
