#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QSizeF>
#include <QString>

#include <memory>

class QIODevice;
class ZCairoPdfEngine;

// A paint device that writes a PDF through Cairo's PDF surface: QPainter paints into it as into
// any device, one PDF page after another.
//
// Why not Qt's own PDF writer: it derives the text of each embedded font subset from the font's
// reverse character map, not from the text that was drawn. A glyph reached only through the
// font's substitutions (the digits after a Latin letter in Noto Sans CJK) gets no character
// at all, and a glyph shared by several characters gets the lowest of them (页 becomes the
// radical U+2EDA, 方 U+2F45, a space U+0009). Cairo writes each run of glyphs with the text it
// stands for (cairo_show_text_glyphs with clusters), so text read back from the PDF is the
// text that was drawn.
//
// Device units are 1/resolution inch (96 by default, as on screen): paths, pens and pictures
// are mapped to points by the device. Paths, pens (dashes, caps, joins, cosmetic widths),
// solid, linear and radial gradient, pattern and texture brushes, clips, transforms, opacity,
// blend modes and pictures are written as PDF vectors and images; text as text, with the
// fonts (from their font files) embedded as subsets. What Cairo has no form for (conical
// gradients, perspective) QPainter renders as pictures itself.
//
// Pages: setPageSize() before the painter begins gives the first page's size; newPage()
// ends a page and starts the next one, of the size set last. finish() (or the end of the
// device) writes the end of the file; only its answer tells whether every byte was written.
class ZEKRACORE_EXPORT ZCairoPdfDevice : public QPaintDevice
{
public:
    // The type its paint engine reports (painters ask it to tell a PDF from a picture).
    static constexpr QPaintEngine::Type kEngineType = QPaintEngine::Type(QPaintEngine::User + 17);

    // The text key of a picture (QImage::setText) naming the JPEG file whose pixels it holds as
    // they are: the PDF then carries the file's own bytes instead of the pixels again.
    static QString jpegFileKey() { return QStringLiteral("zekra-jpeg-file"); }

    // Writes into output, which must stay open until finish().
    explicit ZCairoPdfDevice(QIODevice *output, double resolution = 96);
    ~ZCairoPdfDevice() override;

    ZCairoPdfDevice(const ZCairoPdfDevice &) = delete;
    ZCairoPdfDevice &operator=(const ZCairoPdfDevice &) = delete;

    void setTitle(const QString &title);
    void setCreator(const QString &creator);
    // The size of the current page (before the painter begins) or of the next one, in points.
    void setPageSize(const QSizeF &points);
    // Ends the current page and starts the next one. False once writing failed.
    bool newPage();
    // Ends the file. False, with error set, when Cairo or the output reported an error.
    bool finish(QString *error = nullptr);

    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class ZCairoPdfEngine;
    std::unique_ptr<ZCairoPdfEngine> m_engine;
};
