/*
 * Gives each test a throwaway program folder on a machine of its own and lets a scripted user
 * drive the browser window there. SetUp copies the built files beside a fresh database, loads the
 * machine from that folder, and then registers the module and starts the host and recorders.
 * TearDown releases them in reverse, folder last. The policy helpers work on that machine's
 * registry, so they belong between the two.
 */
#include "zefa_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "frm_zefa.h"
#include "lockdown.h"
#include "platform/com/registration.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/registry.h"

namespace zefa::testing {

void ZefaFixture::SetUp() {
  db_ = std::make_unique<TempSiteDatabase>();
  const char* dist = ZEFA_DIST_DIR;
  for (const auto& entry : std::filesystem::directory_iterator(dist)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name != "aZefa.mdb" && name != "zefa") {
      std::filesystem::copy_file(entry.path(), db_->Folder() / name);
    }
  }
  platform::Machine::LoadFromText("[registry]\nfile=registry.ini\n", db_->Folder());
  std::optional<std::string> folder = platform::WindowsPathOf(db_->Folder());
  ASSERT_TRUE(folder.has_value());
  programFolder_ = *folder;
  if (!programFolder_.empty() && programFolder_.back() == '\\') programFolder_.pop_back();
  // As the program's set-up does before the first start.
  ASSERT_EQ(platform::com::RegisterServerModule(ProgBarModule()), platform::com::S_OK);
  host_ = std::make_unique<platform::ui::headless::HeadlessHost>();
  taskbar_ = std::make_unique<platform::shell::TaskbarRecorder>();
  sounds_ = std::make_unique<platform::shell::SoundRecorder>();
}

void ZefaFixture::TearDown() {
  // host_ is still null when an assertion ended SetUp early, since TearDown runs even then.
  if (host_) {
    EXPECT_EQ(host_->Verify(), "");
  }
  sounds_.reset();
  taskbar_.reset();
  host_.reset();
  platform::Machine::Reset();
  db_.reset();
}

int ZefaFixture::RunWindow(FrmZEFA& frm, std::function<void(platform::ui::headless::User&)> script) {
  host_->ExpectWindow("FrmZEFA", [&](platform::ui::headless::User& u) {
    script(u);
    if (u.IsOpen()) u.Close();
  });
  return frm.Run();
}

long ZefaFixture::PolicyValue() const {
  platform::HKEY key = 0;
  // The root's name is cut off because the root is passed as a handle: ROOT\A\B gives A\B. Without
  // a backslash, npos + 1 wraps to 0 and the whole string is used.
  std::string sub(kPolicyKey.substr(kPolicyKey.find('\\') + 1));
  if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, sub, platform::KEY_READ, &key) != 0) return -1;
  platform::DWORD value = 0;
  long result = platform::RegQueryDword(key, kPolicyValue, value) == 0 ? static_cast<long>(value) : -1;
  platform::RegCloseKey(key);
  return result;
}

void ZefaFixture::SetPolicyValue(long value) const {
  platform::HKEY key = 0;
  std::string sub(kPolicyKey.substr(kPolicyKey.find('\\') + 1));
  ASSERT_EQ(platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, sub, platform::KEY_ALL_ACCESS, &key, nullptr), 0);
  platform::RegSetDword(key, kPolicyValue, static_cast<platform::DWORD>(value));
  platform::RegCloseKey(key);
}

}  // namespace zefa::testing
