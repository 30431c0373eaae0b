#pragma once
// The two windows a diskette build opens, the progress dialog of a copy and
// the system's format dialog, are the program's: the build asks for them here
// and the wizard shows them (it installs itself while its sheet exists). Both
// run modally on the calling thread and return when they are done. The build
// shows its message boxes itself, through the platform's message-box
// function, which needs no window of the program.

#include <string_view>

namespace orvando {

class CIniFile;

// The presets of the format dialog, as the system's format function takes
// them: on the NT family kFormatOptionFull preselects the quick format (it
// names the check box the system shows there), on 9x a full one.
inline constexpr unsigned kFormatOptionFull = 0x0001;
inline constexpr unsigned kFormatOptionSystemOnly = 0x0002;

class BuildDialogs {
 public:
  // The progress dialog: runs the copy (copy_worker.h) on a worker thread,
  // lets the user cancel it, and returns once the worker has finished: 1 when
  // it copied everything, 0 after a failure or a cancel. `list` null: every
  // file of the source folder; else the files its default section names.
  virtual int ShowCopy(std::string_view source, std::string_view destination, CIniFile* list) = 0;
  // The format dialog for the drive (0 = A:) with the presets; true when the
  // user formatted the diskette.
  virtual bool ShowFormat(int drive, unsigned options) = 0;

 protected:
  ~BuildDialogs() = default;
};

// Installs the dialogs the build's requests go to (null: none); returns the
// ones installed before.
BuildDialogs* SetBuildDialogs(BuildDialogs* dialogs);

// The build's requests. Without dialogs installed nothing is copied or
// formatted, and the request fails.
int ShowCopyDialog(std::string_view source, std::string_view destination, CIniFile* list);
bool ShowFormatDialog(int drive, unsigned options);

}  // namespace orvando
