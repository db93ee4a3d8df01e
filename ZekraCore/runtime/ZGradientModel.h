#pragma once

#include "runtime/ZGradient.h"
#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QQmlListProperty>

// A colour gradient: an owned list of stops kept sorted by position through the model's own
// operations. QML type "ZGradientModel". The model deletes the stops it holds when they are
// removed with deletion, cleared, or when it is destroyed.
//
// The `gradients` list property behaves as a plain list: stops appended from QML are listed
// as they come (neither adopted nor sorted, no signal) until the next model operation adopts
// and sorts them; clearing it from QML deletes nothing.
class ZEKRACORE_EXPORT ZGradientModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQmlListProperty<ZGradient> gradients READ gradients NOTIFY gradientsChanged)
public:
    ZGradientModel();
    // A model with new stops of the same positions and colours, added one by one in the
    // other model's order (one gradientsChanged per stop).
    ZGradientModel(const ZGradientModel &other);
    ZGradientModel &operator=(const ZGradientModel &) = delete;
    ~ZGradientModel() override;

    QQmlListProperty<ZGradient> gradients();

    // Creates a stop and adopts it.
    Q_INVOKABLE void addGradient(double position, const QColor &color);
    // Adopts a stop: sets its model, appends it and re-sorts. A stop already listed is ignored.
    void addGradient(ZGradient *stop);

    // Takes the stop at index out of the list, deleting it when del is true; without del the
    // stop stays alive for the caller and keeps its model reference. Out of range: nothing.
    Q_INVOKABLE void removeGradient(int index, bool del);
    Q_INVOKABLE void removeGradient(int index);
    void removeGradient(ZGradient *stop, bool del);

    // The stop at index, or null outside the list.
    ZGradient *gradientAt(int index) const;
    QList<ZGradient *> gradientList() const { return m_stops; }

    // Deletes every stop and empties the list, without a signal.
    void clearGradients();

    // Adopts every listed stop without a model, sorts by position (not stable for equal
    // positions) and emits gradientsChanged, also when nothing moved.
    void sortGradients(bool ascending);

signals:
    void gradientsChanged();

private:
    void adopt(ZGradient *stop);

    QList<ZGradient *> m_stops;
};
