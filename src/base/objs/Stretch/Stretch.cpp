#include "Stretch.h"

#include <algorithm>
#include <cmath>

#include "Histogram.h"
#include "iException.h"
#include "iString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"

namespace Orva {

  namespace {
    //! The white space that separates the tokens of a pair text.
    const char *const whiteSpace = " \t\r\n\v\f";

    //! A number as an error text names it: "nan", "inf" and "-inf" as such.
    std::string numberText(double value) {
      if (std::isnan(value)) return "nan";
      if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
      return iString(value, 14);
    }

    //! The value a written number text reads back as; NaN when it does not read.
    double readBack(std::string const &text) {
      const int errors = iException::Count();
      try {
        return iString::ToDouble(text);
      }
      catch (iException &) {
        iException::ClearNewerThan(errors);
        return NAN;
      }
    }

    /**
     * The text of a number that reads back as exactly that number: the
     * fewest significant digits from 15 to 17 that do (17 always do).
     */
    std::string exactText(double value) {
      for (int digits = 15; digits < 17; digits++) {
        iString text(value, digits);
        if (readBack(text) == value) return text;
      }
      return iString(value, 17);
    }
  }

  Stretch::Stretch() {
    p_pairs = 0;
    p_null = Orva::Null;
    p_lis = Orva::Lis;
    p_lrs = Orva::Lrs;
    p_his = Orva::His;
    p_hrs = Orva::Hrs;
    p_minimum = Orva::Lrs;
    p_maximum = Orva::Hrs;
  }


  /**
   * Appends a pair. Both numbers must be finite, and the input must be above
   * the input of the last pair.
   */
  void Stretch::AddPair(double input, double output) {
    // A NaN input would compare neither below nor above the pairs, which the
    // mapping relies on to stay within them.
    if (!std::isfinite(input) || !std::isfinite(output)) {
      throw iException::Message(iException::ProgrammerError,
          "Stretch pair [" + numberText(input) + ":" + numberText(output) +
          "] is not a pair of finite numbers", "Stretch", __LINE__);
    }
    if (p_pairs > 0 && p_input.back() >= input) {
      throw iException::Message(iException::ProgrammerError,
          "Input pairs must be in ascending order", "Stretch", __LINE__);
    }
    p_input.push_back(input);
    p_output.push_back(output);
    p_pairs++;
  }


  //! Replaces the pairs by those of another stretch; the seven outputs stay.
  void Stretch::CopyPairs(Stretch const &other) {
    p_input = other.p_input;
    p_output = other.p_output;
    p_pairs = other.p_pairs;
  }


  void Stretch::ClearPairs() {
    p_input.clear();
    p_output.clear();
    p_pairs = 0;
  }


  //! The input of a pair; -1 for an index outside the pairs.
  double Stretch::Input(int index) const {
    if (index < 0 || index >= p_pairs) return -1.0;
    return p_input[index];
  }


  //! The output of a pair; -1 for an index outside the pairs.
  double Stretch::Output(int index) const {
    if (index < 0 || index >= p_pairs) return -1.0;
    return p_output[index];
  }


  /**
   * The output for a special input (or one that is not a number): Lrs and
   * anything unrecognised take the Lrs output.
   */
  double Stretch::mapSpecial(double value) const {
    if (value == Orva::Null) return p_null;
    if (value == Orva::His) return p_his;
    if (value == Orva::Hrs) return p_hrs;
    if (value == Orva::Lis) return p_lis;
    return p_lrs;
  }


  /**
   * The stretched value. Special inputs take their own output; without pairs
   * a valid value comes back unchanged; outside the pairs the below or above
   * output applies (itself mapped when it is a special value); inside them
   * the value is interpolated linearly on its segment.
   */
  double Stretch::Map(double value) const {
    if (!(value >= Orva::ValidMinimum)) return mapSpecial(value);

    if (p_pairs == 0) return value;

    if (value < p_input[0]) {
      return (p_minimum >= Orva::ValidMinimum) ? p_minimum : mapSpecial(p_minimum);
    }
    const int last = p_pairs - 1;
    if (value > p_input[last]) {
      return (p_maximum >= Orva::ValidMinimum) ? p_maximum : mapSpecial(p_maximum);
    }

    if (value == p_input[0]) return p_output[0];
    if (value == p_input[last]) return p_output[last];

    // Bisection for the segment k with input[k] <= value < input[k + 1].
    int lo = 0;
    int hi = last;
    while (true) {
      const int mid = (lo + hi) / 2;
      if (mid == lo) break;
      if (value < p_input[mid]) hi = mid;
      else lo = mid;
    }
    const int k = lo;
    // A value at an inner pair's input gives that pair's output exactly,
    // which the interpolation from the next pair need not.
    if (value == p_input[k]) return p_output[k];

    const double slope = (p_output[k + 1] - p_output[k]) / (p_input[k + 1] - p_input[k]);
    return p_output[k + 1] + (value - p_input[k + 1]) * slope;
  }


  /**
   * Reads and removes the first pair of a pair text: the input is the text
   * before the first ":", the output the next white-space delimited token.
   */
  std::pair<double, double> Stretch::NextPair(iString &text) {
    iString inputToken = text.Token(":");
    inputToken.Trim(whiteSpace);
    const double input = inputToken.ToDouble();

    if (text.empty()) {
      throw iException::Message(iException::UserError,
          "Invalid stretch pairs [" + text + "]", "Stretch", __LINE__);
    }

    text.TrimHead(whiteSpace);
    iString outputToken = text.Token(whiteSpace);
    const double output = outputToken.ToDouble();
    text.TrimHead(whiteSpace);

    return std::make_pair(input, output);
  }


  /**
   * Replaces the pairs by those of a pair text. Pairs read before a failure
   * stay.
   */
  void Stretch::Parse(std::string const &pairs) {
    parsePairs(pairs, NULL);
  }


  /**
   * Replaces the pairs by those of a pair text whose inputs are percents of
   * a histogram: each input becomes the histogram's value at that percent. A
   * pair whose input so computed repeats one already read is skipped.
   */
  void Stretch::Parse(std::string const &pairs, Histogram const *histogram) {
    parsePairs(pairs, histogram);
  }


  void Stretch::parsePairs(std::string const &pairs, Histogram const *histogram) {
    ClearPairs();

    iString text(pairs);
    text.TrimHead(whiteSpace);

    try {
      while (!text.empty()) {
        std::pair<double, double> pair = NextPair(text);
        double input = pair.first;
        if (histogram != NULL) {
          input = histogram->Percent(pair.first);
          if (std::find(p_input.begin(), p_input.end(), input) != p_input.end()) {
            continue;
          }
        }
        AddPair(input, pair.second);
      }
    }
    catch (iException &e) {
      throw iException::Message(iException::UserError,
          "Invalid stretch pairs [" + pairs + "]", "Stretch", __LINE__);
    }
  }


  /**
   * The written texts of the inputs: 14 significant digits, except where
   * inputs so written would not read back strictly ascending. Then the
   * later input of such two is written with the digits that read back
   * exactly, or the earlier one when the later already reads back so, until
   * the written inputs ascend: the pairs written read back as a stretch.
   */
  std::vector<std::string> Stretch::inputTexts() const {
    std::vector<std::string> texts;
    std::vector<double> read;
    texts.reserve(p_input.size());
    read.reserve(p_input.size());
    for (double input : p_input) {
      texts.push_back(iString(input, 14));
      read.push_back(readBack(texts.back()));
    }
    // Inputs read back exactly ascend as the pairs do: every input widened
    // brings the texts nearer to that, so this ends.
    bool widened = true;
    while (widened) {
      widened = false;
      for (size_t i = 0; i < read.size(); i++) {
        if ((i == 0 || read[i - 1] < read[i]) && read[i] == read[i]) continue;
        size_t const j = (read[i] != p_input[i]) ? i : i - 1;
        texts[j] = exactText(p_input[j]);
        read[j] = p_input[j];
        widened = true;
      }
    }
    return texts;
  }


  /**
   * The pairs as a pair text: "input:output" with 14 significant digits
   * (more for inputs that need them to stay apart), separated by one blank.
   */
  std::string Stretch::Text() const {
    std::vector<std::string> const inputs = inputTexts();
    std::string text;
    for (int i = 0; i < p_pairs; i++) {
      if (i > 0) text += " ";
      text += inputs[i] + ":" + iString(p_output[i], 14);
    }
    return text;
  }


  /**
   * Appends a group of the given name holding the keywords Input and Output
   * to the top level of a PVL document, the numbers written as Text() writes
   * them. An existing group of that name is not replaced.
   */
  void Stretch::Save(Pvl &pvl, std::string const &name) const {
    PvlGroup group(name);
    std::vector<std::string> const texts = inputTexts();
    PvlKeyword inputs("Input");
    PvlKeyword outputs("Output");
    for (int i = 0; i < p_pairs; i++) {
      inputs.AddValue(texts[i], "");
      outputs.AddValue(iString(p_output[i], 14), "");
    }
    group.AddKeyword(inputs, PvlContainer::Append);
    group.AddKeyword(outputs, PvlContainer::Append);
    pvl.AddGroup(group);
  }


  /**
   * Appends the pairs of the group of the given name, found anywhere in the
   * document, to the pairs already held. Keywords that hold only Null, as a
   * stretch without pairs is saved, hold no pairs.
   */
  void Stretch::Load(Pvl const &pvl, std::string const &name) {
    PvlGroup const &group = pvl.FindGroup(name, PvlObject::Traverse);
    PvlKeyword const &inputs = group.FindKeyword("Input");
    PvlKeyword const &outputs = group.FindKeyword("Output");
    // A keyword saved without values reads back holding one Null.
    auto values = [](PvlKeyword const &keyword) {
      return (keyword.Size() == 1 && keyword.IsNull(0)) ? 0 : keyword.Size();
    };
    int const pairs = values(inputs);

    if (pairs != values(outputs)) {
      throw iException::Message(iException::UserError,
          "Invalid Pvl file: The number of Input values must equal the number "
          "of Output values", "Stretch", __LINE__);
    }

    for (int i = 0; i < pairs; i++) {
      AddPair(inputs[i].ToDouble(), outputs[i].ToDouble());
    }
  }


  //! Writes a new PVL file holding only the group of the pairs.
  void Stretch::Save(std::string const &file, std::string const &name) const {
    Pvl pvl;
    Save(pvl, name);
    pvl.Write(file);
  }


  //! Reads a PVL file and loads the pairs of the group of the given name.
  void Stretch::Load(std::string const &file, std::string const &name) {
    Pvl pvl(file);
    Load(pvl, name);
  }
}
