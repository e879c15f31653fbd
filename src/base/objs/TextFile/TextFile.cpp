/*
 * Reads and writes a text file line by line over one stream shared by reads and writes. Open()
 * expands the name, picks the stream flags from the mode word and sets p_openmode, which decides
 * whether the constructors taking lines read or write, and whether PutLine() is allowed. Reads
 * meet in p_GetLine() and writes in PutLine(), so the comment test, line ends and errors are
 * handled in one place each. Under "overwrite", p_opened is non-empty while a replacement is
 * pending, and Close() or the destructor settles it. A read that met the end leaves the stream
 * failed until Rewind().
 */
#include "TextFile.h"

#include <algorithm>
#include <exception>

#include "Filename.h"
#include "iException.h"
#include "iString.h"

namespace Orva {

  TextFile::TextFile() : p_openmode(0) {
  }

  TextFile::TextFile(std::string const &name, char const *mode, char const *extension)
      : p_openmode(0), p_commentString("#"), p_newLineString("\n") {
    Open(name, mode, extension);
  }

  TextFile::TextFile(std::string const &name, char const *mode, std::vector<std::string> &lines,
                     int const &maximum, bool skipComments)
      : p_openmode(0), p_commentString("#"), p_newLineString("\n") {
    openAndRead(name, mode, lines, maximum, skipComments);
  }

  TextFile::TextFile(char const *name, char const *mode, std::vector<std::string> &lines,
                     int const &maximum, bool skipComments)
      : p_openmode(0), p_commentString("#"), p_newLineString("\n") {
    // A std::string cannot be built from a null pointer, so a null name is passed on as an empty
    // one.
    openAndRead(name ? name : "", mode, lines, maximum, skipComments);
  }

  TextFile::TextFile(std::string const &name, char const *mode, std::string *lines,
                     int const &maximum, bool skipComments)
      : p_openmode(0), p_commentString("#"), p_newLineString("\n") {
    openAndRead(name, mode, lines, maximum, skipComments);
  }

  TextFile::TextFile(char const *name, char const *mode, std::string *lines,
                     int const &maximum, bool skipComments)
      : p_openmode(0), p_commentString("#"), p_newLineString("\n") {
    openAndRead(name ? name : "", mode, lines, maximum, skipComments);
  }

  /**
   * Closes the file. An "overwrite" file left by an exception before Close()
   * is given up: the old file stays as it was.
   */
  TextFile::~TextFile() {
    // The count is compared with the one taken at opening, not with zero. A file opened by cleanup
    // code while one exception is in flight stores 1; if its scope then ends normally the count is
    // still 1, and the new file takes its place as usual.
    if (!p_opened.empty() && std::uncaught_exceptions() > p_uncaught) {
      AbandonReplacing(p_stream, p_opened, p_filename);
      // With p_opened empty, the Close() below cannot put the abandoned file in the old one's
      // place.
      p_opened.clear();
    }
    Close();
  }

  // Any mode but "input" writes the lines, and skipComments then has no effect. The file stays
  // open afterwards, so the caller can go on reading or writing.
  void TextFile::openAndRead(std::string const &name, char const *mode,
                             std::vector<std::string> &lines, int maximum, bool skipComments) {
    Open(name, mode, "");
    if (p_openmode == 1) GetFile(lines, maximum, skipComments);
    else PutFile(lines, maximum);
  }

  void TextFile::openAndRead(std::string const &name, char const *mode,
                             std::string *lines, int maximum, bool skipComments) {
    Open(name, mode, "");
    if (p_openmode == 1) GetFile(lines, maximum, skipComments);
    else PutFile(lines, maximum);
  }

  void TextFile::Open(std::string const &name, char const *mode, char const *extension) {
    std::string modeText = mode ? mode : "";
    if (p_stream.is_open()) {
      throw iException::Message(iException::ProgrammerError,
          "TextFile:Open:-> Already opened with this object: [" + modeText + "]:[" +
          p_filename + "]", "TextFile", __LINE__);
    }

    // Reset only after the check above, so a refused second Open() leaves the mode, name and
    // pending replacement of the file already open untouched.
    p_openmode = 0;
    p_opened.clear();
    Filename file(name);
    file.AddExtension(extension ? extension : "");
    // Stored before the mode is looked at, so the errors below and a later OpenChk() can name the
    // file.
    p_filename = file.Expanded();

    std::string lower = iString::DownCase(modeText);
    if (lower == "input") {
      p_openmode = 1;
      p_stream.open(p_filename, std::ios::in);
    }
    else if (lower == "output") {
      p_openmode = 2;
      if (file.Exists()) {
        throw iException::Message(iException::IoError,
            "TextFile:Open: -> Output file already exists [" + modeText + "]:[" +
            p_filename + "]", "TextFile", __LINE__);
      }
      // The trunc flag is what lets a stream opened for both reading and writing create a missing
      // file; in and out alone would fail.
      p_stream.open(p_filename, std::ios::in | std::ios::out | std::ios::trunc);
    }
    else if (lower == "overwrite") {
      p_openmode = 3;
      // Written beside the old file, which Close() replaces.
      p_opened = OpenToReplace(p_stream, p_filename);
      // A failed opening leaves nothing to replace, so the destructor must not find a pending
      // name.
      if (!p_stream.is_open()) p_opened.clear();
      p_uncaught = std::uncaught_exceptions();
    }
    else if (lower == "append") {
      // Opened in append mode, every write goes to the end of the file, whatever
      // reading or rewinding did to the position.
      p_openmode = 4;
      // The ate flag puts the first read at the end too, so existing lines can be read only after
      // Rewind().
      p_stream.open(p_filename, std::ios::in | std::ios::out | std::ios::app | std::ios::ate);
    }
    else {
      throw iException::Message(iException::ProgrammerError,
          "TextFile::-> Unknown openmode: (input, output, overwrite, append):[" + modeText +
          "]:[" + p_filename + "]", "TextFile", __LINE__);
    }

    if (!p_stream.is_open()) {
      throw iException::Message(iException::IoError,
          "TextFile:Open:-> Unable to open: [" + modeText + "]:[" + p_filename + "]",
          "TextFile", __LINE__);
    }
  }

  // Callers that need an open file pass true and get an exception; the default only reports the
  // state.
  bool TextFile::OpenChk(bool bailIfNotOpen) {
    if (p_stream.is_open()) return true;
    if (bailIfNotOpen) {
      throw iException::Message(iException::ProgrammerError,
          "TextFile::-> File not open: [" + p_filename + "]", "TextFile", __LINE__);
    }
    return false;
  }

  /**
   * Flushes and closes the file; an "overwrite" file then takes the old
   * one's place. A failure to write or place it only marks the stream
   * failed (the old file then stays).
   */
  void TextFile::Close() {
    if (!p_stream.is_open()) return;
    if (p_opened.empty()) {
      p_stream.close();
      return;
    }
    std::string opened = p_opened;
    // Cleared before the replacement is tried, so it is attempted once, whatever its outcome.
    p_opened.clear();
    // The end of file a read met is no failure of the writes.
    if (!p_stream.bad()) p_stream.clear();
    if (!FinishReplacing(p_stream, opened, p_filename)) p_stream.setstate(std::ios::failbit);
  }

  void TextFile::Rewind() {
    OpenChk(true);
    // Must come before the seek: a stream with its fail bit set, as after reading to the end,
    // ignores seekg. This is also what makes writing possible again after such a read.
    p_stream.clear();
    p_stream.seekg(0, std::ios::beg);
  }

  // Null counts as an empty marker. No line is then taken for a comment, and PutLineComment()
  // writes its text unmarked.
  void TextFile::SetComment(char const *commentString) {
    p_commentString = commentString ? commentString : "";
  }

  std::string TextFile::GetComment() {
    return p_commentString;
  }

  // Null counts as an empty text, after which lines are written with nothing between them.
  void TextFile::SetNewLine(char const *newLineString) {
    p_newLineString = newLineString ? newLineString : "";
  }

  std::string TextFile::GetNewLine() {
    return p_newLineString;
  }

  bool TextFile::isComment(std::string const &line) const {
    // An empty marker would be found at position 0 of any line and turn them all into comments.
    if (p_commentString.empty()) return false;
    std::string::size_type pos = line.find(p_commentString);
    if (pos == std::string::npos) return false;
    // In "text # x" the marker is at 5 but the first non-blank is at 0, so it is no comment; in "
    // \t# x" both are 2. The test for 0 covers a marker that itself starts with a blank, such as "
    // #", where the first non-blank is at 1.
    return pos == 0 || pos == line.find_first_not_of(" \t\v\b\a");
  }

  // Skipped comments are read over in the loop until another line or the end comes. An
  // unterminated last line is not filtered here, even if it is a comment, so callers that keep it
  // must test it themselves.
  bool TextFile::p_GetLine(std::string &line, bool chkComment) {
    OpenChk(true);
    while (true) {
      // Once the stream has failed, getline returns without touching the string, so an earlier
      // line would otherwise seem to be read again.
      line.clear();
      std::getline(p_stream, line);
      if (p_stream.bad()) {
        line.clear();
        throw iException::Message(iException::IoError,
            "TextFile:GetLine: -> Error reading text file: [" + p_filename + "]",
            "TextFile", __LINE__);
      }
      // A final line without its line end is left in line with the result false.
      if (p_stream.eof()) return false;
      if (p_stream.fail()) {
        line.clear();
        throw iException::Message(iException::IoError,
            "TextFile:GetLine: -> Error reading text file: [" + p_filename + "]",
            "TextFile", __LINE__);
      }
      if (!chkComment || !isComment(line)) return true;
    }
  }

  bool TextFile::GetLine(std::string &line, bool skipComments) {
    return p_GetLine(line, skipComments);
  }

  // The text is dropped, so a last line without its line end looks the same as the end of the
  // file.
  bool TextFile::GetLine(bool skipComments) {
    std::string line;
    return p_GetLine(line, skipComments);
  }

  bool TextFile::GetLineNoFilter(std::string &line) {
    return p_GetLine(line, false);
  }

  bool TextFile::GetLineNoFilter() {
    std::string line;
    return p_GetLine(line, false);
  }

  void TextFile::GetFile(std::vector<std::string> &lines, int const &maximum, bool skipComments) {
    OpenChk(true);
    std::string line;
    for (int count = 0; maximum <= 0 || count < maximum; count++) {
      if (!p_GetLine(line, skipComments)) {
        // Keep a last line that lacks its line end.
        if (!line.empty() && !(skipComments && isComment(line))) lines.push_back(line);
        return;
      }
      lines.push_back(line);
    }
  }

  // With no positive maximum, the non-empty entries are the slots to fill, and the array must
  // contain an empty entry to end them. Each entry is tested before it is overwritten.
  void TextFile::GetFile(std::string *lines, int const &maximum, bool skipComments) {
    OpenChk(true);
    std::string line;
    // The limit is checked before a line is read, so no line is consumed without
    // being stored and no entry past the array is touched.
    for (int i = 0; maximum > 0 ? i < maximum : !lines[i].empty(); i++) {
      if (!p_GetLine(line, skipComments)) {
        if (!line.empty() && !(skipComments && isComment(line))) lines[i] = line;
        return;
      }
      lines[i] = line;
    }
  }

  void TextFile::PutLine(std::string const &line) {
    OpenChk(true);
    if (p_openmode == 1) {
      throw iException::Message(iException::ProgrammerError,
          "TextFile:PutLine: -> Attempt to write to INPUT - Read Only text file: [" +
          p_filename + "]", "TextFile", __LINE__);
    }
    p_stream << line << p_newLineString;
    // After a read has met the end, the stream refuses output and this throws; Rewind() must come
    // first.
    if (p_stream.fail() || p_stream.eof()) {
      throw iException::Message(iException::IoError,
          "TextFile:PutLine: -> Error writing text file: [" + p_filename + "]",
          "TextFile", __LINE__);
    }
  }

  void TextFile::PutLine(char const *line) {
    PutLine(std::string(line ? line : ""));
  }

  // The marker goes in front once, with no space added: "note" becomes "#note".
  void TextFile::PutLineComment(std::string const &line) {
    PutLine(p_commentString + line);
  }

  void TextFile::PutLineComment(char const *line) {
    PutLine(p_commentString + (line ? line : ""));
  }

  void TextFile::PutFile(std::vector<std::string> &lines, int const &maximum) {
    OpenChk(true);
    // A positive maximum writes entries 0 to the maximum, never past the vector's end.
    std::size_t count = lines.size();
    if (maximum > 0) count = std::min(count, static_cast<std::size_t>(maximum) + 1);
    for (std::size_t i = 0; i < count; i++) PutLine(lines[i]);
  }

  // For {"a", "b", "", "d"}, no maximum writes "a" and "b", while a maximum of 4 writes the empty
  // entry as an empty line too.
  void TextFile::PutFile(std::string const *lines, int const &maximum) {
    OpenChk(true);
    for (int i = 0; maximum > 0 ? i < maximum : !lines[i].empty(); i++) PutLine(lines[i]);
  }

  int TextFile::LineCount(int const &maximum) {
    OpenChk(true);
    std::ios::iostate state = p_stream.rdstate();
    // With the fail bit set, tellg would give -1 and the place could not be restored.
    p_stream.clear();
    std::streampos position = p_stream.tellg();
    p_stream.seekg(0, std::ios::beg);

    // With a positive maximum, counting stops after maximum + 1 lines, so that a
    // caller can tell that the file is longer than the maximum.
    long long limit = static_cast<long long>(maximum) + 1;
    int count = 0;
    std::string line;
    while (maximum <= 0 || count < limit) {
      std::getline(p_stream, line);
      if (p_stream.eof()) {
        // Text before the end counts as a line, but nothing after a final line end does: "a\nb"
        // and "a\n\n" both give 2.
        if (!line.empty()) count++;
        break;
      }
      if (!p_stream) break;
      count++;
    }

    p_stream.clear();
    p_stream.seekg(position);
    // Put back after the seek, which needs a cleared stream. A caller that was at the end still
    // finds itself there.
    p_stream.setstate(state);
    return count;
  }

  // Measures by seeking to the end, which also writes out buffered lines, so they are counted.
  // Position and state are restored as in LineCount().
  long long TextFile::Size() {
    OpenChk(true);
    std::ios::iostate state = p_stream.rdstate();
    p_stream.clear();
    std::streampos position = p_stream.tellg();
    p_stream.seekg(0, std::ios::end);
    long long size = static_cast<long long>(static_cast<std::streamoff>(p_stream.tellg()));
    p_stream.clear();
    p_stream.seekg(position);
    p_stream.setstate(state);
    return size;
  }
}
