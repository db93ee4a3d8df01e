#include "MilitaryMark/ZMilitaryExport.h"

#include "MilitaryMark/ZMilitaryCreator.h"
#include "MilitaryMark/ZMilitaryGeometry.h"

#include <QQmlEngine>

bool ZMilitaryExport::initialize(QQmlEngine *)
{
    qmlRegisterType<ZMilitaryGeometry>("Zekra", 1, 0, "ZMilitaryGeometry");
    qmlRegisterType<ZMilitaryCreator>("Zekra", 1, 0, "ZMilitaryCreator");
    return true;
}

ZMilitaryExport &militaryExport()
{
    static ZMilitaryExport module;
    return module;
}
