#pragma once

#include "runtime/ZekraCoreExport.h"

// Registers the QML module "QtCanvas3D" 1.0: the item Canvas3D, the singleton object
// TextureImageFactory and the uncreatable types scripts meet (the context, its objects and
// TextureImage). Start-up calls it after the "Zekra" types, before any 3D visual is made.
ZEKRACORE_EXPORT void registerCanvas3DModule();
