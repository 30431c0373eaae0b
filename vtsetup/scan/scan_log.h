#pragma once
// "setup.log": what the partition scan and the detection read and decide,
// written when the program was started with "log". Without it the handle is
// empty and every writer does nothing. Each writer ends by closing and
// reopening the file for appending, so that everything written so far is on
// disk whatever happens next. Lines end in LF.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core/bytes.h"
#include "platform/files.h"

namespace vtsetup {

inline constexpr std::string_view SETUP_LOG_NAME = "setup.log";

// The open log, or empty.
extern std::optional<platform::File> g_SetupLog;

// Creates "setup.log" in the current folder, emptied ("wt").
bool OpenSetupLog();
void CloseSetupLog();
bool IsSetupLogOpen();
void ReopenSetupLog();

void LogText(std::string_view text);
void LogLine(std::string_view text);
// A master or extended boot record (512 bytes) of drive index 0-3.
void LogMbr(platform::ConstBytes sector, int drive);
// The banners written before LogMbr.
void LogMbrBanner();
void LogEprBanner();
void LogBootSector(std::uint32_t lba, platform::ConstBytes sector, int drive, std::uint8_t slot);
void LogSuperblock(platform::ConstBytes superblock);  // 1024 bytes
void LogBootType(std::uint8_t kind, std::uint8_t fsCode);
// An accepted configuration and its 15-character name.
void LogDetectedOs(std::string_view name);

// The FAT root-directory search.
void LogFindFileInRoot(std::string_view name11);
void LogGetFirstCluster();
void LogRootCluster(std::uint32_t cluster);
void LogClusterTwo(std::uint32_t lba);
void LogReadCluster(std::uint32_t lba);
void LogGetNextCluster();
void LogFatPage(std::uint32_t window);
void LogFatChainStep(std::uint32_t current, std::uint32_t next);
void LogFileFound(bool found);

// The Linux kernel search.
void LogKernelSearchSuperblock(platform::ConstBytes superblock);  // its first 512 bytes
void LogLiloConfFound(std::uint32_t inode);
void LogLiloConfText(platform::ConstBytes block);
void LogKernelFilename(std::string_view folder, std::string_view file);
void LogTestFile(std::uint32_t inode);
struct KernelInodeLog {
  std::uint32_t mode = 0, uid = 0, size = 0, accessTime = 0, changeTime = 0, modificationTime = 0, deletionTime = 0,
                gid = 0, links = 0, blocks = 0, flags = 0;
};
void LogKernelInode(const KernelInodeLog& inode);
void LogFirstKernelBlock(platform::ConstBytes block);
void LogKernelInodeNumber(std::uint32_t inode);

}  // namespace vtsetup
