/*
 * Keeps recently used document paths as entry objects and converts them to and from a JSON file
 * and into groups by day. add puts a fresh entry in front, load appends in file order and save
 * writes in list order, so the order survives a round trip. Entries are made by newEntry and leave
 * through retire, which defers their deletion; the destructor alone deletes at once. A change
 * reaches the disk only when save is called.
 */
#include "document/ZRecentDocumentList.h"

#include "document/ZRecentDocument.h"
#include "runtime/ZSafeFile.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QVariantMap>

namespace {

const char *const kTimeFormat = "yyyy.MM.dd hh:mm:ss.zzz";
const QString kUrl = QStringLiteral("url");
const QString kTime = QStringLiteral("time");

ZRecentDocument *newEntry(const QString &url, const QString &time)
{
    auto *entry = new ZRecentDocument(url, time);
    // The entries reach QML through a property; the list alone decides when they go.
    QQmlEngine::setObjectOwnership(entry, QQmlEngine::CppOwnership);
    return entry;
}

} // namespace

ZRecentDocumentList::~ZRecentDocumentList()
{
    // Nothing can read the list once it is gone: its entries, and those still waiting for
    // deferred deletion, go now rather than with an event loop that may not run.
    qDeleteAll(m_entries);
    // An entry the event loop has already deleted reads as null here, and deleting null does
    // nothing.
    for (const QPointer<ZRecentDocument> &entry : qAsConst(m_retired))
        delete entry.data();
}

void ZRecentDocumentList::retire(ZRecentDocument *entry)
{
    // Entries deleted since the last call have become null pointers; dropping them keeps this list
    // from growing with every retired entry.
    m_retired.removeAll(QPointer<ZRecentDocument>());
    m_retired.append(entry);
    entry->deleteLater();
}

void ZRecentDocumentList::clear()
{
    const QList<ZRecentDocument *> entries = m_entries;
    m_entries.clear();
    for (ZRecentDocument *entry : entries)
        retire(entry);
}

bool ZRecentDocumentList::load(const QString &path)
{
    clear();
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;

    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCritical().noquote() << error.errorString();
        return false;
    }
    if (!json.isArray()) {
        qWarning().noquote() << "the recent-documents list is not a JSON array:" << path;
        return false;
    }

    const QJsonArray array = json.array();
    for (const QJsonValue &value : array) {
        // An array element that is not an object turns into an empty object, whose missing values
        // are not strings, so it is skipped too.
        const QJsonObject object = value.toObject();
        const QJsonValue url = object.value(kUrl);
        const QJsonValue time = object.value(kTime);
        if (!url.isString() || !time.isString())
            continue;
        // The size limit is not applied here: a longer file stays whole until add trims it.
        m_entries.append(newEntry(url.toString(), time.toString()));
    }
    return true;
}

bool ZRecentDocumentList::save(const QString &path) const
{
    if (path.isEmpty())
        return false;
    QJsonArray array;
    for (const ZRecentDocument *entry : m_entries) {
        QJsonObject object;
        object.insert(kUrl, entry->url());
        object.insert(kTime, entry->time());
        array.append(object);
    }
    // Written beside the old list and renamed over it, so a failed or interrupted write
    // leaves the previous list whole.
    ZSafeFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A failed write makes commit() discard the temporary file and report false.
    file.write(QJsonDocument(array).toJson(QJsonDocument::Indented));
    return file.commit();
}

void ZRecentDocumentList::add(const QString &path)
{
    if (path.isEmpty())
        return;
    // The old entry of the same path goes before the limit is checked. With 20 entries and a limit
    // of 20, adding a listed path again leaves 19, so no other entry is pushed out.
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i)->url() == path) {
            retire(m_entries.takeAt(i));
            break;
        }
    }
    if (m_maxSize > 0) {
        // Leaves room for the new entry: 20 entries at a limit of 20 shrink to 19, and the prepend
        // below makes 20 again.
        while (m_entries.size() >= m_maxSize)
            retire(m_entries.takeLast());
    }
    const QString time = QDateTime::currentDateTime().toString(QString::fromLatin1(kTimeFormat));
    m_entries.prepend(newEntry(path, time));
}

bool ZRecentDocumentList::remove(const QString &path)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i)->url() == path) {
            retire(m_entries.takeAt(i));
            return true;
        }
    }
    return false;
}

QList<QObject *> ZRecentDocumentList::objects() const
{
    QList<QObject *> list;
    list.reserve(m_entries.size());
    for (ZRecentDocument *entry : m_entries)
        list.append(entry);
    return list;
}

// Walks the entries once and closes a group whenever the distance in days changes. With today
// 2026.03.10, entries of 03.10, 03.10 and 03.08 give day 0 with two docs, then day 2 with one.
QVariantList ZRecentDocumentList::separateByDay(const QDate &today) const
{
    QVariantList result;
    QVariantList group;
    qint64 current = 0;
    QDate lastDate;
    // The empty check matters at the first entry: current starts at 0, so a first entry from two
    // days ago gets here before anything is collected.
    const auto flush = [&]() {
        if (group.isEmpty())
            return;
        QVariantMap map;
        map.insert(QStringLiteral("day"), QVariant::fromValue<qint64>(current));
        map.insert(QStringLiteral("date"), lastDate.toString(QStringLiteral("yyyy.MM.dd")));
        map.insert(QStringLiteral("docs"), group);
        result.append(map);
        group.clear();
    };

    for (const ZRecentDocument *entry : m_entries) {
        const QString time = entry->timeWithoutMilliSeconds();
        const int space = time.lastIndexOf(QLatin1Char(' '));
        const QString datePart = space < 0 ? time : time.left(space);
        const QDate date = QDate::fromString(datePart, QStringLiteral("yyyy.MM.dd"));
        // daysTo returns 0 for an invalid date, so an entry whose time does not parse counts as
        // today.
        qint64 days = date.daysTo(today);
        if (days < 0)
            days = 0;
        if (days != current) {
            flush();
            current = days;
        }
        QVariantMap doc;
        doc.insert(kUrl, entry->url());
        doc.insert(kTime, time);
        group.append(doc);
        lastDate = date;
    }
    flush();
    return result;
}
