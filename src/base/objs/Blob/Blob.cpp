#include "Blob.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <unistd.h>

#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "Message.h"
#include "Pvl.h"
#include "PvlKeyword.h"

namespace Orva {

  namespace {
    //! The directory part of a path without the trailing "/", "" when there is none.
    std::string directoryOf(std::string const &path) {
      std::string::size_type slash = path.rfind('/');
      if (slash == std::string::npos) return "";
      if (slash == 0) return "/";
      return path.substr(0, slash);
    }

    //! Joins a directory and a plain file name.
    std::string joinPath(std::string const &dir, std::string const &name) {
      if (dir.empty()) return name;
      if (dir == "/") return "/" + name;
      return dir + "/" + name;
    }

    //! True when text can stand as one plain file name inside a directory.
    bool isPlainFileName(std::string const &text) {
      return !text.empty() && text != "." && text != ".." &&
             text.find('/') == std::string::npos &&
             text.find('\0') == std::string::npos;
    }
  }

  /**
   * A new blob: its label object, named after the type, holds Name,
   * StartByte 0 and Bytes 0; it has no data.
   */
  Blob::Blob(std::string const &name, std::string const &type)
      : p_blobPvlObject(type), p_blobName(name), p_buffer(nullptr), p_startByte(0),
        p_nbytes(0), p_type(type) {
    p_blobPvlObject.AddKeyword(PvlKeyword("Name", name));
    p_blobPvlObject.AddKeyword(PvlKeyword("StartByte", "0"));
    p_blobPvlObject.AddKeyword(PvlKeyword("Bytes", "0"));
  }

  /**
   * A blob read from a file: the file's label is read and the blob of this
   * name and type is found in it and read. A detached blob file that the
   * label names lies in the file's directory.
   *
   * Kinds that override the reading hooks cannot use this constructor (the
   * hooks are not yet theirs while the base is built): they construct with
   * a name and type and call Read(file) themselves.
   */
  Blob::Blob(std::string const &name, std::string const &type, std::string const &file)
      : p_blobName(name), p_buffer(nullptr), p_startByte(0), p_nbytes(0), p_type(type) {
    p_labelFile = Filename(file).Expanded();
    Read(file);
  }

  Blob::Blob(Blob const &other) : p_buffer(nullptr) {
    copyFrom(other);
  }

  Blob &Blob::operator=(Blob const &other) {
    if (this != &other) {
      freeData();
      copyFrom(other);
    }
    return *this;
  }

  Blob::~Blob() {
    freeData();
  }

  //! Copies everything of other; the data byte for byte when it has any.
  void Blob::copyFrom(Blob const &other) {
    p_blobPvlObject = other.p_blobPvlObject;
    p_blobName = other.p_blobName;
    p_startByte = other.p_startByte;
    p_nbytes = other.p_nbytes;
    p_type = other.p_type;
    p_detached = other.p_detached;
    p_labelFile = other.p_labelFile;
    p_readDirectory.clear();
    p_buffer = nullptr;
    if (other.p_buffer != nullptr) {
      p_buffer = new char[other.p_nbytes > 0 ? other.p_nbytes : 1];
      if (other.p_nbytes > 0) std::memcpy(p_buffer, other.p_buffer, other.p_nbytes);
    }
  }

  void Blob::freeData() {
    delete [] p_buffer;
    p_buffer = nullptr;
  }

  /**
   * Locates the blob's object among the top-level objects of label and takes
   * its values: the first object named after the type (PVL name comparison)
   * whose Name equals the blob's name ignoring case. An OriginalLabel blob
   * also accepts an object named "OriginalLabel" in any case.
   */
  void Blob::Find(Pvl const &label) {
    std::string blobName = iString::UpCase(p_blobName);
    std::string invalid = "Invalid " + p_type + " label format";

    for (int i = 0; i < label.Objects(); i++) {
      PvlObject const &obj = label.Object(i);
      if (!PvlKeyword::StringEqual(obj.Name(), p_type)) continue;

      if (!obj.HasKeyword("Name") || obj.FindKeyword("Name").Size() < 1) {
        throw iException::Message(iException::PvlError, invalid, "Blob", __LINE__);
      }
      std::string curName = iString::UpCase(obj.FindKeyword("Name")[0]);
      bool match = (curName == blobName) ||
                   (p_type == "OriginalLabel" && curName == "ORIGINALLABEL");
      if (!match) continue;

      long long startByte = 0;
      int bytes = 0;
      try {
        startByte = obj.FindKeyword("StartByte")[0].ToBigInteger();
        bytes = obj.FindKeyword("Bytes")[0].ToInteger();
      }
      catch (iException &) {
        throw iException::Message(iException::PvlError, invalid, "Blob", __LINE__);
      }
      if (bytes < 0) {
        throw iException::Message(iException::PvlError, invalid, "Blob", __LINE__);
      }

      PvlObject found = obj;
      std::string detached;
      std::string pointer = "^" + p_type;
      if (found.HasKeyword(pointer)) {
        PvlKeyword const &ptr = found.FindKeyword(pointer);
        std::string file = (ptr.Size() > 0) ? std::string(ptr[0]) : std::string();
        // The detached file always lies beside the label: a pointer with a
        // directory part could reach any file on the system.
        if (!isPlainFileName(file)) {
          throw iException::Message(iException::PvlError,
                                    "Invalid detached file [" + file + "] for " + p_type +
                                    " [" + p_blobName + "]: it must be a file name without a directory",
                                    "Blob", __LINE__);
        }
        // Beside the file being read; the label file of the constructor only
        // when no file is (a label and a stream alone), so that a blob, or a
        // copy of one, read from a file once reads a later file's bytes from
        // beside that file.
        std::string dir = !p_readDirectory.empty() ? p_readDirectory
                          : !p_labelFile.empty()   ? directoryOf(p_labelFile)
                                                   : std::string();
        detached = joinPath(dir, file);
        found.DeleteKeyword(pointer);
      }

      p_blobPvlObject = found;
      p_startByte = startByte;
      p_nbytes = bytes;
      p_detached = detached;
      return;
    }

    throw iException::Message(iException::ProgrammerError,
                              "Unable to find " + p_type + " [" + p_blobName + "]",
                              "Blob", __LINE__);
  }

  /**
   * Reads the blob from a file of its own or a cube file: reads the file's
   * label, then the blob with it.
   */
  void Blob::Read(std::string const &file) {
    std::string expanded = Filename(file).Expanded();
    Pvl label;
    try {
      label.Read(expanded);
    }
    catch (iException &) {
      throw iException::Message(iException::PvlError, "Invalid " + p_type + " label format",
                                "Blob", __LINE__);
    }
    Read(file, label);
  }

  /**
   * Reads the blob from file, finding its object in label (the file's own
   * label, or a cube label held in memory). A detached blob file named in
   * the label is looked up in file's directory.
   */
  void Blob::Read(std::string const &file, Pvl const &label) {
    std::string expanded = Filename(file).Expanded();
    std::ifstream stream(expanded.c_str(), std::ios::in | std::ios::binary);
    if (!stream) {
      throw iException::Message(iException::IoError, Message::FileOpen(expanded),
                                "Blob", __LINE__);
    }

    p_readDirectory = directoryOf(expanded);
    try {
      Read(label, stream);
    }
    catch (iException &) {
      p_readDirectory.clear();
      throw iException::Message(iException::IoError,
                                "Unable to open " + p_type + " [" + p_blobName +
                                "] in file [" + expanded + "]",
                                "Blob", __LINE__);
    }
    p_readDirectory.clear();
    stream.close();
  }

  /**
   * Finds the blob's object in label and reads its data, from the detached
   * file when the object names one, else from stream. A failed read leaves
   * the blob without data.
   */
  void Blob::Read(Pvl const &label, std::istream &stream) {
    try {
      Find(label);
      ReadInit();
      if (!p_detached.empty()) {
        std::ifstream dstream(p_detached.c_str(), std::ios::in | std::ios::binary);
        if (!dstream) {
          throw iException::Message(iException::IoError, Message::FileOpen(p_detached),
                                    "Blob", __LINE__);
        }
        ReadData(dstream);
      }
      else {
        ReadData(stream);
      }
    }
    catch (iException &) {
      freeData();
      p_nbytes = 0;
      throw iException::Message(iException::IoError,
                                "Unable to read " + p_type + " [" + p_blobName + "]",
                                "Blob", __LINE__);
    }
  }

  //! Nothing here: a kind reads its own keywords from the label object.
  void Blob::ReadInit() {
  }

  //! The length of the stream in bytes (-1 when it cannot be told); clears its state.
  long long Blob::StreamLength(std::istream &stream) {
    stream.clear();
    stream.seekg(0, std::ios::end);
    long long length = (long long) stream.tellg();
    stream.clear();
    return length;
  }

  /**
   * Reads the byte count bytes at StartByte. Both are checked against the
   * length of the stream first, so a label cannot make the blob allocate
   * more than the file holds.
   */
  void Blob::ReadData(std::istream &stream) {
    long long length = StreamLength(stream);
    long long offset = p_startByte - 1;
    if (length < 0 || offset < 0 || offset > length) {
      throw iException::Message(iException::IoError,
                                "Error preparing to read data from " + p_type +
                                " [" + p_blobName + "]",
                                "Blob", __LINE__);
    }
    if (offset + p_nbytes > length) {
      throw iException::Message(iException::IoError,
                                "Error reading data from " + p_type + " [" + p_blobName + "]",
                                "Blob", __LINE__);
    }

    stream.seekg(offset, std::ios::beg);
    if (!stream.good()) {
      throw iException::Message(iException::IoError,
                                "Error preparing to read data from " + p_type +
                                " [" + p_blobName + "]",
                                "Blob", __LINE__);
    }

    char *buffer = new char[p_nbytes > 0 ? p_nbytes : 1];
    stream.read(buffer, p_nbytes);
    if (!stream.good()) {
      delete [] buffer;
      throw iException::Message(iException::IoError,
                                "Error reading data from " + p_type + " [" + p_blobName + "]",
                                "Blob", __LINE__);
    }
    freeData();
    p_buffer = buffer;
  }

  /**
   * Refuses a name that the label would not give back, so that what is
   * written can be found by it again: an empty name reads back as Null and
   * a line end is lost. what says whose name it is ("Table", "Field").
   */
  void Blob::RefuseLostName(std::string const &what, std::string const &name) {
    std::string problem;
    if (name.empty()) problem = "it is empty";
    else if (name.find_first_of("\r\n") != std::string::npos) problem = "it holds a line end";
    else return;
    throw iException::Message(iException::UserError,
                              "Unable to write " + what + " [" + name + "]: " + problem +
                              ", which a label does not give back", "Blob", __LINE__);
  }

  //! Nothing here: a kind fills the data, the byte count and its keywords.
  void Blob::WriteInit() {
  }

  //! Writes the byte count bytes of data at the stream's put position.
  void Blob::WriteData(std::fstream &stream) {
    if (p_nbytes > 0 && p_buffer == nullptr) {
      throw iException::Message(iException::IoError,
                                "Error writing data to " + p_type + " [" + p_blobName + "]",
                                "Blob", __LINE__);
    }
    if (p_nbytes > 0) stream.write(p_buffer, p_nbytes);
    if (!stream.good()) {
      throw iException::Message(iException::IoError,
                                "Error writing data to " + p_type + " [" + p_blobName + "]",
                                "Blob", __LINE__);
    }
  }

  /**
   * Keeps what WriteInit() changes in a blob (its label object, its data and
   * byte count), so that a write that fails leaves the blob as it was.
   */
  class Blob::WriteSnapshot {
    public:
      explicit WriteSnapshot(Blob &blob)
          : m_blob(blob), m_object(blob.p_blobPvlObject), m_nbytes(blob.p_nbytes) {
        if (blob.p_buffer != nullptr) {
          m_data.assign(blob.p_buffer, blob.p_buffer + (blob.p_nbytes > 0 ? blob.p_nbytes : 0));
          m_hadData = true;
        }
      }

      void restore() {
        m_blob.p_blobPvlObject = m_object;
        m_blob.freeData();
        if (m_hadData) {
          m_blob.p_buffer = new char[m_data.empty() ? 1 : m_data.size()];
          if (!m_data.empty()) std::memcpy(m_blob.p_buffer, m_data.data(), m_data.size());
        }
        m_blob.p_nbytes = m_nbytes;
      }

    private:
      Blob &m_blob;
      PvlObject m_object;
      std::vector<char> m_data;
      bool m_hadData = false;
      int m_nbytes;
  };

  /**
   * Writes the blob into an open cube file and records its object in the
   * cube label. The bytes go at the stream's put position, or over the
   * blob's earlier bytes when the new ones fit there or the earlier ones end
   * the file. detachedFileName is empty for an attached cube; for a detached
   * one it is the blob file's name without a directory, which the label
   * object records as "^" + type.
   *
   * The label is changed only once the bytes are written, flushed and the
   * stream found good: a write that fails (a full disk, a file-size limit)
   * raises its I/O error and leaves the label, the blob and, where the new
   * bytes would extend the file, the earlier bytes as they were. Room past
   * the end of the file is made before any earlier byte is overwritten.
   */
  void Blob::Write(Pvl &label, std::fstream &stream, std::string const &detachedFileName) {
    RefuseLostName(p_type, p_blobName);
    if (!detachedFileName.empty() && !isPlainFileName(detachedFileName)) {
      throw iException::Message(iException::ProgrammerError,
                                "Detached file [" + detachedFileName + "] for " + p_type +
                                " [" + p_blobName + "] must be a file name without a directory",
                                "Blob", __LINE__);
    }

    WriteSnapshot snapshot(*this);
    long long writeStart = 0;
    std::string startText;
    std::vector<int> records;
    try {
      WriteInit();

      writeStart = (long long) stream.tellp() + 1;
      stream.seekp(0, std::ios::end);
      long long end = (long long) stream.tellp() + 1;
      if (!stream.good() || writeStart < 1 || end < 1) {
        throw iException::Message(iException::IoError,
                                  "Error preparing to write data to " + p_type + " [" +
                                  p_blobName + "]", "Blob", __LINE__);
      }

      // Where the bytes go: over an earlier record of this blob when they fit
      // there or that record ends the file, else at the write position.
      std::string blobName = p_blobPvlObject["Name"][0];
      startText = iString(writeStart);
      for (int i = 0; i < label.Objects(); i++) {
        PvlObject &obj = label.Object(i);
        if (obj.Name() != p_type) continue;
        if (std::string(obj["Name"][0]) != blobName) continue;
        records.push_back(i);
        long long oldStart = obj["StartByte"][0].ToBigInteger();
        int oldBytes = obj["Bytes"][0].ToInteger();
        if (oldBytes >= p_nbytes ||
            (oldStart + oldBytes == end && writeStart <= end)) {
          startText = obj["StartByte"][0];
          writeStart = oldStart;
        }
      }
      if (writeStart < 1) {
        throw iException::Message(iException::IoError,
                                  "Error preparing to write data to " + p_type + " [" +
                                  p_blobName + "]", "Blob", __LINE__);
      }

      long long newEnd = writeStart + (long long) p_nbytes;
      if (writeStart < end && newEnd > end) {
        static const char zeros[4096] = {};
        stream.seekp(end - 1, std::ios::beg);
        for (long long left = newEnd - end; left > 0 && stream.good();) {
          long long now = std::min(left, (long long) sizeof(zeros));
          stream.write(zeros, now);
          left -= now;
        }
        stream.flush();
        if (!stream.good()) {
          throw iException::Message(iException::IoError,
                                    "Error writing data to " + p_type + " [" + p_blobName + "]",
                                    "Blob", __LINE__);
        }
      }

      stream.seekp(writeStart - 1, std::ios::beg);
      WriteData(stream);
      stream.flush();
      if (!stream.good()) {
        throw iException::Message(iException::IoError,
                                  "Error writing data to " + p_type + " [" + p_blobName + "]",
                                  "Blob", __LINE__);
      }
    }
    catch (iException &) {
      snapshot.restore();
      stream.clear();
      throw;
    }

    std::string pointer = "^" + p_type;
    if (!detachedFileName.empty()) {
      p_blobPvlObject.AddKeyword(PvlKeyword(pointer, detachedFileName));
    }
    p_blobPvlObject["StartByte"] = startText;
    p_blobPvlObject["Bytes"] = iString(p_nbytes);
    for (int i : records) label.Object(i) = p_blobPvlObject;
    if (records.empty()) label.AddObject(p_blobPvlObject);
    p_startByte = writeStart;
    if (!detachedFileName.empty()) {
      p_blobPvlObject.DeleteKeyword(pointer);
    }
  }

  /**
   * Writes the blob as a file of its own: a PVL label holding only the
   * blob's object, then the data at StartByte, 66 bytes past the end of the
   * label text, the bytes in between zero. The file is made beside the
   * target under another name and takes its place once it is whole, so a
   * failed write leaves an old file of that name, and the blob, as they were
   * (where a new file would not stand for the old one, see
   * CreateReplacementBeside, the old one is written in place).
   */
  void Blob::Write(std::string const &file) {
    RefuseLostName(p_type, p_blobName);
    WriteSnapshot snapshot(*this);
    std::string temp;
    try {
      WriteInit();

      Pvl label;
      label.AddObject(p_blobPvlObject);
      std::ostringstream text;
      text << label << std::endl;
      long long startByte = (long long) text.str().length() + 66;

      PvlObject &obj = label.Object(label.Objects() - 1);
      obj["StartByte"] = iString(startByte);
      obj["Bytes"] = iString(p_nbytes);
      std::ostringstream labelText;
      labelText << label << "\n";
      std::string head = labelText.str();
      if ((long long) head.size() > startByte - 1) {
        throw iException::Message(iException::IoError,
                                  "Error preparing to write data to " + p_type +
                                  " [" + p_blobName + "]",
                                  "Blob", __LINE__);
      }
      head.resize(startByte - 1, '\0');

      // Where no new file can replace the old one, it is written in place.
      std::string real;
      int fd = CreateReplacementBeside(Filename(file).Expanded(), real, temp);
      if (fd >= 0) ::close(fd);
      std::string const &path = temp.empty() ? real : temp;
      std::fstream stream(path.c_str(),
                          std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
      if (!stream) {
        throw iException::Message(iException::IoError, "Unable to open [" + file + "]",
                                  "Blob", __LINE__);
      }
      stream.write(head.data(), (std::streamsize) head.size());
      if (!stream.good()) {
        stream.close();
        throw iException::Message(iException::IoError,
                                  "Error preparing to write data to " + p_type +
                                  " [" + p_blobName + "]",
                                  "Blob", __LINE__);
      }
      WriteData(stream);
      stream.flush();
      bool good = stream.good();
      stream.close();
      if (!good || stream.fail() ||
          (!temp.empty() && ::rename(temp.c_str(), real.c_str()) != 0)) {
        throw iException::Message(iException::IoError,
                                  "Error writing data to " + p_type + " [" + p_blobName + "]",
                                  "Blob", __LINE__);
      }
      p_startByte = startByte;
    }
    catch (iException &) {
      if (!temp.empty()) ::unlink(temp.c_str());
      snapshot.restore();
      throw iException::Message(iException::IoError,
                                "Unable to create " + p_type + " file [" + file + "]",
                                "Blob", __LINE__);
    }
  }

  /**
   * The expanded name of the file that holds this blob for the detached cube
   * whose label file is labelFile: the label file's name without its last
   * extension, then the type and then the blob's name as extensions, an
   * extension not added again when the name already ends in it (x.lbl, a
   * Table named Camera: x.Table.Camera). A type or name that holds a "/"
   * would place the file elsewhere, so it is refused.
   */
  std::string Blob::DetachedFilename(std::string const &labelFile) const {
    if (!isPlainFileName(p_type) || !isPlainFileName(p_blobName)) {
      throw iException::Message(iException::UserError,
                                "Unable to name a detached file for " + p_type +
                                " [" + p_blobName + "]: the name must not contain a directory",
                                "Blob", __LINE__);
    }
    Filename name(labelFile);
    name.RemoveExtension();
    name.AddExtension(p_type);
    name.AddExtension(p_blobName);
    return name.Expanded();
  }

  //! True when the object is a table blob's object (name "Table", PVL name comparison).
  bool IsBlob(PvlObject &object) {
    return PvlKeyword::StringEqual(object.Name(), "TABLE");
  }


  /**
   * Appends text to the bytes held, after one newline when there are any.
   * Totals past 2^31-1 bytes raise a ProgrammerError under sourceName.
   */
  void Blob::AppendText(const std::string &text, const char *sourceName) {
    int oldBytes = (p_buffer != nullptr) ? p_nbytes : 0;
    std::string added = (oldBytes > 0) ? "\n" + text : text;

    long long total = (long long) oldBytes + (long long) added.size();
    if (total > 2147483647LL) {
      throw iException::Message(iException::ProgrammerError,
                                std::string(sourceName) + " [" + p_blobName +
                                "] is too large to store",
                                sourceName, __LINE__);
    }
    char *buffer = new char[total > 0 ? total : 1];
    if (oldBytes > 0) std::memcpy(buffer, p_buffer, oldBytes);
    if (!added.empty()) std::memcpy(buffer + oldBytes, added.data(), added.size());
    delete [] p_buffer;
    p_buffer = buffer;
    p_nbytes = (int) total;
  }

  /**
   * The bytes held read as one PVL document, for the kinds that store PVL
   * text. The text of a blob has no zero fill, so a NUL byte in it, which the
   * reader takes for the end of the text, means the bytes are damaged: the
   * entries after it would be lost without a word. It is a PVL error.
   * With pastTerminators, the text is pieces that each may end with a
   * terminator line, and every piece is read into the one document.
   */
  Pvl Blob::TextAsPvl(bool pastTerminators) const {
    std::string text;
    if (p_buffer != nullptr && p_nbytes > 0) text.assign(p_buffer, p_nbytes);
    std::string::size_type nul = text.find('\0');
    if (nul != std::string::npos) {
      throw iException::Message(iException::PvlError,
                                "The text of " + p_type + " [" + p_blobName +
                                "] holds a NUL byte at byte [" + iString((long long) nul + 1) +
                                "]; it is damaged", "Blob", __LINE__);
    }
    Pvl pvl;
    std::istringstream stream(text);
    stream >> pvl;
    while (pastTerminators && stream.good()) {
      stream >> std::ws;
      if (!stream.good()) break;
      stream >> pvl;
    }
    return pvl;
  }
}
