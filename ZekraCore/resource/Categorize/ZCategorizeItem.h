#pragma once

#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "runtime/ZekraCoreExport.h"

#include <QString>
#include <QUrl>

// An item kept in a folder of its own: its GUID, name, icon file ("icon.png" of the folder)
// and main file (for example "favority.json" of a collected item); the folder is the one
// that holds the main file.
//
// Icons of collected items are rendered after the item exists, so the icon may not be on
// disk yet when a view asks: icon() then answers an empty URL and watches the icon's folder
// through the library's shared icon watcher; when the file appears the item stops watching
// and emits itemChanged, so views read icon() again.
class ZEKRACORE_EXPORT ZCategorizeItem : public ZAbstractCategorizeItem
{
    Q_OBJECT

public:
    explicit ZCategorizeItem(const QString &guid = QString(), const QString &name = QString(),
                             const QUrl &iconUrl = QUrl(), const QUrl &url = QUrl());
    ~ZCategorizeItem() override;

    QString name() const override { return m_name; }
    // The icon file when it exists as a local file; otherwise an empty URL (and the icon's
    // folder is watched until the file appears).
    QUrl icon() const override;
    bool visible() const override { return m_visible; }

    // Each setter stores the value and emits itemChanged, also when it is unchanged;
    // setIcon only on a change, after it stopped watching the old icon's folder.
    void setGuid(const QString &guid);
    void setName(const QString &name) override;
    void setVisible(bool visible) override;
    void setUrl(const QUrl &url);
    void setIcon(const QUrl &url);

    QUrl iconUrl() const { return m_iconUrl; }
    QUrl url() const { return m_url; }

    // Deletes the item's folder with everything in it. Only a real folder (not a symbolic
    // link) that lies strictly inside the folder of the item's category, itself inside the
    // library's resource folder, is removed; links inside it are removed, never followed.
    // False otherwise: for an item outside a category, without a local main file, and for
    // templates.
    bool removeFiles() override;
    // Re-roots the icon and main-file URLs.
    void moveUrls(const QDir &from, const QDir &to) override;
    // Reading reads nothing (folder items are read by load) and succeeds; writing puts
    // "guid" and "visible" into json, the item's entry in the category index.
    bool serialize(QJsonObject &json, bool read, const QDir &dir) override;

    // Only templates answer true.
    virtual bool isTemplate() const;

protected slots:
    // The shared icon watcher saw a change in the folder dir.
    void iconWatcherChanged(const QString &dir);

protected:
    // Starts and stops watching the folder of a missing icon file.
    void watchIconFolder() const;
    void unwatchIconFolder() const;

private:
    QString iconFolder() const;

    QString m_name;
    QUrl m_iconUrl;
    QUrl m_url;
    bool m_visible = true;
    mutable bool m_watching = false;
};
