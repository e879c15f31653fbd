// Reads a PVL label, records this program in it, writes it to a new file and prints it.
#include <iostream>

#include "iException.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

int main(int argc, char *argv[]) {
  if (argc != 3) {
    std::cerr << "usage: pvlroundtrip INPUT.lbl OUTPUT.lbl" << std::endl;
    return 2;
  }
  try {
    Orva::Pvl label(argv[1]);
    Orva::PvlGroup processing("Processing");
    processing.AddKeyword(Orva::PvlKeyword("Program", "pvlroundtrip"));
    processing.AddKeyword(Orva::PvlKeyword("Source", argv[1]));
    label.AddGroup(processing);
    label.Write(argv[2]);

    Orva::Pvl again(argv[2]);
    std::cout << again << std::endl;
  }
  catch (Orva::iException &e) {
    return e.Report(true);
  }
  return 0;
}
