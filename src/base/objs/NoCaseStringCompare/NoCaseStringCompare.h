#ifndef NoCaseStringCompare_h
#define NoCaseStringCompare_h

#include <cctype>
#include <cstddef>

namespace Orva {

  /**
   * Compare policy of CollectorMap for string keys that ignores letter case:
   * both texts are lower-cased byte by byte (as iString::DownCase does) and
   * compared as unsigned bytes over the shorter length; when that stretch is
   * equal the shorter text orders first. Keys that differ only in case are
   * therefore equivalent; spaces and underscores count.
   *
   * The bytes are lowered on the fly, so a comparison allocates nothing.
   */
  template <typename K>
  struct NoCaseStringCompare {
    //! True when a orders before b.
    bool operator()(K const &a, K const &b) const {
      std::size_t n = (a.size() < b.size()) ? a.size() : b.size();
      for (std::size_t i = 0; i < n; i++) {
        unsigned char ca = static_cast<unsigned char>(
            std::tolower(static_cast<unsigned char>(a[i])));
        unsigned char cb = static_cast<unsigned char>(
            std::tolower(static_cast<unsigned char>(b[i])));
        if (ca != cb) return ca < cb;
      }
      return a.size() < b.size();
    }
  };
}

#endif
