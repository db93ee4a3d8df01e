#pragma once

#include <QDir>
#include <QJsonObject>
#include <QString>
#include <QUrl>

class ZCategorizeItem;
class ZFolderContainment;

// Reading template folders. A template folder lies in a category folder of a library root,
// and what it names is confined to that root: the folder itself, its "define.qml" and the tool
// files it names must resolve inside the root once symbolic links are resolved. A ".." path
// is kept only while it stays inside the root (a shared folder such as "systemLibrary/common").
// Template QML runs with the program's rights, so a library never makes it run QML from
// elsewhere, and never from the network.

// The root a template folder is confined to: libraryRoot, or the folder itself when no root
// is known.
QString zekraTemplateRoot(const QString &libraryRoot, const QDir &folder);

// Reads the JSON object of a describing file ("info.json", "info.bl", "info.ps"); false when
// the file cannot be read or does not hold a JSON object.
bool zekraReadTemplateDescription(const QString &path, QJsonObject &object);

// True when the entry name of the template folder whose resolved path is canonicalFolder may
// serve as template QML: it lies inside root, or it does not exist at all (neither as a file
// nor as a dangling link).
bool zekraTemplateFileAllowed(const ZFolderContainment &root, const QString &canonicalFolder,
                              const QString &name);

// The URL of a tool that a template folder names with text: the local file text names, joined
// to the folder with its ".." segments kept (an absolute path stands for itself), when it
// exists inside root; otherwise the text as a tolerant URL when that is a "qrc:" URL, a local
// file inside root or a plain tool name such as "ShapeEditor". Everything else (a file or
// local URL outside root, a network URL, a missing path with separators) gives an empty URL.
QUrl zekraTemplateToolUrl(const QDir &folder, const QString &text, const ZFolderContainment &root);

// Loads a template folder that a plain describing file names (page transitions "info.bl",
// page switchers "info.ps"): "define.qml" must exist inside root and the file hold a JSON
// object; "guid" and "name" are read as text. The item is left unchanged on failure.
bool zekraLoadPlainTemplate(ZCategorizeItem &item, const QDir &folder, const QString &infoName,
                            const QString &libraryRoot);
// As zekraLoadPlainTemplate for a folder a category scan found inside library, with
// canonicalFolder its resolved path (ZAbstractCategorizeItem::loadListed).
bool zekraLoadListedPlainTemplate(ZCategorizeItem &item, const QDir &folder,
                                  const QString &infoName, const QString &libraryRoot,
                                  const ZFolderContainment &library,
                                  const QString &canonicalFolder);
