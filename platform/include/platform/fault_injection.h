#pragma once
// Faults on the platform's disk and file seams, for tests only: product code
// never opens a session. While a session lives, every step through a seam is
// recorded (a sector transfer of a BIOS disk or a diskette image, a read,
// write, flush, truncation, rename or delete of a host file, the site
// database's file included), and the session's plan makes one of them go
// wrong:
//
//   platform::faults::Session record;              // no fault: learn the steps
//   RunTheOperation();
//   for (const auto& point : platform::faults::InjectionPoints(record.Steps())) {
//     RestoreTheOldState();
//     platform::faults::Session faulty({.at = point.at, .fault = point.fault});
//     bool ok = RunTheOperation();
//     ... old or new state on disk, and !ok unless the new state is complete
//   }
//
// Steps are counted from 1 over every step the plan's filter takes (all of
// them without a filter), in the order the seams see them; a run that does
// the same thing sees the same steps. Only one session is active at a time:
// opening one ends the one before.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/fat.h"

namespace platform::faults {

enum class Seam {
  Disk,      // a BIOS disk (image file or block device), also through a lettered partition
  Diskette,  // a diskette image
  File,      // a host file (files on host folders, the registry file, the site database)
};

enum class Op { Read, Write, Sync, Truncate, Rename, Delete };

enum class Fault {
  Fail,        // the step fails with an I/O error and does nothing
  ShortWrite,  // a write puts down its first half (whole sectors on a disk or diskette), then fails
  LostWrite,   // a write reports success, but nothing reaches the medium (a lying disk)
  Gone,        // this step and every later one fail: the medium is pulled, the power lost
};
// ShortWrite and LostWrite apply to writes; at any other step they act as Fail.

struct Operation {
  Seam seam = Seam::File;
  Op op = Op::Read;
  std::string target;        // host path of the file or image (for Rename the old name)
  std::string other;         // Rename: the new name
  std::uint64_t offset = 0;  // bytes from the start (sector x 512 on disks)
  std::uint64_t length = 0;  // bytes
};
// "write disk0.img 512+1024", "rename ~W1.TMP -> setup.ini" (file names only).
std::string Describe(const Operation& step);
const char* Name(Fault fault);

struct Plan {
  std::uint64_t at = 0;  // the step that goes wrong, from 1; 0: none
  Fault fault = Fault::Fail;
  // Which steps count (and are recorded); empty: all.
  std::function<bool(const Operation&)> filter = nullptr;
};

class Session {
 public:
  Session();  // records only
  explicit Session(Plan plan);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The steps the filter took so far, in order.
  std::vector<Operation> Steps() const;
  // The step the fault was applied to, once it was.
  std::optional<Operation> Fired() const;

 private:
  std::uint64_t id_;
};

// One place to inject a fault: step `at` of a recorded run, with `fault`.
struct InjectionPoint {
  std::uint64_t at;
  Fault fault;
  Operation step;
};
// Every step with every fault that means something there: writes take all
// four, the other steps Fail and Gone.
std::vector<InjectionPoint> InjectionPoints(const std::vector<Operation>& steps);
std::string Describe(const InjectionPoint& point);

// What a test expects a run to do, step by step, so that a table names every
// step of an operation and notices when the operation starts doing others.
struct StepPattern {
  std::string name;
  std::function<bool(const Operation&)> matches;
  bool repeats = false;  // one or more steps in a row
};
// A step of `op` on a file whose name (without folder) matches `name`
// without case; '*' stands for any run of characters.
std::function<bool(const Operation&)> StepOn(Op op, std::string name);
// A step's name by the part of a FAT file system it touches ("write the first
// FAT", "read file data"), for a volume whose boot sector is at sector
// `firstSector` of the device; "" for a step outside the volume.
std::string PartOfFat(const Operation& step, const BootParameters& volume, std::uint64_t firstSector = 0);
// The pattern's name for each step; nullopt when the steps do not follow the
// patterns exactly, with the reason in `why`.
std::optional<std::vector<std::string>> NameSteps(const std::vector<Operation>& steps,
                                                  const std::vector<StepPattern>& patterns, std::string* why);

}  // namespace platform::faults
