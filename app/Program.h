#pragma once
// The program's main block: its units, the application object, the process's services,
// the main window and the two dialogs made at start, the event loop, and its end.
#include <functional>

namespace app {

class TMainForm;

// Runs the program to its end and gives its exit code. SIGTERM, SIGINT and SIGHUP end it
// as closing the frame does, without questions; it then ends by that signal. `shown`
// runs once the frame is shown, before the loop (a scripted run's steps).
int RunProgram(int argc, char* argv[], const std::function<void(TMainForm&)>& shown = {});

}  // namespace app
