#pragma once
// A site database in a temporary folder, made with the delivered tables.

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/dao.h"
#include "site_database.h"

namespace zefa::testing {

class TempSiteDatabase {
 public:
  TempSiteDatabase();
  ~TempSiteDatabase();
  TempSiteDatabase(const TempSiteDatabase&) = delete;
  TempSiteDatabase& operator=(const TempSiteDatabase&) = delete;

  const std::filesystem::path& Folder() const { return folder_; }
  const std::filesystem::path& File() const { return file_; }
  platform::dao::Database Open() const;

  // Appends rows, each a list of values in the table's field order.
  void AddRows(std::string_view table, std::initializer_list<std::vector<std::string>> rows) const;
  void AddRows(std::string_view table, const std::vector<std::vector<std::string>>& rows) const;
  // Every row of a table, each as its values in field order (fields without value as "").
  std::vector<std::vector<std::string>> Rows(std::string_view table) const;
  void Clear(std::string_view table) const;
  // Marks the file as one that may be read but not written (as SQLite reads
  // a file of a newer format that it can only read); this holds for every
  // user, the administrator included, unlike the file's permissions.
  void MakeReadOnly() const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path file_;
};

}  // namespace zefa::testing
