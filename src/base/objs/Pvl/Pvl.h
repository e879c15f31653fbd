#ifndef Pvl_h
#define Pvl_h

#include <iosfwd>
#include <string>

#include "PvlObject.h"

namespace Orva {
  /**
   * A whole PVL document: the root object "Root", the word written after its
   * last statement ("End" unless set otherwise) and an optional format
   * template that the writers consult for the order of what they write.
   *
   * A template the document read itself from a file is shared by every copy
   * of the document and lives as long as any of them refers to it.
   */
  class Pvl : public PvlObject {
    public:
      Pvl();
      Pvl(std::string const &file);
      Pvl(Pvl const &other);
      Pvl &operator=(Pvl const &other);
      ~Pvl();

      void Read(std::string const &file);
      void Write(std::string const &file);
      void Append(std::string const &file);

      void ValidatePvl(Pvl const &pPvl, Pvl &pPvlResults) const;

      std::string Terminator() const { return p_terminator; }
      void SetTerminator(std::string const &term) { p_terminator = term; }

      void SetFormatTemplate(Pvl &temp);
      void SetFormatTemplate(std::string const &filename);

    private:
      void Init();

      std::string p_terminator;  //!< The word written after the last statement.
  };

  std::istream &operator>>(std::istream &is, Pvl &result);
  std::ostream &operator<<(std::ostream &os, Pvl &pvl);
}

#endif
