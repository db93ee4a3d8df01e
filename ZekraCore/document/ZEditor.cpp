#include "document/ZEditor.h"

#include "document/ZEditable.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"

#include <QList>

namespace {

// Editors that hold elements taken off a symbol.
QList<ZEditor *> &holdingEditors()
{
    static QList<ZEditor *> editors;
    return editors;
}

bool isTextVisual(const ZSymbolVisual *visual)
{
    static const QStringList guids = { QStringLiteral("C29DAF42-83A3-476C-A223-F73BD5062D91"),
                                       QStringLiteral("E177B410-8950-48FC-9A32-C8E0DCA9D385"),
                                       QStringLiteral("E3A8277A-EA47-455C-91CC-009E17A5B036") };
    return guids.contains(visual->guidTemplate());
}

bool isTransforming(const ZSymbolEffectGroup *group)
{
    const QList<ZSymbolEffect *> effects = group->effects();
    for (const ZSymbolEffect *effect : effects) {
        if (effect->used() && effect->tranformational())
            return true;
    }
    return false;
}

} // namespace

ZEditor::ZEditor(QQuickItem *parent) : ZTool(parent) { }

ZEditor::ZEditor(const QString &name, QQuickItem *parent) : ZTool(name, parent)
{
    setObjectName(name);
}

ZEditor::~ZEditor()
{
    restoreSavedElements();
    holdingEditors().removeAll(this);
}

void ZEditor::setGuidTemplate(const QString &guid)
{
    if (guid == m_guidTemplate)
        return;
    m_guidTemplate = guid;
    emit guidTemplateChanged();
}

ZEditable *ZEditor::target() const
{
    return m_target.data();
}

void ZEditor::setTarget(ZEditable *element)
{
    if (ZEditable::retargetTool(m_target, element, m_guidTemplate))
        emit targetChanged();
}

QObject *ZEditor::currentValue() const
{
    return m_target ? m_target->attribute() : nullptr;
}

bool ZEditor::isPointOnTarget(double x, double y) const
{
    if (!m_target)
        return false;
    const QPointF point(x, y);
    const QList<QQuickItem *> children = m_target->childItems();
    for (QQuickItem *child : children) {
        if (child->contains(mapToItem(child, point)))
            return true;
    }
    return false;
}

ZSymbolEffectGroup *ZEditor::savedEffectGroup() const
{
    return m_savedEffectGroup.data();
}

ZSymbolFrame *ZEditor::savedFrame() const
{
    return m_savedFrame.data();
}

ZSymbol *ZEditor::savedSymbol() const
{
    return m_savedSymbol.data();
}

ZEditor *ZEditor::editorHoldingElementsOf(const ZSymbol *symbol)
{
    if (!symbol)
        return nullptr;
    const QList<ZEditor *> editors = holdingEditors();
    for (ZEditor *editor : editors) {
        if (editor->m_savedSymbol.data() == symbol &&
            (editor->m_savedEffectGroup || editor->m_savedFrame))
            return editor;
    }
    return nullptr;
}

void ZEditor::onInstall(ZExplorer *view)
{
    // A second installation without uninstalling first gives back what the first one took.
    restoreSavedElements();
    m_frameShown = false;
    ZSymbolVisual *visual = qobject_cast<ZSymbolVisual *>(m_target.data());
    ZSymbol *symbol = visual ? visual->symbolParent() : nullptr;
    if (symbol) {
        const bool text = isTextVisual(visual);
        ZSymbolEffectGroup *group = symbol->effect();
        const bool transforming = group && isTransforming(group);
        m_savedSymbol = symbol;
        if (group && (transforming || text)) {
            symbol->setEffect(nullptr, false);
            m_groupOwner = group->parent();
            group->setParent(this);
            m_savedEffectGroup = group;
        }
        ZSymbolFrame *frame = symbol->frame();
        if (frame && frame->frameType() != ZSymbolFrame::FT_RectangleFrame &&
            (transforming || text)) {
            symbol->setFrame(nullptr, false, true);
            m_frameOwner = frame->parent();
            frame->setParent(this);
            m_savedFrame = frame;
        }
        frame = symbol->frame();
        if (frame && !m_savedFrame && group && !m_savedEffectGroup && !frame->visibleVs()) {
            frame->setVisibleVs(true);
            m_frameShown = true;
        }
        if (m_savedEffectGroup || m_savedFrame)
            holdingEditors().append(this);
    }
    ZTool::onInstall(view);
}

void ZEditor::onUninstall(ZExplorer *view)
{
    ZTool::onUninstall(view);
    // What was taken or shown belongs to the symbol it came from, whatever the target is now.
    ZSymbol *symbol = m_savedSymbol.data();
    if (symbol && m_frameShown && symbol->effect() && symbol->frame())
        symbol->frame()->setVisibleVs(false);
    m_frameShown = false;
    restoreSavedElements();
}

void ZEditor::restoreSavedElements()
{
    holdingEditors().removeAll(this);
    ZSymbol *symbol = m_savedSymbol.data();
    ZSymbolEffectGroup *group = m_savedEffectGroup.data();
    ZSymbolFrame *frame = m_savedFrame.data();
    m_savedSymbol = nullptr;
    m_savedEffectGroup = nullptr;
    m_savedFrame = nullptr;
    const QPointer<QObject> groupOwner = m_groupOwner;
    const QPointer<QObject> frameOwner = m_frameOwner;
    m_groupOwner = nullptr;
    m_frameOwner = nullptr;

    if (!symbol) {
        // The symbol is gone: nobody else will take its elements.
        delete group;
        delete frame;
        return;
    }
    // The group goes back before the frame; putting back what was taken is never refused.
    if (group) {
        group->setParent(groupOwner ? groupOwner.data() : symbol);
        symbol->restoreEffect(group);
    }
    if (frame) {
        frame->setParent(frameOwner ? frameOwner.data() : symbol);
        symbol->restoreFrame(frame);
    }
}

#include "moc_ZEditor.cpp"
