// JPEG 2000 files: the input is the file. It is decoded line by line with the
// buffers its header asks for, and must refuse a read past its last line; then
// it is imported into a cube, which must open again and hold the samples the
// decoder delivered. Files of more than a few million samples are left alone.

#include <cstdlib>
#include <string>
#include <vector>

#include "DidoDidributeOutput.h"
#include "FuzzImport.h"
#include "FuzzSupport.h"
#include "JP2Decoder.h"
#include "LineManager.h"
#include "ProcessImport.h"
#include "SpecialPixel.h"

using namespace Orva;

namespace {
  const long long kMostSamples = 4LL * 1024 * 1024;

  //! The decoder's samples, band after band, line by line; empty when it failed.
  std::vector<int> decode(std::string const &file, bool &sizeable) {
    std::vector<int> out;
    sizeable = false;
    try {
      JP2Decoder d(file);
      d.OpenFile();
      unsigned ns = d.SampleCount(), nl = d.LineCount(), nb = d.BandCount();
      FUZZ_CHECK(d.PixelBytes() == 1 || d.PixelBytes() == 2, "samples of neither 1 nor 2 bytes");
      if (ns == 0 || nl == 0 || nb == 0 || (long long) ns * nl * nb > kMostSamples) return out;
      sizeable = true;
      std::vector<std::vector<unsigned char>> bytes(nb, std::vector<unsigned char>(ns));
      std::vector<std::vector<short>> words(nb, std::vector<short>(ns));
      std::vector<unsigned char *> bp;
      std::vector<short *> wp;
      for (unsigned b = 0; b < nb; b++) {
        bp.push_back(bytes[b].data());
        wp.push_back(words[b].data());
      }
      std::vector<int> all((size_t) ns * nl * nb);
      for (unsigned l = 0; l < nl; l++) {
        if (d.PixelBytes() == 1) d.Read(bp.data());
        else d.Read(wp.data());
        for (unsigned b = 0; b < nb; b++) {
          for (unsigned s = 0; s < ns; s++) {
            int v = d.PixelBytes() == 1 ? bytes[b][s]
                    : d.IsSignedData() ? words[b][s] : (unsigned short) words[b][s];
            all[((size_t) b * nl + l) * ns + s] = v;
          }
        }
      }
      bool refused = false;
      try {
        if (d.PixelBytes() == 1) d.Read(bp.data());
        else d.Read(wp.data());
      }
      catch (iException &) {
        OrvaFuzz::forget();
        refused = true;
      }
      FUZZ_CHECK(refused, "a read past the last line was not refused");
      out.swap(all);
    }
    catch (iException &) {
      OrvaFuzz::forget();
    }
    return out;
  }
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  OrvaFuzz::setUp();
  std::string dir = OrvaFuzz::scratch();
  std::string file = dir + "/in.jp2";
  std::string cubeFile = dir + "/jp2.cub";
  OrvaFuzz::writeBytes(file, data, size);
  std::remove(cubeFile.c_str());

  bool sizeable = false;
  std::vector<int> samples = decode(file, sizeable);
  if (!sizeable) return 0;

  int ns = 0, nl = 0, nb = 0;
  bool imported = false;
  try {
    JP2Decoder d(file);
    d.OpenFile();
    ns = (int) d.SampleCount();
    nl = (int) d.LineCount();
    nb = (int) d.BandCount();
    ProcessImport p;
    p.SetInputFile(file);
    p.SetOrganization(ProcessImport::JP2);
    p.SetPixelType(d.PixelBytes() == 1 ? UnsignedByte
                   : d.IsSignedData() ? SignedWord : UnsignedWord);
    p.SetDimensions(ns, nl, nb);
    p.Process::SetOutputCube(cubeFile, DidoDidributeOutput("+Real"), ns, nl, nb);
    p.StartProcess();
    p.EndProcess();
    imported = true;
  }
  catch (iException &) {
    OrvaFuzz::forget();
  }
  if (!imported) return 0;
  FUZZ_CHECK(!samples.empty(), "a file the decoder could not read was imported");

  // The cube holds what the decoder delivered: the import sets no special-pixel ranges, so
  // every sample of the real cube is the decoder's integer itself.
  OrvaFuzz::checkImportedCube(cubeFile, ns, nl, nb, [&](LineManager &line) {
    size_t at = ((size_t) (line.Band() - 1) * nl + (line.Line() - 1)) * ns;
    for (int s = 0; s < ns; s++) {
      FUZZ_CHECK(!IsSpecial(line[s]) && line[s] == samples[at + s],
                 "the imported cube holds other samples than the decoder read");
    }
  });
  return 0;
}
