#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QQuickImageProvider>

// Image provider "curvemorph": the lookup images of the morph effects (see ZMorphImage.h).
// An id has four parts separated by "/": the kind ("curve", "curve_nodensity" or "arc"), the
// percent and the height of renderMorphImage, and the control points as "x,y,x,y,...". The
// requested width sets the number of samples. It keeps no state, so the QML engine may call it
// from its image-loading thread.
class ZEKRACORE_EXPORT ZCurveMorphEffectImageProvider : public QQuickImageProvider
{
public:
    ZCurveMorphEffectImageProvider();
    ~ZCurveMorphEffectImageProvider() override;

    // The lookup image of id. A malformed id (not four parts) or an unknown kind gives a
    // transparent image of the requested size, leaving *size as it is.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
