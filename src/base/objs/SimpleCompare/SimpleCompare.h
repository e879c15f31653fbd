#ifndef SimpleCompare_h
#define SimpleCompare_h

namespace Orva {

  /**
   * Compare policy of CollectorMap: orders keys by the key type's own
   * ordering (case-sensitive for strings).
   */
  template <typename K>
  struct SimpleCompare {
    //! True when a orders before b.
    bool operator()(K const &a, K const &b) const {
      return a < b;
    }
  };
}

#endif
