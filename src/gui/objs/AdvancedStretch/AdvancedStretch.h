#ifndef AdvancedStretch_h
#define AdvancedStretch_h

#include <QColor>
#include <QString>
#include <QWidget>

class QStackedWidget;

namespace Orva {
  class Histogram;
  class Stretch;

  /**
   * The editor of one band: a choice of the linear, sawtooth, binary and
   * manual stretch editors, of which the chosen one is shown.
   */
  class AdvancedStretch : public QWidget {
      Q_OBJECT

    public:
      AdvancedStretch(Histogram &histogram, Stretch const &stretch, QString const &name,
                      QColor const &color);

      Stretch getStretch();
      void setStretch(Stretch stretch);
      void setHistogram(Histogram const &histogram);

    signals:
      void stretchChanged();

    private:
      QStackedWidget *stretchTypeStack;
  };
}

#endif
