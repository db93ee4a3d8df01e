#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantList>

class QObject;
class ZRecentDocument;

// The recent-documents list: its entries, newest first, and the JSON file that keeps it (an
// array of {"url": path, "time": "yyyy.MM.dd hh:mm:ss.zzz"} objects).
//
// The list owns its entries and hands them to QML as C++-owned objects. An entry that leaves
// the list is deleted when control returns to the event loop, since bindings and delegates
// may still read it during the current event; whatever is left goes with the list. GUI thread
// only.
class ZEKRACORE_EXPORT ZRecentDocumentList
{
public:
    ZRecentDocumentList() = default;
    ~ZRecentDocumentList();

    // Most entries the list keeps; 0 or less keeps any number.
    int maxSize() const { return m_maxSize; }
    void setMaxSize(int size) { m_maxSize = size; }

    // Empties the list, then reads the file at path: objects whose "url" or "time" is not a
    // string are skipped. False, with the list empty, when path is empty, the file cannot be
    // read, does not parse or is not a JSON array.
    bool load(const QString &path);
    // Writes the list to path through a save file, so a failed write leaves the old file.
    bool save(const QString &path) const;

    // Puts path first with the current local time, taking out an entry of the same path and,
    // when the list is full, the oldest entries. An empty path changes nothing.
    void add(const QString &path);
    // Takes out the first entry whose path equals path exactly; false when none does.
    bool remove(const QString &path);
    void clear();

    QList<ZRecentDocument *> entries() const { return m_entries; }
    QList<QObject *> objects() const;
    // Runs of consecutive entries with the same distance in days from today (an entry in the
    // future counts as today), each {"day": days, "date": "yyyy.MM.dd" of its last entry,
    // "docs": [{"url", "time" without milliseconds}]}.
    QVariantList separateByDay(const QDate &today) const;

private:
    Q_DISABLE_COPY(ZRecentDocumentList)
    void retire(ZRecentDocument *entry);

    QList<ZRecentDocument *> m_entries;
    QList<QPointer<ZRecentDocument>> m_retired;
    int m_maxSize = 20;
};
