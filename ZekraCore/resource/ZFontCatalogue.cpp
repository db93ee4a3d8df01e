/*
 * Registers the library's font files with the application's font database and answers family
 * queries from it. Loading records the ids that later removal needs and the family names that
 * decide which entries are listed as custom; the prefix search then filters that finished list.
 * Both family lists are kept once they are filled and are not rebuilt when fonts change, so the
 * library fonts have to be loaded before the first query.
 */
#include "resource/ZFontCatalogue.h"

#include "resource/ZLibraryContext.h"
#include "resource/ZLibraryPaths.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>

// The context is held by reference and must outlive the catalogue. Its template path is read only
// in loadLibraryFonts(), so the roots may be set after construction.
ZFontCatalogue::ZFontCatalogue(const ZLibraryContext &context) : m_context(context) { }

ZFontCatalogue::~ZFontCatalogue()
{
    // Does nothing if the fonts were already removed explicitly, because removal empties the id
    // list.
    removeLibraryFonts();
}

void ZFontCatalogue::loadLibraryFonts()
{
    // An empty template path would make QDir resolve against the working directory, so
    // ZLibraryContext::setRoots() has to run before this.
    const QDir folder(
        QDir(QDir(m_context.templatePath()).absolutePath()).filePath(ZLibraryPaths::FontFolder));
    QStringList filters;
    for (const QLatin1String &filter : ZLibraryPaths::FontFilters)
        filters << filter;
    const QFileInfoList files = folder.entryInfoList(filters, QDir::Files, QDir::Unsorted);
    int failures = 0;
    int successes = 0;
    for (const QFileInfo &file : files) {
        const QString path = file.absoluteFilePath();
        // One id stands for the whole file, even when a collection such as a .ttc brings several
        // families.
        const int id = QFontDatabase::addApplicationFont(path);
        if (id == -1) {
            qDebug().noquote() << "load font failed:" << path;
            ++failures;
            continue;
        }
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // The joined text is empty both for a file without families and for one whose single
        // family has an empty name. Such a font is still registered and counted as a success.
        if (families.join(QLatin1Char(',')).isEmpty())
            qDebug() << "families name is empty";
        // Every family of the file counts as the library's own, so the families of a font
        // collection are listed as custom too.
        for (const QString &family : families) {
            if (!family.isEmpty())
                m_customFontFamilies.insert(family);
        }
        // Kept even when no family was recorded, since removal works by id and not by name.
        m_customFontIds.append(id);
        ++successes;
    }
    qDebug().noquote()
        << QStringLiteral("failed count: %1  successCount: %2").arg(failures).arg(successes);
}

void ZFontCatalogue::removeLibraryFonts()
{
    for (const int id : qAsConst(m_customFontIds))
        QFontDatabase::removeApplicationFont(id);
    m_customFontIds.clear();
    m_customFontFamilies.clear();
}

QVariantList ZFontCatalogue::fontFamilies()
{
    if (m_fontFamilyList.isEmpty()) {
        // The order matters: a family takes its place from the first system that lists it. One
        // that covers both Simplified Chinese and Latin appears once, among the Chinese ones.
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
        // Without a valid engine the system counts as not mobile. The separator is added even when
        // there are no custom fonts, so off mobile the finished list is never empty and the check
        // at the top builds it only once.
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

QVariantList ZFontCatalogue::findFamilies(const QString &str)
{
    const QString prefix = str.trimmed();
    // Every name starts with an empty text, so without this return a blank search would list all
    // families and the separator.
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
        // The separator's empty family can't start with a non-empty prefix, so it drops out here
        // without a test of its type.
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            found << name;
    }
    // QString's plain comparison is case-sensitive although the match is not: for "a", "Arial"
    // comes before "aakar" because 'A' (65) sorts before 'a' (97).
    std::sort(found.begin(), found.end());
    QVariantList result;
    for (const QString &name : qAsConst(found))
        result << name;
    return result;
}

bool ZFontCatalogue::hasFontFamily(const QString &family) const
{
    // An empty set means "not read yet"; the member is mutable so that this const query can fill
    // it.
    if (m_allFontFamilies.isEmpty()) {
        const QStringList families = QFontDatabase().families();
        m_allFontFamilies = QSet<QString>(families.cbegin(), families.cend());
    }
    return m_allFontFamilies.contains(family);
}
