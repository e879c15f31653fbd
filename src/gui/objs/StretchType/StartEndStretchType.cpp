// The start-and-end stretch editors' shared controls: the two slider rows,
// the slider and edit handlers and the taking of new pairs.
#include "StartEndStretchType.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QSlider>

#include "Histogram.h"
#include "Stretch.h"
#include "StretchSliders.h"

using namespace Orva::StretchSliders;

namespace Orva {

  StartEndStretchType::StartEndStretchType(Histogram const &histogram, Stretch const &stretch,
                                           QString const &name, QColor const &color,
                                           QString const &startLabel,
                                           QString const &endLabel, QString const &startText,
                                           QString const &endText)
      : StretchType(histogram, stretch, name, color) {
    // These flags break the loop between slider and edit: p_sliderOverride mutes sliderMoved()
    // while code sets a slider, and p_editOverride keeps editChanged() from asking for a new
    // stretch.
    p_sliderOverride = false;
    p_editOverride = false;

    QWidget *controls = new QWidget();
    QGridLayout *grid = new QGridLayout();
    grid->setColumnStretch(1, 10);
    addRow(grid, 0, startLabel, p_startSlider, p_startEdit, 0);
    addRow(grid, 1, endLabel, p_endSlider, p_endEdit, 1000);
    // Filling the edits before the connects below keeps editChanged() from running during
    // construction, when the pure virtual editedStretch() can't reach a derived class yet. An
    // omitted text is null and leaves its edit empty.
    if (!startText.isNull()) p_startEdit->setText(startText);
    if (!endText.isNull()) p_endEdit->setText(endText);
    controls->setLayout(grid);

    connect(p_startSlider, SIGNAL(valueChanged(int)), this, SLOT(startSliderMoved(int)));
    connect(p_endSlider, SIGNAL(valueChanged(int)), this, SLOT(endSliderMoved(int)));
    connect(p_startEdit, SIGNAL(textChanged(const QString &)),
            this, SLOT(startEditChanged(const QString &)));
    connect(p_endEdit, SIGNAL(textChanged(const QString &)),
            this, SLOT(endEditChanged(const QString &)));

    p_mainLayout->addWidget(controls, 1, 0);
    setLayout(p_mainLayout);
  }


  void StartEndStretchType::takeStretch(Stretch const &candidate, double start, double end) {
    bool changed = candidate.Text() != p_stretch->Text();
    p_editOverride = true;
    if (changed) {
      p_stretch->CopyPairs(candidate);
      p_startEdit->setText(text(start));
      p_endEdit->setText(text(end));
    }
    // Needed even after setText(): going from edits 10 and 20 to 30 and 40, the first setText()
    // compares 30 with the old 20 and returns early, so the start slider moves only here, once
    // both numbers are in.
    editChanged(true);
    editChanged(false);
    p_editOverride = false;
    if (changed) emit stretchChanged();
  }


  void StartEndStretchType::startSliderMoved(int) {
    sliderMoved(true);
  }


  void StartEndStretchType::endSliderMoved(int) {
    sliderMoved(false);
  }


  void StartEndStretchType::startEditChanged(const QString &) {
    editChanged(true);
  }


  void StartEndStretchType::endEditChanged(const QString &) {
    editChanged(false);
  }


  /**
   * The two sliders stay apart: one moved onto or past the other is put back
   * one step short of it; otherwise its edit shows the slider's DN.
   */
  void StartEndStretchType::sliderMoved(bool start) {
    if (p_sliderOverride) return;
    QSlider *moved = start ? p_startSlider : p_endSlider;
    QSlider *other = start ? p_endSlider : p_startSlider;
    bool apart = start ? moved->value() < other->value() : moved->value() > other->value();
    if (apart) {
      (start ? p_startEdit : p_endEdit)
          ->setText(text(dnOf(moved->value(), p_histogram->Minimum(), p_histogram->Maximum())));
    }
    else {
      // setValue() emits valueChanged(), so the handler re-enters with the sliders apart and that
      // nested call writes the edit. With the end at 600, a start dragged to 700 goes to 599 and
      // its edit shows the DN of 599.
      moved->setValue(other->value() + (start ? -1 : 1));
    }
  }


  //! An edited DN below the other edit's moves its slider, then the stretch follows.
  void StartEndStretchType::editChanged(bool start) {
    double startValue = numberOf(p_startEdit);
    double endValue = numberOf(p_endEdit);
    // The negated comparison also refuses NaN. Until the pair is in order, slider and stretch keep
    // their last values.
    if (!(startValue < endValue)) return;

    // Without this, the slider's signal would overwrite the text being typed: over 0..255, a typed
    // 100 becomes position 392, whose DN is 99.96.
    p_sliderOverride = true;
    (start ? p_startSlider : p_endSlider)
        ->setValue(positionOf(start ? startValue : endValue, p_histogram->Minimum(),
                              p_histogram->Maximum()));
    p_sliderOverride = false;

    if (!p_editOverride) {
      Stretch candidate = editedStretch(start);
      if (candidate.Text() != p_stretch->Text()) {
        p_stretch->CopyPairs(candidate);
        emit stretchChanged();
      }
    }
  }
}
