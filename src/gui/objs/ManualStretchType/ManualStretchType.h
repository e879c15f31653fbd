#ifndef ManualStretchType_h
#define ManualStretchType_h

#include "StretchType.h"

class QLabel;

namespace Orva {
  /**
   * A stretch editor whose pairs are typed into the pair table; rows are
   * added and deleted with two buttons.
   */
  class ManualStretchType : public StretchType {
      Q_OBJECT

    public:
      ManualStretchType(Histogram const &histogram, Stretch const &stretch, QString const &name,
                        QColor const &color);

      virtual void setStretch(Stretch stretch) override;
      Stretch convertTableToStretch();

    private slots:
      void addButtonPressed(bool);
      void deleteButtonPressed(bool);
      void readTable();

    private:
      void deleteSelectedRow();

      QLabel *p_errorMessage;
  };
}

#endif
