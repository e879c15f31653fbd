#ifndef History_h
#define History_h

#include <iosfwd>
#include <string>

#include "Blob.h"
#include "Pvl.h"

namespace Orva {
  class PvlObject;

  /**
   * The blob of type "History" that records the program runs that produced
   * a cube, one PVL object per run, oldest first.
   *
   * The stored bytes are PVL text. Entries added to the object are written
   * as text behind the bytes already read, after one newline, so older
   * entries are never parsed or rewritten on the way. A cube without a
   * history reads as an empty one.
   */
  class History : public Blob {
    public:
      History(std::string const &name);
      History(std::string const &name, std::string const &file);
      ~History();

      void AddEntry();
      void AddEntry(PvlObject &obj);

      Pvl ReturnHist();

      using Blob::Read;
      void Read(Pvl const &label, std::istream &stream);

    public:
      void WriteInit();

    private:
      Pvl p_history;  //!< The entries added to this object, not yet stored.
  };
}

#endif
