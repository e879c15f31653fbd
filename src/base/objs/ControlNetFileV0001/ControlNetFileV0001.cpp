/*
 * Turns a binary version-1 network file into two protobuf messages and those messages into PVL.
 * Read takes two byte ranges from the parsed label, has parseRange fill p_network and then
 * p_logData from one open stream, and refuses numbers that are not finite. ToPvl works from the
 * two stored messages alone, so it gives the network of the last Read, or one without points
 * before any Read. Nothing in the messages ties log data to its measure except position: point i
 * and measure j of one belong to point i and measure j of the other.
 */
#include "ControlNetFileV0001.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <string>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl.h>

#include "ControlMeasureLogData.h"
#include "ControlNetFileSupport.h"
#include "Filename.h"
#include "iException.h"
#include "iString.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using google::protobuf::io::CodedInputStream;
using google::protobuf::io::IstreamInputStream;

namespace Orva {
  namespace {
    char const *const kSource = "ControlNetFileV0001";
    // The cap given to the coded stream, 2^29 bytes. A longer range can still pass the INT_MAX
    // test in parseRange, but the stream stops at the cap and the parse fails.
    constexpr int kTotalBytesLimit = 536870912;

    using ControlNetFileSupport::addNumber;
    using ControlNetFileSupport::addTrue;

    typedef ControlNetFileProtoV0001_PBControlPoint PointMessage;
    typedef ControlNetFileProtoV0001_PBControlPoint_PBControlMeasure MeasureMessage;

    /**
     * Parses the message from the byte range [start, start + bytes) of the
     * file; false when the range lies outside the file, or the bytes are
     * malformed or leave a required field unset.
     */
    bool parseRange(std::ifstream &input, long long fileBytes, long long start,
                    long long bytes, google::protobuf::MessageLite &message) {
      // Cleared before the range is tested, so a refused range leaves an empty message and not the
      // contents of an earlier Read.
      message.Clear();
      // The order matters: once start is known to lie within the file, fileBytes - start cannot be
      // negative, and subtracting avoids the overflow that start + bytes could give. In a file of
      // 5000 bytes, start 4096 leaves 904, so a length of 999999 is refused. The INT_MAX test
      // protects the cast to int below.
      if (start < 0 || bytes < 0 || bytes > INT_MAX || start > fileBytes ||
          bytes > fileBytes - start) {
        return false;
      }
      // Both ranges are read through the same stream. The buffered reads of the first parse may
      // run past its range to the end of the file and set the fail bit, and seekg does nothing on
      // a failed stream, so the state is cleared first.
      input.clear();
      input.seekg(start, std::ios::beg);
      if (!input.good()) return false;
      IstreamInputStream in(&input);
      CodedInputStream coded(&in);
      coded.SetTotalBytesLimit(kTotalBytesLimit);
      return ControlNetFileSupport::parseWhole(message, coded, static_cast<int>(bytes));
    }

    // Takes the line from the caller, so the error names the place of the throw and not this
    // helper.
    iException &ioError(std::string const &text, int line) {
      return iException::Message(iException::IoError, text, kSource, line);
    }

    //! " (control point [index] of [name])", which places a refused point in its file.
    std::string placeOf(int index, std::string const &name) {
      return " (control point [" + iString(index) + "] of [" + name + "])";
    }

    // Writes the first six values as one keyword with several values. Further values are dropped:
    // [1, 0, 0, 1, 0, 1, 9] loses its 9. Fewer than six throw, so ToPvl can fail on a network that
    // Read accepted.
    void addCovariance(PvlContainer &container, char const *name,
                       google::protobuf::RepeatedField<double> const &covar,
                       std::string const &pointId) {
      if (covar.size() < 6) {
        throw iException::Message(iException::UserError,
            "Control point [" + pointId + "] has " + iString(covar.size()) +
            " values in [" + name + "]; a covariance matrix needs 6", kSource, __LINE__);
      }
      PvlKeyword matrix(name);
      for (int i = 0; i < 6; i++) matrix.AddValue(iString(covar.Get(i), 14));
      container.AddKeyword(matrix);
    }
  }

  // Both messages exist from construction on, so ToPvl and the accessors can dereference them
  // before any Read.
  ControlNetFileV0001::ControlNetFileV0001()
      : p_network(new ControlNetFileProtoV0001), p_logData(new ControlNetLogDataProtoV0001) {
  }

  ControlNetFileV0001::~ControlNetFileV0001() {
  }

  /**
   * Reads the network message from the byte range of the label's "Core" and
   * the log data from that of "LogData". Both ranges are checked against the
   * file's length before they are read. A number that is not finite, in a
   * point or in the log data of its measures, is refused: the PVL form the
   * network is read through has no text for it.
   */
  void ControlNetFileV0001::Read(Pvl const &label, Filename const &file) {
    PvlObject const &protoBuffer = label.FindObject("ProtoBuffer");
    PvlObject const &core = protoBuffer.FindObject("Core");
    // StartByte is used as it stands as a seek offset counted from 0, so 4096 means that 4096
    // bytes come before the message. These lookups stand outside the try blocks, and their errors
    // do not get the general parse message.
    long long const coreStart = core.FindKeyword("StartByte")[0].ToBigInteger();
    long long const coreBytes = core.FindKeyword("Bytes")[0].ToBigInteger();

    std::string const name = file.Name();
    std::ifstream input(file.Expanded().c_str(), std::ios::in | std::ios::binary);
    if (!input.is_open()) {
      throw iException::Message(iException::ProgrammerError, "Failed to open PB file" + name,
                                kSource, __LINE__);
    }
    input.seekg(0, std::ios::end);
    // If tellg fails it gives -1, and parseRange then refuses every range, because any start from
    // 0 up is greater than -1.
    long long const fileBytes = static_cast<long long>(input.tellg());

    try {
      if (!parseRange(input, fileBytes, coreStart, coreBytes, *p_network)) {
        throw iException::Message(iException::ProgrammerError,
                                  "Failed to read input PB file " + name, kSource, __LINE__);
      }
      for (int i = 0; i < p_network->points_size(); i++) {
        PointMessage const &point = p_network->points(i);
        // A fresh checker for each point, since it keeps the first bad number it meets and the
        // text must name the point that holds it.
        ControlNetFileSupport::NonFiniteNumber number;
        number.checkPoint(point);
        for (MeasureMessage const &measure : point.measures()) {
          // An unset measurement reads as the default message, so no has_measurement() test is
          // needed before the numbers are checked.
          auto const &position = measure.measurement();
          number.checkMeasure(measure, position.sample(), position.line(),
                              position.sampleresidual(), position.lineresidual());
        }
        if (number.found()) throw ioError(number.text(point.id()) + placeOf(i, name), __LINE__);
      }
    }
    catch (...) {
      // The new error joins those already recorded, so the specific cause stays listed beneath
      // this general one.
      throw iException::Message(iException::UserError, "Cannot parse binary PB file", kSource,
                                __LINE__);
    }

    PvlObject const &logData = protoBuffer.FindObject("LogData");
    long long const logStart = logData.FindKeyword("StartByte")[0].ToBigInteger();
    long long const logBytes = logData.FindKeyword("Bytes")[0].ToBigInteger();
    try {
      // A length of 0 is accepted here and gives log data without points. The same length fails
      // for the network, whose message has required fields.
      if (!parseRange(input, fileBytes, logStart, logBytes, *p_logData)) {
        throw iException::Message(iException::ProgrammerError,
                                  "Failed to read log data in PB file [" + name + "]", kSource,
                                  __LINE__);
      }
      // The log data of point i belongs to the network's point i, measure by measure.
      int const points = std::min(p_logData->points_size(), p_network->points_size());
      // Log data beyond the network's points or measures is not checked, and ToPvl does not use it
      // either, so a NaN there does not stop the read.
      for (int i = 0; i < points; i++) {
        PointMessage const &point = p_network->points(i);
        auto const &pointLog = p_logData->points(i);
        int const measures = std::min(pointLog.measures_size(), point.measures_size());
        ControlNetFileSupport::NonFiniteNumber number;
        for (int j = 0; j < measures; j++) {
          auto const &entries = pointLog.measures(j).loggedmeasuredata();
          for (int k = 0; k < entries.size(); k++) {
            number.checkLog(entries.Get(k), entries.Get(k).datavalue(), k,
                            point.measures(j).serialnumber());
          }
        }
        if (number.found()) throw ioError(number.text(point.id()) + placeOf(i, name), __LINE__);
      }
    }
    catch (...) {
      throw iException::Message(iException::UserError, "Cannot parse binary PB file's log data",
                                kSource, __LINE__);
    }
  }

  /**
   * The network as a PVL network of version 1. The log data is matched to
   * the points and measures by position; a measure without its log-data
   * entry gets no log keywords, and entries that hold no valid number, or a
   * type without a name, are skipped.
   */
  Pvl ControlNetFileV0001::ToPvl() const {
    ControlNetFileProtoV0001 const &net = *p_network;
    Pvl document;
    PvlObject network("ControlNetwork");
    ControlNetFileSupport::addNetworkKeywords(network, net);
    network.AddKeyword(PvlKeyword("Version", "1"));

    for (int i = 0; i < net.points_size(); i++) {
      PointMessage const &entry = net.points(i);
      PvlObject point("ControlPoint");
      // Any type but Ground, an unset one included, is written as Tie.
      point.AddKeyword(
          PvlKeyword("PointType", entry.type() == PointMessage::Ground ? "Ground" : "Tie"));
      point.AddKeyword(PvlKeyword("PointId", entry.id()));
      point.AddKeyword(PvlKeyword("ChooserName", entry.choosername()));
      point.AddKeyword(PvlKeyword("DateTime", entry.datetime()));
      addTrue(point, "EditLock", entry.editlock());
      addTrue(point, "Ignore", entry.ignore());

      // A surface point source outside this list, such as Ellipsoid, gets no keyword, whereas the
      // radius source below is written for any value but None. The source file keywords depend on
      // their own fields alone.
      switch (entry.apriorisurfpointsource()) {
        case PointMessage::User:
        case PointMessage::AverageOfMeasures:
        case PointMessage::Reference:
        case PointMessage::Basemap:
        case PointMessage::BundleSolution:
          point.AddKeyword(PvlKeyword(
              "AprioriXYZSource", PointMessage::AprioriSource_Name(entry.apriorisurfpointsource())));
          break;
        default:
          break;
      }
      if (entry.has_apriorisurfpointsourcefile()) {
        point.AddKeyword(PvlKeyword("AprioriXYZSourceFile", entry.apriorisurfpointsourcefile()));
      }
      if (entry.aprioriradiussource() != PointMessage::None) {
        point.AddKeyword(PvlKeyword(
            "AprioriRadiusSource", PointMessage::AprioriSource_Name(entry.aprioriradiussource())));
      }
      if (entry.has_aprioriradiussourcefile()) {
        point.AddKeyword(PvlKeyword("AprioriRadiusSourceFile", entry.aprioriradiussourcefile()));
      }

      // X decides for all three coordinates: with X and Z set but Y unset, Y is written as its
      // default, 0.0. A covariance without X is not written at all.
      if (entry.has_apriorix()) {
        addNumber(point, "AprioriX", entry.apriorix(), "meters");
        addNumber(point, "AprioriY", entry.aprioriy(), "meters");
        addNumber(point, "AprioriZ", entry.aprioriz(), "meters");
        if (entry.aprioricovar_size() > 0) {
          addCovariance(point, "AprioriCovarianceMatrix", entry.aprioricovar(), entry.id());
        }
      }
      // The constrained flags default to true in the schema, so without this condition a point
      // that has no covariance would come out constrained. Either matrix is enough, even one that
      // is not written because its coordinates are unset.
      bool const covariance = entry.aprioricovar_size() > 0 || entry.adjustedcovar_size() > 0;
      addTrue(point, "LatitudeConstrained", covariance && entry.latitudeconstrained());
      addTrue(point, "LongitudeConstrained", covariance && entry.longitudeconstrained());
      addTrue(point, "RadiusConstrained", covariance && entry.radiusconstrained());
      if (entry.has_adjustedx()) {
        addNumber(point, "AdjustedX", entry.adjustedx(), "meters");
        addNumber(point, "AdjustedY", entry.adjustedy(), "meters");
        addNumber(point, "AdjustedZ", entry.adjustedz(), "meters");
        if (entry.adjustedcovar_size() > 0) {
          addCovariance(point, "AdjustedCovarianceMatrix", entry.adjustedcovar(), entry.id());
        }
      }

      // Null for a point past the end of the log data; its measures then get no log keywords.
      ControlNetLogDataProtoV0001_Point const *pointLog =
          i < p_logData->points_size() ? &p_logData->points(i) : nullptr;
      for (int j = 0; j < entry.measures_size(); j++) {
        MeasureMessage const &measure = entry.measures(j);
        PvlGroup group("ControlMeasure");
        group.AddKeyword(PvlKeyword("SerialNumber", measure.serialnumber()));
        group.AddKeyword(PvlKeyword("MeasureType", MeasureMessage::MeasureType_Name(measure.type())));
        group.AddKeyword(PvlKeyword("ChooserName", measure.choosername()));
        group.AddKeyword(PvlKeyword("DateTime", measure.datetime()));
        addTrue(group, "EditLock", measure.editlock());
        addTrue(group, "Ignore", measure.ignore());
        if (measure.has_measurement()) {
          auto const &position = measure.measurement();
          addNumber(group, "Sample", position.sample());
          addNumber(group, "Line", position.line());
          if (position.has_sampleresidual()) {
            addNumber(group, "SampleResidual", position.sampleresidual(), "pixels");
          }
          if (position.has_lineresidual()) {
            addNumber(group, "LineResidual", position.lineresidual(), "pixels");
          }
        }
        if (measure.has_diameter()) addNumber(group, "Diameter", measure.diameter());
        if (measure.has_apriorisample()) {
          addNumber(group, "AprioriSample", measure.apriorisample());
        }
        if (measure.has_aprioriline()) addNumber(group, "AprioriLine", measure.aprioriline());
        if (measure.has_samplesigma()) addNumber(group, "SampleSigma", measure.samplesigma());
        if (measure.has_linesigma()) addNumber(group, "LineSigma", measure.linesigma());

        if (pointLog && j < pointLog->measures_size()) {
          auto const &entries = pointLog->measures(j).loggedmeasuredata();
          for (auto const &logEntry : entries) {
            // Each entry has its own try, so one that throws costs only its own keyword and the
            // entries after it are still added.
            try {
              ControlMeasureLogData log(logEntry);
              if (log.IsValid()) group.AddKeyword(log.ToKeyword());
            }
            catch (iException &) {
              // Empties the error list, so that a skipped entry does not leave an error behind
              // after ToPvl succeeds.
              iException::Clear();
            }
          }
        }

        // An unset index reads as its default and could mark a measure by mistake, hence the has_
        // test. An index past the last measure, such as 5 with one measure, marks none.
        if (entry.has_referenceindex() && entry.referenceindex() == j) {
          group.AddKeyword(PvlKeyword("Reference", "True"));
        }
        point.AddGroup(group);
      }
      network.AddObject(point);
    }

    document.AddObject(network);
    return document;
  }
}
