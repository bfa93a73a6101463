// One running copy of the program per user. The first copy listens on a socket file in
// the user's private runtime folder ($XDG_RUNTIME_DIR/nimbolux, mode 0700); a later copy
// connects, checks that the listener runs as the same user, asks it to come to the front
// and waits up to a second for its answer.
#pragma once
#include "platform/wintypes.h"
#include <string>
#include <sys/un.h>

// TRUE when a running copy of the same user answered; it then brings its window to the
// front. FALSE when none runs, when the listener belongs to another user, or when it does
// not answer within a second: this copy then starts as the first.
BOOL NXSignalRunningInstance(LPCSTR windowClass);
// Starts listening, replacing a socket left by a copy that no longer answers; onActivate
// runs on the user-interface thread whenever a later copy signals. FALSE when the socket
// cannot be set up (the program runs anyway).
BOOL NXListenForInstances(LPCSTR windowClass, void (*onActivate)());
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
