#ifndef NaifStatus_h
#define NaifStatus_h

#include <atomic>

// The toolkit layer's failed_c (NaifToolkit.h), which the check below asks first.
extern "C" int failed_c(void);

namespace Orva {
  /**
   * The bridge between the NAIF toolkit layer's error state and iException.
   *
   * Callers of the toolkit call CheckErrors() before and after groups of
   * toolkit calls: a pending toolkit error becomes a SPICE ERROR whose text
   * explains the toolkit's short message with the table
   * "$base/translations/NaifErrors.trn". The toolkit keeps each thread's
   * error apart, so a check raises (and clears) only the error of its own
   * thread's calls; the error modes are set once for the process.
   */
  class NaifStatus {
    public:
      //! Raises a pending toolkit error (see raisePending); inline for the common case of none.
      static void CheckErrors(bool reset = true) {
        if (initialized.load(std::memory_order_acquire) && !failed_c()) return;
        raisePending(reset);
      }

    private:
      NaifStatus() = delete;

      static void raisePending(bool reset);

      /**
       * The toolkit's error action and printing have been set for this
       * process. Set once, by whichever thread checks first; others may read
       * it meanwhile.
       */
      static std::atomic<bool> initialized;
  };
}

#endif
