#include "resource/Template/ZBlenderTemplate.h"

#include "resource/Template/ZTemplateFolder.h"
#include "resource/ZLibraryPaths.h"

ZBlenderTemplate::ZBlenderTemplate(const QString &guid, const QString &name, const QUrl &iconUrl,
                                   const QUrl &url)
    : ZCategorizeItem(guid, name, iconUrl, url)
{ }

ZBlenderTemplate::~ZBlenderTemplate() = default;

bool ZBlenderTemplate::load(const QDir &folder)
{
    return zekraLoadPlainTemplate(*this, folder, ZLibraryPaths::BlenderInfo, m_libraryRoot);
}
