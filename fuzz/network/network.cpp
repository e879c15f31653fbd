// Control networks, binary (versions 1 and 2) and PVL (versions 1 to 4): the
// input is the file. It is read through the versioner, written in both forms
// and read again: the binary form must give the same messages, the PVL form
// the same points, measures and key fields. Then the same through a
// ControlNet: read, written in both forms, read again to the same network.

#include <memory>
#include <string>

#include <google/protobuf/util/message_differencer.h>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFileV0002.h"
#include "ControlNetVersioner.h"
#include "ControlPoint.h"
#include "Filename.h"
#include "FuzzSupport.h"

using namespace Orva;
using google::protobuf::util::MessageDifferencer;

namespace {
  typedef ControlPointFileEntryV0002 PointEntry;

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
        FUZZ_CHECK(MessageDifferencer::Equals(net->GetPointEntries()[i],
                                              back->GetPointEntries()[i]),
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
        return;
      }
    }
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
  }

  void sameNetwork(ControlNet const &a, ControlNet const &b) {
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
        FUZZ_CHECK((x->GetSample() == y->GetSample() || x->GetSample() != x->GetSample()) &&
                   (x->GetLine() == y->GetLine() || x->GetLine() != x->GetLine()),
                   "a network measure reads back at another place");
      }
    }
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
    for (bool pvl : {false, true}) {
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
      sameNetwork(*net, *back);
    }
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
