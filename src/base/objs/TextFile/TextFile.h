#ifndef TextFile_h
#define TextFile_h

#include <fstream>
#include <string>
#include <vector>

namespace Orva {

  /**
   * A line-oriented text file.
   *
   * A file is opened under one of the mode words "input", "output" (the file
   * must not exist yet), "overwrite" and "append" (every write goes to the end
   * of the file). A file opened under "overwrite" is written beside the old
   * one and takes its place at Close(), so a write stopped midway (the
   * process killed, an exception leaving the object's scope) leaves the old
   * file whole. Lines are read with or without skipping comment lines (lines
   * whose first non-blank text is the comment marker) and written followed by
   * the newline text. File names are expanded through Filename.
   *
   * The opening constructors use the comment marker "#" and the newline "\n";
   * the default constructor leaves both empty until SetComment() and
   * SetNewLine() are called.
   *
   * In GetFile() and PutFile() a positive maximum is the number of lines to read
   * or write; the forms over a plain array otherwise stop at the first empty
   * entry of the array.
   */
  class TextFile {
    public:
      TextFile();
      TextFile(std::string const &name, char const *mode = "input", char const *extension = "");
      TextFile(std::string const &name, char const *mode, std::vector<std::string> &lines,
               int const &maximum = 0, bool skipComments = true);
      TextFile(char const *name, char const *mode, std::vector<std::string> &lines,
               int const &maximum = 0, bool skipComments = true);
      TextFile(std::string const &name, char const *mode, std::string *lines,
               int const &maximum = 0, bool skipComments = true);
      TextFile(char const *name, char const *mode, std::string *lines,
               int const &maximum = 0, bool skipComments = true);
      ~TextFile();

      TextFile(TextFile const &) = delete;
      TextFile &operator=(TextFile const &) = delete;

      void Open(std::string const &name, char const *mode = "input", char const *extension = "");
      bool OpenChk(bool bailIfNotOpen = false);
      void Close();
      void Rewind();

      void SetComment(char const *commentString);
      std::string GetComment();
      void SetNewLine(char const *newLineString);
      std::string GetNewLine();

      bool GetLine(std::string &line, bool skipComments = true);
      bool GetLine(bool skipComments = true);
      bool GetLineNoFilter(std::string &line);
      bool GetLineNoFilter();

      void GetFile(std::vector<std::string> &lines, int const &maximum = 0,
                   bool skipComments = true);
      void GetFile(std::string *lines, int const &maximum = 0, bool skipComments = true);

      void PutLine(std::string const &line);
      void PutLine(char const *line);
      void PutLineComment(std::string const &line);
      void PutLineComment(char const *line);

      void PutFile(std::vector<std::string> &lines, int const &maximum = 0);
      void PutFile(std::string const *lines, int const &maximum = 0);

      int LineCount(int const &maximum = 0);
      long long Size();

    protected:
      bool p_GetLine(std::string &line, bool chkComment);
      bool isComment(std::string const &line) const;

      std::fstream p_stream;          //!< The file.
      int p_openmode;                 //!< 0 none, 1 input, 2 output, 3 overwrite, 4 append
      std::string p_filename;         //!< The expanded name of the last Open.
      std::string p_commentString;    //!< The comment marker.
      std::string p_newLineString;    //!< Written after every line.

    private:
      std::string p_opened;           //!< The file written under "overwrite" (see Open).
      int p_uncaught = 0;             //!< Exceptions in flight when it was opened.

      void openAndRead(std::string const &name, char const *mode,
                       std::vector<std::string> &lines, int maximum, bool skipComments);
      void openAndRead(std::string const &name, char const *mode,
                       std::string *lines, int maximum, bool skipComments);
  };
}

#endif
