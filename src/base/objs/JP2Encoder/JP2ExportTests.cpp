/*
 * Runs a small cube through a PDS export whose pixels go to a JP2 encoder, then checks the product
 * twice: with a separate decoder against the stretched bytes, and by importing it through its
 * label. The export hands its buffers to toJp2, which collects one line of each band and passes
 * them on together. The encoder pointer and the record of expected pixels are globals because that
 * callback takes only the buffer.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Buffer.h"
#include "Cube.h"
#include "DidoDidributeInput.h"
#include "DidoDidributeOutput.h"
#include "iString.h"
#include "JP2Encoder.h"
#include "OrvaTestSupport.h"
#include "ProcessExportPds.h"
#include "ProcessImportPds.h"
#include "ProcessTestCubes.h"
#include "Pvl.h"
#include "PvlObject.h"
#include "SpecialPixel.h"

using namespace Orva;

namespace {
  const int ns = 37, nl = 23, nb = 3;
  // Not owned: it points to the encoder local to the test and must be set before StartProcess
  // makes the first callback.
  JP2Encoder *g_encoder = nullptr;
  std::vector<std::vector<unsigned char>> g_line(nb, std::vector<unsigned char>(ns));
  std::vector<int> g_stretched((size_t) ns * nl * nb);  // band after band

  void toJp2(Buffer &buf) {
    for (int i = 0; i < buf.size(); i++) {
      g_line[buf.Band() - 1][i] = (unsigned char) buf[i];
      g_stretched[((size_t) (buf.Band() - 1) * nl + buf.Line() - 1) * ns + i] = (int) buf[i];
    }
    // The last band completes the line; writing any earlier would send the encoder old samples for
    // the bands still to come.
    if (buf.Band() == nb) {
      unsigned char *lines[nb];
      for (int b = 0; b < nb; b++) lines[b] = g_line[b].data();
      g_encoder->Write(lines);
    }
  }
}

// A JPEG 2000 PDS product end to end: exported with its label, its pixels
// encoded line by line, decoded by an independent codec, and imported back.
TEST(Jp2ExportEndToEnd, AnExportedJp2ProductDecodesAndImportsToTheStretchedPixels) {
  OrvaTest::attachedLabelsByDefault();
  OrvaTest::TempDir dir;
  std::string in = OrvaTest::writeCube(dir.file("img.cub"), ns, nl, nb, [](int s, int l, int b) {
    // The remainder is 0 to 299, so the values lie between -20.5 and 278.5, inside the input range
    // set below.
    return (s * 7 + l * 13 + b * 101) % 300 - 20.5;
  });
  std::string lbl = dir.file("prod.lbl");
  {
    ProcessExportPds p;
    p.SetOutputType(UnsignedByte);
    p.SetInputCube(in, DidoDidributeInput());
    p.SetInputRange(-20.5, 279.5);
    p.SetDetachedLabel(lbl);
    Pvl &label = p.StandardPdsLabel(ProcessExportPds::JP2Image);
    p.OutputDetatchedLabel();
    PvlObject &comp = label.FindObject("COMPRESSED_FILE");
    PvlObject &unc = label.FindObject("UNCOMPRESSED_FILE");
    EXPECT_EQ((std::string) comp["ENCODING_TYPE"][0], "JP2");
    EXPECT_EQ(std::stoi((std::string) unc.FindObject("IMAGE")["LINE_SAMPLES"][0]), ns);
    EXPECT_EQ(std::stoi((std::string) unc.FindObject("IMAGE")["LINES"][0]), nl);
    EXPECT_EQ(std::stoi((std::string) unc.FindObject("IMAGE")["BANDS"][0]), nb);
    EXPECT_EQ((std::string) comp["UNCOMPRESSED_FILE_NAME"][0], (std::string) unc["FILE_NAME"][0]);
    // The encoder writes to the name the label gives, so the label and the pixels belong together
    // when the product is imported.
    std::string jp2 = dir.file((std::string) comp["FILE_NAME"][0]);
    JP2Encoder e(jp2, ns, nl, nb, UnsignedByte);
    e.OpenFile();
    g_encoder = &e;
    p.StartProcess(toJp2);
    p.EndProcess();

    std::string back = dir.file("back.rawl"), want = dir.file("want.rawl");
    std::string bytes;
    for (int v : g_stretched) bytes += (char) v;
    OrvaTest::writeFile(want, bytes);
    // The encoder still exists here, but its file is already complete, since the callback for the
    // last line wrote the last of it.
    ASSERT_EQ(std::system(("grk_decompress -i '" + jp2 + "' -o '" + back + "' > /dev/null").c_str()), 0);
    EXPECT_EQ(OrvaTest::python("import numpy as np\n"
                               "a = np.fromfile('" + want + "', dtype='u1')\n"
                               "b = np.fromfile('" + back + "', dtype='u1')\n"
                               "print(a.size, bool((a == b).all()))\n"),
              iString(ns * nl * nb) + " True\n");
  }

  // The product imports back through its label.
  std::string out = dir.file("again.cub");
  {
    ProcessImportPds imp;
    Pvl lab;
    imp.SetPdsFile(lbl, "", lab);
    imp.SetOutputCube(out, DidoDidributeOutput("+Real"));
    imp.StartProcess();
    imp.EndProcess();
  }
  std::vector<double> got = OrvaTest::cubeValues(out);
  // Stops the test on a size mismatch, because the loop below indexes both vectors together.
  ASSERT_EQ(got.size(), g_stretched.size());
  // OFFSET + SCALING_FACTOR x the stretched byte; every stretched byte, the
  // lowest one included, comes back as a valid value.
  for (size_t i = 0; i < got.size(); i++) {
    ASSERT_FALSE(IsSpecial(got[i])) << i << " " << g_stretched[i];
    // Byte 1 gives -20.5 and byte 254 gives 279.5, the two ends of the input range. The cast to
    // float rounds the expected value to single precision, as the Real output cube does.
    double want = (double) (float) (-21.685770750988 + 1.1857707509881 * g_stretched[i]);
    EXPECT_NEAR(got[i], want, 1e-4) << i;
  }
}
