#ifndef PvlTextSink_h
#define PvlTextSink_h

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <typeinfo>

#include <sys/types.h>

namespace Orva {
  class PvlFormat;
  class PvlKeyword;

  /**
   * A run of text that grows at its end, to which the PVL writers append or
   * write in place: room(n) gives the end with at least n bytes after it
   * that may be written, and setEnd() takes what was written there.
   *
   * The bytes live in a string kept at the size of the memory it holds, so
   * that growing zero-fills only new memory and never what is written next.
   */
  class PvlTextBuffer {
    public:
      PvlTextBuffer() : m_used(0) {}

      size_t size() const { return m_used; }
      bool empty() const { return m_used == 0; }
      char const *data() const { return m_bytes.data(); }
      //! The text, to be written in place up to limit().
      char *data() { return &m_bytes[0]; }
      std::string_view view() const { return std::string_view(m_bytes.data(), m_used); }
      char back() const { return m_bytes[m_used - 1]; }
      size_t capacity() const { return m_bytes.size(); }
      void clear() { m_used = 0; }
      void swap(PvlTextBuffer &other) {
        m_bytes.swap(other.m_bytes);
        std::swap(m_used, other.m_used);
      }
      void reserve(size_t n) { if (n > m_bytes.size()) m_bytes.resize(n); }

      //! The end of the text, with at least n bytes after it that may be written.
      char *room(size_t n) {
        if (__builtin_expect(m_bytes.size() - m_used < n, 0)) grow(n);
        return &m_bytes[0] + m_used;
      }
      //! The end of the memory after the text; room() may move it.
      char *limit() { return &m_bytes[0] + m_bytes.size(); }
      //! Takes the bytes written after the end up to end.
      void setEnd(char *end) { m_used = static_cast<size_t>(end - m_bytes.data()); }
      //! Drops the text after the first n bytes.
      void truncate(size_t n) { m_used = n; }

      PvlTextBuffer &operator+=(std::string_view text) {
        char *at = room(text.size());
        if (!text.empty()) std::memcpy(at, text.data(), text.size());
        m_used += text.size();
        return *this;
      }
      PvlTextBuffer &operator+=(char c) {
        *room(1) = c;
        m_used++;
        return *this;
      }
      void append(char const *text, size_t n) { *this += std::string_view(text, n); }
      void append(std::string_view text, size_t pos, size_t n) { *this += text.substr(pos, n); }
      void append(size_t n, char c) {
        char *at = room(n);
        std::memset(at, c, n);
        m_used += n;
      }

      //! The text as a string; the buffer is empty after.
      std::string take() {
        m_bytes.resize(m_used);
        m_used = 0;
        return std::move(m_bytes);
      }
      //! Empties the buffer, letting go of its memory when it holds more than kept bytes.
      void clearKeeping(size_t kept) {
        m_used = 0;
        if (m_bytes.size() > kept) std::string().swap(m_bytes);
      }

    private:
      __attribute__((noinline)) void grow(size_t n) {
        size_t wanted = std::max(m_used + n, m_bytes.size() * 2);
        m_bytes.resize(std::max(wanted, size_t(256)));
      }

      std::string m_bytes;
      size_t m_used;
  };

  /**
   * Where the PVL writers put the text of one write on its way to its
   * destination: one string, to which the writers append directly where they
   * can (see direct()) and through a stream over this buffer where they cannot,
   * in the same order. The text collects and goes on in large blocks, to a
   * stream or a file descriptor, or stays whole for the caller to take.
   *
   * Only the sources of the PVL classes use this.
   */
  class PvlTextSink final : public std::streambuf {
    public:
      //! Collects the whole text; take it with text() at the end.
      PvlTextSink();
      //! Passes the text on to a stream in large blocks.
      explicit PvlTextSink(std::ostream &target);
      /**
       * Writes the text to an open file descriptor in large blocks. When
       * flushing, the write-out of the blocks to the file's disk starts as
       * they are written, as it would when the file is closed or renamed over
       * another on file systems that flush then: a file that is to replace
       * another by renaming is written so.
       */
      explicit PvlTextSink(int fd, bool flushing = false);
      ~PvlTextSink() override;
      PvlTextSink(PvlTextSink const &) = delete;
      PvlTextSink &operator=(PvlTextSink const &) = delete;

      //! The text collected and not yet passed on, to append to.
      PvlTextBuffer &text() { return m_text; }

      //! Passes the collected text on when it has grown to a block.
      void spill() {
        if (m_text.size() >= kBlock && (m_target || m_fd >= 0)) passOn();
      }

      //! Passes on everything collected; false when the destination failed at any time.
      bool finish();

      //! The bytes passed on to the destination so far.
      size_t passedOn() const { return m_passed; }

      /**
       * The sink a stream writes into when the writers may append to its
       * text directly: the stream is over a sink, in a good state and with no
       * field width pending. Null otherwise.
       */
      static PvlTextSink *direct(std::ostream &os) {
        if (os.width() != 0 || os.rdstate() != std::ios_base::goodbit) return nullptr;
        return over(os);
      }

      /**
       * Runs a writer for a stream through a sink that passes the text on to
       * the stream in large blocks. Text written before a failure still
       * reaches the stream.
       */
      template <class Write>
      static std::ostream &writeTo(std::ostream &os, Write write) {
        PvlTextSink sink(os);
        std::ostream through(&sink);
        try {
          write(through);
        }
        catch (...) {
          sink.finish();
          throw;
        }
        sink.finish();
        return os;
      }

      //! Writes text to a stream, appending it to the sink's text when it can.
      static void put(std::ostream &os, std::string_view text) {
        if (PvlTextSink *sink = direct(os)) {
          sink->m_text += text;
        }
        else {
          os.write(text.data(), static_cast<std::streamsize>(text.size()));
        }
      }

      /**
       * Whether a writer called for this stream should run through writeTo()
       * on a sink of its own: the stream is not over one already and the text
       * may be collected for it (a good stream that throws nothing and has no
       * field width pending).
       */
      static bool collects(std::ostream &os) {
        return os.width() == 0 && os.rdstate() == std::ios_base::goodbit &&
               os.exceptions() == std::ios_base::goodbit &&
               over(os) == nullptr;
      }

      //! The opening line of a group or object: its name keyword's statement and a line end.
      static void writeOpening(std::ostream &os, PvlKeyword &nameKeyword, std::string const &eol);
      //! The end line of a group or object at its indentation, without a line end.
      static void writeEnd(std::ostream &os, PvlKeyword &nameKeyword, int indent,
                           PvlFormat &format, char const *endWord);

    protected:
      std::streamsize xsputn(char const *s, std::streamsize n) override {
        m_text.append(s, static_cast<size_t>(n));
        return n;
      }
      int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
          m_text += traits_type::to_char_type(c);
        }
        return traits_type::not_eof(c);
      }

    private:
      //! The sink under a stream, null when its buffer is none.
      static PvlTextSink *over(std::ostream &os) {
        std::streambuf *buffer = os.rdbuf();
        if (!buffer || typeid(*buffer) != typeid(PvlTextSink)) return nullptr;
        return static_cast<PvlTextSink *>(buffer);
      }

      //! The size at which collected text goes on to the destination.
      static const size_t kBlock = size_t(1) << 20;

      void passOn();

      PvlTextBuffer m_text;
      size_t m_passed = 0;
      std::ostream *m_target;
      int m_fd;
      bool m_failed;
      bool m_flushing;
      //! Where in the file the next block begins, while flushing.
      off_t m_offset = 0;
  };
}

#endif
