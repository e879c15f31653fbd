#ifndef OriginalLabel_h
#define OriginalLabel_h

#include <string>

#include "Blob.h"
#include "Pvl.h"

namespace Orva {

  /**
   * The blob of type "OriginalLabel", always named "OrvaCube", that keeps
   * the label of the archive product a cube was imported from, as PVL text.
   */
  class OriginalLabel : public Blob {
    public:
      OriginalLabel();
      OriginalLabel(std::string const &file);
      OriginalLabel(Pvl pvl);
      ~OriginalLabel();

      Pvl ReturnLabels();

    public:
      void WriteInit();

    private:
      Pvl p_originalLabel;  //!< The label to store.
  };
}

#endif
