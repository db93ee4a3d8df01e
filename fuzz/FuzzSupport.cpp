// Stand-ins for the core functions the container code calls, so that the fuzz build compiles
// the container code alone: progress reports go nowhere, and there is no engine and no
// temporary folder (the fuzzer never unpacks a document through the engine).
#include "runtime/ZEngine.h"
#include "runtime/ZHelpers.h"
#include "runtime/ZTemporaryDir.h"
#include "runtime/ZekraCore.h"

#include <cstdlib>

void reportOpenProgress(int, int, int) { }

ZEngine &zekra()
{
    std::abort();
}
QString ZEngine::tempPath() const
{
    return QString();
}

ZTemporaryDir::ZTemporaryDir(const QString &) { }
ZTemporaryDir::~ZTemporaryDir() = default;
bool ZTemporaryDir::isValid() const
{
    return false;
}
QString ZTemporaryDir::path() const
{
    return QString();
}
void ZTemporaryDir::setAutoRemove(bool autoRemove)
{
    m_autoRemove = autoRemove;
}
