// Plot-window tests on an Xvfb of their own: pointing the plot window at it and back, and
// input sent from a second connection.
#pragma once
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/plotwin.h"
#include "xvfb.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with other headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

// Starts Xvfb and points the plot window at it; the display name, or "" when Xvfb did not
// start. (The fixture keeps the settings store in its own folder with a ScopedEnv.)
inline std::string OpenXvfbPlotWindow(pid_t& pid) {
  const std::string display = StartXvfb(pid);
  if (display.empty()) return display;
  PlotWindowShutdown();
  PlotWindowSetDisplay(display.c_str());
  return display;
}

// Closes the plot window, forgets the display and ends Xvfb.
inline void CloseXvfbPlotWindow(pid_t pid) {
  PlotWindowShutdown();
  PlotWindowSetDisplay(nullptr);
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
}

// Runs actions on a connection of its own, each after a pause.
inline std::thread InjectX(const std::string& display, std::vector<std::function<void(Display*)>> actions) {
  return std::thread([name = display, actions = std::move(actions)] {
    Display* d = XOpenDisplay(name.c_str());
    if (d == nullptr) return;
    for (const auto& act : actions) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      act(d);
      XFlush(d);
    }
    XSync(d, False);
    XCloseDisplay(d);
  });
}

// A key press and release.
inline std::function<void(Display*)> XKey(KeySym k) {
  return [k](Display* d) {
    const KeyCode code = XKeysymToKeycode(d, k);
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
  };
}
