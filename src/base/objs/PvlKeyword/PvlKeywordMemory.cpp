// The memory of keywords: the bodies of the keywords a reader makes, and the
// list entries that hold them in their containers, come from large blocks
// that a thread fills one after the other. A document that is read is then
// a few large allocations rather than two small ones per keyword, and
// freeing it gives back a few blocks.
//
// Every piece carries, just before it, the block it was cut from (null for
// a piece from the general heap). A block counts the pieces that are still
// alive, and the thread that fills it holds one large share of the count
// until it moves on to a new block; whoever lets go of the last share frees
// the block. Pieces may be freed on any thread: the count is atomic. Freed
// pieces are not reused; their block goes when all its pieces have gone.
#include "PvlKeywordAccess.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ORVA_PVL_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVA_PVL_POISON 1
#endif
#endif
#ifdef ORVA_PVL_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace Orva {
  namespace {
    //! The bytes of a block, with room for the heap's own header within 64 KiB.
    const size_t kBlockBytes = 64 * 1024 - 64;
    //! Larger pieces come from the general heap.
    const size_t kLargestPiece = 2048;
    //! The share of a block's count that the filling thread holds.
    const int64_t kFillerShare = int64_t(1) << 40;

    struct Block {
      std::atomic<int64_t> alive;  //!< Pieces alive, plus the filler's share while it fills.
    };

    //! What stands before every piece.
    struct alignas(8) Header {
      Block *block;  //!< The block the piece was cut from; null for the general heap.
#ifdef ORVA_PVL_POISON
      size_t bytes;  //!< The piece's bytes, so that a freed piece can be marked unusable.
#endif
    };

    const size_t kBlockHead = (sizeof(Block) + 7) & ~size_t(7);

    std::atomic<long> g_blocks{0};

    void drop(Block *block, int64_t shares) {
      if (block->alive.fetch_sub(shares, std::memory_order_acq_rel) == shares) {
        block->~Block();
        ::operator delete(static_cast<void *>(block));
        g_blocks.fetch_sub(1, std::memory_order_relaxed);
      }
    }

    //! The block a thread fills; trivially destroyed, so that reaching it costs little.
    struct Filling {
      Block *block;
      char *next;
      char *end;
      int64_t cut;     //!< Pieces cut from the block so far.
      bool entries;    //!< List entries made now are those of read keywords.
      bool finished;   //!< The thread is ending: pieces come from the general heap.
    };
    // Reached at every piece: found at a fixed offset from the thread pointer
    // rather than through a call. The library is loaded with the program, or
    // with room to spare for so small a variable.
    __attribute__((tls_model("initial-exec")))
    thread_local Filling t_filling = {nullptr, nullptr, nullptr, 0, false, false};

    //! Lets go of the thread's share of the block it fills when the thread ends.
    struct FillingEnd {
      ~FillingEnd() {
        Filling &f = t_filling;
        f.finished = true;
        if (f.block) drop(f.block, kFillerShare - f.cut);
        f.block = nullptr;
        f.next = f.end = nullptr;
      }
    };
    thread_local FillingEnd t_fillingEnd;

    //! Moves the thread on to a new block; false when the thread is ending.
    bool refill(Filling &f) {
      if (f.finished) return false;
      if (!f.block) {
        // Reached once per thread, so that the thread's share is given back
        // when it ends.
        FillingEnd &end = t_fillingEnd;
        (void) end;
      }
      char *memory = static_cast<char *>(::operator new(kBlockBytes));
      Block *block = ::new (memory) Block();
      block->alive.store(kFillerShare, std::memory_order_relaxed);
      g_blocks.fetch_add(1, std::memory_order_relaxed);
      if (f.block) drop(f.block, kFillerShare - f.cut);
      f.block = block;
      f.cut = 0;
      f.next = memory + kBlockHead;
      f.end = memory + kBlockBytes;
#ifdef ORVA_PVL_POISON
      ASAN_POISON_MEMORY_REGION(f.next, static_cast<size_t>(f.end - f.next));
#endif
      return true;
    }

    void *fromHeap(size_t bytes) {
      Header *header = static_cast<Header *>(::operator new(sizeof(Header) + bytes));
      header->block = nullptr;
#ifdef ORVA_PVL_POISON
      header->bytes = bytes;
#endif
      return header + 1;
    }
  }


  void *PvlKeywordAccess::take(size_t bytes, bool shared) {
    if (!shared) return fromHeap(bytes);
    const size_t need = sizeof(Header) + ((bytes + 7) & ~size_t(7));
    if (need > kLargestPiece) return fromHeap(bytes);
    Filling &f = t_filling;
    if (static_cast<size_t>(f.end - f.next) < need && !refill(f)) return fromHeap(bytes);
    char *at = f.next;
    f.next += need;
    f.cut++;
#ifdef ORVA_PVL_POISON
    ASAN_UNPOISON_MEMORY_REGION(at, need);
#endif
    Header *header = reinterpret_cast<Header *>(at);
    header->block = f.block;
#ifdef ORVA_PVL_POISON
    header->bytes = bytes;
#endif
    return header + 1;
  }


  void PvlKeywordAccess::give(void *piece) {
    if (!piece) return;
    Header *header = static_cast<Header *>(piece) - 1;
    Block *block = header->block;
    if (!block) {
      ::operator delete(static_cast<void *>(header));
      return;
    }
#ifdef ORVA_PVL_POISON
    ASAN_POISON_MEMORY_REGION(header, sizeof(Header) + header->bytes);
#endif
    drop(block, 1);
  }


  long PvlKeywordAccess::sharedBlocks() {
    return g_blocks.load(std::memory_order_relaxed);
  }


  void PvlKeywordAccess::appendRead(QList<PvlKeyword> &keywords, PvlKeyword &keyword) {
    Filling &f = t_filling;
    struct Entries {
      Filling &f;
      bool before;
      explicit Entries(Filling &filling) : f(filling), before(filling.entries) { f.entries = true; }
      ~Entries() { f.entries = before; }
    } scope(f);
    keywords.append(PvlKeyword());
    keywords.last() = std::move(keyword);
  }


  void *PvlKeyword::operator new(std::size_t bytes) {
    return PvlKeywordAccess::take(bytes, t_filling.entries);
  }


  void PvlKeyword::operator delete(void *memory) noexcept {
    PvlKeywordAccess::give(memory);
  }
}
