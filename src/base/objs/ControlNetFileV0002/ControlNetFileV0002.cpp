#include "ControlNetFileV0002.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <cerrno>
#include <functional>

#include <unistd.h>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl.h>

#include "ControlMeasureLogData.h"
#include "ControlNetFileSupport.h"
#include "ControlNetTargetRadii.h"
#include "Displacement.h"
#include "Distance.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NaifStatus.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SurfacePoint.h"

using google::protobuf::io::CodedInputStream;
using google::protobuf::io::IstreamInputStream;

namespace Orva {
  namespace {
    char const *const kSource = "ControlNetFileV0002";

    //! The coded stream's total limit; the point streams are renewed well before it.
    constexpr int kTotalBytesLimit = 536870912;
    //! Points read through one stream before the file is opened again at the next point.
    constexpr int kPointsPerStream = 50000;
    //! Bytes gathered in memory before they go to the file.
    constexpr size_t kWriteChunk = 1 << 20;
    //! The network's texts in the label, NetworkId to Description.
    constexpr int kLabelTexts = 6;

    using ControlNetFileSupport::addNumber;
    using ControlNetFileSupport::addTrue;
    using ControlNetFileSupport::parseWhole;

    iException &ioError(std::string const &text, int line) {
      return iException::Message(iException::IoError, text, kSource, line);
    }

    std::unique_ptr<CodedInputStream> codedStream(IstreamInputStream &in) {
      std::unique_ptr<CodedInputStream> coded(new CodedInputStream(&in));
      coded->SetTotalBytesLimit(kTotalBytesLimit);
      return coded;
    }


    //! The first number of the point, or of its measures and log entries, that is not finite.
    ControlNetFileSupport::NonFiniteNumber nonFiniteNumber(ControlPointFileEntryV0002 const &point) {
      ControlNetFileSupport::NonFiniteNumber found;
      found.checkPoint(point);
      for (ControlPointFileEntryV0002_Measure const &measure : point.measures()) {
        if (found.found()) break;
        found.checkMeasure(measure, measure.sample(), measure.line(), measure.sampleresidual(),
                           measure.lineresidual());
        for (int i = 0; i < measure.log_size(); i++) {
          found.checkLog(measure.log(i), measure.log(i).doubledatavalue(), i,
                         measure.serialnumber());
        }
      }
      return found;
    }

    //! Whether the PVL writer writes the keyword; its refusal is forgotten.
    bool writes(PvlKeyword const &keyword) {
      int const errors = iException::Count();
      try {
        std::ostringstream text;
        text << keyword;
        return true;
      }
      catch (iException &) {
        iException::ClearNewerThan(errors);
        return false;
      }
    }

    /**
     * Makes a text keyword of the label one that the PVL writer writes. The
     * label only informs: the header message holds the texts themselves, so
     * a text that no PVL statement gives back exactly (one holding both
     * quote characters, a NUL byte) is written as near as PVL allows: its
     * quotes all of the kind of its first one, as the formatter would write
     * them, and without NUL bytes; failing that, as an empty value.
     */
    void writable(PvlKeyword &keyword) {
      if (writes(keyword)) return;
      std::string text = keyword[0];
      text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
      std::string::size_type const first = text.find_first_of("\"'");
      if (first != std::string::npos) {
        char const quote = text[first];
        std::replace(text.begin(), text.end(), quote == '"' ? '\'' : '"', quote);
      }
      keyword.SetValue(text);
      if (!writes(keyword)) keyword.SetValue("");
    }

    // ---- the PVL form ------------------------------------------------------

    iException &pvlRefusal(std::string const &text, int line) {
      return iException::Message(iException::UserError,
                                 "Unable to write the network as PVL: " + text, kSource, line);
    }

    /**
     * Refuses a keyword value that PVL text does not give back: a statement
     * loses its line ends, the word Null reads back as the empty text, and
     * some texts (a NUL byte, both quote characters where quotes are needed)
     * the PVL writer refuses to write. owner says whose keywords they are
     * ("Control point [id]", "The network"); of names their measure
     * (" of measure [serial]") if any.
     */
    void refuseLostTexts(PvlContainer const &container, std::string const &owner,
                         std::string const &of = "") {
      for (int i = 0; i < container.Keywords(); i++) {
        PvlKeyword const &keyword = container[i];
        // Only a value holding a quote, a control byte or a byte beyond ASCII
        // may be one the writer refuses; those alone are tried.
        bool unusual = false;
        for (int j = 0; j < keyword.Size(); j++) {
          std::string const &value = keyword[j];
          std::string const where = " in its " + keyword.Name() + of;
          if (value.find_first_of("\r\n") != std::string::npos) {
            throw pvlRefusal(owner + " holds a line end" + where +
                             ", which PVL text does not keep", __LINE__);
          }
          if (value == "Null") {
            throw pvlRefusal(owner + " holds the text [Null]" + where +
                             ", which PVL text reads as an empty text", __LINE__);
          }
          for (unsigned char c : value) {
            if (c < 0x20 || c >= 0x7f || c == '"' || c == '\'') unusual = true;
          }
        }
        if (!unusual) continue;
        try {
          std::ostringstream text;
          text << keyword;
        }
        catch (iException &) {
          // The writer's own reason stays beneath.
          throw pvlRefusal(owner + " holds a text that PVL text cannot write in its " +
                           keyword.Name() + of, __LINE__);
        }
      }
    }

    /**
     * Refuses a log entry that no keyword gives back: the keyword form holds
     * one number of a named data type and nothing else.
     */
    void refuseLostLogEntry(ControlPointFileEntryV0002 const &point,
                            ControlPointFileEntryV0002_Measure const &measure, int index) {
      ControlPointFileEntryV0002_Measure_MeasureLogData const &entry = measure.log(index);
      ControlMeasureLogData const log(entry);
      int const type = log.GetDataType();
      std::string what;
      if (entry.has_booldatatype() || entry.has_booldatavalue()) {
        what = "a boolean datum";
      }
      else if (!entry.has_doubledatatype()) {
        what = "no datum";
      }
      else if (type < 1 || type > ControlMeasureLogData::MaximumNumericLogDataType) {
        what = "data type [" + iString(type) + "], which has no name,";
      }
      else if (!log.IsValid()) {
        what = "no value";
      }
      else {
        return;
      }
      throw pvlRefusal("Control point [" + point.id() + "] holds " + what + " in its log entry [" +
                       iString(index) + "] of measure [" + measure.serialnumber() +
                       "]; PVL text holds only numbers of named data types", __LINE__);
    }


    //! "Free", "Constrained" or "Fixed"; the obsolete types as their current names.
    std::string pointTypeName(ControlPointFileEntryV0002::PointType type) {
      switch (type) {
        case ControlPointFileEntryV0002::Fixed:
        case ControlPointFileEntryV0002::obsolete_Ground:
          return "Fixed";
        case ControlPointFileEntryV0002::Constrained:
          return "Constrained";
        default:
          return "Free";
      }
    }

    std::string sourceName(ControlPointFileEntryV0002::AprioriSource source) {
      return ControlPointFileEntryV0002::AprioriSource_Name(source);
    }

    std::string measureTypeName(ControlPointFileEntryV0002_Measure::MeasureType type) {
      return ControlPointFileEntryV0002_Measure::MeasureType_Name(type);
    }

    /**
     * Adds the three coordinates, their ground form as comments, and the
     * covariance with its sigmas as a comment when the radii are known.
     */
    void addCoordinates(PvlObject &point, ControlPointFileEntryV0002 const &entry,
                        std::string const &prefix, double x, double y, double z,
                        google::protobuf::RepeatedField<double> const &covar,
                        PvlGroup const &radii) {
      SurfacePoint surface(Displacement(x, Displacement::Meters),
                           Displacement(y, Displacement::Meters),
                           Displacement(z, Displacement::Meters));
      PvlKeyword xKey(prefix + "X", iString(x, 14), "meters");
      xKey.AddComment(prefix + "Latitude = " +
                      iString(surface.GetLatitude().GetAngle(Angle::Degrees), 14) +
                      " <degrees>");
      PvlKeyword yKey(prefix + "Y", iString(y, 14), "meters");
      yKey.AddComment(prefix + "Longitude = " +
                      iString(surface.GetLongitude().GetAngle(Angle::Degrees), 14) +
                      " <degrees>");
      PvlKeyword zKey(prefix + "Z", iString(z, 14), "meters");
      zKey.AddComment(prefix + "Radius = " +
                      iString(surface.GetLocalRadius().GetMeters(), 14) + " <meters>");
      point.AddKeyword(xKey);
      point.AddKeyword(yKey);
      point.AddKeyword(zKey);

      if (covar.size() == 0) return;
      if (covar.size() < 6) {
        throw iException::Message(iException::UserError,
            "Control point [" + entry.id() + "] has " + iString(covar.size()) + " " + prefix +
            " covariance values; a covariance matrix needs 6", kSource, __LINE__);
      }
      PvlKeyword matrix(prefix + "CovarianceMatrix");
      for (int i = 0; i < 6; i++) matrix.AddValue(iString(covar.Get(i), 14));

      if (radii.HasKeyword("EquatorialRadius")) {
        Distance equatorial(radii.FindKeyword("EquatorialRadius")[0].ToDouble(),
                            Distance::Meters);
        Distance polar(radii.FindKeyword("PolarRadius")[0].ToDouble(), Distance::Meters);
        surface.SetRadii(equatorial, equatorial, polar);
        SurfacePoint::CovarianceMatrix rectangular(3, 3);
        rectangular(0, 0) = covar.Get(0);
        rectangular(0, 1) = covar.Get(1);
        rectangular(0, 2) = covar.Get(2);
        rectangular(1, 1) = covar.Get(3);
        rectangular(1, 2) = covar.Get(4);
        rectangular(2, 2) = covar.Get(5);
        surface.SetRectangularMatrix(rectangular);
        // On the polar axis latitude and longitude have no sigmas.
        auto sigma = [](Distance const &distance) {
          return distance.Valid() ? iString(distance.GetMeters(), 14) : iString("Null");
        };
        matrix.AddComment(
            prefix + "LatitudeSigma = " + sigma(surface.GetLatSigmaDistance()) + " <meters>  " +
            prefix + "LongitudeSigma = " + sigma(surface.GetLonSigmaDistance()) +
            " <meters>  " + prefix + "RadiusSigma = " + sigma(surface.GetLocalRadiusSigma()) +
            " <meters>");
      }
      point.AddKeyword(matrix);
    }

    PvlGroup measureGroup(ControlPointFileEntryV0002 const &point, int index) {
      ControlPointFileEntryV0002_Measure const &measure = point.measures(index);
      PvlGroup group("ControlMeasure");
      group.AddKeyword(PvlKeyword("SerialNumber", measure.serialnumber()));
      group.AddKeyword(PvlKeyword("MeasureType", measureTypeName(measure.type())));
      if (measure.has_choosername()) {
        group.AddKeyword(PvlKeyword("ChooserName", measure.choosername()));
      }
      if (measure.has_datetime()) group.AddKeyword(PvlKeyword("DateTime", measure.datetime()));
      addTrue(group, "EditLock", measure.editlock());
      addTrue(group, "Ignore", measure.ignore());
      addTrue(group, "NetfitRejected", measure.netfitrejected());
      if (measure.has_sample()) addNumber(group, "Sample", measure.sample());
      if (measure.has_line()) addNumber(group, "Line", measure.line());
      if (measure.has_diameter()) addNumber(group, "Diameter", measure.diameter());
      if (measure.has_apriorisample()) {
        addNumber(group, "AprioriSample", measure.apriorisample());
      }
      if (measure.has_aprioriline()) addNumber(group, "AprioriLine", measure.aprioriline());
      if (measure.has_samplesigma()) {
        addNumber(group, "SampleSigma", measure.samplesigma(), "pixels");
      }
      if (measure.has_linesigma()) addNumber(group, "LineSigma", measure.linesigma(), "pixels");
      if (measure.has_sampleresidual()) {
        addNumber(group, "SampleResidual", measure.sampleresidual(), "pixels");
      }
      if (measure.has_lineresidual()) {
        addNumber(group, "LineResidual", measure.lineresidual(), "pixels");
      }
      for (int i = 0; i < measure.log_size(); i++) {
        refuseLostLogEntry(point, measure, i);
        group.AddKeyword(ControlMeasureLogData(measure.log(i)).ToKeyword());
      }
      if (point.has_referenceindex() && point.referenceindex() == index) {
        group.AddKeyword(PvlKeyword("Reference", "True"));
      }
      refuseLostTexts(group, "Control point [" + point.id() + "]",
                      " of measure [" + measure.serialnumber() + "]");
      return group;
    }
  }

  ControlNetFileV0002::ControlNetFileV0002()
      : p_networkHeader(new ControlNetFileHeaderV0002),
        p_controlPoints(new QList<ControlPointFileEntryV0002>) {
  }

  ControlNetFileV0002::~ControlNetFileV0002() {
  }

  /**
   * Reads the header and the point messages behind the label. Every size and
   * offset taken from the file is checked against the file's length before
   * it is used; a message that does not parse whole, or lacks a required
   * field, fails the read.
   */
  void ControlNetFileV0002::Read(Pvl const &label, Filename const &file) {
    read(label, file, nullptr);
  }

  /**
   * Reads the file as Read() does, but hands the header and each point message
   * to the reader instead of keeping the points: the point list stays empty.
   * The reader's failures fail the read as the file's own do.
   */
  void ControlNetFileV0002::Read(Pvl const &label, Filename const &file,
                                 ControlNetPointReader &reader) {
    read(label, file, &reader);
  }

  void ControlNetFileV0002::read(Pvl const &label, Filename const &file,
                                 ControlNetPointReader *reader) {
    PvlObject const &core = label.FindObject("ProtoBuffer").FindObject("Core");
    long long const headerStart = core.FindKeyword("HeaderStartByte")[0].ToBigInteger();
    long long const headerBytes = core.FindKeyword("HeaderBytes")[0].ToBigInteger();

    std::string const path = file.Expanded();
    std::string const name = file.Name();
    std::ifstream input(path.c_str(), std::ios::in | std::ios::binary);
    if (!input.is_open()) {
      throw iException::Message(iException::ProgrammerError,
                                "Failed to open control network file" + name, kSource,
                                __LINE__);
    }

    try {
      input.seekg(0, std::ios::end);
      long long const fileBytes = static_cast<long long>(input.tellg());
      if (fileBytes < 0) throw ioError("Cannot find the length of [" + name + "]", __LINE__);

      if (headerStart < 0 || headerBytes < 0 || headerBytes > INT_MAX ||
          headerStart > fileBytes || headerBytes > fileBytes - headerStart) {
        throw ioError("The header of [" + name + "] (" + iString(headerBytes) +
                      " bytes at byte " + iString(headerStart) + ") lies outside the file of " +
                      iString(fileBytes) + " bytes", __LINE__);
      }

      input.seekg(headerStart, std::ios::beg);
      {
        IstreamInputStream headerIn(&input);
        std::unique_ptr<CodedInputStream> coded = codedStream(headerIn);
        if (!parseWhole(*p_networkHeader, *coded, static_cast<int>(headerBytes))) {
          throw ioError("Failed to read input control net file [" + name + "]", __LINE__);
        }
      }

      long long offset = headerStart + headerBytes;
      long long remaining = fileBytes - offset;
      int const points = p_networkHeader->pointmessagesizes_size();
      for (int i = 0; i < points; i++) {
        long long size = p_networkHeader->pointmessagesizes(i);
        if (size < 0 || size > remaining) {
          throw ioError("Control point message [" + iString(i) + "] of [" + name + "] (" +
                        iString(size) + " bytes) lies outside the file", __LINE__);
        }
        remaining -= size;
      }

      if (reader) reader->header(*p_networkHeader);
      // Without a list, every message is parsed into this one, whose parts are reused.
      ControlPointFileEntryV0002 reused;
      std::unique_ptr<IstreamInputStream> pointIn;
      std::unique_ptr<CodedInputStream> coded;
      for (int i = 0; i < points; i++) {
        if (i % kPointsPerStream == 0 && pointIn) {
          coded.reset();
          pointIn.reset();
        }
        if (!pointIn) {
          input.close();
          input.clear();
          input.open(path.c_str(), std::ios::in | std::ios::binary);
          if (input.is_open()) input.seekg(offset, std::ios::beg);
          if (!input.is_open() || !input.good()) {
            throw ioError("Failed to open control network file [" + name +
                          "] again at control point [" + iString(i) + "]", __LINE__);
          }
          pointIn.reset(new IstreamInputStream(&input));
          coded = codedStream(*pointIn);
        }

        int const size = p_networkHeader->pointmessagesizes(i);
        offset += size;
        // Parsed in its place in the list, which keeps only the points read whole.
        if (!reader) p_controlPoints->append(ControlPointFileEntryV0002());
        ControlPointFileEntryV0002 &point = reader ? reused : p_controlPoints->last();
        if (!parseWhole(point, *coded, size)) {
          if (!reader) p_controlPoints->removeLast();
          throw ioError("Failed to read control point message [" + iString(i) + "] of [" +
                        name + "]", __LINE__);
        }
        ControlNetFileSupport::NonFiniteNumber const number = nonFiniteNumber(point);
        if (number.found()) {
          std::string const text = number.text(point.id()) + " (control point message [" +
                                   iString(i) + "] of [" + name + "])";
          if (!reader) p_controlPoints->removeLast();
          throw ioError(text, __LINE__);
        }
        if ((point.type() == ControlPointFileEntryV0002::obsolete_Tie ||
             point.type() == ControlPointFileEntryV0002::obsolete_Ground) &&
            point.aprioricovar_size() > 0) {
          point.set_type(ControlPointFileEntryV0002::Constrained);
        }
        if (reader) reader->point(point);
      }
    }
    catch (iException &) {
      throw ioError("Cannot understand binary PB file", __LINE__);
    }
    catch (std::exception &) {
      throw ioError("Cannot understand binary PB file", __LINE__);
    }
  }

  /**
   * The label of the file: the byte ranges, then what the network holds, its
   * texts as near as PVL writes them, the leftOut longest of them empty.
   */
  Pvl ControlNetFileV0002::label(long long headerBytes, long long pointsBytes,
                                 long long measures, int leftOut) const {
    PvlObject protoBuffer("ProtoBuffer");
    PvlObject core("Core");
    core.AddKeyword(PvlKeyword("HeaderStartByte", iString(LabelAreaBytes)));
    core.AddKeyword(PvlKeyword("HeaderBytes", iString(headerBytes)));
    core.AddKeyword(PvlKeyword("PointsStartByte", iString(LabelAreaBytes + headerBytes)));
    core.AddKeyword(PvlKeyword("PointsBytes", iString(pointsBytes)));
    protoBuffer.AddObject(core);

    ControlNetFileHeaderV0002 const &header = *p_networkHeader;
    PvlGroup info("ControlNetworkInfo");
    info.AddComment("This group is for informational purposes only");
    ControlNetFileSupport::addNetworkKeywords(info, header);
    std::vector<PvlKeyword *> texts;
    for (int i = 0; i < info.Keywords(); i++) {
      writable(info[i]);
      texts.push_back(&info[i]);
    }
    std::stable_sort(texts.begin(), texts.end(), [](PvlKeyword const *a, PvlKeyword const *b) {
      return (*a)[0].size() > (*b)[0].size();
    });
    for (int i = 0; i < leftOut && i < static_cast<int>(texts.size()); i++) texts[i]->SetValue("");
    info.AddKeyword(PvlKeyword("NumberOfPoints",
                               iString(static_cast<long long>(p_controlPoints->size()))));
    info.AddKeyword(PvlKeyword("NumberOfMeasures", iString(measures)));
    info.AddKeyword(PvlKeyword("Version", "2"));
    protoBuffer.AddGroup(info);

    Pvl document;
    document.AddObject(protoBuffer);
    return document;
  }

  /**
   * Writes the binary file, replaced whole (ReplaceFileWhole): a failure
   * leaves an existing file as it was and no partial file behind.
   */
  void ControlNetFileV0002::Write(Filename const &file) const {
    std::string const name = file.Name();
    std::string const failed = "Failed to write output control network file [" + name + "]";

    p_networkHeader->clear_pointmessagesizes();
    long long pointsBytes = 0;
    long long measures = 0;
    for (ControlPointFileEntryV0002 const &point : *p_controlPoints) {
      ControlNetFileSupport::NonFiniteNumber const number = nonFiniteNumber(point);
      if (number.found()) {
        iException::Message(iException::UserError, number.text(point.id()), kSource, __LINE__);
        throw ioError(failed, __LINE__);
      }
      measures += point.measures_size();
      size_t const size = point.ByteSizeLong();
      if (size > static_cast<size_t>(INT_MAX)) {
        throw ioError(failed + " while attempting to write control points", __LINE__);
      }
      pointsBytes += static_cast<long long>(size);
      p_networkHeader->add_pointmessagesizes(static_cast<int>(size));
    }

    if (!p_networkHeader->IsInitialized()) {
      iException::Message(iException::IoError,
                          "The network header is missing " +
                              p_networkHeader->InitializationErrorString(),
                          kSource, __LINE__);
      throw ioError(failed, __LINE__);
    }
    size_t const headerBytes = p_networkHeader->ByteSizeLong();

    // The label only informs, and the header holds the texts: those too long
    // for the label area are left out of the label, the longest first.
    std::string buffer;
    for (int leftOut = 0; leftOut <= kLabelTexts; leftOut++) {
      Pvl document = label(static_cast<long long>(headerBytes), pointsBytes, measures, leftOut);
      std::ostringstream labelText;
      labelText << document << "\n";
      buffer = labelText.str();
      if (static_cast<long long>(buffer.size()) <= LabelAreaBytes) break;
    }
    if (static_cast<long long>(buffer.size()) > LabelAreaBytes) {
      iException::Message(iException::IoError,
                          "The label needs " + iString(static_cast<long long>(buffer.size())) +
                              " bytes; the label area holds " + iString(LabelAreaBytes),
                          kSource, __LINE__);
      throw ioError(failed, __LINE__);
    }
    buffer.resize(LabelAreaBytes, '\0');
    p_networkHeader->AppendPartialToString(&buffer);

    // The points are encoded after the label and header, in chunks handed to
    // sink; false when sink failed.
    std::string const head = buffer;
    auto encode = [&](std::function<bool(std::string const &)> const &sink) {
      std::string chunk = head;
      for (ControlPointFileEntryV0002 const &point : *p_controlPoints) {
        if (!point.IsInitialized()) {
          throw ioError(failed + " because control points are missing required fields",
                        __LINE__);
        }
        if (!point.AppendPartialToString(&chunk)) {
          throw ioError(failed + " while attempting to write control points", __LINE__);
        }
        if (chunk.size() >= kWriteChunk) {
          if (!sink(chunk)) return false;
          chunk.clear();
        }
      }
      return sink(chunk);
    };
    FileReplacement result = ReplaceFileWhole(file.Expanded(), [&](int fd, bool) {
      return encode([fd](std::string const &chunk) {
        for (size_t done = 0; done < chunk.size();) {
          ssize_t n = ::write(fd, chunk.data() + done, chunk.size() - done);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return false;
          done += static_cast<size_t>(n);
        }
        return true;
      });
    }, [&]() {
      std::string whole;
      encode([&whole](std::string const &chunk) {
        whole += chunk;
        return true;
      });
      return whole;
    });
    if (result != FileReplacement::Written) throw ioError(failed, __LINE__);
  }

  /**
   * The network as a PVL document of version 3: the network keywords, then
   * one object per point with one group per measure. Covariances carry their
   * sigmas as comments when the target's radii are known.
   */
  Pvl ControlNetFileV0002::ToPvl() const {
    ControlNetFileHeaderV0002 const &header = *p_networkHeader;
    Pvl document;
    PvlObject network("ControlNetwork");
    ControlNetFileSupport::addNetworkKeywords(network, header);
    refuseLostTexts(network, "The network");
    network.AddKeyword(PvlKeyword("Version", "3"));

    PvlGroup radii("Mapping");
    if (!header.targetname().empty()) {
      try {
        auto lock = ControlNetTargetRadii::Lock();
        NaifStatus::CheckErrors();
        radii = ControlNetTargetRadii::Lookup(header.targetname());
        // A failure inside the toolkit may be left pending rather than raised.
        NaifStatus::CheckErrors();
      }
      catch (iException &) {
        throw ioError("The target name, " + header.targetname() + ", is not recognized.",
                      __LINE__);
      }
    }

    for (ControlPointFileEntryV0002 const &entry : *p_controlPoints) {
      // PVL has no text that reads back as NaN or an infinity.
      ControlNetFileSupport::NonFiniteNumber const number = nonFiniteNumber(entry);
      if (number.found()) {
        throw iException::Message(iException::UserError,
            "Unable to write the network as PVL: " + number.text(entry.id()), kSource, __LINE__);
      }

      PvlObject point("ControlPoint");
      point.AddKeyword(PvlKeyword("PointType", pointTypeName(entry.type())));
      point.AddKeyword(PvlKeyword("PointId", entry.id()));
      point.AddKeyword(PvlKeyword("ChooserName", entry.choosername()));
      point.AddKeyword(PvlKeyword("DateTime", entry.datetime()));
      addTrue(point, "EditLock", entry.editlock());
      addTrue(point, "Ignore", entry.ignore());
      addTrue(point, "NetfitRejected", entry.netfitrejected());

      switch (entry.apriorisurfpointsource()) {
        case ControlPointFileEntryV0002::User:
        case ControlPointFileEntryV0002::AverageOfMeasures:
        case ControlPointFileEntryV0002::Reference:
        case ControlPointFileEntryV0002::Basemap:
        case ControlPointFileEntryV0002::BundleSolution:
          point.AddKeyword(
              PvlKeyword("AprioriXYZSource", sourceName(entry.apriorisurfpointsource())));
          break;
        default:
          break;
      }
      if (entry.has_apriorisurfpointsourcefile()) {
        point.AddKeyword(PvlKeyword("AprioriXYZSourceFile", entry.apriorisurfpointsourcefile()));
      }
      if (entry.aprioriradiussource() != ControlPointFileEntryV0002::None) {
        point.AddKeyword(
            PvlKeyword("AprioriRadiusSource", sourceName(entry.aprioriradiussource())));
      }
      if (entry.has_aprioriradiussourcefile()) {
        point.AddKeyword(PvlKeyword("AprioriRadiusSourceFile", entry.aprioriradiussourcefile()));
      }

      if (entry.has_apriorix()) {
        addCoordinates(point, entry, "Apriori", entry.apriorix(), entry.aprioriy(),
                       entry.aprioriz(), entry.aprioricovar(), radii);
      }
      addTrue(point, "LatitudeConstrained", entry.latitudeconstrained());
      addTrue(point, "LongitudeConstrained", entry.longitudeconstrained());
      addTrue(point, "RadiusConstrained", entry.radiusconstrained());
      if (entry.has_adjustedx()) {
        addCoordinates(point, entry, "Adjusted", entry.adjustedx(), entry.adjustedy(),
                       entry.adjustedz(), entry.adjustedcovar(), radii);
      }

      refuseLostTexts(point, "Control point [" + entry.id() + "]");
      for (int j = 0; j < entry.measures_size(); j++) point.AddGroup(measureGroup(entry, j));
      network.AddObject(point);
    }

    document.AddObject(network);
    return document;
  }
}
