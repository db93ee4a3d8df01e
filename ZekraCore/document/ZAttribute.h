#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// The attribute object of an editable element: a child object named "attributes" whose
// properties the element's template declares in QML. It declares nothing of its own and is
// owned by its element through the object tree.
class ZEKRACORE_EXPORT ZAttribute : public QObject
{
    Q_OBJECT
public:
    explicit ZAttribute(QObject *parent = nullptr);
    ~ZAttribute() override;
};
