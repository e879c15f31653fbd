#include "Pvl.h"

#include <cctype>
#include <cerrno>
#include <istream>
#include <memory>
#include <streambuf>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

    /**
     * A read-only file buffer that keeps track of its own position, so that
     * telling the position (which the readers do for every statement) costs no
     * system call. Reading stops at the first byte that is not text anyway, so
     * a label followed by pixel data is read only as far as the label goes.
     */
    class LabelFileBuffer : public std::streambuf {
      public:
        LabelFileBuffer() { setg(m_buffer, m_buffer, m_buffer); }
        ~LabelFileBuffer() { close(); }
        LabelFileBuffer(LabelFileBuffer const &) = delete;
        LabelFileBuffer &operator=(LabelFileBuffer const &) = delete;

        bool open(std::string const &name) {
          m_fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
          if (m_fd < 0) return false;
          struct stat info;
          if (::fstat(m_fd, &info) != 0 || S_ISDIR(info.st_mode)) {
            close();
            return false;
          }
          return true;
        }

        void close() {
          if (m_fd >= 0) ::close(m_fd);
          m_fd = -1;
        }

      protected:
        int_type underflow() override {
          if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
          m_bufferStart += egptr() - eback();
          setg(m_buffer, m_buffer, m_buffer);
          if (m_fd < 0) return traits_type::eof();
          ssize_t n;
          do {
            n = ::read(m_fd, m_buffer, sizeof(m_buffer));
          } while (n < 0 && errno == EINTR);
          if (n <= 0) return traits_type::eof();
          setg(m_buffer, m_buffer, m_buffer + n);
          return traits_type::to_int_type(*gptr());
        }

        pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                         std::ios_base::openmode which) override {
          if (m_fd < 0 || !(which & std::ios_base::in)) return pos_type(off_type(-1));
          off_type base = 0;
          if (dir == std::ios_base::cur) {
            base = m_bufferStart + (gptr() - eback());
          }
          else if (dir == std::ios_base::end) {
            struct stat info;
            if (::fstat(m_fd, &info) != 0) return pos_type(off_type(-1));
            base = info.st_size;
          }
          return seekpos(pos_type(base + off), which);
        }

        pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
          off_type target = pos;
          if (m_fd < 0 || !(which & std::ios_base::in) || target < 0) {
            return pos_type(off_type(-1));
          }
          if (target >= m_bufferStart && target <= m_bufferStart + (egptr() - eback())) {
            setg(eback(), eback() + (target - m_bufferStart), egptr());
            return pos;
          }
          if (::lseek(m_fd, target, SEEK_SET) < 0) return pos_type(off_type(-1));
          m_bufferStart = target;
          setg(m_buffer, m_buffer, m_buffer);
          return pos;
        }

      private:
        int m_fd = -1;
        char m_buffer[65536];
        off_type m_bufferStart = 0;  //!< File offset of the buffer's first byte.
    };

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

    LabelFileBuffer buffer;
    if (!buffer.open(expanded)) {
      throw iException::Message(iException::IoError, Message::FileOpen(expanded), "Pvl",
                                __LINE__);
    }

    std::istream in(&buffer);
    try {
      in >> *this;
    }
    catch (...) {
      buffer.close();
      throw iException::Message(iException::IoError,
          "Unable to read PVL file [" + expanded + "]", "Pvl", __LINE__);
    }
    buffer.close();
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
          // Cleared first, so that a closing statement on the last line of the
          // stream still gets its line number.
          if (is.eof() && !is.bad()) is.clear();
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


  /**
   * Validates a document against this template. The results document becomes
   * a copy of the input, from which everything the template accounts for is
   * removed: after a run without error it holds only what the template does
   * not describe. The first violation is raised as a user error; the results
   * then keep what had been removed up to that point.
   */
  void Pvl::ValidatePvl(Pvl const &pPvl, Pvl &pPvlResults) const {
    if (&pPvlResults == this) {
      Pvl tmpl(*this);
      tmpl.ValidatePvl(pPvl, pPvlResults);
      return;
    }
    pPvlResults = pPvl;
    validateMembers(pPvlResults, pPvl, "Pvl");
    ValidateAllKeywords(pPvlResults);
  }
}
