#include "document/ZRecentDocument.h"

ZRecentDocument::ZRecentDocument() : QObject(nullptr) { }

ZRecentDocument::ZRecentDocument(const QString &url, const QString &time)
    : QObject(nullptr), m_url(url), m_time(time)
{ }

ZRecentDocument::ZRecentDocument(const ZRecentDocument &other)
    : QObject(nullptr), m_url(other.m_url), m_time(other.m_time)
{ }

ZRecentDocument &ZRecentDocument::operator=(const ZRecentDocument &other)
{
    if (this != &other) {
        const bool changed = m_url != other.m_url || m_time != other.m_time;
        m_url = other.m_url;
        m_time = other.m_time;
        if (changed)
            emit fileChanged();
    }
    return *this;
}

void ZRecentDocument::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit fileChanged();
}

void ZRecentDocument::setTime(const QString &time)
{
    if (time == m_time)
        return;
    m_time = time;
    emit fileChanged();
}

QString ZRecentDocument::timeWithoutMilliSeconds() const
{
    // The fraction is the part after the last "." that follows the seconds; the dots of the
    // date are never cut, so a time stored without milliseconds keeps its seconds.
    const int dot = m_time.lastIndexOf(QLatin1Char('.'));
    const int colon = m_time.lastIndexOf(QLatin1Char(':'));
    if (dot < 0 || colon < 0 || dot < colon)
        return m_time;
    return m_time.left(dot);
}
