#include "PvlTranslationTable.h"

#include <istream>

#include "iException.h"
#include "PvlGroup.h"

using std::string;

namespace Orva {

  //! An empty table.
  PvlTranslationTable::PvlTranslationTable() {
  }


  //! A table read from a translation file; the name is expanded first.
  PvlTranslationTable::PvlTranslationTable(Filename transFile) {
    AddTable(transFile.Expanded());
  }


  //! A table parsed from a stream, taken as it is (not validated).
  PvlTranslationTable::PvlTranslationTable(std::istream &istr) {
    istr >> p_trnsTbl;
  }


  PvlTranslationTable::~PvlTranslationTable() {
  }


  /**
   * Appends the groups of a translation file. The name is expanded, and the
   * document records it as the file named in this table's messages. Tables
   * read from files are not validated.
   */
  void PvlTranslationTable::AddTable(std::string const &transFile) {
    Filename file(transFile);
    p_trnsTbl.Read(file.Expanded());
  }


  /**
   * Appends the groups parsed from a stream, then validates every group of the
   * table, those added earlier included. The new groups stay in the table
   * when the validation fails.
   */
  void PvlTranslationTable::AddTable(std::istream &transStm) {
    transStm >> p_trnsTbl;
    validateTable();
  }


  /**
   * Checks that every group has an InputKey and holds only the keywords of a
   * translation group, each with an acceptable number of values. Names are
   * compared byte for byte here.
   */
  void PvlTranslationTable::validateTable() const {
    // The value count of each allowed keyword; -1 means at least one value.
    struct Allowed {
      const char *name;
      int count;
    };
    static const Allowed allowed[] = {
      { "Translation", 2 },   { "OutputName", 1 }, { "InputGroup", -1 },
      { "InputPosition", -1 }, { "OutputPosition", -1 }, { "Auto", 0 },
      { "Optional", 0 },      { "InputKey", 1 },   { "InputDefault", -1 }
    };

    string file = p_trnsTbl.FileName();
    for (int g = 0; g < p_trnsTbl.Groups(); g++) {
      PvlGroup const &group = p_trnsTbl.Group(g);
      if (!group.HasKeyword("InputKey")) {
        throw iException::Message(iException::UserError,
            "Unable to find InputKey for group [" + group.Name() + "] in file [" + file + "]",
            "PvlTranslationTable", __LINE__);
      }

      for (int k = 0; k < group.Keywords(); k++) {
        PvlKeyword const &keyword = group[k];
        bool accepted = false;
        bool countMismatch = false;
        for (Allowed const &entry : allowed) {
          if (keyword.Name() != entry.name) continue;
          if (entry.count < 0) {
            if (keyword.Size() > 0) {
              accepted = true;
              break;
            }
          }
          else if (keyword.Size() == entry.count) {
            accepted = true;
            break;
          }
          else {
            countMismatch = true;
          }
        }

        if (accepted) continue;
        if (countMismatch) {
          throw iException::Message(iException::UserError,
              "Keyword [" + keyword.Name() + "] does not have the correct number of elements." +
              " Error in file [" + file + "]", "PvlTranslationTable", __LINE__);
        }
        throw iException::Message(iException::UserError,
            "Keyword [" + keyword.Name() + "] is not a valid keyword." +
            " Error in file [" + file + "]", "PvlTranslationTable", __LINE__);
      }
    }
  }


  //! The first translation group of that output name; a programmer error when none.
  PvlGroup const &PvlTranslationTable::FindTranslationGroup(std::string const &nName) const {
    for (int g = 0; g < p_trnsTbl.Groups(); g++) {
      PvlGroup const &group = p_trnsTbl.Group(g);
      if (group.IsNamed(nName)) return group;
    }
    throw iException::Message(iException::ProgrammerError,
        "Unable to find translation group [" + nName + "] in file [" + p_trnsTbl.FileName() + "]",
        "PvlTranslationTable", __LINE__);
  }


  //! The name of the input keyword (the first value of InputKey), "" when none.
  std::string PvlTranslationTable::InputKeywordName(std::string const &nName) const {
    PvlGroup const &group = FindTranslationGroup(nName);
    if (!group.HasKeyword("InputKey")) return "";
    return group.FindKeyword("InputKey")[0];
  }


  //! The first value of InputDefault, "" when none.
  std::string PvlTranslationTable::InputDefault(std::string const &nName) const {
    PvlGroup const &group = FindTranslationGroup(nName);
    if (!group.HasKeyword("InputDefault")) return "";
    return group.FindKeyword("InputDefault")[0];
  }


  //! The name of the output keyword (the first value of OutputName), "" when none.
  std::string PvlTranslationTable::OutputName(std::string const &nName) const {
    PvlGroup const &group = FindTranslationGroup(nName);
    if (!group.HasKeyword("OutputName")) return "";
    return group.FindKeyword("OutputName")[0];
  }


  //! Whether the output name takes part in the automatic translation of a label.
  bool PvlTranslationTable::IsAuto(std::string const &nName) const {
    return FindTranslationGroup(nName).HasKeyword("Auto");
  }


  //! Whether a failed automatic translation of the output name is ignored.
  bool PvlTranslationTable::IsOptional(std::string const &nName) const {
    return FindTranslationGroup(nName).HasKeyword("Optional");
  }


  /**
   * The group's OutputPosition keyword itself: pairs of a type word and a
   * container name, outermost first. The reference stays valid until the
   * table is next added to.
   */
  PvlKeyword &PvlTranslationTable::OutputPosition(std::string const &nName) {
    PvlGroup &group = const_cast<PvlGroup &>(FindTranslationGroup(nName));
    if (!group.HasKeyword("OutputPosition")) {
      throw iException::Message(iException::ProgrammerError,
          "Unable to find translation keyword [OutputPostion] in [" + nName + "] in file [" +
          p_trnsTbl.FileName() + "]", "PvlTranslationTable", __LINE__);
    }
    return group.FindKeyword("OutputPosition");
  }


  /**
   * A copy of input position number inst (from 0) of the output name. A group
   * without any InputPosition has the one position ROOT, the top level of the
   * label. Past the last position the result is an empty, unnamed keyword.
   * Positions are checked up to the one asked for: a single value holding a
   * comma is a path written as one value by mistake.
   */
  PvlKeyword PvlTranslationTable::InputGroup(std::string const &nName, int inst) const {
    PvlGroup const &group = FindTranslationGroup(nName);

    int instance = 0;
    for (int k = 0; k < group.Keywords(); k++) {
      PvlKeyword const &position = group[k];
      if (!position.IsNamed("InputPosition")) continue;

      if (position.Size() == 1 && position[0].find(',') != string::npos) {
        throw iException::Message(iException::ProgrammerError,
            "Keyword [InputPosition] cannot have a comma [,] in  the value [" + position[0] + "]",
            "PvlTranslationTable", __LINE__);
      }
      if (instance == inst) return position;
      instance++;
    }

    if (inst == 0 && instance == 0) return PvlKeyword("InputPosition", "ROOT");
    return PvlKeyword();
  }


  /**
   * The output value for an input value. An empty input value is replaced by
   * the group's InputDefault first. The Translation entries (output, input)
   * are tried in order: an exact input match gives its output side as written;
   * an input side "*" matches anything and gives its output side, or the value
   * itself when that side is "*" as well.
   */
  std::string PvlTranslationTable::Translate(std::string const &nName,
                                             std::string const &fValue) const {
    PvlGroup const &group = FindTranslationGroup(nName);

    string value = fValue;
    if (value.empty()) {
      if (!group.HasKeyword("InputDefault")) {
        throw iException::Message(iException::ProgrammerError,
            "No value or default value to translate for translation group [" + nName +
            "] in file [" + p_trnsTbl.FileName() + "]", "PvlTranslationTable", __LINE__);
      }
      value = group.FindKeyword("InputDefault")[0];
    }

    for (int k = 0; k < group.Keywords(); k++) {
      PvlKeyword const &entry = group[k];
      if (!entry.IsNamed("Translation")) continue;

      string outputSide = entry[0];
      string inputSide = entry[1];
      if (inputSide == value) return outputSide;
      if (inputSide == "*") return outputSide == "*" ? value : outputSide;
    }

    throw iException::Message(iException::ProgrammerError,
        "Unable to find a translation value for [" + nName + ", " + fValue + "] in file [" +
        p_trnsTbl.FileName() + "]", "PvlTranslationTable", __LINE__);
  }
}
