#ifndef BinaryStretchType_h
#define BinaryStretchType_h

#include "StartEndStretchType.h"

namespace Orva {
  /**
   * A stretch editor that maps the DNs from a start to an end to 255 and
   * every other DN to 0, with ramps one histogram bin wide.
   */
  class BinaryStretchType : public StartEndStretchType {
      Q_OBJECT

    public:
      BinaryStretchType(Histogram const &histogram, Stretch const &stretch, QString const &name,
                        QColor const &color);

      virtual void setStretch(Stretch stretch) override;
      Stretch calculateNewStretch();

    protected:
      virtual Stretch editedStretch(bool start) override;
  };
}

#endif
