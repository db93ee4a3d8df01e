/*
 * Holds an ordered list of sub-category pointers for one category, with its name, folder and icon,
 * and translates category kinds to and from their words. The name lookup in querySubCategorize
 * also decides what the take and remove calls act on. A listed sub-category is connected to
 * onSubCategorizeDestroyed, so its pointer leaves the list when it is deleted elsewhere; code here
 * that takes an entry out disconnects it as well. List changes are announced by
 * subsubCategorizeChagned, except that a move or a take is silent.
 */
#include "resource/Categorize/ZCategorize.h"

#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZLibraryPaths.h"
#include "resource/ZResourcePackage.h"

#include <QFileInfo>
#include <QQmlEngine>

namespace {

// Indexed by the numeric value of CategorizeType, so the order must follow the enum: CT_Stage is 7
// and entry 7 is "Stage". The assertion below compares only the number of words, so two swapped
// words would still compile.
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
{
    // QML receives the result of querySubCategorize as a sub-category object only when the
    // pointer type is known to the meta-type system.
    static const int subCategorizeType = qRegisterMetaType<ZSubCategorize *>();
    Q_UNUSED(subCategorizeType);
    // Without this, a parentless object returned to QML by an invokable method would pass to the
    // engine's garbage collector.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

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

void ZCategorize::setDir(const QDir &dir)
{
    // A default QDir means the current directory, so m_hasDir is what tells a given folder from
    // none.
    m_dir = dir;
    m_hasDir = true;
}

QUrl ZCategorize::iconUrl() const
{
    if (m_iconUrl.isValid())
        return m_iconUrl;
    if (m_hasDir && QFileInfo(m_dir.absoluteFilePath(ZLibraryPaths::Icon)).isFile())
        return QUrl::fromLocalFile(m_dir.absoluteFilePath(QStringLiteral("icon")));
    return QUrl();
}

void ZCategorize::setIconUrl(const QUrl &url)
{
    if (!url.isValid())
        return;
    m_iconUrl = url;
    emit iconUrlChanged();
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
    // Tried after the search, so a sub-category whose name really is empty wins over the first
    // one. The take and remove calls inherit this: an empty name can take out the first entry.
    if (subName.isEmpty() && !m_subs.isEmpty())
        return m_subs.first();
    return nullptr;
}

bool ZCategorize::isEmpty() const
{
    // Later sub-categories do not count: with item counts 0 and 5 this answers true.
    return m_subs.isEmpty() || m_subs.first()->count() == 0;
}

void ZCategorize::appendSubCategorize(ZSubCategorize *sub)
{
    if (!sub || m_subs.contains(sub))
        return;
    sub->setParent(this);
    sub->m_category = this;
    track(sub);
    m_subs.append(sub);
    emit subsubCategorizeChagned();
}

void ZCategorize::insertSubCategorize(int index, ZSubCategorize *sub)
{
    if (!sub || index < 0 || index > m_subs.size() || m_subs.contains(sub))
        return;
    // Parent and m_category stay as they are, so the sub-category can belong to another category;
    // tracking drops the pointer when that owner deletes it.
    track(sub);
    m_subs.insert(index, sub);
    emit subsubCategorizeChagned();
}

bool ZCategorize::moveSubCategorize(int from, int to)
{
    const int count = m_subs.size();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    m_subs.move(from, to);
    return true;
}

ZSubCategorize *ZCategorize::takeSubCategorize(const QString &name)
{
    ZSubCategorize *sub = querySubCategorize(name);
    if (!sub)
        return nullptr;
    untrack(sub);
    m_subs.removeOne(sub);
    return sub;
}

bool ZCategorize::removeSubCategorize(const QString &name)
{
    ZSubCategorize *sub = takeSubCategorize(name);
    if (!sub)
        return false;
    // Sent while the object still exists but is already off the list, so a view that rereads the
    // list lets go of it before the delete.
    emit subsubCategorizeChagned();
    sub->clearItems();
    delete sub;
    return true;
}

void ZCategorize::clear()
{
    // Emptying the list first, through a copy, means that whatever reads the category during the
    // loop meets no entry about to be deleted. Untracking keeps the deletions from being handled
    // one by one.
    const QList<ZSubCategorize *> subs = m_subs;
    m_subs.clear();
    for (ZSubCategorize *sub : subs) {
        untrack(sub);
        sub->clearItems();
        delete sub;
    }
    emit subsubCategorizeChagned();
}

void ZCategorize::renameSubCategorize(const QString &oldName, const QString &newName)
{
    for (ZSubCategorize *sub : m_subs) {
        if (sub->name() == oldName)
            sub->setName(newName);
    }
}

bool ZCategorize::accept(ZAbstractCategorizeItem *) const
{
    return true;
}

void ZCategorize::track(ZSubCategorize *sub)
{
    connect(sub, &QObject::destroyed, this, &ZCategorize::onSubCategorizeDestroyed,
            Qt::UniqueConnection);
}

void ZCategorize::untrack(ZSubCategorize *sub)
{
    disconnect(sub, &QObject::destroyed, this, &ZCategorize::onSubCategorizeDestroyed);
}

void ZCategorize::onSubCategorizeDestroyed(QObject *object)
{
    // Only addresses are compared: the object is already being destroyed, so its pointer is
    // not converted (QObject is the first and only base, at the same address).
    const int before = m_subs.size();
    // Runs backwards so that removeAt does not shift entries still to be visited.
    for (int i = m_subs.size() - 1; i >= 0; --i) {
        if (static_cast<const void *>(m_subs.at(i)) == static_cast<const void *>(object))
            m_subs.removeAt(i);
    }
    if (m_subs.size() != before)
        emit subsubCategorizeChagned();
}
