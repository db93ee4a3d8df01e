/*
 * Holds the setters of the changeable window state. Each ignores a value equal to the stored one
 * and stores before it emits, so handlers read the new value.
 */
#include "runtime/ZUIStyle.h"

#include "runtime/ZPageRulers.h"

#include <QtGlobal>

ZUIStyle::ZUIStyle(QObject *parent) : QObject(parent) { }
ZUIStyle::~ZUIStyle() = default;

void ZUIStyle::setLeftDockerWidth(double width)
{
    // Clamped before the comparison: a request for 100 becomes 240, and if 240 is already stored,
    // nothing is emitted.
    width = qBound(240.0, width, 800.0);
    if (width == m_leftDockerWidth)
        return;
    m_leftDockerWidth = width;
    emit leftDockerWidthChanged();
}

void ZUIStyle::setIsMainWindowMax(bool max)
{
    if (max == m_isMainWindowMax)
        return;
    m_isMainWindowMax = max;
    emit styleChanged();
}

void ZUIStyle::setIsMainWindowFullScreen(bool fullScreen)
{
    if (fullScreen == m_isMainWindowFullScreen)
        return;
    m_isMainWindowFullScreen = fullScreen;
    emit styleChanged();
}

void ZUIStyle::setReferenceLineColor(const QColor &color)
{
    if (color == m_referenceLineColor)
        return;
    m_referenceLineColor = color;
    emit styleChanged();
}

void ZUIStyle::setTimelineHeight(double height)
{
    // A request for 500 is stored as 400.
    height = qBound(100.0, height, 400.0);
    if (height == m_timelineHeight)
        return;
    m_timelineHeight = height;
    emit styleChanged();
}

void ZUIStyle::setCurrentMeasurement(int measurement)
{
    if (measurement == m_currentMeasurement)
        return;
    // Stored before repaint() and the signal, so code that reads currentMeasurement() from either
    // gets the new unit.
    m_currentMeasurement = measurement;
    // The rulers show their scale in the unit, so they repaint as a whole.
    if (ZPageRulers *rulers = ZPageRulers::installed())
        rulers->repaint();
    emit currentMeasurementChanged();
}
