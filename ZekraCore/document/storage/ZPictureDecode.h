#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>

// Decoding pictures that come with documents within a bound on memory. A picture is decoded
// scaled where its format can do that while decoding (JPEG down to an eighth of its sides,
// SVG); a format that decodes only whole (PNG, whose reader scales after decoding, for one) is
// decoded only when the whole picture keeps within kMaxWholeDecodePixels. The size is taken from
// the picture's header before anything is decoded, so a small file whose header claims a huge
// picture costs nothing.
namespace zss {

// The most pixels a picture is decoded at whole (256 MB at four bytes a pixel); its format
// must decode it scaled beyond that.
constexpr qint64 kMaxWholeDecodePixels = qint64(8192) * 8192;

// Whether the picture at path can be decoded within the bound: its header reads and gives a
// size, and the format decodes it scaled or the whole picture keeps within
// kMaxWholeDecodePixels. why (when given) receives the reason in words for the user when not.
ZEKRACORE_EXPORT bool pictureDecodable(const QString &path, QString *why = nullptr);
// The same for a URL: true for anything but a local file (left to its reader).
ZEKRACORE_EXPORT bool pictureUrlDecodable(const QUrl &url);

// The most bytes a picture file of path's kind (by its suffix) may expand to in a document,
// and the kind's name for the user ("PNG 图片"). A format decoded only whole stores at most eight
// bytes a pixel uncompressed, so a file larger than eight bytes for each of
// kMaxWholeDecodePixels (and a little for its headers) cannot be decoded within the bound; an
// SVG is text that is parsed whole, capped at kMaxSvgFileBytes. Other files (JPEG, which
// decodes scaled, and what is no picture) get kMaxEntrySize and an empty name.
constexpr qint64 kMaxSvgFileBytes = qint64(128) << 20;
ZEKRACORE_EXPORT qint64 pictureFileCap(const QString &path, QString *kindName = nullptr);

// The picture at path, decoded within within (keeping its proportions, never enlarged; an
// invalid size: at its own size), with the decoder's scaled size set before decoding where
// the format allows. A null image when the picture is not decodable within the bound or does
// not decode.
ZEKRACORE_EXPORT QImage decodePicture(const QString &path, const QSize &within = QSize());

} // namespace zss
