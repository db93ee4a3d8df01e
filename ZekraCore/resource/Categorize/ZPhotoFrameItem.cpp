/*
 * Stores a symbol frame's pictures and drawing settings and carries them to and from its index
 * entry. The settings have macro-made setters that emit frameChanged, which the constructor
 * forwards to itemChanged. Reading and writing share tables of keys and member pointers instead.
 * Unlike a mask frame, this kind makes its preview on demand: icon() creates a missing one, and
 * moveUrls calls it for that effect.
 */
#include "resource/Categorize/ZPhotoFrameItem.h"

#include "resource/ZCategorizeIndex.h"
#include "resource/ZLibraryHelpers.h"
#include "resource/ZLibraryPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <cmath>

namespace {

constexpr int kPreviewSide = 128;

// A setting of the frame by its entry key.
template <typename T> struct FrameSetting
{
    const char *key;
    // A pointer to member, so one static table serves every item; this->*member picks the field of
    // the item at hand.
    T ZPhotoFrameItem::*member;
};

// The preview of a local image in the cache; empty when it cannot be used.
QString previewPath(const QUrl &image, bool createFolder)
{
    return zekraPreviewPath(image.toLocalFile(), createFolder);
}

} // namespace

// The last dot starts a suffix only when it comes after the last slash. For "a.b/frame" the dot is
// at 1 and the slash at 3, so the result is "a.b/frame_mask". With neither present both are -1 and
// "_mask" is also appended. Of several dots the last counts: "a/x.y.png" gives "a/x.y_mask.png".
QString maskFileName(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash)
        return QStringLiteral("%1_mask").arg(path);
    // Both parts go into one arg call, which replaces them in a single pass; chained calls would
    // also replace a "%2" that happens to occur in the path.
    return QStringLiteral("%1_mask%2").arg(path.left(dot), path.mid(dot));
}

ZPhotoFrameItem::ZPhotoFrameItem(QObject *parent) : ZFrameItem(parent)
{
    // The generated setters emit only frameChanged, so without this connection a changed setting
    // would not reach listeners of itemChanged.
    connect(this, &ZPhotoFrameItem::frameChanged, this, &ZAbstractCategorizeItem::itemChanged);
}

ZPhotoFrameItem::~ZPhotoFrameItem() = default;

void ZPhotoFrameItem::setImage(const QUrl &image)
{
    storeAndAnnounce(m_image, image);
}

void ZPhotoFrameItem::setMask(const QUrl &mask)
{
    storeAndAnnounce(m_mask, mask);
}

// Stores and signals unconditionally, so setting the value a frame already has still emits
// frameChanged.
#define ZEKRA_FRAME_SETTER(Setter, Type, member)                                                   \
    void ZPhotoFrameItem::Setter(Type value)                                                       \
    {                                                                                              \
        member = value;                                                                            \
        emit frameChanged();                                                                       \
    }
// NaN and infinity have no JSON form and would be lost when the entry is written, so they leave
// the old value in place and send no signal.
#define ZEKRA_FRAME_REAL_SETTER(Setter, member)                                                    \
    void ZPhotoFrameItem::Setter(double value)                                                     \
    {                                                                                              \
        if (!std::isfinite(value))                                                                 \
            return;                                                                                \
        member = value;                                                                            \
        emit frameChanged();                                                                       \
    }

// No ranges are checked in these setters: negative border widths or unknown tile modes are stored
// as given.
ZEKRA_FRAME_SETTER(setLeft, int, m_left)
ZEKRA_FRAME_SETTER(setRight, int, m_right)
ZEKRA_FRAME_SETTER(setTop, int, m_top)
ZEKRA_FRAME_SETTER(setBottom, int, m_bottom)
ZEKRA_FRAME_SETTER(setTileMode, int, m_tileMode)
ZEKRA_FRAME_SETTER(setColour, bool, m_colour)
ZEKRA_FRAME_SETTER(setSourceOrderUp, bool, m_sourceOrderUp)
ZEKRA_FRAME_REAL_SETTER(setHue, m_hue)
ZEKRA_FRAME_REAL_SETTER(setSaturation, m_saturation)
ZEKRA_FRAME_REAL_SETTER(setLightness, m_lightness)
ZEKRA_FRAME_REAL_SETTER(setOpacity, m_opacity)
ZEKRA_FRAME_REAL_SETTER(setScale, m_scale)
ZEKRA_FRAME_REAL_SETTER(setMargins, m_margins)

#undef ZEKRA_FRAME_SETTER
#undef ZEKRA_FRAME_REAL_SETTER

QUrl ZPhotoFrameItem::icon() const
{
    if (!m_image.isLocalFile())
        return m_image;
    // The cache folder is created here if need be, because the preview may have to be written just
    // below.
    const QString preview = previewPath(m_image, true);
    if (preview.isEmpty())
        return m_image;
    // Only the first call for an image pays for the scaling; later calls find the file. This
    // getter can therefore write to disk although it is const.
    if (!QFileInfo::exists(preview))
        makeThumbnailFile(m_image.toLocalFile(), preview, kPreviewSide, kPreviewSide, false, false);
    return QUrl::fromLocalFile(preview);
}

bool ZPhotoFrameItem::removeFiles()
{
    if (!m_image.isLocalFile())
        return false;
    const QString folder = zekraItemCategoryFolder(this);
    if (folder.isEmpty())
        return false;
    // The preview goes first: its name follows from the image.
    const QString preview = previewPath(m_image, false);
    if (!preview.isEmpty())
        QFile::remove(preview);
    zekraRemoveFileInside(m_image.toLocalFile(), folder);
    // The mask is optional, and an empty URL is not a local file, so a frame without a mask skips
    // this step.
    if (m_mask.isLocalFile())
        zekraRemoveFileInside(m_mask.toLocalFile(), folder);
    return true;
}

void ZPhotoFrameItem::moveUrls(const QDir &from, const QDir &to)
{
    moveUrl(m_image, from, to);
    moveUrl(m_mask, from, to);
    // Called only to make the preview; the returned URL is not needed. It must follow the moves,
    // since the preview belongs to the new image path.
    icon();
}

bool ZPhotoFrameItem::serialize(QJsonObject &json, bool read, const QDir &dir)
{
    // Each table pairs an entry key with its field, and both the writing and the reading loops run
    // over it, so the two directions cannot disagree on a key. A new setting needs just one row in
    // the table of its type. Keys may differ from field names, as "tile" and "sourceOnTop" do, and
    // renaming one would make existing entries read as 0 or false.
    static const FrameSetting<int> whole[] = {
        { "left", &ZPhotoFrameItem::m_left },     { "right", &ZPhotoFrameItem::m_right },
        { "top", &ZPhotoFrameItem::m_top },       { "bottom", &ZPhotoFrameItem::m_bottom },
        { "tile", &ZPhotoFrameItem::m_tileMode },
    };
    static const FrameSetting<double> real[] = {
        { "hue", &ZPhotoFrameItem::m_hue },
        { "saturation", &ZPhotoFrameItem::m_saturation },
        { "lightness", &ZPhotoFrameItem::m_lightness },
        { "opacity", &ZPhotoFrameItem::m_opacity },
        { "scale", &ZPhotoFrameItem::m_scale },
        { "margins", &ZPhotoFrameItem::m_margins },
    };
    static const FrameSetting<bool> flag[] = {
        { "colour", &ZPhotoFrameItem::m_colour },
        { "sourceOnTop", &ZPhotoFrameItem::m_sourceOrderUp },
    };
    if (!read) {
        writeFrameKeys(json);
        json.insert(QStringLiteral("image"), zekraEntryFileName(m_image));
        json.insert(QStringLiteral("mask"), zekraEntryFileName(m_mask));
        for (const FrameSetting<int> &setting : whole)
            json.insert(QLatin1String(setting.key), this->*setting.member);
        for (const FrameSetting<double> &setting : real)
            json.insert(QLatin1String(setting.key), this->*setting.member);
        for (const FrameSetting<bool> &setting : flag)
            json.insert(QLatin1String(setting.key), this->*setting.member);
        return true;
    }

    readFrameKeys(json);
    // Set before the mask is looked at, because a missing mask name is derived from this URL.
    m_image = zekraEntryFileUrl(dir, json.value(QLatin1String("image")).toString());
    const QString maskName = json.value(QLatin1String("mask")).toString();
    if (!maskName.isEmpty()) {
        m_mask = zekraEntryFileUrl(dir, maskName);
    } else if (m_image.isLocalFile()) {
        // A frame stored without a mask name finds its mask beside the image.
        const QUrl derived =
            zekraEntryFileUrl(dir, QFileInfo(maskFileName(m_image.toLocalFile())).fileName());
        // The derived name is only a guess: "frame.png" leads to "frame_mask.png" in dir, which is
        // taken only if it is there, so that a frame without a mask does not point at a missing
        // file.
        if (derived.isLocalFile() && QFileInfo::exists(derived.toLocalFile()))
            m_mask = derived;
    }
    // Missing keys read as 0 or false.
    for (const FrameSetting<int> &setting : whole)
        this->*setting.member = json.value(QLatin1String(setting.key)).toInt(0);
    // Defaults of a new item do not survive a read: m_scale starts at 1.0 but becomes 0 when the
    // entry has no "scale".
    for (const FrameSetting<double> &setting : real)
        this->*setting.member = json.value(QLatin1String(setting.key)).toDouble(0);
    for (const FrameSetting<bool> &setting : flag)
        this->*setting.member = json.value(QLatin1String(setting.key)).toBool(false);
    // The fields were assigned past the setters, so this one signal stands for the whole entry.
    emit itemChanged();
    return true;
}
