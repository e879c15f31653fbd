#ifndef JP2Error_h
#define JP2Error_h

#include <string>

namespace Orva {
  /**
   * Collects the error texts of the JPEG 2000 codec and raises them as one
   * user error.
   *
   * The codec's error callback only appends text (put_text); the caller
   * raises with flush once the failing codec call has returned, so no
   * exception ever passes through the codec's C frames. Every raise empties
   * the text, so each message starts empty.
   */
  class JP2Error {
    public:
      JP2Error();
      virtual ~JP2Error();

      virtual void put_text(const char *text);
      [[noreturn]] virtual void flush(bool end_of_message = false);
      void add_text(const std::string &text);

      //! The text collected since the last raise.
      const std::string &text() const {
        return p_text;
      }

      //! The codec's callback: appends msg to the JP2Error that client points to.
      static void collect(const char *msg, void *client);
      //! The codec's callback for warnings and information: ignored.
      static void ignore(const char *msg, void *client);

    private:
      std::string p_text;  //!< Text collected since the last raise.
  };
}

#endif
