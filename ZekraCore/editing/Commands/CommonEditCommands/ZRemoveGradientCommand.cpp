#include "editing/Commands/CommonEditCommands/ZRemoveGradientCommand.h"

#include "runtime/ZGradient.h"
#include "runtime/ZGradientModel.h"

ZRemoveGradientCommand::ZRemoveGradientCommand(ZGradientModel *model, int index)
    : m_model(model), m_stop(model ? model->gradientAt(index) : nullptr)
{
    setText(QStringLiteral("删除渐变色标"));
}

ZRemoveGradientCommand::~ZRemoveGradientCommand()
{
    if (m_takenOut)
        delete m_stop.data();
}

void ZRemoveGradientCommand::undo()
{
    if (!ZCommandMerge::alive(m_model, m_stop))
        return;
    if (m_takenOut) {
        m_model->addGradient(m_stop.data());
        m_takenOut = false;
    }
    m_done = false;
}

void ZRemoveGradientCommand::redo()
{
    if (!ZCommandMerge::alive(m_model, m_stop))
        return;
    // Only a stop that is still listed is taken (and so owned).
    if (m_model->gradientList().contains(m_stop.data())) {
        m_model->removeGradient(m_stop.data(), false);
        m_takenOut = true;
    }
    m_done = true;
}
