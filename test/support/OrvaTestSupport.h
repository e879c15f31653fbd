#ifndef OrvaTestSupport_h
#define OrvaTestSupport_h

#include <string>

namespace OrvaTest {

  //! The test installation tree that ZEZUZODU names while tests run.
  std::string testTree();

  //! The root of the source tree (for fixtures committed beside the tests).
  std::string sourceDir();

  //! The build's directory of test plug-in variants (local/, empty/).
  std::string pluginDir();

  //! The directory of the built library.
  std::string libraryDir();

  /**
   * Changes the working directory for the lifetime of the object and changes it
   * back afterwards.
   */
  class WorkingDirectory {
    public:
      explicit WorkingDirectory(std::string const &path);
      ~WorkingDirectory();
      WorkingDirectory(WorkingDirectory const&) = delete;
      WorkingDirectory &operator=(WorkingDirectory const&) = delete;
    private:
      std::string m_previous;
  };

  //! Copies a file, replacing the target.
  void copyFile(std::string const &from, std::string const &to);

  //! The temporary home directory of the running test program.
  std::string homeDir();

  /**
   * A directory that exists for the lifetime of the object and is removed with
   * everything in it afterwards.
   */
  class TempDir {
    public:
      TempDir();
      ~TempDir();
      TempDir(TempDir const&) = delete;
      TempDir &operator=(TempDir const&) = delete;

      std::string const &path() const { return m_path; }
      //! The path of a file inside the directory.
      std::string file(std::string const &name) const { return m_path + "/" + name; }

    private:
      std::string m_path;
  };

  //! Writes text to a file, replacing it.
  void writeFile(std::string const &path, std::string const &text);

  //! Reads a whole file as bytes.
  std::string readFile(std::string const &path);
}

#endif
