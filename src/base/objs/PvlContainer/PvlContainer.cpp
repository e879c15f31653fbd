#include "PvlContainer.h"

#include <cerrno>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <typeinfo>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Filename.h"
#include "iException.h"
#include "Message.h"
#include "Pvl.h"
#include "PvlFormat.h"
#include "PvlKeywordAccess.h"
#include "PvlObject.h"
#include "PvlStatementKind.h"
#include "PvlTextSink.h"

using std::string;

namespace Orva {

  //! A container of the given type word without a name value.
  PvlContainer::PvlContainer(std::string const &type) : p_name(type) {
    Init();
  }


  //! A container of the given type word and name.
  PvlContainer::PvlContainer(std::string const &type, std::string const &name)
      : p_name(type) {
    Init();
    p_name.AddValue(name);
  }


  // A copy owns its keywords at once: a reference found in the original before
  // the copy was made must never write into the copy. The keywords are copied
  // one by one rather than through the list's sharing, so that copying, a read
  // of the original, leaves the original's list untouched and never shared.
  PvlContainer::PvlContainer(PvlContainer const &other)
      : p_filename(other.p_filename), p_name(other.p_name),
        p_keywords(other.p_keywords.cbegin(), other.p_keywords.cend()),
        p_formatTemplate(other.p_formatTemplate), m_templateKeeper(other.m_templateKeeper) {
  }


  PvlContainer &PvlContainer::operator=(PvlContainer const &other) {
    if (this == &other) return *this;
    p_filename = other.p_filename;
    p_name = other.p_name;
    p_keywords = QList<PvlKeyword>(other.p_keywords.cbegin(), other.p_keywords.cend());
    p_formatTemplate = other.p_formatTemplate;
    m_templateKeeper = other.m_templateKeeper;
    return *this;
  }


  PvlContainer::~PvlContainer() {
  }


  void PvlContainer::appendRead(PvlKeyword &keyword) {
    PvlKeywordAccess::appendRead(p_keywords, keyword);
  }


  void PvlContainer::Init() {
    p_filename.clear();
    p_formatTemplate = nullptr;
  }


  /**
   * Gives the container the name and comment lines of a block's opening
   * statement, which a reader has checked to carry one value, and may leave
   * the statement empty. A container made without a name keyword takes the
   * type word too.
   */
  void PvlContainer::takeOpening(char const *type, PvlKeyword &opening) {
    if (!p_name.p_body) {
      p_name.takeOpening(type, opening);
      return;
    }
    SetName(std::string(opening.textAt(0)));
    for (int i = 0; i < opening.Comments(); i++) AddComment(opening.Comment(i));
  }


  std::string PvlContainer::fileText() const {
    if (p_filename.empty()) return "";
    return " in file [" + p_filename + "]";
  }


  /**
   * Adds a copy of a keyword. In Replace mode the first keyword of the same
   * name is overwritten in place instead, when there is one.
   */
  void PvlContainer::AddKeyword(PvlKeyword const &keyword, InsertMode mode) {
    if (mode == Replace) {
      PvlKeyword match(keyword.Name());
      for (PvlKeyword &existing : p_keywords) {
        if (existing == match) {
          existing = keyword;
          return;
        }
      }
    }
    p_keywords.append(keyword);
  }


  //! Inserts a copy of a keyword before the given position; returns its position.
  QList<PvlKeyword>::iterator PvlContainer::AddKeyword(PvlKeyword const &keyword,
                                                       QList<PvlKeyword>::iterator pos) {
    // The positions of an empty container are null (see Begin()).
    if (p_keywords.isEmpty()) {
      p_keywords.append(keyword);
      return p_keywords.begin();
    }
    return p_keywords.insert(pos, keyword);
  }


  /**
   * The first keyword of that name; a PVL error when there is none. The
   * search is the read-only one, which writes nothing; the keyword it finds
   * lies in this container's own list, which no copy shares.
   */
  PvlKeyword &PvlContainer::FindKeyword(std::string const &name) {
    return const_cast<PvlKeyword &>(std::as_const(*this).FindKeyword(name));
  }


  PvlKeyword const &PvlContainer::FindKeyword(std::string const &name) const {
    PvlKeyword match(name);
    for (PvlKeyword const &keyword : p_keywords) {
      if (keyword == match) return keyword;
    }
    throw iException::Message(iException::PvlError,
        "Keyword [" + name + "] does not exist in [" + Type() + " = " + Name() + "]" + fileText(),
        "PvlContainer", __LINE__);
  }


  //! The first keyword of that name within a range, or the range's end.
  QList<PvlKeyword>::iterator PvlContainer::FindKeyword(std::string const &name,
                                                        QList<PvlKeyword>::iterator beg,
                                                        QList<PvlKeyword>::iterator end) {
    PvlKeyword match(name);
    for (QList<PvlKeyword>::iterator it = beg; it != end; ++it) {
      if (*it == match) return it;
    }
    return end;
  }


  QList<PvlKeyword>::const_iterator PvlContainer::FindKeyword(
      std::string const &name, QList<PvlKeyword>::const_iterator beg,
      QList<PvlKeyword>::const_iterator end) const {
    PvlKeyword match(name);
    for (QList<PvlKeyword>::const_iterator it = beg; it != end; ++it) {
      if (*it == match) return it;
    }
    return end;
  }


  bool PvlContainer::HasKeyword(std::string const &name) const {
    PvlKeyword match(name);
    for (PvlKeyword const &keyword : p_keywords) {
      if (keyword == match) return true;
    }
    return false;
  }


  //! Removes the first keyword of that name; a PVL error when there is none.
  void PvlContainer::DeleteKeyword(std::string const &name) {
    PvlKeyword match(name);
    for (int i = 0; i < p_keywords.size(); i++) {
      if (p_keywords.at(i) == match) {
        p_keywords.removeAt(i);
        return;
      }
    }
    throw iException::Message(iException::PvlError,
        "Keyword [" + name + "] does not exist in [" + Type() + " = " + Name() + "]" + fileText(),
        "PvlContainer", __LINE__);
  }


  //! Removes the keyword at an index; a PVL error when it is out of range.
  void PvlContainer::DeleteKeyword(int index) {
    if (index < 0 || index >= p_keywords.size()) {
      throw iException::Message(iException::PvlError,
          "The specified index is out of bounds in [" + Type() + " = " + Name() + "]" + fileText(),
          "PvlContainer", __LINE__);
    }
    p_keywords.removeAt(index);
  }


  /**
   * Removes every keyword whose name equals that of an earlier one, keeping the
   * first of each name in place. Returns whether anything was removed.
   */
  bool PvlContainer::CleanDuplicateKeywords() {
    bool removed = false;
    for (int i = 0; i < p_keywords.size(); i++) {
      for (int j = i + 1; j < p_keywords.size();) {
        if (p_keywords.at(i) == p_keywords.at(j)) {
          p_keywords.removeAt(j);
          removed = true;
        }
        else {
          j++;
        }
      }
    }
    return removed;
  }


  PvlKeyword &PvlContainer::operator[](int index) {
    if (index < 0 || index >= p_keywords.size()) {
      throw iException::Message(iException::ProgrammerError,
          Message::ArraySubscriptNotInRange(index), "PvlContainer", __LINE__);
    }
    return p_keywords[index];
  }


  PvlKeyword const &PvlContainer::operator[](int index) const {
    if (index < 0 || index >= p_keywords.size()) {
      throw iException::Message(iException::ProgrammerError,
          Message::ArraySubscriptNotInRange(index), "PvlContainer", __LINE__);
    }
    return p_keywords.at(index);
  }


  namespace {
    //! Whether a template keyword qualifies another one instead of standing for one.
    bool isCompanion(std::string const &name) {
      static char const *const suffixes[] = {
        "__Required", "__Repeated", "__Range", "__Value", "__Type"
      };
      for (char const *suffix : suffixes) {
        if (name.find(suffix) != std::string::npos) return true;
      }
      return false;
    }

    //! Whether the template holds the companion with the first value exactly "true".
    bool companionIsTrue(PvlContainer const &tmpl, std::string const &companion) {
      if (!tmpl.HasKeyword(companion)) return false;
      PvlKeyword const &keyword = tmpl.FindKeyword(companion);
      return keyword.Size() > 0 && keyword[0] == "true";
    }

    //! The value of the "__Type" companion of a template keyword, empty when none.
    std::string signType(PvlContainer const &tmpl, std::string const &name) {
      if (!tmpl.HasKeyword(name + "__Type")) return "";
      return tmpl.FindKeyword(name + "__Type")[0];
    }
  }


  /**
   * Validates the keywords of a container against this template container
   * and removes from it every keyword the template accounts for: the first
   * occurrence of each template keyword, and further occurrences where the
   * template allows repeats. A required keyword that is missing is an error.
   */
  void PvlContainer::ValidateAllKeywords(PvlContainer &pPvlCont) const {
    if (&pPvlCont == this) {
      PvlContainer tmpl(*this);
      tmpl.ValidateAllKeywords(pPvlCont);
      return;
    }

    for (int i = 0; i < p_keywords.size(); i++) {
      PvlKeyword const &tmplKeyword = p_keywords.at(i);
      string name = tmplKeyword.Name();
      if (isCompanion(name)) continue;

      if (pPvlCont.HasKeyword(name)) {
        PvlKeyword const *limits = nullptr;
        if (HasKeyword(name + "__Range")) {
          limits = &FindKeyword(name + "__Range");
        }
        else if (HasKeyword(name + "__Value")) {
          limits = &FindKeyword(name + "__Value");
        }
        tmplKeyword.ValidateKeyword(pPvlCont.FindKeyword(name), signType(*this, name), limits);
        pPvlCont.DeleteKeyword(name);
      }
      else if (companionIsTrue(*this, name + "__Required")) {
        throw iException::Message(iException::UserError,
            "Keyword \"" + name + "\" Not Found in the Template File\n", "PvlContainer",
            __LINE__);
      }

      ValidateRepeatOption(tmplKeyword, pPvlCont);
    }
  }


  /**
   * When the template allows the keyword to repeat, validates every further
   * occurrence in the container by type only and removes it. Occurrences are
   * matched by the exact name, case and underscores included.
   */
  void PvlContainer::ValidateRepeatOption(PvlKeyword const &pPvlTmplKwrd,
                                          PvlContainer &pPvlCont) const {
    string name = pPvlTmplKwrd.Name();
    if (!companionIsTrue(*this, name + "__Repeated")) return;

    string type = signType(*this, name);
    for (int i = pPvlCont.Keywords() - 1; i >= 0; i--) {
      if (pPvlCont[i].Name() != name) continue;
      pPvlTmplKwrd.ValidateKeyword(pPvlCont[i], type, nullptr);
      pPvlCont.DeleteKeyword(i);
    }
  }


  // ------------------------------------------------------------------ writing

  namespace {
    //! Writes nested in the current thread, and the include files they read. Reached
    //! at every container written: found at a fixed offset from the thread pointer
    //! (see t_filling in PvlKeywordMemory.cpp).
    __attribute__((tls_model("initial-exec"))) thread_local int t_writeDepth = 0;

    std::map<std::string, std::unique_ptr<Pvl> > &includeFiles() {
      static thread_local std::map<std::string, std::unique_ptr<Pvl> > files;
      return files;
    }

    /**
     * The document an include keyword of a format template names, read once
     * per outermost write. A file that does not exist raises the given text.
     */
    Pvl const &includeFile(std::string const &name, std::string const &missingText,
                           char const *sourceName) {
      Filename file(name);
      const std::string expanded = file.Expanded();
      std::map<std::string, std::unique_ptr<Pvl> > &files = includeFiles();
      auto found = files.find(expanded);
      if (found != files.end()) return *found->second;

      if (!file.Exists()) {
        throw iException::Message(iException::IoError, missingText, sourceName, __LINE__);
      }
      std::unique_ptr<Pvl> read(new Pvl(expanded));
      Pvl const &result = *read;
      files[expanded] = std::move(read);
      return result;
    }

    //! Lends a keyword what its container writes it with; takes it back after.
    class KeywordLoan {
      public:
        KeywordLoan(PvlKeyword &keyword, int indent, int width, PvlFormat *format)
            : m_keyword(keyword) {
          keyword.SetIndent(indent);
          keyword.SetWidth(width);
          keyword.SetFormat(format);
        }
        ~KeywordLoan() {
          m_keyword.SetFormat(nullptr);
          m_keyword.SetIndent(0);
          m_keyword.SetWidth(0);
        }
        KeywordLoan(KeywordLoan const &) = delete;
        KeywordLoan &operator=(KeywordLoan const &) = delete;
      private:
        PvlKeyword &m_keyword;
    };

    const char *const c_includeName = "Orva:PvlTemplate:File";

    /**
     * The memory in which a container's keywords are written, kept from
     * container to container in the thread; a write nested in another gets
     * memory of its own.
     */
    class ContainerText {
      public:
        ContainerText() : m_shared(!t_busy) {
          if (m_shared) t_busy = true;
        }
        ~ContainerText() {
          if (!m_shared) return;
          t_text.clearKeeping(1 << 17);
          t_busy = false;
        }
        ContainerText(ContainerText const &) = delete;
        ContainerText &operator=(ContainerText const &) = delete;
        PvlTextBuffer &text() { return m_shared ? t_text : m_own; }
      private:
        static thread_local PvlTextBuffer t_text;
        static thread_local bool t_busy;
        bool m_shared;
        PvlTextBuffer m_own;
    };
    thread_local PvlTextBuffer ContainerText::t_text;
    thread_local bool ContainerText::t_busy = false;
  }


  PvlContainer::WriteScope::WriteScope(PvlContainer &container)
      : m_container(container), m_format(container.GetFormat()), m_madeFormat(false) {
    std::unique_ptr<PvlFormat> made;
    if (!m_format) {
      made.reset(new PvlFormat());
      m_format = made.get();
    }
    m_eol = m_format->FormatEOL();
    if (made) {
      container.SetFormat(made.release());
      m_madeFormat = true;
    }
    t_writeDepth++;
  }


  PvlContainer::WriteScope::~WriteScope() {
    if (m_madeFormat) {
      m_container.SetFormat(nullptr);
      delete m_format;
    }
    if (--t_writeDepth == 0) includeFiles().clear();
  }


  PvlContainer::BlockLoan::BlockLoan(PvlContainer &block, int indent, PvlFormat *format,
                                     PvlContainer *lent)
      : m_block(block), m_before(block.p_formatTemplate) {
    block.SetIndent(indent);
    block.SetFormat(format);
    if (lent) block.p_formatTemplate = lent;
  }


  PvlContainer::BlockLoan::~BlockLoan() {
    m_block.SetFormat(nullptr);
    m_block.SetIndent(0);
    m_block.p_formatTemplate = m_before;
  }


  //! Whether two containers have name values that are equal PVL names.
  bool PvlContainer::sameName(PvlContainer const &a, PvlContainer const &b) {
    if (a.p_name.Size() == 0 || b.p_name.Size() == 0) return false;
    return PvlKeyword::StringEqual(a.Name(), b.Name());
  }


  /**
   * Merges a format template into keywords (and, for the object and
   * document writers, into the objects and groups of blocks): each template
   * keyword not yet held, and in place of an include keyword the top-level
   * keywords (and objects and groups) of the file it names that are not yet
   * held. Include keywords inside an include file are not followed. A named
   * file that does not exist raises missingBefore + name + missingAfter.
   */
  void PvlContainer::mergeTemplate(PvlContainer const &source, PvlContainer &keywords,
                                   PvlObject *blocks, std::string const &missingBefore,
                                   std::string const &missingAfter, char const *sourceName) {
    for (PvlKeyword const &entry : source.p_keywords) {
      if (!entry.IsNamed(c_includeName)) {
        if (!keywords.HasKeyword(entry.Name())) keywords.AddKeyword(entry);
        continue;
      }

      const std::string name = entry.Size() > 0 ? std::string(entry[0]) : std::string();
      Pvl const &file = includeFile(name, missingBefore + name + missingAfter, sourceName);
      for (PvlKeyword const &key : file.p_keywords) {
        if (!keywords.HasKeyword(key.Name())) keywords.AddKeyword(key);
      }
      if (!blocks) continue;

      for (int i = 0; i < file.Objects(); i++) {
        PvlObject const &object = file.Object(i);
        bool held = false;
        for (int j = 0; j < blocks->Objects() && !held; j++) {
          held = sameName(blocks->Object(j), object);
        }
        if (!held) blocks->AddObject(object);
      }
      for (int i = 0; i < file.Groups(); i++) {
        PvlGroup const &group = file.Group(i);
        bool held = false;
        for (int j = 0; j < blocks->Groups() && !held; j++) {
          held = sameName(blocks->Group(j), group);
        }
        if (!held) blocks->AddGroup(group);
      }
    }
  }


  namespace {
    //! Writes all n bytes to a file descriptor; false when the file refused any.
    bool writeAll(int fd, char const *bytes, size_t n) {
      size_t done = 0;
      while (done < n) {
        ssize_t wrote = ::write(fd, bytes + done, n - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
      }
      return true;
    }
  }


  PvlTextSink::PvlTextSink() : m_target(nullptr), m_fd(-1), m_failed(false), m_flushing(false) {
  }


  PvlTextSink::PvlTextSink(std::ostream &target)
      : m_target(&target), m_fd(-1), m_failed(false), m_flushing(false) {
  }


  PvlTextSink::PvlTextSink(int fd, bool flushing)
      : m_target(nullptr), m_fd(fd), m_failed(false), m_flushing(flushing) {
    m_text.reserve(kBlock + kBlock / 4);
    if (m_flushing) {
      m_offset = ::lseek(fd, 0, SEEK_CUR);
      if (m_offset < 0) m_flushing = false;
    }
  }


  PvlTextSink::~PvlTextSink() {
  }


  /**
   * Passes the collected text on. A block written to a file that is
   * flushing has its write-out to the disk started; a failure of that is no
   * failure of the write. After a failure later text is dropped.
   */
  void PvlTextSink::passOn() {
    if (!m_failed && !m_text.empty()) {
      m_passed += m_text.size();
      if (m_target) {
        m_target->write(m_text.data(), static_cast<std::streamsize>(m_text.size()));
        if (!m_target->good()) m_failed = true;
      }
      else if (m_fd >= 0) {
        if (!writeAll(m_fd, m_text.data(), m_text.size())) {
          m_failed = true;
        }
        else if (m_flushing) {
          if (::sync_file_range(m_fd, m_offset, static_cast<off_t>(m_text.size()),
                                SYNC_FILE_RANGE_WRITE) != 0) {
            m_flushing = false;
          }
          m_offset += static_cast<off_t>(m_text.size());
        }
      }
    }
    m_text.clear();
  }


  bool PvlTextSink::finish() {
    if (m_target || m_fd >= 0) passOn();
    return !m_failed;
  }


  /**
   * Writes the keywords of a container, aligned on their " = ", with a line
   * end between keywords and none after the last. Keywords named in the
   * container's format template come first, in the template's order, each
   * preceded by a blank line and the template keyword's comments when either
   * has comments; the rest follow in their own order.
   */
  std::ostream &operator<<(std::ostream &os, PvlContainer &container) {
    if (PvlTextSink::collects(os)) {
      return PvlTextSink::writeTo(os, [&container](std::ostream &out) { out << container; });
    }

    PvlContainer::WriteScope scope(container);
    return PvlContainer::writeKeywords(os, container, scope.format(), scope.eol());
  }


  /**
   * The work of the container writer once its formatter and line end are
   * settled; the group and object writers call it for their keywords within
   * their own write.
   */
  std::ostream &PvlContainer::writeKeywords(std::ostream &os, PvlContainer &container,
                                            PvlFormat &containerFormat, std::string const &eol) {
    PvlFormat *format = &containerFormat;
    QList<PvlKeyword> &keywords = container.p_keywords;
    const int count = keywords.size();

    // The keywords lie apart in memory: asking for all of them at once lets
    // their loads overlap.
    for (PvlKeyword const &keyword : keywords) __builtin_prefetch(&keyword);
    for (PvlKeyword const &keyword : keywords) PvlKeywordAccess::prefetch(keyword);

    // A keyword named like a block statement would read back as one. The
    // names are padded to the longest.
    int width = 0;
    for (PvlKeyword const &keyword : keywords) {
      const std::string_view name = PvlKeywordAccess::name(keyword);
      width = std::max(width, static_cast<int>(name.size()));
      // Block words begin with E, G or O, after blanks and underscores.
      const unsigned char first = name.empty() ? 0 : static_cast<unsigned char>(name[0]);
      const unsigned char folded = first | 0x20;
      if (first > ' ' && first != '_' && folded != 'e' && folded != 'g' && folded != 'o') continue;
      const PvlStatementKind kind = pvlStatementKind(name);
      if (kind != PvlStatementKind::Other && kind != PvlStatementKind::End) {
        throw iException::Message(iException::UserError,
            "Unable to write keyword [" + keyword.Name() + "]: a keyword of that name reads "
            "back as a block statement", "PvlContainer", __LINE__);
      }
    }

    int written = 0;
    std::vector<bool> done;
    if (container.HasFormatTemplate()) {
      done.assign(count, false);
      PvlContainer merged("Template");
      PvlContainer::mergeTemplate(container.FormatTemplate(), merged, nullptr,
                                  "Could not open the template file [", "]", "PvlContainer");

      for (PvlKeyword const &entry : merged.p_keywords) {
        const std::string entryName = entry.Name();
        for (int i = 0; i < count; i++) {
          PvlKeyword &keyword = keywords[i];
          if (done[i] || !PvlKeyword::StringEqual(keyword.Name(), entryName)) continue;
          done[i] = true;

          KeywordLoan loan(keyword, container.Indent(), width, format);
          if (entry.Comments() > 0 || keyword.Comments() > 0) os << eol;
          for (int c = 0; c < entry.Comments(); c++) {
            keyword.WriteSpaces(os, entry.Indent() + keyword.Indent());
            os << entry.Comment(c) << eol;
          }
          os << keyword;
          written++;
          if (written < count) os << eol;
        }
      }
    }

    // Statements in the usual layout and line ends are appended to the text
    // of the sink the stream writes into; a keyword that needs the full
    // writer goes through the stream, which appends to the same text. On any
    // other stream they gather in a text of their own that goes to the stream
    // at once, before any keyword written by the full writer and when it
    // grows large.
    PvlTextSink *sink = PvlTextSink::direct(os);
    std::optional<ContainerText> lent;
    if (!sink) lent.emplace();
    PvlTextBuffer &text = sink ? sink->text() : lent->text();
    auto flush = [&]() {
      if (sink || text.empty()) return;
      os.write(text.data(), static_cast<std::streamsize>(text.size()));
      text.clear();
    };
    const int indent = container.Indent();
    const bool plainRuns = done.empty() && (sink || os.width() == 0);
    for (int i = 0; i < count; i++) {
      if (plainRuns) {
        // Runs of usual statements are written in one loop; on another
        // stream the text goes on every 64 KiB.
        i = PvlKeywordAccess::appendPlainRun(text, keywords, i, written, *format, indent, width,
                                             sink ? SIZE_MAX : size_t(1) << 16);
        if (!sink && text.size() >= (1 << 16)) flush();
        if (i >= count) break;
      }
      if (!done.empty() && done[i]) continue;
      PvlKeyword &keyword = keywords[i];
      if ((sink || os.width() == 0) &&
          PvlKeywordAccess::appendPlainStatement(text, keyword, *format, indent, width)) {
        // Written as the keyword writer would with the container's loan.
        PvlKeywordAccess::endLoan(keyword);
      }
      else {
        KeywordLoan loan(keyword, indent, width, format);
        flush();
        os << keyword;
      }
      written++;
      if (written < count) {
        if (i + 1 < count && PvlKeywordAccess::hasComments(keywords[i + 1])) text += eol;
        text += eol;
      }
      if (!sink && text.size() >= (1 << 16)) flush();
    }
    flush();
    return os;
  }


  void PvlTextSink::writeOpening(std::ostream &os, PvlKeyword &nameKeyword,
                                 std::string const &eol) {
    if (PvlTextSink *sink = direct(os)) {
      PvlTextBuffer &text = sink->text();
      if (PvlKeywordAccess::appendPlainStatement(text, nameKeyword)) {
        text += eol;
        return;
      }
    }
    PvlKeywordAccess::writeStatement(os, nameKeyword, true) << eol;
  }


  void PvlTextSink::writeEnd(std::ostream &os, PvlKeyword &nameKeyword, int indent,
                             PvlFormat &format, char const *endWord) {
    if (PvlTextSink *sink = direct(os)) {
      PvlTextBuffer &text = sink->text();
      if (indent > 0) text.append(static_cast<size_t>(indent), ' ');
      if (typeid(format) == typeid(PvlFormat)) {
        // What the base formatter's FormatEnd() returns.
        text += "End_";
        text += PvlKeywordAccess::name(nameKeyword);
      }
      else {
        text += format.FormatEnd(endWord, nameKeyword);
      }
      return;
    }
    nameKeyword.WriteSpaces(os, indent);
    os << format.FormatEnd(endWord, nameKeyword);
  }
}
