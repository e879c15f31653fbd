#ifndef DefaultCopy_h
#define DefaultCopy_h

namespace Orva {

  /**
   * Copy policy of CollectorMap: the collection stores an ordinary copy of
   * the value it is given.
   */
  template <typename T>
  struct DefaultCopy {
    //! The value to store for src.
    T copy(T const &src) const {
      return src;
    }
  };
}

#endif
