#include "resource/ZUsedShapeStyles.h"

#include "document/geometry/ZGeometry.h"
#include "document/geometry/ZLineArrow.h"
#include "resource/Categorize/ZShapeStyleTemplate.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZLibraryHelpers.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZStyleShape.h"

#include <QQmlEngine>

#include <functional>
#include <memory>
#include <utility>

namespace {

std::function<void(ZStyleShape *)> g_usedShapeStyleObserver;
quint64 g_comparisons = 0;
int g_pauses = 0;

// Look-up keys. Values that compare equal must give equal keys, so a key reads only what the
// comparisons compare exactly; the rest (textures, transforms, dash patterns) is left to the
// full comparison.
uint mix(uint seed, uint value)
{
    return seed ^ (value + 0x9e3779b9u + (seed << 6) + (seed >> 2));
}

uint colorKey(const QColor &color)
{
    // RGB colours compare their components exactly; colours of another kind (HSL, compared
    // loosely) are keyed by their kind and alpha alone.
    if (color.spec() == QColor::Rgb)
        return mix(uint(QColor::Rgb), qHash(quint64(color.rgba64())));
    return mix(uint(color.spec()), uint(color.alpha()));
}

uint brushKey(const QBrush &brush)
{
    uint key = mix(uint(brush.style()), colorKey(brush.color()));
    if (const QGradient *gradient = brush.gradient()) {
        key = mix(key, uint(gradient->type()));
        key = mix(key, uint(gradient->stops().size()));
    }
    return key;
}

uint penKey(const QPen &pen)
{
    uint key = mix(uint(pen.style()), uint(pen.capStyle()));
    key = mix(key, uint(pen.joinStyle()));
    // qHash of a double gives 0.0 and -0.0 one value, as == does.
    key = mix(key, qHash(pen.widthF()));
    return mix(key, brushKey(pen.brush()));
}

uint arrowKey(const ZLineArrow &arrow)
{
    uint key = mix(uint(arrow.beginType()), uint(arrow.endType()));
    key = mix(key, uint(arrow.beginSize()));
    return mix(key, uint(arrow.endSize()));
}

uint styleKey(const QBrush &brush, const QPen &pen, const QBrush &background,
              const ZLineArrow &arrow)
{
    uint key = mix(brushKey(brush), penKey(pen));
    key = mix(key, brushKey(background));
    return mix(key, arrowKey(arrow));
}

// The arrows of a geometry (or of a template), or, without one, the arrows of none made in
// spare.
const ZLineArrow &arrowsOr(const ZLineArrow *arrows, std::unique_ptr<ZLineArrow> &spare)
{
    if (arrows)
        return *arrows;
    spare = std::make_unique<ZLineArrow>();
    return *spare;
}

uint templateKey(const ZShapeStyleTemplate *style)
{
    std::unique_ptr<ZLineArrow> none;
    return styleKey(style->brush(), style->pen(), style->background(),
                    arrowsOr(style->lineArrow(), none));
}

} // namespace

ZUsedShapeStyles::ZUsedShapeStyles(QObject &owner) : m_owner(owner) { }

ZUsedShapeStyles::~ZUsedShapeStyles()
{
    destroy();
}

ZSubCategorize *ZUsedShapeStyles::makeCategorize()
{
    auto *categorize = new ZSubCategorize(nullptr);
    categorize->setParent(&m_owner);
    categorize->setName(QStringLiteral("used"));
    return categorize;
}

void ZUsedShapeStyles::create()
{
    m_categorize = makeCategorize();
    QQmlEngine::setObjectOwnership(m_categorize, QQmlEngine::CppOwnership);
}

void ZUsedShapeStyles::destroy()
{
    clear();
    delete m_categorize;
    m_categorize = nullptr;
}

// The counts point at the templates about to be deleted and at the document's shapes.
void ZUsedShapeStyles::reset()
{
    clear();
    if (m_categorize) {
        delete m_categorize;
        m_categorize = makeCategorize();
        emit changed();
    }
}

bool ZUsedShapeStyles::collectUsedShapeStyle(ZSymbolVisual *shape)
{
    auto *styleShape = qobject_cast<ZStyleShape *>(shape);
    if (g_usedShapeStyleObserver && styleShape)
        g_usedShapeStyleObserver(styleShape);
    if (!styleShape || !m_categorize || g_pauses > 0)
        return false;
    if (zekraValid() && zekra().isMobile())
        return false;

    ZShapeStyleTemplate *match = findSameShapeStyle(styleShape);
    const QObject *key = styleShape;
    const auto mapped = m_usedShapeStyles.constFind(key);
    if (mapped == m_usedShapeStyles.constEnd()) {
        // A shape counted for the first time leaves the counts when it is destroyed.
        connect(styleShape, &QObject::destroyed, this, &ZUsedShapeStyles::shapeDestroyed,
                Qt::UniqueConnection);
        if (match)
            countShape(key, match);
        else
            addUsedShapeStyle(styleShape);
        return true;
    }

    ZShapeStyleTemplate *old = mapped.value();
    if (match == old)
        return true;
    const auto entry = m_styles.find(old);
    Q_ASSERT_X(entry != m_styles.end(), "ZUsedShapeStyles::collectUsedShapeStyle",
               "refIt != _styleRefMap.end()");
    const bool known = entry != m_styles.end();
    const int count = known ? int(entry->shapes.size()) : 1;
    if (!match && count <= 1 && known) {
        // The style is this shape's alone: it takes the new style in place, keeping its
        // place in the list.
        m_byKey.remove(entry->key, old);
        old->collectFromShape(styleShape);
        indexStyle(old, entry->listed);
        return true;
    }
    uncountShape(key);
    if (match)
        countShape(key, match);
    else
        addUsedShapeStyle(styleShape);
    if (count <= 1 && known)
        removeStyle(old);
    return true;
}

void ZUsedShapeStyles::addUsedShapeStyle(ZStyleShape *shape)
{
    auto *style = new ZShapeStyleTemplate(createGuidString(), QString(), shape);
    connect(style, &QObject::destroyed, this, &ZUsedShapeStyles::templateDestroyed);
    indexStyle(style);
    countShape(shape, style);
    m_categorize->insertItem(0, style);
    emit changed();
}

void ZUsedShapeStyles::indexStyle(ZShapeStyleTemplate *style, quint64 listed)
{
    UsedStyle &entry = m_styles[style];
    entry.style = style;
    entry.key = templateKey(style);
    entry.listed = listed ? listed : ++m_listed;
    m_byKey.insert(entry.key, style);
}

void ZUsedShapeStyles::countShape(const QObject *shape, ZShapeStyleTemplate *style)
{
    m_usedShapeStyles.insert(shape, style);
    const auto entry = m_styles.find(style);
    if (entry != m_styles.end())
        entry->shapes.insert(shape);
}

int ZUsedShapeStyles::uncountShape(const QObject *shape)
{
    const auto mapped = m_usedShapeStyles.find(shape);
    if (mapped == m_usedShapeStyles.end())
        return -1;
    const QObject *style = mapped.value();
    m_usedShapeStyles.erase(mapped);
    const auto entry = m_styles.find(style);
    if (entry == m_styles.end())
        return -1;
    entry->shapes.remove(shape);
    return int(entry->shapes.size());
}

// The template leaves the index before it is deleted, so templateDestroyed finds nothing left
// to do for it.
void ZUsedShapeStyles::removeStyle(ZShapeStyleTemplate *style)
{
    const auto entry = m_styles.find(style);
    if (entry != m_styles.end()) {
        for (const QObject *shape : qAsConst(entry->shapes))
            m_usedShapeStyles.remove(shape);
        m_byKey.remove(entry->key, style);
        m_styles.erase(entry);
    }
    if (m_categorize)
        m_categorize->takeItems({ { style->guid(), true } });
    delete style;
    emit changed();
}

ZShapeStyleTemplate *ZUsedShapeStyles::findSameShapeStyle(ZStyleShape *shape) const
{
    if (!shape || !m_categorize)
        return nullptr;
    const ZGeometry *geometry = shape->geometry();
    std::unique_ptr<ZLineArrow> none;
    const ZLineArrow &arrows = arrowsOr(geometry ? geometry->lineArrow() : nullptr, none);
    const QBrush brush = shape->brush();
    const QPen &pen = shape->pen();
    const QBrush background = shape->background();
    // Of several equal templates the one listed last stands first in the list.
    ZShapeStyleTemplate *found = nullptr;
    quint64 foundListed = 0;
    const uint key = styleKey(brush, pen, background, arrows);
    for (auto it = m_byKey.constFind(key); it != m_byKey.constEnd() && it.key() == key; ++it) {
        const auto entry = m_styles.constFind(it.value());
        if (entry == m_styles.constEnd() || entry->listed <= foundListed)
            continue;
        ZShapeStyleTemplate *style = entry->style;
        ++g_comparisons;
        if (style->brush() == brush && style->pen() == pen && style->background() == background &&
            style->lineArrow() && style->lineArrow()->equals(arrows)) {
            found = style;
            foundListed = entry->listed;
        }
    }
    return found;
}

ZShapeStyleTemplate *ZUsedShapeStyles::usedShapeStyleOf(const ZStyleShape *shape) const
{
    return m_usedShapeStyles.value(shape, nullptr);
}

int ZUsedShapeStyles::usedShapeStyleCount(const ZShapeStyleTemplate *style) const
{
    const auto entry = m_styles.constFind(style);
    return entry != m_styles.constEnd() ? int(entry->shapes.size()) : 0;
}

void ZUsedShapeStyles::clear()
{
    m_usedShapeStyles.clear();
    m_styles.clear();
    m_byKey.clear();
}

// Only the template's own shapes are visited, however many other shapes are counted.
void ZUsedShapeStyles::templateDestroyed(QObject *style)
{
    const auto entry = m_styles.find(style);
    if (entry == m_styles.end())
        return;
    for (const QObject *shape : qAsConst(entry->shapes))
        m_usedShapeStyles.remove(shape);
    m_byKey.remove(entry->key, style);
    m_styles.erase(entry);
}

// The shape no longer counts for its template: the count drops, and at 0 the template leaves
// the "used" sub-category and is deleted.
void ZUsedShapeStyles::shapeDestroyed(QObject *shape)
{
    const ZShapeStyleTemplate *style = m_usedShapeStyles.value(shape, nullptr);
    if (uncountShape(shape) != 0 || !style)
        return;
    const auto entry = m_styles.constFind(style);
    if (entry != m_styles.constEnd())
        removeStyle(entry->style);
}

ZUsedShapeStylesPause::ZUsedShapeStylesPause()
{
    ++g_pauses;
}

ZUsedShapeStylesPause::~ZUsedShapeStylesPause()
{
    --g_pauses;
}

namespace zresource_test {
void setUsedShapeStyleObserver(std::function<void(ZStyleShape *)> observer)
{
    g_usedShapeStyleObserver = std::move(observer);
}

quint64 usedShapeStyleComparisons()
{
    return g_comparisons;
}
} // namespace zresource_test
