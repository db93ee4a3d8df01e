/*
 * Holds one gradient stop and signals changes of its values; setting a position does not itself
 * sort, updateSort asks the model for that. A separate helper parses lists of numbers.
 */
#include "runtime/ZGradient.h"

#include "runtime/ZGradientModel.h"

#include <QStringList>

ZGradient::ZGradient(QObject *parent) : QObject(parent) { }

ZGradient::ZGradient(double position, const QColor &color, QObject *parent)
    : QObject(parent), m_position(position), m_color(color)
{ }

ZGradient::ZGradient(const ZGradient &other, QObject *parent)
    : QObject(parent), m_model(other.m_model), m_position(other.m_position), m_color(other.m_color)
{ }

ZGradient::~ZGradient() = default;

void ZGradient::setPosition(double position)
{
    if (m_position == position)
        return;
    // Stored before the signal, so that slots reading the position get the new one.
    m_position = position;
    emit positionChanged();
}

void ZGradient::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
}

ZGradientModel *ZGradient::model() const
{
    return m_model.data();
}

void ZGradient::setModel(ZGradientModel *model)
{
    m_model = model;
}

void ZGradient::updateSort()
{
    if (m_model)
        m_model->sortGradients(true);
}

QVector<double> parseRealList(const QString &text, const QString &separator)
{
    const QStringList parts = text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    QVector<double> numbers;
    numbers.reserve(parts.size());
    for (const QString &part : parts) {
        bool ok = false;
        const double number = part.toDouble(&ok);
        // With "," as separator, "0,0.5,1" gives three numbers, but "0,,1" fails at its second
        // part and drops the 0 already read. Empty text splits into one empty part and fails too.
        if (!ok)
            return QVector<double>();
        numbers.append(number);
    }
    return numbers;
}
