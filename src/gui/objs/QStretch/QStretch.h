#ifndef QStretch_h
#define QStretch_h

#include <QObject>
#include <QString>

class QTableWidget;

namespace Orva {
  /**
   * An abstract stretch model that can be tied to a pair table. No model
   * derives from it yet.
   */
  class QStretch : public QObject {
      Q_OBJECT

    public:
      QStretch(QObject *parent = nullptr);
      virtual ~QStretch();

      virtual void map() = 0;
      virtual void connectTable(QTableWidget *table);
      virtual void disconnectTable(QTableWidget *table);
      virtual void fill() = 0;
      virtual void setMinMax(double min, double max);

    signals:
      void update();

    protected:
      QString p_text;
      double p_min;
      double p_max;
      double *p_inputs;
      double *p_outputs;
  };
}

#endif
