#ifndef LinearStretchType_h
#define LinearStretchType_h

#include "StretchType.h"

class QLineEdit;
class QSlider;

namespace Orva {
  /**
   * A stretch editor of two pairs: a start DN mapped to 0 and an end DN
   * mapped to 255, set with sliders or typed.
   */
  class LinearStretchType : public StretchType {
      Q_OBJECT

    public:
      LinearStretchType(Histogram const &histogram, Stretch const &stretch, QString const &name,
                        QColor const &color);

      virtual Stretch getStretch() override;
      virtual void setStretch(Stretch stretch) override;

    private slots:
      void startSliderMoved(int);
      void startEditChanged(const QString &);
      void endSliderMoved(int);
      void endEditChanged(const QString &);

    private:
      QSlider *p_startSlider;
      QLineEdit *p_startEdit;
      QSlider *p_endSlider;
      QLineEdit *p_endEdit;
      bool p_sliderOverride;
      bool p_editOverride;
  };
}

#endif
