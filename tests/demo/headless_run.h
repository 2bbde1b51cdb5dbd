#pragma once
// The whole new installation on the central machine, in this process: the real start and
// wizard under Qt's offscreen platform, answered by script as a user would click through it,
// then what the user would want to see of it.
#include <string>

namespace demo {

// Runs the installation with the settings file given and prints the wizard's log, its last
// page and the installed state; stops the services the run installed unless told to keep them
// (a later run goes on with them). Returns the exit status (0 when the wizard ended on its
// success page). `scratch` is a native folder for its own files; a picture of each page the
// wizard shows goes into `shots_folder` (none when empty). Needs a QApplication.
int run_headless(const std::string& settings_file, const std::string& scratch,
                 const std::string& shots_folder, bool keep_services = false);

// Keeps the offscreen platform's notes about what it cannot draw off the terminal.
void quiet_offscreen_notes();

}  // namespace demo
