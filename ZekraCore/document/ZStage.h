#pragma once

#include "document/ZBackground.h"
#include "document/ZPage.h"
#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

// One page of the document: the main stage or one of the further stages. Besides what every
// page holds, a stage has a background drawn behind its symbols (owned by the stage), the
// GUID of its page switcher, an initial view (zoom ratio and centre, used when initFocus is
// set), a flag that lets the background serve as the player's background, and its index in
// the document (-1 for the main stage, its position in the stage list, -2 outside a
// document). The document numbers its stages; the stage only stores the index.
//
// A new stage is 1600 x 1000, named "页面" (ZDefaultNames::stageWord; the editing history
// numbers the pages the user adds), with the library's default background and page switcher. The
// background always covers the stage: it follows every size change.
class ZEKRACORE_EXPORT ZStage : public ZPage
{
    Q_OBJECT
    Q_PROPERTY(ZBackground *background READ background WRITE setBackground NOTIFY backgroundChanged)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(bool isMainStage READ isMainStage NOTIFY stageIndexChanged)
    Q_PROPERTY(int stageIndex READ stageIndex NOTIFY stageIndexChanged)
    Q_PROPERTY(QString switcher READ switcher WRITE setSwitcher NOTIFY switcherChanged)
    Q_PROPERTY(bool initFocus READ initFocus WRITE setInitFocus NOTIFY initFocusChanged)
    Q_PROPERTY(
        double initZoomRatio READ initZoomRatio WRITE setInitZoomRatio NOTIFY initFocusChanged)
    Q_PROPERTY(QPointF initCenter READ initCenter WRITE setInitCenter NOTIFY initFocusChanged)
    Q_PROPERTY(bool backgroundAsPlayerBg READ backgroundAsPlayerBg WRITE setBackgroundAsPlayerBg
                   NOTIFY backgroundAsPlayerBgChanged)

public:
    Q_INVOKABLE ZStage();
    // Takes the background off (leave()) and deletes it, then the page deletes its symbols.
    ~ZStage() override;

    // The stage's background.
    QObject *renderBackground() const override;

    // --- Background ---
    ZBackground *background() const { return m_background.data(); }
    // Nothing when background is the current one. The current background is taken off: no
    // parent item, leave(), deleted when del (otherwise handed back to the caller, who owns
    // it from then on). background, when not null, is first taken from a stage that shows
    // it, then becomes a child item of this stage at z -1 and (0, 0), takes the stage's size
    // and emits enter(). Emits backgroundChanged. The stage does not become the background's
    // QObject parent: the stage's own attribute object is searched among its QObject
    // descendants and must not find the background's.
    Q_INVOKABLE void setBackground(ZBackground *background, bool del = true);

    // --- Values of the user interface; each setter notifies only a change ---
    QString switcher() const { return m_switcher; }
    void setSwitcher(const QString &switcher);
    bool initFocus() const { return m_initFocus; }
    void setInitFocus(bool initFocus);
    double initZoomRatio() const { return m_initZoomRatio; }
    // Clamped into [0.01, 16].
    void setInitZoomRatio(double ratio);
    QPointF initCenter() const { return m_initCenter; }
    // Points closer than 1e-12 in both coordinates count as equal.
    void setInitCenter(const QPointF &center);
    bool backgroundAsPlayerBg() const { return m_backgroundAsPlayerBg; }
    void setBackgroundAsPlayerBg(bool backgroundAsPlayerBg);

    // --- Place in the document ---
    int stageIndex() const { return m_stageIndex; }
    // Whether the document holds this stage as its main stage.
    bool isMainStage() const;

    // --- Selection (kept by the designer) ---
    bool selected() const;
    void setSelected(bool selected, bool clearFirst = false);

    // Stages are always kept in memory: loading reports false and unloading does nothing.
    bool loadToCache();
    void unloadFromCache();

    // --- Overrides ---
    bool isStage() const override;
    // The page's resources, then the background's; false when the page's part fails.
    bool usedResources(QSet<QUrl> &urls) override;
    // The page's preparation, then the background's.
    void beforeGrabImage() override;
    // (0, 0, width, height).
    QRectF bbxOnSelf() const override;
    // Renders the stage with every styled shape in full, where the page view shows it or off
    // screen (ZGrabImage::grabStage), and writes it in the background to url (scaled down so
    // that its longer side is at most size pixels), showing the wait overlay meanwhile; then
    // callback gets the stage and userData, or a null object when the image could not be
    // rendered or written (the stage was deleted, the page view is in no shown window, the
    // file could not be written). False, with nothing started and no callback, for a url that
    // is not a local file. copy is not used: a stage is always rendered as its own item.
    bool grabImage(const QUrl &url, double size, std::function<void(void *, QVariant &)> callback,
                   const QVariant &userData, bool copy) override;
    // A new stage.
    ZGrabObject *createCompatibleInstance() const override;
    // The stored name (not the page's "GROUP").
    QString name() const override;
    // The document, when it takes part in naming.
    ZNamable *parentNamable() const override;
    // The page's keys, then "background", "index", "switcher", "initZoomRatio",
    // "initCenterX" and "initCenterY" (only with initFocus) and "backgroundAsPlayerBg".
    // Reading without "background" leaves the stage without background. A stage that no
    // symbol shows writes "x" and "y" 0 and "scale" 1 under "item_attributes": the page view
    // zooms and moves the page it shows, and that is no part of the document. Always true.
    bool onSerialize(QJsonObject &json, bool load) override;

signals:
    void backgroundChanged();
    void selectedChanged();
    // documentChanged and sequenceEventsChanged are declared for QML handlers and never
    // emitted; the others announce the properties above.
    void documentChanged();
    void sequenceEventsChanged();
    void switcherChanged();
    void stageIndexChanged();
    void initFocusChanged();
    void backgroundAsPlayerBgChanged();

private slots:
    void onSizeChanged();

private:
    // The document renumbers its stages.
    friend class ZDocument;
    void setStageIndex(int index);
    // Takes the current background off: no parent item, leave(), deleted when del.
    void releaseBackground(bool del);

    QPointer<ZBackground> m_background;
    QString m_switcher;
    bool m_initFocus = false;
    double m_initZoomRatio = 1.0;
    QPointF m_initCenter;
    bool m_backgroundAsPlayerBg = false;
    int m_stageIndex = -2;
};
