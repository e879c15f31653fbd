#ifndef Filename_h
#define Filename_h

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "iString.h"

class QString;
class QStringList;

namespace Orva {

  /**
   * A file name as written by a user, a parameter or a label, together with its
   * expanded form.
   *
   * The written name is kept unchanged (it may hold "$" variables and attribute
   * text after a "+"); beside it the expanded name has the attributes removed and
   * every "$" variable replaced by its value from the DataDirectory preference
   * group or, failing that, from the process environment. All queries and file
   * operations work on the expanded name; only OriginalPath() looks at the
   * written one.
   *
   * A run of "?" in the file name is a version sequence, which HighestVersion()
   * and NewVersion() resolve against the files of the directory. Temporary()
   * creates a new, empty file under a unique name.
   */
  class Filename {
    public:
      Filename();
      Filename(iString const &name);
      Filename(iString const &prefix, iString const &extension);

      Filename &operator=(iString const &name);
      Filename &operator=(char const *name);

      iString Expanded() const;
      iString Path() const;
      iString Name() const;
      iString Extension() const;
      iString Basename() const;
      iString OriginalPath() const;
      bool Exists() const;

      void AddExtension(iString const &extension);
      void RemoveExtension();
      void HighestVersion();
      void NewVersion();
      void Temporary(iString const &prefix, iString const &extension);

      void MakeDirectory();
      void CheckVersion() const;

      iString Expand(iString const &text) const;
      void AddUnsetVariableError() const;

      // A path as Qt names it, and back: the bytes of the name reach the
      // file system unchanged wherever a path crosses into or out of Qt.
      static QString ToQt(std::string const &path);
      static std::string ToStd(QString const &path);
      static QStringList ToQt(std::vector<std::string> const &paths);
      static bool QtCanName(std::string const &path);

    private:
      //! The parts of a version sequence found in the file name.
      struct VersionPattern {
        iString prefix;
        iString suffix;
        int width;
      };

      VersionPattern checkVersion() const;
      bool scanVersions(VersionPattern const &pattern, long long initial,
                        long long &best, iString &bestText) const;

      iString p_original;  //!< The name exactly as written.
      iString p_expanded;  //!< The expanded name the queries work on.
  };

  bool SameFile(std::string const &a, std::string const &b);
  int CreateFileBeside(std::string const &target, unsigned mode, std::string &name);
  bool ReplaceableBeside(std::string const &real);
  int CreateReplacementBeside(std::string const &target, std::string &real, std::string &temp);

  //! How a replacement of a file whole ended.
  enum class FileReplacement {
    Written,     //!< the file holds the new contents
    NotOpened,   //!< the file could not be opened or created for writing; it is unchanged
    NotWritten   //!< the new contents could not be written whole; the file is unchanged
  };

  FileReplacement ReplaceFileWhole(std::string const &target,
                                   std::function<bool(int fd, bool replacing)> const &writeNew,
                                   std::function<std::string()> const &wholeContents);
  FileReplacement ReplaceFileWhole(std::string const &target, std::string const &contents);

  std::string OpenToReplace(std::ofstream &stream, std::string const &target);
  std::string OpenToReplace(std::fstream &stream, std::string const &target);
  bool FinishReplacing(std::ofstream &stream, std::string const &opened,
                       std::string const &target);
  bool FinishReplacing(std::fstream &stream, std::string const &opened,
                       std::string const &target);
  void AbandonReplacing(std::ofstream &stream, std::string const &opened,
                        std::string const &target);
  void AbandonReplacing(std::fstream &stream, std::string const &opened,
                        std::string const &target);
  bool MoveIntoPlace(std::string const &opened, std::string const &target);

  void RefuseAttributes(std::string const &name);
}


#endif
