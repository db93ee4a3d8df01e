#include "document/ZAttribute.h"

ZAttribute::ZAttribute(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("attributes"));
}

ZAttribute::~ZAttribute() = default;
