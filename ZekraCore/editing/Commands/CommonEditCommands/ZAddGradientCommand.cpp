#include "editing/Commands/CommonEditCommands/ZAddGradientCommand.h"

#include "runtime/ZGradient.h"
#include "runtime/ZGradientModel.h"

#include <cmath>

ZAddGradientCommand::ZAddGradientCommand(ZGradientModel *model, double position,
                                         const QColor &colour)
    : m_model(model)
{
    setText(QStringLiteral("添加渐变色标"));
    if (std::isfinite(position))
        m_stop = new ZGradient(position, colour);
}

ZAddGradientCommand::~ZAddGradientCommand()
{
    // A stop in the list belongs to the model (which deletes it with itself); one that was
    // taken out by another command belongs to that command.
    if (m_owned)
        delete m_stop.data();
}

void ZAddGradientCommand::undo()
{
    if (!ZCommandMerge::alive(m_model, m_stop))
        return;
    if (m_model->gradientList().contains(m_stop.data())) {
        m_model->removeGradient(m_stop.data(), false);
        m_owned = true;
    }
    m_done = false;
}

void ZAddGradientCommand::redo()
{
    if (!ZCommandMerge::alive(m_model, m_stop))
        return;
    if (m_owned) {
        m_model->addGradient(m_stop.data());
        m_owned = false;
    }
    m_done = true;
}
