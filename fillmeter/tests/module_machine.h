#pragma once
// A machine of its own for tests of the delivered module: a temporary folder
// whose registry starts empty, and programs run in fresh processes on it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/files.h"
#include "platform/machine.h"

namespace fillmeter::testing {

inline std::string ShellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class ModuleMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    folder_ = fs::temp_directory_path() /
              (std::string("fillmeter_module_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
               "_" + std::to_string(std::random_device{}()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    machine_ = folder_ / "machine.ini";
    std::ofstream(machine_) << "[registry]\nfile=registry.ini\n";
    platform::Machine::Load(machine_);
    modulePath_ = platform::WindowsPathOf(fs::path(FILLMETER_MODULE_PATH)).value_or("");
    ASSERT_FALSE(modulePath_.empty());
  }
  void TearDown() override {
    platform::Machine::Reset();
    std::filesystem::remove_all(folder_);
  }
  // Runs a program in a fresh process on this machine; returns its exit status and output.
  int Run(const std::string& program, const std::string& args, std::string* output) {
    const std::filesystem::path out = folder_ / "output.txt";
    const std::string command = "PLATFORM_MACHINE=" + ShellQuoted(machine_.string()) + " " + ShellQuoted(program) +
                                " " + args + " >" + ShellQuoted(out.string()) + " 2>&1";
    const int status = std::system(command.c_str());
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    *output = text.str();
    return status;
  }

  std::filesystem::path folder_, machine_;
  std::string modulePath_;
};

}  // namespace fillmeter::testing
