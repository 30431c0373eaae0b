#pragma once
// FrmPW: asks for the administrator password, three tries per showing.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/window.h"

namespace zefa {

platform::ui::WindowSpec FrmPWSpec();

class FrmPW {
 public:
  explicit FrmPW(std::string databasePath) : databasePath_(std::move(databasePath)) {}

  // Shows the dialog modally; read PasswordOK afterwards.
  void Show(platform::ui::Window* owner);
  bool PasswordOK = false;

  void Form_Load();
  void CheckPW();

 private:
  std::string databasePath_;
  std::unique_ptr<platform::ui::Window> form_;
  std::int16_t AttemptCount = 0;
};

}  // namespace zefa
