#include "OrvaAmlData.h"

namespace Orva {

  // Every field starts empty; copies are deep copies of every field.
  OrvaAmlData::OrvaAmlData() = default;
  OrvaAmlData::OrvaAmlData(OrvaAmlData const &other) = default;
  OrvaAmlData &OrvaAmlData::operator=(OrvaAmlData const &other) = default;
  OrvaAmlData::~OrvaAmlData() = default;
}
