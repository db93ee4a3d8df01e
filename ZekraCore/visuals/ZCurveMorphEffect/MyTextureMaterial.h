#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QSGTextureMaterial>

// The material of the path tiles: the source item's texture drawn through MyShader. Tiles
// can be translucent (their alpha factor), so the material always blends.
class ZEKRACORE_EXPORT MyTextureMaterial : public QSGOpaqueTextureMaterial
{
public:
    MyTextureMaterial();
    ~MyTextureMaterial() override;

    QSGMaterialType *type() const override;
    QSGMaterialShader *createShader() const override;
    int compare(const QSGMaterial *other) const override;
};
