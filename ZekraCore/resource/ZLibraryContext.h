#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QFileSystemWatcher>
#include <QSet>
#include <QString>
#include <QUrl>

class ZCategorize;

// What the services of the resource library share: the two roots (the template root and the
// resource root, see ZLibraryPaths.h), the one watcher that every folder item uses to follow
// its icon folder, and the set of categories whose index file the next save rewrites. The
// library object makes one and hands it to each service at construction; it outlives them.
class ZEKRACORE_EXPORT ZLibraryContext
{
public:
    ZLibraryContext() = default;
    ZLibraryContext(const ZLibraryContext &) = delete;
    ZLibraryContext &operator=(const ZLibraryContext &) = delete;

    // Points the library at its two roots (local file URLs); start-up sets them once.
    void setRoots(const QUrl &templateUrl, const QUrl &resourceUrl);
    QUrl templateUrl() const { return m_templateUrl; }
    QUrl resourceUrl() const { return m_resourceUrl; }
    // The roots as local paths (empty before setRoots()).
    QString templatePath() const { return m_templatePath; }
    QString resourcePath() const { return m_resourcePath; }

    QFileSystemWatcher &iconItemWatcher() { return m_iconItemWatcher; }

    // The categories whose index file saveModified() rewrites.
    QSet<ZCategorize *> &modifiedCategorizes() { return m_modifiedCategorizes; }
    // Rewrites the index file of every category marked modified and forgets its mark; a
    // category whose index could not be written stays marked (logged) for the next save.
    void saveModified();

private:
    QUrl m_templateUrl;
    QUrl m_resourceUrl;
    QString m_templatePath;
    QString m_resourcePath;
    QFileSystemWatcher m_iconItemWatcher;
    QSet<ZCategorize *> m_modifiedCategorizes;
};
