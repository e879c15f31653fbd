#include "OrvaListOptionData.h"

namespace Orva {

  // Every field starts empty; copies are deep copies of every field.
  OrvaListOptionData::OrvaListOptionData() = default;
  OrvaListOptionData::OrvaListOptionData(OrvaListOptionData const &other) = default;
  OrvaListOptionData::OrvaListOptionData(OrvaListOptionData &&other) noexcept = default;
  OrvaListOptionData &OrvaListOptionData::operator=(OrvaListOptionData const &other) = default;
  OrvaListOptionData &OrvaListOptionData::operator=(OrvaListOptionData &&other) noexcept = default;
  OrvaListOptionData::~OrvaListOptionData() = default;
}
