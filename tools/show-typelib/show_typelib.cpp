// show-typelib: a registered control's type information, as a host reads it.
//
//   show-typelib [--toolbox-png FILE] NAME
//
// NAME is a program identifier ("PrjFillmeter.Fillmeter") or a class
// identifier ("{26D3630E-...}") of the registry of the machine that
// PLATFORM_MACHINE describes (else the built-in one), or the path of a module
// file, read without the registry. --toolbox-png writes the control's toolbox
// picture as a PNG. Exit codes: 0 done, 1 bad command line, 2 the class is not
// registered or names no library, 3 the module or its library does not load,
// 4 the picture could not be written.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/com/registration.h"
#include "platform/com/typelib.h"
#include "platform/files.h"
#include "platform/gfx/dib.h"
#include "platform/gfx/png.h"

namespace {

using namespace platform::com;

// Returns the bad-command-line exit code so that main can write "return Usage()"; the help
// switches discard it and return 0. The text goes to stderr, which keeps stdout for the listing
// alone.
int Usage() {
  std::fprintf(stderr,
               "Usage: show-typelib [--toolbox-png FILE] NAME\n"
               "  NAME  a program identifier, a {class identifier}, or a module file\n");
  return 1;
}

// Decides whether main reads a file or asks the registry. A slash, a backslash or a colon in
// second place makes a path, so "PrjFillmeter.Fillmeter" goes to the registry. So does a bare file
// name such as "Fillmeter.ocx"; write "./Fillmeter.ocx" to have the file read.
bool LooksLikePath(std::string_view s) {
  return s.find_first_of("\\/") != std::string_view::npos || (s.size() >= 2 && s[1] == ':');
}

std::string_view TypeWord(TypeKind kind) {
  switch (kind) {
    case TypeKind::Interface: return "interface";
    case TypeKind::DispInterface: return "dispinterface";
    case TypeKind::Enum: return "enum";
    case TypeKind::CoClass: return "coclass";
  }
  // Reached only by a kind outside the four above.
  return "?";
}

// Builds the last column of a member's line: the type, then any parameters, as in "Boolean (Index
// As Integer, Text As String ByRef)". Without parameters no brackets appear.
std::string Signature(const TypeMember& m) {
  std::string s = m.type;
  if (!m.params.empty()) {
    s += " (";
    for (std::size_t i = 0; i < m.params.size(); ++i) {
      if (i) s += ", ";
      s += m.params[i].name + " As " + m.params[i].type + (m.params[i].byRef ? " ByRef" : "");
    }
    s += ")";
  }
  return s;
}

void Print(const TypeLibrary& lib) {
  std::printf("library %s %u.%u %s\n", lib.name.c_str(), lib.major, lib.minor, GuidToString(lib.libid).c_str());
  if (!lib.helpString.empty()) std::printf("  \"%s\"\n", lib.helpString.c_str());
  for (const TypeInfo& t : lib.types) {
    // TypeWord gives a string_view, which need not end in a null, so it is copied to a string for
    // %s; the temporary lives until printf returns.
    std::printf("\n%s %s %s%s%s%s\n", std::string(TypeWord(t.kind)).c_str(), t.name.c_str(),
                GuidToString(t.guid).c_str(), t.dual ? " dual" : "", t.control ? " control" : "",
                t.hidden ? " hidden" : "");
    if (!t.helpString.empty()) std::printf("  \"%s\"\n", t.helpString.c_str());
    // A property's accessors share a line: a browser shows the property once.
    for (std::size_t i = 0; i < t.members.size();) {
      const TypeMember& m = t.members[i];
      std::string kinds(MemberKindName(m.kind));
      std::size_t next = i + 1;
      // Only neighbours with the same name and dispid merge, so accessors stored apart get
      // separate lines. If members 4 and 5 match, next ends at 6 and the kinds are joined with a
      // slash; the rest of the line comes from member 4.
      while (next < t.members.size() && t.members[next].name == m.name && t.members[next].dispid == m.dispid)
        kinds += "/" + std::string(MemberKindName(t.members[next++].kind));
      char id[16];
      // Dispids below 65536 print in decimal, larger ones as eight hex digits: 65535 stays
      // "65535", 65536 becomes "0x00010000". Either form fits the 16 bytes.
      std::snprintf(id, sizeof id, m.dispid < 0x10000 ? "%d" : "0x%08X", static_cast<int>(m.dispid));
      std::printf("  %-10s %-18s %-15s %s\n", id, kinds.c_str(), m.name.c_str(), Signature(m).c_str());
      // The empty string padded to 13 puts the help text under the kinds column: two spaces, ten
      // for the id, one between.
      if (!m.helpString.empty()) std::printf("%13s\"%s\"\n", "", m.helpString.c_str());
      // The for statement has no step of its own; next is at least i + 1, so the loop always moves
      // on.
      i = next;
    }
    for (const TypeConstant& c : t.constants) std::printf("  %s = %d\n", c.name.c_str(), c.value);
    for (const ImplementedInterface& i : t.implemented)
      std::printf("  %s%s%s\n", i.isDefault ? "default " : "", i.isSource ? "source " : "", i.name.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string name, png;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // As the last argument, without a file after it, the switch falls through to the usage error
    // below.
    if (a == "--toolbox-png" && i + 1 < argc) {
      png = argv[++i];
    } else if (a == "-h" || a == "--help" || a == "/?") {
      Usage();
      return 0;
    } else if (name.empty() && !a.starts_with("--")) {
      name = std::string(a);
    } else {
      return Usage();
    }
  }
  if (name.empty()) return Usage();

  TypeLibrary lib;
  // Stays empty when a module file is read without a picture request, or holds no coclass.
  std::optional<CLSID> clsid;
  if (LooksLikePath(name)) {
    std::string path = name;
    // Only host paths are mapped, made absolute first; a path with a backslash or drive letter
    // goes to LoadTypeLib as typed.
    if (name.find('\\') == std::string::npos && !(name.size() >= 2 && name[1] == ':')) {
      std::error_code ec;
      auto mapped = platform::WindowsPathOf(std::filesystem::absolute(name, ec));
      if (!mapped) {
        std::fprintf(stderr, "%s lies on no drive of this machine.\n", name.c_str());
        return 3;
      }
      path = *mapped;
    }
    if (HRESULT hr = LoadTypeLib(path, &lib); Failed(hr)) {
      std::fprintf(stderr, "%s carries no type library that can be read: %s\n", path.c_str(),
                   DescribeHresult(hr).c_str());
      return 3;
    }
    if (!png.empty()) {
      // The loop doesn't stop at a match, so with several coclasses the last one's picture is
      // used.
      for (const TypeInfo& t : lib.types)
        if (t.kind == TypeKind::CoClass) clsid = t.guid;
    }
  } else {
    CLSID id;
    if (HRESULT hr = CLSIDFromString(name, &id); Failed(hr)) {
      std::fprintf(stderr, "%s is not registered: %s\n", name.c_str(), DescribeHresult(hr).c_str());
      return 2;
    }
    clsid = id;
    if (HRESULT hr = LoadTypeLibOfClass(id, &lib); Failed(hr)) {
      std::fprintf(stderr, "The type library of %s cannot be read: %s\n", name.c_str(), DescribeHresult(hr).c_str());
      // The comparisons bind before the conditional: either "not registered" code gives 2, every
      // other failure 3.
      return hr == REGDB_E_CLASSNOTREG || hr == TYPE_E_LIBNOTREGISTERED ? 2 : 3;
    }
  }
  // Printed before the picture is tried, so exit code 4 still comes with a full listing.
  Print(lib);

  if (png.empty()) return 0;
  std::string dib;
  // Without a class, this error code takes the place of a load result, so the message below has
  // something to describe.
  HRESULT hr = clsid ? LoadToolboxBitmap(*clsid, &dib) : REGDB_E_CLASSNOTREG;
  auto raster = Succeeded(hr) ? platform::gfx::RasterFromPackedDib(dib) : std::nullopt;
  if (!raster) {
    // An empty raster has two causes, and hr tells them apart: a failed load, or loaded bytes that
    // could not be decoded.
    std::fprintf(stderr, "No toolbox picture: %s\n", Failed(hr) ? DescribeHresult(hr).c_str() : "unreadable bitmap");
    return 4;
  }
  std::string error;
  if (!platform::gfx::WritePng(*raster, png, &error)) {
    std::fprintf(stderr, "%s: %s\n", png.c_str(), error.c_str());
    return 4;
  }
  std::printf("\ntoolbox picture: %d x %d pixels, written to %s\n", raster->Width(), raster->Height(), png.c_str());
  return 0;
}
