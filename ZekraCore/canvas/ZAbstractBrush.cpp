#include "canvas/ZAbstractBrush.h"

#include "canvas/ZCanvasEditor.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

ZAbstractBrush::ZAbstractBrush(ZCanvasEditor *editor) : m_editor(editor)
{
    if (zekraValid()) {
        const QVariantList brushes = resource().defaultBrush().toList();
        if (!brushes.isEmpty() && brushes.first().type() == QVariant::Map)
            setSource(brushes.first().toMap().value(QStringLiteral("brush")).toUrl());
    }
    setBrushSize(30);
    setSpan(1.0);
}

ZAbstractBrush::~ZAbstractBrush() = default;

void ZAbstractBrush::setSource(const QUrl &url)
{
    if (url == m_source)
        return;
    const QImage image(url.toLocalFile());
    if (image.width() > 0 && image.height() > 0) {
        m_source = url;
        m_image = image;
    }
    emit penChanged();
}

void ZAbstractBrush::setSpan(double span)
{
    if (!std::isfinite(span) || span == m_span)
        return;
    m_span = span;
    emit penChanged();
}

void ZAbstractBrush::setInt(int &member, int value)
{
    if (member == value)
        return;
    member = value;
    emit penChanged();
}

void ZAbstractBrush::setBrushSize(int size)
{
    setInt(m_brushSize, std::clamp(size, 1, 200));
}

void ZAbstractBrush::setFlow(int flow)
{
    setInt(m_flow, std::clamp(flow, 1, 100));
}

void ZAbstractBrush::setAngle(int angle)
{
    setInt(m_angle, angle);
}

void ZAbstractBrush::setSizeOffset(int value)
{
    setInt(m_sizeOffset, value);
}

void ZAbstractBrush::setFlowOffset(int value)
{
    setInt(m_flowOffset, value);
}

void ZAbstractBrush::setAngleOffset(int value)
{
    setInt(m_angleOffset, value);
}

void ZAbstractBrush::setPosOffset(int value)
{
    setInt(m_posOffset, std::clamp(value, 0, 1000));
}

void ZAbstractBrush::setHueOffset(int value)
{
    setInt(m_hueOffset, std::clamp(value, 0, 100));
}

void ZAbstractBrush::setSatOffset(int value)
{
    setInt(m_satOffset, std::clamp(value, 0, 100));
}

void ZAbstractBrush::setValueOffset(int value)
{
    setInt(m_valueOffset, std::clamp(value, 0, 100));
}

void ZAbstractBrush::setDeepen(bool deepen)
{
    if (deepen == m_deepen)
        return;
    m_deepen = deepen;
    emit penChanged();
}
