#include "GuiFilenameParameter.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>

#include "Filename.h"
#include "Gui.h"
#include "UserInterface.h"

namespace Orva {

  GuiFilenameParameter::GuiFilenameParameter(QGridLayout *grid, UserInterface &ui,
                                             int group, int param)
      : GuiParameter(grid, ui, group, param) {
    connect(p_lineEdit, SIGNAL(textChanged(const QString &)), this, SIGNAL(ValueChanged()));
    grid->addWidget(p_lineEdit, param, 2);
    grid->addWidget(p_fileButton, param, 3);

    QIcon icon(QPixmap(Filename::ToQt(
        Filename("$ORVA3DATA/base/icons/view_tree.png").Expanded())));
    QAction *action = new QAction(this);
    action->setIcon(icon);
    connect(action, SIGNAL(triggered(bool)), this, SLOT(SelectFile()));

    p_fileButton->setIconSize(QSize(22, 22));
    p_fileButton->setIcon(icon);
    p_fileButton->setDefaultAction(action);
    p_fileButton->setToolTip("Select file");
    p_fileButton->setWhatsThis("<p><b>Function:</b>             "
                               "Opens a file chooser window to select a file from</p>");

    if (ui.HelpersSize(group, param) != 0) {
      grid->addWidget(AddHelpers(p_lineEdit), param, 4);
    }

    RememberWidget(p_lineEdit);
    RememberWidget(p_fileButton);
    p_type = FilenameWidget;
  }


  GuiFilenameParameter::~GuiFilenameParameter() {
  }


  //! The field's text as the bytes of a file name.
  iString GuiFilenameParameter::Value() {
    return Filename::ToStd(p_lineEdit->text());
  }


  void GuiFilenameParameter::Set(iString value) {
    p_lineEdit->setText(Filename::ToQt(value));
  }


  /**
   * Runs the file chooser and puts the chosen name into the field: the bare
   * name for a file in the working directory, else the whole path.
   */
  void GuiFilenameParameter::SelectFile() {
    Gui::Guarded([this] {
      std::string text = Value();
      QString start;
      if (!text.empty() && text != p_ui->ParamInternalDefault(p_group, p_param)) {
        start = Filename::ToQt(Filename(text).Expanded());
      }
      else if (!p_ui->ParamPath(p_group, p_param).empty()) {
        start = Filename::ToQt(Filename(p_ui->ParamPath(p_group, p_param)).Expanded());
      }

      std::string filter = p_ui->ParamFilter(p_group, p_param);
      QString filters = filter.empty() ? QString("Any(*)")
                                       : QString::fromStdString(filter) + ";;Any(*)";

      QString chosen;
      if (p_ui->ParamFileMode(p_group, p_param) == "input") {
        chosen = QFileDialog::getOpenFileName(p_fileButton, "Select file", start, filters);
      }
      else {
        chosen = QFileDialog::getSaveFileName(p_fileButton, "Select file", start, filters,
                                              nullptr, QFileDialog::DontConfirmOverwrite);
      }
      if (chosen.isEmpty()) return;

      Filename file(Filename::ToStd(chosen));
      if (Filename::ToQt(file.Path()) == QDir::currentPath()) {
        chosen = Filename::ToQt(file.Name());
      }
      Set(Filename::ToStd(chosen));
    });
  }
}
