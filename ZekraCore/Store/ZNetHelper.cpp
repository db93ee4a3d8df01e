#include "Store/ZNetHelper.h"

ZNetHelper::ZNetHelper(QObject *parent) : QObject(parent) { }
ZNetHelper::~ZNetHelper() = default;

bool ZNetHelper::initialize()
{
    m_initialized = true;
    return true;
}

void ZNetHelper::uninitialize()
{
    m_initialized = false;
}
