#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QDir>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class ZAbstractCategorizeItem;
class ZResourcePackage;
class ZSubCategorize;

// One category of the resource library: a folder holding an "index.json" that names the
// category and orders its items into named sub-categories (ZSubCategorize), with one
// sub-folder per item for the kinds kept in folders. A package holds one category per
// content kind. The category is the QObject parent of the sub-categories it made or was
// given with appendSubCategorize; a category has no QObject parent itself (its package or the
// library deletes it) and is owned by C++, never by the script engine that reads it.
class ZEKRACORE_EXPORT ZCategorize : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY categorizeChanged)
    Q_PROPERTY(QString guid READ guid NOTIFY categorizeChanged)
    Q_PROPERTY(QUrl iconUrl READ iconUrl NOTIFY iconUrlChanged)
    Q_PROPERTY(bool available READ available NOTIFY categorizeChanged)
    Q_PROPERTY(QList<QObject *> subCategorize READ subCategorize NOTIFY subsubCategorizeChagned)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY subsubCategorizeChagned)

public:
    // The kinds of categories; the words of categorizeTypeName are the "type" texts of the
    // category index.
    enum CategorizeType : int {
        CT_VisualTemplate = 0,
        CT_BackgroundTemplate = 1,
        CT_EffectTemplate = 2,
        CT_FrameTemplate = 3,
        CT_ActionTemplate = 4,
        CT_SwitchTemplate = 5,
        CT_BlenderTemplate = 6,
        CT_Stage = 7,
        CT_Document = 8,
        CT_Background = 9,
        CT_Symbol = 10,
        CT_Effect = 11,
        CT_Action = 12,
        CT_ShapeStyle = 13,
        CT_ShapeFrame = 14,
        CT_PhotoFrame = 15,
        CT_MaskFrame = 16,
        CT_MapChartItem = 17,
        CT_BrushStyleItem = 18,
        CT_BrushShapeItem = 19,
        CT_Unknown = 20
    };
    Q_ENUM(CategorizeType)

    explicit ZCategorize(ZResourcePackage *package, QObject *parent = nullptr);
    ~ZCategorize() override;

    ZResourcePackage *package() const { return m_package; }
    // The package's GUID, or an empty text without a package.
    Q_INVOKABLE QString pkGuid() const;

    QString name() const { return m_name; }
    // Emits categorizeChanged.
    void setName(const QString &name);
    QString guid() const { return m_guid; }
    void setGuid(const QString &guid) { m_guid = guid; }
    bool available() const { return m_available; }
    // Emits categorizeChanged, also when unchanged.
    void setAvailable(bool available);
    CategorizeType type() const { return m_type; }
    void setType(CategorizeType type) { m_type = type; }
    QDir dir() const { return m_dir; }
    // Whether the category has been given a folder.
    bool hasDir() const { return m_hasDir; }
    void setDir(const QDir &dir);
    // The explicit icon when it is valid; else, when the folder holds "icon.png", the local
    // URL of "icon" in the folder (the user interface appends ".png", as for package icons);
    // else an empty URL.
    QUrl iconUrl() const;
    // Ignores an invalid URL; otherwise stores it and emits iconUrlChanged.
    void setIconUrl(const QUrl &url);

    QList<QObject *> subCategorize() const;
    QList<ZSubCategorize *> subCategorizeList() const { return m_subs; }
    int count() const { return m_subs.size(); }
    // The first sub-category named subName; when none is and subName is empty, the first
    // sub-category; otherwise null.
    Q_INVOKABLE ZSubCategorize *querySubCategorize(const QString &subName) const;
    // True when there is no sub-category or the first one holds no item.
    bool isEmpty() const;
    // Appends sub (null, or a sub-category already listed, is ignored); the category becomes
    // its parent and its category; emits subsubCategorizeChagned.
    void appendSubCategorize(ZSubCategorize *sub);
    // Inserts sub at index (0..count(); other indexes, null and a sub-category already listed
    // are ignored), leaving its parent; emits subsubCategorizeChagned.
    void insertSubCategorize(int index, ZSubCategorize *sub);
    // Moves the entry at from to to; false unless both lie in 0..count()-1. No signal.
    bool moveSubCategorize(int from, int to);
    // Takes the sub-category that querySubCategorize finds out of the list, without a
    // signal; it stays a QObject child until the caller deletes or reparents it. Null when
    // there is none.
    ZSubCategorize *takeSubCategorize(const QString &name);
    // Takes the sub-category as above, emits subsubCategorizeChagned, removes its items with
    // their files and deletes it. False when there is none.
    bool removeSubCategorize(const QString &name);
    // Removes every sub-category with its items and their files; emits
    // subsubCategorizeChagned.
    void clear();
    // Every sub-category named oldName is renamed newName.
    void renameSubCategorize(const QString &oldName, const QString &newName);
    // Asked before an item joins one of the sub-categories; every item is accepted.
    virtual bool accept(ZAbstractCategorizeItem *item) const;

signals:
    void categorizeChanged();
    void iconUrlChanged();
    void subsubCategorizeChagned();

private slots:
    // A listed sub-category was deleted elsewhere (it may be listed by several categories,
    // as in the library's aggregate of backgrounds): it leaves the list.
    void onSubCategorizeDestroyed(QObject *object);

private:
    void track(ZSubCategorize *sub);
    void untrack(ZSubCategorize *sub);

    QDir m_dir;
    bool m_hasDir = false;
    QUrl m_iconUrl;
    QString m_name;
    QString m_guid;
    bool m_available = true;
    QList<ZSubCategorize *> m_subs;
    CategorizeType m_type = CT_Unknown;
    ZResourcePackage *m_package = nullptr;
};

// The word of a kind ("VisualTemplate" ... "BrushShapeItem"); "Unknown" outside 0..19.
ZEKRACORE_EXPORT QString categorizeTypeName(ZCategorize::CategorizeType type);
// The kind of a word, compared exactly; CT_Unknown for any other text, "Unknown" included.
ZEKRACORE_EXPORT ZCategorize::CategorizeType categorizeTypeFromName(const QString &name);
