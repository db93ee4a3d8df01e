#pragma once

#include "document/ZAttributeEditor.h"
#include "runtime/ZekraCoreExport.h"
#include "visuals/ZGradientParaFill.h"
#include "visuals/ZGradientParaPen.h"

#include <QBrush>
#include <QMap>
#include <QPen>
#include <QString>
#include <QUrl>

class ZShape;
class ZStyleShape;

// The non-visual helper behind a shape's fill and stroke panel. The panel changes the shape's
// style live; addModifyCommand() then records the difference to the style the shape had
// before (the baseline) as one undo step. Styles can also be kept under a name and applied
// later, stroke or fill alone. QML type "ZShapeAttributeEditor".
class ZEKRACORE_EXPORT ZShapeAttributeEditor : public ZAttributeEditor
{
    Q_OBJECT

public:
    // A complete style of a shape.
    struct StyleRecord
    {
        QPen pen;
        QBrush brush;
        QUrl penTexture;
        QUrl fillTexture;
        QBrush background;
        QBrush penBackground;
        ZGradientParaPen penGradientPara;
        ZGradientParaFill fillGradientPara;
    };

    ZShapeAttributeEditor();
    ~ZShapeAttributeEditor() override;

    // The style of shape becomes the baseline; nothing unless it is a ZStyleShape.
    Q_INVOKABLE void beginModify(ZShape *shape);
    // Records the change of stroke and/or fill since the baseline as one step (when pushCmd),
    // then takes the baseline again. Nothing for a target that is no styled shape with a
    // geometry.
    Q_INVOKABLE void addModifyCommand(bool pushCmd);
    Q_INVOKABLE void addModifyCommand();
    // Keeps the target's whole style under name.
    Q_INVOKABLE void addRecord(const QString &name);
    // Applies the stroke (type 0) or fill (type 1) of the record name, unrecorded. False
    // without a styled target or without such a record; other types change nothing.
    Q_INVOKABLE bool useRecord(const QString &name, int type);

public slots:
    void onTargetChanged();

private:
    ZStyleShape *styleTarget() const;
    static StyleRecord readStyle(ZStyleShape *shape);

    StyleRecord m_baseline;
    QMap<QString, StyleRecord> m_records;
};
