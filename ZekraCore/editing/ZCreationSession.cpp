/*
 * Runs the drawing of one new symbol, from the moment a creator becomes current until the result
 * joins the document. follow() places an empty pending symbol on the page and listens to the
 * creator; step signals then shape its visual in place, outside the undo history. The complete
 * signal ends the session's ownership, either passing the symbol to the history as an added symbol
 * or deleting it. After that, further signals are ignored until follow() supplies a new pending
 * symbol.
 */
#include "editing/ZCreationSession.h"

#include "document/ZDesignSelection.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/ZTemplateSource.h"
#include "document/ZTool.h"
#include "editing/ZHistory.h"
#include "runtime/Globals.h"
#include "runtime/ZekraCore.h"
#include "view/ZCreator.h"
#include "view/ZExplorer.h"
#include "visuals/ZShape.h"

#include <QVariantMap>

ZCreationSession::ZCreationSession(ZDesignSelection &designer, QObject *parent)
    : QObject(parent), m_designer(designer)
{ }

ZCreationSession::~ZCreationSession()
{
    delete m_pendingSymbol.data();
}

void ZCreationSession::follow(ZCreator *creator, ZPage *page)
{
    // Dropping the previous creation first keeps signals from being connected twice and the old
    // pending symbol from leaking. With a null creator or page, the session stays idle.
    release();
    m_creator = creator;
    if (!creator || !page)
        return;
    connect(creator, &ZCreator::completeCreate, this, &ZCreationSession::onComplete);
    connect(creator, &ZCreator::stepCreate, this, &ZCreationSession::onStep);
    // Shown above every symbol while it is drawn, but not one of the page's children.
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setParentItem(page);
    symbol->setZ(page->topLayerZ());
    m_pendingSymbol = symbol;
}

void ZCreationSession::release()
{
    if (ZCreator *creator = m_creator.data()) {
        disconnect(creator, &ZCreator::completeCreate, this, &ZCreationSession::onComplete);
        disconnect(creator, &ZCreator::stepCreate, this, &ZCreationSession::onStep);
    }
    m_creator = nullptr;
    if (ZSymbol *symbol = m_pendingSymbol.data()) {
        m_pendingSymbol = nullptr;
        symbol->setParentItem(nullptr);
        delete symbol;
    }
}

ZSymbolVisual *ZCreationSession::createPendingVisual(const QVariant &args)
{
    // Needs a creator and a pending symbol, which both callers check. When the template yields no
    // visual the symbol stays empty, so the next step tries again.
    ZSymbolVisual *visual = ZTemplateSource::createSymbolVisual(m_creator->guidTemplate(), args);
    if (!visual)
        return nullptr;
    m_pendingSymbol->setVisual(visual, false);
    m_creator->setEditable(visual);
    return visual;
}

void ZCreationSession::onStep(const QVariant &args)
{
    if (!m_pendingSymbol || !m_creator)
        return;
    ZSymbolVisual *visual = m_pendingSymbol->visual();
    if (!visual)
        visual = createPendingVisual(args);
    if (!visual)
        return;
    if (auto *shape = qobject_cast<ZShape *>(visual))
        shape->stepCreate(args);
    visual->setArgs(args);
}

void ZCreationSession::onComplete(const QVariant &args)
{
    ZSymbol *symbol = m_pendingSymbol.data();
    // Guarded copies, because the calls below may destroy these objects or clear m_creator before
    // their last use.
    QPointer<ZCreator> creator = m_creator.data();
    if (!symbol || !creator)
        return;
    QPointer<ZSymbolVisual> visual = symbol->visual();
    // A creation that completes without any earlier step gets its visual here.
    if (!visual)
        visual = createPendingVisual(args);
    // The symbol stays unnamed: the page names it by its kind when it joins ("形状3").
    if (visual)
        visual->setArgs(args);

    // The symbol leaves the session: to the history, or deleted when it shows nothing.
    m_pendingSymbol = nullptr;
    symbol->setParentItem(nullptr);
    ZPage *page = m_designer.designPage();
    QPointer<ZSymbol> added;
    if (visual && page) {
        history().addSymbol(page, symbol);
        added = symbol;
    } else {
        delete symbol;
    }

    // The selection tool becomes current.
    if (g_selector)
        g_selector->setIsUsing(true);
    if (added)
        m_designer.select(static_cast<QObject *>(added.data()), true);
    if (auto *shape = qobject_cast<ZShape *>(visual.data()))
        shape->completeCreate(args);

    // Comes after the switch to the selection tool, which would otherwise override it:
    // {"repeatTool": true} makes the creator current again, while false or no entry leaves the
    // selection tool.
    const QVariantMap map = args.toMap();
    if (creator && map.contains(QStringLiteral("repeatTool")) &&
        map.value(QStringLiteral("repeatTool")).toBool())
        explorer()->setCurrentTool(creator.data());
}
