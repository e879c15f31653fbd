#ifndef SerialNumberList_h
#define SerialNumberList_h

#include <map>
#include <string>
#include <vector>

#include <QString>

namespace Orva {
  class Progress;

  /**
   * A set of cubes named by their files, each with its serial and
   * observation number.
   *
   * Cubes are added from a list file or one by one. A cube without a usable
   * serial number, or with one already listed, is rejected; with the target
   * check on, every cube must show the target of the first one. Lookups go
   * from serial number to file and position and from file or position to
   * serial and observation number. Positions count from 0 in the order the
   * cubes were added; file names are kept in expanded form.
   */
  class SerialNumberList {
    public:
      SerialNumberList(bool checkTarget = true);
      SerialNumberList(const std::string &listfile, bool checkTarget = true,
                       Progress *progress = NULL);
      SerialNumberList(const char *listfile, bool checkTarget = true,
                       Progress *progress = NULL);
      virtual ~SerialNumberList();

      void Add(const std::string &filename, bool def2filename = false);
      void Delete(const std::string &sn);

      bool HasSerialNumber(const std::string &sn) const;
      bool HasSerialNumber(QString sn) const;
      bool HasSerialNumber(const char *sn) const;

      int Size() const;

      int SerialNumberIndex(const std::string &sn) const;
      std::string Filename(const std::string &sn) const;
      int FilenameIndex(const std::string &filename) const;
      std::string SerialNumber(const std::string &filename) const;

      std::string Filename(int index) const;
      std::string SerialNumber(int index) const;
      std::string ObservationNumber(int index) const;

      std::vector<std::string> PossibleSerialNumbers(const std::string &on) const;

    protected:
      //! One listed cube.
      struct Pair {
        std::string filename;           //!< The expanded file name.
        std::string serialNumber;       //!< Its serial number.
        std::string observationNumber;  //!< Its observation number.
      };

      void checkIndex(int index) const;

      std::vector<Pair> p_pairs;                  //!< The entries in order of addition.
      std::map<std::string, int> p_serialMap;     //!< Serial number to position.
      std::map<std::string, int> p_fileMap;       //!< Expanded file name to position.
      bool p_checkTarget;                         //!< Every addition compares targets.
      std::string p_target;                       //!< Upper-cased target of the list.
  };
}

#endif
