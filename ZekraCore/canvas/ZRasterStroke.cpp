/*
 * Records a change of a canvas raster tile by tile and turns it into one undo command.
 * aboutToChange() has to be called before the pixels change, since it copies the touched tiles
 * from the raster, while applyPatches() both records and writes patches that are ready. take()
 * closes the recording and lets makeCommand() compare the saved tiles with the raster as it is
 * now. finish() pushes the result to the history, and the destructor calls it, so a stroke left
 * open still gets its step.
 */
#include "canvas/ZRasterStroke.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZModifyCanvasRasterCommand.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"

#include <QDebug>
#include <QHash>
#include <QPainter>

#include <cstring>

// A key in after is also in before. The after map only spares makeCommand() copying and comparing
// a tile whose new pixels are already at hand.
struct ZRasterStroke::Tiles
{
    QSize size; // of the raster when the first change came
    QHash<quint64, QImage> before; // tileKey() -> the tile's pixels before the change
    // tileKey() -> the tile's pixels as applyPatches() left them, while nothing else changed
    // them since.
    QHash<quint64, QImage> after;
};

namespace {

// The row goes in the high half and the column in the low half: tile (3, 2) gives (2 << 32) | 3.
// The cast to quint32 keeps a sign from spreading into the other half.
quint64 tileKey(const QPoint &tile)
{
    return (quint64(quint32(tile.y())) << 32) | quint32(tile.x());
}

QPoint tileOfKey(quint64 key)
{
    return QPoint(int(quint32(key & 0xffffffffu)), int(quint32(key >> 32)));
}

// Tiles at the right and bottom edges are cut to the raster: when it is 10 pixels wider than one
// tile, those of the second column are 10 wide.
QRect tileRect(const QPoint &tile, const QSize &size)
{
    const int s = ZRasterStroke::TileSize;
    return QRect(tile.x() * s, tile.y() * s, s, s).intersected(QRect(QPoint(0, 0), size));
}

} // namespace

ZRasterStroke::ZRasterStroke(ZCanvas *canvas, const QString &text)
    : m_canvas(canvas), m_text(text), m_tiles(new Tiles)
{ }

ZRasterStroke::~ZRasterStroke()
{
    finish();
}

void ZRasterStroke::aboutToChange(const QRect &rect)
{
    if (!m_open || !m_canvas || !m_canvas->isRasterLoaded())
        return;
    const QImage &raster = m_canvas->raster();
    if (m_tiles->size.isEmpty())
        m_tiles->size = raster.size();
    // After a change of size the grid no longer fits, so recording stops; makeCommand() rebuilds
    // the old raster from the tiles saved until then.
    if (raster.size() != m_tiles->size)
        return;
    const QRect area = rect.normalized().intersected(QRect(QPoint(0, 0), m_tiles->size));
    if (area.isEmpty())
        return;
    const int s = TileSize;
    // bottom() and right() of a QRect are the last pixels inside it, so a rectangle that ends on a
    // tile border does not touch the next tile.
    for (int row = area.top() / s; row <= area.bottom() / s; ++row) {
        for (int column = area.left() / s; column <= area.right() / s; ++column) {
            const QPoint tile(column, row);
            const quint64 key = tileKey(tile);
            // The tile is about to differ from what applyPatches() left, so makeCommand() must
            // read it from the raster again.
            m_tiles->after.remove(key);
            // Only the first copy counts: a later one would hold pixels this stroke has already
            // changed, and undo would stop halfway.
            if (!m_tiles->before.contains(key))
                m_tiles->before.insert(key, raster.copy(tileRect(tile, m_tiles->size)));
        }
    }
}

void ZRasterStroke::applyPatches(const QVector<ZModifyCanvasRasterCommand::Patch> &patches)
{
    if (!m_canvas || !m_canvas->isRasterLoaded())
        return;
    QImage &raster = m_canvas->raster();
    if (m_open && m_tiles->size.isEmpty())
        m_tiles->size = raster.size();
    const bool record = m_open && raster.size() == m_tiles->size;
    const int s = TileSize;
    // All patches are recorded before the first is written, because aboutToChange() copies tiles
    // from a raster that must still hold the old pixels.
    for (const ZModifyCanvasRasterCommand::Patch &patch : patches) {
        const QRect rect = patch.rect & raster.rect();
        if (rect.isEmpty() || patch.after.size() != patch.rect.size() ||
            patch.after.format() != raster.format())
            continue;
        if (!record)
            continue;
        const QPoint tile(rect.left() / s, rect.top() / s);
        const quint64 key = tileKey(tile);
        // A patch that is exactly one tile is stored with its own images, without copying the
        // raster, so patch.before must be the pixels that are there now.
        if (rect == patch.rect && rect == tileRect(tile, m_tiles->size)) {
            if (!m_tiles->before.contains(key))
                m_tiles->before.insert(key, patch.before);
            m_tiles->after.insert(key, patch.after);
        } else {
            // Not one tile of the grid: recorded as any change is.
            aboutToChange(rect);
        }
    }
    writePatches(raster, patches);
}

void ZRasterStroke::writePatches(QImage &raster,
                                 const QVector<ZModifyCanvasRasterCommand::Patch> &patches)
{
    for (const ZModifyCanvasRasterCommand::Patch &patch : patches) {
        const QRect rect = patch.rect & raster.rect();
        if (rect.isEmpty() || patch.after.size() != patch.rect.size() ||
            patch.after.format() != raster.format() || raster.depth() != 32)
            continue;
        // Where the clipped part starts inside the patch: a patch 10 wide at x = -3 is read from
        // its column 3, and 7 pixels or 28 bytes a row are copied.
        const QPoint from = rect.topLeft() - patch.rect.topLeft();
        const size_t bytes = size_t(rect.width()) * 4;
        for (int y = 0; y < rect.height(); ++y) {
            std::memcpy(raster.scanLine(rect.top() + y) + size_t(rect.left()) * 4,
                        patch.after.constScanLine(from.y() + y) + size_t(from.x()) * 4, bytes);
        }
    }
}

// The command belongs to this method until it is pushed, hence the delete when there is no
// history. A second call finds the stroke closed and returns false.
bool ZRasterStroke::finish()
{
    ZModifyCanvasRasterCommand *command = take();
    if (!command)
        return false;
    // While the core shuts down there is no history to take the step.
    if (!zekraValid()) {
        delete command;
        return false;
    }
    history().push(command);
    return true;
}

ZModifyCanvasRasterCommand *ZRasterStroke::take()
{
    if (!m_open)
        return nullptr;
    // Closed before the checks below, so whichever way this call ends, a later take() or the
    // destructor yields no second command.
    m_open = false;
    if (!m_canvas || m_tiles->before.isEmpty())
        return nullptr;
    // A box change outside the editor releases the raster (written to its file): the file
    // then holds the pixels after the change.
    const bool wasLoaded = m_canvas->isRasterLoaded();
    if (!wasLoaded && !m_canvas->loadRaster())
        return nullptr;
    ZModifyCanvasRasterCommand *command = makeCommand(wasLoaded);
    if (!wasLoaded)
        m_canvas->releaseRaster();
    m_tiles->before.clear();
    m_tiles->after.clear();
    return command;
}

ZModifyCanvasRasterCommand *ZRasterStroke::makeCommand(bool repaint)
{
    const QImage &raster = m_canvas->raster();
    const QSize size = m_tiles->size;
    if (raster.size() != size) {
        // The whole raster changed size: the step holds it whole, which needs every tile.
        const int s = TileSize;
        // Rounded up so that a partly filled last tile counts: a width of two tiles and one pixel
        // makes 3 columns.
        const int columns = (size.width() + s - 1) / s;
        const int rows = (size.height() + s - 1) / s;
        if (m_tiles->before.size() != columns * rows) {
            qWarning() << "a canvas change of size was not recorded whole; no history step";
            return nullptr;
        }
        // A new QImage has undefined pixels. The count above makes sure that tiles cover all of
        // it, and Source mode overwrites instead of blending with what was there.
        QImage before(size, raster.format());
        {
            QPainter painter(&before);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            for (auto it = m_tiles->before.cbegin(); it != m_tiles->before.cend(); ++it)
                painter.drawImage(tileRect(tileOfKey(it.key()), size).topLeft(), it.value());
        }
        return new ZModifyCanvasRasterCommand(m_canvas, m_text, before, raster.copy());
    }

    QVector<ZModifyCanvasRasterCommand::Patch> patches;
    QRect changed;
    for (auto it = m_tiles->before.cbegin(); it != m_tiles->before.cend(); ++it) {
        const QRect rect = tileRect(tileOfKey(it.key()), size);
        // A tile applyPatches() wrote and nothing changed since is known to differ.
        const auto known = m_tiles->after.constFind(it.key());
        const bool isKnown = known != m_tiles->after.cend();
        QImage after = isKnown ? known.value() : raster.copy(rect);
        // A tile is saved when a change is announced, not when it happens, so tiles that came out
        // the same are dropped here.
        if (!isKnown && after == it.value())
            continue;
        patches.append({ rect, it.value(), after });
        changed |= rect;
    }
    // No tile differs, so there is no command, and finish() adds no step to the history.
    if (patches.isEmpty())
        return nullptr;
    // A raster loaded only for this comparison is released straight afterwards, so its canvas is
    // not told of a change.
    if (repaint)
        m_canvas->rasterChanged(changed);
    return new ZModifyCanvasRasterCommand(m_canvas, m_text, size, patches);
}
