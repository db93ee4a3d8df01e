#include "document/arguments/ZImageSetArgument.h"

#include <QVariantList>

ZImageSetArgument::ZImageSetArgument(QObject *parent) : ZArgument(parent)
{
    setValue(QVariant());
}

ZImageSetArgument::~ZImageSetArgument() = default;

QString ZImageSetArgument::type() const
{
    return QStringLiteral("IMAGE_SET");
}

bool ZImageSetArgument::isValidValue(const QVariant &value) const
{
    return value.canConvert<QVariantList>();
}

#include "moc_ZImageSetArgument.cpp"
