// Control networks, binary (versions 1 and 2) and PVL (versions 1 to 4): the
// input is the file. It is read through the versioner, written in both forms
// and read again: the binary form must give the same messages, the PVL form
// the same points, measures and key fields. Then the same through a
// ControlNet: read, written in both forms, read again to the same network.
//
// The PVL form of numbers that are not finite, or so near the largest double
// that their written text overflows, does not read back; networks holding
// such numbers are not held to the PVL round trip.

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

using namespace Orva;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using google::protobuf::util::DefaultFieldComparator;
using google::protobuf::util::MessageDifferencer;

namespace {
  typedef ControlPointFileEntryV0002 PointEntry;

  bool edgeNumber(double value) { return !std::isfinite(value) || std::fabs(value) > 1e308; }

  //! Whether a number anywhere in the message is one whose PVL form does not read back.
  bool hasEdgeNumber(Message const &message) {
    Reflection const *reflection = message.GetReflection();
    std::vector<FieldDescriptor const *> fields;
    reflection->ListFields(message, &fields);
    for (FieldDescriptor const *field : fields) {
      bool repeated = field->is_repeated();
      int count = repeated ? reflection->FieldSize(message, field) : 1;
      for (int i = 0; i < count; i++) {
        if (field->cpp_type() == FieldDescriptor::CPPTYPE_DOUBLE) {
          double value = repeated ? reflection->GetRepeatedDouble(message, field, i)
                                  : reflection->GetDouble(message, field);
          if (edgeNumber(value)) return true;
        }
        else if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
          if (hasEdgeNumber(repeated ? reflection->GetRepeatedMessage(message, field, i)
                                     : reflection->GetMessage(message, field))) {
            return true;
          }
        }
      }
    }
    return false;
  }

  //! Whether two point messages are the same, a NaN equal to a NaN.
  bool samePoint(PointEntry const &a, PointEntry const &b) {
    DefaultFieldComparator numbers;
    numbers.set_treat_nan_as_equal(true);
    MessageDifferencer differencer;
    differencer.set_field_comparator(&numbers);
    return differencer.Compare(a, b);
  }

  std::unique_ptr<ControlNetFileV0002> readBack(std::string const &file, char const *what) {
    try {
      return std::unique_ptr<ControlNetFileV0002>(ControlNetVersioner::Read(Filename(file)));
    }
    catch (iException &) {
      std::fprintf(stderr, "%s\n", iException::Errors().c_str());
      OrvaFuzz::fail(what, __FILE__, __LINE__);
    }
  }

  //! The fields the PVL form keeps as they are (it does not carry the rejected flags).
  void sameKeyFields(PointEntry const &a, PointEntry const &b) {
    FUZZ_CHECK(a.id() == b.id(), "a point reads back with another id");
    FUZZ_CHECK(a.type() == b.type(), "a point reads back with another type");
    FUZZ_CHECK(a.ignore() == b.ignore() && a.editlock() == b.editlock(),
               "a point reads back with other flags");
    FUZZ_CHECK(a.measures_size() == b.measures_size(), "a point reads back with other measures");
    for (int m = 0; m < a.measures_size(); m++) {
      FUZZ_CHECK(a.measures(m).serialnumber() == b.measures(m).serialnumber(),
                 "a measure reads back with another serial number");
      FUZZ_CHECK(a.measures(m).type() == b.measures(m).type(),
                 "a measure reads back with another type");
      FUZZ_CHECK(a.measures(m).ignore() == b.measures(m).ignore() &&
                 a.measures(m).editlock() == b.measures(m).editlock(),
                 "a measure reads back with other flags");
    }
  }

  //! The round trips of the versioner; whether the network holds edge numbers.
  bool versionerRoundTrip(std::string const &file, std::string const &dir) {
    std::unique_ptr<ControlNetFileV0002> net;
    try {
      net.reset(ControlNetVersioner::Read(Filename(file)));
    }
    catch (iException &) {
      OrvaFuzz::forget();
      return false;
    }
    int points = net->GetPointEntries().size();
    bool edge = false;
    for (PointEntry const &point : net->GetPointEntries()) edge = edge || hasEdgeNumber(point);

    std::string binary = dir + "/v.net";
    bool written = false;
    try {
      ControlNetVersioner::Write(Filename(binary), *net);
      written = true;
    }
    catch (iException &) {
      OrvaFuzz::forget();
    }
    if (written) {
      std::unique_ptr<ControlNetFileV0002> back =
          readBack(binary, "a binary network written does not read back");
      FUZZ_CHECK(back->GetPointEntries().size() == points,
                 "a binary network reads back with other points");
      for (int i = 0; i < points; i++) {
        FUZZ_CHECK(samePoint(net->GetPointEntries()[i], back->GetPointEntries()[i]),
                   "a binary network reads back with another point");
      }
      FUZZ_CHECK(back->GetHeader().networkid() == net->GetHeader().networkid() &&
                 back->GetHeader().targetname() == net->GetHeader().targetname(),
                 "a binary network reads back with another header");
    }

    // The PVL reader refuses two a-priori radius sources its writer names;
    // networks built from control points never hold them.
    for (PointEntry const &point : net->GetPointEntries()) {
      if (point.aprioriradiussource() == PointEntry::Reference ||
          point.aprioriradiussource() == PointEntry::Basemap) {
        return edge;
      }
    }
    if (edge) return edge;
    std::string pvl = dir + "/v.pvl";
    written = false;
    try {
      ControlNetVersioner::Write(Filename(pvl), *net, true);
      written = true;
    }
    catch (iException &) {
      OrvaFuzz::forget();
    }
    if (written) {
      std::unique_ptr<ControlNetFileV0002> back =
          readBack(pvl, "a PVL network written does not read back");
      FUZZ_CHECK(back->GetPointEntries().size() == points,
                 "a PVL network reads back with other points");
      for (int i = 0; i < points; i++) {
        sameKeyFields(net->GetPointEntries()[i], back->GetPointEntries()[i]);
      }
      FUZZ_CHECK(back->GetHeader().networkid() == net->GetHeader().networkid() &&
                 back->GetHeader().targetname() == net->GetHeader().targetname(),
                 "a PVL network reads back with another header");
    }
    return edge;
  }

  /**
   * Whether a coordinate read back is the one written: the same double in
   * the binary form, the same to 14 significant digits in the PVL form,
   * which writes numbers so; a NaN stays a NaN.
   */
  bool samePlace(double a, double b, bool exact) {
    if (a != a) return b != b;
    if (exact || a == b) return a == b;
    return std::fabs(a - b) <= 1e-13 * std::max(std::fabs(a), std::fabs(b));
  }

  void sameNetwork(ControlNet const &a, ControlNet const &b, bool exact) {
    FUZZ_CHECK(a.GetNumPoints() == b.GetNumPoints(), "a network reads back with other points");
    FUZZ_CHECK(a.GetNumMeasures() == b.GetNumMeasures(),
               "a network reads back with other measures");
    FUZZ_CHECK(a.GetNetworkId() == b.GetNetworkId() && a.GetTarget() == b.GetTarget(),
               "a network reads back with another id or target");
    for (int i = 0; i < a.GetNumPoints(); i++) {
      ControlPoint const *p = a.GetPoint(i);
      ControlPoint const *q = b.GetPoint(i);
      FUZZ_CHECK(p->GetId() == q->GetId(), "a network point reads back with another id");
      FUZZ_CHECK(p->GetType() == q->GetType() && p->IsIgnored() == q->IsIgnored() &&
                 p->IsEditLocked() == q->IsEditLocked(),
                 "a network point reads back with another type or flags");
      FUZZ_CHECK(p->GetNumMeasures() == q->GetNumMeasures(),
                 "a network point reads back with other measures");
      for (int m = 0; m < p->GetNumMeasures(); m++) {
        ControlMeasure const *x = p->GetMeasure(m);
        ControlMeasure const *y = q->GetMeasure(m);
        FUZZ_CHECK(x->GetCubeSerialNumber() == y->GetCubeSerialNumber() &&
                   x->GetType() == y->GetType() && x->IsIgnored() == y->IsIgnored(),
                   "a network measure reads back with another serial number, type or flag");
        FUZZ_CHECK(samePlace(x->GetSample(), y->GetSample(), exact) &&
                   samePlace(x->GetLine(), y->GetLine(), exact),
                   "a network measure reads back at another place");
      }
    }
  }

  void networkRoundTrip(std::string const &file, std::string const &dir, bool edge) {
    std::unique_ptr<ControlNet> net;
    try {
      net.reset(new ControlNet(file));
    }
    catch (iException &) {
      OrvaFuzz::forget();
      return;
    }
    for (bool pvl : {false, true}) {
      if (pvl && edge) continue;
      std::string out = dir + (pvl ? "/n.pvl" : "/n.net");
      try {
        net->Write(out, pvl);
      }
      catch (iException &) {
        OrvaFuzz::forget();
        continue;
      }
      std::unique_ptr<ControlNet> back;
      try {
        back.reset(new ControlNet(out));
      }
      catch (iException &) {
        std::fprintf(stderr, "%s\n", iException::Errors().c_str());
        FUZZ_CHECK(false, "a network written does not read back");
      }
      sameNetwork(*net, *back, !pvl);
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  std::string dir = OrvaFuzz::scratch();
  std::string file = dir + "/in.net";
  OrvaFuzz::writeBytes(file, data, size);
  bool edge = versionerRoundTrip(file, dir);
  networkRoundTrip(file, dir, edge);
  return 0;
}
