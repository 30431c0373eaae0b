// Type libraries in their text form, as modules carry them and hosts read
// them back; and the packed bitmaps of toolbox pictures.

#include "platform/com/typelib.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "machine_fixture.h"
#include "platform/com/registration.h"
#include "platform/files.h"
#include "platform/gfx/dib.h"

namespace platform::com {
namespace {

// Builds a library that uses the four type kinds and the awkward values of the text form. The
// tests rely on the order of the types, since they look at positions 1 and 2.
TypeLibrary Sample() {
  TypeLibrary lib;
  lib.name = "Sample";
  lib.libid = MakeGuid("{01234567-89AB-CDEF-0123-456789ABCDEF}");
  lib.major = 2;
  lib.minor = 10;
  // A quote, a backslash and a tab would each break a quoted string if written as they are.
  lib.helpString = "A \"quoted\" word, a back\\slash and\ttabs";
  TypeInfo e;
  e.kind = TypeKind::Enum;
  e.name = "Mode";
  e.guid = MakeGuid("{00000000-0000-0000-0000-000000000002}");
  // A negative value and the largest signed 32-bit one, so the sign and the full width have to
  // survive.
  e.constants = {{"Off", 0}, {"Negative", -32768}, {"Big", 0x7FFFFFFF}};
  TypeInfo i;
  i.kind = TypeKind::Interface;
  i.name = "_Sample";
  i.guid = MakeGuid("{00000000-0000-0000-0000-000000000003}");
  i.dual = true;
  i.hidden = true;
  // Value appears twice under one id, told apart only by its member kind. The ids cover both large
  // positive and negative numbers, and the help text holds a line break and letters outside ASCII.
  i.members = {{"Value", 0x68030000, MemberKind::PropertyGet, "CURRENCY", {}, "Zwei Zeilen:\r\nÄrger über Öl"},
               {"Value", 0x68030000, MemberKind::PropertyPut, "CURRENCY", {}, ""},
               {"Font", -512, MemberKind::PropertyPutRef, "Font*", {}, "Returns a Font object."},
               {"About", -552, MemberKind::Method, "void", {}, "About."}};
  TypeInfo d;
  d.kind = TypeKind::DispInterface;
  d.name = "__Sample";
  d.guid = MakeGuid("{00000000-0000-0000-0000-000000000004}");
  // The two parameters differ in their flag, so a reader or writer that dropped it would make the
  // comparison fail.
  d.members = {{"Moved", 4, MemberKind::Event, "void", {{"X", "single", true}, {"Name", "BSTR", false}}, "Moves."}};
  TypeInfo c;
  c.kind = TypeKind::CoClass;
  c.name = "Sample";
  c.guid = MakeGuid("{00000000-0000-0000-0000-000000000005}");
  c.control = true;
  c.helpString = "";
  c.implemented = {{"_Sample", true, false}, {"__Sample", true, true}};
  lib.types = {e, i, d, c};
  return lib;
}

TEST(TypeLibraryText, EveryPartSurvivesAWriteAndARead) {
  const TypeLibrary lib = Sample();
  const std::string text = WriteTypeLibrary(lib);
  std::string error;
  auto read = ReadTypeLibrary(text, &error);
  ASSERT_TRUE(read) << error << "\n" << text;
  // Compares the whole structure, so a field that the writer leaves out shows up here unless it
  // has its default value.
  EXPECT_EQ(*read, lib);
  // Writing what was read gives the same text again, so the form is stable and repeated saves do
  // not change a file.
  EXPECT_EQ(WriteTypeLibrary(*read), text);
  // Line ends inside strings are escaped, so each statement stays one line.
  EXPECT_NE(text.find("\\r\\n"), std::string::npos);
  EXPECT_NE(text.find("0x68030000"), std::string::npos) << "high ids read as the headers write them";
  // Files carried with CR LF line ends read the same.
  std::string crlf;
  // Turns each real line end into CR LF. Line breaks inside strings are unaffected, because at
  // this point they are the characters backslash, r, backslash, n.
  for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  EXPECT_EQ(ReadTypeLibrary(crlf), lib);

  // Compares addresses: Find points into the library's own list instead of returning a copy, so
  // the result is valid only while that list stays alive and unchanged.
  EXPECT_EQ(read->Find("_SAMPLE"), &read->types[1]) << "names compare without case";
  EXPECT_EQ(read->Find(MakeGuid("{00000000-0000-0000-0000-000000000004}")), &read->types[2]);
  EXPECT_EQ(read->Find("Nothing"), nullptr);
  // Name and kind are both needed to pick a member, as a property's get and put share the name. A
  // name that exists with another kind gives null.
  ASSERT_NE(read->types[1].Member("value", MemberKind::PropertyPut), nullptr);
  EXPECT_EQ(read->types[1].Member("value", MemberKind::Method), nullptr);
}

TEST(TypeLibraryText, WhatIsNotAWholeLibraryIsRefusedWithTheLine) {
  const std::string head = "typelib 1\nlibrary \"L\" {01234567-89AB-CDEF-0123-456789ABCDEF} 1.0\n";
  struct Row {
    std::string text;
    const char* error;
  };
  // Each row has one thing wrong and names the line where it must be noticed. 0x1FFFFFFFF needs 33
  // bits, one more than an id holds, and must be refused rather than cut down. An unclosed string
  // is reported on the line where it begins. A letter directly after a closing quote gets the same
  // message.
  const Row rows[] = {
      {"", "line 1: not a type library"},
      {"typelib 2\nend\n", "line 1: not a type library"},
      {"typelib 1\nend\n", "no library statement"},
      {head, "no end"},
      {head + "end\nmore\n", "line 4: text after end"},
      {head + "library \"L\" {01234567-89AB-CDEF-0123-456789ABCDEF} 1.0\nend\n", "line 3: a second library"},
      {"typelib 1\ninterface \"I\" {01234567-89AB-CDEF-0123-456789ABCDEF}\nend\n",
       "line 2: the library statement comes first"},
      {"typelib 1\nlibrary \"L\" {0123} 1.0\nend\n", "line 2: malformed identifier"},
      {"typelib 1\nlibrary \"L\" {01234567-89AB-CDEF-0123-456789ABCDEF} one\nend\n", "line 2: malformed version"},
      {"typelib 1\nlibrary \"L\" {01234567-89AB-CDEF-0123-456789ABCDEF} 1.70000\nend\n", "line 2: malformed version"},
      {head + "propget \"X\" 1 \"long\"\nend\n", "line 3: a member outside an interface"},
      {head + "interface \"I\" {01234567-89AB-CDEF-0123-456789ABCDEF}\n  propget \"X\" 0x1FFFFFFFF \"long\"\nend\n",
       "line 4: malformed dispatch id"},
      {head + "interface \"I\" {01234567-89AB-CDEF-0123-456789ABCDEF}\n  propget \"X\" 1 \"long\" help\nend\n",
       "line 4: help text expected"},
      {head + "interface \"I\" {01234567-89AB-CDEF-0123-456789ABCDEF} shiny\nend\n",
       "line 3: unknown attribute 'shiny'"},
      {head + "interface \"I\" {01234567-89AB-CDEF-0123-456789ABCDEF}\n  param \"X\" \"long\"\nend\n",
       "line 4: a parameter outside a member"},
      {head + "enum \"E\" {01234567-89AB-CDEF-0123-456789ABCDEF}\n  const \"A\"\nend\n",
       "line 4: name and value expected"},
      {head + "coclass \"C\" {01234567-89AB-CDEF-0123-456789ABCDEF}\n  const \"A\" 1\nend\n",
       "line 4: a constant outside an enumeration"},
      {head + "interface \"I \n", "line 3: unterminated string"},
      {head + "interface \"I\"x {01234567-89AB-CDEF-0123-456789ABCDEF}\nend\n", "line 3: unterminated string"},
      {head + "frobnicate\nend\n", "line 3: unknown statement 'frobnicate'"},
  };
  for (const Row& r : rows) {
    std::string error;
    // Nothing of the library is returned on failure, not even the types read before the bad line.
    EXPECT_EQ(ReadTypeLibrary(r.text, &error), std::nullopt) << r.text;
    // Looks for the text inside the message, because some rows expect only part of it, such as "no
    // end" without a line number.
    EXPECT_NE(error.find(r.error), std::string::npos) << "got '" << error << "' for\n" << r.text;
  }
}

class RegisteredTypeLibrary : public testing::MachineTest {};

TEST_F(RegisteredTypeLibrary, AModuleThatCarriesNoneOrAnUnreadableOneIsRefused) {
  LoadMachine("[registry]\nfile=registry.ini\n");
  // The module's location is a host path, while LoadTypeLib takes a Windows path. If no drive
  // shows it, the empty fallback stops the test at the assertion below.
  const std::string module = WindowsPathOf(std::filesystem::path(TEST_MODULE_PATH)).value_or("");
  ASSERT_FALSE(module.empty());
  TypeLibrary lib;
  // The three results keep the causes apart: a module whose library cannot be read, a module that
  // cannot be opened, and an identifier that is not registered.
  EXPECT_EQ(LoadTypeLib(module, &lib), TYPE_E_INVDATAREAD) << "the test module carries a broken library";
  EXPECT_EQ(LoadTypeLib("Z:\\no\\such\\module.ocx", &lib), TYPE_E_CANTLOADLIBRARY);
  const GUID libid = MakeGuid("{01234567-89AB-CDEF-0123-456789ABCDEF}");
  EXPECT_EQ(LoadRegTypeLib(libid, 1, 0, &lib), TYPE_E_LIBNOTREGISTERED);
  // The same identifier now serves as a class id. Nothing in this test registers it as one, so
  // both this lookup and the toolbox bitmap fail at the class, before a module matters.
  EXPECT_EQ(LoadTypeLibOfClass(libid, &lib), REGDB_E_CLASSNOTREG);
  std::string dib;
  EXPECT_EQ(LoadToolboxBitmap(libid, &dib), REGDB_E_CLASSNOTREG);
}

TEST(PackedDib, RoundTripKeepsEveryPixelWithPaddedRowsBottomUp) {
  // The three colour parts of the fill differ, so a swap of channels changes every pixel of it.
  // Width 5 forces one byte of padding per row; a width of 4 would need none.
  gfx::Raster r(5, 3, 0x102030);  // 15 bytes a row, padded to 16
  r.SetPixel(0, 0, 0x0000FF);
  r.SetPixel(4, 2, 0xFF0000);
  const std::string dib = gfx::PackedDibOf(r);
  ASSERT_EQ(dib.size(), 40u + 16u * 3u);
  // The first stored row is the bottom one: its last pixel is blue (B G R bytes).
  EXPECT_EQ(static_cast<unsigned char>(dib[40 + 12]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(dib[40 + 14]), 0x00);
  auto back = gfx::RasterFromPackedDib(dib);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Width(), 5);
  EXPECT_EQ(back->Height(), 3);
  // Equality of all pixels also shows that the rows were turned the right way up again and the
  // padding skipped.
  EXPECT_EQ(back->Pixels(), r.Pixels());
}

TEST(PackedDib, ThirtyTwoBitTopDownReadsAndOtherFormsAreRefused) {
  std::string dib = gfx::PackedDibOf(gfx::Raster(2, 2));
  // Writes the value lowest byte first whatever the host's byte order, as the header fields
  // require.
  auto set32 = [](std::string& d, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // A 40-byte header and 2 by 2 pixels of 4 bytes, 56 bytes in all; rows of 32-bit pixels need no
  // padding.
  std::string topDown(40 + 2 * 2 * 4, '\0');
  set32(topDown, 0, 40);
  set32(topDown, 4, 2);
  // A negative height means that the top row is stored first.
  set32(topDown, 8, static_cast<std::uint32_t>(-2));
  topDown[12] = 1;
  topDown[14] = 32;
  // Bytes run blue, green, red, unused, so the third byte of the first pixel is its red. The pixel
  // below must stay black, which would fail if the rows were taken bottom-up.
  topDown[40 + 2] = static_cast<char>(0xFF);  // top-left pixel red
  auto r = gfx::RasterFromPackedDib(topDown);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Pixel(0, 0), std::optional<gfx::Rgb>(0x0000FF));
  EXPECT_EQ(r->Pixel(0, 1), std::optional<gfx::Rgb>(0));

  struct Row {
    const char* what;
    std::size_t at;  // a 32-bit field to change, or the length to cut to
    std::uint32_t value;
    bool cut;
  };
  // Each row spoils one thing in a valid 24-bit picture of 56 bytes: 40 of header and two rows of
  // 6 bytes padded to 8. Cutting at 40 + 8 + 3 = 51 leaves the second row incomplete. A header
  // length of 1000 would put the pixels past the end, and a width of 100000 asks for far more data
  // than there is.
  const Row rows[] = {{"8 bits a pixel", 14, 8, false},
                      {"compressed", 16, 1, false},
                      {"no width", 4, 0, false},
                      {"no height", 8, 0, false},
                      {"huge", 4, 100000, false},
                      {"header past the end", 0, 1000, false},
                      {"rows cut short", 40 + 8 + 3, 0, true},
                      {"header cut short", 20, 0, true}};
  for (const Row& row : rows) {
    // Starts from the valid picture again, so the damage from one row does not carry into the
    // next.
    std::string bad = dib;
    if (row.cut) {
      bad.resize(row.at);
    } else if (row.at == 14) {
      // The bit count is a 16-bit field, so its low byte is enough to turn 24 into 8. A 32-bit
      // write here would reach into the compression field after it.
      bad[14] = static_cast<char>(row.value);
    } else {
      set32(bad, row.at, row.value);
    }
    EXPECT_EQ(gfx::RasterFromPackedDib(bad), std::nullopt) << row.what;
  }
}

}  // namespace
}  // namespace platform::com
