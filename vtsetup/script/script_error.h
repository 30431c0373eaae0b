#pragma once
// What a script command that fails raises, and the exit codes with which the
// process then ends. The commands set the code in their record; the runner
// (script.h) turns the error into its log text, message and exit code.

#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <variant>

#include "script_parser.h"

namespace vtsetup {

// Exit codes of the process after a script.
inline constexpr int SCRIPT_OK = 0;
inline constexpr int SCRIPT_PARSE_ERROR = 1;
inline constexpr int SCRIPT_DRIVE_ABSENT = 2;     // /VT named an absent drive
inline constexpr int SCRIPT_NO_NEW_NAME = 3;      // /CR without N:
inline constexpr int SCRIPT_NOT_ONE_MATCH = 4;    // /CR, /M, /DL: not exactly one configuration
inline constexpr int SCRIPT_STORE_FAILED = 5;     // /CR, /M: no free slot, menu or settings full
inline constexpr int SCRIPT_NOT_INSTALLED = 6;    // /VT -Z; /M D: drive absent or without Vantor
inline constexpr int SCRIPT_INSTALLED = 7;        // /VT -Z
inline constexpr int SCRIPT_FILE_FAILED = 8;      // /CF: the file cannot be opened or read whole (or nests too deep)
inline constexpr int SCRIPT_PASSWORD_NEEDED = 9;  // /M NP: without OP:; /CR PS: on a protected source
inline constexpr int SCRIPT_WRONG_PASSWORD = 10;  // /M OP: wrong
inline constexpr int SCRIPT_DISK_OPERATION_FAILED =
    11;                                         // /VT: installing, removing, clearing or counting failed or was refused
inline constexpr int SCRIPT_WRITE_FAILED = 12;  // the configuration could not be written to a drive it changed

// The end of a run whose commands succeeded but whose write of a changed
// drive failed.
struct SCRIPT_WRITE {
  std::uint8_t drive = 0;
  std::uint32_t code = 0;
};

using ScriptRecord = std::variant<EXECUTE_VT, EXECUTE_CR, EXECUTE_M, EXECUTE_DL, EXECUTE_CF, SCRIPT_WRITE>;

// The failed command's record, its `code` set. Password fields are emptied
// before it is raised.
class ScriptCommandError : public std::exception {
 public:
  explicit ScriptCommandError(ScriptRecord record) : record_(std::move(record)) {}
  const ScriptRecord& Record() const { return record_; }
  std::uint32_t Code() const;
  // /VT -Z answers in the exit code only: nothing is logged or shown.
  bool IsSilent() const;
  // Bit d set: the run wrote to drive d before it failed.
  std::uint8_t DrivesWritten() const { return drivesWritten_; }
  void SetDrivesWritten(std::uint8_t mask) { drivesWritten_ = mask; }
  // What went wrong on the disk, for the log ("Drive 0 could not be written:
  // ..."); empty when the command failed before it wrote.
  const std::string& Detail() const { return detail_; }
  void SetDetail(std::string detail) { detail_ = std::move(detail); }
  const char* what() const noexcept override { return "Script command failed."; }

 private:
  ScriptRecord record_;
  std::uint8_t drivesWritten_ = 0;
  std::string detail_;
};

}  // namespace vtsetup
