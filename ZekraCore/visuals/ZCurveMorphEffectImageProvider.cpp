/*
 * Answers each image request with a null QImage and leaves the size argument unwritten, whatever
 * id is asked for.
 */
#include "visuals/ZCurveMorphEffectImageProvider.h"

ZCurveMorphEffectImageProvider::ZCurveMorphEffectImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{ }
ZCurveMorphEffectImageProvider::~ZCurveMorphEffectImageProvider() = default;

QImage ZCurveMorphEffectImageProvider::requestImage(const QString &, QSize *, const QSize &)
{
    return QImage();
}
