#include "Store/ZPackagePublisher.h"

ZPackagePublisher::ZPackagePublisher(QObject *parent) : QObject(parent) { }
ZPackagePublisher::~ZPackagePublisher() = default;

bool ZPackagePublisher::initialize()
{
    m_initialized = true;
    return true;
}

void ZPackagePublisher::uninitialize()
{
    m_initialized = false;
}
