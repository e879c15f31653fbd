#include "GuiInputAttribute.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "DidoDidributeInput.h"
#include "iString.h"

namespace Orva {

  GuiInputAttribute::GuiInputAttribute(QWidget *parent) : QDialog(parent, Qt::WindowFlags()) {
    QRadioButton *all = new QRadioButton("&All Bands");
    all->setToolTip("Select all bands from the input cube");
    QRadioButton *list = new QRadioButton("&Band List");
    list->setToolTip("Select any bands from the input cube");
    p_bandGroup = new QButtonGroup(this);
    p_bandGroup->setExclusive(true);
    p_bandGroup->addButton(all, 0);
    p_bandGroup->addButton(list, 1);
    p_bandEdit = new QLineEdit;

    QGridLayout *grid = new QGridLayout;
    grid->addWidget(all, 0, 0);
    grid->addWidget(list, 1, 0);
    grid->addWidget(p_bandEdit, 1, 1);

    QPushButton *ok = new QPushButton("Ok");
    connect(ok, SIGNAL(clicked()), this, SLOT(accept()));
    QPushButton *cancel = new QPushButton("Cancel");
    connect(cancel, SIGNAL(clicked()), this, SLOT(reject()));
    QHBoxLayout *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    QVBoxLayout *layout = new QVBoxLayout;
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setLayout(layout);

    connect(all, SIGNAL(toggled(bool)), p_bandEdit, SLOT(setDisabled(bool)));
    all->setChecked(true);
  }


  GuiInputAttribute::~GuiInputAttribute() {
  }


  /**
   * Shows the shared dialog preset from the current attribute. Accepted,
   * the answer is the dialog's attribute and the result 1; otherwise the
   * answer is the current attribute and the result 0. The dialog is made
   * anew when the parent of the one before is gone.
   */
  int GuiInputAttribute::GetAttributes(const std::string &defaultAttribute,
                                       std::string &newAttribute, const std::string &title,
                                       QWidget *parent) {
    static QPointer<GuiInputAttribute> p_dialog;
    if (!p_dialog) p_dialog = new GuiInputAttribute(parent);
    p_dialog->setWindowTitle(QString::fromStdString(title));
    p_dialog->SetAttributes(defaultAttribute);
    if (p_dialog->exec() == QDialog::Accepted) {
      newAttribute = p_dialog->GetAttributes();
      return 1;
    }
    newAttribute = defaultAttribute;
    return 0;
  }


  //! Band List with the selected bands, or All Bands with an empty field.
  void GuiInputAttribute::SetAttributes(const std::string &value) {
    DidoDidributeInput attribute(value);
    if (!attribute.Bands().empty()) {
      p_bandGroup->button(1)->setChecked(true);
      p_bandEdit->setText(QString::fromStdString(attribute.BandsStr()));
    }
    else {
      p_bandGroup->button(0)->setChecked(true);
      p_bandEdit->clear();
    }
  }


  //! "+" and the band list without blanks or outer "+"; empty for all bands.
  std::string GuiInputAttribute::GetAttributes() {
    if (!p_bandEdit->isEnabled()) return "";
    iString bands = p_bandEdit->text().toStdString();
    bands.Remove(" ");
    bands.Trim("+");
    if (bands.empty()) return "";
    return "+" + bands;
  }
}
