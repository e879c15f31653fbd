#ifndef ControlNetFile_h
#define ControlNetFile_h

#include "Pvl.h"

namespace Orva {
  class Filename;

  /**
   * The common base of the control network file versions: each reads itself
   * from a file whose label is already parsed, writes itself as a file of its
   * own version, and converts itself to the PVL network form.
   */
  class ControlNetFile {
    public:
      virtual ~ControlNetFile() {}

      virtual void Read(Pvl const &label, Filename const &file) = 0;
      virtual void Write(Filename const &file) const = 0;
      virtual Pvl ToPvl() const = 0;
  };
}

#endif
