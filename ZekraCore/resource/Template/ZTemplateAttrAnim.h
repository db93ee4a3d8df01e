#pragma once

#include <QString>
#include <QVariant>

// One attribute of a template's objects that the animation tools may animate: the display
// name (the key of lookups), the attribute name on the object, a kind word, and the lower and
// upper bound of the values (invalid when the template gives none).
struct ZTemplateAttrAnim
{
    QString type;
    QString name;
    QString attr;
    QVariant min;
    QVariant max;
};
