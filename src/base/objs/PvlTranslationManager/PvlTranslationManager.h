#ifndef PvlTranslationManager_h
#define PvlTranslationManager_h

#include <iosfwd>
#include <string>

#include "Pvl.h"
#include "PvlKeyword.h"
#include "PvlTranslationTable.h"

namespace Orva {
  class PvlContainer;

  /**
   * Applies a translation table to one input label.
   *
   * The manager keeps its own copy of the input label; every search reads that
   * copy only. For an output name it finds the input keyword by trying the
   * name's input positions in turn, translates one value or the whole keyword
   * through the table's value map, and finds or builds the objects and groups
   * of an output label where the result belongs. Auto() does this for every
   * output name of the table marked "Auto".
   *
   * Managers are copyable and assignable; table and label are copied.
   */
  class PvlTranslationManager : public PvlTranslationTable {
    public:
      explicit PvlTranslationManager(std::string const &transFile);
      PvlTranslationManager(Pvl const &inputLabel, std::string const &transFile);
      PvlTranslationManager(Pvl const &inputLabel, std::istream &transStrm);

      void SetInputLabel(Pvl const &inputLabel);

      bool InputHasKeyword(std::string const &nName) const;
      PvlKeyword const &InputKeyword(std::string const &nName) const;

      using PvlTranslationTable::Translate;
      std::string Translate(std::string const &nName, int findex = 0) const;

      PvlKeyword DoTranslation(std::string const &nName) const;
      PvlContainer *CreateContainer(std::string const &nName, Pvl &pvl);
      void Auto(Pvl &outputLabel);

      PvlContainer const *GetContainer(PvlKeyword const &inputGroup) const;

    private:
      PvlKeyword const *findInputKeyword(std::string const &nName,
                                         bool &containerFound) const;

      Pvl p_fLabel;  //!< The manager's own copy of the input label.
  };
}

#endif
