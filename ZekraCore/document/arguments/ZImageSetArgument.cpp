/*
 * Registers the maker for image sets while static objects are initialised, and supplies the kind's
 * type string and its test for acceptable values.
 */
#include "document/arguments/ZImageSetArgument.h"

#include "document/arguments/ZArgumentTypes.h"

#include <QVariantList>

// Arguments of this kind are made by their type name (ZArgument::createByType).
static const bool s_imageSetArgumentKind =
    ZArgument::registerKind(QString::fromLatin1(ZArgumentTypes::kImageSet),
                            []() -> ZArgument * { return new ZImageSetArgument(); });

ZImageSetArgument::ZImageSetArgument(QObject *parent) : ZArgument(parent)
{
    setValue(QVariant());
}

ZImageSetArgument::~ZImageSetArgument() = default;

QString ZImageSetArgument::type() const
{
    return QString::fromLatin1(ZArgumentTypes::kImageSet);
}

bool ZImageSetArgument::isValidValue(const QVariant &value) const
{
    // canConvert decides by the value's type, so an empty list passes and the elements are not
    // looked at.
    return value.canConvert<QVariantList>();
}

#include "moc_ZImageSetArgument.cpp"
