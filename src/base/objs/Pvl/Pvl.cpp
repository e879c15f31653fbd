#include "Pvl.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Filename.h"
#include "iException.h"
#include "Message.h"
#include "PvlFormat.h"
#include "PvlReading.h"
#include "PvlStatementKind.h"
#include "PvlTextSink.h"

using std::string;

namespace Orva {

  using PvlReading::tellPosition;

  namespace {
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
            // Telling the position, which the readers do at every statement.
            if (off == 0) return pos_type(base);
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
        else if ((c < 0x20 || c == 0x7F) && !std::isspace(c)) {
          // Bytes above 0x7E may stand in quoted values and comments.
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
      name.AddUnsetVariableError();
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
   * end of the stream, or a NUL byte (the zero fill after a cube's label).
   * Any other byte that cannot be PVL text is an error. A fault is reported
   * with its line number.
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
      typedef PvlStatementKind Kind;
      Kind kind = pvlStatementKind(statement);
      while (kind != Kind::End) {
        if (kind == Kind::EndGroup || kind == Kind::EndObject) {
          // Cleared first, so that a closing statement on the last line of the
          // stream still gets its line number.
          if (is.eof() && !is.bad()) is.clear();
          is.seekg(position);
          throw iException::Message(iException::PvlError,
              "Unexpected [" + statement.Name() + "] in Object [ROOT]", "Pvl", __LINE__);
        }
        else if (kind == Kind::Group) {
          result.readGroupInPlace(is, statement, position);
        }
        else if (kind == Kind::Object) {
          result.readObjectInPlace(is, 1, statement, position);
        }
        else {
          result.appendRead(statement);
        }

        position = tellPosition(is);
        if (!is.good()) break;
        int next = is.rdbuf()->sgetc();
        if (next == std::char_traits<char>::eof()) {
          is.setstate(std::ios::eofbit);
          break;
        }
        if (next == 0) break;
        if (!isTextByte(next)) {
          // Only the zero fill of a label area ends a document early; any
          // other byte that is not text would drop what follows unseen.
          static const char digits[] = "0123456789ABCDEF";
          std::string byte = std::string("0x") + digits[(next >> 4) & 0xF] + digits[next & 0xF];
          throw iException::Message(iException::PvlError,
              "Unexpected byte [" + byte + "] where a statement should begin", "Pvl", __LINE__);
        }
        is >> statement;
        kind = pvlStatementKind(statement);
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

  // ------------------------------------------------------------------ writing

  namespace {
    /**
     * The text of a document as it goes to a file: the document and, after
     * a terminator, a line end.
     */
    std::string wholeText(Pvl &pvl, std::string const &eol) {
      PvlTextSink sink;
      std::ostream out(&sink);
      out << pvl;
      if (!pvl.Terminator().empty()) out << eol;
      return sink.text().take();
    }

    //! Writes text to an open stream and closes it; false when any of it failed.
    bool writeAndClose(std::ofstream &out, std::string const &text) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      out.flush();
      bool good = out.good();
      out.close();
      return good && !out.fail();
    }
  }


  /**
   * Writes a document: its comment lines and a blank line, its keywords,
   * objects and groups (those named in its format template first, in the
   * template's order), then its terminator, after which no line end follows.
   */
  std::ostream &operator<<(std::ostream &os, Pvl &pvl) {
    if (PvlTextSink::collects(os)) {
      return PvlTextSink::writeTo(os, [&pvl](std::ostream &out) { out << pvl; });
    }

    PvlContainer::WriteScope scope(pvl);
    PvlFormat &format = scope.format();
    std::string const &eol = scope.eol();

    std::unique_ptr<PvlObject> holder;
    PvlObject *merged = nullptr;
    if (pvl.HasFormatTemplate()) {
      merged = PvlObject::mergedTemplate(pvl.FormatTemplate(), holder,
                                         "Could not open the template file [", "]", "Pvl");
    }

    // At the top of a document a keyword named End would end it.
    for (int i = 0; i < pvl.Keywords(); i++) {
      if (PvlKeyword::StringEqual(pvl[i].Name(), "End")) {
        throw iException::Message(iException::UserError,
            "Unable to write keyword [" + pvl[i].Name() + "]: a keyword of that name at the "
            "top of a document reads back as its end", "Pvl", __LINE__);
      }
    }
    for (int i = 0; i < pvl.Comments(); i++) {
      if (!PvlKeyword::CommentReadsBack(pvl.Comment(i))) {
        throw iException::Message(iException::UserError,
            "Unable to write the comment [" + pvl.Comment(i) + "] of the document: it would "
            "not read back as a comment", "Pvl", __LINE__);
      }
    }

    if (pvl.Comments() > 0) {
      for (int i = 0; i < pvl.Comments(); i++) os << pvl.Comment(i) << eol;
      os << eol;
    }
    if (pvl.Keywords() > 0) {
      PvlContainer::writeKeywords(os, pvl, format, eol);
      PvlTextSink::put(os, eol);
    }
    PvlObject::writeNested(os, pvl, merged, &format, eol, true);

    if (!pvl.Terminator().empty()) PvlTextSink::put(os, pvl.Terminator());
    return os;
  }


  /**
   * Writes the document to a file, replacing what it held; a line end
   * follows the terminator. The text goes to a new file beside the target
   * that then takes the target's place, so a write that fails (a missing
   * template include file, a full disk) leaves the old file as it was. The
   * new file keeps the old one's permissions. Files that are not regular
   * files (devices, pipes), and files in a directory where no new file can
   * be made, are written in place, only once the disk has room for the
   * whole text. A name holding a "+" is refused: this file takes no
   * attributes.
   */
  void Pvl::Write(std::string const &file) {
    RefuseAttributes(file);
    const std::string expanded = Filename(file).Expanded();
    WriteScope scope(*this);
    const std::string failure = "Unable to write PVL to file [" + expanded + "]";

    FileReplacement result;
    try {
      result = ReplaceFileWhole(expanded, [this, &scope](int fd, bool replacing) {
        // A file renamed over another is flushed at the rename on some file
        // systems; starting that as the blocks are written lets it overlap
        // with making the text.
        PvlTextSink sink(fd, replacing);
        std::ostream out(&sink);
        out << *this;
        if (!p_terminator.empty()) PvlTextSink::put(out, scope.eol());
        return sink.finish();
      }, [this, &scope]() { return wholeText(*this, scope.eol()); });
    }
    catch (...) {
      throw iException::Message(iException::IoError, failure, "Pvl", __LINE__);
    }
    if (result == FileReplacement::NotOpened) {
      throw iException::Message(iException::IoError, Message::FileCreate(expanded), "Pvl",
                                __LINE__);
    }
    if (result == FileReplacement::NotWritten) {
      throw iException::Message(iException::IoError, failure, "Pvl", __LINE__);
    }
  }


  /**
   * Writes the document at the end of a file, created when absent; a line
   * end follows the terminator. The text is made before the file is opened,
   * and a failed write is taken back, so the file either gains the whole
   * document or keeps what it held.
   */
  void Pvl::Append(std::string const &file) {
    const std::string expanded = Filename(file).Expanded();
    WriteScope scope(*this);
    const std::string failure = "Unable to append PVL infomation to file [" + expanded + "]";

    std::string text;
    try {
      text = wholeText(*this, scope.eol());
    }
    catch (...) {
      throw iException::Message(iException::IoError, failure, "Pvl", __LINE__);
    }

    struct stat info;
    const bool existed = (::stat(expanded.c_str(), &info) == 0);
    const bool regular = existed && S_ISREG(info.st_mode);
    std::ofstream out(expanded.c_str(), std::ios::out | std::ios::app | std::ios::binary);
    if (!out.is_open()) {
      throw iException::Message(iException::IoError, Message::FileOpen(expanded), "Pvl",
                                __LINE__);
    }
    if (!writeAndClose(out, text)) {
      // Take the partial document back.
      if (regular) {
        if (::truncate(expanded.c_str(), info.st_size) != 0) {}
      }
      else if (!existed) {
        ::unlink(expanded.c_str());
      }
      throw iException::Message(iException::IoError, failure, "Pvl", __LINE__);
    }
  }
}
