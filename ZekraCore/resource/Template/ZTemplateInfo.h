#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QString>
#include <QUrl>
#include <QVariant>

// One template of the library as its folder describes it: the kind, GUID, name and icon, the
// QML file that makes the object ("define.qml"), and the QML of the tools that go with it.
//
// A template folder holds "info.json" (visual, background, effect and frame templates) or
// "info.bl" (page transitions) beside "define.qml", "icon.png" and the default tool files.
// Loading is confined to the library folder: a tool file that lies outside it (through "..",
// an absolute path or a symbolic link) and tool URLs that name a local file outside it or a
// network location are dropped, so a library never makes the program run QML from elsewhere.
class ZEKRACORE_EXPORT ZTemplateInfo
{
public:
    // The kinds of templates; the values are those of the template files' "type" words.
    enum ZTemplateType {
        TT_VISUAL = 0,
        TT_FRAME = 1,
        TT_EFFECT = 2,
        TT_ACTION = 3,
        TT_BACKGROUND = 4,
        TT_COUNT = 5,
        TT_UNKNOWN = 6
    };

    // "TT_VISUAL", "TT_BACKGROUND", "TT_FRAME", "TT_EFFECT" and "TT_ACTION", compared exactly;
    // TT_UNKNOWN for every other text.
    static ZTemplateType templateTypeFromString(const QString &text);

    // Reads the "info.json" of folder; false when it cannot be read or holds no JSON object.
    // libraryRoot is the folder that the template's tool files must not leave.
    bool load(const QString &folder, const QString &libraryRoot);
    // Reads a page-transition template: "define.qml" must exist and "info.bl" hold a JSON
    // object with "guid" and "name".
    bool loadBlender(const QString &folder);

    ZTemplateType type = TT_UNKNOWN;
    QString guid;
    QString name;
    QUrl icon;
    // "define.qml" of the folder.
    QUrl url;
    QUrl editor;
    QUrl attributeEditor;
    QUrl creator;
    QUrl creatorOption;
    // Invalid when the template names none.
    QVariant creatorParameter;
};

// True when path, once its symbolic links are resolved, lies inside root (also resolved).
// Both must exist.
ZEKRACORE_EXPORT bool zekraPathInsideFolder(const QString &path, const QString &root);
