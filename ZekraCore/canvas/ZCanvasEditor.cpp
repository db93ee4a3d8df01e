#include "canvas/ZCanvasEditor.h"

#include "canvas/ZAbstractBrush.h"

#include <QLineF>
#include <QPainter>
#include <QPointer>
#include <QTransform>

#include <algorithm>

namespace {
QPointer<ZCanvasEditor> s_instance;

// The index in the brush list of the brush each mode paints with; -1 for none.
int brushIndexForMode(int mode)
{
    switch (mode) {
    case ZCanvasEditor::Normal:
        return 0;
    case ZCanvasEditor::Eraser:
        return 1;
    case ZCanvasEditor::Smear:
        return 2;
    case ZCanvasEditor::Select:
        return 4;
    case ZCanvasEditor::MattingPixel:
    case ZCanvasEditor::MattingShape:
    case ZCanvasEditor::MattingFill:
        return 5;
    default:
        return -1;
    }
}

// The brush picture scaled to size pixels wide, rotated by angle degrees and coloured with
// colour (each pixel keeps its alpha, multiplied by the colour's alpha and the flow).
QImage makeDab(const QImage &brushImage, int size, int angle, int flow, const QColor &colour)
{
    if (brushImage.isNull() || size < 1)
        return QImage();
    const double scale = double(size) / brushImage.width();
    QTransform transform;
    transform.scale(scale, scale);
    transform.rotate(angle);
    QImage dab = brushImage.convertToFormat(QImage::Format_ARGB32)
                     .transformed(transform, Qt::FastTransformation);
    const double opacity = colour.alphaF() * std::clamp(flow, 1, 100) / 100.0;
    for (int y = 0; y < dab.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(dab.scanLine(y));
        for (int x = 0; x < dab.width(); ++x) {
            const int alpha = qRound(qAlpha(line[x]) * opacity);
            line[x] = qRgba(colour.red(), colour.green(), colour.blue(), alpha);
        }
    }
    return dab;
}
} // namespace

ZCanvasEditor::ZCanvasEditor(QQuickItem *parent) : ZEditor(QStringLiteral("Canvas Editor"), parent)
{
    // One brush each for normal, eraser, smear, sponge (which deepens), selection and tracing.
    for (int i = 0; i < 6; ++i)
        m_brushes.append(new ZAbstractBrush(this));
    m_brushes.at(3)->setDeepen(true);
    m_brush = m_brushes.first();
    s_instance = this;
}

ZCanvasEditor::~ZCanvasEditor()
{
    if (s_instance == this)
        s_instance = nullptr;
    m_brush = nullptr;
    qDeleteAll(m_brushes);
    m_brushes.clear();
}

ZCanvasEditor *ZCanvasEditor::instance()
{
    return s_instance;
}

QObject *ZCanvasEditor::brushObject() const
{
    return m_brush;
}

void ZCanvasEditor::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
}

void ZCanvasEditor::setMode(int mode)
{
    if (mode == m_mode || m_brushes.isEmpty())
        return;
    m_mode = mode;
    const int index = brushIndexForMode(mode);
    m_brush = index >= 0 ? m_brushes.at(index) : nullptr;
    emit colorChanged();
    emit modeChanged();
}

QImage ZCanvasEditor::brushPreview() const
{
    QImage preview(PreviewWidth, PreviewHeight, QImage::Format_ARGB32_Premultiplied);
    preview.fill(Qt::transparent);
    if (!m_brush)
        return preview;
    const QImage dab = makeDab(m_brush->brushImage(), m_brush->brushSize(), m_brush->angle(),
                               m_brush->flow(), QColor(0, 0, 0, 255));
    if (dab.isNull())
        return preview;

    QPainter painter(&preview);
    const QLineF stroke(50, 35, 160, 35);
    const double step = std::max(1.0, m_brush->span());
    for (double travelled = 0; travelled <= stroke.length(); travelled += step) {
        const QPointF centre = stroke.pointAt(travelled / stroke.length());
        painter.drawImage(
            QPointF(int(centre.x() - dab.width() / 2.0), int(centre.y() - dab.height() / 2.0)),
            dab);
    }
    return preview;
}
