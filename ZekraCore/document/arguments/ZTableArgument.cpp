/*
 * Registers the maker for tables and gives list access to three entries of one map value. Readers
 * and writers go through entry() and setEntry(), which start from the effective value, while the
 * constructor ties the two change signals together.
 */
#include "document/arguments/ZTableArgument.h"

#include "document/arguments/ZArgumentTypes.h"

#include <QVariantMap>

// Arguments of this kind are made by their type name (ZArgument::createByType).
static const bool s_tableArgumentKind =
    ZArgument::registerKind(QString::fromLatin1(ZArgumentTypes::kTable),
                            []() -> ZArgument * { return new ZTableArgument(); });

ZTableArgument::ZTableArgument(QObject *parent) : ZArgument(parent)
{
    // Emitting dataChanged emits valueChanged, whose own slot calls back here and stops at the
    // flag; without it the two signals would call each other endlessly. The connections copy this
    // lambda because the local ends with the constructor.
    const auto relay = [this](void (ZTableArgument::*signal)()) {
        if (m_relaying)
            return;
        m_relaying = true;
        emit(this->*signal)();
        m_relaying = false;
    };
    connect(this, &ZTableArgument::dataChanged, this,
            [relay] { relay(&ZTableArgument::valueChanged); });
    connect(this, &ZTableArgument::valueChanged, this,
            [relay] { relay(&ZTableArgument::dataChanged); });
    setValue(QVariant());
}

ZTableArgument::~ZTableArgument() = default;

QString ZTableArgument::type() const
{
    return QString::fromLatin1(ZArgumentTypes::kTable);
}

bool ZTableArgument::isValidValue(const QVariant &value) const
{
    return value.canConvert<QVariantMap>();
}

QVariantList ZTableArgument::rows() const
{
    return entry(QStringLiteral("rows"));
}

QVariantList ZTableArgument::cols() const
{
    return entry(QStringLiteral("cols"));
}

QVariantList ZTableArgument::data() const
{
    return entry(QStringLiteral("data"));
}

void ZTableArgument::setRows(const QVariantList &rows)
{
    setEntry(QStringLiteral("rows"), rows);
}

void ZTableArgument::setCols(const QVariantList &cols)
{
    setEntry(QStringLiteral("cols"), cols);
}

void ZTableArgument::setData(const QVariantList &data)
{
    setEntry(QStringLiteral("data"), data);
}

QVariantList ZTableArgument::entry(const QString &key) const
{
    const QVariant value = effectiveValue(0);
    if (!value.canConvert<QVariantMap>())
        return QVariantList();
    const QVariantMap map = value.toMap();
    const auto found = map.constFind(key);
    // An entry that is no list also comes back as an empty list.
    return found != map.constEnd() ? found.value().toList() : QVariantList();
}

void ZTableArgument::setEntry(const QString &key, const QVariantList &list)
{
    const QVariant value = effectiveValue(0);
    // toMap() gives a copy, so the other entries are kept: setRows([3]) on {rows: [1], cols: [2]}
    // sets {rows: [3], cols: [2]}.
    QVariantMap map = value.canConvert<QVariantMap>() ? value.toMap() : QVariantMap();
    map.insert(key, list);
    setValue(map);
}

#include "moc_ZTableArgument.cpp"
