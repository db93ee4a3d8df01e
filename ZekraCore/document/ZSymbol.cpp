/*
 * Assembles a page symbol from a visual, an optional frame and an optional effect group, and keeps
 * ownership and the display chain in step as they change. setVisual, applyFrame and applyEffect
 * follow one path: detach the old part, take the new one from its former symbol, store it, rebuild
 * the chain, then notify. Saving gets the frame and the effects through elementsOf, which also
 * finds those an editor holds; loading sets the visual and the item size first. Page membership is
 * changed through the page, and the layer methods derive new z values from the siblings.
 */
#include "document/ZSymbol.h"

#include "document/ZAbstractSymbolElement.h"
#include "document/ZAnchoredLine.h"
#include "document/ZDesignSelection.h"
#include "document/ZDocument.h"
#include "document/ZEditable.h"
#include "document/ZEditor.h"
#include "document/ZHeldSymbolElements.h"
#include "document/ZItemPlacement.h"
#include "document/ZKnownTemplates.h"
#include "document/ZPage.h"
#include "document/ZPropertyEditState.h"
#include "document/ZSelectionProxy.h"
#include "document/ZSymbolEffect.h"
#include "document/ZTemplateSource.h"
#include "document/geometry/ZGeometry.h"
#include "document/storage/ZFolderSave.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZLogger.h"
#include "runtime/ZUIStyle.h"
#include "runtime/ZekraCore.h"

#include <QJsonArray>
#include <QPainterPath>
#include <QScopedPointer>
#include <QSet>

#include <algorithm>

namespace {

// The frame and the effect group of a symbol: its own, or those that an open editor holds for
// an edit in their place.
struct SymbolElements
{
    ZSymbolFrame *frame;
    ZSymbolEffectGroup *group;
};

// The symbol's own parts come first, then the editor's, then those of the other holders in list
// order; a later source fills only what is still null. The result can therefore mix sources, such
// as the symbol's own frame with a group that an editor holds.
SymbolElements elementsOf(const ZSymbol *symbol)
{
    SymbolElements elements { symbol->frame(), symbol->effect() };
    if (ZEditor *editor = ZEditor::editorHoldingElementsOf(symbol)) {
        if (!elements.frame)
            elements.frame = editor->savedFrame();
        if (!elements.group)
            elements.group = editor->savedEffectGroup();
    }
    // Other holders too: a 3D visual holds them between its canvas's initialisation and its
    // first frame.
    const QList<const ZHeldSymbolElements *> holders = ZHeldSymbolElements::holdersOf(symbol);
    for (const ZHeldSymbolElements *held : holders) {
        if (!elements.frame)
            elements.frame = held->frame();
        if (!elements.group)
            elements.group = held->effectGroup();
    }
    return elements;
}

// When the designer edits from, it edits to from now on.
void handOnEditing(ZEditable *from, ZEditable *to)
{
    if (ZDesignSelection *designer = ZDesignSelection::installed())
        designer->replaceEditElement(from, to);
}

const bool g_registered = [] {
    ZGrabObject::registerClassCreator(QStringLiteral("ZSymbol"),
                                      []() -> ZGrabObject * { return new ZSymbol(); });
    return true;
}();

const QLatin1String kTextGuids[] = { ZKnownTemplates::PlainTextVisual, ZKnownTemplates::TextShape,
                                     ZKnownTemplates::TextVisual };

QColor defaultFlagColor()
{
    return g_uiStyle ? g_uiStyle->backgroundColor() : QColor(231, 231, 231);
}

void showInfo(const QString &text)
{
    if (g_logger)
        g_logger->showInfo(text);
}

// A detached element belongs to whoever took it off, as a new element does: the engine object
// holds it until someone gives it a new owner.
void release(QObject *element)
{
    element->setParent(zekraValid() ? static_cast<QObject *>(&zekra()) : nullptr);
}

// Undoes the three links to a symbol: the symbol pointer, the parent item in the scene and the
// QObject parent. With the last one left in place, the element would be deleted together with the
// symbol.
void detachItem(ZAbstractSymbolElement *element)
{
    element->assignSymbolParent(nullptr);
    element->setParentItem(nullptr);
    release(element);
}

// Deletes an element that a symbol is done with, without calling back into the symbol.
void deleteElement(ZAbstractSymbolElement *element)
{
    element->assignSymbolParent(nullptr);
    element->setParentItem(nullptr);
    delete element;
}

// The effects have symbol pointers of their own, which are cleared one by one before the delete,
// so that an effect being destroyed finds no symbol to call.
void deleteGroup(ZSymbolEffectGroup *group)
{
    group->setSymbolParent(nullptr);
    const QList<ZSymbolEffect *> effects = group->effects();
    for (ZSymbolEffect *effect : effects)
        effect->assignSymbolParent(nullptr);
    delete group;
}

// Without a valid engine there is no document to ask, and the limit is 8000. The height below
// works the same way.
double maxPixelWidth()
{
    return zekraValid() ? document().maxPixelWidth() : 8000.0;
}

double maxPixelHeight()
{
    return zekraValid() ? document().maxPixelHeight() : 8000.0;
}

} // namespace

ZSymbol::ZSymbol(QQuickItem *parent) : ZGrabObject(parent), m_flagColor(defaultFlagColor())
{
    setFlag(QQuickItem::ItemHasContents);
    setSize(QSizeF(100, 100));
    // The item turns around its top-left corner, which moves its centre. setRotationZ relies on
    // this origin when it corrects the position.
    setTransformOrigin(QQuickItem::TopLeft);
    connect(this, &QQuickItem::zChanged, this, &ZSymbol::onZChanged);
    // A move changes the symbol's box on the page without changing its box on itself, so x and y
    // are forwarded to bbxChanged, whose slot tells the page.
    connect(this, &QQuickItem::xChanged, this, &ZGrabObject::bbxChanged);
    connect(this, &QQuickItem::yChanged, this, &ZGrabObject::bbxChanged);
    connect(this, &ZGrabObject::bbxChanged, this, &ZSymbol::onBbxChanged);
}

ZSymbol::~ZSymbol()
{
    // A symbol deleted while on a page leaves the page first, so the page never keeps a
    // pointer to it.
    if (ZPage *page = m_page.data())
        page->removeSymbol(this, false);
    // The elements are told they have no symbol before they go, so nothing calls back into
    // this half-destroyed symbol.
    if (ZSymbolVisual *visual = m_visual.data()) {
        // The member is cleared before the element is touched, so code that asks the symbol for
        // its visual meanwhile gets null. The frame and the group below are treated alike.
        m_visual = nullptr;
        handOnEditing(visual, nullptr);
        deleteElement(visual);
    }
    if (ZSymbolFrame *frame = m_frame.data()) {
        m_frame = nullptr;
        frame->setSource(nullptr);
        handOnEditing(frame, nullptr);
        deleteElement(frame);
    }
    if (ZSymbolEffectGroup *group = m_effect.data()) {
        m_effect = nullptr;
        deleteGroup(group);
    }
}

ZSymbol *ZSymbol::createSymbol()
{
    return new ZSymbol();
}

// Elements ------------------------------------------------------------------------------------

bool ZSymbol::exceedsSizeLimit() const
{
    // A flipped symbol can have a negative width or height, hence qAbs: a width of -9000 exceeds a
    // limit of 8000 just as 9000 does. A symbol without a visual has an empty rectangle and
    // passes.
    const QRectF rect = editorRectOnSelf();
    return qAbs(rect.width()) > maxPixelWidth() || qAbs(rect.height()) > maxPixelHeight();
}

// Has no size test and so cannot refuse, unlike setFrame and setEffect. With deleteOld false the
// old visual passes to the engine object, and the caller has to keep or delete it.
void ZSymbol::setVisual(ZSymbolVisual *visual, bool deleteOld)
{
    if (visual == m_visual.data())
        return;
    ZSymbolVisual *old = m_visual.data();
    if (old)
        detachItem(old);
    if (visual) {
        ZSymbol *owner = visual->symbolParent();
        // The former owner gives the visual up undeleted and emits its own visualChanged. This has
        // to come before setParent, because the owner's detachItem makes the engine object the
        // parent.
        if (owner && owner != this && owner->visual() == visual)
            owner->setVisual(nullptr, false);
        visual->setParent(this);
    }
    m_visual = visual;
    updateVisualFrameEffect();
    emit visualChanged();
    // The old visual still exists while the listeners and the designer switch over; it is deleted
    // last, so none of them is handed a deleted object.
    handOnEditing(old, visual);
    if (old && deleteOld)
        delete old;
}

// False means the size limit refused the frame. The old frame then stays in place, and the new one
// still belongs to the caller.
bool ZSymbol::setFrame(ZSymbolFrame *frame, bool deleteOld, bool keepPlacement)
{
    return applyFrame(frame, deleteOld, keepPlacement, true);
}

// Skips the size test, so a frame the symbol had before can go back even if the symbol has
// meanwhile grown beyond the limit. The old frame's offset and scale are not reset.
void ZSymbol::restoreFrame(ZSymbolFrame *frame)
{
    applyFrame(frame, false, true, false);
}

bool ZSymbol::applyFrame(ZSymbolFrame *frame, bool deleteOld, bool keepPlacement, bool checkSize)
{
    if (frame == m_frame.data())
        return true;
    // A null frame passes, so an oversized symbol can still have its frame taken off.
    if (frame && checkSize && exceedsSizeLimit()) {
        showInfo(tr("Don't support set frame for large symbol"));
        return false;
    }
    ZSymbolFrame *old = m_frame.data();
    if (old) {
        // Runs while the old frame still has its source and its symbol, which the next two calls
        // take away.
        if (!keepPlacement)
            old->resetVisualOffsetAndScale();
        old->setSource(nullptr);
        detachItem(old);
    }
    if (frame) {
        ZSymbol *owner = frame->symbolParent();
        if (owner && owner != this && owner->frame() == frame)
            owner->setFrame(nullptr, false, false);
        frame->setParent(this);
    }
    m_frame = frame;
    updateVisualFrameEffect();
    emit frameChanged();
    // A designer that was editing the old frame goes on with the visual when another frame
    // replaces it, and with nothing when the frame is just taken off.
    handOnEditing(old, frame ? static_cast<ZEditable *>(m_visual.data()) : nullptr);
    if (old && deleteOld)
        delete old;
    return true;
}

bool ZSymbol::setEffect(ZSymbolEffectGroup *group, bool deleteOld)
{
    return applyEffect(group, deleteOld, true);
}

// The counterpart of restoreFrame: no size test, and the group that was there before is kept alive
// under the engine object.
void ZSymbol::restoreEffect(ZSymbolEffectGroup *group)
{
    applyEffect(group, false, false);
}

bool ZSymbol::applyEffect(ZSymbolEffectGroup *group, bool deleteOld, bool checkSize)
{
    if (group == m_effect.data())
        return true;
    if (group && checkSize && exceedsSizeLimit()) {
        showInfo(tr("Don't support set effect for large symbol"));
        return false;
    }
    ZSymbolEffectGroup *old = m_effect.data();
    if (old) {
        // The group is not a scene item, so its effects are taken out of the scene one by one.
        // Each loses its parent item, its source and its symbol before the group itself is
        // released.
        const QList<ZSymbolEffect *> effects = old->effects();
        for (ZSymbolEffect *effect : effects) {
            effect->setParentItem(nullptr);
            effect->setSource(nullptr);
            effect->assignSymbolParent(nullptr);
        }
        old->setSymbolParent(nullptr);
        release(old);
    }
    if (group) {
        ZSymbol *owner = group->symbolParent();
        if (owner && owner != this && owner->effect() == group)
            owner->setEffect(nullptr, false);
        group->setSymbolParent(this);
        group->setParent(this);
    }
    m_effect = group;
    updateVisualFrameEffect();
    emit effectChanged();
    if (old && deleteOld)
        deleteGroup(old);
    return true;
}

// Picks the slot by the element's class. A visual or frame replaced here is not deleted but passes
// to the engine object. False means the symbol did not take the element, so the caller still has
// to look after it.
bool ZSymbol::addElement(ZAbstractSymbolElement *element)
{
    if (!element)
        return false;
    if (auto *visual = qobject_cast<ZSymbolVisual *>(element)) {
        setVisual(visual, false);
        // setVisual returns nothing, so success is read from the member, after the visualChanged
        // handlers have run.
        return m_visual.data() == visual;
    }
    if (auto *frame = qobject_cast<ZSymbolFrame *>(element))
        return setFrame(frame, false, false);
    auto *effect = qobject_cast<ZSymbolEffect *>(element);
    if (!effect)
        return false;
    // count() is the position after the last effect: in a group of two, the new effect goes in at
    // position 2.
    if (m_effect)
        return m_effect->insertEffect(m_effect->count(), effect);
    // Checked before the group is made, so a refused effect stays where it was.
    if (exceedsSizeLimit()) {
        showInfo(tr("Don't support set effect for large symbol"));
        return false;
    }
    auto *group = new ZSymbolEffectGroup(this);
    if (!group->appendEffect(effect)) {
        deleteGroup(group);
        return false;
    }
    // The size was tested above, before the effect was touched, so the group is applied without a
    // second test.
    return applyEffect(group, false, false);
}

// Taking off the visual or the frame is a swap with null. For the frame keepPlacement is false, so
// the offset and scale it gave the visual are reset.
void ZSymbol::removeElement(ZAbstractSymbolElement *element, bool deleteIt)
{
    if (!element)
        return;
    if (element == m_visual.data()) {
        setVisual(nullptr, deleteIt);
    } else if (element == m_frame.data()) {
        setFrame(nullptr, deleteIt, false);
    } else if (auto *effect = qobject_cast<ZSymbolEffect *>(element)) {
        if (m_effect)
            m_effect->removeEffect(effect, deleteIt);
    }
}

void ZSymbol::updateVisualFrameEffect()
{
    ZAbstractSymbolElement::buildDisplayChain(this, m_visual.data(), m_frame.data(),
                                              m_effect.data());
}

ZAbstractSymbolElement *ZSymbol::finalDisplayElement() const
{
    return ZAbstractSymbolElement::finalDisplayElement(m_visual.data(), m_frame.data(),
                                                       m_effect.data());
}

// Page and hierarchy --------------------------------------------------------------------------

ZPage *ZSymbol::page() const
{
    return m_page.data();
}

// Records the page without telling it. A caller that wants the symbol moved uses setPage instead.
void ZSymbol::setPageField(ZPage *page)
{
    m_page = page;
}

// Leaves m_page alone: the page's appendSymbol and removeSymbol do the move, and setPageField is
// the one place here that writes the pointer.
void ZSymbol::setPage(ZPage *page)
{
    ZPage *current = m_page.data();
    if (page == current)
        return;
    if (page)
        page->appendSymbol(this);
    else
        current->removeSymbol(this, false);
}

// Lists the pages from the inside out: for a symbol on page B, where B is shown by a symbol on
// page A, the result is B, A. The visited set ends the walk if symbols and pages contain one
// another in a ring.
QList<ZPage *> ZSymbol::ancestors() const
{
    QList<ZPage *> pages;
    QSet<const ZSymbol *> visited;
    const ZSymbol *symbol = this;
    while (symbol && symbol->page() && !visited.contains(symbol)) {
        visited.insert(symbol);
        pages.append(symbol->page());
        symbol = symbol->page()->symbolParent();
    }
    return pages;
}

// The same walk as ancestors(), but it collects the symbols that show the pages, nearest first. It
// stops at a symbol already met or at this one, so the result holds neither duplicates nor the
// symbol itself.
QList<ZSymbol *> ZSymbol::ancestorSymbols() const
{
    QList<ZSymbol *> symbols;
    const ZSymbol *symbol = this;
    while (symbol && symbol->page()) {
        ZSymbol *above = symbol->page()->symbolParent();
        if (!above || above == this || symbols.contains(above))
            break;
        symbols.append(above);
        symbol = above;
    }
    return symbols;
}

ZNamable *ZSymbol::parentNamable() const
{
    return m_page.data();
}

QList<ZNamable *> ZSymbol::childrenNamable() const
{
    QList<ZNamable *> children;
    if (m_visual)
        children.append(m_visual.data());
    if (m_frame)
        children.append(m_frame.data());
    if (m_effect)
        children.append(m_effect.data());
    return children;
}

// State ---------------------------------------------------------------------------------------

void ZSymbol::setLocked(bool locked)
{
    if (locked == m_locked)
        return;
    m_locked = locked;
    emit lockedChanged();
    // A symbol locked while selected stays selected: the designer only refuses to add locked
    // symbols, and the user interface's lock action unselects everything itself.
}

bool ZSymbol::selected() const
{
    return isSelectedInDesigner(this);
}

void ZSymbol::setSelected(bool selected, bool clear)
{
    setSelectedInDesigner(this, selected, clear);
}

void ZSymbol::setExpand(bool expand)
{
    if (expand == m_expand)
        return;
    m_expand = expand;
    emit expandChanged();
    // The layer list of the page reloads.
    if (m_page)
        emit m_page->symbolChildrenChanged();
}

void ZSymbol::setFlagColor(const QColor &color)
{
    if (color == m_flagColor)
        return;
    m_flagColor = color;
    emit flagColorChanged();
}

QUrl ZSymbol::icon() const
{
    if (m_visual && zekraValid())
        return QUrl(ZTemplateSource::current().queryIcon(m_visual->guidTemplate()));
    return QUrl(QStringLiteral("qrc:/images/defaultSymbolIcon.png"));
}

void ZSymbol::setOpacityVs(double opacity)
{
    if (opacity == m_opacityVs)
        return;
    m_opacityVs = opacity;
    // The item's opacity is the product of two separate factors: 0.5 here and a focus opacity of
    // 0.4 give 0.2. Keeping them apart lets setFocusOpacity dim the item without altering
    // opacityVs or emitting its signal.
    setOpacity(m_opacityVs * m_focusOpacity);
    emit opacityVsChanged();
}

void ZSymbol::setFocusOpacity(double opacity)
{
    if (opacity == m_focusOpacity)
        return;
    m_focusOpacity = opacity;
    setOpacity(m_opacityVs * m_focusOpacity);
}

// On a page the symbol turns around the centre of its editor rectangle, although the item rotates
// around its top-left corner. The centre is mapped to the page before and after, and the position
// is shifted by the difference. A 100 x 100 symbol at (100, 100) turned from 0 to 90 degrees has
// its centre go from (150, 150) to (50, 150), so the position moves to (200, 100). Without a
// visual nothing happens; without a page there is no shift.
void ZSymbol::setRotationZ(double angle)
{
    if (angle == m_rotationZ || !m_visual)
        return;
    m_rotationZ = angle;
    ZPage *page = m_page.data();
    if (!page) {
        setRotation(angle);
    } else {
        const QPointF centre = editorRectOnSelf().center();
        const QPointF before = mapToItem(page, centre);
        setRotation(angle);
        bbxOnSelfUpdated();
        const QPointF after = mapToItem(page, centre);
        setPosition(position() + before - after);
    }
    emit rotationZChanged();
}

// Kinds ---------------------------------------------------------------------------------------

bool ZSymbol::is3DVisual() const
{
    return m_visual && m_visual->guidTemplate() == ZKnownTemplates::ThreeDVisual;
}

bool ZSymbol::isCanvas() const
{
    return m_visual && m_visual->guidTemplate() == ZKnownTemplates::CanvasVisual;
}

bool ZSymbol::isImageVisual() const
{
    return m_visual && m_visual->guidTemplate() == ZKnownTemplates::ImageVisual;
}

bool ZSymbol::isTextVisual() const
{
    if (!m_visual)
        return false;
    const QString guid = m_visual->guidTemplate();
    return std::any_of(std::begin(kTextGuids), std::end(kTextGuids),
                       [&guid](QLatin1String text) { return guid == text; });
}

bool ZSymbol::isPageVisual() const
{
    return m_visual && m_visual->isPage();
}

bool ZSymbol::isShapeVisual() const
{
    return isClass(m_visual.data(), "ZShape");
}

// False for a visual that is not an anchored line; a line without geometry counts as a single
// path.
bool ZSymbol::isSinglePathVisual() const
{
    auto *shape = dynamic_cast<ZAnchoredLine *>(m_visual.data());
    if (!shape)
        return false;
    ZGeometry *geometry = shape->geometry();
    if (!geometry)
        return true;
    const QPainterPath path = geometry->path();
    // Element 0 of a painter path is the move-to that opens it, so the scan starts at 1: a later
    // move-to begins a second subpath. An empty path counts as single.
    for (int i = 1; i < path.elementCount(); ++i) {
        if (path.elementAt(i).isMoveTo())
            return false;
    }
    return true;
}

bool ZSymbol::isShapeFrame() const
{
    return m_frame && m_frame->frameType() == ZSymbolFrame::FT_ShapeFrame;
}

bool ZSymbol::isPhotoFrame() const
{
    return m_frame && m_frame->frameType() == ZSymbolFrame::FT_PhotoFrame;
}

bool ZSymbol::isMaskFrame() const
{
    return m_frame && m_frame->frameType() == ZSymbolFrame::FT_MaskFrame;
}

// A frame rules out hit testing on the visual itself, and so does an effect that is both used and
// transforming. An unused effect does not count.
bool ZSymbol::supportedVisualHitTest() const
{
    if (m_frame)
        return false;
    if (!m_effect)
        return true;
    const QList<ZSymbolEffect *> effects = m_effect->effects();
    return std::none_of(effects.cbegin(), effects.cend(), [](const ZSymbolEffect *effect) {
        return effect->used() && effect->tranformational();
    });
}

// Geometry ------------------------------------------------------------------------------------

QRectF ZSymbol::editorRectOnSelf() const
{
    return m_visual ? m_visual->editorRect() : QRectF();
}

QRectF ZSymbol::editorRectOnParent() const
{
    ZPage *page = m_page.data();
    if (!page || !m_visual)
        return QRectF();
    const QRectF rect = editorRectOnSelf();
    // An unrotated rectangle is simply mapped to the page. A rotated one keeps its unrotated size
    // around the mapped centre: 200 x 100 turned by 90 degrees stays 200 x 100, where
    // mapRectToItem would give the enclosing box of 100 x 200.
    if (qFuzzyIsNull(m_rotationZ))
        return mapRectToItem(page, rect);
    QRectF box(QPointF(0, 0), rect.size());
    box.moveCenter(mapToItem(page, rect.center()));
    return box;
}

void ZSymbol::adjustEditorRectOnSelf(const QRectF &rect, bool editing)
{
    if (!m_visual)
        return;
    m_visual->adjustEditorRect(rect, editing);
    // The rectangle can change without x or y changing, so the signal is emitted here for
    // onBbxChanged to update the page.
    emit bbxChanged();
}

// Expresses a flip as a negative size that starts at the opposite edge: x 10 and width 100 become
// x 110 and width -100 with flipH.
QRectF ZSymbol::computeRestoreEditorRect(const QRectF &rect, bool flipH, bool flipV)
{
    QRectF restored = rect;
    if (flipH) {
        // QRectF::setX keeps the right edge and so changes the width, here to 0. The width
        // therefore has to be set afterwards, from the untouched rect; the same holds for setY and
        // the height.
        restored.setX(rect.x() + rect.width());
        restored.setWidth(-rect.width());
    }
    if (flipV) {
        restored.setY(rect.y() + rect.height());
        restored.setHeight(-rect.height());
    }
    return restored;
}

QRectF ZSymbol::bbxOnSelf() const
{
    const ZAbstractSymbolElement *top = finalDisplayElement();
    if (!top)
        return QRectF();
    // The box is that of the final display element, so a frame or an effect that ends the chain
    // sets it instead of the visual. It is mapped because that element can have its own place and
    // scale inside the symbol.
    return top->mapRectToItem(this, top->bbxOnSelf());
}

// With refreshing off on the page or on the symbol, neither the page's box nor the designer is
// updated. Otherwise the page goes first, so the designer finds its box already recomputed.
void ZSymbol::onBbxChanged()
{
    ZPage *page = m_page.data();
    if (!page || !page->useRefresh() || !useRefresh())
        return;
    page->bbxOnSelfUpdated();
    if (ZDesignSelection *designer = ZDesignSelection::installed())
        designer->symbolBoxChanged(this);
}

void ZSymbol::onZChanged()
{
    ZPage *page = m_page.data();
    if (page && page->useRefresh())
        emit page->symbolChildrenChanged();
}

// Stacking ------------------------------------------------------------------------------------

QList<double> ZSymbol::siblingZs() const
{
    QList<double> zs;
    if (!m_page)
        return zs;
    const QList<ZSymbol *> children = m_page->storedSymbols();
    for (const ZSymbol *child : children)
        zs.append(child->z());
    std::sort(zs.begin(), zs.end());
    return zs;
}

// One above the highest z: with 1, 2 and 5 the result is 6, also when this symbol is the one at 5.
double ZSymbol::topLayerZ() const
{
    const QList<double> zs = siblingZs();
    return zs.isEmpty() ? -1 : zs.last() + 1;
}

// With a lowest z of 2 the result is 1; with a lowest z of 0 it is -1.
double ZSymbol::bottomLayerZ() const
{
    const QList<double> zs = siblingZs();
    if (zs.isEmpty())
        return -1;
    // Halving keeps a positive z above 0; it would not move a z of 0 or below under itself.
    return zs.first() > 0 ? zs.first() * 0.5 : zs.first() - 1;
}

// Passes one neighbour by landing midway between the next two values above, so no sibling needs a
// new z. With 1, 2 and 4, a symbol at 1 gets 3; one at 2 has a single value above it, takes 4 + 1
// as the far end and gets 4.5.
double ZSymbol::upLayerZ() const
{
    const QList<double> zs = siblingZs();
    if (zs.isEmpty())
        return -1;
    const int n = zs.size();
    const int i = zs.indexOf(z());
    // A symbol that is already on top, or is not among the page's stored symbols, keeps its z.
    if (i < 0 || i == n - 1)
        return z();
    const double next = i + 2 < n ? zs.at(i + 2) : zs.at(i + 1) + 1;
    return (zs.at(i + 1) + next) / 2;
}

// The mirror of upLayerZ: with 1, 2 and 4, a symbol at 4 gets 1.5.
double ZSymbol::downLayerZ() const
{
    const QList<double> zs = siblingZs();
    if (zs.isEmpty())
        return -1;
    const int i = zs.indexOf(z());
    if (i <= 0)
        return z();
    // With a single value beneath, the far end is 0 if that value is positive, which keeps the
    // result above 0: with 1 and 2, a symbol at 2 gets 0.5. Otherwise it is one lower: with -2 and
    // 3, a symbol at 3 gets -2.5.
    double below = 0;
    if (i >= 2)
        below = zs.at(i - 2);
    else if (zs.first() <= 0)
        below = zs.first() - 1;
    return (zs.at(i - 1) + below) / 2;
}

// Line anchors --------------------------------------------------------------------------------

QList<ZSymbol *> ZSymbol::anchorAndAnchored() const
{
    QList<ZSymbol *> linked;
    ZPage *page = m_page.data();
    if (!page)
        return linked;
    // Skips a free end, which is null, and a symbol met twice, such as one that holds both ends of
    // the same line.
    const auto addOnce = [&linked](ZSymbol *symbol) {
        if (symbol && !linked.contains(symbol))
            linked.append(symbol);
    };
    const QList<ZSymbol *> siblings = page->storedSymbols();
    for (ZSymbol *sibling : siblings) {
        const auto *line = dynamic_cast<const ZAnchoredLine *>(sibling->visual());
        if (line && (line->beginAnchor() == this || line->endAnchor() == this))
            addOnce(sibling);
    }
    if (const auto *line = dynamic_cast<const ZAnchoredLine *>(m_visual.data())) {
        addOnce(line->beginAnchor());
        addOnce(line->endAnchor());
    }
    return linked;
}

// Files and copies ----------------------------------------------------------------------------

ZGrabObject *ZSymbol::clone() const
{
    QJsonObject json;
    // Writing leaves the symbol as it is; onSerialize serves both directions.
    if (!const_cast<ZSymbol *>(this)->onSerialize(json, false))
        return nullptr;
    // The scoped pointer deletes a copy that fails to read. On success the copy is on no page yet,
    // and the caller places it.
    QScopedPointer<ZSymbol> copy(new ZSymbol());
    if (!copy->onSerialize(json, true))
        return nullptr;
    return copy.take();
}

ZGrabObject *ZSymbol::createCompatibleInstance() const
{
    return new ZSymbol();
}

bool ZSymbol::usedResources(QSet<QUrl> &urls)
{
    // The elements an editor holds for an edit are saved with the symbol, and so are their
    // files.
    const auto [frame, group] = elementsOf(this);
    if (m_visual)
        m_visual->usedResources(urls);
    if (frame)
        frame->usedResources(urls);
    if (group) {
        const QList<ZSymbolEffect *> effects = group->effects();
        for (ZSymbolEffect *effect : effects)
            effect->usedResources(urls);
    }
    return true;
}

// Prepares the parts the symbol holds itself. Unlike usedResources, it does not visit those an
// editor or another holder has taken over.
void ZSymbol::beforeGrabImage()
{
    if (m_visual)
        m_visual->beforeGrabImage();
    if (m_frame)
        m_frame->beforeGrabImage();
    if (m_effect) {
        const QList<ZSymbolEffect *> effects = m_effect->effects();
        for (ZSymbolEffect *effect : effects)
            effect->beforeGrabImage();
    }
}

bool ZSymbol::saveToUrl(const QUrl &url, int format, bool compressed)
{
    return zss::saveToCompressFile(this, url, format, compressed, -1, -1);
}

bool ZSymbol::loadFromUrl(const QUrl &url, bool compressed)
{
    return zss::loadIndex(url, compressed, -1, -1,
                          [this](QJsonObject &json) { return onSerialize(json, true); });
}

QString ZSymbol::name() const
{
    const QString stored = storedName();
    // An unnamed symbol answers with its template's name, but the stored name stays empty, so the
    // answer follows the visual when that is replaced.
    if (stored.isEmpty() && m_visual && zekraValid())
        return ZTemplateSource::current().queryName(m_visual->guidTemplate());
    return stored;
}

void ZSymbol::onNameChanged()
{
    ZGrabObject::onNameChanged();
}

bool ZSymbol::onSerialize(QJsonObject &json, bool load)
{
    if (!ZGrabObject::onSerialize(json, load))
        return false;
    if (load) {
        loadElements(json);
        return true;
    }

    json.insert(QStringLiteral("lock"), m_locked);
    json.insert(QStringLiteral("expand"), m_expand);
    json.insert(QStringLiteral("flagColor"), m_flagColor.name(QColor::HexArgb));

    // While an editor holds the frame or the effect group for an edit, they are still part of
    // the symbol: a save, copy or undo snapshot taken then must not lose them.
    const auto [frame, group] = elementsOf(this);

    bool written = true;
    // The call stands before the && so that it runs even after an earlier failure. With the
    // operands swapped, one part that fails to save would keep the later ones out of the JSON.
    if (m_visual)
        written = m_visual->saveGrabobject(QStringLiteral("visual"), json) && written;
    if (frame)
        written = frame->saveGrabobject(QStringLiteral("frame"), json) && written;
    // An empty group is left out, and reading without the key sets no group.
    if (group && !group->isEmpty()) {
        QJsonArray effects;
        const QList<ZSymbolEffect *> list = group->effects();
        for (ZSymbolEffect *effect : list) {
            QJsonObject object;
            written = effect->onSerialize(object, false) && written;
            effects.append(object);
        }
        json.insert(QStringLiteral("effect"), effects);
    }
    json.insert(QStringLiteral("item_attributes"), itemPropertiesToJson(this));
    return written;
}

// lock and expand go straight into the members, so reading emits neither lockedChanged nor
// expandChanged, and a missing key keeps the current value. A missing or invalid flagColor falls
// back to the default colour instead.
void ZSymbol::loadElements(QJsonObject &json)
{
    const QJsonValue lock = json.value(QLatin1String("lock"));
    if (lock.isBool())
        m_locked = lock.toBool();
    const QJsonValue expand = json.value(QLatin1String("expand"));
    if (expand.isBool())
        m_expand = expand.toBool();
    const QJsonValue flag = json.value(QLatin1String("flagColor"));
    QColor color;
    if (flag.isString())
        color.setNamedColor(flag.toString());
    m_flagColor = color.isValid() ? color : defaultFlagColor();

    // The visual and the item size come first: the frame and the effects are tested against
    // the size limit.
    const QJsonValue visualValue = json.value(QLatin1String("visual"));
    if (visualValue.isObject()) {
        QJsonObject object = visualValue.toObject();
        ZGrabObject *loaded = ZGrabObject::loadFromJson(object);
        auto *visual = qobject_cast<ZSymbolVisual *>(loaded);
        if (loaded && !visual)
            ZGrabObject::discardLoaded(loaded, object);
        // An object of another class gives null here, so the symbol loses the visual it had.
        // Without a "visual" object in the JSON the current one stays.
        setVisual(visual, false);
    }
    const QJsonValue attributes = json.value(QLatin1String("item_attributes"));
    if (attributes.isObject())
        jsonToItemProperties(this, attributes.toObject());

    const QJsonValue frameValue = json.value(QLatin1String("frame"));
    if (frameValue.isObject()) {
        QJsonObject object = frameValue.toObject();
        ZGrabObject *loaded = ZGrabObject::loadFromJson(object);
        auto *frame = qobject_cast<ZSymbolFrame *>(loaded);
        if (loaded && !frame)
            ZGrabObject::discardLoaded(loaded, object);
        // A frame the size limit refuses has no other owner.
        if (!setFrame(frame, false, false))
            delete frame;
    }

    const QJsonValue effectValue = json.value(QLatin1String("effect"));
    if (effectValue.isArray()) {
        // The group is filled before the symbol takes it, so the display chain is rebuilt and
        // effectChanged emitted once, not for every effect.
        auto *group = new ZSymbolEffectGroup();
        const QJsonArray effects = effectValue.toArray();
        for (const QJsonValue &value : effects) {
            if (!value.isObject())
                continue;
            QJsonObject object = value.toObject();
            ZGrabObject *loaded = ZGrabObject::loadFromJson(object);
            auto *effect = qobject_cast<ZSymbolEffect *>(loaded);
            // Deletes loaded and not effect, because effect is null for an object of another
            // class. Deleting a null pointer does nothing when loading failed.
            if (!effect || !group->appendEffect(effect))
                delete loaded;
        }
        if (!setEffect(group, false))
            deleteGroup(group);
    }
}

namespace {

// The position of a symbol whose "rotationZ" an edit sets: before the edit and after its first
// redo.
class ZTurnEditState : public ZPropertyEditState
{
public:
    // setRotationZ also moves the symbol, and working the position out again on each undo and redo
    // could let rounding add up. The state therefore stores the positions and puts them back
    // exactly.
    explicit ZTurnEditState(ZSymbol *symbol) : m_symbol(symbol), m_before(symbol->position()) { }

    void redone(bool) override
    {
        ZSymbol *symbol = m_symbol.data();
        if (!symbol)
            return;
        // The first redo finds no stored position and records the one the turn produced. Later
        // ones restore it first, so reading it again leaves it as it was.
        if (m_afterKnown)
            ZItemPlacement::setPositionExactly(symbol, m_after);
        m_after = symbol->position();
        m_afterKnown = true;
    }
    void undone() override
    {
        if (ZSymbol *symbol = m_symbol.data())
            ZItemPlacement::setPositionExactly(symbol, m_before);
    }
    void merged(const ZPropertyEditState &newer) override
    {
        if (const auto *turn = dynamic_cast<const ZTurnEditState *>(&newer)) {
            // Only the end position is taken over; m_before stays that of the older edit. Turns
            // from 0 to 10 and from 10 to 20 degrees, once merged, undo to the position held at 0.
            m_after = turn->m_after;
            m_afterKnown = turn->m_afterKnown;
        }
    }

private:
    QPointer<ZSymbol> m_symbol;
    QPointF m_before;
    QPointF m_after;
    bool m_afterKnown = false;
};

} // namespace

// rotationZ gets a state of its own because its setter also changes the position, which undoing
// the value alone would not restore exactly.
std::unique_ptr<ZPropertyEditState> ZSymbol::propertyEditState(const QByteArray &property)
{
    if (property == "rotationZ")
        return std::make_unique<ZTurnEditState>(this);
    return ZGrabObject::propertyEditState(property);
}

QObject *ZSymbol::renderVisual() const
{
    return visual();
}

int ZSymbol::renderEffectCount() const
{
    return m_effect ? m_effect->count() : 0;
}
