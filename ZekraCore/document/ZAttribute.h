#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QString>

// The attribute object of an editable element: a child object named "attributes" whose
// properties the element's template declares in QML. It declares nothing of its own and is
// owned by its element through the object tree.
class ZEKRACORE_EXPORT ZAttribute : public QObject
{
    Q_OBJECT
public:
    explicit ZAttribute(QObject *parent = nullptr);
    ~ZAttribute() override;

    // A new page argument of the kind type ("MAP", "IMAGE", ...: the kinds of
    // ZArgument::createByType) owned by this attribute object, for a template property of a kind
    // that QML cannot create itself; null for an unknown kind.
    Q_INVOKABLE QObject *createArgument(const QString &type);
};
