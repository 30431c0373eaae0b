/*
 * Ties a loaded library's lifetime to a DiskModule object: destroying the object frees the
 * library, so function pointers taken from Export must not be called after that. A failed load
 * gives nullptr and no object.
 */
#include "platform/module.h"

#include "disk_access.h"

namespace vtsetup {

namespace {

class LoadedDiskModule : public DiskModule {
 public:
  explicit LoadedDiskModule(platform::HMODULE module) : module_(module) {}
  ~LoadedDiskModule() override { platform::FreeLibrary(module_); }
  void* Export(std::string_view name) override {
    return reinterpret_cast<void*>(platform::GetProcAddress(module_, name));
  }

 private:
  platform::HMODULE module_;
};

}  // namespace

std::unique_ptr<DiskModule> LoadDiskModuleFromProgramFolder(std::string_view name) {
  platform::HMODULE module = platform::LoadLibrary(name);
  if (!module) return nullptr;
  return std::make_unique<LoadedDiskModule>(module);
}

}  // namespace vtsetup
