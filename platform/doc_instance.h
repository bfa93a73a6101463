// One running copy of the program per user. The first copy listens on a socket file in
// the user's private runtime folder ($XDG_RUNTIME_DIR/nimbolux, mode 0700); a later copy
// connects, checks that the listener runs as the same user and asks it to come to the front.
// The first copy takes the request while it shows a window (its logo, its start screen, its
// main window); a copy whose start is over and that shows none declines, and the later start
// then shows the program by itself.
//
// Starts in the same instant: a start holds a lock on a file beside the socket (fcntl) from
// the moment it looks for a running copy until its own start is over, so that one start at a
// time takes the socket's name, and a socket is removed only when no copy listens on it. A
// start that finds the lock held asks the copy that holds it, one request at a time, until
// that copy takes the request (it shows a window); one that finds a running copy that does not
// answer waits for its answer in the same way. Neither wait goes past a minute: the start
// then says which process it waited for and what to do, and ends; it never runs beside a copy
// because a wait ran out. A wait of more than a second is said on the error output.
#pragma once
#include "platform/wintypes.h"
#include <string>
#include <sys/un.h>

// What a start found when it looked for a running copy of the same user.
enum class NXRunningCopy {
    None,          // none keeps this start: it goes on as the running copy
    TookRequest,   // a copy took the request and brings its window to the front: this start ends
    NoAnswer,      // a copy holds the start lock or the socket and did not answer within the wait:
                   // this start ends, having said which process and what to do
};
// Looks for a running copy and asks it to come to the front. None when no copy runs, when
// the listener belongs to another user, or when the copy shows no window (its start over):
// this process then holds the start lock (unless none could be had), for
// NXListenForInstances and NXInstanceStarted. When a copy runs but shows no window, when the
// user's folder for the socket is refused, or something other than a socket is in the
// socket's place (one copy per user is then not kept), and when the wait ran out, why says so
// (and it is said on the error output).
NXRunningCopy NXLookForRunningInstance(LPCSTR windowClass, std::string* why = nullptr);
// TRUE unless NXLookForRunningInstance finds None: this start is to end.
BOOL NXSignalRunningInstance(LPCSTR windowClass, std::string* why = nullptr);
// Starts listening, replacing a socket left by a copy that ended (no copy listens on it);
// the socket of a copy that answered this run's look (one that shows no window), or of any
// other copy that listens, is left to it, and FALSE is returned. onActivate runs on the
// user-interface thread whenever a later copy signals. windowShown, when given, is asked
// first: while it is false the request is declined. FALSE when the socket cannot be set up
// (the program runs anyway). The socket goes when listening stops, and when TERM, INT or HUP
// ends the program.
BOOL NXListenForInstances(LPCSTR windowClass, void (*onActivate)(), bool (*windowShown)() = nullptr);
// This copy's start is over: the start lock goes, and later starts ask it as the running
// copy. (NXStopListening lets it go too, and so does the end of the process.)
void NXInstanceStarted();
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
// Tests: how long a start waits for a copy that is starting or does not answer (-1: a minute).
void NXSetStartingWaitForTest(int ms);
