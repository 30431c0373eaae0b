// The command-line script: lexer, option parsers and the commands they run,
// on two drives in memory (OS/2 on primary partitions, an extended partition
// with one logical partition), including script files named by /CF.
//
// Input: the command line, then the texts of the script files "a.txt" and
// "b.txt" in the current folder (separated by the part separator).

#include <array>

#include "config_merge.h"
#include "drive_block.h"
#include "fuzz_support.h"
#include "script.h"
#include "script_parser.h"
#include "vantor_install.h"
#include "vt_memory_disks.h"

namespace {

constexpr std::uint32_t kFirst = 63, kSecond = 6000, kExtended = 12000, kPartitionSectors = 5000;

// An HPFS boot sector that the detection takes for OS/2 without reading further.
std::array<std::uint8_t, 512> Os2BootSector() {
  std::array<std::uint8_t, 512> s{};
  platform::StoreLe16(s, 0x0B, 512);
  s[0x0D] = 8;
  s[0x15] = 0xF8;
  s[0x26] = 0x28;
  platform::StoreLe32(s, 0x20, kPartitionSectors);
  std::string_view text = "OS2BOOT OS2B";
  std::copy(text.begin(), text.end(), s.begin() + 0x1A0);
  s[0x1FE] = 0x55;
  s[0x1FF] = 0xAA;
  return s;
}

void MakeDrive(int d, bool second) {
  using vtsetup::fixtures::EntrySpec;
  auto& disk = fuzz::MemoryDiskLibrary::Instance().Add(d, 20000);
  std::array<std::optional<EntrySpec>, 4> table = {EntrySpec{0x07, kFirst, kPartitionSectors, true}, std::nullopt,
                                                   EntrySpec{0x05, kExtended, 7000}, std::nullopt};
  if (second) table[1] = EntrySpec{0x07, kSecond, kPartitionSectors};
  disk.SetTable(0, table);
  disk.AddChain(kExtended, {kExtended}, {{0x06, 3000}});
  disk.WriteBytes(kFirst, Os2BootSector());
  if (second) disk.WriteBytes(kSecond, Os2BootSector());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parts = fuzz::SplitParts(fuzz::AsText(data, size), 3);
  auto& machine = fuzz::FuzzMachine::Instance();
  auto& library = fuzz::MemoryDiskLibrary::Instance();
  machine.Reset();
  machine.Write("mbr.com", std::string(vtsetup::MBR_IMAGE_LOADER_OFFSET + vtsetup::SECTOR_SIZE, '\x11'));
  machine.Write("boot.com", std::string(vtsetup::BOOT_IMAGE_SIZE, '\x22'));
  machine.Write("a.txt", parts[1]);
  machine.Write("b.txt", parts[2]);
  library.Clear();
  MakeDrive(0, true);
  MakeDrive(1, false);
  { vtsetup::CDriveBlockUser reader; }
  vtsetup::RebuildConfigurations();
  try {
    vtsetup::RunScript(parts[0]);
  } catch (const vtsetup::ScriptParseError& e) {
    fuzz::Check(e.Position() <= parts[0].size() + vtsetup::MAX_SCRIPT_FILE_BYTES, "a parse error past the text");
    vtsetup::DescribeScriptFailure(e);
  } catch (const vtsetup::ScriptCommandError& e) {
    vtsetup::DescribeScriptFailure(e);
  }
  vtsetup::MaskedScriptText(parts[0], parts[0].size() / 2);
  return 0;
}
