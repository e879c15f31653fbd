/*
 * Lets the user choose the pixel type with its range, the label format, the layout and the byte
 * order of an output cube, and turns an attribute text into checked choices and back. The static
 * GetAttributes runs one shared dialog: it sets title and propagation, presets the choices, waits
 * for the user and hands back the new text or the one it was given. Both directions go through
 * DidoDidributeOutput, which reads the text and writes its final form. Each preset sets the
 * choices anew, but the range fields carry over from use to use.
 */
#include "GuiOutputAttribute.h"

#include <QButtonGroup>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "DidoDidributeOutput.h"
#include "PixelType.h"

namespace Orva {

  namespace {
    QRadioButton *choice(char const *text, char const *tip) {
      QRadioButton *button = new QRadioButton(text);
      button->setToolTip(tip);
      return button;
    }

    //! A group box of two exclusive choices, one above the other.
    QGroupBox *pairBox(QWidget *owner, char const *title, QRadioButton *first,
                       QRadioButton *second) {
      QGroupBox *box = new QGroupBox(title);
      // A button group is no widget and no layout takes it over, so the owner is its parent and
      // deletes it.
      QButtonGroup *group = new QButtonGroup(owner);
      group->addButton(first);
      group->addButton(second);
      QVBoxLayout *layout = new QVBoxLayout;
      layout->addWidget(first);
      layout->addWidget(second);
      box->setLayout(layout);
      return box;
    }
  }


  GuiOutputAttribute::GuiOutputAttribute(QWidget *parent)
      : QDialog(parent, Qt::WindowFlags()), p_propagation(true) {
    p_propagate = choice("&Propagate", "Propagate pixel type from input cube");
    p_unsignedByte = choice("&Unsigned Byte", "Unsigned 8-bit pixels");
    p_signedWord = choice("&Signed Word", "Signed 16-bit pixels");
    p_real = choice("&Real", "Floating point 32-bit pixels");
    p_minimumEdit = new QLineEdit;
    p_minimumEdit->setValidator(new QDoubleValidator(p_minimumEdit));
    p_maximumEdit = new QLineEdit;
    p_maximumEdit->setValidator(new QDoubleValidator(p_maximumEdit));

    QButtonGroup *pixelGroup = new QButtonGroup(this);
    QGridLayout *pixelGrid = new QGridLayout;
    QRadioButton *pixelChoices[] = {p_propagate, p_unsignedByte, p_signedWord, p_real};
    for (int row = 0; row < 4; row++) {
      pixelGroup->addButton(pixelChoices[row]);
      pixelGrid->addWidget(pixelChoices[row], row, 0);
    }
    pixelGrid->addWidget(new QLabel("Minimum"), 0, 1);
    pixelGrid->addWidget(p_minimumEdit, 1, 1);
    pixelGrid->addWidget(new QLabel("Maximum"), 2, 1);
    pixelGrid->addWidget(p_maximumEdit, 3, 1);
    QGroupBox *pixelBox = new QGroupBox("Pixel Type");
    pixelBox->setLayout(pixelGrid);

    // In an exclusive group the button that loses the check signals before the one that gains it,
    // so the new choice has the last word: from Unsigned Byte to Signed Word the fields are
    // disabled and then enabled again. Swapping the slots of one type would leave the fields open
    // under Real or shut under an integer type.
    for (QLineEdit *edit : {p_minimumEdit, p_maximumEdit}) {
      connect(p_unsignedByte, SIGNAL(toggled(bool)), edit, SLOT(setEnabled(bool)));
      connect(p_signedWord, SIGNAL(toggled(bool)), edit, SLOT(setEnabled(bool)));
      connect(p_propagate, SIGNAL(toggled(bool)), edit, SLOT(setDisabled(bool)));
      connect(p_real, SIGNAL(toggled(bool)), edit, SLOT(setDisabled(bool)));
    }

    p_attached = choice("&Attached", "Save labels and image data in one file");
    p_detached = choice("&Detached", "Save labels and image data in separate files");
    p_tiled = choice("&Tiled", "Save image data in tiled format");
    p_bsq = choice("&BSQ", "Save image data in band sequential format");
    p_lsb = choice("&LSB", "Save image data in little endian format");
    p_msb = choice("&MSB", "Save image data in big endian format");

    QPushButton *ok = new QPushButton("Ok");
    connect(ok, SIGNAL(clicked()), this, SLOT(accept()));
    QPushButton *cancel = new QPushButton("Cancel");
    connect(cancel, SIGNAL(clicked()), this, SLOT(reject()));
    QHBoxLayout *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    QVBoxLayout *layout = new QVBoxLayout;
    layout->addWidget(pixelBox);
    layout->addWidget(pairBox(this, "Label Format", p_attached, p_detached));
    layout->addWidget(pairBox(this, "Cube Format", p_tiled, p_bsq));
    layout->addWidget(pairBox(this, "Byte Order", p_lsb, p_msb));
    layout->addLayout(buttons);
    setLayout(layout);

    // The other three groups start with nothing checked and stay so until SetAttributes is called.
    p_attached->setChecked(true);
  }


  GuiOutputAttribute::~GuiOutputAttribute() {
  }


  /**
   * The written form of an output attribute. Without a range set it holds
   * no range, so that an integer pixel type without one keeps none rather
   * than becoming 0:0.
   */
  std::string GuiOutputAttribute::WrittenForm(DidoDidributeOutput const &attribute) {
    std::string text;
    attribute.Write(text);
    if (attribute.RangeSet()) return text;

    std::string kept;
    // Cuts the text into tokens that keep their leading plus, and drops those with a colon:
    // "+SignedWord+0.0:0.0+Tile" becomes "+SignedWord+Tile". The search begins at start + 1 to
    // step over the plus of the token itself.
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('+', start + 1);
      if (end == std::string::npos) end = text.size();
      std::string token = text.substr(start, end - start);
      if (token.find(':') == std::string::npos) kept += token;
      start = end;
    }
    return kept;
  }


  /**
   * Shows the shared dialog with the propagation choice and the preset of
   * the current attribute. Accepted, the answer is the dialog's attribute
   * and the result 1; otherwise the answer is the current attribute, the
   * result 0, and the range fields show again what they showed before.
   * The dialog is made anew when the parent of the one before is gone.
   */
  int GuiOutputAttribute::GetAttributes(const std::string &defaultAttribute,
                                        std::string &newAttribute, const std::string &title,
                                        bool allowProp, QWidget *parent) {
    // The QPointer turns null when the parent deletes the dialog, where a plain pointer would
    // dangle. The parent argument counts only when a dialog is made; later calls reuse the one
    // that exists.
    static QPointer<GuiOutputAttribute> p_dialog;
    if (!p_dialog) p_dialog = new GuiOutputAttribute(parent);
    p_dialog->setWindowTitle(QString::fromStdString(title));
    p_dialog->SetPropagation(allowProp);
    p_dialog->SetAttributes(defaultAttribute);
    // The range fields outlive this use; a cancelled one gives back what they showed.
    QString minimum = p_dialog->p_minimumEdit->text();
    QString maximum = p_dialog->p_maximumEdit->text();
    if (p_dialog->exec() != QDialog::Accepted) {
      // The event loop inside exec can see the parent deleted and the dialog with it; then there
      // are no fields to restore.
      if (p_dialog) {
        p_dialog->p_minimumEdit->setText(minimum);
        p_dialog->p_maximumEdit->setText(maximum);
      }
      newAttribute = defaultAttribute;
      return 0;
    }
    newAttribute = p_dialog->GetAttributes();
    return 1;
  }


  //! Checks the choices of an attribute text; its range, when it has one, fills the fields.
  void GuiOutputAttribute::SetAttributes(const std::string &value) {
    DidoDidributeOutput attribute;
    attribute.Set(value);

    (attribute.FileFormat() == Cube::Tile ? p_tiled : p_bsq)->setChecked(true);
    (attribute.ByteOrder() == Lsb ? p_lsb : p_msb)->setChecked(true);
    (attribute.Attachment() == DidoDidributeOutput::Detached ? p_detached : p_attached)
        ->setChecked(true);

    // Propagation is asked first, so the pixel type counts only when the text sets one. Checking
    // the button works even while SetPropagation has it disabled.
    if (attribute.PropagatePixelType()) {
      p_propagate->setChecked(true);
    }
    else if (attribute.PixelType() == UnsignedByte) {
      p_unsignedByte->setChecked(true);
    }
    else if (attribute.PixelType() == SignedWord) {
      p_signedWord->setChecked(true);
    }
    else {
      // Takes every remaining pixel type, not only the 32-bit one, so that the group always ends
      // with one button checked.
      p_real->setChecked(true);
    }

    if (attribute.RangeSet()) {
      // Six significant digits without trailing zeros: 255 shows as 255 and 0.125 as 0.125.
      p_minimumEdit->setText(QString::number(attribute.Minimum(), 'g', 6));
      p_maximumEdit->setText(QString::number(attribute.Maximum(), 'g', 6));
    }
  }


  //! The written form of the checked choices, with the range of an integer type.
  std::string GuiOutputAttribute::GetAttributes() {
    std::string text;
    struct Choice {
      QRadioButton *button;
      char const *token;
    };
    // Propagate has no token, since a text without a pixel type already means it. The order here
    // does not shape the answer, because WrittenForm sets its own:
    // "+lsb+tiled+attached+8bit+0:255" comes back as "+UnsignedByte+0.0:255.0+Tile+Lsb+Attached".
    Choice const choices[] = {
      {p_lsb, "+lsb"}, {p_msb, "+msb"}, {p_tiled, "+tiled"}, {p_bsq, "+bsq"},
      {p_attached, "+attached"}, {p_detached, "+detached"}, {p_real, "+real"},
      {p_unsignedByte, "+8bit"}, {p_signedWord, "+16bit"},
    };
    for (Choice const &c : choices) {
      if (c.button->isChecked()) text += c.token;
    }
    // The disabled fields keep their text under Real and Propagate, so the type is asked before
    // the range is taken. One empty field is enough to leave the range out.
    if ((p_unsignedByte->isChecked() || p_signedWord->isChecked()) &&
        !p_minimumEdit->text().isEmpty() && !p_maximumEdit->text().isEmpty()) {
      text += "+" + p_minimumEdit->text().toStdString() + ":" +
              p_maximumEdit->text().toStdString();
    }

    DidoDidributeOutput attribute;
    attribute.Set(text);
    return WrittenForm(attribute);
  }


  // Only greys the choice or frees it; a Propagate that is already checked stays checked and still
  // shapes the answer.
  void GuiOutputAttribute::SetPropagation(bool enabled) {
    p_propagation = enabled;
    p_propagate->setEnabled(enabled);
  }
}
