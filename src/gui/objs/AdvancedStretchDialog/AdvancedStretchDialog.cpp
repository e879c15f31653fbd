/*
 * Builds, feeds and removes the band editors of the dialog. The two enable methods first destroy
 * whatever editors exist, then add one or three new ones and relay their changes. A non-null band
 * pointer is the only record of the current mode: the update methods skip null bands, the getters
 * throw on them, and isRgbMode() tests them. Showing and hiding emit visibilityChanged(), whose
 * receivers can fill the dialog before it is fitted to the screen.
 */
#include "AdvancedStretchDialog.h"

#include <QApplication>
#include <QHBoxLayout>

#include "AdvancedStretch.h"
#include "CubeViewport.h"
#include "Histogram.h"
#include "iException.h"
#include "MainWindow.h"
#include "Stretch.h"

namespace Orva {

  namespace {
    /**
     * Grows the shown dialog to the size its band editors ask for (as far as the
     * screen allows) and moves it wholly onto the screen.
     */
    void fitOnScreen(QDialog *dialog) {
      // While hidden nothing is resized; showEvent() makes the fit later.
      if (!dialog->isVisible()) return;
      // Brings the layout up to date with editors just added or removed before the size hint is
      // read.
      dialog->layout()->activate();
      // Never shrinks the dialog: at 420 x 720 with a hint of 300 x 800, the wanted size is 420 x
      // 800.
      QSize wanted = dialog->size().expandedTo(dialog->sizeHint());
      dialog->resize(MainWindow::sizeOnScreen(dialog, wanted));
      MainWindow::moveOnScreen(dialog);
    }
  }


  // The pointers must start null, because the first enable call runs destroyCurrentStretches(),
  // which deletes each one that is set.
  AdvancedStretchDialog::AdvancedStretchDialog(QWidget *parent) : QDialog(parent) {
    p_enabled = false;
    p_grayStretch = nullptr;
    p_redStretch = nullptr;
    p_grnStretch = nullptr;
    p_bluStretch = nullptr;
    setLayout(new QHBoxLayout());
  }


  AdvancedStretchDialog::~AdvancedStretchDialog() {
    destroyCurrentStretches();
  }


  AdvancedStretch *AdvancedStretchDialog::addBand(Stretch &stretch, Histogram &histogram,
                                                  QString const &name, QColor const &color) {
    AdvancedStretch *band = new AdvancedStretch(histogram, stretch, name, color);
    // Editors stand side by side in the order of these calls. The layout makes the dialog their
    // parent.
    layout()->addWidget(band);
    // Shown now rather than on the layout's next pass, so that the dialog's size hint counts it.
    band->show();
    return band;
  }


  void AdvancedStretchDialog::enableGrayMode(Stretch &stretch, Histogram &histogram) {
    // Also drops the colour editors, which turns isRgbMode() false. The new editor starts on the
    // Linear page, even if another type was chosen before.
    destroyCurrentStretches();
    p_grayStretch = addBand(stretch, histogram, "Gray", Qt::gray);
    connect(p_grayStretch, SIGNAL(stretchChanged()), this, SIGNAL(stretchChanged()));
    fitOnScreen(this);
  }


  void AdvancedStretchDialog::enableRgbMode(Stretch &redStretch, Histogram &redHist,
                                            Stretch &grnStretch, Histogram &grnHist,
                                            Stretch &bluStretch, Histogram &bluHist) {
    destroyCurrentStretches();
    p_redStretch = addBand(redStretch, redHist, "Red", Qt::red);
    p_grnStretch = addBand(grnStretch, grnHist, "Green", Qt::green);
    p_bluStretch = addBand(bluStretch, bluHist, "Blue", Qt::blue);
    connect(p_redStretch, SIGNAL(stretchChanged()), this, SIGNAL(stretchChanged()));
    connect(p_grnStretch, SIGNAL(stretchChanged()), this, SIGNAL(stretchChanged()));
    connect(p_bluStretch, SIGNAL(stretchChanged()), this, SIGNAL(stretchChanged()));
    fitOnScreen(this);
  }


  void AdvancedStretchDialog::updateStretch(CubeViewport *viewport) {
    // Only the editors of the current mode exist, so before any enable call this does nothing.
    if (p_grayStretch) p_grayStretch->setStretch(viewport->grayStretch());
    if (p_redStretch) p_redStretch->setStretch(viewport->redStretch());
    if (p_grnStretch) p_grnStretch->setStretch(viewport->greenStretch());
    if (p_bluStretch) p_bluStretch->setStretch(viewport->blueStretch());
  }


  void AdvancedStretchDialog::updateForRGBMode(Stretch &redStretch, Histogram &redHist,
                                               Stretch &grnStretch, Histogram &grnHist,
                                               Stretch &bluStretch, Histogram &bluHist) {
    if (p_redStretch) {
      p_redStretch->setStretch(redStretch);
      p_redStretch->setHistogram(redHist);
    }
    if (p_grnStretch) {
      p_grnStretch->setStretch(grnStretch);
      p_grnStretch->setHistogram(grnHist);
    }
    if (p_bluStretch) {
      p_bluStretch->setStretch(bluStretch);
      p_bluStretch->setHistogram(bluHist);
    }
  }


  void AdvancedStretchDialog::updateHistogram(Histogram const &histogram) {
    if (p_grayStretch) p_grayStretch->setHistogram(histogram);
  }


  void AdvancedStretchDialog::updateHistograms(Histogram const &red, Histogram const &grn,
                                               Histogram const &blu) {
    if (p_redStretch) p_redStretch->setHistogram(red);
    if (p_grnStretch) p_grnStretch->setHistogram(grn);
    if (p_bluStretch) p_bluStretch->setHistogram(blu);
  }


  bool AdvancedStretchDialog::isRgbMode() const {
    // The three are set together and cleared together, so an empty dialog and a gray one both give
    // false.
    return p_redStretch && p_grnStretch && p_bluStretch;
  }


  Stretch AdvancedStretchDialog::getGrayStretch() {
    if (!p_grayStretch) {
      throw iException::Message(iException::ProgrammerError,
          "Gray mode not enabled, cannot get gray stretch", "AdvancedStretchDialog.cpp",
          __LINE__);
    }
    return p_grayStretch->getStretch();
  }


  Stretch AdvancedStretchDialog::getRedStretch() {
    if (!p_redStretch) {
      throw iException::Message(iException::ProgrammerError,
          "RGB mode not enabled, cannot get red stretch", "AdvancedStretchDialog.cpp", __LINE__);
    }
    return p_redStretch->getStretch();
  }


  Stretch AdvancedStretchDialog::getGrnStretch() {
    if (!p_grnStretch) {
      throw iException::Message(iException::ProgrammerError,
          "RGB mode not enabled, cannot get green stretch", "AdvancedStretchDialog.cpp",
          __LINE__);
    }
    return p_grnStretch->getStretch();
  }


  Stretch AdvancedStretchDialog::getBluStretch() {
    if (!p_bluStretch) {
      throw iException::Message(iException::ProgrammerError,
          "RGB mode not enabled, cannot get blue stretch", "AdvancedStretchDialog.cpp",
          __LINE__);
    }
    return p_bluStretch->getStretch();
  }


  void AdvancedStretchDialog::destroyCurrentStretches() {
    // Holds the addresses of the members, so that the loop can reset the members themselves to
    // null; the guards elsewhere rely on that.
    AdvancedStretch **bands[] = {&p_redStretch, &p_grnStretch, &p_bluStretch, &p_grayStretch};
    for (AdvancedStretch **band : bands) {
      if (!*band) continue;
      layout()->removeWidget(*band);
      disconnect(*band, SIGNAL(stretchChanged()), this, SIGNAL(stretchChanged()));
      // Deleted at once, not through the event loop, so this must not run from a slot called by
      // one of these editors' own signals.
      delete *band;
      *band = nullptr;
    }
  }


  void AdvancedStretchDialog::showEvent(QShowEvent *event) {
    // The dialog carries the title of the program window it belongs to.
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    QString title = owner ? owner->windowTitle() : QString();
    // Covers both a dialog without a parent and an owner window without a title.
    setWindowTitle(title.isEmpty() ? QApplication::applicationDisplayName() : title);
    QDialog::showEvent(event);
    // Emitted before the fit, so that editors a directly connected receiver adds now are counted
    // in the size. A dialog filled while hidden also gets its first fit below.
    emit visibilityChanged();
    fitOnScreen(this);
  }


  void AdvancedStretchDialog::hideEvent(QHideEvent *event) {
    QDialog::hideEvent(event);
    // After hide(), isVisible() is already false here, so a receiver can use it to tell hiding
    // from showing.
    emit visibilityChanged();
  }
}
