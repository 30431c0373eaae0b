/*
 * Finds the program's texts by id in a constant table and shows message boxes under the
 * application's title. Other code loads a text, fills its placeholders and passes the finished
 * string to OvwMessageBox, which loads its own caption from the same table.
 */
#include "messages.h"

#include "platform/ui/backend.h"

namespace orvando {
namespace {

struct StringRow {
  unsigned id;
  std::string_view text;
};

// Placeholders are a contract with the callers: IDS_RAW_FILE_ERROR takes the file as %1 and the
// system's text as %2, while IDS_DEVICE_NOT_READY takes one character. Changing their kind or
// order means changing the calls too.
constexpr StringRow kStrings[] = {
    {IDS_CANT_CHANGE_ATTRIBUTES, "Can't change attributes for\n\n%1\n%2"},
    {IDS_CANT_DELETE_FILE, "Can't delete the file\n\n%1\n%2 "},
    {IDS_CANT_CREATE_DIRECTORY, "Can't create the directory\n\n%1\n%2 "},
    {IDS_READ_FILE_ERROR, "An error occured while reading the file\n\n%1\n%2"},
    {IDS_RAW_FILE_ERROR, "File \"%1\" error:\n %2"},
    {IDS_DEVICE_NOT_READY, "The device %c: is not ready!\nMake sure a diskette is inserted."},
    {IDS_REMOVE_DOS_DISKETTE, "Please, remove DOS system diskette."},
    {IDS_CANT_READ_SECTION, "Can't read section  \"%1\" in file \"%2\" "},
    {IDS_CANT_WRITE_SECTION, "Can't write section  \"%1\" in file \"%2\" "},
    {IDS_CANT_READ_ITEM, "Can't read item \"%s\" of section \"%s\" in file \"%s\"\n"},
    {IDS_CANT_WRITE_ITEM, "Can't write item \"%s\" of section \"%s\" in file \"%s\"\n"},
    {IDS_COPY_FROM_TO, "From:\t%1\nTo:\t%2"},
    {IDS_COPY_ERROR, "An error occured while copying \n\nfrom file:\t\"%s\"\nto file:\t\"%s\" :\n\n%s"},
    {IDS_CANT_COPY, "Can't copy\nfrom:\t%1\nTo:\t%2"},
    {IDS_APP_TITLE, "Orvando"},
};

}  // namespace

// A linear search where the first matching row wins. The returned view points at a literal, so it
// stays valid for the whole run.
std::string_view LoadString(unsigned id) {
  for (const auto& row : kStrings)
    if (row.id == id) return row.text;
  return {};
}

int OvwMessageBox(std::string_view text, unsigned style) {
  // No owner: the worker thread shows boxes too, and it must not touch the windows.
  return platform::ui::MessageBox(nullptr, text, LoadString(IDS_APP_TITLE), style);
}

}  // namespace orvando
