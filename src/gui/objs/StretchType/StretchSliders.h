#ifndef StretchSliders_h
#define StretchSliders_h
// Shared pieces of the slider-driven stretch editors: how slider positions
// and DNs convert, and the labelled slider-and-edit rows of their controls.

#include <functional>

#include <QString>

class QGridLayout;
class QLineEdit;
class QObject;
class QSlider;

namespace Orva {
  class Stretch;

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

    /**
     * Connects the sliders and edits of a start and end pair to the editor's
     * slots startSliderMoved(int), endSliderMoved(int),
     * startEditChanged(const QString &) and endEditChanged(const QString &).
     */
    void connectStartEnd(QObject *editor, QSlider *startSlider, QSlider *endSlider,
                         QLineEdit *startEdit, QLineEdit *endEdit);

    /**
     * A start or end slider of a start and end pair has moved: the two stay
     * apart, a slider moved onto or past the other one being put back one
     * step short of it; otherwise the edit shows the slider's DN.
     */
    void sliderMoved(bool start, QSlider *moved, QSlider *other, QLineEdit *edit, double min,
                     double max);

    /**
     * Takes the candidate's pairs into the stretch when their text differs,
     * showing start and end in the edits; then runs the edit handlers with
     * the edit override set, so that only the sliders follow. True when the
     * pairs changed.
     */
    bool takePairs(Stretch &stretch, Stretch const &candidate, QLineEdit *startEdit,
                   double start, QLineEdit *endEdit, double end, bool &editOverride,
                   std::function<void()> const &editHandlers);
  }
}

#endif
