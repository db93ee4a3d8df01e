#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>

class ZShapeStyleTemplate;
class ZStyleShape;
class ZSubCategorize;
class ZSymbolVisual;

// The shape styles the open document uses: the "used" sub-category, holding one shape-style
// template per distinct style, and the count of shapes per template. Collecting style shapes
// report every change of their style here; a style no shape uses any more leaves the list.
// The sub-category is made at start-up, replaced by an empty one when the document closes and
// deleted at shut-down.
class ZEKRACORE_EXPORT ZUsedShapeStyles : public QObject
{
    Q_OBJECT

public:
    // The "used" sub-category is made as a child of owner (the library object), not of a
    // package.
    explicit ZUsedShapeStyles(QObject &owner);
    ~ZUsedShapeStyles() override;

    // Makes the "used" sub-category (start-up).
    void create();
    // Forgets the counts and deletes the sub-category (shut-down).
    void destroy();
    // Forgets the shapes counted and puts a new empty "used" sub-category in place of the old
    // one (the document closed); emits changed() when there was one.
    void reset();

    // The shape styles in use, named "used"; null before create() and after destroy().
    ZSubCategorize *categorize() const { return m_categorize; }

    // Keeps the current style of shape (a ZStyleShape) in the "used" sub-category, counting
    // the shapes per style: a shape whose style equals a listed one (findSameShapeStyle)
    // counts for it; a new style is listed first; a style no shape uses any more leaves the
    // list, and a style used by this shape alone takes the new style in place. A collecting
    // style shape calls it after every change of its style. False on a mobile device, for
    // anything but a style shape, before create() and while a ZUsedShapeStylesPause lives.
    bool collectUsedShapeStyle(ZSymbolVisual *shape);
    // The first template of the "used" sub-category, in list order, whose brush, pen,
    // background and line arrows equal those of shape; null when none does. A hash look-up:
    // the templates are indexed by a key made from those values, and only templates of an
    // equal key are compared in full, so the time does not grow with the number of styles.
    ZShapeStyleTemplate *findSameShapeStyle(ZStyleShape *shape) const;
    // The used-style template shape counts for (null when none), and the number of shapes
    // counting for a template (0 for one that is not counted).
    ZShapeStyleTemplate *usedShapeStyleOf(const ZStyleShape *shape) const;
    int usedShapeStyleCount(const ZShapeStyleTemplate *style) const;

    // A counted style shape or a used-style template was destroyed: it leaves the counts (a
    // template with the shapes that counted for it, found through its own list of them).
    void shapeDestroyed(QObject *shape);
    void templateDestroyed(QObject *style);

signals:
    // A template joined or left the list, or the list was replaced.
    void changed();

private:
    // A listed used-style template: its look-up key, when it was listed (later ones stand
    // first in the list) and the shapes that count for it (their number is its count).
    struct UsedStyle
    {
        ZShapeStyleTemplate *style = nullptr;
        uint key = 0;
        quint64 listed = 0;
        QSet<const QObject *> shapes;
    };

    // Forgets every counted shape and template; the "used" sub-category is left as it is.
    void clear();
    // Lists a new used-style template for shape, counted once.
    void addUsedShapeStyle(ZStyleShape *shape);
    // Indexes a template under the key of its present style; listed is kept when it is given.
    void indexStyle(ZShapeStyleTemplate *style, quint64 listed = 0);
    // Counts shape for style.
    void countShape(const QObject *shape, ZShapeStyleTemplate *style);
    // Takes shape out of its template's count; returns the count left (-1 when it counted
    // for none).
    int uncountShape(const QObject *shape);
    // Takes a template no shape counts for out of the index and the list, and deletes it.
    void removeStyle(ZShapeStyleTemplate *style);
    ZSubCategorize *makeCategorize();

    QObject &m_owner;
    ZSubCategorize *m_categorize = nullptr;
    // Shapes (as objects, so a destroyed one is still found) to the template they count for;
    // templates to their entry; look-up keys to the templates of that key.
    QHash<const QObject *, ZShapeStyleTemplate *> m_usedShapeStyles;
    QHash<const QObject *, UsedStyle> m_styles;
    QMultiHash<uint, const QObject *> m_byKey;
    quint64 m_listed = 0;
};

// While an object of this class lives, collectUsedShapeStyle keeps nothing and returns false:
// shapes made meanwhile do not count for a used style until their style changes afterwards.
// A geodata import holds one while it makes its shapes. GUI thread only; objects may nest.
class ZEKRACORE_EXPORT ZUsedShapeStylesPause
{
public:
    ZUsedShapeStylesPause();
    ~ZUsedShapeStylesPause();
    ZUsedShapeStylesPause(const ZUsedShapeStylesPause &) = delete;
    ZUsedShapeStylesPause &operator=(const ZUsedShapeStylesPause &) = delete;
};

namespace zresource_test {
// Test hook: called with the shape each time collectUsedShapeStyle is asked to keep a style.
// An empty function turns it off.
ZEKRACORE_EXPORT void setUsedShapeStyleObserver(std::function<void(ZStyleShape *)> observer);
// Test hook: the number of full style comparisons findSameShapeStyle has made in this
// process.
ZEKRACORE_EXPORT quint64 usedShapeStyleComparisons();
} // namespace zresource_test
