#include "DidoDidributeInput.h"

#include <cstdlib>
#include <ostream>

#include "iException.h"
#include "iString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Orva {

  namespace {
    /**
     * The most bands a range may bring a selection to, far above the bands
     * of any instrument's cube. Every band of a range becomes a text here
     * and then an entry of the cube's band list, so a longer range would
     * exhaust memory before a cube could compare its bands.
     */
    constexpr long long kMostBands = 1 << 20;
  }

  //! No band selection: all bands.
  DidoDidributeInput::DidoDidributeInput() {
  }


  /**
   * The band selection of a cube name. A range end that is not an integer
   * raises the conversion's PARSE ERROR.
   */
  DidoDidributeInput::DidoDidributeInput(const iString &name) : DidoDidribute(name) {
    parse(name);
  }


  DidoDidributeInput::~DidoDidributeInput() {
  }


  /**
   * Appends the bands of the attribute text of att (after its first "+") to
   * the selection. Bands appended before a failing token stay.
   */
  void DidoDidributeInput::Set(const std::string &att) {
    parse(att);
  }


  //! Empties the selection.
  void DidoDidributeInput::Reset() {
    p_bands.clear();
  }


  //! The selected bands, in order.
  std::vector<std::string> DidoDidributeInput::Bands() const {
    return p_bands;
  }


  /**
   * Replaces the selection by the bands of att, which must carry the "+"
   * form (+1,3): text before its first "+" is ignored.
   */
  void DidoDidributeInput::Bands(const std::string &att) {
    Reset();
    parse(att);
  }


  //! Replaces the selection by the given bands exactly as they are.
  void DidoDidributeInput::Bands(const std::vector<std::string> &bands) {
    p_bands = bands;
  }


  //! The selected bands joined with ","; empty when none are selected.
  std::string DidoDidributeInput::BandsStr() const {
    std::string text;
    for (unsigned int i = 0; i < p_bands.size(); i++) {
      if (i > 0) text += ",";
      text += p_bands[i];
    }
    return text;
  }


  //! Writes the text that Write to a string gives.
  void DidoDidributeInput::Write(std::ostream &os) const {
    std::string text;
    Write(text);
    os << text;
  }


  //! "+" and the selected bands joined with ","; empty when none are selected.
  void DidoDidributeInput::Write(std::string &att) const {
    att = p_bands.empty() ? std::string() : "+" + BandsStr();
  }


  //! Appends a group "InputAttributes" whose keyword "Bands" lists the selection.
  void DidoDidributeInput::Write(Pvl &pvl) const {
    PvlKeyword bands("Bands");
    for (unsigned int i = 0; i < p_bands.size(); i++) {
      bands.AddValue(p_bands[i]);
    }
    PvlGroup attributes("InputAttributes");
    attributes.AddKeyword(bands);
    pvl.AddGroup(attributes);
  }


  /**
   * Appends the bands of the attribute text of att. Parsing stops at the
   * first empty token, so +1,,3 selects band 1 only. The tokens are taken
   * in one pass over the text, which may be as long as a written selection.
   */
  void DidoDidributeInput::parse(const std::string &att) {
    const iString text = CleanText(att);

    std::string::size_type start = 0;
    while (start < text.size()) {
      std::string::size_type end = text.find(',', start);
      if (end == std::string::npos) end = text.size();
      if (end == start) break;
      iString token = text.substr(start, end - start);
      start = end + 1;

      std::string::size_type dash = token.find('-');
      if (dash == std::string::npos) {
        p_bands.push_back(token);
        continue;
      }

      // A range: the text after a second "-" is ignored (1-3-9 is 1 to 3).
      iString firstText = token.substr(0, dash);
      std::string rest = token.substr(dash + 1);
      iString lastText = rest.substr(0, rest.find('-'));
      int first = firstText.ToInteger();
      int last = lastText.ToInteger();

      long long const count = std::llabs((long long) last - first) + 1;
      if (count > kMostBands - (long long) p_bands.size()) {
        std::string msg = "The band range [" + token + "] would make a selection of [" +
                          iString(count + (long long) p_bands.size()) +
                          "] bands; a selection holds at most [" + iString(kMostBands) +
                          "] bands";
        throw iException::Message(iException::ParseError, msg, "DidoDidributeInput",
                                  __LINE__);
      }

      int step = (last >= first) ? 1 : -1;
      for (long long band = first; band != (long long) last + step; band += step) {
        p_bands.push_back(iString((int) band));
      }
    }
  }
}
