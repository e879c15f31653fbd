#ifndef CollectorMap_h
#define CollectorMap_h

#include <map>
#include <string>
#include <utility>

#include "DefaultCopy.h"
#include "iException.h"
#include "iString.h"
#include "NoCaseStringCompare.h"
#include "NoopRemoval.h"
#include "SimpleCompare.h"

namespace Orva {

  /**
   * An ordered keyed collection over a standard multimap.
   *
   * Three policies, each a class template of one type argument, choose the
   * key ordering (ComparePolicy on K: a call operator returning true when a
   * orders before b), the treatment of a value just before the collection
   * lets go of it (RemovalPolicy on T: destroy(T&)) and the way a given
   * value is turned into the stored one (CopyPolicy on T: copy(T const&)).
   *
   * In Unique mode adding a key first removes every entry with an equivalent
   * key, so the stored key is always the one given last. In Duplicates mode
   * equivalent keys sit side by side in insertion order.
   *
   * Positional access walks from the first entry in key order, so it costs up
   * to the size of the collection per call.
   */
  template <typename K, typename T,
            template <typename> class ComparePolicy = SimpleCompare,
            template <typename> class RemovalPolicy = NoopRemoval,
            template <typename> class CopyPolicy = DefaultCopy>
  class CollectorMap : public RemovalPolicy<T>, public CopyPolicy<T> {
    public:
      //! Whether equivalent keys may be held more than once.
      enum KeyMode {
        Unique = 0,     //!< one entry per key; adding replaces
        Duplicates = 1  //!< adding never removes
      };

      typedef std::multimap<K, T, ComparePolicy<K> > CollectorList;

      //! An empty collection with unique keys.
      CollectorMap() : m_keyPolicy(Unique) {
      }

      //! An empty collection in the given key mode.
      explicit CollectorMap(KeyMode keyMode) : m_keyPolicy(keyMode) {
      }

      //! The same key mode and a copy (copy policy) of every entry, in order.
      CollectorMap(CollectorMap const &other)
          : RemovalPolicy<T>(other), CopyPolicy<T>(other),
            m_keyPolicy(other.m_keyPolicy) {
        copyEntries(other);
      }

      //! Lets go of every own entry, then takes the other's mode and entries.
      CollectorMap &operator=(CollectorMap const &other) {
        if (this != &other) {
          selfDestruct();
          m_keyPolicy = other.m_keyPolicy;
          copyEntries(other);
        }
        return *this;
      }

      //! Applies the removal policy to every entry in order.
      virtual ~CollectorMap() {
        selfDestruct();
      }

      //! The number of entries.
      int size() const {
        return static_cast<int>(m_list.size());
      }

      //! True when an entry with a key equivalent to key exists.
      bool exists(K const &key) const {
        return m_list.find(key) != m_list.end();
      }

      //! The value of the first entry with a key equivalent to key.
      T &get(K const &key) {
        return firstOf(key)->second;
      }

      //! The value of the first entry with a key equivalent to key.
      T const &get(K const &key) const {
        return firstOf(key)->second;
      }

      //! The value of the entry at position index in key order.
      T &value(int index) {
        return at(index, "Requested index (")->second;
      }

      //! The value of the entry at position index in key order.
      T const &value(int index) const {
        return at(index, "Requested index (")->second;
      }

      //! The key of the entry at position index in key order.
      K const &key(int index) const {
        return at(index, "Requested key index (")->first;
      }

      /**
       * Stores an entry after any entries with an equivalent key; in Unique
       * mode those entries are removed first.
       */
      void add(K const &key, T const &value) {
        // Copy both first: either may refer into an entry about to be removed.
        std::pair<K, T> entry(key, this->copy(value));
        if (m_keyPolicy == Unique) {
          remove(entry.first);
        }
        m_list.insert(std::move(entry));
      }

      //! Removes every entry with a key equivalent to key; absent is no error.
      void remove(K const &key) {
        std::pair<typename CollectorList::iterator, typename CollectorList::iterator>
            range = m_list.equal_range(key);
        for (typename CollectorList::iterator it = range.first; it != range.second; ++it) {
          this->destroy(it->second);
        }
        m_list.erase(range.first, range.second);
      }

    private:
      void copyEntries(CollectorMap const &other) {
        for (typename CollectorList::const_iterator it = other.m_list.begin();
             it != other.m_list.end(); ++it) {
          m_list.insert(m_list.end(), std::make_pair(it->first, this->copy(it->second)));
        }
      }

      void selfDestruct() {
        for (typename CollectorList::iterator it = m_list.begin(); it != m_list.end(); ++it) {
          this->destroy(it->second);
        }
        m_list.clear();
      }

      typename CollectorList::const_iterator firstOf(K const &key) const {
        typename CollectorList::const_iterator it = m_list.lower_bound(key);
        if (it == m_list.end() || m_list.key_comp()(key, it->first)) {
          throw iException::Message(iException::ProgrammerError,
                                    "Requested value does not exist!",
                                    "CollectorMap", __LINE__);
        }
        return it;
      }

      typename CollectorList::iterator firstOf(K const &key) {
        typename CollectorList::iterator it = m_list.lower_bound(key);
        if (it == m_list.end() || m_list.key_comp()(key, it->first)) {
          throw iException::Message(iException::ProgrammerError,
                                    "Requested value does not exist!",
                                    "CollectorMap", __LINE__);
        }
        return it;
      }

      typename CollectorList::const_iterator at(int index, char const *what) const {
        checkIndex(index, what);
        typename CollectorList::const_iterator it = m_list.begin();
        for (int i = 0; i < index; i++) ++it;
        return it;
      }

      typename CollectorList::iterator at(int index, char const *what) {
        checkIndex(index, what);
        typename CollectorList::iterator it = m_list.begin();
        for (int i = 0; i < index; i++) ++it;
        return it;
      }

      void checkIndex(int index, char const *what) const {
        if (index < 0 || index >= size()) {
          throw iException::Message(iException::ProgrammerError,
                                    std::string(what) + iString(index) + ") out of range\n",
                                    "CollectorMap", __LINE__);
        }
      }

      KeyMode m_keyPolicy;    //!< Unique or Duplicates
      CollectorList m_list;   //!< the entries in key order
  };
}

#endif
