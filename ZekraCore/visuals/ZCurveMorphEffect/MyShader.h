#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QSGMaterialShader>

// The shader of the path tiles. The texture coordinate of a vertex carries, besides the
// texture position (its remainder modulo 10, 0 or 1), the tile's shading: its tens over 100
// are the luminance factor (u), which scales the colour channels of the texel, and the alpha
// factor (v), which scales all four channels together with the item opacity.
class ZEKRACORE_EXPORT MyShader : public QSGMaterialShader
{
public:
    MyShader();
    ~MyShader() override;

    // Sets the matrix and the opacity when they changed and binds the material's texture.
    void updateState(const RenderState &state, QSGMaterial *newMaterial,
                     QSGMaterial *oldMaterial) override;
    // "qt_Vertex", "qt_MultiTexCoord0".
    char const *const *attributeNames() const override;

protected:
    void initialize() override;
    const char *vertexShader() const override;
    const char *fragmentShader() const override;

private:
    int m_matrix = -1;
    int m_opacity = -1;
    int m_source = -1;
};
