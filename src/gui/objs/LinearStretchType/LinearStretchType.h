#ifndef LinearStretchType_h
#define LinearStretchType_h

#include "StartEndStretchType.h"

namespace Orva {
  /**
   * A stretch editor of two pairs: a start DN mapped to 0 and an end DN
   * mapped to 255, set with sliders or typed.
   */
  class LinearStretchType : public StartEndStretchType {
      Q_OBJECT

    public:
      LinearStretchType(Histogram const &histogram, Stretch const &stretch, QString const &name,
                        QColor const &color);

      virtual Stretch getStretch() override;
      virtual void setStretch(Stretch stretch) override;

    protected:
      virtual Stretch editedStretch(bool start) override;
  };
}

#endif
