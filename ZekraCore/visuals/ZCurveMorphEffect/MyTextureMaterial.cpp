/*
 * Combines the stock opaque texture material's state and comparison with MyShader and blending.
 */
#include "visuals/ZCurveMorphEffect/MyTextureMaterial.h"

#include "visuals/ZCurveMorphEffect/MyShader.h"

MyTextureMaterial::MyTextureMaterial()
{
    setFlag(QSGMaterial::Blending, true);
}

MyTextureMaterial::~MyTextureMaterial() = default;

QSGMaterialType *MyTextureMaterial::type() const
{
    // The address is the identity: sharing it lets the renderer reuse one shader.
    static QSGMaterialType type;
    return &type;
}

QSGMaterialShader *MyTextureMaterial::createShader() const
{
    return new MyShader();
}

int MyTextureMaterial::compare(const QSGMaterial *other) const
{
    return QSGOpaqueTextureMaterial::compare(other);
}
