#pragma once

#include "runtime/ZPartialRender.h"
#include "runtime/ZekraCoreExport.h"
#include "visuals/ZAtlasPaintedItem.h"
#include "visuals/ZGradientParaFill.h"
#include "visuals/ZGradientParaPen.h"
#include "visuals/ZPenBrushSettings.h"
#include "visuals/ZShape.h"
#include "visuals/ZStylePainting.h"

#include <QAtomicInt>
#include <QBrush>
#include <QColor>
#include <QGradient>
#include <QImage>
#include <QJsonObject>
#include <QLinearGradient>
#include <QMetaType>
#include <QPainterPath>
#include <QPen>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVector>

class QPainter;
class ZStylePainterRefit;
class ZStampRandom;

// The shape visual with a complete paint style, the one the system creates for vector shapes.
// Four layers are painted in a fixed order: a background brush and a fill brush inside the
// outline, then, in the stroke area of the pen, a pen background brush and the pen's own brush.
// Fill and pen brushes can be colours, Qt patterns, image textures or gradients; instead of
// the stroke the outline can be drawn as a row of stamped images (the pen brush, with size,
// spacing, flow and random jitter). QML type "ZStyleShape".
//
// A new style: pen solid, black, width 1.5, flat cap, miter join; fill solid (128, 200, 200);
// no backgrounds, no textures; stamps of size 10, spacing 50, flow 100, turning with the
// path, no jitter.
//
// Texture and stamp images are files from outside (documents, templates): readStyleImage reads
// every one of them and refuses images larger than 4096 by 4096 pixels.
//
// The shape paints through a child item of its own (ZPaint2D), below its other children, that
// follows the page view: it renders the visible part at the view's magnification, and the
// whole shape while the page is grabbed. The painter is made when the shape is first shown (in
// a window and visible, at the window's next polish, before its frame), when a grab or an
// export switches the shape to its whole rendering or prepares its grab (a grab also renders
// hidden items, such as a stage held off screen), when the shape's box is empty (its children
// then make its box) or when painter() is asked for: the labels a large import hides hold none
// until their page is grabbed or exported.
class ZEKRACORE_EXPORT ZStyleShape : public ZShape, public ZPartialRender
{
    Q_OBJECT
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY strokeChanged)
    Q_PROPERTY(int strokeStyle READ strokeStyle WRITE setStrokeStyle NOTIFY strokeChanged)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY strokeChanged)
    Q_PROPERTY(bool roundPen READ roundPen WRITE setRoundPen NOTIFY strokeChanged)
    Q_PROPERTY(int fillStyle READ fillStyle WRITE setFillStyle NOTIFY fillChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY fillChanged)
    Q_PROPERTY(QColor penFrontColor READ penFrontColor WRITE setPenFrontColor NOTIFY strokeChanged)
    Q_PROPERTY(QBrush penBackground READ penBackground WRITE setPenBackground NOTIFY strokeChanged)
    Q_PROPERTY(QColor penBackgroundColor READ penBackgroundColor WRITE setPenBackgroundColor NOTIFY
                   strokeChanged)
    Q_PROPERTY(QUrl fillTexture READ fillTexture WRITE setFillTexture NOTIFY fillChanged)
    Q_PROPERTY(QUrl penFillTexture READ penFillTexture WRITE setPenFillTexture NOTIFY strokeChanged)
    Q_PROPERTY(int penFillStyle READ penFillStyle WRITE setPenFillStyle NOTIFY strokeChanged)
    Q_PROPERTY(QBrush background READ background WRITE setBackground NOTIFY backGroundChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY
                   backGroundChanged)
    Q_PROPERTY(QVariantList gradient READ gradient WRITE setGradient NOTIFY fillChanged)
    Q_PROPERTY(QVariantList penGradient READ penGradient WRITE setPenGradient NOTIFY strokeChanged)
    Q_PROPERTY(
        bool canvasVisible READ canvasVisible WRITE setCanvasVisible NOTIFY canvasVisibleChanged)
    Q_PROPERTY(bool usePenBrush READ usePenBrush WRITE setUsePenBrush NOTIFY usePenBrushChanged)
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY penBrushChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY penBrushChanged)
    Q_PROPERTY(int brushSize READ brushSize WRITE setBrushSize NOTIFY penBrushChanged)
    Q_PROPERTY(double span READ span WRITE setSpan NOTIFY penBrushChanged)
    Q_PROPERTY(int flow READ flow WRITE setFlow NOTIFY penBrushChanged)
    Q_PROPERTY(
        bool isTanDirection READ isTanDirection WRITE setIsTanDirection NOTIFY penBrushChanged)
    Q_PROPERTY(int angle READ angle WRITE setAngle NOTIFY penBrushChanged)
    Q_PROPERTY(int sizeOffset READ sizeOffset WRITE setSizeOffset NOTIFY penBrushChanged)
    Q_PROPERTY(int angleOffset READ angleOffset WRITE setAngleOffset NOTIFY penBrushChanged)
    Q_PROPERTY(int posOffset READ posOffset WRITE setPosOffset NOTIFY penBrushChanged)
    Q_PROPERTY(int flowOffset READ flowOffset WRITE setFlowOffset NOTIFY penBrushChanged)
    Q_PROPERTY(int hueOffset READ hueOffset WRITE setHueOffset NOTIFY penBrushChanged)
    Q_PROPERTY(int satOffset READ satOffset WRITE setSatOffset NOTIFY penBrushChanged)
    Q_PROPERTY(int valueOffset READ valueOffset WRITE setValueOffset NOTIFY penBrushChanged)

public:
    // The fill of a shape as one value, exchanged with undo commands and style templates.
    struct Fill
    {
        QBrush brush = QBrush(Qt::white, Qt::SolidPattern);
        QBrush background;
        QUrl texture;
    };

    // The stroke of a shape as one value: the pen (its brush paints the stroke), the brush
    // painted into the stroke area first, and the image file of a textured pen brush.
    struct Stroke
    {
        QPen pen = defaultStrokePen();
        QBrush penBackground;
        QUrl texture;
    };

    // The painted child that renders the shape (a child item: transform origin top-left,
    // antialiased, z -1 below the shape's other children). While fullRender is true it covers
    // only the part of the shape that the page view shows, rendered at the view's
    // magnification (viewScale texture pixels per shape unit, the item scaled back by
    // 1 / viewScale); otherwise, and whenever the shape is not shown partially (not in the page
    // view, hidden, without symbol, or under an effect that needs the whole shape), it covers
    // the shape's whole paint rectangle at scale 1. A shape wholly outside the view gets a
    // 1 x 1 painter.
    class ZEKRACORE_EXPORT ZPaint2D : public ZAtlasPaintedItem
    {
    public:
        explicit ZPaint2D(ZStyleShape *shape);
        ~ZPaint2D() override;

        // Runs on Qt Quick's render thread while the GUI thread waits: paints the shape's
        // style along the outline the shape last computed (never calling into the geometry).
        void paint(QPainter *painter) override;

        ZStyleShape *shape() const { return m_shape; }
        double viewScale() const { return m_viewScale; }
        bool fullRender() const { return m_fullRender; }
        void setFullRender(bool fullRender) { m_fullRender = fullRender; }
        // Fits position, size and scale to what is to be rendered; true when the texture has
        // to be painted anew (a painter covering the whole shape that only moves needs no
        // repaint).
        bool updateViewGeometry();
        // How many times the painter has painted.
        int paintCount() const { return m_paintCount.loadAcquire(); }

        // For the refit after view steps: whether the painter covers the whole shape (it does
        // not follow the view), or follows it with its shape in view or wholly outside; for a
        // shape in view also the view point of the centre of its paint rectangle's bounds.
        enum class RefitPlace { Whole, InView, Outside };
        RefitPlace placeForRefit(QQuickItem *view, QPointF *centre) const;

    private:
        // Whether only the visible part is to be rendered (see the class comment).
        bool rendersPartially(QQuickItem *view) const;
        enum class ViewPlace { Inside, Outside, Crossing };
        // Where the rectangle (shape coordinates) lies against the view, from the bounds of its
        // corners there; for a rectangle inside, also the view's magnification of the shape;
        // the view point of the bounds' centre when centre is given.
        ViewPlace placeInView(const QRectF &rect, QQuickItem *view, double *scale,
                              QPointF *centre = nullptr) const;
        // One unit around the box, for antialiased edges.
        QRectF paintRect() const;

        ZStyleShape *m_shape;
        double m_viewScale = 1.0;
        bool m_fullRender = true;
        QAtomicInt m_paintCount;
    };

    // collectStyle: style changes are reported to the resource library's collection of used
    // styles (shapes made by the user); off for internal shapes such as the creation tools'
    // default style.
    Q_INVOKABLE explicit ZStyleShape(bool collectStyle = true, ZSymbol *symbol = nullptr);
    ~ZStyleShape() override;

    bool collectStyle() const { return m_collectStyle; }
    // The painter child, made now when the shape has none yet.
    ZPaint2D *painter();
    // The painter child, or null while none was made.
    ZPaint2D *existingPainter() const { return m_painter; }
    // The last bounding rectangle updateBBX() computed, in item coordinates.
    QRectF bbxRect() const { return m_bbxRect; }

    // ---- the stroke -------------------------------------------------------------------------

    const QPen &pen() const { return m_pen; }
    // Emits strokeChanged.
    void setPen(const QPen &pen);
    QBrush penBackground() const { return m_penBackground; }
    // Always emits strokeChanged.
    void setPenBackground(const QBrush &brush);
    // The colour of the pen's brush; setting it keeps the brush's style. Always emits
    // strokeChanged. penFrontColor is the same value.
    QColor strokeColor() const { return m_pen.color(); }
    void setStrokeColor(const QColor &color);
    QColor penFrontColor() const { return m_pen.brush().color(); }
    void setPenFrontColor(const QColor &color) { setStrokeColor(color); }
    // Qt's pen styles 0 to 5, or one of the custom dash styles 7 to 10 (customDashPattern);
    // a custom dash pattern that is not in that table reads -1. Setting the current pen style
    // does nothing; a negative value is not a style and is ignored. From 6 on the pen becomes
    // a custom dash line with the table's pattern (a style without one keeps the pattern the
    // pen has, Qt clearing it when the pen was no custom dash line).
    int strokeStyle() const;
    void setStrokeStyle(int style);
    double lineWidth() const { return m_pen.widthF(); }
    // Nothing for a width (fuzzily) equal to the current one, a negative one or one that is
    // not finite; otherwise stores it and emits strokeChanged.
    void setLineWidth(double width);
    // Round cap and round join; false is flat cap and miter join. Always emits strokeChanged.
    bool roundPen() const;
    void setRoundPen(bool round);
    // The style of the pen's brush. A value of Qt::BrushStyle replaces it, keeping the colour;
    // other values leave the brush as it is (QBrush itself refuses the gradient and texture
    // styles, which need more than a style). Emits strokeChanged every time.
    int penFillStyle() const { return m_pen.brush().style(); }
    void setPenFillStyle(int style);
    // A pen background without brush becomes solid first. Always emits strokeChanged.
    QColor penBackgroundColor() const { return m_penBackground.color(); }
    void setPenBackgroundColor(const QColor &color);
    // The image file of the pen's texture brush; empty when the pen's brush is no texture.
    QUrl penFillTexture() const;
    // For a local file, unless it is the current texture of a texture brush: the pen's brush
    // becomes a brush of the file's image (readStyleImage), the url is kept and strokeChanged
    // is emitted. An image that cannot be read gives Qt's brush of a null image (no brush).
    // A url that is no local file is ignored, also for resetting.
    void setPenFillTexture(const QUrl &url);

    // ---- the fill ---------------------------------------------------------------------------

    QBrush brush() const { return m_brush; }
    // Emits fillChanged.
    void setBrush(const QBrush &brush);
    QBrush background() const { return m_background; }
    // Always emits backGroundChanged.
    void setBackground(const QBrush &brush);
    // The fill brush's style and colour; both setters keep the other value and always emit
    // fillChanged. Style values outside Qt::BrushStyle leave the brush as it is.
    int fillStyle() const { return m_brush.style(); }
    void setFillStyle(int style);
    QColor fillColor() const { return m_brush.color(); }
    void setFillColor(const QColor &color);
    // A background without brush becomes solid first. Always emits backGroundChanged.
    QColor backgroundColor() const { return m_background.color(); }
    void setBackgroundColor(const QColor &color);
    // The image file of the fill's texture brush; empty when the fill is no texture.
    QUrl fillTexture() const;
    // As setPenFillTexture, for the fill brush (its texture image is replaced); emits
    // fillChanged.
    void setFillTexture(const QUrl &url);

    // ---- style records ----------------------------------------------------------------------

    // The fill record; the kept texture url is first refreshed from fillTexture(), so it is
    // empty when the fill is no texture brush.
    Fill fill();
    // Brush (fillChanged), background (backGroundChanged), then setFillTexture(texture).
    void setFill(const Fill &fill);
    // The stroke record; the kept texture url is refreshed from penFillTexture() first.
    Stroke stroke();
    // Pen (strokeChanged), pen background (strokeChanged), then setPenFillTexture(texture).
    void setStroke(const Stroke &stroke);

    // ---- outline and style in one step ------------------------------------------------------

    // For a path geometry (ZShapePath): the geometry takes the outline path, then box as its
    // rectangle (setPath, setRect), its editor rect is reset to box, and the shape takes brush
    // as its fill and pen as its stroke, all as one step: the stroke area and the box are
    // worked out once, the painter is refreshed once, fillChanged and strokeChanged are
    // emitted once each and the style is reported to the used styles once (when the shape
    // collects its style). The same calls one by one would each do that work again. False,
    // with nothing changed, for a shape without a path geometry.
    bool setPathAndStyle(const QPainterPath &path, const QRectF &box, const QBrush &brush,
                         const QPen &pen);

    // ---- gradients --------------------------------------------------------------------------

    // The gradient of the fill (pen) brush as a list: the type (for a linear brush the
    // record's type, 0 or 3; 2 for a conical one, 1 for a radial one), the angle, the indent,
    // locationX and locationY, then one [position, colour] list per colour stop (for type 3
    // only the first half of the stops, at twice their position). Empty without a gradient.
    QVariantList gradient() const;
    QVariantList penGradient() const;
    // A list of that form of at least five items (shorter ones, and ones whose first five
    // items are not finite numbers, change nothing) becomes the gradient parameters. Types 0
    // to 3 then build a gradient in object-bounding coordinates with the list's stops (linear,
    // radial with radius indent / 200, conical with angle 450 - angle, reflected linear) as the
    // fill brush and emit fillChanged; any other type changes nothing more.
    void setGradient(const QVariantList &list);
    // As setGradient for the pen's brush (the pen's other attributes kept); the radial radius
    // is indent / 100; emits strokeChanged.
    void setPenGradient(const QVariantList &list);

    ZGradientParaFill fillGradientPara() const { return m_fillGradientPara; }
    // Stores the record and emits fillChanged; builds no gradient. A record with a number that
    // is not finite is ignored.
    void setFillGradientPara(const ZGradientParaFill &para);
    ZGradientParaPen penGradientPara() const { return m_penGradientPara; }
    // The same for the pen; emits strokeChanged.
    void setPenGradientPara(const ZGradientParaPen &para);

    // The linear gradient of a direction, in object-bounding coordinates. The axis passes
    // through the middle of the box, angle degrees clockwise on the screen from left-to-right
    // (0 to 360; outside that start and end coincide in the corner); its ends are the
    // projections of the two box corners that lie farthest along it. The ends then move by
    // (location - 0.5) * 2 box sizes, and the ramp keeps indent percent of their span around
    // its middle.
    static QLinearGradient makeLinearGradient(double angle, double indent, double locationX,
                                              double locationY);
    // Adds a colour stop for every item of list that is a list of exactly two items, a
    // position and a colour; other items (the five parameters) are skipped. Mirrored, a stop
    // at p becomes two, at p / 2 and near 1 - p / 2, so the ramp runs out and back. Positions
    // outside 0..1 or not finite are dropped.
    static void applyGradientStops(QGradient &gradient, const QVariantList &list, bool mirrored);
    // Appends a [position, colour] list per stop of gradient to list; for type 3 (reflected)
    // only the first half of the stops, at twice their position.
    static void appendGradientStops(const QGradient &gradient, QVariantList &list, int type);

    // ---- pen brush (stamps) -----------------------------------------------------------------

    // All the pen brush's settings as one record (a saved style takes them so).
    const ZPenBrushSettings &penBrushSettings() const { return m_penBrush; }
    bool usePenBrush() const { return m_penBrush.usePenBrush; }
    void setUsePenBrush(bool use);
    // Whether the outline is drawn beneath the fill instead of over it: a light outline then
    // rings the shape as a halo without narrowing it (the labels of a map). Saved only when
    // set; emits strokeChanged when it changes.
    bool outlineBelowFill() const { return m_outlineBelowFill; }
    // Between the two, changes of the outline and the style only mark the box, the painter
    // and the style report as due; releaseUpdates then does each once. For a shape set up in
    // several steps (a label's font and text); setPathAndStyle holds them itself. A visual
    // whose outline can wait too (a text shape) holds that as well.
    virtual void holdUpdates();
    virtual void releaseUpdates();
    void setOutlineBelowFill(bool below);
    // The stamp's image file. Setting a new one reads the image; when it shows more than one
    // colour among its visible pixels and the tint is opaque, the tint becomes transparent, so
    // stamps keep the image's own colours. Emits penBrushChanged.
    QUrl source() const { return m_penBrush.source; }
    void setSource(const QUrl &url);
    // The base class's setSource (of the element display chain) stays reachable.
    using ZShape::setSource;
    QColor color() const { return m_penBrush.color; }
    void setColor(const QColor &color);
    // 1..200.
    int brushSize() const { return m_penBrush.brushSize; }
    void setBrushSize(int size);
    // Stored as an int (truncated); a value that is not finite is ignored.
    double span() const { return m_penBrush.span; }
    void setSpan(double span);
    // 1..100.
    int flow() const { return m_penBrush.flow; }
    void setFlow(int flow);
    bool isTanDirection() const { return m_penBrush.isTanDirection; }
    void setIsTanDirection(bool tangent);
    int angle() const { return m_penBrush.angle; }
    void setAngle(int angle);
    int sizeOffset() const { return m_penBrush.sizeOffset; }
    void setSizeOffset(int offset);
    int angleOffset() const { return m_penBrush.angleOffset; }
    void setAngleOffset(int offset);
    // 0..1000.
    int posOffset() const { return m_penBrush.posOffset; }
    void setPosOffset(int offset);
    int flowOffset() const { return m_penBrush.flowOffset; }
    void setFlowOffset(int offset);
    // 0..100 each.
    int hueOffset() const { return m_penBrush.hueOffset; }
    void setHueOffset(int offset);
    int satOffset() const { return m_penBrush.satOffset; }
    void setSatOffset(int offset);
    int valueOffset() const { return m_penBrush.valueOffset; }
    void setValueOffset(int offset);

    // ---- painter ----------------------------------------------------------------------------

    // Whether the painter child is visible; before it is made, whether the shape is (a painter
    // starts visible). Setting it makes the painter.
    bool canvasVisible() const;
    void setCanvasVisible(bool visible);

    // The painter's switch: true (from construction) renders only the part of the shape the
    // page view shows, false the whole shape. end switches it off, begin on; both refit the
    // painter, which repaints when its texture changes. For a grab (ZGrabImage::
    // wholeRenderScale()) a shape that the shapes above it cover with room to spare at the
    // grab's scale (see ZStylePainterRefit) keeps its painter hidden and renders nothing.
    // Without a painter begin keeps the switch for the painter to come and end makes the
    // painter (a grab or an export paints it, also under a hidden holder). The grabber and the
    // exporters reach them as the shape's ZPartialRender.
    Q_INVOKABLE void beginFullRender() override;
    Q_INVOKABLE void endFullRender() override;
    Q_INVOKABLE bool isFullRender() const override;
    // True: a copy outside the page view paints the whole shape.
    bool copyRendersWhole() const override { return true; }
    // Switches the painter to the whole shape and refits it without requesting a repaint
    // (a shape without painter gets one), then prepares the element for the grab. Grabbing
    // code switches the painter back.
    void beforeGrabImage() override;

    // The outline the painter paints, the geometry's path as the last updateBBX() read it,
    // and the pen's stroke area of it with arrow heads (ZLineArrow::createStroke); both are
    // empty without a geometry, the stroke area also while neither the pen's brush nor its
    // background paints. They are computed on the GUI thread, so that painting on the
    // render thread never calls into the geometry (whose outline may be computed by script).
    // A stroke area that is the pen's plain stroke of the outline (no arrow heads) is not
    // kept from updateBBX(): only its box is, and the area is stroked again, from the kept
    // outline and pen, when it is first painted (a large import's labels mostly never are).
    QPainterPath paintPath() const { return m_paintPath; }
    QPainterPath strokeOutline() const;

    // Stamps the shape's pen brush along path (zstyle::drawPenBrush). random, when given, is
    // the generator the stroke draws from (seeded for it); otherwise one of its own. Nothing
    // for a null shape.
    static void drawPenBrush(ZStyleShape *shape, QPainter *painter, const QPainterPath &path,
                             ZStampRandom *random = nullptr);
    // One stamp in the shape's tint (zstyle::tintStamp).
    QImage tintStamp(const QImage &stamp, bool multiColoured, zstyle::TintCache &cache,
                     ZStampRandom &random) const;

    // ---- whole style ------------------------------------------------------------------------

    // Copies the fill and stroke records (texture urls as kept) and every stamp parameter,
    // without the setters' clamps; the gradient parameter records stay. Then emits only
    // fillChanged, recomputes the bounding box and refreshes the painter. Nothing for null.
    void copyStyleFrom(ZStyleShape *other);

    // The style a creator tool gives the shape while and after drawing it: filled with
    // (128, 200, 200) unless args is a map whose "enableFill" is false; the outline invisible
    // for a closed geometry, else a solid black pen of width 1.5. completeCreate then also
    // emits fillChanged and strokeChanged, recomputes the box and refreshes the painter.
    void completeCreate(const QVariant &args) override;
    void stepCreate(const QVariant &args) override;

    // The fill and pen texture files and the stamp file (also while stamps are off), then
    // the geometry's files.
    bool usedResources(QSet<QUrl> &urls) override;
    // The shape's keys, then the style under "style_data".
    bool onSerialize(QJsonObject &json, bool load) override;
    // "roundPen" sets the pen's cap and join both round or both square and bevelled: an undo
    // puts back the cap and join the pen had (false alone would not say which square or bevel
    // they were).
    std::unique_ptr<ZPropertyEditState> propertyEditState(const QByteArray &property) override;

    // ---- statics ----------------------------------------------------------------------------

    // The dash pattern of a custom stroke style (7 to 10: dots 2 to 5 pen widths apart with a
    // round cap); empty for any other style.
    static QVector<qreal> customDashPattern(int style);
    // The custom stroke style whose pattern equals pattern element by element (fuzzily), or
    // -1.
    static int customDashStyle(const QVector<qreal> &pattern);
    // The pen of a new stroke record: Qt's default pen with width 5, flat cap and miter join.
    static QPen defaultStrokePen();
    // The image of a texture or stamp file: null for a url that is no local file, a file that
    // cannot be read, or an image larger than 4096 by 4096 pixels (measured before decoding).
    static QImage readStyleImage(const QUrl &url);
    // Whether the visible pixels (alpha above 0) of image show more than one colour (alpha
    // not compared).
    static bool isMultiColoured(const QImage &image);

signals:
    void strokeChanged();
    void fillChanged();
    void backGroundChanged();
    void canvasVisibleChanged();
    void penBrushChanged();
    void usePenBrushChanged();

protected:
    // Paints the style along path: the background, the fill, then the pen-brush stamps, or,
    // for a pen wider than 0, the stroke area filled with the pen background and then with
    // the pen's own brush (beneath the background and fill with outlineBelowFill). No pen
    // outlines anything.
    void draw(QPainter *painter, const QPainterPath &path) override;
    // Reads the geometry's outline and its stroke area; the box is the outline's, grown by
    // the stamps' reach when stamping, else united with the stroke area while the pen's brush
    // paints; it is stored as the item's own box. Then the painter is refreshed. Without a
    // geometry only the outline and stroke area are cleared.
    void updateBBX() override;
    // Follows the new geometry (see onGeometryChanged).
    void geometrySet() override;
    // A shape that comes into a window visible, or becomes visible there, without a painter
    // asks for the window's polish, which makes the painter when it is still shown then.
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void updatePolish() override;

private:
    // The stroke area, filled with the pen background and then with the pen's brush.
    void drawOutline(QPainter *painter);
    // The stroke area, stroked now when it was left for later (see strokeOutline()).
    const QPainterPath &paintedStrokeOutline();

protected slots:
    // The painter follows the position and rotation of the new parent symbol.
    void onParentSymbolChanged();
    // Refreshes the painter, repainting only on a change of its geometry.
    void updateView();
    // Refreshes the painter and repaints.
    void forceUpdateView();
    void onStrokeChanged();
    // Reports the style to the resource library when the shape collects its style.
    void onStyleChanged();
    // Follows the geometry's changes of outline kind and gives the painter its render target.
    void onGeometryChanged();

private:
    // The shape's own reactions to a change, then the change's signal: strokeChanged,
    // fillChanged, backGroundChanged, penBrushChanged.
    void announceStroke();
    void announceFill();
    void announceBackground();
    void announcePenBrush();
    void applyCreateStyle(const QVariant &args);
    // Refits the painter and repaints it when that changed its texture or a repaint is
    // forced (always, except inside updateView()).
    void refreshPainter();
    // Makes the painter when there is none: stacked below the shape's other children, as
    // one made with the shape, with the kept render switch and the geometry's render target,
    // following the symbol, then refitted and painted.
    ZPaint2D *ensurePainter();
    // Asks for the window's polish when the shape is shown without a painter.
    void requestPainter();
    // The painter renders into a framebuffer object for geometries that ask for one, else
    // into an image; nothing without painter or geometry.
    void applyRenderTarget();
    void readStyle(const QJsonObject &style);
    QJsonObject writeStyle() const;

    friend class ZStylePainterRefit;

    ZPaint2D *m_painter = nullptr;
    // The painter's render switch while there is no painter.
    bool m_fullRender = true;
    // What refits the painter after the page view's steps.
    QPointer<ZStylePainterRefit> m_refit;
    // The stroke record.
    QPen m_pen;
    QBrush m_penBackground;
    QUrl m_penTexture;
    // The fill record.
    QBrush m_brush;
    QBrush m_background;
    QUrl m_fillTexture;
    ZGradientParaFill m_fillGradientPara;
    ZGradientParaPen m_penGradientPara;
    bool m_forcedRepaint = true;
    bool m_collectStyle;
    // Inside setPathAndStyle the box, the painter refresh and the style report wait for its
    // end, which does each once when it was asked for.
    bool m_holdUpdates = false;
    bool m_bbxPending = false;
    bool m_viewPending = false;
    bool m_stylePending = false;
    QRectF m_bbxRect = QRectF(0, 0, 0, 0);
    QPainterPath m_paintPath;
    QPainterPath m_strokeOutline;
    // Set when the stroke area is the plain stroke of m_paintPath with m_strokePen and was
    // not kept.
    bool m_strokeDue = false;
    QPen m_strokePen;
    bool m_outlineBelowFill = false;
    // The pen brush.
    ZPenBrushSettings m_penBrush = ZPenBrushSettings::forNewShape();
};

Q_DECLARE_METATYPE(ZStyleShape::Fill)
Q_DECLARE_METATYPE(ZStyleShape::Stroke)
