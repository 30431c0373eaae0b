// SHFormatDrive for diskette images: the dialog, and the format it starts.

#include <fstream>
#include <iterator>

#include "platform/core/error.h"
#include "platform/core/path.h"
#include "platform/fat.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/ui/shell_format.h"
#include "platform/ui/backend.h"

namespace platform {
namespace {

using ui::ControlKind;

constexpr const char* kComplete = "Format Complete.";
constexpr const char* kUnable = "Windows was unable to complete the format.";
constexpr const char* kProtected = "This disk is write-protected.";
constexpr const char* kNoDisk = "There is no disk in the drive. Insert a disk, and then try again.";
constexpr const char* kNoSystemFiles = "The system files could not be found.";
constexpr const char* kBadLabel = "The volume label is not valid. Please enter a valid volume label.";

struct CapacityRow {
  const char* text;
  DisketteGeometry geometry;
};
// The row number is also the list index in the Capacity box: Init selects 1 for a 720KB diskette
// and Start maps 1 back to that row. A new or moved row needs both methods changed.
constexpr CapacityRow kCapacities[] = {
    {"3.5\", 1.44MB, 512 bytes/sector", kDiskette144},
    {"3.5\", 720KB, 512 bytes/sector", kDiskette720},
};

// The files a system diskette gets, in the order they go on it.
struct SystemFileRow {
  const char* name;
  std::uint32_t attributes;
  // A missing required file makes the whole load fail; an optional one is left out.
  bool required;
};
constexpr std::uint32_t kHiddenSystemReadOnly = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY;
constexpr SystemFileRow kSystemFiles[] = {
    {"IO.SYS", kHiddenSystemReadOnly, true},
    {"MSDOS.SYS", kHiddenSystemReadOnly, true},
    {"COMMAND.COM", FILE_ATTRIBUTE_ARCHIVE, true},
    {"DRVSPACE.BIN", kHiddenSystemReadOnly, false},
};

// Reads the system files into memory from the host folder set under "format", "systemfiles".
// Returns nothing when the setting is absent or empty, or when a required file is not found.
std::optional<std::vector<FormatOptions::File>> LoadSystemFiles() {
  auto folder = Machine::Current().Value("format", "systemfiles");
  if (!folder || folder->empty()) return std::nullopt;
  std::filesystem::path base = Machine::Current().ResolveHostPath(*folder);
  std::vector<FormatOptions::File> files;
  for (const auto& row : kSystemFiles) {
    std::filesystem::path found;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception, and the first required file then counts as missing. Names are compared without
    // case, so "io.sys" on the host serves as IO.SYS.
    for (const auto& entry : std::filesystem::directory_iterator(base, ec))
      if (EqualsNoCase(entry.path().filename().string(), row.name)) found = entry.path();
    if (found.empty()) {
      if (row.required) return std::nullopt;
      continue;
    }
    std::ifstream in(found, std::ios::binary);
    // The file takes its name and attributes from the table, not from the host's copy.
    files.push_back({row.name, std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}), row.attributes});
  }
  return files;
}

// The system family changes only the wording of the Quick button and whether SystemOnly is
// visible. SystemOnly exists in both cases because Start reads it. The control names are the keys
// by which FormatDialog finds them.
ui::WindowSpec FormatSpec(char letter, bool nt) {
  ui::WindowSpec s;
  s.kind = ui::WindowKind::Dialog;
  s.name = "SHFormatDrive";
  s.caption = std::string("Format Floppy (") + letter + ":)";
  s.clientSize = {190, 176};
  s.controls = {
      {.kind = ControlKind::Label, .caption = "Ca&pacity:", .rect = {7, 7, 176, 8}},
      {.kind = ControlKind::ComboBox, .name = "Capacity", .rect = {7, 17, 176, 60}, .style = ui::style::kDropDownList},
      {.kind = ControlKind::Label, .caption = "Volume &label:", .rect = {7, 36, 176, 8}},
      {.kind = ControlKind::TextBox, .name = "VolumeLabel", .rect = {7, 46, 176, 13}, .maxLength = 11},
      {.kind = ControlKind::GroupBox, .caption = "Format options", .rect = {7, 66, 176, 76}},
      {.kind = ControlKind::RadioButton,
       .name = "Quick",
       .caption = nt ? "&Quick Format" : "&Quick (erase)",
       .rect = {14, 78, 160, 10},
       .style = ui::style::kGroup},
      {.kind = ControlKind::RadioButton, .name = "Full", .caption = "&Full", .rect = {14, 90, 160, 10}},
      {.kind = ControlKind::RadioButton,
       .name = "SystemOnly",
       .caption = "Copy system files &only",
       .rect = {14, 102, 160, 10},
       .visible = !nt},
      {.kind = ControlKind::CheckBox,
       .name = "SystemFiles",
       .caption = "Copy &system files",
       .rect = {14, 120, 160, 10},
       .style = ui::style::kGroup},
      {.kind = ControlKind::CommandButton,
       .name = "Start",
       .id = ui::IDOK,
       .caption = "&Start",
       .rect = {40, 152, 68, 14},
       .style = ui::style::kDefault},
      {.kind = ControlKind::CommandButton,
       .name = "Close",
       .id = ui::IDCANCEL,
       .caption = "&Close",
       .rect = {115, 152, 68, 14},
       .style = ui::style::kCancel},
  };
  return s;
}

// Runs the dialog modally and keeps the outcome in result_. Start does not end the dialog, so the
// user can try again or format another diskette; Run returns the outcome of the last attempt.
class FormatDialog {
 public:
  FormatDialog(const ui::Window* owner, char letter, unsigned options, bool nt)
      : letter_(letter), options_(options), nt_(nt), window_(FormatSpec(letter, nt)) {
    window_.SetOwner(const_cast<ui::Window*>(owner));
    window_.On(ui::Event::Load, [this](ui::EventArgs&) { Init(); });
    window_.OnCommand(ui::IDOK, [this] { Start(); });
    window_.OnCommand(ui::IDCANCEL, [this] { window_.EndModal(ui::IDCANCEL); });
  }

  std::uint32_t Run() {
    window_.RunModal();
    return result_;
  }

 private:
  void Init() {
    auto& capacity = window_.Get<ui::ComboBox>("Capacity");
    for (const auto& row : kCapacities) capacity.AddItem(row.text);
    auto status = GetDisketteStatus(letter_);
    int chosen = 0;
    // A 720KB diskette preselects its own row. Any other geometry, or no status at all, leaves the
    // 1.44MB row selected.
    if (status && status->geometry == kDiskette720) chosen = 1;
    capacity.SetListIndex(chosen);
    const char* type;
    // The full option works the other way round on NT: there it selects Quick, and its absence
    // selects Full. On the other family it selects Full, unless the system-only option is set,
    // which wins over it.
    if (nt_)
      type = (options_ & SHFMT_OPT_FULL) ? "Quick" : "Full";
    else
      type = (options_ & SHFMT_OPT_SYSONLY) ? "SystemOnly" : (options_ & SHFMT_OPT_FULL) ? "Full" : "Quick";
    window_.Get<ui::RadioButton>(type).SetValue(true);
  }

  void Say(const char* text, unsigned icon) { ui::MessageBox(&window_, text, window_.Caption(), ui::MB_OK | icon); }

  void Start() {
    FormatOptions o;
    int capacity = window_.Get<ui::ComboBox>("Capacity").ListIndex();
    // Every index but 1, including that of an empty selection, falls back to the first row, so the
    // table is never read out of range.
    o.geometry = kCapacities[capacity == 1 ? 1 : 0].geometry;
    // The label is not checked here. A bad one shows up as ERROR_INVALID_NAME after the format
    // fails, and gets its own message below.
    o.label = window_.At("VolumeLabel").Text();
    o.full = window_.Get<ui::RadioButton>("Full").Value();
    bool systemOnly = window_.Get<ui::RadioButton>("SystemOnly").Value();
    // The files are loaded before anything is written, so when they are missing the diskette stays
    // as it was.
    if (systemOnly || window_.Get<ui::CheckBox>("SystemFiles").Checked()) {
      auto files = LoadSystemFiles();
      if (!files) {
        result_ = SHFMT_ERROR;
        Say(kNoSystemFiles, ui::MB_ICONSTOP);
        return;
      }
      o.files = std::move(*files);
    }
    // Copying only the system files ignores the chosen capacity, label and format type. Both ways
    // report failure as false and leave the reason in the last error.
    bool ok = systemOnly ? TransferSystemFiles(o.files) : FormatDiskette(letter_, o);
    if (ok) {
      result_ = 0;
      Say(kComplete, ui::MB_ICONINFORMATION);
      return;
    }
    result_ = SHFMT_ERROR;
    // Read before any message box is shown, as further system calls could replace the error.
    switch (GetLastError()) {
      case ERROR_WRITE_PROTECT: Say(kProtected, ui::MB_ICONSTOP); break;
      case ERROR_NOT_READY: Say(kNoDisk, ui::MB_ICONSTOP); break;
      case ERROR_INVALID_NAME: Say(kBadLabel, ui::MB_ICONSTOP); break;
      default: Say(kUnable, ui::MB_ICONSTOP); break;
    }
  }

  // "Copy system files only": onto the diskette as it is, through its file system.
  bool TransferSystemFiles(const std::vector<FormatOptions::File>& files) {
    std::string root = std::string(1, letter_) + ":\\";
    for (const auto& f : files) {
      std::string path = root + f.name;
      // An earlier copy may be hidden, system or read-only, and CreateAlways would fail on it. The
      // result is ignored because the file need not exist yet.
      SetFileAttributes(path, FILE_ATTRIBUTE_NORMAL);
      File out = File::Open(path, FileAccess::Write, FileDisposition::CreateAlways);
      // The first failure ends the copy; files already written stay on the diskette.
      if (!out || !out.WriteAll(f.contents)) return false;
      out.Close();
      // Set last, since a read-only file could not be opened for writing.
      if (!SetFileAttributes(path, f.attributes)) return false;
    }
    return true;
  }

  char letter_;
  unsigned options_;
  bool nt_;
  ui::Window window_;
  // Stays at this value when the user closes the dialog without pressing Start.
  std::uint32_t result_ = SHFMT_CANCEL;
};

}  // namespace

std::uint32_t SHFormatDrive(const ui::Window* owner, unsigned drive, unsigned formatId, unsigned options) {
  (void)formatId;  // only the default format exists for diskettes
  // Drive 0 is A and 25 is Z; higher numbers have no letter.
  if (drive > 25) return SHFMT_NOFORMAT;
  char letter = static_cast<char>('A' + drive);
  // Without a diskette status the call ends before any dialog appears.
  if (!GetDisketteStatus(letter)) return SHFMT_NOFORMAT;
  FormatDialog dialog(owner, letter, options, Machine::Current().Os().family == OsFamily::NT);
  return dialog.Run();
}

}  // namespace platform
