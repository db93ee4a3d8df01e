#include "Store/ZStore.h"

ZStore::ZStore(QObject *parent) : QObject(parent) { }
ZStore::~ZStore() = default;

bool ZStore::initialize()
{
    m_initialized = true;
    return true;
}

void ZStore::uninitialize()
{
    m_initialized = false;
}
