#include "script.h"

#include <algorithm>
#include <array>
#include <vector>

#include "config_merge.h"
#include "drive_block.h"
#include "hide_records.h"
#include "script_commands.h"
#include "vantor_install.h"

namespace vtsetup {

std::optional<platform::File> g_ScriptLog;

bool OpenScriptLog() {
  g_ScriptLog.reset();
  platform::File file =
      platform::File::Open(SCRIPT_LOG_NAME, platform::FileAccess::Write, platform::FileDisposition::CreateAlways);
  if (!file) return false;
  g_ScriptLog.emplace(std::move(file));
  return true;
}

void CloseScriptLog() { g_ScriptLog.reset(); }

// Write errors are not checked: the log must never change what a script does.
void WriteScriptLog(std::string_view text) {
  if (!g_ScriptLog || text.empty()) return;
  g_ScriptLog->WriteAll(platform::ConstBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// ---------------------------------------------------------------------------
// Failures

std::uint32_t ScriptCommandError::Code() const {
  return std::visit([](const auto& r) { return r.code; }, record_);
}

bool ScriptCommandError::IsSilent() const {
  const EXECUTE_VT* vt = std::get_if<EXECUTE_VT>(&record_);
  return vt && (vt->flags & VT_QUERY) && (vt->code == SCRIPT_NOT_INSTALLED || vt->code == SCRIPT_INSTALLED);
}

ScriptFailure DescribeScriptFailure(const ScriptParseError& error) {
  return {"\nParse error at position:\n" + error.Shown(), IDS_SCRIPT_PARSE_ERROR, SCRIPT_PARSE_ERROR};
}

ScriptFailure DescribeScriptFailure(const ScriptCommandError& error) {
  int code = static_cast<int>(error.Code());
  if (error.IsSilent()) return {"", 0, code};
  struct Visitor {
    int operator()(const EXECUTE_VT&) const { return IDS_SCRIPT_VT_ERROR; }
    int operator()(const EXECUTE_CR&) const { return IDS_SCRIPT_CR_ERROR; }
    int operator()(const EXECUTE_M&) const { return IDS_SCRIPT_M_ERROR; }
    int operator()(const EXECUTE_DL&) const { return IDS_SCRIPT_DL_ERROR; }
    int operator()(const EXECUTE_CF&) const { return IDS_SCRIPT_CF_ERROR; }
    int operator()(const SCRIPT_WRITE&) const { return IDS_SCRIPT_WRITE_ERROR; }
  };
  return {"\nCan not execute", std::visit(Visitor{}, error.Record()), code};
}

namespace {

template <typename Record>
[[noreturn]] void Fail(Record& r, int code) {
  r.code = static_cast<std::uint32_t>(code);
  throw ScriptCommandError(r);
}

int RunText(std::string_view text, int depth);

// ---------------------------------------------------------------------------
// /VT

struct OptionBit {
  std::uint32_t flag;
  std::uint16_t bit;
};
constexpr std::array<OptionBit, 5> kVtOptionBits = {{
    {VT_FLOPPY, OPT_FLOPPY},
    {VT_VIRUS_CHECK, OPT_VIRUS_CHECK},
    {VT_LILO, OPT_LILO},
    {VT_OLD_MBR, OPT_OLD_MBR},
    {VT_HIDE_PRIMARIES, OPT_HIDE_PRIMARIES},
}};

// Whether clearing a drive that could not be cleared leaves a boot menu of
// ours behind; a foreign or unusable drive with nothing stored was simply
// left alone, as it must be.
bool HasSomethingToClear(const DRIVE_BLOCK& block) {
  return MayWriteArea(block) || StoredItemCount(block.menu) > 0 || HideRecordCount(block.settings) > 0;
}

void ClearAllMenus(EXECUTE_VT& r) {
  bool failed = false;
  for (DRIVE_BLOCK& block : g_DriveBlocks) {
    if (!block.IsPresent()) continue;
    bool needed = HasSomethingToClear(block);
    if (!ClearConfiguration(block) && needed) failed = true;
  }
  RestoreAllConfigurations();
  if (failed) Fail(r, SCRIPT_DISK_OPERATION_FAILED);
}

void ExecuteVt(EXECUTE_VT& r) {
  bool all = r.drive == VT_ALL_DRIVES;
  std::size_t first = all ? 0 : r.drive;
  std::size_t last = all ? BIOS_DRIVE_COUNT - 1 : r.drive;
  if (r.flags & VT_CLEAR) ClearAllMenus(r);
  for (std::size_t d = first; d <= last; ++d) {
    DRIVE_BLOCK& block = g_DriveBlocks[d];
    bool present = block.IsPresent();
    if (!all && !present) Fail(r, SCRIPT_DRIVE_ABSENT);
    if (r.flags & VT_QUERY) Fail(r, present && IsVantorInstalled(block) ? SCRIPT_INSTALLED : SCRIPT_NOT_INSTALLED);
    if (!present) continue;
    // Each of these writes at once; one that fails or is refused ends the
    // script, so that a drive left as it was is never reported as changed.
    if ((r.flags & VT_USE_COUNT_UP) && IncrementUseCount(block) != RWD_SUCCESS)
      Fail(r, SCRIPT_DISK_OPERATION_FAILED);
    if ((r.flags & VT_USE_COUNT_DOWN) && DecrementUseCount(block) != RWD_SUCCESS)
      Fail(r, SCRIPT_DISK_OPERATION_FAILED);
    if ((r.flags & VT_REMOVE) && IsVantorInstalled(block) && RestoreOldMbr(block) != 1)
      Fail(r, SCRIPT_DISK_OPERATION_FAILED);
    if ((r.flags & VT_INSTALL) && !IsVantorInstalled(block) && InstallVantor(block) != INSTALL_DONE)
      Fail(r, SCRIPT_DISK_OPERATION_FAILED);
    for (const OptionBit& o : kVtOptionBits) {
      if (!(r.flags & o.flag)) continue;
      if (r.values & o.bit) {
        block.options |= o.bit;
      } else {
        block.options = static_cast<std::uint16_t>(block.options & ~o.bit);
      }
    }
    if (r.flags & VT_TIMEOUT)
      block.timeout = r.seconds == VT_NO_TIMEOUT_SECONDS ? NO_TIMEOUT : TimeoutSecondsToTicks(r.seconds);
    if (r.flags & VT_NO_DEFAULT) {
      block.defaultKey = 0;
      block.defaultStart = 0;
    }
  }
}

// ---------------------------------------------------------------------------
// /CF

void ExecuteCf(EXECUTE_CF& r, int depth) {
  // A file that names itself, directly or through others, would nest without end.
  if (depth + 1 > MAX_SCRIPT_FILE_DEPTH) Fail(r, SCRIPT_FILE_FAILED);
  platform::File file = platform::File::Open(FieldText(r.fileName), platform::FileAccess::Read,
                                             platform::FileDisposition::OpenExisting);
  if (!file) Fail(r, SCRIPT_FILE_FAILED);
  std::vector<std::uint8_t> bytes(MAX_SCRIPT_FILE_BYTES);
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t n = 0;
    if (!file.Read(platform::Bytes(bytes).subspan(done), n) || n == 0) break;
    done += n;
  }
  std::string text(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(done));
  RunText(text, depth + 1);
  file.Close();
}

// ---------------------------------------------------------------------------
// The run

enum class Command { Vt, Cr, M, Dl, Cf, Log };
struct CommandWord {
  std::string_view word;
  Command command;
  std::string_view logLine;
};
constexpr std::array<CommandWord, 6> kCommands = {{
    {"vt", Command::Vt, "/VT\n"},
    {"cr", Command::Cr, "/CR\n"},
    {"m", Command::M, "/M\n"},
    {"dl", Command::Dl, "/DL\n"},
    {"cf", Command::Cf, "/CF\n"},
    {"log", Command::Log, ""},
}};

bool EqualsNoCase(std::string_view a, std::string_view lower) {
  return a.size() == lower.size() && std::equal(a.begin(), a.end(), lower.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? static_cast<char>(x - 'A' + 'a') : x) == y;
         });
}

bool SameValues(const DriveBlockValues& a, const DriveBlockValues& b) {
  return a.menu == b.menu && a.settings == b.settings && a.options == b.options && a.timeout == b.timeout &&
         a.setupPassword == b.setupPassword && a.defaultKey == b.defaultKey && a.defaultStart == b.defaultStart &&
         a.bootSectors == b.bootSectors;
}

// The end of every run: the configuration of every present drive, and on the
// drives that carry Vantor the fields its loader reads. A drive that cannot
// be written is left as it is; that fails the script only when the drive was
// to change (or a write to a writable drive failed), not because a foreign
// drive is refused as always.
void WriteResult(bool commands, const std::array<DriveBlockValues, BIOS_DRIVE_COUNT>& before) {
  DropAllNoEffectHideRecords();
  std::optional<SCRIPT_WRITE> failure;
  std::array<bool, BIOS_DRIVE_COUNT> written{};
  for (DRIVE_BLOCK& block : g_DriveBlocks)
    if (block.IsPresent()) written[block.index] = WriteAreaBlocks(block) == RWD_SUCCESS;
  for (DRIVE_BLOCK& block : g_DriveBlocks) {
    if (!block.IsPresent()) continue;
    std::size_t d = block.index;
    // The loader's fields follow only blocks that reached the drive whole:
    // after a failed write nothing more goes to that drive.
    if (written[d] && IsVantorInstalled(block) && InstallVantor(block) != INSTALL_DONE) written[d] = false;
    if (!written[d] && !failure && (MayWriteArea(block) || !SameValues(block.Working(), before[d])))
      failure = SCRIPT_WRITE{static_cast<std::uint8_t>(d), SCRIPT_WRITE_FAILED};
  }
  // Without a command this is the start of the window, which reports for itself.
  if (failure && commands) throw ScriptCommandError(*failure);
}

int RunText(std::string_view text, int depth) {
  // The text ends at its first zero byte, as a command line does.
  text = text.substr(0, text.find('\0'));
  RestoreAllConfigurations();
  std::array<DriveBlockValues, BIOS_DRIVE_COUNT> before;
  for (std::size_t d = 0; d < BIOS_DRIVE_COUNT; ++d) before[d] = g_DriveBlocks[d].Working();

  bool commands = false;
  std::size_t from = 0;
  for (;;) {
    std::size_t slash = text.find('/', from);
    if (slash == std::string_view::npos) break;
    std::size_t word = slash + 1;
    std::size_t end = word;
    while (end < text.size() && !IsScriptSpace(text[end])) ++end;
    auto row = std::find_if(kCommands.begin(), kCommands.end(),
                            [&](const CommandWord& c) { return EqualsNoCase(text.substr(word, end - word), c.word); });
    if (row == kCommands.end()) ScriptCursor(text, word).Fail();
    commands = true;
    WriteScriptLog(row->logLine);
    ScriptCursor p(text, end);
    switch (row->command) {
      case Command::Vt: {
        EXECUTE_VT r = ParseVtCommand(p);
        ExecuteVt(r);
        break;
      }
      case Command::Cr: {
        EXECUTE_CR r = ParseCrCommand(p);
        ExecuteCr(r);
        break;
      }
      case Command::M: {
        EXECUTE_M r = ParseMCommand(p);
        ExecuteM(r);
        break;
      }
      case Command::Dl: {
        EXECUTE_DL r = ParseDlCommand(p);
        ExecuteDl(r);
        break;
      }
      case Command::Cf: {
        EXECUTE_CF r = ParseCfCommand(p);
        ExecuteCf(r, depth);
        break;
      }
      case Command::Log:
        break;
    }
    // A '/' inside this command's texts starts the next command.
    from = word;
  }
  WriteResult(commands, before);
  return commands ? 1 : 0;
}

}  // namespace

int RunScript(std::string_view text) { return RunText(text, 0); }

ScriptOutcome RunCommandLineScript(std::string_view text, const std::function<void(int messageId)>& show) {
  ScriptOutcome outcome;
  std::optional<ScriptFailure> failure;
  try {
    outcome.commands = RunScript(text);
    return outcome;
  } catch (const ScriptParseError& e) {
    failure = DescribeScriptFailure(e);
  } catch (const ScriptCommandError& e) {
    failure = DescribeScriptFailure(e);
  }
  outcome.commands = 1;
  outcome.exitCode = failure->exitCode;
  WriteScriptLog(failure->logText);
  if (failure->messageId != 0 && show) show(failure->messageId);
  return outcome;
}

}  // namespace vtsetup
