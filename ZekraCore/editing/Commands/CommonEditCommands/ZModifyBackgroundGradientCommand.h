#pragma once

#include "document/ZKnownTemplates.h"
#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QGradientStops>
#include <QPointer>
#include <QString>
#include <QVariant>

class ZBackground;
class ZGradientModel;

// Replaces the whole stop list of the gradient background (the background template whose
// attribute object holds the stops in its property "gradientModel"). The list is rebuilt with
// the model's signals blocked and announced with one gradientsChanged, so views update once.
//
// Merges (ZCommandId::BackgroundGradient) with a newer command on the same background that
// carries the same merge id, when that id is not kNoMergeId; a merged command keeps its
// first old stops.
class ZEKRACORE_EXPORT ZModifyBackgroundGradientCommand : public ZUndoCommand
{
public:
    // The template GUID of the gradient background.
    static QString gradientBackgroundGuid() { return ZKnownTemplates::GradientBackground; }

    // colours is read by toGradientStops; the old stops are read now from the background's
    // model. A background of another template has no model: the command changes nothing.
    ZModifyBackgroundGradientCommand(ZBackground *background, const QVariant &colours,
                                     ZMergeId mergeId);
    ~ZModifyBackgroundGradientCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return ZCommandId::BackgroundGradient; }
    bool mergeWith(const QUndoCommand *other) override;

    // The model in the property "gradientModel" of the background's attribute object; null
    // when the background is gone, is not the gradient background or holds no model.
    ZGradientModel *gradientModel() const;

    // Reads a stop list: a list whose elements are lists of exactly two entries, a position
    // (read as a real number) and a colour. Other elements, and elements whose position is
    // not a finite number, are skipped; a value that is no list gives an empty list.
    static QGradientStops toGradientStops(const QVariant &colours);

private:
    void apply(const QGradientStops &stops);

    QPointer<ZBackground> m_background;
    QGradientStops m_new;
    QGradientStops m_old;
    ZMergeId m_mergeId = kNoMergeId;
};
