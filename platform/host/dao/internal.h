#pragma once
// Seams between the database files of the platform library; not part of the API.

#include <filesystem>
#include <string>

#include "platform/dao.h"

namespace platform::dao::detail {

// As Workspace::OpenDatabaseFile and ConvertJetDatabase, with every message
// naming the file as `shown` (the path the program itself used for it), so
// that a message never names one file in two ways.
Database OpenDatabaseShownAs(const std::filesystem::path& file, const std::string& shown);
std::filesystem::path ConvertJetDatabaseShownAs(const std::filesystem::path& file, const std::string& shown);

// A date of the old engine (days after 30 December 1899, the fraction the
// time of day) as "YYYY-MM-DD HH:MM:SS".
std::string JetDateText(double value);

}  // namespace platform::dao::detail
