// What the X display's errors do to a program with windows: the hall's, and the applier's boxes.
// Xlib answers a protocol error and a lost connection alike by calling exit() on whichever thread
// read the error, which may be any thread that wakes the window thread (SDL sends its wake-up
// over a connection of its own), and exit() then runs the static destructors while the other
// threads still run: one that joins the very thread that called exit() aborts the program.
//
// A protocol error is logged and let pass: SDL's wake-up can reach the server after the window it
// names was destroyed (a dialog or a box that just closed), and the server then answers BadWindow
// for an event nobody needs any more. A lost connection (the X server or the desktop session
// ended) leaves the windows nothing to show on: the program ends at once with
// kDisplayLostExitCode and no static destructor runs, so no thread is joined from itself; the
// system releases what the process held (the hall's single-instance lock among them).
#pragma once

#include <string>

namespace platform::x11 {

// The exit code of a program whose display connection was lost.
inline constexpr int kDisplayLostExitCode = 1;

// Where the handlers write their one line, on the thread that read the error.
using ErrorLog = void (*)(const std::string& line);

// Installs both handlers for the whole process; later calls do nothing (the first log stays).
// The handlers make no request to the server.
// REQUIRES: called before SDL's video is initialised, so that the handler SDL installs over it
// (to put the screen mode back) hands every error on to this one rather than to Xlib's default.
void InstallDisplayErrorHandlers(ErrorLog log);

}  // namespace platform::x11
