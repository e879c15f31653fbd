#ifndef NoopRemoval_h
#define NoopRemoval_h

namespace Orva {

  /**
   * Removal policy of CollectorMap for values that are plain copies owned by
   * the collection: nothing needs doing when one leaves the collection.
   */
  template <typename T>
  struct NoopRemoval {
    //! Called with each value just before the collection lets go of it.
    void destroy(T &) {
    }
  };
}

#endif
