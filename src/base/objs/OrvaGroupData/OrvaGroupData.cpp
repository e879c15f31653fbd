#include "OrvaGroupData.h"

namespace Orva {

  // Every field starts empty; copies are deep copies of every field.
  OrvaGroupData::OrvaGroupData() = default;
  OrvaGroupData::OrvaGroupData(OrvaGroupData const &other) = default;
  OrvaGroupData &OrvaGroupData::operator=(OrvaGroupData const &other) = default;
  OrvaGroupData::~OrvaGroupData() = default;
}
