#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QPointF>
#include <QRectF>
#include <QVariantMap>

#include <memory>

class ZMapStage;
class ZPage;
class ZStyleShape;
class ZSymbol;

// How the labels of a label group are drawn: the text size in points on the page, the offset
// of the label from its point in points (to the right and up; the label's left edge and
// vertical middle are measured from the point), and whether a white halo rings the letters.
struct ZEKRACORE_EXPORT ZMapLabelStyle
{
    double size = 9;
    double offsetX = 4;
    double offsetY = 0;
    bool halo = false;

    // Sizes 4 to 72 points, offsets -72 to 72 points.
    static constexpr double kMinSize = 4;
    static constexpr double kMaxSize = 72;
    static constexpr double kMaxOffset = 72;

    bool operator==(const ZMapLabelStyle &other) const;
    bool operator!=(const ZMapLabelStyle &other) const { return !(*this == other); }
    // {"size", "offsetX", "offsetY", "halo"}.
    QVariantMap toMap() const;
    // This style with the keys of map that hold a usable value; false, with nothing changed,
    // when a key holds a value out of range or of the wrong kind.
    bool update(const QVariantMap &map, QString *why = nullptr);
};

// The label groups of a map sheet: the group symbol an import makes for the labels and point
// markers of a vector file. The group's page carries the group's label style (saved with the
// page), its labels are text shapes that keep their page size and follow their point.
//
// The labels of a sheet are laid out together, group after group from the bottom up and in
// their order within a group: a label shows only when it lies wholly inside the sheet's map
// area and overlaps no label shown before it; the others are hidden (not saved as hidden, and
// shown again when the sheet's extent, size or margins leave room). A label the user hid
// stays hidden and takes no room. A point layer (ZMapPointLayer) on the sheet takes its turn in
// the same order: its markers count as markers, its labels by the same rule, each tried at its
// other places beside its point before it is hidden.
namespace ZMapLabels {

// Marks page as a label group with style, or updates the style of one.
ZEKRACORE_EXPORT void markGroup(ZPage *page, const ZMapLabelStyle &style);
ZEKRACORE_EXPORT bool isLabelGroup(const ZPage *page);
// The page of the symbol when it is a label group, else null.
ZEKRACORE_EXPORT ZPage *labelGroupOf(const QObject *symbol);
// The group's style; the default style for a page that is no label group.
ZEKRACORE_EXPORT ZMapLabelStyle style(const ZPage *page);

// Whether the symbol is a label: a text shape that keeps its page size, in a label group.
ZEKRACORE_EXPORT bool isLabel(const ZSymbol *symbol);
// Page units (pixels at the document's resolution) of points.
ZEKRACORE_EXPORT double pixels(double points);
// The label's centre minus its point, in its page's units, for the label's current size.
ZEKRACORE_EXPORT QPointF centreOffset(const ZSymbol *label, const ZMapLabelStyle &style);
// Gives the text shape the style's font size (regular weight) and halo.
ZEKRACORE_EXPORT void styleShape(ZStyleShape *shape, const ZMapLabelStyle &style);
// Moves the label so that it stands at its offset from point (in its page's units).
ZEKRACORE_EXPORT void placeAt(ZSymbol *label, const QPointF &point, const ZMapLabelStyle &style);
// Restyles every label of the group, each keeping its point, stores the style on the group
// and lays the labels of map out again.
ZEKRACORE_EXPORT void applyStyle(ZMapStage *map, ZPage *group, const ZMapLabelStyle &style);

// Shows and hides the labels of every label group on map (see above).
ZEKRACORE_EXPORT void layout(ZMapStage *map);
// The same layout a part at a time, for a sheet whose labels are too many to lay out within
// one frame: continueLayout() lays labels out for about milliseconds (to the end for a
// negative time) and is true once the last is placed and the result applied; layoutDone() is
// the part done, 0 to 1. A sheet whose area or extent changed meanwhile is laid out again at
// once at the end.
class ZEKRACORE_EXPORT LayoutRun
{
public:
    virtual ~LayoutRun();
};
ZEKRACORE_EXPORT std::shared_ptr<LayoutRun> beginLayout(ZMapStage *map);
ZEKRACORE_EXPORT bool continueLayout(LayoutRun &run, int milliseconds);
ZEKRACORE_EXPORT double layoutDone(const LayoutRun &run);
// The map sheet the label group's symbol lies on, or null.
ZEKRACORE_EXPORT ZMapStage *mapOf(const ZSymbol *groupSymbol);

} // namespace ZMapLabels
