#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZRectRefGeometry.h"

#include <QPainterPath>
#include <QSet>
#include <QSizeF>
#include <QStringList>
#include <QUrl>

class QByteArray;

// The path outlines of an SVG drawing, stretched into the reference rectangle so that they
// can be filled and stroked like any other shape. The outlines come from SVG path-data
// strings (`pathData`) or from the "path" elements of an SVG file (`source`); they are kept
// together as one outline normalised into the unit square, and drawn mapped into the
// rectangle (a negative width or height mirrors them).
//
// Control points: the four corners of the rectangle, all ZP_INNER. Only the corners are
// saved; the outline comes back from the properties, which template QML binds.
class ZEKRACORE_EXPORT ZSVGShape : public ZRectRefGeometry
{
    Q_OBJECT
    Q_PROPERTY(QStringList pathData READ pathData WRITE setPathData NOTIFY pathDataChanged)
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY pathDataChanged)
    Q_PROPERTY(QSizeF sourceSize READ sourceSize NOTIFY pathDataChanged)

public:
    // Largest SVG file that `source` reads; a larger one counts as unreadable.
    static constexpr qint64 kMaxSourceBytes = 16 * 1024 * 1024;

    Q_INVOKABLE explicit ZSVGShape(QObject *parent = nullptr);
    ~ZSVGShape() override;

    int controlPointCount() const override;
    // The unit outline mapped into the rectangle.
    QPainterPath path() override;
    // Adds `source` when it is a local file, so that saving copies the drawing along.
    bool usedResources(QSet<QUrl> &urls) override;

    QStringList pathData() const { return m_pathData; }
    // An unchanged list does nothing. Otherwise every string is read as SVG path data, all
    // of them together become the unit outline, and pathDataChanged() and needUpdateBBX()
    // follow.
    void setPathData(const QStringList &pathData);

    QUrl source() const { return m_source; }
    // An unchanged URL or one that is not a local file does nothing. Otherwise the file is
    // read (at most kMaxSourceBytes; an unreadable file gives no path data), `sourceSize`
    // is taken from it, and the "d" attributes of its "path" elements, in document order,
    // are written as `pathData`.
    void setSource(const QUrl &source);

    // The size the file declares: (200, 200) once a file was read, or the leading numbers of
    // "width" and "height" when the file has exactly one "svg" element carrying both;
    // (-1, -1) while no file has been read.
    QSizeF sourceSize() const { return m_sourceSize; }

    // The outline in the unit square.
    QPainterPath unitPath() const { return m_unitPath; }

    // The number that starts at the first decimal digit of value, up to the first character
    // that is not a digit ("120.5px" gives 120, "-3" gives 3); 0 when value has no digit, and
    // also when the run of digits is too long to be a finite number.
    static double leadingNumber(const QString &value);

signals:
    void pathDataChanged();

private:
    // The declared size and the path data of an SVG document.
    static void readSvg(const QByteArray &bytes, QSizeF *size, QStringList *pathData);

    QStringList m_pathData;
    QUrl m_source;
    QSizeF m_sourceSize = QSizeF(-1, -1);
    QPainterPath m_unitPath;
};
