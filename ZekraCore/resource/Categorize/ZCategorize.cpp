#include "resource/Categorize/ZCategorize.h"

#include "resource/ZResourcePackage.h"
#include "resource/Categorize/ZSubCategorize.h"

namespace {

const char *const kTypeNames[] = {
    "VisualTemplate", "BackgroundTemplate", "EffectTemplate",  "FrameTemplate",
    "ActionTemplate", "SwitchTemplate",     "BlenderTemplate", "Stage",
    "Document",       "Background",         "Symbol",          "Effect",
    "Action",         "ShapeStyle",         "ShapeFrame",      "PhotoFrame",
    "MaskFrame",      "MapChartItem",       "BrushStyleItem",  "BrushShapeItem"
};
constexpr int kTypeCount = int(sizeof(kTypeNames) / sizeof(kTypeNames[0]));
static_assert(kTypeCount == ZCategorize::CT_Unknown, "one word per kind");

} // namespace

QString categorizeTypeName(ZCategorize::CategorizeType type)
{
    const int index = int(type);
    if (index < 0 || index >= kTypeCount)
        return QStringLiteral("Unknown");
    return QLatin1String(kTypeNames[index]);
}

ZCategorize::CategorizeType categorizeTypeFromName(const QString &name)
{
    for (int i = 0; i < kTypeCount; ++i) {
        if (name == QLatin1String(kTypeNames[i]))
            return ZCategorize::CategorizeType(i);
    }
    return ZCategorize::CT_Unknown;
}

ZCategorize::ZCategorize(ZResourcePackage *package, QObject *parent)
    : QObject(parent), m_package(package)
{ }

ZCategorize::~ZCategorize() = default;

QString ZCategorize::pkGuid() const
{
    return m_package ? m_package->guid() : QString();
}

void ZCategorize::setName(const QString &name)
{
    m_name = name;
    emit categorizeChanged();
}

void ZCategorize::setAvailable(bool available)
{
    m_available = available;
    emit categorizeChanged();
}

QList<QObject *> ZCategorize::subCategorize() const
{
    QList<QObject *> objects;
    objects.reserve(m_subs.size());
    for (ZSubCategorize *sub : m_subs)
        objects << sub;
    return objects;
}

ZSubCategorize *ZCategorize::querySubCategorize(const QString &subName) const
{
    for (ZSubCategorize *sub : m_subs) {
        if (sub->name() == subName)
            return sub;
    }
    if (subName.isEmpty() && !m_subs.isEmpty())
        return m_subs.first();
    return nullptr;
}

bool ZCategorize::isEmpty() const
{
    return m_subs.isEmpty() || m_subs.first()->count() == 0;
}

void ZCategorize::appendSubCategorize(ZSubCategorize *sub)
{
    if (!sub || m_subs.contains(sub))
        return;
    sub->setParent(this);
    m_subs.append(sub);
    emit subsubCategorizeChagned();
}

bool ZCategorize::accept(ZAbstractCategorizeItem *) const
{
    return true;
}
