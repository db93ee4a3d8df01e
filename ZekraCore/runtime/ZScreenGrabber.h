#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QImage>

// Takes the picture of the screen that the eyedropper picks colours from. The installed
// grabber can be replaced (tests install one that returns a prepared image).
class ZEKRACORE_EXPORT ZScreenGrabber
{
public:
    ZScreenGrabber();
    virtual ~ZScreenGrabber();

    // A picture of the whole primary screen, or a null image when there is no screen or the
    // display server gives no picture (Wayland refuses screen capture to ordinary clients).
    virtual QImage grabScreen();

    // The grabber in use: the one installed last, else the system one.
    static ZScreenGrabber *instance();
    // Installs grabber (not owned; it must outlive its use); null restores the system one.
    static void setInstance(ZScreenGrabber *grabber);

private:
    Q_DISABLE_COPY(ZScreenGrabber)
};
