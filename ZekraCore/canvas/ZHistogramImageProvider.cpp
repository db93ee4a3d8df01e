#include "canvas/ZHistogramImageProvider.h"

ZHistogramImageProvider::ZHistogramImageProvider() : QQuickImageProvider(QQuickImageProvider::Image)
{ }
ZHistogramImageProvider::~ZHistogramImageProvider() = default;

QImage ZHistogramImageProvider::requestImage(const QString &, QSize *, const QSize &)
{
    return QImage();
}
