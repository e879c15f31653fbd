/*
 * Keeps a set of tool-bar widgets and the current viewport in step, in both directions. updateTool
 * carries the viewport's mode and bands into the widgets, with the signals cut meanwhile, and
 * changeView carries the user's choice back to the viewport. When the viewport changes, setBandBin
 * loads its label and setList fills p_lineEditValueList, one text per band, from which setDisplay
 * writes the labels beside the spin boxes. So setList has to run before setDisplay whenever the
 * keyword changes. The copy slots hand the same widget values to other viewports through copyTo.
 */
#include "BandTool.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

#include "Cube.h"
#include "iString.h"
#include "MdiCubeViewport.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "ToolPad.h"

namespace Orva {

  // The widget pointers stay null until createToolBarWidget runs; updateTool tests p_comboBox to
  // tell whether that has happened.
  BandTool::BandTool(QWidget *parent)
    : Tool(parent), p_rgbButton(nullptr), p_blackwhiteButton(nullptr), p_graySpin(nullptr),
      p_redSpin(nullptr), p_grnSpin(nullptr), p_bluSpin(nullptr), p_grayDisplay(nullptr),
      p_redDisplay(nullptr), p_greenDisplay(nullptr), p_blueDisplay(nullptr),
      p_comboBox(nullptr), p_stack(nullptr), p_stack2(nullptr), p_bands(0) {}


  BandTool::~BandTool() {}


  QAction *BandTool::toolPadAction(ToolPad *pad) {
    QAction *action = new QAction(pad);
    action->setIcon(QPixmap(iconDirectory() + "/rgb.png"));
    action->setToolTip("Band Selection (B)");
    action->setShortcut(Qt::Key_B);
    action->setWhatsThis("<b>Function:</b>  Change the view of the cube from gray scale to RGB."
                         "      <p><b>Shortcut:</b>  B</p> ");
    return action;
  }


  QString BandTool::menuName() const {
    return "&View";
  }


  // Builds the widgets under one parent widget and returns it. No signal of the spin boxes, the
  // mode buttons or the keyword list is connected here; updateTool does that once there is a
  // viewport.
  QWidget *BandTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *hbox = new QWidget(parent);
    const QString modeHelp =
      "<b>Function:</b> Toggle the active viewport between color or       grayscale display of "
      "the cube.  Color display is only possible if       the cube has two or more bands";

    QIcon rgbIcon;
    rgbIcon.addPixmap(QPixmap(iconDirectory() + "/rgb.png"), QIcon::Normal, QIcon::On);
    p_rgbButton = new QRadioButton(hbox);
    p_rgbButton->setText("RGB");
    p_rgbButton->setIcon(rgbIcon);
    p_rgbButton->setCheckable(true);
    p_rgbButton->setIconSize(QSize(22, 22));
    p_rgbButton->setToolTip("Change to RGB");
    p_rgbButton->setWhatsThis(modeHelp);

    QIcon grayIcon;
    grayIcon.addPixmap(QPixmap(iconDirectory() + "/gray.png"), QIcon::Normal, QIcon::Off);
    p_blackwhiteButton = new QRadioButton(hbox);
    p_blackwhiteButton->setText("Gray");
    p_blackwhiteButton->setIcon(grayIcon);
    p_blackwhiteButton->setIconSize(QSize(22, 22));
    p_blackwhiteButton->setToolTip("Change to grayscale");
    p_blackwhiteButton->setWhatsThis(modeHelp);
    // Radio buttons with the same parent exclude each other, so checking this one keeps RGB off.
    // Gray matches page 0, which both stacks start on.
    p_blackwhiteButton->setChecked(true);

    QToolButton *copyButton = new QToolButton(hbox);
    copyButton->setAutoRaise(true);
    copyButton->setIcon(QPixmap(iconDirectory() + "/copy_bands.png"));
    copyButton->setIconSize(QSize(22, 22));
    copyButton->setToolTip("Copy");
    copyButton->setWhatsThis("<b>Function:</b>");
    QAction *copyLinked = new QAction(parent);
    copyLinked->setText("to Linked Viewports");
    connect(copyLinked, &QAction::triggered, this, &BandTool::copyLinkedViewports);
    QAction *copyAll = new QAction(parent);
    copyAll->setText("to All Viewports");
    connect(copyAll, &QAction::triggered, this, &BandTool::copyAllViewports);
    QMenu *copyMenu = new QMenu(copyButton);
    copyMenu->addAction(copyLinked);
    copyMenu->addAction(copyAll);
    copyButton->setMenu(copyMenu);
    // A plain click on the button copies to all viewports, while its arrow opens the menu with
    // both choices.
    copyButton->setDefaultAction(copyAll);
    copyButton->setPopupMode(QToolButton::MenuButtonPopup);
    // The default action replaces the button's own look and help; keep them.
    copyButton->setIcon(QPixmap(iconDirectory() + "/copy_bands.png"));
    copyButton->setToolTip("Copy");
    copyButton->setWhatsThis("<b>Function:</b>");

    auto spin = [](QWidget *owner, const char *tip) {
      QSpinBox *box = new QSpinBox(owner);
      box->setToolTip(tip);
      return box;
    };
    // The page is made without a parent because the stack that receives it takes ownership. Its
    // layout also moves the child widgets from hbox to the page, so they show and hide with it.
    auto page = [](QList<QWidget *> widgets) {
      QWidget *w = new QWidget;
      QHBoxLayout *layout = new QHBoxLayout(w);
      layout->setContentsMargins(0, 0, 0, 0);
      for (QWidget *child : widgets) layout->addWidget(child);
      layout->addStretch();
      return w;
    };

    p_stack = new QStackedWidget(hbox);
    p_graySpin = spin(hbox, "Change gray band");
    p_redSpin = spin(hbox, "Change red band");
    p_grnSpin = spin(hbox, "Change green band");
    p_bluSpin = spin(hbox, "Change blue band");
    // The page order is fixed: 0 is gray and 1 is RGB, here and in p_stack2. updateTool and
    // changeView select pages by these numbers.
    p_stack->addWidget(page({p_graySpin}));
    p_stack->addWidget(page({p_redSpin, p_grnSpin, p_bluSpin}));
    p_stack->setCurrentIndex(0);

    QFrame *separator = new QFrame(hbox);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);

    p_comboBox = new QComboBox(hbox);
    p_comboBox->setEditable(false);
    p_comboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // A placeholder, removed when setBandBin clears the list for the first cube.
    p_comboBox->addItem("Wavelength");
    p_comboBox->setToolTip("Select BandBin keyword");
    p_comboBox->setWhatsThis(
      "<b>Function:</b> The default option shows the current band displayed in the viewport.  "
      "The labels of many cubes carry a BandBin group whose keywords describe the bands, for "
      "example WaveLength, Filter, Temperature and iTime.  When you select one of these "
      "keywords from this list, the value that the keyword gives each displayed band is shown "
      "next to the band's spin box, so you can see which wavelength or filter is in view.");

    auto label = [hbox]() {
      QLabel *l = new QLabel(hbox);
      l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      return l;
    };
    p_grayDisplay = label();
    p_redDisplay = label();
    p_greenDisplay = label();
    p_blueDisplay = label();
    p_stack2 = new QStackedWidget(hbox);
    p_stack2->addWidget(page({p_grayDisplay}));
    p_stack2->addWidget(page({p_redDisplay, p_greenDisplay, p_blueDisplay}));
    p_stack2->setCurrentIndex(0);

    QHBoxLayout *layout = new QHBoxLayout(hbox);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(p_rgbButton);
    layout->addWidget(p_blackwhiteButton);
    layout->addWidget(copyButton);
    layout->addWidget(p_stack);
    layout->addWidget(separator);
    layout->addWidget(p_comboBox);
    layout->addWidget(p_stack2);
    layout->addStretch(1);
    hbox->setLayout(layout);
    return hbox;
  }


  //! Takes the current viewport's bands and display mode into the widgets.
  void BandTool::updateTool() {
    if (!p_comboBox) return;
    QObject *senders[] = {p_comboBox, p_graySpin, p_redSpin, p_grnSpin, p_bluSpin, p_rgbButton};
    // Without this, the first setValue below would run changeView while the other boxes still hold
    // old bands, and push that mixture to the viewport. It also keeps repeated calls from stacking
    // up duplicate connections. Only connections to this tool are cut.
    for (QObject *o : senders) disconnect(o, nullptr, this, nullptr);

    MdiCubeViewport *vp = cubeViewport();
    if (vp) {
      // The label is read again only for another viewport, since setBandBin rebuilds the keyword
      // list and would lose the user's choice. It must come before the setValue calls below,
      // because it sets the spin range: with an old maximum of 1, band 5 would be clamped to 1.
      if (vp != p_cvp) setBandBin(*vp->cube()->getLabel());

      bool colour = vp->isColor();
      // An exclusive radio button is turned off by checking its partner, hence a call on a
      // different button in each case.
      if (colour) p_rgbButton->setChecked(true);
      else p_blackwhiteButton->setChecked(true);
      p_stack->setCurrentIndex(colour ? 1 : 0);
      p_stack2->setCurrentIndex(colour ? 1 : 0);

      p_graySpin->setValue(vp->grayBand());
      p_graySpin->updateGeometry();
      p_redSpin->setValue(vp->redBand());
      p_redSpin->updateGeometry();
      p_grnSpin->setValue(vp->greenBand());
      p_grnSpin->updateGeometry();
      p_bluSpin->setValue(vp->blueBand());
      p_bluSpin->updateGeometry();

      // When the viewport's bands fit the spin range, the widgets now agree with it, so changeView
      // requests no new view and just refreshes the labels.
      changeView();

      // Qt runs slots in the order they were connected, so setList loads the new keyword's values
      // before setDisplay reads them. The activated signal comes only from a choice by the user,
      // not from setCurrentIndex.
      connect(p_comboBox, QOverload<int>::of(&QComboBox::activated), this, &BandTool::setList);
      connect(p_comboBox, QOverload<int>::of(&QComboBox::activated), this,
              &BandTool::setDisplay);
      for (QSpinBox *box : {p_graySpin, p_redSpin, p_grnSpin, p_bluSpin}) {
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &BandTool::changeView);
      }
      // One connection serves both mode buttons, as choosing Gray also toggles RGB off.
      connect(p_rgbButton, &QRadioButton::toggled, this, &BandTool::changeView);
    }
    // Remembered last, after the comparison above. With no viewport this becomes null, so the next
    // one always has its label loaded.
    p_cvp = vp;
  }


  /**
   * Loads the band count and the BandBin keywords of one value per band
   * from a cube label; a keyword named "Center" is chosen first.
   */
  void BandTool::setBandBin(Pvl &pvl) {
    PvlObject &cube = pvl.FindObject("OrvaCube");
    PvlGroup &dimensions = cube.FindObject("Core").FindGroup("Dimensions");
    // Kept so that setList can look up another keyword later, when the user picks one.
    p_pvl = pvl;
    p_bands = iString(dimensions.FindKeyword("Bands")[0]).ToInteger();

    for (QSpinBox *box : {p_graySpin, p_redSpin, p_bluSpin, p_grnSpin}) {
      box->setValue(1);
      if (box == p_graySpin) box->adjustSize();
      box->setMinimum(1);
      box->setMaximum(p_bands);
    }

    p_comboBox->clear();
    if (cube.HasGroup("BandBin")) {
      PvlGroup &bandBin = cube.FindGroup("BandBin");
      for (int k = 0; k < bandBin.Keywords(); k++) {
        // A keyword of another size could not be indexed by band number, so it is not offered:
        // with 4 bands, one of 3 values is left out.
        if (bandBin[k].Size() != p_bands) continue;
        QString name = iString::ToQt(bandBin[k].Name());
        // The first item added to an empty combo box becomes current, so without a "Center"
        // keyword the first one kept is chosen.
        p_comboBox->addItem(name);
        if (name == "Center") p_comboBox->setCurrentIndex(p_comboBox->count() - 1);
      }
    }
    setList();
  }


  // Refills the value list from the chosen keyword, taking the first one of that name. If the
  // label has no BandBin group, or no keyword in it fits the band count, the list holds the band
  // numbers themselves, "1" to "3" for 3 bands, and the chooser and labels are hidden because they
  // would only repeat the spin boxes.
  void BandTool::setList() {
    PvlObject &cube = p_pvl.FindObject("OrvaCube");
    p_lineEditValueList.clear();
    QLabel *labels[] = {p_grayDisplay, p_redDisplay, p_greenDisplay, p_blueDisplay};
    if (cube.HasGroup("BandBin") && p_comboBox->count() > 0) {
      p_comboBox->show();
      for (QLabel *l : labels) l->show();
      PvlGroup &bandBin = cube.FindGroup("BandBin");
      QString chosen = p_comboBox->currentText();
      for (int k = 0; k < bandBin.Keywords(); k++) {
        if (iString::ToQt(bandBin[k].Name()) != chosen) continue;
        for (int i = 0; i < bandBin[k].Size(); i++) {
          p_lineEditValueList << iString::ToQt(bandBin[k][i]);
        }
        break;
      }
    }
    else {
      for (int i = 1; i <= p_bands; i++) p_lineEditValueList << QString::number(i);
      p_comboBox->hide();
      for (QLabel *l : labels) l->hide();
    }
  }


  // Writes all four labels, including those on the hidden page, so that they are right when the
  // mode changes.
  void BandTool::setDisplay() {
    struct Pair {
      QSpinBox *box;
      QLabel *label;
    };
    const Pair pairs[] = {{p_graySpin, p_grayDisplay}, {p_redSpin, p_redDisplay},
                          {p_grnSpin, p_greenDisplay}, {p_bluSpin, p_blueDisplay}};
    for (const Pair &p : pairs) {
      int v = p.box->value();
      // Bands count from 1 and the list from 0, so band 2 reads entry 1. A band beyond the list,
      // such as 4 with 3 values, shows "N/A".
      if (v - 1 >= 0 && v - 1 < p_lineEditValueList.size()) {
        p.label->setText(p_lineEditValueList[v - 1]);
      }
      else {
        p.label->setText("N/A");
      }
      p.label->adjustSize();
    }
  }


  //! Shows the chosen bands on the current viewport, asking for a change only when needed.
  void BandTool::changeView() {
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) return;
    if (p_rgbButton->isChecked()) {
      p_stack->setCurrentIndex(1);
      p_stack2->setCurrentIndex(1);
      // A single difference is enough, and all three bands are then sent together: a viewport at
      // 3, 2, 1 with the red box moved to 4 gets viewRGB(4, 2, 1).
      if (!vp->isColor() || vp->redBand() != p_redSpin->value() ||
          vp->greenBand() != p_grnSpin->value() || vp->blueBand() != p_bluSpin->value()) {
        vp->viewRGB(p_redSpin->value(), p_grnSpin->value(), p_bluSpin->value());
      }
    }
    else {
      p_stack->setCurrentIndex(0);
      p_stack2->setCurrentIndex(0);
      if (vp->isColor() || vp->grayBand() != p_graySpin->value()) {
        vp->viewGray(p_graySpin->value());
      }
    }
    setDisplay();
  }


  //! Gives the viewport the tool's band choice when its cube has those bands.
  void BandTool::copyTo(MdiCubeViewport *vp) {
    int bands = vp->cubeBands();
    if (p_rgbButton->isChecked()) {
      int r = p_redSpin->value(), g = p_grnSpin->value(), b = p_bluSpin->value();
      bool same = vp->isColor() && vp->redBand() == r && vp->greenBand() == g &&
                  vp->blueBand() == b;
      // Colour is copied whole or not at all: bands 5, 2, 1 leave a viewport on a 3-band cube as
      // it was, in its old mode too.
      if (same || r > bands || g > bands || b > bands) return;
      vp->viewRGB(r, g, b);
    }
    else {
      int gray = p_graySpin->value();
      if ((vp->isColor() || vp->grayBand() != gray) && gray <= bands) vp->viewGray(gray);
    }
  }


  void BandTool::copyLinkedViewports() {
    MdiCubeViewport *current = cubeViewport();
    // An unlinked current viewport belongs to no linked set, so nothing is copied even if other
    // viewports are linked to each other.
    if (!current || !current->isLinked()) return;
    std::vector<MdiCubeViewport *> views = *cubeViewportList();
    for (MdiCubeViewport *vp : views) {
      if (vp->isLinked() && vp != current) copyTo(vp);
    }
  }


  void BandTool::copyAllViewports() {
    std::vector<MdiCubeViewport *> views = *cubeViewportList();
    // The current viewport is not left out; copyTo changes nothing there when it already shows the
    // tool's choice.
    for (MdiCubeViewport *vp : views) copyTo(vp);
  }
}
