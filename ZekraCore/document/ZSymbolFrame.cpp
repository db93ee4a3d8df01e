/*
 * Places the source element that a symbol's frame shows. Offset and scale are stored here and
 * pushed to the source; onSourceChanged() pushes them again when the source changes, so they can
 * be set before a source exists. After a push the source's bbxChanged comes first, then the
 * frame's visualPosChanged. Loading uses the ordinary setters, so loaded values reach the source
 * in the same way as edited ones.
 */
#include "document/ZSymbolFrame.h"

#include "document/ZSymbol.h"
#include "document/ZTemplateSource.h"
#include "document/storage/ZPictureDecode.h"
#include "document/storage/ZValueString.h"
#include "runtime/Globals.h"

#include <QImage>
#include <QImageReader>
#include <QRect>

namespace {
bool fuzzyEqual(double a, double b)
{
    // qFuzzyCompare measures the difference relative to the values, so it fails when one side is
    // 0. The second test covers that: 0 and 1e-13 both count as null and are taken as equal.
    return qFuzzyCompare(a, b) || (qFuzzyIsNull(a) && qFuzzyIsNull(b));
}
} // namespace

ZSymbolFrame::ZSymbolFrame(ZSymbol *symbol) : ZAbstractSymbolElement(symbol)
{
    setPosition(QPointF(0, 0));
    setSize(QSizeF(1, 1));
    connect(this, &ZAbstractSymbolElement::sourceChanged, this, &ZSymbolFrame::onSourceChanged);
}

ZSymbolFrame::~ZSymbolFrame()
{
    // The base destructor announces the cleared source; this part is gone by then.
    disconnect(this, &ZAbstractSymbolElement::sourceChanged, this, &ZSymbolFrame::onSourceChanged);
}

void ZSymbolFrame::setVisualOffset(const QPointF &offset)
{
    m_visualOffset = offset;
    ZAbstractSymbolElement *item = source();
    // Compares with where the source really is, not with the previously stored offset. After
    // resetVisualOffsetAndScale() has put it at (0, 0), setting the stored offset (5, 0) again
    // still moves it back.
    if (!item || (fuzzyEqual(item->x(), offset.x()) && fuzzyEqual(item->y(), offset.y())))
        return;
    item->setPosition(offset);
    emit item->bbxChanged();
    emit visualPosChanged();
}

void ZSymbolFrame::setVisualScale(double scale)
{
    m_visualScale = scale;
    ZAbstractSymbolElement *item = source();
    // As with the offset, the source's actual scale decides, so a reset source can be given the
    // stored scale again.
    if (!item || fuzzyEqual(item->scale(), scale))
        return;
    item->setScale(scale);
    emit item->bbxChanged();
    emit visualPosChanged();
}

void ZSymbolFrame::onSourceChanged()
{
    ZAbstractSymbolElement *item = source();
    if (!item)
        return;
    // Both values are applied without comparing, since a new source may carry any placement, and
    // one pair of signals covers both changes.
    item->setScale(m_visualScale);
    item->setPosition(m_visualOffset);
    emit item->bbxChanged();
    emit visualPosChanged();
}

void ZSymbolFrame::resetVisualOffsetAndScale()
{
    ZAbstractSymbolElement *item = source();
    if (!item)
        return;
    // Touches the source only and emits neither bbxChanged nor visualPosChanged from here.
    item->setScale(1);
    item->setPosition(QPointF(0, 0));
}

void ZSymbolFrame::setApplyEffect(bool apply)
{
    if (apply == m_applyEffect)
        return;
    // Stored before the rebuild, so code run by it that asks applyEffect() sees the new value.
    m_applyEffect = apply;
    if (ZSymbol *symbol = symbolParent())
        symbol->updateVisualFrameEffect();
    emit applyEffectChanged();
}

void ZSymbolFrame::setFrameType(int type)
{
    // Negative values are no frame type either.
    if (type == m_frameType || type < FT_ShapeFrame || type > FT_RectangleFrame)
        return;
    // Only 0 to 3 get this far. FT_UnKnown is 4 and is refused, so a frame that has been given a
    // type cannot go back to unknown.
    m_frameType = type;
    emit frameTypeChanged();
}

void ZSymbolFrame::setMargins(double margins)
{
    m_margins = margins;
    emit marginsChanged();
    if (ZAbstractSymbolElement *item = source())
        item->bbxOnSelfUpdated();
}

void ZSymbolFrame::setIsValidFrame(bool valid)
{
    if (valid == m_isValidFrame)
        return;
    m_isValidFrame = valid;
    emit validFrameChanged();
}

bool ZSymbolFrame::isSolidImage(const QUrl &url) const
{
    // Only a picture that decodes within the bound (the clip below is applied after a whole
    // decode by formats that cannot clip while decoding).
    if (!zss::pictureDecodable(url.toLocalFile()))
        return false;
    QImageReader reader(url.toLocalFile());
    const QSize size = reader.size();
    QImage image;
    QPoint centre;
    if (size.isValid() && size.width() > 0 && size.height() > 0) {
        // Only the centre pixel is needed: formats that can decode a part decode only it.
        centre = QPoint(size.width() / 2, size.height() / 2);
        reader.setClipRect(QRect(centre, QSize(1, 1)));
        image = reader.read();
        // The clipped read yields a 1 x 1 image, so the pixel at (2, 2) of a 5 x 4 picture now
        // lies at (0, 0).
        centre = QPoint(0, 0);
    } else {
        // The reader could not tell the size beforehand, so the whole picture is decoded and the
        // centre is taken from the result.
        image = reader.read();
        if (image.isNull() || image.width() == 0 || image.height() == 0)
            return false;
        centre = QPoint(image.width() / 2, image.height() / 2);
    }
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return false;
    // Only full opacity counts: alpha 254 gives false. A format without an alpha channel reports
    // 255.
    return qAlpha(image.pixel(centre)) == 255;
}

ZGrabObject *ZSymbolFrame::createCompatibleInstance() const
{
    ZTemplateSource *library = ZTemplateSource::installed();
    return library ? library->createFrameByGuid(guidTemplate(), QVariant()) : nullptr;
}

QString ZSymbolFrame::name() const
{
    return QStringLiteral("FRAME");
}

bool ZSymbolFrame::onSerialize(QJsonObject &json, bool load)
{
    if (!ZEditable::onSerialize(json, load))
        return false;
    if (!load) {
        json.insert(QStringLiteral("applyEffect"), m_applyEffect);
        json.insert(QStringLiteral("marginsValue"), m_margins);
        json.insert(QStringLiteral("visualOffset"), zss::pointToJson(m_visualOffset));
        json.insert(QStringLiteral("visualScale"), m_visualScale);
        return true;
    }
    // A missing or non-boolean applyEffect falls back to true, whereas margins, offset and scale
    // keep their current values when their key is missing or has the wrong type.
    const QJsonValue apply = json.value(QStringLiteral("applyEffect"));
    setApplyEffect(apply.isBool() ? apply.toBool() : true);
    const QJsonValue margins = json.value(QStringLiteral("marginsValue"));
    if (margins.isDouble())
        setMargins(margins.toDouble());
    const QJsonValue offset = json.value(QStringLiteral("visualOffset"));
    if (offset.isString())
        setVisualOffset(zss::stringToVariant(offset.toString()).toPointF());
    const QJsonValue scale = json.value(QStringLiteral("visualScale"));
    if (scale.isDouble())
        setVisualScale(scale.toDouble());
    return true;
}
