#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

class ZAbstractCategorizeItem;
class ZCategorize;

// A named group of items inside a category, in display order. The category is its QObject
// parent; it is the QObject parent of its items, and an item is listed by one sub-category
// at most. Owned by C++, never by the script engine that reads it.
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

    // The category that owns the sub-category (the last that appended it).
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
    // itemsChanged. An item listed by another sub-category leaves that one first. False for a
    // null item, an index out of range, an item already listed here, or an item the category
    // refuses.
    bool insertItem(int index, ZAbstractCategorizeItem *item);
    bool appendItem(ZAbstractCategorizeItem *item) { return insertItem(count(), item); }
    // Deletes a listed item with its files: removeFiles, out of the list, itemsChanged, then
    // the item is deleted. Null and items not listed here are ignored.
    void removeItem(ZAbstractCategorizeItem *item);
    // Empties the list and emits itemsChanged, then deletes every former item with its files.
    void clearItems();
    // Moves the items at indexes as one block, in their former relative order, to start at
    // pos of the list; emits itemsChanged once. Nothing moves and nothing is emitted when pos
    // is not in 0..count()-1 or when an index repeats or is not in 0..count()-1.
    void moveItems(const QList<int> &indexes, int pos);
    // The first item with that GUID, or null.
    ZAbstractCategorizeItem *findItem(const QString &guid) const;
    // Takes every item whose GUID is a key of guids out of the list and returns them in list
    // order (they stay QObject children until the caller deletes or reparents them); emits
    // itemsChanged once, also when nothing was taken.
    QList<ZAbstractCategorizeItem *> takeItems(const QVariantMap &guids);

signals:
    void itemsChanged();
    void expandChanged();

private slots:
    // A listed item was deleted elsewhere: it leaves the list.
    void onItemDestroyed(QObject *object);

private:
    friend class ZCategorize;

    // Takes item out of the list (the first occurrence), without a signal.
    bool forget(ZAbstractCategorizeItem *item);

    ZCategorize *m_category = nullptr;
    QString m_name;
    QList<ZAbstractCategorizeItem *> m_items;
    bool m_expand = true;
};
