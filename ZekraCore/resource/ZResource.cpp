#include "resource/ZResource.h"

#include "document/ZBlender.h"
#include "document/ZDocument.h"
#include "document/ZDocumentTemplate.h"
#include "document/ZEditable.h"
#include "document/ZGrabObject.h"
#include "document/ZStage.h"
#include "document/geometry/ZGeometry.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/Categorize/ZShapePathTemplate.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/Template/ZSwitcherTemplate.h"
#include "resource/ZCategorizeIndex.h"
#include "resource/ZLibraryPaths.h"
#include "resource/ZResourcePackage.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZCreatorOption.h"
#include "view/ZTool.h"
#include "visuals/ZShape.h"
#include "visuals/ZStyleShape.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMetaEnum>
#include <QQmlEngine>
#include <QSettings>

#include <algorithm>
#include <utility>

// --- System templates ---

ZCategorize *ZResource::templateCategory(TemplateCategory category) const
{
    switch (category) {
    case VisualTemplates:
        return m_visualTemplates;
    case BackgroundTemplates:
        return m_backgroundTemplates;
    case EffectTemplates:
        return m_effectTemplates;
    case FrameTemplates:
        return m_frameTemplates;
    case SwitcherTemplates:
        return m_switcherTemplates;
    case BlenderTemplates:
        return m_blenderTemplates;
    case TemplateCategoryCount:
        break;
    }
    return nullptr;
}

ZCategorizeItem *ZResource::findTemplate(TemplateCategory category, const QString &guid) const
{
    return qobject_cast<ZCategorizeItem *>(findItemInCategorize(templateCategory(category), guid));
}

ZCategorizeItem *ZResource::findAnyTemplate(const QString &guid) const
{
    for (int category = 0; category < TemplateCategoryCount; ++category) {
        if (ZCategorizeItem *item = findTemplate(TemplateCategory(category), guid))
            return item;
    }
    return nullptr;
}

// --- end of system templates ---

// --- The library object ---

ZResource::ZResource(QObject *parent) : QObject(parent) { }

ZResource::~ZResource()
{
    uninitialize();
    // The packages are deleted while this is still a library: their categories leave its
    // modified set, which a package reaches through its parent.
    const QList<ZResourcePackage *> packages =
        findChildren<ZResourcePackage *>(QString(), Qt::FindDirectChildrenOnly);
    m_packages.clear();
    qDeleteAll(packages);
    deleteBuiltinTemplates();
}

QObject *ZResource::visualTemplatesObject() const
{
    return m_visualTemplates;
}

QObject *ZResource::backgroundTemplatesObject() const
{
    return m_backgroundTemplates;
}

QObject *ZResource::effectTemplatesObject() const
{
    return m_effectTemplates;
}

QObject *ZResource::frameTemplatesObject() const
{
    return m_frameTemplates;
}

QObject *ZResource::switcherTemplatesObject() const
{
    return m_switcherTemplates;
}

QObject *ZResource::blenderTemplatesObject() const
{
    return m_blenderTemplates;
}

QObject *ZResource::usedShapeStyleCategorizeObject() const
{
    return m_usedShapeStyleCategorize;
}

void ZResource::onResourceChanged() { }
// --- end of the library object ---

// --- Fonts ---

void ZResource::addCustomFont()
{
    const QDir folder(
        QDir(QDir(m_templatePath).absolutePath()).filePath(ZLibraryPaths::FontFolder));
    QStringList filters;
    for (const QLatin1String &filter : ZLibraryPaths::FontFilters)
        filters << filter;
    const QFileInfoList files = folder.entryInfoList(filters, QDir::Files, QDir::Unsorted);
    int failures = 0;
    int successes = 0;
    for (const QFileInfo &file : files) {
        const QString path = file.absoluteFilePath();
        const int id = QFontDatabase::addApplicationFont(path);
        if (id == -1) {
            qDebug().noquote() << "load font failed:" << path;
            ++failures;
            continue;
        }
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.join(QLatin1Char(',')).isEmpty())
            qDebug() << "families name is empty";
        // Every family of the file counts as the library's own, so the families of a font
        // collection are listed as custom too.
        for (const QString &family : families) {
            if (!family.isEmpty())
                m_customFontFamilies.insert(family);
        }
        m_customFontIds.append(id);
        ++successes;
    }
    qDebug().noquote()
        << QStringLiteral("failed count: %1  successCount: %2").arg(failures).arg(successes);
}

// Only the fonts the library added go: other parts of the program may have added fonts of
// their own.
void ZResource::removeCustomFont()
{
    for (const int id : qAsConst(m_customFontIds))
        QFontDatabase::removeApplicationFont(id);
    m_customFontIds.clear();
    m_customFontFamilies.clear();
}

QVariantList ZResource::fontFamilies()
{
    if (m_fontFamilyList.isEmpty()) {
        static const QFontDatabase::WritingSystem systems[] = { QFontDatabase::SimplifiedChinese,
                                                                QFontDatabase::TraditionalChinese,
                                                                QFontDatabase::Latin,
                                                                QFontDatabase::Greek,
                                                                QFontDatabase::Japanese,
                                                                QFontDatabase::Korean,
                                                                QFontDatabase::Vietnamese };
        const QFontDatabase database;
        QStringList collected;
        QSet<QString> seen;
        for (const QFontDatabase::WritingSystem system : systems) {
            for (const QString &family : database.families(system)) {
                if (!seen.contains(family)) {
                    seen.insert(family);
                    collected << family;
                }
            }
        }
        QVariantList custom;
        QVariantList other;
        for (const QString &family : qAsConst(collected)) {
            if (family.isEmpty())
                continue;
            const bool own = m_customFontFamilies.contains(family);
            QVariantMap entry;
            entry.insert(QStringLiteral("family"), family);
            entry.insert(QStringLiteral("type"),
                         own ? QStringLiteral("custom") : QStringLiteral("system"));
            (own ? custom : other) << entry;
        }
        m_fontFamilyList = custom;
        if (!(zekraValid() && zekra().isMobile())) {
            QVariantMap separator;
            separator.insert(QStringLiteral("family"), QString());
            separator.insert(QStringLiteral("type"), QStringLiteral("split"));
            m_fontFamilyList << separator;
        }
        m_fontFamilyList << other;
    }
    return m_fontFamilyList;
}

QVariantList ZResource::findFamilies(const QString &str)
{
    const QString prefix = str.trimmed();
    if (prefix.isEmpty())
        return QVariantList();
    QStringList found;
    for (const QVariant &entry : fontFamilies()) {
        if (!entry.canConvert<QVariantMap>())
            continue;
        const QVariantMap map = entry.toMap();
        const auto family = map.constFind(QStringLiteral("family"));
        if (family == map.constEnd())
            continue;
        const QString name = family->toString();
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            found << name;
    }
    std::sort(found.begin(), found.end());
    QVariantList result;
    for (const QString &name : qAsConst(found))
        result << name;
    return result;
}

bool ZResource::hasFontFamily(const QString &family) const
{
    if (m_allFontFamilies.isEmpty()) {
        const QStringList families = QFontDatabase().families();
        m_allFontFamilies = QSet<QString>(families.cbegin(), families.cend());
    }
    return m_allFontFamilies.contains(family);
}
// --- end of fonts ---

// --- User packages ---

int ZResource::packageTypesFromString(const QString &text)
{
    const QMetaEnum kinds = QMetaEnum::fromType<PackageType>();
    if (text.isEmpty())
        return PT_ALL;
    int flags = 0;
    for (const QString &word : text.split(QLatin1Char('|'))) {
        bool known = false;
        const int value = kinds.keyToValue(word.trimmed().toLatin1().constData(), &known);
        if (!known)
            return PT_ALL;
        flags |= value;
    }
    return flags;
}
// --- end of user packages ---

// --- Operations that later work fills in ---
// Until then they answer an empty result and change nothing.

// A category whose index could not be written keeps its mark, so the next save tries again.
void ZResource::save()
{
    const QList<ZCategorize *> categories = m_modifiedCategorizes.values();
    for (ZCategorize *category : categories) {
        if (!category || writeCategorizeIndex(category)) {
            m_modifiedCategorizes.remove(category);
        } else {
            qWarning() << "the index of the category" << category->name()
                       << "could not be written; it is tried again at the next save";
        }
    }
}

QObject *ZResource::createShapePath(const QString &pen, const QString &penBack,
                                    const QString &brush, const QString &bg, const QString &p,
                                    const QSizeF &ss, const QRectF &bbx)
{
    return ZShapePathTemplate::buildShape(pen, penBack, brush, bg, p, ss, bbx);
}

// --- end of operations that later work fills in ---
