#include "SaveAsDialog.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

#include "DidoDidributeOutput.h"
#include "Filename.h"
#include "iException.h"

namespace Orva {

  SaveAsDialog::SaveAsDialog(QString title, QStringList &filterList, QDir &directory,
                             QWidget *parent)
    : FileDialog(title, filterList, directory, parent) {
    setFileMode(QFileDialog::AnyFile);

    // The buttons keep the wiring the file dialog gave them; Save asks first
    // when the name would replace a file.
    p_pushButtons = findChildren<QPushButton *>();
    if (p_pushButtons.size() > 0) {
      p_pushButtons[0]->setText("&Save");
      p_pushButtons[0]->disconnect(SIGNAL(clicked()), this, SLOT(done()));
      connect(p_pushButtons[0], SIGNAL(clicked()), this, SLOT(save()));
    }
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

  /**
   * The cube file a save under the name writes: the name without the
   * attributes after "+", with ".cub" added unless it ends so, expanded.
   */
  QString SaveAsDialog::cubeFileOf(QString const &name) {
    int plus = name.indexOf('+');
    Filename file(Filename::ToStd(plus < 0 ? name : name.left(plus)));
    file.AddExtension("cub");
    return Filename::ToQt(file.Expanded());
  }

  /**
   * Whether the chosen name may be saved under: asks when it would replace
   * an existing cube file (or its separate label, for a detached save).
   */
  bool SaveAsDialog::mayReplace() {
    QStringList files = selectedFiles();
    if (files.isEmpty() || files.first().isEmpty() || QFileInfo(files.first()).isDir()) {
      return true;
    }
    QString name = files.first();
    QString cube = cubeFileOf(name);
    if (!QFileInfo::exists(cube) && name.contains('+')) {
      bool detached = false;
      try {
        detached = DidoDidributeOutput(Filename::ToStd(name)).Attachment() ==
                   DidoDidributeOutput::Detached;
      }
      catch (iException &) {
        // Attributes that do not parse are the save's own error to report.
        iException::Clear();
      }
      QFileInfo info(cube);
      QString label = info.dir().filePath(info.completeBaseName() + ".lbl");
      if (detached) return FileDialog::mayReplace(this, label);
    }
    return FileDialog::mayReplace(this, cube);
  }

  //! The Save button: closes the dialog and reports the name once the user may replace it.
  void SaveAsDialog::save() {
    if (mayReplace()) done();
  }

  //! The toolkit's own ways of accepting (a double click on a file) ask first too.
  void SaveAsDialog::accept() {
    if (mayReplace()) FileDialog::accept();
  }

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
