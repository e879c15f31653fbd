#ifndef PvlTextSink_h
#define PvlTextSink_h

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <typeinfo>

namespace Orva {
  class PvlFormat;
  class PvlKeyword;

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
      //! Writes the text to an open file descriptor in large blocks.
      explicit PvlTextSink(int fd);
      ~PvlTextSink() override;
      PvlTextSink(PvlTextSink const &) = delete;
      PvlTextSink &operator=(PvlTextSink const &) = delete;

      //! The text collected and not yet passed on, to append to.
      std::string &text() { return m_text; }

      //! Passes the collected text on when it has grown to a block.
      void spill() {
        if (m_text.size() >= kBlock && (m_target || m_fd >= 0)) passOn();
      }

      //! Passes on everything collected; false when the destination failed at any time.
      bool finish();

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
          m_text.push_back(traits_type::to_char_type(c));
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

      std::string m_text;
      std::ostream *m_target;
      int m_fd;
      bool m_failed;
  };
}

#endif
