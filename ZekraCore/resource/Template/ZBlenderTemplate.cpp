/*
 * Hands ZLibraryPaths::BlenderInfo to ZPlainTemplate as the describing file's name; loading and
 * storage are inherited from there.
 */
#include "resource/Template/ZBlenderTemplate.h"

#include "resource/ZLibraryPaths.h"

ZBlenderTemplate::ZBlenderTemplate(const QString &guid, const QString &name, const QUrl &iconUrl,
                                   const QUrl &url)
    : ZPlainTemplate(ZLibraryPaths::BlenderInfo, guid, name, iconUrl, url)
{ }

ZBlenderTemplate::~ZBlenderTemplate() = default;
