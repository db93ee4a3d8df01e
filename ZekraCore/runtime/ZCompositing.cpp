#include "runtime/ZCompositing.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include <qpa/qplatformnativeinterface.h>

namespace ZCompositing {

bool active(const QScreen *screen)
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
    if (platform != QLatin1String("xcb"))
        return false;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!screen || !native)
        return false;
    // The xcb plugin answers with a non-null pointer while the screen's "_NET_WM_CM_S<n>"
    // selection has an owner; it follows the owner's changes through XFixes.
    return native->nativeResourceForScreen(QByteArrayLiteral("compositingEnabled"),
                                           const_cast<QScreen *>(screen)) != nullptr;
}

bool fitToPanel(QWindow *window, const QRect &panel, int corner)
{
    if (!window)
        return false;
    if (active(window->screen()) || panel.isEmpty()) {
        window->setMask(QRegion());
        return false;
    }
    // The panel less a small step at each corner, as its rounded corners are drawn.
    const int c = qBound(0, corner, qMin(panel.width(), panel.height()) / 2);
    QRegion region(panel.adjusted(c, 0, -c, 0));
    region += panel.adjusted(0, c, 0, -c);
    if (c > 1)
        region += panel.adjusted(1, 1, -1, -1);
    window->setMask(region);
    return true;
}

} // namespace ZCompositing
