#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QBrush>
#include <QColor>
#include <QQuickPaintedItem>

// A preview of a fill pattern: a front brush (colour and pattern) over a background brush;
// a thin black frame while neither has a style. QML type "ZPatternIcon".
class ZEKRACORE_EXPORT ZPatternIcon : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QColor frontColor READ frontColor WRITE setFrontColor NOTIFY dataChanged)
    Q_PROPERTY(
        QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY dataChanged)
    Q_PROPERTY(int style READ style WRITE setStyle NOTIFY dataChanged)

public:
    explicit ZPatternIcon(QQuickItem *parent = nullptr);
    ~ZPatternIcon() override;

    QColor frontColor() const { return m_frontBrush.color(); }
    void setFrontColor(const QColor &color);
    // Setting it gives a background without style the solid style.
    QColor backgroundColor() const { return m_backgroundBrush.color(); }
    void setBackgroundColor(const QColor &color);
    int style() const { return m_frontBrush.style(); }
    // Values outside Qt's brush styles are ignored (still notified).
    void setStyle(int style);

    void paint(QPainter *painter) override;

signals:
    void dataChanged();

private:
    QBrush m_frontBrush = QBrush(Qt::NoBrush);
    QBrush m_backgroundBrush = QBrush(Qt::NoBrush);
};
