/*
 * Captures the primary screen through Qt unless another grabber has been installed; callers reach
 * whichever applies through instance(), which checks one non-owning global pointer.
 */
#include "runtime/ZScreenGrabber.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace {
ZScreenGrabber *s_installedGrabber = nullptr;
}

ZScreenGrabber::ZScreenGrabber() = default;
ZScreenGrabber::~ZScreenGrabber()
{
    // Only the installed grabber clears the pointer, so destroying any other one leaves the
    // installation in place.
    if (s_installedGrabber == this)
        s_installedGrabber = nullptr;
}

QImage ZScreenGrabber::grabScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QImage();
    // Window 0 is the whole desktop; x 0, y 0, width -1, height -1 take all of it.
    return screen->grabWindow(0).toImage();
}

ZScreenGrabber *ZScreenGrabber::instance()
{
    static ZScreenGrabber systemGrabber;
    return s_installedGrabber ? s_installedGrabber : &systemGrabber;
}

void ZScreenGrabber::setInstance(ZScreenGrabber *grabber)
{
    s_installedGrabber = grabber;
}
