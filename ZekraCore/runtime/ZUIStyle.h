/*
 * Offers layout sizes, colours, fonts and window state to QML as properties of one object. Most
 * are constants returned by inline getters; the others live in members and are written through
 * setters. Bindings follow through styleChanged, except for the docker width and the measurement,
 * which have signals of their own.
 */
#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QObject>
#include <QString>

// Metrics, colours, fonts and shared window state of the main window.
// Root-context property "uiStyle".
class ZEKRACORE_EXPORT ZUIStyle : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double menuHeight READ menuHeight NOTIFY styleChanged)
    Q_PROPERTY(double titleBarHeight READ titleBarHeight NOTIFY styleChanged)
    Q_PROPERTY(double toolBarHeight READ toolBarHeight NOTIFY styleChanged)
    Q_PROPERTY(double leftSidebarWidth READ leftSidebarWidth NOTIFY styleChanged)
    Q_PROPERTY(double leftDockerWidth READ leftDockerWidth WRITE setLeftDockerWidth NOTIFY
                   leftDockerWidthChanged)
    Q_PROPERTY(double menuItemHeight READ menuItemHeight NOTIFY styleChanged)
    Q_PROPERTY(double menuItemWidth READ menuItemWidth NOTIFY styleChanged)
    Q_PROPERTY(double statusBarHeight READ statusBarHeight NOTIFY styleChanged)
    Q_PROPERTY(double dockWidth READ dockWidth NOTIFY styleChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY styleChanged)
    Q_PROPERTY(QColor foregroundColor READ foregroundColor NOTIFY styleChanged)
    Q_PROPERTY(QColor splitterColor READ splitterColor NOTIFY styleChanged)
    Q_PROPERTY(QString basicFontFamily READ basicFontFamily NOTIFY styleChanged)
    Q_PROPERTY(int basicFontSize READ basicFontSize NOTIFY styleChanged)
    Q_PROPERTY(QString littleFontFamily READ littleFontFamily NOTIFY styleChanged)
    Q_PROPERTY(int littleFontSize READ littleFontSize NOTIFY styleChanged)
    Q_PROPERTY(QString contextFontFamily READ contextFontFamily NOTIFY styleChanged)
    Q_PROPERTY(int contextFontSize READ contextFontSize NOTIFY styleChanged)
    Q_PROPERTY(int titleFontSize READ titleFontSize NOTIFY styleChanged)
    Q_PROPERTY(
        bool isMainWindowMax READ isMainWindowMax WRITE setIsMainWindowMax NOTIFY styleChanged)
    Q_PROPERTY(bool isMainWindowFullScreen READ isMainWindowFullScreen WRITE
                   setIsMainWindowFullScreen NOTIFY styleChanged)
    Q_PROPERTY(QColor referenceLineColor READ referenceLineColor WRITE setReferenceLineColor NOTIFY
                   styleChanged)
    Q_PROPERTY(
        double timelineHeight READ timelineHeight WRITE setTimelineHeight NOTIFY styleChanged)
    Q_PROPERTY(int currentMeasurement READ currentMeasurement WRITE setCurrentMeasurement NOTIFY
                   currentMeasurementChanged)

public:
    explicit ZUIStyle(QObject *parent = nullptr);
    ~ZUIStyle() override;

    // The fixed values name styleChanged as their notifier although they never change; without
    // NOTIFY or CONSTANT, QML warns about bindings to them.
    double menuHeight() const { return 20; }
    double titleBarHeight() const { return 30; }
    double toolBarHeight() const { return 60; }
    double leftSidebarWidth() const { return 30; }
    // Stays within 240 to 800, as the setter clamps and the initial value is the lower limit.
    double leftDockerWidth() const { return m_leftDockerWidth; }
    double menuItemHeight() const { return 28; }
    double menuItemWidth() const { return 245; }
    double statusBarHeight() const { return 30; }
    double dockWidth() const { return 270; }
    QColor backgroundColor() const { return QColor(231, 231, 231); }
    QColor foregroundColor() const { return QColor(0, 0, 0); }
    QColor splitterColor() const { return QColor(130, 130, 130); }
    // Only a request: where the family is not installed, Qt's font matching picks another one.
    QString basicFontFamily() const { return QStringLiteral("Microsoft Yahei"); }
    // A bare number; whether it means points or pixels depends on the font property it is assigned
    // to.
    int basicFontSize() const { return 14; }
    QString littleFontFamily() const { return QStringLiteral("Microsoft Yahei"); }
    int littleFontSize() const { return 12; }
    QString contextFontFamily() const { return QStringLiteral("Microsoft Yahei"); }
    int contextFontSize() const { return 14; }
    int titleFontSize() const { return 18; }
    // A record of what was last set; this class does not change any window itself.
    bool isMainWindowMax() const { return m_isMainWindowMax; }
    bool isMainWindowFullScreen() const { return m_isMainWindowFullScreen; }
    QColor referenceLineColor() const { return m_referenceLineColor; }
    double timelineHeight() const { return m_timelineHeight; }
    int currentMeasurement() const { return m_currentMeasurement; }

    void setLeftDockerWidth(double width);
    void setIsMainWindowMax(bool max);
    void setIsMainWindowFullScreen(bool fullScreen);
    // QColor equality includes the colour model, so the same shade given as HSV instead of RGB
    // counts as a change and emits.
    void setReferenceLineColor(const QColor &color);
    void setTimelineHeight(double height);
    // Also repaints the installed page rulers, if there are any, before it emits. The number is
    // stored without a range check.
    void setCurrentMeasurement(int measurement);

signals:
    // Shared by many properties, so one emission makes QML evaluate the bindings to all of them
    // again, fixed values included.
    void styleChanged();
    void leftDockerWidthChanged();
    void currentMeasurementChanged();

private:
    // Initial values bypass the setter's clamp, so this one has to lie within 240 to 800 itself.
    double m_leftDockerWidth = 240;
    bool m_isMainWindowMax = false;
    bool m_isMainWindowFullScreen = false;
    QColor m_referenceLineColor = QColor(60, 254, 255);
    // Has to lie within the setter's 100 to 400, for the same reason.
    double m_timelineHeight = 200;
    // A first call with 0 equals this value and so neither repaints the rulers nor emits.
    int m_currentMeasurement = 0;
};
