#include "view/ZTool.h"

ZTool::ZTool(QQuickItem *parent) : QQuickItem(parent) { }
ZTool::~ZTool() = default;

void ZTool::onInstall()
{
    setFocus(true);
    emit install();
}

void ZTool::onUninstall() { emit uninstall(); }
