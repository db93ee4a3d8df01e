#include "Store/ZUser.h"

ZUser::ZUser(QObject *parent) : QObject(parent) { }
ZUser::~ZUser() = default;

bool ZUser::initialize()
{
    m_initialized = true;
    return true;
}

void ZUser::uninitialize() { m_initialized = false; }
