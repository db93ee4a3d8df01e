/*
 * Keeps the library's three roots as URLs and as local paths, and tells whether user and shipped
 * content share one folder.
 */
#include "resource/ZLibraryContext.h"

#include <QDir>

void ZLibraryContext::setRoots(const QUrl &templateUrl, const QUrl &resourceUrl,
                               const QUrl &shippedUrl)
{
    m_templateUrl = templateUrl;
    m_resourceUrl = resourceUrl;
    m_shippedResourceUrl = shippedUrl;
    m_templatePath = templateUrl.toLocalFile();
    m_resourcePath = resourceUrl.toLocalFile();
    m_shippedResourcePath = shippedUrl.toLocalFile();
}

bool ZLibraryContext::hasUserCopy() const
{
    // Compares cleaned absolute paths, so "/a/b/" equals "/a/x/../b".
    return !m_shippedResourcePath.isEmpty() &&
        QDir::cleanPath(QDir(m_shippedResourcePath).absolutePath()) !=
        QDir::cleanPath(QDir(m_resourcePath).absolutePath());
}
