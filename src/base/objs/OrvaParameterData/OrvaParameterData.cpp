#include "OrvaParameterData.h"

namespace Orva {

  // Every field starts empty and the cube attributes at their defaults;
  // copies are deep copies of every field.
  OrvaParameterData::OrvaParameterData() = default;
  OrvaParameterData::OrvaParameterData(OrvaParameterData const &other) = default;
  OrvaParameterData &OrvaParameterData::operator=(OrvaParameterData const &other) = default;
  OrvaParameterData::~OrvaParameterData() = default;
}
