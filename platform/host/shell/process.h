#pragma once
// Starting helper programs of the desktop (a restart action, a help viewer, the
// desktop's file associations) for the shell module. A program and its
// arguments always reach exec as separate strings, never through a shell, so
// nothing in a file name or a setting can become a command of its own.

#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

// A command line from a machine description: words separated by blanks or
// tabs, a pair of double quotes around a word that holds blanks.
std::vector<std::string> SplitCommandWords(std::string_view line);

struct ProgramRun {
  bool started = false;  // found and executed
  bool exited = false;   // ended by itself (not by a signal)
  int status = -1;       // its exit status when it exited
  std::string output;    // its standard output, when asked for
};

// Runs the program (looked up on PATH when the name holds no '/') and waits
// for it. Its standard input and error go nowhere; its standard output too
// unless `captureOutput`.
ProgramRun RunProgram(const std::vector<std::string>& argv, bool captureOutput = false);

// Starts the program and returns at once; it runs on by itself and is
// collected when it ends. False when it could not be started.
bool StartProgram(const std::vector<std::string>& argv);

}  // namespace platform::detail
