#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QHash>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QSharedPointer>
#include <QString>
#include <QVariantList>
#include <QVector>

class QQuickItemGrabResult;
class ZCurveEffectSpline;

// A tone-curve editor over the histogram of another item (QML type "ZHistogram"). It renders
// its source item to an image, counts the 256 levels of one channel of that image and paints
// them as bars; over them it shows four tone curves (all channels, red, green, blue) whose
// control points the user drags with the left mouse button.
//
// The source is made a child of the page view so that it is rendered with the scene; it is
// held weakly and, when this item is destroyed first, taken out of the page view again. It is
// grabbed once after each write of source, showMode or live, and every 100 ms while live is
// true. A source that cannot be grabbed yet (no window, no size) is tried again every 100 ms.
// The timer starts no grab while one is still outstanding.
//
// showMode: "r", "g" or "b" show that channel and edit its curve; "s" shows the HSV
// saturation and edits the all-channel curve; anything else ("rgb") shows the grey value
// (11 r + 16 g + 5 b) / 32 and edits the all-channel curve.
//
// The point lists are lists of points (x, y) in the unit square. Writing one replaces its
// curve's points without announcing it; an edit made with the mouse announces it through the
// list's change signal.
class ZEKRACORE_EXPORT ZHistogram : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString showMode READ showMode WRITE setShowMode NOTIFY showModeChanged)
    Q_PROPERTY(bool live READ live WRITE setLive NOTIFY liveChanged)
    Q_PROPERTY(bool showCurve READ showCurve WRITE setShowCurve NOTIFY showCurveChanged)
    Q_PROPERTY(QVariantList rgbControlPoints READ rgbControlPoints WRITE setRgbControlPoints NOTIFY
                   rgbControlPointChanged)
    Q_PROPERTY(QVariantList rControlPoints READ rControlPoints WRITE setRControlPoints NOTIFY
                   rControlPointChanged)
    Q_PROPERTY(QVariantList gControlPoints READ gControlPoints WRITE setGControlPoints NOTIFY
                   gControlPointChanged)
    Q_PROPERTY(QVariantList bControlPoints READ bControlPoints WRITE setBControlPoints NOTIFY
                   bControlPointChanged)
    Q_PROPERTY(qlonglong maxValue READ maxValue NOTIFY minMaxValueChanged)
    Q_PROPERTY(qlonglong minValue READ minValue NOTIFY minMaxValueChanged)

public:
    explicit ZHistogram(QQuickItem *parent = nullptr);
    // Takes a surviving source out of the page view; grabs still running are released once
    // they finish, without reaching this item.
    ~ZHistogram() override;

    QQuickItem *source() const { return m_source; }
    // Clears the old source's parent item, makes the new one a child of the page view and
    // starts the grab timer. Announces even an unchanged value.
    void setSource(QQuickItem *source);

    QString showMode() const { return m_showMode; }
    void setShowMode(const QString &mode);

    bool live() const { return m_live; }
    void setLive(bool live);

    bool showCurve() const { return m_showCurve; }
    void setShowCurve(bool show);

    QVariantList rgbControlPoints() const;
    void setRgbControlPoints(const QVariantList &points);
    QVariantList rControlPoints() const;
    void setRControlPoints(const QVariantList &points);
    QVariantList gControlPoints() const;
    void setGControlPoints(const QVariantList &points);
    QVariantList bControlPoints() const;
    void setBControlPoints(const QVariantList &points);

    // The largest and the smallest non-zero bin count of the last histogram; after a null
    // image the extremes of qlonglong the other way round (max the smallest, min the largest).
    qlonglong maxValue() const { return m_maxValue; }
    qlonglong minValue() const { return m_minValue; }

    // The 256 bin counts of the last histogram.
    QVector<int> bins() const { return m_bins; }
    // The curve the current showMode edits.
    ZCurveEffectSpline *editedCurve() const;
    ZCurveEffectSpline *rgbCurve() const { return m_rgbCurve; }
    ZCurveEffectSpline *redCurve() const { return m_redCurve; }
    ZCurveEffectSpline *greenCurve() const { return m_greenCurve; }
    ZCurveEffectSpline *blueCurve() const { return m_blueCurve; }

    // Starts one grab of the source at its own whole-pixel size; outside live mode a started
    // grab stops the timer.
    Q_INVOKABLE void grabImage();
    // True from a mouse press until its release (or the loss of the mouse).
    Q_INVOKABLE bool editing() const { return m_editing; }
    // The time of the last mouse press, in milliseconds since the epoch; each press gets a
    // later time than the one before, so it tells one drag from the next.
    Q_INVOKABLE qlonglong editBeginTime() const { return m_editBeginTime; }

    // Counts the levels of image for the current showMode and repaints.
    void computeHistogram(const QImage &image);

    void paint(QPainter *painter) override;

public slots:
    // Handles a finished grab; the sender is the grab result.
    void onGrabImage();

signals:
    void sourceChanged();
    void showModeChanged();
    void liveChanged();
    void showCurveChanged();
    void rgbControlPointChanged();
    void rControlPointChanged();
    void gControlPointChanged();
    void bControlPointChanged();
    void minMaxValueChanged();
    // A grab has come back and its histogram has been counted.
    void histogramChanged();

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    void startGrabTimer();
    void stopGrabTimer();
    int channelValue(QRgb pixel) const;
    void drawCurve(QPainter *painter, ZCurveEffectSpline *curve, const QColor &color,
                   bool withPoints) const;
    void moveEditedPoint(const QPointF &mouse);

    QPointer<QQuickItem> m_source;
    QString m_showMode;
    QVector<int> m_bins;
    qlonglong m_maxValue = 0;
    qlonglong m_minValue = 0;
    QHash<QQuickItemGrabResult *, QSharedPointer<QQuickItemGrabResult>> m_pendingGrabs;
    bool m_live = false;
    bool m_showCurve = true;
    int m_timerId = 0;
    ZCurveEffectSpline *m_rgbCurve = nullptr;
    ZCurveEffectSpline *m_redCurve = nullptr;
    ZCurveEffectSpline *m_greenCurve = nullptr;
    ZCurveEffectSpline *m_blueCurve = nullptr;
    int m_pickedPoint = -1;
    bool m_editing = false;
    qlonglong m_editBeginTime = 0;
};
