// The one-pass statement kind agrees with the PVL name comparison for every
// name and each of the five words that shape a document.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PvlKeyword.h"
#include "PvlStatementKind.h"

using namespace Orva;

// The expected kind is worked out by StringEqual() at run time, so a name added to the list needs
// no hand-written answer.
TEST(PvlStatementKind, AgreesWithTheNameComparison) {
  const std::vector<std::pair<PvlStatementKind, std::string> > words = {
    {PvlStatementKind::End, "End"},
    {PvlStatementKind::Group, "Group"},
    {PvlStatementKind::Object, "Object"},
    {PvlStatementKind::EndGroup, "EndGroup"},
    {PvlStatementKind::EndObject, "EndObject"},
  };
  // The lengths probe the ten-byte buffer: "EndObjectX" fills it exactly and matches no word
  // length, "EndGroupEndGroup" overruns it and returns early, and "__E_n_d__O_b_j_e_c_t__"
  // squeezes to nine letters and is still EndObject.
  const std::vector<std::string> names = {
    "", "End", "END", "end", "E_N_D", "En", "Ends", "Endx", "Group", "GROUP", "group_",
    "Groups", "Grou", "Object", "OBJECT", "Objects", "End_Group", "END_GROUP", "endgroup",
    "End_Object", "end_object", "EndObjectX", "End_Object_", "__E_n_d__O_b_j_e_c_t__",
    "EndGroupEndGroup", "Keyword_0", "Description", "END1", "Gr0up", "Object9", "OBJECTS",
    "EndObjec", "_", "___", "ÉND", "e_n_d_g_r_o_u_p",
  };
  for (std::string const &name : names) {
    PvlKeyword statement;
    statement.SetName(name);
    // Stays Other unless a word matches; the five words differ in their letters, so their order
    // does not matter.
    PvlStatementKind expected = PvlStatementKind::Other;
    for (auto const &word : words) {
      if (PvlKeyword::StringEqual(statement.Name(), word.second)) expected = word.first;
    }
    EXPECT_EQ(pvlStatementKind(statement), expected) << "[" << name << "]";
  }
}
