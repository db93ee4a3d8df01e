/*
 * Runs the on-page edit of one element: installing looks up the symbol of the target visual and
 * decides what to take off it, and uninstalling gives it back. Taken elements sit in m_saved, and
 * a list shared by the editors names those that hold something, so that a symbol can find the
 * editor with its parts. An editor joins the list only after taking something and leaves it in
 * restoreSavedElements, which install, uninstall and destruction share.
 */
#include "document/ZEditor.h"

#include "document/ZEditable.h"
#include "document/ZKnownTemplates.h"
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
    // The list owns nothing, so an editor has to leave it before it is destroyed.
    static QList<ZEditor *> editors;
    return editors;
}

bool isTextVisual(const ZSymbolVisual *visual)
{
    static const QStringList guids = { QString(ZKnownTemplates::PlainTextVisual),
                                       QString(ZKnownTemplates::TextShape),
                                       QString(ZKnownTemplates::TextVisual) };
    return guids.contains(visual->guidTemplate());
}

bool isTransforming(const ZSymbolEffectGroup *group)
{
    const QList<ZSymbolEffect *> effects = group->effects();
    for (const ZSymbolEffect *effect : effects) {
        // An effect that is not in use does not count; a single used one that transforms is
        // enough.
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
    // retargetTool stores the new target before the signal goes out, so listeners already read the
    // new one. It compares template GUIDs, so setGuidTemplate has to run before the first element
    // is set.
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
        // The point is mapped into each child's own coordinates, so a moved, scaled or rotated
        // child is tested correctly.
        if (child->contains(mapToItem(child, point)))
            return true;
    }
    return false;
}

ZSymbolEffectGroup *ZEditor::savedEffectGroup() const
{
    return m_saved.effectGroup();
}

ZSymbolFrame *ZEditor::savedFrame() const
{
    return m_saved.frame();
}

ZSymbol *ZEditor::savedSymbol() const
{
    return m_saved.symbol();
}

ZEditor *ZEditor::editorHoldingElementsOf(const ZSymbol *symbol)
{
    if (!symbol)
        return nullptr;
    const QList<ZEditor *> editors = holdingEditors();
    for (ZEditor *editor : editors) {
        // The symbol is remembered even when nothing was taken off it, so a matching symbol alone
        // is not enough.
        if (editor->m_saved.symbol() == symbol && editor->m_saved.holdsAny())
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
        // Set before anything is taken, and also when nothing will be: onUninstall needs the
        // symbol to hide a frame shown below.
        m_saved.setSymbol(symbol);
        if (group && (transforming || text))
            m_saved.takeEffectGroup(group, this);
        ZSymbolFrame *frame = symbol->frame();
        if (frame && frame->frameType() != ZSymbolFrame::FT_RectangleFrame &&
            (transforming || text))
            m_saved.takeFrame(frame, this, true);
        frame = symbol->frame();
        // Reached with a group that stayed on the symbol, for example a plain shape under an
        // effect that does not transform. m_frameShown marks that the frame was hidden before, so
        // a frame that was visible anyway is left alone on uninstall.
        if (frame && !m_saved.frame() && group && !m_saved.effectGroup() && !frame->visibleVs()) {
            frame->setVisibleVs(true);
            m_frameShown = true;
        }
        if (m_saved.holdsAny())
            holdingEditors().append(this);
    }
    ZTool::onInstall(view);
}

void ZEditor::onUninstall(ZExplorer *view)
{
    ZTool::onUninstall(view);
    // What was taken or shown belongs to the symbol it came from, whatever the target is now.
    ZSymbol *symbol = m_saved.symbol();
    // The frame stays visible when the symbol lost its effect group during the edit.
    if (symbol && m_frameShown && symbol->effect() && symbol->frame())
        symbol->frame()->setVisibleVs(false);
    m_frameShown = false;
    restoreSavedElements();
}

void ZEditor::restoreSavedElements()
{
    // Leaving the list first means editorHoldingElementsOf no longer finds this editor while the
    // elements go back.
    holdingEditors().removeAll(this);
    m_saved.giveBack();
}

#include "moc_ZEditor.cpp"
