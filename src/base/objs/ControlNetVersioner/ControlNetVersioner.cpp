/*
 * Turns a control network file, binary or PVL, into one in-memory form, the version 2 binary
 * object, and writes that object back in either form. Version 2 binary files load directly;
 * version 1 binary files are first turned into PVL and then take the same road as PVL files. That
 * road is a chain of in-place edits, each raising the document by one version until it reaches 4,
 * when the document is copied into protocol buffer messages. The copy removes keywords from each
 * measure as it reads them, so whatever an earlier step leaves behind there has to pass as log
 * data. Failures are thrown as iException, and the objects returned belong to the caller.
 */
#include "ControlNetVersioner.h"

#include <memory>

#include "ControlMeasureLogData.h"
#include "ControlNetFileV0001.h"
#include "ControlNetFileV0002.h"
#include "ControlNetTargetRadii.h"
#include "Displacement.h"
#include "Distance.h"
#include "Filename.h"
#include "iException.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NaifStatus.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SurfacePoint.h"

namespace Orva {
  namespace {
    char const *const kSource = "ControlNetVersioner";

    typedef ControlPointFileEntryV0002 PointEntry;
    typedef ControlPointFileEntryV0002_Measure MeasureEntry;

    // Reads the first value only, with its unit ignored. The keyword has to be present, so callers
    // test for optional ones first.
    double number(PvlContainer const &container, char const *keyword) {
      return container.FindKeyword(keyword)[0].ToDouble();
    }

    // Changes an existing Version keyword; ReadPvlNetwork adds one beforehand when the document
    // has none. The loop there reads this value again to choose its next step.
    void setVersion(PvlObject &network, int version) {
      network.FindKeyword("Version").SetValue(iString(version));
    }

    // Changes the name in place, so the values stay as they are. An absent keyword is no error,
    // which lets the converters list old names without testing for them.
    void renameKeyword(PvlContainer &container, char const *from, char const *to) {
      if (container.HasKeyword(from)) container.FindKeyword(from).SetName(to);
    }

    // Adds a new keyword at the end and does not look for an existing one of the same name.
    void appendNumber(PvlContainer &container, char const *name, double value,
                      std::string const &unit = "") {
      container.AddKeyword(PvlKeyword(name, iString(value, 14), unit), PvlContainer::Append);
    }

    /**
     * The first value of a keyword as a text field. The PVL writer gives an
     * empty text as Null, so Null reads back as the empty text.
     */
    std::string textValue(PvlKeyword const &keyword) {
      std::string const value = keyword[0];
      return value == "Null" ? std::string() : value;
    }

    std::string textValue(PvlContainer const &container, char const *keyword) {
      return textValue(container.FindKeyword(keyword));
    }

    //! Removes every keyword whose first value is the empty text (written Null).
    void removeEmptyKeywords(PvlContainer &container) {
      // The index moves on only when nothing was deleted, because a deletion shifts the next
      // keyword into position i. With A, Null, Null, B, the entry at index 1 is deleted twice
      // before B is looked at there.
      for (int i = 0; i < container.Keywords();) {
        if (textValue(container[i]).empty()) {
          container.DeleteKeyword(i);
        }
        else {
          i++;
        }
      }
    }

    //! Removes the keyword when it is present and its first value is the number 0.
    void removeZero(PvlContainer &container, char const *name) {
      // The comparison is numeric, so 0, 0.0 and 0.000 all match. The presence test comes first
      // because number() needs the keyword.
      if (container.HasKeyword(name) && number(container, name) == 0.0) {
        container.DeleteKeyword(name);
      }
    }

    // Builds names such as AprioriX from the prefix. Each temporary string lives until its
    // appendNumber call returns, so the c_str() pointer stays valid for that long.
    void appendXYZ(PvlObject &point, std::string const &prefix, SurfacePoint const &surface) {
      appendNumber(point, (prefix + "X").c_str(), surface.GetX().GetMeters(), "meters");
      appendNumber(point, (prefix + "Y").c_str(), surface.GetY().GetMeters(), "meters");
      appendNumber(point, (prefix + "Z").c_str(), surface.GetZ().GetMeters(), "meters");
    }

    // Angles are read as degrees, longitude as positive east in the 0 to 360 domain, and the
    // radius as meters. All three keywords must be present.
    SurfacePoint groundPoint(PvlObject const &point, char const *lat, char const *lon,
                             char const *radius) {
      return SurfacePoint(Latitude(number(point, lat), Angle::Degrees),
                          Longitude(number(point, lon), Angle::Degrees, Longitude::PositiveEast,
                                    Longitude::Domain360),
                          Distance(number(point, radius), Distance::Meters));
    }

    /**
     * Appends the covariance matrix that sigmas given as ground distances
     * make at the point's X, Y and Z; absent sigmas, and those outside
     * (0, 10000), count as 10000 meters.
     */
    void appendCovariance(PvlObject &point, std::string const &prefix,
                          char const *const sigmaNames[3], Distance const &equatorial,
                          Distance const &polar) {
      // The order is latitude, longitude, radius, as in the caller's name array. Sigmas of -5 and
      // 12000 both become 10000, while 25 is kept.
      double sigmas[3];
      for (int i = 0; i < 3; i++) {
        sigmas[i] = 10000.0;
        if (point.HasKeyword(sigmaNames[i])) {
          double value = number(point, sigmaNames[i]);
          if (value > 0.0 && value < 10000.0) sigmas[i] = value;
        }
      }
      // Size and position are set before the sigmas, since a distance along the ground matches an
      // angle only on a body of known size. The position comes from the prefixed X, Y and Z
      // keywords, so those must already be on the point.
      SurfacePoint surface;
      surface.SetRadii(equatorial, equatorial, polar);
      surface.SetRectangular(
          Displacement(number(point, (prefix + "X").c_str()), Displacement::Meters),
          Displacement(number(point, (prefix + "Y").c_str()), Displacement::Meters),
          Displacement(number(point, (prefix + "Z").c_str()), Displacement::Meters));
      surface.SetSphericalSigmasDistance(Distance(sigmas[0], Distance::Meters),
                                         Distance(sigmas[1], Distance::Meters),
                                         Distance(sigmas[2], Distance::Meters));
      SurfacePoint::CovarianceMatrix covar = surface.GetRectangularMatrix();
      // The matrix is symmetric, so only its upper triangle is stored, row by row: XX, XY, XZ, YY,
      // YZ, ZZ. LatestPvlToBinary copies these six values by position, so the order must not
      // change.
      PvlKeyword matrix(prefix + "CovarianceMatrix");
      matrix.AddValue(iString(covar(0, 0), 14));
      matrix.AddValue(iString(covar(0, 1), 14));
      matrix.AddValue(iString(covar(0, 2), 14));
      matrix.AddValue(iString(covar(1, 1), 14));
      matrix.AddValue(iString(covar(1, 2), 14));
      matrix.AddValue(iString(covar(2, 2), 14));
      point.AddKeyword(matrix, PvlContainer::Append);
    }

    bool hasAny(PvlContainer const &container, char const *const names[3]) {
      return container.HasKeyword(names[0]) || container.HasKeyword(names[1]) ||
             container.HasKeyword(names[2]);
    }

    // The order matches the sigma name arrays in ConvertVersion1ToVersion2, where one index k
    // picks both a sigma and its constraint.
    char const *const kConstraints[3] = {"LatitudeConstrained", "LongitudeConstrained",
                                         "RadiusConstrained"};
  }

  /**
   * Reads a network file of any kind and version. Every failure is reported
   * under "Reading the control network [name] failed".
   */
  ControlNetFileV0002 *ControlNetVersioner::Read(Filename const &file) {
    // Only iException is caught and wrapped; other exceptions pass through unchanged. The
    // ProtoBuffer object in the label marks a binary file, and a ControlNetwork object marks a PVL
    // one.
    try {
      Pvl network(file.Expanded());
      if (network.HasObject("ProtoBuffer")) return ReadBinaryNetwork(network, file);
      if (network.HasObject("ControlNetwork")) return ReadPvlNetwork(network);
      throw iException::Message(iException::IoError,
                                "Could not determine the control network file type", kSource,
                                __LINE__);
    }
    catch (iException &) {
      throw iException::Message(iException::IoError,
                                "Reading the control network [" + file.Name() + "] failed",
                                kSource, __LINE__);
    }
  }

  // The PVL form is built whole in memory before it is written. Errors reach the caller as thrown,
  // without the wrapping that Read adds.
  void ControlNetVersioner::Write(Filename const &file, ControlNetFileV0002 const &network,
                                  bool pvl) {
    if (pvl) {
      Pvl document = network.ToPvl();
      document.Write(file.Expanded());
    }
    else {
      network.Write(file);
    }
  }

  /**
   * Reads a binary network of version 2 as Read() does, but hands the header
   * and each point message to the reader as soon as they are read and
   * checked instead of keeping them: the returned object holds the header
   * and no points. For a file of any other kind or version, and after any
   * failure (of the file or of the reader), it returns null and leaves the
   * thread's error list as it found it; Read() then reads the file and gives
   * its errors.
   */
  ControlNetFileV0002 *ControlNetVersioner::ReadEachPoint(Filename const &file,
                                                          ControlNetPointReader &reader) {
    // Remembers how many errors were pending on entry, so the handler below removes only those
    // added by this attempt.
    int const errors = iException::Count();
    try {
      Pvl label(file.Expanded());
      // Another kind or version is an ordinary outcome here: it returns null without raising an
      // error, so there is nothing to clear.
      if (!label.HasObject("ProtoBuffer") || BinaryVersion(label) != 2) return nullptr;
      std::unique_ptr<ControlNetFileV0002> network(new ControlNetFileV0002);
      // The reader may already have been given some points when this throws. A null result
      // therefore means that what it gathered is incomplete and must not be combined with the
      // points of a later Read().
      network->Read(label, file, reader);
      return network.release();
    }
    catch (...) {
      // Every exception type is caught, including those thrown by the reader, and the unique_ptr
      // has freed the partly read network by now.
      iException::ClearNewerThan(errors);
      return nullptr;
    }
  }

  //! The version named in the label of a binary network; 1 when it names none.
  int ControlNetVersioner::BinaryVersion(Pvl const &label) {
    PvlGroup const &info = label.FindObject("ProtoBuffer").FindGroup("ControlNetworkInfo");
    int version = 1;
    if (info.HasKeyword("Version")) version = info.FindKeyword("Version")[0].ToInteger();
    return version;
  }

  // Chooses the reader by the label's version. The unique_ptr keeps the object from leaking if
  // reading throws, and release() hands it to the caller.
  ControlNetFileV0002 *ControlNetVersioner::ReadBinaryNetwork(Pvl const &label,
                                                              Filename const &file) {
    int const version = BinaryVersion(label);
    if (version == 2) {
      std::unique_ptr<ControlNetFileV0002> network(new ControlNetFileV0002);
      network->Read(label, file);
      return network.release();
    }
    if (version == 1) {
      // Declared outside the block so that it outlives the version 1 object, which is destroyed
      // before the conversion starts. The two are then not held in memory together throughout the
      // upgrade.
      Pvl pvl;
      {
        ControlNetFileV0001 network;
        network.Read(label, file);
        pvl = network.ToPvl();
      }
      return ReadPvlNetwork(pvl);
    }
    throw iException::Message(iException::IoError,
                              "The binary file version [" + iString(version) +
                                  "] is not supported", kSource, __LINE__);
  }

  // Takes the document by value because the converters rewrite it in place; the caller's copy
  // keeps its old version and keywords.
  ControlNetFileV0002 *ControlNetVersioner::ReadPvlNetwork(Pvl document) {
    PvlObject &network = document.FindObject("ControlNetwork");
    // A network that names no version is treated as version 1 and goes through the whole chain.
    if (!network.HasKeyword("Version")) network.AddKeyword(PvlKeyword("Version", "1"));

    int version = network.FindKeyword("Version")[0].ToInteger();
    // Each pass raises the document by one step and reads its version again. A version 2 network
    // goes through the 2 to 3 and 3 to 4 converters, then leaves through case 4.
    while (true) {
      switch (version) {
        case 4:
          return LatestPvlToBinary(network);
        case 1:
          ConvertVersion1ToVersion2(network);
          break;
        case 2:
          ConvertVersion2ToVersion3(network);
          break;
        case 3:
          ConvertVersion3ToVersion4(network);
          break;
        default:
          throw iException::Message(iException::IoError,
                                    "The Pvl file version [" + iString(version) +
                                        "] is not supported", kSource, __LINE__);
      }
      int const previous = version;
      version = network.FindKeyword("Version")[0].ToInteger();
      // Guards against an endless loop: a converter that failed to change Version would otherwise
      // be run again forever.
      if (version == previous) {
        throw iException::Message(iException::ProgrammerError,
                                  "Cannot update from version [" + iString(version) +
                                      "] to any other version", kSource, __LINE__);
      }
    }
  }

  // Does the bulk of the upgrade, point by point: latitude, longitude and radius become X, Y and
  // Z, sigmas become covariance matrices, and older keyword names and measure types are replaced.
  // Within a point the order matters, since later steps look for the names and coordinates made by
  // earlier ones.
  void ControlNetVersioner::ConvertVersion1ToVersion2(PvlObject &network) {
    setVersion(network, 2);

    // The radii are looked up once per network, under the lock that
    // serialises every target-radii lookup and its toolkit checks.
    Distance equatorial;
    Distance polar;
    {
      // Held to the end of this block, so the checks before and after the lookup are covered as
      // well as the lookup itself.
      auto lock = ControlNetTargetRadii::Lock();
      // Stands outside the try, so an error that was pending before the lookup is thrown as it is
      // and not reported as an unknown target name.
      NaifStatus::CheckErrors();
      bool failed = false;
      PvlGroup radii;
      try {
        radii = ControlNetTargetRadii::Lookup(textValue(network, "TargetName"));
      }
      catch (iException &) {
        failed = true;
      }
      // A failure may leave several errors pending; each check reports one.
      for (int attempt = 0; attempt < 100; attempt++) {
        try {
          NaifStatus::CheckErrors();
          break;
        }
        catch (iException &) {
          failed = true;
        }
      }
      if (failed) {
        throw iException::Message(iException::IoError, "The target name is not recognized",
                                  kSource, __LINE__);
      }
      equatorial = Distance(number(radii, "EquatorialRadius"), Distance::Meters);
      polar = Distance(number(radii, "PolarRadius"), Distance::Meters);
    }

    char const *const aprioriSigmas[3] = {"AprioriSigmaLatitude", "AprioriSigmaLongitude",
                                          "AprioriSigmaRadius"};
    char const *const adjustedSigmas[3] = {"AdjustedSigmaLatitude", "AdjustedSigmaLongitude",
                                           "AdjustedSigmaRadius"};

    for (int i = 0; i < network.Objects(); i++) {
      PvlObject &point = network.Object(i);

      // A held point becomes Ground here, and ConvertVersion3ToVersion4 later turns Ground into
      // Fixed. In between, ConvertVersion2ToVersion3 makes it Constrained instead if it has a
      // covariance matrix.
      if (point.HasKeyword("Held") && point.FindKeyword("Held")[0] == "True") {
        point.FindKeyword("PointType").SetValue("Ground");
      }
      renameKeyword(point, "AprioriLatLonSource", "AprioriXYZSource");
      renameKeyword(point, "AprioriLatLonSourceFile", "AprioriXYZSourceFile");

      if (point.HasKeyword("AprioriLatitude")) {
        appendXYZ(point, "Apriori",
                  groundPoint(point, "AprioriLatitude", "AprioriLongitude", "AprioriRadius"));
      }
      if (point.HasKeyword("Latitude")) {
        SurfacePoint adjusted = groundPoint(point, "Latitude", "Longitude", "Radius");
        appendXYZ(point, "Adjusted", adjusted);
        // A point without a priori coordinates takes its adjusted position as the a priori one.
        if (!point.HasKeyword("AprioriLatitude")) appendXYZ(point, "Apriori", adjusted);
      }
      // Points that store X, Y and Z directly get the adjusted names here, before the covariance
      // step below looks them up under the Adjusted prefix.
      renameKeyword(point, "X", "AdjustedX");
      renameKeyword(point, "Y", "AdjustedY");
      renameKeyword(point, "Z", "AdjustedZ");

      // One sigma is enough to build a matrix, and appendCovariance supplies a value for those
      // that are missing. A constraint is set by the presence of its sigma keyword, not by its
      // value.
      if (hasAny(point, aprioriSigmas)) {
        for (int k = 0; k < 3; k++) {
          if (point.HasKeyword(aprioriSigmas[k])) {
            point.AddKeyword(PvlKeyword(kConstraints[k], "True"), PvlContainer::Append);
          }
        }
        appendCovariance(point, "Apriori", aprioriSigmas, equatorial, polar);
      }
      if (hasAny(point, adjustedSigmas)) {
        appendCovariance(point, "Adjusted", adjustedSigmas, equatorial, polar);
      }
      renameKeyword(point, "ApostCovarianceMatrix", "AdjustedCovarianceMatrix");

      // Completes the set, so that each point has all three constraint keywords; those added above
      // are kept. This runs after the matrix is built because the default depends on it.
      for (int k = 0; k < 3; k++) {
        if (!point.HasKeyword(kConstraints[k])) {
          point.AddKeyword(
              PvlKeyword(kConstraints[k],
                         point.HasKeyword("AprioriCovarianceMatrix") ? "True" : "False"),
              PvlContainer::Append);
        }
      }
      removeEmptyKeywords(point);

      for (int j = 0; j < point.Groups(); j++) {
        PvlGroup &measure = point.Group(j);
        if (measure.HasKeyword("MeasureType")) {
          PvlKeyword &type = measure.FindKeyword("MeasureType");
          // Compared in lower case, so spelling variants such as Automatic and AUTOMATIC give
          // RegisteredPixel. Types not listed, such as Manual, keep their value.
          std::string const value = iString::DownCase(type[0]);
          if (value == "estimated" || value == "unmeasured") {
            type.SetValue("Candidate");
          }
          else if (value == "automatic" || value == "validatedmanual" ||
                   value == "automaticpixel") {
            type.SetValue("RegisteredPixel");
          }
          else if (value == "validatedautomatic" || value == "automaticsubpixel") {
            type.SetValue("RegisteredSubPixel");
          }
        }
        // The renames come first because the zero tests below use the new names. A residual or
        // diameter of 0 is dropped, so its field stays unset in the final message.
        renameKeyword(measure, "ErrorSample", "SampleResidual");
        renameKeyword(measure, "ErrorLine", "LineResidual");
        removeZero(measure, "SampleResidual");
        removeZero(measure, "LineResidual");
        removeZero(measure, "Diameter");
        // These two have no field in the measure message. Left in place, they would reach the log
        // data check in LatestPvlToBinary.
        if (measure.HasKeyword("ErrorMagnitude")) measure.DeleteKeyword("ErrorMagnitude");
        if (measure.HasKeyword("ZScore")) measure.DeleteKeyword("ZScore");
        removeEmptyKeywords(measure);
      }
    }
  }

  // The presence of either matrix decides the type, whatever it was before, so a Ground or Tie
  // point with a matrix becomes Constrained.
  void ControlNetVersioner::ConvertVersion2ToVersion3(PvlObject &network) {
    setVersion(network, 3);
    for (int i = 0; i < network.Objects(); i++) {
      PvlObject &point = network.Object(i);
      if (point.HasKeyword("AprioriCovarianceMatrix") ||
          point.HasKeyword("AdjustedCovarianceMatrix")) {
        point.FindKeyword("PointType").SetValue("Constrained");
      }
    }
  }

  // Renames two point types: Ground becomes Fixed and Tie becomes Free. Constrained matches
  // neither test and stays.
  void ControlNetVersioner::ConvertVersion3ToVersion4(PvlObject &network) {
    setVersion(network, 4);
    for (int i = 0; i < network.Objects(); i++) {
      PvlKeyword &type = network.Object(i).FindKeyword("PointType");
      if (type[0] == "Ground") type.SetValue("Fixed");
      if (type[0] == "Tie") type.SetValue("Free");
    }
  }

  // Moves a text keyword into a message field; an absent keyword leaves the field unset. The type
  // of the member pointer selects among the three Copy overloads. Text goes through the mutable_
  // accessor, which has a single signature, while the generated set_ functions for strings are
  // overloaded.
  template <class Message>
  void ControlNetVersioner::Copy(PvlContainer &container, iString keyword, Message &message,
                                 std::string *(Message::*mutableText)()) {
    if (!container.HasKeyword(keyword)) return;
    // The value is copied out before the keyword holding it is deleted.
    std::string value = textValue(container.FindKeyword(keyword));
    container.DeleteKeyword(keyword);
    *(message.*mutableText)() = value;
  }

  // The form for numbers, chosen when the setter takes a double. The text is converted after the
  // keyword is removed, which works because value is a copy.
  template <class Message>
  void ControlNetVersioner::Copy(PvlContainer &container, iString keyword, Message &message,
                                 void (Message::*setNumber)(double)) {
    if (!container.HasKeyword(keyword)) return;
    iString value = container.FindKeyword(keyword)[0];
    container.DeleteKeyword(keyword);
    (message.*setNumber)(value.ToDouble());
  }

  // The form for flags. True and yes count in any letter case; any other text removes the keyword
  // but leaves the field unset, just as if the keyword were absent.
  template <class Message>
  void ControlNetVersioner::Copy(PvlContainer &container, iString keyword, Message &message,
                                 void (Message::*setTruth)(bool)) {
    if (!container.HasKeyword(keyword)) return;
    iString value = container.FindKeyword(keyword)[0];
    container.DeleteKeyword(keyword);
    value.DownCase();
    if (value == "true" || value == "yes") (message.*setTruth)(true);
  }

  /**
   * Converts a PVL network of the latest version into header and point
   * messages. The keywords read are removed from the points and measures;
   * what is left in a measure must be log data.
   */
  ControlNetFileV0002 *ControlNetVersioner::LatestPvlToBinary(PvlObject &network) {
    std::unique_ptr<ControlNetFileV0002> file(new ControlNetFileV0002);

    ControlNetFileHeaderV0002 &header = file->GetHeader();
    // These header texts are read without a presence test, so the network must have all six
    // keywords. A value of Null is stored as empty text.
    header.set_networkid(textValue(network, "NetworkId"));
    header.set_targetname(textValue(network, "TargetName"));
    header.set_created(textValue(network, "Created"));
    header.set_lastmodified(textValue(network, "LastModified"));
    header.set_description(textValue(network, "Description"));
    header.set_username(textValue(network, "UserName"));
    header.add_pointmessagesizes(0);
    if (!header.IsInitialized()) {
      throw iException::Message(iException::IoError,
                                "There is missing required information in the network header",
                                kSource, __LINE__);
    }

    for (int i = 0; i < network.Objects(); i++) {
      PvlObject &object = network.Object(i);
      // A new message for each point, so optional fields left unset by one point cannot carry over
      // from the one before.
      PointEntry point;

      Copy(object, "PointId", point, &PointEntry::mutable_id);
      Copy(object, "ChooserName", point, &PointEntry::mutable_choosername);
      Copy(object, "DateTime", point, &PointEntry::mutable_datetime);
      Copy(object, "AprioriXYZSourceFile", point, &PointEntry::mutable_apriorisurfpointsourcefile);
      Copy(object, "AprioriRadiusSourceFile", point, &PointEntry::mutable_aprioriradiussourcefile);
      Copy(object, "NetfitRejected", point, &PointEntry::set_netfitrejected);
      Copy(object, "EditLock", point, &PointEntry::set_editlock);
      Copy(object, "Ignore", point, &PointEntry::set_ignore);
      Copy(object, "AprioriX", point, &PointEntry::set_apriorix);
      Copy(object, "AprioriY", point, &PointEntry::set_aprioriy);
      Copy(object, "AprioriZ", point, &PointEntry::set_aprioriz);
      Copy(object, "AdjustedX", point, &PointEntry::set_adjustedx);
      Copy(object, "AdjustedY", point, &PointEntry::set_adjustedy);
      Copy(object, "AdjustedZ", point, &PointEntry::set_adjustedz);
      Copy(object, "LatitudeConstrained", point, &PointEntry::set_latitudeconstrained);
      Copy(object, "LongitudeConstrained", point, &PointEntry::set_longitudeconstrained);
      Copy(object, "RadiusConstrained", point, &PointEntry::set_radiusconstrained);

      // The match is exact, and any text other than Fixed or Constrained gives Free, unlike
      // measure types, where an unknown text is an error.
      std::string const type = object.FindKeyword("PointType")[0];
      if (type == "Fixed") {
        point.set_type(PointEntry::Fixed);
      }
      else if (type == "Constrained") {
        point.set_type(PointEntry::Constrained);
      }
      else {
        point.set_type(PointEntry::Free);
      }

      if (object.HasKeyword("AprioriXYZSource")) {
        std::string const source = object.FindKeyword("AprioriXYZSource")[0];
        PointEntry::AprioriSource value;
        // Ellipsoid and DEM are refused for a surface point even if the enum knows them, though
        // the radius source below accepts them. The parse runs last and fills value, which is used
        // only when it succeeds.
        if (source == "Ellipsoid" || source == "DEM" ||
            !PointEntry::AprioriSource_Parse(source, &value)) {
          throw iException::Message(iException::UserError,
                                    "Invalid AprioriXYZSource [" + source + "]", kSource,
                                    __LINE__);
        }
        point.set_apriorisurfpointsource(value);
      }
      if (object.HasKeyword("AprioriRadiusSource")) {
        std::string const source = object.FindKeyword("AprioriRadiusSource")[0];
        PointEntry::AprioriSource value;
        // Every source the writer names reads back; a point built from the
        // message ignores the two that no radius comes from.
        if (!PointEntry::AprioriSource_Parse(source, &value)) {
          throw iException::Message(iException::UserError,
                                    "Invalid AprioriRadiusSource, [" + source + "]", kSource,
                                    __LINE__);
        }
        point.set_aprioriradiussource(value);
      }

      if (object.HasKeyword("AprioriCovarianceMatrix")) {
        PvlKeyword const &matrix = object.FindKeyword("AprioriCovarianceMatrix");
        // Reads six values by position, in the upper triangle order that appendCovariance writes.
        for (int k = 0; k < 6; k++) point.add_aprioricovar(matrix[k].ToDouble());
      }
      if (object.HasKeyword("AdjustedCovarianceMatrix")) {
        PvlKeyword const &matrix = object.FindKeyword("AdjustedCovarianceMatrix");
        for (int k = 0; k < 6; k++) point.add_adjustedcovar(matrix[k].ToDouble());
      }

      for (int j = 0; j < object.Groups(); j++) {
        PvlGroup &group = object.Group(j);
        // One measure is added per group, in order, so group j and measure j correspond. The
        // reference index below relies on this.
        MeasureEntry &measure = *point.add_measures();

        Copy(group, "SerialNumber", measure, &MeasureEntry::mutable_serialnumber);
        Copy(group, "ChooserName", measure, &MeasureEntry::mutable_choosername);
        Copy(group, "Sample", measure, &MeasureEntry::set_sample);
        Copy(group, "Line", measure, &MeasureEntry::set_line);
        Copy(group, "SampleResidual", measure, &MeasureEntry::set_sampleresidual);
        Copy(group, "LineResidual", measure, &MeasureEntry::set_lineresidual);
        Copy(group, "DateTime", measure, &MeasureEntry::mutable_datetime);
        Copy(group, "Diameter", measure, &MeasureEntry::set_diameter);
        Copy(group, "EditLock", measure, &MeasureEntry::set_editlock);
        Copy(group, "Ignore", measure, &MeasureEntry::set_ignore);
        Copy(group, "NetfitRejected", measure, &MeasureEntry::set_netfitrejected);
        Copy(group, "AprioriSample", measure, &MeasureEntry::set_apriorisample);
        Copy(group, "AprioriLine", measure, &MeasureEntry::set_aprioriline);
        Copy(group, "SampleSigma", measure, &MeasureEntry::set_samplesigma);
        Copy(group, "LineSigma", measure, &MeasureEntry::set_linesigma);

        if (group.HasKeyword("Reference")) {
          // The index counts from 0. If several measures are marked True, the last one is kept; if
          // none is, the field stays unset.
          if (iString::DownCase(group.FindKeyword("Reference")[0]) == "true") {
            point.set_referenceindex(j);
          }
          // Removed even when it is not true, because the log data loop below looks at every
          // keyword still in the group.
          group.DeleteKeyword("Reference");
        }

        std::string const measureType = iString::DownCase(group.FindKeyword("MeasureType")[0]);
        if (measureType == "candidate") {
          measure.set_type(MeasureEntry::Candidate);
        }
        else if (measureType == "manual") {
          measure.set_type(MeasureEntry::Manual);
        }
        else if (measureType == "registeredpixel") {
          measure.set_type(MeasureEntry::RegisteredPixel);
        }
        else if (measureType == "registeredsubpixel") {
          measure.set_type(MeasureEntry::RegisteredSubPixel);
        }
        else {
          throw iException::Message(iException::IoError,
                                    "Unknown measure type [" + measureType + "]", kSource,
                                    __LINE__);
        }
        group.DeleteKeyword("MeasureType");

        // By now the known keywords are gone, so each one left must convert to valid log data. A
        // second copy of a known keyword is also still here and is rejected unless it is valid log
        // data. Nothing is deleted in this loop, so the index can simply advance.
        for (int k = 0; k < group.Keywords(); k++) {
          ControlMeasureLogData log(group[k]);
          if (!log.IsValid()) {
            throw iException::Message(iException::ProgrammerError,
                                      "Unhandled or duplicate keywords in control measure [" +
                                          group[k].Name() + "]", kSource, __LINE__);
          }
          *measure.add_log() = log.ToProtocolBuffer();
        }
      }

      // Checks the required fields of the point and its nested measures before it is appended. One
      // incomplete point makes the whole read fail, and the unique_ptr then frees the points
      // gathered so far.
      if (!point.IsInitialized()) {
        throw iException::Message(iException::IoError,
            "There is missing required information in the control points or measures",
            kSource, __LINE__);
      }
      file->GetPointEntries().append(point);
    }

    return file.release();
  }
}
