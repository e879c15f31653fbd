#ifndef ModelPlugin_h
#define ModelPlugin_h

#include <atomic>
#include <mutex>
#include <string>

namespace Orva {
  class Plugin;
  class Pvl;
  class PvlGroup;

  /**
   * What the model factories share: the group "Algorithm" of a model's object
   * in a description, the model name read from it, and the routine of a
   * plug-in table found by that name.
   */
  class ModelPlugin {
    public:
      static PvlGroup &AlgorithmGroup(Pvl &pvl, std::string const &object);

      static std::string AlgorithmName(Pvl &pvl, std::string const &object,
                                       std::string const &nameKeyword, char const *source);

      static void *Routine(std::string const &table, std::string const &name);

      /**
       * A plug-in table kept for the whole run: the file of its name in the
       * working directory, then the one under $ZEZUZODU/lib/, read into one
       * table (the working directory's groups first, so they win lookups).
       * Table() reads the files on the first call that finds either, under a
       * lock, and publishes the table only once it is whole: threads that
       * call at once wait for that one read, and every caller then reads the
       * table through the const reference, which nothing changes again.
       * While neither file exists, Table() gives an empty table and the next
       * call looks again; a file that fails to read leaves the table unread.
       */
      class RunTable {
        public:
          RunTable(Plugin &table, std::string const &file);
          RunTable(RunTable const &) = delete;
          RunTable &operator=(RunTable const &) = delete;

          Plugin const &Table();

        private:
          Plugin &m_table;           //!< Filled once, then only read.
          std::string m_file;        //!< The table's file name, such as "Camera.plugin".
          std::mutex m_lock;         //!< Held while the files are read.
          std::atomic<bool> m_read;  //!< Set once m_table is whole.
      };
  };
}

#endif
