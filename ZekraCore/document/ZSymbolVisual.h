#pragma once

#include "document/ZAbstractSymbolElement.h"
#include "document/ZDefaultNames.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointF>
#include <QRectF>

// The content element of a symbol: a shape, an image, a text, a page used as the visual of a
// group, and so on. Its editor rectangle is what the on-page editor and the selection frame
// use; line shapes attach to its nine anchor points.
class ZEKRACORE_EXPORT ZSymbolVisual : public ZAbstractSymbolElement
{
    Q_OBJECT
    Q_PROPERTY(bool isPage READ isPage NOTIFY isPageChanged)
    Q_PROPERTY(QRectF editorRect READ editorRect WRITE setEditorRect NOTIFY editorRectChanged)

public:
    Q_INVOKABLE explicit ZSymbolVisual(ZSymbol *symbol = nullptr);
    ~ZSymbolVisual() override;

    // False here; true for a page used as a visual.
    Q_INVOKABLE virtual bool isPage() const;
    // The kind of symbol the visual's class makes, which names new symbols: Other here, and
    // each visual class that makes a kind of its own answers it (a page a group, a map
    // sheet's stage a map sheet, a shape what its geometry draws). Visuals whose kind only
    // their template tells (text, pictures, charts) stay Other; ZDefaultNames::kindOf reads
    // the template first.
    virtual ZDefaultNames::Kind symbolKind() const;
    // The editor rectangle in the visual's own coordinates, (0, 0, 1, 1) at first.
    virtual QRectF editorRect() const;
    // Whether the symbol stays where its page puts it: dragging or nudging it leaves it (and
    // its selection frame) in place. False here; a visual drawn where its page places its
    // content (a map sheet's point layer) answers true.
    virtual bool pinnedToPage() const { return false; }
    // Emits resetEditorRect(rect, editing); visual types with their own editing logic
    // override it, and template QML reacts to the signal.
    Q_INVOKABLE virtual void adjustEditorRect(const QRectF &rect, bool editing = false);
    // 9.
    virtual int getAnchorPointCount() const;
    // Point index of the editor rectangle r: (r.x + (index % 3) * r.width / 2,
    // r.y + (index / 3) * r.height / 2); 0 is the top-left, 4 the centre, 8 the bottom-right.
    virtual QPointF getAnchorPointByIndex(int index) const;
    // Nothing for a (fuzzily) equal rectangle. A rectangle refusesEditorRect() refuses is
    // reported on the logger's information line and changes nothing; otherwise stores rect and
    // emits editorRectChanged.
    virtual void setEditorRect(const QRectF &rect);
    // As setEditorRect(), but an equal rectangle is one with the same four numbers exactly. A
    // shape's outline sets its rectangle through this: a rectangle kept because the new one
    // differs only in its last digits would hold a centre that no longer follows the outline,
    // and a turn about that centre would place the symbol differently after an undo and a redo
    // than the first time.
    void setEditorRectExactly(const QRectF &rect);
    // Whether the visual's symbol shows a frame or a used effect over the visual: its size is
    // then limited (a frame or an effect is not drawn past the document's maximum pixel size,
    // and a document does not load one on a symbol larger than that).
    bool isSizeLimited() const;
    // Whether rect is too large for the visual: the size is limited and rect is wider or
    // higher than the document's maximum pixel size.
    bool refusesEditorRect(const QRectF &rect) const;
    // As refusesEditorRect(), and a refused rectangle is reported on the logger's information
    // line, as setEditorRect() reports it: for an edit that asks before it changes anything.
    bool reportsRefusedEditorRect(const QRectF &rect) const;

    // A new visual from the same template.
    ZGrabObject *createCompatibleInstance() const override;
    // The result of the QML method "getName" when the element declares it, else empty.
    QString name() const override;
    bool onSerialize(QJsonObject &json, bool load) override;

signals:
    void isPageChanged();
    void editorRectChanged();
    void resetEditorRect(QRectF rect, bool editing);

private:
    // Stores rect and emits editorRectChanged unless the size limit refuses it.
    void storeEditorRect(const QRectF &rect);

    QRectF m_editorRect = QRectF(0, 0, 1, 1);
};
