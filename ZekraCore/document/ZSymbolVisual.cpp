/*
 * Keeps the editing rectangle of a symbol's visual and derives nine anchor points from it. The two
 * setters differ only in how they detect a change; both then pass through storeEditorRect(), which
 * turns away oversized rectangles while another element is the symbol's final display element.
 */
#include "document/ZSymbolVisual.h"

#include "document/ZDocument.h"
#include "document/ZSymbol.h"
#include "document/ZTemplateSource.h"
#include "runtime/Globals.h"
#include "runtime/ZLogger.h"

#include <QDebug>
#include <QMetaMethod>

ZSymbolVisual::ZSymbolVisual(ZSymbol *symbol) : ZAbstractSymbolElement(symbol)
{
    setPosition(QPointF(0, 0));
    setSize(QSizeF(1, 1));
}

ZSymbolVisual::~ZSymbolVisual() = default;

ZDefaultNames::Kind ZSymbolVisual::symbolKind() const
{
    return ZDefaultNames::Kind::Other;
}

bool ZSymbolVisual::isPage() const
{
    return false;
}

QRectF ZSymbolVisual::editorRect() const
{
    return m_editorRect;
}

void ZSymbolVisual::adjustEditorRect(const QRectF &rect, bool editing)
{
    // Stores nothing itself: m_editorRect changes only if a receiver of the signal sets it.
    emit resetEditorRect(rect, editing);
}

int ZSymbolVisual::getAnchorPointCount() const
{
    return 9;
}

QPointF ZSymbolVisual::getAnchorPointByIndex(int index) const
{
    const QRectF r = editorRect();
    // The points form a 3 x 3 grid, row by row, for index 0 to 8. For a rectangle at (10, 20)
    // sized 100 x 40, index 5 is column 2, row 1, which gives (110, 40).
    return QPointF(r.x() + (index % 3) * r.width() / 2, r.y() + (index / 3) * r.height() / 2);
}

void ZSymbolVisual::setEditorRect(const QRectF &rect)
{
    // QRectF compares fuzzily.
    if (rect == m_editorRect)
        return;
    storeEditorRect(rect);
}

void ZSymbolVisual::setEditorRectExactly(const QRectF &rect)
{
    // Plain comparison lets through a change too small for the fuzzy operator to notice.
    if (rect.x() == m_editorRect.x() && rect.y() == m_editorRect.y() &&
        rect.width() == m_editorRect.width() && rect.height() == m_editorRect.height())
        return;
    storeEditorRect(rect);
}

void ZSymbolVisual::storeEditorRect(const QRectF &rect)
{
    // A refused rectangle leaves the old one in place and emits no signal.
    if (reportsRefusedEditorRect(rect))
        return;
    m_editorRect = rect;
    emit editorRectChanged();
}

bool ZSymbolVisual::isSizeLimited() const
{
    const ZSymbol *symbol = symbolParent();
    // A visual without a symbol has no size limit.
    return symbol && symbol->finalDisplayElement() != this;
}

bool ZSymbolVisual::refusesEditorRect(const QRectF &rect) const
{
    const double maxWidth = g_document ? g_document->maxPixelWidth() : 8000;
    const double maxHeight = g_document ? g_document->maxPixelHeight() : 8000;
    // One side over the limit is enough: with 8000 as both limits, 9000 x 100 is refused for a
    // limited visual, while exactly 8000 x 8000 passes.
    return (rect.width() > maxWidth || rect.height() > maxHeight) && isSizeLimited();
}

bool ZSymbolVisual::reportsRefusedEditorRect(const QRectF &rect) const
{
    if (!refusesEditorRect(rect))
        return false;
    const QString message = tr("Don't support symbol with effect or frame to set large size");
    if (g_logger)
        g_logger->showInfo(message);
    else
        qWarning().noquote() << message;
    return true;
}

ZGrabObject *ZSymbolVisual::createCompatibleInstance() const
{
    ZTemplateSource *library = ZTemplateSource::installed();
    return library ? library->createVisualByGuid(guidTemplate(), QVariant()) : nullptr;
}

QString ZSymbolVisual::name() const
{
    const QMetaObject *meta = metaObject();
    // The method is looked up at run time, so a derived type, such as one written in QML, can
    // supply it. Without it the name is empty.
    const int index = meta->indexOfMethod("getName()");
    if (index < 0)
        return QString();
    QVariant result;
    // A direct call finishes before the next line reads result. The const_cast is needed because
    // invoke() takes a non-const object. If the call fails, result stays invalid and converts to
    // an empty string.
    meta->method(index).invoke(const_cast<ZSymbolVisual *>(this), Qt::DirectConnection,
                               Q_RETURN_ARG(QVariant, result));
    return result.toString();
}

bool ZSymbolVisual::onSerialize(QJsonObject &json, bool load)
{
    return ZEditable::onSerialize(json, load);
}
