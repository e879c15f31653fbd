#ifndef FileList_h
#define FileList_h

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace Orva {

  /**
   * An ordered list of names read from a list file, one name per line.
   *
   * Each line gives at most one entry: its first word. Empty lines and lines
   * that begin with "#" or "//" (after leading spaces) are skipped. Once a line
   * has held a double quote, a name may be written between double quotes, and
   * then holds blanks and commas; otherwise a comma also ends the word. Reading
   * appends to what the list already holds. Writing quotes the names that
   * need it, so that a written list reads back as it was.
   */
  class FileList : public std::vector<std::string> {
    public:
      FileList();
      FileList(std::string const &listFile);
      FileList(std::istream &in);

      void Read(std::string const &listFile);
      void Read(std::istream &in);
      void Write(std::string const &outputFile);
      void Write(std::ostream &out);
  };
}

#endif
