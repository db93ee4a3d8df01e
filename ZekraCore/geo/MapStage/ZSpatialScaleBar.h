#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QFont>
#include <QQuickPaintedItem>
#include <QString>
#include <QStringList>

class QPainter;
class QTimerEvent;

// A scale bar: a bar four centimetres long with distance labels for 0, 1, 2 and 4 centimetres
// and a unit, in one of several drawn styles. It stands alone: the distance per centimetre and
// the unit are its own properties, it reads no map.
//
// Property changes do not resize the item at once: the first change of a turn of the event
// loop schedules a relayout (a 0 ms coarse timer), so several changes in one turn give one
// relayout. A new bar keeps its initial size and draws nothing until a property changes.
class ZEKRACORE_EXPORT ZSpatialScaleBar : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(int type READ type WRITE setType NOTIFY typeChanged DESIGNABLE true)
    Q_PROPERTY(double spatialScale READ spatialScale WRITE setSpatialScale NOTIFY
                   spatialScaleChanged DESIGNABLE true)
    Q_PROPERTY(QString unit READ unit WRITE setUnit NOTIFY unitChanged DESIGNABLE true)
    Q_PROPERTY(bool drawWithScale READ drawWithScale WRITE setDrawWithScale NOTIFY
                   drawWithScaleChanged DESIGNABLE true)
    Q_PROPERTY(bool drawAsUI READ drawAsUI WRITE setDrawAsUI NOTIFY drawAsUIChanged DESIGNABLE true)

public:
    enum BarType {
        BT_ScaleLine1 = 0,
        BT_ScaleLine2 = 1,
        BT_ScaleLine3 = 2,
        BT_SteppedScaleLine = 3,
        BT_AlternatingScaleBar1 = 4,
        BT_AlternatingScaleBar2 = 5,
        BT_HollowScaleBar1 = 6,
        BT_HollowScaleBar2 = 7,
        BT_DoubleAlternatingScaleBar1 = 8,
        BT_DoubleAlternatingScaleBar2 = 9,
        BT_DoubleAlternatingScaleBar3 = 10,
        BT_DoubleAlternatingScaleBar4 = 11,
    };
    Q_ENUM(BarType)

    explicit ZSpatialScaleBar(QQuickItem *parent = nullptr);
    ~ZSpatialScaleBar() override;

    int type() const { return m_type; }
    double spatialScale() const { return m_spatialScale; }
    QString unit() const { return m_unit; }
    bool drawWithScale() const { return m_drawWithScale; }
    bool drawAsUI() const { return m_drawAsUI; }

    // A type without a drawing (-1, 7, 9, 11 and any other value) draws nothing and keeps
    // the item's size.
    void setType(int type);
    // A value that is not finite or lies beyond the range of a 64-bit integer is refused
    // (the bar keeps its value), so that every label stays a representable integer.
    void setSpatialScale(double spatialScale);
    void setUnit(const QString &unit);
    void setDrawWithScale(bool drawWithScale);
    void setDrawAsUI(bool drawAsUI);

    void paint(QPainter *painter) override;

    // Pixels per centimetre: the primary screen's logical resolution with drawAsUI, the
    // document's otherwise.
    double getPixelPreCentimeter() const;
    QFont getDefaultFont() const;
    // The texts drawn with drawWithScale: the labels of 0, 1, 2 and 4 centimetres and the
    // unit, in that order.
    QStringList labelTexts() const;

    // True while a relayout is scheduled; relayoutCount() counts the relayouts done.
    bool isRelayoutPending() const { return m_timerId != 0; }
    int relayoutCount() const { return m_relayoutCount; }

signals:
    void typeChanged();
    void spatialScaleChanged();
    void unitChanged();
    void drawWithScaleChanged();
    void drawAsUIChanged();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void scheduleRelayout();

    // Sizes the item for its type: as a scale line or as a bar; other types keep their size.
    void setContentSize();
    void setScaleLineSize();
    void setBarSize();

    void drawScaleLine1(QPainter *painter);
    void drawScaleLine2(QPainter *painter);
    void drawScaleLine3(QPainter *painter);
    void drawSteppedScaleLine(QPainter *painter);
    void drawAlternatingScaleBar1(QPainter *painter);
    void drawAlternatingScaleBar2(QPainter *painter);
    void drawHollowScaleBar1(QPainter *painter);
    void drawDoubleAlternatingScaleBar1(QPainter *painter);
    void drawDoubleAlternatingScaleBar3(QPainter *painter);

    int m_type = -1;
    double m_spatialScale = 50.0;
    QString m_unit = QStringLiteral("km");
    bool m_drawWithScale = true;
    bool m_drawAsUI = false;
    int m_timerId = 0;
    int m_relayoutCount = 0;
};
