/*
 * Exercises the per-thread error list through the public calls of iException: recording, text and
 * PVL output, reporting, clearing, use from several threads and the state after Shutdown. Most
 * tests record entries with Message and compare the whole text of Errors, so order and wording
 * both count. The report flags are fixed when the first Message of a process makes the shared
 * object, so tests of the preferences cannot run in this process. For those, iExceptionSettings
 * starts this same program again with ORVA_SETTINGS_CASE set, and iExceptionSettingsChild does the
 * checking there.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QThread>

#include "iException.h"
#include "iString.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"

using namespace Orva;

namespace {
  //! Records a conversion failure wrapped by a caller, and throws.
  void failWrapped() {
    try {
      iString("abc").ToDouble();
    }
    catch (iException &e) {
      // The failed conversion has already put its own entry on the list, so this one is added
      // after it and becomes the newest. The throw copies the shared object that Message returns;
      // the entries stay in the thread's list.
      throw iException::Message(iException::UserError, "Caller could not go on",
                                "Caller", 12);
    }
  }
}

TEST(iExceptionList, NewestFirstAndClear) {
  iException::Message(iException::ParseError, "inner", "A", 1);
  // The reference carries no entry of its own. Type() looks up the newest entry of the calling
  // thread's list, which is why the same e gives UserError here and 0 after Clear.
  iException &e = iException::Message(iException::UserError, "outer", "B", 2);
  EXPECT_EQ(iException::Errors(), "**USER ERROR** outer\n**PARSE ERROR** inner");
  EXPECT_EQ(e.Type(), iException::UserError);

  iException::Clear();
  EXPECT_EQ(e.Type(), 0);
  EXPECT_EQ(iException::Errors(), "");
}

TEST(iExceptionList, EmptyListBehaviour) {
  iException::Clear();
  EXPECT_EQ(iException::Errors(), "");
  testing::internal::CaptureStderr();
  // With no entries the text is empty and the type stays 0, but Report still ends its output with
  // a line break.
  EXPECT_EQ(iException::Report(true), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n");
}

TEST(iExceptionList, WrappedConversionFailure) {
  try {
    failWrapped();
    FAIL() << "no error raised";
  }
  catch (iException &e) {
    EXPECT_EQ(e.Type(), iException::UserError);
    EXPECT_EQ(iException::Errors(),
              "**USER ERROR** Caller could not go on\n"
              "**PARSE ERROR** Cannot convert [abc] to a double");
  }
}

TEST(iExceptionList, AnyCodeIsAccepted) {
  // Message stores any code unchecked, and codes missing from the text table print as UNKNOWN
  // ERROR. The null file name is stored as an empty string; building a std::string from the null
  // pointer directly would be undefined.
  iException &e = iException::Message(static_cast<iException::errType>(1000), "odd",
                                      nullptr, -3);
  EXPECT_EQ(e.Type(), 1000);
  EXPECT_EQ(iException::Errors(), "**UNKNOWN ERROR** odd");
  // 4 lies in the gap between PvlError, 3, and IoError, 5, so it has no text either.
  iException::Message(static_cast<iException::errType>(4), "four", "F", 4);
  EXPECT_EQ(e.Type(), 4);
  EXPECT_EQ(iException::Errors(), "**UNKNOWN ERROR** four\n**UNKNOWN ERROR** odd");
}

TEST(iExceptionWhat, KeptAtFirstUse) {
  try {
    try {
      throw iException::Message(iException::IoError, "first", "X", 10);
    }
    catch (iException &) {
      // Recorded after the throw, yet it shows up in what() below: the thrown copy holds no text
      // until what() is first called, and then takes the whole list as it stands.
      iException::Message(iException::ProgrammerError, "second", "Y", 20);
      throw;
    }
  }
  catch (iException &e) {
    const std::string expected = "**PROGRAMMER ERROR** second\n**I/O ERROR** first";
    EXPECT_EQ(std::string(e.what()), expected);
    // The caught object is a copy, not the shared object, so describe() has stored its text and
    // emptying the list no longer changes it.
    iException::Clear();
    EXPECT_EQ(std::string(e.what()), expected);

    // A copy builds its text from the list when it is first needed.
    iException copy(e);
    // The copy constructor does not take over the kept text. The list is empty by now, so the copy
    // builds and keeps an empty string, which only the assignment below gets rid of.
    EXPECT_EQ(std::string(copy.what()), "");

    // Assignment drops the kept text.
    iException::Message(iException::MathError, "third", "Z", 30);
    copy = e;
    EXPECT_EQ(std::string(copy.what()), "**MATH ERROR** third");
    iException const &self = copy;
    // Self-assignment returns at once and keeps the stored text. Going through a const reference
    // makes it less obvious to the compiler, which may warn about a plain copy = copy.
    copy = self;
    EXPECT_EQ(std::string(copy.what()), "**MATH ERROR** third");
  }
}

TEST(iExceptionWhat, SharedObjectFollowsTheList) {
  // The object Message returns is shared; its text is never frozen.
  iException &shared = iException::Message(iException::UserError, "one", "S", 1);
  EXPECT_EQ(std::string(shared.what()), "**USER ERROR** one");
  iException::Clear();
  iException &again = iException::Message(iException::CameraError, "two", "S", 2);
  EXPECT_EQ(&shared, &again);
  EXPECT_EQ(std::string(shared.what()), "**CAMERA ERROR** two");
  // describe() returns early for the shared object. If it stored a text there, threads would see
  // each other's errors, and the last check would still find "two" after Clear.
  shared.describe();
  iException::Clear();
  EXPECT_EQ(std::string(shared.what()), "");
}

TEST(iExceptionReport, WritesClearsAndReturnsType) {
  iException::Message(iException::IoError, "cannot read", "File", 3);
  iException::Message(iException::SpiceError, "no kernels", "Spice", 4);
  testing::internal::CaptureStderr();
  int status = iException::Report(false);
  std::string written = testing::internal::GetCapturedStderr();
  // The status is the code of the newest entry, SpiceError = 10, not that of the I/O error
  // recorded first.
  EXPECT_EQ(status, 10);
  EXPECT_EQ(written, "**SPICE ERROR** no kernels\n**I/O ERROR** cannot read\n");
  EXPECT_EQ(iException::Errors(), "");

  // The argument can turn file and line off, never on.
  iException::Message(iException::Cancel, "", "App", 5);
  testing::internal::CaptureStderr();
  EXPECT_EQ(iException::Report(true), 200);
  // The blank after the closing stars is written even when the message is empty. The expected text
  // also needs FileLine to be off in the preferences of this process.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "**CANCEL** \n");
}

TEST(iExceptionTypes, EnumStrings) {
  struct Row {
    int code;
    const char *text;
  };
  const std::vector<Row> rows = {
    { 1, "USER ERROR" }, { 2, "PROGRAMMER ERROR" }, { 3, "PVL ERROR" },
    { 5, "I/O ERROR" }, { 6, "CAMERA ERROR" }, { 7, "PROJECTION ERROR" },
    { 8, "PARSE ERROR" }, { 9, "MATH ERROR" }, { 10, "SPICE ERROR" },
    { 200, "CANCEL" }, { 255, "SYSTEM ERROR" },
  };
  iException &e = iException::Message(iException::UserError, "x", "T", 1);
  for (const Row &r : rows) {
    EXPECT_EQ(e.enumString(static_cast<iException::errType>(r.code)), r.text);
    EXPECT_EQ(e.enumString(std::string(r.text)), r.code);
  }
  // These codes sit in the gaps and just past the ends of the valid ones: 4 between 3 and 5, 11
  // after 10, 199 before 200, 256 after 255.
  for (int code : { 0, 4, 11, 199, 256, -1 }) {
    EXPECT_EQ(e.enumString(static_cast<iException::errType>(code)), "UNKNOWN ERROR");
  }
  // The lookup is an exact comparison, so lower case or a trailing blank finds nothing. "UNKNOWN
  // ERROR" is only the fallback text and not a table row, so it does not convert back to a code.
  for (const char *text : { "user error", "UNKNOWN ERROR", "", "USER ERROR " }) {
    EXPECT_EQ(e.enumString(std::string(text)), 0) << text;
  }
  EXPECT_FALSE(e.IsPvlFormat());
}

TEST(iExceptionTypes, StackTraceEntryIsEmpty) {
  // The empty message matters: Message puts a trace entry at the front of the list only when its
  // message has text, so StackTrace = ON adds nothing.
  iException::Info info = iException::createStackTrace();
  EXPECT_EQ(info.message, "");
  EXPECT_EQ(info.filename, "");
}

// ------------------------------------------------------------------ threads

TEST(iExceptionThreads, ListsArePerThread) {
  iException::Message(iException::UserError, "main thread", "M", 1);

  std::string seenInThread;
  int typeInThread = -1;
  std::thread worker([&]() {
    seenInThread = iException::Errors();
    iException::Message(iException::MathError, "worker", "W", 2);
    // Message hands this thread the same shared object as the main thread, but Type() reads the
    // worker's own list and so gives PvlError, not the main thread's UserError.
    typeInThread = iException::Message(iException::PvlError, "worker 2", "W", 3).Type();
    iException::Clear();
  });
  // The join must come before the checks, as it is what makes the worker's writes to the two plain
  // variables visible here.
  worker.join();

  EXPECT_EQ(seenInThread, "");
  EXPECT_EQ(typeInThread, iException::PvlError);
  EXPECT_EQ(iException::Errors(), "**USER ERROR** main thread");

  // Clearing in the main thread leaves another thread's list alone.
  std::atomic<int> stage(0);
  std::string workerAfter;
  std::thread keeper([&]() {
    iException::Message(iException::IoError, "kept", "K", 4);
    // The two stages keep both lists alive at once: the worker records, reports stage 1 and waits,
    // the main thread clears its own list, and only at stage 2 does the worker look at its list
    // again.
    stage = 1;
    while (stage != 2) std::this_thread::yield();
    workerAfter = iException::Errors();
  });
  while (stage != 1) std::this_thread::yield();
  iException::Clear();
  stage = 2;
  keeper.join();
  EXPECT_EQ(workerAfter, "**I/O ERROR** kept");
  EXPECT_EQ(iException::Errors(), "");
}

TEST(iExceptionThreads, EndedThreadLeavesNothingForItsSuccessor) {
  // Threads that end without clearing their lists, one after another. The
  // thread objects Qt makes for plain threads are freed when they end, so a
  // new thread usually gets the address (the list's key) of an ended one.
  for (int round = 0; round < 40; round++) {
    std::string before;
    std::thread plain([&]() {
      // This must be read before the thread records anything. It stays empty for two reasons: the
      // marker of an ended thread drops its list, and an entry found under a reused key is ignored
      // unless its owner number matches the running thread.
      before = iException::Errors();
      iException::Message(iException::IoError, "left behind", "P", 2);
    });
    plain.join();
    EXPECT_EQ(before, "") << "round " << round;
  }

  for (int round = 0; round < 20; round++) {
    std::string before;
    // Here the QThread object, and with it the key, belongs to the test. It outlives the running
    // thread and is freed by the delete below, after which a later round may get the same address.
    QThread *thread = QThread::create([&]() {
      before = iException::Errors();
      iException::Message(iException::UserError, "left behind", "T", 1);
    });
    thread->start();
    ASSERT_TRUE(thread->wait(10000));
    delete thread;
    EXPECT_EQ(before, "") << "round " << round;
  }
}

TEST(iExceptionThreads, ConcurrentRecording) {
  const int threads = 8;
  const int perThread = 200;
  std::vector<std::thread> workers;
  std::vector<iException *> objects(threads, nullptr);
  // One byte per thread: the bits of a std::vector<bool> share words, and
  // threads setting their own bits at once would race.
  std::vector<char> ok(threads, 0);
  // Holds the workers back until all of them have been created, so that their first calls to
  // Message overlap as far as possible.
  std::atomic<bool> go(false);
  for (int t = 0; t < threads; t++) {
    // t is captured by value because the loop changes it while the workers run; everything else is
    // shared by reference.
    workers.emplace_back([&, t]() {
      while (!go) std::this_thread::yield();
      bool good = true;
      for (int i = 0; i < perThread; i++) {
        iException &e = iException::Message(iException::UserError, std::to_string(t), "C", i);
        objects[t] = &e;
        // True at i = 49, 99, 149 and 199. The Clear at the end of the block empties the list, so
        // each check sees exactly the 50 entries added since the last one.
        if (i % 50 == 49) {
          std::string text = iException::Errors();
          // Only this thread's own messages, 50 of them.
          std::string line = "**USER ERROR** " + std::to_string(t);
          size_t lines = 0;
          size_t pos = 0;
          // The last line has no line break after it, so its end is set to the text size, pos
          // becomes size + 1 and the loop stops. An empty text would count as one line and fail
          // the comparison.
          while (pos <= text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            if (text.substr(pos, end - pos) != line) good = false;
            lines++;
            pos = end + 1;
          }
          if (lines != 50) good = false;
          iException::Clear();
        }
      }
      // gtest checks are left to the main thread; a worker only stores its verdict. The last Clear
      // falls at i = 199, so the list has to be empty here.
      ok[t] = good && iException::Errors().empty();
    });
  }
  go = true;
  for (std::thread &w : workers) w.join();
  for (int t = 0; t < threads; t++) {
    EXPECT_TRUE(ok[t]) << "thread " << t;
    // Threads racing on the first Message may each build a candidate, but only one is installed
    // under the write lock and the others are deleted, so every thread ends up with the same
    // address.
    EXPECT_EQ(objects[t], objects[0]);
  }
}

// ------------------------------------------------------ PVL form and settings

namespace settings {
  //! The PVL text of a document as the writers give it.
  std::string pvlText(Pvl &pvl) {
    std::ostringstream os;
    os << pvl;
    return os.str();
  }

  //! The path of this test program.
  std::string self() {
    char path[4096];
    // readlink adds no terminating zero, so one byte of the buffer is held back for it. The link
    // is read in this process, since inside the popen shell it would name another program.
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return "";
    path[n] = '\0';
    return path;
  }

  struct Run {
    int status;
    std::string output;
  };

  /**
   * Runs one case of iExceptionSettingsChild in a process of its own, where
   * the first Message of the process reads the preferences the case sets up.
   * A child that hangs is stopped after 60 seconds.
   */
  Run runChild(std::string const &name) {
    // The variable is set for the child alone. The quotes keep a path with blanks in one piece,
    // and 2>&1 brings the child's standard error into the output that a failing check prints.
    std::string command = "ORVA_SETTINGS_CASE=" + name + " timeout 60 '" + self() +
                          "' --gtest_filter=iExceptionSettingsChild.Case 2>&1";
    Run run = { -1, "" };
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.output.append(buffer, n);
    int status = ::pclose(pipe);
    // pclose gives a wait status, not an exit code, so it has to be unpacked. A child ended by a
    // signal counts as -1, the same as a pipe that could not be opened.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  std::string homePreferences() {
    // An existing directory makes mkdir fail, which changes nothing here.
    std::string dir = OrvaTest::homeDir() + "/.Orva";
    ::mkdir(dir.c_str(), 0755);
    return dir + "/OrvaPreferences";
  }
}

TEST(iExceptionPvl, OneGroupPerEntryNewestFirst) {
  iException::Message(iException::ParseError, "inner", "Inner", 11);
  iException::Message(static_cast<iException::errType>(1000), "two words", "Outer", 22);
  Pvl errors = iException::PvlErrors();
  // Checked with ASSERT because the loop below indexes groups 0 and 1.
  ASSERT_EQ(errors.Groups(), 2);
  EXPECT_EQ(errors.Keywords(), 0);
  EXPECT_EQ(errors.Objects(), 0);

  struct Expect {
    const char *keyword;
    const char *first;
    const char *second;
  };
  const std::vector<Expect> rows = {
    { "Program", "Unknown", "Unknown" },
    { "Class", "UNKNOWN ERROR", "PARSE ERROR" },
    { "Code", "1000", "8" },
    { "Message", "two words", "inner" },
    { "File", "Outer", "Inner" },
    { "Line", "22", "11" },
  };
  for (int g = 0; g < 2; g++) {
    PvlGroup const &group = errors.Group(g);
    EXPECT_EQ(group.Name(), "Error");
    ASSERT_EQ(group.Keywords(), 6);
    for (size_t k = 0; k < rows.size(); k++) {
      EXPECT_EQ(group[k].Name(), rows[k].keyword);
      ASSERT_EQ(group[k].Size(), 1);
      // Group 0 is the newest entry, so "first" holds the values of the entry recorded last. File
      // and Line are present even though the text form further down leaves them out.
      EXPECT_EQ(group[k][0], g == 0 ? rows[k].first : rows[k].second);
      EXPECT_EQ(group[k].Unit(0), "");
    }
  }
  // The list is only read.
  EXPECT_EQ(iException::Errors(), "**UNKNOWN ERROR** two words\n**PARSE ERROR** inner");

  iException::Clear();
  Pvl none = iException::PvlErrors();
  EXPECT_EQ(none.Groups(), 0);
  EXPECT_EQ(settings::pvlText(none), "End");
}

TEST(iExceptionPvl, OtherThreadsListsStayOut) {
  iException::Message(iException::UserError, "main", "M", 1);
  // Starts at -1 so that the 0 expected below can only come from the worker. That thread has
  // recorded nothing, so it has no list at all and gets an empty document.
  int groups = -1;
  std::thread worker([&]() { groups = iException::PvlErrors().Groups(); });
  worker.join();
  EXPECT_EQ(groups, 0);
  EXPECT_EQ(iException::PvlErrors().Groups(), 1);
}

/**
 * Not a test of its own: the body of one case of the report settings, run
 * by iExceptionSettings in a new process (ORVA_SETTINGS_CASE names it).
 */
TEST(iExceptionSettingsChild, Case) {
  const char *which = std::getenv("ORVA_SETTINGS_CASE");
  if (!which) GTEST_SKIP() << "runs only in a process of its own";
  const std::string name = which;
  const std::string prefs = settings::homePreferences();

  // Lower-case "on" works because values are put in upper case before they are compared.
  // "Standard" is not "PVL", so reports stay in text form.
  if (name == "fileline") {
    OrvaTest::writeFile(prefs, "Group = ErrorFacility\n  FileLine = on\n  Format = Standard\n"
                               "  StackTrace = ON\nEnd_Group\n");
    iException &e = iException::Message(iException::UserError, "one", "Src", 7);
    EXPECT_FALSE(e.IsPvlFormat());
    // StackTrace adds no entry of its own.
    EXPECT_EQ(iException::Errors(), "**USER ERROR** one in Src at 7");
    testing::internal::CaptureStderr();
    // FileLine is on, but the argument is combined with it by a logical and, so false drops " in
    // Src at 7" from this report. The flag itself is untouched, and the next report shows the
    // source again.
    EXPECT_EQ(iException::Report(false), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "**USER ERROR** one\n");
    iException::Message(iException::IoError, "two", "Dst", 8);
    testing::internal::CaptureStderr();
    EXPECT_EQ(iException::Report(true), 5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "**I/O ERROR** two in Dst at 8\n");
    // Later changes of the preferences do not reach the flags.
    Preference::Preferences().FindGroup("ErrorFacility").FindKeyword("FileLine") = iString("Off");
    // Message reads the preferences again on this call, but the shared object already exists, so
    // no new one is built from them and its FileLine flag stays on.
    iException::Message(iException::IoError, "three", "Dst", 9);
    EXPECT_EQ(iException::Errors(), "**I/O ERROR** three in Dst at 9");
  }
  else if (name == "pvl") {
    OrvaTest::writeFile(prefs, "Group = ErrorFacility\n  Format = pvl\nEnd_Group\n");
    iException::Message(iException::ParseError, "inner", "A", 1);
    iException &e = iException::Message(iException::UserError, "outer text", "B", 2);
    EXPECT_TRUE(e.IsPvlFormat());
    testing::internal::CaptureStderr();
    // The false argument affects only the text form: the PVL groups below still carry File and
    // Line. The returned 1 is the code of the newest entry, UserError.
    EXPECT_EQ(iException::Report(false), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Group = Error\n"
              "  Program = Unknown\n"
              "  Class   = \"USER ERROR\"\n"
              "  Code    = 1\n"
              "  Message = \"outer text\"\n"
              "  File    = B\n"
              "  Line    = 2\n"
              "End_Group\n"
              "\n"
              "Group = Error\n"
              "  Program = Unknown\n"
              "  Class   = \"PARSE ERROR\"\n"
              "  Code    = 8\n"
              "  Message = inner\n"
              "  File    = A\n"
              "  Line    = 1\n"
              "End_Group\n"
              "End\n");
    EXPECT_EQ(iException::Errors(), "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(iException::Report(true), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "End\n");
  }
  else if (name == "unreadable") {
    // Reading the user's preference file fails inside the first Message.
    OrvaTest::writeFile(prefs, "Group = ErrorFacility\n  Format = (PVL\nEnd_Group\nEnd_Object\n");
    // readSettings catches whatever the loading throws and leaves the flags off. It also clears
    // entries the loading recorded, as this thread had no list before, so "first" stands alone.
    iException &e = iException::Message(iException::UserError, "first", "F", 1);
    EXPECT_FALSE(e.IsPvlFormat());
    EXPECT_EQ(iException::Errors(), "**USER ERROR** first");
    // This time the thread has a list when the settings are read. It is saved first and put back
    // afterwards, so "first" survives.
    iException::Message(iException::MathError, "second", "F", 2);
    EXPECT_EQ(iException::Errors(), "**MATH ERROR** second\n**USER ERROR** first");
  }
  else if (name == "nogroup") {
    // Deleted from the preferences in memory before the first Message, so the reading finds no
    // such group and returns with the flags off.
    Preference::Preferences().DeleteGroup("ErrorFacility");
    iException &e = iException::Message(iException::UserError, "first", "F", 1);
    EXPECT_FALSE(e.IsPvlFormat());
    EXPECT_EQ(iException::Errors(), "**USER ERROR** first");
  }
  else if (name == "emptykeyword") {
    OrvaTest::writeFile(prefs, "Group = ErrorFacility\n  FileLine = ()\n  Format = PVL\n"
                               "  StackTrace = ()\nEnd_Group\n");
    // A keyword without values counts as off, and its size is checked before its first value is
    // read. Format = PVL still takes effect, which shows that the group itself was found.
    iException &e = iException::Message(iException::UserError, "first", "F", 1);
    EXPECT_TRUE(e.IsPvlFormat());
    EXPECT_EQ(iException::Errors(), "**USER ERROR** first");
  }
  else {
    FAIL() << "unknown case " << name;
  }
}

TEST(iExceptionSettings, ReadOnceFromTheErrorFacilityGroup) {
  for (const char *name : { "fileline", "pvl", "unreadable", "nogroup", "emptykeyword" }) {
    settings::Run run = settings::runChild(name);
    EXPECT_EQ(run.status, 0) << name << ":\n" << run.output;
    // Exit status 0 is not enough, because a run that skips its test or matches none also ends
    // with 0. This line proves that the case really ran and passed.
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test."), std::string::npos)
        << name << ":\n" << run.output;
  }
}


TEST(iExceptionLifecycle, AfterShutdownNothingIsRecorded) {
  iException::Message(iException::UserError, "before", "L", 1);
  // Shutdown cannot be undone, as nothing resets its flag: whatever runs later in this process
  // records no errors. GoogleTest by default runs whole suites in order of first appearance, so
  // the iExceptionList test below still comes before this one.
  iException::Shutdown();
  // With the shared object deleted, Message returns the plain object, which is never destroyed, so
  // e can still be used.
  iException &e = iException::Message(iException::UserError, "after", "L", 2);
  EXPECT_EQ(e.Type(), 0);
  EXPECT_EQ(iException::Errors(), "");
  EXPECT_EQ(std::string(e.what()), "");
  iException::Clear();
  testing::internal::CaptureStderr();
  EXPECT_EQ(iException::Report(true), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n");
  // A second call finds both pointers null and deletes nothing. This happens outside tests too,
  // since the first Message also registers Shutdown to run at exit.
  iException::Shutdown();
}

TEST(iExceptionList, ClearNewerThanKeepsTheOlderEntries) {
  Orva::iException::Clear();
  EXPECT_EQ(0, Orva::iException::Count());
  Orva::iException::Message(Orva::iException::UserError, "first", "test", 1);
  int mark = Orva::iException::Count();
  Orva::iException::Message(Orva::iException::IoError, "second", "test", 2);
  Orva::iException::Message(Orva::iException::PvlError, "third", "test", 3);
  EXPECT_EQ(3, Orva::iException::Count());
  Orva::iException::ClearNewerThan(mark);
  EXPECT_EQ("**USER ERROR** first", Orva::iException::Errors());
  Orva::iException::ClearNewerThan(5);
  EXPECT_EQ(1, Orva::iException::Count());
  Orva::iException::ClearNewerThan(-1);
  EXPECT_EQ(0, Orva::iException::Count());
}
