#pragma once

// The process-wide objects of the core. Only zekraInitialize, zekraUninitialize and
// splashScreenPtr() write them, on the GUI thread.
#include <QPointer>

#include "runtime/ZToolTip.h"

class ZEngine;
class ZUIStyle;
class ZResource;
class ZDocument;
class ZDesigner;
class ZHistory;
class ZLogger;
class ZClipboard;
class ZMobileUtil;
class ZTool;
class ZPan;
class ZSmartShapeCreator;
class ZSmartMattingPixel;
class ZSelectOperator;
class ZSymbolMergeTool;
class ZMapEditor;
class ZSplashScreen;
// A file that reads the guarded link pointers includes the class header itself.
class ZTmServer;
class ZTmClient;

extern ZEngine *g_engine;
extern ZUIStyle *g_uiStyle;
extern ZResource *g_resource;
extern ZDocument *g_document;
extern ZDesigner *g_designer;
extern ZHistory *g_history;
// Children of the engine object that die with it; QPointer clears them then.
extern QPointer<ZToolTip> g_tooltip;
extern ZLogger *g_logger;
extern QPointer<ZTmServer> g_mobileServer;
extern QPointer<ZTmClient> g_mobileClient;
extern ZClipboard *g_clipboard;
extern ZMobileUtil *g_mobileUtil;
extern ZTool *g_selector;
extern ZPan *g_pan;
extern ZSmartShapeCreator *g_smartShapeCreator;
extern ZSmartMattingPixel *g_smartMattingPixel;
extern ZSelectOperator *g_formatBrush;
extern ZSelectOperator *g_symbol2Shape;
extern ZSymbolMergeTool *g_symbolMergeTool;
extern ZMapEditor *g_mapEditor;
extern ZSplashScreen *g_splashScreen;
