#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class ZPage;
class ZStage;
class ZSymbol;

// What the user has selected: symbols of one page (the page the designer edits in) or stages of
// the document, never both. The designer owns one and publishes its lists and signals to the
// user interface; the history's operations read and change it through the designer's interface,
// so they need nothing else of the designer.
//
// The selection is kept twice: the working list, which select() and its friends change, and
// the published list, which every reader sees. Each change ends with the publish step, which
// copies the working list and emits the signals in a fixed order (see publish). A selected
// object that is destroyed leaves both lists at once, so nothing here points at a deleted item.
//
// The selection follows removals itself: a selected symbol taken off the page (deleted, cut, its
// creation undone, moved to another page), a selected stage taken out of the document and the
// symbols of a page whose stage is taken out of the document leave the selection in a publish
// step of their own, so whoever removes them need not unselect them first.
class ZEKRACORE_EXPORT ZSelectionModel : public QObject
{
    Q_OBJECT

public:
    explicit ZSelectionModel(QObject *parent = nullptr);

    // The page whose symbols may be selected; symbols of any other page are refused. The
    // designer keeps it equal to its design page. The model follows the page's symbols and,
    // for a stage, whether the document still holds it.
    void setPage(ZPage *page);
    ZPage *page() const;

    // "" for an empty list, "Symbol" when the first object is a symbol, else "Stage".
    static QString selectionType(const QList<QObject *> &list);
    // The kind of the published list.
    QString selectionType() const { return m_publishedType; }
    // Not empty, and either only symbols of the page or only stages.
    bool validSelection(const QList<QObject *> &list) const;

    // The published selection as symbols (empty for a stage selection) and as stages (empty
    // for a symbol selection; the document's stages in document order, the main stage last).
    QList<ZSymbol *> symbolSelection() const;
    QList<ZStage *> stageSelection() const;
    QList<QObject *> symbolSelectionObj() const;
    QList<QObject *> stageSelectionObj() const;
    // The selected symbols whose visual is a shape, in selection order.
    QList<QObject *> shapeSelectionObj() const;
    // Whether symbols are selected and each of them is a shape.
    bool allShapes() const;
    QObject *firstSelected() const;
    int count() const { return m_published.size(); }
    bool isSelected(QObject *object) const;

    // Adds the objects of list to the selection. An invalid list changes nothing. The selection
    // is replaced when clearAllSelection is set or list is of the other kind; locked symbols
    // are not added to a symbol selection; the main stage leaves a selection of several stages.
    void select(const QList<QObject *> &list, bool clearAllSelection);
    // Removes the objects of list; an invalid list changes nothing.
    void unselect(const QList<QObject *> &list);
    void unselectAll();
    // "Symbol": the visible, unlocked symbols of the page; "Stage": the document's stages
    // (never the main stage). An empty list keeps the selection.
    void selectAll(const QString &target);
    // Selects what is not selected of the page's symbols ("Symbol") or of the document's
    // stages ("Stage"); with everything selected the selection is cleared.
    void invertSelect(const QString &target);
    // With one symbol selected: selects every symbol of the page whose visual comes from the
    // same template.
    void selectSimilar();
    // The selected symbols changed their order on the page: readers of the symbol list are
    // told (symbolSelectionChanged) though the list itself is the same.
    void announceReorder() { emit symbolSelectionChanged(); }

    template <typename T> static QList<QObject *> objects(const QList<T *> &list)
    {
        QList<QObject *> result;
        result.reserve(list.size());
        for (T *item : list)
            result.append(item);
        return result;
    }

signals:
    void selectTypeChanged();
    void symbolSelectionChanged();
    void stageSelectionChanged();
    void selectionChanged();
    // In each publish step, after the old kind's list signal and before the new kind's: the
    // one selected symbol, or null when the selection is not exactly one symbol. The designer
    // makes it the edit symbol here, so readers of the new list see the edit symbol too.
    void publishedSymbol(ZSymbol *single);

private:
    // The publish step: copies the working list to the published one and, when an object
    // came or went, emits in this order: each changed object's selectedChanged; on a change
    // of kind selectTypeChanged and the old kind's list signal; publishedSymbol; the new
    // kind's list signal; selectionChanged.
    void publish();
    // The signals of the publish step that follow the objects' own, for a published list
    // whose kind was oldType.
    void emitSignals(const QString &oldType);
    void watch(QObject *object);
    void unwatch(QObject *object);
    void onDestroyed(QObject *object);
    // Whether object may stay selected: a symbol still on the page, whose stage (if it is one)
    // the document still holds; a stage the document still holds.
    bool stillPlaced(QObject *object) const;
    // Drops what is no longer placed from the selection, in one publish step.
    void dropRemoved();

    QPointer<ZPage> m_page;
    QMetaObject::Connection m_pageSymbols;
    QMetaObject::Connection m_pageStage;
    QList<QObject *> m_published;
    QList<QObject *> m_working;
    // The kind of the published list, kept with it: a selected object that is being
    // destroyed no longer tells its class.
    QString m_publishedType;
};
