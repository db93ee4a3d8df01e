/*
 * Turns a list of position and colour pairs into gradient stops and swaps the whole stop list of a
 * background's gradient model. The constructor copies the model's present stops, and redo and undo
 * both go through apply() with the new or the old list. The model is looked up from the background
 * on each use and not stored, so nothing happens when the lookup fails.
 */
#include "editing/Commands/CommonEditCommands/ZModifyBackgroundGradientCommand.h"

#include "document/ZBackground.h"
#include "runtime/ZGradient.h"
#include "runtime/ZGradientModel.h"

#include <QColor>
#include <QMetaType>
#include <QSignalBlocker>
#include <QVariantList>

#include <cmath>

ZModifyBackgroundGradientCommand::ZModifyBackgroundGradientCommand(ZBackground *background,
                                                                   const QVariant &colours,
                                                                   ZMergeId mergeId)
    : m_background(background), m_new(toGradientStops(colours)), m_mergeId(mergeId)
{
    setText(QStringLiteral("修改背景渐变"));
    if (ZGradientModel *model = gradientModel()) {
        const QList<ZGradient *> stops = model->gradientList();
        // Positions and colours are copied, not the stop pointers, because apply() clears the
        // model before it fills it again.
        for (const ZGradient *stop : stops)
            m_old.append(QGradientStop(stop->position(), stop->color()));
    }
}

ZModifyBackgroundGradientCommand::~ZModifyBackgroundGradientCommand() = default;

ZGradientModel *ZModifyBackgroundGradientCommand::gradientModel() const
{
    ZBackground *background = m_background.data();
    if (!background || background->guidTemplate() != gradientBackgroundGuid())
        return nullptr;
    QObject *attributes = background->attribute();
    if (!attributes)
        return nullptr;
    // A missing property gives an invalid variant, which fails the type test below like a value
    // that is no QObject pointer. The cast at the end turns an object of another class into null
    // as well.
    const QVariant value = attributes->property("gradientModel");
    if (!(QMetaType::typeFlags(value.userType()) & QMetaType::PointerToQObject))
        return nullptr;
    return qobject_cast<ZGradientModel *>(value.value<QObject *>());
}

QGradientStops ZModifyBackgroundGradientCommand::toGradientStops(const QVariant &colours)
{
    QGradientStops stops;
    if (!colours.canConvert<QVariantList>())
        return stops;
    const QVariantList elements = colours.toList();
    // The order of the input is kept. For example, [[0.5, red], [1], [0, blue]] gives two stops,
    // at 0.5 and then at 0; the middle element is dropped for having one entry.
    for (const QVariant &element : elements) {
        if (!element.canConvert<QVariantList>())
            continue;
        const QVariantList entries = element.toList();
        if (entries.size() != 2)
            continue;
        const double position = entries.first().toDouble();
        if (!std::isfinite(position))
            continue;
        // An entry that does not convert to a colour gives an invalid QColor, and its stop is
        // kept.
        stops.append(QGradientStop(position, entries.last().value<QColor>()));
    }
    return stops;
}

void ZModifyBackgroundGradientCommand::apply(const QGradientStops &stops)
{
    ZGradientModel *model = gradientModel();
    if (!model)
        return;
    {
        // The blocker must end with this inner block: if it still lived at the emit below, that
        // signal would be blocked too and views would miss the change.
        const QSignalBlocker blocker(model);
        model->clearGradients();
        for (const QGradientStop &stop : stops)
            model->addGradient(stop.first, stop.second);
    }
    emit model->gradientsChanged();
}

void ZModifyBackgroundGradientCommand::undo()
{
    if (!ZCommandMerge::alive(m_background))
        return;
    m_done = false;
    apply(m_old);
}

void ZModifyBackgroundGradientCommand::redo()
{
    if (!ZCommandMerge::alive(m_background))
        return;
    m_done = true;
    apply(m_new);
}

bool ZModifyBackgroundGradientCommand::mergeWith(const QUndoCommand *other)
{
    const auto *newer = ZCommandMerge::as<ZModifyBackgroundGradientCommand>(other);
    if (!newer || !ZCommandMerge::sameTarget(m_background, newer->m_background) ||
        !ZCommandMerge::sameEdit(m_mergeId, newer->m_mergeId))
        return false;
    m_new = newer->m_new;
    return true;
}
