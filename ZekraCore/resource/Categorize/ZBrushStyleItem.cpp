#include "resource/Categorize/ZBrushStyleItem.h"

#include "document/storage/ZValueString.h"
#include "resource/ZCategorizeIndex.h"

#include <QJsonObject>
#include <QVariant>

#include <cmath>

namespace {

// The integer settings by entry key.
struct IntSetting
{
    const char *key;
    int ZBrushStyleItem::*member;
};

} // namespace

ZBrushStyleItem::ZBrushStyleItem(QObject *parent) : ZBrushSourceItem(parent) { }

ZBrushStyleItem::~ZBrushStyleItem() = default;

void ZBrushStyleItem::setIcon(const QUrl &icon)
{
    storeAndAnnounce(m_icon, icon);
}

void ZBrushStyleItem::setSpan(double span)
{
    if (std::isfinite(span))
        m_span = span;
}

bool ZBrushStyleItem::removeFiles()
{
    const QString folder = zekraItemCategoryFolder(this);
    if (folder.isEmpty())
        return true;
    for (const QUrl &url : { m_icon, m_source }) {
        if (url.isLocalFile())
            zekraRemoveFileInside(url.toLocalFile(), folder);
    }
    return true;
}

void ZBrushStyleItem::moveUrls(const QDir &from, const QDir &to)
{
    moveUrl(m_icon, from, to);
    moveUrl(m_source, from, to);
}

bool ZBrushStyleItem::serialize(QJsonObject &json, bool read, const QDir &dir)
{
    static const IntSetting settings[] = {
        { "brushSize", &ZBrushStyleItem::m_brushSize },
        { "flow", &ZBrushStyleItem::m_flow },
        { "angle", &ZBrushStyleItem::m_angle },
        { "sizeOffset", &ZBrushStyleItem::m_sizeOffset },
        { "flowOffset", &ZBrushStyleItem::m_flowOffset },
        { "angleOffset", &ZBrushStyleItem::m_angleOffset },
        { "posOffset", &ZBrushStyleItem::m_posOffset },
        { "hueOffset", &ZBrushStyleItem::m_hueOffset },
        { "satOffset", &ZBrushStyleItem::m_satOffset },
        { "valueOffset", &ZBrushStyleItem::m_valueOffset },
        { "mode", &ZBrushStyleItem::m_mode },
    };
    if (!read) {
        json.insert(QStringLiteral("guid"), m_guid);
        json.insert(QStringLiteral("icon"), zekraEntryFileName(m_icon));
        json.insert(QStringLiteral("source"), zekraEntryFileName(m_source));
        json.insert(QStringLiteral("span"), m_span);
        json.insert(QStringLiteral("color"), zss::colorToJson(m_color));
        for (const IntSetting &setting : settings)
            json.insert(QLatin1String(setting.key), this->*setting.member);
        json.insert(QStringLiteral("deepen"), m_deepen);
        return true;
    }
    m_guid = json.value(QLatin1String("guid")).toString();
    m_icon = zekraEntryFileUrl(dir, json.value(QLatin1String("icon")).toString());
    m_source = zekraEntryFileUrl(dir, json.value(QLatin1String("source")).toString());
    m_span = json.value(QLatin1String("span")).toDouble(0);
    m_color = zss::stringToVariant(json.value(QLatin1String("color")).toString()).value<QColor>();
    for (const IntSetting &setting : settings)
        this->*setting.member = json.value(QLatin1String(setting.key)).toInt(0);
    m_deepen = json.value(QLatin1String("deepen")).toBool(false);
    emit itemChanged();
    return true;
}
