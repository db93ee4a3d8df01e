#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZGradient.h"
#include "runtime/ZGradientModel.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>

// The part that the commands adding a stop to a gradient model and taking one out share: the
// model, the stop, and whether the command holds the stop out of every model's list. While it
// does, the stop is the command's, which deletes it in its destructor; a stop in the list
// belongs to the model.
class ZEKRACORE_EXPORT ZGradientStopCommand : public ZUndoCommand
{
public:
    ~ZGradientStopCommand() override
    {
        if (m_out)
            delete m_stop.data();
    }

protected:
    // out: stop is outside the model when the command is made (a new stop the first redo
    // adds), so the command owns it until it is put in.
    ZGradientStopCommand(ZGradientModel *model, ZGradient *stop, bool out)
        : m_model(model), m_stop(stop), m_out(out)
    { }

    // Takes the stop out of the model when the model still lists it, then sets the done flag
    // to done. Nothing at all when the model or the stop is gone.
    void takeOut(bool done)
    {
        if (!ZCommandMerge::alive(m_model, m_stop))
            return;
        if (m_model->gradientList().contains(m_stop.data())) {
            m_model->removeGradient(m_stop.data(), false);
            m_out = true;
        }
        m_done = done;
    }
    // Puts a stop the command holds back into the model (which re-sorts), then sets the done
    // flag to done. Nothing at all when the model or the stop is gone.
    void putBack(bool done)
    {
        if (!ZCommandMerge::alive(m_model, m_stop))
            return;
        if (m_out) {
            m_model->addGradient(m_stop.data());
            m_out = false;
        }
        m_done = done;
    }

    QPointer<ZGradientModel> m_model;
    QPointer<ZGradient> m_stop;

private:
    bool m_out;
};
