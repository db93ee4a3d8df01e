#pragma once

#include <QList>
#include <QQmlListProperty>

// A QML list property over a plain QList of objects. It behaves as a plain list (appending
// does not adopt, clearing deletes nothing), except that a null entry is never listed.
template <typename T> class ZPlainQmlList
{
public:
    static QQmlListProperty<T> property(QObject *owner, QList<T *> *items)
    {
        return QQmlListProperty<T>(owner, items, &append, &count, &at, &clear, &replace,
                                   &removeLast);
    }

private:
    static QList<T *> &itemsOf(QQmlListProperty<T> *list)
    {
        return *static_cast<QList<T *> *>(list->data);
    }
    static void append(QQmlListProperty<T> *list, T *item)
    {
        if (item)
            itemsOf(list).append(item);
    }
    static int count(QQmlListProperty<T> *list) { return itemsOf(list).size(); }
    static T *at(QQmlListProperty<T> *list, int index)
    {
        return itemsOf(list).value(index, nullptr);
    }
    static void clear(QQmlListProperty<T> *list) { itemsOf(list).clear(); }
    static void replace(QQmlListProperty<T> *list, int index, T *item)
    {
        QList<T *> &items = itemsOf(list);
        if (item && index >= 0 && index < items.size())
            items[index] = item;
    }
    static void removeLast(QQmlListProperty<T> *list)
    {
        QList<T *> &items = itemsOf(list);
        if (!items.isEmpty())
            items.removeLast();
    }
};
