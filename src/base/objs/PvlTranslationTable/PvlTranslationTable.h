#ifndef PvlTranslationTable_h
#define PvlTranslationTable_h

#include <iosfwd>
#include <string>

#include "Filename.h"
#include "Pvl.h"
#include "PvlKeyword.h"

namespace Orva {
  class PvlGroup;

  /**
   * A translation table: how the keywords of a foreign label are carried into
   * a label of this system.
   *
   * The table is a PVL document of translation groups, one per output name.
   * A group names the input keyword ("InputKey"), where it may sit in the
   * input label ("InputPosition", tried in order), a default for a missing
   * value ("InputDefault"), the value map ("Translation" = (output, input)),
   * and where the result goes ("OutputName", "OutputPosition"). Tables added
   * later are appended to the same document; when several groups carry the
   * same name, the first one read answers.
   *
   * The table never touches a label; PvlTranslationManager applies it.
   */
  class PvlTranslationTable {
    public:
      PvlTranslationTable();
      explicit PvlTranslationTable(Filename transFile);
      explicit PvlTranslationTable(std::istream &istr);
      virtual ~PvlTranslationTable();

      void AddTable(std::string const &transFile);
      void AddTable(std::istream &transStm);

      std::string InputKeywordName(std::string const &nName) const;
      std::string InputDefault(std::string const &nName) const;
      std::string OutputName(std::string const &nName) const;
      bool IsAuto(std::string const &nName) const;
      bool IsOptional(std::string const &nName) const;
      PvlKeyword &OutputPosition(std::string const &nName);
      PvlKeyword InputGroup(std::string const &nName, int inst = 0) const;
      std::string Translate(std::string const &nName, std::string const &fValue) const;

    protected:
      //! The document that holds every translation group read so far.
      Pvl &TranslationTable() { return p_trnsTbl; }
      Pvl const &TranslationTable() const { return p_trnsTbl; }

      PvlGroup const &FindTranslationGroup(std::string const &nName) const;

    private:
      void validateTable() const;

      Pvl p_trnsTbl;  //!< The translation groups of every table added, in order read.
  };
}

#endif
