#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QRect>

class QScreen;
class QWindow;

// Whether the windowing system blends translucent window pixels over what lies below. Windows
// that draw a soft shadow in a transparent margin around their panel need it: without a
// compositing manager an X server shows those pixels black, as a black frame.
namespace ZCompositing {

// True when screen (the primary screen when null) has a compositing manager: on X11 when the
// selection "_NET_WM_CM_S<screen>" has an owner (the platform plugin follows its changes), on
// Wayland always; false on the offscreen and minimal platforms.
ZEKRACORE_EXPORT bool active(const QScreen *screen = nullptr);

// Shows window whole when its screen has a compositing manager; otherwise only panel (window
// coordinates, its corners rounded by corner pixels), so the shadow margin around it is not
// shown at all. True when the window was cut to its panel.
ZEKRACORE_EXPORT bool fitToPanel(QWindow *window, const QRect &panel, int corner = 3);

} // namespace ZCompositing
