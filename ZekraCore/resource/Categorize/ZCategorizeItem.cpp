#include "resource/Categorize/ZCategorizeItem.h"

#include <QFileInfo>

ZCategorizeItem::ZCategorizeItem(const QString &guid, const QString &name, const QUrl &iconUrl,
                                 const QUrl &url)
    : ZAbstractCategorizeItem(nullptr), m_guid(guid), m_name(name), m_iconUrl(iconUrl), m_url(url)
{ }

ZCategorizeItem::~ZCategorizeItem() = default;

QUrl ZCategorizeItem::icon() const
{
    if (m_iconUrl.isLocalFile() && QFileInfo(m_iconUrl.toLocalFile()).isFile())
        return m_iconUrl;
    return QUrl();
}

void ZCategorizeItem::setGuid(const QString &guid)
{
    m_guid = guid;
    emit itemChanged();
}

void ZCategorizeItem::setName(const QString &name)
{
    m_name = name;
    emit itemChanged();
}

void ZCategorizeItem::setVisible(bool visible)
{
    m_visible = visible;
    emit itemChanged();
}

void ZCategorizeItem::setUrl(const QUrl &url)
{
    m_url = url;
    emit itemChanged();
}

void ZCategorizeItem::setIcon(const QUrl &url)
{
    if (url == m_iconUrl)
        return;
    m_iconUrl = url;
    emit itemChanged();
}
