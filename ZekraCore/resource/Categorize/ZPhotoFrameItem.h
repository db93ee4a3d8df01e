#pragma once

#include "resource/Categorize/ZFrameItem.h"
#include "runtime/ZekraCoreExport.h"

#include <QString>
#include <QUrl>

// A saved symbol frame, an entry of a "PhotoFrame" category index with its pictures in the
// category folder. With tileMode below 5 it is a border-image frame: image is the border
// image cut by the four border widths, mask an optional mask image, plus colour adjustments.
// With tileMode 10 or more it is a mask-image frame: image is the mask picture, tileMode - 10
// its mode and colour its reverse flag.
//
// The entry keys: "name", "guid", "image", "mask" (file names in the category folder),
// "visible", "left", "right", "top", "bottom", "tile", "hue", "saturation", "lightness",
// "opacity", "scale", "colour", "sourceOnTop" and "margins". A missing key reads as 0, false
// or empty; an empty "mask" finds the mask by maskFileName of the image when that file exists.
//
// Every frame change is also an item change (frameChanged is connected to itemChanged).
class ZEKRACORE_EXPORT ZPhotoFrameItem : public ZFrameItem
{
    Q_OBJECT
    Q_PROPERTY(QUrl image READ image NOTIFY frameChanged)
    Q_PROPERTY(QUrl mask READ mask NOTIFY frameChanged)
    Q_PROPERTY(int left READ left NOTIFY frameChanged)
    Q_PROPERTY(int right READ right NOTIFY frameChanged)
    Q_PROPERTY(int top READ top NOTIFY frameChanged)
    Q_PROPERTY(int bottom READ bottom NOTIFY frameChanged)
    Q_PROPERTY(int tileMode READ tileMode NOTIFY frameChanged)
    Q_PROPERTY(double hue READ hue NOTIFY frameChanged)
    Q_PROPERTY(double saturation READ saturation NOTIFY frameChanged)
    Q_PROPERTY(double lightness READ lightness NOTIFY frameChanged)
    Q_PROPERTY(double opacity READ opacity NOTIFY frameChanged)
    Q_PROPERTY(double scale READ scale NOTIFY frameChanged)
    Q_PROPERTY(double margins READ margins NOTIFY frameChanged)
    Q_PROPERTY(bool colour READ colour NOTIFY frameChanged)
    Q_PROPERTY(bool sourceOrderUp READ sourceOrderUp NOTIFY frameChanged)

public:
    explicit ZPhotoFrameItem(QObject *parent = nullptr);
    ~ZPhotoFrameItem() override;

    // No signal.
    void setVisible(bool visible) override { m_visible = visible; }

    QUrl mask() const { return m_mask; }
    // Each emits itemChanged.
    void setImage(const QUrl &image);
    void setMask(const QUrl &mask);

    int left() const { return m_left; }
    int right() const { return m_right; }
    int top() const { return m_top; }
    int bottom() const { return m_bottom; }
    int tileMode() const { return m_tileMode; }
    double hue() const { return m_hue; }
    double saturation() const { return m_saturation; }
    double lightness() const { return m_lightness; }
    double opacity() const { return m_opacity; }
    double scale() const { return m_scale; }
    double margins() const { return m_margins; }
    bool colour() const { return m_colour; }
    bool sourceOrderUp() const { return m_sourceOrderUp; }
    // Each emits frameChanged. The real-valued setters ignore a value that is not finite.
    void setLeft(int left);
    void setRight(int right);
    void setTop(int top);
    void setBottom(int bottom);
    void setTileMode(int tileMode);
    void setHue(double hue);
    void setSaturation(double saturation);
    void setLightness(double lightness);
    void setOpacity(double opacity);
    void setScale(double scale);
    void setMargins(double margins);
    void setColour(bool colour);
    void setSourceOrderUp(bool up);

    // The preview of a local image in the cache (zekraPreviewPath), made (128 x 128, in
    // colour) when it is missing. The image itself when it is not a local file or the cache
    // cannot be used.
    QUrl icon() const override;
    // Deletes the preview, and the image and the mask, each when it exists and lies inside the
    // folder of the item's category. False, deleting nothing, when the image is not a local
    // file.
    bool removeFiles() override;
    // Re-roots image and mask, then makes the preview of the moved image when missing.
    void moveUrls(const QDir &from, const QDir &to) override;
    // Reads or writes the entry; file names are relative to dir. Always true.
    bool serialize(QJsonObject &json, bool read, const QDir &dir) override;

signals:
    void frameChanged();

private:
    QUrl m_mask;
    bool m_colour = false;
    int m_left = 0;
    int m_right = 0;
    int m_top = 0;
    int m_bottom = 0;
    int m_tileMode = 0;
    double m_hue = 0;
    double m_saturation = 0;
    double m_lightness = 0;
    double m_opacity = 0;
    double m_scale = 1.0;
    double m_margins = 0.0;
    bool m_sourceOrderUp = false;
};

// path with "_mask" put before its suffix: "a/frame.png" gives "a/frame_mask.png". Only a dot
// of the file name counts; a name without one gets "_mask" at its end.
ZEKRACORE_EXPORT QString maskFileName(const QString &path);
