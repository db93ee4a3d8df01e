#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QString>
#include <QUrl>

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

    // The categories of collected stages and document templates; null unless the package
    // holds document templates.
    ZCategorize *stageCategorize() const { return m_stageCategorize; }
    ZCategorize *documentTemplateCategorize() const { return m_documentTemplateCategorize; }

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

    QString m_name;
    QString m_guid;
    qint64 m_authorId = -1;
    QUrl m_resUrl;
    bool m_visible = true;
    bool m_loaded = false;
    int m_type = 8191;
    ZCategorize *m_documentTemplateCategorize = nullptr;
    ZCategorize *m_stageCategorize = nullptr;
};
