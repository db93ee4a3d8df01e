#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QString>
#include <QUrl>
#include <QVariant>

class ZLibraryContext;

// The ready-made material of the raster canvas: the default brushes of "DefaultBrush" in the
// resource root (tips with their button pictures, listed by "index.json") and the picture
// groups of "DefaultPicture" in the shipped root (one sub-folder per group, thumbnails in the
// cache, zekraPreviewPath).
// Both lists are built on the first read and kept.
class ZEKRACORE_EXPORT ZResourceDefaults
{
public:
    // Reads the resource root and the shipped root from context.
    explicit ZResourceDefaults(const ZLibraryContext &context);
    ZResourceDefaults(const ZResourceDefaults &) = delete;
    ZResourceDefaults &operator=(const ZResourceDefaults &) = delete;

    // The picture groups of "DefaultPicture" in the shipped root: {"subCategorize": [{"name":
    // group folder, "items": [{"name": file name, "url", "guid": group + ":" + file name,
    // "preview": the thumbnail in the cache, or the picture when it has none}]}]}; thumbnails
    // (fitted into 256 x 256) are made for pictures that have none yet. An empty map without
    // that folder.
    QVariant defaultPicture();
    // The brushes of "DefaultBrush/index.json" in file order: maps {"icon", "iconPress",
    // "iconHover", "brush"} of local file URLs, each value resolved against the folder (a
    // missing key gives the folder itself). An empty list without a readable index.
    QVariant defaultBrush();
    // Adds the picture at path as the last default brush: a 28 x 26 framed button icon and a
    // brush tip fitted into 200 x 200, named by the time, and the index rewritten through a
    // save file with the entries read before kept as they stood. Nothing when the picture does
    // not load or the folder is missing; false then, and when a file cannot be written.
    bool saveToDefaultBrush(const QString &path);
    // Asks for a brush-tip picture (" *.png ") through the file chooser: the local file URL of
    // the chosen file when it exists, otherwise old.
    static QUrl getBrushShape(const QUrl &old);

private:
    const ZLibraryContext &m_context;
    QVariant m_defaultPicture;
    QVariant m_defaultBrush;
};
