#pragma once

#include "view/ZCreator.h"

// The creator of military plotting marks, QML type "ZMilitaryCreator": a creator that knows
// how many points the user places. Its template's QML places the points; the resource library
// passes the template's point count as the creation parameter.
class ZEKRACORE_EXPORT ZMilitaryCreator : public ZCreator
{
    Q_OBJECT
    Q_PROPERTY(int maxCpCount READ maxCpCount WRITE setMaxCpCount NOTIFY maxCpCountChanged)
public:
    explicit ZMilitaryCreator(QQuickItem *parent = nullptr);
    explicit ZMilitaryCreator(const QString &name, QQuickItem *parent = nullptr);
    ~ZMilitaryCreator() override;

    // The number of points that ends a placement; 2 at first.
    int maxCpCount() const { return m_maxCpCount; }
    // Stores a different value and emits maxCpCountChanged().
    void setMaxCpCount(int count);

    // Takes the parameter as an integer into maxCpCount, without a signal; the base's stored
    // parameter stays as it was.
    void setParameter(const QVariant &parameter) override;

signals:
    void maxCpCountChanged();

private:
    int m_maxCpCount = 2;
};
