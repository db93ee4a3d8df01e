#pragma once

#include "runtime/ZekraCoreExport.h"

// The scale of the mobile user interface: the "scale" property of the QML context object
// "uiAdapter", 1 when there is none or it is no usable number. Computed at the first call once
// the engine exists, then cached for the process. Lengths of the mobile editors' handles and
// drawings are multiplied by it.
ZEKRACORE_EXPORT double zekraUiScale();
