#include "resource/ZLibraryContext.h"

#include "resource/Categorize/ZCategorize.h"
#include "resource/ZCategorizeIndex.h"

#include <QDebug>
#include <QDir>
#include <QList>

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
    return !m_shippedResourcePath.isEmpty() &&
        QDir::cleanPath(QDir(m_shippedResourcePath).absolutePath()) !=
        QDir::cleanPath(QDir(m_resourcePath).absolutePath());
}

// A category whose index could not be written keeps its mark, so the next save tries again.
void ZLibraryContext::saveModified()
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
