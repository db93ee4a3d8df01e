/*
 * Hands ZLibraryPaths::SwitcherInfo to ZPlainTemplate, whose inherited loaders then read the
 * describing file of that name.
 */
#include "resource/Template/ZSwitcherTemplate.h"

#include "resource/ZLibraryPaths.h"

ZSwitcherTemplate::ZSwitcherTemplate(const QString &guid, const QString &name, const QUrl &iconUrl,
                                     const QUrl &url)
    : ZPlainTemplate(ZLibraryPaths::SwitcherInfo, guid, name, iconUrl, url)
{ }

ZSwitcherTemplate::~ZSwitcherTemplate() = default;
