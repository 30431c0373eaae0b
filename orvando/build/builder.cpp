/*
 * Builds one or two diskettes from a product's make.ini. Build empties the work folders, has
 * PrepareFiles fill them from the [file] lists, then takes each diskette through prompt, readiness
 * test, BuildDisk and VerifyDisk, going back to the prompt when a step may be tried again. The
 * steps share m_MakeIni, the work folders and the drive number. They use relative file names, so
 * the CDirKeeper at the top of a method decides which folder those names are looked up in.
 */
#include "builder.h"

#include <cstdint>
#include <iterator>

#include "build_dialogs.h"
#include "diskette.h"
#include "file_utils.h"
#include "messages.h"
#include "platform/core/path.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui/backend.h"

namespace orvando {

using namespace platform;
namespace ui = platform::ui;

CFloppyBuilder* CFloppyBuilder::Object = nullptr;

namespace {

// Indexed by product type, so the order must follow kProductVantor (0) to kProductImagingSlave
// (5). The paths are relative to the program folder.
constexpr const char* kProductFolders[] = {"..\\VT", "..\\SC", "..\\SCRD", "..\\IM", "..\\MASTER", "..\\SLAVE"};
constexpr int kProductTypes = static_cast<int>(std::size(kProductFolders));

std::string DiskSection(const char* prefix, int disk) { return Format("%s.%d", prefix, disk); }

bool Ask(std::string_view text, unsigned style, int yes) { return OvwMessageBox(text, style) == yes; }

}  // namespace

// g_WorkDir must be set before the folder names are derived from it. Both diskette folders are
// made whatever m_nDisks says, and m_DiskDir[0] stays empty so that a diskette's number is its
// index. CollectDosFiles runs here in test mode only, to set m_bDosMissing.
CFloppyBuilder::CFloppyBuilder(int type)
    : m_MakeIni(".\\make.ini", nullptr, true), m_nType(type), m_pWorkDir(&g_WorkDir) {
  if (g_WorkDir.empty()) InitWorkDir();
  m_bDosMissing = !CollectDosFiles(true);
  EmptyFolder(g_WorkDir);
  CreateFolder(g_WorkDir);
  for (int disk = 1; disk <= 2; ++disk) {
    m_DiskDir[disk] = Format("%s\\%d", g_WorkDir, disk);
    CreateFolder(m_DiskDir[disk]);
  }
}

CFloppyBuilder::~CFloppyBuilder() {
  EmptyFolder(g_WorkDir);
  DeleteFileOrFolder(m_DiskDir[2]);
  DeleteFileOrFolder(m_DiskDir[1]);
  DeleteFileOrFolder(g_WorkDir);
}

std::string CFloppyBuilder::GetProductFolder(int type) {
  return type >= 0 && type < kProductTypes ? kProductFolders[type] : "";
}

std::string CFloppyBuilder::ProductPath() const {
  std::string folder = GetProductFolder(m_nType);
  return g_ProgramFolder.empty() ? folder : AppendPath(g_ProgramFolder, folder);
}

std::string CFloppyBuilder::GetDriveRoot() const { return orvando::GetDriveRoot(m_nDrive); }

bool CFloppyBuilder::IsDriveReady() { return orvando::IsDriveReady(m_nDrive); }

bool CFloppyBuilder::CollectDosFiles(bool testOnly) {
  DosFilesRequest request{.type = m_nType,
                          .drive = m_nDrive,
                          .programFolder = g_ProgramFolder,
                          .productFolder = GetProductFolder(m_nType)};
  if (request.programFolder.empty()) request.programFolder = GetCurrentDirectory();
  return orvando::CollectDosFiles(request, testOnly);
}

bool CFloppyBuilder::Build(const std::string& title) {
  CDirKeeper inProgram(g_ProgramFolder.empty() ? nullptr : g_ProgramFolder.c_str());
  // Files of an earlier build left behind would go onto this diskette unasked.
  bool emptied = EmptyFolder(m_DiskDir[1]);
  // EmptyFolder stands left of && so that diskette 2's folder is emptied even when diskette 1's
  // failed.
  emptied = EmptyFolder(m_DiskDir[2]) && emptied;
  if (!emptied) return false;
  if (!PrepareFiles()) return false;
  for (int disk = 1; disk <= m_nDisks; ++disk) {
    for (;;) {
      if (!PromptDisk(disk, title)) return false;
      if (!IsDriveReady()) continue;
      if (!BuildDisk(disk)) {
        // A failure on diskette 1 ends the build at once. On diskette 2 the user may retry, which
        // keeps the finished diskette 1 and starts again at the prompt.
        if (disk == 1) return false;
        if (!Ask(LoadString(IDS_REBUILD_DISKETTE), ui::MB_RETRYCANCEL, ui::IDRETRY)) return false;
        continue;
      }
      // VerifyDisk has already named the missing file to the user; the diskette is rebuilt from
      // the still filled work folder.
      if (!VerifyDisk(disk)) continue;
      ShowDone(disk, title);
      break;
    }
  }
  Finalize();
  return true;
}

bool CFloppyBuilder::PromptDisk(int, const std::string& title) {
  return Ask(Format(LoadString(IDS_INSERT_DISKETTE), title), ui::MB_OKCANCEL, ui::IDOK);
}

void CFloppyBuilder::ShowDone(int disk, const std::string& title) {
  std::string label =
      disk == 1 ? Format(LoadString(IDS_BOOTABLE_LABEL), title) : Format(LoadString(IDS_DISK_LABEL), title, disk);
  OvwMessageBox(Format(LoadString(IDS_BUILT_DISKETTE), title, label), ui::MB_OK);
}

bool CFloppyBuilder::PrepareFiles() {
  CDirKeeper inProduct(ProductPath());
  SetFileAttributes("make.ini", FILE_ATTRIBUTE_NORMAL);
  std::vector<std::string> pairs;
  int lists = m_MakeIni.GetSectionPairs(pairs, "file");
  if (lists == -1) return false;
  for (int i = 0; i < lists; ++i) {
    // The pairs hold key and value in turn, so key i is at 2 * i. The key is itself a section
    // name: "extra2" copies the files of [extra2] into diskette 2's folder.
    const std::string& key = pairs[2 * static_cast<std::size_t>(i)];
    // Only diskettes 1 and 2 have work folders: any other last character fills diskette 1.
    int disk = !key.empty() && key.back() == '2' ? 2 : 1;
    m_MakeIni.CopySectionFiles(nullptr, m_DiskDir[disk], key.c_str());
  }
  return true;
}

bool CFloppyBuilder::BuildDisk(int disk) {
  CDirKeeper inProduct(ProductPath());
  std::string section = DiskSection("format", disk);
  bool system = m_MakeIni.GetBool("system", section.c_str());
  bool boot = m_MakeIni.GetBool("boot", section.c_str());
  bool full = m_MakeIni.GetBool("full", section.c_str());
  std::string label = m_MakeIni.GetString("label", section.c_str());
  const std::string& source = m_DiskDir[disk];
  std::string root = GetDriveRoot();

  if (!system || IsWindowsNT()) {
    // A diskette that is formatted and has room is used as it is; the format dialog comes only when the room test fails.
    for (;;) {
      // Formatting wipes the boot files, so they are written again on every round. HasRoomFor also
      // fails when the free space cannot be read, so that case leads to the format dialog too.
      if (!WriteBootFiles(source, label, system, boot)) return false;
      if (HasRoomFor(source, root)) return ShowCopyDialog(source, root, nullptr) == 1;
      if (!Ask(LoadString(IDS_NOT_ENOUGH_ROOM), ui::MB_OKCANCEL, ui::IDOK)) return false;
      if (!FormatDrive(m_nDrive, system, full)) return false;
    }
  }

  // Windows 9x: the system's own format puts the system files on.
  if (!Ask(LoadString(IDS_SYSTEM_FORMAT_FIRST), ui::MB_OKCANCEL, ui::IDOK)) return false;
  for (;;) {
    // Here formatting comes first and always asks for the system files. A diskette that fails
    // CheckSystemDiskette is formatted anew after two confirmations; too little room straight
    // after a format is put down to bad blocks.
    if (!FormatDrive(m_nDrive, true, full)) return false;
    if (!WriteBootFiles(source, label, system, boot)) return false;
    if (!CheckSystemDiskette(disk)) {
      if (!Ask(LoadString(IDS_NOT_SYSTEM_DISKETTE), ui::MB_OKCANCEL, ui::IDOK)) return false;
      if (!Ask(LoadString(IDS_SYSTEM_FORMAT_FIRST), ui::MB_OKCANCEL, ui::IDOK)) return false;
      continue;
    }
    if (!HasRoomFor(source, root)) {
      OvwMessageBox(LoadString(IDS_BAD_BLOCKS), ui::MB_OK);
      return false;
    }
    return ShowCopyDialog(source, root, nullptr) == 1;
  }
}

bool CFloppyBuilder::WriteBootFiles(const std::string& folder, const std::string& label, bool system, bool boot) {
  if (!IsDriveReady()) return false;
  ui::WaitCursor wait;
  // On 9x only the boot flag counts, since the system files come from the format dialog.
  if (!IsWindowsNT()) return boot ? WriteBootSector9x(m_nDrive, "boot.sec", label) : true;
  if (boot && !WriteBootSectorNT(m_nDrive, "boot.sec", label)) return false;
  if (system) {
    // The saved DOS boot sector is written last, so it is the one that stays.
    CDirKeeper inDos(GetFullPath("..\\dos"));
    // The name boot.sec now means the file in the dos folder beside the product folder, not the
    // product's own written above.
    if (!WriteBootSectorNT(m_nDrive, "boot.sec", label)) return false;
    if (!CopySystemFiles(m_nDrive, folder)) return false;
  }
  return true;
}

bool CFloppyBuilder::HasRoomFor(const std::string& folder, const std::string& driveRoot) {
  ui::WaitCursor wait;
  std::optional<DiskFreeSpace> space = GetDiskFreeSpace(driveRoot);
  if (!space) return false;
  std::uint64_t cluster = std::uint64_t{space->sectorsPerCluster} * space->bytesPerSector;
  if (cluster == 0) return false;
  FindData entry;
  FindHandle find = FindHandle::First(AppendPath(folder, "*.*"), entry);
  if (!find.IsOpen()) return false;
  std::uint64_t needed = 0;
  do {
    if (entry.name == "." || entry.name == ".." || (entry.attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    // Room is counted in whole clusters, since a file occupies its last one entirely: with
    // 512-byte clusters a 513-byte file needs (513 + 511) / 512 = 2.
    needed += (entry.size + cluster - 1) / cluster;
  } while (find.Next(entry));
  return space->freeClusters >= needed;
}

// The keys of [dos.windows] in install.ini, one level above the program folder, name files that
// must exist in the diskette's root; one absent file is enough to fail.
bool CFloppyBuilder::CheckSystemDiskette(int) {
  CDirKeeper inProgram(g_ProgramFolder.empty() ? nullptr : g_ProgramFolder.c_str());
  CIniFile install("..\\install.ini", "dos.windows", false);
  std::vector<std::string> pairs;
  int files = install.GetSectionPairs(pairs);
  std::string root = GetDriveRoot();
  for (int i = 0; i < files; ++i)
    if (GetFileAttributes(root + "\\" + pairs[2 * static_cast<std::size_t>(i)]) == INVALID_FILE_ATTRIBUTES)
      return false;
  return true;
}

bool CFloppyBuilder::VerifyDisk(int disk) {
  CDirKeeper inProduct(ProductPath());
  std::string section = DiskSection("verify", disk);
  std::vector<std::string> pairs;
  // A product need not list files to verify: a missing section is no error.
  bool shown = m_MakeIni.SetShowErrors(false);
  int files = m_MakeIni.GetSectionPairs(pairs, section.c_str());
  // m_MakeIni is shared with the other steps, so its setting is put back straight after this read.
  m_MakeIni.SetShowErrors(shown);
  std::string root = GetDriveRoot();
  for (int i = 0; i < files; ++i) {
    std::string path = root + "\\" + pairs[2 * static_cast<std::size_t>(i)];
    if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) {
      OvwMessageBox(Format(LoadString(IDS_VERIFY_ERROR), path), ui::MB_OK | ui::MB_ICONSTOP);
      return false;
    }
  }
  return true;
}

}  // namespace orvando
