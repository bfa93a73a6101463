// One running copy of the program per user. The first copy listens on a socket file in
// the user's private runtime folder ($XDG_RUNTIME_DIR/nimbolux, mode 0700); a later copy
// connects, checks that the listener runs as the same user, asks it to come to the front
// and waits up to a second for its answer. The first copy takes the request while it shows
// a window (its logo, its start screen, its main window): a copy that shows none, or does
// not answer, never keeps a later start from showing the program.
//
// Starts in the same instant: a start holds a lock file beside the socket (flock) from the
// moment it looks for a running copy until its own start is over, so that one start at a
// time takes the socket's name, and a socket is removed only when no copy listens on it. A
// start that finds the lock held by a copy of the program waits for that copy, with one
// request at a time in its queue, until that copy takes the request or its start is over (at
// most a minute). A wait of more than a second is said on the error output, naming that copy.
// A copy that shows no window within the wait (it hangs, or was stopped) is passed over: one
// of the starts waiting for it takes the next lock (a file of the same name with a number),
// says so and runs in its place, taking the socket's name, and the others wait for that one
// in the same way and hand over to it. The copy passed over, when it goes on, finds at the end
// of its start that it lost the socket's name and hands over to the copy that holds it. A lock
// that a process other than a copy of the program holds is passed by at once for the next,
// and that process is never named.
#pragma once
#include "platform/wintypes.h"
#include <string>
#include <sys/un.h>

// TRUE when a running copy of the same user took the request; it then brings its window to
// the front. FALSE when none runs, when the listener belongs to another user, when it shows
// no window, or when it does not answer within a second: this copy then starts as the first.
// When a copy runs but is passed over, or the user's folder for the socket is refused, or
// something other than a socket is in the socket's place (one copy per user is then not
// kept), why says so (and it is said on the error output). Unless it returns TRUE it leaves
// this process holding a start lock (when one could be had; why says so when none could),
// for NXListenForInstances and NXInstanceStarted.
BOOL NXSignalRunningInstance(LPCSTR windowClass, std::string* why = nullptr);
// Starts listening, replacing a socket left by a copy that ended (no copy listens on it) or
// that did not answer this run's signal; the socket of a copy that answered it (one that
// shows no window), or of any other copy that listens, is left to it, and FALSE is
// returned. onActivate runs on the user-interface thread whenever a later
// copy signals. windowShown, when given, is asked first: while it is false the request is
// declined and the later copy starts by itself. FALSE when the socket cannot be set up
// (the program runs anyway). The socket goes when listening stops, and when TERM, INT or
// HUP ends the program.
BOOL NXListenForInstances(LPCSTR windowClass, void (*onActivate)(), bool (*windowShown)() = nullptr);
// This copy's start is over: the start lock goes, and later starts ask it as the running
// copy. (NXStopListening lets it go too, and so does the end of the process.) FALSE when
// another copy took this copy's place while it was starting (a start that waited longer than
// the wait for it) and took this copy's request: that copy came to the front, and this one
// is to end. When no copy takes it, this one goes on as a later start would that starts by
// itself: it says why, and listens again in the place of a copy that does not answer.
BOOL NXInstanceStarted();
void NXStopListening();
// The socket file for a window class; empty when the user has no private folder for it
// (the folder is missing and cannot be made, or is not the user's own with mode 0700). Its
// name follows the settings folder, so that runs with settings of their own run beside the
// user's copy; runs that keep their settings for the run only (no home) share one name.
std::string NXInstanceSocketPath(LPCSTR windowClass);
// The user's private runtime folder ($XDG_RUNTIME_DIR/nimbolux, else /tmp/nimbolux-<uid>),
// made when missing; empty unless it is a folder (not a link) of this user, mode 0700.
std::string NXPrivateRuntimeFolder();
// The address of a Unix socket file. A path longer than an address holds (a runtime folder
// of any length) is reached through a descriptor of its folder, which *folder then holds
// until the caller closes it, once the socket is bound or connected (-1 when none was
// needed). False when the path is empty or its folder cannot be opened.
bool NXSocketAddress(const std::string& path, sockaddr_un& addr, int& folder);
// Whether the program shows a top-level window (minimised ones count; menus and tips do
// not): its main window, a dialog, a show.
bool NXShowsAnyWindow();
// Brings a shown window of the program to the front, restored when minimised: preferred
// when it is shown, else the active window, else another shown one. FALSE when none is
// shown.
BOOL NXBringShownWindowForward(HWND preferred);
// Tests: the user id the program takes as its own (-1: the real one).
void NXSetInstanceUserForTest(long uid);
// Tests: how long a start waits for a copy that is starting (-1: a minute).
void NXSetStartingWaitForTest(int ms);
