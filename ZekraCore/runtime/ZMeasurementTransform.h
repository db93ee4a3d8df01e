#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>

// Shows a length stored in pixels in the unit the user chose, at the open document's
// resolution. QML type "ZMeasurementTransform".
//
// Only pixelSize, its bounds and the unit are stored; value, minValue and maxValue are
// converted on every read, and their change signals follow every change of what they depend
// on, the document's resolution included. The bounds are not applied to pixelSize.
class ZEKRACORE_EXPORT ZMeasurementTransform : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double pixelSize READ pixelSize WRITE setPixelSize NOTIFY pixelSizeChanged)
    Q_PROPERTY(
        double maxPixelSize READ maxPixelSize WRITE setMaxPixelSize NOTIFY maxPixelSizeChanged)
    Q_PROPERTY(
        double minPixelSize READ minPixelSize WRITE setMinPixelSize NOTIFY minPixelSizeChanged)
    Q_PROPERTY(int measurement READ measurement WRITE setMeasurement NOTIFY measurementChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    Q_PROPERTY(double minValue READ minValue NOTIFY minValueChanged)
    Q_PROPERTY(double maxValue READ maxValue NOTIFY maxValueChanged)
public:
    // Length units. Any other code is taken as pixels: values pass through unchanged.
    enum SizeMeasurement { M_Pixel = 0, M_Inch = 1, M_CM = 2, M_MM = 3 };
    Q_DECLARE_FLAGS(SizeMeasurements, SizeMeasurement)
    Q_ENUM(SizeMeasurement)
    Q_FLAG(SizeMeasurements)

    // Follows the resolution of the running core's document; without a running core it
    // converts at the default resolution and follows nothing.
    explicit ZMeasurementTransform(QObject *parent = nullptr);
    ~ZMeasurementTransform() override;

    // Pixels per unit m at resolution dpi (1 for pixels and unknown codes).
    static double pixelsPerUnit(int m, double dpi);

    double pixelSize() const { return m_pixelSize; }
    double maxPixelSize() const { return m_maxPixelSize; }
    double minPixelSize() const { return m_minPixelSize; }
    int measurement() const { return m_measurement; }

    // The three pixel setters ignore a value equal to the stored one to 12 digits (an
    // infinity equal to the stored infinity included) and refuse NaN with a warning.
    void setPixelSize(double pixelSize);
    void setMaxPixelSize(double maxPixelSize);
    void setMinPixelSize(double minPixelSize);
    void setMeasurement(int measurement);

    double value() const;
    double minValue() const;
    double maxValue() const;

    // neValue in the current unit, in pixels at the document's resolution.
    Q_INVOKABLE double getPixelSize(double neValue) const;
    // p pixels in the current unit at the document's resolution.
    double valueFromPixel(double p) const;

signals:
    void pixelSizeChanged();
    void maxPixelSizeChanged();
    void minPixelSizeChanged();
    void measurementChanged();
    void valueChanged();
    void minValueChanged();
    void maxValueChanged();

private:
    // Stores value in stored and emits changed unless it is the same length or NaN.
    void setLength(double &stored, double value, const char *name,
                   void (ZMeasurementTransform::*changed)());

private slots:
    // A slot, so the document's resolution change (a signal of the document, reached by name)
    // can reach it.
    void emitValuesChanged();

private:
    double m_pixelSize = 0;
    double m_maxPixelSize;
    double m_minPixelSize;
    int m_measurement = M_Pixel;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZMeasurementTransform::SizeMeasurements)
