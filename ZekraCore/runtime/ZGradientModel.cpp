/*
 * Keeps a list of raw stop pointers that the model owns; adding and removing go through adopt and
 * then sortGradients, which emits the change signal. Pointers reach the list in two ways:
 * addGradient adopts them first, while the QML list property works on m_stops directly and leaves
 * adoption to the next sortGradients call. Adding and removing sort in ascending order, so a
 * descending order lasts only until the next such change.
 */
#include "runtime/ZGradientModel.h"

#include "runtime/ZQmlListProperty.h"

#include "runtime/ZGradient.h"

#include <QQmlEngine>

#include <algorithm>

ZGradientModel::ZGradientModel() : QObject(nullptr) { }

ZGradientModel::ZGradientModel(const ZGradientModel &other) : QObject(nullptr)
{
    for (const ZGradient *stop : other.m_stops)
        addGradient(stop->position(), stop->color());
}

ZGradientModel::~ZGradientModel()
{
    clearGradients();
}

QQmlListProperty<ZGradient> ZGradientModel::gradients()
{
    return ZPlainQmlList<ZGradient>::property(this, &m_stops);
}

void ZGradientModel::adopt(ZGradient *stop)
{
    stop->setModel(this);
    // The model owns its stops: QML must never collect one that reached it through JavaScript
    // while the list still holds it.
    QQmlEngine::setObjectOwnership(stop, QQmlEngine::CppOwnership);
}

void ZGradientModel::addGradient(double position, const QColor &color)
{
    // No QObject parent: the list is the only owner.
    addGradient(new ZGradient(position, color));
}

void ZGradientModel::addGradient(ZGradient *stop)
{
    // A pointer listed twice would be deleted twice by clearGradients.
    if (!stop || m_stops.contains(stop))
        return;
    adopt(stop);
    m_stops.append(stop);
    sortGradients(true);
}

void ZGradientModel::removeGradient(int index, bool del)
{
    if (index < 0 || index >= m_stops.size())
        return;
    // An adopted stop taken out with del false keeps its C++ ownership, so the caller has to
    // delete it; the QML engine will not.
    ZGradient *stop = m_stops.takeAt(index);
    if (del) {
        stop->setModel(nullptr);
        delete stop;
    }
    sortGradients(true);
}

void ZGradientModel::removeGradient(int index)
{
    removeGradient(index, true);
}

void ZGradientModel::removeGradient(ZGradient *stop, bool del)
{
    const int index = m_stops.indexOf(stop);
    if (index < 0)
        return;
    removeGradient(index, del);
}

ZGradient *ZGradientModel::gradientAt(int index) const
{
    if (index < 0 || index >= m_stops.size())
        return nullptr;
    return m_stops.at(index);
}

void ZGradientModel::clearGradients()
{
    // The list is emptied before the first delete, so code reached through setModel or a
    // destructor finds no dangling pointer in m_stops.
    const QList<ZGradient *> stops = m_stops;
    m_stops.clear();
    for (ZGradient *stop : stops) {
        stop->setModel(nullptr);
        delete stop;
    }
}

void ZGradientModel::sortGradients(bool ascending)
{
    for (ZGradient *stop : qAsConst(m_stops)) {
        if (!stop->model())
            adopt(stop);
    }
    if (m_stops.size() > 1) {
        if (ascending) {
            std::sort(m_stops.begin(), m_stops.end(), [](const ZGradient *a, const ZGradient *b) {
                return a->position() < b->position();
            });
        } else {
            std::sort(m_stops.begin(), m_stops.end(), [](const ZGradient *a, const ZGradient *b) {
                return a->position() > b->position();
            });
        }
    }
    emit gradientsChanged();
}
