// Body names and codes of the NAIF toolkit layer, and string equivalence.
#include "NaifToolkit.h"
#include "NaifLayer.h"

#include <cctype>
#include <cmath>
#include <map>

namespace {
  // One name of a body in the built-in table. Several rows may share a code, as SSB and SOLAR
  // SYSTEM BARYCENTER do for 0.
  struct BuiltInBody {
    // Must be stored in the form normalName returns, because bodn2c_c compares it unchanged; a
    // lower case letter or a double blank here would never match.
    char const *name;
    int code;
  };

  //! The toolkit's published codes of the Sun, the barycentres, planets and common satellites.
  const BuiltInBody BuiltInBodies[] = {
    {"SOLAR SYSTEM BARYCENTER", 0}, {"SSB", 0},
    {"MERCURY BARYCENTER", 1}, {"VENUS BARYCENTER", 2},
    {"EARTH BARYCENTER", 3}, {"EMB", 3}, {"EARTH MOON BARYCENTER", 3},
    {"EARTH-MOON BARYCENTER", 3},
    {"MARS BARYCENTER", 4}, {"JUPITER BARYCENTER", 5}, {"SATURN BARYCENTER", 6},
    {"URANUS BARYCENTER", 7}, {"NEPTUNE BARYCENTER", 8}, {"PLUTO BARYCENTER", 9},
    {"SUN", 10},
    {"MERCURY", 199}, {"VENUS", 299},
    {"EARTH", 399}, {"MOON", 301},
    {"MARS", 499}, {"PHOBOS", 401}, {"DEIMOS", 402},
    {"JUPITER", 599}, {"IO", 501}, {"EUROPA", 502}, {"GANYMEDE", 503}, {"CALLISTO", 504},
    {"AMALTHEA", 505}, {"HIMALIA", 506}, {"ELARA", 507}, {"PASIPHAE", 508},
    {"SINOPE", 509}, {"LYSITHEA", 510}, {"CARME", 511}, {"ANANKE", 512}, {"LEDA", 513},
    {"THEBE", 514}, {"ADRASTEA", 515}, {"METIS", 516},
    {"SATURN", 699}, {"MIMAS", 601}, {"ENCELADUS", 602}, {"TETHYS", 603}, {"DIONE", 604},
    {"RHEA", 605}, {"TITAN", 606}, {"HYPERION", 607}, {"IAPETUS", 608}, {"PHOEBE", 609},
    {"JANUS", 610}, {"EPIMETHEUS", 611}, {"HELENE", 612}, {"TELESTO", 613},
    {"CALYPSO", 614}, {"ATLAS", 615}, {"PROMETHEUS", 616}, {"PANDORA", 617}, {"PAN", 618},
    {"URANUS", 799}, {"ARIEL", 701}, {"UMBRIEL", 702}, {"TITANIA", 703}, {"OBERON", 704},
    {"MIRANDA", 705}, {"CORDELIA", 706}, {"OPHELIA", 707}, {"BIANCA", 708},
    {"CRESSIDA", 709}, {"DESDEMONA", 710}, {"JULIET", 711}, {"PORTIA", 712},
    {"ROSALIND", 713}, {"BELINDA", 714}, {"PUCK", 715},
    {"NEPTUNE", 899}, {"TRITON", 801}, {"NEREID", 802}, {"NAIAD", 803}, {"THALASSA", 804},
    {"DESPINA", 805}, {"GALATEA", 806}, {"LARISSA", 807}, {"PROTEUS", 808},
    {"PLUTO", 999}, {"CHARON", 901},
  };

  //! Upper case, no leading or trailing blanks, runs of blanks as one blank.
  std::string normalName(std::string const &name) {
    std::string out;
    bool blank = false;
    for (char c : name) {
      if (c == ' ' || c == '\t') {
        blank = true;
        continue;
      }
      // A blank is written only once a further character follows it, which drops trailing blanks,
      // and only after some output, which drops leading ones: "  earth   barycenter " becomes
      // "EARTH BARYCENTER".
      if (blank && !out.empty()) out.push_back(' ');
      blank = false;
      // The cast keeps bytes above 127 from reaching toupper as negative values, for which it is
      // undefined.
      out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return out;
  }

  /**
   * The code of a name defined by the pool's NAIF_BODY_NAME and NAIF_BODY_CODE
   * (matching entries by index; the last definition of a name wins).
   */
  bool poolCode(std::string const &wanted, int &code) {
    std::vector<double> codes;
    std::vector<std::string> names;
    // Without both lists there are no definitions to pair, and bodn2c_c goes on to the built-in
    // table.
    if (!NaifLayer::poolNumbers("NAIF_BODY_CODE", codes)) return false;
    if (!NaifLayer::poolStrings("NAIF_BODY_NAME", names)) return false;
    bool found = false;
    // Stops at the shorter list, so a name without a code, or a code without a name, is ignored.
    for (size_t i = 0; i < names.size() && i < codes.size(); i++) {
      if (normalName(names[i]) == wanted) {
        // The pool holds doubles; rounding keeps a value such as 398.9999999 from being cut to
        // 398.
        code = static_cast<int>(std::lround(codes[i]));
        found = true;
      }
    }
    return found;
  }
}

extern "C" {

void bodn2c_c(ConstSpiceChar *name, SpiceInt *code, SpiceBoolean *found) {
  NaifLayer::Lock lock;
  // Set before the first return, so that each early exit reports not found.
  if (found) *found = SPICEFALSE;
  if (failed_c()) return;
  std::string wanted = normalName(NaifLayer::text(name));
  // An empty or all-blank name would otherwise match a blank name in the pool.
  if (wanted.empty()) return;
  int c = 0;
  // The pool is asked first, so its definitions override the built-in ones.
  bool hit = poolCode(wanted, c);
  if (!hit) {
    for (BuiltInBody const &b : BuiltInBodies) {
      if (wanted == b.name) {
        c = b.code;
        hit = true;
        break;
      }
    }
  }
  // On a miss the caller's code keeps its old value.
  if (!hit) return;
  if (code) *code = c;
  if (found) *found = SPICETRUE;
}

// Compares without regard to case or to blanks anywhere, so "Earth Barycenter " equals
// "EARTHBARYCENTER". Unlike in normalName, a tab counts as a character. A null pointer equals only
// another null.
SpiceBoolean eqstr_c(ConstSpiceChar *a, ConstSpiceChar *b) {
  if (!a || !b) return (a == b) ? SPICETRUE : SPICEFALSE;
  while (true) {
    while (*a == ' ') a++;
    while (*b == ' ') b++;
    // Blanks are already skipped on both sides, so the strings are equal only if both end here.
    if (*a == '\0' || *b == '\0') return (*a == *b) ? SPICETRUE : SPICEFALSE;
    if (std::toupper(static_cast<unsigned char>(*a)) !=
        std::toupper(static_cast<unsigned char>(*b))) {
      return SPICEFALSE;
    }
    a++;
    b++;
  }
}

}
