#ifndef Blob_h
#define Blob_h

#include <fstream>
#include <iosfwd>
#include <string>

#include "PvlObject.h"

namespace Orva {
  class Pvl;

  /**
   * A named binary object kept with a cube: a label object that describes
   * it (named after the blob's type, holding Name, StartByte and Bytes) and
   * a run of bytes.
   *
   * A blob finds its object in a cube label, reads its bytes from the cube
   * file, from a detached blob file or from a file of its own, and writes
   * itself into an open cube file or as a file of its own. Its kinds turn
   * their content into bytes and back through the virtual hooks ReadInit,
   * ReadData, WriteInit and WriteData.
   *
   * Byte counts and start bytes read from a label are checked against the
   * length of the file before anything is allocated, and a detached blob
   * file is always a plain file name in the directory of the label that
   * points to it.
   */
  class Blob {
    public:
      Blob(std::string const &name, std::string const &type);
      Blob(std::string const &name, std::string const &type, std::string const &file);
      Blob(Blob const &other);
      Blob &operator=(Blob const &other);
      virtual ~Blob();

      //! The blob's type, the name of its label object.
      std::string Type() const { return p_type; }
      //! The blob's name.
      std::string Name() const { return p_blobName; }
      //! The number of data bytes.
      int Size() const { return p_nbytes; }
      //! The 1-based StartByte as last read or placed.
      long long StartByte() const { return p_startByte; }
      //! The data bytes, or null when the blob holds none.
      char const *Data() const { return p_buffer; }
      //! The blob's label object.
      PvlObject const &Label() const { return p_blobPvlObject; }
      //! The blob's label object, for writers that add keywords to it.
      PvlObject &Label() { return p_blobPvlObject; }

      void Find(Pvl const &label);

      void Read(std::string const &file);
      void Read(std::string const &file, Pvl const &label);
      virtual void Read(Pvl const &label, std::istream &stream);

      void Write(std::string const &file);
      void Write(Pvl &label, std::fstream &stream,
                 std::string const &detachedFileName = "");

      std::string DetachedFilename(std::string const &labelFile) const;

      // The hooks of the kinds of blob.
      virtual void ReadInit();
      virtual void ReadData(std::istream &stream);
      virtual void WriteInit();
      virtual void WriteData(std::fstream &stream);

    protected:
      void AppendText(const std::string &text, const char *sourceName);

      static long long StreamLength(std::istream &stream);
      static void RefuseLostName(std::string const &what, std::string const &name);

      PvlObject p_blobPvlObject;  //!< The blob's label object.
      std::string p_blobName;     //!< The blob's name.
      char *p_buffer;             //!< The data, owned; null when there is none.
      long long p_startByte;      //!< 1-based offset of the data in its file.
      int p_nbytes;               //!< The number of data bytes.
      std::string p_type;         //!< The blob's type.
      std::string p_detached;     //!< The detached file holding the data, or empty.
      std::string p_labelFile;    //!< The expanded label file read by the file constructor.

      Pvl TextAsPvl(bool pastTerminators = false) const;

    private:
      class WriteSnapshot;
      void freeData();
      void copyFrom(Blob const &other);

      //! Directory of the file being read, for detached blobs named in its label.
      std::string p_readDirectory;
  };

  bool IsBlob(PvlObject &object);
}

#endif
