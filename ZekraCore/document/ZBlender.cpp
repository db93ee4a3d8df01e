/*
 * Sorts a page's symbols into two source items and keeps its own position and size equal to the
 * region chosen from their boxes. Attaching makes the page the parent item, where blenderPage()
 * finds it, connects to its signals and sorts the symbols. A change of the symbol list sorts them
 * again, while a change of the page's box only refreshes the region. A separate connection to the
 * designer decides whether the sources are shown faintly.
 */
#include "document/ZBlender.h"

#include "document/ZDesignSelection.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "runtime/Globals.h"

#include <cmath>

namespace {

QQuickItem *makeSource(QObject *owner, double z)
{
    auto *source = new QQuickItem();
    // This sets the QObject parent, which governs deletion; the parent item stays null until
    // attachToPage.
    source->setParent(owner);
    source->setVisible(false);
    source->setFlag(QQuickItem::ItemHasContents);
    source->setPosition(QPointF(0, 0));
    source->setSize(QSizeF(1, 1));
    source->setZ(z);
    return source;
}

// The page the designer edits in; null while the designer keeps none.
QObject *designPage()
{
    ZDesignSelection *designer = ZDesignSelection::installed();
    return designer ? designer->designPage() : nullptr;
}

QRectF ceiled(const QRectF &rect)
{
    return QRectF(std::ceil(rect.x()), std::ceil(rect.y()), std::ceil(rect.width()),
                  std::ceil(rect.height()));
}

} // namespace

ZBlender::ZBlender(QQuickItem *parent)
    : QQuickItem(parent), m_source1(makeSource(this, 0)), m_source2(makeSource(this, 1))
{
    setFlag(QQuickItem::ItemHasContents);
    setZ(2);
    // The sources are shown faintly while the user edits inside the group; the designer
    // announces the page it edits in with designPageChanged.
    if (ZDesignSelection *designer = ZDesignSelection::installed()) {
        m_designPageConnection =
            designer->followDesignPage(this, [this] { onDesignPageChanged(); });
    }
}

ZBlender::~ZBlender()
{
    // Cut first, so that a change of design page cannot reach onDesignPageChanged once the sources
    // are deleted.
    disconnect(m_designPageConnection);
    // The symbols go back to the page before the sources that hold them are deleted.
    detachFromPage();
    delete m_source1.data();
    delete m_source2.data();
}

ZPage *ZBlender::blenderPage() const
{
    return qobject_cast<ZPage *>(parentItem());
}

QQuickItem *ZBlender::source1() const
{
    // A single symbol goes into source2, so source1 and source2 then name the same item.
    if (m_source1 && !m_source1->childItems().isEmpty())
        return m_source1.data();
    return m_source2.data();
}

QQuickItem *ZBlender::source2() const
{
    return m_source2.data();
}

QRectF ZBlender::sourceRect() const
{
    const ZPage *page = blenderPage();
    // Also keeps last() below from running on an empty list.
    if (!page || page->childrenCount() == 0)
        return QRectF(0, 0, 1, 1);
    const QList<ZSymbol *> symbols = page->symbolChildren();
    const QRectF r2 = symbols.last()->bbx();
    QRectF r1;
    if (symbols.size() == 1) {
        r1 = r2;
    } else {
        // Uniting with a null rectangle returns the other one, so the empty start of r1 does not
        // stretch the box to the origin.
        for (int i = 0; i < symbols.size() - 1; ++i)
            r1 = r1.united(symbols.at(i)->bbx());
    }
    // For example, r1 (0, 0, 10.2, 10) and r2 (5.5, 5, 10, 10) intersect in (5.5, 5, 4.7, 5),
    // which ceiled() turns into (6, 5, 5, 5). Boxes that do not overlap intersect in (0, 0, 0, 0).
    switch (m_blenderRegion) {
    case SOURCE1_AND_SOURCE2:
        return ceiled(r1.intersected(r2));
    case SOURCE1_NOT_SOURCE2:
        return ceiled(r1);
    case SOURCE2_NOT_SOURCE1:
        return ceiled(r2);
    case SOURCE1_OR_SOURCE2:
        break;
    }
    return ceiled(r1.united(r2));
}

void ZBlender::setBlenderRegion(BlenderRegion region)
{
    if (region == m_blenderRegion)
        return;
    m_blenderRegion = region;
    emit blenderRegionChanged();
    // The page's box is the blender's region: the page, the symbol above it and the blender's
    // own geometry follow.
    if (ZPage *page = blenderPage())
        page->bbxOnSelfUpdated();
}

bool ZBlender::attachToPage(ZPage *page)
{
    if (!page)
        return false;
    detachFromPage();
    m_source1->setParentItem(page);
    m_source2->setParentItem(page);
    // Has to come before onPageChildrenChanged, which finds the page through the parent item and
    // does nothing without one.
    setParentItem(page);
    m_childrenConnection =
        connect(page, &ZPage::symbolChildrenChanged, this, &ZBlender::onPageChildrenChanged);
    m_bbxConnection =
        connect(page, &ZGrabObject::bbxChanged, this, &ZBlender::onPageBbxOnSelfChanged);
    // The connections report later changes only, so the symbols already on the page are sorted
    // here.
    onPageChildrenChanged();
    onDesignPageChanged();
    return true;
}

void ZBlender::detachFromPage()
{
    ZPage *page = blenderPage();
    if (!page)
        return;
    // Disconnected before the symbols move, so that no signal of the page can sort them back into
    // the sources.
    disconnect(m_childrenConnection);
    disconnect(m_bbxConnection);
    const QList<ZSymbol *> symbols = page->symbolChildren();
    for (ZSymbol *symbol : symbols)
        symbol->setParentItem(page);
    m_source1->setParentItem(nullptr);
    m_source2->setParentItem(nullptr);
    setParentItem(nullptr);
    // With the parent item gone, sourceRect() falls back to (0, 0, 1, 1).
    applySourceRect();
    emit sourceRectChanged();
    emit sourceChanged();
    onDesignPageChanged();
}

void ZBlender::applySourceRect()
{
    const QRectF rect = sourceRect();
    setPosition(rect.topLeft());
    setSize(rect.size());
}

void ZBlender::onPageChildrenChanged()
{
    ZPage *page = blenderPage();
    if (!page)
        return;
    const QList<ZSymbol *> symbols = page->symbolChildren();
    // With three symbols, indexes 0 and 1 go into source1 and index 2 into source2; a single
    // symbol goes into source2.
    for (int i = 0; i < symbols.size(); ++i)
        symbols.at(i)->setParentItem(i + 1 < symbols.size() ? m_source1.data() : m_source2.data());
    applySourceRect();
    emit sourceRectChanged();
    emit sourceChanged();
}

void ZBlender::onPageBbxOnSelfChanged()
{
    applySourceRect();
    emit sourceRectChanged();
}

void ZBlender::onDesignPageChanged()
{
    QObject *design = designPage();
    if (!design)
        return;
    auto *designed = qobject_cast<ZPage *>(design);
    ZPage *page = blenderPage();
    const ZSymbol *group = designed ? designed->symbolParent() : nullptr;
    bool faint = false;
    // True when the designer edits inside a group that is this page's own symbol or lies deeper
    // within this page. A design page without an owning symbol, or the union region, leaves the
    // sources hidden.
    if (page && group && m_blenderRegion != SOURCE1_OR_SOURCE2)
        faint = page == designed || group->ancestors().contains(page);
    for (QQuickItem *source : { m_source1.data(), m_source2.data() }) {
        source->setOpacity(faint ? 0.2 : 1.0);
        source->setVisible(faint);
    }
}
