#include "SaveAsDialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

namespace Orva {

  SaveAsDialog::SaveAsDialog(QString title, QStringList &filterList, QDir &directory,
                             QWidget *parent)
    : FileDialog(title, filterList, directory, parent) {
    setFileMode(QFileDialog::AnyFile);

    // The buttons keep the wiring the file dialog gave them.
    p_pushButtons = findChildren<QPushButton *>();
    if (p_pushButtons.size() > 0) p_pushButtons[0]->setText("&Save");
    if (p_pushButtons.size() > 1) p_pushButtons[1]->setText("Close");

    p_saveAsType = 0;

    QHBoxLayout *box = new QHBoxLayout;
    box->setAlignment(Qt::AlignLeft);
    box->setSpacing(25);
    box->setContentsMargins(25, 11, 25, 11);

    QButtonGroup *group = new QButtonGroup(this);
    group->setExclusive(true);

    p_fullImage = new QRadioButton("Full &Image", this);
    connect(p_fullImage, SIGNAL(clicked(bool)), this, SLOT(setFullImage(bool)));
    group->addButton(p_fullImage);
    p_fullImage->setWhatsThis("Save the entire Image");

    p_exportAsIs = new QRadioButton("Export &As Is", this);
    connect(p_exportAsIs, SIGNAL(clicked(bool)), this, SLOT(setAsIs(bool)));
    group->addButton(p_exportAsIs);
    p_exportAsIs->setWhatsThis("Save the Image As Viewed");

    p_exportFullRes = new QRadioButton("Export Full &Res", this);
    connect(p_exportFullRes, SIGNAL(clicked(bool)), this, SLOT(setFullResolution(bool)));
    group->addButton(p_exportFullRes);
    p_exportFullRes->setWhatsThis("Save the Image As Viewed with Full Resoultion");

    box->addWidget(p_exportAsIs);
    box->addWidget(p_exportFullRes);

    p_fullImage->setEnabled(true);
    p_exportAsIs->setEnabled(true);
    p_exportFullRes->setEnabled(true);
    p_fullImage->setChecked(true);

    if (QLayout *dialogLayout = layout()) {
      dialogLayout->addWidget(p_fullImage);
      dialogLayout->addItem(box);
      dialogLayout->setAlignment(box, Qt::AlignLeft);
    }
    else {
      delete box;
    }

    // Without a saved size the dialog opens large enough to show its fields whole.
    QSettings settings(settingsFileName(), QSettings::NativeFormat);
    if (!settings.contains("size")) resize(size().expandedTo(sizeHint()));
  }

  SaveAsDialog::~SaveAsDialog() {}

  //! 1 for "as is", else 2 for "full resolution", else 0 (the whole image).
  int SaveAsDialog::getSaveAsType() {
    if (p_exportAsIs->isChecked()) return 1;
    if (p_exportFullRes->isChecked()) return 2;
    return 0;
  }

  void SaveAsDialog::setFullImage(bool on) {
    if (on) p_saveAsType = 0;
  }

  void SaveAsDialog::setAsIs(bool on) {
    if (on) p_saveAsType = 1;
  }

  void SaveAsDialog::setFullResolution(bool on) {
    if (on) p_saveAsType = 2;
  }
}
