#pragma once

#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "runtime/ZekraCoreExport.h"
#include "visuals/ZShapeStyleData.h"

#include <QDir>
#include <QJsonObject>
#include <QString>
#include <QUrl>

class ZStyleShape;

// A saved shape style, as the resource library keeps it and the style previews paint it: the
// whole style of a shape (ZShapeStyleData: the pen, the pen background, fill and background
// brushes, the line-end arrows and the settings of the pen brush that stamps an image along
// the outline) as an item of the library. Built with no parent and no data it is an empty
// style: default pen and brushes, no pen brush, an invalid stamp colour and every number 0.
//
// As a library item it is an entry of its category's index (see serialize), beside its
// preview picture and the copy of its stamp image. Views show it without a name: name() is
// empty although the name is kept and written.
//
// The setters of the pen, the three brushes and the two textures emit dataChanged; the stamp
// settings change silently.
class ZEKRACORE_EXPORT ZShapeStyleTemplate : public ZAbstractCategorizeItem, public ZShapeStyleData
{
    Q_OBJECT
    Q_INTERFACES(ZShapeStyleData)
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

signals:
    void dataChanged();

private:
    QString m_name;
    bool m_system = true;
    QUrl m_icon;
    // The category folder of the entry last read or written (empty for none): the only
    // place removeFiles deletes from.
    QString m_folder;

    // ---- the whole style of a shape ---------------------------------------------------------
public:
    // A carrier of shape's style (the format painter, format copying and the shape-style
    // command use it): GUID "tempGuid", name "tempShapeStyle", collectFromShape(shape),
    // system false. The shape must not be null.
    explicit ZShapeStyleTemplate(ZStyleShape *shape, QObject *parent = nullptr);

    // See ZShapeStyleData; callable from QML.
    Q_INVOKABLE void collectFromShape(ZStyleShape *shape)
    {
        ZShapeStyleData::collectFromShape(shape);
    }
    Q_INVOKABLE void applyOnShape(ZStyleShape *shape) const
    {
        ZShapeStyleData::applyOnShape(shape);
    }

    // dataChanged() calls slot.
    QMetaObject::Connection connectChanged(QObject *receiver,
                                           const std::function<void()> &slot) override;

protected:
    void styleChanged() override { emit dataChanged(); }

private:
    // Copies the stamp image into folder (not over an existing file) and gives the name the
    // entry stores for it.
    QString writeSource(const QString &folder) const;
};
