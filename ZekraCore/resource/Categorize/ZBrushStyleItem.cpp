/*
 * Keeps a saved brush as an index entry and restores it from one. The stroke settings live in one
 * brush record, while the two picture URLs are held outside it, so deleting and re-rooting files
 * touch only those URLs. Writing and reading share one table of integer settings, which keeps
 * their keys in step.
 */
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
    // A pointer to member, so one loop can reach the field in whichever brush record it is applied
    // to.
    int ZPaintingBrush::*member;
};

} // namespace

ZBrushStyleItem::ZBrushStyleItem(QObject *parent) : ZBrushSourceItem(parent)
{
    // An item starts with every setting at zero, as an entry without the keys reads, not with
    // a new canvas brush's size and flow.
    m_brush.brushSize = 0;
    m_brush.flow = 0;
}

ZBrushStyleItem::~ZBrushStyleItem() = default;

void ZBrushStyleItem::setIcon(const QUrl &icon)
{
    storeAndAnnounce(m_icon, icon);
}

void ZBrushStyleItem::setBrush(const ZPaintingBrush &brush)
{
    // Saved first because the next assignment overwrites the whole record, span included.
    const double span = m_brush.span;
    m_brush = brush;
    // The image URL moves to m_source, the only copy that moveUrls re-roots and serialize writes.
    m_brush.source = QUrl();
    m_source = brush.source;
    if (!std::isfinite(m_brush.span))
        m_brush.span = span;
}

void ZBrushStyleItem::setSpan(double span)
{
    if (std::isfinite(span))
        m_brush.span = span;
}

bool ZBrushStyleItem::removeFiles()
{
    zekraRemoveItemFiles(this, { m_icon, m_source });
    return true;
}

void ZBrushStyleItem::moveUrls(const QDir &from, const QDir &to)
{
    moveUrl(m_icon, from, to);
    moveUrl(m_source, from, to);
}

bool ZBrushStyleItem::serialize(QJsonObject &json, bool read, const QDir &dir)
{
    // A new integer setting needs just one row here to be both written and read. Renaming a key
    // makes existing entries read as 0 for it.
    static const IntSetting settings[] = {
        { "brushSize", &ZPaintingBrush::brushSize },
        { "flow", &ZPaintingBrush::flow },
        { "angle", &ZPaintingBrush::angle },
        { "sizeOffset", &ZPaintingBrush::sizeOffset },
        { "flowOffset", &ZPaintingBrush::flowOffset },
        { "angleOffset", &ZPaintingBrush::angleOffset },
        { "posOffset", &ZPaintingBrush::posOffset },
        { "hueOffset", &ZPaintingBrush::hueOffset },
        { "satOffset", &ZPaintingBrush::satOffset },
        { "valueOffset", &ZPaintingBrush::valueOffset },
        { "mode", &ZPaintingBrush::mode },
    };
    if (!read) {
        json.insert(QStringLiteral("guid"), m_guid);
        json.insert(QStringLiteral("icon"), zekraEntryFileName(m_icon));
        json.insert(QStringLiteral("source"), zekraEntryFileName(m_source));
        json.insert(QStringLiteral("span"), m_brush.span);
        json.insert(QStringLiteral("color"), zss::colorToJson(m_brush.color));
        for (const IntSetting &setting : settings)
            json.insert(QLatin1String(setting.key), m_brush.*setting.member);
        json.insert(QStringLiteral("deepen"), m_brush.deepen);
        return true;
    }
    // Reading replaces every setting and does not merge: a missing key gives an empty string, 0 or
    // false, whatever the item held before.
    m_guid = json.value(QLatin1String("guid")).toString();
    m_icon = zekraEntryFileUrl(dir, json.value(QLatin1String("icon")).toString());
    m_source = zekraEntryFileUrl(dir, json.value(QLatin1String("source")).toString());
    m_brush.span = json.value(QLatin1String("span")).toDouble(0);
    // Text that does not convert to a colour gives an invalid QColor.
    m_brush.color =
        zss::stringToVariant(json.value(QLatin1String("color")).toString()).value<QColor>();
    for (const IntSetting &setting : settings)
        m_brush.*setting.member = json.value(QLatin1String(setting.key)).toInt(0);
    m_brush.deepen = json.value(QLatin1String("deepen")).toBool(false);
    emit itemChanged();
    return true;
}
