#include "OrvaChangeData.h"

namespace Orva {

  // Every field starts empty; copies are deep copies of every field.
  OrvaChangeData::OrvaChangeData() = default;
  OrvaChangeData::OrvaChangeData(OrvaChangeData const &other) = default;
  OrvaChangeData::OrvaChangeData(OrvaChangeData &&other) noexcept = default;
  OrvaChangeData &OrvaChangeData::operator=(OrvaChangeData const &other) = default;
  OrvaChangeData &OrvaChangeData::operator=(OrvaChangeData &&other) noexcept = default;
  OrvaChangeData::~OrvaChangeData() = default;
}
