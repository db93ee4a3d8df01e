/*
 * Registers two types with QML from one module object made on demand.
 */
#include "MilitaryMark/ZMilitaryExport.h"

#include "MilitaryMark/ZMilitaryCreator.h"
#include "MilitaryMark/ZMilitaryGeometry.h"

#include <QQmlEngine>

ZMilitaryExport::ZMilitaryExport(QObject *parent) : QObject(parent) { }

ZMilitaryExport::~ZMilitaryExport() = default;

bool ZMilitaryExport::initialize(QQmlEngine *)
{
    // Must run before QML that uses these types is loaded.
    qmlRegisterType<ZMilitaryGeometry>("Zekra", 1, 0, "ZMilitaryGeometry");
    qmlRegisterType<ZMilitaryCreator>("Zekra", 1, 0, "ZMilitaryCreator");
    return true;
}

void ZMilitaryExport::uninitialize() { }

ZMilitaryExport &militaryExport()
{
    // Built once, on the first call, even if threads race.
    static ZMilitaryExport module;
    return module;
}
