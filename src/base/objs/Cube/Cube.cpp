// Construction, creating, opening and closing a cube, reading and writing its
// buffers and blobs, and the label and file housekeeping behind them.
#include "Cube.h"

#include "Camera.h"
#include "CameraFactory.h"
#include "Projection.h"
#include "ProjectionFactory.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStringList>

#include "Application.h"
#include "Blob.h"
#include "Buffer.h"
#include "CubeBsqHandler.h"
#include "CubeCachingAlgorithm.h"
#include "CubeIoHandler.h"
#include "CubeTileHandler.h"
#include "Filename.h"
#include "Histogram.h"
#include "iException.h"
#include "LineManager.h"
#include "Message.h"
#include "Preference.h"
#include "ProgramLauncher.h"
#include "Progress.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "Statistics.h"

namespace Orva {

  namespace {
    //! The marker keyword of a label of the older cube format.
    const char *const oldFormatKeyword = "CCSD3ZF0000100000001NJPL3IF0PDS200000001";

    //! One entry of the calling thread's error list, kept to be put back.
    struct SavedError {
      iException::errType type;
      std::string message;
      std::string file;
      int line;
    };

    //! The first value of a keyword, "" when it has none.
    std::string firstValue(PvlGroup &group, const char *name) {
      if (!group.HasKeyword(name)) return "";
      PvlKeyword &key = group[name];
      return key.Size() > 0 ? std::string(key[0]) : std::string();
    }

    /**
     * The calling thread's error list, oldest entry first. Empty without a
     * query of the list when nothing is recorded.
     */
    std::vector<SavedError> savedErrors() {
      std::vector<SavedError> list;
      if (iException::Errors().empty()) return list;
      Pvl errors = iException::PvlErrors();
      for (int i = errors.Groups() - 1; i >= 0; i--) {
        PvlGroup &group = errors.Group(i);
        SavedError entry;
        iString code = firstValue(group, "Code");
        iString line = firstValue(group, "Line");
        entry.type = static_cast<iException::errType>(code.empty() ? 0 : code.ToInteger());
        entry.message = firstValue(group, "Message");
        entry.file = firstValue(group, "File");
        entry.line = line.empty() ? 0 : line.ToInteger();
        list.push_back(entry);
      }
      return list;
    }

    //! Replaces the calling thread's error list by the saved entries.
    void restoreErrors(const std::vector<SavedError> &list) {
      iException::Clear();
      for (const SavedError &entry : list) {
        iException::Message(entry.type, entry.message, entry.file.c_str(), entry.line);
      }
    }

    //! Bytes per pixel of a type, -1 for a value outside the enumeration.
    int bytesPerPixel(PixelType type) {
      switch (type) {
        case None:            return 0;
        case UnsignedByte:    return 1;
        case SignedByte:      return 1;
        case UnsignedWord:    return 2;
        case SignedWord:      return 2;
        case UnsignedInteger: return 4;
        case SignedInteger:   return 4;
        case Real:            return 4;
        case Double:          return 8;
      }
      return -1;
    }

    //! The file name without its directory.
    iString nameOnly(const iString &file) {
      return Filename(file).Name();
    }

    //! The directory part of an expanded path, "" when there is none.
    std::string directoryOf(const std::string &path) {
      std::string::size_type slash = path.rfind('/');
      if (slash == std::string::npos) return "";
      if (slash == 0) return "/";
      return path.substr(0, slash);
    }

    /**
     * Runs "$ZEZUZODU/bin/pds2orva from=... to=tempName" without a shell and
     * waits for it; a status other than 0 is the error of a failed command.
     */
    void runConverter(const iString &labelFileName, const iString &tempName) {
      iString program = Filename("$ZEZUZODU/bin/pds2orva").Expanded();
      QStringList arguments;
      arguments << Filename::ToQt("from=" + labelFileName) << Filename::ToQt("to=" + tempName);
      iString command = program + " from=" + labelFileName + " to=" + tempName;

      QProcess process;
      process.setProcessChannelMode(QProcess::ForwardedChannels);
      process.start(Filename::ToQt(program), arguments);
      int status;
      if (!process.waitForStarted(-1)) {
        status = 127;
      }
      else {
        process.waitForFinished(-1);
        status = (process.exitStatus() == QProcess::NormalExit) ? process.exitCode() : -1;
      }
      if (status != 0) {
        std::string msg = "Executing command [" + command +
                          "] failed with return status [" + iString(status) + "]";
        throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
      }
    }
  }


  //! A closed cube with the default attributes.
  Cube::Cube() {
    m_labelFile = NULL;
    m_dataFile = NULL;
    m_ioHandler = NULL;
    m_mutex = new QMutex();
    m_label = NULL;
    m_virtualBandList = NULL;
    m_camera = NULL;
    m_projection = NULL;
    m_formatTemplateFile = "$base/templates/labels/CubeFormatTemplate.pft";
    initialize();
  }


  /**
   * Closes the cube, writing the label of a cube open for writing. A
   * destructor cannot throw: a failure (a label that no longer fits its
   * label space) is reported on standard error with the note that the label
   * was not written, the cube is released, and the errors the caller had
   * recorded are left in place.
   */
  Cube::~Cube() {
    std::vector<SavedError> before;
    try {
      before = savedErrors();
    }
    catch (...) {
    }

    try {
      close(false);
    }
    catch (iException &e) {
      try {
        // Report only what closing added, then put the caller's entries back.
        std::vector<SavedError> after = savedErrors();
        std::vector<SavedError> added;
        if (after.size() >= before.size()) {
          added.assign(after.begin() + before.size(), after.end());
        }
        iException::Clear();
        for (const SavedError &entry : added) {
          iException::Message(entry.type, entry.message, entry.file.c_str(), entry.line);
        }
        iException::Message(e.Type(), "The label held in memory for [" +
                            nameOnly(m_labelFileName) + "] was not written to the file " +
                            "when the cube was destroyed", "Cube", __LINE__);
        iException::Report(false);
        restoreErrors(before);
      }
      catch (...) {
      }
    }
    catch (std::exception &e) {
      std::cerr << "Unable to close the cube [" << m_labelFileName << "]: " << e.what()
                << std::endl;
    }

    // A failed close leaves the cube open: release it without its label. A
    // new cube whose label was never written keeps the label it was created
    // with, so the file stays a cube.
    try {
      if (isOpen() && !m_createdLabelSpace.empty() && m_labelFile->seek(0)) {
        m_labelFile->write(m_createdLabelSpace.data(), (qint64) m_createdLabelSpace.size());
      }
    }
    catch (...) {
    }
    try {
      release(false);
    }
    catch (...) {
    }

    delete m_mutex;
    m_mutex = NULL;
    delete m_camera;
    m_camera = NULL;
    delete m_projection;
    m_projection = NULL;
  }


  //! True while a cube file is open.
  bool Cube::isOpen() const {
    return m_ioHandler != NULL;
  }


  //! True when the label's OrvaCube object holds a Mapping group.
  bool Cube::isProjected() const {
    return hasGroup("Mapping");
  }


  //! True when the label file is not open for both reading and writing.
  bool Cube::isReadOnly() const {
    if (!isOpen()) {
      throw iException::Message(iException::ProgrammerError, "No cube opened", "Cube",
                                __LINE__);
    }
    return (m_labelFile->openMode() & QIODevice::ReadWrite) != QIODevice::ReadWrite;
  }


  //! True when the cube is open for reading and writing.
  bool Cube::isReadWrite() const {
    return !isReadOnly();
  }


  //! True when labels are (or will be) attached to the pixels.
  bool Cube::labelsAttached() const {
    return m_attached;
  }


  /**
   * Closes the cube. A cube open for writing first gets its pixels and then
   * its label written;
   * when that fails (the label no longer fits its label space) the error is
   * raised and the cube stays open with its label, so the caller can shrink
   * the label and close again. With remove the cube's files are deleted and
   * no label is written into them.
   */
  void Cube::close(bool removeIt) {
    if (isOpen() && !removeIt && isReadWrite()) {
      // The pixels reach the disk before the label that describes them.
      {
        QMutexLocker locker(m_mutex);
        m_ioHandler->clearCache();
      }
      writeLabels();
    }
    release(removeIt);
  }


  /**
   * Creates a new cube file from the attributes set so far and leaves it
   * open for reading and writing. "cub" is added to the name unless it is
   * the last extension already; a detached cube's label file is that name
   * with its last extension replaced by "lbl".
   */
  void Cube::create(const iString &cfile) {
    if (isOpen()) {
      throw iException::Message(iException::ProgrammerError,
                                "You already have a cube opened", "Cube", __LINE__);
    }

    if (m_samples < 1 || m_lines < 1 || m_bands < 1) {
      std::string msg = "Number of samples [" + iString(m_samples) + "], lines [" +
                        iString(m_lines) + "], or bands [" + iString(m_bands) +
                        "] cannot be less than 1";
      throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
    }

    // Size limit, in whole GB.
    int bytes = bytesPerPixel(m_pixelType);
    long long size = (long long) m_samples * (long long) m_lines *
                     (long long) m_bands * (long long) bytes;
    size = size / 1024;
    size = size / 1024;
    size = size / 1024;

    PvlGroup const &customization = Preference::Preferences().FindGroup("CubeCustomization");
    int maxSizePreference = customization.FindKeyword("MaximumSize")[0].ToInteger();
    if (size > maxSizePreference) {
      std::string msg = "The cube you are attempting to create [" + cfile + "] is [" +
                        iString(size) + "GB]. This is larger than the current allowed "
                        "size of [" + iString(maxSizePreference) + "GB]. The cube "
                        "dimensions were (S,L,B) [" + iString(m_samples) + ", " +
                        iString(m_lines) + ", " + iString(m_bands) + "] with [" +
                        iString(bytes) + "] bytes per pixel. If you still wish to create "
                        "this cube, the maximum value can be changed in the file "
                        "[~/.Orva/OrvaPreferences] within the group CubeCustomization, "
                        "keyword MaximumSize.";
      throw iException::Message(iException::UserError, msg, "Cube", __LINE__);
    }

    // File names.
    Filename cubFile(cfile);
    cubFile.AddExtension("cub");
    iString labelFileName;
    iString dataFileName;
    if (m_attached) {
      labelFileName = cubFile.Expanded();
      dataFileName = labelFileName;
    }
    else {
      dataFileName = cubFile.Expanded();
      Filename labelFile(cubFile);
      labelFile.RemoveExtension();
      labelFile.AddExtension("lbl");
      labelFileName = labelFile.Expanded();
    }

    // The label.
    PvlObject core("Core");
    if (m_attached) {
      core.AddKeyword(PvlKeyword("StartByte", iString(m_labelBytes + 1)));
    }
    else {
      core.AddKeyword(PvlKeyword("StartByte", iString(1)));
      core.AddKeyword(PvlKeyword("^Core", nameOnly(dataFileName)));
    }

    PvlGroup dims("Dimensions");
    dims.AddKeyword(PvlKeyword("Samples", iString(m_samples)));
    dims.AddKeyword(PvlKeyword("Lines", iString(m_lines)));
    dims.AddKeyword(PvlKeyword("Bands", iString(m_bands)));
    core.AddGroup(dims);

    PvlGroup ptype("Pixels");
    ptype.AddKeyword(PvlKeyword("Type", PixelTypeName(m_pixelType)));
    ptype.AddKeyword(PvlKeyword("ByteOrder", ByteOrderName(m_byteOrder)));
    ptype.AddKeyword(PvlKeyword("Base", iString(m_base, 14)));
    ptype.AddKeyword(PvlKeyword("Multiplier", iString(m_multiplier, 14)));
    core.AddGroup(ptype);

    PvlObject orvaCube("OrvaCube");
    orvaCube.AddObject(core);

    Pvl *label = new Pvl();
    label->AddObject(orvaCube);

    PvlObject labelObject("Label");
    labelObject.AddKeyword(PvlKeyword("Bytes", iString(m_labelBytes)));
    label->AddObject(labelObject);

    // Overwriting. A detached cube's data file counts too: opening it below
    // would empty it.
    try {
      iString overwrite = customization.FindKeyword("Overwrite")[0];
      overwrite.UpCase();
      if (overwrite != "ALLOW") {
        iString existing;
        if (Filename(labelFileName).Exists()) {
          existing = labelFileName;
        }
        else if (!m_attached && Filename(dataFileName).Exists()) {
          existing = dataFileName;
        }
        if (!existing.empty()) {
          std::string msg = "Cube file [" + existing + "] exists, " +
                            "user preference does not allow overwrite";
          throw iException::Message(iException::UserError, msg, "Cube", __LINE__);
        }
      }
    }
    catch (...) {
      delete label;
      throw;
    }

    m_label = label;
    m_labelFileName = labelFileName;
    m_dataFileName = dataFileName;

    m_labelFile = new QFile(Filename::ToQt(m_labelFileName));
    if (!m_attached) m_dataFile = new QFile(Filename::ToQt(m_dataFileName));

    // A name that Qt cannot carry by its bytes would be created under another.
    QIODevice::OpenMode mode = QIODevice::ReadWrite | QIODevice::Truncate |
                               QIODevice::Unbuffered;
    if (!Filename::QtCanName(m_labelFileName) || !m_labelFile->open(mode)) {
      iString name = m_labelFileName;
      release(false);
      throw iException::Message(iException::IoError, "Failed to create [" + name + "]",
                                "Cube", __LINE__);
    }
    if (m_dataFile && (!Filename::QtCanName(m_dataFileName) || !m_dataFile->open(mode))) {
      iString name = m_dataFileName;
      release(false);
      throw iException::Message(iException::IoError, "Failed to create [" + name + "]",
                                "Cube", __LINE__);
    }

    try {
      if (m_format == Bsq) {
        m_ioHandler = new CubeBsqHandler(getDataFile(), m_virtualBandList, *m_label, false);
      }
      else {
        m_ioHandler = new CubeTileHandler(getDataFile(), m_virtualBandList, *m_label, false);
      }

      m_ioHandler->updateLabels(*m_label);
      // The label reaches the file only as the cube is closed: until then the
      // file does not open as a cube, so a run that never closes its output
      // (a crash, a kill) leaves no file that passes for whole. A label that
      // cannot fit is refused now.
      if (m_attached) m_createdLabelSpace = labelSpace();
    }
    catch (...) {
      release(false);
      throw;
    }
  }


  /**
   * Opens an existing cube with access "r" (read-only) or "rw" (read/write).
   * The label is looked for under the name as given, with ".cub" added, and
   * with the last extension replaced by ".lbl". A cube of the older format
   * is converted into a temporary cube and opened read-only.
   */
  void Cube::open(const iString &cfile, iString access) {
    if (isOpen()) {
      throw iException::Message(iException::ProgrammerError,
                                "You already have a cube opened", "Cube", __LINE__);
    }

    // Find the label. A candidate that is not a PVL file with at least one
    // object is passed over; its errors are taken off the list again, and
    // whatever the caller had recorded stays.
    std::vector<iString> candidates;
    candidates.push_back(cfile);
    Filename withCub(cfile);
    withCub.AddExtension("cub");
    candidates.push_back(withCub.Expanded());
    Filename withLbl(cfile);
    withLbl.RemoveExtension();
    withLbl.AddExtension("lbl");
    candidates.push_back(withLbl.Expanded());

    Pvl *label = NULL;
    iString labelFileName;
    std::vector<std::string> tried;
    for (const iString &candidate : candidates) {
      Filename name(candidate);
      std::string expanded = name.Expanded();
      if (std::find(tried.begin(), tried.end(), expanded) != tried.end()) continue;
      tried.push_back(expanded);
      if (!name.Exists()) continue;
      std::vector<SavedError> saved = savedErrors();
      Pvl *attempt = new Pvl();
      try {
        attempt->Read(name.Expanded());
      }
      catch (iException &) {
        delete attempt;
        restoreErrors(saved);
        continue;
      }
      if (attempt->Objects() < 1) {
        delete attempt;
        continue;
      }
      label = attempt;
      labelFileName = name.Expanded();
      break;
    }

    if (!label) {
      throw iException::Message(iException::IoError, Message::FileOpen(cfile), "Cube",
                                __LINE__);
    }

    m_label = label;
    m_labelFileName = labelFileName;

    try {
      if (m_label->HasKeyword(oldFormatKeyword)) {
        if (access != "r") {
          std::string msg = "Can not open old cube file format with write access [" +
                            cfile + "]";
          throw iException::Message(iException::IoError, msg, "Cube", __LINE__);
        }
        convertOldFormat(cfile);
      }
      else {
        m_labelFile = new QFile(Filename::ToQt(m_labelFileName));
      }

      // The file that holds the pixels.
      iString labelPath = m_tempCube.empty() ? m_labelFileName : m_tempCube;
      PvlObject &core = m_label->FindObject("OrvaCube").FindObject("Core");
      if (core.HasKeyword("^Core")) {
        m_attached = false;
        m_dataFileName = resolveDataFile(core["^Core"][0], labelPath);
        m_dataFile = new QFile(Filename::ToQt(m_dataFileName));
      }
      else {
        m_attached = true;
        m_dataFileName = labelPath;
      }

      QIODevice::OpenMode mode;
      if (access == "r") {
        mode = QIODevice::ReadOnly | QIODevice::Unbuffered;
      }
      else if (access == "rw") {
        mode = QIODevice::ReadWrite | QIODevice::Unbuffered;
        if (m_virtualBandList) {
          std::string msg = "Unable to open [" + cfile + "] with read/write access while "
                            "virtual bands are selected; the label written back would "
                            "not describe the file";
          throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
        }
      }
      else {
        std::string msg = "Unknown value for access [" + access +
                          "]. Expected 'r'  or 'rw'";
        throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
      }

      std::string accessText = (access == "r") ? "] with read only access" :
                                                 "] with read/write access";
      // A name that Qt cannot carry by its bytes would open another file.
      if (!Filename::QtCanName(labelPath) || !m_labelFile->open(mode)) {
        throw iException::Message(iException::IoError,
                                  "Failed to open [" + labelPath +
                                  accessText, "Cube", __LINE__);
      }
      if (m_dataFile && (!Filename::QtCanName(m_dataFileName) || !m_dataFile->open(mode))) {
        throw iException::Message(iException::IoError,
                                  "Failed to open [" + m_dataFileName +
                                  accessText, "Cube", __LINE__);
      }

      // Dimensions and pixels.
      PvlGroup &dims = core.FindGroup("Dimensions");
      m_samples = dims["Samples"][0].ToInteger();
      m_lines = dims["Lines"][0].ToInteger();
      m_bands = dims["Bands"][0].ToInteger();

      PvlGroup &pixels = core.FindGroup("Pixels");
      m_byteOrder = ByteOrderEnumeration(pixels["ByteOrder"][0]);
      m_base = pixels["Base"][0].ToDouble();
      m_multiplier = pixels["Multiplier"][0].ToDouble();
      m_pixelType = PixelTypeEnumeration(pixels["Type"][0]);

      // Label space.
      if (m_attached) {
        m_labelBytes = m_label->FindObject("Label")["Bytes"][0].ToInteger();
        if (access == "rw") {
          // Writing the label fills the whole label space with zeros first,
          // which must not reach the pixels.
          long long startByte = core["StartByte"][0].ToBigInteger();
          if ((long long) m_labelBytes > startByte - 1) {
            std::string msg = "The label space of [" + nameOnly(m_labelFileName) +
                              "] is [" + iString(m_labelBytes) + "] bytes, which reaches "
                              "into the pixel data at StartByte [" + iString(startByte) +
                              "]; unable to open it with read/write access";
            throw iException::Message(iException::IoError, msg, "Cube", __LINE__);
          }
        }
      }
      else {
        m_labelBytes = getLabelSize(true);
      }

      if (m_virtualBandList) {
        for (int band : *m_virtualBandList) {
          if (band < 1 || band > m_bands) {
            std::string msg = "Virtual band [" + iString(band) + "] is outside the [" +
                              iString(m_bands) + "] bands of [" +
                              nameOnly(m_labelFileName) + "]";
            throw iException::Message(iException::UserError, msg, "Cube", __LINE__);
          }
        }
      }

      // Layout.
      bool bsq = core.HasKeyword("Format") && core["Format"].Size() > 0 &&
                 std::string(core["Format"][0]) == "BandSequential";
      if (bsq) {
        m_format = Bsq;
        m_ioHandler = new CubeBsqHandler(getDataFile(), m_virtualBandList, *m_label, true);
      }
      else {
        m_format = Tile;
        m_ioHandler = new CubeTileHandler(getDataFile(), m_virtualBandList, *m_label, true);
      }

      applyVirtualBands();
    }
    catch (...) {
      release(false);
      throw;
    }
  }


  /**
   * Closes the cube and opens the same file again with another access,
   * keeping the virtual bands. Read/write access with virtual bands is
   * refused before anything is closed.
   */
  void Cube::reopen(iString access) {
    if (!m_labelFile) {
      std::string msg = "Cube has not been opened yet. The filename to re-open is unknown";
      throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
    }

    if (access == "rw" && m_virtualBandList) {
      std::string msg = "Unable to reopen [" + getFilename() + "] with read/write access "
                        "while virtual bands are selected; the label written back would "
                        "not describe the file";
      throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
    }

    iString filename = m_labelFileName;
    QList<int> *virtualBandList = NULL;
    if (m_virtualBandList) virtualBandList = new QList<int>(*m_virtualBandList);

    try {
      close(false);
    }
    catch (...) {
      delete virtualBandList;
      throw;
    }

    m_virtualBandList = virtualBandList;
    open(filename, access);
  }


  //! Fills a blob from the cube, finding its object in the label held in memory.
  void Cube::read(Blob &blob) const {
    if (!isOpen()) {
      std::string msg = "The cube is not opened so you can't read a blob from it";
      throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
    }

    iString cubeFile = m_tempCube.empty() ? m_labelFileName : m_tempCube;
    blob.Read(cubeFile, *m_label);
  }


  //! Fills a buffer from the cube at the buffer's position.
  void Cube::read(Buffer &bufferToFill) {
    if (!isOpen()) {
      std::string msg = "Try opening a file before you read it";
      throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
    }

    QMutexLocker locker(m_mutex);
    m_ioHandler->read(bufferToFill);
  }


  /**
   * Stores a blob with the cube: attached, after the label space and the
   * whole data area (or at its earlier place, Blob::Write decides); detached,
   * in a file of its own beside the label file. The blob's object reaches
   * the label held in memory now and the file when the label is written.
   */
  void Cube::write(Blob &blob) {
    if (!isOpen()) {
      std::string msg = "The cube is not opened so you can't write a blob to it";
      throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
    }

    if (!m_labelFile->isWritable()) {
      std::string msg = "The cube must be opened in read/write mode, not readOnly";
      throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
    }

    if (m_attached) {
      std::fstream stream(m_labelFileName.c_str(),
                          std::ios::in | std::ios::out | std::ios::binary);
      if (!stream) {
        throw iException::Message(iException::IoError, Message::FileOpen(m_labelFileName),
                                  "Cube", __LINE__);
      }
      stream.seekp(0, std::ios::end);
      long long endByte = (long long) stream.tellp();
      long long maxbyte = (long long) m_labelBytes + m_ioHandler->getDataSize();
      if (maxbyte > endByte) stream.seekp(maxbyte, std::ios::beg);
      blob.Write(*m_label, stream);
    }
    else {
      // The blob file is written beside its place under another name and
      // renamed into place once whole, so a failed write leaves the old one
      // (through a link, the file it names).
      iString blobFileName = blob.DetachedFilename(m_labelFileName);
      std::string msg = "Unable to open data file [" + blobFileName + "]";
      // Where no new file can replace the old one, it is written in place.
      struct stat info;
      bool exists = (::stat(blobFileName.c_str(), &info) == 0);
      if (exists && S_ISDIR(info.st_mode)) {
        throw iException::Message(iException::IoError, msg, "Cube", __LINE__);
      }
      std::string real, temp;
      int fd = CreateReplacementBeside(blobFileName, real, temp);
      if (fd >= 0) ::close(fd);
      std::string const &path = temp.empty() ? real : temp;
      std::fstream stream(path.c_str(),
                          std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
      if (!stream) {
        if (!temp.empty()) ::unlink(temp.c_str());
        throw iException::Message(iException::IoError, msg, "Cube", __LINE__);
      }
      Pvl before = *m_label;
      try {
        blob.Write(*m_label, stream, nameOnly(blobFileName));
      }
      catch (iException &) {
        stream.close();
        if (!temp.empty()) ::unlink(temp.c_str());
        throw;
      }
      stream.close();
      if (stream.fail() || (!temp.empty() && ::rename(temp.c_str(), real.c_str()) != 0)) {
        if (!temp.empty()) ::unlink(temp.c_str());
        *m_label = before;
        throw iException::Message(iException::IoError, Message::FileWrite(blobFileName),
                                  "Cube", __LINE__);
      }
    }
  }


  //! Stores a buffer's values into the cube at the buffer's position.
  void Cube::write(Buffer &bufferToWrite) {
    if (!isOpen()) {
      std::string msg = "Try opening/creating a file before you write it";
      throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
    }

    if (isReadOnly()) {
      std::string msg = "The cube [" + nameOnly(m_labelFileName) +
                        "] is opened read-only ... you can't write to it";
      throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
    }

    QMutexLocker locker(m_mutex);
    m_ioHandler->write(bufferToWrite);
  }


  //! The defaults of a closed cube.
  void Cube::initialize() {
    m_byteOrder = Lsb;
    m_format = Tile;
    m_pixelType = Real;

    m_attached = true;
    m_labelBytes = 65536;

    m_samples = 0;
    m_lines = 0;
    m_bands = 0;

    m_base = 0.0;
    m_multiplier = 1.0;
  }


  //! Fails once the cube is open: the attributes belong to a closed cube.
  void Cube::openCheck() {
    if (isOpen()) {
      std::string msg = "Sorry you can't do a SetMethod after the cube is opened";
      throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
    }
  }


  /**
   * Releases everything the cube holds: the handler (which writes its
   * cached and never-written chunks), the temporary cube of a converted
   * file, and, with removeFiles, the cube's files; then the handles, names,
   * label and virtual bands, and restores the defaults.
   */
  void Cube::release(bool removeFiles) {
    bool wasOpen = isOpen();

    delete m_ioHandler;
    m_ioHandler = NULL;

    if (m_labelFile) {
      m_labelFile->close();
      delete m_labelFile;
      m_labelFile = NULL;
    }

    if (m_dataFile) {
      m_dataFile->close();
      delete m_dataFile;
      m_dataFile = NULL;
    }

    if (!m_tempCube.empty()) {
      QFile::remove(Filename::ToQt(m_tempCube));
    }
    else if (removeFiles && wasOpen) {
      QFile::remove(Filename::ToQt(m_labelFileName));
      if (m_dataFileName != m_labelFileName) QFile::remove(Filename::ToQt(m_dataFileName));
    }

    m_labelFileName.clear();
    m_dataFileName.clear();
    m_tempCube.clear();
    m_createdLabelSpace.clear();

    delete m_label;
    m_label = NULL;

    delete m_virtualBandList;
    m_virtualBandList = NULL;

    initialize();
  }


  //! The label formatted as PVL text followed by one line end.
  std::string Cube::labelText() const {
    std::ostringstream temp;
    temp << *m_label << std::endl;
    return temp.str();
  }


  /**
   * The bytes of an attached cube's label space: the label text padded with
   * zeros to its end. A label that does not fit its label space, or a label
   * space that reaches into the pixels, is an I/O error naming the cube.
   */
  std::string Cube::labelSpace() {
    m_label->SetFormatTemplate(m_formatTemplateFile);
    std::string text = labelText();

    if ((long long) text.length() >= (long long) m_labelBytes) {
      std::string msg = "Label space is full in [" + nameOnly(m_labelFileName) +
                        "] unable to write labels";
      throw iException::Message(iException::IoError, msg, "Cube", __LINE__);
    }

    // The zero fill must stay clear of the pixels.
    PvlObject &core = m_label->FindObject("OrvaCube").FindObject("Core");
    long long startByte = core["StartByte"][0].ToBigInteger();
    if ((long long) m_labelBytes > startByte - 1) {
      std::string msg = "The label space of [" + nameOnly(m_labelFileName) + "] is [" +
                        iString(m_labelBytes) + "] bytes, which reaches into the pixel "
                        "data at StartByte [" + iString(startByte) +
                        "]; unable to write labels";
      throw iException::Message(iException::IoError, msg, "Cube", __LINE__);
    }

    text.resize((size_t) m_labelBytes, '\0');
    return text;
  }


  /**
   * Writes the label held in memory: attached, over the label space (the
   * text padded with zeros to its end, in one write, so the label space
   * never lacks a readable label whenever the write stops); detached, as the
   * label file. A label that does not fit its label space leaves the file as
   * it was.
   */
  void Cube::writeLabels() {
    if (!isOpen()) {
      std::string msg = "Cube must be opened first before writing labels";
      throw iException::Message(iException::ProgrammerError, msg, "Cube", __LINE__);
    }

    if (m_attached) {
      std::string space = labelSpace();
      bool ok = m_labelFile->seek(0);
      ok = ok && m_labelFile->write(space.data(), (qint64) space.size()) ==
                 (qint64) space.size();
      ok = ok && m_labelFile->flush();
      if (!ok) {
        throw iException::Message(iException::IoError, Message::FileWrite(m_labelFileName),
                                  "Cube", __LINE__);
      }
      m_createdLabelSpace.clear();
    }
    else {
      m_label->SetFormatTemplate(m_formatTemplateFile);
      m_label->Write(m_labelFileName);
    }
  }


  /**
   * Converts a cube of the older format into a temporary cube with the
   * suite's import program and takes the temporary cube's label. Within a
   * running application the program runs as its child; otherwise it is
   * started directly with its two parameters. Neither way uses a shell, so
   * the file names cannot change the command.
   */
  void Cube::convertOldFormat(const iString &cfile) {
    (void) cfile;
    Filename oldFile(m_labelFileName);
    Filename temp("Temporary_" + oldFile.Name(), "cub");
    iString tempName = temp.Expanded();
    m_tempCube = tempName;

    if (iApp) {
      ProgramLauncher::RunOrvaProgram("pds2orva",
                                      ProgramLauncher::QuotedParameter("from", m_labelFileName) +
                                      " " + ProgramLauncher::QuotedParameter("to", tempName));
    }
    else {
      runConverter(m_labelFileName, tempName);
    }

    Pvl *label = new Pvl();
    try {
      label->Read(tempName);
    }
    catch (...) {
      delete label;
      throw;
    }
    delete m_label;
    m_label = label;
    m_labelFile = new QFile(Filename::ToQt(tempName));
  }


  /**
   * The data file named by ^Core: a plain name lies in the label file's
   * directory; a name with a directory is a path of its own.
   */
  iString Cube::resolveDataFile(const iString &pointer, const iString &labelFile) const {
    if (pointer.find('/') == std::string::npos) {
      std::string dir = directoryOf(labelFile);
      if (!dir.empty()) {
        return Filename(dir == "/" ? "/" + pointer : dir + "/" + pointer).Expanded();
      }
    }
    return Filename(pointer).Expanded();
  }


  /**
   * Makes the label held in memory describe the virtual bands: every
   * BandBin keyword with one value per file band is rebuilt in the order of
   * the selection, and Dimensions/Bands becomes the number of virtual bands.
   */
  void Cube::applyVirtualBands() {
    if (!m_virtualBandList) return;

    PvlObject &orvaCube = m_label->FindObject("OrvaCube");
    if (orvaCube.HasGroup("BandBin")) {
      PvlGroup &bandBin = orvaCube.FindGroup("BandBin");
      for (int k = 0; k < bandBin.Keywords(); k++) {
        PvlKeyword &key = bandBin[k];
        if (key.Size() != m_bands) continue;
        PvlKeyword rebuilt(key);
        rebuilt.Clear();
        for (int band : *m_virtualBandList) {
          rebuilt.AddValue(key[band - 1], key.Unit(band - 1));
        }
        key = rebuilt;
      }
    }

    PvlGroup &dims = orvaCube.FindObject("Core").FindGroup("Dimensions");
    dims["Bands"] = iString(m_virtualBandList->size());
  }
}
