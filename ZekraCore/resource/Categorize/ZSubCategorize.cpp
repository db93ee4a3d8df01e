#include "resource/Categorize/ZSubCategorize.h"

#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "resource/Categorize/ZCategorize.h"

ZSubCategorize::ZSubCategorize(ZCategorize *category) : QObject(category), m_category(category)
{
    if (category)
        category->appendSubCategorize(this);
}

ZSubCategorize::~ZSubCategorize() = default;

void ZSubCategorize::setName(const QString &name)
{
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
    if (!item || index < 0 || index > m_items.size())
        return false;
    if (m_category && !m_category->accept(item))
        return false;
    item->setParent(this);
    m_items.insert(index, item);
    emit itemsChanged();
    return true;
}

ZAbstractCategorizeItem *ZSubCategorize::findItem(const QString &guid) const
{
    for (ZAbstractCategorizeItem *item : m_items) {
        if (item->guid() == guid)
            return item;
    }
    return nullptr;
}
