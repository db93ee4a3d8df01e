/*
 * Holds what a drawing tool needs from installation to removal. Installing clears the selection,
 * and uninstalling drops the element being created, while the template GUID, parameter and option
 * stay for the next use.
 */
#include "view/ZCreator.h"

#include "document/ZDesignSelection.h"
#include "document/ZEditable.h"
#include "runtime/Globals.h"
#include "view/ZCreatorOption.h"

ZCreator::ZCreator(QQuickItem *parent) : ZTool(parent) { }

ZCreator::ZCreator(const QString &name, QQuickItem *parent) : ZTool(name, parent) { }

ZCreator::~ZCreator() = default;

void ZCreator::setParameter(const QVariant &parameter)
{
    m_parameter = parameter;
}

ZEditable *ZCreator::editable() const
{
    return m_editable.data();
}

void ZCreator::setEditable(ZEditable *editable)
{
    if (m_editable == editable)
        return;
    m_editable = editable;
}

ZCreatorOption *ZCreator::option() const
{
    return m_option.data();
}

void ZCreator::setOption(ZCreatorOption *option)
{
    // An option deleted meanwhile already reads as null, so setting null then emits no signal.
    if (m_option == option)
        return;
    m_option = option;
    emit optionChanged();
}

bool ZCreator::useRightButton()
{
    return true;
}

void ZCreator::onInstall(ZExplorer *view)
{
    ZTool::onInstall(view);
    // A creator installed before the core started has no selection to clear.
    if (ZDesignSelection *design = ZDesignSelection::installed())
        design->unselectAll();
}

void ZCreator::onUninstall(ZExplorer *view)
{
    ZTool::onUninstall(view);
    // Only the reference is dropped; without this, the next installation would start with the
    // previous element.
    m_editable = nullptr;
}
