#pragma once

#include "document/ZDesignSelection.h"
#include "document/ZEditable.h"
#include "document/ZPage.h"
#include "document/ZSelectionModel.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZStagePictures.h"
#include "runtime/ZekraCoreExport.h"
#include "visuals/ZShape.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariant>

class QTimerEvent;
class ZCreationSession;
class ZCreator;
class ZDocumentOpener;
class ZPageExporter;
class ZExplorer;
class ZSymbolVisual;
class ZTool;

// The editing controller: what the user works on. It holds the design page (the page whose
// symbols are edited: the main stage, another stage, or the page of an entered group), the
// selection model (symbols of the design page, or stages of the document, never both; see
// ZSelectionModel), the edit symbol and the edit element (whose on-page editor enterEdit
// installs), and runs delayed document commands from a queue. QML singleton "Designer", which
// publishes the selection model's lists and signals under its own names. It implements
// ZDesignSelection, what the document model, the visuals and the undo commands ask of it;
// start-up installs it there. The design page, edit symbol and edit element are guarded
// pointers, so nothing here points at a deleted item.
class ZEKRACORE_EXPORT ZDesigner : public QObject, public ZDesignSelection
{
    Q_OBJECT
    Q_PROPERTY(ZPage *designPage READ designPage WRITE setDesignPage NOTIFY designPageChanged)
    Q_PROPERTY(
        ZStage *currentStage READ currentStage WRITE setCurrentStage NOTIFY currentStageChanged)
    Q_PROPERTY(int currentStageIndex READ currentStageIndex WRITE setCurrentStageIndex NOTIFY
                   currentStageChanged)
    Q_PROPERTY(QList<QObject *> designSequence READ designSequence NOTIFY designPageChanged)
    Q_PROPERTY(QString selectionType READ selectionType NOTIFY selectTypeChanged)
    Q_PROPERTY(
        QList<QObject *> symbolSelection READ symbolSelectionObj NOTIFY symbolSelectionChanged)
    Q_PROPERTY(QList<QObject *> shapeSelection READ shapeSelectionObj NOTIFY symbolSelectionChanged)
    Q_PROPERTY(QList<QObject *> stageSelection READ stageSelectionObj NOTIFY stageSelectionChanged)
    Q_PROPERTY(QObject *firstSelected READ firstSelected NOTIFY selectionChanged)
    Q_PROPERTY(bool noSelection READ noSelection NOTIFY selectionChanged)
    Q_PROPERTY(bool multiSelection READ multiSelection NOTIFY selectionChanged)
    Q_PROPERTY(bool singleSelection READ singleSelection NOTIFY selectionChanged)
    Q_PROPERTY(bool isInMap READ isInMap NOTIFY designPageChanged)
    Q_PROPERTY(ZSymbol *editSymbol READ editSymbol WRITE setEditSymbol NOTIFY editSymbolChanged)
    Q_PROPERTY(
        ZEditable *editElement READ editElement WRITE setEditElement NOTIFY editElementChanged)
    Q_PROPERTY(bool canMergeShape READ isAllSelectSymbolAreShape NOTIFY symbolSelectionChanged)
    Q_PROPERTY(bool canCreatShapeByShapeBorder READ isAllSelectSymbolAreShape NOTIFY
                   symbolSelectionChanged)
    // The document's main stage (the user interface enables its return action with it).
    Q_PROPERTY(ZStage *mainStage READ mainStage NOTIFY designPageChanged)
    // Read by a disabled expression of the user interface; always false.
    Q_PROPERTY(bool testingAction READ testingAction NOTIFY testingActionChanged)
    // The progress of the running export (exportDocument), 0 to 100.
    Q_PROPERTY(int exportProgress READ exportProgress NOTIFY exportProgressChanged)
    // The open document's resolution in pixels per inch (96 without a document): the page's
    // pixels at this resolution give its physical size.
    Q_PROPERTY(double documentDpi READ documentDpi NOTIFY designPageChanged)

public:
    explicit ZDesigner(QObject *parent = nullptr);
    // Releases the lists; deletes no scene object.
    ~ZDesigner() override;
    QMetaObject::Connection followDesignPage(QObject *context, std::function<void()> slot) override;
    QMetaObject::Connection followSymbolSelection(QObject *context,
                                                  std::function<void()> slot) override;

    // Follows the document's documentChanged and closingDocument. Always true.
    bool initialize();
    // Stops following the page view's tool changes and the document, and drops the queue.
    void uninitialize();

    // --- Design page and current stage ---
    ZPage *designPage() const override { return m_designPage; }
    // Nothing for the current page. Resets the focus dimming of the old stage, dims the stage
    // around an entered group, shows the stage in the page view, makes the selection tool
    // current (in design mode), drops a symbol selection (a stage selection stays), then emits
    // designPageChanged and, when the stage changed, currentStageChanged.
    void setDesignPage(ZPage *page) override;
    // The stage of the design page, or null.
    ZStage *currentStage() const override;
    void setCurrentStage(ZStage *stage) { setDesignPage(stage); }
    // -1 for the main stage, the list position for another stage, -2 for a stage the document
    // does not hold (also without a design page).
    int currentStageIndex() const override;
    // setDesignPage of the document's stage at index (-1 the main stage; out of range: null).
    void setCurrentStageIndex(int index) override;
    // The pages from the current stage down to the design page, stage first.
    QList<QObject *> designSequence() const;
    bool isInMap() const;
    // The place in its symbol (position, scale, rotation) of a stage that a symbol shows and
    // that the page view shows on its own while it is the current stage (an entered map
    // sheet); false for any other stage. Saving writes this place, not the view's.
    bool symbolStagePlace(const ZStage *stage, QPointF &position, double &scale,
                          double &rotation) const;
    ZStage *mainStage() const;
    bool testingAction() const { return false; }

    // --- Edit symbol and edit element ---
    ZSymbol *editSymbol() const override { return m_editSymbol; }
    // Nothing for the current one. Stores it, emits editSymbolChanged, then makes the
    // symbol's visual (for null: the design page, when there is one) the edit element.
    void setEditSymbol(ZSymbol *symbol) override;
    ZEditable *editElement() const { return m_editElement; }
    // Nothing for the current one. When an editor is the current tool and edits another
    // element, the selection tool becomes current. Stores it and emits editElementChanged.
    void setEditElement(ZEditable *element) override;
    // When from is the edit element, to (null allowed) becomes it: a symbol that swaps or
    // drops an element hands the editing on.
    void replaceEditElement(ZEditable *from, ZEditable *to) override
    {
        if (from && m_editElement.data() == from)
            setEditElement(to);
    }
    void symbolBoxChanged(ZSymbol *symbol) override;
    // Called before a symbol or element is removed: when an editor of it (of one of the
    // symbol's elements) is the current tool, the selection tool becomes current.
    void resetTool(ZSymbol *symbol, ZEditable *element) override;

    // --- Selection: the selection model's, published under the designer's names ---
    ZSelectionModel &selection() override { return *m_selection; }
    QString selectionType() const { return m_selection->selectionType(); }
    QList<ZSymbol *> symbolSelection() const override { return m_selection->symbolSelection(); }
    QList<ZStage *> stageSelection() const { return m_selection->stageSelection(); }
    QList<QObject *> symbolSelectionObj() const { return m_selection->symbolSelectionObj(); }
    QList<QObject *> stageSelectionObj() const { return m_selection->stageSelectionObj(); }
    QList<QObject *> shapeSelectionObj() const { return m_selection->shapeSelectionObj(); }
    bool isAllSelectSymbolAreShape() const { return m_selection->allShapes(); }
    QObject *firstSelected() const { return m_selection->firstSelected(); }
    bool noSelection() const override { return m_selection->count() == 0; }
    bool singleSelection() const override { return m_selection->count() == 1; }
    bool multiSelection() const { return m_selection->count() > 1; }

    // "Effect", "Visual", "Frame", or "" for anything else (also null).
    Q_INVOKABLE QString editableType(ZEditable *obj) const;
    // Whether one of syms is a group symbol that is not a map.
    Q_INVOKABLE bool enableSplit(const QList<QObject *> &syms) const;
    // Whether the symbol selection can move to the top, bottom, one layer forward or back:
    // false unless some of the selected symbols are not already there. The argument is not
    // read.
    Q_INVOKABLE bool enableTop(const QList<QObject *> &selections) const;
    Q_INVOKABLE bool enableBottom(const QList<QObject *> &selections) const;
    Q_INVOKABLE bool enableForward(const QList<QObject *> &selections) const;
    Q_INVOKABLE bool enableBack(const QList<QObject *> &selections) const;
    // Whether enterEdit can do something for element (the user interface passes editElement).
    Q_INVOKABLE bool enableEnter(ZEditable *element) const;
    // Whether a selected symbol is not a text. The argument is not read.
    Q_INVOKABLE bool enableFlip(const QList<QObject *> &selections) const;
    // The selection model's, for the user interface (see ZSelectionModel).
    Q_INVOKABLE bool isSelected(QObject *s) const override { return m_selection->isSelected(s); }
    Q_INVOKABLE void select(const QList<QObject *> &s, bool clearAllSelection = false)
    {
        m_selection->select(s, clearAllSelection);
    }
    void select(const QList<ZSymbol *> &s, bool clearAllSelection = false) override
    {
        m_selection->select(ZSelectionModel::objects(s), clearAllSelection);
    }
    void select(const QList<ZStage *> &s, bool clearAllSelection = false)
    {
        m_selection->select(ZSelectionModel::objects(s), clearAllSelection);
    }
    Q_INVOKABLE void unselect(const QList<QObject *> &s) { m_selection->unselect(s); }
    void unselect(const QList<ZSymbol *> &s) override
    {
        m_selection->unselect(ZSelectionModel::objects(s));
    }
    Q_INVOKABLE void select(QObject *s, bool clearAllSelection = false) override
    {
        m_selection->select(QList<QObject *> { s }, clearAllSelection);
    }
    Q_INVOKABLE void unselect(QObject *s) override
    {
        m_selection->unselect(QList<QObject *> { s });
    }
    Q_INVOKABLE void selectAll(const QString &target = QStringLiteral("Symbol"))
    {
        m_selection->selectAll(target);
    }
    Q_INVOKABLE void unselectAll() override { m_selection->unselectAll(); }
    Q_INVOKABLE void invertSelect(const QString &target = QStringLiteral("Symbol"))
    {
        m_selection->invertSelect(target);
    }
    Q_INVOKABLE void selectSimilar() { m_selection->selectSimilar(); }
    // Installs the editor of the edit element, or enters the edit symbol's group.
    Q_INVOKABLE void enterEdit() override;
    // With the selection tool current: leaves an entered group for its parent page.
    // Otherwise makes the selection tool current.
    Q_INVOKABLE void leaveEdit() override;

    // --- Delayed document commands ---
    // Opening, creating and closing the document and quitting are never done inside the
    // handler that asks for them: the request is queued as a named event and run later from
    // the designer's 100 ms timer, one event per tick, while the designer is not delaying and
    // no usage report is in flight. Names: "Quit", "Close", "Create", "CreateText",
    // "CreateCanvas"; unknown names are taken off the queue and do nothing. The open of a
    // document waits in the document opener (ZDocumentOpener) and runs on such a tick too,
    // before the named events.

    // Queues a named command and starts the timer when it does not run; an empty name is
    // ignored.
    void setDelayEvent(const QString &name, const QVariant &value) override;
    QList<QPair<QString, QVariant>> pendingEvents() const { return m_events; }
    // Whether the queue's timer runs.
    bool delayTimerActive() const { return m_timerId != 0; }

    bool delaying() const { return m_delaying; }
    // On a change only: stores the flag and shows the page view's wait cursor while delaying,
    // the normal cursor after.
    void setDelaying(bool delaying) override;

    // Sends the collected usage counts first, then queues "Quit".
    Q_INVOKABLE void delayQuit();
    // The user's open of url, run by the document opener (see ZDocumentOpener): the interface
    // calls this once, then shows the questions openNeedsDamageConfirmation() and
    // openNeedsSaveDecision() ask and gives each answer to answerOpen(); openFinished() ends
    // every request. False when it ended at once (the document already open, a file that
    // cannot be opened: the user was told why).
    Q_INVOKABLE bool requestOpen(const QUrl &url);
    // The answer to the open's question waiting: true goes on, false gives the open up. False
    // when no question waits.
    Q_INVOKABLE bool answerOpen(bool goOn);
    // The open of url with no question, run on a later tick (a file name becomes a local-file
    // url): the document named at start, a file from the phone.
    Q_INVOKABLE void delayOpen(const QUrl &url) override;
    Q_INVOKABLE void delayOpen(const QString &filename);
    // The url whose open waits for a tick; empty when none waits.
    QUrl waitingOpen() const;
    // The document opener behind requestOpen() and delayOpen() (the designer owns it).
    ZDocumentOpener *opener() const { return m_opener; }
    // Queues "Create": the guid alone when val is null, else {"guid": guid, "data": val} (the
    // new-document dialog's form, data being {"background", "width", "height"}).
    Q_INVOKABLE void delayCreate(const QString &guid, const QVariant &val = QVariant());
    // Queues "CreateText": a new 1024 x 1024 document holding one text symbol with text.
    Q_INVOKABLE void delayCreateByText(const QString &text);
    // Queues "CreateCanvas": a new document holding one canvas, empty of size w x h, or holding
    // a copy of the picture at url (see createCanvasDelayed).
    Q_INVOKABLE void delayCreateByCanvas(int w = 720, int h = 1024);
    Q_INVOKABLE void delayCreateByCanvas(const QUrl &url);
    Q_INVOKABLE void delayClose();

    // --- Pictures and the context menu ---
    // The picture service's requests (see ZStagePictures).
    Q_INVOKABLE void saveAsPicture(const QUrl &url, bool savePage = true, bool urlIsFolder = true)
    {
        m_pictures->saveAsPicture(url, savePage, urlIsFolder);
    }
    Q_INVOKABLE bool clipStageByRect(const QRect &rc, const QUrl &url,
                                     QObject *callbackObj = nullptr,
                                     const QString &func = QString())
    {
        return m_pictures->clipStageByRect(rc, url, callbackObj, func);
    }
    ZStagePictures &pictures() { return *m_pictures; }
    // Asks the installed shell (ZShellHost) to open the context menu; nothing without one.
    Q_INVOKABLE void openContextMenu() override;

    // --- Export for print ---
    // Writes pages of the open document to the local file of url, its format by its suffix:
    // "pdf" (one PDF page per page at its physical size: shapes, lines, marks, SVG pictures,
    // charts and map sheets as vector paths, texts as text with their fonts embedded, pictures
    // at their own resolution, what has no vector form rendered at dpi), "svg" (SVG 1.1 of a
    // page, the same split, texts as <text>, pictures as data URIs), "png", "jpg"/"jpeg",
    // "tif"/"tiff" (pictures rendered at dpi, which their metadata carries). dpi 0 or less
    // takes the document's resolution. Pages are numbered from 1 in document order (the main
    // stage first); firstPage to lastPage inclusive, or 0 and 0 for the current page (pictures
    // and SVG) or every page (PDF). Pictures and SVG write one file per page, named
    // "name-N.suffix" when there are several. Runs asynchronously (exportProgress, cancelExport)
    // and ends with exportFinished(). Files are written through temporary files: a failed or
    // cancelled export leaves no file, and earlier files of the same names as they were.
    // Returns false, after emitting exportFinished(false, cause), when it cannot start: no
    // document, an unknown suffix, pages out of range, a picture too large, an unwritable
    // place, another export running.
    Q_INVOKABLE bool exportDocument(const QUrl &url, double dpi, int firstPage, int lastPage);
    // Stops the running export; exportFinished(false, ...) follows.
    Q_INVOKABLE void cancelExport();
    // The current page's size in pixels at dpi (empty without a current page).
    Q_INVOKABLE QSize exportPixelSize(double dpi) const;
    int exportProgress() const;
    double documentDpi() const;
    // The exporter behind exportDocument (made on first use; the designer owns it).
    ZPageExporter *pageExporter();

signals:
    void designPageChanged();
    void currentStageChanged();
    void selectTypeChanged();
    void symbolSelectionChanged();
    void stageSelectionChanged();
    void selectionChanged();
    void requstShowPanel(const QString &name);
    void editSymbolChanged();
    void editElementChanged();
    // Declared for the user interface; never emitted.
    void testingActionChanged();
    void saveAsPictureComplete();
    // The picture service's (see ZStagePictures).
    void saveAsPictureFinished(const QUrl &url, bool written);
    void exportProgressChanged();
    // The export started by exportDocument ended: ok true when every file is written (message
    // then lists what was left out, if anything: parts that could not be rendered); false
    // with message naming the cause.
    void exportFinished(bool ok, const QString &message);
    // A delayed event was taken off the queue; its handler runs right after.
    void delayEvent(const QString &name, const QVariant &value);
    // The open asked for by requestOpen() reads only in part: summary names what is damaged.
    // Answered by answerOpen(): true opens it all the same.
    void openNeedsDamageConfirmation(const QString &summary);
    // The open asked for by requestOpen() would discard unsaved changes. Answered by
    // answerOpen(): true once saved or when not to be saved, false to keep the document.
    void openNeedsSaveDecision();
    // An open asked for by requestOpen() or delayOpen() ended: ok once the document or picture
    // is open; otherwise message is the reason the user was told (a repeated delayOpen() of the
    // document already open is not told: it changes nothing), empty when the user gave it up or
    // another open replaced it.
    void openFinished(bool ok, const QString &message);

private slots:
    void onDocumentChanged();
    void onClosingDocument();
    // The page view's current tool changed: a creator that becomes current draws on the
    // design page (see ZCreationSession); leaving a creator deletes what it was drawing.
    void onCurrentToolChanged() override;
    // The selection model published: its one selected symbol (or null) is the edit symbol.
    void onPublishedSymbol(ZSymbol *single);

protected:
    // One tick of the delayed-command queue.
    void timerEvent(QTimerEvent *event) override;

private:
    // The page view connects its tool changes when it is constructed.
    friend class ZExplorer;

    // Runs the handler of a delayed event taken off the queue.
    void runDelayEvent(const QString &name, const QVariant &value);
    // Whether the queue may run a command now: not while delaying or while a usage report is
    // in flight.
    bool mayRunDelayed() const;
    void startDelayTimer();
    // Opens url, a document or a picture; false with the reason the user was told.
    bool openNow(const QUrl &url, QString *reason);
    void createDelayed(const QVariant &value);
    void createTextDelayed(const QVariant &value);
    // A new document holding one canvas: a QSize gives an empty canvas of that size, a
    // picture URL a canvas holding a copy of the picture; the canvas is then edited.
    void createCanvasDelayed(const QVariant &value);
    // Zooms the shown page to fit the view (noEnlarge: never above 1), then centres it when
    // centre is set.
    // Replaces the open document by a new one without background whose design page is size
    // large; that page, or null when the new document has none.
    ZPage *newBlankPage(const QSizeF &size);
    void fitPageInView(bool noEnlarge, bool centre);
    void killDelayTimer();

    QPointer<ZPage> m_designPage;
    ZSelectionModel *m_selection = nullptr;
    ZStagePictures *m_pictures = nullptr;
    ZCreationSession *m_creation = nullptr;
    QPointer<ZSymbol> m_editSymbol;
    QPointer<ZEditable> m_editElement;

    QList<QPair<QString, QVariant>> m_events;
    // The queue's QObject timer, 0 while none runs.
    int m_timerId = 0;
    bool m_delaying = false;

    // A stage that a symbol shows (a map sheet) leaves its symbol for the page view while it is
    // the current stage, and the page view moves and scales it to show it. Its place in the
    // symbol is kept here and given back when it returns to its symbol.
    struct SymbolStagePlace
    {
        QPointer<ZStage> stage;
        QPointF position;
        double scale = 1.0;
        double rotation = 0.0;
        QQuickItem::TransformOrigin origin = QQuickItem::Center;
    };
    SymbolStagePlace m_symbolStagePlace;

    ZPageExporter *m_exporter = nullptr;
    ZDocumentOpener *m_opener = nullptr;
};
