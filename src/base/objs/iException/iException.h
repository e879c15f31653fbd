#ifndef iException_h
#define iException_h

#include <exception>
#include <string>

template <typename Key, typename T> class QMap;
template <typename T> class QList;
class QThread;
class QReadWriteLock;

namespace Orva {
  class Pvl;

  /**
   * The library's one exception type.
   *
   * Errors are not carried inside the exception object: every thread keeps
   * its own list of error entries. A failure site appends an entry with
   * Message() and throws the object it returns; a handler that adds context
   * calls Message() again and rethrows; a handler that recovers calls
   * Clear(); the top of a program calls Report(), which writes the list
   * (newest first) to standard error, empties it and returns the newest
   * entry's type as an exit status.
   */
  class iException : public std::exception {
    public:
      //! The error types; the code is also the exit status Report() returns.
      enum errType : int {
        UserError = 1,
        ProgrammerError = 2,
        PvlError = 3,
        IoError = 5,
        CameraError = 6,
        ProjectionError = 7,
        ParseError = 8,
        MathError = 9,
        SpiceError = 10,
        Cancel = 200,
        SystemError = 255
      };

      //! One error entry of a thread's list.
      struct Info {
        errType type;
        std::string message;
        std::string filename;
        int lineNumber;
      };

      static iException &Message(errType type, const std::string &message,
                                 const char *filename, int lineNumber);
      static void Shutdown();

      iException(const iException &other);
      iException &operator=(const iException &other);
      virtual ~iException() throw();

      virtual const char *what() const throw();

      errType Type() const;
      static void Clear();
      static int Count();
      static void Truncate(int count);
      static std::string Errors();
      static Pvl PvlErrors();
      static int Report(bool reportFileLine = true);

      void describe() const;
      bool IsPvlFormat() const;

      std::string enumString(errType type) const;
      errType enumString(const std::string &type) const;

      static Info createStackTrace();

    private:
      iException();
      iException(bool fileLine, bool pvlFormat);

      struct ThreadErrors;
      struct ThreadMarker;

      static void readErrorFacility(bool &fileLine, bool &pvlFormat,
                                    bool &stackTrace);
      static void readSettings(bool &fileLine, bool &pvlFormat, bool &stackTrace);
      static std::string errorsText(bool fileLine);
      static ThreadErrors *ownEntry();
      static void forgetThread(QThread *thread, unsigned long long owner);
      static ThreadMarker &threadMarker();
      static iException &plainObject();

      bool p_fileLine;
      bool p_pvlFormat;
      mutable std::string *p_description;

      static QReadWriteLock *p_exceptionsLock;
      static QMap<QThread *, ThreadErrors> *p_list;
      static iException *p_exception;
  };
}

#endif
