/*
 * Builds a visual from the built-in shape template, gives it the outline and style, and only then
 * wraps it in a new symbol.
 */
#include "editing/ZPathShapeSymbol.h"

#include "document/ZKnownTemplates.h"
#include "document/ZSymbol.h"
#include "document/ZTemplateSource.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/ZStyleShape.h"

#include <QBrush>
#include <QColor>
#include <QPainterPath>
#include <QQmlEngine>
#include <QVariant>

ZSymbol *makePathShapeSymbol(const QPainterPath &outline, const QColor &fill)
{
    QObject *made = ZTemplateSource::current().createVisualByGuid(
        ZKnownTemplates::DefaultShapeGroup, QVariant());
    auto *visual = qobject_cast<ZStyleShape *>(made);
    auto *geometry = visual ? qobject_cast<ZShapePath *>(visual->geometry()) : nullptr;
    // One test covers a failed creation, another visual class and another geometry class, since
    // each leaves geometry null.
    if (!geometry) {
        delete made;
        return nullptr;
    }
    const QRectF bounds = outline.boundingRect();
    geometry->setPath(outline);
    geometry->setRect(bounds);
    visual->setEditorRect(bounds);
    visual->setBrush(QBrush(fill, Qt::SolidPattern));
    visual->setLineWidth(0);
    ZSymbol *symbol = ZSymbol::createSymbol();
    // Keeps QML's garbage collector from deleting the symbol, so its lifetime stays with C++ code.
    QQmlEngine::setObjectOwnership(symbol, QQmlEngine::CppOwnership);
    symbol->setVisual(visual, true);
    return symbol;
}
