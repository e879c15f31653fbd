#include "iException.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include <QList>
#include <QMap>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QThread>
#include <QWriteLocker>

#include "Application.h"
#include "iString.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace std;

namespace Orva {

  /**
   * The error list of one thread, with the identity of the thread that owns
   * it. A QThread pointer can be reused by a new thread once the old thread
   * object is gone, so a thread only ever sees a list it owns itself.
   */
  struct iException::ThreadErrors {
    unsigned long long owner = 0;
    QList<Info> list;
  };

  /**
   * Per-thread marker: a process-unique number for the running thread, and
   * the key its list was stored under, so that the list is dropped when the
   * thread ends.
   */
  struct iException::ThreadMarker {
    unsigned long long id;
    QThread *key = nullptr;

    ThreadMarker() {
      static std::atomic<unsigned long long> s_next(1);
      id = s_next.fetch_add(1);
    }

    ~ThreadMarker() {
      if (key) iException::forgetThread(key, id);
    }
  };

  QReadWriteLock *iException::p_exceptionsLock = new QReadWriteLock();
  QMap<QThread *, iException::ThreadErrors> *iException::p_list = nullptr;
  iException *iException::p_exception = nullptr;

  namespace {
    //! True while the calling thread reads the report settings.
    thread_local bool t_readingSettings = false;

    //! Set by Shutdown: from then on nothing is recorded. The lock itself is never deleted, as
    //! threads that end while the process exits still drop their lists under it.
    std::atomic<bool> s_shutDown(false);
    bool shutDown() { return s_shutDown.load(); }

    struct TypeText {
      iException::errType type;
      const char *text;
    };

    const TypeText c_typeTexts[] = {
      { iException::UserError,       "USER ERROR" },
      { iException::ProgrammerError, "PROGRAMMER ERROR" },
      { iException::PvlError,        "PVL ERROR" },
      { iException::IoError,         "I/O ERROR" },
      { iException::CameraError,     "CAMERA ERROR" },
      { iException::ProjectionError, "PROJECTION ERROR" },
      { iException::ParseError,      "PARSE ERROR" },
      { iException::MathError,       "MATH ERROR" },
      { iException::SpiceError,      "SPICE ERROR" },
      { iException::Cancel,          "CANCEL" },
      { iException::SystemError,     "SYSTEM ERROR" }
    };

    const char *typeText(int code) {
      for (const TypeText &t : c_typeTexts) {
        if (t.type == code) return t.text;
      }
      return "UNKNOWN ERROR";
    }
  }

  iException::iException(bool fileLine, bool pvlFormat)
      : std::exception(), p_fileLine(fileLine), p_pvlFormat(pvlFormat),
        p_description(nullptr) {
  }

  iException::iException() : std::exception(), p_fileLine(false),
      p_pvlFormat(false), p_description(nullptr) {
    bool stackTrace = false;
    readSettings(p_fileLine, p_pvlFormat, stackTrace);
  }

  iException::iException(const iException &other)
      : std::exception(other), p_fileLine(other.p_fileLine),
        p_pvlFormat(other.p_pvlFormat), p_description(nullptr) {
  }

  iException &iException::operator=(const iException &other) {
    if (this == &other) return *this;
    delete p_description;
    p_description = nullptr;
    p_fileLine = other.p_fileLine;
    p_pvlFormat = other.p_pvlFormat;
    return *this;
  }

  iException::~iException() throw() {
    delete p_description;
  }

  iException::ThreadMarker &iException::threadMarker() {
    static thread_local ThreadMarker marker;
    return marker;
  }

  /**
   * The object handed out when there is no shared object to hand out: after
   * Shutdown, and to errors raised while the settings are being read. Its
   * flags are both off; it is never destroyed.
   */
  iException &iException::plainObject() {
    static iException *plain = new iException(false, false);
    return *plain;
  }

  /**
   * The calling thread's own entry, or null. The caller holds the lock.
   */
  iException::ThreadErrors *iException::ownEntry() {
    if (!p_list) return nullptr;
    const QMap<QThread *, ThreadErrors> &map = *p_list;
    auto it = map.constFind(QThread::currentThread());
    if (it == map.constEnd() || it.value().owner != threadMarker().id) return nullptr;
    // Only this thread touches its own list, so it may change under the shared lock.
    return const_cast<ThreadErrors *>(&it.value());
  }

  /**
   * Drops the list of a thread that ends, unless the key has already been
   * taken over by a newer thread.
   */
  void iException::forgetThread(QThread *thread, unsigned long long owner) {
    if (shutDown()) return;
    QWriteLocker locker(p_exceptionsLock);
    if (!p_list) return;
    auto it = p_list->find(thread);
    if (it != p_list->end() && it.value().owner == owner) p_list->erase(it);
  }

  /**
   * The one place where the ErrorFacility preferences are read: FileLine
   * "ON" names source and line in text reports, Format "PVL" writes reports
   * as PVL, StackTrace "ON" asks for a call-stack entry (any case each). A
   * missing group or keyword, or one without a value, leaves its flag off.
   * The caller holds no lock: loading the preferences may raise errors.
   */
  void iException::readErrorFacility(bool &fileLine, bool &pvlFormat,
                                     bool &stackTrace) {
    fileLine = false;
    pvlFormat = false;
    stackTrace = false;

    const Preference &prefs = Preference::Preferences(false);
    if (!prefs.HasGroup("ErrorFacility")) return;
    const PvlGroup &group = prefs.FindGroup("ErrorFacility");

    auto isSetTo = [&group](const char *name, const char *word) {
      if (!group.HasKeyword(name)) return false;
      const PvlKeyword &keyword = group.FindKeyword(name);
      return keyword.Size() > 0 && iString::UpCase(keyword[0]) == word;
    };
    fileLine = isSetTo("FileLine", "ON");
    pvlFormat = isSetTo("Format", "PVL");
    stackTrace = isSetTo("StackTrace", "ON");
  }


  /**
   * Reads the report settings without holding the lock. The preferences may
   * raise or record errors of their own while they load; those never reach
   * the caller's list, and an error while reading leaves every flag off.
   * Errors raised during the reading do not read the settings again.
   */
  void iException::readSettings(bool &fileLine, bool &pvlFormat, bool &stackTrace) {
    fileLine = false;
    pvlFormat = false;
    stackTrace = false;
    if (t_readingSettings || shutDown()) return;

    QList<Info> saved;
    bool hadEntry = false;
    {
      QReadLocker locker(p_exceptionsLock);
      if (ThreadErrors *entry = ownEntry()) {
        saved = entry->list;
        hadEntry = true;
      }
    }

    t_readingSettings = true;
    try {
      readErrorFacility(fileLine, pvlFormat, stackTrace);
    }
    catch (...) {
      fileLine = false;
      pvlFormat = false;
      stackTrace = false;
    }
    t_readingSettings = false;

    if (shutDown()) return;
    QReadLocker locker(p_exceptionsLock);
    if (ThreadErrors *entry = ownEntry()) {
      if (hadEntry) entry->list = saved;
      else entry->list.clear();
    }
  }

  iException &iException::Message(errType type, const std::string &message,
                                   const char *filename, int lineNumber) {
    // After Shutdown nothing is left to record into.
    if (shutDown()) return plainObject();

    ThreadMarker &marker = threadMarker();
    QThread *self = QThread::currentThread();

    bool haveShared;
    {
      QReadLocker locker(p_exceptionsLock);
      haveShared = (p_exception != nullptr);
    }

    // The settings are read before any lock is taken: reading them may
    // record errors of its own, and the lock is not recursive.
    bool fileLine, pvlFormat, stackTrace;
    const bool nested = t_readingSettings;
    readSettings(fileLine, pvlFormat, stackTrace);
    iException *candidate = nullptr;
    if (!haveShared && !nested) candidate = new iException(fileLine, pvlFormat);

    Info info;
    info.type = type;
    info.message = message;
    info.filename = filename ? filename : "";
    info.lineNumber = lineNumber;

    p_exceptionsLock->lockForRead();
    ThreadErrors *entry = ownEntry();
    if (!entry || (candidate && !p_exception)) {
      p_exceptionsLock->unlock();
      p_exceptionsLock->lockForWrite();
      if (s_shutDown) {
        p_exceptionsLock->unlock();
        delete candidate;
        return plainObject();
      }
      // Another thread may have made the map or the shared object meanwhile.
      if (!p_list) p_list = new QMap<QThread *, ThreadErrors>();
      if (!p_exception && candidate) {
        p_exception = candidate;
        candidate = nullptr;
        static bool s_registered = false;
        if (!s_registered) {
          s_registered = true;
          std::atexit(&iException::Shutdown);
        }
      }
      auto it = p_list->find(self);
      if (it == p_list->end()) it = p_list->insert(self, ThreadErrors());
      if (it.value().owner != marker.id) {
        // The key belonged to a thread that has ended: start afresh.
        it.value().owner = marker.id;
        it.value().list.clear();
      }
      marker.key = self;
      entry = &it.value();
    }

    if (stackTrace && entry->list.isEmpty()) {
      Info trace = createStackTrace();
      if (!trace.message.empty()) entry->list.prepend(trace);
    }
    entry->list.append(info);
    iException *shared = p_exception;
    p_exceptionsLock->unlock();

    delete candidate;
    return shared ? *shared : plainObject();
  }

  void iException::Shutdown() {
    QWriteLocker locker(p_exceptionsLock);
    s_shutDown = true;
    delete p_list;
    p_list = nullptr;
    delete p_exception;
    p_exception = nullptr;
  }

  iException::errType iException::Type() const {
    if (shutDown()) return static_cast<errType>(0);
    QReadLocker locker(p_exceptionsLock);
    ThreadErrors *entry = ownEntry();
    if (!entry || entry->list.isEmpty()) return static_cast<errType>(0);
    return entry->list.last().type;
  }

  void iException::Clear() {
    if (shutDown()) return;
    QReadLocker locker(p_exceptionsLock);
    if (ThreadErrors *entry = ownEntry()) entry->list.clear();
  }

  //! The number of entries in the calling thread's list.
  int iException::Count() {
    if (shutDown()) return 0;
    QReadLocker locker(p_exceptionsLock);
    ThreadErrors *entry = ownEntry();
    return entry ? entry->list.size() : 0;
  }

  /**
   * Drops the entries added since the list held count entries, so a handler
   * that recovers from one failure keeps what the caller had recorded before.
   */
  void iException::ClearNewerThan(int count) {
    if (shutDown()) return;
    QReadLocker locker(p_exceptionsLock);
    ThreadErrors *entry = ownEntry();
    if (!entry) return;
    while (entry->list.size() > std::max(count, 0)) entry->list.removeLast();
  }

  /**
   * The text form of the calling thread's list, newest entry first, one line
   * per entry. The caller holds the lock.
   */
  std::string iException::errorsText(bool fileLine) {
    std::string text;
    ThreadErrors *entry = ownEntry();
    if (!entry) return text;
    const QList<Info> &list = entry->list;
    for (int i = list.size() - 1; i >= 0; i--) {
      const Info &info = list[i];
      if (i != list.size() - 1) text += "\n";
      text += "**";
      text += typeText(info.type);
      text += "** ";
      text += info.message;
      if (fileLine) {
        text += " in " + info.filename + " at " + std::to_string(info.lineNumber);
      }
    }
    return text;
  }

  std::string iException::Errors() {
    if (shutDown()) return std::string();
    QReadLocker locker(p_exceptionsLock);
    return errorsText(p_exception && p_exception->p_fileLine);
  }

  int iException::Report(bool reportFileLine) {
    bool fileLine = false;
    bool pvlFormat = false;
    std::string text;
    int type = 0;
    if (!shutDown()) {
      QReadLocker locker(p_exceptionsLock);
      // The argument can turn file and line off, never on. The shared
      // object's flags stay untouched: other threads read them meanwhile.
      fileLine = p_exception && p_exception->p_fileLine && reportFileLine;
      pvlFormat = p_exception && p_exception->p_pvlFormat;
      text = errorsText(fileLine);
      ThreadErrors *entry = ownEntry();
      if (entry && !entry->list.isEmpty()) type = entry->list.last().type;
    }

    bool written = false;
    if (pvlFormat) {
      try {
        Pvl errors = PvlErrors();
        std::ostringstream pvl;
        pvl << errors;
        std::cerr << pvl.str() << std::endl;
        written = true;
      }
      catch (...) {
        // Never lose a report: fall back to the text form.
      }
    }
    if (!written) std::cerr << text << std::endl;
    std::cerr.flush();

    Clear();
    return type;
  }

  /**
   * The calling thread's list as a PVL document: one group "Error" per entry,
   * newest first, with the keywords Program, Class, Code, Message, File and
   * Line. File and Line are always there, whatever the report settings say.
   */
  Pvl iException::PvlErrors() {
    QList<Info> list;
    if (!shutDown()) {
      QReadLocker locker(p_exceptionsLock);
      if (ThreadErrors *entry = ownEntry()) list = entry->list;
    }

    Pvl errors;
    if (list.isEmpty()) return errors;
    const iString program = Application::Name();
    for (int i = list.size() - 1; i >= 0; i--) {
      const Info &info = list[i];
      PvlGroup group("Error");
      group.AddKeyword(PvlKeyword("Program", program));
      group.AddKeyword(PvlKeyword("Class", typeText(info.type)));
      group.AddKeyword(PvlKeyword("Code", iString(static_cast<int>(info.type))));
      group.AddKeyword(PvlKeyword("Message", info.message));
      group.AddKeyword(PvlKeyword("File", info.filename));
      group.AddKeyword(PvlKeyword("Line", iString(info.lineNumber)));
      errors.AddGroup(group);
    }
    return errors;
  }


  void iException::describe() const {
    if (p_description || shutDown()) return;
    QReadLocker locker(p_exceptionsLock);
    // The shared object serves every thread, so it keeps no text of its own.
    if (this == p_exception || this == &plainObject()) return;
    p_description = new std::string(errorsText(p_fileLine));
  }

  const char *iException::what() const throw() {
    try {
      // The shared object is handed to every thread: its text is built
      // afresh for the calling thread's list instead of being kept.
      if (shutDown()) return "";
      {
        QReadLocker locker(p_exceptionsLock);
        if (this == p_exception || this == &plainObject()) {
          static thread_local std::string s_text;
          s_text = errorsText(p_fileLine);
          return s_text.c_str();
        }
      }
      describe();
      return p_description ? p_description->c_str() : "";
    }
    catch (...) {
      return "";
    }
  }

  bool iException::IsPvlFormat() const {
    return p_pvlFormat;
  }

  std::string iException::enumString(errType type) const {
    return typeText(type);
  }

  iException::errType iException::enumString(const std::string &type) const {
    for (const TypeText &t : c_typeTexts) {
      if (type == t.text) return t.type;
    }
    return static_cast<errType>(0);
  }

  iException::Info iException::createStackTrace() {
    Info info;
    info.type = static_cast<errType>(0);
    info.lineNumber = 0;
    return info;
  }
}
