#include <gtest/gtest.h>
#include <iostream>
#include "Cube.h"
#include "LineManager.h"
#include "OrvaTestSupport.h"
#include "Pvl.h"

using namespace Orva;

TEST(Cube, Smoke) {
  OrvaTest::TempDir dir;
  Cube c;
  c.setDimensions(3, 2, 2);
  c.setPixelType(SignedWord);
  c.setFormat(Cube::Bsq);
  c.create(dir.file("a"));
  LineManager lm(c);
  for (lm.begin(); !lm.end(); lm.next()) { for (int i = 0; i < lm.size(); i++) lm[i] = i; c.write(lm); }
  c.close();
  std::string bytes = OrvaTest::readFile(dir.file("a.cub"));
  std::cout << "size " << bytes.size() << "\n[" << bytes.substr(0, bytes.find('\0')) << "]\n";
  Cube d; d.setLabelsAttached(false); d.setDimensions(3,2,1); d.create(dir.file("b"));
  d.close();
  std::cout << "[" << OrvaTest::readFile(dir.file("b.lbl")) << "]\n";
}
