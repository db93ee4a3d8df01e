#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QRect>
#include <QSize>
#include <QTransform>

#include <functional>
#include <memory>

class QPainter;
class QPen;
class ZCanvasSelection;
class ZPixelSelection;

// Draws the canvas editor's selection and rubber band as marching ants: a white line under a
// black dashed one whose dash moves on at every paint. The outline of a pixel selection is
// traced for the part the view shows, in cells of as many raster pixels as one screen pixel
// shows; one of many elements is traced and stroked once on a worker into lines, which each
// paint only colours, and until the worker's result arrives the lines drawn before stay.
class ZEKRACORE_EXPORT ZSelectionOutline : public QObject
{
    Q_OBJECT

public:
    // Maps a point of the canvas item into the editor's coordinates.
    using ToEditor = std::function<QPointF(const QPointF &)>;

    explicit ZSelectionOutline(const ZCanvasSelection *selection, QObject *parent = nullptr);
    ~ZSelectionOutline() override;

    // Draws the selection and the rubber band into an editor of size, advancing the dash.
    void paint(QPainter *painter, const ToEditor &toEditor, const QSizeF &size);
    // True while the outline of a large pixel selection is being drawn for the view on a
    // worker (the outline drawn before stays shown until it is ready).
    bool isTaskRunning() const;

signals:
    // A worker's outline arrived: the overlay is drawn again.
    void changed();

private:
    // The outline of the pixel selection as last drawn (raster pixels) and what it was drawn
    // for: the selection, the area and cell traced. An outline of many elements is stroked
    // once, on a worker, into lines: its pixels through view in an overlay of size (coverage
    // in alpha, linesBox holding every covered pixel); each paint then only colours them.
    struct Drawn
    {
        std::shared_ptr<const ZPixelSelection> selection;
        QRect area;
        int cell = 0;
        QPainterPath outline;
        QImage lines;
        QRect linesBox;
        QTransform view;
        QSize size;
        bool antialiased = false;
        // Asked of the worker when there is no buffer of size for the coloured lines: one
        // made and written there, so that no paint allocates and first touches it.
        bool wantsColours = false;
        std::shared_ptr<QImage> colours;
    };
    // Traces (unless base already holds the area and cell) and, for many elements, strokes
    // the outline of wanted's selection; runs on a worker.
    static Drawn draw(Drawn wanted, Drawn base);
    // Draws the pixel selection's outline at the resolution the view shows it.
    void paintPixels(QPainter *painter, const QPen &white, const QPen &ants,
                     const ToEditor &toEditor, const QSizeF &size);
    // Paints drawn's lines in the marching colours: the outline's pixels along diagonal bands
    // of black and white 6 pixels wide, moved by the dash offset.
    void paintLines(QPainter *painter, const Drawn &drawn, const QTransform &view);
    // Asks the worker for wanted, the newest wish waiting while one runs.
    void request(const Drawn &wanted);
    void start(const Drawn &wanted);
    void onDrawn();

    const ZCanvasSelection *m_selection = nullptr;
    Drawn m_drawn;
    QFutureWatcher<Drawn> m_watcher;
    // A wish of the paint, posted to the GUI thread.
    bool m_posting = false;
    Drawn m_posted;
    // What the running task draws and the newest wish behind it. The task counts as running
    // until its result is taken on the GUI thread, not only while the worker runs.
    Drawn m_running;
    bool m_taskActive = false;
    bool m_wanted = false;
    Drawn m_next;
    // The coloured lines of the last paint, reused from paint to paint.
    QImage m_antsBuffer;
    // The dash offset, 1..12, advanced by every paint.
    int m_dashOffset = 1;
};
