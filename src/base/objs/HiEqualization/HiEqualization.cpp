/*
 * Equalizes a set of HiRISE CCD images by tying each one to its neighbour along the strips at
 * their touching edges. Construction loads the list; errorCheck validates it, sorts it by CCD and
 * records in m_listOrder where each image stood in the from-list. calculateStatistics relies on
 * that order to pair image i with image i + 1, solves the gains and offsets together and stores
 * one adjustment per image. fillOutList goes back through m_listOrder to find the output name that
 * belongs to each sorted image.
 */
#include "HiEqualization.h"

#include <memory>

#include "Buffer.h"
#include "Cube.h"
#include "DidoDidributeInput.h"
#include "iException.h"
#include "iString.h"
#include "OverlapNormalization.h"
#include "ProcessByLine.h"
#include "Progress.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "Statistics.h"

namespace Orva {

  namespace {
    //! The CCD of each CPMM number.
    const int Cpmm2Ccd[14] = {0, 1, 2, 3, 12, 4, 10, 11, 5, 13, 6, 7, 8, 9};
  }

  void HiEqualization::HiCalculateFunctor::addStats(Buffer &in) {
    Equalization::CalculateFunctor::addStats(in);
    int width = in.size();
    // Integer arithmetic scales a 48-pixel strip from 2048 samples, so 256 samples give 256 * 48 /
    // 2048 = 6. Widths 682 and 683 would come out as 15 and 16 and are set to 18 instead.
    int strip = (width == 682 || width == 683) ? 18 : width * 48 / 2048;
    m_statsLeft->AddData(in.DoubleBuffer(), static_cast<unsigned int>(strip));
    m_statsRight->AddData(in.DoubleBuffer() + (width - strip), static_cast<unsigned int>(strip));
  }

  HiEqualization::HiEqualization(std::string fromListName) : Equalization() {
    // Loading from this body lets the virtual errorCheck resolve to this class; during base
    // construction it would not, and m_listOrder would not exist yet.
    loadInputs(fromListName);
  }

  HiEqualization::~HiEqualization() {
    m_listOrder.clear();
  }

  int HiEqualization::getCCDType(int ccd) {
    if (ccd >= 0 && ccd <= 9) return 0;
    if (ccd == 10 || ccd == 11) return 1;
    return 2;
  }

  void HiEqualization::errorCheck(std::string fromListName) {
    FileList const &inputs = getInputs();
    if (inputs.size() > 10) {
      throw iException::Message(iException::UserError,
                                "The input file [" + fromListName +
                                "] cannot contain more than 10 file names",
                                "HiEqualization", __LINE__);
    }

    m_listOrder.clear();
    std::vector<int> ccds;
    for (std::size_t i = 0; i < inputs.size(); i++) {
      int bands = 0;
      try {
        Cube cube;
        cube.open(inputs[i], "r");
        PvlGroup &inst = cube.getGroup("INSTRUMENT");
        int cpmm = inst.FindKeyword("CpmmNumber")[0].ToInteger();
        if (cpmm < 0 || cpmm > 13) {
          // The handler below catches this too, so the user sees the message naming the file
          // first.
          throw iException::Message(iException::UserError,
                                    "The CpmmNumber [" + iString(cpmm) + "] is not 0 to 13",
                                    "HiEqualization", __LINE__);
        }
        ccds.push_back(Cpmm2Ccd[cpmm]);
        bands = cube.getBandCount();
      }
      catch (iException &) {
        throw iException::Message(iException::UserError,
                                  "The [" + inputs[i] + "] file is not a valid HiRise image",
                                  "HiEqualization", __LINE__);
      }
      // Tested outside the try block, so this message is not wrapped in the "not a valid HiRise
      // image" one.
      if (bands != 1) {
        throw iException::Message(iException::UserError,
                                  "The [" + inputs[i] + "] file has [" + iString(bands) +
                                  "] bands: a HiRise CCD image has one band",
                                  "HiEqualization", __LINE__);
      }
      m_listOrder.push_back(static_cast<int>(i));
    }

    for (std::size_t i = 0; i + 1 < ccds.size(); i++) {
      // Comparing neighbours is enough: if each adjacent pair has the same type, the whole list
      // has.
      if (getCCDType(ccds[i]) != getCCDType(ccds[i + 1])) {
        throw iException::Message(iException::UserError,
                                  "The list of input images must be all RED, all IR, or "
                                  "all BG", "HiEqualization", __LINE__);
      }
    }

    // A stable insertion sort by CCD number.
    for (std::size_t j = 1; j < ccds.size(); j++) {
      int ccd = ccds[j];
      int order = m_listOrder[j];
      // The three values are saved because the shifts below overwrite slot j. CCD numbers,
      // m_listOrder and input names must move together: CCDs 5, 3, 4 end as 3, 4, 5 with
      // m_listOrder 1, 2, 0.
      std::string name = getInputs()[j];
      std::size_t k = j;
      while (k > 0 && ccds[k - 1] > ccd) {
        ccds[k] = ccds[k - 1];
        m_listOrder[k] = m_listOrder[k - 1];
        setInput(static_cast<int>(k), getInputs()[k - 1]);
        k--;
      }
      ccds[k] = ccd;
      m_listOrder[k] = order;
      setInput(static_cast<int>(k), name);
    }

    // The list has a single type by now, so the first CCD decides for all. Reading ccds[0]
    // presumes at least one input.
    if ((ccds[0] == 10 || ccds[0] == 11) && ccds.size() != 2) {
      throw iException::Message(iException::UserError,
                                "A list of IR images must have exactly two "
                                "file names", "HiEqualization", __LINE__);
    }
    if ((ccds[0] == 12 || ccds[0] == 13) && ccds.size() != 2) {
      throw iException::Message(iException::UserError,
                                "A list of BG images must have exactly two "
                                "file names", "HiEqualization", __LINE__);
    }
  }

  void HiEqualization::calculateStatistics() {
    FileList const &inputs = getInputs();
    int n = static_cast<int>(inputs.size());

    std::vector<Statistics *> images;
    std::vector<std::unique_ptr<Statistics>> lefts, rights;
    for (int i = 0; i < n; i++) {
      Statistics *stats = new Statistics();
      images.push_back(stats);
      lefts.emplace_back(new Statistics());
      rights.emplace_back(new Statistics());
    }
    // The normalization owns the image statistics from here on.
    OverlapNormalization oNorm(images);

    for (int i = 0; i < n; i++) {
      // The functor holds only pointers, so one pass over the cube fills this image's whole-line,
      // left and right statistics in place.
      ProcessByLine p;
      p.GetProgress()->SetText("Calculating Statistics for Cube " + iString(i + 1) + " of " +
                               iString(n));
      DidoDidributeInput att;
      p.SetInputCube(inputs[i], att);
      HiCalculateFunctor func(images[i], lefts[i].get(), rights[i].get());
      p.StartProcess(func);
      p.EndProcess();
    }

    for (int i = 0; i + 1 < n; i++) {
      // The right strip of image i meets the left strip of image i + 1, weighted by the valid
      // pixels of the right strip. Three images give the pairs (0, 1) and (1, 2).
      oNorm.AddOverlap(*rights[i], static_cast<unsigned int>(i), *lefts[i + 1],
                       static_cast<unsigned int>(i + 1),
                       static_cast<double>(rights[i]->ValidPixels()));
    }
    // Holds must be in place before Solve: n images give only n - 1 overlaps, too few to fix the
    // solution without a hold.
    loadHolds(&oNorm);
    oNorm.Solve(OverlapNormalization::GainsAndOffsets);

    // Dropping adjustments from an earlier call keeps adjustment j in step with input j.
    clearAdjustments();
    for (int j = 0; j < n; j++) {
      ImageAdjustment *adjustment = new ImageAdjustment();
      adjustment->addGain(oNorm.Gain(j));
      adjustment->addOffset(oNorm.Offset(j));
      adjustment->addAverage(oNorm.Average(j));
      addAdjustment(adjustment);
    }

    addValid(n - 1);
    setResults();
  }

  void HiEqualization::fillOutList(FileList &outList, std::string toListName) {
    if (toListName.empty()) {
      generateOutputs(outList);
      return;
    }

    FileList const &inputs = getInputs();
    FileList toList;
    toList.Read(toListName);
    if (toList.size() != inputs.size()) {
      throw iException::Message(iException::UserError,
                                "Each input file in the FROM LIST must have a "
                                "corresponding output file in the TO LIST.",
                                "HiEqualization", __LINE__);
    }
    // Each to-list line belongs to the image on the same line of the from-list.
    for (std::size_t sorted = 0; sorted < inputs.size(); sorted++) {
      // m_listOrder turns a sorted position into a from-list line, which is also the to-list line.
      std::string const &entry = toList[m_listOrder[sorted]];
      if (entry == inputs[sorted]) {
        throw iException::Message(iException::UserError,
                                  "The to list file [" + entry +
                                  "] has the same name as its corresponding from list file.",
                                  "HiEqualization", __LINE__);
      }
    }
    // Names are added only after the whole list has passed, so a rejected to-list leaves outList
    // untouched. With m_listOrder 1, 2, 0, a to-list o5, o3, o4 is added as o3, o4, o5.
    for (std::size_t sorted = 0; sorted < inputs.size(); sorted++) {
      outList.push_back(toList[m_listOrder[sorted]]);
    }
  }
}
