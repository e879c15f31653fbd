/*
 * Exercises log entries through the ways they are built and written: from a type and value, from a
 * PVL keyword, and from the messages of both binary versions. Most tests build an entry, then read
 * it back through its getters or through ToKeyword and ToProtocolBuffer. The last two tests
 * compare serialized bytes, because an entry that keeps its version-2 message has to reproduce
 * fields that its type and value cannot express. The tests share no fixture; what can pass between
 * them is iException's error list, which is cleared by hand after a bare EXPECT_THROW.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include <QVector>

#include "ControlMeasureLogData.h"
#include "ControlNetFileV0001.pb.h"
#include "ControlNetFileV0002.pb.h"
#include "iException.h"
#include "OrvaTestSupport.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

using namespace Orva;
typedef ControlMeasureLogData Log;

// The two directions fail differently: an unknown name quietly gives type 0, while a number
// without a name throws.
TEST(ControlMeasureLogData, NamesAndTypesMapBothWays) {
  struct Case { Log::NumericLogDataType type; char const *name; };
  Case const cases[] = {
    {Log::Eccentricity, "Eccentricity"}, {Log::GoodnessOfFit, "GoodnessOfFit"},
    {Log::MinimumPixelZScore, "MinimumPixelZScore"},
    {Log::MaximumPixelZScore, "MaximumPixelZScore"}, {Log::PixelShift, "PixelShift"},
    {Log::WholePixelCorrelation, "WholePixelCorrelation"},
    {Log::SubPixelCorrelation, "SubPixelCorrelation"},
    {Log::AverageResidual, "AverageResidual"},
  };
  Log log;
  for (Case const &c : cases) {
    EXPECT_EQ(log.DataTypeToName(c.type), c.name);
    EXPECT_EQ(log.NameToDataType(c.name), c.type);
  }
  // Matching is exact, so a difference in case or a trailing blank is enough to miss.
  for (char const *other : {"", "goodnessoffit", "GoodnessOfFit ", "Sample"}) {
    EXPECT_EQ(log.NameToDataType(other), Log::InvalidNumericLogDataType) << other;
  }
  // A missed name records no error, so a caller has to test the returned type.
  EXPECT_EQ(iException::Errors(), "");

  // Type 0 has a message of its own, apart from the one for numbers outside the named range.
  OrvaTest::expectError([&] { log.DataTypeToName(Log::InvalidNumericLogDataType); },
                        iException::ProgrammerError,
                        "Cannot convert an invalid data type to a string");
  // 9 is one past AverageResidual, the highest named type; -1 below covers the other side. The
  // casts are well defined because the enum has int as its fixed underlying type.
  OrvaTest::expectError([&] { log.DataTypeToName(static_cast<Log::NumericLogDataType>(9)); },
                        iException::ProgrammerError, "Unknown data type [9]");
  OrvaTest::expectError([&] { log.DataTypeToName(static_cast<Log::NumericLogDataType>(-1)); },
                        iException::ProgrammerError, "Unknown data type [-1]");
}

TEST(ControlMeasureLogData, ValidityFollowsTypeAndValue) {
  Log empty;
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(empty.GetDataType(), Log::InvalidNumericLogDataType);
  EXPECT_EQ(empty.GetNumericalValue(), Null);
  // A type alone leaves the value Null, so the entry is not valid yet. A value of 0.0, as on the
  // next line, is a real value and does count.
  EXPECT_FALSE(Log(Log::PixelShift).IsValid());
  EXPECT_TRUE(Log(Log::PixelShift, 0.0).IsValid());
  EXPECT_FALSE(Log(Log::InvalidNumericLogDataType, 3.0).IsValid());

  Log log(Log::GoodnessOfFit, 0.9);
  // Changing the type discards the value, since the old number belonged to the old type: 0.9
  // becomes Null here. Callers must therefore set the type first and the value second.
  log.SetDataType(Log::Eccentricity);
  EXPECT_FALSE(log.IsValid());
  EXPECT_EQ(log.GetNumericalValue(), Null);
  log.SetNumericalValue(0.25);
  EXPECT_TRUE(log.IsValid());
  EXPECT_EQ(log.GetValue().toDouble(), 0.25);
  // An empty QVariant would convert to 0.0, so this shows that the Null itself is passed on.
  EXPECT_EQ(Log().GetValue().toDouble(), Null);
}

TEST(ControlMeasureLogData, KeywordForms) {
  Log fromKeyword(PvlKeyword("GoodnessOfFit", "0.9"));
  EXPECT_EQ(fromKeyword.GetDataType(), Log::GoodnessOfFit);
  EXPECT_EQ(fromKeyword.GetNumericalValue(), 0.9);
  EXPECT_FALSE(Log(PvlKeyword("goodnessoffit", "0.9")).IsValid());
  // The name is resolved first, and with an unknown name the text is not converted. That is why
  // this gives an invalid entry, while the same kind of text under Eccentricity throws below.
  EXPECT_FALSE(Log(PvlKeyword("Sample", "not looked at")).IsValid());
  EXPECT_THROW(Log(PvlKeyword("Eccentricity", "abc")), iException);
  // EXPECT_THROW catches the exception but leaves the error list alone, so it is emptied here
  // before the next check.
  iException::Clear();
  EXPECT_THROW(Log(PvlKeyword("Eccentricity")), iException);
  iException::Clear();

  PvlKeyword keyword = Log(Log::PixelShift, 1.23456789012345678).ToKeyword();
  EXPECT_EQ(keyword.Name(), "PixelShift");
  ASSERT_EQ(keyword.Size(), 1);
  // The keyword holds 14 significant digits, the last one rounded: 1.23456789012345678 ends in
  // 1235. A trip through PVL can thus change a value.
  EXPECT_EQ(keyword[0], "1.2345678901235");
  EXPECT_EQ(keyword.Unit(), "");

  // An invalid entry becomes an empty keyword without an error, unlike ToProtocolBuffer, which
  // throws for it.
  PvlKeyword none = Log(Log::PixelShift).ToKeyword();
  EXPECT_EQ(none.Name(), "");
  EXPECT_EQ(none.Size(), 0);

  // Type 12 with a value is a valid entry, so it gets as far as the name lookup and fails there.
  OrvaTest::expectError([] { Log(static_cast<Log::NumericLogDataType>(12), 1.0).ToKeyword(); },
                        iException::ProgrammerError, "Unknown data type [12]");
}

TEST(ControlMeasureLogData, MessageForms) {
  ControlPointFileEntryV0002_Measure_MeasureLogData message =
      Log(Log::MaximumPixelZScore, -2.5).ToProtocolBuffer();
  EXPECT_EQ(message.doubledatatype(), 4);
  EXPECT_EQ(message.doubledatavalue(), -2.5);
  EXPECT_FALSE(message.has_booldatatype());
  EXPECT_FALSE(message.has_booldatavalue());

  Log back(message);
  EXPECT_EQ(back.GetDataType(), Log::MaximumPixelZScore);
  EXPECT_EQ(back.GetNumericalValue(), -2.5);

  ControlPointFileEntryV0002_Measure_MeasureLogData typeOnly;
  typeOnly.set_doubledatatype(2);
  // A missing value field reads as the protobuf default 0.0, not as Null, which makes the entry
  // valid.
  EXPECT_EQ(Log(typeOnly).GetNumericalValue(), 0.0);
  EXPECT_TRUE(Log(typeOnly).IsValid());

  ControlPointFileEntryV0002_Measure_MeasureLogData boolOnly;
  boolOnly.set_booldatatype(1);
  boolOnly.set_booldatavalue(true);
  // The boolean fields do not feed the type or value, so the entry stays at type 0.
  EXPECT_FALSE(Log(boolOnly).IsValid());
  EXPECT_EQ(Log(boolOnly).GetDataType(), Log::InvalidNumericLogDataType);

  ControlNetLogDataProtoV0001_Point_Measure_DataEntry old;
  old.set_datatype(7);
  old.set_datavalue(0.75);
  EXPECT_EQ(Log(old).GetDataType(), Log::SubPixelCorrelation);
  EXPECT_EQ(Log(old).GetNumericalValue(), 0.75);

  OrvaTest::expectError([] { Log(Log::PixelShift).ToProtocolBuffer(); },
                        iException::ProgrammerError,
                        "Cannot write an invalid log data entry to binary format");
}

TEST(ControlMeasureLogData, TypeNumbersThatNameNoTypeKeepTheirNumber) {
  // The type is a 32-bit integer: a number from a file that names no type is
  // kept as it is, and only the keyword form refuses it.
  EXPECT_TRUE((std::is_same<std::underlying_type<Log::NumericLogDataType>::type, int>::value));
  // The two limits show that the whole 32-bit range passes through without clamping or wrapping.
  for (int number : {9, 100, -5, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(number);
    ControlPointFileEntryV0002_Measure_MeasureLogData message;
    message.set_doubledatatype(number);
    message.set_doubledatavalue(1.5);
    ControlNetLogDataProtoV0001_Point_Measure_DataEntry old;
    old.set_datatype(number);
    old.set_datavalue(1.5);
    // The version-1 entry is held to the same result, including being written as a version-2
    // message.
    for (Log const &log : {Log(message), Log(old)}) {
      EXPECT_EQ(static_cast<int>(log.GetDataType()), number);
      EXPECT_TRUE(log.IsValid());
      EXPECT_EQ(log.ToProtocolBuffer().doubledatatype(), number);
      OrvaTest::expectError([&] { log.ToKeyword(); }, iException::ProgrammerError,
                            "Unknown data type [" + std::to_string(number) + "]");
    }
  }
}

TEST(ControlMeasureLogData, EntriesReadFromAMessageWriteItBack) {
  // Every version-2 entry is written back as it was read, whether or not its
  // type and value make a valid entry; one that is changed afterwards writes
  // what it holds then.
  typedef ControlPointFileEntryV0002_Measure_MeasureLogData Message;
  // Here set fills a fresh message, and valid is what IsValid must say right after reading it.
  struct Case { char const *name; std::function<void(Message &)> set; bool valid; };
  Case const cases[] = {
    {"boolean datum", [](Message &m) { m.set_booldatatype(5); m.set_booldatavalue(true); }, false},
    {"boolean type only", [](Message &m) { m.set_booldatatype(1); }, false},
    {"double and boolean datum", [](Message &m) {
       // The double half alone makes this entry valid; the boolean half can come back out only
       // through the kept message.
       m.set_doubledatatype(2);
       m.set_doubledatavalue(0.5);
       m.set_booldatatype(3);
       m.set_booldatavalue(false);
     }, true},
    {"double type without a value", [](Message &m) { m.set_doubledatatype(2); }, true},
    {"type 0", [](Message &m) { m.set_doubledatatype(0); m.set_doubledatavalue(1.0); }, false},
    {"type 99", [](Message &m) { m.set_doubledatatype(99); m.set_doubledatavalue(1.0); }, true},
    {"Null value", [](Message &m) { m.set_doubledatatype(4); m.set_doubledatavalue(Null); },
     false},
    {"nothing", [](Message &) {}, false},
    {"plain double datum", [](Message &m) { m.set_doubledatatype(7); m.set_doubledatavalue(-1); },
     true},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    Message message;
    c.set(message);
    Log const read(message);
    EXPECT_EQ(read.IsValid(), c.valid);
    Log copy(read);
    Log assigned;
    assigned = read;
    Log const *const forms[] = {&read, &copy, &assigned};
    // Comparing bytes also catches field presence: a type without a value must not come back with
    // an explicit 0.0.
    for (Log const *log : forms) {
      EXPECT_EQ(log->ToProtocolBuffer().SerializeAsString(), message.SerializeAsString());
    }

    Log changed(read);
    changed.SetNumericalValue(2.5);
    // The branch depends on the type, not on c.valid. The "Null value" row starts invalid but has
    // type 4, so setting 2.5 makes it valid; rows with type 0 stay invalid whatever the value.
    if (changed.IsValid()) {
      Message const written = changed.ToProtocolBuffer();
      EXPECT_EQ(written.doubledatavalue(), 2.5);
      EXPECT_FALSE(written.has_booldatatype() || written.has_booldatavalue());
    }
    else {
      OrvaTest::expectError([&] { changed.ToProtocolBuffer(); }, iException::ProgrammerError,
                            "Cannot write an invalid log data entry to binary format");
    }
    // Setting a type clears the value and drops the message, so even rows that were valid can no
    // longer be written.
    Log retyped(read);
    retyped.SetDataType(Log::PixelShift);
    OrvaTest::expectError([&] { retyped.ToProtocolBuffer(); }, iException::ProgrammerError,
                          "Cannot write an invalid log data entry to binary format");
  }
}

TEST(ControlMeasureLogData, KeptMessagesFollowCopiesMovesAndAssignments) {
  // An entry kept as read holds its message apart from the entry; copies,
  // moves and assignments between kept and plain entries each write what
  // they were given, and a list that grows moves its entries intact.
  typedef ControlPointFileEntryV0002_Measure_MeasureLogData Message;
  Message boolean;
  boolean.set_booldatatype(5);
  boolean.set_booldatavalue(true);
  Message typeOnly;
  typeOnly.set_doubledatatype(2);
  std::string const booleanBytes = boolean.SerializeAsString();
  std::string const typeOnlyBytes = typeOnly.SerializeAsString();
  Log const plain(Log::PixelShift, 1.5);
  std::string const plainBytes = plain.ToProtocolBuffer().SerializeAsString();
  auto bytes = [](Log const &log) { return log.ToProtocolBuffer().SerializeAsString(); };

  Log entry(plain);
  // A plain entry takes over a kept one here; the next assignment replaces one kept message with
  // another, and the old one has to be released.
  entry = Log(boolean);
  EXPECT_EQ(bytes(entry), booleanBytes);
  EXPECT_FALSE(entry.IsValid());
  entry = Log(typeOnly);
  EXPECT_EQ(bytes(entry), typeOnlyBytes);
  EXPECT_EQ(entry.GetDataType(), Log::GoodnessOfFit);
  EXPECT_EQ(entry.GetNumericalValue(), 0.0);
  EXPECT_EQ(entry.GetValue().toDouble(), 0.0);
  // The entry owns its message through a pointer, so assigning it to itself must not free the
  // message before it is copied.
  Log const &same = entry;
  entry = same;
  EXPECT_EQ(bytes(entry), typeOnlyBytes);
  entry = plain;
  EXPECT_EQ(bytes(entry), plainBytes);

  Log kept(boolean);
  // The move hands over the message pointer and leaves kept with a plain type and value, so it can
  // be assigned again below and both can be destroyed without a double delete.
  Log moved(std::move(kept));
  EXPECT_EQ(bytes(moved), booleanBytes);
  kept = Log(typeOnly);
  EXPECT_EQ(bytes(kept), typeOnlyBytes);
  Log target(plain);
  target = std::move(moved);
  EXPECT_EQ(bytes(target), booleanBytes);
  // std::swap does one move construction and two move assignments, so target ends with the
  // type-only message and kept with the boolean one.
  std::swap(target, kept);
  EXPECT_EQ(bytes(target), typeOnlyBytes);
  EXPECT_EQ(bytes(kept), booleanBytes);

  // A changed value lets the message go and writes the entry's own.
  target.SetNumericalValue(0.75);
  EXPECT_EQ(target.ToProtocolBuffer().doubledatavalue(), 0.75);
  EXPECT_EQ(target.GetNumericalValue(), 0.75);
  EXPECT_TRUE(target.IsValid());
  // Only the value was replaced; type 2 from the message remains, which is why the keyword form
  // still works.
  EXPECT_EQ(target.ToKeyword()[0], "0.75");

  QVector<Log> list;
  for (int i = 0; i < 100; i++) list.append(i % 3 == 0 ? Log(boolean) : i % 3 == 1 ? plain
                                                                       : Log(typeOnly));
  // QVector shares its data until one side changes, so the removal below makes list detach. The
  // entries of copy must keep their own messages through that.
  QVector<Log> const copy = list;
  list.remove(0, 50);
  for (int i = 0; i < 100; i++) {
    EXPECT_EQ(bytes(copy[i]), i % 3 == 0 ? booleanBytes : i % 3 == 1 ? plainBytes
                                                                    : typeOnlyBytes) << i;
  }
  for (int i = 0; i < 50; i++) {
    // Entry i stood at i + 50 before the removal: i = 0 was 50, and 50 % 3 = 2, so it must give
    // the type-only bytes.
    int const j = i + 50;
    EXPECT_EQ(bytes(list[i]), j % 3 == 0 ? booleanBytes : j % 3 == 1 ? plainBytes
                                                                    : typeOnlyBytes) << i;
  }
}
