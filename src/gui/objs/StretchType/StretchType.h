#ifndef StretchType_h
#define StretchType_h

#include <QColor>
#include <QString>
#include <QWidget>

class QGridLayout;
class QTableWidget;

namespace Orva {
  class Histogram;
  class HistogramWidget;
  class Stretch;

  /**
   * The base of the stretch editors: the band's histogram with the editor's
   * stretch drawn over it, a table of the stretch's pairs and a button that
   * saves the pairs as one line of text. Every change of the pairs is
   * followed by stretchChanged().
   */
  class StretchType : public QWidget {
      Q_OBJECT

    public:
      StretchType(Histogram const &histogram, Stretch const &stretch, QString const &name,
                  QColor const &color);
      virtual ~StretchType();

      virtual Stretch getStretch();
      virtual void setStretch(Stretch stretch) = 0;
      virtual void setHistogram(Histogram const &histogram);

    signals:
      void stretchChanged();

    protected slots:
      void updateGraph();
      void updateTable();

    private slots:
      void savePairs();

    protected:
      QTableWidget *createStretchTable();

      QGridLayout *p_mainLayout;
      Histogram *p_histogram;
      QTableWidget *p_table;
      HistogramWidget *p_graph;
      Stretch *p_stretch;
  };
}

#endif
