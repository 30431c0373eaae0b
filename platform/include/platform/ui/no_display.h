#pragma once
// Running without a display. A program that can do its work without showing a
// window (a command-line script) installs this backend when UseRealWindows
// finds no display. No window can be shown: showing one, or running one
// modally, throws NoDisplayError. A message box is written to the standard
// error stream and answered at once with its default button; the program may
// also be handed each box with its answer, to keep it in a log of its own.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/ui/backend.h"

namespace platform::ui {

struct NoDisplayError : std::runtime_error {
  NoDisplayError() : std::runtime_error("no display to show the window on") {}
};

// The answer a box gets when nobody can click: its default button.
int DefaultAnswer(const MessageBoxRequest& request);
// "Caption: text" as one line, with " (answered No)" after it when the box
// offered more than one button.
std::string DescribeMessageBox(const MessageBoxRequest& request, int answer);

using MessageBoxSink = std::function<void(const MessageBoxRequest& request, int answer)>;
std::unique_ptr<Backend> MakeNoDisplayBackend(MessageBoxSink sink = {});
// Installs one for the rest of the process.
void UseNoDisplay(MessageBoxSink sink = {});

}  // namespace platform::ui
