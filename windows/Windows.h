#pragma once

// The accessors of the program's windows, above every window: each returns the one live
// instance of its class, building and showing it when there is none, wired to the others
// through the routes each window is built with.
namespace nestry {

class AboutWnd;
class ControlWnd;
class helpWnd;

namespace windows {

::nestry::AboutWnd& AboutWnd();
::nestry::ControlWnd& ControlWnd();
::nestry::helpWnd& helpWnd();

}  // namespace windows
}  // namespace nestry
