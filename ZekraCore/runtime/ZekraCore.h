#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QString>
#include <QUrl>

#include <functional>

class QQmlEngine;
class ZEngine;
class ZDocument;
class ZHistory;
class ZClipboard;
class ZResource;
class ZTool;
class ZPan;
class ZMobileUtil;
class ZSplashScreen;
class ZDesigner;
class ZUIStyle;
class ZLogger;
class ZTmServer;
class ZTmClient;
class ZSmartShapeCreator;
class ZSmartMattingPixel;
class ZSymbolMergeTool;
class ZMapEditor;
class ZSelectOperator;
class ZMath;

// Entry points of the core library, called by the program around its event loop.
// typesRegistered, when given, is called once, after the core's QML types, singletons, context
// properties and image providers are in place and before the resource library loads. QML that
// uses the core compiles from that call on; objects are made from it only once zekraInitialize
// has returned true. A start-up that fails before that point makes no call.
ZEKRACORE_EXPORT bool zekraInitialize(QQmlEngine *engine, const QUrl &documentUrl,
                                      bool enableDesign, bool mobile,
                                      const std::function<void()> &typesRegistered = {});
ZEKRACORE_EXPORT void zekraUninitialize();
ZEKRACORE_EXPORT bool zekraValid();

// Accessors of the process-wide objects. Each stops the process when its object does not
// exist; zMath() and splashScreenPtr() create theirs on first use.
ZEKRACORE_EXPORT ZEngine &zekra();
ZEKRACORE_EXPORT ZDocument &document();
ZEKRACORE_EXPORT ZHistory &history();
ZEKRACORE_EXPORT ZClipboard &clipboard();
ZEKRACORE_EXPORT ZResource &resource();
ZEKRACORE_EXPORT ZTool &selector();
ZEKRACORE_EXPORT ZPan &pan();
ZEKRACORE_EXPORT ZMobileUtil &mobileUtil();
ZEKRACORE_EXPORT ZSplashScreen *splashScreenPtr();

ZEKRACORE_EXPORT ZDesigner &designer();
ZEKRACORE_EXPORT ZUIStyle &uiStyle();
ZEKRACORE_EXPORT ZLogger &logger();
ZEKRACORE_EXPORT ZTmServer &mobileServer();
ZEKRACORE_EXPORT ZTmClient &mobileClient();
ZEKRACORE_EXPORT ZSmartShapeCreator &smartShapeCreator();
ZEKRACORE_EXPORT ZSmartMattingPixel &smartMattingPixel();
ZEKRACORE_EXPORT ZSymbolMergeTool &symbolMergeTool();
ZEKRACORE_EXPORT ZMapEditor &mapEditor();
ZEKRACORE_EXPORT ZSelectOperator &formatBrush();
ZEKRACORE_EXPORT ZSelectOperator &symbol2Shape();
ZEKRACORE_EXPORT ZMath &zMath();

// The folders that start-up computes from the program folder.
struct ZekraFolders
{
    QString templateFolder; // absolute, ends in "/"
    // The shipped resource library, read in place and never written.
    QString resourceFolder; // absolute, ends in "/"
    // The resource library the core reads and writes: the user's own, filled from the shipped
    // one, or the shipped folder itself when both are the same (no copy).
    QString userResourceFolder; // absolute, ends in "/"
};

// The folder of the shipped, read-only data (Template/, Resource/, config/): the program
// folder when it holds an entry "Template" (the build tree, a folder of its own), else the
// installed layout's data folder relative to the program folder (<prefix>/share/zekra beside
// <prefix>/lib/zekra) when that holds one. Empty when neither does.
ZEKRACORE_EXPORT QString zekraShippedDataFolder(const QString &programFolder);

// Template and resource folders for a program folder: in the shipped data folder when there is
// one, else in the release tree three levels up. The environment variables
// ZEKRA_TEMPLATE_PATH and ZEKRA_RESOURCE_PATH, when set, name the folders instead; the folder
// ZEKRA_RESOURCE_PATH names is also the library used in place. Without it the user's library
// is "Resource" in the per-user data folder (QStandardPaths::AppDataLocation).
ZEKRACORE_EXPORT ZekraFolders zekraComputeFolders(const QString &programFolder);
// The same rule without the environment override; the user's library is the shipped folder.
ZEKRACORE_EXPORT ZekraFolders zekraFoldersFromProgramFolder(const QString &programFolder);

// The per-user private folder under the system's temporary path ("ks_temp_path-<uid>"),
// created with mode 0700 when missing. Empty when it exists but is not a private directory
// of this user (a symbolic link, another owner or a wider mode).
ZEKRACORE_EXPORT QString zekraPrivateTempRoot();
// The temporary folder of the core, inside the private root, ending in "/".
ZEKRACORE_EXPORT QString zekraTempFolder();
// True when path is a real directory (not a symbolic link) owned by this user with mode 0700.
ZEKRACORE_EXPORT bool zekraIsPrivateFolder(const QString &path);
