#pragma once

#include "resource/Template/ZPlainTemplate.h"
#include "runtime/ZekraCoreExport.h"

#include <QString>
#include <QUrl>

// A page switcher template: a folder with "define.qml" (a ZPageSwitcher root), "info.ps" (a
// JSON object with "guid" and "name") and "icon.png".
class ZEKRACORE_EXPORT ZSwitcherTemplate : public ZPlainTemplate
{
    Q_OBJECT

public:
    explicit ZSwitcherTemplate(const QString &guid = QString(), const QString &name = QString(),
                               const QUrl &iconUrl = QUrl(), const QUrl &url = QUrl());
    ~ZSwitcherTemplate() override;
};
