#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QDir>
#include <QList>
#include <QObject>
#include <QString>

class ZAbstractCategorizeItem;
class ZResourcePackage;
class ZSubCategorize;

// One category of the resource library: a folder holding an "index.json" that names the
// category and orders its items into named sub-categories (ZSubCategorize), with one
// sub-folder per item for the kinds kept in folders. A package holds one category per
// content kind; the category is the QObject parent of its sub-categories.
class ZEKRACORE_EXPORT ZCategorize : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY categorizeChanged)
    Q_PROPERTY(QString guid READ guid NOTIFY categorizeChanged)
    Q_PROPERTY(bool available READ available NOTIFY categorizeChanged)
    Q_PROPERTY(QList<QObject *> subCategorize READ subCategorize NOTIFY subsubCategorizeChagned)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY subsubCategorizeChagned)

public:
    // The kinds of categories; the words of categorizeTypeName are the "type" texts of the
    // category index.
    enum CategorizeType {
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
    void setDir(const QDir &dir) { m_dir = dir; }

    QList<QObject *> subCategorize() const;
    QList<ZSubCategorize *> subCategorizeList() const { return m_subs; }
    // The first sub-category named subName; when none is and subName is empty, the first
    // sub-category; otherwise null.
    Q_INVOKABLE ZSubCategorize *querySubCategorize(const QString &subName) const;
    // True when there is no sub-category or the first one holds no item.
    bool isEmpty() const;
    // Appends sub (null is ignored) and becomes its parent; emits subsubCategorizeChagned.
    void appendSubCategorize(ZSubCategorize *sub);
    // Asked before an item joins one of the sub-categories; every item is accepted.
    virtual bool accept(ZAbstractCategorizeItem *item) const;

signals:
    void categorizeChanged();
    void iconUrlChanged();
    void subsubCategorizeChagned();

private:
    QDir m_dir;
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
