/*
 * Draws what a QPainter sends into a PDF file through Cairo, which passes the finished bytes to a
 * QIODevice. The device object is a thin shell: it hands its engine to QPainter and sets the
 * title, creator and page size on it directly. The engine copies the painter's state when
 * updateState() reports a change, and for each drawing sets up clip, matrix, operator and source
 * between a Cairo save and restore. The file is opened by the first begin() and stays open across
 * painters, with newPage() between pages, until finish() or the destructor writes the end of it. A
 * Cairo error is permanent for its context, so doubtful input is turned away before it reaches
 * Cairo.
 */
#include "editing/ZCairoPdfDevice.h"

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>
#include <QVarLengthArray>
#include <QVector>

// The glyphs, characters and font of a text item, which QTextItem does not show. Debian's Qt is
// one pinned version, so its private headers match the library.
#include <private/qfontengine_p.h>
#include <private/qtextengine_p.h>

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <freetype/freetype.h>
#include <ft2build.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr double kPointsPerInch = 72.0;

// Cairo's stream callback; closure is the QIODevice given when the surface was created. A device
// may take fewer bytes than offered, so the loop offers the rest again: of 1000 bytes with 600
// taken, the second call starts at byte 600 with 400 to go.
cairo_status_t writeToDevice(void *closure, const unsigned char *data, unsigned int length)
{
    auto *output = static_cast<QIODevice *>(closure);
    qint64 written = 0;
    while (written < qint64(length)) {
        const qint64 now =
            output->write(reinterpret_cast<const char *>(data) + written, qint64(length) - written);
        // Zero counts as a failure too, as a device that takes nothing would keep this loop
        // running for good.
        if (now <= 0)
            return CAIRO_STATUS_WRITE_ERROR;
        written += now;
    }
    return CAIRO_STATUS_SUCCESS;
}

bool isFiniteValue(double value)
{
    return std::isfinite(value);
}

bool finiteRect(const QRectF &r)
{
    return isFiniteValue(r.x()) && isFiniteValue(r.y()) && isFiniteValue(r.width()) &&
        isFiniteValue(r.height());
}

// Whether Cairo can draw under t: finite, affine and invertible (a Cairo context given a matrix
// it cannot invert fails for good, and with it the whole file).
bool drawableTransform(const QTransform &t)
{
    // A Cairo matrix has six numbers and no perspective row, so a projective transform has no
    // counterpart.
    if (t.type() == QTransform::TxProject)
        return false;
    const double values[] = { t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy() };
    for (double v : values) {
        if (!isFiniteValue(v))
            return false;
    }
    // A determinant near zero flattens the drawing to a line or a point. A scale of 0.001 on both
    // axes gives 1e-6 and passes; 1e-7 on both gives 1e-14 and is refused.
    const double determinant = t.m11() * t.m22() - t.m12() * t.m21();
    return isFiniteValue(determinant) && std::abs(determinant) > 1e-12;
}

// Both libraries compute x' = m11·x + m21·y + dx, and cairo_matrix_init() takes its values in the
// order xx, yx, xy, yy, x0, y0, so Qt's values go over in row order without a transpose.
cairo_matrix_t cairoMatrix(const QTransform &t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy());
    return m;
}

// Replaces the context's current path with path, read in the user space that is set at the time of
// the call. The caller sets the matrix first and the fill rule separately.
void appendPath(cairo_t *cr, const QPainterPath &path)
{
    cairo_new_path(cr);
    const int count = path.elementCount();
    QPointF start;
    int segments = 0;
    const auto endSubpath = [&](const QPointF &last) {
        // A subpath that ends where it began is closed: joined there, not capped (as Qt's
        // stroker treats it).
        if (segments > 1 && last == start)
            cairo_close_path(cr);
    };
    QPointF last;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // The first move has no subpath before it to end.
            if (i > 0)
                endSubpath(last);
            cairo_move_to(cr, e.x, e.y);
            start = last = QPointF(e.x, e.y);
            segments = 0;
            break;
        case QPainterPath::LineToElement:
            cairo_line_to(cr, e.x, e.y);
            last = QPointF(e.x, e.y);
            ++segments;
            break;
        case QPainterPath::CurveToElement:
            // Qt stores a curve as three elements: the first control point here, then two data
            // elements with the second control point and the end. All three are read at once and
            // the index skips the two data elements, which therefore do not reach the case below
            // in a complete curve.
            if (i + 2 < count) {
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element end = path.elementAt(i + 2);
                cairo_curve_to(cr, e.x, e.y, c2.x, c2.y, end.x, end.y);
                last = QPointF(end.x, end.y);
                ++segments;
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    if (count > 0)
        endSubpath(last);
}

// Maps Qt's blend mode to the Cairo operator of the same formula. Modes without an entry, the
// bitwise raster operations among them, are drawn as plain source-over, as is SourceOver itself.
cairo_operator_t cairoOperator(QPainter::CompositionMode mode)
{
    switch (mode) {
    case QPainter::CompositionMode_Clear:
        return CAIRO_OPERATOR_CLEAR;
    case QPainter::CompositionMode_Source:
        return CAIRO_OPERATOR_SOURCE;
    case QPainter::CompositionMode_DestinationOver:
        return CAIRO_OPERATOR_DEST_OVER;
    case QPainter::CompositionMode_SourceIn:
        return CAIRO_OPERATOR_IN;
    case QPainter::CompositionMode_DestinationIn:
        return CAIRO_OPERATOR_DEST_IN;
    case QPainter::CompositionMode_SourceOut:
        return CAIRO_OPERATOR_OUT;
    case QPainter::CompositionMode_DestinationOut:
        return CAIRO_OPERATOR_DEST_OUT;
    case QPainter::CompositionMode_SourceAtop:
        return CAIRO_OPERATOR_ATOP;
    case QPainter::CompositionMode_DestinationAtop:
        return CAIRO_OPERATOR_DEST_ATOP;
    case QPainter::CompositionMode_Destination:
        return CAIRO_OPERATOR_DEST;
    case QPainter::CompositionMode_Xor:
        return CAIRO_OPERATOR_XOR;
    case QPainter::CompositionMode_Plus:
        return CAIRO_OPERATOR_ADD;
    case QPainter::CompositionMode_Multiply:
        return CAIRO_OPERATOR_MULTIPLY;
    case QPainter::CompositionMode_Screen:
        return CAIRO_OPERATOR_SCREEN;
    case QPainter::CompositionMode_Overlay:
        return CAIRO_OPERATOR_OVERLAY;
    case QPainter::CompositionMode_Darken:
        return CAIRO_OPERATOR_DARKEN;
    case QPainter::CompositionMode_Lighten:
        return CAIRO_OPERATOR_LIGHTEN;
    case QPainter::CompositionMode_ColorDodge:
        return CAIRO_OPERATOR_COLOR_DODGE;
    case QPainter::CompositionMode_ColorBurn:
        return CAIRO_OPERATOR_COLOR_BURN;
    case QPainter::CompositionMode_HardLight:
        return CAIRO_OPERATOR_HARD_LIGHT;
    case QPainter::CompositionMode_SoftLight:
        return CAIRO_OPERATOR_SOFT_LIGHT;
    case QPainter::CompositionMode_Difference:
        return CAIRO_OPERATOR_DIFFERENCE;
    case QPainter::CompositionMode_Exclusion:
        return CAIRO_OPERATOR_EXCLUSION;
    default:
        return CAIRO_OPERATOR_OVER;
    }
}

// A Cairo image surface holding a copy of image's pixels (Cairo's ARGB32 is Qt's premultiplied
// ARGB32 in native byte order; RGB24 its RGB32). The caller owns the surface.
cairo_surface_t *imageSurface(const QImage &source)
{
    // An image without an alpha channel becomes an RGB24 surface, so Cairo does not have to treat
    // it as transparent.
    const bool alpha = source.hasAlphaChannel();
    const QImage image =
        source.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    cairo_surface_t *surface = cairo_image_surface_create(
        alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, image.width(), image.height());
    // The failed surface is returned rather than null: the caller can read its status and still
    // has to destroy it.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return surface;
    // Direct access to the pixels has to lie between this flush and the mark_dirty call below, so
    // that Cairo neither holds back drawing of its own nor relies on an older copy.
    cairo_surface_flush(surface);
    unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const size_t rowBytes = size_t(image.width()) * 4;
    // Copied row by row because Cairo chooses its own row length; only the width × 4 bytes of real
    // pixels are taken from each line.
    for (int y = 0; y < image.height(); ++y)
        memcpy(data + size_t(y) * size_t(stride), image.constScanLine(y), rowBytes);
    cairo_surface_mark_dirty(surface);
    return surface;
}

// One FreeType face per font file (and face index), shared by the Cairo font faces made of it.
struct FontKey
{
    QByteArray file;
    int index = 0;
    // The bold and oblique flags belong to the key because they are set on the Cairo face itself:
    // the plain and the artificially bold form of one file need two faces.
    int synthesized = 0;
    bool operator==(const FontKey &other) const
    {
        return file == other.file && index == other.index && synthesized == other.synthesized;
    }
};

// Covers the same three fields as operator==, so equal keys hash alike, as QHash needs.
uint qHash(const FontKey &key, uint seed = 0)
{
    return ::qHash(key.file, seed) ^ ::qHash(key.index, seed) ^ ::qHash(key.synthesized, seed);
}

// What a Cairo font face made from a FreeType face depends on. It is attached to that font face as
// user data and lives as long as Cairo holds the face, which can be longer than the engine.
struct FaceData
{
    FT_Face face = nullptr;
    // FreeType reads from this memory without copying it, so the bytes have to outlive face.
    QByteArray bytes; // the font file's bytes when it was read from a resource
};

// Cairo tells user data apart by the address of the key; its content plays no part.
const cairo_user_data_key_t kFaceDataKey = {};

// One FreeType library for the process, never released: Cairo keeps recently used fonts (and
// with them their faces) beyond the end of any one file.
FT_Library freeTypeLibrary()
{
    // Initialised once, on first use. If FreeType fails to start, the null stays for the process
    // and fontFace() finds no face, so text is drawn as outlines.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}

// Run by Cairo when the last reference to the font face goes, or by fontFace() itself while Cairo
// has not taken the data over. The face is closed before the delete, since it may still read from
// bytes.
void destroyFaceData(void *data)
{
    auto *faceData = static_cast<FaceData *>(data);
    if (faceData->face)
        FT_Done_Face(faceData->face);
    delete faceData;
}

} // namespace

// The paint engine behind the device. It keeps its own copy of the painter's state and applies it
// afresh for each drawing, so no clip, matrix or operator carries over in the Cairo context from
// one call to the next.
class ZCairoPdfEngine : public QPaintEngine
{
public:
    // Tells QPainter what the engine can draw itself. Perspective transforms and conical gradients
    // are not listed, in line with drawableTransform() and setSource(), which refuse them.
    ZCairoPdfEngine(QIODevice *output, double resolution)
        : QPaintEngine(PrimitiveTransform | PatternTransform | PixmapTransform | PatternBrush |
                       LinearGradientFill | RadialGradientFill | AlphaBlend | PorterDuff |
                       PainterPaths | Antialiasing | BrushStroke | ConstantOpacity | MaskedBrush |
                       BlendModes | ObjectBoundingModeGradients),
          m_output(output), m_resolution(resolution)
    { }

    // Does nothing when the device has already finished the file, as finishFile() acts once.
    ~ZCairoPdfEngine() override { finishFile(nullptr); }

    bool begin(QPaintDevice *) override
    {
        if (m_failed)
            return false;
        // The surface is made by the first painter and reused by later ones. Page size, title and
        // creator are read here, so for the first page and the document data they have to be set
        // before painting begins.
        if (!m_surface) {
            m_surface = cairo_pdf_surface_create_for_stream(
                writeToDevice, m_output, m_pageSize.width(), m_pageSize.height());
            if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
                m_failed = true;
                return false;
            }
            if (!m_title.isEmpty())
                cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE,
                                               m_title.toUtf8().constData());
            if (!m_creator.isEmpty())
                cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_CREATOR,
                                               m_creator.toUtf8().constData());
            m_cr = cairo_create(m_surface);
            cairo_font_options_t *options = cairo_font_options_create();
            // Hinting would fit glyph shapes and advances to the pixel grid of one resolution,
            // while a PDF is shown at many; both are off so that the text keeps its exact
            // proportions.
            cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
            cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
            cairo_set_font_options(m_cr, options);
            cairo_font_options_destroy(options);
        }
        // A new painter starts from Qt's defaults, although the surface and context may come from
        // an earlier one.
        m_pen = QPen();
        m_brush = QBrush();
        m_transform = QTransform();
        m_clips.clear();
        m_clipEnabled = false;
        m_opacity = 1.0;
        m_mode = QPainter::CompositionMode_SourceOver;
        m_smoothPictures = false;
        return !statusFailed();
    }

    // Ending a painter leaves the file open, so another painter can go on in it; finishFile() is
    // what closes it.
    bool end() override { return !statusFailed(); }

    Type type() const override { return ZCairoPdfDevice::kEngineType; }

    void updateState(const QPaintEngineState &state) override
    {
        const DirtyFlags flags = state.state();
        // The transform is taken first because updateClip() below maps the clip with m_transform.
        // When both change in one update, the other order would place the clip by the old
        // transform.
        if (flags & DirtyTransform)
            m_transform = state.transform();
        if (flags & DirtyPen)
            m_pen = state.pen();
        if (flags & (DirtyBrush | DirtyBrushOrigin)) {
            m_brush = state.brush();
            m_brushOrigin = state.brushOrigin();
        }
        if (flags & DirtyOpacity)
            m_opacity = state.opacity();
        if (flags & DirtyCompositionMode)
            m_mode = state.compositionMode();
        if (flags & DirtyHints)
            m_smoothPictures = state.renderHints().testFlag(QPainter::SmoothPixmapTransform);
        if (flags & DirtyClipPath)
            updateClip(state.clipPath(), state.clipOperation());
        // A region is a set of rectangles; as a path it goes the same way as any other clip.
        if (flags & DirtyClipRegion) {
            QPainterPath path;
            path.addRegion(state.clipRegion());
            updateClip(path, state.clipOperation());
        }
        // Comes after the clip itself, since updateClip() switches clipping on for a new clip and
        // the painter's own flag has the last word.
        if (flags & DirtyClipEnabled)
            m_clipEnabled = state.isClipEnabled();
    }

    void drawPath(const QPainterPath &path) override
    {
        if (!m_cr || path.isEmpty())
            return;
        // Fill first and outline second, so that the inner half of the line lies on top of the
        // fill, as QPainter draws it.
        if (m_brush.style() != Qt::NoBrush)
            fillPath(path, m_brush);
        if (m_pen.style() != Qt::NoPen && m_pen.brush().style() != Qt::NoBrush)
            strokePath(path);
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        if (count <= 0)
            return;
        QPainterPath path;
        path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        path.moveTo(points[0]);
        for (int i = 1; i < count; ++i)
            path.lineTo(points[i]);
        // A polyline is an open line: it is stroked without being closed and is not filled,
        // whatever the brush. The other modes close the shape and go through drawPath().
        if (mode == PolylineMode) {
            if (m_pen.style() != Qt::NoPen && m_pen.brush().style() != Qt::NoBrush)
                strokePath(path);
            return;
        }
        path.closeSubpath();
        drawPath(path);
    }

    // Converts the points to floating point for the overload above; up to 64 of them fit on the
    // stack without an allocation.
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        QVarLengthArray<QPointF, 64> converted(count);
        for (int i = 0; i < count; ++i)
            converted[i] = points[i];
        drawPolygon(converted.constData(), count, mode);
    }

    void drawPixmap(const QRectF &r, const QPixmap &pixmap, const QRectF &sr) override
    {
        drawImage(r, pixmap.toImage(), sr, Qt::AutoColor);
    }

    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr,
                   Qt::ImageConversionFlags) override
    {
        // An empty source or target would give a division by zero or a scale of zero below, and
        // with it a matrix Cairo cannot invert.
        if (!m_cr || image.isNull() || sr.isEmpty() || r.isEmpty() || !finiteRect(r) ||
            !finiteRect(sr) || !drawableTransform(m_transform))
            return;
        cairo_surface_t *surface = imageSurface(image);
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            // Has to come before the painting, so that the JPEG data is on the surface when Cairo
            // uses it.
            attachJpeg(surface, image);
            cairo_save(m_cr);
            // Leaving early still has to undo the save and release the surface.
            if (!applyClip()) {
                cairo_restore(m_cr);
                cairo_surface_destroy(surface);
                return;
            }
            setMatrix(m_transform);
            cairo_set_operator(m_cr, cairoOperator(m_mode));
            // The target rectangle becomes part of the clip because the paint call below has no
            // shape of its own: it covers the whole clip, and some operators change even pixels
            // where the source is empty.
            cairo_rectangle(m_cr, r.x(), r.y(), r.width(), r.height());
            cairo_clip(m_cr);
            // The three steps lay source pixels on the target. With r at (10, 20) sized 200 × 100
            // and sr at (5, 5) sized 50 × 50 the scale is 4 and 2: source point (5, 5) lands on
            // (10, 20), and (55, 55) on (210, 120).
            cairo_translate(m_cr, r.x(), r.y());
            cairo_scale(m_cr, r.width() / sr.width(), r.height() / sr.height());
            cairo_translate(m_cr, -sr.x(), -sr.y());
            cairo_set_source_surface(m_cr, surface, 0, 0);
            // The filter belongs to the pattern that cairo_set_source_surface() has just made, so
            // it can be set only after that call.
            cairo_pattern_set_filter(cairo_get_source(m_cr),
                                     m_smoothPictures ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
            // No extension: the picture goes into the PDF as it is.
            cairo_pattern_set_extend(cairo_get_source(m_cr), CAIRO_EXTEND_NONE);
            cairo_paint_with_alpha(m_cr, m_opacity);
            cairo_restore(m_cr);
        }
        cairo_surface_destroy(surface);
    }

    void drawTiledPixmap(const QRectF &r, const QPixmap &pixmap, const QPointF &s) override
    {
        if (!m_cr || pixmap.isNull())
            return;
        QBrush brush(pixmap);
        // Shifts the tiling so that point s of the pixmap falls on the top left corner of r. With
        // r.x() at 100 and s.x() at 30 a tile starts at 70, and its column 30 lies at 100.
        brush.setTransform(QTransform::fromTranslate(r.x() - s.x(), r.y() - s.y()));
        QPainterPath path;
        path.addRect(r);
        // setSource() adds the painter's brush origin to any brush that is not relative to the
        // object, which would move these tiles a second time. It is set to zero for this fill and
        // put back after it.
        const QPointF origin = m_brushOrigin;
        m_brushOrigin = QPointF();
        fillPath(path, brush);
        m_brushOrigin = origin;
    }

    // Draws the run as real text: glyphs from the embedded font, together with the characters they
    // stand for, so that a reader of the PDF can search and copy it. Without a usable font file
    // the base class draws outlines instead.
    void drawTextItem(const QPointF &p, const QTextItem &textItem) override
    {
        const auto &ti = static_cast<const QTextItemInt &>(textItem);
        QFontEngine *engine = ti.fontEngine;
        if (!m_cr || !engine || ti.glyphs.numGlyphs <= 0 || !drawableTransform(m_transform))
            return;
        const double size = engine->fontDef.pixelSize;
        // The width factor counts only where the engine stretches the font artificially. A pixel
        // size of 12 with a stretch of 150 gives a font matrix 18 wide and 12 high.
        const double stretch = (engine->synthesized() & QFontEngine::SynthesizedStretch)
            ? engine->fontDef.stretch / 100.0
            : 1.0;
        if (!isFiniteValue(size) || !isFiniteValue(stretch) || size <= 0 || stretch <= 0 ||
            !isFiniteValue(p.x()) || !isFiniteValue(p.y()))
            return;
        cairo_font_face_t *face = fontFace(engine);
        if (!face) {
            // No font file to embed: the glyphs as outlines.
            QPaintEngine::drawTextItem(p, textItem);
            return;
        }
        QVarLengthArray<glyph_t> glyphs;
        QVarLengthArray<QFixedPoint> positions;
        // The translation by p puts the positions in the painter's coordinates, the space
        // setMatrix(m_transform) sets below. Glyphs not meant for printing are left out, so the
        // result can be shorter than ti.glyphs.
        engine->getGlyphPositions(ti.glyphs, QTransform::fromTranslate(p.x(), p.y()), ti.flags,
                                  glyphs, positions);
        if (glyphs.isEmpty())
            return;

        std::vector<cairo_glyph_t> cairoGlyphs(size_t(glyphs.size()));
        for (int i = 0; i < glyphs.size(); ++i) {
            cairoGlyphs[size_t(i)].index = glyphs[i];
            cairoGlyphs[size_t(i)].x = positions[i].x.toReal();
            cairoGlyphs[size_t(i)].y = positions[i].y.toReal();
        }
        const QString text = QString(ti.chars, qMax(0, ti.num_chars));
        const QByteArray utf8 = text.toUtf8();
        std::vector<cairo_text_cluster_t> clusters = textClusters(ti, glyphs.size());

        cairo_save(m_cr);
        if (!applyClip()) {
            cairo_restore(m_cr);
            return;
        }
        setMatrix(m_transform);
        cairo_set_operator(m_cr, cairoOperator(m_mode));
        cairo_set_font_face(m_cr, face);
        cairo_matrix_t fontMatrix;
        cairo_matrix_init(&fontMatrix, size * stretch, 0, 0, size, 0, 0);
        cairo_set_font_matrix(m_cr, &fontMatrix);
        // The box of the run for gradients relative to the object. p lies on the baseline: with
        // p.y() at 100, an ascent of 12 and a descent of 4, the box reaches from 88 to 104.
        const QRectF bounds(p.x(), p.y() - ti.ascent.toReal(), ti.width.toReal(),
                            (ti.ascent + ti.descent).toReal());
        setSource(m_pen.brush(), bounds);
        if (clusters.empty()) {
            // The text and the glyphs do not match up cluster by cluster: the whole run is one
            // (a refused cluster list would leave the Cairo context failed for good).
            clusters.push_back({ utf8.size(), int(cairoGlyphs.size()) });
        }
        // The clusters have to add up to the full byte count of the text and the full number of
        // glyphs, or Cairo puts the context into an error state. For right-to-left text
        // textClusters() gives nothing, so such a run arrives here as one cluster.
        cairo_show_text_glyphs(m_cr, utf8.constData(), utf8.size(), cairoGlyphs.data(),
                               int(cairoGlyphs.size()), clusters.data(), int(clusters.size()),
                               (ti.flags & QTextItem::RightToLeft)
                                   ? CAIRO_TEXT_CLUSTER_FLAG_BACKWARD
                                   : cairo_text_cluster_flags_t(0));
        cairo_restore(m_cr);
    }

    // Ends the current page and starts the next one with the page size held now. The new size has
    // to be set after the old page is shown and before anything is drawn on the new one. False
    // when no painter has begun yet or the file has failed.
    bool newPage()
    {
        if (!m_cr || statusFailed())
            return false;
        cairo_show_page(m_cr);
        cairo_pdf_surface_set_size(m_surface, m_pageSize.width(), m_pageSize.height());
        return !statusFailed();
    }

    // Closes the file once; later calls return the first result and leave error alone. Much of the
    // PDF may be written only in here, so the output device has to be open still, and success is
    // known only after this call.
    bool finishFile(QString *error)
    {
        if (m_finished)
            return !m_failed;
        m_finished = true;
        if (m_cr) {
            // The context's status is read before it is destroyed, as a drawing error is kept
            // there and need not show on the surface.
            const cairo_status_t status = cairo_status(m_cr);
            if (status != CAIRO_STATUS_SUCCESS) {
                m_failed = true;
                if (error)
                    *error = QString::fromUtf8(cairo_status_to_string(status));
            }
            cairo_destroy(m_cr);
            m_cr = nullptr;
        }
        if (m_surface) {
            // Finishing writes what is left through writeToDevice(), so the surface's status is
            // read after it to catch a write that fails at the very end.
            cairo_surface_finish(m_surface);
            const cairo_status_t status = cairo_surface_status(m_surface);
            if (status != CAIRO_STATUS_SUCCESS) {
                m_failed = true;
                // A write refused by the output: its own reason ("No space left on device").
                if (error && (error->isEmpty() || status == CAIRO_STATUS_WRITE_ERROR))
                    *error = status == CAIRO_STATUS_WRITE_ERROR
                        ? m_output->errorString()
                        : QString::fromUtf8(cairo_status_to_string(status));
            }
            cairo_surface_destroy(m_surface);
            m_surface = nullptr;
        } else {
            // No surface means that no painter ever began, so there is no file, and that counts as
            // a failure.
            m_failed = true;
        }
        if (m_failed && error && error->isEmpty())
            *error = m_output->errorString();
        return !m_failed;
    }

    QIODevice *m_output;
    // Device units per inch; the device's constructor makes sure it is above zero, since
    // setMatrix() divides by it.
    double m_resolution;
    // In points, 72 to the inch; the default is A4 rounded to whole points. Read when the surface
    // is created and at each newPage().
    QSizeF m_pageSize = QSizeF(595, 842);
    QString m_title;
    QString m_creator;

private:
    // Remembers the first error seen on the surface or the context. Once m_failed is set it is not
    // cleared, and begin() and newPage() refuse from then on.
    bool statusFailed()
    {
        if (m_failed)
            return true;
        if ((m_surface && cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) ||
            (m_cr && cairo_status(m_cr) != CAIRO_STATUS_SUCCESS))
            m_failed = true;
        return m_failed;
    }

    // Device units to points, then the painter's transform.
    void setMatrix(const QTransform &transform)
    {
        // Cairo's PDF user space is in points. At a resolution of 96 the factor is 0.75, so a
        // point that the painter's transform puts at 100 device units ends up at 75 points. The
        // product applies transform first and the scale second.
        const double toPoints = kPointsPerInch / m_resolution;
        const QTransform full = transform * QTransform::fromScale(toPoints, toPoints);
        const cairo_matrix_t m = cairoMatrix(full);
        cairo_set_matrix(m_cr, &m);
    }

    // Records the clip without touching Cairo; applyClip() sets it at each drawing. A replacing
    // clip drops the earlier ones, and an intersecting clip is added to the list.
    void updateClip(const QPainterPath &path, Qt::ClipOperation operation)
    {
        // Kept in device units: the transform may change before the next drawing.
        const QPainterPath mapped = m_transform.map(path);
        switch (operation) {
        case Qt::NoClip:
            m_clipEnabled = false;
            m_clips.clear();
            break;
        case Qt::ReplaceClip:
            m_clipEnabled = true;
            m_clips.clear();
            m_clips.append(mapped);
            break;
        case Qt::IntersectClip:
            m_clipEnabled = true;
            m_clips.append(mapped);
            break;
        }
    }

    // Sets the clip; false when it cannot be drawn (a clip that is not finite), and then
    // nothing is drawn in it.
    bool applyClip()
    {
        // cairo_clip() can only shrink the clip, so callers wrap this in a save and restore. On
        // return the matrix is the plain device one, and callers have to set their own again.
        if (!m_clipEnabled)
            return true;
        setMatrix(QTransform());
        // Each pass cuts the clip down further, which gives the intersection of the list. An empty
        // path in it leaves nothing visible, while an empty list leaves everything visible.
        for (const QPainterPath &clip : qAsConst(m_clips)) {
            if (!finiteRect(clip.boundingRect()))
                return false;
            appendPath(m_cr, clip);
            cairo_set_fill_rule(m_cr,
                                clip.fillRule() == Qt::WindingFill ? CAIRO_FILL_RULE_WINDING
                                                                   : CAIRO_FILL_RULE_EVEN_ODD);
            cairo_clip(m_cr);
        }
        return true;
    }

    // Sets brush as Cairo's source, in the current user space; bounds is the drawn shape's
    // bounding rectangle (for gradients relative to the object). False for a brush Cairo has
    // no form for.
    bool setSource(const QBrush &brush, const QRectF &bounds)
    {
        const double opacity = m_opacity;
        // The brush's own transform first, then the shift to the brush origin: this leads from
        // pattern coordinates to user coordinates.
        QTransform patternToUser =
            brush.transform() * QTransform::fromTranslate(m_brushOrigin.x(), m_brushOrigin.y());
        cairo_pattern_t *pattern = nullptr;
        switch (brush.style()) {
        case Qt::SolidPattern: {
            const QColor c = brush.color().toRgb();
            // The painter's opacity goes into the colour's alpha: 0.5 in a brush under an opacity
            // of 0.5 gives 0.25.
            cairo_set_source_rgba(m_cr, c.redF(), c.greenF(), c.blueF(), c.alphaF() * opacity);
            return true;
        }
        case Qt::LinearGradientPattern:
        case Qt::RadialGradientPattern: {
            const QGradient *gradient = brush.gradient();
            if (gradient->coordinateMode() == QGradient::ObjectBoundingMode ||
                gradient->coordinateMode() == QGradient::ObjectMode) {
                // A shape without extent on an axis (a straight line) keeps the gradient
                // along the other axis.
                const QTransform unit(qMax(bounds.width(), 1e-3), 0, 0, qMax(bounds.height(), 1e-3),
                                      bounds.x(), bounds.y());
                // unit maps the square from 0 to 1 onto the shape: for bounds at (20, 10) sized
                // 200 × 50 the gradient point (0.5, 1) lands on (120, 60). ObjectMode applies the
                // brush's transform inside that square, ObjectBoundingMode leaves it out, and
                // neither uses the brush origin.
                patternToUser = gradient->coordinateMode() == QGradient::ObjectMode
                    ? brush.transform() * unit
                    : unit;
            } else if (gradient->coordinateMode() == QGradient::StretchToDeviceMode) {
                return false;
            }
            if (brush.style() == Qt::LinearGradientPattern) {
                const auto *linear = static_cast<const QLinearGradient *>(gradient);
                pattern =
                    cairo_pattern_create_linear(linear->start().x(), linear->start().y(),
                                                linear->finalStop().x(), linear->finalStop().y());
            } else {
                const auto *radial = static_cast<const QRadialGradient *>(gradient);
                // Cairo takes the circle of offset 0 first and that of offset 1 second, so the
                // focal circle comes before the outer one.
                pattern = cairo_pattern_create_radial(
                    radial->focalPoint().x(), radial->focalPoint().y(), radial->focalRadius(),
                    radial->center().x(), radial->center().y(), radial->centerRadius());
            }
            // The opacity is worked into each stop, so a gradient needs no group for it.
            for (const QGradientStop &stop : gradient->stops()) {
                const QColor c = stop.second.toRgb();
                cairo_pattern_add_color_stop_rgba(pattern, stop.first, c.redF(), c.greenF(),
                                                  c.blueF(), c.alphaF() * opacity);
            }
            switch (gradient->spread()) {
            case QGradient::RepeatSpread:
                cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
                break;
            case QGradient::ReflectSpread:
                cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REFLECT);
                break;
            default:
                cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
                break;
            }
            break;
        }
        case Qt::TexturePattern: {
            const QImage texture = brush.textureImage();
            if (texture.isNull())
                return false;
            cairo_surface_t *surface = imageSurface(texture);
            pattern = cairo_pattern_create_for_surface(surface);
            // The pattern holds its own reference, so the surface lives on with it. The opacity is
            // not applied to an image pattern here; fillPath() and strokePath() do it with a
            // group.
            cairo_surface_destroy(surface);
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
            cairo_pattern_set_filter(pattern,
                                     m_smoothPictures ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
            break;
        }
        default: {
            // Relies on the order of Qt's enum, where the dense and hatch styles lie in one
            // unbroken range. Styles outside it, such as the conical gradient, are refused.
            if (brush.style() < Qt::Dense1Pattern || brush.style() > Qt::DiagCrossPattern)
                return false;
            // Qt's hatch patterns: one tile of 8 × 8 device units, repeated.
            QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
            tile.fill(Qt::transparent);
            {
                // The inner block ends the painter before the tile's pixels are read.
                QPainter tilePainter(&tile);
                tilePainter.fillRect(tile.rect(), QBrush(brush.color(), brush.style()));
            }
            cairo_surface_t *surface = imageSurface(tile);
            pattern = cairo_pattern_create_for_surface(surface);
            cairo_surface_destroy(surface);
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
            cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
            break;
        }
        }
        bool invertible = false;
        // Cairo's pattern matrix runs from user space to the pattern, the reverse of Qt's brush
        // transform. A brush scaled by 2 therefore gets a pattern matrix of 0.5. A transform
        // without an inverse would put Cairo into an error state, so the brush is refused.
        const QTransform userToPattern = patternToUser.inverted(&invertible);
        if (!invertible) {
            cairo_pattern_destroy(pattern);
            return false;
        }
        const cairo_matrix_t m = cairoMatrix(userToPattern);
        cairo_pattern_set_matrix(pattern, &m);
        cairo_set_source(m_cr, pattern);
        cairo_pattern_destroy(pattern);
        return true;
    }

    // A picture that holds a JPEG file's pixels as they are is written as that file's bytes.
    static void attachJpeg(cairo_surface_t *surface, const QImage &image)
    {
        // The image's text entry under this key names the file. If it is missing, the image has an
        // alpha channel, which JPEG cannot hold, or the file cannot be read, the picture is simply
        // embedded from its pixels.
        const QString path = image.text(ZCairoPdfDevice::jpegFileKey());
        if (path.isEmpty() || image.hasAlphaChannel())
            return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = file.readAll();
        if (bytes.isEmpty())
            return;
        // Cairo keeps the bytes until the surface is gone and releases them with the function
        // given below, so they need a block of their own from malloc(). When the call fails, Cairo
        // has not taken the block and it is freed here.
        void *copy = malloc(size_t(bytes.size()));
        if (!copy)
            return;
        memcpy(copy, bytes.constData(), size_t(bytes.size()));
        if (cairo_surface_set_mime_data(
                surface, CAIRO_MIME_TYPE_JPEG, static_cast<const unsigned char *>(copy),
                static_cast<unsigned long>(bytes.size()), free, copy) != CAIRO_STATUS_SUCCESS)
            free(copy);
    }

    // Whether the opacity has to be applied to the finished drawing. Colours and gradients carry
    // it in their alpha already; textures and hatch patterns are images with no such place for it.
    bool needsGroupForOpacity(const QBrush &brush) const
    {
        return m_opacity < 1.0 &&
            (brush.style() == Qt::TexturePattern ||
             (brush.style() >= Qt::Dense1Pattern && brush.style() <= Qt::DiagCrossPattern));
    }

    void fillPath(const QPainterPath &path, const QBrush &brush)
    {
        if (!drawableTransform(m_transform) || !finiteRect(path.boundingRect()))
            return;
        cairo_save(m_cr);
        if (!applyClip()) {
            cairo_restore(m_cr);
            return;
        }
        setMatrix(m_transform);
        cairo_set_operator(m_cr, cairoOperator(m_mode));
        const bool group = needsGroupForOpacity(brush);
        // The group is opened before the source is set, because closing it restores the earlier
        // state and makes the group's picture the source.
        if (group)
            cairo_push_group(m_cr);
        if (setSource(brush, path.boundingRect())) {
            appendPath(m_cr, path);
            cairo_set_fill_rule(m_cr,
                                path.fillRule() == Qt::WindingFill ? CAIRO_FILL_RULE_WINDING
                                                                   : CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(m_cr);
        }
        // Runs even when the brush was refused, since each push needs its pop; the group is then
        // empty.
        if (group) {
            cairo_pop_group_to_source(m_cr);
            cairo_paint_with_alpha(m_cr, m_opacity);
        }
        cairo_restore(m_cr);
    }

    // Draws the outline in the same steps as fillPath(), with the pen's width, caps, joins and
    // dashes set on the context in between.
    void strokePath(const QPainterPath &path)
    {
        if (!drawableTransform(m_transform) || !finiteRect(path.boundingRect()) ||
            !isFiniteValue(m_pen.widthF()))
            return;
        cairo_save(m_cr);
        if (!applyClip()) {
            cairo_restore(m_cr);
            return;
        }
        const bool cosmetic = m_pen.isCosmetic();
        // A cosmetic pen's width is in device units whatever the transform: its path is mapped
        // to the device and stroked there.
        const QPainterPath drawn = cosmetic ? m_transform.map(path) : path;
        setMatrix(cosmetic ? QTransform() : m_transform);
        cairo_set_operator(m_cr, cairoOperator(m_mode));
        // A width of zero is Qt's thinnest line. It counts as cosmetic, so the 1 here is one
        // device unit: 0.75 points at a resolution of 96.
        const double width = m_pen.widthF() > 0 ? m_pen.widthF() : 1.0;
        cairo_set_line_width(m_cr, width);
        switch (m_pen.capStyle()) {
        case Qt::SquareCap:
            cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_SQUARE);
            break;
        case Qt::RoundCap:
            cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
            break;
        default:
            cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
            break;
        }
        switch (m_pen.joinStyle()) {
        case Qt::RoundJoin:
            cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
            break;
        case Qt::BevelJoin:
            cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_BEVEL);
            break;
        default:
            cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_MITER);
            // Cairo and Qt both measure the limit as a ratio to the line width, and a ratio below
            // 1 has no meaning.
            cairo_set_miter_limit(m_cr, qMax(1.0, m_pen.miterLimit()));
            break;
        }
        if (m_pen.style() != Qt::SolidLine) {
            const QVector<qreal> pattern = m_pen.dashPattern();
            std::vector<double> dashes;
            dashes.reserve(size_t(pattern.size()));
            double total = 0;
            for (qreal length : pattern) {
                // Qt gives dashes in multiples of the pen width, Cairo wants lengths: the pattern
                // 4, 2 with a width of 3 becomes 12, 6. The offset below is scaled in the same
                // way. Negative lengths, which Cairo rejects, and lengths that are not finite
                // become 0.
                dashes.push_back(isFiniteValue(length) ? qMax(0.0, double(length)) * width : 0.0);
                total += dashes.back();
            }
            // Cairo refuses a pattern of nothing (and would fail the file): the line is solid.
            if (!dashes.empty() && total > 0 && isFiniteValue(total) &&
                isFiniteValue(m_pen.dashOffset()))
                cairo_set_dash(m_cr, dashes.data(), int(dashes.size()), m_pen.dashOffset() * width);
        }
        const bool group = needsGroupForOpacity(m_pen.brush());
        if (group)
            cairo_push_group(m_cr);
        // The bounds come from the path as it is drawn, so for a cosmetic pen they are in device
        // units, like the matrix set above.
        if (setSource(m_pen.brush(), drawn.boundingRect())) {
            appendPath(m_cr, drawn);
            cairo_stroke(m_cr);
        }
        if (group) {
            cairo_pop_group_to_source(m_cr);
            cairo_paint_with_alpha(m_cr, m_opacity);
        }
        cairo_restore(m_cr);
    }

    // The Cairo face of a font engine's font file (synthetic bold and oblique as the engine
    // asks), or null when the engine has no file Cairo can read.
    cairo_font_face_t *fontFace(QFontEngine *engine)
    {
        const QFontEngine::FaceId id = engine->faceId();
        // A font the program loaded from memory has only a made-up name here, with no file behind
        // it to open.
        if (id.filename.isEmpty() || id.filename.startsWith(":qmemoryfonts/"))
            return nullptr;
        const int synthesized =
            engine->synthesized() & (QFontEngine::SynthesizedBold | QFontEngine::SynthesizedItalic);
        const FontKey key { id.filename, id.index, synthesized };
        // A stored null is a result as well: a font that could not be loaded is not tried again
        // for each run of text.
        const auto found = m_faces.constFind(key);
        if (found != m_faces.constEnd())
            return found.value();
        cairo_font_face_t *face = nullptr;
        if (FT_Library library = freeTypeLibrary()) {
            auto *data = new FaceData;
            FT_Error failed = 0;
            // A name with a leading colon is a Qt resource, which FreeType cannot open by name.
            // QFile reads it, and the bytes stay in data beside the face that uses them.
            if (id.filename.startsWith(':')) {
                QFile file(QString::fromUtf8(id.filename));
                if (file.open(QIODevice::ReadOnly))
                    data->bytes = file.readAll();
                failed = data->bytes.isEmpty()
                    ? 1
                    : FT_New_Memory_Face(library,
                                         reinterpret_cast<const FT_Byte *>(data->bytes.constData()),
                                         FT_Long(data->bytes.size()), id.index, &data->face);
            } else {
                failed = FT_New_Face(library, id.filename.constData(), id.index, &data->face);
            }
            if (failed || !data->face) {
                data->face = nullptr;
                destroyFaceData(data);
            } else {
                // Cairo uses the FreeType face without owning it. Attaching data as user data ties
                // its release to the end of the Cairo face, also when Cairo's font cache keeps
                // that face after the engine is gone.
                face = cairo_ft_font_face_create_for_ft_face(data->face, 0);
                if (cairo_font_face_set_user_data(face, &kFaceDataKey, data, destroyFaceData) !=
                    CAIRO_STATUS_SUCCESS) {
                    // Cairo did not take data, so both are released here, the Cairo face first
                    // because it refers to the FreeType face in data.
                    cairo_font_face_destroy(face);
                    destroyFaceData(data);
                    face = nullptr;
                } else {
                    unsigned int flags = 0;
                    if (synthesized & QFontEngine::SynthesizedBold)
                        flags |= CAIRO_FT_SYNTHESIZE_BOLD;
                    if (synthesized & QFontEngine::SynthesizedItalic)
                        flags |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
                    if (flags)
                        cairo_ft_font_face_set_synthesize(face, flags);
                }
            }
        }
        m_faces.insert(key, face);
        m_ownedFaces.push_back(face);
        return face;
    }

    // Which characters each printed glyph stands for: Cairo clusters from the item's logical
    // clusters, in the order of the glyphs. Empty when they cannot be matched (the run is then
    // one cluster).
    static std::vector<cairo_text_cluster_t> textClusters(const QTextItemInt &ti, int printed)
    {
        std::vector<cairo_text_cluster_t> clusters;
        const int chars = ti.num_chars;
        const int glyphCount = ti.glyphs.numGlyphs;
        if (!ti.chars || !ti.logClusters || chars <= 0 || (ti.flags & QTextItem::RightToLeft))
            return clusters;
        // The glyphs getGlyphPositions() kept (it leaves out those not printed).
        std::vector<int> printedBefore(size_t(glyphCount) + 1, 0);
        // Running count of printed glyphs: for three glyphs with the middle one not printed it is
        // 0, 1, 1, 2. The difference of two entries gives the printed glyphs in a range.
        for (int g = 0; g < glyphCount; ++g)
            printedBefore[size_t(g) + 1] =
                printedBefore[size_t(g)] + (ti.glyphs.attributes[g].dontPrint ? 0 : 1);
        // The count has to agree with what getGlyphPositions() returned, or the clusters would not
        // add up to the glyphs given to Cairo.
        if (printedBefore[size_t(glyphCount)] != printed)
            return {};
        // The glyph numbers in logClusters need not start at 0 for this item, so they are taken
        // relative to its first character.
        const int base = ti.logClusters[0];
        int c = 0;
        int glyphEnd = 0;
        while (c < chars) {
            int next = c + 1;
            // Characters with the same glyph number form one cluster. For "ffix" with a ligature
            // the numbers are 0, 0, 0, 1 over two glyphs: the first cluster has 3 bytes and 1
            // glyph, the second 1 byte and 1 glyph.
            while (next < chars && ti.logClusters[next] == ti.logClusters[c])
                ++next;
            // A surrogate pair stays in one cluster.
            while (next < chars && ti.chars[next].isLowSurrogate())
                ++next;
            const int first = c == 0 ? 0 : ti.logClusters[c] - base;
            const int last = next < chars ? ti.logClusters[next] - base : glyphCount;
            // Glyph ranges have to run forwards without overlap and stay within the item;
            // otherwise the whole list is given up.
            if (first < glyphEnd || last < first || last > glyphCount)
                return {};
            const int glyphs = printedBefore[size_t(last)] - printedBefore[size_t(first)];
            const int bytes = QString(ti.chars + c, next - c).toUtf8().size();
            // Cairo refuses a cluster with neither bytes nor glyphs. One of the two may be zero,
            // as for characters whose glyph is not printed.
            if (glyphs > 0 || bytes > 0)
                clusters.push_back({ bytes, glyphs });
            glyphEnd = last;
            c = next;
        }
        return clusters;
    }

    cairo_surface_t *m_surface = nullptr;
    cairo_t *m_cr = nullptr;
    // For lookup only, failed fonts included as null; the references are held by m_ownedFaces.
    QHash<FontKey, cairo_font_face_t *> m_faces;
    std::vector<cairo_font_face_t *> m_ownedFaces;
    bool m_failed = false;
    bool m_finished = false;

    QPen m_pen;
    QBrush m_brush;
    QPointF m_brushOrigin;
    QTransform m_transform;
    // Paths in device units whose intersection is the clip; they count only while m_clipEnabled is
    // set.
    QVector<QPainterPath> m_clips;
    bool m_clipEnabled = false;
    double m_opacity = 1.0;
    QPainter::CompositionMode m_mode = QPainter::CompositionMode_SourceOver;
    bool m_smoothPictures = false;

public:
    // Gives up the engine's reference to each face. The device calls it after finishFile(), when
    // the context that used the faces is gone; Cairo may hold references of its own, and the
    // FreeType data goes with the last one.
    void releaseFaces()
    {
        for (cairo_font_face_t *face : m_ownedFaces) {
            if (face)
                cairo_font_face_destroy(face);
        }
        m_ownedFaces.clear();
        m_faces.clear();
    }
};

// A resolution of zero or below, or one that is not a number, becomes 96. The output is not owned
// and has to outlive the device, whose destructor may still write to it.
ZCairoPdfDevice::ZCairoPdfDevice(QIODevice *output, double resolution)
    : m_engine(std::make_unique<ZCairoPdfEngine>(output, resolution > 0 ? resolution : 96))
{ }

ZCairoPdfDevice::~ZCairoPdfDevice()
{
    // Finishes a file that finish() did not, with no way to report an error; callers who need the
    // outcome call finish() first.
    m_engine->finishFile(nullptr);
    m_engine->releaseFaces();
}

void ZCairoPdfDevice::setTitle(const QString &title)
{
    m_engine->m_title = title;
}

void ZCairoPdfDevice::setCreator(const QString &creator)
{
    m_engine->m_creator = creator;
}

// Sizes that are not above zero are ignored and the old one stays. A page already begun keeps its
// size in the file, while metric() reports the new one at once, so the call belongs before the
// first painter or right before newPage().
void ZCairoPdfDevice::setPageSize(const QSizeF &points)
{
    if (points.width() > 0 && points.height() > 0)
        m_engine->m_pageSize = points;
}

bool ZCairoPdfDevice::newPage()
{
    return m_engine->newPage();
}

// The result covers the whole file, including errors from earlier drawing that no call reported at
// the time.
bool ZCairoPdfDevice::finish(QString *error)
{
    const bool ok = m_engine->finishFile(error);
    m_engine->releaseFaces();
    return ok;
}

QPaintEngine *ZCairoPdfDevice::paintEngine() const
{
    return m_engine.get();
}

// Gives QPainter the page in device units. The default page at a resolution of 96 is 793 × 1123
// units (595 × 96 / 72 = 793.3) and 210 × 297 mm.
int ZCairoPdfDevice::metric(PaintDeviceMetric metric) const
{
    const double resolution = m_engine->m_resolution;
    const QSizeF points = m_engine->m_pageSize;
    switch (metric) {
    case PdmWidth:
        return qRound(points.width() * resolution / kPointsPerInch);
    case PdmHeight:
        return qRound(points.height() * resolution / kPointsPerInch);
    case PdmWidthMM:
        return qRound(points.width() * 25.4 / kPointsPerInch);
    case PdmHeightMM:
        return qRound(points.height() * 25.4 / kPointsPerInch);
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        // Qt's metrics are whole numbers, so a fractional resolution is rounded here, while the
        // page size above and the drawing use the exact value.
        return qRound(resolution);
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // The same ratio of 1, in the scaled integer form that Qt uses to carry fractional ratios.
        return int(devicePixelRatioFScale());
    }
    return 0;
}
