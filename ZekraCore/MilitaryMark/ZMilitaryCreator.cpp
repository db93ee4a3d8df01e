/*
 * Keeps the point count of a placement, which arrives by property write or as the creation
 * parameter.
 */
#include "MilitaryMark/ZMilitaryCreator.h"

ZMilitaryCreator::ZMilitaryCreator(QQuickItem *parent) : ZCreator(parent) { }

ZMilitaryCreator::ZMilitaryCreator(const QString &name, QQuickItem *parent) : ZCreator(name, parent)
{ }

ZMilitaryCreator::~ZMilitaryCreator() = default;

void ZMilitaryCreator::setMaxCpCount(int count)
{
    if (count == m_maxCpCount)
        return;
    m_maxCpCount = count;
    emit maxCpCountChanged();
}

void ZMilitaryCreator::setParameter(const QVariant &parameter)
{
    // A parameter that cannot be converted to an integer gives 0.
    m_maxCpCount = parameter.toInt();
}
