#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>
#include <QStringList>

class QPainter;
class QTimerEvent;
class ZMapStage;

// A scale bar: a bar of four segments with distance labels at 0, 1, 2 and 4 segments and a
// unit, in one of several drawn styles. A segment is unitLength centimetres long (one by
// default) and stands for spatialScale; every label states the distance of its tick exactly
// ("2.5", "5", "10").
//
// A bar linked to a map (linkedMap) follows that map's scale: it takes a round distance per
// segment (1, 2 or 5 times a power of ten kilometres) and the segment length at which its
// ticks match the map, now and whenever the map's scale changes, until the link is cleared.
// It states its distances in its unit when that is a unit of length (m, km, mi, nmi, ft and
// their Chinese names); with keepDistance a distance whose segment stays readable on the map is
// kept and only the segment's length follows.
//
// Labels show at most four significant digits; a label that would touch its neighbour is left
// out, the ends ("0" and four segments) always drawn.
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
    Q_PROPERTY(double unitLength READ unitLength WRITE setUnitLength NOTIFY unitLengthChanged
                   DESIGNABLE true)
    Q_PROPERTY(QQuickItem *linkedMap READ linkedMap WRITE setLinkedMap NOTIFY linkedMapChanged)
    Q_PROPERTY(bool keepDistance READ keepDistance WRITE setKeepDistance NOTIFY keepDistanceChanged)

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
    double unitLength() const { return m_unitLength; }
    QQuickItem *linkedMap() const;
    bool keepDistance() const { return m_keepDistance; }

    // A type without a drawing (-1, 7, 9, 11 and any other value) draws nothing and keeps
    // the item's size.
    void setType(int type);
    // A value that is not finite or lies beyond the range of a 64-bit integer is refused
    // (the bar keeps its value).
    void setSpatialScale(double spatialScale);
    void setUnit(const QString &unit);
    void setDrawWithScale(bool drawWithScale);
    void setDrawAsUI(bool drawAsUI);
    // Centimetres of bar per spatialScale; a value that is not finite or lies outside
    // kMinUnitLength .. kMaxUnitLength is refused (the bar keeps its value).
    void setUnitLength(double centimetres);
    // The map whose scale the bar follows (a map stage projected in metres); null, or any
    // other item, unlinks the bar, which then keeps its last values.
    void setLinkedMap(QQuickItem *map);
    void setKeepDistance(bool keep);

    static constexpr double kMinUnitLength = 0.01;
    static constexpr double kMaxUnitLength = 100.0;
    // The segment lengths, in centimetres, a bar on a map may take for a typed distance.
    static constexpr double kMinSegmentOnMap = 0.2;
    static constexpr double kMaxSegmentOnMap = 5.0;
    // The most significant digits a label shows.
    static constexpr int kLabelDigits = 4;

    // The round distance for a map that covers perCentimetre in one centimetre: 1, 2 or 5
    // times a power of ten, the nearest on a logarithmic scale, so the segment that stands for
    // it stays between about 0.6 and 1.6 centimetres. 0 for a value that is not finite or not
    // above 0.
    Q_INVOKABLE static double roundDistance(double perCentimetre);
    // A distance as a label: rounded to kLabelDigits significant digits, without trailing
    // zeros ("7.799", "15.6", "123500"). Empty for a value that is not finite.
    static QString distanceText(double distance);
    // The distance its label states.
    Q_INVOKABLE static double roundedToLabel(double distance);
    // Metres in one unit of the text ("m", "km", "mi", "nmi", "ft", "米", "公里", "千米",
    // "英里", "海里", "英尺"); 0 for a text that names no unit of length.
    Q_INVOKABLE static double metresPerUnit(const QString &unit);
    // The linked map's distance in one centimetre of the page, in unit; 0 without a linked
    // map or for a unit that is not one of length.
    Q_INVOKABLE double mapUnitsPerCentimetre(const QString &unit) const;
    // The segment length (centimetres) at which distance in unit matches the linked map; 0
    // when it lies outside kMinSegmentOnMap .. kMaxSegmentOnMap or there is no map.
    Q_INVOKABLE double segmentLengthOnMap(double distance, const QString &unit) const;
    // The linked bar's distance per segment after its unit changes from from to to: the same
    // ground distance (8 km are 8000 m) when its label states it and its segment stays
    // readable, else the round value (1, 2 or 5 times a power of ten) nearest to it; 0 when
    // either text is no unit of length or no such value fits the map.
    Q_INVOKABLE double convertedDistance(double distance, const QString &from,
                                         const QString &to) const;
    // Why the linked bar cannot state distance in unit truly; empty when it can, or when the
    // bar has no linked map.
    Q_INVOKABLE QString refusalOnMap(double distance, const QString &unit) const;

    void paint(QPainter *painter) override;

    // Pixels per centimetre: the primary screen's logical resolution with drawAsUI, the
    // document's otherwise.
    double getPixelPreCentimeter() const;
    QFont getDefaultFont() const;
    // The texts drawn with drawWithScale: the labels of 0, 1, 2 and 4 centimetres and the
    // unit, in that order.
    QStringList labelTexts() const;
    // The x of the ticks the labels stand at (0, 1, 2 and 4 segments), in item pixels.
    QList<double> tickPositions() const;
    // Whether each of the four number labels is drawn: the ends always, the labels of one
    // and two segments when they keep clear of the labels beside them.
    QList<bool> shownLabels() const;
    // The boxes of the drawn texts in item pixels, in the order of labelTexts(); a null
    // rectangle for a number label that is left out, an empty list without labels.
    QList<QRectF> labelBoxes() const;

    // True while a relayout is scheduled; relayoutCount() counts the relayouts done.
    bool isRelayoutPending() const { return m_timerId != 0; }
    int relayoutCount() const { return m_relayoutCount; }

signals:
    void typeChanged();
    void spatialScaleChanged();
    void unitChanged();
    void drawWithScaleChanged();
    void drawAsUIChanged();
    void unitLengthChanged();
    void linkedMapChanged();
    void keepDistanceChanged();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void scheduleRelayout();
    // Takes the round distance and segment length of the linked map's scale.
    void followMap();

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
    double m_unitLength = 1.0;
    QPointer<ZMapStage> m_linkedMap;
    bool m_keepDistance = false;
    int m_timerId = 0;
    int m_relayoutCount = 0;
};
