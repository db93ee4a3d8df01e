#pragma once

#include "document/ZAnchoredLine.h"
#include "document/ZSymbolVisual.h"
#include "document/geometry/ZGeometry.h"
#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QPainter;
class ZSymbol;

// The visual of a vector shape: an outline described by a geometry, drawn with a style. This
// base holds what every shape shares (it paints nothing itself); ZStyleShape adds the paint
// style.
//
// The shape owns its geometry. A shape can also act as a connector: the geometry's begin and
// end terminal points (control points of type ZP_BEGIN and ZP_END) can be anchored to anchor
// points of other symbols on the same page, and follow them whenever such a symbol's box
// changes. Anchor symbols are not owned: a symbol deleted while a line end is attached to it
// frees that end (it then reads as null and is not saved).
//
// In JSON an anchor is {"anchor": symbol name, "index": anchor point} under "beginAnchor" and
// "endAnchor". Loading keeps only the name and index; the page that holds the shape resolves
// the names once all its symbols are loaded (ZPage::onSerialize).
class ZEKRACORE_EXPORT ZShape : public ZSymbolVisual, public ZAnchoredLine
{
    Q_OBJECT
    Q_PROPERTY(ZGeometry *geometry READ geometry WRITE setGeometryFromQml NOTIFY geometryChanged)

public:
    Q_INVOKABLE explicit ZShape(ZSymbol *symbol = nullptr);
    // Deletes the geometry.
    ~ZShape() override;

    // What its geometry draws: a shape, a military mark or a text shape.
    ZDefaultNames::Kind symbolKind() const override;

    // ---- geometry ---------------------------------------------------------------------------

    // The geometry, or null while the shape has none.
    ZGeometry *geometry() const override { return m_geometry.data(); }
    // The current geometry is told it has no shape any more and is deleted when deleteOld;
    // otherwise it stays alive, detached (no longer a child of this shape), and its caller
    // owns it. geometry (may be null) becomes the shape's own. Then updateBBX() runs and
    // geometryChanged() is emitted. Setting the current geometry again only refreshes.
    void setGeometry(ZGeometry *geometry, bool deleteOld);

    // ---- creation ---------------------------------------------------------------------------

    // The interactive creation of the shape is finished / takes one more step; the creator
    // tools pass their arguments. Nothing here.
    Q_INVOKABLE virtual void completeCreate(const QVariant &args);
    Q_INVOKABLE virtual void stepCreate(const QVariant &args);

    // ---- anchors ----------------------------------------------------------------------------

    // The symbol the begin (end) terminal point is attached to, or null; index, when given,
    // receives its anchor point index (-1 when the end is free).
    ZSymbol *beginAnchor(int *index = nullptr) const override;
    ZSymbol *endAnchor(int *index = nullptr) const override;
    // Attaches the begin (end) terminal point to anchor point index of symbol's visual and
    // moves it there at once; null frees the end (true). The pending name read from JSON is
    // cleared in every case. Refused (false, the previous anchor kept) when the symbol has no
    // visual, its visual is this shape, index is outside the visual's anchor points, or the
    // shape has no geometry or the geometry no terminal point of that kind.
    bool setBeginAnchor(ZSymbol *symbol, int index) override;
    bool setEndAnchor(ZSymbol *symbol, int index) override;
    // The name of the begin (end) anchor symbol that loading read, waiting for the page to
    // resolve it; empty when none is pending (any setBeginAnchor call clears it).
    QString beginAnchorName() const override { return m_begin.name; }
    QString endAnchorName() const override { return m_end.name; }
    // The begin (end) anchor point index: that of the attached symbol, or the one loading
    // read while the name is pending; -1 when the end is free.
    int beginAnchorIndex() const override { return m_begin.index; }
    int endAnchorIndex() const override { return m_end.index; }

    // ---- visual and namable overrides -------------------------------------------------------

    // The geometry's anchor points; 0 and (-1, -1) without a geometry.
    int getAnchorPointCount() const override;
    QPointF getAnchorPointByIndex(int index) const override;
    // Fits the geometry to rect (ZGeometry::resetEditorRect) within the size limit
    // (editGeometryWithinLimit); nothing without a geometry.
    void adjustEditorRect(const QRectF &rect, bool editing = false) override;
    // Runs edit, which changes the geometry, and keeps what it made only while the shape's
    // editor rectangle may follow the geometry's new box: a symbol that shows a frame or an
    // effect over the shape does not grow past the document's maximum pixel size
    // (refusesEditorRect). The editor rectangle's setter reports the refusal; the geometry then
    // reads back the saved state it had before the edit, so nothing changes. Whether the edit
    // was kept (also true without a geometry, where edit runs unchecked).
    bool editGeometryWithinLimit(const std::function<void()> &edit);
    // The geometry's files; always true.
    bool usedResources(QSet<QUrl> &urls) override;
    // The geometry, when there is one.
    QList<ZNamable *> childrenNamable() const override;
    // The visual's keys, the geometry's keys (in the same object), then "beginAnchor" and
    // "endAnchor". Always true.
    bool onSerialize(QJsonObject &json, bool load) override;

    // ---- factories --------------------------------------------------------------------------

    // For style "Style": a new ZStyleShape collecting its style, owned by the engine object,
    // that takes geometry. Any other style: null (geometry is left to the caller).
    static ZShape *createShape(ZGeometry *geometry, const QString &style);
    // A new styled shape with the default style of the creation tools: style collection off,
    // the pen's brush without style. No parent, no geometry; the caller owns it.
    static ZShape *createCreatorStyle();

signals:
    void geometryChanged();
    // Emitted by the geometry's arrow-head setters.
    void arrowChanged();

protected:
    // Paints the outline path; nothing here.
    virtual void draw(QPainter *painter, const QPainterPath &path);
    // Recomputes the bounding box; nothing here.
    virtual void updateBBX();
    // Called by setGeometry after the box, just before geometryChanged; nothing here.
    virtual void geometrySet();

protected slots:
    // Runs updateBBX().
    void onNeedUpdateBBX();

private slots:
    // Move the begin (end) terminal point to its anchor point.
    void onBeginAnchorChanged();
    void onEndAnchorChanged();

private:
    // One end of a line: the anchor symbol, its anchor point, the pending name from JSON and
    // the connections to the symbol (its bbxChanged() and its destruction).
    struct Anchor
    {
        QPointer<ZSymbol> symbol;
        int index = -1;
        QString name;
        QMetaObject::Connection follow;
        QMetaObject::Connection destroyed;
    };

    void setGeometryFromQml(ZGeometry *geometry) { setGeometry(geometry, true); }
    ZSymbol *anchorOf(const Anchor &anchor, int *index) const;
    bool setAnchor(Anchor &anchor, bool begin, ZSymbol *symbol, int index);
    static void dropConnections(Anchor &anchor);
    void followAnchor(const Anchor &anchor, bool begin);
    static void writeAnchor(QJsonObject &json, const QString &key, const Anchor &anchor);
    static void readAnchor(const QJsonObject &json, const QString &key, Anchor &anchor);

    QPointer<ZGeometry> m_geometry;
    QMetaObject::Connection m_geometryConnection;
    Anchor m_begin;
    Anchor m_end;
};
