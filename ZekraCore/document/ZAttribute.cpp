#include "document/ZAttribute.h"

#include "document/arguments/ZArgument.h"

#include <QQmlEngine>

ZAttribute::ZAttribute(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("attributes"));
}

ZAttribute::~ZAttribute() = default;

QObject *ZAttribute::createArgument(const QString &type)
{
    ZArgument *argument = ZArgument::createByType(type);
    if (!argument)
        return nullptr;
    argument->setParent(this);
    // The attribute object keeps it: the script engine never collects it.
    QQmlEngine::setObjectOwnership(argument, QQmlEngine::CppOwnership);
    return argument;
}
