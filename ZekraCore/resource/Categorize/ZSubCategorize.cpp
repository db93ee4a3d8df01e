/*
 * Keeps an ordered list of items that are also its QObject children, and ties each listed item to
 * a destroyed connection so that one deleted elsewhere drops out. insertItem makes that tie;
 * removing, clearing and taking undo it first, so a deliberate removal is not reported a second
 * time. Each itemsChanged is sent once the emitting list has its new content, so handlers can read
 * it straight away.
 */
#include "resource/Categorize/ZSubCategorize.h"

#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "resource/Categorize/ZCategorize.h"

#include <QQmlEngine>
#include <QSet>

#include <algorithm>
#include <functional>

ZSubCategorize::ZSubCategorize(ZCategorize *category) : QObject(category), m_category(category)
{
    // A null category leaves this object without a parent, and the QML engine may garbage collect
    // a parentless object that an invokable call returns to it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    if (category)
        category->appendSubCategorize(this);
}

ZSubCategorize::~ZSubCategorize() = default;

void ZSubCategorize::setName(const QString &name)
{
    // The name property uses itemsChanged as its notifier, so the signal goes out even when the
    // name is the same.
    m_name = name;
    emit itemsChanged();
}

void ZSubCategorize::setExpand(bool expand)
{
    if (expand == m_expand)
        return;
    m_expand = expand;
    emit expandChanged();
}

QList<QObject *> ZSubCategorize::items() const
{
    QList<QObject *> objects;
    objects.reserve(m_items.size());
    for (ZAbstractCategorizeItem *item : m_items)
        objects << item;
    return objects;
}

bool ZSubCategorize::insertItem(int index, ZAbstractCategorizeItem *item)
{
    if (!item || index < 0 || index > m_items.size() || m_items.contains(item))
        return false;
    // Every refusal comes before the first change, so a rejected item keeps its old list and
    // parent.
    if (m_category && !m_category->accept(item))
        return false;
    // An item listed twice would be deleted twice; one that moves here leaves its old list,
    // or removing that list would take the item's files with it.
    auto *previous = qobject_cast<ZSubCategorize *>(item->parent());
    if (previous && previous != this && previous->forget(item))
        emit previous->itemsChanged();
    item->setParent(this);
    connect(item, &QObject::destroyed, this, &ZSubCategorize::onItemDestroyed,
            Qt::UniqueConnection);
    m_items.insert(index, item);
    emit itemsChanged();
    return true;
}

void ZSubCategorize::removeItem(ZAbstractCategorizeItem *item)
{
    // Only a listed item is the sub-category's to delete.
    if (!item || !m_items.contains(item))
        return;
    item->removeFiles();
    // This also drops the destroyed connection, so the delete below does not reach
    // onItemDestroyed.
    forget(item);
    emit itemsChanged();
    delete item;
}

void ZSubCategorize::clearItems()
{
    // The copy keeps the pointers once m_items is emptied; handlers of itemsChanged see an empty
    // list while the items still exist.
    const QList<ZAbstractCategorizeItem *> items = m_items;
    for (ZAbstractCategorizeItem *item : items)
        disconnect(item, &QObject::destroyed, this, &ZSubCategorize::onItemDestroyed);
    m_items.clear();
    emit itemsChanged();
    for (ZAbstractCategorizeItem *item : items) {
        item->removeFiles();
        delete item;
    }
}

void ZSubCategorize::moveItems(const QList<int> &indexes, int pos)
{
    const int count = m_items.size();
    if (pos < 0 || pos >= count)
        return;
    // The whole request is checked before the list is touched. A repeated index would otherwise
    // take a second, different item.
    QSet<int> seen;
    for (const int index : indexes) {
        if (index < 0 || index >= count || seen.contains(index))
            return;
        seen.insert(index);
    }

    // Taking the highest index first keeps the lower ones valid. With A B C D E, indexes {1, 3}
    // and pos 0, D and then B are taken, leaving A C E; D goes in at 0, then B at 0 before it,
    // giving B D A C E.
    QList<int> descending = indexes;
    std::sort(descending.begin(), descending.end(), std::greater<int>());
    QList<ZAbstractCategorizeItem *> taken;
    for (const int index : descending)
        taken.append(m_items.takeAt(index));
    // Each goes to the same place, so the block ends up in its former order.
    for (ZAbstractCategorizeItem *item : taken)
        m_items.insert(std::min(pos, int(m_items.size())), item);
    emit itemsChanged();
}

ZAbstractCategorizeItem *ZSubCategorize::findItem(const QString &guid) const
{
    for (ZAbstractCategorizeItem *item : m_items) {
        if (item->guid() == guid)
            return item;
    }
    return nullptr;
}

QList<ZAbstractCategorizeItem *> ZSubCategorize::takeItems(const QVariantMap &guids)
{
    QList<ZAbstractCategorizeItem *> taken;
    for (int i = 0; i < m_items.size();) {
        ZAbstractCategorizeItem *item = m_items.at(i);
        // takeAt slides the next item into position i, so i advances only when nothing was taken.
        if (guids.contains(item->guid())) {
            disconnect(item, &QObject::destroyed, this, &ZSubCategorize::onItemDestroyed);
            taken.append(m_items.takeAt(i));
        } else {
            ++i;
        }
    }
    emit itemsChanged();
    return taken;
}

bool ZSubCategorize::forget(ZAbstractCategorizeItem *item)
{
    const int index = m_items.indexOf(item);
    if (index < 0)
        return false;
    disconnect(item, &QObject::destroyed, this, &ZSubCategorize::onItemDestroyed);
    m_items.removeAt(index);
    return true;
}

void ZSubCategorize::onItemDestroyed(QObject *object)
{
    // Only addresses are compared: the object is already being destroyed, so its pointer is
    // not converted (QObject is the first and only base, at the same address).
    const int before = m_items.size();
    // Walking from the end keeps the unvisited indexes valid after a removal.
    for (int i = m_items.size() - 1; i >= 0; --i) {
        if (static_cast<const void *>(m_items.at(i)) == static_cast<const void *>(object))
            m_items.removeAt(i);
    }
    if (m_items.size() != before)
        emit itemsChanged();
}
