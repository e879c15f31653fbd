#include "ModelPlugin.h"

#include "Filename.h"
#include "iException.h"
#include "Plugin.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Orva {

  /**
   * The group "Algorithm" of the object of that name directly in the
   * document: the object's own group, else the first one found breadth-first
   * in the objects nested in it. The lookups' PVL errors propagate.
   */
  PvlGroup &ModelPlugin::AlgorithmGroup(Pvl &pvl, std::string const &object) {
    return pvl.FindObject(object).FindGroup("Algorithm", Pvl::Traverse);
  }

  /**
   * The model name: the first value of nameKeyword in the object's group
   * "Algorithm", else of Name. Neither present is a user error located at
   * source.
   */
  std::string ModelPlugin::AlgorithmName(Pvl &pvl, std::string const &object,
                                         std::string const &nameKeyword, char const *source) {
    PvlGroup &algorithm = AlgorithmGroup(pvl, object);
    if (algorithm.HasKeyword(nameKeyword)) return algorithm.FindKeyword(nameKeyword)[0];
    if (algorithm.HasKeyword("Name")) return algorithm.FindKeyword("Name")[0];
    throw iException::Message(iException::UserError, "Keyword [Name] or keyword [" +
                              nameKeyword + "] must exist in [Group = Algorithm]", source,
                              __LINE__);
  }

  /**
   * The routine that the plug-in table of that file name gives for a model
   * name. The table is read from the working directory when a file of that
   * name exists there, else from $ZEZUZODU/lib/, never from both.
   */
  void *ModelPlugin::Routine(std::string const &table, std::string const &name) {
    Plugin plugin;
    Filename local(table);
    if (local.Exists()) {
      plugin.Read(local.Expanded());
    }
    else {
      plugin.Read(Filename("$ZEZUZODU/lib/" + table).Expanded());
    }
    return plugin.GetPlugin(name);
  }


  ModelPlugin::RunTable::RunTable(Plugin &table, std::string const &file)
      : m_table(table), m_file(file), m_read(false) {
  }


  Plugin const &ModelPlugin::RunTable::Table() {
    if (!m_read.load(std::memory_order_acquire)) {
      std::lock_guard<std::mutex> guard(m_lock);
      if (!m_read.load(std::memory_order_relaxed)) {
        // Read aside, so that the table is either whole or untouched.
        Plugin read;
        Filename local(m_file);
        if (local.Exists()) read.Read(local.Expanded());
        Filename installed("$ZEZUZODU/lib/" + m_file);
        if (installed.Exists()) read.Read(installed.Expanded());
        if (read.FileName().empty()) {
          static Plugin const none;
          return none;
        }
        m_table = read;
        m_read.store(true, std::memory_order_release);
      }
    }
    return m_table;
  }
}
