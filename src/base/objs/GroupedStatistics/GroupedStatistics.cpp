/*
 * Keeps one set of running statistics per name in a heap-allocated map that each object owns
 * alone. Adding a value creates a missing entry, whereas looking up a name that was never added
 * throws, so a name must be added before it is read.
 */
#include "GroupedStatistics.h"

#include "iException.h"
#include "iString.h"

namespace Orva {

  GroupedStatistics::GroupedStatistics() {
    p_statsByType = new QMap<QString, Statistics>;
  }


  GroupedStatistics::GroupedStatistics(GroupedStatistics const &other) {
    // QMap shares its data until one side is written to, so the copy is cheap and later changes
    // stay separate.
    p_statsByType = new QMap<QString, Statistics>(*other.p_statsByType);
  }


  GroupedStatistics::~GroupedStatistics() {
    delete p_statsByType;
    p_statsByType = NULL;
  }


  GroupedStatistics &GroupedStatistics::operator=(GroupedStatistics const &other) {
    if (this != &other) {
      // Copying before the delete keeps the old map intact if the copy throws.
      QMap<QString, Statistics> *copy = new QMap<QString, Statistics>(*other.p_statsByType);
      delete p_statsByType;
      p_statsByType = copy;
    }
    return *this;
  }


  /**
   * Adds a value to the statistics of the named type, creating them when the
   * name is new.
   */
  void GroupedStatistics::AddStatistic(QString const &name, double const &value) {
    (*p_statsByType)[name].AddData(value);
  }


  //! The statistics of the named type.
  Statistics const &GroupedStatistics::GetStatistics(QString const &name) const {
    // Unlike operator[], constFind does not insert an empty entry for an unknown name.
    QMap<QString, Statistics>::const_iterator it = p_statsByType->constFind(name);
    if (it == p_statsByType->constEnd()) {
      iString msg = iString(name.toLatin1().constData()) +
                    " passed to GetStats but does not exist within the map";
      throw iException::Message(iException::ProgrammerError, msg,
                                "GroupedStatistics", __LINE__);
    }
    // The reference points into the map, so assigning to or destroying this object invalidates it.
    return it.value();
  }


  //! All statistic type names, in ascending order.
  QVector<QString> GroupedStatistics::GetStatisticTypes() const {
    QVector<QString> types;
    for (QMap<QString, Statistics>::const_iterator it = p_statsByType->constBegin();
         it != p_statsByType->constEnd(); ++it) {
      types.push_back(it.key());
    }
    return types;
  }
}
