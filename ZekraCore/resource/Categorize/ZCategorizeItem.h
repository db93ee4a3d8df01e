#pragma once

#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "runtime/ZekraCoreExport.h"

#include <QString>
#include <QUrl>

// An item kept in a folder of its own: its GUID, name, icon file ("icon.png" of the folder)
// and main file (for example "favority.json" of a collected item).
class ZEKRACORE_EXPORT ZCategorizeItem : public ZAbstractCategorizeItem
{
    Q_OBJECT

public:
    explicit ZCategorizeItem(const QString &guid = QString(), const QString &name = QString(),
                             const QUrl &iconUrl = QUrl(), const QUrl &url = QUrl());
    ~ZCategorizeItem() override;

    QString guid() const override { return m_guid; }
    QString name() const override { return m_name; }
    // The icon file when it exists as a local file; otherwise an empty URL.
    QUrl icon() const override;
    bool visible() const override { return m_visible; }

    // Each setter stores the value and emits itemChanged, also when it is unchanged;
    // setIcon only on a change.
    void setGuid(const QString &guid);
    void setName(const QString &name) override;
    void setVisible(bool visible) override;
    void setUrl(const QUrl &url);
    void setIcon(const QUrl &url);

    QUrl iconUrl() const { return m_iconUrl; }
    QUrl url() const { return m_url; }

private:
    QString m_guid;
    QString m_name;
    QUrl m_iconUrl;
    QUrl m_url;
    bool m_visible = true;
};
