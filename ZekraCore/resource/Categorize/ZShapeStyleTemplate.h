#pragma once

#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "runtime/ZekraCoreExport.h"

#include <QBrush>
#include <QColor>
#include <QDir>
#include <QJsonObject>
#include <QPen>
#include <QString>
#include <QUrl>

#include "visuals/ZGradientParaFill.h"
#include "visuals/ZGradientParaPen.h"

class ZLineArrow;
class ZStyleShape;

// A saved shape style, as the resource library keeps it and the style previews paint it: the
// pen, the pen background, fill and background brushes, the line-end arrows and the settings
// of the pen brush that stamps an image along the outline (the ZStyleShape values of the same
// names). Built with no parent and no data it is an empty style: default pen and brushes, no
// pen brush, an invalid stamp colour and every number 0.
//
// As a library item it is an entry of its category's index (see serialize), beside its
// preview picture and the copy of its stamp image. Views show it without a name: name() is
// empty although the name is kept and written.
//
// The setters of the pen, the three brushes and the two textures emit dataChanged; the stamp
// settings change silently.
class ZEKRACORE_EXPORT ZShapeStyleTemplate : public ZAbstractCategorizeItem
{
    Q_OBJECT
    Q_PROPERTY(QString penStr READ penStr NOTIFY dataChanged)
    Q_PROPERTY(QString penBackStr READ penBackStr NOTIFY dataChanged)
    Q_PROPERTY(QString brushStr READ brushStr NOTIFY dataChanged)
    Q_PROPERTY(QString backgroundStr READ backgroundStr NOTIFY dataChanged)

public:
    // An empty style that ships with the library (system true); the category loader reads
    // its entry into it with serialize.
    explicit ZShapeStyleTemplate(QObject *parent = nullptr);
    // A style read from an entry written with the empty folder (the clipboard form: the stamp
    // image keeps its absolute path); system is the entry's "system" (false when absent).
    explicit ZShapeStyleTemplate(const QJsonObject &json, QObject *parent = nullptr);
    // A style taken from shape under guid and name (collected styles and the styles the open
    // document uses). Built by the user, so system is false and the library may remove it.
    ZShapeStyleTemplate(const QString &guid, const QString &name, ZStyleShape *shape,
                        QObject *parent = nullptr);
    ~ZShapeStyleTemplate() override;

    // ---- the library item ---------------------------------------------------------------------

    QString guid() const override { return m_guid; }
    // Empty: views show styles without a name. The stored name is templateName().
    QString name() const override { return QString(); }
    // Ignored: the name changes only by collecting and reading.
    void setName(const QString &) override { }
    QString templateName() const { return m_name; }
    // The preview picture as stored, unchecked.
    QUrl icon() const override { return m_icon; }
    // Stores the preview picture, without a signal.
    void setIcon(const QUrl &icon) { m_icon = icon; }
    bool system() const { return m_system; }
    Q_INVOKABLE bool canRemove() const { return !m_system; }

    // The base64 texts of the QDataStream forms of pen, penBackground, brush and background.
    QString penStr() const;
    QString penBackStr() const;
    QString brushStr() const;
    QString backgroundStr() const;

    // Deletes the preview picture when it is a local file inside the category folder the
    // entry was last read from or written to; otherwise the copy of the stamp image there.
    // Files elsewhere are never deleted. True when a file was deleted.
    bool removeFiles() override;
    // Re-roots the preview picture, the stamp image and the category folder.
    void moveUrls(const QDir &from, const QDir &to) override;
    // Reads (read true) or writes the entry of the category index in dir:
    //   "name", "guid" texts; "icon" the bare file name of the preview in dir;
    //   "pen", "brush", "background", "pen_back" base64 QDataStream texts; "system" bool;
    //   "fillGradientPara" / "penGradientPara" the gradient parameter texts, written only
    //   while the fill brush / the pen's brush is a linear, radial or conical gradient, and
    //   read only when present and not empty; "lineArrow" (ZLineArrow::onSerialize);
    //   "usePenBrush", "isTanDirection" bools; "color" base64 QDataStream text (empty gives
    //   an invalid colour); "span", "brushSize", "flow", "angle", "sizeOffset",
    //   "angleOffset", "posOffset", "flowOffset", "hueOffset", "satOffset", "valOffset"
    //   integers; "source" the stamp image.
    // In a category folder the stamp image is copied into dir as "<guid>_source.<suffix>"
    // (an existing file of that name is kept) and written by that name; file names are read
    // only as bare names of files that lie in dir once links are resolved, anything else
    // reads as no file (the icon and the stamp image stay as they were). With the empty
    // folder (QDir()) the stamp image is written and read as an absolute path and no icon is
    // read. Reading emits nothing. Always true.
    bool serialize(QJsonObject &json, bool read, const QDir &dir) override;

    // ---- the style ----------------------------------------------------------------------------

    QPen pen() const { return m_pen; }
    void setPen(const QPen &pen);
    QBrush penBackground() const { return m_penBackground; }
    void setPenBackground(const QBrush &brush);
    QBrush brush() const { return m_brush; }
    void setBrush(const QBrush &brush);
    QBrush background() const { return m_background; }
    void setBackground(const QBrush &brush);

    // The arrow heads of the style, a child object owned by the template.
    ZLineArrow *lineArrow() const { return m_lineArrow; }

    bool usePenBrush() const { return m_usePenBrush; }
    void setUsePenBrush(bool use) { m_usePenBrush = use; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    QUrl source() const { return m_source; }
    void setSource(const QUrl &source) { m_source = source; }
    // Kept as a whole number: the integer part of a finite value (limited to the int range);
    // a value that is not finite is ignored.
    double span() const { return m_span; }
    void setSpan(double span);
    int brushSize() const { return m_brushSize; }
    void setBrushSize(int size) { m_brushSize = size; }
    int flow() const { return m_flow; }
    void setFlow(int flow) { m_flow = flow; }
    bool isTanDirection() const { return m_isTanDirection; }
    void setIsTanDirection(bool tangent) { m_isTanDirection = tangent; }
    int angle() const { return m_angle; }
    void setAngle(int angle) { m_angle = angle; }
    int sizeOffset() const { return m_sizeOffset; }
    void setSizeOffset(int offset) { m_sizeOffset = offset; }
    int angleOffset() const { return m_angleOffset; }
    void setAngleOffset(int offset) { m_angleOffset = offset; }
    int posOffset() const { return m_posOffset; }
    void setPosOffset(int offset) { m_posOffset = offset; }
    int flowOffset() const { return m_flowOffset; }
    void setFlowOffset(int offset) { m_flowOffset = offset; }
    int hueOffset() const { return m_hueOffset; }
    void setHueOffset(int offset) { m_hueOffset = offset; }
    int satOffset() const { return m_satOffset; }
    void setSatOffset(int offset) { m_satOffset = offset; }
    int valueOffset() const { return m_valueOffset; }
    void setValueOffset(int offset) { m_valueOffset = offset; }

signals:
    void dataChanged();

private:
    QString m_name;
    QString m_guid;
    bool m_system = true;
    QUrl m_icon;
    // The category folder of the entry last read or written (empty for none): the only
    // place removeFiles deletes from.
    QString m_folder;
    QPen m_pen;
    QBrush m_penBackground;
    QBrush m_brush;
    QBrush m_background;
    ZLineArrow *m_lineArrow;
    bool m_usePenBrush = false;
    QColor m_color;
    QUrl m_source;
    int m_span = 0;
    int m_brushSize = 0;
    int m_flow = 0;
    bool m_isTanDirection = false;
    int m_angle = 0;
    int m_sizeOffset = 0;
    int m_angleOffset = 0;
    int m_posOffset = 0;
    int m_flowOffset = 0;
    int m_hueOffset = 0;
    int m_satOffset = 0;
    int m_valueOffset = 0;

    // ---- the whole style of a shape ---------------------------------------------------------
public:
    // A carrier of shape's style (the format painter, format copying and the shape-style
    // command use it): GUID "tempGuid", name "tempShapeStyle", collectFromShape(shape),
    // system false. The shape must not be null.
    explicit ZShapeStyleTemplate(ZStyleShape *shape, QObject *parent = nullptr);

    // The image files of the fill's and the pen's texture brushes (kept in memory only).
    QUrl fillTexture() const { return m_fillTexture; }
    void setFillTexture(const QUrl &url);
    QUrl penFillTexture() const { return m_penFillTexture; }
    void setPenFillTexture(const QUrl &url);
    // The parameters the fill and pen gradients are built from.
    ZGradientParaFill fillGradientPara() const { return m_fillGradientPara; }
    ZGradientParaPen penGradientPara() const { return m_penGradientPara; }

    // Takes the style of shape: the arrow heads of its geometry (none without a geometry), pen,
    // pen background, brush, background, the two textures, the pen's and the fill's gradient
    // parameters and every pen-brush setting (the span cut to its integer part). Emits
    // nothing. Nothing for null.
    Q_INVOKABLE void collectFromShape(ZStyleShape *shape);
    // Puts the style onto shape through its setters, so the shape announces every change: the
    // arrow heads into its geometry (when it has one), then pen, pen background, brush, the
    // two textures, background, the gradient parameters and the pen-brush settings. Nothing
    // for null.
    Q_INVOKABLE void applyOnShape(ZStyleShape *shape) const;
    // Takes every style value of other (not its name or GUID): a copy that applies the same
    // style. Nothing for null.
    void copyStyleFrom(const ZShapeStyleTemplate *other);

private:
    // Copies the stamp image into folder (not over an existing file) and gives the name the
    // entry stores for it.
    QString writeSource(const QString &folder) const;

    QUrl m_fillTexture;
    QUrl m_penFillTexture;
    ZGradientParaFill m_fillGradientPara;
    ZGradientParaPen m_penGradientPara;
};
