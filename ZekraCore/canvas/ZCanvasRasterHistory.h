#pragma once

#include "canvas/ZModifyCanvasRasterCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>

#include <memory>

class QColor;
class QUrl;
class ZCanvasHost;
class ZRasterStroke;

// The canvas editor's record of what its brushes and operations do to the edited canvas's
// raster: the stroke under way, the dirty rectangle still to repaint and the one-step undo
// point, each change becoming a step of the history.
//
// Before a brush changes pixels it calls aboutToPaint() with the rectangle it is about to
// change, and afterwards it grows the dirty rectangle (growDirty()); the editor repaints that
// rectangle after every event. Everything painted from a press to its release (or until the
// stroke ends otherwise) becomes one step; a stroke that changes no pixel pushes none. Nothing
// is recorded while the editor paints its brush preview or without a running core.
class ZEKRACORE_EXPORT ZCanvasRasterHistory
{
public:
    // editor outlives the record; the record works on editor's edited canvas.
    explicit ZCanvasRasterHistory(ZCanvasHost *editor);
    // Closes a stroke still open.
    ~ZCanvasRasterHistory();
    ZCanvasRasterHistory(const ZCanvasRasterHistory &) = delete;
    ZCanvasRasterHistory &operator=(const ZCanvasRasterHistory &) = delete;

    // --- The stroke under way ---
    // Records the pixels inside rect (raster coordinates) before a brush changes them, into the
    // stroke under way (a stroke starts at its first call). Nothing for the preview canvas.
    void aboutToPaint(const QRect &rect);
    // Writes the after pixels of changes a brush worked out beforehand (one tile of the
    // stroke's grid each, before pixels as the raster's are now) into the raster, records them
    // into the stroke under way without copying or comparing their tiles again, and grows the
    // dirty rectangle by them.
    void applyPatches(const QVector<ZModifyCanvasRasterCommand::Patch> &patches);
    // Ends the stroke under way: pushes it as one history step when it changed a pixel.
    void closeStroke();
    // Ends the stroke under way as closeStroke() does but hands its step over in place of
    // pushing it (the caller owns it); null when it changed no pixel.
    ZModifyCanvasRasterCommand *takeStroke();
    // The text of the history step of a stroke in the editor's current mode.
    QString stepText() const;

    // --- The dirty rectangle ---
    // Unites rect with the dirty rectangle (raster pixels).
    void growDirty(const QRect &rect);
    QRect dirtyRect() const { return m_dirty; }
    // Replaces the dirty rectangle (the brush preview keeps the editor's aside).
    void setDirtyRect(const QRect &rect) { m_dirty = rect; }
    // Repaints the dirty rectangle of the canvas and clears it.
    void flushDirty();

    // --- Operations on the whole raster ---
    // Puts the raster of the last setUndoPoint() back, with its size, as one history step;
    // false without canvas or undo point. The point stays.
    bool undo();
    void setUndoPoint();
    // Fills the whole raster with color, as one history step.
    void clearByColor(const QColor &color);
    // The picture of the local file url becomes the raster as one history step (see
    // ZCanvasHost::load).
    void load(const QUrl &url);
    // Writes the raster into the local file url as PNG; false when it could not.
    bool save(const QUrl &url) const;

private:
    // Whether changes of canvas become history steps: not the preview canvas's, and only with
    // a running core.
    bool records() const;
    // Runs change as one history step over the whole raster.
    template <typename Change> void recordWholeRaster(const QString &text, Change change);
    // image becomes the raster (and its size the box's) as one history step named text.
    void replaceRaster(const QString &text, const QImage &image);

    ZCanvasHost *m_editor = nullptr;
    std::unique_ptr<ZRasterStroke> m_stroke;
    QRect m_dirty;
    QImage m_undoSnapshot;
};
