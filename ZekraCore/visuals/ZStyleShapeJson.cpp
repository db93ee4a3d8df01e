// The saved form of ZStyleShape's style: writing and reading its JSON (with the checks that keep
// a damaged pen or brush out), the resources it uses, and reading its texture images.
#include "visuals/ZStyleShape.h"

#include "document/storage/ZValueString.h"
#include "runtime/Globals.h"
#include "runtime/ZFinite.h"
#include "visuals/ZGradientPara.h"

#include <QConicalGradient>
#include <QImageReader>
#include <QJsonValue>
#include <QRadialGradient>
#include <QSize>
#include <QTransform>

#include <cmath>

namespace {

// Turns a shape's pen, fills and stamp settings into one nested JSON object and back. onSerialize
// runs the base class first, then writeStyle or readStyle by direction. For the pen and for the
// fill, the writer stores either an encoded value string or a texture url, depending on the brush
// style, and the reader picks the branch by which key holds text. Decoded pens and brushes pass
// the finiteness checks before they reach a member, and readStyle ends with updateBBX so that the
// painted path and box follow the new values.
const QString kStyleData = QStringLiteral("style_data");
const QString kPen = QStringLiteral("pen");
const QString kPenFillTexture = QStringLiteral("pen_fill_texture");
const QString kPenWidth = QStringLiteral("pen_width");
const QString kPenBackground = QStringLiteral("pen_background");
const QString kBrush = QStringLiteral("brush");
const QString kFillTexture = QStringLiteral("fill_texture");
const QString kBackground = QStringLiteral("background");
const QString kFillGradientPara = QStringLiteral("fillGradientPara");
const QString kPenGradientPara = QStringLiteral("penGradientPara");
const QString kUsePenBrush = QStringLiteral("usePenBrush");
const QString kOutlineBelow = QStringLiteral("outlineBelow");
const QString kSource = QStringLiteral("source");

// Decides whether gradient parameters are saved beside a brush; texture, solid and hatch styles
// have none to save.
bool isGradientStyle(Qt::BrushStyle style)
{
    return style == Qt::LinearGradientPattern || style == Qt::RadialGradientPattern ||
        style == Qt::ConicalGradientPattern;
}

bool isFiniteTransform(const QTransform &t)
{
    // All nine elements count, the projective ones too: one NaN among them would spread to every
    // point mapped.
    const double values[] = { t.m11(), t.m12(), t.m13(), t.m21(), t.m22(),
                              t.m23(), t.m31(), t.m32(), t.m33() };
    for (double value : values) {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

// A brush read from a document may carry any double its stream holds; one with NaN or
// infinity in its transform or gradient is treated as one that does not decode.
bool isFiniteBrush(const QBrush &brush)
{
    if (!isFiniteTransform(brush.transform()))
        return false;
    // Null for solid, hatch and texture brushes, which therefore pass on their transform alone.
    const QGradient *gradient = brush.gradient();
    if (!gradient)
        return true;
    for (const QGradientStop &stop : gradient->stops()) {
        if (!std::isfinite(stop.first))
            return false;
    }
    // The type must be known before each cast, since the base class does not expose the
    // coordinates.
    switch (gradient->type()) {
    case QGradient::LinearGradient: {
        const auto *linear = static_cast<const QLinearGradient *>(gradient);
        return zIsFinite(linear->start()) && zIsFinite(linear->finalStop());
    }
    case QGradient::RadialGradient: {
        const auto *radial = static_cast<const QRadialGradient *>(gradient);
        return zIsFinite(radial->center()) && zIsFinite(radial->focalPoint()) &&
            std::isfinite(radial->centerRadius()) && std::isfinite(radial->focalRadius());
    }
    case QGradient::ConicalGradient: {
        const auto *conical = static_cast<const QConicalGradient *>(gradient);
        return zIsFinite(conical->center()) && std::isfinite(conical->angle());
    }
    default:
        return true;
    }
}

// One bad number rejects the whole pen, even a miter limit or dash offset that its current style
// does not use.
bool isFinitePen(const QPen &pen)
{
    if (!std::isfinite(pen.widthF()) || !std::isfinite(pen.miterLimit()) ||
        !std::isfinite(pen.dashOffset()))
        return false;
    for (qreal dash : pen.dashPattern()) {
        if (!std::isfinite(dash))
            return false;
    }
    // A pen can carry a gradient of its own, so its brush gets the same test as a fill.
    return isFiniteBrush(pen.brush());
}

// "tag(base64)", or an empty text when there is nothing to stream.
QString valueString(const QString &tag, const QString &base64)
{
    // Tag "pen" with "AAAA" gives "pen(AAAA)". Without data the bare "pen()" is avoided, because
    // readStyle takes any text that is not empty as a value to decode.
    if (base64.isEmpty())
        return QString();
    return tag + QLatin1Char('(') + base64 + QLatin1Char(')');
}

// A pen or brush value string read with the document value codec; anything that does not
// decode to a sound value of that type gives the default.
QPen penFromValueString(const QString &text)
{
    const QVariant value = zss::stringToVariant(text);
    // The type must match exactly: text that decodes to a brush is not accepted as a pen. The
    // fallback QPen() is a solid black line of width 1, so a rejected pen still draws.
    if (value.userType() != QMetaType::QPen)
        return QPen();
    const QPen pen = value.value<QPen>();
    return isFinitePen(pen) ? pen : QPen();
}

QBrush brushFromValueString(const QString &text)
{
    const QVariant value = zss::stringToVariant(text);
    // The fallback here has style Qt::NoBrush, so a rejected fill paints nothing.
    if (value.userType() != QMetaType::QBrush)
        return QBrush();
    const QBrush brush = value.value<QBrush>();
    return isFiniteBrush(brush) ? brush : QBrush();
}

// A url written with zss::urlToJson: a "url(...)" value resolved against the load folder, or
// the url's own text. Other values give an empty url.
QUrl urlFromJson(const QJsonValue &value)
{
    const QVariant decoded = zss::stringToVariant(value.toString());
    if (decoded.userType() != QMetaType::QString)
        return QUrl();
    return QUrl(decoded.toString());
}

} // namespace

// ---- resources and JSON -----------------------------------------------------------------------

bool ZStyleShape::usedResources(QSet<QUrl> &urls)
{
    const QUrl fillUrl = fillTexture();
    if (fillUrl.isValid())
        urls.insert(fillUrl);
    const QUrl penUrl = penFillTexture();
    if (penUrl.isValid())
        urls.insert(penUrl);
    // Added whether or not the pen brush is switched on. The set keeps one entry when the fill,
    // the pen and the stamp share an image.
    if (m_penBrush.source.isValid())
        urls.insert(m_penBrush.source);
    return ZShape::usedResources(urls);
}

bool ZStyleShape::onSerialize(QJsonObject &json, bool load)
{
    // Only the base class decides the returned result; a style that is absent or not an object
    // leaves the current style as it is and does not fail the load.
    const bool result = ZShape::onSerialize(json, load);
    if (load) {
        const QJsonValue style = json.value(kStyleData);
        if (style.isObject())
            readStyle(style.toObject());
    } else {
        json.insert(kStyleData, writeStyle());
    }
    return result;
}

QJsonObject ZStyleShape::writeStyle() const
{
    QJsonObject style;
    if (m_pen.brush().style() != Qt::TexturePattern) {
        style.insert(kPen, valueString(kPen, zss::penToBase64(m_pen)));
    } else {
        style.insert(kPenFillTexture, zss::urlToJson(m_penTexture));
        // JSON has no NaN or infinity, so such a width is left out, and reading then keeps the
        // width the shape has.
        if (std::isfinite(m_pen.widthF()))
            style.insert(kPenWidth, m_pen.widthF());
    }
    // The tag names the type of the value, not its key: both backgrounds and the fill are tagged
    // as brushes.
    style.insert(kPenBackground, valueString(kBrush, zss::brushToBase64(m_penBackground)));
    if (m_brush.style() != Qt::TexturePattern)
        style.insert(kBrush, valueString(kBrush, zss::brushToBase64(m_brush)));
    else
        style.insert(kFillTexture, zss::urlToJson(m_fillTexture));
    style.insert(kBackground, valueString(kBrush, zss::brushToBase64(m_background)));
    // Parameters left over from an earlier gradient are not saved once the brush has another
    // style.
    if (isGradientStyle(m_brush.style()))
        style.insert(kFillGradientPara, zss::gradientParaToString(m_fillGradientPara));
    if (isGradientStyle(m_pen.brush().style()))
        style.insert(kPenGradientPara, zss::gradientParaToString(m_penGradientPara));
    style.insert(kUsePenBrush, m_penBrush.usePenBrush);
    // Written only when true; reading takes an absent key as false, so the flag does not survive
    // from the shape's earlier state.
    if (m_outlineBelowFill)
        style.insert(kOutlineBelow, true);
    if (m_penBrush.usePenBrush) {
        m_penBrush.writeStampKeys(style);
        style.insert(kSource, zss::urlToJson(m_penBrush.source));
    }
    return style;
}

void ZStyleShape::readStyle(const QJsonObject &style)
{
    const QString penText = style.value(kPen).toString();
    // The value string wins if a document holds both forms. Text that is present but does not
    // decode replaces the pen with the default, while having neither form keeps the current pen.
    if (!penText.isEmpty()) {
        m_pen = penFromValueString(penText);
    } else {
        const QJsonValue penTexture = style.value(kPenFillTexture);
        if (!penTexture.toString().isEmpty()) {
            const QJsonValue width = style.value(kPenWidth);
            // A missing width, or one stored as text, leaves the line width alone instead of
            // setting it to 0.
            if (width.isDouble())
                setLineWidth(width.toDouble());
            setPenFillTexture(urlFromJson(penTexture));
        }
    }
    // Always read: an absent pen background is none.
    m_penBackground = brushFromValueString(style.value(kPenBackground).toString());

    const QString brushText = style.value(kBrush).toString();
    if (!brushText.isEmpty()) {
        m_brush = brushFromValueString(brushText);
    } else {
        const QJsonValue fillTextureValue = style.value(kFillTexture);
        if (!fillTextureValue.toString().isEmpty())
            setFillTexture(urlFromJson(fillTextureValue));
    }
    const QString backgroundText = style.value(kBackground).toString();
    // Unlike the pen background above, an absent background keeps the current one.
    if (!backgroundText.isEmpty())
        m_background = brushFromValueString(backgroundText);

    const QString fillPara = style.value(kFillGradientPara).toString();
    if (!fillPara.isEmpty())
        zss::gradientParaFromString(fillPara, m_fillGradientPara);
    const QString penPara = style.value(kPenGradientPara).toString();
    if (!penPara.isEmpty())
        zss::gradientParaFromString(penPara, m_penGradientPara);

    // The flag decides whether stamp keys are read at all, and updateBBX below uses it to choose
    // between the stamp margin and the stroke box.
    m_penBrush.usePenBrush = style.value(kUsePenBrush).toBool(false);
    m_outlineBelowFill = style.value(kOutlineBelow).toBool(false);
    if (m_penBrush.usePenBrush) {
        // A number that is not whole reads as 0.
        m_penBrush.readStampKeys(style, [](const QJsonValue &value) { return value.toInt(0); });
        m_penBrush.source = urlFromJson(style.value(kSource));
    }
    // Must stay last: it derives the box and the pending stroke from the pen, pen background and
    // stamp settings, several of which were assigned directly above. While updates are held it
    // only marks itself pending.
    updateBBX();
}

QImage ZStyleShape::readStyleImage(const QUrl &url)
{
    // Resource and network urls are refused here as well; every refusal or failure gives the same
    // null image.
    if (!url.isLocalFile())
        return QImage();
    QImageReader reader(url.toLocalFile());
    // The size comes from the file's header; an image whose size is unknown before decoding,
    // or larger than a texture may be, is never decoded.
    const QSize size = reader.size();
    // Each side is tested by itself and may equal the limit. Testing before the read avoids
    // allocating the pixels of an oversized image.
    if (!size.isValid() || size.width() > zss::kMaxTextureSide ||
        size.height() > zss::kMaxTextureSide)
        return QImage();
    QImage image;
    if (!reader.read(&image))
        return QImage();
    // The limit is applied again to what was decoded, since the size reported beforehand is the
    // format handler's claim.
    if (image.width() > zss::kMaxTextureSide || image.height() > zss::kMaxTextureSide)
        return QImage();
    return image;
}

// Compares each visible pixel with the first visible one and stops at the first difference. Alpha
// is not compared: opaque red and half-transparent red count as one colour, but (255, 0, 0) and
// (254, 0, 0) as two.
bool ZStyleShape::isMultiColoured(const QImage &image)
{
    if (image.isNull())
        return false;
    // This format is not premultiplied, which the comparison relies on: premultiplied, red at
    // alpha 128 would be stored as 128 and differ from opaque red at 255. It also makes each pixel
    // one QRgb, as the cast below expects.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    bool haveFirst = false;
    QRgb first = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb pixel = line[x];
            // A fully transparent pixel shows no colour, so whatever its channels hold must not
            // become the reference or count as a second colour.
            if (qAlpha(pixel) == 0)
                continue;
            if (!haveFirst) {
                first = pixel;
                haveFirst = true;
            } else if (qRed(pixel) != qRed(first) || qGreen(pixel) != qGreen(first) ||
                       qBlue(pixel) != qBlue(first)) {
                return true;
            }
        }
    }
    // Also reached when no pixel is visible.
    return false;
}
