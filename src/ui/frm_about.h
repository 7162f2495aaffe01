#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class frmAbout;
}

namespace tabulon {

class Windows;

// The About window: the program's title, copyright and home page.
class frmAbout : public QWidget {
  Q_OBJECT
 public:
  explicit frmAbout(Windows& windows);
  ~frmAbout() override;

 private:
  std::unique_ptr<Ui::frmAbout> ui_;  // the controls of frm_about.ui
};

}  // namespace tabulon
