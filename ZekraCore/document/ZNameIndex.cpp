#include "document/ZNameIndex.h"

#include <QHash>

namespace {
// The key under which the empty base name is stored.
const QString &emptyBaseKey()
{
    static const QString key = QStringLiteral("This for null, don't Change");
    return key;
}

QHash<QString, int> &nameIndexes()
{
    static QHash<QString, int> map;
    return map;
}

QString keyOf(const QString &base)
{
    return base.isEmpty() ? emptyBaseKey() : base;
}
} // namespace

void splitNameIndex(const QString &name, QString *base, QString *digits)
{
    // The trailing run of decimal digits (Unicode category Nd): what "(\d+)$" matches.
    int position = name.size();
    while (position > 0 && name.at(position - 1).isDigit())
        --position;
    if (base)
        *base = name.left(position);
    if (digits)
        *digits = name.mid(position);
}

void registerNameIndex(const QString &name)
{
    QString base;
    QString digits;
    splitNameIndex(name, &base, &digits);
    if (digits.isEmpty())
        return;
    bool ok = false;
    int number = digits.toInt(&ok, 10);
    if (!ok)
        number = 0;
    QHash<QString, int> &map = nameIndexes();
    const QString key = keyOf(base);
    const auto it = map.constFind(key);
    if (it == map.constEnd() || it.value() < number)
        map.insert(key, number);
}

int maxNameIndex(const QString &base)
{
    return nameIndexes().value(keyOf(base), 0);
}

void clearNameIndexes()
{
    nameIndexes().clear();
}

QString nextUniqueName(const QString &name)
{
    QString base;
    splitNameIndex(name, &base, nullptr);
    // 64-bit so that a registered INT_MAX does not overflow.
    return base + QString::number(qint64(maxNameIndex(base)) + 1);
}
