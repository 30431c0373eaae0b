#include "script.h"

#include <algorithm>
#include <array>
#include <string>
#include <variant>
#include <vector>

#include "config_merge.h"
#include "drive_block.h"
#include "hide_records.h"
#include "platform/code_page.h"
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

namespace {

// "\nDrives written: 0, 1" for the drives of the mask; empty for none.
std::string DrivesWrittenText(std::uint8_t mask) {
  std::string text;
  for (std::size_t d = 0; d < BIOS_DRIVE_COUNT; ++d) {
    if (!(mask & (1u << d))) continue;
    text += text.empty() ? "\nDrives written: " : ", ";
    text += static_cast<char>('0' + d);
  }
  return text;
}

}  // namespace

ScriptFailure DescribeScriptFailure(const ScriptParseError& error) {
  return {"\nParse error at position:\n" + error.Shown() + (error.Detail().empty() ? "" : "\n" + error.Detail()) +
              DrivesWrittenText(error.DrivesWritten()),
          IDS_SCRIPT_PARSE_ERROR, SCRIPT_PARSE_ERROR};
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
  std::string log = "\nCan not execute";
  if (!error.Detail().empty()) log += "\n" + error.Detail();
  log += DrivesWrittenText(error.DrivesWritten());
  return {log, std::visit(Visitor{}, error.Record()), code};
}

namespace {

template <typename Record>
[[noreturn]] void Fail(Record& r, int code) {
  r.code = static_cast<std::uint32_t>(code);
  throw ScriptCommandError(r);
}

// What the whole run, with the runs of its script files, shares.
struct RunState {
  std::array<std::uint64_t, BIOS_DRIVE_COUNT> writesAtStart{};
  std::array<bool, BIOS_DRIVE_COUNT> told{};

  RunState() {
    for (std::size_t d = 0; d < BIOS_DRIVE_COUNT; ++d) writesAtStart[d] = WritesDone(FIRST_BIOS_DRIVE + d);
  }
  std::uint8_t DrivesWritten() const {
    std::uint8_t mask = 0;
    for (std::size_t d = 0; d < BIOS_DRIVE_COUNT; ++d)
      if (WritesDone(FIRST_BIOS_DRIVE + d) != writesAtStart[d]) mask |= static_cast<std::uint8_t>(1u << d);
    return mask;
  }
  // The log says once per run why a drive the run leaves alone is not written.
  void TellRefusal(const DRIVE_BLOCK& block) {
    std::string text = AreaRefusalText(block);
    if (text.empty() || told[block.index]) return;
    told[block.index] = true;
    WriteScriptLog(text + "\n");
  }
};

int RunText(std::string_view text, int depth, RunState& state);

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

// "Drive 0 could not be written", with the reason when a write went wrong.
std::string NotWrittenText(const DRIVE_BLOCK& block) {
  std::string text = "Drive " + std::to_string(block.index) + " could not be written";
  if (block.lastWriteFailure) text += ": " + AreaWriteFailureText(*block.lastWriteFailure);
  return text;
}

void ClearAllMenus(EXECUTE_VT& r, RunState& state) {
  bool failed = false;
  std::string detail;
  for (DRIVE_BLOCK& block : g_DriveBlocks) {
    if (!block.IsPresent()) continue;
    bool needed = HasSomethingToClear(block);
    block.lastWriteFailure.reset();
    if (!ClearConfiguration(block) && needed) {
      state.TellRefusal(block);
      if (!failed && MayWriteArea(block) && block.lastWriteFailure) detail = NotWrittenText(block);
      failed = true;
    }
  }
  RestoreAllConfigurations();
  if (!failed) return;
  r.code = SCRIPT_DISK_OPERATION_FAILED;
  ScriptCommandError error(r);
  error.SetDetail(detail);
  throw error;
}

// An operation on the drive that writes at once failed or was refused. A
// refusal is told once per run; a write that went wrong is named with the
// failure.
[[noreturn]] void FailOnDrive(EXECUTE_VT& r, const DRIVE_BLOCK& block, RunState& state) {
  state.TellRefusal(block);
  r.code = SCRIPT_DISK_OPERATION_FAILED;
  ScriptCommandError error(r);
  if (MayWriteArea(block) && block.lastWriteFailure) error.SetDetail(NotWrittenText(block));
  throw error;
}

void ExecuteVt(EXECUTE_VT& r, RunState& state) {
  bool all = r.drive == VT_ALL_DRIVES;
  std::size_t first = all ? 0 : r.drive;
  std::size_t last = all ? BIOS_DRIVE_COUNT - 1 : r.drive;
  if (r.flags & VT_CLEAR) ClearAllMenus(r, state);
  for (std::size_t d = first; d <= last; ++d) {
    DRIVE_BLOCK& block = g_DriveBlocks[d];
    bool present = block.IsPresent();
    if (!all && !present) Fail(r, SCRIPT_DRIVE_ABSENT);
    if (r.flags & VT_QUERY) Fail(r, present && IsVantorInstalled(block) ? SCRIPT_INSTALLED : SCRIPT_NOT_INSTALLED);
    if (!present) continue;
    block.lastWriteFailure.reset();
    // Each of these writes at once; one that fails or is refused ends the
    // script, so that a drive left as it was is never reported as changed.
    if ((r.flags & VT_USE_COUNT_UP) && IncrementUseCount(block) != RWD_SUCCESS) FailOnDrive(r, block, state);
    if ((r.flags & VT_USE_COUNT_DOWN) && DecrementUseCount(block) != RWD_SUCCESS) FailOnDrive(r, block, state);
    if ((r.flags & VT_REMOVE) && IsVantorInstalled(block) && RestoreOldMbr(block) != 1) FailOnDrive(r, block, state);
    if ((r.flags & VT_INSTALL) && !IsVantorInstalled(block) && InstallVantor(block) != INSTALL_DONE)
      FailOnDrive(r, block, state);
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

template <typename Byte>
void WipeBytes(Byte* data, std::size_t size) {
  volatile Byte* p = data;
  for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

void ExecuteCf(EXECUTE_CF& r, int depth, RunState& state) {
  // A file that names itself, directly or through others, would nest without end.
  if (depth + 1 > MAX_SCRIPT_FILE_DEPTH) Fail(r, SCRIPT_FILE_FAILED);
  std::string_view name = FieldText(r.fileName);
  platform::File file = platform::File::Open(name, platform::FileAccess::Read, platform::FileDisposition::OpenExisting);
  if (!file) Fail(r, SCRIPT_FILE_FAILED);
  // One byte more than is taken tells a file that is too long; its commands
  // past the limit would otherwise be lost without a word.
  std::vector<std::uint8_t> bytes(MAX_SCRIPT_FILE_BYTES + 1);
  std::string text, utf8;
  // The file may hold passwords: what was read of it is wiped however the run ends.
  struct Wiper {
    std::vector<std::uint8_t>& bytes;
    std::string& text;
    std::string& utf8;
    ~Wiper() {
      WipeBytes(bytes.data(), bytes.size());
      WipeBytes(text.data(), text.size());
      WipeBytes(utf8.data(), utf8.size());
    }
  } wiper{bytes, text, utf8};
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t n = 0;
    if (!file.Read(platform::Bytes(bytes).subspan(done), n)) {
      WriteScriptLog("Script file " + std::string(name) + " cannot be read.\n");
      Fail(r, SCRIPT_FILE_FAILED);
    }
    if (n == 0) break;
    done += n;
  }
  if (done > MAX_SCRIPT_FILE_BYTES) {
    WriteScriptLog("Script file " + std::string(name) + " is longer than " + std::to_string(MAX_SCRIPT_FILE_BYTES) +
                   " bytes.\n");
    Fail(r, SCRIPT_FILE_FAILED);
  }
  // A zero byte would end the text there and drop the commands after it.
  text.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(done));
  if (text.find('\0') != std::string::npos) {
    WriteScriptLog("Script file " + std::string(name) + " holds a zero byte.\n");
    Fail(r, SCRIPT_FILE_FAILED);
  }
  // A script file is text in the machine's code page, as an editor saved it;
  // its commands are read as the command line's are, in UTF-8.
  utf8 = platform::FromAnsi(text);
  RunText(utf8, depth + 1, state);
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

using ParsedRecord = std::variant<std::monostate, EXECUTE_VT, EXECUTE_CR, EXECUTE_M, EXECUTE_DL, EXECUTE_CF>;
struct ParsedCommand {
  const CommandWord* word;
  ParsedRecord record;
};

// The commands of one text, parsed before any runs. The passwords of commands
// that never run are wiped with the list.
class ParsedScript {
 public:
  ParsedScript() = default;
  ParsedScript(const ParsedScript&) = delete;
  ParsedScript& operator=(const ParsedScript&) = delete;
  ~ParsedScript() {
    for (ParsedCommand& c : commands) {
      if (auto* cr = std::get_if<EXECUTE_CR>(&c.record)) WipePasswords(*cr);
      if (auto* m = std::get_if<EXECUTE_M>(&c.record)) WipePasswords(*m);
    }
  }
  // Reserved up front, so that adding a command never moves the records
  // (and their passwords) to new memory.
  std::vector<ParsedCommand> commands;
};

// Into the command's own record: a password is read into the one place that
// is wiped, also when the parse stops inside the command.
void ParseOptions(Command command, ScriptCursor& p, ParsedRecord& record) {
  switch (command) {
    case Command::Vt: record = ParseVtCommand(p); return;
    case Command::Cr: ParseCrCommand(p, record.emplace<EXECUTE_CR>()); return;
    case Command::M: ParseMCommand(p, record.emplace<EXECUTE_M>()); return;
    case Command::Dl: record = ParseDlCommand(p); return;
    case Command::Cf: record = ParseCfCommand(p); return;
    case Command::Log: return;
  }
}

// On a parse error the log gets what a run that parsed and ran command after
// command would have written before it stopped: the name of each command up
// to the one that does not parse.
void ParseWholeText(std::string_view text, ParsedScript& out) {
  // Every command starts at a '/'.
  out.commands.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '/')));
  std::size_t from = 0;
  try {
    for (;;) {
      std::size_t slash = text.find('/', from);
      if (slash == std::string_view::npos) break;
      std::size_t word = slash + 1;
      std::size_t end = word;
      while (end < text.size() && !IsScriptSpace(text[end])) ++end;
      auto row = std::find_if(kCommands.begin(), kCommands.end(), [&](const CommandWord& c) {
        return EqualsNoCase(text.substr(word, end - word), c.word);
      });
      if (row == kCommands.end()) ScriptCursor(text, word).Fail();
      out.commands.push_back({&*row, std::monostate{}});
      ScriptCursor p(text, end);
      ParseOptions(row->command, p, out.commands.back().record);
      // A '/' inside this command's texts starts the next command.
      from = word;
    }
  } catch (const ScriptParseError&) {
    for (const ParsedCommand& c : out.commands) WriteScriptLog(c.word->logLine);
    throw;
  }
}

// The meaningful contents of a drive block at the start of a run, as its
// write at the end would compare: records that change nothing are dropped
// before every write.
DriveBlockValues AsWritten(const DriveBlockValues& values) {
  DRIVE_BLOCK block;
  block.Working() = values;
  DropNoEffectHideRecords(block);
  return block.Working();
}

// The end of every run: the configuration of every present drive, and on the
// drives that carry Vantor the fields its loader reads. A drive that is never
// written (another program's data, write-protected, a read failed) is left
// as it is and fails the run only when the run changed it; a write that went
// wrong on a drive that may be written always does.
void WriteResult(bool commands, const std::array<DriveBlockValues, BIOS_DRIVE_COUNT>& before, RunState& state) {
  std::optional<SCRIPT_WRITE> failure;
  std::string detail;
  for (DRIVE_BLOCK& block : g_DriveBlocks) block.lastWriteFailure.reset();
  std::array<bool, BIOS_DRIVE_COUNT> written = WriteAllDrives();
  for (DRIVE_BLOCK& block : g_DriveBlocks) {
    if (!block.IsPresent()) continue;
    std::size_t d = block.index;
    if (written[d]) continue;
    bool refused = !MayWriteArea(block);
    if (refused) state.TellRefusal(block);
    if (!failure && (!refused || AreaValuesDiffer(block.Working(), before[d]))) {
      failure = SCRIPT_WRITE{static_cast<std::uint8_t>(d), SCRIPT_WRITE_FAILED};
      detail = NotWrittenText(block);
    }
  }
  // Without a command this is the start of the window, which reports for itself.
  if (failure && commands) {
    ScriptCommandError error(*failure);
    error.SetDetail(detail);
    throw error;
  }
}

void Execute(ParsedCommand& c, int depth, RunState& state) {
  struct Visitor {
    int depth;
    RunState& state;
    void operator()(std::monostate) const {}
    void operator()(EXECUTE_VT& r) const { ExecuteVt(r, state); }
    void operator()(EXECUTE_CR& r) const { ExecuteCr(r); }
    void operator()(EXECUTE_M& r) const { ExecuteM(r); }
    void operator()(EXECUTE_DL& r) const { ExecuteDl(r); }
    void operator()(EXECUTE_CF& r) const { ExecuteCf(r, depth, state); }
  };
  std::visit(Visitor{depth, state}, c.record);
}

int RunText(std::string_view text, int depth, RunState& state) {
  // The text ends at its first zero byte, as a command line does.
  text = text.substr(0, text.find('\0'));
  ParsedScript script;
  ParseWholeText(text, script);

  RestoreAllConfigurations();
  std::array<DriveBlockValues, BIOS_DRIVE_COUNT> before;
  for (std::size_t d = 0; d < BIOS_DRIVE_COUNT; ++d) before[d] = AsWritten(g_DriveBlocks[d].Working());
  for (ParsedCommand& c : script.commands) {
    WriteScriptLog(c.word->logLine);
    Execute(c, depth, state);
  }
  bool commands = !script.commands.empty();
  WriteResult(commands, before, state);
  return commands ? 1 : 0;
}

}  // namespace

int RunScript(std::string_view text) {
  RunState state;
  try {
    return RunText(text, 0, state);
  } catch (ScriptParseError& e) {
    e.SetDrivesWritten(state.DrivesWritten());
    throw;
  } catch (ScriptCommandError& e) {
    e.SetDrivesWritten(state.DrivesWritten());
    throw;
  }
}

bool IsScriptCommandLine(std::string_view commandLine, bool child) {
  return !child && commandLine.substr(0, commandLine.find('\0')).find('/') != std::string_view::npos;
}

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
