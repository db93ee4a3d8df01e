#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// The open of a document the user asked for, from the request to the loaded document, as one
// state machine: the file is read and judged before anything asks to save or closes the open
// document; a file that reads only in part asks whether to open it all the same; with unsaved
// changes the save reminder asks next; then the open waits for the designer's queue to run it
// (never inside the handler that asked). The interface only shows the questions and answers
// them (answer()); the save question is held, with the shell's other commands that wait for the
// save reminder, by ZShellCommandQueue, which gives the reminder's answer here. Every request
// ends with finished().
//
// Failures reach the user through the document's warningMessage(): the document's own (a file
// that cannot be read, a document beyond the limits), and the opener's where the document says
// nothing (the document already open, a load that failed without a reason, a picture that
// cannot be read). finished() carries the same text.
//
// A picture (a file a picture reader recognises by its content, unless it is named ".zis")
// opens as a new document holding it; it needs nothing read ahead.
class ZEKRACORE_EXPORT ZDocumentOpener : public QObject
{
    Q_OBJECT

public:
    enum class Stage {
        // No request, or the last one finished.
        Idle,
        // needsDamageConfirmation() was emitted; answer() goes on or gives up.
        DamageQuestion,
        // needsSaveDecision() was emitted; answer() goes on (saved, or not to be saved) or
        // gives up.
        SaveQuestion,
        // The open waits for runPendingOpen().
        Waiting,
    };
    Q_ENUM(Stage)

    explicit ZDocumentOpener(QObject *parent = nullptr);

    // Starts the open of url. A request still waiting for an answer or for its open is given
    // up first (finished(false, "")). False when it ends at once: the document already open
    // (the user is told, and nothing else happens, unsaved changes or not) or a file that
    // cannot be opened; true while it goes on.
    bool request(const QUrl &url);
    // The answer to the question asked last: goOn true opens (after the damage question the
    // save reminder may come next), false gives the request up, dropping what was read, and
    // emits finished(false, ""). False, changing nothing, when no question waits.
    bool answer(bool goOn);
    // Queues the open of url with no question (the document named at start, a file from the
    // phone): the document tells of its own damage when it opens. Replaces a request waiting.
    void openLater(const QUrl &url);

    Stage stage() const { return m_stage; }
    // The url of the request under way; empty when idle.
    QUrl url() const { return m_stage == Stage::Idle ? QUrl() : m_url; }
    bool openWaiting() const { return m_stage == Stage::Waiting; }
    // Takes the waiting open off for the designer to run: its url (the opener is idle again),
    // empty when no open waits. The designer then calls finish().
    QUrl takeWaitingOpen();
    // Ends the request whose open ran: ok, and the reason of a failure.
    void finish(bool ok, const QString &message);

    // Opens the document at url at once, with no question and no queue (an export from the
    // command line): read and judged first as request() does, and a file that reads only in
    // part opens all the same. True once it is open; damage gets what of the file did not
    // open, told every text the document told meanwhile (the reasons of a failure, the parts
    // left out).
    static bool openWithoutQuestions(const QUrl &url, QStringList *damage, QStringList *told);
    // Whether file opens as a picture (see above).
    static bool isPicture(const QString &file);
    // What the user is told when asking for the document open at url: that it is open, or,
    // when its file has gone since it was opened, that what is open is the only copy.
    static QString alreadyOpenText(const QUrl &url);
    // Whether url names the document open.
    static bool isOpenDocument(const QUrl &url);
    // The one answer to a user asking for the document already open, wherever they ask (File,
    // Open, the recent menu, the welcome dialog): that document is only shown, unsaved changes
    // or not, and the user is told alreadyOpenText(url). True when url is the open document and
    // the user was told; false, telling nothing, otherwise.
    static bool tellAlreadyOpen(const QUrl &url);
    // Tells the user text through the document (its warningMessage()) and returns it.
    static QString tellUser(const QString &text);
    // Runs step, a call on the document that tells the user why it fails: true when it
    // succeeded; otherwise false, with reason the text the document told, or, when it told
    // nothing, fallback, now told.
    static bool runTold(const std::function<bool()> &step, const QString &fallback,
                        QString *reason);

signals:
    void needsDamageConfirmation(const QString &summary);
    void needsSaveDecision();
    // An open waits for the designer's queue.
    void openQueued();
    void finished(bool ok, const QString &message);

private:
    // After the damage question: the save reminder when there are unsaved changes, else the
    // queue.
    void askToSave();
    void queue();
    // Gives up the request under way, if any: what was read goes, finished(false, "").
    void giveUp();

    Stage m_stage = Stage::Idle;
    QUrl m_url;
};
