#pragma once

#include "resource/Categorize/ZCategorizeItem.h"
#include "resource/Template/ZTemplateFolder.h"
#include "runtime/ZekraCoreExport.h"

#include <QDir>
#include <QString>
#include <QUrl>

// A template that is a folder with "define.qml", a plain describing file (a JSON object with
// "guid" and "name", named by the kind) and "icon.png". GUID, name, icon and the URL of
// "define.qml" are all it holds.
class ZEKRACORE_EXPORT ZPlainTemplate : public ZCategorizeItem
{
    Q_OBJECT

public:
    // The root the folder and its "define.qml" must lie in (see ZTemplateFolder.h); without
    // one, the folder itself.
    QString libraryRoot() const { return m_libraryRoot; }
    void setLibraryRoot(const QString &root) { m_libraryRoot = root; }

    // False, with the item unchanged, when "define.qml" is missing or lies outside the
    // library root, or the describing file cannot be read or holds no JSON object.
    bool load(const QDir &folder) override
    {
        return zekraLoadPlainTemplate(*this, folder, m_infoName, m_libraryRoot);
    }
    bool loadListed(const QDir &folder, const ZFolderContainment &library,
                    const QString &canonicalFolder) override
    {
        return zekraLoadListedPlainTemplate(*this, folder, m_infoName, m_libraryRoot, library,
                                            canonicalFolder);
    }

protected:
    // infoName: the describing file's name.
    ZPlainTemplate(const QString &infoName, const QString &guid, const QString &name,
                   const QUrl &iconUrl, const QUrl &url)
        : ZCategorizeItem(guid, name, iconUrl, url), m_infoName(infoName)
    { }

private:
    QString m_infoName;
    QString m_libraryRoot;
};
