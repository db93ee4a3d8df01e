/*
 * Checks the arguments of WebGL texture, framebuffer, renderbuffer and pixel-read calls from a
 * script, records what is bound, and passes accepted calls on to OpenGL through m_gl. Refused
 * arguments set a WebGL error before any GL call is made. Texture calls act on the texture
 * recorded for the unit m_activeTexture, so a script has to bind one first. Image objects and
 * typed arrays are both laid out as rows and meet in uploadTexture, which applies the flip and
 * premultiply state. Attaching goes through attachable, which needs a script framebuffer in
 * m_framebuffer; null there stands for the canvas's drawing buffer.
 */
#include "visuals/Canvas3D/CanvasContext.h"

#include "visuals/Canvas3D/Canvas3D.h"
#include "visuals/Canvas3D/CanvasContextChecks.h"
#include "visuals/Canvas3D/CanvasObject.h"
#include "visuals/Canvas3D/TextureImage.h"

#include <QQmlEngine>

#include <cstring>

using namespace webgl;

namespace {

// Whether a script's typed array has the element type of the pixel type it uploads: bytes
// come in a Uint8Array, the packed 16-bit types in a Uint16Array.
bool arrayFitsType(int type, const QString &typeName)
{
    // Every type other than UNSIGNED_BYTE is taken to be a packed 16-bit one, so the type must
    // already have passed pixelSize before this is asked.
    return typeName == QLatin1String(type == UNSIGNED_BYTE ? "Uint8Array" : "Uint16Array");
}

// Reads the pixels of a width x height image upload from a script's typed array into data,
// sized to whole rows at alignment (room for the padding of the last row, which the flip may
// move). NO_ERROR, else the error the upload reports: INVALID_VALUE for no typed array,
// INVALID_OPERATION for another element type than the pixel type's or too few bytes.
int readPixelArray(const QJSValue &pixels, int width, int height, int bpp, int type, int alignment,
                   QByteArray &data)
{
    int elementSize = 0;
    QString typeName;
    if (!arrayBytes(pixels, &data, &elementSize, &typeName))
        return INVALID_VALUE;
    // The required size leaves out the padding of the last row, so a script may pass an array that
    // ends with its last pixel.
    if (!arrayFitsType(type, typeName) || data.size() < imageBytes(width, height, bpp, alignment))
        return INVALID_OPERATION;
    // Cuts surplus bytes off or adds the missing end padding. A 3 x 2 RGB image at alignment 4 has
    // 9 pixel bytes in a 12-byte row, so data becomes 24 bytes even when the script gave only 21.
    data.resize(int(rowBytes(width, bpp, alignment) * height));
    return NO_ERROR;
}

bool isAttachment(int attachment)
{
    return isOneOf(
        attachment,
        { COLOR_ATTACHMENT0, DEPTH_ATTACHMENT, STENCIL_ATTACHMENT, DEPTH_STENCIL_ATTACHMENT });
}

// Calls attach for each OpenGL attachment point a WebGL attachment stands for: the combined
// depth-stencil point is the depth and the stencil point on desktop OpenGL.
template <typename Attach> void forEachAttachmentPoint(int attachment, Attach attach)
{
    // WebGL's combined point has no single counterpart in the calls made here, so attach runs
    // twice and the same object serves as depth and as stencil. The other attachment values are
    // passed to OpenGL unchanged.
    if (attachment == DEPTH_STENCIL_ATTACHMENT) {
        attach(GL_DEPTH_ATTACHMENT);
        attach(GL_STENCIL_ATTACHMENT);
    } else {
        attach(GLenum(attachment));
    }
}

} // namespace

// ---- Textures ----------------------------------------------------------------------------

QObject *CanvasContext::createTexture()
{
    return generateObject(CanvasObject::Texture, &QOpenGLFunctions::glGenTextures);
}

// OpenGL drops a deleted texture from the units of the current context, and the loops do the same
// for the recorded bindings. One texture may be bound on several units, so the loops go through
// all entries instead of stopping at the first match.
void CanvasContext::deleteTexture(QObject *object)
{
    CanvasObject *texture =
        deleteObject(object, CanvasObject::Texture, &QOpenGLFunctions::glDeleteTextures);
    if (!texture)
        return;
    for (QPointer<CanvasObject> &bound : m_textures2D) {
        if (bound == texture)
            bound = nullptr;
    }
    for (QPointer<CanvasObject> &bound : m_texturesCube) {
        if (bound == texture)
            bound = nullptr;
    }
}

bool CanvasContext::isTexture(QObject *object)
{
    const CanvasObject *texture = liveObject(object, CanvasObject::Texture);
    // textureTarget stays 0 until the first successful bindTexture, so a texture that was created
    // but not yet bound is reported as false. isFramebuffer and isRenderbuffer have no such
    // condition.
    return texture && texture->textureTarget != 0;
}

// The first bind fixes whether a texture is 2D or cube map, and a later bind to the other target
// is INVALID_OPERATION. A null object is accepted and unbinds the target on the active unit.
void CanvasContext::bindTexture(int target, QObject *object)
{
    if (target != TEXTURE_2D && target != TEXTURE_CUBE_MAP)
        return setError(INVALID_ENUM);
    bool ok = false;
    CanvasObject *texture = checked(object, CanvasObject::Texture, &ok);
    if (!ok)
        return;
    if (texture && texture->textureTarget != 0 && texture->textureTarget != unsigned(target))
        return setError(INVALID_OPERATION);
    // Tested before textureTarget and the binding table change, so a context that cannot be made
    // current leaves the texture's kind undecided and the record in step with OpenGL.
    if (!makeCurrent())
        return;
    if (texture)
        texture->textureTarget = unsigned(target);
    (target == TEXTURE_2D ? m_textures2D : m_texturesCube)[m_activeTexture] = texture;
    m_gl->glBindTexture(GLenum(target), texture ? texture->glName() : 0);
}

// Finds the texture a call on target works on, or sets the error itself and returns false, so
// callers simply return. With faceTarget, used by uploads and copies, a cube map is named by one
// of its six faces; without it, used for parameters and mipmaps, by TEXTURE_CUBE_MAP as a whole.
// TEXTURE_2D passes either way.
bool CanvasContext::checkTextureTarget(int target, CanvasObject **texture, bool faceTarget)
{
    const bool face =
        target >= TEXTURE_CUBE_MAP_POSITIVE_X && target <= TEXTURE_CUBE_MAP_NEGATIVE_Z;
    // The six faces have no bindings of their own: whatever is not TEXTURE_2D looks up the one
    // cube map bound on the active unit.
    if (target != TEXTURE_2D && !(faceTarget ? face : target == TEXTURE_CUBE_MAP)) {
        setError(INVALID_ENUM);
        return false;
    }
    *texture = (target == TEXTURE_2D ? m_textures2D : m_texturesCube).at(m_activeTexture);
    // The pointer is filled in before this test, so callers may use it only when the result is
    // true.
    if (!*texture || (*texture)->isDeleted()) {
        setError(INVALID_OPERATION);
        return false;
    }
    return true;
}

// Both the parameter name and its value are checked here, and an unknown one of either kind gives
// the same INVALID_ENUM. The magnification filter takes only two of the six values allowed for
// minification.
void CanvasContext::texParameteri(int target, int pname, int param)
{
    CanvasObject *texture = nullptr;
    if (!checkTextureTarget(target, &texture, false))
        return;
    bool valid = false;
    switch (pname) {
    case 0x2800: // TEXTURE_MAG_FILTER
        valid = param == 0x2600 || param == 0x2601;
        break;
    case 0x2801: // TEXTURE_MIN_FILTER
        valid = isOneOf(param, { 0x2600, 0x2601, 0x2700, 0x2701, 0x2702, 0x2703 });
        break;
    case 0x2802: // TEXTURE_WRAP_S
    case 0x2803: // TEXTURE_WRAP_T
        valid = isOneOf(param, { 0x2901, 0x812F, 0x8370 });
        break;
    default:
        break;
    }
    if (!valid)
        return setError(INVALID_ENUM);
    if (makeCurrent())
        m_gl->glTexParameteri(GLenum(target), GLenum(pname), param);
}

void CanvasContext::texParameterf(int target, int pname, double param)
{
    // The accepted values are whole numbers, so the cast loses nothing for them. A fraction is cut
    // off before the check: 9729.5 is treated as 9729.
    texParameteri(target, pname, int(param));
}

// Bytes per pixel for an upload, with the bound texture checked first. At -1 the error is already
// set and the caller just returns; 0 marks a format and type that do not go together, which the
// caller has to report as INVALID_OPERATION itself.
int CanvasContext::uploadPixelSize(int target, int format, int type)
{
    CanvasObject *texture = nullptr;
    if (!checkTextureTarget(target, &texture, true))
        return -1;
    const int bpp = pixelSize(format, type);
    if (bpp < 0)
        setError(INVALID_ENUM);
    return bpp;
}

// The last step of every upload; callers have checked the arguments by now. rowBytesIn is the
// distance between row starts in data and must equal the row length OpenGL derives from width,
// format, type and m_unpackAlignment, or the rows come out sheared. For a sub-image internalformat
// is ignored.
bool CanvasContext::uploadTexture(int target, int level, int internalformat, int xoffset,
                                  int yoffset, int width, int height, int format, int type,
                                  const QByteArray &data, int rowBytesIn, bool subImage)
{
    const int bpp = pixelSize(format, type);
    // The rows as the script gave them; flipped and premultiplied as the unpack state asks.
    QByteArray pixels = data;
    // Without a flip or a premultiply the script's bytes go to OpenGL as they are and no second
    // buffer is made. Premultiplying applies only to RGBA bytes.
    if (!pixels.isEmpty() &&
        (m_flipY || (m_premultiply && format == RGBA && type == UNSIGNED_BYTE))) {
        // Zero-filled and as large as the input, so row padding, which the loop does not copy,
        // stays zero.
        QByteArray out(pixels.size(), '\0');
        for (int row = 0; row < height; ++row) {
            // With height 4, a flip fills row 0 from row 3 and row 3 from row 0. When only
            // premultiply is on, rows keep their place and this is a plain copy.
            const int from = m_flipY ? height - 1 - row : row;
            const qint64 length = qint64(width) * bpp;
            std::memcpy(out.data() + qint64(row) * rowBytesIn,
                        pixels.constData() + qint64(from) * rowBytesIn, size_t(length));
        }
        // Works on the copy, never on the caller's data, and after the flip; the order does not
        // matter since each pixel depends only on its own alpha.
        if (m_premultiply && format == RGBA && type == UNSIGNED_BYTE) {
            for (int row = 0; row < height; ++row) {
                uchar *p = reinterpret_cast<uchar *>(out.data()) + qint64(row) * rowBytesIn;
                for (int x = 0; x < width; ++x, p += 4) {
                    // Adding 127 before the division rounds to the nearest value: 255 at alpha 128
                    // gives (32640 + 127) / 255 = 128. Alpha 255 leaves a colour unchanged and
                    // alpha 0 makes it 0. p[3] is read for all three colours and is not modified.
                    p[0] = uchar((p[0] * p[3] + 127) / 255);
                    p[1] = uchar((p[1] * p[3] + 127) / 255);
                    p[2] = uchar((p[2] * p[3] + 127) / 255);
                }
            }
        }
        pixels = out;
    }
    if (!makeCurrent())
        return false;
    // Set before each upload from the script's own state, because OpenGL uses it to find where the
    // next row begins.
    m_gl->glPixelStorei(GL_UNPACK_ALIGNMENT, m_unpackAlignment);
    if (subImage) {
        m_gl->glTexSubImage2D(GLenum(target), level, xoffset, yoffset, width, height,
                              GLenum(format), GLenum(type), pixels.constData());
    } else {
        // An empty array reaches this point only for a zero width or height, as the callers supply
        // zeros or real pixels for any other size.
        m_gl->glTexImage2D(GLenum(target), level, internalformat, width, height, 0, GLenum(format),
                           GLenum(type), pixels.isEmpty() ? nullptr : pixels.constData());
    }
    return true;
}

// Upload from an image object, whose size becomes the size of the level. The pixels are repacked
// into the requested format here, so uploadTexture sees the same row layout as for a typed array.
void CanvasContext::texImage2D(int target, int level, int internalformat, int format, int type,
                               const QJSValue &image)
{
    CanvasObject *texture = nullptr;
    if (!checkTextureTarget(target, &texture, true))
        return;
    const int bpp = pixelSize(format, type);
    if (bpp < 0)
        return setError(INVALID_ENUM);
    // The internal format has to equal the format: the upload does not convert between the two.
    if (bpp == 0 || internalformat != format)
        return setError(INVALID_OPERATION);
    // A script value that is not a QObject, or is one of another class, ends up null here and is
    // INVALID_VALUE. A TextureImage that holds no picture is INVALID_OPERATION instead.
    auto *source = qobject_cast<TextureImage *>(image.toQObject());
    if (!source || level < 0)
        return setError(INVALID_VALUE);
    if (source->image().isNull())
        return setError(INVALID_OPERATION);
    // The image is RGBA bytes; other formats take what they need of each pixel through a
    // QImage conversion of the same rows.
    QImage rgba = source->image();
    QByteArray data;
    const int width = rgba.width();
    const int height = rgba.height();
    // Rows are padded to the script's alignment because uploadTexture hands that same alignment to
    // OpenGL. The gaps are zero from the fill below, and each row restarts at y * stride rather
    // than where the previous one stopped.
    const int stride = int(rowBytes(width, bpp, m_unpackAlignment));
    data.resize(stride * height);
    data.fill('\0');
    for (int y = 0; y < height; ++y) {
        const uchar *in = rgba.constScanLine(y);
        uchar *out = reinterpret_cast<uchar *>(data.data()) + qint64(y) * stride;
        for (int x = 0; x < width; ++x, in += 4) {
            const uchar r = in[0], g = in[1], b = in[2], a = in[3];
            if (type == UNSIGNED_BYTE) {
                switch (format) {
                case ALPHA:
                    *out++ = a;
                    break;
                // Luminance is the red channel alone, not a weighted mix of the three colours.
                case LUMINANCE:
                    *out++ = r;
                    break;
                case LUMINANCE_ALPHA:
                    *out++ = r;
                    *out++ = a;
                    break;
                case RGB:
                    *out++ = r;
                    *out++ = g;
                    *out++ = b;
                    break;
                default:
                    *out++ = r;
                    *out++ = g;
                    *out++ = b;
                    *out++ = a;
                    break;
                }
            } else {
                // The packed types keep the top bits of each channel. In 5_6_5, red 255, green 128
                // and blue 0 become 31, 32 and 0, so v is 63488 + 1024 = 64512. The final branch
                // is 5_5_5_1, where alpha is one bit, set from 128 upwards.
                quint16 v = 0;
                if (type == UNSIGNED_SHORT_5_6_5)
                    v = quint16(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
                else if (type == UNSIGNED_SHORT_4_4_4_4)
                    v = quint16(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
                else
                    v = quint16(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
                // Stores the value in the machine's own byte order, which is how OpenGL reads
                // packed 16-bit pixels.
                std::memcpy(out, &v, 2);
                out += 2;
            }
        }
    }
    uploadTexture(target, level, internalformat, 0, 0, width, height, format, type, data, stride,
                  false);
}

void CanvasContext::texImage2D(int target, int level, int internalformat, int width, int height,
                               int border, int format, int type, const QJSValue &pixels)
{
    // Target, bound texture, format and type are checked first, so their errors win over those for
    // a bad size or level.
    const int bpp = uploadPixelSize(target, format, type);
    if (bpp < 0)
        return;
    // The size limit also keeps the byte counts below within int: 16384 x 16384 at 4 bytes is
    // 1073741824, under the maximum of 2147483647.
    if (level < 0 || width < 0 || height < 0 || border != 0 || width > 16384 || height > 16384)
        return setError(INVALID_VALUE);
    if (bpp == 0 || internalformat != format)
        return setError(INVALID_OPERATION);
    QByteArray data;
    // Null and undefined both ask for storage without pixels. Any other value must be a typed
    // array that fits.
    if (!pixels.isNull() && !pixels.isUndefined()) {
        if (const int error =
                readPixelArray(pixels, width, height, bpp, type, m_unpackAlignment, data))
            return setError(error);
    } else {
        // WebGL gives a texture without data zeros, never undefined memory.
        data = QByteArray(int(rowBytes(width, bpp, m_unpackAlignment) * height), '\0');
    }
    uploadTexture(target, level, internalformat, 0, 0, width, height, format, type, data,
                  int(rowBytes(width, bpp, m_unpackAlignment)), false);
}

void CanvasContext::texSubImage2D(int target, int level, int xoffset, int yoffset, int format,
                                  int type, const QJSValue &image)
{
    CanvasObject *texture = nullptr;
    if (!checkTextureTarget(target, &texture, true))
        return;
    auto *source = qobject_cast<TextureImage *>(image.toQObject());
    // This form takes only RGBA bytes, so rows can be copied whole without repacking. The error
    // depends on whether there was an image object at all.
    if (!source || source->image().isNull() || format != RGBA || type != UNSIGNED_BYTE) {
        setError(source ? INVALID_OPERATION : INVALID_VALUE);
        return;
    }
    const QImage &rgba = source->image();
    // Rows are packed without gaps and copied one by one through constScanLine, so any padding
    // QImage keeps at the end of its lines is left behind.
    QByteArray data(rgba.width() * 4 * rgba.height(), '\0');
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(data.data() + qint64(y) * rgba.width() * 4, rgba.constScanLine(y),
                    size_t(rgba.width()) * 4);
    // uploadTexture passes m_unpackAlignment to OpenGL, but these rows are always width * 4 bytes.
    // At a script setting of 8, a 3-pixel row of 12 bytes would be read as 16, so 4 is set for
    // this one upload and the script's value restored afterwards.
    const int saved = m_unpackAlignment;
    m_unpackAlignment = 4;
    uploadTexture(target, level, format, xoffset, yoffset, rgba.width(), rgba.height(), format,
                  type, data, rgba.width() * 4, true);
    m_unpackAlignment = saved;
}

void CanvasContext::texSubImage2D(int target, int level, int xoffset, int yoffset, int width,
                                  int height, int format, int type, const QJSValue &pixels)
{
    const int bpp = uploadPixelSize(target, format, type);
    if (bpp < 0)
        return;
    if (bpp == 0)
        return setError(INVALID_OPERATION);
    if (level < 0 || xoffset < 0 || yoffset < 0 || width < 0 || height < 0)
        return setError(INVALID_VALUE);
    QByteArray data;
    // Unlike texImage2D, null is no request for zeros here: without a typed array the call ends in
    // INVALID_VALUE. NO_ERROR is 0, so success skips the return.
    if (const int error = readPixelArray(pixels, width, height, bpp, type, m_unpackAlignment, data))
        return setError(error);
    uploadTexture(target, level, format, xoffset, yoffset, width, height, format, type, data,
                  int(rowBytes(width, bpp, m_unpackAlignment)), true);
}

void CanvasContext::compressedTexImage2D(int, int, int, int, int, int, const QJSValue &)
{
    // No compressed format is offered (no extension), so every format is unknown.
    setError(INVALID_ENUM);
}

// The pixels come from the framebuffer bound at the time, so bindFramebuffer decides the source.
// No script memory is involved, and the unpack alignment, flip and premultiply settings play no
// part.
void CanvasContext::copyTexImage2D(int target, int level, int internalformat, int x, int y,
                                   int width, int height, int border)
{
    CanvasObject *texture = nullptr;
    if (!checkTextureTarget(target, &texture, true))
        return;
    if (!isOneOf(internalformat, { ALPHA, RGB, RGBA, LUMINANCE, LUMINANCE_ALPHA }))
        return setError(INVALID_ENUM);
    if (level < 0 || width < 0 || height < 0 || border != 0)
        return setError(INVALID_VALUE);
    if (makeCurrent())
        m_gl->glCopyTexImage2D(GLenum(target), level, GLenum(internalformat), x, y, width, height,
                               0);
}

void CanvasContext::generateMipmap(int target)
{
    CanvasObject *texture = nullptr;
    if (!checkTextureTarget(target, &texture, false))
        return;
    if (makeCurrent())
        m_gl->glGenerateMipmap(GLenum(target));
}

// ---- Framebuffers ------------------------------------------------------------------------

QObject *CanvasContext::createFramebuffer()
{
    return generateObject(CanvasObject::Framebuffer, &QOpenGLFunctions::glGenFramebuffers);
}

// Deleting a bound framebuffer makes OpenGL fall back to framebuffer 0, which is not where the
// canvas draws, so the drawing buffer is bound again. Renderbuffers need no such step, as 0 is
// already right for none.
void CanvasContext::deleteFramebuffer(QObject *object)
{
    if (deleteBound(object, CanvasObject::Framebuffer, &QOpenGLFunctions::glDeleteFramebuffers,
                    m_framebuffer))
        bindDrawingBufferIfDefault();
}

bool CanvasContext::isFramebuffer(QObject *object)
{
    return liveObject(object, CanvasObject::Framebuffer) != nullptr;
}

void CanvasContext::bindFramebuffer(int target, QObject *object)
{
    // m_framebuffer is handed over to be updated, and the name bound below is read from it, so the
    // GL call has to come after this.
    if (!bindTo(target, FRAMEBUFFER, object, CanvasObject::Framebuffer, m_framebuffer))
        return;
    // The script's null is the canvas's drawing buffer.
    m_gl->glBindFramebuffer(
        GL_FRAMEBUFFER, m_framebuffer ? m_framebuffer->glName() : m_canvas->drawingBufferHandle());
}

// Checks shared by both attach calls, in a fixed order: the object, then the caller's own
// condition valueOk, then whether a script framebuffer is bound. On success the context is
// current, so callers go straight to OpenGL, and name is 0 for a null object, which detaches what
// was there.
bool CanvasContext::attachable(QObject *object, int kind, bool valueOk, unsigned int *name)
{
    bool ok = false;
    CanvasObject *attached = checked(object, kind, &ok);
    if (!ok)
        return false;
    if (!valueOk) {
        setError(INVALID_VALUE);
        return false;
    }
    // With null bound the target would be the canvas's own drawing buffer, whose attachments a
    // script may not change.
    if (!m_framebuffer || !makeCurrent()) {
        setError(INVALID_OPERATION);
        return false;
    }
    *name = attached ? attached->glName() : 0;
    return true;
}

void CanvasContext::framebufferTexture2D(int target, int attachment, int textarget, QObject *object,
                                         int level)
{
    if (target != FRAMEBUFFER || !isAttachment(attachment) ||
        !(textarget == TEXTURE_2D ||
          (textarget >= TEXTURE_CUBE_MAP_POSITIVE_X && textarget <= TEXTURE_CUBE_MAP_NEGATIVE_Z)))
        return setError(INVALID_ENUM);
    // Only level 0 can be attached; another level is INVALID_VALUE, reported after a bad object
    // but before a missing framebuffer.
    GLuint name = 0;
    if (!attachable(object, CanvasObject::Texture, level == 0, &name))
        return;
    forEachAttachmentPoint(attachment, [&](GLenum point) {
        m_gl->glFramebufferTexture2D(GL_FRAMEBUFFER, point, GLenum(textarget), name, 0);
    });
}

void CanvasContext::framebufferRenderbuffer(int target, int attachment, int renderbuffertarget,
                                            QObject *object)
{
    if (target != FRAMEBUFFER || renderbuffertarget != RENDERBUFFER || !isAttachment(attachment))
        return setError(INVALID_ENUM);
    GLuint name = 0;
    if (!attachable(object, CanvasObject::Renderbuffer, true, &name))
        return;
    forEachAttachmentPoint(attachment, [&](GLenum point) {
        m_gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, name);
    });
}

// A wrong target gives 0 along with an error. A context that cannot be made current gives
// FRAMEBUFFER_UNSUPPORTED without one, so the script sees an unusable framebuffer.
int CanvasContext::checkFramebufferStatus(int target)
{
    if (target != FRAMEBUFFER) {
        setError(INVALID_ENUM);
        return 0;
    }
    if (!makeCurrent())
        return FRAMEBUFFER_UNSUPPORTED;
    return int(m_gl->glCheckFramebufferStatus(GL_FRAMEBUFFER));
}

QObject *CanvasContext::createRenderbuffer()
{
    return generateObject(CanvasObject::Renderbuffer, &QOpenGLFunctions::glGenRenderbuffers);
}

void CanvasContext::deleteRenderbuffer(QObject *object)
{
    deleteBound(object, CanvasObject::Renderbuffer, &QOpenGLFunctions::glDeleteRenderbuffers,
                m_renderbuffer);
}

bool CanvasContext::isRenderbuffer(QObject *object)
{
    return liveObject(object, CanvasObject::Renderbuffer) != nullptr;
}

void CanvasContext::bindRenderbuffer(int target, QObject *object)
{
    if (!bindTo(target, RENDERBUFFER, object, CanvasObject::Renderbuffer, m_renderbuffer))
        return;
    m_gl->glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffer ? m_renderbuffer->glName() : 0);
}

// Translates WebGL's formats to ones desktop OpenGL stores, then allocates the bound renderbuffer.
// The format is looked at first, so an unknown one is INVALID_ENUM even if the size is bad or
// nothing is bound.
void CanvasContext::renderbufferStorage(int target, int internalformat, int width, int height)
{
    if (target != RENDERBUFFER)
        return setError(INVALID_ENUM);
    GLenum format = GLenum(internalformat);
    switch (internalformat) {
    case 0x8056: // RGBA4
    case 0x8057: // RGB5_A1
    case 0x81A5: // DEPTH_COMPONENT16
    case 0x8D48: // STENCIL_INDEX8
        break;
    case 0x8D62: // RGB565: desktop drivers may lack it; RGB8 stores the same colours.
        format = GL_RGB8;
        break;
    // The script's name gives no bit sizes, so a sized format with 24 depth and 8 stencil bits is
    // requested.
    case DEPTH_STENCIL:
        format = GL_DEPTH24_STENCIL8_VALUE;
        break;
    default:
        return setError(INVALID_ENUM);
    }
    if (width < 0 || height < 0 || width > 16384 || height > 16384)
        return setError(INVALID_VALUE);
    if (!m_renderbuffer)
        return setError(INVALID_OPERATION);
    if (makeCurrent())
        m_gl->glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
}

// Reads RGBA bytes into a temporary buffer and then copies them into the script's Uint8Array. All
// checks, including the array's length, come before the read, so a refused call leaves the array
// as it was.
void CanvasContext::readPixels(int x, int y, int width, int height, int format, int type,
                               const QJSValue &pixels)
{
    if (format != RGBA || type != UNSIGNED_BYTE) {
        // A pair pixelSize does not know is INVALID_ENUM; one it knows but that cannot be read
        // back is INVALID_OPERATION.
        setError(pixelSize(format, type) < 0 ? INVALID_ENUM : INVALID_OPERATION);
        return;
    }
    if (width < 0 || height < 0)
        return setError(INVALID_VALUE);
    if (!pixels.isObject() ||
        pixels.property(QStringLiteral("constructor"))
                .property(QStringLiteral("name"))
                .toString() != QLatin1String("Uint8Array"))
        return setError(INVALID_OPERATION);
    const qint64 needed = imageBytes(width, height, 4, m_packAlignment);
    if (pixels.property(QStringLiteral("length")).toNumber() < double(needed))
        return setError(INVALID_OPERATION);
    if (width == 0 || height == 0 || !makeCurrent())
        return;
    // Sized to whole rows, the last one's padding included, while needed may be smaller. At
    // alignment 8, a 3-pixel row has 12 bytes and takes 16.
    QByteArray data(int(rowBytes(width, 4, m_packAlignment) * height), '\0');
    m_gl->glPixelStorei(GL_PACK_ALIGNMENT, m_packAlignment);
    m_gl->glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
    // pixels is const, but a copied QJSValue still refers to the same script object, so the writes
    // reach the caller's array. Bytes go in one at a time as properties, gaps between rows
    // included, which makes large reads slow.
    QJSValue target = pixels;
    for (qint64 i = 0; i < needed; ++i)
        target.setProperty(quint32(i), int(uchar(data.at(int(i)))));
}
