#pragma once

class QQuickItem;
class ZPageViewFixture;

// The property strip (a ZPropertyArea named "strip") across the top of the page view, 1000 x
// 102, with stand-ins for the main window's objects that the strip and its bubbles reach by id;
// they record what they were asked:
//   "zMainWindow":   enterStoreByUse(use) sets storeUse;
//   "managerDialog": openWithType(type) sets openedType (-1 at first);
//   "zDialogSet":    openSetPageSizeDialog() counts up pageSizeOpened.
// Created on the fixture's started core, shown above the page view (z 10). Returns the host,
// owned by the caller, or null with the errors printed.
QQuickItem *createPropertyStripHost(ZPageViewFixture &fixture);
