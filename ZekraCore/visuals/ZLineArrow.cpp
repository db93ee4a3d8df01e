#include "visuals/ZLineArrow.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {
const QString kLineArrow = QStringLiteral("lineArrow");
const QString kBeginType = QStringLiteral("beginType");
const QString kEndType = QStringLiteral("endType");
const QString kBeginSize = QStringLiteral("beginSize");
const QString kEndSize = QStringLiteral("endSize");

// Stores the member key of object in target when it is a JSON number. Files hold whole
// numbers; anything else is truncated, and values beyond the int range are limited to it
// rather than converted with undefined results.
void readInt(const QJsonObject &object, const QString &key, int &target)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return;
    const double number = value.toDouble();
    if (std::isnan(number))
        return;
    const double low = double(std::numeric_limits<int>::min());
    const double high = double(std::numeric_limits<int>::max());
    target = int(std::trunc(qBound(low, number, high)));
}
} // namespace

ZLineArrow::ZLineArrow(QObject *parent) : QObject(parent) { }

ZLineArrow::~ZLineArrow() = default;

bool ZLineArrow::onSerialize(QJsonObject &json, bool load)
{
    if (!load) {
        QJsonObject arrow;
        arrow.insert(kBeginType, m_beginType);
        arrow.insert(kEndType, m_endType);
        arrow.insert(kBeginSize, m_beginSize);
        arrow.insert(kEndSize, m_endSize);
        json.insert(kLineArrow, arrow);
        return true;
    }
    const QJsonValue value = json.value(kLineArrow);
    if (!value.isObject())
        return true;
    const QJsonObject arrow = value.toObject();
    readInt(arrow, kBeginType, m_beginType);
    readInt(arrow, kEndType, m_endType);
    readInt(arrow, kBeginSize, m_beginSize);
    readInt(arrow, kEndSize, m_endSize);
    return true;
}
