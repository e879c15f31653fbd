// Control networks, binary (versions 1 and 2) and PVL (versions 1 to 4): the
// input is the file. It is read through the versioner and written in both
// forms: a network that opens must write back in binary and read again to the
// same messages; its PVL form must either read again to the same points,
// measures, texts and log entries, or be refused with a user error. Then the
// same through a ControlNet and a copy of it: each written in both forms and
// read again to the same network, the same reference measures and
// constraints included. Then edits a program makes: a priori places taken
// without their covariance, and measures assigned others of another serial
// number, which a point in a network refuses; the edited network reads back
// as it is held, and written again from what was read it writes the same
// points.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <google/protobuf/util/field_comparator.h>
#include <google/protobuf/util/message_differencer.h>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFileV0002.h"
#include "ControlNetVersioner.h"
#include "ControlPoint.h"
#include "Filename.h"
#include "FuzzSupport.h"
#include "SurfacePoint.h"

using namespace Orva;
using google::protobuf::Message;
using google::protobuf::util::DefaultFieldComparator;
using google::protobuf::util::MessageDifferencer;

namespace {
  typedef ControlPointFileEntryV0002 PointEntry;
  typedef ControlPointFileEntryV0002_Measure MeasureEntry;

  //! Whether two messages are the same, a NaN equal to a NaN.
  bool sameMessage(Message const &a, Message const &b) {
    DefaultFieldComparator numbers;
    numbers.set_treat_nan_as_equal(true);
    MessageDifferencer differencer;
    differencer.set_field_comparator(&numbers);
    return differencer.Compare(a, b);
  }

  void printErrors() { std::fprintf(stderr, "%s\n", iException::Errors().c_str()); }

  std::unique_ptr<ControlNetFileV0002> readBack(std::string const &file, char const *what) {
    try {
      return std::unique_ptr<ControlNetFileV0002>(ControlNetVersioner::Read(Filename(file)));
    }
    catch (iException &) {
      printErrors();
      OrvaFuzz::fail(what, __FILE__, __LINE__);
    }
  }

  /**
   * Whether the PVL form was refused as the harness allows: for a user
   * error (a text, number or log entry it cannot give back), whatever the
   * errors added on top, and for no fault of the library's own; or, where
   * no network has yet looked up its target, for a target whose radii are
   * unknown.
   */
  bool refusedFairly(bool targetLookedUp) {
    std::string const errors = iException::Errors();
    if (errors.find("**PROGRAMMER ERROR** ") != std::string::npos) return false;
    if (errors.find("**USER ERROR** ") != std::string::npos) return true;
    return !targetLookedUp && errors.rfind("**I/O ERROR** The target name, ", 0) == 0;
  }

  /**
   * Whether a number read back is the one written: the same double in the
   * binary form, the same to 14 significant digits in the PVL form, which
   * writes numbers so; a NaN stays a NaN.
   */
  bool samePlace(double a, double b, bool exact) {
    if (a != a) return b != b;
    if (exact || a == b) return a == b;
    return std::fabs(a - b) <= 1e-13 * std::max(std::fabs(a), std::fabs(b));
  }

  //! The log entries of two measure messages: the same messages, or in PVL the same data.
  void sameLogs(MeasureEntry const &a, MeasureEntry const &b, bool exact) {
    FUZZ_CHECK(a.log_size() == b.log_size(), "a measure reads back with other log entries");
    for (int i = 0; i < a.log_size(); i++) {
      if (exact) {
        FUZZ_CHECK(sameMessage(a.log(i), b.log(i)), "a log entry reads back otherwise");
      }
      else {
        FUZZ_CHECK(a.log(i).doubledatatype() == b.log(i).doubledatatype() &&
                   samePlace(a.log(i).doubledatavalue(), b.log(i).doubledatavalue(), false) &&
                   !b.log(i).has_booldatatype() && !b.log(i).has_booldatavalue(),
                   "a log entry reads back otherwise from PVL");
      }
    }
  }

  //! The fields the PVL form keeps as they are (it does not carry the rejected flags).
  void sameKeyFields(PointEntry const &a, PointEntry const &b) {
    FUZZ_CHECK(a.id() == b.id(), "a point reads back with another id");
    FUZZ_CHECK(a.type() == b.type(), "a point reads back with another type");
    FUZZ_CHECK(a.ignore() == b.ignore() && a.editlock() == b.editlock(),
               "a point reads back with other flags");
    FUZZ_CHECK(a.choosername() == b.choosername() && a.datetime() == b.datetime() &&
               a.apriorisurfpointsourcefile() == b.apriorisurfpointsourcefile() &&
               a.aprioriradiussourcefile() == b.aprioriradiussourcefile(),
               "a point reads back with other texts");
    FUZZ_CHECK(a.measures_size() == b.measures_size(), "a point reads back with other measures");
    for (int m = 0; m < a.measures_size(); m++) {
      MeasureEntry const &x = a.measures(m);
      MeasureEntry const &y = b.measures(m);
      FUZZ_CHECK(x.serialnumber() == y.serialnumber(),
                 "a measure reads back with another serial number");
      FUZZ_CHECK(x.choosername() == y.choosername() && x.datetime() == y.datetime(),
                 "a measure reads back with other texts");
      FUZZ_CHECK(x.type() == y.type(), "a measure reads back with another type");
      FUZZ_CHECK(x.ignore() == y.ignore() && x.editlock() == y.editlock(),
                 "a measure reads back with other flags");
      sameLogs(x, y, false);
    }
  }

  void sameHeader(ControlNetFileHeaderV0002 const &a, ControlNetFileHeaderV0002 const &b,
                  char const *what) {
    FUZZ_CHECK(a.networkid() == b.networkid() && a.targetname() == b.targetname() &&
               a.username() == b.username() && a.created() == b.created() &&
               a.lastmodified() == b.lastmodified() && a.description() == b.description(),
               what);
  }

  //! The round trips of the versioner.
  void versionerRoundTrip(std::string const &file, std::string const &dir) {
    std::unique_ptr<ControlNetFileV0002> net;
    try {
      net.reset(ControlNetVersioner::Read(Filename(file)));
    }
    catch (iException &) {
      OrvaFuzz::forget();
      return;
    }
    int points = net->GetPointEntries().size();

    std::string binary = dir + "/v.net";
    try {
      ControlNetVersioner::Write(Filename(binary), *net);
    }
    catch (iException &) {
      printErrors();
      OrvaFuzz::fail("a network that opens does not write back in binary", __FILE__, __LINE__);
    }
    std::unique_ptr<ControlNetFileV0002> back =
        readBack(binary, "a binary network written does not read back");
    FUZZ_CHECK(back->GetPointEntries().size() == points,
               "a binary network reads back with other points");
    for (int i = 0; i < points; i++) {
      FUZZ_CHECK(sameMessage(net->GetPointEntries()[i], back->GetPointEntries()[i]),
                 "a binary network reads back with another point");
    }
    sameHeader(net->GetHeader(), back->GetHeader(),
               "a binary network reads back with another header");

    std::string pvl = dir + "/v.pvl";
    try {
      ControlNetVersioner::Write(Filename(pvl), *net, true);
    }
    catch (iException &) {
      if (!refusedFairly(false)) {
        printErrors();
        OrvaFuzz::fail("a PVL network is refused without a user error", __FILE__, __LINE__);
      }
      OrvaFuzz::forget();
      return;
    }
    back = readBack(pvl, "a PVL network written does not read back");
    FUZZ_CHECK(back->GetPointEntries().size() == points,
               "a PVL network reads back with other points");
    for (int i = 0; i < points; i++) {
      sameKeyFields(net->GetPointEntries()[i], back->GetPointEntries()[i]);
    }
    sameHeader(net->GetHeader(), back->GetHeader(),
               "a PVL network reads back with another header");
  }

  void sameNetwork(ControlNet const &a, ControlNet const &b, bool exact) {
    FUZZ_CHECK(a.GetNumPoints() == b.GetNumPoints(), "a network reads back with other points");
    FUZZ_CHECK(a.GetNumMeasures() == b.GetNumMeasures(),
               "a network reads back with other measures");
    FUZZ_CHECK(a.GetNetworkId() == b.GetNetworkId() && a.GetTarget() == b.GetTarget() &&
               a.GetUserName() == b.GetUserName(),
               "a network reads back with another id, target or user name");
    for (int i = 0; i < a.GetNumPoints(); i++) {
      ControlPoint const *p = a.GetPoint(i);
      ControlPoint const *q = b.GetPoint(i);
      FUZZ_CHECK(p->GetId() == q->GetId(), "a network point reads back with another id");
      FUZZ_CHECK(p->GetChooserName() == q->GetChooserName(),
                 "a network point reads back with another chooser name");
      FUZZ_CHECK(p->GetType() == q->GetType() && p->IsIgnored() == q->IsIgnored() &&
                 p->IsEditLocked() == q->IsEditLocked(),
                 "a network point reads back with another type or flags");
      FUZZ_CHECK(p->IsLatitudeConstrained() == q->IsLatitudeConstrained() &&
                 p->IsLongitudeConstrained() == q->IsLongitudeConstrained() &&
                 p->IsRadiusConstrained() == q->IsRadiusConstrained(),
                 "a network point reads back with other constraints");
      FUZZ_CHECK(p->GetNumMeasures() == q->GetNumMeasures(),
                 "a network point reads back with other measures");
      FUZZ_CHECK(p->GetNumMeasures() == 0 || p->GetReferenceSN() == q->GetReferenceSN(),
                 "a network point reads back with another reference measure");
      for (int m = 0; m < p->GetNumMeasures(); m++) {
        ControlMeasure const *x = p->GetMeasure(m);
        ControlMeasure const *y = q->GetMeasure(m);
        FUZZ_CHECK(x->GetCubeSerialNumber() == y->GetCubeSerialNumber() &&
                   x->GetChooserName() == y->GetChooserName() &&
                   x->GetType() == y->GetType() && x->IsIgnored() == y->IsIgnored(),
                   "a network measure reads back with another serial number, chooser, type "
                   "or flag");
        FUZZ_CHECK(samePlace(x->GetSample(), y->GetSample(), exact) &&
                   samePlace(x->GetLine(), y->GetLine(), exact),
                   "a network measure reads back at another place");
        sameLogs(x->ToProtocolBuffer(), y->ToProtocolBuffer(), exact);
      }
    }
  }

  //! The cubes a network lists, in order.
  QList<QString> cubesOf(ControlNet const &net) {
    QList<QString> cubes = net.GetCubeSerials();
    std::sort(cubes.begin(), cubes.end());
    return cubes;
  }

  /**
   * Written in a form, read and written again: the two files hold the same
   * points (in binary the same messages, in PVL the same key fields and
   * constraint flags).
   */
  void writesTheSameAgain(ControlNet &net, std::string const &dir, bool pvl) {
    std::string const first = dir + (pvl ? "/e1.pvl" : "/e1.net");
    std::string const second = dir + (pvl ? "/e2.pvl" : "/e2.net");
    try {
      net.Write(first, pvl);
    }
    catch (iException &) {
      if (!pvl || !refusedFairly(true)) {
        printErrors();
        OrvaFuzz::fail(pvl ? "an edited network's PVL form is refused without a user error"
                           : "an edited network does not write in binary", __FILE__, __LINE__);
      }
      OrvaFuzz::forget();
      return;
    }
    std::unique_ptr<ControlNet> back;
    try {
      back.reset(new ControlNet(first));
      back->Write(second, pvl);
    }
    catch (iException &) {
      printErrors();
      FUZZ_CHECK(false, "an edited network written does not read and write back");
    }
    sameNetwork(net, *back, !pvl);
    FUZZ_CHECK(cubesOf(net) == cubesOf(*back), "an edited network reads back with other cubes");
    std::unique_ptr<ControlNetFileV0002> one = readBack(first, "an edited network does not read");
    std::unique_ptr<ControlNetFileV0002> two = readBack(second, "an edited network does not read");
    FUZZ_CHECK(one->GetPointEntries().size() == two->GetPointEntries().size(),
               "an edited network writes other points again");
    for (int i = 0; i < one->GetPointEntries().size(); i++) {
      PointEntry const &a = one->GetPointEntries()[i];
      PointEntry const &b = two->GetPointEntries()[i];
      if (pvl) {
        sameKeyFields(a, b);
        FUZZ_CHECK(a.latitudeconstrained() == b.latitudeconstrained() &&
                   a.longitudeconstrained() == b.longitudeconstrained() &&
                   a.radiusconstrained() == b.radiusconstrained(),
                   "an edited network writes other constraint flags again");
      }
      else {
        FUZZ_CHECK(sameMessage(a, b), "an edited network writes another point again");
      }
    }
  }

  //! The edits of a program, on a copy of the network, then its round trips.
  void editedRoundTrip(ControlNet const &net, std::string const &dir) {
    ControlNet edited(net);
    for (int i = 0; i < edited.GetNumPoints(); i++) {
      ControlPoint *point = edited.GetPoint(i);
      // Every other point takes its a priori place again without covariance.
      SurfacePoint const place = point->GetAprioriSurfacePoint();
      if (i % 2 == 0 && place.Valid()) {
        point->SetAprioriSurfacePoint(SurfacePoint(place.GetX(), place.GetY(), place.GetZ()));
      }
      if (point->GetNumMeasures() == 0) continue;
      ControlMeasure *measure = point->GetMeasure(0);
      iString const serial = measure->GetCubeSerialNumber();
      ControlMeasure other;
      other.SetCubeSerialNumber(serial + "~");
      other.SetCoordinate(measure->GetSample() + 1, measure->GetLine() + 1);
      bool refused = false;
      try {
        *measure = other;
      }
      catch (iException &) {
        refused = true;
        OrvaFuzz::forget();
      }
      FUZZ_CHECK(refused, "a measure of a point in a network takes another serial number");
      FUZZ_CHECK(measure->GetCubeSerialNumber() == serial && point->GetMeasure(serial) == measure,
                 "a refused assignment changes the measure");
    }
    FUZZ_CHECK(cubesOf(edited) == cubesOf(net), "edits change the cubes of a network");
    writesTheSameAgain(edited, dir, false);
    writesTheSameAgain(edited, dir, true);
  }

  void networkRoundTrip(std::string const &file, std::string const &dir) {
    std::unique_ptr<ControlNet> net;
    try {
      net.reset(new ControlNet(file));
    }
    catch (iException &) {
      OrvaFuzz::forget();
      return;
    }
    // A copy lists its points and measures in an order of its own.
    ControlNet copy(*net);
    for (int i = 0; i < 4; i++) {
      bool const pvl = i % 2 == 1;
      ControlNet &held = i < 2 ? *net : copy;
      std::string out = dir + (pvl ? "/n.pvl" : "/n.net");
      try {
        held.Write(out, pvl);
      }
      catch (iException &) {
        if (!pvl || !refusedFairly(true)) {
          printErrors();
          OrvaFuzz::fail(pvl ? "a network's PVL form is refused without a user error"
                             : "a network that opens does not write back in binary",
                         __FILE__, __LINE__);
        }
        OrvaFuzz::forget();
        continue;
      }
      std::unique_ptr<ControlNet> back;
      try {
        back.reset(new ControlNet(out));
      }
      catch (iException &) {
        printErrors();
        FUZZ_CHECK(false, "a network written does not read back");
      }
      sameNetwork(held, *back, !pvl);
    }
    editedRoundTrip(*net, dir);
  }
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  std::string dir = OrvaFuzz::scratch();
  std::string file = dir + "/in.net";
  OrvaFuzz::writeBytes(file, data, size);
  versionerRoundTrip(file, dir);
  networkRoundTrip(file, dir);
  return 0;
}
