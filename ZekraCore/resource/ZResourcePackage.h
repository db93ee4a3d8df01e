#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QString>
#include <QUrl>

class QDir;
class ZCategorize;

// One user package of the resource library: the folder <resource folder>/Packages/<guid>/
// holding "index.json" ({"name", "guid", "authorId", "icon", "type"}, "type" being the
// package's content kinds as the words of ZResource::PackageType joined by "|") and one
// category folder per content kind: "Document/Stage" and "Document/Template" for document
// templates. The package holds its categories and deletes them with itself.
class ZEKRACORE_EXPORT ZResourcePackage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString guid READ guid NOTIFY guidChanged)
    Q_PROPERTY(qlonglong authorId READ authorId NOTIFY authorIdChanged)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(int type READ type NOTIFY typeChanged)
    Q_PROPERTY(QObject *stageCategorize READ stageCategorizeObject NOTIFY dataChanged)
    Q_PROPERTY(QObject *documentTemplateCategorize READ documentTemplateCategorizeObject NOTIFY
                   dataChanged)
    Q_PROPERTY(QObject *backgroundCategorize READ backgroundCategorizeObject NOTIFY dataChanged)
    Q_PROPERTY(QObject *symbolCategorize READ symbolCategorizeObject NOTIFY dataChanged)
    Q_PROPERTY(QObject *effectCategorize READ effectCategorizeObject NOTIFY dataChanged)

public:
    explicit ZResourcePackage(QObject *parent = nullptr);
    ~ZResourcePackage() override;

    // Loads the package from the local folder url: its index file, then the categories of
    // its content kinds. False, with the package unchanged, when url is not a local folder
    // holding an "index.json" that is a JSON object inside libraryRoot (symbolic links
    // resolved), or when the index names a GUID that could not name a folder.
    bool initialize(const QUrl &url, const QString &libraryRoot);

    QString name() const { return m_name; }
    // Gives every category of the package the same name; emits nameChanged.
    void setName(const QString &name);
    QString guid() const { return m_guid; }
    qint64 authorId() const { return m_authorId; }
    bool visible() const { return m_visible; }
    // Emits visibleChanged, also when unchanged.
    void setVisible(bool visible);
    int type() const { return m_type; }
    // True when pt and the package's kinds share a flag.
    Q_INVOKABLE bool isType(int pt) const { return (m_type & pt) != 0; }
    QUrl resUrl() const { return m_resUrl; }

    // Stores the GUID, which is also the name of the package folder; emits guidChanged. No
    // file is written.
    void setGuid(const QString &guid);
    // Stores other kinds and emits typeChanged; no category is made or removed.
    void setType(int type);
    // Writes the package's "index.json" into its folder. False without a name, a GUID or a
    // local folder, or when the file cannot be written.
    bool updateIndexFile();
    // Makes the folder <parent>/<guid>, which must not exist yet, writes the index there and
    // loads the package from it (its categories are made empty). Name and GUID must be set
    // before. False, with the package folder not made, when any step fails.
    bool createNewInDir(const QDir &parent);

    // The categories of collected stages and document templates; null unless the package
    // holds document templates.
    ZCategorize *stageCategorize() const { return m_stageCategorize; }
    ZCategorize *documentTemplateCategorize() const { return m_documentTemplateCategorize; }

    // The categories of collected backgrounds ("/Background"), symbols ("/Symbol") and effect
    // groups ("/EffectGroup"). Null unless the package holds that kind; a package of that kind
    // whose category is missing gets a new empty one here (not written until it is saved).
    ZCategorize *backgroundCategorize();
    ZCategorize *symbolCategorize();
    ZCategorize *effectCategorize();

signals:
    void nameChanged();
    void guidChanged();
    void visibleChanged();
    void dataChanged();
    void authorIdChanged();
    void typeChanged();

private:
    QObject *stageCategorizeObject() const;
    QObject *documentTemplateCategorizeObject() const;
    void deleteCategories();
    QObject *backgroundCategorizeObject();
    QObject *symbolCategorizeObject();
    QObject *effectCategorizeObject();
    // A new empty category of the package for the category folder subFolder (relative to the
    // package folder, with its leading "/"): the package's name, a new GUID, no kind yet.
    ZCategorize *createCompatibleCategory(const QString &subFolder);

    QString m_name;
    QString m_guid;
    qint64 m_authorId = -1;
    QUrl m_resUrl;
    // The "icon" of the index as read: the text "icon" names the folder's icon.png.
    QUrl m_iconUrl;
    bool m_visible = true;
    bool m_loaded = false;
    int m_type = 8191;
    ZCategorize *m_documentTemplateCategorize = nullptr;
    ZCategorize *m_stageCategorize = nullptr;
    ZCategorize *m_backgroundCategorize = nullptr;
    ZCategorize *m_effectCategorize = nullptr;
    ZCategorize *m_symbolCategorize = nullptr;
};
