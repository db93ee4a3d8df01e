#pragma once

#include "editing/ZHistoryServices.h"
#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QPointer>
#include <QString>

class ZHistory;
class ZSymbol;

// The history's operations on pictures of symbols, installed on the history at start-up.
//
// Both render the symbol into a new PNG file in the temporary folder and finish when the render
// arrives, on a later turn of the event loop. Each request keeps its own symbol and file: the
// result adds nothing (and leaves no step) when the render failed, or when the symbol was
// deleted or is no longer on a page of the open document by then (an undo took it off, the
// document closed). Both refuse, with a warning and nothing started, a symbol that is null, on
// no page of the open document or whose box has no area.
class ZEKRACORE_EXPORT ZCanvasHistoryOps : public QObject, public ZHistoryRasterService
{
    Q_OBJECT

public:
    // The history receives the results; it outlives this service.
    explicit ZCanvasHistoryOps(ZHistory &history);
    ~ZCanvasHistoryOps() override;

    // Replaces symbol by a picture of it, one pixel per unit, named as it was and filling its
    // old box, on the page the symbol is on when the render arrives; the picture is selected.
    // One step "Rasterize symbol".
    bool rasterizeSymbol(ZSymbol *symbol) override;
    // Adds a path shape of symbol's traced outline over the symbol, on its page: rendered at
    // about 512 x 512 pixels; a picture without transparent pixels is first split by
    // brightness (Otsu's threshold, a light top row taken as background). Filled (128, 200,
    // 200), line width 0, named by its page as a new shape ("形状3"), one step. With
    // completeSelected the selection tool becomes current and selects the new symbol alone. An
    // empty outline adds nothing.
    bool createShapeBySymbol(ZSymbol *symbol, bool completeSelected) override;

private:
    // What a render request captured: its symbol, the file it writes and the select flag.
    struct GrabRequest
    {
        QPointer<ZSymbol> symbol;
        // The PNG file the render is written to, claimed for this request.
        QString file;
        // createShapeBySymbol's completeSelected.
        bool select = false;
    };
    void onRasterizeGrabbed(const GrabRequest &request, bool rendered);
    void onShapeBySymbolGrabbed(const GrabRequest &request, bool rendered);
    // Starts rendering request's symbol with its longer side size pixels; onDone gets the
    // request and whether the file was written. False, with the file removed, when nothing
    // started.
    bool startSymbolGrab(const GrabRequest &request, double size,
                         void (ZCanvasHistoryOps::*onDone)(const GrabRequest &, bool));

    ZHistory &m_history;
};
