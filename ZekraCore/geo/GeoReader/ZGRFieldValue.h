#pragma once

#include <QByteArray>

// One attribute value of a feature. type tells which member holds the value; a value the
// file leaves empty (a null field), or one that was cleared, has isSet false.
struct ZGRFieldValue
{
    enum Type { None = 0, Text = 1, Integer = 2, Real = 3, Boolean = 4 };

    int type = None;
    QByteArray text;
    double real = 0;
    qint32 integer = 0;
    bool boolean = false;
    bool isSet = false;
};
