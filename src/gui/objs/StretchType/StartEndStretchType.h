#ifndef StartEndStretchType_h
#define StartEndStretchType_h

#include "StretchType.h"

class QLineEdit;
class QSlider;

namespace Orva {
  /**
   * The base of the stretch editors set by a start and an end DN: two
   * labelled rows of a slider and an edit under the histogram. The two
   * sliders stay apart, a moved slider shows its DN in its edit, and an
   * edited DN moves its slider and asks the editor for the stretch it makes
   * (editedStretch()), taken when its pairs differ.
   */
  class StartEndStretchType : public StretchType {
      Q_OBJECT

    protected:
      /**
       * Builds the two rows, labelled startLabel and endLabel, with the
       * sliders at 0 and 1000 and the edits showing startText and endText.
       */
      StartEndStretchType(Histogram const &histogram, Stretch const &stretch,
                          QString const &name, QColor const &color,
                          QString const &startLabel, QString const &endLabel,
                          QString const &startText = QString(),
                          QString const &endText = QString());

      //! The stretch asked for once the start (or the end) edit has changed.
      virtual Stretch editedStretch(bool start) = 0;

      /**
       * Takes the candidate's pairs when their text differs, showing start
       * and end in the edits (only the sliders follow), and then emits
       * stretchChanged().
       */
      void takeStretch(Stretch const &candidate, double start, double end);

      QSlider *p_startSlider;
      QLineEdit *p_startEdit;
      QSlider *p_endSlider;
      QLineEdit *p_endEdit;
      bool p_sliderOverride;
      bool p_editOverride;

    private slots:
      void startSliderMoved(int);
      void startEditChanged(const QString &);
      void endSliderMoved(int);
      void endEditChanged(const QString &);

    private:
      void sliderMoved(bool start);
      void editChanged(bool start);
  };
}

#endif
