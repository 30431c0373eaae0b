// The one fault-injection session of the process and the seams' questions to it.

#include <atomic>
#include <filesystem>
#include <mutex>

#include "fault_points.h"

namespace platform {
namespace faults {
namespace {

// The state of the one open session, guarded by g_mutex. An id of 0 goes with g_open being false.
struct Active {
  std::uint64_t id = 0;  // 0: no session
  Plan plan;
  // Counts the steps that passed the filter, which makes it the 1-based number of the newest entry
  // in steps.
  std::uint64_t counted = 0;
  // Set once a Gone fault fires; from then on each step the filter lets through fails.
  bool gone = false;
  std::vector<Operation> steps;
  std::optional<Operation> fired;
};

std::mutex g_mutex;
Active g_active;
// Lets the seams skip the mutex when no session is open. It is written only under the mutex,
// together with g_active.
std::atomic<bool> g_open{false};
std::uint64_t g_nextId = 1;

// Opening a session replaces one that is still open. Ids are not reused, so the older Session
// object no longer matches and its calls turn into empty answers.
std::uint64_t Open(Plan plan) {
  std::lock_guard lock(g_mutex);
  g_active = Active{};
  g_active.id = g_nextId++;
  g_active.plan = std::move(plan);
  g_open.store(true);
  return g_active.id;
}

std::string FileName(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  // A path that ends in a separator has no file name, so it is shown whole.
  return name.empty() ? path : name;
}

const char* OpName(Op op) {
  switch (op) {
    case Op::Read: return "read";
    case Op::Write: return "write";
    case Op::Sync: return "sync";
    case Op::Truncate: return "truncate";
    case Op::Rename: return "rename";
    case Op::Delete: return "delete";
  }
  return "?";
}

}  // namespace

// Gives for example "write disk.img 512+1024", the offset and then the length, or "rename a.tmp ->
// a.txt". Sync and delete show the name alone.
std::string Describe(const Operation& step) {
  std::string text = std::string(OpName(step.op)) + " " + FileName(step.target);
  if (step.op == Op::Rename) return text + " -> " + FileName(step.other);
  if (step.op == Op::Read || step.op == Op::Write || step.op == Op::Truncate)
    text += " " + std::to_string(step.offset) + "+" + std::to_string(step.length);
  return text;
}

const char* Name(Fault fault) {
  switch (fault) {
    case Fault::Fail: return "fails";
    case Fault::ShortWrite: return "writes half";
    case Fault::LostWrite: return "is lost";
    case Fault::Gone: return "and all after fail";
  }
  return "?";
}

Session::Session() : Session(Plan{}) {}
Session::Session(Plan plan) : id_(Open(std::move(plan))) {}

Session::~Session() {
  std::lock_guard lock(g_mutex);
  // A session that a newer one replaced must not close its successor.
  if (g_active.id != id_) return;
  g_active = Active{};
  g_open.store(false);
}

std::vector<Operation> Session::Steps() const {
  std::lock_guard lock(g_mutex);
  return g_active.id == id_ ? g_active.steps : std::vector<Operation>{};
}

std::optional<Operation> Session::Fired() const {
  std::lock_guard lock(g_mutex);
  return g_active.id == id_ ? g_active.fired : std::nullopt;
}

std::vector<InjectionPoint> InjectionPoints(const std::vector<Operation>& steps) {
  std::vector<InjectionPoint> points;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Steps count from 1 because a plan whose at is 0 fires nothing.
    const std::uint64_t at = i + 1;
    if (steps[i].op == Op::Write) {
      // Only a write can be halved or lost. AtFaultPoint turns those two faults into a plain
      // failure for other operations, so listing them there would repeat the Fail case. One write
      // and one sync give 4 + 2 = 6 points.
      for (Fault f : {Fault::Fail, Fault::ShortWrite, Fault::LostWrite, Fault::Gone})
        points.push_back({at, f, steps[i]});
    } else {
      for (Fault f : {Fault::Fail, Fault::Gone}) points.push_back({at, f, steps[i]});
    }
  }
  return points;
}

std::string Describe(const InjectionPoint& point) {
  return "step " + std::to_string(point.at) + " (" + Describe(point.step) + ") " + Name(point.fault);
}

namespace {

// Matches the whole name, ignoring ASCII case. A '*' stands for any run, the empty one included,
// and is tried at each length in turn: "*.tmp" against "A.TMP" fails with nothing skipped and
// matches after skipping "A". Other characters, '?' too, stand for themselves.
bool NameMatches(std::string_view pattern, std::string_view name) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  if (pattern.empty()) return name.empty();
  if (pattern.front() == '*') {
    for (std::size_t skip = 0; skip <= name.size(); ++skip)
      if (NameMatches(pattern.substr(1), name.substr(skip))) return true;
    return false;
  }
  return !name.empty() && lower(pattern.front()) == lower(name.front()) &&
         NameMatches(pattern.substr(1), name.substr(1));
}

}  // namespace

// The pattern is compared with the last part of the target only, so it should hold no folder. The
// returned function owns its copy of the name.
std::function<bool(const Operation&)> StepOn(Op op, std::string name) {
  return [op, name = std::move(name)](const Operation& step) {
    return step.op == op && NameMatches(name, FileName(step.target));
  };
}

// Names the volume area a step touches, taking its offset from the start of the disk and
// firstSector as where the volume begins. Steps that are empty, not sector-aligned at the start or
// partly outside the volume give an empty string.
std::string PartOfFat(const Operation& step, const BootParameters& volume, std::uint64_t firstSector) {
  if (step.length == 0 || step.offset % kSectorSize != 0) return "";
  // The last sector is that of the last byte: 1024 bytes at offset 512 cover sectors 1 and 2,
  // hence the length less one.
  const std::uint64_t first = step.offset / kSectorSize, last = first + (step.length - 1) / kSectorSize;
  if (first < firstSector || last >= firstSector + volume.totalSectors) return "";
  const std::uint64_t fats = volume.reservedSectors, fatSize = volume.sectorsPerFat;
  auto part = [&](std::uint64_t sector) {
    sector -= firstSector;
    // The areas are tested in disk order, so each test needs only its upper end. With 1 reserved
    // sector and 9 per FAT, sector 0 is boot and 1 to 9 are the first FAT.
    return sector < fats                       ? "the boot sector"
           : sector < fats + fatSize           ? "the first FAT"
           : sector < volume.FirstRootSector() ? "the second FAT"
           : sector < volume.FirstDataSector() ? "the root folder"
                                               : "file data";
  };
  std::string name = std::string(OpName(step.op)) + " " + part(first);
  // Only the two ends are named; areas lying wholly between them are not listed.
  if (std::string_view(part(last)) != part(first)) name += std::string(" to ") + part(last);
  return name;
}

// Gives each step the name of the pattern it meets, in order. Patterns and steps must use each
// other up exactly; otherwise the result is empty and why, if given, tells where they part.
std::optional<std::vector<std::string>> NameSteps(const std::vector<Operation>& steps,
                                                  const std::vector<StepPattern>& patterns, std::string* why) {
  std::vector<std::string> names;
  std::size_t i = 0;
  for (const StepPattern& pattern : patterns) {
    if (i >= steps.size() || !pattern.matches(steps[i])) {
      if (why) {
        *why = "expected \"" + pattern.name + "\" at step " + std::to_string(i + 1) + ", found " +
               (i < steps.size() ? Describe(steps[i]) : std::string("the end"));
      }
      return std::nullopt;
    }
    // A repeating pattern needs one match and then takes as many as follow, so a later pattern
    // that fits the same steps finds none left. With repeats the loop condition has already moved
    // i past the run; without, i is moved below.
    do names.push_back(pattern.name);
    while (pattern.repeats && ++i < steps.size() && pattern.matches(steps[i]));
    if (!pattern.repeats) ++i;
  }
  if (i < steps.size()) {
    if (why) *why = "step " + std::to_string(i + 1) + " (" + Describe(steps[i]) + ") is not expected";
    return std::nullopt;
  }
  return names;
}

}  // namespace faults

namespace detail {

bool FaultSessionOpen() { return faults::g_open.load(std::memory_order_acquire); }

FaultAction AtFaultPoint(faults::Seam seam, faults::Op op, std::string_view target, std::uint64_t offset,
                         std::uint64_t length, std::string_view other) {
  using faults::Fault;
  if (!faults::g_open.load(std::memory_order_acquire)) return FaultAction::Proceed;
  std::lock_guard lock(faults::g_mutex);
  faults::Active& a = faults::g_active;
  // The session may have closed between the load above and taking the lock.
  if (a.id == 0) return FaultAction::Proceed;
  faults::Operation step{seam, op, std::string(target), std::string(other), offset, length};
  // The filter runs with the mutex held, so it must not reach a fault point or call a Session
  // itself. A step it rejects is neither counted nor recorded, and proceeds even after a Gone
  // fault.
  if (a.plan.filter && !a.plan.filter(step)) return FaultAction::Proceed;
  ++a.counted;
  // Recorded before the fault is chosen, so Steps also lists those that were made to fail.
  a.steps.push_back(step);
  if (a.gone) return FaultAction::Fail;
  // With at 0 the session only records. Otherwise the fault fires on exactly one step; only Gone
  // reaches further.
  if (a.plan.at == 0 || a.counted != a.plan.at) return FaultAction::Proceed;
  a.fired = step;
  switch (a.plan.fault) {
    case Fault::Fail: return FaultAction::Fail;
    case Fault::Gone: a.gone = true; return FaultAction::Fail;
    case Fault::ShortWrite: return op == faults::Op::Write ? FaultAction::Short : FaultAction::Fail;
    case Fault::LostWrite: return op == faults::Op::Write ? FaultAction::Lose : FaultAction::Fail;
  }
  return FaultAction::Proceed;
}

}  // namespace detail
}  // namespace platform
