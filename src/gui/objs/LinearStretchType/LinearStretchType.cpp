#include "LinearStretchType.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QSlider>

#include "Histogram.h"
#include "Stretch.h"
#include "StretchSliders.h"

using namespace Orva::StretchSliders;

namespace Orva {

  LinearStretchType::LinearStretchType(Histogram const &histogram, Stretch const &stretch,
                                       QString const &name, QColor const &color)
      : StretchType(histogram, stretch, name, color) {
    p_sliderOverride = false;
    p_editOverride = false;

    QWidget *controls = new QWidget();
    QGridLayout *grid = new QGridLayout();
    grid->setColumnStretch(1, 10);
    addRow(grid, 0, "Min DN", p_startSlider, p_startEdit, 0);
    addRow(grid, 1, "Max DN", p_endSlider, p_endEdit, 1000);
    controls->setLayout(grid);

    connectStartEnd(this, p_startSlider, p_endSlider, p_startEdit, p_endEdit);

    p_mainLayout->addWidget(controls, 1, 0);
    setLayout(p_mainLayout);

    setStretch(stretch);
  }


  Stretch LinearStretchType::getStretch() {
    return *p_stretch;
  }


  void LinearStretchType::setStretch(Stretch newStretch) {
    Stretch candidate;
    if (newStretch.Pairs() < 2) {
      double lo = p_histogram->BestMinimum(99.5);
      double hi = p_histogram->BestMaximum(99.5);
      if (!(hi > lo)) {
        lo -= p_histogram->BinSize();
        hi += p_histogram->BinSize();
      }
      candidate.AddPair(lo, 0.0);
      candidate.AddPair(hi, 255.0);
    }
    else {
      double a = newStretch.Input(0);
      double b = newStretch.Input(1);
      candidate.AddPair(qMin(a, b), 0.0);
      candidate.AddPair(qMax(a, b), 255.0);
    }

    bool changed = takePairs(*p_stretch, candidate, p_startEdit, candidate.Input(0), p_endEdit,
                             candidate.Input(1), p_editOverride, [this]() {
                               startEditChanged(QString());
                               endEditChanged(QString());
                             });
    if (changed) emit stretchChanged();
  }


  void LinearStretchType::startSliderMoved(int) {
    if (p_sliderOverride) return;
    sliderMoved(true, p_startSlider, p_endSlider, p_startEdit, p_histogram->Minimum(),
                p_histogram->Maximum());
  }


  void LinearStretchType::endSliderMoved(int) {
    if (p_sliderOverride) return;
    sliderMoved(false, p_endSlider, p_startSlider, p_endEdit, p_histogram->Minimum(),
                p_histogram->Maximum());
  }


  void LinearStretchType::startEditChanged(const QString &) {
    double start = numberOf(p_startEdit);
    double end = numberOf(p_endEdit);
    if (!(start < end)) return;

    p_sliderOverride = true;
    p_startSlider->setValue(positionOf(start, p_histogram->Minimum(), p_histogram->Maximum()));
    p_sliderOverride = false;

    if (!p_editOverride) {
      Stretch candidate;
      candidate.AddPair(start, 0.0);
      candidate.AddPair(p_stretch->Input(1), 255.0);
      if (candidate.Text() != p_stretch->Text()) {
        p_stretch->CopyPairs(candidate);
        emit stretchChanged();
      }
    }
  }


  void LinearStretchType::endEditChanged(const QString &) {
    double start = numberOf(p_startEdit);
    double end = numberOf(p_endEdit);
    if (!(start < end)) return;

    p_sliderOverride = true;
    p_endSlider->setValue(positionOf(end, p_histogram->Minimum(), p_histogram->Maximum()));
    p_sliderOverride = false;

    if (!p_editOverride) {
      Stretch candidate;
      candidate.AddPair(p_stretch->Input(0), 0.0);
      candidate.AddPair(end, 255.0);
      if (candidate.Text() != p_stretch->Text()) {
        p_stretch->CopyPairs(candidate);
        emit stretchChanged();
      }
    }
  }
}
