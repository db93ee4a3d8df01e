#pragma once

#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "runtime/ZekraCoreExport.h"

#include <QBrush>
#include <QDir>
#include <QJsonObject>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>

class ZStyleShape;

// A shape outline kept in the resource library with its style, from which the library builds
// new shapes (createShapePath). The style parts and the outline are kept as the base64 texts
// of their QDataStream forms; the outline is mapped into the unit square of its own bounding
// box, whose size before the mapping is sourceSize.
//
// As a library item it is an entry of its category's index (see serialize), beside its
// preview picture. Views show it without a name: name() is empty although the name is kept
// and written.
class ZEKRACORE_EXPORT ZShapePathTemplate : public ZAbstractCategorizeItem
{
    Q_OBJECT
    Q_PROPERTY(QString pen READ pen CONSTANT)
    Q_PROPERTY(QString penBack READ penBack CONSTANT)
    Q_PROPERTY(QString brush READ brush CONSTANT)
    Q_PROPERTY(QString background READ background CONSTANT)
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(QSizeF sourceSize READ sourceSize CONSTANT)

public:
    // An empty item (sourceSize -1 by -1) that ships with the library; the category loader
    // reads its entry into it with serialize.
    explicit ZShapePathTemplate(QObject *parent = nullptr);
    // An item collected from a shape: iconPath is its preview file; the four style parts and
    // the outline are encoded, the outline mapped into the unit square of its bounding box
    // (whose size becomes sourceSize). system false.
    ZShapePathTemplate(const QString &guid, const QString &name, const QString &iconPath,
                       const QPen &pen, const QBrush &penBackground, const QBrush &brush,
                       const QBrush &background, const QPainterPath &outline,
                       QObject *parent = nullptr);
    // An item read from json, an entry of the category index in folder.
    ZShapePathTemplate(const QDir &folder, const QJsonObject &json, bool system,
                       QObject *parent = nullptr);
    ~ZShapePathTemplate() override;

    // Empty: views show these items without a name. The stored name is templateName().
    QString name() const override { return QString(); }
    void setName(const QString &) override { }
    QString templateName() const { return m_name; }
    // The preview picture; empty while a local preview file does not exist.
    QUrl icon() const override;
    bool system() const { return m_system; }

    QString pen() const { return m_pen; }
    QString penBack() const { return m_penBack; }
    QString brush() const { return m_brush; }
    QString background() const { return m_background; }
    QString path() const { return m_path; }
    QSizeF sourceSize() const { return m_sourceSize; }

    // A new shape of this outline and style, fitted into rect (see ZResource::createShapePath);
    // owned by the caller.
    Q_INVOKABLE ZStyleShape *createShapePath(const QRectF &rect);
    Q_INVOKABLE ZStyleShape *createShapePath() { return createShapePath(QRectF()); }

    // Builds a shape from encoded style parts and an outline: a ZStyleShape owned by the
    // caller (the engine object holds every new element while no caller has it) that reports no
    // used styles, with a ZShapePath geometry holding the outline fitted into
    // (0, 0) and sourceSize, scaled (sides truncated to whole numbers) to fit box when box has
    // a width or height and sourceSize has positive sides.
    static ZStyleShape *buildShape(const QString &pen, const QString &penBack, const QString &brush,
                                   const QString &background, const QString &path,
                                   const QSizeF &sourceSize, const QRectF &box);

    // Deletes the preview picture when it is a local file inside the category folder the
    // entry was last read from or written to. True when a file was deleted.
    bool removeFiles() override;
    // Re-roots the preview picture and the category folder.
    void moveUrls(const QDir &from, const QDir &to) override;
    // Reads (read true) or writes the entry: "name", "guid", "icon" (the bare file name of
    // the preview in dir; read only as a file that lies in dir once links are resolved),
    // "pen", "pen_back", "brush", "background", "path" texts kept unchanged, "size" the
    // base64 QDataStream form of sourceSize. Missing keys read as empty texts. Reading ends
    // with itemChanged. Always true.
    bool serialize(QJsonObject &json, bool read, const QDir &dir) override;

private:
    QString m_name;
    QUrl m_icon;
    QString m_pen;
    QString m_penBack;
    QString m_brush;
    QString m_background;
    QString m_path;
    QSizeF m_sourceSize = QSizeF(-1, -1);
    bool m_system = true;
    // The category folder of the entry last read or written (empty for none): the only
    // place removeFiles deletes from.
    QString m_folder;
};
