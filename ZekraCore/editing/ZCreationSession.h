#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

class ZCreator;
class ZDesignSelection;
class ZPage;
class ZSymbol;
class ZSymbolVisual;

// Drawing a new symbol with a creation tool. While a creator is the page view's current tool,
// the symbol it draws waits on the design page, shown above its symbols but not one of them
// (the pending symbol, owned here); each step of the creator gives it its visual's arguments,
// and the completion hands it to the history as one undo step and selects it. The designer
// owns one and tells it which tool is current.
class ZEKRACORE_EXPORT ZCreationSession : public QObject
{
    Q_OBJECT

public:
    explicit ZCreationSession(ZDesignSelection &designer, QObject *parent = nullptr);
    // A symbol still being drawn is deleted with the session.
    ~ZCreationSession() override;

    // Ends the creation followed so far (release), then follows creator, when not null, drawing
    // on page: a new pending symbol is made on page for it.
    void follow(ZCreator *creator, ZPage *page);
    // Disconnects the followed creator and deletes the pending symbol.
    void release();

private:
    // A creation step: the pending symbol gets its visual on the first step (made from the
    // creator's template GUID), and the visual the step's arguments.
    void onStep(const QVariant &args);
    // The creation is finished: the symbol goes to the history as one undo step and is
    // selected, and the selection tool becomes current; with "repeatTool" true in args the
    // creator is installed again for the next element. A symbol that got no visual is
    // deleted instead: an empty symbol is nothing the user could see or edit.
    void onComplete(const QVariant &args);
    // The pending symbol's visual made from the followed creator's template with args, given
    // to the symbol and to the creator; null when the library makes none.
    ZSymbolVisual *createPendingVisual(const QVariant &args);

    ZDesignSelection &m_designer;
    QPointer<ZCreator> m_creator;
    QPointer<ZSymbol> m_pendingSymbol;
};
