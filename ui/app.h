#pragma once

// Starts Ombrelis: the application, its main window, and the event loop
// until the window closes. Returns the process's exit status.
int runOmbrelis(int &argc, char **argv);
