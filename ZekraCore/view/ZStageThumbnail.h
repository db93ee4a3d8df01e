#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>

class ZStage;

// A picture of a stage as it is now, for lists of stages: the stage rendered off screen
// (ZGrabImage::grabStage) at the item's size and drawn centred with its aspect kept. The
// picture is taken on the event-loop turn after the stage is set, after refresh(), and after
// every step the undo history takes, undoes or redoes; requests of one turn make one grab, and
// a request while a grab runs makes one more grab once it has answered. A hidden item takes
// its picture when it is shown (a list shows only the items in view). A failed grab leaves
// the item blank. The stage is held through a guarded pointer, and a grab that answers after
// the item has gone is dropped. QML type "ZStageThumbnail".
class ZEKRACORE_EXPORT ZStageThumbnail : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(ZStage *stage READ stage WRITE setStage NOTIFY stageChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)

public:
    explicit ZStageThumbnail(QQuickItem *parent = nullptr);
    ~ZStageThumbnail() override;

    ZStage *stage() const;
    void setStage(ZStage *stage);

    // The picture of the last grab that answered for the current stage; null before it and
    // after a failed grab.
    QImage image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }
    // The number of grabs that have answered for this item.
    int grabCount() const { return m_grabCount; }

    // Takes the picture again on the next turn of the event loop.
    Q_INVOKABLE void refresh();

    void paint(QPainter *painter) override;

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

signals:
    void stageChanged();
    // A grab has answered (the picture may be the same or null).
    void imageChanged();

private:
    void grabNow();
    void grabbed(quint64 ticket, const QImage &image);

    QPointer<ZStage> m_stage;
    QImage m_image;
    quint64 m_ticket = 0; // raised when the stage changes: older answers are dropped
    int m_grabCount = 0;
    bool m_scheduled = false;
    bool m_running = false;
    bool m_again = false;
    bool m_stale = false; // a grab was asked for while the item was hidden
};
