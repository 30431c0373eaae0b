#pragma once
// The application: the command line, the installed products, the wizard.
//
// Command line: a switch "/Build:<letter>" (or "-Build:", the word in any
// letter case) names the product to build, which the wizard then starts with:
// B Vantor, P Sectora, R rescue disk, D standalone imaging, M imaging master,
// S imaging slave (upper-case letters only).

#include <string>
#include <string_view>
#include <vector>

namespace orvando {

class CCmdInfo {
 public:
  explicit CCmdInfo(int& build) : m_nBuild(build) {}
  // One parameter, without its "/" or "-" when it is a switch.
  void ParseParam(std::string_view param, bool bFlag, bool bLast);

 private:
  int& m_nBuild;
};

// The class library's walk over the parameters (the program's name not among them).
void ParseCommandLine(const std::vector<std::string>& args, CCmdInfo& info);

class COvwApp {
 public:
  COvwApp() = default;

  // The start-up: false, so the program ends when the wizard closes.
  // helpFilePath: the program file's path with the help extension.
  bool InitInstance(const std::vector<std::string>& args, std::string_view helpFilePath);

  int m_nBuild = -1;
};

// The program's help file path: the program folder and "ORVANDO.HLP".
std::string DefaultHelpFilePath();

}  // namespace orvando
