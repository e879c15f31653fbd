#ifndef ControlMeasureTable_h
#define ControlMeasureTable_h

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QString>

namespace Orva {
  class ControlMeasure;

  /**
   * The measures of a control point by cube serial number, held as one
   * vector sorted by serial number. A point has few measures, so a search
   * of the vector is cheap, and the table costs one allocation per point
   * instead of one per measure. Iteration visits the measures in ascending
   * serial number order (QString's operator<), the order the point's copies,
   * residual errors and listings rely on.
   */
  class ControlMeasureTable {
    public:
      typedef std::pair<QString, ControlMeasure *> Entry;

      //! Walks the table in serial number order; dereferences to the measure.
      class const_iterator {
        public:
          explicit const_iterator(std::vector<Entry>::const_iterator at) : at(at) {}
          ControlMeasure *operator*() const { return at->second; }
          QString const &key() const { return at->first; }
          ControlMeasure *value() const { return at->second; }
          const_iterator &operator++() { ++at; return *this; }
          bool operator==(const_iterator const &other) const { return at == other.at; }
          bool operator!=(const_iterator const &other) const { return at != other.at; }

        private:
          std::vector<Entry>::const_iterator at;
      };

      int size() const { return static_cast<int>(entries.size()); }
      bool isEmpty() const { return entries.empty(); }
      void reserve(int count) { entries.reserve(static_cast<size_t>(count)); }
      void clear() { entries.clear(); }

      /**
       * The place of the serial number's measure; a missing serial number is
       * entered first with a null measure. The reference holds until the
       * table next changes.
       */
      ControlMeasure *&operator[](QString const &serial) {
        std::vector<Entry>::iterator at = find(serial);
        if (at == entries.end() || at->first != serial) {
          at = entries.insert(at, Entry(serial, nullptr));
        }
        return at->second;
      }

      //! The serial number's measure, or null.
      ControlMeasure *value(QString const &serial) const {
        std::vector<Entry>::const_iterator at = exact(serial);
        return at == entries.end() ? nullptr : at->second;
      }

      bool contains(QString const &serial) const { return exact(serial) != entries.end(); }

      //! Removes the serial number's entry; returns how many were removed.
      int remove(QString const &serial) {
        std::vector<Entry>::const_iterator at = exact(serial);
        if (at == entries.end()) return 0;
        entries.erase(at);
        return 1;
      }

      const_iterator begin() const { return const_iterator(entries.begin()); }
      const_iterator end() const { return const_iterator(entries.end()); }
      const_iterator constBegin() const { return begin(); }
      const_iterator constEnd() const { return end(); }

    private:
      static bool before(Entry const &entry, QString const &serial) {
        return entry.first < serial;
      }
      std::vector<Entry>::iterator find(QString const &serial) {
        return std::lower_bound(entries.begin(), entries.end(), serial, before);
      }
      //! The serial number's entry, or end().
      std::vector<Entry>::const_iterator exact(QString const &serial) const {
        std::vector<Entry>::const_iterator at =
            std::lower_bound(entries.begin(), entries.end(), serial, before);
        return at != entries.end() && at->first == serial ? at : entries.end();
      }

      std::vector<Entry> entries;
  };

  /**
   * One QString per cube serial number for the tables of many points, so
   * that the points built with it share the text of each serial number
   * instead of holding copies of their own.
   */
  class SerialNumberTexts {
    public:
      //! The serial number as a QString, made the first time it is asked for.
      QString const &text(std::string const &serial) {
        auto at = texts.find(serial);
        if (at == texts.end()) {
          at = texts.emplace(serial, QString::fromLatin1(serial.data(),
                                                         static_cast<int>(serial.size())))
                   .first;
        }
        return at->second;
      }

    private:
      std::unordered_map<std::string, QString> texts;
  };
}

#endif
