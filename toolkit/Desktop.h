#pragma once

class QWindow;

// What a window asks of the desktop beyond what Qt 6.4 asks for it, on X11 and on Wayland.
// Each request does nothing where the desktop offers no way to ask for it.
namespace nestry::toolkit::desktop {

// The window shows no title, in its title bar nor in the desktop's window lists: Qt sends the
// application's name in place of an empty title. Call it each time the window is shown.
void clearTitle(QWindow& window);

// Marks a dialog as modal to the window it belongs to, so that GNOME's compositor places it
// over that window (Qt 6.4 tells a Wayland compositor only the parent). Call it each time the
// dialog is shown, before its first frame.
void markModal(QWindow& dialog);

// Asks the compositor to bring the window forward and give it the keyboard, with an activation
// token for the user's latest press of a key or a mouse button, asked for on behalf of the
// window the user worked in (origin). Qt 6.4 asks with whatever input came last, and from a
// menu's window once the menu has closed, which GNOME's compositor refuses. False where the
// compositor offers no activation (X11 windows, weston 10): Qt's own request is all there is.
bool requestActivation(QWindow& window, QWindow* origin);

}  // namespace nestry::toolkit::desktop
