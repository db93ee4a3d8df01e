#pragma once

#include "resource/Categorize/ZCategorize.h"
#include "runtime/ZekraCoreExport.h"

#include <QDir>
#include <QString>

class ZAbstractCategorizeItem;

// Category folders: the category index file "index.json" and the items of a category.
//
// "index.json" is one JSON object: "name" (default: the kind's default name, else
// "unnamed"), "guid" (default: the folder's name), "available" (default true), "type" (the
// kind word, see categorizeTypeName), "icon" and "subs", an array of sub-categories, each
// {"name", "items"}. For the kinds kept in folders an element of "items" is the GUID of an
// item, as a string or as {"guid", "visible"} (visible when the key is absent); the item
// itself is the sub-folder of the category folder whose own files give that GUID.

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
ZEKRACORE_EXPORT bool initCategorizeByDir(const QDir &dir, ZCategorize &category,
                                          ZCategorize::CategorizeType kind,
                                          const QString &libraryRoot);
