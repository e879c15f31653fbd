#ifndef NaifStatus_h
#define NaifStatus_h

namespace Orva {
  /**
   * The bridge between the NAIF toolkit layer's error state and iException.
   *
   * Callers of the toolkit call CheckErrors() before and after groups of
   * toolkit calls: a pending toolkit error becomes a SPICE ERROR whose text
   * explains the toolkit's short message with the table
   * "$base/translations/NaifErrors.trn".
   */
  class NaifStatus {
    public:
      static void CheckErrors(bool reset = true);

    private:
      NaifStatus() = delete;

      //! The toolkit's error action and printing have been set for this process.
      static bool initialized;
  };
}

#endif
