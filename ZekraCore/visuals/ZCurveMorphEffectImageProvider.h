#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QQuickImageProvider>

// Image provider "curvemorph": the pictures of curve-morph effects.
class ZEKRACORE_EXPORT ZCurveMorphEffectImageProvider : public QQuickImageProvider
{
public:
    ZCurveMorphEffectImageProvider();
    ~ZCurveMorphEffectImageProvider() override;

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
