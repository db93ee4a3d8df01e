#include "editing/ZHistory.h"

#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

ZHistory::ZHistory(QObject *parent) : QObject(parent) { }
ZHistory::~ZHistory() = default;

bool ZHistory::initialize()
{
    m_stack.setUndoLimit(zekra().isMobile() ? 4 : 3);
    return true;
}

void ZHistory::uninitialize() { m_stack.clear(); }
