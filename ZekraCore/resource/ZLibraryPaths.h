#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QLatin1String>
#include <QString>

// The names of the resource library's disk layout, and the small helpers that every name read
// from a library file, a package or the network passes before it becomes a path.
//
// The library has two independent roots. Under the template root lie the system templates
// and the library's shared files:
//   systemLibrary/Template/<Visual|Background|Effect|Frame|Blender>/  category folders
//   systemLibrary/common/                    shared editor QML
//   systemLibrary/common/Font/               the library's own font files
// Under the resource root lie the user's content:
//   Packages/<package guid>/                 one folder per user package
//   Packages/index.json                      order and visibility of the packages
//   Packages/removedShipped.json             GUIDs of shipped packages the user removed
//   DefaultBrush/                            default brushes
// Under the shipped resource root lies what ships with the program, read in place:
//   svgmap/system/*.svg, svgmap/custom/*.zmap  map shapes
//   DefaultPicture/                          default pictures
//   documentSizeTemplate.json, shortcut.json
// and the packages and default brushes that fill the user's library (ZUserLibrary). When the
// library is used in place, both roots are the same folder.
namespace ZLibraryPaths {

// Template root.
constexpr QLatin1String SystemLibrary("systemLibrary");
constexpr QLatin1String SystemTemplates("systemLibrary/Template");
constexpr QLatin1String VisualTemplates("systemLibrary/Template/Visual");
constexpr QLatin1String BackgroundTemplates("systemLibrary/Template/Background");
constexpr QLatin1String EffectTemplates("systemLibrary/Template/Effect");
constexpr QLatin1String FrameTemplates("systemLibrary/Template/Frame");
constexpr QLatin1String BlenderTemplates("systemLibrary/Template/Blender");
constexpr QLatin1String Common("systemLibrary/common");
constexpr QLatin1String FontFolder("systemLibrary/common/Font");
constexpr QLatin1String ShapeAttributeEditor("ShapeAttributeEditor.qml");
constexpr QLatin1String PageAttributeEditor("ZPageAttributeEditor.qml");
// The shape group's attribute editor as a template of the visual category names it.
constexpr QLatin1String ShapeGroupAttributeEditor("../../common/ShapeAttributeEditor.qml");

// Resource root.
constexpr QLatin1String Packages("Packages");
constexpr QLatin1String RemovedShippedPackages("removedShipped.json");
// The prefix of the temporary folders in which shipped content is copied before it is renamed
// into place.
constexpr QLatin1String CopyPrefix(".copying-");
constexpr QLatin1String SvgMapSystem("svgmap/system");
constexpr QLatin1String SvgMapCustom("svgmap/custom");
constexpr QLatin1String DefaultBrush("DefaultBrush");
constexpr QLatin1String DefaultPicture("DefaultPicture");
constexpr QLatin1String DocumentSizeTemplate("documentSizeTemplate.json");
constexpr QLatin1String Shortcut("shortcut.json");

// The category folders of a package, relative to the package folder (with the leading "/"
// under which packages name them).
constexpr QLatin1String PackageStages("/Document/Stage");
constexpr QLatin1String PackageDocumentTemplates("/Document/Template");
constexpr QLatin1String PackageBackgrounds("/Background");
constexpr QLatin1String PackageSymbols("/Symbol");
constexpr QLatin1String PackageEffectGroups("/EffectGroup");
constexpr QLatin1String PackageShapes("/Shape");
constexpr QLatin1String PackagePhotoFrames("/PhotoFrame");
constexpr QLatin1String PackageMaskFrames("/MaskFrame");
constexpr QLatin1String PackageShapeStyles("/ShapeStyle");
constexpr QLatin1String PackageBrushStyles("/brushStyle");
constexpr QLatin1String PackageBrushShapes("/brushShape");
constexpr QLatin1String PackageMapCharts("/svgmap/custom");

// Files of packages, categories and items.
constexpr QLatin1String IndexFile("index.json");
constexpr QLatin1String TemplateInfo("info.json");
constexpr QLatin1String BlenderInfo("info.bl");
constexpr QLatin1String SwitcherInfo("info.ps");
constexpr QLatin1String Define("define.qml");
constexpr QLatin1String Icon("icon.png");
constexpr QLatin1String Preview("preview.png");
constexpr QLatin1String FavoriteFile("favority.json");
constexpr QLatin1String FavoriteInfo("info.ini");

// The library's own font files.
constexpr QLatin1String FontFilters[] = { QLatin1String("*.otf"), QLatin1String("*.ttf"),
                                          QLatin1String("*.ttc") };

} // namespace ZLibraryPaths

// True when text can name one folder inside another without leaving it: not empty, not "."
// or "..", and without a "/", a "\" or a NUL character. Package and item GUIDs are also the
// names of their folders, so a GUID read from a library file must pass this before it is
// trusted.
ZEKRACORE_EXPORT bool zekraIsPlainFolderName(const QString &text);

// folder + "/" + name when name is a bare file or folder name (zekraIsPlainFolderName);
// otherwise an empty text, so a name that would climb out or name another place never
// becomes a path.
ZEKRACORE_EXPORT QString zekraJoinChild(const QString &folder, const QString &name);

// True when path, once its symbolic links are resolved, lies inside root (also resolved) or
// is root itself. Both must exist.
ZEKRACORE_EXPORT bool zekraPathInsideFolder(const QString &path, const QString &root);

// As zekraPathInsideFolder, but root itself does not count: what passes may be removed
// without taking root with it.
ZEKRACORE_EXPORT bool zekraPathStrictlyInsideFolder(const QString &path, const QString &root);

// The check of zekraPathInsideFolder against one root for the loops that check many paths:
// the root is resolved once, when the object is made, so an object serves one scan and is no
// lasting view of the disk. Entries found by listing a folder whose resolved path is known
// take one lstat instead of a full resolution: an entry that is not a symbolic link lies where
// its folder lies, and only a link is resolved in full. What passes and what is refused are
// those of zekraPathInsideFolder.
class ZEKRACORE_EXPORT ZFolderContainment
{
public:
    explicit ZFolderContainment(const QString &root);
    // The containment of a root whose resolved path the caller already holds (as
    // canonicalInside or QFileInfo::canonicalFilePath give it): nothing is resolved.
    static ZFolderContainment ofResolved(const QString &canonicalRoot);

    // The root as it was given.
    const QString &root() const { return m_given; }
    // The root with its links resolved; empty when the root does not exist, and then nothing
    // lies inside it.
    const QString &canonicalRoot() const { return m_root; }

    // path with its links resolved when it lies inside the root or is the root; otherwise
    // (also when path does not exist) an empty text.
    QString canonicalInside(const QString &path) const;
    // As zekraPathInsideFolder(path, root).
    bool contains(const QString &path) const;
    // As zekraPathStrictlyInsideFolder(path, root).
    bool strictlyContains(const QString &path) const;

    // As canonicalInside(folder + "/" + name) for the folder whose resolved path is
    // canonicalFolder (as canonicalInside or QFileInfo::canonicalFilePath give it, inside the
    // root or not).
    QString canonicalEntry(const QString &canonicalFolder, const QString &name) const;
    // As contains(folder + "/" + name), with canonicalFolder as for canonicalEntry.
    bool containsEntry(const QString &canonicalFolder, const QString &name) const;

private:
    ZFolderContainment() = default;
    void setCanonicalRoot(const QString &canonicalRoot);
    // 0: outside, 1: the root itself, 2: strictly inside; canonical is a resolved path.
    int place(const QString &canonical) const;

    QString m_given;
    QString m_root;
    QString m_prefix;
};
