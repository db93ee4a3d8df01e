#pragma once

#include "resource/Categorize/ZCategorize.h"
#include "runtime/ZekraCoreExport.h"

#include <QDir>
#include <QString>
#include <QUrl>

#include <initializer_list>

class ZAbstractCategorizeItem;
class ZLibraryContext;

// Category folders: the category index file "index.json" and the items of a category.
//
// "index.json" is one JSON object: "name" (default: the kind's default name, else
// "unnamed"), "guid" (default: the folder's name), "available" (default true), "type" (the
// kind word, see categorizeTypeName), "icon" and "subs", an array of sub-categories, each
// {"name", "items"}. For the kinds kept in folders an element of "items" is the GUID of an
// item, as a string or as {"guid", "visible"} (visible when the key is absent); the item
// itself is the sub-folder of the category folder whose own files give that GUID. For the
// other kinds an element of "items" is the item's own entry object (its serialize), and the
// files it names lie in the category folder.
//
// Categories are written back by writeCategorizeIndex, through a temporary file that replaces
// the old index only when it is complete. The library keeps the categories whose index must
// be rewritten in its modified set (ZResource::modifiedCategorizes, written by
// ZResource::save).

// What the library knows about one kind of category.
struct ZCategorizeTypeDescriptor
{
    // The name a category of this kind gets when its index names none.
    const char *defaultName;
    // Whether its items are folders of their own (otherwise entries of the index).
    bool folderItems;
    // Makes an empty item of the kind, or null when the kind has none. libraryRoot is the root
    // of the library the item is read from: templates confine the files they name to it.
    ZAbstractCategorizeItem *(*createItem)(const QString &libraryRoot);
};

ZEKRACORE_EXPORT ZCategorizeTypeDescriptor
categorizeTypeDescriptor(ZCategorize::CategorizeType kind);

// Loads the category folder dir into category, as a category of kind kind unless the index
// names another known kind. True when the index was read as a JSON object and the category
// got a kind. The folder, its index and every item folder must lie inside libraryRoot once
// symbolic links are resolved: an index outside is not read, an item folder outside is
// skipped. A broken index is reported as a warning and leaves the category empty. Item
// folders that fail to load, or that no sub-category lists, are not loaded; their folders
// stay on disk.
//
// An index whose "type" is no known kind word is read as kind (unless kind is CT_Unknown too,
// which fails) and the category is marked modified, so the next save writes the right word.
// An index that does not read as a JSON object is remembered as damaged: the first write over
// it keeps the damaged file beside it as "index.json.bak".
ZEKRACORE_EXPORT bool initCategorizeByDir(const QDir &dir, ZCategorize &category,
                                          ZCategorize::CategorizeType kind,
                                          const QString &libraryRoot);

// Writes the category's "index.json" into its folder (created with missing parents): "name",
// "guid", "available", "type", "icon" (only an icon that is not a local file), and "subs" only
// when there are sub-categories, each with "name" and, only when it has items, "items" (the
// entries the items write). The old index is replaced only by a complete new one. False, with
// the old file untouched, when the category has no folder or the file cannot be written.
ZEKRACORE_EXPORT bool writeCategorizeIndex(ZCategorize *category);
// Rewrites the index file of every category the context marks modified and forgets its mark; a
// category whose index could not be written stays marked (logged) for the next save.
ZEKRACORE_EXPORT void saveModifiedCategorizes(ZLibraryContext &context);

// --- Files named by index entries ---

// The local-file URL of name inside dir when name is a bare file name (zekraIsPlainFolderName)
// that, when anything exists under it (a dangling link included), resolves inside dir once
// links are followed. Anything else gives an empty URL: an entry never names a file
// elsewhere.
ZEKRACORE_EXPORT QUrl zekraEntryFileUrl(const QDir &dir, const QString &name);
// The bare file name of the URL's local path, as entries store it; empty text for an empty URL
// or one that is not a local file.
ZEKRACORE_EXPORT QString zekraEntryFileName(const QUrl &url);
// The folder of the category whose sub-category lists item; empty when there is none.
ZEKRACORE_EXPORT QString zekraItemCategoryFolder(const QObject *item);
// Deletes the file at path when it is a file lying strictly inside folder once links are
// resolved (a link to a file elsewhere stays, and so does its target). True when it was
// deleted.
ZEKRACORE_EXPORT bool zekraRemoveFileInside(const QString &path, const QString &folder);
// Deletes each of urls that is a local file lying inside the folder of item's category (as
// zekraRemoveFileInside); nothing when item is in no category with a folder.
ZEKRACORE_EXPORT void zekraRemoveItemFiles(const QObject *item, std::initializer_list<QUrl> urls);
// Where the preview (a PNG picture derived at run time) of the picture at imagePath lies: in
// the per-user cache folder (QStandardPaths::CacheLocation, "previews"), named by the
// picture's path, size and time of change, so the library's folders (which may be shipped and
// read-only) are never written and a changed picture gets a new preview. The folder is made
// when create is set. Empty when the picture is no file or the folder is missing.
ZEKRACORE_EXPORT QString zekraPreviewPath(const QString &imagePath, bool create);

namespace zss_test {
// Test hook: makes every category index write fail just before the new file would replace
// the old one.
ZEKRACORE_EXPORT void setFailCategorizeIndexCommit(bool fail);
} // namespace zss_test
