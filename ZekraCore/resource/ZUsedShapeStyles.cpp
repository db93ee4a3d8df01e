#include "resource/ZUsedShapeStyles.h"

#include "document/geometry/ZGeometry.h"
#include "resource/Categorize/ZShapeStyleTemplate.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZLibraryHelpers.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZLineArrow.h"
#include "visuals/ZStyleShape.h"

#include <QQmlEngine>

#include <functional>
#include <utility>

namespace {

std::function<void(ZStyleShape *)> g_usedShapeStyleObserver;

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
    if (!styleShape || !m_categorize)
        return false;
    if (zekraValid() && zekra().isMobile())
        return false;

    ZShapeStyleTemplate *match = findSameShapeStyle(styleShape);
    const QObject *key = styleShape;
    const auto mapped = m_usedShapeStyles.find(key);
    if (mapped == m_usedShapeStyles.end()) {
        // A shape counted for the first time leaves the counts when it is destroyed.
        connect(styleShape, &QObject::destroyed, this, &ZUsedShapeStyles::shapeDestroyed,
                Qt::UniqueConnection);
        if (match) {
            ++m_styleRefMap[match];
            m_usedShapeStyles.insert(key, match);
        } else {
            addUsedShapeStyle(styleShape);
        }
        return true;
    }

    ZShapeStyleTemplate *old = mapped.value();
    const auto ref = m_styleRefMap.find(old);
    Q_ASSERT_X(ref != m_styleRefMap.end(), "ZUsedShapeStyles::collectUsedShapeStyle",
               "refIt != _styleRefMap.end()");
    const int count = ref != m_styleRefMap.end() ? ref.value() : 1;
    if (match == old)
        return true;
    if (match) {
        mapped.value() = match;
        ++m_styleRefMap[match];
        if (count <= 1) {
            m_styleRefMap.remove(old);
            m_categorize->takeItems({ { old->guid(), true } });
            delete old;
            emit changed();
        } else {
            m_styleRefMap[old] = count - 1;
        }
    } else if (count <= 1) {
        old->collectFromShape(styleShape);
    } else {
        m_styleRefMap[old] = count - 1;
        m_usedShapeStyles.erase(mapped);
        addUsedShapeStyle(styleShape);
    }
    return true;
}

void ZUsedShapeStyles::addUsedShapeStyle(ZStyleShape *shape)
{
    auto *style = new ZShapeStyleTemplate(createGuidString(), QString(), shape);
    connect(style, &QObject::destroyed, this, &ZUsedShapeStyles::templateDestroyed);
    m_styleRefMap.insert(style, 1);
    m_usedShapeStyles.insert(shape, style);
    m_categorize->insertItem(0, style);
    emit changed();
}

ZShapeStyleTemplate *ZUsedShapeStyles::findSameShapeStyle(ZStyleShape *shape) const
{
    if (!shape || !m_categorize)
        return nullptr;
    const ZGeometry *geometry = shape->geometry();
    const ZLineArrow none;
    const ZLineArrow *arrows = geometry && geometry->lineArrow() ? geometry->lineArrow() : &none;
    for (ZAbstractCategorizeItem *item : m_categorize->itemList()) {
        auto *style = qobject_cast<ZShapeStyleTemplate *>(item);
        if (style && style->brush() == shape->brush() && style->pen() == shape->pen() &&
            style->background() == shape->background() && style->lineArrow() &&
            style->lineArrow()->equals(*arrows))
            return style;
    }
    return nullptr;
}

ZShapeStyleTemplate *ZUsedShapeStyles::usedShapeStyleOf(const ZStyleShape *shape) const
{
    return m_usedShapeStyles.value(shape, nullptr);
}

int ZUsedShapeStyles::usedShapeStyleCount(const ZShapeStyleTemplate *style) const
{
    return m_styleRefMap.value(style, 0);
}

void ZUsedShapeStyles::clear()
{
    m_usedShapeStyles.clear();
    m_styleRefMap.clear();
}

void ZUsedShapeStyles::templateDestroyed(QObject *style)
{
    m_styleRefMap.remove(style);
    for (auto it = m_usedShapeStyles.begin(); it != m_usedShapeStyles.end();) {
        if (static_cast<QObject *>(it.value()) == style)
            it = m_usedShapeStyles.erase(it);
        else
            ++it;
    }
}

// The shape no longer counts for its template: the count drops, and at 0 the template leaves
// the "used" sub-category and is deleted.
void ZUsedShapeStyles::shapeDestroyed(QObject *shape)
{
    const auto mapped = m_usedShapeStyles.find(shape);
    if (mapped == m_usedShapeStyles.end())
        return;
    ZShapeStyleTemplate *style = mapped.value();
    m_usedShapeStyles.erase(mapped);
    const auto ref = m_styleRefMap.find(style);
    if (ref == m_styleRefMap.end())
        return;
    if (--ref.value() > 0)
        return;
    m_styleRefMap.erase(ref);
    if (m_categorize)
        m_categorize->takeItems({ { style->guid(), true } });
    delete style;
    emit changed();
}

namespace zresource_test {
void setUsedShapeStyleObserver(std::function<void(ZStyleShape *)> observer)
{
    g_usedShapeStyleObserver = std::move(observer);
}
} // namespace zresource_test
