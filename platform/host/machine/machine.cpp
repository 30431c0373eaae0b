/*
 * Builds the description of the simulated machine from ini text and keeps the one in force.
 * ParseIni turns the text into sections, MachineLoader::Build turns those into a Machine with
 * defaults for what is absent, and Install puts it in place and resets the state derived from the
 * old one. Machine::Current finds a machine on first use if none was loaded. The environment
 * functions work on a changeable copy seeded from that machine, and WindowsPathThrough maps host
 * paths onto its drives.
 */
#include "platform/machine.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "host_internal.h"
#include "platform/code_page.h"
#include "platform/core/path.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;
using Sections = std::vector<std::pair<std::string, Entries>>;

// NetBIOS limits a computer name to 15 characters.
constexpr std::size_t kMaxComputerName = 15;
constexpr std::string_view kConfigFolderName = "win32-platform";

// Taking off '\r' as well lets files with CRLF line ends parse, since ParseIni cuts at '\n' alone.
// The result is a view into the argument.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A line of 0 means that no single line is to blame, and an empty source is named in words. A
// typical message is "machine.ini:3: expected key=value".
[[noreturn]] void Fail(const fs::path& source, int line, const std::string& what) {
  std::ostringstream out;
  out << (source.empty() ? std::string("machine description") : source.string());
  if (line > 0) out << ":" << line;
  out << ": " << what;
  throw std::runtime_error(out.str());
}

// The description's own small ini dialect: [section], key=value, ';' or '#'
// comments, names without case, one pair of surrounding quotes dropped.
Sections ParseIni(std::string_view text, const fs::path& source) {
  Sections sections;
  // The unnamed section takes the keys that come before the first header, so current has a valid
  // index from the start.
  sections.emplace_back("", Entries{});
  std::size_t current = 0;
  int lineNo = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNo;
    // Comments count at the start of a line only; a ';' after a value stays part of the value.
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']') Fail(source, lineNo, "section header without ']'");
      std::string name(Trim(line.substr(1, line.size() - 2)));
      auto it =
          std::find_if(sections.begin(), sections.end(), [&](const auto& s) { return EqualsNoCase(s.first, name); });
      // A header seen before reopens its section, so entries from both places are merged.
      if (it == sections.end()) {
        sections.emplace_back(std::move(name), Entries{});
        current = sections.size() - 1;
      } else {
        current = static_cast<std::size_t>(it - sections.begin());
      }
      continue;
    }
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) Fail(source, lineNo, "expected key=value");
    std::string key(Trim(line.substr(0, eq)));
    std::string_view value = Trim(line.substr(eq + 1));
    // The quotes go after trimming, so quoting is the way to keep blanks at the ends of a value.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    Entries& entries = sections[current].second;
    // A repeated key keeps its first place and spelling but takes the last value.
    auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return EqualsNoCase(e.first, key); });
    if (it == entries.end())
      entries.emplace_back(std::move(key), std::string(value));
    else
      it->second = std::string(value);
  }
  return sections;
}

// The pointer leads into sections and holds only as long as that vector lives unchanged. Null
// means no such section, which differs from an empty one.
const Entries* FindSection(const Sections& sections, std::string_view name) {
  for (const auto& s : sections)
    if (EqualsNoCase(s.first, name)) return &s.second;
  return nullptr;
}

std::optional<std::string> FindValue(const Sections& sections, std::string_view section, std::string_view key) {
  if (const Entries* entries = FindSection(sections, section))
    for (const auto& e : *entries)
      if (EqualsNoCase(e.first, key)) return e.second;
  return std::nullopt;
}

template <typename T>
T ParseNumber(std::string_view text, const fs::path& source, std::string_view what) {
  T value{};
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed, so "12x", an empty value and one too large for T all fail
  // instead of giving a partial number.
  if (ec != std::errc() || ptr != text.data() + text.size() || text.empty())
    Fail(source, 0, std::string(what) + ": not a number: \"" + std::string(text) + "\"");
  return value;
}

void SetEnv(Entries& env, std::string_view name, std::string value) {
  for (auto& e : env)
    if (EqualsNoCase(e.first, name)) {
      e.second = std::move(value);
      return;
    }
  env.emplace_back(std::string(name), std::move(value));
}

bool HasEnv(const Entries& env, std::string_view name) {
  return std::any_of(env.begin(), env.end(), [&](const auto& e) { return EqualsNoCase(e.first, name); });
}

std::string HostComputerName() {
  char buf[256] = {};
  // One byte is held back so that a truncated name still ends in zero.
  if (gethostname(buf, sizeof buf - 1) != 0 || buf[0] == 0) return "WORKSTATION";
  std::string name(buf);
  name = name.substr(0, name.find('.'));  // a domain is no part of the computer name
  // The domain goes first, then the length is cut: "media-server-room2.lan" becomes
  // "MEDIA-SERVER-RO".
  if (name.size() > kMaxComputerName) name.resize(kMaxComputerName);
  return ToUpperAscii(name);
}

// A folder of the user's as the XDG rules name it: the variable when it holds an
// absolute path, else the folder below his home.
fs::path UserFolder(const char* variable, const char* belowHome) {
  const char* xdg = std::getenv(variable);
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return xdg;
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/tmp") / belowHome;
}

fs::path DefaultRegistryFile() { return UserFolder("XDG_CONFIG_HOME", ".config") / kConfigFolderName / "registry.ini"; }

// The built-in machine's temporary folder: the user's own, in his cache folder.
fs::path DefaultUserTempFolder() { return UserFolder("XDG_CACHE_HOME", ".cache") / kConfigFolderName / "temp"; }

// A drive value: "kind:rest" when it starts with a word and a colon, else a host folder.
DriveSpec ParseDrive(char letter, std::string_view value, const fs::path& baseDir) {
  DriveSpec d;
  d.letter = letter;
  std::size_t colon = value.find(':');
  // The word needs at least two characters, so a value such as "C:data" is not read as a kind.
  // "folder:/srv/data" has the kind "folder", while "/mnt/a:b" is a plain host folder because of
  // its slashes.
  bool hasKind =
      colon != std::string_view::npos && colon >= 2 && std::all_of(value.begin(), value.begin() + colon, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
      });
  // A copy, not a view into d.argument, which is assigned below.
  std::string hostFolder(value);
  if (hasKind) {
    d.kind = ToLowerAscii(value.substr(0, colon));
    d.argument = std::string(value.substr(colon + 1));
    // Other kinds keep their argument as written, and hostPath stays unset for them.
    if (d.kind != "folder") return d;
    hostFolder = d.argument;
  }
  d.kind = "folder";
  d.argument = hostFolder;
  fs::path p(hostFolder);
  d.hostPath = (p.is_absolute() ? p : baseDir / p).lexically_normal();
  // Normalising keeps a trailing slash, so "/srv/data/" is cut to "/srv/data" here; the root "/"
  // is left alone.
  if (d.hostPath.string().size() > 1 && !d.hostPath.has_filename()) d.hostPath = d.hostPath.parent_path();
  return d;
}

}  // namespace

// FromFile, FindOwn and Machine::LoadFromText all end in Build, which throws std::runtime_error
// through Fail on a bad description. The fromFile flag decides whether the default registry and
// temporary folder lie beside the description or in the user's own folders.
struct MachineLoader {
  static std::unique_ptr<Machine> Build(const Sections& sections, const fs::path& baseDir, const fs::path& source,
                                        bool fromFile) {
    auto m = std::make_unique<Machine>();
    // Set before the registry file is worked out below, because ResolveHostPath joins relative
    // paths to it.
    m->baseDir_ = baseDir;
    m->sections_ = sections;

    // The family comes first: choosing 9x replaces the whole OsInfo, and the version, build and
    // product keys then override single fields of it.
    if (auto family = FindValue(sections, "os", "family")) {
      if (EqualsNoCase(*family, "NT")) {
        m->os_.family = OsFamily::NT;
      } else if (EqualsNoCase(*family, "9x")) {
        // A 9x machine without a version is the last of that line's common releases.
        m->os_ = OsInfo{OsFamily::Win9x, 4, 10, 2222, ""};
      } else {
        Fail(source, 0, "[os] family must be NT or 9x, not \"" + *family + "\"");
      }
    }
    if (auto version = FindValue(sections, "os", "version")) {
      std::string_view v = *version;
      // Both halves are whole numbers, not a decimal fraction: "4.10" is major 4 and minor 10, and
      // "5" alone gives minor 0. A second dot is an error, as the rest after the first must be one
      // number.
      std::size_t dot = v.find('.');
      m->os_.major = ParseNumber<unsigned>(v.substr(0, dot), source, "[os] version");
      m->os_.minor =
          dot == std::string_view::npos ? 0 : ParseNumber<unsigned>(v.substr(dot + 1), source, "[os] version");
    }
    if (auto build = FindValue(sections, "os", "build"))
      m->os_.build = ParseNumber<unsigned>(*build, source, "[os] build");
    if (auto product = FindValue(sections, "os", "product")) {
      if (!EqualsNoCase(*product, "workstation") && !EqualsNoCase(*product, "server"))
        Fail(source, 0, "[os] product must be workstation or server, not \"" + *product + "\"");
      m->os_.product = ToLowerAscii(*product);
    }

    m->computerName_ = HostComputerName();
    // A name given here is taken as written, without the shortening and upper case applied to the
    // host's name.
    if (auto name = FindValue(sections, "computer", "name"); name && !name->empty()) m->computerName_ = *name;

    // Drive Z: shows the host's root unless the description says otherwise ("Z=" removes it).
    bool zGiven = false;
    if (const Entries* drives = FindSection(sections, "drives")) {
      for (const auto& [key, value] : *drives) {
        std::string_view k = key;
        if (k.size() == 2 && k[1] == ':') k.remove_suffix(1);
        if (k.size() != 1 || !std::isalpha(static_cast<unsigned char>(k[0])))
          Fail(source, 0, "[drives] key \"" + key + "\" is not a drive letter");
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(k[0])));
        // Noted before the empty value is skipped, so that "Z=" counts as given and the default
        // drive stays away.
        if (letter == 'Z') zGiven = true;
        if (Trim(value).empty()) continue;
        m->drives_.push_back(ParseDrive(letter, value, baseDir));
      }
    }
    if (!zGiven) m->drives_.push_back(ParseDrive('Z', "/", baseDir));
    std::sort(m->drives_.begin(), m->drives_.end(),
              [](const DriveSpec& a, const DriveSpec& b) { return a.letter < b.letter; });

    if (auto file = FindValue(sections, "registry", "file"); file && !file->empty())
      m->registryFile_ = m->ResolveHostPath(*file);
    else
      // A described machine keeps its registry beside its description; only the
      // built-in machine uses the user's configuration folder.
      m->registryFile_ = fromFile ? baseDir / "registry.ini" : DefaultRegistryFile();

    if (auto w = FindValue(sections, "screen", "width"))
      m->screenWidth_ = ParseNumber<int>(*w, source, "[screen] width");
    if (auto h = FindValue(sections, "screen", "height"))
      m->screenHeight_ = ParseNumber<int>(*h, source, "[screen] height");
    if (m->screenWidth_ <= 0 || m->screenHeight_ <= 0) Fail(source, 0, "[screen] size must be positive");
    if (auto cp = FindValue(sections, "locale", "codepage")) {
      m->codePage_ = ParseNumber<unsigned>(*cp, source, "[locale] codepage");
      if (!IsKnownCodePage(m->codePage_))
        Fail(source, 0, "[locale] codepage " + *cp + " is not one of 1250, 1251, 1252, 1253, 1254, 1257");
    }

    Entries env;
    // The description's variables go in first; the defaults below fill gaps and never replace a
    // given value.
    if (const Entries* given = FindSection(sections, "environment"))
      for (const auto& [k, v] : *given) SetEnv(env, k, v);
    if (!HasEnv(env, "COMPUTERNAME")) SetEnv(env, "COMPUTERNAME", m->computerName_);
    if (m->os_.family == OsFamily::NT && !HasEnv(env, "OS")) SetEnv(env, "OS", "Windows_NT");
    if (!HasEnv(env, "TEMP") || !HasEnv(env, "TMP")) {
      // Each user has a temporary folder of his own, never the host's shared one:
      // beside a described machine (as its registry), else in the user's cache
      // folder. GetTempPath makes it, with rights for the user alone.
      fs::path userTemp = fromFile ? baseDir / "temp" : DefaultUserTempFolder();
      std::optional<std::string> temp = detail::WindowsPathThrough(m->drives_, userTemp);
      // Reached when no folder drive holds the temporary folder, for instance after "Z=". The
      // drives are sorted by now, so front() has the lowest letter.
      if (!temp) temp = m->drives_.empty() ? std::string("C:\\") : std::string(1, m->drives_.front().letter) + ":\\";
      if (!HasEnv(env, "TEMP")) SetEnv(env, "TEMP", *temp);
      if (!HasEnv(env, "TMP")) SetEnv(env, "TMP", *temp);
    }
    m->environment_ = std::move(env);
    return m;
  }

  static std::unique_ptr<Machine> FromFile(const fs::path& iniFile) {
    std::ifstream in(iniFile, std::ios::binary);
    if (!in) Fail(iniFile, 0, "cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    // Made absolute at once, so a later change of the host's current directory does not move the
    // paths relative to it.
    fs::path base = fs::absolute(iniFile).parent_path();
    return Build(ParseIni(text.str(), iniFile), base, iniFile, true);
  }

  // Tries the file named by PLATFORM_MACHINE, then machine.ini beside the executable, then the
  // built-in defaults. A file that was named or found but is unreadable or wrong throws; the
  // search does not go on to the next choice.
  static std::unique_ptr<Machine> FindOwn() {
    if (const char* named = std::getenv("PLATFORM_MACHINE"); named && *named) return FromFile(named);
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
      fs::path beside = exe.parent_path() / "machine.ini";
      if (fs::is_regular_file(beside, ec)) return FromFile(beside);
    }
    std::error_code cwdError;
    fs::path base = fs::current_path(cwdError);
    return Build(Sections{}, cwdError ? fs::path("/") : base, {}, false);
  }
};

namespace {

std::mutex g_machineMutex;
std::unique_ptr<Machine> g_machine;
// Replaced machines stay alive: a caller may still hold a reference from Current().
std::vector<std::unique_ptr<Machine>> g_retired;

// The new machine is complete before it gets here, so a description that fails to load leaves the
// current one in force.
void Install(std::unique_ptr<Machine> m) {
  {
    std::lock_guard lock(g_machineMutex);
    if (g_machine) g_retired.push_back(std::move(g_machine));
    g_machine = std::move(m);
  }
  // Outside the machine's lock: these take their own locks and may read the machine.
  ResetVolumes();
  detail::ResetEnvironment();
  detail::ResetCurrentDirectory();
}

}  // namespace

// The search runs with g_machineMutex held, and that mutex is not recursive: nothing called from
// FindOwn may call Current(). If the search throws, g_machine stays empty and the next call tries
// again. The returned reference outlives a later Load or Reset, but goes on describing the old
// machine.
const Machine& Machine::Current() {
  std::lock_guard lock(g_machineMutex);
  if (!g_machine) g_machine = MachineLoader::FindOwn();
  return *g_machine;
}

void Machine::Load(const fs::path& iniFile) { Install(MachineLoader::FromFile(iniFile)); }

void Machine::LoadFromText(std::string_view iniText, const fs::path& baseDir) {
  // Passing true treats the text like a file lying in baseDir, so the default registry and
  // temporary folder go there.
  Install(MachineLoader::Build(ParseIni(iniText, {}), fs::absolute(baseDir), {}, true));
}

void Machine::Reset() { Install(MachineLoader::FindOwn()); }

std::optional<DriveSpec> Machine::Drive(char letter) const {
  // Stored letters are upper case already, so raising the one asked for is enough.
  char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (const DriveSpec& d : drives_)
    if (d.letter == up) return d;
  return std::nullopt;
}

fs::path Machine::ResolveHostPath(std::string_view path) const {
  fs::path p(path);
  return (p.is_absolute() ? p : baseDir_ / p).lexically_normal();
}

// Returns a copy; a missing section and an empty one look the same to the caller.
std::vector<std::pair<std::string, std::string>> Machine::Section(std::string_view section) const {
  const Entries* entries = FindSection(sections_, section);
  return entries ? *entries : Entries{};
}

std::optional<std::string> Machine::Value(std::string_view section, std::string_view key) const {
  return FindValue(sections_, section, key);
}

// ---- the process environment ----

namespace {

// Seeding takes g_machineMutex while this one is held. The order is therefore environment first,
// then machine, and taking them the other way round could deadlock.
std::mutex g_envMutex;
// A flag of its own, because an empty g_env may be the true state after variables were removed and
// must not bring the machine's values back.
bool g_envSeeded = false;
Entries g_env;

// Runs with g_envMutex held.
Entries& Env() {
  if (!g_envSeeded) {
    g_env = Machine::Current().InitialEnvironment();
    g_envSeeded = true;
  }
  return g_env;
}

}  // namespace

// Discards changes made through SetEnvironmentVariable too. Seeding waits for the next access,
// which then reads the machine in force at that time.
void detail::ResetEnvironment() {
  std::lock_guard lock(g_envMutex);
  g_envSeeded = false;
  g_env.clear();
}

std::optional<std::string> GetEnvironmentVariable(std::string_view name) {
  std::lock_guard lock(g_envMutex);
  for (const auto& [k, v] : Env())
    if (EqualsNoCase(k, name)) return v;
  return std::nullopt;
}

void SetEnvironmentVariable(std::string_view name, std::optional<std::string_view> value) {
  std::lock_guard lock(g_envMutex);
  Entries& env = Env();
  auto it = std::find_if(env.begin(), env.end(), [&](const auto& e) { return EqualsNoCase(e.first, name); });
  // No value removes the variable, whereas an empty string keeps it defined as empty.
  if (!value) {
    if (it != env.end()) env.erase(it);
  } else if (it != env.end()) {
    it->second = std::string(*value);
  } else {
    env.emplace_back(std::string(name), std::string(*value));
  }
}

// As the system does it: an undefined %NAME% stays as written, and its closing
// '%' may open the next reference; a lone '%' is kept.
std::string ExpandEnvironmentStrings(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '%') {
      out.push_back(text[i++]);
      continue;
    }
    std::size_t close = text.find('%', i + 1);
    if (close == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    std::string_view name = text.substr(i + 1, close - i - 1);
    std::optional<std::string> value = name.empty() ? std::nullopt : GetEnvironmentVariable(name);
    if (value) {
      // The inserted value is not scanned again, so a '%' inside it stays as it is.
      out.append(*value);
      i = close + 1;
    } else {
      out.push_back('%');
      out.append(name);
      // Continues at the closing '%' rather than after it. With PATH set to "p" and NO undefined,
      // "%NO%PATH%" becomes "%NOp".
      i = close;
    }
  }
  return out;
}

// ---- host paths seen through the drives ----

std::optional<std::string> detail::WindowsPathThrough(const std::vector<DriveSpec>& drives, const fs::path& hostPath) {
  std::error_code ec;
  // Links are resolved on both sides, so a folder reached through a symbolic link still matches
  // its drive. The path itself need not exist yet.
  fs::path target = fs::weakly_canonical(fs::absolute(hostPath), ec);
  if (ec) target = fs::absolute(hostPath).lexically_normal();
  const DriveSpec* best = nullptr;
  std::size_t bestDepth = 0;
  fs::path bestRoot;
  for (const DriveSpec& d : drives) {
    if (d.kind != "folder") continue;
    fs::path root = fs::weakly_canonical(d.hostPath, ec);
    if (ec) root = d.hostPath;
    // Compares whole path elements, not characters, so a root of "/srv/data" does not claim
    // "/srv/database".
    auto [rootEnd, targetIt] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    // An empty last element stands for a trailing separator of the root.
    bool holds = rootEnd == root.end() || (std::next(rootEnd) == root.end() && rootEnd->empty());
    if (!holds) continue;
    std::size_t depth = static_cast<std::size_t>(std::distance(root.begin(), root.end()));
    // The deepest root wins, and on a tie the earlier drive stays. With Z: on "/" (depth 1) and D:
    // on "/srv/data" (depth 3), "/srv/data/a/b" becomes "D:\a\b".
    if (!best || depth > bestDepth) {
      best = &d;
      bestDepth = depth;
      bestRoot = root;
    }
  }
  if (!best) return std::nullopt;
  std::string out = std::string(1, best->letter) + ":\\";
  fs::path rel = target.lexically_relative(bestRoot);
  bool first = true;
  for (const fs::path& part : rel) {
    std::string s = part.string();
    // The relative path is "." when the target is the drive's root itself; skipping it leaves
    // plain "D:\".
    if (s.empty() || s == ".") continue;
    if (!first) out.push_back('\\');
    out.append(s);
    first = false;
  }
  return out;
}

}  // namespace platform
