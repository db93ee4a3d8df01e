#pragma once

#include "resource/Categorize/ZCategorizeItem.h"
#include "runtime/ZekraCoreExport.h"

#include <QDir>
#include <QString>
#include <QUrl>

// A page switcher template: a folder with "define.qml" (a ZPageSwitcher root), "info.ps" (a
// JSON object with "guid" and "name") and "icon.png".
// GUID, name, icon and the URL of "define.qml" are all it holds.
class ZEKRACORE_EXPORT ZSwitcherTemplate : public ZCategorizeItem
{
    Q_OBJECT

public:
    explicit ZSwitcherTemplate(const QString &guid = QString(), const QString &name = QString(),
                               const QUrl &iconUrl = QUrl(), const QUrl &url = QUrl());
    ~ZSwitcherTemplate() override;

    // The root the folder and its "define.qml" must lie in (see ZTemplateFolder.h); without
    // one, the folder itself.
    QString libraryRoot() const { return m_libraryRoot; }
    void setLibraryRoot(const QString &root) { m_libraryRoot = root; }

    // False, with the item unchanged, when "define.qml" is missing or lies outside the
    // library root, or the describing file cannot be read or holds no JSON object.
    bool load(const QDir &folder) override;

private:
    QString m_libraryRoot;
};
