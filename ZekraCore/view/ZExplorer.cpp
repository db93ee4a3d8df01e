#include "view/ZExplorer.h"

#include "view/ZTool.h"

namespace {
QPointer<ZExplorer> s_sceneExplorer;
ZExplorer *s_defaultExplorer = nullptr;
bool s_creatingDefault = false;
} // namespace

ZExplorer::ZExplorer(QQuickItem *parent) : QQuickItem(parent)
{
    if (!s_creatingDefault)
        s_sceneExplorer = this;
}

ZExplorer::~ZExplorer()
{
    if (s_defaultExplorer == this)
        s_defaultExplorer = nullptr;
}

void ZExplorer::updateView() { update(); }

void ZExplorer::setCurrentTool(ZTool *tool)
{
    if (tool == m_currentTool)
        return;
    if (m_currentTool)
        m_currentTool->onUninstall();
    m_currentTool = tool;
    if (tool) {
        tool->setParentItem(this);
        tool->onInstall();
    }
}

ZExplorer *explorer()
{
    if (s_sceneExplorer)
        return s_sceneExplorer;
    if (!s_defaultExplorer) {
        // Heap-allocated so it dies with the core's teardown, not after the application.
        s_creatingDefault = true;
        s_defaultExplorer = new ZExplorer();
        s_creatingDefault = false;
    }
    return s_defaultExplorer;
}

void releaseDefaultExplorer()
{
    delete s_defaultExplorer;
    s_defaultExplorer = nullptr;
}
