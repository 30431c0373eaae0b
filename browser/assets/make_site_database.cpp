// Makes the site database as the program is delivered with it, from the seed
// text in the repository:  make_site_database SEED OUTPUT_FILE
// The output is replaced as a whole; the password stays in plain text, as
// delivered, and is hashed by the program at its first use.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dao.h"
#include "site_database.h"

namespace {

// Keeps empty fields, so two tabs in a row give an empty value between them. The result has at
// least one part, even for an empty line.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    // Without a further tab the count becomes very large, and substr cuts it off at the end of the
    // line.
    parts.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return parts;
    start = tab + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_site_database SEED OUTPUT_FILE\n");
    return 2;
  }
  std::ifstream seed(argv[1]);
  if (!seed) {
    std::fprintf(stderr, "make_site_database: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::filesystem::path output = argv[2];
  std::filesystem::path work = output;
  // The database is built beside the output under another name, and a leftover from a broken run
  // is removed first. The rename at the end thus stays within one folder.
  work += ".new";
  std::filesystem::remove(work);
  try {
    platform::dao::Database db = platform::dao::Workspace::Default().CreateDatabaseFile(work);
    for (const zefa::TableSchema& schema : zefa::SiteDatabaseSchema()) {
      db.CreateTable(schema.table, std::vector<std::string>(schema.fields.begin(), schema.fields.end()));
    }
    zefa::EnsureSiteDatabaseIndexes(db);
    const zefa::TableSchema* current = nullptr;
    platform::dao::Recordset rs;
    std::string line;
    int number = 0;
    while (std::getline(seed, line)) {
      ++number;
      // A seed with Windows line ends would otherwise leave a carriage return in the last field.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      if (line.front() == '[' && line.back() == ']') {
        std::string name = line.substr(1, line.size() - 2);
        current = nullptr;
        for (const zefa::TableSchema& schema : zefa::SiteDatabaseSchema()) {
          // The pointer is used after this loop, so the schema list must outlive it.
          if (schema.table == name) current = &schema;
        }
        if (current == nullptr)
          throw platform::dao::DaoError("unknown table [" + name + "] in line " + std::to_string(number));
        rs = db.OpenRecordset(current->table);
        continue;
      }
      if (current == nullptr)
        throw platform::dao::DaoError("a row before the first table, line " + std::to_string(number));
      std::vector<std::string> values = SplitTabs(line);
      // The counts must match exactly, so empty fields at the end of a row still need their tabs.
      if (values.size() != current->fields.size()) {
        throw platform::dao::DaoError("line " + std::to_string(number) + " has " + std::to_string(values.size()) +
                                      " fields, the table " + std::to_string(current->fields.size()));
      }
      rs.AddNew();
      for (std::size_t i = 0; i < values.size(); ++i) rs.SetField(current->fields[i], values[i]);
      rs.Update();
    }
    // Both are closed before the rename, so the file is finished when it takes its final name.
    rs.Close();
    db.Close();
    std::filesystem::rename(work, output);
  } catch (const std::exception& e) {
    // The database objects were destroyed on the way out of the try block. Only the work file is
    // removed; an existing output stays as it was.
    std::filesystem::remove(work);
    std::fprintf(stderr, "make_site_database: %s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
