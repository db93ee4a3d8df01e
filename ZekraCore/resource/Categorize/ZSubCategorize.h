#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QObject>
#include <QString>

class ZAbstractCategorizeItem;
class ZCategorize;

// A named group of items inside a category, in display order. The category is its QObject
// parent; it is the QObject parent of its items.
class ZEKRACORE_EXPORT ZSubCategorize : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY itemsChanged)
    Q_PROPERTY(QList<QObject *> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(bool expand READ expand WRITE setExpand NOTIFY expandChanged)

public:
    // Joins category (when not null) at the end of its list.
    explicit ZSubCategorize(ZCategorize *category);
    ~ZSubCategorize() override;

    ZCategorize *category() const { return m_category; }
    QString name() const { return m_name; }
    // Emits itemsChanged.
    void setName(const QString &name);
    bool expand() const { return m_expand; }
    // Emits expandChanged on a change only.
    void setExpand(bool expand);

    // Copies of the item list, in order.
    QList<QObject *> items() const;
    QList<ZAbstractCategorizeItem *> itemList() const { return m_items; }
    int count() const { return m_items.size(); }

    // Inserts item at index (0..count()); the sub-category becomes its parent and emits
    // itemsChanged. False for a null item, an index out of range, or an item the category
    // refuses.
    bool insertItem(int index, ZAbstractCategorizeItem *item);
    bool appendItem(ZAbstractCategorizeItem *item) { return insertItem(count(), item); }
    // The first item with that GUID, or null.
    ZAbstractCategorizeItem *findItem(const QString &guid) const;

signals:
    void itemsChanged();
    void expandChanged();

private:
    ZCategorize *m_category = nullptr;
    QString m_name;
    QList<ZAbstractCategorizeItem *> m_items;
    bool m_expand = true;
};
