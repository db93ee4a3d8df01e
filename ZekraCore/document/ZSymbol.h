#pragma once

#include "document/ZGrabObject.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"
#include "runtime/ZRenderSymbol.h"
#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QUrl>

class ZAbstractSymbolElement;
class ZPage;

// One placed object of a page: a visual with an optional frame and an optional group of
// effects (the symbol owns all three), plus what belongs to the placed object as a whole:
// position and size, a rotation about the centre of the visual's editor rectangle, an opacity
// made of the user's value and a focus factor, and the lock, expand and flag-colour state of
// the layer list. Its JSON has no "type_info": pages create their symbols with createSymbol()
// and let them read themselves.
//
// Size limit: a symbol whose visual's editor rectangle is wider than
// ZDocument::maxPixelWidth() or higher than maxPixelHeight() takes no frame and no effect
// group; the refusal is reported on the logger's information line and changes nothing.
// Removing an element, and putting back elements that an editor took off for an edit
// (restoreFrame, restoreEffect), are never refused.
class ZEKRACORE_EXPORT ZSymbol : public ZGrabObject, public ZRenderSymbol
{
    Q_OBJECT
    Q_PROPERTY(bool locked READ locked WRITE setLocked NOTIFY lockedChanged)
    Q_PROPERTY(bool selected READ selected WRITE setSelectedFromQml NOTIFY selectedChanged)
    Q_PROPERTY(bool expand READ expand WRITE setExpand NOTIFY expandChanged)
    Q_PROPERTY(QColor flagColor READ flagColor WRITE setFlagColor NOTIFY flagColorChanged)
    Q_PROPERTY(QUrl icon READ icon NOTIFY visualChanged)
    Q_PROPERTY(ZPage *page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(ZSymbolVisual *visual READ visual WRITE setVisualFromQml NOTIFY visualChanged)
    Q_PROPERTY(ZSymbolFrame *frame READ frame WRITE setFrameFromQml NOTIFY frameChanged)
    Q_PROPERTY(ZSymbolEffectGroup *effect READ effect WRITE setEffectFromQml NOTIFY effectChanged)
    Q_PROPERTY(QPointF position READ position WRITE setPosition)
    Q_PROPERTY(double rotationZ READ rotationZ WRITE setRotationZ NOTIFY rotationZChanged)
    Q_PROPERTY(double opacityVs READ opacityVs WRITE setOpacityVs NOTIFY opacityVsChanged)
    Q_PROPERTY(bool is3DVisual READ is3DVisual NOTIFY visualChanged)
    Q_PROPERTY(bool isShapeVisual READ isShapeVisual NOTIFY visualChanged)
    Q_PROPERTY(bool isTextVisual READ isTextVisual NOTIFY visualChanged)
    Q_PROPERTY(bool isImageVisual READ isImageVisual NOTIFY visualChanged)
    Q_PROPERTY(bool isPageVisual READ isPageVisual NOTIFY visualChanged)
    Q_PROPERTY(bool isShapeFrame READ isShapeFrame NOTIFY frameChanged)
    Q_PROPERTY(bool isPhotoFrame READ isPhotoFrame NOTIFY frameChanged)
    Q_PROPERTY(bool isMaskFrame READ isMaskFrame NOTIFY frameChanged)
    Q_PROPERTY(bool isCanvas READ isCanvas NOTIFY visualChanged)

public:
    // 100 x 100, transform origin top-left. A page given as parent is not adopted here: the
    // page appends its symbols itself and maintains the page field.
    Q_INVOKABLE explicit ZSymbol(QQuickItem *parent = nullptr);
    // Leaves its page, then deletes the visual, the frame and the effect group with its
    // effects.
    ~ZSymbol() override;

    // As the grabber sees the symbol: visual(), and the effects of effect().
    QObject *renderVisual() const override;
    int renderEffectCount() const override;

    // A new symbol without parent item (owned by the engine object until placed).
    static ZSymbol *createSymbol();

    // Elements. Each setter does nothing when the element is already the current one; the
    // new element is first taken from the symbol that had it; the old one is detached and
    // deleted only when deleteOld; the display chain is rebuilt.
    ZSymbolVisual *visual() const { return m_visual; }
    ZSymbolFrame *frame() const { return m_frame; }
    ZSymbolEffectGroup *effect() const { return m_effect; }
    void setVisual(ZSymbolVisual *visual, bool deleteOld);
    // False when refused by the size limit ("Don't support set frame for large symbol"); the
    // frame is then left where it was. Unless keepPlacement, the old frame's source gets its
    // own placement back.
    bool setFrame(ZSymbolFrame *frame, bool deleteOld, bool keepPlacement);
    // False when refused by the size limit ("Don't support set effect for large symbol").
    bool setEffect(ZSymbolEffectGroup *group, bool deleteOld);
    // Put back a frame (effect group) taken off this symbol for an edit: as setFrame(frame,
    // false, true) (setEffect(group, false)) without the size limit, since refusing would
    // leave the element without owner. The old element is detached, not deleted.
    void restoreFrame(ZSymbolFrame *frame);
    void restoreEffect(ZSymbolEffectGroup *group);
    // A visual or frame becomes the symbol's; an effect joins the end of the effect group (a
    // new group is made when there is none, subject to the size limit). False when nothing
    // was taken; the element then stays with its caller.
    bool addElement(ZAbstractSymbolElement *element);
    // Takes one of the symbol's elements off it (deleting it when deleteIt); other elements
    // are ignored.
    void removeElement(ZAbstractSymbolElement *element, bool deleteIt);
    // Rebuilds the display chain of the elements.
    void updateVisualFrameEffect();
    // The top element of the display chain, or null.
    ZAbstractSymbolElement *finalDisplayElement() const;

    // The page the symbol is placed on, or null. The page maintains it: it calls
    // setPageField when it takes or releases the symbol. The field follows the page's
    // destruction.
    ZPage *page() const;
    void setPageField(ZPage *page);
    // Nothing when unchanged. A page appends the symbol (ZPage::appendSymbol); null takes it
    // off its page without deleting it (ZPage::removeSymbol).
    void setPage(ZPage *page);
    // The pages above the symbol, nearest first: its page, the page of the symbol whose
    // visual that page is, and so on.
    QList<ZPage *> ancestors() const;
    // The group symbols above the symbol, nearest first.
    QList<ZSymbol *> ancestorSymbols() const;
    // The page; the visual, frame and effect group that exist, in this order.
    ZNamable *parentNamable() const override;
    QList<ZNamable *> childrenNamable() const override;

    // State of the layer list. A locked symbol is not added to a selection of symbols.
    bool locked() const { return m_locked; }
    void setLocked(bool locked);
    // Selection lives in the designer: these read and change its selection (clear: the
    // symbol replaces what was selected).
    bool selected() const;
    void setSelected(bool selected, bool clear);
    bool expand() const { return m_expand; }
    void setExpand(bool expand);
    QColor flagColor() const { return m_flagColor; }
    void setFlagColor(const QColor &color);
    // The icon of the visual's template, or the default symbol icon without a visual.
    QUrl icon() const;

    // The item opacity is always opacityVs x focus opacity.
    double opacityVs() const { return m_opacityVs; }
    void setOpacityVs(double opacity);
    double focusOpacity() const { return m_focusOpacity; }
    // Dimming set by the designer while a group is edited; no signal.
    void setFocusOpacity(double opacity);
    double rotationZ() const { return m_rotationZ; }
    // Nothing without a visual. On a page the centre of the visual's editor rectangle keeps
    // its place on the page; the item rotates about its top-left corner.
    void setRotationZ(double angle);

    // Kinds of the visual and frame (template GUIDs compared exactly).
    bool is3DVisual() const;
    bool isCanvas() const;
    bool isImageVisual() const;
    bool isTextVisual() const;
    bool isPageVisual() const;
    bool isShapeVisual() const;
    // The visual is a shape whose outline is one path: no move-to after the first element
    // (an empty outline counts).
    bool isSinglePathVisual() const;
    bool isShapeFrame() const;
    bool isPhotoFrame() const;
    bool isMaskFrame() const;
    // No frame and no used effect that changes the geometry.
    bool supportedVisualHitTest() const;

    // Geometry. The visual's editor rectangle on the symbol, empty without a visual.
    QRectF editorRectOnSelf() const;
    // The editor rectangle on the page (the unrotated box around the rotated centre when the
    // symbol is rotated); empty without page or visual.
    QRectF editorRectOnParent() const;
    Q_INVOKABLE void adjustEditorRectOnSelf(const QRectF &rect, bool editing = false);
    static QRectF computeRestoreEditorRect(const QRectF &rect, bool flipH, bool flipV);
    // The top element's box on the symbol, or the empty rectangle.
    QRectF bbxOnSelf() const override;

    // Stacking values among the symbols of the page (-1 without a page): above all, below
    // all, one step up, one step down. Values stay above 0 when the lowest z is positive; a
    // lowest z of 0 or below gives "below all" one less than the lowest.
    double topLayerZ() const;
    double bottomLayerZ() const;
    double upLayerZ() const;
    double downLayerZ() const;

    // Line anchors: the symbols of the page whose line shapes are attached to this symbol
    // (stored order), then the symbols this symbol's own line is attached to; each once.
    // Empty without a page.
    QList<ZSymbol *> anchorAndAnchored() const;

    // Files and copies.
    ZGrabObject *clone() const override;
    ZGrabObject *createCompatibleInstance() const override;
    // The visual's, the frame's and every effect's resources; always true.
    bool usedResources(QSet<QUrl> &urls) override;
    void beforeGrabImage() override;
    // Saves the symbol with the files it uses into the folder of url, or packed into the
    // container url; format 0 writes the index indented, 1 compact.
    bool saveToUrl(const QUrl &url, int format, bool compressed);
    // Reads the symbol saved by saveToUrl; false when the file cannot be read, is no JSON
    // object, or the symbol cannot read it.
    bool loadFromUrl(const QUrl &url, bool compressed);

    // The stored name, or the visual template's name when none is stored.
    QString name() const override;
    void onNameChanged() override;
    // "rotationZ" turns the symbol about its centre, which moves its position: an undo puts
    // back the position from before, a redo after an undo the one the first redo gave (turning
    // back and forth about a centre computed again would round in the last digits, more with
    // every round trip).
    std::unique_ptr<ZPropertyEditState> propertyEditState(const QByteArray &property) override;
    // Keys "name", "lock", "expand", "flagColor", "visual", "frame", "effect",
    // "item_attributes". While an editor holds this symbol's effect group or frame for an
    // edit, those are written as if they were on the symbol.
    bool onSerialize(QJsonObject &json, bool load) override;

signals:
    void flagColorChanged();
    void lockedChanged();
    void selectedChanged();
    void expandChanged();
    void pageChanged();
    void visualChanged();
    void frameChanged();
    void effectChanged();
    void activedChanged();
    void effectSourceChanged();
    void opacityVsChanged();
    void rotationZChanged();

private slots:
    void onZChanged();
    void onBbxChanged();

private:
    void setSelectedFromQml(bool selected) { setSelected(selected, false); }
    void setVisualFromQml(ZSymbolVisual *visual) { setVisual(visual, false); }
    void setFrameFromQml(ZSymbolFrame *frame) { setFrame(frame, false, false); }
    void setEffectFromQml(ZSymbolEffectGroup *group) { setEffect(group, false); }

    bool exceedsSizeLimit() const;
    bool applyFrame(ZSymbolFrame *frame, bool deleteOld, bool keepPlacement, bool checkSize);
    bool applyEffect(ZSymbolEffectGroup *group, bool deleteOld, bool checkSize);
    void loadElements(QJsonObject &json);
    QList<double> siblingZs() const;

    QPointer<ZSymbolVisual> m_visual;
    QPointer<ZSymbolFrame> m_frame;
    QPointer<ZSymbolEffectGroup> m_effect;
    QPointer<ZPage> m_page;
    bool m_locked = false;
    bool m_expand = true;
    double m_rotationZ = 0;
    double m_opacityVs = 1.0;
    double m_focusOpacity = 1.0;
    QColor m_flagColor;
};
