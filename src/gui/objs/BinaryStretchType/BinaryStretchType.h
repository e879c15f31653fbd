#ifndef BinaryStretchType_h
#define BinaryStretchType_h

#include "StretchType.h"

class QLineEdit;
class QSlider;

namespace Orva {
  /**
   * A stretch editor that maps the DNs from a start to an end to 255 and
   * every other DN to 0, with ramps one histogram bin wide.
   */
  class BinaryStretchType : public StretchType {
      Q_OBJECT

    public:
      BinaryStretchType(Histogram const &histogram, Stretch const &stretch, QString const &name,
                        QColor const &color);

      virtual void setStretch(Stretch stretch) override;
      Stretch calculateNewStretch();

    private slots:
      void startSliderMoved(int);
      void startEditChanged(const QString &);
      void endSliderMoved(int);
      void endEditChanged(const QString &);

    private:
      void editChanged(bool start);

      QSlider *p_startSlider;
      QLineEdit *p_startEdit;
      QSlider *p_endSlider;
      QLineEdit *p_endEdit;
      bool p_sliderOverride;
      bool p_editOverride;
  };
}

#endif
