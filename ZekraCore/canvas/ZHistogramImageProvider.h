#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QQuickImageProvider>

// Image provider "histogram": the histogram and tone-curve pictures of the canvas tools.
class ZEKRACORE_EXPORT ZHistogramImageProvider : public QQuickImageProvider
{
public:
    ZHistogramImageProvider();
    ~ZHistogramImageProvider() override;

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
