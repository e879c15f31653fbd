/*
 * Copies four numbers out of the cube's Instrument group once, in the constructor, so the getters
 * work later without the cube. Only getCcd adds a step, a table lookup with its own range check.
 */
#include "HiLab.h"

#include "Cube.h"
#include "iException.h"
#include "iString.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Orva;

HiLab::HiLab(Cube *cube) {
  PvlGroup group = cube->getGroup("Instrument");
  p_cpmmNumber = group.FindKeyword("CpmmNumber")[0].ToInteger();
  p_channel = group.FindKeyword("ChannelNumber")[0].ToInteger();

  // Tested before the lookup so that a missing keyword gives an IoError that names it.
  if (!group.HasKeyword("Summing")) {
    throw iException::Message(iException::IoError,
        "Cannot find required Summing keyword in label", "HiLab", __LINE__);
  }
  p_bin = group.FindKeyword("Summing")[0].ToInteger();

  if (!group.HasKeyword("Tdi")) {
    throw iException::Message(iException::IoError,
        "Cannot find required Tdi keyword in label", "HiLab", __LINE__);
  }
  p_tdi = group.FindKeyword("Tdi")[0].ToInteger();
}

//! The CCD of the CPMM number; USER ERROR for a CPMM number outside 0 to 13.
int HiLab::getCcd() const {
  // Indexed by CPMM number, so CPMM 4 gives CCD 12. The bounds below must match its 14 entries.
  static const int cpmm2ccd[] = {0, 1, 2, 3, 12, 4, 10, 11, 5, 13, 6, 7, 8, 9};
  if (p_cpmmNumber < 0 || p_cpmmNumber > 13) {
    throw iException::Message(iException::UserError,
        "CpmmNumber [" + iString(p_cpmmNumber) + "] must be between 0 and 13", "HiLab", __LINE__);
  }
  return cpmm2ccd[p_cpmmNumber];
}
