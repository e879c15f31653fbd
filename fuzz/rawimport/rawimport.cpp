// Raw pixel files (ProcessImport). The first 12 bytes of the input describe
// the file, the rest is the file:
//   0  pixel type (low 3 bits: UnsignedByte, UnsignedWord, SignedWord, Real,
//      SignedByte, Double, SignedInteger, None), 0x08 most significant byte
//      first, 0x10 a base and multiplier, 0x20 special pixel ranges
//   1  samples - 1 (bounded), 2 lines - 1, 3 bands - 1
//   4  organisation (BSQ, BIL, BIP)
//   5  file header bytes, 6 file trailer bytes, 7 data header bytes,
//   8  data trailer bytes, 9 prefix bytes, 10 suffix bytes (all bounded)
//   11 which of them are kept (bits 0 to 5 in that order)
// A run that succeeds must leave a cube that opens again with those
// dimensions; the kept file header, data headers and prefixes of a
// band-sequential file must be the input's bytes at their places, a kept
// file trailer must be the end of the file as long as the import says, and
// each kept piece is read whole. A rejected description is an accepted
// outcome.

#include <cstring>
#include <string>
#include <vector>

#include "DidoDidributeOutput.h"
#include "FuzzImport.h"
#include "LineManager.h"
#include "ProcessImport.h"
#include "SpecialPixel.h"

using namespace Orva;

namespace {
  const size_t kHead = 12;

  unsigned touch(char const *piece, int bytes) {
    unsigned sum = 0;
    for (int i = 0; i < bytes; i++) sum += (unsigned char) piece[i];
    return sum;
  }

  bool sameBytes(char const *piece, std::string const &file, long long at, int bytes) {
    if (at < 0 || at + bytes > (long long) file.size()) return false;
    return std::memcmp(piece, file.data() + at, bytes) == 0;
  }

  //! An import that tells the length of the file trailer it kept.
  class Import : public ProcessImport {
    public:
      int fileTrailerBytes() const { return p_fileTrailerBytes; }
  };
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  OrvaFuzz::quietProgress();
  if (size < kHead) return 0;
  std::string dir = OrvaFuzz::scratch();
  std::string file = dir + "/image.raw";
  std::string out = dir + "/image.cub";
  std::string raw(reinterpret_cast<char const *>(data + kHead), size - kHead);
  OrvaFuzz::writeBytes(file, data + kHead, size - kHead);
  std::remove(out.c_str());

  static const PixelType types[] = {UnsignedByte, UnsignedWord, SignedWord, Real,
                                    SignedByte, Double, SignedInteger, None};
  static const ProcessImport::Interleave orgs[] = {ProcessImport::BSQ, ProcessImport::BIL,
                                                   ProcessImport::BIP};
  PixelType type = types[data[0] & 7];
  ByteOrder order = (data[0] & 8) ? Msb : Lsb;
  bool scaled = data[0] & 0x10;
  bool specials = data[0] & 0x20;
  int ns = 1 + data[1] % 40, nl = 1 + data[2] % 40, nb = 1 + data[3] % 4;
  ProcessImport::Interleave org = orgs[data[4] % 3];
  int fileHeader = data[5] % 64, fileTrailer = data[6] % 64;
  int dataHeader = data[7] % 32, dataTrailer = data[8] % 32;
  int prefix = data[9] % 16, suffix = data[10] % 16;
  uint8_t keep = data[11];

  // Where the pieces of a band-sequential file lie.
  long long record = prefix + (long long) ns * SizeOf(type) + suffix;
  long long block = dataHeader + nl * record + dataTrailer;
  try {
    Import p;
    p.SetInputFile(file);
    p.SetPixelType(type);
    p.SetByteOrder(order);
    p.SetDimensions(ns, nl, nb);
    p.SetOrganization(org);
    p.SetFileHeaderBytes(fileHeader);
    p.SetFileTrailerBytes(fileTrailer);
    p.SetDataHeaderBytes(dataHeader);
    p.SetDataTrailerBytes(dataTrailer);
    p.SetDataPrefixBytes(prefix);
    p.SetDataSuffixBytes(suffix);
    if (keep & 1) p.SaveFileHeader();
    if (keep & 2) p.SaveFileTrailer();
    if (keep & 4) p.SaveDataHeader();
    if (keep & 8) p.SaveDataTrailer();
    if (keep & 16) p.SaveDataPrefix();
    if (keep & 32) p.SaveDataSuffix();
    if (scaled) {
      p.SetBase(1.5);
      p.SetMultiplier(std::vector<double>(nb, 2.0));
    }
    if (specials) p.SetSpecialValues(0.0, 1.0, 2.0, 254.0, 255.0);
    p.SetOutputCube(out, DidoDidributeOutput("+Real"));
    p.StartProcess();

    if (keep & 1) {
      FUZZ_CHECK(p.FileHeader() != nullptr, "a kept file header is missing");
      FUZZ_CHECK(sameBytes(p.FileHeader(), raw, 0, fileHeader), "the kept file header is not the file's");
    }
    if (keep & 2) {
      // The trailer is the rest of the file, whatever length was asked for.
      int kept = p.fileTrailerBytes();
      FUZZ_CHECK(p.FileTrailer() != nullptr, "a kept file trailer is missing");
      FUZZ_CHECK(kept >= 0 && kept <= (int) raw.size(), "the kept file trailer's length is wrong");
      FUZZ_CHECK(sameBytes(p.FileTrailer(), raw, (long long) raw.size() - kept, kept),
                 "the kept file trailer is not the end of the file");
    }
    if (keep & 4) {
      std::vector<char *> headers = p.DataHeader();
      if (org == ProcessImport::BSQ) {
        FUZZ_CHECK((int) headers.size() == nb, "not one kept data header a band");
        for (int b = 0; b < nb; b++) {
          FUZZ_CHECK(sameBytes(headers[b], raw, fileHeader + b * block, dataHeader),
                     "a kept data header is not the file's");
        }
      }
    }
    if (keep & 8) {
      std::vector<char *> trailers = p.DataTrailer();
      for (char *t : trailers) (void) touch(t, dataTrailer);
    }
    if (keep & 16) {
      std::vector<std::vector<char *>> kept = p.DataPrefix();
      for (auto const &list : kept) {
        for (char *piece : list) (void) touch(piece, prefix);
      }
      if (org == ProcessImport::BSQ) {
        FUZZ_CHECK((int) kept.size() == nb, "not one list of kept prefixes a band");
        for (int b = 0; b < nb; b++) {
          FUZZ_CHECK((int) kept[b].size() == nl, "not one kept prefix a line");
          for (int l = 0; l < nl; l++) {
            FUZZ_CHECK(sameBytes(kept[b][l], raw, fileHeader + b * block + dataHeader + l * record, prefix),
                       "a kept prefix is not the file's");
          }
        }
      }
    }
    if (keep & 32) {
      for (auto const &list : p.DataSuffix()) {
        for (char *piece : list) (void) touch(piece, suffix);
      }
    }
    p.EndProcess();
  }
  catch (iException &) {
    OrvaFuzz::forget();
    return 0;
  }

  // Unscaled bytes of a band-sequential file without special ranges are the pixels.
  bool bytesArePixels = type == UnsignedByte && org == ProcessImport::BSQ && !scaled && !specials;
  OrvaFuzz::checkImportedCube(out, ns, nl, nb, [&](LineManager &line) {
    if (!bytesArePixels) return;
    long long at = fileHeader + (line.Band() - 1) * block + dataHeader + (line.Line() - 1) * record + prefix;
    for (int s = 0; s < ns; s++) {
      FUZZ_CHECK(at + s < (long long) raw.size(), "a pixel beyond the file was imported");
      FUZZ_CHECK(line[s] == (double) (unsigned char) raw[at + s], "a pixel is not the file's byte");
    }
  });
  return 0;
}
