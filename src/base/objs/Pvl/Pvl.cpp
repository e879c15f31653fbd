#include "Pvl.h"

#include <cctype>
#include <fstream>
#include <istream>
#include <memory>

#include "Filename.h"
#include "iException.h"
#include "Message.h"

using std::string;

namespace Orva {

  namespace {
    std::streampos tellPosition(std::istream &is) {
      if (is.bad()) return std::streampos(-1);
      std::ios::iostate state = is.rdstate();
      is.clear();
      std::streampos pos = is.tellg();
      is.clear(state);
      return pos;
    }

    //! Whether a byte may stand in PVL text: printable ASCII, tab, CR or LF.
    bool isTextByte(int c) {
      return (c >= 0x20 && c <= 0x7E) || c == '\t' || c == '\r' || c == '\n';
    }

    /**
     * The line (from 1) at which the stream stands: one more than the line
     * feeds before its position. Returns 0 when the stream cannot tell or
     * restore its position.
     */
    int lineOfError(std::istream &is) {
      if (is.eof() && !is.bad()) {
        is.clear();
        is.seekg(-1, std::ios::cur);
      }
      std::streampos errorPos = is.tellg();
      if (errorPos == std::streampos(-1)) return 0;
      is.seekg(0, std::ios::beg);
      std::streampos begin = is.tellg();
      if (begin == std::streampos(-1)) return 0;

      int line = 1;
      std::streamoff remaining = errorPos - begin;
      std::streambuf *buf = is.rdbuf();
      while (remaining > 0) {
        int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) break;
        remaining--;
        if (c == '\n') {
          line++;
        }
        else if (!(c >= 0x20 && c <= 0x7E) && !std::isspace(c)) {
          break;
        }
      }
      return line;
    }
  }


  //! An empty document.
  Pvl::Pvl() : PvlObject("Root") {
    Init();
  }


  //! A document read from a file.
  Pvl::Pvl(std::string const &file) : PvlObject("Root") {
    Init();
    Read(file);
  }


  //! A copy of the whole tree; it shares the source's format template.
  Pvl::Pvl(Pvl const &other) : PvlObject(other), p_terminator(other.p_terminator) {
  }


  Pvl &Pvl::operator=(Pvl const &other) {
    if (this == &other) return *this;
    PvlObject::operator=(other);
    p_terminator = other.p_terminator;
    return *this;
  }


  Pvl::~Pvl() {
  }


  void Pvl::Init() {
    p_terminator = "End";
    p_formatTemplate = nullptr;
    m_templateKeeper.reset();
  }


  /**
   * Refers to a template the caller keeps, which must outlive every write
   * that uses it. A template this document read from a file is let go, unless
   * it is the one given.
   */
  void Pvl::SetFormatTemplate(Pvl &temp) {
    if (m_templateKeeper.get() != &temp) m_templateKeeper.reset();
    p_formatTemplate = &temp;
  }


  /**
   * Reads a template from a file and keeps it. When reading fails the document
   * is left without a template.
   */
  void Pvl::SetFormatTemplate(std::string const &filename) {
    m_templateKeeper.reset();
    p_formatTemplate = nullptr;
    std::shared_ptr<Pvl> temp = std::make_shared<Pvl>(filename);
    m_templateKeeper = temp;
    p_formatTemplate = temp.get();
  }


  /**
   * Reads a PVL file into the document, after what it already holds. The
   * document's file name becomes the expanded name of the file.
   */
  void Pvl::Read(std::string const &file) {
    Filename name(file);
    string expanded = name.Expanded();
    SetFileName(expanded);

    std::ifstream in(expanded.c_str(), std::ios::in | std::ios::binary);
    if (!in.is_open()) {
      throw iException::Message(iException::IoError, Message::FileOpen(expanded), "Pvl",
                                __LINE__);
    }

    try {
      in >> *this;
    }
    catch (...) {
      in.close();
      throw iException::Message(iException::IoError,
          "Unable to read PVL file [" + expanded + "]", "Pvl", __LINE__);
    }
    in.close();
  }


  /**
   * Reads a document: keywords, groups and objects up to an End statement, the
   * end of the stream, or a byte that cannot be PVL text (such as the pixels
   * after a cube's label). A fault is reported with its line number.
   */
  std::istream &operator>>(std::istream &is, Pvl &result) {
    if (!is.good()) {
      throw iException::Message(iException::ProgrammerError,
          "Tried to read input stream with an error state into a Pvl", "Pvl", __LINE__);
    }

    try {
      std::streampos position = tellPosition(is);
      PvlKeyword statement;
      is >> statement;
      while (!statement.IsNamed("End")) {
        if (statement.IsNamed("EndGroup") || statement.IsNamed("EndObject")) {
          is.seekg(position);
          throw iException::Message(iException::PvlError,
              "Unexpected [" + statement.Name() + "] in Object [ROOT]", "Pvl", __LINE__);
        }
        else if (statement.IsNamed("Group")) {
          is.seekg(position);
          PvlGroup group;
          is >> group;
          result.AddGroup(group);
        }
        else if (statement.IsNamed("Object")) {
          is.seekg(position);
          PvlObject object;
          is >> object;
          result.AddObject(object);
        }
        else {
          result.AddKeyword(statement);
        }

        position = tellPosition(is);
        if (!is.good()) break;
        int next = is.rdbuf()->sgetc();
        if (next == std::char_traits<char>::eof()) {
          is.setstate(std::ios::eofbit);
          break;
        }
        if (!isTextByte(next)) break;
        is >> statement;
      }
    }
    catch (iException &) {
      int line = lineOfError(is);
      if (line == 0) throw;
      throw iException::Message(iException::PvlError,
          "Error in pvl on line [" + iString(line) + "]", "Pvl", __LINE__);
    }
    return is;
  }
}
