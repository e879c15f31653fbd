#ifndef PvlKeywordAccess_h
#define PvlKeywordAccess_h

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <QList>

#include "PvlKeyword.h"

namespace Orva {
  class PvlFormat;
  class PvlTextBuffer;

  /**
   * What the PVL classes' own helpers look at in a keyword without copying:
   * its name and its values with their units, packed or in lists. Only the
   * sources of the PVL classes include this.
   */
  struct PvlKeywordAccess {
    typedef PvlKeyword::Entries Entries;
    //! Everything the keyword holds, null for a new keyword; see PvlKeyword::p_body.
    static PvlKeyword::Body const *body(PvlKeyword const &keyword) { return keyword.p_body; }
    static std::string_view name(PvlKeyword const &keyword) {
      PvlKeyword::Body const *b = keyword.p_body;
      if (!b) return std::string_view();
      return std::string_view(reinterpret_cast<char const *>(b + 1), b->nameLength);
    }
    /**
     * Walks the comment lines of a keyword in order, packed or in a list,
     * without copies. The keyword must not change while it is walked.
     */
    class CommentLines {
      public:
        explicit CommentLines(PvlKeyword const &keyword);
        //! The number of comment lines.
        int size() const { return m_size; }
        bool next(std::string_view &line);
      private:
        std::vector<std::string> const *m_list = nullptr;
        char const *m_at = nullptr;
        int m_size = 0;
        int m_index = 0;
    };
    //! Whether the keyword has comment lines.
    static bool hasComments(PvlKeyword const &keyword) {
      PvlKeyword::Body const *b = keyword.p_body;
      return b && b->extra.load(std::memory_order_acquire) && commentCount(keyword) > 0;
    }
    //! The number of comment lines of a keyword.
    static int commentCount(PvlKeyword const &keyword);
    //! Asks for the keyword's memory ahead of its use.
    static void prefetch(PvlKeyword const &keyword) { __builtin_prefetch(keyword.p_body); }
    //! The bytes of the packed values after the name; 0 when the values are not packed.
    static size_t packedBytes(PvlKeyword const &keyword);
    //! The same, also while value lists stand beside the packed values.
    static size_t packedTail(PvlKeyword const &keyword);
    static bool appendPlainStatement(PvlTextBuffer &out, PvlKeyword const &keyword);
    /**
     * Writes a keyword as operator<< does; with blockName, the statement
     * of a group's or object's name, whose value is written as a name.
     */
    static std::ostream &writeStatement(std::ostream &os, PvlKeyword const &keyword,
                                        bool blockName);
    static bool appendPlainStatement(PvlTextBuffer &out, PvlKeyword const &keyword,
                                     PvlFormat &format, int indent, int width);
    /**
     * The plain statements of a container's keywords from index from on, as
     * the container writer writes them one by one with appendPlainStatement()
     * and endLoan(), each followed by the line ends that the container puts
     * after it (written counts the keywords written so far). Stops before the
     * first keyword that needs the full writer and once out holds limit bytes;
     * returns the index of the next keyword to write.
     */
    static int appendPlainRun(PvlTextBuffer &out, QList<PvlKeyword> &keywords, int from,
                              int &written, PvlFormat &format, int indent, int width,
                              size_t limit);
    /**
     * The byte classes of the usual statement's writer of n bytes, or-ed
     * (0 plain, 1 comment mark bytes, 2 bytes plain only inside quotes, 4 any
     * other), the bytes copied to to, which has room for 16 bytes more than
     * n: sixteen bytes a step when wide and the processor can
     * (wideClassesWork()), else byte by byte.
     */
    static unsigned copyClasses(char *to, char const *from, size_t n, bool wide);
    static bool wideClassesWork();
    //! Takes back what a container lent a keyword: no formatter, indent 0, width 0.
    static void endLoan(PvlKeyword &keyword) {
      if (PvlKeyword::Body *b = keyword.p_body) {
        b->formatter = nullptr;
        b->indent = 0;
        b->width = 0;
      }
    }
    /**
     * Where the packed values of a keyword begin, and whether their units
     * are packed with them; false when its values are not packed.
     */
    static bool packedValues(PvlKeyword const &keyword, char const *&at, bool &units);
    //! Makes a new keyword what a reader read, with a name known to be trimmed and free of blanks.
    static void packRead(PvlKeyword &keyword, std::string_view name,
                         std::pair<std::string_view, std::string_view> const *values,
                         size_t count) {
      keyword.packRead(name, values, count);
    }
    /**
     * The packed text at at, which then stands after it: its length (one
     * byte below 255, else 255 and four bytes) and its bytes.
     */
    /**
     * The memory of a body or list entry of bytes bytes: cut from the blocks
     * that the thread fills when shared (for what a reader makes), else from
     * the general heap. Either kind is freed by give(), on any thread.
     */
    static void *take(size_t bytes, bool shared);
    static void give(void *piece);
    //! The number of shared blocks alive, in all threads.
    static long sharedBlocks();
    /**
     * Gives a keyword that a reader has just made, without comments, the
     * comment lines it read, each beginning with a comment mark (so that
     * AddComment() would keep it as it is); they are packed with the
     * keyword's other fields, in memory taken as the reader's keywords take
     * theirs.
     */
    static void takeComments(PvlKeyword &keyword, std::string const *comments, size_t count);
    //! Appends a keyword that a reader has just read, taking its contents, in a shared entry.
    static void appendRead(QList<PvlKeyword> &keywords, PvlKeyword &keyword);
    static __attribute__((always_inline)) inline std::string_view nextPacked(char const *&at) {
      size_t n = static_cast<unsigned char>(*at++);
      if (n == 255) {
        uint32_t n32;
        std::memcpy(&n32, at, 4);
        at += 4;
        n = n32;
      }
      std::string_view text(at, n);
      at += n;
      return text;
    }
  };
}

#endif
