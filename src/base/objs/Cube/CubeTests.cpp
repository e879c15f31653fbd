/*
 * Creates, opens, edits, reads and closes cubes in temporary directories and compares both what
 * the Cube object reports and the bytes it leaves on disk. The bytes are checked by small helpers
 * that parse the label text and decode pixels on their own, so that an error shared by the
 * library's reader and writer cannot hide. Most tests build their input with makeCube or copy
 * fixture files, and small guard objects change preferences or environment variables for the
 * length of a scope. Many tests leave closing to the destructor of a cube in an inner block, and
 * look at the file only after that block has ended. The last tests stop a writing process at
 * successive writes and check what can still be opened.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include "BandManager.h"
#include "Blob.h"
#include "BoxcarManager.h"
#include "Brick.h"
#include "Cube.h"
#include "CubeCachingAlgorithm.h"
#include "Environment.h"
#include "iException.h"
#include "ChildWrites.h"
#include "LineManager.h"
#include "OrvaTestSupport.h"
#include "Preference.h"
#include "ProcessTestCubes.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SampleManager.h"
#include "SpecialPixel.h"
#include "TileManager.h"

using namespace Orva;
using OrvaTest::TempDir;
using OrvaTest::expectError;

namespace {

  // ---------------------------------------------------------------------
  // An independent reader of cube files: it knows the byte layout of the
  // format and a line-oriented view of the label text, and uses nothing of
  // the library's PVL or pixel I/O.
  // ---------------------------------------------------------------------

  //! The label text of an attached cube: the bytes before the first zero byte.
  std::string attachedLabelText(const std::string &bytes) {
    std::string::size_type nul = bytes.find('\0');
    // Without a zero byte the whole content counts as label text.
    return nul == std::string::npos ? bytes : bytes.substr(0, nul);
  }

  // Strips blanks, tabs and line ends from both sides; text of nothing else gives "".
  std::string trim(const std::string &text) {
    std::string::size_type a = text.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    std::string::size_type b = text.find_last_not_of(" \t\r\n");
    // Both positions are inclusive, hence the + 1: for "  ab " a is 2 and b is 3, which gives the
    // 2 characters "ab".
    return text.substr(a, b - a + 1);
  }

  /**
   * Keyword values of a label text by path: "OrvaCube/Core/StartByte",
   * "OrvaCube/Core/Dimensions/Samples"; top-level objects after the first
   * of their name get "#2", "#3" ("Table#2/Name").
   */
  std::map<std::string, std::string> labelValues(const std::string &text) {
    std::map<std::string, std::string> values;
    // Counts names at the top level only. Nested objects of equal names share one path, and there
    // the later value replaces the earlier.
    std::map<std::string, int> topCount;
    std::vector<std::string> path;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      std::string t = trim(line);
      if (t.empty()) continue;
      // Ends the label; whatever follows the line is ignored.
      if (t == "End") break;
      if (t == "End_Object" || t == "End_Group") {
        if (!path.empty()) path.pop_back();
        continue;
      }
      std::string::size_type eq = t.find('=');
      // Lines without an equals sign, such as the continuation of a long value, are skipped, so a
      // value holds only what stands on its keyword's own line.
      if (eq == std::string::npos) continue;
      std::string key = trim(t.substr(0, eq));
      std::string value = trim(t.substr(eq + 1));
      if (key == "Object" || key == "Group") {
        std::string name = value;
        if (path.empty()) {
          // A new map entry starts at 0, so the first Table gets 1 and keeps its plain name, and
          // the second gets 2 and becomes "Table#2".
          int n = ++topCount[name];
          if (n > 1) name += "#" + std::to_string(n);
        }
        path.push_back(name);
        continue;
      }
      std::string full;
      // Joins the open objects and groups: with OrvaCube and Core open, StartByte is stored under
      // "OrvaCube/Core/StartByte". Quotes around a value are kept as part of it.
      for (const std::string &p : path) full += p + "/";
      values[full + key] = value;
    }
    return values;
  }

  // Reads a 16-bit value with the low byte first: 0x39 0x30 gives 0x3039. The casts to unsigned
  // char matter because plain char may be signed, and a byte from 0x80 up would then set all the
  // high bits. The position is not checked, so callers assert the file size first.
  uint16_t le16(const std::string &b, size_t at) {
    return (uint16_t)((unsigned char) b[at] | ((unsigned char) b[at + 1] << 8));
  }

  // Reads a 32-bit value with the high byte first: ff 7f ff fb gives 0xff7ffffb. Each byte is
  // widened to uint32_t before the shift, since a byte from 0x80 up shifted by 24 would not fit a
  // signed int.
  uint32_t be32(const std::string &b, size_t at) {
    return ((uint32_t)(unsigned char) b[at] << 24) | ((uint32_t)(unsigned char) b[at + 1] << 16) |
           ((uint32_t)(unsigned char) b[at + 2] << 8) | (uint32_t)(unsigned char) b[at + 3];
  }

  // Reinterprets the bits as a float. memcpy is the well-defined way to do so; a cast of the
  // pointer would break the aliasing rules.
  float floatOfBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }

  // Gives the bit pattern of a double, so that pixel comparisons are exact and also tell apart
  // values that == treats as equal, such as 0.0 and -0.0.
  uint64_t bitsOf(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
  }

  // Returns -1 when stat fails, which the existence check below relies on; an empty file gives 0
  // and so counts as existing. stat follows symbolic links, so the size is that of the target.
  long long fileSize(const std::string &path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return -1;
    return (long long) info.st_size;
  }

  bool exists(const std::string &path) {
    return fileSize(path) >= 0;
  }

  //! The expected doubles of a fixture: one 16-digit hex bit pattern per line.
  std::vector<uint64_t> fixtureValues(const std::string &name) {
    std::vector<uint64_t> values;
    std::istringstream in(OrvaTest::readFile(OrvaTest::sourceDir() + "/test/fixtures/cube/" + name));
    std::string line;
    while (std::getline(in, line)) {
      // Sixteen hex digits fill the 64 bits exactly. The order of the lines must be that of
      // allPixels, as the two vectors are compared whole.
      if (!line.empty()) values.push_back(std::stoull(line, nullptr, 16));
    }
    return values;
  }

  //! Copies fixture files into a directory.
  void copyFixtures(const TempDir &dir, const std::vector<std::string> &names) {
    for (const std::string &n : names) {
      OrvaTest::copyFile(OrvaTest::sourceDir() + "/test/fixtures/cube/" + n, dir.file(n));
    }
  }

  //! Every pixel of an open cube, band by band, line by line, sample by sample.
  std::vector<uint64_t> allPixels(Cube &cube) {
    std::vector<uint64_t> values;
    // A LineManager bound to the cube steps through the lines of band 1, then band 2 and so on,
    // and with virtual bands through the selected bands only. Bit patterns are collected so that
    // special pixels can be compared too.
    LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      cube.read(line);
      for (int i = 0; i < line.size(); i++) values.push_back(bitsOf(line[i]));
    }
    return values;
  }

  //! Replaces text inside the label of an attached cube, keeping the label space.
  void editAttachedLabel(const std::string &path, const std::string &from,
                         const std::string &to, size_t labelSpace) {
    std::string bytes = OrvaTest::readFile(path);
    std::string label = attachedLabelText(bytes);
    std::string::size_type at = label.find(from);
    // A fatal assertion returns from this helper only, and GoogleTest allows it only in functions
    // that return void. The calling test runs on with the file unedited.
    ASSERT_NE(at, std::string::npos) << from;
    label.replace(at, from.size(), to);
    // Strictly less, so that at least one zero byte still ends the text.
    ASSERT_LT(label.size(), labelSpace);
    // The label is filled up with zeros to its old space, so the pixel data after it keeps its
    // offset whatever the length of the new text.
    std::string edited = label + std::string(labelSpace - label.size(), '\0') +
                         bytes.substr(labelSpace);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(edited.data(), (std::streamsize) edited.size());
  }

  //! A blob whose bytes are set directly.
  class BytesBlob : public Blob {
    public:
      BytesBlob(const std::string &name, const std::string &type = "Table")
          : Blob(name, type) {}
      // Only keeps the text; WriteInit copies it into the blob's own buffer when the blob is
      // written.
      void setBytes(const std::string &bytes) { m_bytes = bytes; }
      std::string bytes() const { return Data() ? std::string(Data(), Size()) : ""; }

    protected:
      // Fills the buffer that the base class writes out. The old buffer is freed first because
      // tests write the same blob object twice with different bytes, and at least one byte is
      // allocated so that an empty blob still has a buffer.
      void WriteInit() override {
        delete [] p_buffer;
        p_buffer = new char[m_bytes.size() > 0 ? m_bytes.size() : 1];
        std::memcpy(p_buffer, m_bytes.data(), m_bytes.size());
        p_nbytes = (int) m_bytes.size();
      }

    private:
      std::string m_bytes;
  };

  //! Sets a preference keyword for a scope.
  class PreferenceValue {
    public:
      // Remembers the keyword as it was, or that it was missing, and then replaces it. Replace is
      // needed because the keyword may be there already, and a second one of that name would not
      // take the place of the first.
      PreferenceValue(const std::string &group, const std::string &keyword,
                      const std::string &value)
          : m_group(group), m_keyword(keyword) {
        PvlGroup &g = Preference::Preferences().FindGroup(group);
        m_had = g.HasKeyword(keyword);
        if (m_had) m_old = g[keyword.c_str()];
        g.AddKeyword(PvlKeyword(keyword, value), PvlContainer::Replace);
      }
      // Puts the old keyword back or removes the added one. Guards end in reverse order of
      // creation, so they can be nested on one keyword: with "12" set outside and "0" inside, the
      // end of the inner scope brings back "12".
      ~PreferenceValue() {
        PvlGroup &g = Preference::Preferences().FindGroup(m_group);
        if (m_had) g.AddKeyword(m_old, PvlContainer::Replace);
        else g.DeleteKeyword(m_keyword);
      }

    private:
      std::string m_group;
      std::string m_keyword;
      bool m_had;
      PvlKeyword m_old;
  };

  //! Sets an environment variable for a scope.
  class EnvironmentValue {
    public:
      // Saves the old value and whether there was one, so the destructor can tell an empty
      // variable from one that was not set.
      EnvironmentValue(const char *name, const std::string &value) : m_name(name) {
        const char *old = std::getenv(name);
        m_had = old != nullptr;
        // Copies the text at once, because the pointer from getenv may no longer hold the old
        // value after setenv.
        if (m_had) m_old = old;
        ::setenv(name, value.c_str(), 1);
      }
      ~EnvironmentValue() {
        if (m_had) ::setenv(m_name, m_old.c_str(), 1);
        else ::unsetenv(m_name);
      }

    private:
      // Keeps the caller's pointer, not a copy, so the name must outlive the object; the tests
      // pass string literals.
      const char *m_name;
      bool m_had;
      std::string m_old;
  };

  //! Creates a closed cube file of the given shape, pixel i of band order holding first + i.
  void makeCube(const std::string &name, int ns, int nl, int nb, PixelType type,
                Cube::Format format, bool attached = true, double first = 1.0) {
    Cube cube;
    // The attributes are set before create, because the setters refuse a cube that is open.
    cube.setDimensions(ns, nl, nb);
    cube.setPixelType(type);
    cube.setFormat(format);
    cube.setLabelsAttached(attached);
    cube.create(name);
    LineManager line(cube);
    double v = first;
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) line[i] = v++;
      cube.write(line);
    }
    cube.close();
  }

  //! A big group, to outgrow small label spaces.
  PvlGroup bigGroup(int keywords) {
    // The value text alone has 17 characters, so 200 keywords need more than 3400 bytes and cannot
    // fit the label spaces of 2000 used with this group, while 3 keywords do.
    PvlGroup group("Padding");
    for (int i = 0; i < keywords; i++) {
      group.AddKeyword(PvlKeyword("Keyword" + std::to_string(i), "some padding text"));
    }
    return group;
  }
}


// =======================================================================
// The file format, checked byte for byte by the independent reader.
// =======================================================================

TEST(CubeFile, AttachedBandSequentialBytes) {
  // Writes a small cube whose complete label and pixel offsets can be worked out by hand. The
  // inner block ends before the file is read, so the bytes compared are those of a closed cube.
  TempDir dir;
  const int ns = 10, nl = 20, nb = 3;
  {
    Cube cube;
    cube.setDimensions(ns, nl, nb);
    cube.setPixelType(SignedWord);
    cube.setFormat(Cube::Bsq);
    cube.create(dir.file("bsq"));
    EXPECT_EQ(cube.getFilename(), dir.file("bsq.cub"));

    // Bands 1 and 2 get s + 100 l + 5000 b; band 3 is never written.
    LineManager line(cube);
    // Band 3 is left out on purpose, to show what the file holds for pixels that were never
    // written.
    for (int b = 1; b <= 2; b++) {
      for (int l = 1; l <= nl; l++) {
        line.SetLine(l, b);
        // The largest value is 10 + 2000 + 10000 = 12010, which fits a signed 16-bit pixel, and
        // each position gets a different value, so a swapped offset shows.
        for (int i = 0; i < line.size(); i++) line[i] = (i + 1) + 100 * l + 5000 * b;
        cube.write(line);
      }
    }

    BytesBlob blob("Stuff");
    blob.setBytes("ABCDEF");
    cube.write(blob);
    cube.close();
  }

  std::string bytes = OrvaTest::readFile(dir.file("bsq.cub"));
  // S is the default label space; D is 10 x 20 x 3 pixels of 2 bytes, 1200 bytes. With the 6 bytes
  // of the blob the file has 66742 bytes.
  const long long S = 65536, D = ns * nl * nb * 2;
  ASSERT_EQ((long long) bytes.size(), S + D + 6);

  // StartByte counts from 1. The pixels begin at offset 65536, hence 65537, and the blob at offset
  // 65536 + 1200 = 66736, hence 66737. Spacing and alignment are part of the comparison, so a
  // change in the label's formatting fails here as well.
  const std::string expectedLabel =
      "Object = OrvaCube\n"
      "  Object = Core\n"
      "    StartByte = 65537\n"
      "    Format    = BandSequential\n"
      "\n"
      "    Group = Dimensions\n"
      "      Samples = 10\n"
      "      Lines   = 20\n"
      "      Bands   = 3\n"
      "    End_Group\n"
      "\n"
      "    Group = Pixels\n"
      "      Type       = SignedWord\n"
      "      ByteOrder  = Lsb\n"
      "      Base       = 0.0\n"
      "      Multiplier = 1.0\n"
      "    End_Group\n"
      "  End_Object\n"
      "End_Object\n"
      "\n"
      "Object = Label\n"
      "  Bytes = 65536\n"
      "End_Object\n"
      "\n"
      "Object = Table\n"
      "  Name      = Stuff\n"
      "  StartByte = 66737\n"
      "  Bytes     = 6\n"
      "End_Object\n"
      "End\n";
  std::string label = attachedLabelText(bytes);
  EXPECT_EQ(label, expectedLabel);

  // Zero fill of the rest of the label space.
  EXPECT_EQ(bytes.find_first_not_of('\0', label.size()), (size_t) S);

  // Pixel offsets: band-sequential, little-endian 16-bit codes.
  for (int b = 1; b <= nb; b++) {
    for (int l = 1; l <= nl; l++) {
      for (int s = 1; s <= ns; s++) {
        size_t at = S + (((b - 1) * nl + (l - 1)) * ns + (s - 1)) * 2;
        int16_t stored = (int16_t) le16(bytes, at);
        // The unwritten band 3 must hold the code -32768 throughout, not zeros.
        int expected = (b == 3) ? -32768 : s + 100 * l + 5000 * b;
        ASSERT_EQ(stored, expected) << s << " " << l << " " << b;
      }
    }
  }
  // Pixel (1, 1, 2) lies 200 pixels (400 bytes) after the first pixel.
  EXPECT_EQ((int16_t) le16(bytes, S + 400), 1 + 100 + 10000);

  // The blob after the label space and the data area.
  EXPECT_EQ(bytes.substr(S + D), "ABCDEF");
}


TEST(CubeFile, TiledMsbBytesWithPadding) {
  TempDir dir;
  // 521 samples are four tiles of 128 and 9 more, so the fifth tile column consists mostly of
  // padding.
  const int ns = 521, nl = 3, nb = 2;
  {
    Cube cube;
    cube.setDimensions(ns, nl, nb);
    cube.setPixelType(Real);
    cube.setByteOrder(Msb);
    // No format is set, so the cube is created with the default, which is tiles.
    cube.create(dir.file("tiled.cub"));
    LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) {
        // At most 521 + 3000 + 200000 = 203521, a whole number that a 4-byte float holds exactly,
        // so the stored pixels can be compared without a tolerance.
        line[i] = line.Sample(i) + 1000 * line.Line(i) + 100000 * line.Band(i);
      }
      cube.write(line);
    }
    BytesBlob blob("Tail");
    blob.setBytes("xyz");
    cube.write(blob);
  }

  std::string bytes = OrvaTest::readFile(dir.file("tiled.cub"));
  std::map<std::string, std::string> v = labelValues(attachedLabelText(bytes));
  EXPECT_EQ(v["OrvaCube/Core/StartByte"], "65537");
  EXPECT_EQ(v["OrvaCube/Core/Format"], "Tile");
  EXPECT_EQ(v["OrvaCube/Core/TileSamples"], "128");
  // The tile is as high as the cube's 3 lines but keeps its width of 128 samples.
  EXPECT_EQ(v["OrvaCube/Core/TileLines"], "3");
  EXPECT_EQ(v["OrvaCube/Core/Pixels/Type"], "Real");
  EXPECT_EQ(v["OrvaCube/Core/Pixels/ByteOrder"], "Msb");
  EXPECT_EQ(v["Label/Bytes"], "65536");

  // 5 tiles across (the last holds 9 cube samples and 119 padding samples),
  // one tile row, two bands: 10 tiles of 128 x 3 x 4 bytes.
  const size_t S = 65536, T = 128 * 3 * 4, D = 10 * T;
  ASSERT_EQ(bytes.size(), S + D + 3);
  // 65536 + 10 tiles x 1536 bytes + 1 = 80897: the blob follows the padded tiles, not just the
  // cube's own pixels.
  EXPECT_EQ(v["Table/StartByte"], std::to_string(S + D + 1));
  EXPECT_EQ(v["Table/Bytes"], "3");
  EXPECT_EQ(bytes.substr(S + D), "xyz");

  for (int b = 1; b <= nb; b++) {
    for (int l = 1; l <= nl; l++) {
      // Runs over the full 5 x 128 samples of the tile row, so the padding right of sample 521 is
      // checked too.
      for (int s = 1; s <= 640; s++) {
        int c = (s - 1) / 128;
        // Tiles are stored across first, then down, then by band. Sample 521 has c = 4, so in band
        // 2 it lies in tile 4 + 0 + 5 = 9, the last one.
        size_t tile = c + 5 * ((l - 1) / 3) + 5 * 1 * (b - 1);
        size_t pixel = (l - 1) * 128 + (s - c * 128 - 1);
        uint32_t stored = be32(bytes, S + tile * T + pixel * 4);
        if (s <= ns) {
          ASSERT_EQ(floatOfBits(stored), (float)(s + 1000 * l + 100000 * b)) << s << " " << l;
        }
        else {
          // Padding is compared as bits, which also proves that it is written in the cube's byte
          // order like the real pixels.
          ASSERT_EQ(stored, 0xff7ffffbu) << "padding " << s << " " << l;
        }
      }
    }
  }
}


TEST(CubeFile, DetachedBytes) {
  TempDir dir;
  {
    Cube cube;
    cube.setDimensions(5, 4, 2);
    cube.setPixelType(UnsignedByte);
    cube.setFormat(Cube::Bsq);
    cube.setLabelsAttached(false);
    // The name has no extension: a detached cube makes det.lbl for the label and det.cub for the
    // pixels, and getFilename reports the label.
    cube.create(dir.file("det"));
    EXPECT_EQ(cube.getFilename(), dir.file("det.lbl"));
    EXPECT_FALSE(cube.labelsAttached());
    LineManager line(cube);
    int v = 1;
    for (line.begin(); !line.end(); line.next()) {
      for (int i = 0; i < line.size(); i++) line[i] = v++;
      cube.write(line);
    }
    BytesBlob blob("Notes");
    blob.setBytes("detached notes");
    cube.write(blob);
    cube.close();
  }

  // Both StartByte values are 1, because the pixels and the blob each begin a file of their own.
  // The pointers ^Core and ^Table give plain names without a directory, so the files can be moved
  // together.
  const std::string expectedLabel =
      "Object = OrvaCube\n"
      "  Object = Core\n"
      "    StartByte = 1\n"
      "    ^Core     = det.cub\n"
      "    Format    = BandSequential\n"
      "\n"
      "    Group = Dimensions\n"
      "      Samples = 5\n"
      "      Lines   = 4\n"
      "      Bands   = 2\n"
      "    End_Group\n"
      "\n"
      "    Group = Pixels\n"
      "      Type       = UnsignedByte\n"
      "      ByteOrder  = Lsb\n"
      "      Base       = 0.0\n"
      "      Multiplier = 1.0\n"
      "    End_Group\n"
      "  End_Object\n"
      "End_Object\n"
      "\n"
      "Object = Label\n"
      "  Bytes = 65536\n"
      "End_Object\n"
      "\n"
      "Object = Table\n"
      "  Name      = Notes\n"
      "  StartByte = 1\n"
      "  Bytes     = 14\n"
      "  ^Table    = det.Table.Notes\n"
      "End_Object\n"
      "End\n";
  // The whole file is compared: a detached label ends with its text and is not filled with zeros,
  // although the label states a space of 65536 bytes.
  EXPECT_EQ(OrvaTest::readFile(dir.file("det.lbl")), expectedLabel);

  std::string data = OrvaTest::readFile(dir.file("det.cub"));
  // 5 x 4 x 2 one-byte pixels and nothing else; the values 1 to 40 show that they lie in
  // band-sequential order.
  ASSERT_EQ(data.size(), 40u);
  for (int i = 0; i < 40; i++) EXPECT_EQ((unsigned char) data[i], i + 1);

  EXPECT_EQ(OrvaTest::readFile(dir.file("det.Table.Notes")), "detached notes");
}


TEST(CubeFile, ADetachedBlobFileGoesWhereADirectWriteWouldGo) {
  // Through a link the file it names gets the blob and the link stays; every name of a file
  // of several names gets it.
  TempDir dir;
  const std::string real = dir.file("real.notes"), link = dir.file("det.Table.Notes");
  const std::string kept = dir.file("det.Table.Kept"), other = dir.file("other.kept");
  OrvaTest::writeFile(real, "old");
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  OrvaTest::writeFile(kept, "old");
  // A hard link gives the file a second name. Writing the blob to a new file and renaming it over
  // the first name would leave the old bytes under the second.
  ASSERT_EQ(::link(kept.c_str(), other.c_str()), 0);
  {
    Cube cube;
    cube.setDimensions(2, 2, 1);
    cube.setPixelType(UnsignedByte);
    cube.setLabelsAttached(false);
    cube.create(dir.file("det"));
    BytesBlob notes("Notes");
    notes.setBytes("detached notes");
    cube.write(notes);
    BytesBlob more("Kept");
    more.setBytes("kept notes");
    cube.write(more);
    cube.close();
  }
  struct stat info;
  // lstat looks at the link itself, where stat would follow it and could not tell whether the link
  // was replaced by a plain file.
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(OrvaTest::readFile(real), "detached notes");
  EXPECT_EQ(OrvaTest::readFile(kept), "kept notes");
  EXPECT_EQ(OrvaTest::readFile(other), "kept notes");
}


TEST(CubeFile, DetachedNamesKeepOtherExtensions) {
  TempDir dir;
  // An extension other than .cub is taken as part of the name, so x.img gives x.img.cub and
  // x.img.lbl, not x.cub and x.lbl.
  makeCube(dir.file("x.img"), 2, 2, 1, Real, Cube::Bsq, false);
  EXPECT_TRUE(exists(dir.file("x.img.cub")));
  EXPECT_TRUE(exists(dir.file("x.img.lbl")));
  EXPECT_FALSE(exists(dir.file("x.lbl")));

  makeCube(dir.file("y.cub"), 2, 2, 1, Real, Cube::Bsq, true);
  EXPECT_TRUE(exists(dir.file("y.cub")));
  EXPECT_FALSE(exists(dir.file("y.cub.cub")));
}


TEST(CubeFile, HistoryBlobOfDetachedCubeIsBaseDotHistory) {
  TempDir dir;
  Cube cube;
  cube.setDimensions(2, 2, 1);
  cube.setLabelsAttached(false);
  cube.create(dir.file("h"));
  // Type and name are both "History" here, and the file is h.History. A table blob in contrast
  // carries type and name, as in det.Table.Notes.
  BytesBlob history("History", "History");
  history.setBytes("one run");
  cube.write(history);
  cube.close();
  EXPECT_EQ(OrvaTest::readFile(dir.file("h.History")), "one run");
  std::map<std::string, std::string> v = labelValues(OrvaTest::readFile(dir.file("h.lbl")));
  EXPECT_EQ(v["History/^History"], "h.History");
}


TEST(CubeFile, LabelSpaceOneByteLongerThanTheTextIsEnough) {
  TempDir dir;
  // With a label space of 998 (StartByte 999) both numbers have three
  // digits, as they have for every label space from 100 to 998.
  long long textLength;
  {
    Cube cube;
    cube.setDimensions(3, 3, 1);
    cube.setLabelSize(998);
    cube.create(dir.file("measure"));
    cube.close();
    // Measures the label text of such a cube, so the test needs no fixed length that a change in
    // the label would upset.
    textLength = (long long) attachedLabelText(OrvaTest::readFile(dir.file("measure.cub"))).size();
  }
  // These bounds keep the lengths used below, up to textLength + 2, at three digits; with another
  // number of digits the text itself would change its length.
  ASSERT_GT(textLength, 100);
  ASSERT_LT(textLength, 998);

  {
    Cube cube;
    cube.setDimensions(3, 3, 1);
    // The one byte more than the text is for the zero that ends it. Were the text 400 bytes long,
    // the space would be 401 and StartByte 402, which is the textLength + 2 checked below.
    cube.setLabelSize((int) textLength + 1);
    cube.create(dir.file("fits"));
    cube.close();
    std::string bytes = OrvaTest::readFile(dir.file("fits.cub"));
    EXPECT_EQ((long long) attachedLabelText(bytes).size(), textLength);
    EXPECT_EQ(bytes[textLength], '\0');
    std::map<std::string, std::string> v = labelValues(attachedLabelText(bytes));
    EXPECT_EQ(v["OrvaCube/Core/StartByte"], std::to_string(textLength + 2));
    EXPECT_EQ(v["Label/Bytes"], std::to_string(textLength + 1));
  }

  {
    Cube cube;
    cube.setDimensions(3, 3, 1);
    // A space of exactly the text length has no room for the closing zero byte and must be refused
    // as full.
    cube.setLabelSize((int) textLength);
    expectError([&]() { cube.create(dir.file("full")); }, iException::IoError,
                "Label space is full in [full.cub] unable to write labels");
    EXPECT_FALSE(cube.isOpen());
    // The new file holds no label.
    std::string bytes = OrvaTest::readFile(dir.file("full.cub"));
    EXPECT_EQ(bytes.find("Object"), std::string::npos);
  }
}


// =======================================================================
// Reading files laid out by the fixture generator.
// =======================================================================

TEST(Cube, ReadsAttachedMsbFixture) {
  TempDir dir;
  copyFixtures(dir, {"attached_msb.cub"});
  Cube cube;
  cube.open(dir.file("attached_msb.cub"));
  EXPECT_TRUE(cube.isOpen());
  // open without an access argument gives read-only access.
  EXPECT_TRUE(cube.isReadOnly());
  EXPECT_FALSE(cube.isReadWrite());
  EXPECT_EQ(cube.getSampleCount(), 4);
  EXPECT_EQ(cube.getLineCount(), 3);
  EXPECT_EQ(cube.getBandCount(), 2);
  EXPECT_EQ(cube.getPixelType(), SignedWord);
  EXPECT_EQ(cube.getByteOrder(), Msb);
  EXPECT_EQ(cube.getFormat(), Cube::Bsq);
  // A pixel is its stored code times the multiplier plus the base, so with these two a stored 4
  // reads as 12.0. The fixture's expected values include this scaling.
  EXPECT_DOUBLE_EQ(cube.getBase(), 10.0);
  EXPECT_DOUBLE_EQ(cube.getMultiplier(), 0.5);
  EXPECT_EQ(cube.getLabelSize(), 2048);
  EXPECT_TRUE(cube.labelsAttached());
  EXPECT_EQ(cube.getFilename(), dir.file("attached_msb.cub"));
  EXPECT_EQ(cube.getLabel()->FileName(), dir.file("attached_msb.cub"));

  EXPECT_EQ(allPixels(cube), fixtureValues("attached_msb.values"));

  // The table is named "Stuff"; hasTable ignores case.
  EXPECT_TRUE(cube.hasTable("stuff"));
  BytesBlob stuff("Stuff");
  cube.read(stuff);
  EXPECT_EQ(stuff.bytes(), "ABCDEF");
}


TEST(Cube, ReadsTiledFixture) {
  TempDir dir;
  copyFixtures(dir, {"tiled.cub"});
  Cube cube;
  cube.open(dir.file("tiled"));
  EXPECT_EQ(cube.getFormat(), Cube::Tile);
  EXPECT_EQ(cube.getLabelSize(), 1024);
  EXPECT_EQ(allPixels(cube), fixtureValues("tiled.values"));
}


TEST(Cube, ReadsDetachedFixture) {
  TempDir dir;
  copyFixtures(dir, {"detached.lbl", "detached.raw", "detached.Table.Notes"});
  // Neither "detached" nor "detached.cub" exists: the ".lbl" candidate is taken.
  Cube cube;
  cube.open(dir.file("detached"));
  EXPECT_EQ(cube.getFilename(), dir.file("detached.lbl"));
  EXPECT_FALSE(cube.labelsAttached());
  EXPECT_EQ(cube.getPixelType(), UnsignedByte);  // written 8-bit
  EXPECT_EQ(cube.getByteOrder(), Lsb);           // written lsb
  EXPECT_EQ(cube.getBandCount(), 3);
  // The label space of a detached label is the length of its text.
  EXPECT_EQ(cube.getLabelSize(), cube.getLabelSize(true));
  EXPECT_NE(cube.getLabelSize(), 65536);
  EXPECT_EQ(allPixels(cube), fixtureValues("detached.values"));

  BytesBlob notes("Notes");
  cube.read(notes);
  EXPECT_EQ(notes.bytes(), "notes of the detached cube");
}


TEST(Cube, DataFilePointerResolution) {
  TempDir dir;
  TempDir other;
  copyFixtures(dir, {"detached.lbl", "detached.raw"});
  std::string label = OrvaTest::readFile(dir.file("detached.lbl"));

  // A plain name lies beside the label even when the label is opened from elsewhere.
  {
    OrvaTest::WorkingDirectory cwd(other.path());
    Cube cube;
    cube.open(dir.file("detached.lbl"));
    EXPECT_EQ(allPixels(cube), fixtureValues("detached.values"));
  }

  // A name with a directory is a path of its own.
  OrvaTest::copyFile(dir.file("detached.raw"), other.file("moved.raw"));
  std::string absolute = label;
  // 12 is the length of "detached.raw". The new name has a directory, so it must be used as it
  // stands and not looked up beside the label.
  absolute.replace(absolute.find("detached.raw"), 12, other.file("moved.raw"));
  OrvaTest::writeFile(dir.file("absolute.lbl"), absolute);
  {
    Cube cube;
    cube.open(dir.file("absolute.lbl"));
    EXPECT_EQ(allPixels(cube), fixtureValues("detached.values"));
  }

  // A relative directory is relative to the working directory.
  std::string relative = label;
  // moved.raw lies only in the other directory, so the open can succeed only if "./" is taken from
  // the working directory and not from the label's directory.
  relative.replace(relative.find("detached.raw"), 12, "./moved.raw");
  OrvaTest::writeFile(dir.file("relative.lbl"), relative);
  {
    OrvaTest::WorkingDirectory cwd(other.path());
    Cube cube;
    cube.open(dir.file("relative.lbl"));
    EXPECT_EQ(allPixels(cube), fixtureValues("detached.values"));
  }
}


TEST(Cube, FormatOtherThanBandSequentialSelectsTiles) {
  TempDir dir;
  copyFixtures(dir, {"tiled.cub"});
  // The keyword's value is compared exactly: "bandsequential" in lower case is not
  // "BandSequential", so the cube is read as tiles. The pixels still match because the data of
  // this fixture really is tiled.
  editAttachedLabel(dir.file("tiled.cub"), "Format      = Tile", "Format      = bandsequential",
                    1024);
  Cube cube;
  cube.open(dir.file("tiled.cub"));
  EXPECT_EQ(cube.getFormat(), Cube::Tile);
  EXPECT_EQ(allPixels(cube), fixtureValues("tiled.values"));
}


// =======================================================================
// Creating, opening, closing.
// =======================================================================

TEST(Cube, RoundTripBothLayoutsAndForms) {
  // The four cases use each layout with attached and with detached labels, and vary pixel type and
  // byte order along with them.
  struct Case { Cube::Format format; bool attached; PixelType type; ByteOrder order; };
  const std::vector<Case> cases = {
    {Cube::Bsq, true, Real, Lsb}, {Cube::Tile, true, Real, Msb},
    {Cube::Bsq, false, SignedWord, Msb}, {Cube::Tile, false, UnsignedByte, Lsb},
  };
  for (const Case &c : cases) {
    TempDir dir;
    {
      Cube cube;
      cube.setDimensions(7, 5, 3);
      cube.setFormat(c.format);
      cube.setLabelsAttached(c.attached);
      cube.setPixelType(c.type);
      cube.setByteOrder(c.order);
      cube.create(dir.file("rt"));
      EXPECT_TRUE(cube.isReadWrite());
      LineManager line(cube);
      for (line.begin(); !line.end(); line.next()) {
        // The largest value is 7 + 50 + 150 = 207, which an UnsignedByte pixel can hold, so one
        // formula serves all the pixel types.
        for (int i = 0; i < line.size(); i++) line[i] = line.Sample(i) + 10 * line.Line(i) + 50 * line.Band(i);
        cube.write(line);
      }
    }
    Cube cube;
    // In the detached cases rt.cub exists but holds bare pixels. It must be passed over as no
    // label, and the search must go on to rt.lbl.
    cube.open(dir.file("rt"));
    EXPECT_EQ(cube.getFormat(), c.format);
    EXPECT_EQ(cube.labelsAttached(), c.attached);
    EXPECT_EQ(cube.getPixelType(), c.type);
    EXPECT_EQ(cube.getByteOrder(), c.order);
    LineManager line(cube);
    for (line.begin(); !line.end(); line.next()) {
      cube.read(line);
      for (int i = 0; i < line.size(); i++) {
        ASSERT_EQ(line[i], line.Sample(i) + 10 * line.Line(i) + 50 * line.Band(i));
      }
    }
  }
}


TEST(Cube, OpenCandidates) {
  TempDir dir;
  makeCube(dir.file("a"), 2, 2, 1, Real, Cube::Bsq);

  // x finds x.cub.
  {
    Cube cube;
    cube.open(dir.file("a"));
    EXPECT_EQ(cube.getFilename(), dir.file("a.cub"));
  }

  // x.cub, when only a detached x.lbl exists, finds x.lbl.
  makeCube(dir.file("b"), 2, 2, 1, Real, Cube::Bsq, false);
  OrvaTest::copyFile(dir.file("b.cub"), dir.file("b.data"));
  // The pixels move to b.data so that b.cub no longer exists, and the label is pointed at the new
  // name. Otherwise the open would find a file under the very name it was given.
  std::remove(dir.file("b.cub").c_str());
  std::string label = OrvaTest::readFile(dir.file("b.lbl"));
  label.replace(label.find("b.cub"), 5, "b.data");
  OrvaTest::writeFile(dir.file("b.lbl"), label);
  {
    Cube cube;
    cube.open(dir.file("b.cub"));
    EXPECT_EQ(cube.getFilename(), dir.file("b.lbl"));
  }

  // A file that is not PVL, or holds no object, is passed over silently.
  makeCube(dir.file("c"), 2, 2, 1, Real, Cube::Bsq);
  // The length 17 takes in the zero byte that ends the literal, so the file holds control bytes
  // and a zero as well as text.
  OrvaTest::writeFile(dir.file("c"), std::string("\x01\x02 not a label \x7f", 17));
  makeCube(dir.file("d"), 2, 2, 1, Real, Cube::Bsq);
  // Valid PVL, but with a keyword only and no object, so it is no cube label.
  OrvaTest::writeFile(dir.file("d"), "Keyword = 1\nEnd\n");
  for (const char *name : {"c", "d"}) {
    Cube cube;
    // Opening must also leave no message behind from the candidates that were passed over.
    EXPECT_EQ(OrvaTest::errorsOf([&]() { cube.open(dir.file(name)); }), "");
    EXPECT_EQ(cube.getFilename(), dir.file(std::string(name) + ".cub"));
  }

  // Nothing found.
  Cube cube;
  expectError([&]() { cube.open(dir.file("none")); }, iException::IoError,
              "Unable to open [" + dir.file("none") + "]");
  EXPECT_FALSE(cube.isOpen());
}


namespace {
  //! The names in a directory as the file system holds them, sorted.
  std::vector<std::string> entriesOf(const std::string &folder) {
    // Reads the names with readdir rather than through Qt, so the tests see the bytes on disk
    // without any conversion. They are sorted because readdir promises no order.
    std::vector<std::string> names;
    DIR *d = ::opendir(folder.c_str());
    if (!d) return names;
    while (struct dirent *e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
  }
}


TEST(Cube, NamesBeyondAsciiAreTheBytesGiven) {
  // UTF-8 names: the files are created, opened and removed under exactly these bytes.
  const std::string cafe = "caf\xc3\xa9";
  const std::string map = "\xe5\x9c\xb0\xe5\x9b\xb3 \xc3\xbc";
  // The expected files are listed in sorted order, .cub before .lbl, to match entriesOf.
  struct Case { std::string base; bool attached; std::vector<std::string> files; };
  const std::vector<Case> cases = {
    {cafe, true, {cafe + ".cub"}},
    {cafe, false, {cafe + ".cub", cafe + ".lbl"}},
    {map, true, {map + ".cub"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.base + (c.attached ? " attached" : " detached"));
    TempDir dir;
    makeCube(dir.file(c.base + ".cub"), 3, 2, 2, Real, Cube::Tile, c.attached);
    EXPECT_EQ(entriesOf(dir.path()), c.files);

    // The order matters: the read-only pass still sees the pixel as created, then the read/write
    // pass changes it, and the cube opened after the loop must find the change.
    for (const char *access : {"r", "rw"}) {
      Cube cube;
      cube.open(dir.file(c.base + ".cub"), access);
      LineManager line(cube);
      line.SetLine(2, 2);
      cube.read(line);
      EXPECT_EQ(line[0], 10.0);
      if (std::string(access) == "rw") {
        line[0] = -5.0;
        cube.write(line);
      }
    }
    Cube cube;
    cube.open(dir.file(c.base + ".cub"));
    LineManager line(cube);
    line.SetLine(2, 2);
    cube.read(line);
    EXPECT_EQ(line[0], -5.0);
    // Closing with true removes the files, which must work under these names too; the directory is
    // empty afterwards.
    cube.close(true);
    EXPECT_TRUE(entriesOf(dir.path()).empty());
  }

  // A cube of such a name that the library did not write opens as well.
  TempDir dir;
  makeCube(dir.file("plain.cub"), 2, 2, 1, Real, Cube::Bsq);
  // Renamed by a system call, so the name on disk does not come from the library's own handling of
  // names.
  ASSERT_EQ(::rename(dir.file("plain.cub").c_str(), dir.file(cafe + ".cub").c_str()), 0);
  Cube cube;
  cube.open(dir.file(cafe + ".cub"));
  EXPECT_EQ(cube.getFilename(), dir.file(cafe + ".cub"));
  EXPECT_EQ(cube.getSampleCount(), 2);
}


TEST(Cube, NamesThatQtCannotCarryAreRefused) {
  // A Latin-1 byte is no UTF-8: Qt would name another file, so neither
  // create nor open goes on under the wrong name.
  TempDir dir;
  const std::string latin = dir.file("caf\xe9.cub");
  {
    Cube cube;
    cube.setDimensions(2, 2, 1);
    expectError([&]() { cube.create(latin); }, iException::IoError,
                "Failed to create [" + latin + "]");
    EXPECT_FALSE(cube.isOpen());
    // Checks that no file was made under a substitute name either.
    EXPECT_TRUE(entriesOf(dir.path()).empty());
  }
  makeCube(dir.file("plain.cub"), 2, 2, 1, Real, Cube::Bsq);
  ASSERT_EQ(::rename(dir.file("plain.cub").c_str(), latin.c_str()), 0);
  Cube cube;
  expectError([&]() { cube.open(latin); }, iException::IoError,
              "Failed to open [" + latin + "] with read only access");
  EXPECT_FALSE(cube.isOpen());
}


TEST(Cube, OpenKeepsTheCallersErrors) {
  TempDir dir;
  makeCube(dir.file("k"), 2, 2, 1, Real, Cube::Bsq);
  // The list in this label is not closed, so parsing it reports errors; the search then goes on to
  // k.cub.
  OrvaTest::writeFile(dir.file("k"), "Object = Broken\n  A = (1, 2\n");

  // Puts an error on the shared list without throwing it, as a caller would have left it.
  iException::Message(iException::UserError, "an earlier problem", "Caller", 7);
  std::string before = iException::Errors();
  Cube cube;
  cube.open(dir.file("k"));
  EXPECT_EQ(cube.getFilename(), dir.file("k.cub"));
  // Dropping the errors of the failed candidate must not clear the whole list: the caller's
  // message has to be there unchanged.
  EXPECT_EQ(iException::Errors(), before);
  iException::Clear();
}


TEST(Cube, CreateErrors) {
  TempDir dir;
  {
    Cube cube;
    // A new cube has the dimensions 0 x 0 x 0. setDimensions refuses such values, so leaving it
    // out is how create gets to see them.
    expectError([&]() { cube.create(dir.file("e")); }, iException::ProgrammerError,
                "Number of samples [0], lines [0], or bands [0] cannot be less than 1");
  }
  {
    Cube cube;
    cube.setDimensions(2, 2, 1);
    cube.create(dir.file("open"));
    expectError([&]() { cube.create(dir.file("other")); }, iException::ProgrammerError,
                "You already have a cube opened");
    expectError([&]() { cube.open(dir.file("open")); }, iException::ProgrammerError,
                "You already have a cube opened");
    EXPECT_TRUE(cube.isOpen());
    // The refused calls must leave the open cube as it was, still under its own name.
    EXPECT_EQ(cube.getFilename(), dir.file("open.cub"));
    EXPECT_FALSE(exists(dir.file("other.cub")));
  }
  {
    Cube cube;
    cube.setDimensions(2, 2, 1);
    expectError([&]() { cube.create(dir.path() + "/no/such/dir/x"); }, iException::IoError,
                "Failed to create [" + dir.path() + "/no/such/dir/x.cub]");
    EXPECT_FALSE(cube.isOpen());
  }
}


TEST(Cube, CreateSizeLimitCountsWholeGigabytes) {
  TempDir dir;
  PreferenceValue max("CubeCustomization", "MaximumSize", "12");

  // 13 GB of Real pixels fails before any file is made.
  {
    Cube cube;
    // 1024 x 1024 x 3328 pixels of 4 bytes are exactly 13 x 2^30 bytes, one whole gigabyte above
    // the limit of 12.
    cube.setDimensions(1024, 1024, 3328);
    expectError([&]() { cube.create(dir.file("big")); }, iException::UserError,
                "The cube you are attempting to create [" + dir.file("big") + "] is [13GB]. "
                "This is larger than the current allowed size of [12GB]. The cube dimensions "
                "were (S,L,B) [1024, 1024, 3328] with [4] bytes per pixel. If you still wish "
                "to create this cube, the maximum value can be changed in the file "
                "[~/.Orva/OrvaPreferences] within the group CubeCustomization, keyword "
                "MaximumSize.");
    EXPECT_FALSE(exists(dir.file("big.cub")));
  }

  // 12.9 GB passes the size test: with overwriting refused it fails at the
  // next step instead, on an existing file, which it leaves alone.
  PreferenceValue overwrite("CubeCustomization", "Overwrite", "Error");
  OrvaTest::writeFile(dir.file("almost.cub"), "keep");
  {
    Cube cube;
    // The size is cut to whole gigabytes before the comparison, and 12 is not more than 12, so the
    // limit does not stop this cube.
    cube.setDimensions(1024, 1024, 3302);  // 12.898 GB
    expectError([&]() { cube.create(dir.file("almost")); }, iException::UserError,
                "Cube file [" + dir.file("almost.cub") + "] exists, user preference does "
                "not allow overwrite");
    EXPECT_EQ(OrvaTest::readFile(dir.file("almost.cub")), "keep");
  }

  // Pixel type None has no size at all.
  {
    // The inner guard lowers the limit to 0 for this block only. A type without a size makes 10^15
    // pixels count as 0 bytes, which is not above 0, so the failure must again come from the
    // overwrite check.
    PreferenceValue zero("CubeCustomization", "MaximumSize", "0");
    Cube cube;
    cube.setDimensions(100000, 100000, 100000);
    cube.setPixelType(None);
    std::string errors = OrvaTest::errorsOf([&]() { cube.create(dir.file("almost")); });
    EXPECT_EQ(errors.find("larger than the current allowed size"), std::string::npos) << errors;
    EXPECT_NE(errors.find("user preference does not allow overwrite"), std::string::npos) << errors;
  }
}


TEST(Cube, OverwritePreference) {
  TempDir dir;
  makeCube(dir.file("o"), 2, 2, 1, Real, Cube::Bsq);

  // "allow" in any case overwrites.
  {
    PreferenceValue allow("CubeCustomization", "Overwrite", "allow");
    // The new cube has other dimensions, so the sample count read back shows which of the two the
    // file holds.
    makeCube(dir.file("o"), 3, 3, 1, Real, Cube::Bsq);
    Cube cube;
    cube.open(dir.file("o"));
    EXPECT_EQ(cube.getSampleCount(), 3);
  }

  // Anything else refuses an existing label file and leaves it alone.
  PreferenceValue refuse("CubeCustomization", "Overwrite", "Error");
  // Kept to prove that a refused create has not touched the file, not even by opening it for
  // writing.
  std::string before = OrvaTest::readFile(dir.file("o.cub"));
  {
    Cube cube;
    cube.setDimensions(4, 4, 1);
    expectError([&]() { cube.create(dir.file("o")); }, iException::UserError,
                "Cube file [" + dir.file("o.cub") + "] exists, user preference does not "
                "allow overwrite");
    EXPECT_FALSE(cube.isOpen());
  }
  EXPECT_EQ(OrvaTest::readFile(dir.file("o.cub")), before);

  // A detached cube whose data file exists: refused too, and the data file is not emptied.
  {
    Cube cube;
    cube.setDimensions(4, 4, 1);
    cube.setLabelsAttached(false);
    expectError([&]() { cube.create(dir.file("o")); }, iException::UserError,
                "Cube file [" + dir.file("o.cub") + "] exists, user preference does not "
                "allow overwrite");
  }
  EXPECT_EQ(OrvaTest::readFile(dir.file("o.cub")), before);
  // The check on the data file must come before the label file is made, or a refused create would
  // leave a stray o.lbl.
  EXPECT_FALSE(exists(dir.file("o.lbl")));
}


TEST(Cube, AccessErrors) {
  TempDir dir;
  makeCube(dir.file("acc"), 2, 2, 1, Real, Cube::Bsq);
  // The access word is compared exactly, so a capital R is refused, and so are "w" and an empty
  // word.
  for (const char *access : {"R", "w", ""}) {
    Cube cube;
    expectError([&]() { cube.open(dir.file("acc"), access); }, iException::ProgrammerError,
                std::string("Unknown value for access [") + access + "]. Expected 'r'  or 'rw'");
    EXPECT_FALSE(cube.isOpen());
  }

  chmod(dir.file("acc.cub").c_str(), 0444);
  // Root may write despite the file mode, so the check runs only where the system really denies
  // writing.
  if (::access(dir.file("acc.cub").c_str(), W_OK) != 0) {  // not when running as root
    Cube cube;
    expectError([&]() { cube.open(dir.file("acc"), "rw"); }, iException::IoError,
                "Failed to open [" + dir.file("acc.cub") + "] with read/write access");
    EXPECT_FALSE(cube.isOpen());
  }
  chmod(dir.file("acc.cub").c_str(), 0644);

  // A label without OrvaCube fails and leaves the cube closed.
  OrvaTest::writeFile(dir.file("nocube.cub"), "Object = Other\nEnd_Object\nEnd\n");
  Cube cube;
  std::string errors = OrvaTest::errorsOf([&]() { cube.open(dir.file("nocube")); });
  EXPECT_NE(errors.find("Unable to find object [OrvaCube]"), std::string::npos) << errors;
  EXPECT_FALSE(cube.isOpen());
}


TEST(Cube, StateErrors) {
  TempDir dir;
  Cube closed;
  // Buffers built from plain dimensions need no cube, so they can be handed to a closed one.
  LineManager line(2, 2, 1, Real);
  BytesBlob blob("B");
  expectError([&]() { closed.read(line); }, iException::ProgrammerError,
              "Try opening a file before you read it");
  expectError([&]() { closed.write(line); }, iException::ProgrammerError,
              "Try opening/creating a file before you write it");
  expectError([&]() { closed.isReadOnly(); }, iException::ProgrammerError, "No cube opened");
  expectError([&]() { closed.isReadWrite(); }, iException::ProgrammerError, "No cube opened");
  expectError([&]() { closed.addCachingAlgorithm(nullptr); }, iException::ProgrammerError,
              "Cannot add a caching algorithm until the cube is open");
  expectError([&]() { closed.read(blob); }, iException::ProgrammerError,
              "The cube is not opened so you can't read a blob from it");
  expectError([&]() { closed.write(blob); }, iException::ProgrammerError,
              "The cube is not opened so you can't write a blob to it");
  expectError([&]() { closed.reopen("rw"); }, iException::ProgrammerError,
              "Cube has not been opened yet. The filename to re-open is unknown");
  // Queries on a closed cube answer with an empty, null or false value instead of an error, and
  // the clean-up calls do nothing; only getGroup and putGroup need a label.
  EXPECT_EQ(closed.getFilename(), "");
  EXPECT_EQ(closed.getLabel(), nullptr);
  EXPECT_EQ(closed.getLabelSize(true), 0);
  EXPECT_FALSE(closed.hasGroup("Dimensions"));
  EXPECT_FALSE(closed.hasTable("T"));
  EXPECT_FALSE(closed.deleteBlob("Table", "T"));
  EXPECT_NO_THROW(closed.deleteGroup("Dimensions"));
  EXPECT_NO_THROW(closed.clearIoCache());
  EXPECT_EQ(closed.getCamera(), nullptr);
  EXPECT_EQ(closed.getProjection(), nullptr);

  makeCube(dir.file("ro"), 2, 2, 1, Real, Cube::Bsq);
  Cube cube;
  cube.open(dir.file("ro"));
  expectError([&]() { cube.write(line); }, iException::ProgrammerError,
              "The cube [ro.cub] is opened read-only ... you can't write to it");
  expectError([&]() { cube.write(blob); }, iException::ProgrammerError,
              "The cube must be opened in read/write mode, not readOnly");
  // The factories report a label without Instrument or Mapping group; nothing is kept.
  std::string camera = OrvaTest::errorsOf([&]() { cube.getCamera(); });
  // Only the beginning of the text is compared, since the messages after it come from the lookup
  // that failed underneath. The position 0 also shows that the factory's own message is reported
  // first.
  EXPECT_EQ(0u, camera.find("**CAMERA ERROR** Unable to initialize camera model from group "
                            "[Instrument]\n**PVL ERROR**")) << camera;
  std::string projection = OrvaTest::errorsOf([&]() { cube.getProjection(); });
  EXPECT_EQ(0u, projection.find("**PROJECTION ERROR** Unable to initialize cube projection "
                                "from file [")) << projection;

  const std::string setter = "Sorry you can't do a SetMethod after the cube is opened";
  // Each setter starts with the same check, so one expected message serves for all of them. A
  // setter added to the class belongs in this list as well.
  std::vector<std::function<void()>> setters = {
    [&]() { cube.setPixelType(Real); },
    [&]() { cube.setByteOrder(Msb); },
    [&]() { cube.setFormat(Cube::Bsq); },
    [&]() { cube.setLabelsAttached(false); },
    [&]() { cube.setLabelSize(100); },
    [&]() { cube.setDimensions(1, 1, 1); },
    [&]() { cube.setBaseMultiplier(1, 2); },
    [&]() { cube.setMinMax(0, 1); },
    [&]() { cube.setVirtualBands(QList<QString>()); },
    [&]() { cube.setVirtualBands(std::vector<std::string>()); },
  };
  for (auto &f : setters) expectError(f, iException::ProgrammerError, setter);
  // A refused setter must not have changed its value before it failed.
  EXPECT_EQ(cube.getPixelType(), Real);
  EXPECT_EQ(cube.getSampleCount(), 2);
}


TEST(Cube, SetterChecks) {
  Cube cube;
  for (auto dims : std::vector<std::vector<int>>{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {-1, 5, 5}}) {
    expectError([&]() { cube.setDimensions(dims[0], dims[1], dims[2]); },
                iException::ProgrammerError,
                "SetDimensions:  Invalid number of sample, lines or bands");
  }
  EXPECT_EQ(cube.getSampleCount(), 0);

  // The second entry fails after the first has been converted. The list is built apart and put in
  // place only when complete, so the "1" must not remain as a selection.
  expectError([&]() { cube.setVirtualBands(QList<QString>{"1", "two"}); },
              iException::ParseError, "Cannot convert (two) to an integer");
  EXPECT_EQ(cube.getPhysicalBand(5), 5);  // the failed list set nothing
}


TEST(Cube, SetMinMax) {
  // With 253 steps the range 10 to 516 gives a multiplier of 506 / 253 = 2 and a base of 10 - 2 =
  // 8. For SignedWord, 655.19 / 65519 gives 0.01.
  struct Case { PixelType type; bool setType; double min, max, base, mult; };
  const std::vector<Case> cases = {
    // stored 1 is the minimum, 254 the maximum: 253 steps
    {UnsignedByte, true, 0.0, 253.0, -1.0, 1.0},
    {UnsignedByte, true, 10.0, 516.0, 8.0, 2.0},
    // stored -32752 is the minimum, 32767 the maximum: 65519 steps
    {SignedWord, true, -100.0, 555.19, -100.0 + 32752.0 * 0.01, 0.01},
    {Real, true, -5.0, 5.0, 0.0, 1.0},
    {Double, true, -5.0, 5.0, 0.0, 1.0},
    {Real, false, 0.0, 253.0, 0.0, 1.0},  // the default type is Real
  };
  for (const Case &c : cases) {
    Cube cube;
    // Starts from values that no case expects, so the cases with base 0 and multiplier 1 prove
    // that setMinMax resets both.
    cube.setBaseMultiplier(7, 7);
    // The type comes first, because setMinMax derives the scaling from the pixel type set at that
    // moment.
    if (c.setType) cube.setPixelType(c.type);
    cube.setMinMax(c.min, c.max);
    EXPECT_NEAR(cube.getBase(), c.base, 1e-9) << c.type;
    EXPECT_NEAR(cube.getMultiplier(), c.mult, 1e-12) << c.type;
  }
}


TEST(Cube, SetMinMaxReachesTheStoredRange) {
  TempDir dir;
  {
    Cube cube;
    cube.setDimensions(3, 1, 1);
    cube.setPixelType(UnsignedByte);
    cube.setFormat(Cube::Bsq);
    // The range spans 253, so the multiplier is 1 and the base -3 - 1 = -4. Then -3 is stored as
    // 1, 250 as 254 and 0 as 4.
    cube.setMinMax(-3.0, 250.0);
    cube.create(dir.file("mm"));
    LineManager line(cube);
    line.SetLine(1, 1);
    line[0] = -3.0;
    line[1] = 250.0;
    line[2] = 0.0;
    cube.write(line);
  }
  std::string bytes = OrvaTest::readFile(dir.file("mm.cub"));
  EXPECT_EQ((unsigned char) bytes[65536], 1);
  EXPECT_EQ((unsigned char) bytes[65537], 254);
  EXPECT_EQ((unsigned char) bytes[65538], 4);  // (0 - base) / multiplier = 4
}


TEST(Cube, DefaultsAndCloseRestoresThem) {
  TempDir dir;
  Cube cube;
  // Run on a new cube and again after each close, so a property that keeps the value of the last
  // file is noticed.
  auto expectDefaults = [&]() {
    EXPECT_EQ(cube.getPixelType(), Real);
    EXPECT_EQ(cube.getByteOrder(), Lsb);
    EXPECT_EQ(cube.getFormat(), Cube::Tile);
    EXPECT_TRUE(cube.labelsAttached());
    EXPECT_EQ(cube.getLabelSize(), 65536);
    EXPECT_EQ(cube.getBase(), 0.0);
    EXPECT_EQ(cube.getMultiplier(), 1.0);
    EXPECT_EQ(cube.getSampleCount(), 0);
    EXPECT_EQ(cube.getLineCount(), 0);
    EXPECT_EQ(cube.getBandCount(), 0);
    EXPECT_FALSE(cube.isOpen());
  };
  expectDefaults();

  // Each attribute gets a value other than its default, or the check after close would prove
  // nothing for it.
  cube.setPixelType(SignedWord);
  cube.setByteOrder(Msb);
  cube.setFormat(Cube::Bsq);
  cube.setLabelsAttached(false);
  cube.setLabelSize(4096);
  cube.setBaseMultiplier(3, 4);
  cube.setDimensions(2, 3, 4);
  cube.create(dir.file("def"));
  EXPECT_EQ(cube.getPixelType(), SignedWord);
  EXPECT_EQ(cube.getBandCount(), 4);
  cube.close();
  expectDefaults();

  cube.open(dir.file("def"));
  EXPECT_EQ(cube.getByteOrder(), Msb);
  // The setters' values were dropped by close, so these come from the label in the file.
  EXPECT_DOUBLE_EQ(cube.getMultiplier(), 4.0);
  cube.close();
  expectDefaults();
}


TEST(Cube, CloseRemove) {
  TempDir dir;
  makeCube(dir.file("att"), 2, 2, 1, Real, Cube::Bsq);
  makeCube(dir.file("det"), 2, 2, 1, Real, Cube::Bsq, false);
  {
    Cube cube;
    cube.open(dir.file("att"));
    // Read-only access does not prevent the removal, which is asked for explicitly.
    cube.close(true);
    EXPECT_FALSE(exists(dir.file("att.cub")));
  }
  {
    Cube cube;
    cube.open(dir.file("det"), "rw");
    // For a detached cube both the data file and the label file must go.
    cube.close(true);
    EXPECT_FALSE(exists(dir.file("det.cub")));
    EXPECT_FALSE(exists(dir.file("det.lbl")));
  }
  {
    // A closed cube deletes nothing, even after it had a file open.
    makeCube(dir.file("keep"), 2, 2, 1, Real, Cube::Bsq);
    Cube cube;
    cube.open(dir.file("keep"));
    cube.close();
    // After the first close the cube no longer refers to a file, so the request to remove has
    // nothing to act on.
    cube.close(true);
    EXPECT_TRUE(exists(dir.file("keep.cub")));
  }
  {
    // Removing a cube whose label outgrew its space: nothing to write, files go.
    Cube cube;
    cube.setDimensions(2, 2, 1);
    cube.setLabelSize(2000);
    cube.create(dir.file("gone"));
    cube.putGroup(bigGroup(200));
    // The label with 200 keywords cannot fit into 2000 bytes and would make a normal close fail.
    // When the files are removed anyway the label need not be written, so no error may arise.
    EXPECT_EQ(OrvaTest::errorsOf([&]() { cube.close(true); }), "");
    EXPECT_FALSE(exists(dir.file("gone.cub")));
  }
}


TEST(Cube, CloseWithFullLabelKeepsTheCubeOpen) {
  TempDir dir;
  Cube cube;
  cube.setDimensions(4, 4, 1);
  cube.setLabelSize(2000);
  cube.setFormat(Cube::Bsq);
  cube.create(dir.file("full"));
  LineManager line(cube);
  for (line.begin(); !line.end(); line.next()) {
    for (int i = 0; i < line.size(); i++) line[i] = 42;
    cube.write(line);
  }
  // Taken before the oversized group is added, to show below that the failed close has left the
  // label on disk alone.
  std::string labelBefore = attachedLabelText(OrvaTest::readFile(dir.file("full.cub")));

  cube.putGroup(bigGroup(200));
  expectError([&]() { cube.close(); }, iException::IoError,
              "Label space is full in [full.cub] unable to write labels");
  // The cube stays open with its label in memory, which gives the caller the chance to shorten the
  // label and close again without losing pixels.
  EXPECT_TRUE(cube.isOpen());
  EXPECT_TRUE(cube.hasGroup("Padding"));
  EXPECT_EQ(attachedLabelText(OrvaTest::readFile(dir.file("full.cub"))), labelBefore);

  // The caller shrinks the label and closes again.
  cube.deleteGroup("Padding");
  cube.putGroup(bigGroup(3));
  cube.close();
  EXPECT_FALSE(cube.isOpen());
  std::string bytes = OrvaTest::readFile(dir.file("full.cub"));
  std::map<std::string, std::string> v = labelValues(attachedLabelText(bytes));
  // The value contains blanks, so the label quotes it, and labelValues keeps the quotes.
  EXPECT_EQ(v["OrvaCube/Padding/Keyword2"], "\"some padding text\"");
  float f;
  // The first pixel follows directly on the label space of 2000 bytes; finding 42 there shows that
  // neither the failed nor the later label write ran into the pixel data.
  std::memcpy(&f, bytes.data() + 2000, 4);
  EXPECT_EQ(f, 42.0f);

  // reopen fails the same way and keeps the cube open.
  cube.open(dir.file("full"), "rw");
  cube.putGroup(bigGroup(200));
  expectError([&]() { cube.reopen("r"); }, iException::IoError,
              "Label space is full in [full.cub] unable to write labels");
  EXPECT_TRUE(cube.isOpen());
  EXPECT_TRUE(cube.isReadWrite());
  cube.deleteGroup("Padding");
  cube.reopen("r");
  EXPECT_TRUE(cube.isReadOnly());
}


TEST(Cube, DestructorReportsAFullLabelAndKeepsTheCallersErrors) {
  TempDir dir;
  // An error that is already on the list when the cube is destroyed. The destructor must neither
  // print it as its own nor remove it.
  iException::Message(iException::UserError, "an earlier problem", "Caller", 3);
  std::string before = iException::Errors();

  testing::internal::CaptureStderr();
  {
    Cube cube;
    cube.setDimensions(2, 2, 1);
    cube.setLabelSize(2000);
    cube.create(dir.file("dtor"));
    // The block ends with a label that does not fit. A destructor cannot pass the error on to a
    // caller, so it is looked for on standard error.
    cube.putGroup(bigGroup(200));
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Label space is full in [dtor.cub] unable to write labels"),
            std::string::npos) << err;
  EXPECT_NE(err.find("was not written"), std::string::npos) << err;
  EXPECT_EQ(err.find("an earlier problem"), std::string::npos) << err;
  EXPECT_EQ(iException::Errors(), before);
  iException::Clear();

  // The file is released and keeps the label it had.
  Cube cube;
  cube.open(dir.file("dtor"));
  // The group existed only in the memory of the destroyed cube.
  EXPECT_FALSE(cube.hasGroup("Padding"));
}


TEST(Cube, ReadWriteWithLabelSpaceOverPixelsIsRefused) {
  TempDir dir;
  makeCube(dir.file("lap"), 4, 1, 1, Real, Cube::Bsq, true, 5.0);
  // StartByte 65537 means that the pixels begin at offset 65536, so a label space of 65537 bytes
  // takes in the first byte of the first pixel. Writing the label back and filling its space with
  // zeros would change that pixel. Only the number in the text is edited; the file keeps its
  // layout.
  editAttachedLabel(dir.file("lap.cub"), "Bytes = 65536", "Bytes = 65537", 65536);
  std::string before = OrvaTest::readFile(dir.file("lap.cub"));

  Cube cube;
  expectError([&]() { cube.open(dir.file("lap"), "rw"); }, iException::IoError,
              "The label space of [lap.cub] is [65537] bytes, which reaches into the pixel "
              "data at StartByte [65537]; unable to open it with read/write access");
  EXPECT_FALSE(cube.isOpen());

  // Reading writes no label back, so the same file opens read-only and gives its pixels unharmed.
  cube.open(dir.file("lap"), "r");
  std::vector<uint64_t> pixels = allPixels(cube);
  ASSERT_EQ(pixels.size(), 4u);
  EXPECT_EQ(pixels[0], bitsOf(5.0));
  cube.close();
  EXPECT_EQ(OrvaTest::readFile(dir.file("lap.cub")), before);
}


TEST(Cube, VirtualBands) {
  TempDir dir;
  copyFixtures(dir, {"attached_msb.cub"});
  std::vector<uint64_t> all = fixtureValues("attached_msb.values");

  Cube cube;
  // Set before open, which then adapts the label in memory to the selection.
  cube.setVirtualBands(std::vector<std::string>{"2"});
  cube.open(dir.file("attached_msb"));
  EXPECT_EQ(cube.getBandCount(), 1);
  EXPECT_EQ(cube.getPhysicalBand(1), 2);
  // A band of this fixture has 4 x 3 = 12 pixels, so the second band begins at index 12.
  std::vector<uint64_t> band2(all.begin() + 12, all.end());
  EXPECT_EQ(allPixels(cube), band2);

  // The label held in memory describes the selected bands.
  PvlGroup &bandBin = cube.getGroup("BandBin");
  // Keywords with one value per band are cut down to the selected band, while Note, which has a
  // single value for all bands, stays as it is.
  ASSERT_EQ(bandBin["Center"].Size(), 1);
  EXPECT_EQ(std::string(bandBin["Center"][0]), "2.5");
  EXPECT_EQ(bandBin["Center"].Unit(0), "um");
  EXPECT_EQ(std::string(bandBin["Name"][0]), "second");
  EXPECT_EQ(std::string(bandBin["Note"][0]), "single");
  EXPECT_EQ(std::string(cube.getLabel()->FindObject("OrvaCube").FindObject("Core")
                        .FindGroup("Dimensions")["Bands"][0]), "1");

  // A buffer band that maps to no file band reads as Null.
  Brick brick(4, 3, 2, SignedWord);
  // The buffer is two bands deep but the selection has one entry: its first 12 pixels come from
  // file band 2, and the other 12 have no band and become Null.
  brick.SetBasePosition(1, 1, 1);
  cube.read(brick);
  for (int i = 0; i < 12; i++) EXPECT_EQ(bitsOf(brick[i]), band2[i]);
  for (int i = 12; i < 24; i++) EXPECT_EQ(bitsOf(brick[i]), bitsOf(Null));

  // reopen read-only keeps the selection.
  cube.reopen("r");
  EXPECT_EQ(cube.getBandCount(), 1);
  EXPECT_EQ(cube.getPhysicalBand(1), 2);
  EXPECT_EQ(allPixels(cube), band2);
  cube.close();

  // Closing drops the selection.
  cube.close();
  // Without a selection the band number is returned unchanged, which shows that close dropped the
  // list.
  EXPECT_EQ(cube.getPhysicalBand(2), 2);

  // Another order.
  cube.setVirtualBands(QList<QString>{"2", "1"});
  cube.open(dir.file("attached_msb"));
  EXPECT_EQ(cube.getBandCount(), 2);
  std::vector<uint64_t> expected(all.begin() + 12, all.end());
  expected.insert(expected.end(), all.begin(), all.begin() + 12);
  EXPECT_EQ(allPixels(cube), expected);
  EXPECT_EQ(std::string(cube.getGroup("BandBin")["Name"][0]), "second");
  EXPECT_EQ(std::string(cube.getGroup("BandBin")["Name"][1]), "first");
  cube.close();

  // A band the file does not have.
  cube.setVirtualBands(QList<QString>{"3"});
  // The entry can be checked only at open, since the number of bands in the file is not known when
  // the selection is set.
  expectError([&]() { cube.open(dir.file("attached_msb")); }, iException::UserError,
              "Virtual band [3] is outside the [2] bands of [attached_msb.cub]");
  EXPECT_FALSE(cube.isOpen());
}


// A selection can be set and queried without a file: the band count is then the length of the
// list.
TEST(Cube, PhysicalBands) {
  Cube cube;
  EXPECT_EQ(cube.getPhysicalBand(3), 3);  // no list: unchanged, unchecked
  cube.setVirtualBands(QList<QString>{"3", "1"});
  EXPECT_EQ(cube.getBandCount(), 2);
  EXPECT_EQ(cube.getPhysicalBand(1), 3);
  EXPECT_EQ(cube.getPhysicalBand(2), 1);
  expectError([&]() { cube.getPhysicalBand(0); }, iException::ProgrammerError,
              "Out of array bounds [0]");
  expectError([&]() { cube.getPhysicalBand(3); }, iException::ProgrammerError,
              "Out of array bounds [3]");
  cube.setVirtualBands(QList<QString>());
  EXPECT_EQ(cube.getPhysicalBand(7), 7);
}


TEST(Cube, VirtualBandListsMapEveryBufferBand) {
  // Cubes of 5 x 4 pixels, each pixel holding its own number. Every buffer
  // band reads the file band its list entry names, whatever the buffer and
  // the bands read before into it; one beyond the list is Null.
  const int ns = 5, nl = 4;
  auto stored = [&](int s, int l, int b) {
    return 1.0 + (s - 1) + ns * ((l - 1) + nl * (b - 1));
  };
  struct Case {
    int fileBands;
    std::vector<std::string> list;
  };
  // The lists repeat bands, reverse them, leave some out or are longer than the file has bands, so
  // neither a fixed offset nor a simple one-to-one mapping would pass.
  const std::vector<Case> cases = {
    {2, {"1", "1", "2"}},
    {3, {"1", "1", "2"}},
    {3, {"3", "1", "2", "3"}},
    {3, {"3", "2", "1"}},
    {2, {"2", "1"}},
    {3, {"2", "2", "2", "2", "2"}},
    {3, {"1", "2", "3", "1", "2", "3"}},
    {3, {"2"}},
  };
  for (Cube::Format format : {Cube::Bsq, Cube::Tile}) {
    TempDir dir;
    makeCube(dir.file("vb2"), ns, nl, 2, Real, format);
    makeCube(dir.file("vb3"), ns, nl, 3, Real, format);
    for (Case const &c : cases) {
      const std::vector<std::string> &list = c.list;
      std::string name;
      for (std::string const &band : list) name += " " + band;
      SCOPED_TRACE((format == Cube::Bsq ? "band-sequential, " : "tiled, ") +
                   std::to_string(c.fileBands) + " bands, list" + name);
      const int n = (int) list.size();
      auto expected = [&](int s, int l, int b) {
        // Positions outside the cube or beyond the end of the list are expected to be Null.
        if (b < 1 || b > n || s < 1 || s > ns || l < 1 || l > nl) return Null;
        return stored(s, l, std::stoi(list[(size_t) b - 1]));
      };
      int mismatches = 0;
      auto check = [&](Buffer &buffer) {
        for (int i = 0; i < buffer.size(); i++) {
          int s, l, b;
          buffer.Position(i, s, l, b);
          // The count goes up for each wrong pixel, but only the first three are reported, so that
          // a mapping error does not flood the output. The total is checked at the end of the
          // case.
          if (bitsOf(expected(s, l, b)) != bitsOf(buffer[i]) && mismatches++ < 3) {
            ADD_FAILURE() << "sample " << s << " line " << l << " band " << b << ": "
                          << buffer[i] << " instead of " << expected(s, l, b);
          }
        }
      };
      Cube cube;
      cube.setVirtualBands(list);
      cube.open(dir.file("vb" + std::to_string(c.fileBands)));
      EXPECT_EQ(n, cube.getBandCount());

      Brick all(ns, nl, n, Real);       // every band, none beyond
      all.SetBasePosition(1, 1, 1);
      cube.read(all);
      check(all);
      Brick wider(ns, nl, n + 2, Real); // one band more on either side
      // Starts at band 0, so the buffer covers bands 0 to n + 1 and its first and last band lie
      // outside the selection.
      wider.SetBasePosition(1, 1, 0);
      cube.read(wider);
      check(wider);
      LineManager line(cube);           // one buffer for every band in turn
      for (line.begin(); !line.end(); line.next()) {
        cube.read(line);
        check(line);
      }
      Brick spectrum(1, 1, n, Real);
      spectrum.SetBasePosition(ns, 2, 1);
      cube.read(spectrum);
      check(spectrum);
      Brick one(1, 1, 1, Real);         // the bands one at a time, last first
      // Begins with band n + 1, which is Null, and goes down with the same buffer, so a pixel left
      // over from the read before would be noticed.
      for (int b = n + 1; b >= 1; b--) {
        one.SetBasePosition(3, nl, b);
        cube.read(one);
        check(one);
      }
      EXPECT_EQ(0, mismatches);
    }
  }
}


TEST(Cube, ChunksAnotherCubeChangedAreReadAgain) {
  // Cube A reads a line, then another in other chunks, so that the chunks
  // of the first leave its cache; cube B, open on the same file, changes a
  // pixel of the first line and closes. A then reads the line again, or
  // writes another pixel of it: B's pixel must show, and survive A's write.
  struct Case {
    const char *name;
    Cube::Format format;
    int lines;           // of 1024 samples, Real
    int line;            // read by A, changed by B; the last of its chunks
    int otherLine;       // in other chunks
    bool aWrites;
  } cases[] = {
    {"band-sequential, read and read", Cube::Bsq, 2048, 1024, 2048, false},
    {"band-sequential, read and write", Cube::Bsq, 2048, 1024, 2048, true},
    {"tiled, read and read", Cube::Tile, 1024, 512, 1024, false},
    {"tiled, read and write", Cube::Tile, 1024, 512, 1024, true},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    makeCube(dir.file("shared"), 1024, c.lines, 1, Real, c.format);
    // The largest value, 2048 x 1024 = 2097152, is well within the whole numbers a 4-byte float
    // holds exactly.
    auto stored = [](int s, int l) { return 1.0 + (s - 1) + 1024.0 * (l - 1); };
    auto putPixel = [](Cube &cube, int s, int l, double value) {
      Brick one(1, 1, 1, Real);
      one.SetBasePosition(s, l, 1);
      one[0] = value;
      cube.write(one);
    };

    Cube a;
    a.open(dir.file("shared"), c.aWrites ? "rw" : "r");
    LineManager line(a);
    line.SetLine(c.line, 1);
    a.read(line);
    EXPECT_EQ(stored(6, c.line), line[5]);
    line.SetLine(c.otherLine, 1);
    // Moves on to chunks that do not hold the first line, so that this cube no longer has the
    // first line in memory when the other cube changes it.
    a.read(line);

    Cube b;
    b.open(dir.file("shared"), "rw");
    putPixel(b, 6, c.line, -7.0);
    // Closing brings the changed pixel to the file before the first cube goes back to that line.
    b.close();

    if (c.aWrites) {
      // A write of one pixel concerns a whole chunk, so the rest of the chunk has to come from the
      // file as it is now. With an old copy, the -7 at sample 6 would be overwritten when the
      // chunk is written out.
      putPixel(a, 10, c.line, 5.0);
    }
    else {
      line.SetLine(c.line, 1);
      a.read(line);
      EXPECT_EQ(-7.0, line[5]);
      EXPECT_EQ(stored(7, c.line), line[6]);
    }
    a.close();

    Cube after;
    after.open(dir.file("shared"));
    LineManager check(after);
    check.SetLine(c.line, 1);
    after.read(check);
    int mismatches = 0;
    for (int s = 1; s <= 1024; s++) {
      // The other cube's -7 at sample 6 must be there in all cases, the 5 at sample 10 only where
      // the first cube wrote; the other samples keep the values from makeCube.
      double expected = s == 6 ? -7.0 : (s == 10 && c.aWrites ? 5.0 : stored(s, c.line));
      if (expected != check[s - 1] && mismatches++ < 3) {
        ADD_FAILURE() << "sample " << s << ": " << check[s - 1] << " instead of " << expected;
      }
    }
    EXPECT_EQ(0, mismatches);
  }
}


TEST(Cube, ReadWriteWithVirtualBandsIsRefused) {
  TempDir dir;
  makeCube(dir.file("vb"), 2, 2, 3, Real, Cube::Bsq);
  std::string before = OrvaTest::readFile(dir.file("vb.cub"));

  Cube cube;
  cube.setVirtualBands(QList<QString>{"3", "1"});
  // The label in memory describes only the selected bands, and read/write access would write it
  // back over a file that still holds all of them.
  expectError([&]() { cube.open(dir.file("vb"), "rw"); }, iException::ProgrammerError,
              "Unable to open [" + dir.file("vb") + "] with read/write access while virtual "
              "bands are selected; the label written back would not describe the file");
  EXPECT_FALSE(cube.isOpen());

  // A failed open releases the selection too; set it again.
  cube.setVirtualBands(QList<QString>{"3", "1"});
  cube.open(dir.file("vb"), "r");
  expectError([&]() { cube.reopen("rw"); }, iException::ProgrammerError,
              "Unable to reopen [" + dir.file("vb.cub") + "] with read/write access while "
              "virtual bands are selected; the label written back would not describe the file");
  // A refused reopen must leave the cube open with its access and selection as before.
  EXPECT_TRUE(cube.isOpen());
  EXPECT_TRUE(cube.isReadOnly());
  EXPECT_EQ(cube.getBandCount(), 2);
  EXPECT_EQ(cube.getPhysicalBand(1), 3);
  cube.close();
  EXPECT_EQ(OrvaTest::readFile(dir.file("vb.cub")), before);

  // Without virtual bands, reopen gives write access.
  cube.open(dir.file("vb"));
  cube.reopen("rw");
  EXPECT_TRUE(cube.isReadWrite());
  EXPECT_EQ(cube.getBandCount(), 3);
}


namespace {
  //! Writes the label of a cube in the older format at path.
  void writeOlderFormatLabel(std::string const &path) {
    OrvaTest::writeFile(path,
        "CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL\n"
        "Object = Qube\n"
        "  Axes = 3\n"
        "End_Object\n"
        "End\n");
  }

  //! The number of entries of a folder whose names begin with prefix.
  int entriesStartingWith(std::string const &folder, std::string const &prefix) {
    int n = 0;
    DIR *d = ::opendir(folder.c_str());
    while (d) {
      struct dirent *entry = ::readdir(d);
      if (!entry) break;
      // Counts a name only when the prefix stands at its very beginning.
      if (std::string(entry->d_name).find(prefix) == 0) n++;
    }
    if (d) ::closedir(d);
    return n;
  }
}


TEST(Cube, OlderFormatIsConvertedIntoATemporaryCube) {
  TempDir dir;
  TempDir tree;
  TempDir work;
  // The temporary cube is made in the working directory, so the test moves to a directory of its
  // own where it can count such files.
  OrvaTest::WorkingDirectory cwd(work.path());

  // A converted cube, and an import program that copies it to "to=".
  makeCube(dir.file("converted"), 3, 2, 1, Real, Cube::Bsq, true, 20.0);
  ASSERT_EQ(::mkdir(tree.file("bin").c_str(), 0755), 0);
  std::string script = tree.file("bin/pds2orva");
  // Stands in for the import program: it records the name given as "from=", copies a ready cube to
  // the name given as "to=", and ends with the status found in status.txt, or with 0 while that
  // file does not exist.
  OrvaTest::writeFile(script,
      "#!/bin/sh\n"
      "for a in \"$@\"; do\n"
      "  case \"$a\" in\n"
      "    from=*) echo \"${a#from=}\" > \"" + dir.file("from.txt") + "\" ;;\n"
      "    to=*) cp \"" + dir.file("converted.cub") + "\" \"${a#to=}\" ;;\n"
      "  esac\n"
      "done\n"
      "exit $(cat \"" + dir.file("status.txt") + "\" 2>/dev/null || echo 0)\n");
  ::chmod(script.c_str(), 0755);
  EnvironmentValue zezuzodu("ZEZUZODU", tree.path());

  const std::string old = dir.file("old image.img");
  writeOlderFormatLabel(old);

  auto temporaries = [&]() { return entriesStartingWith(work.path(), "Temporary_old image.img"); };

  {
    Cube cube;
    // Changes would go into the temporary copy and be lost with it, so write access to an older
    // file is an error.
    expectError([&]() { cube.open(old, "rw"); }, iException::IoError,
                "Can not open old cube file format with write access [" + old + "]");
    EXPECT_FALSE(cube.isOpen());
  }

  {
    Cube cube;
    cube.open(old);
    EXPECT_TRUE(cube.isReadOnly());
    // The caller still sees the name of the file that was asked for, not that of the temporary
    // cube.
    EXPECT_EQ(cube.getFilename(), old);
    EXPECT_EQ(trim(OrvaTest::readFile(dir.file("from.txt"))), old);
    EXPECT_EQ(temporaries(), 1);
    std::vector<uint64_t> pixels = allPixels(cube);
    ASSERT_EQ(pixels.size(), 6u);
    EXPECT_EQ(pixels[0], bitsOf(20.0));
    EXPECT_EQ(pixels[5], bitsOf(25.0));
    // Even a close that removes files may delete only the temporary cube; the older file belongs
    // to the user and must remain.
    cube.close(true);
    EXPECT_EQ(temporaries(), 0);
    EXPECT_TRUE(exists(old));
  }

  {
    Cube cube;
    cube.open(old);
    cube.close();
    EXPECT_EQ(temporaries(), 0);
    EXPECT_TRUE(exists(old));
  }

  // From here on the import program ends with status 3, although it has copied the cube. The
  // failure must be reported, and the file it made must be cleaned up.
  OrvaTest::writeFile(dir.file("status.txt"), "3\n");
  {
    Cube cube;
    std::string errors = OrvaTest::errorsOf([&]() { cube.open(old); });
    EXPECT_NE(errors.find("Executing command [" + tree.file("bin/pds2orva") + " from=" + old +
                          " to="), std::string::npos) << errors;
    EXPECT_NE(errors.find("failed with return status [3]"), std::string::npos) << errors;
    EXPECT_FALSE(cube.isOpen());
    EXPECT_EQ(temporaries(), 0);
  }
}


TEST(Cube, OlderFormatIsConvertedByAChildProgramOfARunningApplication) {
  TempDir dir;
  TempDir tree;
  TempDir work;
  OrvaTest::WorkingDirectory cwd(work.path());
  // With an application running, the import program is started as its child, which is told the
  // parent's process number and can connect to the parent's server. The test before this one
  // covers the case without an application.
  OrvaTest::RunningApplication app(dir.path(), "cubehost",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<application name=\"cubehost\">\n"
      "  <brief>Opens cubes</brief>\n"
      "  <description>Opens older cubes as a program of the suite.</description>\n"
      "  <category><item>Test</item></category>\n"
      "  <groups>\n"
      "    <group name=\"Run\">\n"
      "      <parameter name=\"VALUE\">\n"
      "        <type>string</type>\n"
      "        <brief>Unused</brief>\n"
      "        <internalDefault>None</internalDefault>\n"
      "      </parameter>\n"
      "    </group>\n"
      "  </groups>\n"
      "</application>\n",
      {"VALUE=none"});

  // A child that records its arguments, copies the converted cube to "to=",
  // connects to this program's server and ends with the status in status.txt.
  makeCube(dir.file("converted"), 3, 2, 1, Real, Cube::Bsq, true, 20.0);
  ASSERT_EQ(::mkdir(tree.file("bin").c_str(), 0755), 0);
  // The socket's name is made from the temporary directory, the user name and this process's
  // number; the script needs it to connect.
  std::string server = QDir::tempPath().toStdString() + "/orva_" +
                       std::string(Environment::userName()) + "_" + std::to_string(::getpid());
  std::string script = tree.file("bin/pds2orva");
  // One argument is written per line, so the test can see that a name with blanks and quotes
  // arrives as a single argument and not in pieces.
  OrvaTest::writeFile(script,
      "#!/bin/sh\n"
      "printf '%s\\n' \"$@\" > \"" + dir.file("args.txt") + "\"\n"
      "for a in \"$@\"; do\n"
      "  case \"$a\" in\n"
      "    to=*) cp \"" + dir.file("converted.cub") + "\" \"${a#to=}\" ;;\n"
      "  esac\n"
      "done\n"
      "/usr/bin/python3 -c 'import socket, sys\n"
      "s = socket.socket(socket.AF_UNIX)\n"
      "s.connect(sys.argv[1])\n"
      "s.close()' \"" + server + "\"\n"
      "exit $(cat \"" + dir.file("status.txt") + "\" 2>/dev/null || echo 0)\n");
  ::chmod(script.c_str(), 0755);
  EnvironmentValue zezuzodu("ZEZUZODU", tree.path());

  // A blank and a double quote in the name reach the child unchanged.
  const std::string old = dir.file("old \"image\".img");
  writeOlderFormatLabel(old);

  auto temporaries = [&]() { return entriesStartingWith(work.path(), "Temporary_old"); };

  {
    Cube cube;
    cube.open(old);
    EXPECT_TRUE(cube.isReadOnly());
    EXPECT_EQ(cube.getFilename(), old);
    std::vector<std::string> args;
    std::istringstream lines(OrvaTest::readFile(dir.file("args.txt")));
    for (std::string line; std::getline(lines, line);) args.push_back(line);
    // Exactly "from=", "to=" and "-pid="; a split name would give more.
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0], "from=" + old);
    // rfind with start 0 matches only at the beginning, so this demands an absolute path for the
    // temporary cube.
    EXPECT_EQ(args[1].rfind("to=/", 0), 0u) << args[1];
    EXPECT_NE(args[1].find("/Temporary_old \"image\".img"), std::string::npos) << args[1];
    EXPECT_EQ(args[2], "-pid=" + std::to_string(::getpid()));
    EXPECT_EQ(temporaries(), 1);
    std::vector<uint64_t> pixels = allPixels(cube);
    ASSERT_EQ(pixels.size(), 6u);
    EXPECT_EQ(pixels[5], bitsOf(25.0));
    cube.close();
    EXPECT_EQ(temporaries(), 0);
  }

  OrvaTest::writeFile(dir.file("status.txt"), "3\n");
  {
    Cube cube;
    // With a running application the failure is reported by the program launcher, hence another
    // message and error type than in the test before.
    expectError([&]() { cube.open(old); }, iException::SystemError,
                "Running Orva program [pds2orva] failed with return status [3]");
    EXPECT_FALSE(cube.isOpen());
    EXPECT_EQ(temporaries(), 0);
  }

  // Removes the script, so that the program cannot be started at all; this must fail with a
  // message of its own and again leave no temporary cube.
  ASSERT_EQ(::unlink(script.c_str()), 0);
  {
    Cube cube;
    expectError([&]() { cube.open(old); }, iException::SystemError,
                "Program [pds2orva] does not appear to be a valid Orva 3 program");
    EXPECT_FALSE(cube.isOpen());
    EXPECT_EQ(temporaries(), 0);
  }
}


// =======================================================================
// Label groups and blobs.
// =======================================================================

TEST(Cube, Groups) {
  TempDir dir;
  copyFixtures(dir, {"attached_msb.cub"});
  Cube cube;
  cube.open(dir.file("attached_msb"));

  EXPECT_TRUE(cube.hasGroup("BandBin"));
  // Group names are compared without regard to case and underscores.
  EXPECT_TRUE(cube.hasGroup("band_bin"));
  EXPECT_TRUE(cube.hasGroup("BANDBIN"));
  EXPECT_FALSE(cube.hasGroup("Dimensions"));  // lies in Core, not in OrvaCube
  EXPECT_FALSE(cube.isProjected());

  EXPECT_EQ(std::string(cube.getGroup("bandbin")["Note"][0]), "single");
  // getGroup returns a reference into the label, so the assignment edits the label itself, and the
  // next lookup sees it.
  cube.getGroup("BandBin")["Note"] = iString("edited");
  EXPECT_EQ(std::string(cube.getGroup("BandBin")["Note"][0]), "edited");

  std::string missing = OrvaTest::errorsOf([&]() { cube.getGroup("Mapping"); });
  EXPECT_NE(missing.find("Unable to find group [Mapping]"), std::string::npos) << missing;

  PvlGroup first("Instrument");
  first.AddKeyword(PvlKeyword("Id", "one"));
  PvlGroup second("Instrument");
  second.AddKeyword(PvlKeyword("Id", "two"));
  // Adds Instrument, then Mapping, then a second Instrument. The second one replaces the first in
  // its place, so the order stays BandBin, Instrument, Mapping and the count stays at 3.
  cube.putGroup(first);
  PvlGroup mapping("Mapping");
  cube.putGroup(mapping);
  // Whether a cube is projected follows directly from the Mapping group in the label, so an empty
  // group is enough.
  EXPECT_TRUE(cube.isProjected());
  cube.putGroup(second);

  PvlObject &orvaCube = cube.getLabel()->FindObject("OrvaCube");
  ASSERT_EQ(orvaCube.Groups(), 3);
  EXPECT_EQ(orvaCube.Group(0).Name(), "BandBin");
  EXPECT_EQ(orvaCube.Group(1).Name(), "Instrument");
  EXPECT_EQ(std::string(orvaCube.Group(1)["Id"][0]), "two");
  EXPECT_EQ(orvaCube.Group(2).Name(), "Mapping");

  cube.deleteGroup("mapping");
  EXPECT_FALSE(cube.isProjected());
  EXPECT_NO_THROW(cube.deleteGroup("NoSuchGroup"));
  EXPECT_EQ(orvaCube.Groups(), 2);
}


TEST(Cube, GroupChangesReachTheFileOnlyWhenWritable) {
  TempDir dir;
  makeCube(dir.file("g"), 2, 2, 1, Real, Cube::Bsq);
  {
    Cube cube;
    // Opened read-only: the group goes into the label in memory, which is dropped when the block
    // ends.
    cube.open(dir.file("g"));
    PvlGroup group("Kernels");
    cube.putGroup(group);
  }
  {
    Cube cube;
    cube.open(dir.file("g"), "rw");
    // Proves that the change made under read-only access did not reach the file.
    EXPECT_FALSE(cube.hasGroup("Kernels"));
    PvlGroup group("Instrument");
    group.AddKeyword(PvlKeyword("SpacecraftName", "Probe"));
    cube.putGroup(group);
  }
  std::map<std::string, std::string> v =
      labelValues(attachedLabelText(OrvaTest::readFile(dir.file("g.cub"))));
  EXPECT_EQ(v["OrvaCube/Instrument/SpacecraftName"], "Probe");
}


TEST(Cube, BlobsInAnAttachedCube) {
  TempDir dir;
  Cube cube;
  cube.setDimensions(8, 8, 2);
  cube.setFormat(Cube::Bsq);
  cube.create(dir.file("blobs"));
  // 8 x 8 x 2 pixels of 4 bytes are 512 bytes, so the first blob starts at byte 65536 + 512 + 1 =
  // 66049.
  const long long S = 65536, D = 8 * 8 * 2 * 4;

  // Right after create, before any pixel is written, a blob lands after the data area.
  BytesBlob camera("Camera");
  camera.setBytes("0123456789");
  cube.write(camera);
  EXPECT_EQ(camera.StartByte(), S + D + 1);
  BytesBlob sun("Sun");
  sun.setBytes("sun");
  cube.write(sun);
  // The 10 bytes of the first blob lie before it, hence + 11.
  EXPECT_EQ(sun.StartByte(), S + D + 11);
  BytesBlob history("History", "History");
  history.setBytes("h");
  cube.write(history);

  EXPECT_TRUE(cube.hasTable("camera"));
  EXPECT_TRUE(cube.hasTable("SUN"));
  EXPECT_FALSE(cube.hasTable("History"));  // not a table

  // A blob written since the cube was opened is read from the label in memory.
  BytesBlob readBack("Camera");
  cube.read(readBack);
  EXPECT_EQ(readBack.bytes(), "0123456789");

  // Rewriting a shorter blob reuses its place.
  camera.setBytes("abcde");
  // 5 bytes now stand where 10 were. The place is kept and only the length in the label changes,
  // so the blobs behind it do not have to move.
  cube.write(camera);
  EXPECT_EQ(camera.StartByte(), S + D + 1);

  long long sizeBefore;
  cube.close();
  sizeBefore = fileSize(dir.file("blobs.cub"));
  // The space of the first blob still counts as 10 bytes, although only 5 are in use.
  EXPECT_EQ(sizeBefore, S + D + 10 + 3 + 1);

  std::string bytes = OrvaTest::readFile(dir.file("blobs.cub"));
  std::map<std::string, std::string> v = labelValues(attachedLabelText(bytes));
  EXPECT_EQ(v["Table/Name"], "Camera");
  EXPECT_EQ(v["Table/StartByte"], std::to_string(S + D + 1));
  EXPECT_EQ(v["Table/Bytes"], "5");
  EXPECT_EQ(v["Table#2/Name"], "Sun");
  EXPECT_EQ(v["Table#2/StartByte"], std::to_string(S + D + 11));
  EXPECT_EQ(v["Table#2/Bytes"], "3");
  EXPECT_EQ(v["History/StartByte"], std::to_string(S + D + 14));
  EXPECT_EQ(bytes.substr(S + D, 5), "abcde");
  // The 3 bytes of the second blob and the one byte of the third follow each other without a gap.
  EXPECT_EQ(bytes.substr(S + D + 10, 4), "sunh");

  // deleteBlob: exact type; only the label object goes.
  cube.open(dir.file("blobs"), "rw");
  // Type and name must match exactly here, while hasTable ignores the case of the name.
  EXPECT_FALSE(cube.deleteBlob("table", "Sun"));
  EXPECT_FALSE(cube.deleteBlob("Table", "sun"));
  EXPECT_TRUE(cube.deleteBlob("Table", "Sun"));
  EXPECT_FALSE(cube.deleteBlob("Table", "Sun"));
  EXPECT_FALSE(cube.hasTable("Sun"));
  cube.close();
  // The file keeps its size, because deleteBlob removes the label object and not the blob's bytes.
  EXPECT_EQ(fileSize(dir.file("blobs.cub")), sizeBefore);
  v = labelValues(attachedLabelText(OrvaTest::readFile(dir.file("blobs.cub"))));
  EXPECT_EQ(v.count("Table#2/Name"), 0u);

  // A missing blob reports the read message over the find message.
  cube.open(dir.file("blobs"));
  BytesBlob moon("Moon");
  std::string errors = OrvaTest::errorsOf([&]() { cube.read(moon); });
  EXPECT_NE(errors.find("Unable to find Table [Moon]"), std::string::npos) << errors;
}


TEST(Cube, DeleteBlobWithoutNameIsALookupError) {
  TempDir dir;
  Cube cube;
  cube.setDimensions(2, 2, 1);
  cube.create(dir.file("nn"));
  PvlObject odd("Table");
  odd.AddKeyword(PvlKeyword("Other", "x"));
  // The object has the type of a table but no Name. deleteBlob reads Name from each object of the
  // wanted type, so it runs into the lookup error; for another type the object is not examined.
  cube.getLabel()->AddObject(odd);
  std::string errors = OrvaTest::errorsOf([&]() { cube.deleteBlob("Table", "T"); });
  EXPECT_NE(errors.find("Keyword [Name] does not exist"), std::string::npos) << errors;
  EXPECT_FALSE(cube.deleteBlob("Other", "T"));
  // Takes the odd object, which was added last, out again, so it is not in the label that is
  // written when the cube is destroyed.
  cube.getLabel()->DeleteObject(cube.getLabel()->Objects() - 1);
}


TEST(Cube, BlobWrittenTwiceToADetachedCube) {
  TempDir dir;
  {
    Cube cube;
    cube.setDimensions(2, 2, 1);
    cube.setLabelsAttached(false);
    cube.create(dir.file("twice"));
    BytesBlob blob("Data");
    blob.setBytes("first version, longer");
    cube.write(blob);
    blob.setBytes("second");
    cube.write(blob);
    // OrvaCube, Label and one Table: the second write updates the blob's object instead of adding
    // another.
    EXPECT_EQ(cube.getLabel()->Objects(), 3);
  }
  // The second version is shorter, so the file must be cut to its length; writing over the old
  // bytes alone would leave the end of the first version.
  EXPECT_EQ(OrvaTest::readFile(dir.file("twice.Table.Data")), "second");
  std::map<std::string, std::string> v = labelValues(OrvaTest::readFile(dir.file("twice.lbl")));
  EXPECT_EQ(v["Table/Bytes"], "6");
  EXPECT_EQ(v["Table/^Table"], "twice.Table.Data");
  EXPECT_EQ(v.count("Table#2/Name"), 0u);

  Cube cube;
  cube.open(dir.file("twice"));
  BytesBlob blob("Data");
  cube.read(blob);
  EXPECT_EQ(blob.bytes(), "second");
}


TEST(Cube, DetachedBlobFileThatCannotBeOpened) {
  TempDir dir;
  Cube cube;
  cube.setDimensions(2, 2, 1);
  cube.setLabelsAttached(false);
  cube.create(dir.file("bf"));
  ::mkdir(dir.file("bf.Table.Dir").c_str(), 0755);  // a directory in the way
  BytesBlob blob("Dir");
  blob.setBytes("x");
  // The blob's file name is formed from cube, type and name, and a directory already has that
  // name, so it cannot be opened for writing.
  expectError([&]() { cube.write(blob); }, iException::IoError,
              "Unable to open data file [" + dir.file("bf.Table.Dir") + "]");
}


// =======================================================================
// Pixels through several threads, caching policies, cube-bound managers.
// =======================================================================

TEST(Cube, ThreadsWriteAndReadOneCube) {
  TempDir dir;
  const int ns = 50, nl = 64;
  Cube cube;
  cube.setDimensions(ns, nl, 1);
  cube.create(dir.file("threads"));
  // Each thread has its own buffer and shares only the cube. The threads take every fourth line,
  // so neighbouring lines are written by different threads, and a lost update between them shows
  // as a wrong pixel.
  auto writer = [&](int firstLine) {
    LineManager line(cube);
    for (int l = firstLine; l <= nl; l += 4) {
      line.SetLine(l, 1);
      for (int i = 0; i < ns; i++) line[i] = l * 1000 + i;
      cube.write(line);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 1; t <= 4; t++) threads.emplace_back(writer, t);
  // All threads must have ended before the cube is closed.
  for (auto &t : threads) t.join();
  cube.close();

  cube.open(dir.file("threads"));
  LineManager line(cube);
  for (int l = 1; l <= nl; l++) {
    line.SetLine(l, 1);
    cube.read(line);
    for (int i = 0; i < ns; i++) ASSERT_EQ(line[i], l * 1000 + i);
  }
}


// The first cubes of a process, created on four threads at once, all read the
// preferences as they were just loaded. Each round starts again from fresh
// preferences.
TEST(Cube, FirstCubesOfAProcessCreatedOnFourThreads) {
  TempDir dir;
  for (int round = 0; round < 10; round++) {
    // Drops the loaded preferences, so that the four threads meet the first load again in each
    // round; one round alone would seldom hit an unlucky timing.
    Preference::Shutdown();
    std::vector<std::string> failures(4);
    OrvaTest::runTogether(4, [&](int i) {
      // Round and thread number make the file name unique, so the threads share no file and only
      // the preferences are contended for.
      std::string name = dir.file("first" + std::to_string(round) + "_" + std::to_string(i));
      try {
        // Each thread writes only its own element of failures, so no lock is needed. Exceptions
        // are caught inside the thread and turned into text that the main thread can check.
        Cube cube;
        cube.setDimensions(3, 2, 1);
        cube.create(name);
        cube.close();
        Cube again;
        again.open(name);
        if (again.getSampleCount() != 3 || again.getLineCount() != 2) failures[i] = "size";
      }
      catch (iException &) {
        failures[i] = iException::Errors();
        iException::Clear();
      }
    });
    for (int i = 0; i < 4; i++) ASSERT_EQ(failures[i], "") << "round " << round << ", thread " << i;
  }
}


namespace {
  //! A policy that counts its calls and frees nothing.
  class CountingPolicy : public CubeCachingAlgorithm {
    public:
      // The count is kept outside the object, because the handler owns the policy and the test has
      // no access to it afterwards.
      explicit CountingPolicy(int *calls) : m_calls(calls) {}
      CacheResult recommendChunksToFree(QList<RawCubeChunk *>, QList<RawCubeChunk *>,
                                        const Buffer &) override {
        (*m_calls)++;
        return CacheResult(QList<RawCubeChunk *>());
      }
    private:
      int *m_calls;
  };
}


TEST(Cube, CachingAlgorithmAndClearIoCache) {
  TempDir dir;
  Cube cube;
  cube.setDimensions(4, 4, 1);
  cube.setFormat(Cube::Bsq);
  cube.create(dir.file("cache"));
  int calls = 0;
  cube.addCachingAlgorithm(new CountingPolicy(&calls));  // owned by the handler
  LineManager line(cube);
  line.SetLine(1, 1);
  for (int i = 0; i < 4; i++) line[i] = 9;
  cube.write(line);
  EXPECT_EQ(calls, 1);  // two policies: consulted after every access

  // clearIoCache brings the pixels to the file before close.
  cube.clearIoCache();
  float f;
  std::string bytes = OrvaTest::readFile(dir.file("cache.cub"));
  // The first pixel lies right after the default label space of 65536 bytes. The cube is still
  // open, so the 9 can have reached the file only through clearIoCache.
  std::memcpy(&f, bytes.data() + 65536, 4);
  EXPECT_EQ(f, 9.0f);
}


TEST(Cube, CubeBoundBufferManagers) {
  TempDir dir;
  makeCube(dir.file("m"), 10, 7, 2, SignedWord, Cube::Bsq);
  Cube cube;
  cube.open(dir.file("m"));

  LineManager line(cube);
  EXPECT_EQ(line.SampleDimension(), 10);
  EXPECT_EQ(line.LineDimension(), 1);
  EXPECT_EQ(line.PixelType(), SignedWord);
  // 7 lines x 2 bands; for the SampleManager below it is 10 samples x 2 bands = 20.
  EXPECT_EQ(line.MaxMap(), 14);
  EXPECT_TRUE(line.SetLine(7, 2));
  // There is no band 3; the manager tells so by its return value and does not throw.
  EXPECT_FALSE(line.SetLine(1, 3));

  SampleManager sample(cube);
  EXPECT_EQ(sample.SampleDimension(), 1);
  EXPECT_EQ(sample.LineDimension(), 7);
  EXPECT_EQ(sample.MaxMap(), 20);

  TileManager tile(cube, 4, 3);  // 3 tile columns, 3 tile rows
  // 10 samples in steps of 4 and 7 lines in steps of 3 both need 3 tiles, the last ones reaching
  // over the edge: 3 x 3 x 2 bands = 18.
  EXPECT_EQ(tile.MaxMap(), 18);
  EXPECT_TRUE(tile.SetTile(9, 1));
  EXPECT_EQ(tile.Sample(), 9);
  EXPECT_EQ(tile.Line(), 7);
  tile.SetTile(1, 2);
  // Map positions count from 0 while tiles count from 1: the 9 tiles of band 1 take 0 to 8, so the
  // first tile of band 2 has position 9.
  EXPECT_EQ(tile.MapPosition(), 9);
  EXPECT_EQ(tile.Band(), 2);

  BandManager band(cube);
  EXPECT_EQ(band.BandDimension(), 2);
  EXPECT_EQ(band.MaxMap(), 70);
  EXPECT_TRUE(band.SetBand(2, 3));
  // Counted from 0, line by line: (3 - 1) * 10 + (2 - 1) = 21.
  EXPECT_EQ(band.MapPosition(), 21);
  EXPECT_EQ(band.Sample(), 2);
  EXPECT_EQ(band.Line(), 3);
  cube.read(band);
  // Pixel (2, 3) of band b holds 1 + (b - 1) * 70 + 2 * 10 + 1.
  EXPECT_EQ(band[0], 22.0);
  EXPECT_EQ(band[1], 92.0);
  expectError([&]() { band.SetBand(0, 1); }, iException::ProgrammerError,
              "Invalid value for argument [sample]");
  expectError([&]() { band.SetBand(1, 0); }, iException::ProgrammerError,
              "Invalid value for argument [line]");

  struct BoxCase { int size; int base; };
  // The box is centred on its pixel, so on pixel (1, 1) it begins at 1 - (size - 1) / 2 in whole
  // numbers: 0 for 3 and also for 4, 1 for 1 and -1 for 5.
  for (BoxCase c : std::vector<BoxCase>{{3, 0}, {4, 0}, {1, 1}, {5, -1}}) {
    BoxcarManager box(cube, c.size, c.size);
    // One position for each pixel, 10 x 7 x 2, whatever the size of the box.
    EXPECT_EQ(box.MaxMap(), 140);
    box.begin();
    EXPECT_EQ(box.Sample(), c.base) << c.size;
    EXPECT_EQ(box.Line(), c.base) << c.size;
    EXPECT_EQ(box.Band(), 1);
  }
  BoxcarManager box(cube, 3, 3);
  box.setpos(11);  // pixel (2, 2)
  cube.read(box);
  // Index 4 is the middle of a 3 x 3 box. Pixel (2, 2) holds 1 + 10 + 1 = 12, and the first corner
  // is pixel (1, 1), which holds 1.
  EXPECT_EQ(box[4], 12.0);
  EXPECT_EQ(box[0], 1.0);

  Brick brick(cube, 5, 4, 1);
  // 10 / 5 = 2 bricks across, 7 / 4 rounded up to 2 down, and 2 bands.
  EXPECT_EQ(brick.MaxMap(), 2 * 2 * 2);
  EXPECT_EQ(brick.PixelType(), SignedWord);
  Brick reversed(cube, 5, 4, 1, true);
  // In reversed order the band changes first, so a single step leads to band 2 and not to the next
  // brick across.
  reversed.setpos(1);
  EXPECT_EQ(reversed.Band(), 2);
  cube.close();

  // Virtual bands set the band extent.
  cube.setVirtualBands(QList<QString>{"2"});
  cube.open(dir.file("m"));
  LineManager virtualLine(cube);
  // The selection has one band, so 7 lines are left of the 14 above.
  EXPECT_EQ(virtualLine.MaxMap(), 7);
  BandManager virtualBand(cube);
  EXPECT_EQ(virtualBand.BandDimension(), 1);
}


// =======================================================================
// Writes stopped at a system call, as a crash or a power loss stops them.
// =======================================================================

namespace {
  //! The pixels makeCube gives a cube of n pixels.
  std::vector<double> counting(int n) {
    std::vector<double> values;
    for (int i = 0; i < n; i++) values.push_back(1.0 + i);
    return values;
  }
}


TEST(CubeKilledWrites, ALabelRewriteStoppedAtAnyWriteLeavesAWholeLabel) {
  TempDir dir;
  const std::string path = dir.file("kept.cub");
  makeCube(path, 3, 2, 1, Real, Cube::Tile);
  // The starting state for the runs: the first function below puts these bytes back, so that a run
  // need not begin with the remains of another.
  const std::string original = OrvaTest::readFile(path);

  OrvaTest::everyKilledWrite(
      [&] { OrvaTest::writeFile(path, original); },
      [&] {
        Cube cube;
        cube.open(path, "rw");
        PvlGroup added("Added");
        added.AddKeyword(PvlKeyword("Value", "1"));
        cube.putGroup(added);
        cube.close();
      },
      [&](int n) {
        // The old label or the new one, never a label space of zeros.
        Cube cube;
        // The cube must open after each stopped run; which of the two labels it has is left open
        // here. An ASSERT ends this check early, since nothing below works with a closed cube.
        ASSERT_NO_THROW(cube.open(path)) << iException::Errors();
        // For an n of 0 the new label is required; for other values the old one is acceptable too.
        if (n == 0) {
          EXPECT_TRUE(cube.hasGroup("Added"));
        }
        cube.close();
        // The pixels are no part of the label rewrite, so all six must have their values 1 to 6 in
        // any case.
        EXPECT_EQ(OrvaTest::cubeValues(path), counting(6));
      });
  iException::Clear();
}


TEST(CubeKilledWrites, ANewCubeOpensOnlyOnceItIsClosedWhole) {
  // Attached and detached labels, tiled and band sequential: a cube killed at any write
  // before its close has ended does not open, and the error names it; once closed it
  // opens with every pixel and its groups.
  struct Case { bool attached; Cube::Format format; } const cases[] = {
    {true, Cube::Tile}, {true, Cube::Bsq}, {false, Cube::Tile}, {false, Cube::Bsq},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(std::string(c.attached ? "attached " : "detached ") +
                 (c.format == Cube::Tile ? "tile" : "bsq"));
    TempDir dir;
    const std::string path = dir.file("new.cub");
    // With an attached label this is the same file as the data, and restoring it twice below
    // writes the same bytes again.
    const std::string label = c.attached ? path : dir.file("new.lbl");
    // An older cube of that name: replaced in place, it must not pass for the new one.
    makeCube(path, 2, 1, 1, Real, c.format, c.attached, 50.0);
    // Both files of the older cube are saved, because each run overwrites them.
    const std::string oldLabel = OrvaTest::readFile(label);
    const std::string oldData = OrvaTest::readFile(path);

    OrvaTest::everyKilledWrite(
        [&] {
          OrvaTest::writeFile(label, oldLabel);
          OrvaTest::writeFile(path, oldData);
        },
        [&] {
          Cube cube;
          // Differs from the older cube in all its dimensions, so the two cannot be taken for each
          // other once the file opens.
          cube.setDimensions(70, 40, 2);
          cube.setPixelType(Real);
          cube.setFormat(c.format);
          cube.setLabelsAttached(c.attached);
          cube.create(path);
          PvlGroup added("Added");
          added.AddKeyword(PvlKeyword("Value", "1"));
          cube.putGroup(added);
          LineManager line(cube);
          double v = 1.0;
          for (line.begin(); !line.end(); line.next()) {
            for (int i = 0; i < line.size(); i++) line[i] = v++;
            cube.write(line);
          }
          cube.close();
        },
        [&](int n) {
          Cube cube;
          try {
            cube.open(path);
          }
          catch (iException &) {
            std::string errors = iException::Errors();
            iException::Clear();
            // Failing to open is right for a run that was stopped and wrong for an n of 0.
            EXPECT_NE(n, 0) << errors;
            // The message must name the path that was asked for, so the user can tell which cube
            // is incomplete.
            EXPECT_NE(errors.find("[" + path + "]"), std::string::npos) << errors;
            return;
          }
          EXPECT_TRUE(cube.hasGroup("Added"));
          // The older cube had one line; 40 proves that it is the new one that opened.
          EXPECT_EQ(cube.getLineCount(), 40);
          cube.close();
          // All 70 x 40 x 2 = 5600 pixels must be there, numbered from 1 in band order: a cube
          // that opens has to be complete.
          EXPECT_EQ(OrvaTest::cubeValues(path), counting(70 * 40 * 2));
        });
  }
}
