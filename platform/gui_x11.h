// What an X window manager does with the program's top-level windows, asked of the X
// server itself: whether a window manager runs, and the frame it will put around a window
// before it has framed it. Nothing (false, no margins) on other window systems.
#pragma once
#include <QMargins>
#include <optional>

class QWidget;

// Whether a window manager of the desktop standard runs on the X display.
bool NXWindowManagerRunning();

// The frame the window manager will put around the top-level window (left, top, right,
// bottom), asked of it before the window is shown (the window gets its native window
// now); nothing without such a window manager or when it does not answer within maxMs.
std::optional<QMargins> NXRequestFrameExtents(QWidget* window, int maxMs);

// Asks the window manager to draw only a border around the top-level window, no title bar
// (the toolkit can ask for a title or for nothing at all, not for a border alone). The
// window gets its native window now; the toolkit writes its own request again whenever it
// makes a new native window, so this is asked again before each showing.
void NXAskForBorderOnly(QWidget* window);

// Calls `onClose` with the native window of each close request the window manager sends
// (WM_DELETE_WINDOW), before the toolkit handles it: the toolkit drops unseen the requests
// of windows its own modal windows block. Installed once; nothing on other window systems.
void NXWatchCloseRequests(void (*onClose)(unsigned long window));
