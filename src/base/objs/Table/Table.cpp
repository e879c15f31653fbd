#include "Table.h"

#include <cstring>
#include <fstream>

#include "iException.h"
#include "iString.h"
#include "Message.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "TableField.h"

namespace Orva {

  namespace {
    /**
     * What a label may make a table allocate without data to back it: the
     * record size of a table without records, and the number of records of
     * a table without columns.
     */
    long long const NoDataLimit = 1 << 20;
  }

  //! An empty table of that name, to be filled by reading it.
  Table::Table(std::string const &tableName)
      : Blob(tableName, "Table"), p_records(0), p_assoc(None), p_swap(false) {
  }

  /**
   * A new table whose columns are the fields of rec: the label object gets
   * Records 0, ByteOrder "NULL" and one Field group per field.
   */
  Table::Table(std::string const &tableName, TableRecord &rec)
      : Blob(tableName, "Table"), p_record(rec), p_records(0), p_assoc(None), p_swap(false) {
    p_blobPvlObject.AddKeyword(PvlKeyword("Records", "0"));
    p_blobPvlObject.AddKeyword(PvlKeyword("ByteOrder", "NULL"));
    for (int f = 0; f < rec.FieldCount(); f++) {
      p_blobPvlObject.AddGroup(rec[f].PvlGroup());
    }
  }

  //! The table of that name read from a cube or table file.
  Table::Table(std::string const &tableName, std::string const &file)
      : Blob(tableName, "Table"), p_records(0), p_assoc(None), p_swap(false) {
    Read(file);
  }

  //! The table of that name read from file, whose label has already been read.
  Table::Table(std::string const &tableName, std::string const &file, Pvl const &fileHeader)
      : Blob(tableName, "Table"), p_records(0), p_assoc(None), p_swap(false) {
    Blob::Read(file, fileHeader);
  }

  Table::Table(Table const &other)
      : Blob(other), p_record(other.p_record), p_records(other.p_records),
        p_assoc(other.p_assoc), p_swap(other.p_swap) {
    copyRecords(other);
  }

  Table &Table::operator=(Table const &other) {
    if (this != &other) {
      Blob::operator=(other);
      freeRecords();
      p_record = other.p_record;
      p_records = other.p_records;
      p_assoc = other.p_assoc;
      p_swap = other.p_swap;
      copyRecords(other);
    }
    return *this;
  }

  Table::~Table() {
    freeRecords();
  }

  void Table::freeRecords() {
    for (char *buf : p_recbufs) {
      delete [] buf;
    }
    p_recbufs.clear();
  }

  //! Appends an own copy of every record of other.
  void Table::copyRecords(Table const &other) {
    int size = other.RecordSize();
    p_recbufs.reserve(other.p_recbufs.size());
    for (char const *src : other.p_recbufs) {
      char *buf = new char[size > 0 ? size : 1];
      if (size > 0) std::memcpy(buf, src, size);
      p_recbufs.push_back(buf);
    }
  }

  void Table::checkIndex(int index) const {
    if (index < 0 || index >= RecordCount()) {
      throw iException::Message(iException::ProgrammerError,
                                Message::ArraySubscriptNotInRange(index) +
                                " for Table [" + p_blobName + "]",
                                "Table", __LINE__);
    }
  }

  //! A record packed into the table must have the table's record size.
  void Table::checkRecord(TableRecord const &rec) const {
    if (rec.RecordSize() != RecordSize()) {
      throw iException::Message(iException::ProgrammerError,
                                "Record of [" + iString(rec.RecordSize()) +
                                "] bytes does not fit Table [" + p_blobName +
                                "] whose records are [" + iString(RecordSize()) + "] bytes",
                                "Table", __LINE__);
    }
  }

  /**
   * Unpacks the record at index into the working record and returns it.
   * Every call overwrites the same working record.
   */
  TableRecord &Table::operator[](int index) {
    checkIndex(index);
    p_record.Unpack(p_recbufs[index]);
    return p_record;
  }

  //! Packs rec (which has the table's columns) and appends it.
  void Table::operator+=(TableRecord &rec) {
    checkRecord(rec);
    int size = RecordSize();
    char *buf = new char[size > 0 ? size : 1];
    rec.Pack(buf);
    p_recbufs.push_back(buf);
  }

  //! Packs rec over the record at index.
  void Table::Update(TableRecord const &rec, int index) {
    checkIndex(index);
    checkRecord(rec);
    rec.Pack(p_recbufs[index]);
  }

  //! Removes the record at index; later records move up by one.
  void Table::Delete(int index) {
    checkIndex(index);
    delete [] p_recbufs[index];
    p_recbufs.erase(p_recbufs.begin() + index);
  }

  //! Removes every record.
  void Table::Clear() {
    freeRecords();
  }

  /**
   * Takes the record count, the association and the byte order from the
   * label object the blob reader found.
   */
  void Table::ReadInit() {
    p_records = p_blobPvlObject["Records"][0].ToInteger();

    if (p_blobPvlObject.HasKeyword("Association")) {
      std::string assoc = iString::UpCase(p_blobPvlObject["Association"][0]);
      if (assoc == "SAMPLES") {
        p_assoc = Samples;
      }
      else if (assoc == "LINES") {
        p_assoc = Lines;
      }
      else if (assoc == "BANDS") {
        p_assoc = Bands;
      }
    }

    p_swap = (iString::UpCase(p_blobPvlObject["ByteOrder"][0]) == "MSB");
  }

  /**
   * Rebuilds the columns from the Field groups and reads the records.
   *
   * The record size the groups declare is checked against the bytes the
   * stream holds from StartByte on before any field or record is made, so a
   * label cannot make the table allocate more than its file holds.
   */
  void Table::ReadData(std::istream &stream) {
    long long length = StreamLength(stream);
    long long start = p_startByte - 1;
    long long available = (length < 0 || start < 0 || start > length) ? 0 : length - start;

    long long declared = 0;
    for (int g = 0; g < p_blobPvlObject.Groups(); g++) {
      PvlGroup const &group = p_blobPvlObject.Group(g);
      if (!PvlKeyword::StringEqual(group.Name(), "Field")) continue;
      if (!group.HasKeyword("Size") || !group.HasKeyword("Type")) continue;
      try {
        long long size = group.FindKeyword("Size")[0].ToBigInteger();
        std::string type = group.FindKeyword("Type")[0];
        long long perValue = (type == "Integer" || type == "Real") ? 4 :
                             (type == "Double") ? 8 : (type == "Text") ? 1 : 0;
        if (size > 0 && size <= (1LL << 40)) declared += size * perValue;
        else if (size > 0) declared = (1LL << 62);
      }
      catch (iException &) {
        // The field's own constructor reports the bad value below.
        iException::Clear();
      }
    }

    if (p_records > 0) {
      bool unreadable = (length < 0 || start < 0 || start > length);
      if (unreadable) {
        throw iException::Message(iException::IoError,
                                  "Error preparing to read record [1] from Table [" +
                                  p_blobName + "]",
                                  "Table", __LINE__);
      }
      long long fit = (declared > 0) ? available / declared : NoDataLimit;
      if (fit < p_records) {
        throw iException::Message(iException::IoError,
                                  "Error reading record [" + iString((long long)(fit + 1)) +
                                  "] from Table [" + p_blobName + "]",
                                  "Table", __LINE__);
      }
    }
    else if (declared > NoDataLimit && declared > available) {
      throw iException::Message(iException::IoError,
                                "Table [" + p_blobName + "] declares records of [" +
                                iString(declared) + "] bytes, more than its file holds",
                                "Table", __LINE__);
    }

    TableRecord columns;
    for (int g = 0; g < p_blobPvlObject.Groups(); g++) {
      PvlGroup &group = p_blobPvlObject.Group(g);
      if (!PvlKeyword::StringEqual(group.Name(), "Field")) continue;
      TableField field(group);
      columns += field;
    }
    p_record = columns;

    freeRecords();

    int size = RecordSize();
    try {
      for (int rec = 0; rec < p_records; rec++) {
        stream.seekg(start + (long long) rec * size, std::ios::beg);
        if (!stream.good()) {
          throw iException::Message(iException::IoError,
                                    "Error preparing to read record [" + iString(rec + 1) +
                                    "] from Table [" + p_blobName + "]",
                                    "Table", __LINE__);
        }
        char *buf = new char[size > 0 ? size : 1];
        stream.read(buf, size);
        if (!stream.good()) {
          delete [] buf;
          throw iException::Message(iException::IoError,
                                    "Error reading record [" + iString(rec + 1) +
                                    "] from Table [" + p_blobName + "]",
                                    "Table", __LINE__);
        }
        if (p_swap) p_record.Swap(buf);
        p_recbufs.push_back(buf);
      }
    }
    catch (iException &) {
      freeRecords();
      throw;
    }
  }

  /**
   * Sets Records, the byte count, ByteOrder "Lsb" and Association (moved to
   * the end of the object, absent for None) before the blob writer places
   * the object and the data.
   */
  void Table::WriteInit() {
    for (int i = 0; i < p_record.FieldCount(); i++) RefuseLostName("Field", p_record[i].Name());
    long long bytes = (long long) RecordSize() * RecordCount();
    if (bytes > 2147483647LL) {
      throw iException::Message(iException::ProgrammerError,
                                "Table [" + p_blobName + "] of [" + iString(bytes) +
                                "] bytes is too large to store",
                                "Table", __LINE__);
    }

    p_blobPvlObject.FindKeyword("Records") = iString(RecordCount());
    p_nbytes = (int) bytes;
    p_blobPvlObject.FindKeyword("ByteOrder") = iString("Lsb");

    if (p_blobPvlObject.HasKeyword("Association")) {
      p_blobPvlObject.DeleteKeyword("Association");
    }
    if (p_assoc == Samples) {
      p_blobPvlObject.AddKeyword(PvlKeyword("Association", "Samples"));
    }
    else if (p_assoc == Lines) {
      p_blobPvlObject.AddKeyword(PvlKeyword("Association", "Lines"));
    }
    else if (p_assoc == Bands) {
      p_blobPvlObject.AddKeyword(PvlKeyword("Association", "Bands"));
    }
  }

  //! Writes every record, in order, at the stream's position.
  void Table::WriteData(std::fstream &stream) {
    int size = RecordSize();
    for (char const *buf : p_recbufs) {
      stream.write(buf, size);
    }
  }
}
