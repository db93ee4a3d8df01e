#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QQuickImageProvider>

// Image provider "histogram", for the histogram and tone-curve pictures of the canvas tools:
// every request is answered with a null image.
class ZEKRACORE_EXPORT ZHistogramImageProvider : public QQuickImageProvider
{
public:
    ZHistogramImageProvider();
    ~ZHistogramImageProvider() override;

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
