#include "resource/Template/ZSwitcherTemplate.h"

#include "resource/Template/ZTemplateFolder.h"
#include "resource/ZLibraryPaths.h"

ZSwitcherTemplate::ZSwitcherTemplate(const QString &guid, const QString &name, const QUrl &iconUrl,
                                     const QUrl &url)
    : ZCategorizeItem(guid, name, iconUrl, url)
{ }

ZSwitcherTemplate::~ZSwitcherTemplate() = default;

bool ZSwitcherTemplate::load(const QDir &folder)
{
    return zekraLoadPlainTemplate(*this, folder, ZLibraryPaths::SwitcherInfo, m_libraryRoot);
}
