#include "Store/ZUserOperation.h"

ZUserOperation::ZUserOperation(QObject *parent) : QObject(parent) { }
ZUserOperation::~ZUserOperation() = default;

bool ZUserOperation::initialize()
{
    m_initialized = true;
    return true;
}

void ZUserOperation::uninitialize() { m_initialized = false; }
