#pragma once

#include "document/ZNamable.h"
#include "runtime/ZGrabbable.h"
#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

// The base of every scene item that is saved and can be rendered to an image: symbols, their
// visuals, frames and effects, pages, stages, map stages and backgrounds. It carries the name,
// an optional own bounding box, the design-view visibility, and the type-info string from
// which a saved item is recreated.
//
// An item created without a parent belongs (as a QObject) to the engine object until an owner
// takes it over; items that nobody takes over (a dropped clone or load result) live until the
// engine is destroyed, so callers delete what they do not keep.
class ZEKRACORE_EXPORT ZGrabObject : public QQuickItem, public ZNamable, public ZGrabbable
{
    Q_OBJECT
    Q_INTERFACES(ZNamable ZGrabbable)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool visibleVs READ visibleVs WRITE setVisibleVs NOTIFY visibleVsChanged)
    Q_PROPERTY(QRectF bbxOnSelf READ bbxOnSelf WRITE setBbxOnSelf NOTIFY bbxOnSelfChanged)
    Q_PROPERTY(QRectF bbx READ bbx NOTIFY bbxChanged)
    Q_PROPERTY(QRectF bbxOnSymbol READ bbxOnSymbol NOTIFY bbxChanged)

public:
    using Creator = std::function<ZGrabObject *()>;

    // Subclasses declare an invokable constructor of the same form so that
    // createCompatibleInstance() can create them through the meta-object.
    Q_INVOKABLE explicit ZGrabObject(QQuickItem *parent = nullptr);
    ~ZGrabObject() override;

    // Adds the URLs of every file the item needs; true on success.
    virtual bool usedResources(QSet<QUrl> &urls);
    // Called by the item grabber before the item is rendered.
    void beforeGrabImage() override;
    // The box of the item in its own coordinates: the own box when one is set, else the union
    // of the child items that are not symbol elements; inside a symbol frame grown by the
    // frame's margins (truncated to whole numbers).
    QRectF bbxOnSelf() const override;
    // A new item of the same type with the same JSON form and no parent item, or null (with
    // nothing left behind) when writing, creating or reading fails.
    ZGrabObject *clone() const override;
    // Renders the item to the image file url, its longer side size pixels, then calls
    // callback with the item and userData; copy renders through a proxy sized to bbxOnSelf().
    // The grab service does the rendering: true means the callback comes exactly once (with a
    // null item when the grab cannot finish). A parentless item is handed over to the service,
    // which deletes it after its grab.
    virtual bool grabImage(const QUrl &url, double size,
                           std::function<void(void *, QVariant &)> callback,
                           const QVariant &userData, bool copy);
    // "SYMBOL", "MAPSTAGE:<guid>", "STAGE", "PAGE", "VISUAL:<guid>", "EFFECT:<guid>",
    // "FRAME:<guid>" or "BACKGROUND:<guid>" by the first of the classes ZSymbol, ZMapStage,
    // ZStage, ZPage, ZSymbolVisual, ZSymbolEffect, ZSymbolFrame, ZBackground the item is
    // (guid being its template GUID); empty for anything else.
    virtual QString getTypeInfo() const;
    // A new, empty item of the same class (through the class's invokable constructor).
    virtual ZGrabObject *createCompatibleInstance() const;

    // A new item for a type-info string, or null. "SYMBOL", "PAGE" and "STAGE" create the
    // class registered under "ZSymbol", "ZPage" and "ZStage"; "MAPSTAGE:<guid>" and
    // "VISUAL:<guid>" ask the resource library for the visual template <guid>, "EFFECT:",
    // "FRAME:" and "BACKGROUND:" for those templates. The GUID ends at the next ":".
    static ZGrabObject *createByTypeInfo(const QString &typeInfo);
    // createByTypeInfo of json's "type_info", then the new item reads json (its result is not
    // looked at); null when no item results.
    static ZGrabObject *loadFromJson(QJsonObject &json);
    // What a document load could not make. Between beginLoadReport() and takeLoadReport()
    // every loadFromJson() that makes no item (a missing or unknown type-info, a template
    // the library does not have) and every discardLoaded() adds a line naming the part that
    // is left out, such as "图形“矩形1”（模板 …）", at most kMaxLoadReportLines of them;
    // takeLoadReport() ends the report and gives its lines and, in count, how many parts
    // were left out in all. Outside a report nothing is collected.
    static void beginLoadReport();
    static QStringList takeLoadReport(int *count = nullptr);
    // Deletes an item that loadFromJson() made but that is of another kind than its place
    // asks for (an effect where a visual belongs), naming it in the load report.
    static void discardLoaded(ZGrabObject *loaded, const QJsonObject &json);
    // Adds a line to the load report (when one is open).
    static void reportLoadLoss(const QString &line);
    static constexpr int kMaxLoadReportLines = 100;
    // Loads an item saved with saveToUrl (compressed: a container, unpacked first with
    // progress 0 to 95); null when the file cannot be read or names no item.
    static ZGrabObject *loadFromUrl(const QUrl &url, bool compressed);
    // Makes createByTypeInfo create the class className (without namespace: "ZSymbol",
    // "ZPage", "ZStage") with creator. A class registers itself from a static object in its
    // source file; a later registration replaces an earlier one, an empty creator removes it.
    static void registerClassCreator(const QString &className, Creator creator);
    // True when object is of class className or derives from it; class names are compared
    // without their namespace.
    static bool isClass(const QObject *object, const char *className);

    // Saves the item with the files it uses into the folder of url, or packed into the
    // container url (progress 0 to 100); format 0 writes the index indented, 1 compact.
    bool saveToUrl(const QUrl &url, int format, bool compressed);
    // Writes the item into a new JSON object and, when that succeeds, stores it in json under
    // key; the result of writing.
    bool saveGrabobject(const QString &key, QJsonObject &json);
    QString getClassName() const;

    // bbxOnSelf() in the parent item's coordinates (without parent item, bbxOnSelf()).
    QRectF bbx() const;
    QRectF bbxOnSymbol() const;
    void setBbxOnSelf(const QRectF &box);

    bool visibleVs() const { return m_visibleVs; }
    void setVisibleVs(bool visible);
    // A plain flag read by the symbol and set by editing commands; no signal.
    bool useRefresh() const { return m_useRefresh; }
    void setUseRefresh(bool useRefresh) { m_useRefresh = useRefresh; }

    // True when no sibling carries name, so the item can take it unchanged.
    Q_INVOKABLE bool enableReName(const QString &name) const;

    void onNameChanged() override;

signals:
    void nameChanged();
    void bbxChanged();
    void bbxOnSelfChanged();
    void visibleVsChanged();

public slots:
    void onChildRectChanged();
    void bbxUpdated();
    // Tells the item and every symbol element above it that wraps it that the box changed.
    void bbxOnSelfUpdated();

protected:
    // Follows the geometry of child items that are no scene items of their own (pictures,
    // texts, canvases of a template): a move or resize of one updates the box made of them.
    // They are followed only while the item has no box of its own, the only time they make
    // its box.
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    bool hasOwnBox() const;
    // Starts or stops following the children's box and each child that is no scene item.
    void followChildren(bool follow);
    void followChild(QQuickItem *child, bool follow);

    QRectF m_bbxOnSelf;
    bool m_visibleVs = true;
    bool m_useRefresh = true;
};

namespace zekra_test {
// Test hook: replaces the resource library in createByTypeInfo. creator receives the template
// kind ("VISUAL", "EFFECT", "FRAME" or "BACKGROUND") and the GUID. An empty function turns
// it off.
ZEKRACORE_EXPORT void
setTemplateCreator(std::function<ZGrabObject *(const QString &kind, const QString &guid)> creator);
} // namespace zekra_test
