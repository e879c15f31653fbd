#include "FileList.h"

#include <fstream>
#include <string>
#include <vector>

#include "Filename.h"
#include "iException.h"
#include "Message.h"

namespace Orva {

  namespace {
    char const *const separators = " \n\r\t\v";

    bool isCommentLine(std::string const &line) {
      std::string::size_type start = line.find_first_not_of(' ');
      if (start == std::string::npos) return false;
      return line.compare(start, 1, "#") == 0 || line.compare(start, 2, "//") == 0;
    }

    //! The entry that one line of a list gives.
    std::string entryOf(std::string const &line, bool quoting) {
      // A name between double quotes is taken whole, blanks and commas included.
      std::string::size_type start = line.find_first_not_of(separators);
      if (quoting && start != std::string::npos && line[start] == '"') {
        std::string::size_type close = line.find('"', start + 1);
        if (close != std::string::npos) return line.substr(start + 1, close - start - 1);
      }

      // Otherwise the quotes at both ends of the line go first, then the
      // leading blanks, and the entry is the first word of what remains.
      std::string text = line;
      if (quoting) {
        std::string::size_type first = text.find_first_not_of('"');
        if (first == std::string::npos) return "";
        text = text.substr(first, text.find_last_not_of('"') - first + 1);
      }
      start = text.find_first_not_of(separators);
      if (start == std::string::npos) return "";
      std::string cut = quoting ? separators : std::string(separators) + ",";
      return text.substr(start, text.find_first_of(cut, start) - start);
    }
  }

  namespace {
    /**
     * The lines that read back as the entries: a name that a bare line would
     * not give (a blank, tab or comma in it, a line that would be empty or a
     * comment) between double quotes. Quotes have no escape: a name that no
     * line gives back (a line end in it, or a double quote that a reader
     * would take as quoting) is refused before anything is written.
     */
    std::vector<std::string> linesOf(std::vector<std::string> const &entries) {
      std::vector<std::string> lines;
      lines.reserve(entries.size());
      bool quoting = false;
      for (std::string const &entry : entries) {
        std::string line = entry;
        if (entry.empty() || entry.find_first_of(" \t\r\v,") != std::string::npos ||
            isCommentLine(entry)) {
          line = "\"" + entry + "\"";
        }
        bool quotingAfter = quoting || line.find('"') != std::string::npos;
        if (entry.find('\n') != std::string::npos || isCommentLine(line) ||
            entryOf(line, quotingAfter) != entry) {
          throw iException::Message(iException::UserError,
              "Unable to write the name [" + entry + "] to a list: no line of a list reads "
              "back as it", "FileList", __LINE__);
        }
        quoting = quotingAfter;
        lines.push_back(line);
      }
      return lines;
    }
  }

  FileList::FileList() {
  }

  FileList::FileList(std::string const &listFile) {
    Read(listFile);
  }

  FileList::FileList(std::istream &in) {
    Read(in);
  }

  void FileList::Read(std::string const &listFile) {
    std::string name = Filename(listFile).Expanded();
    std::ifstream in(name.c_str());
    if (!in.is_open()) {
      throw iException::Message(iException::IoError, Message::FileOpen(name), "FileList", __LINE__);
    }
    try {
      Read(in);
    }
    catch (iException &) {
      in.close();
      throw iException::Message(iException::UserError,
          "File [" + name + "] contains no data", "FileList", __LINE__);
    }
    in.close();
  }

  void FileList::Read(std::istream &in) {
    bool quoting = false;
    std::string line;
    // A last line without its line end is read like any other.
    while (std::getline(in, line)) {
      if (line.find('"') != std::string::npos) quoting = true;
      if (!line.empty() && !isCommentLine(line)) push_back(entryOf(line, quoting));
    }
    if (in.bad()) {
      throw iException::Message(iException::IoError,
          "Unable to read the list from its input stream", "FileList", __LINE__);
    }
    if (empty()) {
      throw iException::Message(iException::UserError, "Input Stream Empty", "FileList", __LINE__);
    }
  }

  void FileList::Write(std::string const &outputFile) {
    std::string name = Filename(outputFile).Expanded();
    std::string text;
    for (std::string const &line : linesOf(*this)) text += line + '\n';
    // Replaced whole: a write stopped midway leaves the old list.
    FileReplacement result = ReplaceFileWhole(name, text);
    if (result == FileReplacement::NotOpened) {
      throw iException::Message(iException::IoError, Message::FileOpen(name), "FileList", __LINE__);
    }
    if (result == FileReplacement::NotWritten) {
      throw iException::Message(iException::IoError, Message::FileWrite(name), "FileList", __LINE__);
    }
  }

  /**
   * Writes each name on a line of its own, between double quotes when a
   * bare line would not read back as it; a name that no line reads back as
   * is refused before anything is written.
   */
  void FileList::Write(std::ostream &out) {
    for (std::string const &line : linesOf(*this)) {
      out << line << std::endl;
      if (!out) {
        throw iException::Message(iException::IoError,
            "Unable to write the list to its output stream", "FileList", __LINE__);
      }
    }
  }
}
