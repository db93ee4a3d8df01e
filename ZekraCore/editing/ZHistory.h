#pragma once

#include "editing/ZCommandSink.h"
#include "editing/ZUndoStack.h"
#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUndoStack>
#include <QUrl>
#include <QVariant>
#include <QVector>

#include <memory>

class QUndoCommand;
class ZArgument;
class ZAttributeOperations;
class ZBackground;
class ZEditable;
class ZGradientModel;
class ZHistorySteps;
class ZHistoryGeodataService;
class ZHistoryMapService;
class ZHistoryRasterService;
class ZMapGrid;
class ZMapStage;
class ZPage;
class ZShape;
class ZShapeOperations;
class ZStage;
class ZStyleShape;
class ZSymbol;
class ZSymbolEffect;
class ZSymbolEffectGroup;
class ZSymbolOperations;
class ZSymbolVisual;

// The one undo history of the open document. QML singleton "History". Every change of the
// document is an undo command pushed here, alone or grouped in a macro (one undo step).
//
// Depth: the history keeps 100 steps by default, on the desktop and in mobile mode; the user
// sets 10 to 1000 in the preferences (setting "history/undoLimit"), applied at once. It also
// keeps what its steps hold within a memory budget (512 MB): past it, the oldest steps are
// dropped, never the one just made, and stepsReleased() tells the status bar. Dropping a step
// only forgets it; the document stays as it is.
//
// Texts: every step has a short Chinese text (ZStepText): undoText and redoText for the edit
// menu, and the steps model for the history panel, whose jumpTo() undoes or redoes the steps
// between one at a time.
//
// Saved state: the stack's clean index marks the state last saved. The document reads as saved
// exactly when it is in that state, and also when it is empty or the stack holds no command.
// Once the saved state can no longer be reached (the undo limit or the memory budget dropped
// it, or a push replaced the commands above it), it reads as modified until the next save. A
// document opened from a file damaged in part reads as modified, with no command, until it is
// saved.
//
// Macros open on the stack only when their first command arrives, so a macro that ends empty
// leaves nothing (no step used, the redo steps kept). canUndo and canRedo read false while a
// macro is open.
//
// Edit operations: each invokable forwards to the service of its kind, whose header holds its
// contract: ZAttributeOperations, ZShapeOperations, ZSymbolOperations, and the services of
// later rooms installed at start-up (ZHistoryServices.h). The history owns its three services
// and is, to them, only the ZCommandSink they push onto. Each returns what its service
// answers: whether it changed the document (for the asynchronous ones, whether the work
// started), false with the reason logged when it refused. undo(), redo() and save() answer
// whether they took a step or saved.
class ZEKRACORE_EXPORT ZHistory : public QObject, public ZCommandSink
{
    Q_OBJECT
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY canRedoChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)
    Q_PROPERTY(bool isSaved READ isSaved NOTIFY isSavedChanged)
    Q_PROPERTY(bool geoImporting READ geoImporting NOTIFY geoImportChanged)
    Q_PROPERTY(QString geoImportText READ geoImportText NOTIFY geoImportChanged)
    Q_PROPERTY(int geoImportPercent READ geoImportPercent NOTIFY geoImportChanged)
    Q_PROPERTY(QString undoText READ undoText NOTIFY undoTextChanged)
    Q_PROPERTY(QString redoText READ redoText NOTIFY redoTextChanged)
    Q_PROPERTY(QObject *steps READ steps CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int undoLimit READ undoLimit WRITE setUndoLimit NOTIFY undoLimitChanged)

public:
    static constexpr int kDefaultUndoLimit = 100;
    static constexpr int kMinUndoLimit = 10;
    static constexpr int kMaxUndoLimit = 1000;
    static constexpr qint64 kDefaultMemoryBudget = qint64(512) * 1024 * 1024;

    explicit ZHistory(QObject *parent = nullptr);
    ~ZHistory() override;

    // Connects to the stack and the document and sets the undo limit from the settings.
    bool initialize();
    // Disconnects from the document and clears the stack.
    void uninitialize();
    // Start-up hands over the services of later rooms.
    void setGeodataService(std::unique_ptr<ZHistoryGeodataService> service);
    void setRasterService(std::unique_ptr<ZHistoryRasterService> service);
    void setMapService(std::unique_ptr<ZHistoryMapService> service);
    bool canRedo() const;
    bool canUndo() const;
    bool isSaved() const;
    // Both do nothing while the page view's current tool is a creator (a half-drawn element
    // must not be undone under it), while a macro is open, or when there is no step to take.
    Q_INVOKABLE bool undo();
    Q_INVOKABLE bool redo();
    // The text of the step undo() or redo() would take; empty when there is none or while a
    // macro is open.
    QString undoText() const;
    QString redoText() const;
    // The steps held, oldest first (ZHistorySteps; the history owns it).
    QObject *steps() const;
    ZHistorySteps &stepsModel() const { return *m_steps; }
    // The stack's index: the steps below it are applied (0: all undone).
    int currentIndex() const;
    // Undoes or redoes one step at a time until currentIndex is index (0 to the steps held).
    // False, changing nothing, when undo() would refuse (a creator draws, a macro is open) or
    // index is out of range.
    Q_INVOKABLE bool jumpTo(int index);
    // The undo limit in steps; set, it is clamped to 10..1000, kept in the settings and applied
    // at once (the oldest steps beyond it are dropped).
    int undoLimit() const { return m_undoLimit; }
    void setUndoLimit(int limit);
    // Reads the undo limit from the settings (100 when unset or not a number, clamped) and
    // applies it; initialize() does.
    void readUndoLimit();
    static int clampUndoLimit(int limit);
    // The memory budget of the steps held, in bytes (512 MB unless set; at least 1).
    qint64 memoryBudget() const { return m_memoryBudget; }
    void setMemoryBudget(qint64 bytes);
    // What the steps held keep in memory, estimated (ZStepSize).
    qint64 heldBytes() const;
    // Saves to url (empty: the document's own file). Only a successful save marks the state
    // as saved and emits isSavedChanged(); a failure changes nothing.
    Q_INVOKABLE bool save(const QUrl &url);
    // Groups the commands pushed until endMacro() into one step named str; sets the flag below.
    Q_INVOKABLE void beginMacro(const QString &str) override;
    // Ends the innermost macro and clears the flag (a flag, not a count).
    Q_INVOKABLE void endMacro() override;
    // Pushes the command (not null); the stack runs its redo() and owns it from now on.
    void addCommand(QUndoCommand *command) override;
    // As addCommand; a null command is ignored.
    void push(QUndoCommand *command);
    // The in-macro flag: true between beginMacro() and endMacro().
    bool suspendBeginMacro() const { return m_inMacro; }
    // Commands pushed so far: the services compare it to tell whether they changed anything.
    quint64 pushCount() const override { return m_pushCount; }
    bool hasRedoSteps() const override { return m_stack.index() < m_stack.count(); }
    // A macro like beginMacro()'s that leaves the in-macro flag alone, for operations that
    // group their own commands.
    void beginOwnMacro(const QString &text) override;
    void closeOwnMacro() override;
    ZAttributeOperations &attributes() { return *m_attributes; }
    ZShapeOperations &shapes() { return *m_shapes; }
    ZSymbolOperations &symbols() { return *m_symbols; }
    // --- Values: see ZAttributeOperations ---
    Q_INVOKABLE bool modifyItemAttribute(QObject *target, const QString &location,
                                         const QVariant &newValue);
    Q_INVOKABLE bool modifyItemAttributeMerge(QObject *target, const QString &location,
                                              const QVariant &newValue, qlonglong mergeID);
    Q_INVOKABLE bool modifySymbolAttribute(ZSymbol *target, const QString &location,
                                           const QVariant &newValue);
    Q_INVOKABLE bool modifySymbolAttributeMerge(ZSymbol *target, const QString &location,
                                                const QVariant &newValue, qlonglong mergeID);
    Q_INVOKABLE bool modifyGeometryAttribute(QObject *target, const QString &location,
                                             const QVariant &newValue);
    Q_INVOKABLE bool modifySymbolEditorRect(ZSymbol *target, const QRectF &rect, qlonglong mergeId);
    Q_INVOKABLE ZBackground *modifyPageBackground(ZStage *page, const QString &backgroundGuid);
    Q_INVOKABLE bool modifyBackgroundGradient(ZBackground *bg, const QVariant &colors,
                                              qlonglong mergeId);
    Q_INVOKABLE bool addSymbolEffect(ZSymbol *symbol, const QString &effectGuid,
                                     ZEditable *before = nullptr, bool dontRepeat = false);
    Q_INVOKABLE bool removeSymbolEffect(ZSymbol *symbol, ZSymbolEffect *effect);
    Q_INVOKABLE bool moveSymbolEffect(ZSymbolEffectGroup *effectGroup, int from, int to);
    Q_INVOKABLE bool modifySymbolEffect(ZSymbol *symbol, const QString &effectGuid);
    Q_INVOKABLE bool modifySymbolFrame(ZSymbol *symbol, const QString &frameGuid);
    Q_INVOKABLE bool modifySymbolVisual(ZSymbol *sym, ZSymbolVisual *visual);
    Q_INVOKABLE bool addGradient(ZGradientModel *gm, double pos, const QColor &c);
    Q_INVOKABLE bool removeGradient(ZGradientModel *gm, double index);
    Q_INVOKABLE bool modifyArgumentValue(ZArgument *arg, const QVariant &val);
    Q_INVOKABLE bool appendArgument(ZPage *page, const QString &type,
                                    const QVariant &val = QVariant());
    Q_INVOKABLE bool removeArgument(ZPage *page, ZArgument *arg);
    Q_INVOKABLE bool modifyDesignerPageSize(double w, double h, int oh, int ov);
    // --- Map sheets: see ZHistoryMapService ---
    Q_INVOKABLE bool addMapGrid(ZMapStage *ms, const QString &gridType);
    Q_INVOKABLE bool removeMapGrid(ZMapStage *ms, ZMapGrid *mapGrid);
    // --- Shapes: see ZShapeOperations ---
    Q_INVOKABLE bool modifyShapeStyle(ZStyleShape *ss, QObject *obj);
    Q_INVOKABLE bool modifyGeometryControlPoint(ZShape *s, int index, const QPointF &pt,
                                                bool end = false, int modifiers = 0);
    Q_INVOKABLE bool modifyGeometryControlPointMerge(ZShape *s, int index, const QPointF &newPt,
                                                     qlonglong mergeId);
    Q_INVOKABLE bool modifyShapeAnchor(ZShape *s, bool isBegin, ZSymbol *anchor = nullptr,
                                       int index = -1);
    Q_INVOKABLE bool modifyShapeLineLengthAndAngle(ZShape *s, double len, double angle,
                                                   double oldLen, double oldAngle,
                                                   qlonglong mergeId);
    Q_INVOKABLE bool shapeToPath();
    Q_INVOKABLE bool composeShape(int mergeType = -1);
    Q_INVOKABLE bool uncomposeShape();
    Q_INVOKABLE bool simplifyPath();
    // --- Pictures of symbols: see ZHistoryRasterService ---
    // The symbol must lie on pg or in a group on it (the page asked for); false otherwise.
    Q_INVOKABLE bool rasterizeSymbol(ZPage *pg, ZSymbol *symbol);
    Q_INVOKABLE bool createShapeBySymbol(ZSymbol *symbol, bool completeSelected = true);
    // --- Geodata: see ZHistoryGeodataService ---
    bool geoImporting() const;
    QString geoImportText() const;
    int geoImportPercent() const;
    Q_INVOKABLE bool cancelGeoImports();
    // The File menu's raster import: a file it refuses is a failed import, told to the user.
    // blackTransparent (the dialog's choice for scanned maps) makes black pixels transparent
    // besides the raster's own nodata value, alpha band or mask.
    Q_INVOKABLE bool importGeoImageFile(const QUrl &url, bool blackTransparent = false);
    // A drop's offer: false, quietly, for a file that is no georeferenced raster.
    Q_INVOKABLE bool addGeoImageFile(const QUrl &url);
    Q_INVOKABLE bool addShapeFile(const QUrl &url, bool needShape, const QString &mergeField,
                                  const QString &textField);
    // --- Symbols and stages: see ZSymbolOperations ---
    Q_INVOKABLE bool addSymbol(ZPage *pg, ZSymbol *symbol);
    Q_INVOKABLE bool addSymbols(ZPage *pg, const QList<ZSymbol *> &symbols);
    Q_INVOKABLE bool addSymbolByGuid(const QString &guid);
    Q_INVOKABLE bool removeSymbol(ZPage *pg, ZSymbol *symbol);
    Q_INVOKABLE bool removeSymbols(ZPage *pg, const QList<QObject *> &symbols_);
    Q_INVOKABLE bool removeSelection();
    Q_INVOKABLE bool moveSymbols(ZPage *pg, const QList<QObject *> &symbols_, ZSymbol *dragTo);
    Q_INVOKABLE bool modifySymbolsPosition(const QList<ZSymbol *> &syms,
                                           const QList<QPointF> &newPositions);
    Q_INVOKABLE bool addStage(ZStage *stage, int index = -1);
    Q_INVOKABLE ZStage *newStageByTemplate(int index = -1, const QString &guid = QString());
    Q_INVOKABLE bool removeStage(ZStage *stage);
    Q_INVOKABLE bool removeStages(const QList<QObject *> &stages_);
    Q_INVOKABLE bool moveStage(const QList<QObject *> &froms, ZStage *toStage,
                               bool dragingLowDragTo);
    Q_INVOKABLE bool composeComponent(const QString &guid);
    Q_INVOKABLE bool splitComponent(const QList<QObject *> &symbols);
    Q_INVOKABLE bool orderSelection(const QString &args);
    Q_INVOKABLE bool alignSelection(const QString &args, bool refPage);
    Q_INVOKABLE bool layoutSelection(const QString &args, bool refPage);
    Q_INVOKABLE bool equalSelection(const QString &args);
    Q_INVOKABLE bool mirror(const QString &args);
    Q_INVOKABLE bool rotateSymbols(double angle);
    Q_INVOKABLE bool applyAllFromatByGuid(const QString &guid);

    QUndoStack *undoStack() { return &m_stack; }

signals:
    void canRedoChanged();
    void canUndoChanged();
    void isSavedChanged();
    void geoImportChanged();
    void geoImportFailed(const QString &message);
    void undoTextChanged();
    void redoTextChanged();
    void currentIndexChanged();
    void undoLimitChanged();
    // The oldest steps were dropped to keep within the memory budget; message is for the
    // status bar.
    void stepsReleased(const QString &message);

private slots:
    void onDocumentChanged();
    void onCanRedoChanged();
    void onCanUndoChanged();
    void onHistoryIndexChanged();
    void onDocumentOpenedInPart();

private:
    // A macro asked for by beginMacro(); opened on the stack at the first command inside it.
    struct Macro
    {
        QString text;
        bool opened = false;
    };

    void openMacros();
    void updateCanUndoRedo();
    // After the stack changed: keeps within the memory budget (after a push), brings the steps
    // model in line and tells what changed.
    void stackChanged(bool pushed);
    void keepWithinBudget();
    void applyUndoLimit(int limit);
    // Emits the change signals of the values that changed since last told.
    void notifyChanges();
    // undo() and redo() are refused.
    bool blocked() const;

    ZUndoStack m_stack;
    ZHistorySteps *m_steps = nullptr;
    // The estimated size of each step held, made when it was added.
    QHash<const QUndoCommand *, qint64> m_sizes;
    qint64 m_memoryBudget = kDefaultMemoryBudget;
    int m_undoLimit = kDefaultUndoLimit;
    QString m_undoText;
    QString m_redoText;
    int m_index = 0;
    bool m_saved = true;
    bool m_syncing = false;
    QVector<Macro> m_macros;
    bool m_inMacro = false;
    bool m_canUndo = false;
    bool m_canRedo = false;
    quint64 m_pushCount = 0;
    std::unique_ptr<ZAttributeOperations> m_attributes;
    std::unique_ptr<ZShapeOperations> m_shapes;
    std::unique_ptr<ZSymbolOperations> m_symbols;
    std::unique_ptr<ZHistoryGeodataService> m_geodata;
    std::unique_ptr<ZHistoryRasterService> m_raster;
    std::unique_ptr<ZHistoryMapService> m_map;
};
