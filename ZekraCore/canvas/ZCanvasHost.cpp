/*
 * Keeps one weak pointer to the current host, which reads as null once that object is destroyed.
 */
#include "canvas/ZCanvasHost.h"

#include <QPointer>

namespace {
QPointer<ZCanvasHost> s_instance;
} // namespace

ZCanvasHost::ZCanvasHost(const QString &name, QQuickItem *parent) : ZEditor(name, parent) { }

ZCanvasHost *ZCanvasHost::instance()
{
    return s_instance;
}

void ZCanvasHost::setInstance(ZCanvasHost *host)
{
    s_instance = host;
}
