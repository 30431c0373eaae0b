#pragma once
// Type information: what a control's module says about itself to a host that
// binds it late (a property browser, a form designer): the library's name,
// version and identifier, and for each interface its members with their
// dispatch ids, kinds, types and help strings.
//
// A module carries its library as the resource "TYPELIB" 1 (see module.h), in
// a text form of this project's own that WriteTypeLibrary writes and
// ReadTypeLibrary reads back. Registration names the module under
// TypeLib\{libid}\major.minor\0\win32, where LoadRegTypeLib finds it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace platform::com {

// One entry of an interface's member table. A property has one entry per
// accessor (get, put or put-by-reference), sharing its dispatch id.
enum class MemberKind { PropertyGet, PropertyPut, PropertyPutRef, Method, Event };

struct TypeParam {
  std::string name;
  std::string type;  // "short", "single", "OLE_COLOR", ...
  bool byRef = false;
  bool operator==(const TypeParam&) const = default;
};

struct TypeMember {
  std::string name;
  DISPID dispid = 0;
  MemberKind kind = MemberKind::Method;
  std::string type = "void";  // a property's type, a method's result
  std::vector<TypeParam> params;
  std::string helpString;
  bool operator==(const TypeMember&) const = default;
};

struct TypeConstant {
  std::string name;
  std::int32_t value = 0;
  bool operator==(const TypeConstant&) const = default;
};

// A coclass's interface and its role.
struct ImplementedInterface {
  std::string name;
  bool isDefault = false;
  bool isSource = false;  // the events it raises
  bool operator==(const ImplementedInterface&) const = default;
};

enum class TypeKind { Interface, DispInterface, Enum, CoClass };

struct TypeInfo {
  TypeKind kind = TypeKind::Interface;
  std::string name;
  GUID guid{};
  std::string helpString;
  bool dual = false;                              // an interface reached both by dispatch and directly
  bool hidden = false;                            // not shown to a user browsing the library
  bool control = false;                           // a coclass that containers offer as a control
  std::vector<TypeMember> members;                // interfaces and dispinterfaces
  std::vector<TypeConstant> constants;            // enumerations
  std::vector<ImplementedInterface> implemented;  // coclasses
  bool operator==(const TypeInfo&) const = default;

  // The first member of that name and kind (names compare without case), or null.
  const TypeMember* Member(std::string_view name, MemberKind kind) const;
};

struct TypeLibrary {
  std::string name;
  GUID libid{};
  std::uint16_t major = 1;
  std::uint16_t minor = 0;
  std::string helpString;
  std::vector<TypeInfo> types;
  bool operator==(const TypeLibrary&) const = default;

  // By name (without case) or by identifier; null when absent.
  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(const GUID& guid) const;
};

// The resource a module carries its library under.
inline constexpr char kTypeLibResourceType[] = "TYPELIB";
inline constexpr int kTypeLibResourceId = 1;

std::string WriteTypeLibrary(const TypeLibrary& library);
// nullopt for text that is not a whole library in that form; `error` then
// says which line and why.
std::optional<TypeLibrary> ReadTypeLibrary(std::string_view text, std::string* error = nullptr);

// The library a module carries (a Windows path, loaded as LoadLibrary loads
// it). TYPE_E_CANTLOADLIBRARY when the module does not load or carries none,
// TYPE_E_INVDATAREAD when what it carries does not read.
HRESULT LoadTypeLib(std::string_view modulePath, TypeLibrary* library);
// The registered library of that identifier and version.
// TYPE_E_LIBNOTREGISTERED when the registry names no module for it.
HRESULT QueryPathOfRegTypeLib(const GUID& libid, std::uint16_t major, std::uint16_t minor, std::string* path);
HRESULT LoadRegTypeLib(const GUID& libid, std::uint16_t major, std::uint16_t minor, TypeLibrary* library);
// The library a registered class names (its TypeLib and Version entries), as a
// host finds it for a control it offers: REGDB_E_CLASSNOTREG when the class
// names none.
HRESULT LoadTypeLibOfClass(const GUID& clsid, TypeLibrary* library);

std::string_view MemberKindName(MemberKind kind);  // "propget", "propput", ...

}  // namespace platform::com
