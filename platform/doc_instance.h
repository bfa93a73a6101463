// One running copy of the program per user. The first copy listens on a socket file in
// the user's private runtime folder ($XDG_RUNTIME_DIR/nimbolux, mode 0700); a later copy
// connects, checks that the listener runs as the same user, asks it to come to the front
// and waits up to a second for its answer. The first copy takes the request only while its
// main window is shown: a copy still starting, or one whose windows were all closed while it
// went on running, never keeps a later start from showing the program.
#pragma once
#include "platform/wintypes.h"
#include <string>
#include <sys/un.h>

// TRUE when a running copy of the same user took the request; it then brings its window to
// the front. FALSE when none runs, when the listener belongs to another user, when it shows
// no window, or when it does not answer within a second: this copy then starts as the first.
// When a copy runs but is passed over, why says so (and it is said on the error output).
BOOL NXSignalRunningInstance(LPCSTR windowClass, std::string* why = nullptr);
// Starts listening, replacing a socket left by a copy that no longer answers; onActivate
// runs on the user-interface thread whenever a later copy signals. mainWindowShown, when
// given, is asked first: while it is false the request is declined and the later copy
// starts by itself. FALSE when the socket cannot be set up (the program runs anyway).
BOOL NXListenForInstances(LPCSTR windowClass, void (*onActivate)(), bool (*mainWindowShown)() = nullptr);
void NXStopListening();
// The socket file for a window class; empty when the user has no private folder for it
// (the folder is missing and cannot be made, or is not the user's own with mode 0700).
std::string NXInstanceSocketPath(LPCSTR windowClass);
// The user's private runtime folder ($XDG_RUNTIME_DIR/nimbolux, else /tmp/nimbolux-<uid>),
// made when missing; empty unless it is a folder (not a link) of this user, mode 0700.
std::string NXPrivateRuntimeFolder();
// The address of a Unix socket file. A path longer than an address holds (a runtime folder
// of any length) is reached through a descriptor of its folder, which *folder then holds
// until the caller closes it, once the socket is bound or connected (-1 when none was
// needed). False when the path is empty or its folder cannot be opened.
bool NXSocketAddress(const std::string& path, sockaddr_un& addr, int& folder);
// Tests: the user id the program takes as its own (-1: the real one).
void NXSetInstanceUserForTest(long uid);
