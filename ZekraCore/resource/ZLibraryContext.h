#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QFileSystemWatcher>
#include <QSet>
#include <QString>
#include <QUrl>

class ZCategorize;

// What the services of the resource library share: the roots (the template root, the resource
// root and the shipped resource root, see ZLibraryPaths.h), the one watcher that every folder item
// uses to follow its icon folder, and the set of categories whose index file the next save
// rewrites. The library object makes one and hands it to each service at construction; it outlives
// them.
class ZEKRACORE_EXPORT ZLibraryContext
{
public:
    ZLibraryContext() = default;
    ZLibraryContext(const ZLibraryContext &) = delete;
    ZLibraryContext &operator=(const ZLibraryContext &) = delete;

    // Points the library at its roots (local file URLs); start-up sets them once. The resource
    // root is the library the user changes; the shipped root holds what only a new program
    // version changes, read in place (the same folder when the library is used in place).
    void setRoots(const QUrl &templateUrl, const QUrl &resourceUrl, const QUrl &shippedUrl);
    QUrl templateUrl() const { return m_templateUrl; }
    QUrl resourceUrl() const { return m_resourceUrl; }
    QUrl shippedResourceUrl() const { return m_shippedResourceUrl; }
    // The roots as local paths (empty before setRoots()).
    QString templatePath() const { return m_templatePath; }
    QString resourcePath() const { return m_resourcePath; }
    QString shippedResourcePath() const { return m_shippedResourcePath; }
    // True when the user's library is a copy filled from the shipped one (the two roots are
    // different folders).
    bool hasUserCopy() const;

    // The GUIDs of the packages that ship with the program; the user's removal of one of them
    // is remembered, so that a later start does not bring it back.
    void setShippedPackageGuids(const QSet<QString> &guids) { m_shippedPackageGuids = guids; }
    bool isShippedPackage(const QString &guid) const
    {
        return m_shippedPackageGuids.contains(guid);
    }

    QFileSystemWatcher &iconItemWatcher() { return m_iconItemWatcher; }

    // The categories whose index file saveModifiedCategorizes() (ZCategorizeIndex.h) rewrites.
    QSet<ZCategorize *> &modifiedCategorizes() { return m_modifiedCategorizes; }

private:
    QUrl m_templateUrl;
    QUrl m_resourceUrl;
    QUrl m_shippedResourceUrl;
    QString m_templatePath;
    QString m_resourcePath;
    QString m_shippedResourcePath;
    QSet<QString> m_shippedPackageGuids;
    QFileSystemWatcher m_iconItemWatcher;
    QSet<ZCategorize *> m_modifiedCategorizes;
};
