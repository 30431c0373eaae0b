#pragma once
// The shell's format dialog (SHFormatDrive) for the diskette drives of the
// machine (platform/fat.h). It is a modal dialog of the forms model, named
// "SHFormatDrive", with these controls for a user or a test script:
//
//   "Capacity"     drop-down list: 1.44 MB or 720 KB
//   "VolumeLabel"  text box, up to 11 characters
//   "Quick", "Full", "SystemOnly"   radio buttons of the format type
//                  ("SystemOnly" only on the 9x family: copy the system files,
//                  no format)
//   "SystemFiles"  check box: copy the system files after the format
//   "Start", "Close"
//
// Start formats the diskette and reports "Format Complete." or why it could
// not ("Windows was unable to complete the format." ...); the dialog stays
// open until Close. The system files are IO.SYS, MSDOS.SYS, COMMAND.COM (and
// DRVSPACE.BIN when there is one) from the host folder the machine names:
//
//   [format]  systemfiles=dos-system-files

#include <cstdint>

#include "platform/ui/window.h"

namespace platform {

inline constexpr unsigned SHFMT_ID_DEFAULT = 0xFFFF;
// Options. On the NT family SHFMT_OPT_FULL preselects the quick format (it
// names the check box the system shows); on 9x it preselects a full format.
inline constexpr unsigned SHFMT_OPT_FULL = 0x0001;
inline constexpr unsigned SHFMT_OPT_SYSONLY = 0x0002;
// Results from here up are failures.
inline constexpr std::uint32_t SHFMT_NOFORMAT = 0xFFFFFFFDu;
inline constexpr std::uint32_t SHFMT_CANCEL = 0xFFFFFFFEu;
inline constexpr std::uint32_t SHFMT_ERROR = 0xFFFFFFFFu;

// `drive` 0 = A:. The result of the last successful format (0 here) when the
// user formatted, SHFMT_CANCEL when the dialog was closed without one,
// SHFMT_ERROR when the last attempt failed, SHFMT_NOFORMAT for a drive that
// cannot be formatted.
std::uint32_t SHFormatDrive(const ui::Window* owner, unsigned drive, unsigned formatId, unsigned options);

}  // namespace platform
