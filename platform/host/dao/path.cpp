// Opening a database by Windows path, kept apart so that the recordset layer
// alone needs no drive mapping.
#include "internal.h"
#include "platform/core/error.h"
#include "platform/dao.h"
#include "platform/files.h"

namespace platform::dao {

Database Workspace::OpenDatabase(std::string_view path) {
  std::optional<std::filesystem::path> host = HostPathOf(path);
  if (!host) throw DaoError("Could not find file '" + std::string(path) + "'.");
  return detail::OpenDatabaseShownAs(*host, std::string(path));
}

}  // namespace platform::dao
