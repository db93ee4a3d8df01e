#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

class ZDesigner;
class ZHistory;

// The shell's document commands that would discard unsaved changes (open, new, new from a
// template, new canvas, close, quit), asked for by the interface and answered by the save
// reminder. A command asked for while the document is saved runs at once; otherwise it is held
// and saveDecisionNeeded() asks the interface to show the reminder. The reminder's answer runs
// the held command (saved, or not to be saved) or drops it (cancelled, or the save failed).
//
// One command is held at a time: a command asked for while another waits replaces it. A held
// open is the document opener's save question: running it lets the open go on, dropping it
// gives the open up (what was read goes). The open itself is asked for through the opener,
// which holds its open here when it comes to the save question.
//
// Running a command queues it on the designer (never inside the handler that asked), except
// New, which asks the interface for the new-document dialog (newDocumentRequested()).
// QML singleton "ShellCommands".
class ZEKRACORE_EXPORT ZShellCommandQueue : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Command pending READ pending NOTIFY pendingChanged)
    Q_PROPERTY(QVariant pendingArgument READ pendingArgument NOTIFY pendingChanged)
    // The held command as the interface names it: "OpenDocument", "NewDocument",
    // "CreateDocument", "CreateCanvas", "CreateCanvasFromPicture", "CloseDocument", "Quit";
    // empty when none is held.
    Q_PROPERTY(QString pendingName READ pendingName NOTIFY pendingChanged)
    // The url of a held open or canvas from a picture; empty otherwise.
    Q_PROPERTY(QUrl pendingUrl READ pendingUrl NOTIFY pendingChanged)
    // The template GUID of a held new document from a template; empty otherwise.
    Q_PROPERTY(QString pendingGuid READ pendingGuid NOTIFY pendingChanged)

public:
    enum Command {
        // No command is held.
        None,
        // The open waiting at the document opener's save question; its argument is the url.
        Open,
        // The new-document dialog.
        New,
        // A new document from a template; the argument is the template's GUID.
        FromTemplate,
        // A new canvas document: the argument is its size (QSize) or the url of the picture it
        // copies.
        Canvas,
        Close,
        Quit,
    };
    Q_ENUM(Command)

    // What a recent-documents entry leads to.
    enum RecentEntry {
        // It opens as every document does (the designer's requestOpen()).
        RecentOpens,
        // The entry is the document open: it is only shown, and the user was told so
        // (ZDocumentOpener::tellAlreadyOpen(), as for every open of it).
        RecentAlreadyOpen,
        // Its file has gone: recentDocumentGone() asks whether to take it off the list.
        RecentGone,
    };
    Q_ENUM(RecentEntry)

    // The queue works on designer and history, which outlive it (it is the designer's child
    // at start-up); it listens to the designer's open for its save question.
    ZShellCommandQueue(ZDesigner *designer, ZHistory *history, QObject *parent = nullptr);

    // The queue start-up installed; null before and after.
    static ZShellCommandQueue *installed();
    static void install(ZShellCommandQueue *queue);

    Command pending() const { return m_pending; }
    QVariant pendingArgument() const { return m_argument; }
    QString pendingName() const;
    QUrl pendingUrl() const;
    QString pendingGuid() const;

    // Runs command at once when the document has no unsaved changes and returns true;
    // otherwise holds it, emits saveDecisionNeeded() and returns false. None and Open (which
    // the opener asks for itself) are refused: false, nothing held.
    Q_INVOKABLE bool ask(Command command, const QVariant &argument = QVariant());
    // Holds command until the answer, without asking (the reminder is shown already). A command
    // held before is dropped first.
    Q_INVOKABLE void hold(Command command, const QVariant &argument = QVariant());
    // The answer "go on": the held command runs and is let go. False when none is held.
    Q_INVOKABLE bool runPending();
    // The answer "stop": the held command is let go without running (a held open is given
    // up). False when none is held.
    Q_INVOKABLE bool dropPending();

    // Judges the recent entry of the local path before it is opened (the recent menu, the
    // welcome dialog, the hint without a document): the document open is told to be open, the
    // entry of a file that has gone offered for removal; only RecentOpens is to be opened.
    Q_INVOKABLE RecentEntry judgeRecent(const QString &path);

signals:
    void pendingChanged();
    // A command is held until the user answers whether to save.
    void saveDecisionNeeded();
    // New ran: the interface shows the new-document dialog.
    void newDocumentRequested();
    // The recent entry of path names a file that has gone; question asks whether to take it
    // off the list.
    void recentDocumentGone(const QString &path, const QString &question);

private:
    // Whether a Canvas argument names a picture (else it is a size).
    static bool isPictureArgument(const QVariant &argument);
    void run(Command command, const QVariant &argument);
    // Lets the held command go without telling anyone; what it was.
    Command take(QVariant *argument);

    QPointer<ZDesigner> m_designer;
    QPointer<ZHistory> m_history;
    Command m_pending = None;
    QVariant m_argument;
};
