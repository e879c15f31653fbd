#include "StretchSliders.h"

#include <cmath>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "Stretch.h"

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


    void connectStartEnd(QObject *editor, QSlider *startSlider, QSlider *endSlider,
                         QLineEdit *startEdit, QLineEdit *endEdit) {
      QObject::connect(startSlider, SIGNAL(valueChanged(int)), editor,
                       SLOT(startSliderMoved(int)));
      QObject::connect(endSlider, SIGNAL(valueChanged(int)), editor, SLOT(endSliderMoved(int)));
      QObject::connect(startEdit, SIGNAL(textChanged(const QString &)),
                       editor, SLOT(startEditChanged(const QString &)));
      QObject::connect(endEdit, SIGNAL(textChanged(const QString &)),
                       editor, SLOT(endEditChanged(const QString &)));
    }


    void sliderMoved(bool start, QSlider *moved, QSlider *other, QLineEdit *edit, double min,
                     double max) {
      bool apart = start ? moved->value() < other->value() : moved->value() > other->value();
      if (apart) {
        edit->setText(text(dnOf(moved->value(), min, max)));
      }
      else {
        moved->setValue(other->value() + (start ? -1 : 1));
      }
    }


    bool takePairs(Stretch &stretch, Stretch const &candidate, QLineEdit *startEdit,
                   double start, QLineEdit *endEdit, double end, bool &editOverride,
                   std::function<void()> const &editHandlers) {
      bool changed = candidate.Text() != stretch.Text();
      editOverride = true;
      if (changed) {
        stretch.CopyPairs(candidate);
        startEdit->setText(text(start));
        endEdit->setText(text(end));
      }
      editHandlers();
      editOverride = false;
      return changed;
    }
  }
}
