#pragma once

#include "document/ZBlender.h"
#include "document/ZDefaultNames.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "runtime/ZRenderPage.h"
#include "runtime/ZekraCoreExport.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

class ZArgument;
class ZStage;

// A symbol visual that holds symbols: the visual of a group symbol and the base of every
// stage. The page keeps its symbols in one list in the order they were added (the stored
// order) and owns them; it owns its page arguments (the typed inputs of a component, in
// stored order) and may carry one blender that draws its symbols combined.
//
// A symbol knows its page (ZSymbol::page()); the page keeps that field in step with its list.
// While a symbol belongs to the page its parent item is the page, or a source item of the
// page's blender. Adding and removing never change a symbol's z, position or size; the
// editing commands choose the z, for example topLayerZ() for a new symbol.
class ZEKRACORE_EXPORT ZPage : public ZSymbolVisual, public ZRenderPage
{
    Q_OBJECT
    Q_PROPERTY(int childrenCount READ childrenCount NOTIFY symbolChildrenChanged)
    Q_PROPERTY(QList<QObject *> symbolChildren READ symbolChildrenObj NOTIFY symbolChildrenChanged)
    Q_PROPERTY(QStringList symbolChildrenName READ symbolChildrenName NOTIFY symbolChildrenChanged)
    Q_PROPERTY(bool isStage READ isStage CONSTANT)
    Q_PROPERTY(bool enableBlender READ enableBlender NOTIFY symbolChildrenChanged)
    Q_PROPERTY(QString blenderName READ blenderName NOTIFY blenderChanged)
    Q_PROPERTY(QString guidBlender READ guidBlender WRITE setGuidBlender NOTIFY blenderChanged)
    Q_PROPERTY(ZBlender *blender READ blender NOTIFY blenderChanged)
    Q_PROPERTY(QList<QObject *> symbolChildrenWithBlenderSource READ
                   symbolChildrenWithBlenderSourceObj NOTIFY symbolChildrenChanged)
    Q_PROPERTY(QList<QObject *> arguments READ arguments NOTIFY argsChanged)
    // What the page is, in the interface's words: "页面", "组合" or "地图" (ZDefaultNames).
    Q_PROPERTY(QString kindName READ kindName CONSTANT)

public:
    // An empty page: no symbols, no arguments, no blender, clip off.
    Q_INVOKABLE explicit ZPage(ZSymbol *symbol = nullptr);
    // Deletes the blender (after it gave the symbols back), the symbols and the arguments.
    ~ZPage() override;

    // As the grabber sees the page: symbolChildrenObj(), and no background here.
    QList<QObject *> renderSymbols() const override;
    QObject *renderBackground() const override;

    // A group: a page used as a visual is a group's page.
    ZDefaultNames::Kind symbolKind() const override;

    // --- Symbols ---
    // False for a page; a stage answers true.
    bool isStage() const override;
    // Nothing for null, a symbol already on this page, or the group symbol whose page this is
    // (or one above it), which cannot hold itself. A symbol on another page is taken
    // from it (that page emits symbolChildrenChanged). The symbol joins the end of the stored
    // order with the page as parent item, its name is made unique among its new siblings, it
    // emits pageChanged and the page emits symbolChildrenChanged. A symbol without a name of
    // its own is new: it is named by its kind and the next number among its siblings
    // ("形状3", ZDefaultNames).
    virtual void appendSymbol(ZSymbol *symbol);
    // Nothing for null or a symbol of another page. Otherwise the symbol leaves the list and
    // the item tree and emits pageChanged, the page emits symbolChildrenChanged, and last the
    // symbol is deleted when del is true. With del false the symbol is handed back as it is
    // (z, position, size and name unchanged), owned by the caller.
    virtual void removeSymbol(ZSymbol *symbol, bool del);
    // appendSymbol for each symbol in order (those appendSymbol ignores are skipped); every
    // former page and then this page emit symbolChildrenChanged once, also for an empty list.
    // New symbols are numbered one after another ("形状3", "形状4").
    virtual void appendSymbols(const QList<ZSymbol *> &symbols);
    // removeSymbol for each symbol of this page in the list; symbolChildrenChanged once after
    // the loop, also when nothing was removed.
    virtual void removeSymbols(const QList<ZSymbol *> &symbols, bool del);
    // removeSymbols with all symbols.
    void clearSymbols(bool del);
    // False for null; whether symbol is a direct child of the page.
    bool containsSymbol(ZSymbol *symbol) const;
    int childrenCount() const;
    int symbolChildrenCount() const;
    // The symbols in stored order (the order in which they were added).
    QList<ZSymbol *> storedSymbols() const;
    // The symbols by z, lowest first; symbols of equal z keep their stored order.
    QList<ZSymbol *> symbolChildren() const;
    // The symbols by z, topmost first.
    QList<QObject *> symbolChildrenObj() const;
    // The names of symbolChildren(), lowest first.
    QStringList symbolChildrenName() const;
    // Topmost first; an expanded group symbol is followed by its own page's symbols (topmost
    // first). One level only.
    QList<QObject *> symbolChildrenWithBlenderSourceObj() const;
    // The first min(n, count) symbols in stored order; empty for n <= 0.
    Q_INVOKABLE QList<ZSymbol *> lastAppendSymbol(int n) const;
    // The first symbol in stored order whose name equals name exactly; null if none.
    Q_INVOKABLE ZSymbol *getSymbolByName(const QString &name) const;
    // Like getSymbolByName, but a symbol whose visual is a page is also searched one level
    // down (before the next symbol of this page).
    Q_INVOKABLE ZSymbol *querySymbol(const QString &name) const;

    // --- Coordinates ---
    // The page itself for a stage; otherwise the first stage up through the owner symbols
    // and their pages; null when there is none.
    ZStage *stage() const;
    // Mapping between the page and stage(); the argument unchanged without a stage.
    QPointF mapToStage(const QPointF &point) const;
    QPointF mapFromStage(const QPointF &point) const;
    QRectF mapRectToStage(const QRectF &rect) const;
    QRectF mapRectFromStage(const QRectF &rect) const;
    // The length on the stage (on the scene without a stage) of one unit of the page's y
    // axis, measured between the page's points (0, 1) and (0, 2).
    double scaleRatioStage2Page() const;

    // --- Stacking ---
    // Sorted copies; symbols with equal keys keep their order in list. By x: the left (or
    // right) edge of bbx(); by y: the top (or bottom) edge; by z: the item z.
    static QList<ZSymbol *> getSortedSymbolsByX(const QList<ZSymbol *> &list, bool leftEdge,
                                                bool ascending);
    static QList<ZSymbol *> getSortedSymbolsByY(const QList<ZSymbol *> &list, bool topEdge,
                                                bool ascending);
    static QList<ZSymbol *> getSortedSymbolsByZ(const QList<ZSymbol *> &list, bool ascending);
    // Line shapes with a begin or an end anchor first, then the others; input order kept
    // within both (lines are moved before the symbols they follow).
    static QList<ZSymbol *> getSortedSymbolsByAnchor(const QList<ZSymbol *> &list);
    // The z of the symbol just above sym in allSymbols (by z); +infinity for the topmost; the
    // lowest z when sym is not in the list. Callers pass a symbol and a non-empty list.
    static double zCeil(const QList<ZSymbol *> &allSymbols, ZSymbol *sym);
    // The free z interval around subset within allSymbols: floor is the z just below the
    // subset's lowest symbol (0 when it is the lowest of all), ceil the z just above its
    // topmost (that z itself when it is the topmost of all; the topmost z + 1 when the subset
    // holds all symbols). Callers pass non-empty lists with subset inside allSymbols; symbols
    // of subset that are not in allSymbols are ignored (floor 0, ceil the topmost z + 1 when
    // none is left).
    static void zCeilFloor(const QList<ZSymbol *> &allSymbols, const QList<ZSymbol *> &subset,
                           double &floor, double &ceil);
    static void zCeilFloor(const QList<ZSymbol *> &allSymbols, ZSymbol *sym, double &floor,
                           double &ceil);
    // 1 without symbols, else the highest z + 1.
    double topLayerZ() const;

    // --- Blender ---
    ZBlender *blender() const { return m_blender.data(); }
    QString guidBlender() const { return m_guidBlender; }
    // Nothing for the current GUID or on a stage. Otherwise the current blender is deleted
    // and a blender is made from the blender template guid and attached; an empty or unknown
    // GUID leaves the page without blender. Emits blenderChanged.
    void setGuidBlender(const QString &guid);
    // False on a stage, which never has a blender.
    bool enableBlender() const;
    // The template name of guidBlender, empty when there is none.
    QString blenderName() const;

    // --- Page arguments ---
    // The arguments in stored order.
    QList<QObject *> arguments() const;
    QList<ZArgument *> argumentList() const { return m_arguments; }
    int argumentCount() const;
    int indexOfArgument(ZArgument *argument) const;
    bool containsArgument(ZArgument *argument) const;
    // All arguments for an empty type; otherwise those whose type() is type or type + "_SET".
    QList<ZArgument *> args(const QString &type) const;
    // For an empty name whether the page has any argument, else whether one has that name.
    bool existArgs(const QString &name) const;
    // The first argument named name when it accepts index (isValidIndex), else null.
    ZArgument *findArgument(const QString &name, int index) const;
    // False for null or an argument already here. Inserts at index (clamped into
    // [0, argumentCount()]), makes the page its owner and emits argsChanged.
    bool insertArgument(int index, ZArgument *argument);
    bool appendArgument(ZArgument *argument);
    // False for null or an argument not here. Removes it, clears its owner, deletes it when
    // del and emits argsChanged.
    bool removeArgument(ZArgument *argument, bool del);
    // Removes the arguments one by one from the front (argsChanged each time), then emits
    // argsChanged once more.
    void clearArguments(bool del);

    // --- Item, visual and namable overrides ---
    // The attribute files, then every symbol's and every argument's; true.
    bool usedResources(QSet<QUrl> &urls) override;
    void beforeGrabImage() override;
    // Empty without symbols; the blender's sourceRect with a blender; else the union of the
    // symbols' bbx(). Grown by the margins of a frame that holds the page.
    QRectF bbxOnSelf() const override;
    // A new, empty page without parent item.
    ZGrabObject *createCompatibleInstance() const override;
    ZPage *page() const override;
    bool isPage() const override;
    // Empty without symbols; the blender's sourceRect with a blender; else the union of the
    // boxes of the symbols' editor rectangles mapped onto the page (rotation included).
    QRectF editorRect() const override;
    // Scales and moves the symbols so that the editor rectangle becomes rect; negative
    // factors mirror the symbols' rotations. Emits editorRectChanged.
    void adjustEditorRect(const QRectF &rect, bool editing = false) override;
    void setEditorRect(const QRectF &rect) override;
    // Always "GROUP": a name for the program, never shown (kindName() and the group symbol's
    // name are).
    QString name() const override;
    // ZDefaultNames::pageWord of the page.
    QString kindName() const;
    // The symbols' namable parts in stored order.
    QList<ZNamable *> childrenNamable() const override;
    // The visual's keys, then "children", "blender" and "args" (each written only when not
    // empty). Loading adds to the symbols and arguments the page has.
    bool onSerialize(QJsonObject &json, bool load) override;

signals:
    void symbolChildrenChanged();
    void isStageChanged();
    void blenderChanged();
    void argsChanged();

private slots:
    void onArgumentDestroyed(QObject *object);

private:
    // Steps shared by appendSymbol and appendSymbols: the symbol joins this page. With
    // siblingNames (the names of the page's children before the symbol joins), the name is
    // made unique against those names, and the symbol's name is added to them. With newNames
    // (counting over siblingNames), a symbol without a stored name is named by its kind;
    // without, it keeps the name it shows (loading a page renames nothing).
    void adopt(ZSymbol *symbol, QSet<QString> *siblingNames = nullptr,
               ZDefaultNames::Counter *newNames = nullptr);
    // appendSymbols, naming the new symbols when nameNew is true (not while loading).
    void appendSymbolsNaming(const QList<ZSymbol *> &symbols, bool nameNew);
    // Takes symbol out of the list and the item tree; false when it is not on this page.
    bool release(ZSymbol *symbol);
    // Emits refCountChanged on every argument, so their reference counts are read again.
    void updateArgumentsRefCount();
    // Attaches the ends of the loaded line shapes to the symbols their JSON names; loadedNames
    // maps the names the loaded symbols had before they joined the page.
    void resolveAnchors(const QList<QPointer<ZSymbol>> &loaded,
                        const QHash<QString, QPointer<ZSymbol>> &loadedNames);

    QPointer<ZBlender> m_blender;
    QString m_guidBlender;
    QList<ZSymbol *> m_children;
    QList<ZArgument *> m_arguments;
};
