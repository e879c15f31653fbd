/*
 * Checks how an access configuration is read and how complete profiles come out of it, using files
 * in a temporary directory and PVL objects built in memory. The tests follow the data: loading
 * gathers base keywords and "Profile" groups, the profile list keys them without regard to letter
 * case, and getProfile() merges a stored profile over the base. Each test builds its own DbAccess
 * objects. The last two read faulty files and search the collected error texts, for what must
 * appear as well as for passwords that must not.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DbAccess.h"
#include "iException.h"
#include "NoCaseStringCompare.h"
#include "OrvaTestSupport.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Orva;

namespace {
  //! The keys of a profile as "key=value" texts for the keys asked about, "-" when absent.
  std::string keysOf(DbProfile const &profile, std::vector<std::string> const &keys) {
    std::string text;
    // Keeps the order asked for, so a result can be compared with one literal: Host, User and Name
    // asked of the base keywords alone give "Host=base.example User=reader Name=-".
    for (std::string const &key : keys) {
      if (!text.empty()) text += " ";
      text += key + "=" + (profile.exists(key) ? profile.value(key) : std::string("-"));
    }
    return text;
  }

  // Four groups count as profiles: "Profile", "PROFILE", "Pro file" and "Pro_File" are the same
  // PVL name. "Profiles" and "Other" differ in name, while "Deep" and "Outside" have the right
  // group name in the wrong place.
  char const *const accessFile =
      "Object = Database\n"
      "  Host = base.example\n"
      "  User = reader\n"
      "  Port = 5432\n"
      "  Group = Profile\n"
      "    Name = Primary\n"
      "    Host = primary.example\n"
      "    Type = QPSQL\n"
      "  End_Group\n"
      "  Group = PROFILE\n"
      "    Name = Backup\n"
      "    Port = 6543\n"
      "  End_Group\n"
      "  Group = \"Pro file\"\n"
      "    Name = spaced\n"
      "  End_Group\n"
      "  Group = Pro_File\n"
      "    Name = underscored\n"
      "  End_Group\n"
      "  Group = Profiles\n"
      "    Name = NotAProfile\n"
      "  End_Group\n"
      "  Group = Other\n"
      "    Name = Ignored\n"
      "  End_Group\n"
      "  Object = Nested\n"
      "    Group = Profile\n"
      "      Name = Deep\n"
      "    End_Group\n"
      "  End_Object\n"
      "End_Object\n"
      "Object = Elsewhere\n"
      "  Group = Profile\n"
      "    Name = Outside\n"
      "  End_Group\n"
      "End_Object\n"
      "End\n";
}

TEST(DbAccess, ReadsBaseKeywordsAndProfileGroups) {
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("access.conf"), accessFile);
  // The empty second argument leaves the default to the file, which names none.
  DbAccess access(dir.file("access.conf"), "");

  EXPECT_EQ("Database", access.name());
  EXPECT_EQ("reader", access.value("User"));
  // The Name keywords belong to the groups and must not spill over into the base keywords.
  EXPECT_FALSE(access.exists("Name"));
  // Profiles, spaces and underscores in the group name ignored; other groups,
  // nested objects and other top-level objects are not read.
  ASSERT_EQ(4, access.profileCount());
  // Positions follow the names, not the file: Backup is second in the file but comes first here.
  EXPECT_EQ("Backup", access.getProfile(0).name());
  EXPECT_EQ("Primary", access.getProfile(1).name());
  EXPECT_EQ("spaced", access.getProfile(2).name());
  EXPECT_EQ("underscored", access.getProfile(3).name());
  // Asking for an unknown name raises no error but gives a profile without keywords, so a size of
  // 0 proves that the group was not taken.
  for (char const *name : {"NotAProfile", "Ignored", "Deep", "Outside"}) {
    EXPECT_EQ(0, access.getProfile(name).size()) << name;
  }
}

// Covers which profile a name leads to and which keywords it then carries. The order of precedence
// is the name asked for, the default given to the constructor, the DefaultProfile keyword, and
// last the base keywords alone.
TEST(DbAccess, ProfileResolution) {
  PvlObject config("Database");
  config.AddKeyword(PvlKeyword("Host", "base.example"));
  config.AddKeyword(PvlKeyword("User", "reader"));
  PvlGroup primary("Profile");
  primary.AddKeyword(PvlKeyword("Name", "Primary"));
  primary.AddKeyword(PvlKeyword("Host", "primary.example"));
  config.AddGroup(primary);
  // This profile has nothing but its name, so its Host and User can only come from the base.
  PvlGroup empty("Profile");
  empty.AddKeyword(PvlKeyword("Name", "Bare"));
  config.AddGroup(empty);

  // Both variants are copies, so each default keyword stays out of the shared config and out of
  // the other variant.
  PvlObject withDefault(config);
  withDefault.AddKeyword(PvlKeyword("DefaultProfile", "Primary"));
  PvlObject missingDefault(config);
  missingDefault.AddKeyword(PvlKeyword("DefaultProfile", "Absent"));

  // name() repeats the spelling asked for, while the Name keyword keeps the stored one: "pRIMARY"
  // gives name() "pRIMARY" but Name=Primary. With the constructor default "Bare" and an empty
  // name, Bare is chosen over the keyword's Primary, and as it has no Host the base.example of the
  // base shows through.
  struct Case {
    char const *what;
    // A pointer, because DbAccess takes a non-const PvlObject and the loop sees the cases as
    // const. The objects live until the end of the test.
    PvlObject *config;
    std::string constructorDefault;
    // Empty asks for the default profile.
    std::string asked;
    std::string name;
    std::string keys;    // Host, User, Name
  } cases[] = {
    {"profile over base", &config, "", "Primary", "Primary",
     "Host=primary.example User=reader Name=Primary"},
    {"case ignored, named as asked", &config, "", "pRIMARY", "pRIMARY",
     "Host=primary.example User=reader Name=Primary"},
    {"unknown name: no keys at all", &config, "", "missing", "missing", "Host=- User=- Name=-"},
    {"no default: base keys as Database", &config, "", "", "Database",
     "Host=base.example User=reader Name=-"},
    {"profile with only a name", &config, "", "bare", "bare",
     "Host=base.example User=reader Name=Bare"},
    {"DefaultProfile keyword", &withDefault, "", "", "Primary",
     "Host=primary.example User=reader Name=Primary"},
    {"constructor default wins", &withDefault, "Bare", "", "Bare",
     "Host=base.example User=reader Name=Bare"},
    {"default naming no profile: base keys", &missingDefault, "", "", "Absent",
     "Host=base.example User=reader Name=-"},
    {"named profile ignores the default", &withDefault, "", "Bare", "Bare",
     "Host=base.example User=reader Name=Bare"},
  };
  for (Case const &c : cases) {
    DbAccess access(*c.config, c.constructorDefault);
    DbProfile profile = access.getProfile(c.asked);
    EXPECT_EQ(c.name, profile.name()) << c.what;
    EXPECT_EQ(c.keys, keysOf(profile, {"Host", "User", "Name"})) << c.what;
  }

  // No default at all gives an empty name here, although getProfile("") then calls its result
  // "Database".
  EXPECT_EQ("", DbAccess(config, "").getDefaultProfileName());
  EXPECT_EQ("Primary", DbAccess(withDefault, "").getDefaultProfileName());
  // The name is returned without a check that such a profile exists; "Mine" is none.
  EXPECT_EQ("Mine", DbAccess(withDefault, "Mine").getDefaultProfileName());
}

// The five groups make four profiles, because "AB" and "Ab" share a key. Folded to lower case the
// keys sort as a_b, ab, abc, b.
TEST(DbAccess, ProfilesByPositionInNameOrder) {
  PvlObject config("Database");
  config.AddKeyword(PvlKeyword("User", "reader"));
  // File order differs from the order of names without regard to case;
  // an underscore counts and sorts before the lower-case letters.
  for (char const *name : {"b", "a_b", "AB", "abc", "Ab"}) {
    PvlGroup group("Profile");
    group.AddKeyword(PvlKeyword("Name", name));
    config.AddGroup(group);
  }
  DbAccess access(config, "");
  std::vector<std::string> expected = {"a_b", "Ab", "abc", "b"};
  ASSERT_EQ(static_cast<int>(expected.size()), access.profileCount())
      << "\"AB\" and \"Ab\" are one profile, the later kept";
  for (int i = 0; i < access.profileCount(); i++) {
    DbProfile profile = access.getProfile(i);
    // The exact spelling matters here: "Ab" at position 1 shows that the later group replaced "AB"
    // together with its name.
    EXPECT_EQ(expected[i], profile.name());
    EXPECT_EQ("reader", profile.value("User")) << "completed over the base keywords";
  }

  // Tries both edges: -1, and 4, which is one past the last position.
  for (int bad : {-1, access.profileCount()}) {
    OrvaTest::expectError([&] { access.getProfile(bad); }, iException::ProgrammerError,
                          "Requested index (" + std::to_string(bad) + ") out of range");
  }
}

// The map's order rests on this comparison, so each pair is asked both ways: false twice means one
// key, and true twice would be no valid order. Letters compare as lower case, which is why '_'
// (0x5f) precedes 'b' (0x62) and also 'B', whose own code is 0x42. The byte 0xe9 counts as 233 and
// follows 'z' at 122; as a signed char it would be negative and come first.
TEST(DbAccess, NoCaseStringCompareOrder) {
  NoCaseStringCompare<std::string> less;
  struct Case {
    char const *a;
    char const *b;
    bool aFirst;
    bool bFirst;
  } cases[] = {
    {"abc", "ABC", false, false},  // one key
    {"ab", "abc", true, false},    // the shorter first
    {"a_b", "ab", true, false},    // '_' (0x5f) before 'b': different keys
    {"a b", "ab", true, false},
    {"Zeta", "alpha", false, true},
    {"", "a", true, false},
    {"\xe9", "z", false, true},    // bytes compared unsigned
  };
  for (Case const &c : cases) {
    EXPECT_EQ(c.aFirst, less(c.a, c.b)) << c.a << " < " << c.b;
    EXPECT_EQ(c.bFirst, less(c.b, c.a)) << c.b << " < " << c.a;
  }
}

// A second load adds to the first. A base keyword of the same name is overwritten (User becomes
// "two"), a new one is added (Type), and "first" replaces "First" under the same key, which leaves
// two profiles instead of three.
TEST(DbAccess, LoadingIsCumulative) {
  OrvaTest::TempDir dir;
  OrvaTest::writeFile(dir.file("one.conf"),
                      "Object = Database\n  User = one\n  Group = Profile\n    Name = First\n"
                      "    Host = h1\n  End_Group\nEnd_Object\nEnd\n");
  OrvaTest::writeFile(dir.file("two.conf"),
                      "Object = Database\n  User = two\n  Type = QSQLITE\n"
                      "  Group = Profile\n    Name = first\n    Host = h2\n  End_Group\n"
                      "  Group = Profile\n    Name = Second\n  End_Group\nEnd_Object\nEnd\n");
  DbAccess access(dir.file("one.conf"), "");
  access.load(dir.file("two.conf"));
  EXPECT_EQ(2, access.profileCount());
  EXPECT_EQ("two", access.value("User"));
  EXPECT_EQ("QSQLITE", access.value("Type"));
  // Asked for in the first file's spelling, the profile still has the second file's Host.
  EXPECT_EQ("h2", access.getProfile("First").value("Host"));
}

// Construction fails when the file cannot be read or has no top-level "Database" object; the
// constructor reports this by an exception, so no half-read configuration remains.
TEST(DbAccess, FileErrors) {
  OrvaTest::TempDir dir;
  // Well-formed PVL, so the error comes from the search for the object and not from the parser.
  OrvaTest::writeFile(dir.file("nodb.conf"), "Object = Other\nEnd_Object\nEnd\n");
  std::string errors = OrvaTest::errorsOf([&] { DbAccess a(dir.file("nodb.conf"), ""); });
  EXPECT_NE(std::string::npos, errors.find("**PVL ERROR** Unable to find object [Database]"))
      << errors;

  errors = OrvaTest::errorsOf([&] { DbAccess a(dir.file("absent.conf"), ""); });
  // Checks only that something is reported, not the wording.
  EXPECT_FALSE(errors.empty());

  // A nested object "Database" is not the configuration.
  OrvaTest::writeFile(dir.file("nested.conf"),
                      "Object = Outer\n  Object = Database\n  End_Object\nEnd_Object\nEnd\n");
  errors = OrvaTest::errorsOf([&] { DbAccess a(dir.file("nested.conf"), ""); });
  EXPECT_NE(std::string::npos, errors.find("Unable to find object [Database]")) << errors;
}

// Each case puts a password into a file that fails to parse and checks both sides: the password
// stays out of the errors, and the errors stay useful. The name may be quoted, capitalised or
// broken, and parsing may stop at any point of the statement.
TEST(DbAccess, ParseErrorsNeverShowAPassword) {
  OrvaTest::TempDir dir;
  struct Case {
    std::string name;
    std::string passwordLine;   // the faulty or the good line of the password
    std::string otherLine;      // a further line inside the object
    // Texts that must appear nowhere in the errors. Fragments count too, such as a single
    // bracketed character or the hexadecimal code of one byte, since a parser that quotes what it
    // stumbled on would give part of the value away.
    std::vector<std::string> secrets;
    // Mostly the mask in its context. In the case with another faulty line it is that line's own
    // text: only passwords are hidden, the rest stays readable.
    std::string shown;          // a text that the errors still show
  };
  Case const cases[] = {
    {"extra words", "  Password = hunter2 and more", "", {"hunter2", "and more"},
     "[Password = *****]"},
    {"no assignment", "  PASSWORD topsecret", "", {"topsecret", "[t]"}, "found [*****]"},
    {"open array", "  password = (s3cr3t, w0rd", "", {"s3cr3t", "w0rd"}, "*****"},
    {"open quote", "  Password = \"letmein", "  User = reader", {"letmein"},
     "[Password = *****]"},
    {"another faulty line", "  Password = opensesame", "  Host = (a.example, b", {"opensesame"},
     "a.example"},
    // Whatever the quoting and letter case of the name.
    {"double-quoted name", "  \"Password\" = Uy7Hb6Nj5 m0re", "", {"Uy7Hb6Nj5", "m0re"},
     "[Password = *****]"},
    {"single-quoted capitals", "  'PASSWORD' = Uy7Hb6Nj5 m0re", "", {"Uy7Hb6Nj5", "m0re"},
     "[PASSWORD = *****]"},
    {"quoted with a blank", "  \"Pass word\" = Uy7Hb6Nj5 m0re", "", {"Uy7Hb6Nj5", "m0re"},
     "[Pass word = *****]"},
    {"name of an open quote", "  \"Password = Uy7Hb6Nj5", "", {"Uy7Hb6Nj5"}, "*****"},
    {"a later quote closes the name", "  \"Password = Uy7Hb6Nj5(\"P", "", {"Uy7Hb6Nj5", "[P]"},
     "[*****]"},
    {"quoted name that holds the value", "  \"Password = Uy7Hb6Nj5\"", "", {"Uy7Hb6Nj5"},
     "[*****] is invalid"},
    // However far the statement got.
    {"byte beyond ASCII", "  Password = Uy7\xc3\xa9Hb6", "", {"Uy7", "Hb6", "0xC3"},
     "Unexpected byte [*****]"},
    {"empty array element", "  Password = (Uy7Hb6Nj5, )", "", {"Uy7Hb6Nj5"},
     "[Password = *****]"},
    {"extra data in an array", "  Password = (Uy7Hb6Nj5 m0re)", "", {"Uy7Hb6Nj5", "m0re"},
     "Found extra data after [*****]"},
    {"comment lines above", "  # the reader's password\n  Password = Uy7Hb6Nj5 m0re", "",
     {"Uy7Hb6Nj5", "m0re"}, "[Password = *****]"},
    {"comment inside the array", "  Password = (Uy7Hb6Nj5,\n  # note\n  w0rd", "",
     {"Uy7Hb6Nj5", "w0rd"}, "*****"},
    {"on the line of another statement", "  User = me Password = Uy7Hb6Nj5", "",
     {"Uy7Hb6Nj5"}, "[*****]"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = dir.file("access.conf");
    // The password line follows a good statement inside the object. The further line is added only
    // when there is one, so the other files get no blank line in its place.
    OrvaTest::writeFile(file, "Object = Database\n  User = me\n" + c.passwordLine + "\n" +
                        (c.otherLine.empty() ? "" : c.otherLine + "\n") + "End_Object\nEnd\n");
    std::string errors = OrvaTest::errorsOf([&] { DbAccess a(file, ""); });
    // Masking must not cost the reader the place of the error: the file name and the line number
    // are still reported.
    EXPECT_NE(std::string::npos, errors.find("Unable to read PVL file [" + file + "]"))
        << errors;
    EXPECT_NE(std::string::npos, errors.find("Error in pvl on line [")) << errors;
    EXPECT_NE(std::string::npos, errors.find(c.shown)) << errors;
    for (std::string const &secret : c.secrets) {
      EXPECT_EQ(std::string::npos, errors.find(secret)) << errors;
    }
  }

  // A line of any length: no deep recursion, and the password stays hidden.
  std::string longSecret(50000, 'x');
  // The extra word makes the statement faulty, which sends the long value through the error path.
  OrvaTest::writeFile(dir.file("long.conf"), "Object = Database\n  Password = " + longSecret +
                      " extra\nEnd_Object\nEnd\n");
  std::string errors = OrvaTest::errorsOf([&] { DbAccess a(dir.file("long.conf"), ""); });
  // The output of a failed check is cut to 2000 characters, as the errors could otherwise hold the
  // whole long value.
  EXPECT_NE(std::string::npos, errors.find("[Password = *****]")) << errors.substr(0, 2000);
  // Eight letters in a row are enough to catch a shortened piece of the value, while a lone x may
  // well occur in ordinary error text.
  EXPECT_EQ(std::string::npos, errors.find("xxxxxxxx")) << errors.substr(0, 2000);

  // A file that reads gives the password to the profile as it is.
  OrvaTest::writeFile(dir.file("good.conf"),
                      "Object = Database\n  Password = \"hunter2 and more\"\nEnd_Object\nEnd\n");
  // Hiding concerns error texts alone: the value arrives in full, with its blanks and without the
  // quotes.
  DbAccess good(dir.file("good.conf"), "");
  EXPECT_EQ("hunter2 and more", good.value("Password"));
}
