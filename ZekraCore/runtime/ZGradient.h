#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class ZGradientModel;

// One stop of a colour gradient: a position along the gradient and a colour. QML type
// "ZGradient". The stop points back at the model whose list holds it, so that an editor can
// ask for a re-sort after moving it; that reference is not ownership.
class ZEKRACORE_EXPORT ZGradient : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    // No model, position 0 and an invalid colour; the creator assigns the position.
    explicit ZGradient(QObject *parent = nullptr);
    ZGradient(double position, const QColor &color, QObject *parent = nullptr);
    // Copies the model reference, the position and the colour.
    ZGradient(const ZGradient &other, QObject *parent = nullptr);
    ~ZGradient() override;

    double position() const { return m_position; }
    void setPosition(double position);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    // The model whose list holds the stop, or null. A stop taken out of its list without
    // deletion keeps the reference (so undo can put it back); the reference clears itself
    // when the model is destroyed.
    ZGradientModel *model() const;
    void setModel(ZGradientModel *model);

    // Re-sorts the model's stops after the position changed; nothing without a model.
    Q_INVOKABLE void updateSort();

signals:
    void positionChanged();
    void colorChanged();

private:
    QPointer<ZGradientModel> m_model;
    double m_position = 0.0;
    QColor m_color;
};

// Splits text at every separator (empty parts kept, case-sensitive) and converts each part
// with QString::toDouble. Any part that does not convert, an empty one included, makes the
// whole result empty.
ZEKRACORE_EXPORT QVector<double> parseRealList(const QString &text, const QString &separator);
