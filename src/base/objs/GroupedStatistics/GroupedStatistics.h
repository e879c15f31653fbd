#ifndef GroupedStatistics_h
#define GroupedStatistics_h

#include <QMap>
#include <QString>
#include <QVector>

#include "Statistics.h"

namespace Orva {

  /**
   * One Statistics per named statistic type; values are added by name.
   * Names are kept in ascending order (as Qt orders strings).
   */
  class GroupedStatistics {
    public:
      GroupedStatistics();
      GroupedStatistics(GroupedStatistics const &other);
      ~GroupedStatistics();

      GroupedStatistics &operator=(GroupedStatistics const &other);

      void AddStatistic(QString const &name, double const &value);
      Statistics const &GetStatistics(QString const &name) const;
      QVector<QString> GetStatisticTypes() const;

    private:
      QMap<QString, Statistics> *p_statsByType;
  };
}

#endif
