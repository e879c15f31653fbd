#include "OrvaHelperData.h"

namespace Orva {

  // Every field starts empty; copies are deep copies of every field.
  OrvaHelperData::OrvaHelperData() = default;
  OrvaHelperData::OrvaHelperData(OrvaHelperData const &other) = default;
  OrvaHelperData::OrvaHelperData(OrvaHelperData &&other) noexcept = default;
  OrvaHelperData &OrvaHelperData::operator=(OrvaHelperData const &other) = default;
  OrvaHelperData &OrvaHelperData::operator=(OrvaHelperData &&other) noexcept = default;
  OrvaHelperData::~OrvaHelperData() = default;
}
