#include "Store/ZPackagesDownloader.h"

ZPackagesDownloader::ZPackagesDownloader(QObject *parent) : QObject(parent) { }
ZPackagesDownloader::~ZPackagesDownloader() = default;

bool ZPackagesDownloader::initialize()
{
    m_initialized = true;
    return true;
}

void ZPackagesDownloader::uninitialize()
{
    m_initialized = false;
}
