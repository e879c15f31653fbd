/*
 * Exercises ControlMeasure through its public interface: derived values, edit locking, text
 * conversions, log data, and the version-2 message in both directions. Tables of cases pair a
 * setter or value with the outcome expected of it, so a new setter or type needs a new row. Where
 * behaviour depends on the owner, measures are put into a ControlPoint, and into a ControlNet when
 * the lock on serial numbers or the graph matters. Fixed chooser and time stamps serve as probes:
 * a setter that empties them is noticed because the getters then fall back to "Unknown" and the
 * current time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <type_traits>
#include <vector>

#include <QSignalSpy>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFixtures.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlPoint.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

using namespace Orva;
using OrvaTest::expectError;
// Shortens both the enum values and the constructor, as in Log(Log::PixelShift, 1).
typedef ControlMeasureLogData Log;

namespace {
  // Returns a new measure with a fixed chooser and time, meant for ControlPoint::Add. The point
  // owns what it is given, so the tests never delete the result. The stamps come last, so that no
  // earlier setter can have emptied them.
  ControlMeasure *stamped(char const *serial = "S1") {
    ControlMeasure *measure = new ControlMeasure;
    measure->SetCubeSerialNumber(serial);
    measure->SetChooserName("chooser");
    measure->SetDateTime("2026-01-01T00:00:00");
    return measure;
  }
}

// Sample and line start at 0, whereas the other numbers start at Null, so an unset value can be
// told from a measured zero. Values derived from an unset input must come out as Null too.
TEST(ControlMeasure, DefaultsAndDerivedValues) {
  ControlMeasure measure;
  EXPECT_EQ(measure.GetSample(), 0.0);
  EXPECT_EQ(measure.GetLine(), 0.0);
  EXPECT_EQ(measure.GetType(), ControlMeasure::Candidate);
  for (double value : {measure.GetDiameter(), measure.GetAprioriSample(),
                       measure.GetAprioriLine(), measure.GetSampleSigma(),
                       measure.GetLineSigma(), measure.GetSampleResidual(),
                       measure.GetLineResidual(), measure.GetFocalPlaneMeasuredX(),
                       measure.GetFocalPlaneComputedY(), measure.GetSampleShift(),
                       measure.GetLineShift(), measure.GetPixelShift(),
                       measure.GetResidualMagnitude()}) {
    EXPECT_EQ(value, Null);
  }
  EXPECT_FALSE(measure.IsMeasured());
  EXPECT_EQ(measure.Camera(), nullptr);
  EXPECT_EQ(measure.GetChooserName(), "Unknown");
  // Only the length is checked, because an unset time is reported as the current one: a text such
  // as 2026-01-01T00:00:00 has 19 characters.
  EXPECT_EQ(measure.GetDateTime().size(), 19u);
  // The printed row shows the stored, still empty name, while GetChooserName() replaces it with
  // "Unknown".
  EXPECT_EQ(measure.PrintableClassData()[2], QStringList() << "ChooserName" << "");
  expectError([&] { measure.GetPointId(); }, iException::UserError,
              "Measure has no containing point");

  // The numbers give a 3-4-5 triangle: the sample shift is 4 - 1 = 3, the line shift 7 - 3 = 4,
  // and the pixel shift the root of 9 + 16, which is 5.
  measure.SetCoordinate(4, 7, ControlMeasure::RegisteredPixel);
  measure.SetAprioriSample(1);
  measure.SetAprioriLine(3);
  EXPECT_EQ(measure.GetSampleShift(), 3.0);
  EXPECT_EQ(measure.GetLineShift(), 4.0);
  EXPECT_EQ(measure.GetPixelShift(), 5.0);
  EXPECT_TRUE(measure.IsMeasured());
  EXPECT_TRUE(measure.IsRegistered());
  // A single Null component makes the whole magnitude Null, instead of letting the special value
  // enter the square root.
  measure.SetResidual(1, Null);
  EXPECT_EQ(measure.GetResidualMagnitude(), Null);
  // The root of 36 + 64 is 10. The rows printed below depend on these residuals as well.
  measure.SetResidual(6, 8);
  EXPECT_EQ(measure.GetResidualMagnitude(), 10.0);

  QList<QStringList> rows = measure.PrintableClassData();
  ASSERT_EQ(rows.size(), 13);
  EXPECT_EQ(rows[0], QStringList() << "AprioriLine" << "3");
  EXPECT_EQ(rows[11], QStringList() << "ResidualMagnitude" << "10");
  EXPECT_EQ(rows[12], QStringList() << "MeasureType" << "RegisteredPixel");
  // Numbers are printed with six significant digits. Row 6 holds the line residual of 8, and the
  // next row shows that an unset value is printed as the number behind Null, not as a word or an
  // empty text.
  EXPECT_EQ(rows[6][1], QString::number(8.0, 'g', 6));
  EXPECT_EQ(rows[7][1], QString::number(Null, 'g', 6));
}

TEST(ControlMeasure, SettersHonourLockAndModification) {
  // One row for each setter. The flag locks says that an edit-locked measure refuses the call,
  // modifies says that a successful call empties the chooser and time, and stored tells whether
  // the new value arrived.
  struct Case {
    char const *name;
    bool locks;
    bool modifies;
    std::function<int(ControlMeasure &)> set;
    std::function<bool(ControlMeasure const &)> stored;
  };
  // The two flags are independent. The serial number is refused under lock but leaves the stamps
  // alone, the rejected flag and the residuals are accepted under lock and empty the stamps, and
  // the focal-plane setters do neither. Each row sets something other than the default, otherwise
  // stored could not tell a refusal from a success.
  Case const cases[] = {
    {"SetCubeSerialNumber", true, false,
     [](ControlMeasure &m) { return m.SetCubeSerialNumber("S9"); },
     [](ControlMeasure const &m) { return m.GetCubeSerialNumber() == "S9"; }},
    {"SetType", true, true, [](ControlMeasure &m) { return m.SetType(ControlMeasure::Manual); },
     [](ControlMeasure const &m) { return m.GetType() == ControlMeasure::Manual; }},
    {"SetCoordinate", true, true, [](ControlMeasure &m) { return m.SetCoordinate(2, 3); },
     [](ControlMeasure const &m) { return m.GetSample() == 2 && m.GetLine() == 3; }},
    {"SetAprioriSample", true, true, [](ControlMeasure &m) { return m.SetAprioriSample(5); },
     [](ControlMeasure const &m) { return m.GetAprioriSample() == 5; }},
    {"SetAprioriLine", true, true, [](ControlMeasure &m) { return m.SetAprioriLine(5); },
     [](ControlMeasure const &m) { return m.GetAprioriLine() == 5; }},
    {"SetDiameter", true, true, [](ControlMeasure &m) { return m.SetDiameter(5); },
     [](ControlMeasure const &m) { return m.GetDiameter() == 5; }},
    {"SetSampleSigma", true, true, [](ControlMeasure &m) { return m.SetSampleSigma(5); },
     [](ControlMeasure const &m) { return m.GetSampleSigma() == 5; }},
    {"SetLineSigma", true, true, [](ControlMeasure &m) { return m.SetLineSigma(5); },
     [](ControlMeasure const &m) { return m.GetLineSigma() == 5; }},
    {"SetIgnored", true, true, [](ControlMeasure &m) { return m.SetIgnored(true); },
     [](ControlMeasure const &m) { return m.IsIgnored(); }},
    {"SetRejected", false, true, [](ControlMeasure &m) { return m.SetRejected(true); },
     [](ControlMeasure const &m) { return m.IsRejected(); }},
    {"SetResidual", false, true, [](ControlMeasure &m) { return m.SetResidual(1, 2); },
     [](ControlMeasure const &m) { return m.GetLineResidual() == 2; }},
    {"SetFocalPlaneMeasured", false, false,
     [](ControlMeasure &m) { return m.SetFocalPlaneMeasured(1, 2); },
     [](ControlMeasure const &m) { return m.GetFocalPlaneMeasuredY() == 2; }},
    {"SetFocalPlaneComputed", false, false,
     [](ControlMeasure &m) { return m.SetFocalPlaneComputed(1, 2); },
     [](ControlMeasure const &m) { return m.GetFocalPlaneComputedX() == 1; }},
  };
  for (Case const &c : cases) {
    for (bool locked : {false, true}) {
      // A fresh measure for each run keeps one setter's effect out of the next.
      ControlMeasure measure;
      measure.SetChooserName("chooser");
      measure.SetDateTime("2026-01-01T00:00:00");
      // The lock has to come after the stamps, because SetChooserName and SetDateTime are
      // themselves refused on a locked measure.
      measure.SetEditLock(locked);
      // For example, SetResidual on a locked measure has locks false, so it is not refused: it
      // returns 0, stores the value and empties the stamps. SetDiameter on the same measure
      // returns 1 and leaves everything as it was.
      bool refused = locked && c.locks;
      EXPECT_EQ(c.set(measure), refused ? 1 : 0) << c.name << locked;
      EXPECT_EQ(c.stored(measure), !refused) << c.name << locked;
      bool emptied = !refused && c.modifies;
      EXPECT_EQ(measure.GetChooserName(), emptied ? "Unknown" : "chooser") << c.name << locked;
      // An emptied time is reported as the current time, so it no longer equals the fixed text.
      EXPECT_EQ(measure.GetDateTime() == "2026-01-01T00:00:00", !emptied) << c.name;
    }
  }

  // The texts themselves: locked setters refuse, the empty form falls back.
  ControlMeasure measure;
  EXPECT_EQ(measure.SetChooserName("me"), 0);
  EXPECT_EQ(measure.SetChooserName(), 0);
  EXPECT_EQ(measure.GetChooserName(), "Unknown");
  EXPECT_EQ(measure.SetDateTime(), 0);
  EXPECT_EQ(measure.GetDateTime().size(), 19u);
  measure.SetEditLock(true);
  EXPECT_EQ(measure.SetChooserName("you"), 1);
  EXPECT_EQ(measure.SetDateTime("x"), 1);
  // The lock does not guard its own setter; if it did, a locked measure could never be unlocked.
  EXPECT_EQ(measure.SetEditLock(false), 0);
  EXPECT_FALSE(measure.IsEditLocked());

  // An unchanged ignore flag changes nothing but is still refused when locked.
  ControlMeasure same;
  same.SetChooserName("chooser");
  // The flag is already false, so the call succeeds without touching the chooser. The lock is
  // checked before that comparison, which is why the same call returns 1 further down.
  EXPECT_EQ(same.SetIgnored(false), 0);
  EXPECT_EQ(same.GetChooserName(), "chooser");
  same.SetEditLock(true);
  EXPECT_EQ(same.SetIgnored(false), 1);
}

// The first measure added acts as the reference here. Its lock follows from the point's lock,
// while the second measure of the same point stays editable.
TEST(ControlMeasure, ReferenceOfALockedPointIsLocked) {
  ControlPoint point("P");
  ControlMeasure *reference = stamped("S1");
  ControlMeasure *other = stamped("S2");
  point.Add(reference);
  point.Add(other);
  point.SetEditLock(true);
  EXPECT_TRUE(reference->IsEditLocked());
  EXPECT_FALSE(other->IsEditLocked());
  EXPECT_EQ(reference->SetCoordinate(1, 1), 1);
  EXPECT_EQ(reference->SetIgnored(true), 1);
  // The call succeeds because it only changes the measure's own flag. IsEditLocked() stays true,
  // since the point is still locked and this is its reference.
  EXPECT_EQ(reference->SetEditLock(false), 0);
  EXPECT_TRUE(reference->IsEditLocked());
  // The message carries the effective lock, not the measure's own flag, which is false at this
  // stage. For an unlocked measure the field is left out altogether.
  EXPECT_TRUE(reference->ToProtocolBuffer().editlock());
  EXPECT_FALSE(other->ToProtocolBuffer().has_editlock());
  EXPECT_EQ(reference->GetPointId(), "P");
}

TEST(ControlMeasure, TextConversionsAndGenericAccess) {
  // The type with its exact name and a second spelling, which differs only in case and must be
  // read as the same type.
  struct Case { ControlMeasure::MeasureType type; char const *text; char const *other; };
  Case const cases[] = {
    {ControlMeasure::Candidate, "Candidate", "CANDIDATE"},
    {ControlMeasure::Manual, "Manual", "manual"},
    {ControlMeasure::RegisteredPixel, "RegisteredPixel", "REGISTEREDPIXEL"},
    {ControlMeasure::RegisteredSubPixel, "RegisteredSubPixel", "registeredSubpixel"},
  };
  for (Case const &c : cases) {
    EXPECT_EQ(ControlMeasure::MeasureTypeToString(c.type), c.text);
    EXPECT_EQ(ControlMeasure::StringToMeasureType(c.text), c.type);
    EXPECT_EQ(ControlMeasure::StringToMeasureType(c.other), c.type);
  }
  // Case is ignored but spaces are not: the two-word form is refused, and the message repeats the
  // text as it was given.
  expectError([] { ControlMeasure::StringToMeasureType("Registered Pixel"); },
              iException::ProgrammerError,
              "String [Registered Pixel] can not be converted to a MeasureType");
  expectError([] { ControlMeasure::MeasureTypeToString(ControlMeasure::MeasureType(4)); },
              iException::ProgrammerError, "Measure type [4] cannot be converted to a string");

  ControlMeasure measure;
  measure.SetType(ControlMeasure::RegisteredSubPixel);
  measure.SetResidual(0.5, -0.25);
  measure.SetIgnored(true);
  QVector<iString> names = ControlMeasure::GetMeasureDataNames();
  ASSERT_EQ(names.size(), 6);
  // In the order of GetMeasureDataNames(): the sample and line residuals, the number 3 of
  // RegisteredSubPixel, then three values of 1. The numbers set above and this order belong
  // together, so a new name needs an entry here.
  double const expected[] = {0.5, -0.25, 3, 1, 1, 1};
  for (int i = 0; i < names.size(); i++) EXPECT_EQ(measure.GetMeasureData(names[i]), expected[i]);
  // Unlike the type names, the data names are matched with regard to case.
  expectError([&] { measure.GetMeasureData("sampleresidual"); }, iException::ProgrammerError,
              "sampleresidual passed to GetMeasureData but is invalid");

  // Walks the 17 bits of DataField. Those that are not relevant are 32 (Diameter), 128
  // (FocalPlaneComputed), 256 (IgnoredField), 2048 (SampleSigma) and 65536 (RejectedField).
  for (int bit = 0; bit <= 16; bit++) {
    bool relevant = !(bit == 5 || bit == 7 || bit == 8 || bit == 11 || bit == 16);
    EXPECT_EQ(measure.IsStatisticallyRelevant(ControlMeasure::DataField(1 << bit)), relevant)
        << bit;
  }
  // Exactly one known bit is accepted: 0 names no field, 3 combines AprioriLine and AprioriSample,
  // and 131072 is the bit just above RejectedField.
  for (int value : {0, 3, 131072}) {
    expectError([&] { measure.IsStatisticallyRelevant(ControlMeasure::DataField(value)); },
                iException::ProgrammerError,
                "Cannot test IsStatisticallyRelevant on Measure Data [" + std::to_string(value) +
                "]");
  }
}

TEST(ControlMeasure, TypeOutsideTheTableIsStoredButNotWritten) {
  // The fixed underlying type is what makes the casts to 4 below well defined. Without it the
  // enumerators 0 to 3 would limit the enum to two bits, and 4 would lie outside its range.
  EXPECT_TRUE((std::is_same<std::underlying_type<ControlMeasure::MeasureType>::type, int>::value));
  ControlMeasure measure;
  measure.SetCubeSerialNumber("S");
  EXPECT_EQ(measure.SetType(ControlMeasure::MeasureType(4)), ControlMeasure::Success);
  EXPECT_EQ(static_cast<int>(measure.GetType()), 4);
  // A type of 4 counts as measured, as it is not a Candidate, but not as registered, which holds
  // for the two registered types alone.
  EXPECT_TRUE(measure.IsMeasured());
  EXPECT_FALSE(measure.IsRegistered());
  // Writing leaves an unknown type out without an error, whereas asking for its name throws.
  EXPECT_FALSE(measure.ToProtocolBuffer().has_type());
  expectError([&] { measure.GetMeasureTypeString(); }, iException::ProgrammerError,
              "Measure type [4] cannot be converted to a string");
}

TEST(ControlMeasure, LogData) {
  ControlMeasure measure;
  EXPECT_FALSE(measure.HasLogData(Log::GoodnessOfFit));
  // Asking for an absent type does not fail: the entry returned carries the requested type with a
  // Null value, and GetLogValue() gives an invalid QVariant.
  EXPECT_EQ(measure.GetLogData(Log::GoodnessOfFit).GetNumericalValue(), Null);
  EXPECT_EQ(measure.GetLogData(Log::GoodnessOfFit).GetDataType(), Log::GoodnessOfFit);
  EXPECT_FALSE(measure.GetLogValue(Log::GoodnessOfFit).isValid());
  // A type without a number still has the value Null and is therefore not valid, so SetLogData
  // refuses it.
  expectError([&] { measure.SetLogData(Log(Log::GoodnessOfFit)); }, iException::ProgrammerError,
              "Cannot set log data with invalid information stored in the ControlMeasureLogData");
  // Update needs an entry of the type to exist already; only SetLogData may add one.
  expectError([&] { measure.UpdateLogData(Log(Log::PixelShift, 1)); },
              iException::ProgrammerError,
              "Unable to update the log data for [PixelShift] because this control measure does "
              "not have log data for this value. Please use SetLogData instead");

  measure.SetLogData(Log(Log::GoodnessOfFit, 0.5));
  measure.SetLogData(Log(Log::Eccentricity, 0.1));
  // Setting a type again replaces its entry, so three calls leave two entries, and the last value,
  // 0.75, counts.
  measure.SetLogData(Log(Log::GoodnessOfFit, 0.75));
  EXPECT_EQ(measure.GetLogValue(Log::GoodnessOfFit).toDouble(), 0.75);
  EXPECT_EQ(measure.ToProtocolBuffer().log_size(), 2);

  // Two entries of one type, as a file may hold them.
  ControlPointFileEntryV0002_Measure entry;
  entry.set_serialnumber("S1");
  entry.set_type(ControlPointFileEntryV0002_Measure::Candidate);
  for (double value : {1.0, 2.0}) {
    auto *log = entry.add_log();
    log->set_doubledatatype(Log::PixelShift);
    log->set_doubledatavalue(value);
  }
  ControlMeasure twice(entry);
  // Reading finds the first entry, 1.0.
  EXPECT_EQ(twice.GetLogData(Log::PixelShift).GetNumericalValue(), 1.0);
  // The update has to reach the second entry as well, which the written message shows as 3.0
  // instead of 2.0.
  twice.UpdateLogData(Log(Log::PixelShift, 3));
  ControlPointFileEntryV0002_Measure written = twice.ToProtocolBuffer();
  ASSERT_EQ(written.log_size(), 2);
  EXPECT_EQ(written.log(1).doubledatavalue(), 3.0);
  twice.DeleteLogData(Log::PixelShift);
  // Had the deletion stopped at the first match, the duplicate would still be found here.
  EXPECT_FALSE(twice.HasLogData(Log::PixelShift));
  // Deleting a type that is no longer there must pass without an exception.
  twice.DeleteLogData(Log::PixelShift);
}

TEST(ControlMeasure, LogEntriesOfAFileWriteBackAsRead) {
  // Entries that are no valid log datum (a boolean datum, type 0, nothing)
  // and one of a type without a name, among valid ones: the measure, its
  // copy and a measure assigned from it write them all back as they came.
  ControlPointFileEntryV0002_Measure entry;
  entry.set_serialnumber("S1");
  entry.set_type(ControlPointFileEntryV0002_Measure::Manual);
  auto *fit = entry.add_log();
  fit->set_doubledatatype(Log::GoodnessOfFit);
  fit->set_doubledatavalue(0.875);
  // A boolean datum has no double type, so the log entry stays invalid and depends on the message
  // kept with it.
  auto *flag = entry.add_log();
  flag->set_booldatatype(5);
  flag->set_booldatavalue(true);
  // The type 99 has no name but comes with a value, so it counts as valid and is rebuilt from its
  // type and number.
  auto *unnamed = entry.add_log();
  unnamed->set_doubledatatype(99);
  unnamed->set_doubledatavalue(1.5);
  // A type without a value, followed by an entry with no field set. Both must keep their place in
  // the list, since the loop below compares by index.
  entry.add_log()->set_doubledatatype(0);
  entry.add_log();

  ControlMeasure measure(entry);
  ControlMeasure copy(measure);
  ControlMeasure assigned;
  assigned = measure;
  // The copy and the assigned measure are checked too, because kept messages have to be duplicated
  // along with the entries.
  for (ControlMeasure const *m : {&measure, &copy, &assigned}) {
    ControlPointFileEntryV0002_Measure const written = m->ToProtocolBuffer();
    ASSERT_EQ(written.log_size(), entry.log_size());
    for (int i = 0; i < entry.log_size(); i++) {
      // Comparing the serialized bytes also compares which fields are present. An unset type and a
      // type set to 0 read alike through the getter, but not here.
      EXPECT_EQ(written.log(i).SerializeAsString(), entry.log(i).SerializeAsString()) << i;
    }
  }
  EXPECT_EQ(measure.GetLogValue(Log::GoodnessOfFit).toDouble(), 0.875);
}

TEST(ControlMeasure, FileMessageRoundTrip) {
  ControlMeasure measure;
  measure.SetCubeSerialNumber("S1");
  // A sample of 0 is the default and is left out of the message, yet reading restores it, since a
  // new measure starts at 0.
  measure.SetCoordinate(0, 12.5, ControlMeasure::RegisteredSubPixel);
  measure.SetAprioriSample(1.5);
  measure.SetLineSigma(0.25);
  measure.SetResidual(0.125, Null);
  measure.SetRejected(true);
  // The focal-plane values have no place in the message, so they come back as Null.
  measure.SetFocalPlaneMeasured(1, 1);
  measure.SetLogData(Log(Log::Eccentricity, 0.5));

  ControlPointFileEntryV0002_Measure entry = measure.ToProtocolBuffer();
  EXPECT_EQ(entry.serialnumber(), "S1");
  EXPECT_EQ(entry.type(), ControlPointFileEntryV0002_Measure::RegisteredSubPixel);
  EXPECT_FALSE(entry.has_sample());
  EXPECT_EQ(entry.line(), 12.5);
  // Null values and false flags are expressed by the absence of their field, not by a written
  // value.
  EXPECT_FALSE(entry.has_lineresidual());
  EXPECT_FALSE(entry.has_diameter());
  EXPECT_FALSE(entry.has_ignore());
  EXPECT_FALSE(entry.has_editlock());
  EXPECT_TRUE(entry.netfitrejected());
  // The stamps were never set, so the message receives what the getters report: "Unknown" and the
  // time of writing.
  EXPECT_EQ(entry.choosername(), "Unknown");
  EXPECT_EQ(entry.datetime().size(), 19u);

  ControlMeasure back(entry);
  EXPECT_EQ(back.GetSample(), 0.0);
  EXPECT_EQ(back.GetLine(), 12.5);
  EXPECT_EQ(back.GetAprioriSample(), 1.5);
  EXPECT_EQ(back.GetAprioriLine(), Null);
  EXPECT_EQ(back.GetLineSigma(), 0.25);
  EXPECT_EQ(back.GetSampleResidual(), 0.125);
  EXPECT_EQ(back.GetLineResidual(), Null);
  EXPECT_TRUE(back.IsRejected());
  EXPECT_EQ(back.GetFocalPlaneMeasuredX(), Null);
  EXPECT_EQ(back.GetLogValue(Log::Eccentricity).toDouble(), 0.5);
  EXPECT_EQ(back.GetChooserName(), "Unknown");
}

TEST(ControlMeasure, CopyAssignmentAndEquality) {
  ControlMeasure source;
  source.SetCubeSerialNumber("S1");
  source.SetCoordinate(3, 4);
  source.SetFocalPlaneComputed(7, 8);
  source.SetChooserName("chooser");
  source.SetDateTime("2026-01-01T00:00:00");
  source.SetEditLock(true);

  // The copy constructor leaves out the focal-plane values and the parent but takes the edit lock
  // along. Assignment, tested below, does copy the focal-plane values.
  ControlMeasure copy(source);
  EXPECT_EQ(copy.GetFocalPlaneComputedX(), Null);
  EXPECT_EQ(copy.Parent(), nullptr);
  EXPECT_TRUE(copy.IsEditLocked());
  EXPECT_NE(copy, source);  // the focal-plane values differ

  ControlMeasure assigned;
  // The source is not rejected, so the flag surviving the assignment shows that assignment leaves
  // it alone.
  assigned.SetRejected(true);
  assigned = source;
  EXPECT_EQ(assigned, source);
  EXPECT_TRUE(assigned.IsRejected());
  EXPECT_EQ(assigned.GetFocalPlaneComputedY(), 8.0);
  EXPECT_EQ(assigned.GetChooserName(), "chooser");

  // A changed ignore flag goes through SetIgnored: the stamps are emptied
  // again and the network hears of it.
  ControlNet net;
  ControlPoint *point = new ControlPoint("P");
  point->Add(stamped("S1"));
  point->Add(stamped("S2"));
  net.AddPoint(point);
  // Attached after the network is built, so that the signals of adding the point are not counted.
  QSignalSpy spy(&net, &ControlNet::networkStructureModified);
  ControlMeasure ignored;
  ignored.SetCubeSerialNumber("S2");
  ignored.SetChooserName("chooser");
  ignored.SetDateTime("2026-01-01T00:00:00");
  ignored.SetIgnored(true);
  // SetIgnored(true) has just emptied the stamps. They are set again so that the "Unknown" found
  // after the assignment can only come from the assignment itself.
  ignored.SetChooserName("chooser");
  ignored.SetDateTime("2026-01-01T00:00:00");
  *point->GetMeasure(1) = ignored;
  EXPECT_TRUE(point->GetMeasure(1)->IsIgnored());
  EXPECT_EQ(point->GetMeasure(1)->GetChooserName(), "Unknown");
  EXPECT_EQ(spy.count(), 1);
  // With one of its two measures ignored, the point no longer connects the cubes S1 and S2.
  EXPECT_EQ(net.getEdgeCount(), 0);

  // Rejected flag and log data take no part in equality.
  ControlMeasure a, b;
  a.SetRejected(true);
  a.SetLogData(Log(Log::PixelShift, 1));
  // Both times are set to the same text, and after SetRejected, which empties the time. Otherwise
  // the comparison would depend on the stamps.
  a.SetDateTime("t");
  b.SetDateTime("t");
  EXPECT_TRUE(a == b);
}

// A measure of a point in a network keeps its serial number when another
// measure is assigned to it, as SetCubeSerialNumber keeps it; the network
// lists the same cubes, in memory and read back from either form.
TEST(ControlMeasure, AssignmentInANetworkKeepsTheSerialNumber) {
  ControlNet net;
  net.SetTarget("");
  ControlPoint *first = new ControlPoint("P1");
  first->Add(stamped("S1"));
  first->Add(stamped("S2"));
  net.AddPoint(first);
  ControlPoint *second = new ControlPoint("P2");
  second->Add(stamped("S1"));
  second->Add(stamped("S3"));
  net.AddPoint(second);
  // Known coordinates, so that a refused assignment can be shown to have changed nothing.
  first->GetMeasure(1)->SetCoordinate(5, 6);

  // Sorted, so that the comparison does not depend on the order in which the network lists its
  // cubes; here that is S1, S2 and S3.
  auto cubes = [](ControlNet const &network) {
    QList<QString> serials = network.GetCubeSerials();
    std::sort(serials.begin(), serials.end());
    return serials;
  };
  // Not sorted: the serial numbers are taken point by point and measure by measure, S1, S2, S1,
  // S3, so a swapped or replaced measure shows up.
  auto serialsOf = [](ControlNet const &network) {
    std::vector<std::string> serials;
    for (int i = 0; i < network.GetNumPoints(); i++) {
      for (int m = 0; m < network.GetPoint(i)->GetNumMeasures(); m++) {
        serials.push_back(network.GetPoint(i)->GetMeasure(m)->GetCubeSerialNumber());
      }
    }
    return serials;
  };
  QList<QString> const heldCubes = cubes(net);
  std::vector<std::string> const heldSerials = serialsOf(net);
  std::string const message =
      "Cannot change the cube serial number of a measure of point [P1] while the point belongs "
      "to a control network";

  // Another serial number: refused by both, the measure as it was.
  ControlMeasure other;
  other.SetCubeSerialNumber("S9");
  other.SetCoordinate(1, 2);
  // The serial number has to be checked before anything is copied; if it came later, the
  // coordinates 1 and 2 would already have replaced 5 and 6.
  expectError([&] { *first->GetMeasure(1) = other; }, iException::ProgrammerError, message);
  expectError([&] { first->GetMeasure(1)->SetCubeSerialNumber("S9"); },
              iException::ProgrammerError, message);
  // The other point's measure, of a cube the network already lists.
  expectError([&] { *first->GetMeasure(1) = *second->GetMeasure(1); },
              iException::ProgrammerError, message);
  EXPECT_EQ(first->GetMeasure(1)->GetCubeSerialNumber(), "S2");
  EXPECT_EQ(first->GetMeasure(1)->GetSample(), 5.0);
  EXPECT_EQ(first->GetMeasure(1)->GetLine(), 6.0);
  // The point keys its measures by serial number, so the key and the number stored in the measure
  // must still agree.
  EXPECT_EQ(first->GetMeasure(iString("S2")), first->GetMeasure(1));
  EXPECT_EQ(cubes(net), heldCubes);

  // The same serial number: the assignment copies.
  ControlMeasure same;
  same.SetCubeSerialNumber("S2");
  same.SetCoordinate(7, 8);
  *first->GetMeasure(1) = same;
  EXPECT_EQ(first->GetMeasure(1)->GetSample(), 7.0);

  // A measure outside a point, or of a point outside a network, takes any.
  ControlMeasure loose;
  loose = other;
  EXPECT_EQ(loose.GetCubeSerialNumber(), "S9");
  ControlPoint freePoint("F");
  freePoint.Add(stamped("S1"));
  *freePoint.GetMeasure(0) = other;
  EXPECT_EQ(freePoint.GetMeasure(0)->GetCubeSerialNumber(), "S9");

  OrvaTest::TempDir dir;
  // The same network is written in both forms. The sample of 7 comes from the accepted assignment,
  // the serial numbers from before the refused ones.
  for (bool pvl : {false, true}) {
    SCOPED_TRACE(pvl ? "PVL" : "binary");
    std::string const file = dir.file(pvl ? "net.pvl" : "net.net");
    net.Write(file, pvl);
    ControlNet back(file);
    EXPECT_EQ(cubes(back), heldCubes);
    EXPECT_EQ(serialsOf(back), heldSerials);
    EXPECT_EQ(back.GetPoint(0)->GetMeasure(1)->GetSample(), 7.0);
  }
}

TEST(ControlMeasure, ErrorsNameTheirSourceFile) {
  ControlMeasure measure;
  // Each call runs into a different error of ControlMeasure. The last three need no state, as
  // their argument alone is refused.
  std::function<void()> const failures[] = {
    [&] { measure.GetPointId(); },
    [&] { measure.GetMeasureData("Sample"); },
    [&] { measure.UpdateLogData(Log(Log::PixelShift, 1)); },
    [&] { measure.SetLogData(Log(Log::GoodnessOfFit)); },
    [] { ControlMeasure::MeasureTypeToString(ControlMeasure::MeasureType(7)); },
    [] { ControlMeasure::StringToMeasureType("pixel"); },
    [&] { measure.IsStatisticallyRelevant(ControlMeasure::DataField(3)); },
  };
  for (std::function<void()> const &failure : failures) {
    // Errors left from earlier would otherwise come first in the list, and group 0 would describe
    // the wrong failure.
    iException::Clear();
    EXPECT_THROW(failure(), iException);
    Pvl errors = iException::PvlErrors();
    // An assertion, not an expectation, because the next line reads group 0 and needs it to exist.
    ASSERT_GT(errors.Groups(), 0);
    EXPECT_EQ(std::string(errors.Group(0)["File"][0]), "ControlMeasure.cpp");
    iException::Clear();
  }
}

TEST(ControlMeasure, SettersReportTheirEditResult) {
  ControlMeasure measure;
  measure.SetEditLock(true);
  struct Case { int result; ControlMeasure::EditResult expected; };
  // The setters run while the array is being built. A braced list is evaluated from left to right,
  // so the refusal, the unlocking and the accepted call happen in this order on the same measure.
  Case const cases[] = {
    {measure.SetType(ControlMeasure::Manual), ControlMeasure::MeasureLocked},
    {measure.SetEditLock(false), ControlMeasure::Success},
    {measure.SetType(ControlMeasure::Manual), ControlMeasure::Success},
  };
  for (Case const &c : cases) EXPECT_EQ(c.result, c.expected);
  // The numbers themselves are fixed because the setters return int, and callers compare the
  // result with 0 or 1.
  EXPECT_EQ(int(ControlMeasure::Success), 0);
  EXPECT_EQ(int(ControlMeasure::MeasureLocked), 1);
}
