/*
 * Converts between DNs and the 1000 steps of a slider, builds the slider-and-edit rows, and reads
 * and writes the edits' numbers. Parsing and formatting both use the C locale, so a number written
 * by text() can be read back by numberOf().
 */
#include "StretchSliders.h"

#include <cmath>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>


namespace Orva {
  namespace StretchSliders {

    double dnOf(int v, double min, double max) {
      return min + v * (max - min) / 1000.0;
    }


    int positionOf(double x, double min, double max) {
      double position = (x - min) / (max - min) * 1000.0;
      // A range of zero width or a value far outside it still gives a
      // position the slider can clamp.
      if (std::isnan(position)) return 0;
      // Both clamps must precede the cast, since converting infinity or a double too large for int
      // is undefined. When min equals max, an x above them gives infinity and returns 1000.
      if (position <= 0.0) return 0;
      if (position >= 1000.0) return 1000;
      return (int) std::trunc(position);
    }


    void addRow(QGridLayout *grid, int row, QString const &label, QSlider *&slider,
                QLineEdit *&edit, int value) {
      slider = new QSlider(Qt::Horizontal);
      slider->setTickPosition(QSlider::NoTicks);
      slider->setMinimum(0);
      slider->setMaximum(1000);
      slider->setPageStep(50);
      slider->setValue(value);
      edit = new QLineEdit();
      edit->setMaximumWidth(75);
      grid->addWidget(new QLabel(label), row, 0);
      grid->addWidget(slider, row, 1);
      grid->addWidget(edit, row, 2);
    }


    double numberOf(QLineEdit *edit) {
      return edit->text().toDouble();
    }


    QString text(double value) {
      return QString::number(value, 'g', 6);
    }
  }
}
