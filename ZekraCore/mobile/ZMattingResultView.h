#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QPainterPath>
#include <QPolygonF>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QUrl>

// The cut-out editor of the mobile mode: shows a photograph fitted into the item, and cuts it
// out along a rectangle (markRect) or a region drawn with the finger, with one of five tools:
// grab-cut matting keeping (CurveMatting) or clearing (EaserMatting) the object inside the
// region, an eraser stroke (CurveEaser) and the patching of holes (PatchHole). The edge can be
// softened or eroded and the transparent margin cropped away; one step can be undone. The
// outline of the non-transparent part (the result path, in picture pixels) is traced after
// every change and goes to the desktop as a shape, or into the favourites as a symbol; the
// picture goes out as a PNG file.
//
// A run that leaves the picture as it was (a failed grab-cut, a region without area, no
// picture) keeps the previous undo step and the result path. Each run happens at once on the
// GUI thread; processing is true while it lasts, so that a handler of its signals starts no
// second run, and a handler may destroy the view.
class ZEKRACORE_EXPORT ZMattingResultView : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(
        MattingMode mattingMode READ mattingMode WRITE setMattingMode NOTIFY mattingModeChanged)
    Q_PROPERTY(bool useSmartMatting READ useSmartMatting WRITE setUseSmartMatting NOTIFY
                   useSmartMattingChanged)
    Q_PROPERTY(double tolerence READ tolerence WRITE setTolerence NOTIFY tolerenceChanged)
    Q_PROPERTY(bool isShape READ isShape WRITE setIsShape NOTIFY isShapeChanged)
    Q_PROPERTY(QRectF markRect READ markRect WRITE setMarkRect NOTIFY markRectChanged)
    Q_PROPERTY(bool processing READ processing NOTIFY processingChanged)
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool rotateSource READ rotateSource WRITE setRotateSource NOTIFY rotateSourceChanged)
    Q_PROPERTY(int easerSize READ easerSize WRITE setEaserSize NOTIFY easerSizeChanged)
    Q_PROPERTY(int shapeSmoothNumber READ shapeSmoothNumber WRITE setShapeSmoothNumber NOTIFY
                   shapeSmoothNumberChanged)
    Q_PROPERTY(bool enableUndo READ enableUndo NOTIFY enableUndoChanged)
    Q_PROPERTY(QSize resultSize READ resultSize NOTIFY resultSizeChanged)
public:
    enum MattingMode {
        InitMatting = 0,
        CurveMatting = 1,
        EaserMatting = 2,
        CurveEaser = 3,
        PatchHole = 4
    };
    Q_ENUM(MattingMode)

    explicit ZMattingResultView(QQuickItem *parent = nullptr);
    ~ZMattingResultView() override;

    void classBegin() override;
    void componentComplete() override;

    MattingMode mattingMode() const { return m_mattingMode; }
    // Also forgets the drawn region.
    void setMattingMode(MattingMode mode);
    bool useSmartMatting() const { return m_useSmartMatting; }
    void setUseSmartMatting(bool use);
    // Kept for the interface; the view does not use it.
    double tolerence() const { return m_tolerence; }
    void setTolerence(double tolerence);
    bool isShape() const { return m_isShape; }
    void setIsShape(bool isShape);
    // A rectangle in fractions of the picture's width and height. Setting one with positive
    // width and height cuts the picture out with it at once, after which markRect is
    // (0, 0, 0, 0) again; any other rectangle counts as none, and the drawn region is used.
    QRectF markRect() const { return m_markRect; }
    void setMarkRect(const QRectF &rect);
    bool processing() const { return m_processing; }
    QUrl source() const { return m_source; }
    // Loads the picture of the new source.
    void setSource(const QUrl &source);
    bool rotateSource() const { return m_rotateSource; }
    // Takes effect with the next reloadImage().
    void setRotateSource(bool rotate);
    // The eraser's pen width in picture pixels.
    int easerSize() const { return m_easerSize; }
    void setEaserSize(int size);
    // The outline is traced on the picture scaled down by this factor (1 or less: as it is).
    int shapeSmoothNumber() const { return m_shapeSmoothNumber; }
    void setShapeSmoothNumber(int number);
    bool enableUndo() const { return !m_undoImage.isNull() && !m_undoImage.size().isEmpty(); }
    QSize resultSize() const { return m_image.size(); }

    // The working picture (ARGB32) and the outline of its non-transparent part.
    QImage resultImage() const { return m_image; }
    QPainterPath resultPath() const { return m_resultPath; }
    // Where the picture is shown in the item (empty without a picture or room for it).
    QRectF pictureRect() const;

    // Cuts the picture out with the current tool, along markRect or the drawn region.
    Q_INVOKABLE void process();
    // Reads the picture of source again (turned by 90 degrees with rotateSource); forgets the
    // undo step. An unreadable source leaves no picture.
    Q_INVOKABLE void reloadImage();
    // Goes back one step; does nothing without an undo step.
    Q_INVOKABLE void undo();
    // Blurs the alpha of the non-transparent pixels over their 3 x 3 neighbourhood.
    Q_INVOKABLE void softEdge();
    // Clears every non-transparent pixel with a transparent or missing direct neighbour.
    Q_INVOKABLE void easerEdge();
    // Crops the picture to its non-transparent part.
    Q_INVOKABLE void easerTransparent();
    // The cut-out as a new PNG file of the mobile terminal's temporary folder: the picture
    // trimmed to its pixels that are not fully transparent. Empty without a picture or when it
    // cannot be written.
    Q_INVOKABLE QUrl getResultImageUrl();
    // Sends the result path to the linked desktop as a shape; nothing while not linked or
    // without an outline.
    Q_INVOKABLE void tmAddShape();
    // With isShape, keeps the result path as a blue shape symbol among the favourites.
    Q_INVOKABLE void collectShapeToSymbol();

    void paint(QPainter *painter) override;

public slots:
    void onResize();

signals:
    void mattingModeChanged();
    void useSmartMattingChanged();
    void sourceChanged();
    void rotateSourceChanged();
    void isShapeChanged();
    void tolerenceChanged();
    void markRectChanged();
    void processingChanged();
    void enableUndoChanged();
    void easerSizeChanged();
    void resultSizeChanged();
    void shapeSmoothNumberChanged();
    // The result path changed.
    void resultChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Runs the tool; false when the view was destroyed by a handler of its signals.
    bool runProcess();
    // The region of the run in picture pixels: the marked rectangle, else the drawn polyline
    // (open; filling closes it). Empty when there is none.
    QPainterPath runRegion(bool marked) const;
    void applyTool(const QPainterPath &region, bool marked);
    void patchHole(const QPainterPath &region);
    // Keeps the picture and path before a change as the undo step, unless the change left the
    // picture as it was.
    bool commitStep(const QImage &before, const QPainterPath &pathBefore);
    // Ends an edge operation on the picture, which was before (with the outline pathBefore):
    // the change becomes the undo step, its outline is traced unless traced says the operation
    // did, and the result is shown. An operation that changed nothing takes no step and keeps
    // the outline it had; false then.
    bool finishStep(const QImage &before, const QPainterPath &pathBefore, bool traced);
    void retrace(bool crop, bool fullResolution);
    // Forgets the undo step and shows the picture as it now is, with its outline and size.
    void showWithoutUndo();
    void setProcessing(bool processing);

    MattingMode m_mattingMode = CurveMatting;
    bool m_useSmartMatting = true;
    double m_tolerence = 0;
    bool m_isShape = false;
    QRectF m_markRect { 0, 0, 0, 0 };
    bool m_processing = false;
    QUrl m_source;
    bool m_rotateSource = false;
    int m_easerSize = 8;
    int m_shapeSmoothNumber = 4;

    QImage m_image;
    QImage m_undoImage;
    QPainterPath m_resultPath;
    QPainterPath m_undoPath;
    QPolygonF m_polyline; // item coordinates
};
