#pragma once
// The about box: the product, the maker's notice and version, and the maker's
// telephone numbers, e-mail addresses and home page as hyperlinks.
#include <array>
#include <string>

#include "platform/ui/ui.h"
#include "url_static.h"

namespace vtsetup {

inline constexpr int IDD_ABOUT = 161;
inline constexpr int IDC_ABOUT_INFO_EMAIL = 1050;
inline constexpr int IDC_ABOUT_SUPPORT_EMAIL = 1051;
inline constexpr int IDC_ABOUT_HOME_PAGE = 1052;
inline constexpr int IDC_ABOUT_LINK_1053 = 1053;
inline constexpr int IDC_ABOUT_LINK_1054 = 1054;

// What the box tells about the maker.
struct AboutBoxSettings {
  std::string product = "Velmora Vantor Setup";
  std::string notice = "Copyright (C) Velmora. All rights reserved.";
  std::string version = "Version 2.0";
  std::string salesPhone = "+1 555 0100";
  std::string supportPhone = "+1 555 0101";
  std::string infoEmail = "info@velmora.example";
  std::string supportEmail = "support@velmora.example";
  std::string homePage = "http://www.velmora.example/";
};

platform::ui::WindowSpec AboutDialogSpec(const AboutBoxSettings& settings = {});

class CAboutDlg {
 public:
  explicit CAboutDlg(platform::ui::Window* owner, const AboutBoxSettings& settings = {});
  ~CAboutDlg();
  CAboutDlg(const CAboutDlg&) = delete;
  CAboutDlg& operator=(const CAboutDlg&) = delete;
  int DoModal() { return wnd_.RunModal(); }
  platform::ui::Window& Wnd() { return wnd_; }
  // In attachment order: 1052, 1053, 1050, 1051, 1054.
  std::array<CUrlStatic, 5> m_Links;

 private:
  bool OnInitDialog();
  platform::ui::Window wnd_;
};

}  // namespace vtsetup
