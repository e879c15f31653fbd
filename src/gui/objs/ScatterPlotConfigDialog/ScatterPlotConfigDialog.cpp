/*
 * Builds the dialog that picks two cube bands for a scatter plot and keeps its widgets consistent
 * with each other and with the workspace. Each change of a choice ends in refreshWidgetStates(),
 * which first brings the x chooser in line with the viewports' cubes, then derives the y chooser,
 * the band limits and the enabled states from the x cube. The getters read straight from the
 * widgets, so they are as current as the last refresh. The choosers hold plain Cube pointers that
 * they do not own; such a pointer may outlive its cube until the next refresh, so it is compared
 * before it is followed.
 */
#include "ScatterPlotConfigDialog.h"

#include <cmath>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "Cube.h"
#include "Filename.h"
#include "MdiCubeViewport.h"
#include "Workspace.h"

namespace Orva {

  namespace {
    //! The number nearest to value, halves upward.
    double roundHalfUp(double value) {
      // 2.5 becomes 3 and -2.5 becomes -2, whereas std::round would give -3. Negative values do
      // occur, as a display corner can lie outside the cube.
      return std::floor(value + 0.5);
    }

    //! The cubes shown by these viewports, in viewport order (repeats kept).
    QList<Cube *> cubesOf(std::vector<MdiCubeViewport *> const &viewports) {
      QList<Cube *> cubes;
      for (MdiCubeViewport *vp : viewports) {
        if (vp && vp->cube()) cubes << vp->cube();
      }
      return cubes;
    }

    //! The chooser's entry holding the cube, or -1.
    int entryOf(QComboBox *chooser, Cube *cube) {
      // Entries are matched by pointer, not by text, because two cubes can show the same base
      // name.
      for (int i = 0; i < chooser->count(); i++) {
        if (chooser->itemData(i, Qt::UserRole).value<Cube *>() == cube) return i;
      }
      return -1;
    }

    // The range has to be set before the value: a new spin box ends at 99 and would cut 512 down
    // to that. Values outside the range are moved to the nearer limit.
    QSpinBox *binCountBox(QWidget *parent) {
      QSpinBox *box = new QSpinBox(parent);
      box->setRange(8, 1048576);
      box->setValue(512);
      return box;
    }
  }


  // The order matters: the widgets are made, then the signals connected, then the choosers filled
  // by a first refresh, and only then is the active viewport's cube selected.
  ScatterPlotConfigDialog::ScatterPlotConfigDialog(MdiCubeViewport *activeViewport,
                                                   Workspace *workspace, ScatterPlotTool *,
                                                   QWidget *parent)
    : QDialog(parent), m_workspace(workspace), m_oldXAxisCube(nullptr) {
    setWindowTitle("Configure Scatter Plot");

    QGridLayout *layout = new QGridLayout;
    layout->setColumnMinimumWidth(0, 20);
    layout->setRowMinimumHeight(2, 20);

    QLabel *heading = new QLabel("<h2>Create Scatter Plot</h2>");
    layout->addWidget(heading, 0, 0, 1, 3);

    QLabel *explanation = new QLabel("Choose where to gather the scatter plot data from. The X "
                                     "and Y axes are a single band of a cube and must have the "
                                     "same dimensions");
    explanation->setWordWrap(true);
    layout->addWidget(explanation, 1, 0, 1, 3);

    m_xAxisCubeCombo = new QComboBox(this);
    m_xAxisCubeBandSpinBox = new QSpinBox(this);
    m_xAxisBinCountSpinBox = binCountBox(this);
    m_useViewportRangesCheckBox = new QCheckBox(this);
    m_yAxisCubeCombo = new QComboBox(this);
    m_yAxisCubeBandSpinBox = new QSpinBox(this);
    m_yAxisBinCountSpinBox = binCountBox(this);

    layout->addWidget(new QLabel("Choose X Input Data"), 3, 0, 1, 3);
    layout->addWidget(new QLabel("Cube"), 4, 1);
    layout->addWidget(m_xAxisCubeCombo, 4, 2);
    layout->addWidget(new QLabel("Cube Band"), 5, 1);
    layout->addWidget(m_xAxisCubeBandSpinBox, 5, 2);
    layout->addWidget(new QLabel("Bin Count (resolution)"), 6, 1);
    layout->addWidget(m_xAxisBinCountSpinBox, 6, 2);
    layout->addWidget(new QLabel("Use Viewport Visible Range"), 7, 1);
    layout->addWidget(m_useViewportRangesCheckBox, 7, 2);

    layout->addWidget(new QLabel("Choose Y Input Data"), 8, 0, 1, 3);
    layout->addWidget(new QLabel("Cube"), 9, 1);
    layout->addWidget(m_yAxisCubeCombo, 9, 2);
    layout->addWidget(new QLabel("Cube Band"), 10, 1);
    layout->addWidget(m_yAxisCubeBandSpinBox, 10, 2);
    layout->addWidget(new QLabel("Bin Count (resolution)"), 11, 1);
    layout->addWidget(m_yAxisBinCountSpinBox, 11, 2);

    QWidget *buttons = new QWidget;
    QHBoxLayout *buttonsLayout = new QHBoxLayout;
    buttonsLayout->addStretch();
    // This pointer is null until here, and refreshWidgetStates() takes that as the sign that the
    // dialog is not complete. It has to be created after the widgets which the refresh uses.
    m_createButton = new QPushButton(QIcon::fromTheme("window-new", QIcon()), "Create");
    buttonsLayout->addWidget(m_createButton);
    QPushButton *cancelButton = new QPushButton(QIcon::fromTheme("window-close", QIcon()),
                                                "Cancel");
    buttonsLayout->addWidget(cancelButton);
    buttons->setLayout(buttonsLayout);
    layout->addWidget(buttons, 12, 0, 1, 3);

    // Installing the layout makes the dialog the parent of the labels and the button row, which
    // were created without one, so they are deleted with it.
    setLayout(layout);

    connect(m_xAxisCubeCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(refreshWidgetStates()));
    connect(m_xAxisCubeBandSpinBox, SIGNAL(valueChanged(int)), this, SLOT(refreshWidgetStates()));
    connect(m_xAxisBinCountSpinBox, SIGNAL(valueChanged(int)), this, SLOT(refreshWidgetStates()));
    connect(m_useViewportRangesCheckBox, SIGNAL(stateChanged(int)),
            this, SLOT(refreshWidgetStates()));
    connect(m_yAxisCubeCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(refreshWidgetStates()));
    connect(m_yAxisCubeBandSpinBox, SIGNAL(valueChanged(int)), this, SLOT(refreshWidgetStates()));
    connect(m_yAxisBinCountSpinBox, SIGNAL(valueChanged(int)), this, SLOT(refreshWidgetStates()));
    // The choosers follow the workspace only at a change, so a chosen cube
    // may have gone with its viewport: Create brings them up to date first
    // and accepts only when the choice still stands.
    connect(m_createButton, &QPushButton::clicked, this, [this] {
      // The old pointers are only compared after the refresh and never followed, since their cubes
      // may be gone. If the refresh changed a choice, the dialog stays open and shows the new one.
      Cube *x = xAxisCube();
      Cube *y = yAxisCube();
      refreshWidgetStates();
      if (xAxisCube() == x && yAxisCube() == y && m_createButton->isEnabled()) accept();
    });
    connect(cancelButton, SIGNAL(clicked()), this, SLOT(reject()));

    setTabOrder(m_xAxisCubeCombo, m_xAxisCubeBandSpinBox);
    setTabOrder(m_xAxisCubeBandSpinBox, m_xAxisBinCountSpinBox);
    setTabOrder(m_xAxisBinCountSpinBox, m_yAxisCubeCombo);
    setTabOrder(m_yAxisCubeCombo, m_yAxisCubeBandSpinBox);
    setTabOrder(m_yAxisCubeBandSpinBox, m_yAxisBinCountSpinBox);
    setTabOrder(m_yAxisBinCountSpinBox, m_createButton);
    setTabOrder(m_createButton, cancelButton);

    // entryOf() can find the active cube only once the choosers have entries, so this refresh
    // precedes the selection below.
    refreshWidgetStates();

    if (activeViewport) {
      // If this changes the x choice, the signal runs a refresh that also fits the y chooser and
      // the band limits to the new cube, which the next lines rely on.
      m_xAxisCubeCombo->setCurrentIndex(entryOf(m_xAxisCubeCombo, activeViewport->cube()));
      m_yAxisCubeCombo->setCurrentIndex(entryOf(m_yAxisCubeCombo, activeViewport->cube()));
      // Band 1 against band 2 is the proposal. With a single-band cube the maximum is 1, so the
      // value stays 1 and Create remains disabled until another choice is made.
      m_yAxisCubeBandSpinBox->setValue(2);
    }
  }


  ScatterPlotConfigDialog::~ScatterPlotConfigDialog() {
  }


  // Gives null for an empty chooser or one without a selection, whose index is -1.
  Cube *ScatterPlotConfigDialog::cubeOf(QComboBox *chooser) {
    if (!chooser || chooser->currentIndex() < 0) return nullptr;
    return chooser->itemData(chooser->currentIndex(), Qt::UserRole).value<Cube *>();
  }


  Cube *ScatterPlotConfigDialog::xAxisCube() const {
    return cubeOf(m_xAxisCubeCombo);
  }


  Cube *ScatterPlotConfigDialog::yAxisCube() const {
    return cubeOf(m_yAxisCubeCombo);
  }


  int ScatterPlotConfigDialog::xAxisCubeBand() const {
    return m_xAxisCubeBandSpinBox->value();
  }


  int ScatterPlotConfigDialog::yAxisCubeBand() const {
    return m_yAxisCubeBandSpinBox->value();
  }


  int ScatterPlotConfigDialog::xAxisBinCount() const {
    return m_xAxisBinCountSpinBox->value();
  }


  int ScatterPlotConfigDialog::yAxisBinCount() const {
    return m_yAxisBinCountSpinBox->value();
  }


  // The loop runs on after a match, so of several viewports showing the cube the last in the
  // workspace's list wins. Gives null without a cube, a workspace or a match.
  MdiCubeViewport *ScatterPlotConfigDialog::lastViewportShowing(Cube *cube) const {
    MdiCubeViewport *found = nullptr;
    if (!cube || !m_workspace) return found;
    for (MdiCubeViewport *vp : *m_workspace->cubeViewportList()) {
      if (vp && vp->cube() == cube) found = vp;
    }
    return found;
  }


  MdiCubeViewport *ScatterPlotConfigDialog::xAxisCubeViewport() const {
    return lastViewportShowing(xAxisCube());
  }


  MdiCubeViewport *ScatterPlotConfigDialog::yAxisCubeViewport() const {
    return lastViewportShowing(yAxisCube());
  }


  QwtDoubleRange ScatterPlotConfigDialog::sampleRange() const {
    return sampleLineRanges().first;
  }


  QwtDoubleRange ScatterPlotConfigDialog::lineRange() const {
    return sampleLineRanges().second;
  }


  QSize ScatterPlotConfigDialog::sizeHint() const {
    QSize hint = QDialog::sizeHint();
    // Asks for 30 percent more width than the layout needs: 300 becomes 390.
    return QSize((int) roundHalfUp(hint.width() * 1.3), hint.height());
  }


  // Gives the sample range first and the line range second. Without an x cube both stay as
  // constructed, which is an invalid range, so callers can test isValid().
  QPair<QwtDoubleRange, QwtDoubleRange> ScatterPlotConfigDialog::sampleLineRanges() const {
    QwtDoubleRange samples;
    QwtDoubleRange lines;

    Cube *xCube = xAxisCube();
    if (!xCube) return qMakePair(samples, lines);

    MdiCubeViewport *xViewport = xAxisCubeViewport();
    // When no viewport shows the x cube any more, a ticked box falls back to the whole cube.
    if (m_useViewportRangesCheckBox->isChecked() && xViewport) {
      double firstSample, firstLine, lastSample, lastLine;
      QWidget *display = xViewport->viewport();
      xViewport->viewportToCube(0, 0, firstSample, firstLine);
      // The last pixel inside the display is at width - 1 and height - 1; together with pixel (0,
      // 0) it spans the visible area.
      xViewport->viewportToCube(display->width() - 1, display->height() - 1,
                                lastSample, lastLine);
      // The corners are not limited to the cube. If it is smaller than the display, the ranges can
      // begin below 1 and end beyond the last sample or line.
      samples.setRange(roundHalfUp(firstSample), roundHalfUp(lastSample));
      lines.setRange(roundHalfUp(firstLine), roundHalfUp(lastLine));
    }
    else {
      // Samples and lines count from 1, so a cube of 40 by 30 gives 1 to 40 and 1 to 30.
      samples.setRange(1, xCube->getSampleCount());
      lines.setRange(1, xCube->getLineCount());
    }
    return qMakePair(samples, lines);
  }


  // The list is taken by value, so the caller's copy is untouched. Every occurrence goes: a, b, c,
  // b without b leaves a, c.
  QList<Cube *> ScatterPlotConfigDialog::removeFromList(QList<Cube *> list,
                                                        QList<Cube *> toRemove) {
    for (Cube *cube : toRemove) list.removeAll(cube);
    return list;
  }


  /**
   * Brings the chooser's entries in line with the wanted cubes: entries of
   * other cubes go, missing cubes are appended. Changing the entries can
   * run the refresh again through the chooser's signal, so every step looks
   * at the chooser as it is now.
   */
  void ScatterPlotConfigDialog::synchronise(QComboBox *chooser, QList<Cube *> const &wanted) {
    // These pointers may belong to cubes that are already gone; they serve only for comparison
    // here.
    QList<Cube *> held;
    for (int i = 0; i < chooser->count(); i++) {
      held << chooser->itemData(i, Qt::UserRole).value<Cube *>();
    }

    for (Cube *cube : removeFromList(held, wanted)) {
      // The position is looked up afresh for each cube, as every removal shifts the later entries
      // and a nested refresh may have removed this one already.
      int entry = entryOf(chooser, cube);
      if (entry >= 0) chooser->removeItem(entry);
    }

    for (Cube *cube : removeFromList(wanted, held)) {
      // A cube shown in two viewports occurs twice in the wanted list but gets one entry. A nested
      // refresh may also have added it meanwhile.
      if (entryOf(chooser, cube) >= 0) continue;
      // baseName() stops at the first dot, so three.lev1.cub is listed as three.
      QString name = QFileInfo(Filename::ToQt(cube->getFilename())).baseName();
      // The first item added to an empty chooser becomes its current one, which emits the signal
      // and runs the refresh again.
      chooser->addItem(QIcon(), name, QVariant::fromValue(cube));
    }
  }


  // Setting a value or an entry in here can emit a signal that calls this slot again before the
  // outer call has finished. The choices are therefore read anew from the widgets after each such
  // step.
  void ScatterPlotConfigDialog::refreshWidgetStates() {
    if (!m_createButton) return;  // still being built, or being destroyed

    std::vector<MdiCubeViewport *> viewports;
    if (m_workspace) viewports = *m_workspace->cubeViewportList();

    synchronise(m_xAxisCubeCombo, cubesOf(viewports));

    m_xAxisCubeBandSpinBox->setMinimum(1);

    Cube *xCube = xAxisCube();
    if (xCube) {
      m_xAxisCubeBandSpinBox->setEnabled(true);
      m_xAxisBinCountSpinBox->setEnabled(true);
      m_useViewportRangesCheckBox->setEnabled(true);
      m_yAxisCubeCombo->setEnabled(true);
      // A band above the new maximum is lowered to it: band 3 becomes 1 when a single-band cube is
      // chosen.
      m_xAxisCubeBandSpinBox->setMaximum(xCube->getBandCount());

      QList<Cube *> sameSize;
      for (Cube *cube : cubesOf(viewports)) {
        if (cube->getSampleCount() == xCube->getSampleCount() &&
            cube->getLineCount() == xCube->getLineCount()) {
          sameSize << cube;
        }
      }
      synchronise(m_yAxisCubeCombo, sameSize);

      // The chooser was enabled further up, so it is locked again here; its current choice still
      // counts.
      if (m_useViewportRangesCheckBox->isChecked()) m_yAxisCubeCombo->setEnabled(false);

      // The y choice follows the x cube only when that has changed. Without this test each refresh
      // would undo the user's own y choice.
      if (xAxisCube() != m_oldXAxisCube) {
        // Remembered before the y chooser is changed, because that change can call this slot
        // again, and the nested call must find nothing left to follow.
        m_oldXAxisCube = xAxisCube();
        m_yAxisCubeCombo->setCurrentIndex(entryOf(m_yAxisCubeCombo, m_oldXAxisCube));
      }

      m_yAxisCubeBandSpinBox->setMinimum(1);
      Cube *yCube = yAxisCube();
      m_yAxisCubeBandSpinBox->setEnabled(yCube != nullptr);
      m_yAxisBinCountSpinBox->setEnabled(yCube != nullptr);
      if (yCube) m_yAxisCubeBandSpinBox->setMaximum(yCube->getBandCount());
    }
    else {
      m_xAxisCubeBandSpinBox->setMaximum(1);
      m_xAxisCubeBandSpinBox->setEnabled(false);
      m_xAxisBinCountSpinBox->setEnabled(false);
      m_useViewportRangesCheckBox->setEnabled(false);
      m_yAxisCubeCombo->setEnabled(false);
      m_yAxisCubeBandSpinBox->setMaximum(1);
      m_yAxisCubeBandSpinBox->setEnabled(false);
      m_yAxisBinCountSpinBox->setEnabled(false);
      m_createButton->setEnabled(false);
    }

    // One cube may be used on both axes if the bands differ, and two cubes may use the same band
    // number. Band 1 of a cube against itself is refused.
    m_createButton->setEnabled(xAxisCube() && yAxisCube() &&
                               (xAxisCube() != yAxisCube() ||
                                xAxisCubeBand() != yAxisCubeBand()));
  }
}
