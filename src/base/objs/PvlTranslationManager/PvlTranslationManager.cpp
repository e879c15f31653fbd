#include "PvlTranslationManager.h"

#include <algorithm>
#include <istream>
#include <vector>

#include "iException.h"
#include "iString.h"
#include "PvlContainer.h"
#include "PvlGroup.h"
#include "PvlObject.h"

using std::string;

namespace Orva {

  namespace {
    //! One entry of the calling thread's error list.
    struct SavedError {
      iException::errType type;
      string message;
      string source;
      int line;
    };

    /**
     * The entries the calling thread's error list holds now, oldest first, so
     * that they can be put back after the entries of a dropped failure are
     * cleared.
     */
    std::vector<SavedError> currentErrors() {
      std::vector<SavedError> saved;
      if (iException::Errors().empty()) return saved;

      // The PVL form lists the entries newest first.
      Pvl errors = iException::PvlErrors();
      for (int i = errors.Groups() - 1; i >= 0; i--) {
        PvlGroup const &entry = errors.Group(i);
        SavedError error;
        error.type = static_cast<iException::errType>(
            iString::ToInteger(entry.FindKeyword("Code")[0]));
        error.message = entry.FindKeyword("Message")[0];
        error.source = entry.FindKeyword("File")[0];
        error.line = iString::ToInteger(entry.FindKeyword("Line")[0]);
        saved.push_back(error);
      }
      return saved;
    }

    //! Empties the calling thread's error list, then records the saved entries again.
    void restoreErrors(std::vector<SavedError> const &saved) {
      iException::Clear();
      for (SavedError const &error : saved) {
        iException::Message(error.type, error.message, error.source.c_str(), error.line);
      }
    }
  }


  //! A manager with an empty input label and the table of a translation file.
  PvlTranslationManager::PvlTranslationManager(std::string const &transFile) {
    AddTable(transFile);
  }


  //! A manager over a copy of the label, with the table of a translation file.
  PvlTranslationManager::PvlTranslationManager(Pvl const &inputLabel,
                                               std::string const &transFile) {
    p_fLabel = inputLabel;
    AddTable(transFile);
  }


  //! A manager over a copy of the label, with a table parsed and validated from a stream.
  PvlTranslationManager::PvlTranslationManager(Pvl const &inputLabel, std::istream &transStrm) {
    p_fLabel = inputLabel;
    AddTable(transStrm);
  }


  //! Replaces the input label by a copy of the given one.
  void PvlTranslationManager::SetInputLabel(Pvl const &inputLabel) {
    p_fLabel = inputLabel;
  }


  /**
   * The container of the input label that an input position names, or null.
   * The single value ROOT names the label itself. Otherwise every value but
   * the last names a nested object, from the top level down, and the last one
   * an object or, failing that, a group inside the object reached.
   */
  PvlContainer const *PvlTranslationManager::GetContainer(PvlKeyword const &inputGroup) const {
    if (inputGroup.Size() == 1 && PvlKeyword::StringEqual(inputGroup[0], "ROOT")) {
      return &p_fLabel;
    }

    PvlObject const *current = &p_fLabel;
    for (int i = 0; i < inputGroup.Size() - 1; i++) {
      string name = inputGroup[i];
      if (!current->HasObject(name)) return nullptr;
      current = &current->FindObject(name);
    }

    // A position without values fails here with the keyword's index error.
    string last = inputGroup[std::max(inputGroup.Size() - 1, 0)];
    if (current->HasObject(last)) return &current->FindObject(last);
    if (current->HasGroup(last)) return &current->FindGroup(last);
    return nullptr;
  }


  /**
   * The input keyword of an output name: the first keyword of the input
   * keyword's name in the container of the first input position that holds
   * one, or null. containerFound tells whether any position named an
   * existing container.
   */
  PvlKeyword const *PvlTranslationManager::findInputKeyword(std::string const &nName,
                                                            bool &containerFound) const {
    containerFound = false;
    string key = InputKeywordName(nName);
    for (int inst = 0;; inst++) {
      PvlKeyword position = InputGroup(nName, inst);
      if (position.Name().empty()) return nullptr;

      PvlContainer const *container = GetContainer(position);
      if (!container) continue;
      containerFound = true;
      if (container->HasKeyword(key)) return &container->FindKeyword(key);
    }
  }


  //! Whether the input label holds the output name's input keyword at one of its positions.
  bool PvlTranslationManager::InputHasKeyword(std::string const &nName) const {
    bool containerFound;
    return findInputKeyword(nName, containerFound) != nullptr;
  }


  //! The output name's input keyword, inside the manager's copy of the label.
  PvlKeyword const &PvlTranslationManager::InputKeyword(std::string const &nName) const {
    bool containerFound;
    PvlKeyword const *keyword = findInputKeyword(nName, containerFound);
    if (keyword) return *keyword;

    string file = TranslationTable().FileName();
    if (containerFound) {
      throw iException::Message(iException::ProgrammerError,
          "Unable to find input keyword [" + InputKeywordName(nName) + "] for output name [" +
          nName + "] in file [" + file + "]", "PvlTranslationManager", __LINE__);
    }

    PvlKeyword position = InputGroup(nName, 0);
    string path;
    for (int i = 0; i < position.Size(); i++) {
      if (i > 0) path += ",";
      path += position[i];
    }
    throw iException::Message(iException::ProgrammerError,
        "Unable to find input group [" + path + "] for output name [" + nName +
        "] in file [" + file + "]", "PvlTranslationManager", __LINE__);
  }


  /**
   * Value findex (from 0) of the output name's input keyword, translated. When
   * the label lacks the keyword, the table's default is translated instead.
   */
  std::string PvlTranslationManager::Translate(std::string const &nName, int findex) const {
    bool containerFound;
    PvlKeyword const *keyword = findInputKeyword(nName, containerFound);
    if (keyword) return PvlTranslationTable::Translate(nName, (*keyword)[findex]);
    return PvlTranslationTable::Translate(nName, "");
  }


  /**
   * The complete output keyword of an output name: every value of the input
   * keyword translated, each with the unit it had. When the label lacks the
   * keyword, the one value is the translated default.
   */
  PvlKeyword PvlTranslationManager::DoTranslation(std::string const &nName) const {
    PvlKeyword result(OutputName(nName));

    bool containerFound;
    PvlKeyword const *keyword = findInputKeyword(nName, containerFound);
    if (!keyword) {
      result.AddValue(PvlTranslationTable::Translate(nName, ""));
      return result;
    }

    for (int i = 0; i < keyword->Size(); i++) {
      result.AddValue(PvlTranslationTable::Translate(nName, (*keyword)[i]), keyword->Unit(i));
    }
    return result;
  }


  /**
   * The container of the output label where the output name's keyword
   * belongs, made where missing. The output position is walked in pairs of a
   * type word and a name: an Object pair steps into (or appends) a nested
   * object, a Group pair ends the walk at (or appends) a group, and a pair of
   * any other type word is skipped.
   */
  PvlContainer *PvlTranslationManager::CreateContainer(std::string const &nName, Pvl &pvl) {
    PvlKeyword position = OutputPosition(nName);
    if (position.Size() == 0) return &pvl;

    PvlObject *current = &pvl;
    for (int i = 0; i < position.Size(); i += 2) {
      string type = iString::UpCase(position[i]);
      if (type == "OBJECT") {
        string name = position[i + 1];
        if (!current->HasObject(name)) current->AddObject(PvlObject(name));
        current = &current->FindObject(name);
      }
      else if (type == "GROUP") {
        string name = position[i + 1];
        if (!current->HasGroup(name)) current->AddGroup(PvlGroup(name));
        return &current->FindGroup(name);
      }
    }
    return current;
  }


  /**
   * Adds the output keyword of every output name marked Auto, in table
   * order, to the output label, appending even when a keyword of that name is
   * there already. A failure of a name marked Optional is dropped, with only
   * the error entries it recorded (the caller's earlier entries stay), and the
   * next name is done. Any other failure ends the run; keywords added before
   * it stay in the output label.
   */
  void PvlTranslationManager::Auto(Pvl &outputLabel) {
    std::vector<SavedError> callerErrors = currentErrors();

    Pvl const &table = TranslationTable();
    for (int g = 0; g < table.Groups(); g++) {
      string name = table.Group(g).Name();
      if (!IsAuto(name)) continue;

      try {
        PvlContainer *container = CreateContainer(name, outputLabel);
        PvlKeyword keyword = DoTranslation(name);
        container->AddKeyword(keyword, PvlContainer::Append);
      }
      catch (iException &) {
        if (!IsOptional(name)) throw;
        restoreErrors(callerErrors);
      }
    }
  }
}
