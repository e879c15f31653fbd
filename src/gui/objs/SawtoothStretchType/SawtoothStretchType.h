#ifndef SawtoothStretchType_h
#define SawtoothStretchType_h

#include "StretchType.h"

class QLineEdit;
class QSlider;

namespace Orva {
  /**
   * A stretch editor whose output runs from 0 to 255 and back again at a
   * fixed width across the whole data range, anchored at an offset.
   */
  class SawtoothStretchType : public StretchType {
      Q_OBJECT

    public:
      SawtoothStretchType(Histogram const &histogram, Stretch const &stretch,
                          QString const &name, QColor const &color);

      virtual void setStretch(Stretch stretch) override;
      Stretch calculateNewStretch();
      Stretch calculateNewStretch(double offset, double width);

    private slots:
      void offsetSliderMoved(int);
      void offsetEditChanged(const QString &);
      void widthSliderMoved(int);
      void widthEditChanged(const QString &);

    private:

      double offsetOf(int position) const;
      int offsetPosition(double offset) const;
      double widthOf(int position) const;
      int widthPosition(double width) const;

      QSlider *p_offsetSlider;
      QLineEdit *p_offsetEdit;
      QSlider *p_widthSlider;
      QLineEdit *p_widthEdit;
      bool p_sliderOverride;
  };
}

#endif
