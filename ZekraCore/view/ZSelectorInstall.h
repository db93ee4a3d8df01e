#pragma once

#include "document/ZDesignSelection.h"
#include "document/ZPage.h"
#include "document/ZTool.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

// What the desktop and the mobile selector do when installed, after ZTool::onInstall: warn
// when the page lies above the tool, and follow the designer's selection of symbols through
// watch, running onChanged on each change. Installed twice, the selector still follows the
// selection once.
inline void followSelectionOnInstall(ZTool *selector, QMetaObject::Connection &watch,
                                     std::function<void()> onChanged)
{
    ZPage *designPage = selector->page();
    if (designPage && designPage->z() > selector->z())
        qDebug("page z higher than selector");
    if (ZDesignSelection *design = ZDesignSelection::installed()) {
        QObject::disconnect(watch);
        watch = design->followSymbolSelection(selector, std::move(onChanged));
    }
}
