#pragma once

#include "resource/Template/ZPlainTemplate.h"
#include "runtime/ZekraCoreExport.h"

#include <QString>
#include <QUrl>

// A page transition template: a folder with "define.qml" (a ZBlender root), "info.bl" (a
// JSON object with "guid" and "name") and "icon.png".
class ZEKRACORE_EXPORT ZBlenderTemplate : public ZPlainTemplate
{
    Q_OBJECT

public:
    explicit ZBlenderTemplate(const QString &guid = QString(), const QString &name = QString(),
                              const QUrl &iconUrl = QUrl(), const QUrl &url = QUrl());
    ~ZBlenderTemplate() override;
};
