#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>

class ZPage;

// Combines the symbols of a page for drawing: the blender takes the page's symbols into two
// hidden source items (every symbol but the topmost into source1, the topmost into source2)
// so that the QML of its blender template can draw them combined, for example the lower
// symbols masked by the top one. Blenders are made from the blender templates of the resource
// library (ZResource::createBlenderByGuid) and are set on a page through
// ZPage::setGuidBlender; QML knows the class as "ZBlenderBase".
//
// While attached the blender is a child item of its page at z 2, and the page's symbols are
// child items of the source items, which lie at (0, 0) of the page so that their coordinates
// are the page's. Detaching gives every symbol back to the page as its parent item.
class ZEKRACORE_EXPORT ZBlender : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(ZPage *blenderPage READ blenderPage NOTIFY sourceChanged)
    Q_PROPERTY(QQuickItem *source1 READ source1 NOTIFY sourceChanged)
    Q_PROPERTY(QQuickItem *source2 READ source2 NOTIFY sourceChanged)
    Q_PROPERTY(QRectF sourceRect READ sourceRect NOTIFY sourceRectChanged)
    Q_PROPERTY(BlenderRegion blenderRegion READ blenderRegion WRITE setBlenderRegion NOTIFY
                   blenderRegionChanged)

public:
    // Which part of the two sources the blender covers (see sourceRect()).
    enum BlenderRegion {
        SOURCE1_OR_SOURCE2 = 0,
        SOURCE1_AND_SOURCE2 = 1,
        SOURCE1_NOT_SOURCE2 = 2,
        SOURCE2_NOT_SOURCE1 = 3
    };
    Q_ENUM(BlenderRegion)

    // Creates the two invisible source items (1 x 1 at (0, 0), z 0 and z 1) and follows the
    // designer's design page.
    explicit ZBlender(QQuickItem *parent = nullptr);
    // Detaches from the page first (its symbols go back to it), then deletes the sources.
    ~ZBlender() override;

    // The parent item when it is a page, else null.
    ZPage *blenderPage() const;
    // source1, or source2 when source1 holds no item (a page with one symbol).
    QQuickItem *source1() const;
    QQuickItem *source2() const;
    // In page coordinates: (0, 0, 1, 1) without page or symbols. Otherwise, with r2 the box of
    // the topmost symbol and r1 the union of the others' boxes (r2 for a single symbol): the
    // union, the intersection, r1 or r2 by blenderRegion, each of x, y, width and height
    // rounded up to a whole number.
    QRectF sourceRect() const;

    BlenderRegion blenderRegion() const { return m_blenderRegion; }
    // Stores a different region, emits blenderRegionChanged and tells the page that its box
    // changed.
    void setBlenderRegion(BlenderRegion region);

    // Detaches from any page, then becomes a child item of page with both sources and takes
    // the page's symbols into the sources. False for a null page.
    bool attachToPage(ZPage *page);
    // Gives every symbol back to the page, leaves it and shrinks to (0, 0, 1, 1). Nothing when
    // the blender is on no page.
    void detachFromPage();

signals:
    void sourceChanged();
    void sourceRectChanged();
    void blenderRegionChanged();

private slots:
    void onPageChildrenChanged();
    void onPageBbxOnSelfChanged();
    void onDesignPageChanged();

private:
    void applySourceRect();

    BlenderRegion m_blenderRegion = SOURCE1_OR_SOURCE2;
    QPointer<QQuickItem> m_source1;
    QPointer<QQuickItem> m_source2;
    QMetaObject::Connection m_childrenConnection;
    QMetaObject::Connection m_bbxConnection;
    // Follows the designer's design page (onDesignPageChanged).
    QMetaObject::Connection m_designPageConnection;
};
