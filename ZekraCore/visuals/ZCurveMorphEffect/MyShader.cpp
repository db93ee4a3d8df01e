/*
 * Draws textured geometry whose shading is packed into the texture coordinates and unpacked per
 * fragment. The uniform locations are looked up once the program is linked, and updateState relies
 * on them each time the renderer applies a material.
 */
#include "visuals/ZCurveMorphEffect/MyShader.h"

#include <QOpenGLShaderProgram>
#include <QSGTexture>
#include <QSGTextureMaterial>

MyShader::MyShader() = default;
MyShader::~MyShader() = default;

void MyShader::updateState(const RenderState &state, QSGMaterial *newMaterial,
                           QSGMaterial *oldMaterial)
{
    // A null old material means the program has just become active; its sampler is then pointed at
    // texture unit 0.
    if (!oldMaterial)
        program()->setUniformValue(m_source, 0);
    if (state.isMatrixDirty())
        program()->setUniformValue(m_matrix, state.combinedMatrix());
    if (state.isOpacityDirty())
        program()->setUniformValue(m_opacity, state.opacity());
    auto *material = static_cast<QSGOpaqueTextureMaterial *>(newMaterial);
    if (QSGTexture *texture = material->texture()) {
        // Set before bind(), which applies the filtering and wrap modes to the texture.
        texture->setFiltering(material->filtering());
        texture->setHorizontalWrapMode(material->horizontalWrapMode());
        texture->setVerticalWrapMode(material->verticalWrapMode());
        texture->bind();
    }
}

char const *const *MyShader::attributeNames() const
{
    static const char *const names[] = { "qt_Vertex", "qt_MultiTexCoord0", nullptr };
    return names;
}

void MyShader::initialize()
{
    m_matrix = program()->uniformLocation("qt_Matrix");
    m_opacity = program()->uniformLocation("qt_Opacity");
    m_source = program()->uniformLocation("source");
}

const char *MyShader::vertexShader() const
{
    return "attribute highp vec4 qt_Vertex;\n"
           "attribute highp vec2 qt_MultiTexCoord0;\n"
           "uniform highp mat4 qt_Matrix;\n"
           "varying highp vec2 coord;\n"
           "void main() {\n"
           "    coord = qt_MultiTexCoord0;\n"
           "    gl_Position = qt_Matrix * qt_Vertex;\n"
           "}\n";
}

const char *MyShader::fragmentShader() const
{
    // A u of 801 gives floor(80.1) * 0.01 = 0.8 as factor and fract(80.1) * 10 = 1 as position.
    // The vertices of a triangle need equal tens, or interpolation would sweep through other
    // factors.
    return "uniform lowp float qt_Opacity;\n"
           "uniform sampler2D source;\n"
           "varying highp vec2 coord;\n"
           "void main() {\n"
           "    highp vec2 delta = floor(coord*0.1)*0.01;\n"
           "    highp vec4 r = texture2D(source, fract(coord*0.1)*10.0);\n"
           "    r.rgb *= delta.x;\n"
           "    gl_FragColor = r * delta.y * qt_Opacity;\n"
           "}\n";
}
