#ifndef ProcessImportVicar_h
#define ProcessImportVicar_h

#include <iosfwd>
#include <string>

#include "ProcessImport.h"

namespace Orva {
  class Pvl;

  /**
   * Imports VICAR images.
   *
   * SetVicarFile reads the VICAR label at the start of the file, and the
   * end-of-file label when the main label announces one (EOL = 1), into a
   * Pvl for the program, and describes the pixels to the raw import: the
   * label and any binary header records (NLB records of RECSIZE bytes, which
   * come once, right after the label) become the file header, NBB the prefix
   * bytes of every record, NS, NL, NB the dimensions, FORMAT the pixel type
   * (BYTE, HALF, REAL), INTFMT the byte order (LOW is Lsb, anything else Msb)
   * and ORG the organisation (BSQ, BIL, BIP). The program then creates the
   * output cube and calls StartProcess as for any raw file.
   *
   * Label lengths and offsets are bounded by the file's size before anything
   * is allocated or sought for them.
   */
  class ProcessImportVicar : public ProcessImport {
    public:
      void SetVicarFile(const std::string &vicarFile, Pvl &vicarLab);

      std::string ExtractPvlLabel(const long long startPos, std::ifstream &vicarFile) const;
  };
}

#endif
