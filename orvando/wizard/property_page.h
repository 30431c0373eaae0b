#pragma once
// The base of every wizard page: the side picture, the sheet's title made of
// the product's name and the page's own caption, and Back through the page
// history. A page's Next returns Next(id) of the page it goes to, which keeps
// its own id in the history first.

#include <string>
#include <vector>

#include "platform/ui/sheet.h"
#include "side_picture.h"
#include "wizard_sheet.h"

namespace orvando {

// A page template: 301 x 159 dialog units, MS Sans Serif 8, with the side
// picture (control 1091) at its left edge ahead of the page's own controls.
platform::ui::WindowSpec PageTemplate(std::string name, int id, std::string caption,
                                      std::vector<platform::ui::ControlSpec> controls);

class CMyPropertyPage : public platform::ui::Page {
 public:
  explicit CMyPropertyPage(platform::ui::WindowSpec spec);

 protected:
  virtual void OnInitDialog();
  virtual bool OnSetActive();
  virtual bool OnKillActive();
  // 0: the next page in order, -1: stay, else the dialog id of the page to go to.
  virtual int OnWizardNext() { return 0; }
  virtual int OnWizardBack();
  virtual bool OnWizardFinish() { return true; }
  // Between the controls and the page's members: save reads the page.
  virtual void DoDataExchange(bool save) { (void)save; }
  void UpdateData(bool save) { DoDataExchange(save); }

  // The Next convention: this page's id joins the history and the page to go to is returned.
  int Next(int nextPage);

  static CWizardSheet& Sheet();
  void SetWizardButtons(unsigned flags);

  CBmp256 m_Bitmap;
  std::string m_Caption;  // the template's caption (" - Info page"), read when the page is initialised
};

}  // namespace orvando
