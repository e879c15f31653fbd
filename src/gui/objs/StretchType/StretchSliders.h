#ifndef StretchSliders_h
#define StretchSliders_h
// Shared pieces of the slider-driven stretch editors: how slider positions
// and DNs convert, and the labelled slider-and-edit rows of their controls.

#include <QString>

class QGridLayout;
class QLineEdit;
class QSlider;

namespace Orva {
  namespace StretchSliders {
    //! The DN of position v on a slider over min..max of 1000 steps.
    double dnOf(int v, double min, double max);

    //! The position of DN x on such a slider, truncated toward zero and clamped.
    int positionOf(double x, double min, double max);

    //! A row of the controls: label, slider of 0..1000 (page step 50) and an edit.
    void addRow(QGridLayout *grid, int row, QString const &label, QSlider *&slider,
                QLineEdit *&edit, int value);

    //! The edit's number; text that is not a number reads as 0.
    double numberOf(QLineEdit *edit);

    //! A number as the edits show it (6 significant digits).
    QString text(double value);
  }
}

#endif
