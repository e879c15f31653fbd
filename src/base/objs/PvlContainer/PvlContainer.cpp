#include "PvlContainer.h"

#include "iException.h"
#include "Message.h"

using std::string;

namespace Orva {

  //! A container of the given type word without a name value.
  PvlContainer::PvlContainer(std::string const &type) : p_name(type) {
    Init();
  }


  //! A container of the given type word and name.
  PvlContainer::PvlContainer(std::string const &type, std::string const &name)
      : p_name(type) {
    Init();
    p_name.AddValue(name);
  }


  PvlContainer::PvlContainer(PvlContainer const &other)
      : p_filename(other.p_filename), p_name(other.p_name), p_keywords(other.p_keywords),
        p_formatTemplate(other.p_formatTemplate), m_templateKeeper(other.m_templateKeeper) {
  }


  PvlContainer &PvlContainer::operator=(PvlContainer const &other) {
    if (this == &other) return *this;
    p_filename = other.p_filename;
    p_name = other.p_name;
    p_keywords = other.p_keywords;
    p_formatTemplate = other.p_formatTemplate;
    m_templateKeeper = other.m_templateKeeper;
    return *this;
  }


  PvlContainer::~PvlContainer() {
  }


  void PvlContainer::Init() {
    p_filename.clear();
    p_formatTemplate = nullptr;
  }


  std::string PvlContainer::fileText() const {
    if (p_filename.empty()) return "";
    return " in file [" + p_filename + "]";
  }


  /**
   * Adds a copy of a keyword. In Replace mode the first keyword of the same
   * name is overwritten in place instead, when there is one.
   */
  void PvlContainer::AddKeyword(PvlKeyword const &keyword, InsertMode mode) {
    if (mode == Replace) {
      PvlKeyword match(keyword.Name());
      for (PvlKeyword &existing : p_keywords) {
        if (existing == match) {
          existing = keyword;
          return;
        }
      }
    }
    p_keywords.append(keyword);
  }


  //! Inserts a copy of a keyword before the given position; returns its position.
  QList<PvlKeyword>::iterator PvlContainer::AddKeyword(PvlKeyword const &keyword,
                                                       QList<PvlKeyword>::iterator pos) {
    return p_keywords.insert(pos, keyword);
  }


  //! The first keyword of that name; a PVL error when there is none.
  PvlKeyword &PvlContainer::FindKeyword(std::string const &name) {
    PvlKeyword match(name);
    for (PvlKeyword &keyword : p_keywords) {
      if (keyword == match) return keyword;
    }
    throw iException::Message(iException::PvlError,
        "Keyword [" + name + "] does not exist in [" + Type() + " = " + Name() + "]" + fileText(),
        "PvlContainer", __LINE__);
  }


  PvlKeyword const &PvlContainer::FindKeyword(std::string const &name) const {
    PvlKeyword match(name);
    for (PvlKeyword const &keyword : p_keywords) {
      if (keyword == match) return keyword;
    }
    throw iException::Message(iException::PvlError,
        "Keyword [" + name + "] does not exist in [" + Type() + " = " + Name() + "]" + fileText(),
        "PvlContainer", __LINE__);
  }


  //! The first keyword of that name within a range, or the range's end.
  QList<PvlKeyword>::iterator PvlContainer::FindKeyword(std::string const &name,
                                                        QList<PvlKeyword>::iterator beg,
                                                        QList<PvlKeyword>::iterator end) {
    PvlKeyword match(name);
    for (QList<PvlKeyword>::iterator it = beg; it != end; ++it) {
      if (*it == match) return it;
    }
    return end;
  }


  QList<PvlKeyword>::const_iterator PvlContainer::FindKeyword(
      std::string const &name, QList<PvlKeyword>::const_iterator beg,
      QList<PvlKeyword>::const_iterator end) const {
    PvlKeyword match(name);
    for (QList<PvlKeyword>::const_iterator it = beg; it != end; ++it) {
      if (*it == match) return it;
    }
    return end;
  }


  bool PvlContainer::HasKeyword(std::string const &name) const {
    PvlKeyword match(name);
    for (PvlKeyword const &keyword : p_keywords) {
      if (keyword == match) return true;
    }
    return false;
  }


  //! Removes the first keyword of that name; a PVL error when there is none.
  void PvlContainer::DeleteKeyword(std::string const &name) {
    PvlKeyword match(name);
    for (int i = 0; i < p_keywords.size(); i++) {
      if (p_keywords.at(i) == match) {
        p_keywords.removeAt(i);
        return;
      }
    }
    throw iException::Message(iException::PvlError,
        "Keyword [" + name + "] does not exist in [" + Type() + " = " + Name() + "]" + fileText(),
        "PvlContainer", __LINE__);
  }


  //! Removes the keyword at an index; a PVL error when it is out of range.
  void PvlContainer::DeleteKeyword(int index) {
    if (index < 0 || index >= p_keywords.size()) {
      throw iException::Message(iException::PvlError,
          "The specified index is out of bounds in [" + Type() + " = " + Name() + "]" + fileText(),
          "PvlContainer", __LINE__);
    }
    p_keywords.removeAt(index);
  }


  /**
   * Removes every keyword whose name equals that of an earlier one, keeping the
   * first of each name in place. Returns whether anything was removed.
   */
  bool PvlContainer::CleanDuplicateKeywords() {
    bool removed = false;
    for (int i = 0; i < p_keywords.size(); i++) {
      for (int j = i + 1; j < p_keywords.size();) {
        if (p_keywords.at(i) == p_keywords.at(j)) {
          p_keywords.removeAt(j);
          removed = true;
        }
        else {
          j++;
        }
      }
    }
    return removed;
  }


  PvlKeyword &PvlContainer::operator[](int index) {
    if (index < 0 || index >= p_keywords.size()) {
      throw iException::Message(iException::ProgrammerError,
          Message::ArraySubscriptNotInRange(index), "PvlContainer", __LINE__);
    }
    return p_keywords[index];
  }


  PvlKeyword const &PvlContainer::operator[](int index) const {
    if (index < 0 || index >= p_keywords.size()) {
      throw iException::Message(iException::ProgrammerError,
          Message::ArraySubscriptNotInRange(index), "PvlContainer", __LINE__);
    }
    return p_keywords.at(index);
  }


  namespace {
    //! Whether a template keyword qualifies another one instead of standing for one.
    bool isCompanion(std::string const &name) {
      static char const *const suffixes[] = {
        "__Required", "__Repeated", "__Range", "__Value", "__Type"
      };
      for (char const *suffix : suffixes) {
        if (name.find(suffix) != std::string::npos) return true;
      }
      return false;
    }

    //! Whether the template holds the companion with the first value exactly "true".
    bool companionIsTrue(PvlContainer const &tmpl, std::string const &companion) {
      if (!tmpl.HasKeyword(companion)) return false;
      PvlKeyword const &keyword = tmpl.FindKeyword(companion);
      return keyword.Size() > 0 && keyword[0] == "true";
    }

    //! The value of the "__Type" companion of a template keyword, empty when none.
    std::string signType(PvlContainer const &tmpl, std::string const &name) {
      if (!tmpl.HasKeyword(name + "__Type")) return "";
      return tmpl.FindKeyword(name + "__Type")[0];
    }
  }


  /**
   * Validates the keywords of a container against this template container
   * and removes from it every keyword the template accounts for: the first
   * occurrence of each template keyword, and further occurrences where the
   * template allows repeats. A required keyword that is missing is an error.
   */
  void PvlContainer::ValidateAllKeywords(PvlContainer &pPvlCont) const {
    if (&pPvlCont == this) {
      PvlContainer tmpl(*this);
      tmpl.ValidateAllKeywords(pPvlCont);
      return;
    }

    for (int i = 0; i < p_keywords.size(); i++) {
      PvlKeyword const &tmplKeyword = p_keywords.at(i);
      string name = tmplKeyword.Name();
      if (isCompanion(name)) continue;

      if (pPvlCont.HasKeyword(name)) {
        PvlKeyword const *limits = nullptr;
        if (HasKeyword(name + "__Range")) {
          limits = &FindKeyword(name + "__Range");
        }
        else if (HasKeyword(name + "__Value")) {
          limits = &FindKeyword(name + "__Value");
        }
        tmplKeyword.ValidateKeyword(pPvlCont.FindKeyword(name), signType(*this, name), limits);
        pPvlCont.DeleteKeyword(name);
      }
      else if (companionIsTrue(*this, name + "__Required")) {
        throw iException::Message(iException::UserError,
            "Keyword \"" + name + "\" Not Found in the Template File\n", "PvlContainer",
            __LINE__);
      }

      ValidateRepeatOption(tmplKeyword, pPvlCont);
    }
  }


  /**
   * When the template allows the keyword to repeat, validates every further
   * occurrence in the container by type only and removes it. Occurrences are
   * matched by the exact name, case and underscores included.
   */
  void PvlContainer::ValidateRepeatOption(PvlKeyword const &pPvlTmplKwrd,
                                          PvlContainer &pPvlCont) const {
    string name = pPvlTmplKwrd.Name();
    if (!companionIsTrue(*this, name + "__Repeated")) return;

    string type = signType(*this, name);
    for (int i = pPvlCont.Keywords() - 1; i >= 0; i--) {
      if (pPvlCont[i].Name() != name) continue;
      pPvlTmplKwrd.ValidateKeyword(pPvlCont[i], type, nullptr);
      pPvlCont.DeleteKeyword(i);
    }
  }
}
