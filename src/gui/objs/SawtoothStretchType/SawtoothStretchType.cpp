/*
 * Edits a sawtooth stretch through an offset and a width, each shown as a slider and a text edit.
 * The edits hold the values that count: a slider move writes its edit, whose change slot moves the
 * slider to match, recomputes the pairs and, if they differ, copies them to p_stretch and emits
 * stretchChanged. setStretch goes the other way and reads an offset and width out of given pairs.
 * The offset slider is kept below the width slider by position, not by value.
 */
#include "SawtoothStretchType.h"

#include <cmath>

#include <QGridLayout>
#include <QLineEdit>
#include <QSlider>

#include "Histogram.h"
#include "Stretch.h"
#include "StretchSliders.h"

using namespace Orva::StretchSliders;

namespace Orva {

  SawtoothStretchType::SawtoothStretchType(Histogram const &histogram, Stretch const &stretch,
                                           QString const &name, QColor const &color)
      : StretchType(histogram, stretch, name, color) {
    p_sliderOverride = false;

    QWidget *controls = new QWidget();
    QGridLayout *grid = new QGridLayout();
    grid->setColumnStretch(1, 10);
    addRow(grid, 0, "Offset", p_offsetSlider, p_offsetEdit, 0);
    p_offsetEdit->setText(text(p_histogram->Maximum() - p_histogram->Minimum()));
    addRow(grid, 1, "Width", p_widthSlider, p_widthEdit, 0);
    controls->setLayout(grid);

    connect(p_offsetSlider, SIGNAL(valueChanged(int)), this, SLOT(offsetSliderMoved(int)));
    connect(p_widthSlider, SIGNAL(valueChanged(int)), this, SLOT(widthSliderMoved(int)));
    connect(p_offsetEdit, SIGNAL(textChanged(const QString &)),
            this, SLOT(offsetEditChanged(const QString &)));
    connect(p_widthEdit, SIGNAL(textChanged(const QString &)),
            this, SLOT(widthEditChanged(const QString &)));

    p_mainLayout->addWidget(controls, 1, 0);
    setLayout(p_mainLayout);

    // With data from 0 to 100 and a median of 50, offset 100 gives the inputs -50, 0, 50, 100 and
    // 150. setStretch then reads the offset back as 0, which describes the same teeth.
    p_widthEdit->setText(text(p_histogram->Median() - p_histogram->Minimum()));
    setStretch(calculateNewStretch());
  }


  // Position 1000 stands for twice the data range above the minimum: with data from 0 to 100,
  // position 100 gives 20.
  double SawtoothStretchType::offsetOf(int position) const {
    double min = p_histogram->Minimum();
    double max = p_histogram->Maximum();
    return min + 2.0 * position * (max - min) / 1000.0;
  }


  int SawtoothStretchType::offsetPosition(double offset) const {
    double min = p_histogram->Minimum();
    double max = p_histogram->Maximum();
    return positionOf(offset, min, min + 2.0 * (max - min));
  }


  // Starts at one bin because calculateNewStretch raises smaller widths to that. With a bin of 1
  // and a range of 100, position 400 gives 40.6.
  double SawtoothStretchType::widthOf(int position) const {
    double bs = p_histogram->BinSize();
    double range = p_histogram->Maximum() - p_histogram->Minimum();
    return bs + position * (range - bs) / 1000.0;
  }


  int SawtoothStretchType::widthPosition(double width) const {
    double bs = p_histogram->BinSize();
    double range = p_histogram->Maximum() - p_histogram->Minimum();
    return positionOf(width, bs, range);
  }


  void SawtoothStretchType::setStretch(Stretch newStretch) {
    Stretch candidate;
    double offset = 0.0;
    double width = 0.0;
    bool apply = true;
    double bs = p_histogram->BinSize();

    if (newStretch.Pairs() > 2) {
      offset = newStretch.Input(1);
      // The offset is a point with output 0, so a high second pair means taking the third. For
      // -5:0, 20:255, 45:0 the offset is 45 and the width (45 + 5) / 2 = 25.
      if (newStretch.Output(1) > 127) offset = newStretch.Input(2);
      width = (newStretch.Input(2) - newStretch.Input(0)) / 2.0;
      candidate = calculateNewStretch(offset, width);
      apply = std::fabs(offset - numberOf(p_offsetEdit)) > bs ||
              std::fabs(width - numberOf(p_widthEdit)) > bs;
    }
    else {
      candidate = calculateNewStretch();
      offset = numberOf(p_offsetEdit);
      width = numberOf(p_widthEdit);
    }

    if (apply) {
      p_stretch->CopyPairs(candidate);
      p_offsetEdit->setText(text(offset));
      p_widthEdit->setText(text(width));
    }
    // setText emits nothing when the text stays the same, so the slots are called directly to
    // bring the sliders in line. They ignore their argument and read the edits.
    offsetEditChanged(QString());
    widthEditChanged(QString());
    if (apply) emit stretchChanged();
  }


  void SawtoothStretchType::offsetSliderMoved(int) {
    if (!(p_offsetSlider->value() < p_widthSlider->value())) {
      p_offsetSlider->setValue(p_widthSlider->value() - 1);
    }
    // While an edit drives the slider its text must stay as typed. With data from 0 to 100 one
    // position is 0.2, so a typed 10.03 would otherwise be replaced by a rounded value.
    if (!p_sliderOverride) p_offsetEdit->setText(text(offsetOf(p_offsetSlider->value())));
  }


  void SawtoothStretchType::widthSliderMoved(int) {
    if (!(p_widthSlider->value() > p_offsetSlider->value())) {
      p_widthSlider->setValue(p_offsetSlider->value() + 1);
    }
    if (!p_sliderOverride) p_widthEdit->setText(text(widthOf(p_widthSlider->value())));
  }


  void SawtoothStretchType::offsetEditChanged(const QString &) {
    double offset = numberOf(p_offsetEdit);
    p_sliderOverride = true;
    p_offsetSlider->setValue(offsetPosition(offset));
    p_sliderOverride = false;

    Stretch candidate = calculateNewStretch();
    // Different offsets can give the same teeth: at width 20, offsets 10 and 50 do, and then no
    // signal is sent.
    if (candidate.Text() != p_stretch->Text()) {
      p_stretch->CopyPairs(candidate);
      emit stretchChanged();
    }
  }


  void SawtoothStretchType::widthEditChanged(const QString &) {
    double width = numberOf(p_widthEdit);
    p_sliderOverride = true;
    p_widthSlider->setValue(widthPosition(width));
    p_sliderOverride = false;

    Stretch candidate = calculateNewStretch();
    if (candidate.Text() != p_stretch->Text()) {
      p_stretch->CopyPairs(candidate);
      emit stretchChanged();
    }
  }


  Stretch SawtoothStretchType::calculateNewStretch() {
    return calculateNewStretch(numberOf(p_offsetEdit), numberOf(p_widthEdit));
  }


  Stretch SawtoothStretchType::calculateNewStretch(double offset, double width) {
    Stretch result;
    double min = p_histogram->Minimum();
    double max = p_histogram->Maximum();
    double w = std::fabs(width);
    if (p_histogram->BinSize() > w) w = p_histogram->BinSize();
    // Written as a negation so that a NaN width, which fails every comparison, also ends here
    // without pairs.
    if (!(w > 0.0)) return result;
    if (!std::isfinite(offset) || !std::isfinite(w)) return result;

    // The first position offset + k*w lies at or above min - w and below
    // min; k is found directly so that far offsets finish at once.
    double k = std::ceil((min - w - offset) / w);
    double position = offset + k * w;
    // Rounding in the division may land one step off either way; an offset
    // so far out that a step no longer moves the position gives no pairs.
    for (int step = 0; step < 4 && position >= min; step++) {
      k -= 1.0;
      position = offset + k * w;
    }
    for (int step = 0; step < 4 && position < min - w; step++) {
      k += 1.0;
      position = offset + k * w;
    }
    if (!(position >= min - w && position < min)) return result;
    // Steps an even count from the offset get 0, odd ones 255. k is often negative and fmod keeps
    // the sign, hence the fabs. For offset 10, width 20 and minimum 0, k is -1 and the first pair
    // is -10:255.
    bool odd = std::fmod(std::fabs(k), 2.0) == 1.0;

    // Past max the loop stops; positions whose 6-digit texts are equal make
    // AddPair refuse them, which ends the operation with that error.
    while (true) {
      result.AddPair(text(position).toDouble(), odd ? 255.0 : 0.0);
      // Tested after adding, so the last pair lies above max and the pairs enclose the whole data
      // range.
      if (position > max) break;
      position += w;
      odd = !odd;
    }
    return result;
  }
}
