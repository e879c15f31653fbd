#include "PvlSequence.h"

#include <sstream>

#include "iException.h"
#include "Message.h"
#include "Pvl.h"
#include "PvlKeyword.h"

namespace Orva {

  //! Appends one row for each value of the keyword, each parsed as an array text.
  PvlSequence &PvlSequence::operator=(PvlKeyword &key) {
    for (int i = 0; i < key.Size(); i++) {
      *this += std::string(key[i]);
    }
    return *this;
  }


  /**
   * Parses one array text such as "(1, 2, 3)" with the PVL reader and appends
   * its items as a row; a text without parentheses gives a row of one element.
   */
  PvlSequence &PvlSequence::operator+=(std::string const &array) {
    std::stringstream in;
    in << "temp = " << array;
    Pvl pvl;
    in >> pvl;
    PvlKeyword const &key = static_cast<PvlContainer const &>(pvl).FindKeyword("temp");
    std::vector<iString> row;
    for (int i = 0; i < key.Size(); i++) row.push_back(key[i]);
    p_sequence.push_back(row);
    return *this;
  }


  //! Appends a row holding the texts unchanged.
  PvlSequence &PvlSequence::operator+=(std::vector<std::string> &array) {
    std::vector<iString> row;
    for (std::string const &item : array) row.push_back(item);
    p_sequence.push_back(row);
    return *this;
  }


  //! Appends a row of integers written in decimal.
  PvlSequence &PvlSequence::operator+=(std::vector<int> &array) {
    std::vector<iString> row;
    for (int item : array) row.push_back(iString(item));
    p_sequence.push_back(row);
    return *this;
  }


  //! Appends a row of numbers written with 14 significant digits.
  PvlSequence &PvlSequence::operator+=(std::vector<double> &array) {
    std::vector<iString> row;
    for (double item : array) row.push_back(iString(item, 14));
    p_sequence.push_back(row);
    return *this;
  }


  std::vector<iString> &PvlSequence::operator[](int i) {
    if (i < 0 || i >= Size()) {
      throw iException::Message(iException::ProgrammerError,
          Message::ArraySubscriptNotInRange(i), "PvlSequence", __LINE__);
    }
    return p_sequence[i];
  }


  std::vector<iString> const &PvlSequence::operator[](int i) const {
    if (i < 0 || i >= Size()) {
      throw iException::Message(iException::ProgrammerError,
          Message::ArraySubscriptNotInRange(i), "PvlSequence", __LINE__);
    }
    return p_sequence[i];
  }
}
