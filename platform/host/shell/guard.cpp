// The desktop guard's work: it listens to the program it watches and, when
// the program's end closes the line, gives back what the program left
// changed.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "platform/machine.h"
#include "platform/registry.h"
#include "guard.h"

namespace platform::shell::detail {

namespace {

// The handler only sets this flag, because little else is allowed inside a signal handler; the
// read loop of RunDesktopGuard tests it before each read.
volatile sig_atomic_t g_endAsked = 0;
extern "C" void AskToEnd(int) { g_endAsked = 1; }

// Empty fields are kept and there is at least one result, so f[0] exists even for an empty line:
// "a\t" gives "a" and "".
std::vector<std::string> Fields(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// An empty `previous` means the value did not exist before, so restoring it means deleting it.
struct ValueToRestore {
  std::optional<RegValue> previous;
};
// By registry file, root, key and value name.
using ValueKey = std::tuple<std::string, HKEY, std::string, std::string>;

// "4:01000000" gives type 4 and the bytes 01 00 00 00; without a colon the whole text is the type
// and the data is empty. A type that is no number makes stoul throw, which the command loop
// catches.
std::optional<RegValue> ParsePrevious(const std::string& text) {
  if (text == "-") return std::nullopt;
  const std::size_t colon = text.find(':');
  RegValue value;
  value.type = static_cast<DWORD>(std::stoul(text.substr(0, colon)));
  const std::string data = colon == std::string::npos ? std::string() : Unhex(text.substr(colon + 1));
  value.data.assign(data.begin(), data.end());
  return value;
}

// The file comes first in the key, so the map's order groups the values by file and each registry
// is loaded once for its whole group.
void RestoreValues(const std::map<ValueKey, ValueToRestore>& values) {
  std::string loaded;
  for (const auto& [key, value] : values) {
    const auto& [file, root, subKey, name] = key;
    if (file != loaded) {
      const std::filesystem::path path(file);
      Machine::LoadFromText("[registry]\nfile=" + path.string() + "\n", path.parent_path());
      loaded = file;
    }
    HKEY opened = 0;
    // A key that cannot be opened is skipped, so that the remaining values still get their turn.
    if (RegCreateKeyEx(root, subKey, KEY_ALL_ACCESS, &opened, nullptr) != 0) continue;
    if (value.previous) {
      RegSetValueEx(opened, name, value.previous->type, ConstBytes(value.previous->data));
    } else {
      RegDeleteValue(opened, name);
    }
    RegCloseKey(opened);
  }
}

}  // namespace

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The unsigned type keeps bytes from 0x80 up from becoming negative indexes into kDigits.
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string Unhex(std::string_view hex) {
  // Setting bit 0x20 turns 'A' to 'F' into lower case, so both cases decode: "4A" and "4a" give 4
  // * 16 + 10 = 74. An odd last digit is dropped by the loop below.
  const auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
  return out;
}

int RunDesktopGuard(int input) {
  // Asked to end (the desktop session ends): give everything back at once.
  struct sigaction ask {};
  // sa_flags stays zero, without SA_RESTART, so a signal interrupts a blocked read with EINTR and
  // the loop gets to see the flag.
  ask.sa_handler = AskToEnd;
  sigemptyset(&ask.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &ask, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  std::string display;
  std::vector<unsigned long> docks;
  std::map<ValueKey, ValueToRestore> values;
  std::string pending;
  char buffer[4096];
  while (g_endAsked == 0) {
    const ssize_t n = read(input, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    // A read may end inside a command; the unfinished rest waits in `pending` for the next one.
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      const std::vector<std::string> f = Fields(std::string_view(pending).substr(0, end));
      try {
        if (f[0] == "docks" && f.size() >= 2) {
          display = Unhex(f[1]);
          docks.clear();
          // Each window id is decimal text inside the hex: "3132" becomes "12", then 12.
          for (std::size_t i = 2; i < f.size(); ++i) docks.push_back(std::stoul(Unhex(f[i])));
        } else if (f[0] == "nodocks") {
          docks.clear();
        } else if (f[0] == "value" && f.size() == 6) {
          // ROOT is plain decimal, not hex. The right side is evaluated first, so an unreadable
          // PREVIOUS throws before an entry is made, which would otherwise count as a value to
          // delete.
          values[{Unhex(f[1]), static_cast<HKEY>(std::stoul(f[2])), Unhex(f[3]), Unhex(f[4])}] = {ParsePrevious(f[5])};
        } else if (f[0] == "novalue" && f.size() == 5) {
          values.erase({Unhex(f[1]), static_cast<HKEY>(std::stoul(f[2])), Unhex(f[3]), Unhex(f[4])});
        }
      } catch (const std::exception&) {
        // A line it cannot read changes nothing of what it keeps.
      }
    }
  }
  RestoreValues(values);
  if (!docks.empty()) MapWindows(display, docks);
  return 0;
}

}  // namespace platform::shell::detail
