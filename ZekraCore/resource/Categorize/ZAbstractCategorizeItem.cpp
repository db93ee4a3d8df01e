#include "resource/Categorize/ZAbstractCategorizeItem.h"

ZAbstractCategorizeItem::ZAbstractCategorizeItem(QObject *parent) : QObject(parent) { }

ZAbstractCategorizeItem::~ZAbstractCategorizeItem() = default;

QString ZAbstractCategorizeItem::guid() const
{
    return QString();
}

QString ZAbstractCategorizeItem::name() const
{
    return QString();
}

void ZAbstractCategorizeItem::setName(const QString &) { }

QUrl ZAbstractCategorizeItem::icon() const
{
    return QUrl();
}

bool ZAbstractCategorizeItem::visible() const
{
    return false;
}

void ZAbstractCategorizeItem::setVisible(bool) { }

bool ZAbstractCategorizeItem::load(const QDir &)
{
    return false;
}
