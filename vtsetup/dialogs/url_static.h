#pragma once
// A static text that acts as a hyperlink: blue and underlined, the highlight
// colour under the mouse, its address as tooltip; a click opens the address
// with the desktop and then shows it in the visited colour.
#include <string>

#include "platform/ui/ui.h"

namespace vtsetup {

// The message text for a shell error code.
std::string OpenErrorText(int code);

class CUrlStatic {
 public:
  CUrlStatic();
  // Takes over the label `id` of `dialog` (a control the window lacks leaves
  // it unattached). Call once the dialog exists.
  bool Attach(platform::ui::Window& dialog, int id);
  bool Attached() const { return control_ != nullptr; }
  void SetUrl(std::string url);
  void SetVisited(bool visited);
  const std::string& Url() const { return m_strUrl; }
  bool Visited() const { return m_bVisited != 0; }
  bool Hovering() const { return m_bHovering != 0; }

  // Opens the address; a result above 32 is success.
  static int OpenUrl(const std::string& address);
  void ReportOpenError(int code);

  platform::ui::Color m_clrLink;
  platform::ui::Color m_clrVisited;
  platform::ui::Color m_clrHover;
  int m_bHovering = 0;
  int m_bVisited = 0;
  int m_bUnderlined = 1;
  int m_bFitToText = 1;
  std::string m_strUrl;

 private:
  void OnClicked();
  void OnMouseMove(platform::ui::Point point);
  void UpdateColour();
  void FitToText();
  platform::ui::Window* dialog_ = nullptr;
  platform::ui::Control* control_ = nullptr;
};

}  // namespace vtsetup
