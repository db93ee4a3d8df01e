#pragma once

#include <QStringList>

class QObject;
class QQuickWindow;

// Waits for conditions the tests need the event loop to reach. Each runs the event loop until
// its condition holds and returns false when timeout milliseconds pass first.

// How many times its idle-machine length a deadline gets on this machine: the environment's
// ZEKRA_TEST_DEADLINE_SCALE (at least 1), else 2, which covers a machine running twice as many
// tests as it has cores. The scripted paths read the same variable.
double deadlineScale();

// milliseconds, a wait's deadline on an idle machine, scaled for this machine. A wait whose
// condition holds returns at once, so a passing test takes no longer. Not for a watch that must
// see nothing happen for a while.
int scaledDeadline(int milliseconds);

// The default deadline: 10 s on an idle machine, scaled (20 s by default).
extern const int kWaitTimeout;

// Waits until window has rendered and swapped a frame that began after the call (a frame
// already under way may have been synchronised before it, so two frames are awaited). What
// the window shows then reflects every change made before the call, polishes included. False
// at once for a null or unexposed window.
bool waitForFrame(QQuickWindow *window, int timeout = kWaitTimeout);

// Waits until count timer events have been delivered to object (from the timers it started
// with QObject::startTimer) and handled by it.
bool waitForTimerEvents(QObject *object, int count, int timeout = kWaitTimeout);

// Waits until the animation timer of the calling thread has ticked count times; every
// animation running on the thread has advanced at each tick.
bool waitForAnimationTicks(int count, int timeout = kWaitTimeout);

// Waits until nothing shown in window's scene is loading: no visible Image, AnimatedImage,
// BorderImage or Loader has the status Loading. False at once for a null window.
bool waitForLoaded(QQuickWindow *window, int timeout = kWaitTimeout);

// What waitForLoaded() still waits for: the type, source and progress of each visible image
// or loader in window that is loading, for a test's failure message. Empty for a null window.
QStringList loadingSources(QQuickWindow *window);
// The same for each visible image or loader in window whose loading failed (status Error).
QStringList failedSources(QQuickWindow *window);

// Waits until window shows what it goes on showing: nothing in it is loading (waitForLoaded)
// and a grab of it equals the grab before the frames it rendered since, so its animations and
// late paints have ended. For pictures of the screen, taken once it has settled. False at once
// for a null or unexposed window.
bool waitForStillWindow(QQuickWindow *window, int timeout = kWaitTimeout);

// As waitForStillWindow, for window and then for every open popup (ZPopup::openPopups()).
bool waitForStillWindowAndPopups(QQuickWindow *window, int timeout = kWaitTimeout);

// As waitForFrame, for every exposed top-level Qt Quick window (menus and popups among them):
// a grab of the screen then shows each of them as it is.
bool waitForFrameOfEveryWindow(int timeout = kWaitTimeout);

// Waits until window has faded in (its opacity has reached 1; the framed dialogs give their
// content the focus as the fade ends) and has rendered a frame since, so its items are laid
// out. False for a null window.
bool waitForFadeIn(QQuickWindow *window, int timeout = kWaitTimeout);

// Waits until the core's designer has run every event queued on its delay timer (closing,
// creating a document) and the open waiting for it: a command that would have queued one has
// then taken effect.
bool waitForDelayedEvents(int timeout = kWaitTimeout);

// Closes every open popup (ZPopup::closeAllPopups()) and runs the calls their bubbles queue as
// they close: a bubble closed from outside ignores a show until its queued call has run.
void closePopups();
