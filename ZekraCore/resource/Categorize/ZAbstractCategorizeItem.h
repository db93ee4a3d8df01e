#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QDir>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class ZFolderContainment;

// The base of every item of the resource library: an entry of a sub-category that views list
// by its GUID, name and icon. Every kind keeps its GUID here (guid() answers it; each kind
// sets it in its own way, announced or not); for the rest the base answers empty values and
// the item kinds override what they store. A sub-category is the QObject parent of its items. Items
// are owned by C++, never by the script engine that reads them.
class ZEKRACORE_EXPORT ZAbstractCategorizeItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString guid READ guid NOTIFY itemChanged)
    Q_PROPERTY(QString name READ name NOTIFY itemChanged)
    Q_PROPERTY(QUrl icon READ icon NOTIFY itemChanged)
    Q_PROPERTY(QObject *package READ package NOTIFY itemChanged)
    Q_PROPERTY(bool visible READ visible NOTIFY itemChanged)

public:
    explicit ZAbstractCategorizeItem(QObject *parent = nullptr);
    ~ZAbstractCategorizeItem() override;

    // The stored GUID (empty until a kind sets it).
    virtual QString guid() const;
    virtual QString name() const;
    virtual void setName(const QString &name);
    // The picture shown for the item.
    virtual QUrl icon() const;
    // Whether views list the item.
    virtual bool visible() const;
    virtual void setVisible(bool visible);
    // Deletes the item's files from disk; false when nothing was deleted.
    virtual bool removeFiles();
    // Re-roots every stored local-file URL lying under from at to (see moveUrl).
    virtual void moveUrls(const QDir &from, const QDir &to);
    // Reads (read true) or writes the item's entry of the category index; file names in the
    // entry are relative to dir.
    virtual bool serialize(QJsonObject &json, bool read, const QDir &dir);
    // Reads the item from a folder of its own; false rejects the folder.
    virtual bool load(const QDir &folder);
    // As load(folder) for a folder that a category scan listed and found inside library, with
    // canonicalFolder its resolved path: kinds that check where their files lie start from
    // these instead of resolving the folder again.
    virtual bool loadListed(const QDir &folder, const ZFolderContainment &library,
                            const QString &canonicalFolder);

    // The object under which the library last listed the item (the category that holds it
    // when the library gathers items across packages); not owned, null once it is deleted.
    QObject *package() const { return m_package; }
    // Emits itemChanged when the object differs.
    void setPackage(QObject *package);

    // Moves a local-file URL lying under the folder from to the same relative path under to.
    // The walk goes up from the file's folder until it meets from (the same folder, also
    // through symbolic links) or the file-system root; other URLs ("qrc:", network, files
    // outside from) stay unchanged. True when url changed.
    static bool moveUrl(QUrl &url, const QDir &from, const QDir &to);

signals:
    void itemChanged();

protected:
    // Stores value in member and emits itemChanged: the step of every setter that announces
    // its change (the kinds' silent setters assign directly).
    template <typename T> void storeAndAnnounce(T &member, const T &value)
    {
        member = value;
        emit itemChanged();
    }

    // The GUID guid() answers; the item kinds store it (their setGuid, constructors and
    // entries).
    QString m_guid;

private:
    QPointer<QObject> m_package;
};
