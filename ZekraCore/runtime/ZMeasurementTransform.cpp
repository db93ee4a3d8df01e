/*
 * Keeps a length and its two bounds in pixels and converts them to the chosen unit through zMath()
 * whenever they are read. The pixel setters share setLength, which emits the pixel signal, and the
 * constructor's connections turn that into the matching value signal. A change of unit or document
 * resolution instead goes through emitValuesChanged, since it alters all three converted values
 * while the stored pixels stay put.
 */
#include "runtime/ZMeasurementTransform.h"

#include "runtime/ZDocumentHost.h"
#include "runtime/ZMath.h"
#include "runtime/ZekraCore.h"

#include <QDebug>

#include <cmath>
#include <limits>

// The bounds start at the largest finite doubles of either sign, so they span every finite length
// until set.
ZMeasurementTransform::ZMeasurementTransform(QObject *parent)
    : QObject(parent), m_maxPixelSize(std::numeric_limits<double>::max()),
      m_minPixelSize(-std::numeric_limits<double>::max())
{
    connect(this, &ZMeasurementTransform::maxPixelSizeChanged, this,
            &ZMeasurementTransform::maxValueChanged);
    connect(this, &ZMeasurementTransform::minPixelSizeChanged, this,
            &ZMeasurementTransform::minValueChanged);
    connect(this, &ZMeasurementTransform::pixelSizeChanged, this,
            &ZMeasurementTransform::valueChanged);
    connect(this, &ZMeasurementTransform::measurementChanged, this,
            &ZMeasurementTransform::emitValuesChanged);
    // The core is checked first, so the host is not asked for without a running core.
    if (ZDocumentHost *host = zekraValid() ? ZDocumentHost::installed() : nullptr) {
        host->connectDpiChanged(this, [this] { emitValuesChanged(); });
    }
}

ZMeasurementTransform::~ZMeasurementTransform() = default;

double ZMeasurementTransform::pixelsPerUnit(int m, double dpi)
{
    switch (m) {
    case M_Inch:
        return dpi;
    case M_CM:
        // An inch is 2.54 cm: at 96 dpi this gives about 37.8 pixels per centimetre.
        return dpi / 2.54;
    case M_MM:
        return dpi / 25.4;
    default:
        return 1;
    }
}

void ZMeasurementTransform::setLength(double &stored, double value, const char *name,
                                      void (ZMeasurementTransform::*changed)())
{
    // NaN equals nothing, itself included, so the equality test below could not recognise a
    // repeated one.
    if (std::isnan(value)) {
        qWarning().nospace() << "ZMeasurementTransform: " << name << " is not a number; it stays "
                             << stored;
        return;
    }
    // fuzzyComppare cannot see two equal infinities as equal; exact equality covers them.
    if (value == stored || zMath().fuzzyComppare(value, stored))
        return;
    // Stored before the signal, so that directly connected slots read the new length.
    stored = value;
    emit(this->*changed)();
}

void ZMeasurementTransform::setPixelSize(double pixelSize)
{
    setLength(m_pixelSize, pixelSize, "pixelSize", &ZMeasurementTransform::pixelSizeChanged);
}

void ZMeasurementTransform::setMaxPixelSize(double maxPixelSize)
{
    setLength(m_maxPixelSize, maxPixelSize, "maxPixelSize",
              &ZMeasurementTransform::maxPixelSizeChanged);
}

void ZMeasurementTransform::setMinPixelSize(double minPixelSize)
{
    setLength(m_minPixelSize, minPixelSize, "minPixelSize",
              &ZMeasurementTransform::minPixelSizeChanged);
}

void ZMeasurementTransform::setMeasurement(int measurement)
{
    if (measurement == m_measurement)
        return;
    m_measurement = measurement;
    emit measurementChanged();
}

double ZMeasurementTransform::value() const
{
    return valueFromPixel(m_pixelSize);
}

double ZMeasurementTransform::minValue() const
{
    return valueFromPixel(m_minPixelSize);
}

double ZMeasurementTransform::maxValue() const
{
    return valueFromPixel(m_maxPixelSize);
}

// Only converts; to change the stored length, pass the result to setPixelSize.
double ZMeasurementTransform::getPixelSize(double neValue) const
{
    return zMath().getPixelSizeByMeasurement(m_measurement, neValue);
}

double ZMeasurementTransform::valueFromPixel(double p) const
{
    return zMath().getMeasurementValueByPixel(m_measurement, p);
}

void ZMeasurementTransform::emitValuesChanged()
{
    // Every converted value depends on the unit and the resolution.
    emit maxValueChanged();
    emit minValueChanged();
    emit valueChanged();
}
